/*
 * Records what a QPainter sends instead of drawing it. Each draw call is mapped through the
 * painter's transform into device coordinates. updateState keeps the last pen and transform the
 * painter reported, so every recorded item uses the state in force when it was drawn. The device
 * reports its own dpi for all four resolution metrics, and the engine reads that dpi through
 * paintDevice() when it measures text.
 */
#pragma once

// A paint device that paints nothing and records, in device coordinates, the paths
// stroked with their pens, the lines drawn and the texts drawn with where they start and
// the rectangle their ink covers.

#include "../graphics/RecordingPaintDevice.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QTextItem>

class PaintRecorderEngine : public QPaintEngine
{
public:
    PaintRecorderEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            _pen = state.pen();
        if (state.state() & DirtyTransform)
            _transform = state.transform();
    }
    void drawPath(const QPainterPath& path) override
    {
        // A path drawn without a pen is only filled, so it leaves no stroke to record.
        if (_pen.style() != Qt::NoPen)
            strokes.append({_transform.map(path), _pen});
    }
    void drawLines(const QLineF* drawn, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.append(_transform.map(drawn[i]));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append(item.text());
        textPositions.append(_transform.map(p));
        const QFontMetricsF metrics(item.font(), paintDevice());
        // The tight bounding rect is relative to the text's baseline origin, so it is moved to p
        // before mapping; mapRect returns the bounding box of the mapped rectangle, which covers
        // rotated text.
        textRects.append(_transform.mapRect(metrics.tightBoundingRect(item.text()).translated(p)));
    }
    // Polygons and pixmaps are accepted and dropped, so painting them adds nothing to any list.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

    struct Stroke
    {
        QPainterPath path;
        QPen pen;
    };
    QList<Stroke> strokes;
    QList<QLineF> lines;
    QStringList texts;
    QList<QPointF> textPositions;
    QList<QRectF> textRects;

private:
    QPen _pen;
    QTransform _transform;
};

class PaintRecorder : public RecordingPaintDevice
{
public:
    // Points are pixels unless the resolution of a screen is given.
    explicit PaintRecorder(QSize size = QSize(2000, 2000), int dpi = 72)
        : RecordingPaintDevice(size), _dpi(dpi)
    {}
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because the const paintEngine() must return a non-const pointer to it.
    mutable PaintRecorderEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return _dpi;
        default: return RecordingPaintDevice::metric(metric);
        }
    }

private:
    int _dpi;
};
