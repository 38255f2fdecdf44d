#pragma once

// A scrolling frame over a document larger than a widget may be (a widget is at most
// 16,777,215 pixels each way): the document view covers only the visible part, lying at
// the viewport's top-left corner, and draws the part of the document that lies under it,
// from the visible origin this view keeps. The document's size and the origin are doubles
// in document pixels; the scroll bars count in steps of as many pixels as it takes for the
// whole document to fit their integer range, so every part of it can be reached whatever
// its size. While the document fits the bars, a step is a pixel.
//
// Keys, with the focus on the view: the arrows and Page Up / Page Down as in any scroll
// area, Home and End (alone or with Ctrl) to the top and the bottom of the document.

#include "platform/core/VeltrinPlatformExport.h"

#include <QAbstractScrollArea>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace platform {

class VELTRIN_PLATFORM_EXPORT LargeScrollView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit LargeScrollView(QWidget* parent = nullptr);
    ~LargeScrollView() override;

    // The view that draws the visible part: a child of the viewport, sized to the visible
    // part of the document (the viewport, or less where the document is smaller). Owned.
    void setDocumentView(QWidget* view);
    QWidget* documentView() const { return _documentView; }

    // The whole document's size; the origin keeps within it.
    void setDocumentSize(const QSizeF& size);
    QSizeF documentSize() const { return _documentSize; }

    // The document point at the viewport's top-left corner: whole pixels, from (0, 0) to
    // the document's size less the viewport's.
    QPointF visibleOrigin() const { return _origin; }
    // The part of the document that shows, in document coordinates.
    QRectF documentVisibleRect() const;
    // Scrolls so that the document point comes to the top-left corner of the viewport, as
    // far as the document reaches.
    void scrollToPoint(const QPointF& point);

    // Document pixels a step of the scroll bar's value stands for (1 while the document
    // fits the bar's range).
    double verticalStep() const { return _step[1]; }

Q_SIGNALS:
    // The visible origin moved, or the visible part changed its size.
    void boundsDidChange();

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The bars' ranges and steps for the document and viewport sizes, the origin kept
    // within them, the bars showing it and the document view sized to what shows.
    void layOut();
    // The largest origin along one direction (0 horizontal, 1 vertical).
    double room(int direction) const;
    void setOrigin(const QPointF& origin);
    void showOriginOnBars();

    QWidget* _documentView = nullptr;
    QSizeF _documentSize;
    QPointF _origin;
    double _step[2] = {1.0, 1.0};
    bool _settingBars = false;
};

} // namespace platform
