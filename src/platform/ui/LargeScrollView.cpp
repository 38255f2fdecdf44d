#include "platform/ui/LargeScrollView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The most a bar's value reaches: well inside an int, so that a value and a page step
// added together never overflow.
constexpr double MostBarSteps = double(1 << 30);
// Pixels an arrow key or a click on a bar's arrow scrolls.
constexpr double LineStepPixels = 20.0;

} // namespace

LargeScrollView::LargeScrollView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

LargeScrollView::~LargeScrollView() = default;

void LargeScrollView::setDocumentView(QWidget* view)
{
    if (_documentView == view)
        return;
    delete _documentView;
    _documentView = view;
    if (view) {
        view->setParent(viewport());
        view->move(0, 0);
        view->show();
    }
    layOut();
}

void LargeScrollView::setDocumentSize(const QSizeF& size)
{
    const QSizeF kept(std::max(0.0, size.width()), std::max(0.0, size.height()));
    if (kept == _documentSize)
        return;
    _documentSize = kept;
    layOut();
}

QRectF LargeScrollView::documentVisibleRect() const
{
    return QRectF(_origin, QSizeF(viewport()->size()))
        .intersected(QRectF(QPointF(), _documentSize));
}

void LargeScrollView::scrollToPoint(const QPointF& point)
{
    setOrigin(point);
    showOriginOnBars();
}

double LargeScrollView::room(int direction) const
{
    const double document = direction == 0 ? _documentSize.width() : _documentSize.height();
    const double shown = direction == 0 ? viewport()->width() : viewport()->height();
    return std::max(0.0, std::floor(document - shown));
}

void LargeScrollView::setOrigin(const QPointF& wanted)
{
    const auto within = [](double value, double most) {
        return std::isfinite(value) ? std::clamp(std::round(value), 0.0, most) : 0.0;
    };
    const QPointF origin(within(wanted.x(), room(0)), within(wanted.y(), room(1)));
    if (origin == _origin)
        return;
    _origin = origin;
    Q_EMIT boundsDidChange();
}

void LargeScrollView::showOriginOnBars()
{
    // The bars follow the origin without telling scrollContentsBy(): the origin is exact,
    // a bar's value may be a step of many pixels.
    _settingBars = true;
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const double origin[2] = {_origin.x(), _origin.y()};
    for (int d = 0; d < 2; ++d) {
        const double most = room(d);
        bars[d]->setValue(origin[d] >= most ? bars[d]->maximum()
                                            : int(std::round(origin[d] / _step[d])));
    }
    _settingBars = false;
}

void LargeScrollView::layOut()
{
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const double shown[2] = {double(viewport()->width()), double(viewport()->height())};
    _settingBars = true;
    for (int d = 0; d < 2; ++d) {
        const double most = room(d);
        _step[d] = std::max(1.0, std::ceil(most / MostBarSteps));
        bars[d]->setRange(0, int(std::ceil(most / _step[d])));
        bars[d]->setPageStep(std::max(1, int(shown[d] / _step[d])));
        bars[d]->setSingleStep(std::max(1, int(std::round(LineStepPixels / _step[d]))));
    }
    _settingBars = false;
    const QPointF kept = _origin;
    _origin = QPointF(std::min(_origin.x(), room(0)), std::min(_origin.y(), room(1)));
    showOriginOnBars();
    if (_documentView) {
        const QSize visible(int(std::min(shown[0], std::ceil(_documentSize.width()))),
                            int(std::min(shown[1], std::ceil(_documentSize.height()))));
        _documentView->setGeometry(QRect(QPoint(0, 0), visible));
    }
    if (kept != _origin)
        Q_EMIT boundsDidChange();
}

bool LargeScrollView::viewportEvent(QEvent* event)
{
    // (The viewport changes its size with the view's, and again as a bar shows or hides.)
    if (event->type() == QEvent::Resize) {
        layOut();
        Q_EMIT boundsDidChange();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LargeScrollView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    if (_settingBars)
        return;
    // Moved by the user (a bar, a key, the wheel): the bar's last step reaches the very
    // end, whatever is left of the document past the steps before it.
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    double origin[2] = {0.0, 0.0};
    for (int d = 0; d < 2; ++d) {
        origin[d] =
            bars[d]->value() >= bars[d]->maximum() ? room(d) : double(bars[d]->value()) * _step[d];
    }
    setOrigin(QPointF(origin[0], origin[1]));
}

void LargeScrollView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
        && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                               ? QAbstractSlider::SliderToMinimum
                                               : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace platform
