/*
 * Draws a ruler along one edge of a ScrollView: a rule strip on the side facing the content (the
 * bottom of a horizontal ruler, the right of a vertical one), with markers and rulerlines placed
 * in the ruler's own coordinates. The space reserved for markers and for an accessory view adds to
 * the rule in requiredThickness(), and a change to either asks the scroll view to tile again.
 * Markers are dragged through the client view, but only when it is a RulerClient. A press asks
 * whether the marker may move, each move lets the client set the new location, and a release
 * either removes the marker or reports the move. Hash marks and labels come from
 * drawHashMarksAndLabelsInRect(), whose code here draws nothing.
 */
#include "platform/ui/RulerView.h"

#include "platform/ui/ScrollView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace platform {

RulerView::RulerView(ScrollView* scrollView, Qt::Orientation orientation)
    : QWidget(scrollView), _scrollView(scrollView), _orientation(orientation)
{
    // paintEvent() fills the dirty area itself with the palette's window colour.
    setAutoFillBackground(false);
}

RulerView::~RulerView() = default;

void RulerView::setReservedThicknessForMarkers(double thickness)
{
    _reservedThicknessForMarkers = thickness;
    // requiredThickness() has changed, so the scroll view lays its parts out again.
    if (_scrollView)
        _scrollView->tile();
    update();
}

void RulerView::setReservedThicknessForAccessoryView(double thickness)
{
    _reservedThicknessForAccessoryView = thickness;
    if (_scrollView)
        _scrollView->tile();
    update();
}

double RulerView::requiredThickness() const
{
    // For example, a rule of 16 with 10 reserved for markers and none for an accessory needs 26.
    return _ruleThickness + _reservedThicknessForMarkers + _reservedThicknessForAccessoryView;
}

void RulerView::setOriginOffset(double offset)
{
    _originOffset = offset;
    update();
}

void RulerView::setMeasurementUnits(const QString& unitName)
{
    _measurementUnits = unitName;
    update();
}

void RulerView::setClientView(QWidget* client)
{
    if (_clientView == client)
        return;
    // Markers and rulerlines belong to the previous client, so both are dropped.
    _clientView = client;
    _markers.clear();
    _rulerlines.clear();
    update();
}

void RulerView::setAccessoryView(QWidget* view)
{
    if (_accessoryView == view)
        return;
    // The previous accessory view is only hidden; it stays a child of this ruler.
    if (_accessoryView)
        _accessoryView->hide();
    _accessoryView = view;
    if (view) {
        view->setParent(this);
        // The view spans the ruler's current length from its top-left corner, with the reserved
        // accessory thickness as its depth.
        const double depth = _reservedThicknessForAccessoryView;
        view->setGeometry(isHorizontal() ? QRect(0, 0, width(), int(depth))
                                         : QRect(0, 0, int(depth), height()));
        view->show();
    }
}

void RulerView::setMarkers(const QList<RulerMarker>& markers)
{
    _markers = markers;
    update();
}

void RulerView::moveRulerline(double fromLocation, double toLocation)
{
    // A negative location stands for none, so (-1, x) only adds a line and (x, -1) only removes
    // one. removeOne() drops the first entry exactly equal to the location.
    if (fromLocation >= 0.0)
        _rulerlines.removeOne(fromLocation);
    if (toLocation >= 0.0)
        _rulerlines.append(toLocation);
    update();
}

QRectF RulerView::ruleRect() const
{
    const QRectF bounds = rect();
    if (isHorizontal())
        return {0.0, bounds.height() - _ruleThickness, bounds.width(), _ruleThickness};
    return {bounds.width() - _ruleThickness, 0.0, _ruleThickness, bounds.height()};
}

QRectF RulerView::markerImageRect(const RulerMarker& marker) const
{
    const QRectF rule = ruleRect();
    // The image's imageOrigin point lands on the rule's top or left edge at the marker's location.
    // With location 100, rule top 10 and imageOrigin (4, 0), the image's top-left is at (96, 10).
    const QPointF at = isHorizontal() ? QPointF(marker.location, rule.top()) - marker.imageOrigin
                                      : QPointF(rule.left(), marker.location) - marker.imageOrigin;
    return {at, QSizeF(marker.image.size())};
}

RulerClient* RulerView::client() const
{
    return dynamic_cast<RulerClient*>(_clientView.data());
}

void RulerView::mousePressEvent(QMouseEvent* event)
{
    _draggedMarker = -1;
    RulerClient* ruler = client();
    // The search runs from last to first, so the marker painted on top wins where images overlap.
    // A hit is accepted even when the client refuses the move.
    for (qsizetype i = _markers.size() - 1; ruler && i >= 0; --i) {
        if (markerImageRect(_markers.at(i)).contains(event->position())) {
            if (ruler->rulerViewShouldMoveMarker(this, _markers.at(i)))
                _draggedMarker = i;
            return event->accept();
        }
    }
    QWidget::mousePressEvent(event);
}

void RulerView::mouseMoveEvent(QMouseEvent* event)
{
    RulerClient* ruler = client();
    if (_draggedMarker < 0 || _draggedMarker >= _markers.size() || !ruler)
        return QWidget::mouseMoveEvent(event);
    RulerMarker& marker = _markers[_draggedMarker];
    marker.location = ruler->rulerViewWillMoveMarker(this, marker, locationOf(event->position()));
    update();
}

void RulerView::mouseReleaseEvent(QMouseEvent* event)
{
    RulerClient* ruler = client();
    const qsizetype index = _draggedMarker;
    // Cleared before any return, so later moves no longer drag the marker.
    _draggedMarker = -1;
    if (index < 0 || index >= _markers.size() || !ruler)
        return QWidget::mouseReleaseEvent(event);
    const RulerMarker marker = _markers.at(index);
    // A marker is removed only when it is dropped outside the ruler and the client agrees;
    // otherwise the move is reported, wherever it ended.
    if (!rect().contains(event->position().toPoint())
        && ruler->rulerViewShouldRemoveMarker(this, marker)) {
        _markers.removeAt(index);
        update();
        return;
    }
    ruler->rulerViewDidMoveMarker(this, marker);
}

void RulerView::drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect)
{
    Q_UNUSED(painter);
    Q_UNUSED(rect);
}

void RulerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF dirty = event->rect();
    painter.fillRect(dirty, palette().color(QPalette::Window));
    // save() and restore() keep any pen or transform the hash marks set from reaching the markers
    // and lines.
    painter.save();
    drawHashMarksAndLabelsInRect(painter, dirty);
    painter.restore();

    for (const RulerMarker& marker : std::as_const(_markers)) {
        if (!marker.image.isNull())
            painter.drawImage(markerImageRect(marker).topLeft(), marker.image);
    }

    painter.setPen(QPen(Qt::black, 0));
    const QRectF bounds = rect();
    // Each rulerline crosses the ruler's full thickness with a cosmetic one-pixel pen.
    for (double location : std::as_const(_rulerlines)) {
        if (isHorizontal())
            painter.drawLine(QPointF(location, 0.0), QPointF(location, bounds.height()));
        else
            painter.drawLine(QPointF(0.0, location), QPointF(bounds.width(), location));
    }
}

} // namespace platform
