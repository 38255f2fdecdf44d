#pragma once

// The ruler of the canvas's scroll view: ticks and labels that follow the canvas's zoom and
// the user's unit ("Inches", "Centimeters", anything else points), a labelled tick every
// unit (or every few units when a unit is small on screen), with halving subdivisions down
// to 6 pixels, and halves and quarters as fraction labels when a unit grows large. Both
// rulers count away from the origin: rightwards on the horizontal one, downwards on the
// vertical one. On the horizontal ruler, which spans the corner above the vertical one,
// the origin lies one rule thickness further right than the origin offset.
//
// Every label shows whole: the vertical ruler's labels run along it (turned a quarter,
// reading upwards), as its rule is narrower than most numbers are wide, and labelled ticks
// lie as many units apart as the widest label of the ruler's range needs to keep clear of
// the next one.

#include "platform/ui/RulerView.h"

class LBRulerView : public platform::RulerView
{
    Q_OBJECT
public:
    LBRulerView(platform::ScrollView* scrollView, Qt::Orientation orientation);

    // Makes LBRulerView the ruler class of every scroll view.
    static void registerAsRulerViewClass();

    double zoomFactor() const { return _zoomFactor; }
    void setZoomFactor(double zoomFactor);
    void setMeasurementUnits(const QString& unitName) override;
    // Recomputes the distance between labelled ticks for the unit at the zoom.
    void calculateUnitSizeForUnitName(const QString& unitName);

    double unitSize() const { return _unitSize; }
    // The text of the labelled tick with that number (0 at the origin), labelled ticks
    // lying unitSize() apart.
    QString labelText(qint64 label) const;

protected:
    void drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect) override;
    // The ticks every `tickSpacing` pixels over the rectangle, labelled from `startLabel`
    // (none for -9999), with the finer levels below them; only ticks inside the range are
    // stroked.
    void drawMarksInRect(QPainter& painter, const QRectF& rect, double tickSpacing,
                         qint64 drawRangeLocation, double drawRangeLength, double scrollPosition,
                         qint64 startLabel);

private:
    double _zoomFactor = 1.0;
    double _unitSize = 72.0;
    qint64 _unitMultiplier = 1;
    qint64 _unitDivider = 1;
    qint64 _labelMultiplier = 1;
    // While drawing: how many unit sizes lie between two labelled ticks, so that the widest
    // label of the range fits between them (1 when every label fits one unit).
    qint64 _labelStep = 1;

    // The labels' step for labelled ticks numbered from `firstLabel` to `lastLabel`, in
    // the painter's font.
    qint64 labelStepForLabels(const QPainter& painter, qint64 firstLabel, qint64 lastLabel);
};
