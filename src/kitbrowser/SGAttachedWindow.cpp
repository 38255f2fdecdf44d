/*
 * Positions and draws a frameless tool window that holds a view and points at a spot with an
 * arrow. The static helpers work in y-up screen coordinates, and flipped converts Qt's y-down
 * rectangles and points into that space and back. bestSide picks one of twelve placements from the
 * room on the screen and around the parent window, geometry turns a placement into the window and
 * view frames, and backgroundPath traces the rounded outline with its arrow. The instance keeps
 * its placement and metrics in fields. The setters for margin, radius, arrow size and corner style
 * end in redisplay, which reruns updateGeometry to move the window, the view and the window mask,
 * while paintEvent fills and strokes the same outline.
 */
#include "kitbrowser/SGAttachedWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace {

// A side number names the edge that faces the point. Sides 1, 10 and 11 put the window below the
// point in y-up coordinates, so the arrow rises from its top edge: centred for 1, near the right
// end for 10 and near the left end for 11.
bool arrowOnTop(int side)
{
    return side == 1 || side == 10 || side == 11;
}
// Sides 0, 4 and 5 put the window left of the point, with the arrow on its right edge: centred for
// 0, near the bottom for 4 and near the top for 5. Sides 2, 6 and 7, which none of these tests
// match, mirror them on the left edge.
bool arrowOnRight(int side)
{
    return side == 0 || side == 4 || side == 5;
}
// Sides 3, 8 and 9 put the window above the point, with the arrow on its bottom edge: centred for
// 3, near the right end for 8 and near the left end for 9.
bool arrowOnBottom(int side)
{
    return side == 3 || side == 8 || side == 9;
}
// The distance from the end of the arrow's edge to the arrow's middle.
qreal arrowInset(const SGAttachedWindow::Metrics& m)
{
    // Example: base width 20, radius 8 and scale 1 give 10 + 8 = 18 with round corners beside the
    // arrow, or 10 without. geometry and bestSide use this to line up the arrow's middle for sides
    // 4 to 11.
    return m.scale * (m.arrowBaseWidth / 2 + (m.drawsRoundCornerBesideArrow ? m.cornerRadius : 0));
}

// Appends a quarter circle of radius r from the current point (r before `corner`, coming
// along `in`) to r after it along `out`; a square corner for r = 0.
void appendCorner(QPainterPath& path, const QPointF& corner, const QPointF& in, const QPointF& out,
                  qreal r)
{
    if (r <= 0) {
        path.lineTo(corner);
        return;
    }
    // The control points sit kappa times r along the two tangents, which makes a single cubic
    // follow a quarter circle closely.
    constexpr qreal kappa = 0.5522847498;
    // in and out are unit directions, so start lies r before the corner and end lies r after it.
    const QPointF start = corner - in * r;
    const QPointF end = corner + out * r;
    path.lineTo(start);
    path.cubicTo(start + in * r * kappa, end - out * r * kappa, end);
}

} // namespace

QRectF SGAttachedWindow::flipped(const QRectF& rect)
{
    // Mirrors the rectangle across the x axis, so its lowest y becomes minus its highest. Example:
    // (0, 100, 50×20) becomes (0, -120, 50×20), and flipping it again gives the rectangle back.
    return QRectF(rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height());
}

QPointF SGAttachedWindow::flipped(const QPointF& point)
{
    return QPointF(point.x(), -point.y());
}

void SGAttachedWindow::geometry(const Metrics& m, int side, const QPointF& point, qreal distance,
                                QRectF* windowFrame, QRectF* viewFrame)
{
    // Margin, arrow height and inset scale with m.scale; the view size is used as given.
    const qreal margin = m.viewMargin * m.scale;
    QRectF view(margin, margin, m.viewSize.width(), m.viewSize.height());
    QSizeF size(view.width() + 2 * margin, view.height() + 2 * margin);
    const qreal h = m.arrowHeight * m.scale;
    // Sides whose arrow is on a left or right edge widen the window by the arrow height; the
    // others make it taller.
    if (side == 0 || side == 2 || (side >= 4 && side <= 7))
        size.rwidth() += h;
    else
        size.rheight() += h;
    // The view moves away from an arrow on the left (2, 6, 7) or the bottom (3, 8, 9), the low-x
    // and low-y edges in y-up space. An arrow on the right or top needs no shift.
    if (side == 2 || side == 6 || side == 7)
        view.translate(h, 0);
    else if (side == 3 || side == 8 || side == 9)
        view.translate(0, h);

    const qreal i = arrowInset(m);
    const qreal W = size.width();
    const qreal H = size.height();
    const qreal d = distance;
    const qreal px = point.x();
    const qreal py = point.y();
    QPointF origin;
    // Example: a 200×100 view with margin 10, arrow height 20, scale 1 and side 1 gives a 220×140
    // window. For the point (500, 400) at distance 0 its origin is (390, 260), so the window's top
    // is at y 400 and the arrow's tip at x 500 touches the point.
    switch (side) {
    case 0: origin = {px - W - d, py - H / 2}; break;
    case 1: origin = {px - W / 2, py - H - d}; break;
    case 2: origin = {px + d, py - H / 2}; break;
    case 3: origin = {px - W / 2, py + d}; break;
    // Sides 4 to 11 offset the window by the inset i from its near end instead of centring it, so
    // the arrow's middle still meets the point.
    case 4: origin = {px - W - d, py - i}; break;
    case 5: origin = {px - W - d, py - (H - i)}; break;
    case 6: origin = {px + d, py - i}; break;
    case 7: origin = {px + d, py - (H - i)}; break;
    case 8: origin = {px - (W - i), py + d}; break;
    case 9: origin = {px - i, py + d}; break;
    case 10: origin = {px - (W - i), py - H - d}; break;
    default: origin = {px - i, py - H - d}; break; // 11
    }
    // Either output may be null when the caller wants only the other.
    if (windowFrame)
        *windowFrame = QRectF(origin, size);
    if (viewFrame)
        *viewFrame = view;
}

int SGAttachedWindow::bestSide(const Metrics& m, const QPointF& point, qreal distance,
                               const QRectF& screen, const std::optional<QRectF>& parentFrame)
{
    // W and H leave out the arrow; A adds the arrow height to the distance, giving the room needed
    // between point and window.
    const qreal margin = m.viewMargin * m.scale;
    const qreal W = m.viewSize.width() + 2 * margin;
    const qreal H = m.viewSize.height() + 2 * margin;
    const qreal A = m.arrowHeight * m.scale + distance;
    const qreal px = point.x();
    const qreal py = point.y();
    const QRectF& S = screen;

    // y-up: a rectangle's bottom is its lowest y (QRectF::top()), its top the highest.
    int side = 1;
    // The tests run in order: below, right, left, above; if none fits, side 1 is kept. Example: a
    // window 220×120 with A = 20 and a point at y 400 on a screen whose lowest y is 0 passes the
    // first test (0 <= 260), so the window goes below.
    if (S.top() <= py - H - A)
        side = 1;
    else if (px + W + A < S.right())
        side = 2;
    else if (px - W - A >= S.left())
        side = 0;
    else if (py + H + A < S.bottom())
        side = 3;

    // Without a parent window the screen stands in for it, so the refinement below compares only
    // against the screen.
    const QRectF F = parentFrame.value_or(S);
    const qreal i = arrowInset(m);
    if (side == 0 || side == 2) {
        // For a left or right placement: a centred window that stays above the parent's bottom but
        // reaches past its top hangs down from the point (5 or 7) when the screen has room below.
        // One that would reach below the parent's bottom rises from the point (4 or 6) when there
        // is room above. Otherwise the window stays centred.
        if (F.top() <= py - H / 2) {
            if (F.bottom() <= py + H / 2 && S.top() <= py - H + i)
                side = side == 0 ? 5 : 7;
        } else if (py + H - i < S.bottom()) {
            side = side == 0 ? 4 : 6;
        }
    } else {
        // The same test runs along x for placements above or below: 10 or 8 extend left from the
        // point, and 11 or 9 extend right.
        if (F.left() <= px - W / 2) {
            if (F.right() <= px + W / 2 && S.left() <= px - W + i)
                side = side == 1 ? 10 : 8;
        } else if (px + W - i < S.right()) {
            side = side == 1 ? 11 : 9;
        }
    }
    return side;
}

QPainterPath SGAttachedWindow::backgroundPath(const Metrics& m, int side, const QRectF& viewFrame,
                                              qreal delta)
{
    const qreal margin = m.viewMargin * m.scale;
    // R is the window's body without the arrow: the view plus its margin on every side.
    const QRectF R = viewFrame.adjusted(-margin, -margin, margin, margin);
    const qreal r = m.cornerRadius * m.scale;
    const qreal b = m.arrowBaseWidth * m.scale;
    const qreal h = m.arrowHeight * m.scale;
    // y-up: R.top() is the lowest y, R.bottom() the highest.
    const qreal minX = R.left(), maxX = R.right(), minY = R.top(), maxY = R.bottom();
    // With square corners beside the arrow, only the corner the arrow hugs loses its radius. For
    // side 7 (left edge, near the top) that is the top-left corner, so the arrow ends flush with
    // the top edge.
    const bool square = !m.drawsRoundCornerBesideArrow;
    const qreal rTL = (square && (side == 7 || side == 11)) ? 0 : r;
    const qreal rTR = (square && (side == 5 || side == 10)) ? 0 : r;
    const qreal rBR = (square && (side == 4 || side == 8)) ? 0 : r;
    const qreal rBL = (square && (side == 6 || side == 9)) ? 0 : r;

    QPainterPath path;
    // Each call draws the edge up to at, then the arrow's two sides. at is the arrow's first base
    // corner in the path's direction of travel, so each branch steps b along that direction and
    // puts the tip h outside the edge. With hasArrow false only the straight line is added.
    const auto arrow = [&](const QPointF& at) {
        path.lineTo(at);
        if (!m.hasArrow)
            return;
        const qreal cx = at.x(), cy = at.y();
        if (arrowOnTop(side)) {
            path.lineTo(cx + b / 2, cy + h);
            path.lineTo(cx + b, cy);
        } else if (arrowOnRight(side)) {
            path.lineTo(cx + h, cy - b / 2);
            path.lineTo(cx, cy - b);
        } else if (arrowOnBottom(side)) {
            path.lineTo(cx - b / 2, cy - h);
            path.lineTo(cx - b, cy);
        } else {
            path.lineTo(cx - h, cy + b / 2);
            path.lineTo(cx, cy + b);
        }
    };

    // midY plus delta is where the centred arrow of sides 0 and 2 meets its edge; outline passes
    // as delta the vertical gap between the original point and the attached one.
    const qreal midX = R.center().x();
    const qreal midY = R.center().y();
    // The path starts just past the top-left corner's curve and runs clockwise as seen on screen:
    // top edge rightward, right edge down, bottom edge leftward, left edge up.
    path.moveTo(minX + rTL, maxY);
    // Top edge, to the right.
    if (side == 1)
        arrow({midX - b / 2, maxY});
    else if (side == 10)
        arrow({maxX - rTR - b, maxY});
    else if (side == 11)
        arrow({minX + rTL, maxY});
    appendCorner(path, {maxX, maxY}, {1, 0}, {0, -1}, rTR);
    // Right edge, downward.
    if (side == 0)
        arrow({maxX, midY + b / 2 + delta});
    else if (side == 4)
        arrow({maxX, minY + rBR + b});
    else if (side == 5)
        arrow({maxX, maxY - rTR});
    appendCorner(path, {maxX, minY}, {0, -1}, {-1, 0}, rBR);
    // Bottom edge, to the left.
    if (side == 3)
        arrow({midX + b / 2, minY});
    else if (side == 8)
        arrow({maxX - rBR, minY});
    else if (side == 9)
        arrow({minX + rBL + b, minY});
    appendCorner(path, {minX, minY}, {-1, 0}, {0, 1}, rBL);
    // Left edge, upward.
    if (side == 2)
        arrow({minX, midY - b / 2 + delta});
    else if (side == 6)
        arrow({minX, minY + rBL});
    else if (side == 7)
        arrow({minX, maxY - rTL - b});
    appendCorner(path, {minX, maxY}, {0, 1}, {1, 0}, rTL);
    path.closeSubpath();
    return path;
}

SGAttachedWindow* SGAttachedWindow::withView(QWidget* view, const QPointF& attachedToPoint,
                                             const QPointF& originalPoint, QWidget* inWindow,
                                             int onSide, qreal atDistance)
{
    // A null view gets no window. Otherwise the window is parented to inWindow's top-level window
    // when one is given, so Qt deletes it with that window; without one the caller owns it.
    if (!view)
        return nullptr;
    return new SGAttachedWindow(view, attachedToPoint, originalPoint, inWindow, onSide, atDistance);
}

// Qt::Tool with the parent's top-level window as parent keeps this a separate frameless window
// above that window.
SGAttachedWindow::SGAttachedWindow(QWidget* view, const QPointF& point,
                                   const QPointF& originalPoint, QWidget* window, int side,
                                   qreal distance)
    : QWidget(window ? window->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint),
      _view(view),
      _window(window ? window->window() : nullptr),
      _point(point),
      _origPoint(originalPoint),
      _side(side),
      _distance(distance)
{
    // Together these attributes leave everything outside the painted outline see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // This provisional frame sits at the margin with the view's size, giving the setters a size to
    // clamp against; updateGeometry replaces it.
    _viewFrame = QRectF(QPointF(_viewMargin, _viewMargin), QSizeF(view->size()));
    // A side outside 0 to AutomaticSide is chosen here. The point, the screen's available area and
    // the parent's frame are first converted to y-up coordinates.
    if (_side < 0 || _side >= AutomaticSide) {
        const QPointF at = screenPoint(_point);
        QScreen* screen =
            _window && _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
        const QRectF visible =
            screen ? flipped(QRectF(screen->availableGeometry())) : QRectF(-1e6, -1e6, 2e6, 2e6);
        std::optional<QRectF> parent;
        if (_window)
            parent = flipped(QRectF(_window->frameGeometry()));
        _side = bestSide(metrics(), at, _distance, visible, parent);
    }
    // The view is reparented only after the side is known; updateGeometry then sizes the window
    // and places the view inside it.
    view->setParent(this);
    updateGeometry();
    view->show();
}

SGAttachedWindow::~SGAttachedWindow() = default;

SGAttachedWindow::Metrics SGAttachedWindow::metrics() const
{
    Metrics m;
    // The view's current size takes precedence over the stored frame, so a resized view is
    // measured afresh at the next updateGeometry.
    m.viewSize = _view ? QSizeF(_view->size()) : _viewFrame.size();
    m.viewMargin = _viewMargin;
    m.arrowBaseWidth = _arrowBaseWidth;
    m.arrowHeight = _arrowHeight;
    m.cornerRadius = _cornerRadius;
    m.drawsRoundCornerBesideArrow = _drawsRoundCornerBesideArrow;
    m.hasArrow = _hasArrow;
    return m;
}

QPointF SGAttachedWindow::screenPoint(const QPointF& point) const
{
    // _point is relative to the parent window's top-left corner; without a window it is already a
    // screen point.
    const QPointF global = _window ? QPointF(_window->mapToGlobal(QPoint(0, 0))) + point : point;
    return flipped(global);
}

void SGAttachedWindow::updateGeometry()
{
    QRectF frame;
    geometry(metrics(), _side, screenPoint(_point), _distance, &frame, &_viewFrame);
    // A window of its own (its parent only keeps it in front of the parent's window): its
    // geometry is in screen coordinates, as the frame is.
    setGeometry(flipped(frame).toAlignedRect());
    // Outside its outline the window is not there, also where no compositor blends its
    // transparent parts.
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
    if (_view) {
        // The view frame is y-up inside the window; the widget's rows run down.
        const QRectF viewRect(_viewFrame.x(), frame.height() - _viewFrame.y() - _viewFrame.height(),
                              _viewFrame.width(), _viewFrame.height());
        // Example: a 140-high window whose view frame is at y 10 with height 100 (y-up) puts the
        // view's widget rows at 30 to 130, that is 20 for a top arrow plus the margin.
        _view->setGeometry(viewRect.toRect());
    }
}

void SGAttachedWindow::redisplay()
{
    // A call made while an update is under way returns at once, so a geometry change that leads
    // back here cannot recurse.
    if (_resizing)
        return;
    _resizing = true;
    updateGeometry();
    update();
    _resizing = false;
}

QPainterPath SGAttachedWindow::outline() const
{
    // Only the vertical part of this offset is used, and only sides 0 and 2 apply it.
    const QPointF delta = screenPoint(_origPoint) - screenPoint(_point);
    const QPainterPath path = backgroundPath(metrics(), _side, _viewFrame, delta.y());
    // From y-up window coordinates to the widget's.
    return QTransform(1, 0, 0, -1, 0, height()).map(path);
}

void SGAttachedWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    painter.setClipPath(path);
    painter.fillPath(path, _fill);
    if (_borderWidth > 0) {
        // Twice the width inside the clip: half falls outside, so the border shows its width.
        QPen pen(_borderColor, _borderWidth * 2);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
}

void SGAttachedWindow::setBorderColor(const QColor& color)
{
    if (color == _borderColor)
        return;
    _borderColor = color;
    update();
}

void SGAttachedWindow::setBorderWidth(qreal width)
{
    // The border never grows past the view margin, so the half of the pen inside the outline stays
    // in the margin and off the view along the straight edges.
    const qreal bounded = std::min(width, _viewMargin);
    if (bounded == _borderWidth)
        return;
    _borderWidth = bounded;
    update();
}

void SGAttachedWindow::setViewMargin(qreal margin)
{
    // Negative margins become zero. A changed margin changes the room for corners and arrow, so
    // the radius and then the arrow base are clamped again, and the chain ends in redisplay.
    const qreal bounded = std::max(margin, qreal(0));
    if (bounded == _viewMargin)
        return;
    _viewMargin = bounded;
    setCornerRadius(_cornerRadius);
}

void SGAttachedWindow::setCornerRadius(qreal radius)
{
    // side is the body's shorter side, along which two radii and the arrow base must fit. Example:
    // a 200×100 view with margin 10 gives 120, and a base of 20 caps the radius at 50.
    const qreal side = 2 * _viewMargin + std::min(_viewFrame.width(), _viewFrame.height());
    const qreal limit = std::max(qreal(0), (side - _arrowBaseWidth) / 2);
    _cornerRadius = std::clamp(radius, qreal(0), limit);
    setArrowBaseWidth(_arrowBaseWidth);
}

void SGAttachedWindow::setArrowBaseWidth(qreal width)
{
    // Continuing the example, a radius of 50 leaves 70 for the base, or 20 when a round corner
    // also sits beside the arrow.
    qreal limit =
        2 * _viewMargin + std::min(_viewFrame.width(), _viewFrame.height()) - _cornerRadius;
    if (_drawsRoundCornerBesideArrow)
        limit -= _cornerRadius;
    // Never negative: a tiny view gets no arrow base rather than an arrow turned inside out.
    _arrowBaseWidth = std::max(qreal(0), std::min(width, limit));
    redisplay();
}

void SGAttachedWindow::setArrowHeight(qreal height)
{
    if (height == _arrowHeight)
        return;
    _arrowHeight = height;
    redisplay();
}

void SGAttachedWindow::setHasArrow(bool hasArrow)
{
    if (hasArrow == _hasArrow)
        return;
    _hasArrow = hasArrow;
    update();
}

void SGAttachedWindow::setDrawsRoundCornerBesideArrow(bool draws)
{
    if (draws == _drawsRoundCornerBesideArrow)
        return;
    _drawsRoundCornerBesideArrow = draws;
    redisplay();
}

void SGAttachedWindow::setBackgroundColor(const QColor& color)
{
    // An image fill is replaced even by a colour equal to its brush colour, because only a solid
    // brush counts as a match.
    if (_fill.style() == Qt::SolidPattern && color == _fill.color())
        return;
    _fill = QBrush(color);
    update();
}

void SGAttachedWindow::setBackgroundImage(const QPixmap& image)
{
    // A null pixmap is ignored, and the current fill stays.
    if (image.isNull())
        return;
    _fill = QBrush(image);
    update();
}
