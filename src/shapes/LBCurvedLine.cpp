/*
 * Keeps a free cubic curve as anchor points and handle pairs in unit coordinates of the bounds.
 * Outline, arrow heads, hit tests and knob drawing are all made from these by mapping through the
 * current bounds. Each editing method changes the lists and then calls pointsChanged, which refits
 * the bounds to the curve and re-expresses every point so that none moves on the page. Undo
 * records are built so that they put the old state back in the bounds of that moment. The point
 * and handle selection feeds hit testing and drawing but is never stored or copied.
 */
#include "shapes/LBCurvedLine.h"

#include "graphics/GraphicDictionary.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"

#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>

using platform::BezierPath;

namespace {

const QString kControlPoints = QStringLiteral("ControlPoints");
const QString kModifierRects = QStringLiteral("ModifierRects");
const QString kClosedPath = QStringLiteral("ClosedPath");

// Grows the width and height to at least side, keeping the top-left; 3 by 20 with side 8 gives 8
// by 20.
QRectF atLeast(QRectF r, double side)
{
    r.setWidth(std::max(r.width(), side));
    r.setHeight(std::max(r.height(), side));
    return r;
}

// The smallest rectangle holding r and the point.
QRectF including(const QRectF& r, const QPointF& p)
{
    // Example: (0, 0, 10, 10) with point (15, -5) gives (0, -5, 15, 15).
    const double left = std::min(r.left(), p.x());
    const double top = std::min(r.top(), p.y());
    return QRectF(left, top, std::max(r.right(), p.x()) - left, std::max(r.bottom(), p.y()) - top);
}

QRectF including(const QRectF& r, const QRectF& other)
{
    // Adding both corners of other covers all of it.
    return including(including(r, other.topLeft()), other.bottomRight());
}

QPainter* activePainter()
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QPainter* painter = context ? context->painter() : nullptr;
    // Null when there is no current context or its painter is not painting, so callers then draw
    // nothing.
    return painter && painter->isActive() ? painter : nullptr;
}

} // namespace

// --- Coordinates ---

QPointF LBCurvedLine::toPage(const QPointF& unit, const QRectF& b)
{
    // Example: unit (0.5, 0.5) in bounds (10, 20, 100, 50) is page (60, 45); toUnit turns it back.
    return {b.x() + unit.x() * b.width(), b.y() + unit.y() * b.height()};
}

QPointF LBCurvedLine::toUnit(const QPointF& page, const QRectF& b)
{
    return {(page.x() - b.x()) / b.width(), (page.y() - b.y()) / b.height()};
}

QPointF LBCurvedLine::controlPointAtIndex(qsizetype index, bool convertToViewCoordinates) const
{
    if (!validIndex(index))
        return {};
    // An index out of range gives (0, 0) rather than failing.
    return convertToViewCoordinates ? toPage(_controlPoints[index], bounds())
                                    : _controlPoints[index];
}

QRectF LBCurvedLine::modifierRectAtIndex(qsizetype index, bool convertToViewCoordinates) const
{
    if (!validIndex(index))
        return {};
    return convertToViewCoordinates ? pagePair(index) : _modifierRects[index];
}

QRectF LBCurvedLine::pagePair(qsizetype index) const
{
    const QRectF b = bounds();
    const QRectF& unit = _modifierRects[index];
    // Both handles go through the same bounds as the point, so they stretch with the curve.
    return pair(toPage(handle1(unit), b), toPage(handle2(unit), b));
}

void LBCurvedLine::setPagePair(qsizetype index, const QRectF& page)
{
    const QRectF b = bounds();
    // There is no index check here; every caller has already checked the index.
    _modifierRects[index] = pair(toUnit(handle1(page), b), toUnit(handle2(page), b));
}

void LBCurvedLine::setControlPoints(const QList<QPointF>& points)
{
    // Replaced as given, with no undo, refit or redraw; the outline indexes both lists together,
    // so they must stay the same length.
    _controlPoints = points;
}

void LBCurvedLine::setModifierRects(const QList<QRectF>& rects)
{
    _modifierRects = rects;
}

// --- Copying and the property list ---

std::shared_ptr<LBGraphic> LBCurvedLine::copy() const
{
    std::shared_ptr<LBGraphic> graphic = LBLine::copy();
    auto& curve = static_cast<LBCurvedLine&>(*graphic);
    curve.setControlPoints(_controlPoints);
    curve.setModifierRects(_modifierRects);
    // Stored directly: the copy keeps the bounds it was given, as the original does.
    curve._closedPath = _closedPath;
    return graphic;
}

void LBCurvedLine::writePropertyList(GraphicDictionaryWriter& w) const
{
    LBLine::writePropertyList(w);
    // Each point and rectangle is written as text, so the lists read back through pointFromString
    // and rectFromString.
    QVariantList points, rects;
    for (const QPointF& point : _controlPoints)
        points.append(platform::stringFromPoint(point));
    for (const QRectF& rect : _modifierRects)
        rects.append(platform::stringFromRect(rect));
    w.setArray(kControlPoints, points);
    w.setArray(kModifierRects, rects);
    w.setBool(kClosedPath, _closedPath);
}

void LBCurvedLine::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                                  PictureReading pictures)
{
    LBLine::loadPropertyListRepresentation(dictionary, pictures);
    const GraphicDictionaryReader r(dictionary, graphicType());
    // A missing or unreadable array reads as empty.
    const QVariantList points = r.array(kControlPoints).value_or(QVariantList());
    const QVariantList rects = r.array(kModifierRects).value_or(QVariantList());
    // The two lists go in step: a point without its handles gets them collapsed onto it;
    // an entry that is no text, and handles without a point, are passed over.
    for (qsizetype i = 0; i < std::max(points.size(), rects.size()); ++i) {
        // Example: three points and two rectangles give three points, the third with both handles
        // on it; two points and three rectangles log entry 2 as having no point.
        const auto point =
            i < points.size() ? GraphicDictionaryReader::textOf(points[i]) : std::nullopt;
        if (!point) {
            r.logSkipped(i < points.size() ? kControlPoints : kModifierRects,
                         i < points.size() ? QStringLiteral("entry %1 is not a point").arg(i)
                                           : QStringLiteral("entry %1 has no point").arg(i));
            continue;
        }
        const QPointF p = platform::pointFromString(*point);
        const auto rect =
            i < rects.size() ? GraphicDictionaryReader::textOf(rects[i]) : std::nullopt;
        if (!rect)
            r.logSkipped(kModifierRects,
                         QStringLiteral("entry %1 is missing or not a rectangle; its point's "
                                        "handles are collapsed")
                             .arg(i));
        _controlPoints.append(p);
        _modifierRects.append(rect ? platform::rectFromString(*rect) : pair(p, p));
    }
    // Left unchanged when the key is absent.
    if (const auto closed = r.boolValue(kClosedPath))
        _closedPath = *closed;
}

// --- Changing points and handles ---

void LBCurvedLine::pointsChanged()
{
    // The bounds are refitted before didChange, so the redraw sees the new bounds.
    clearCachedFillImage();
    updateBounds();
    didChange();
}

void LBCurvedLine::registerPairUndo(qsizetype index, const QRectF& oldPage)
{
    const QRectF b = bounds();
    // The old page pair is converted with the bounds as they are now, after the refit, so putting
    // it back lands on the same page place.
    const QRectF unit = pair(toUnit(handle1(oldPage), b), toUnit(handle2(oldPage), b));
    registerUndo([unit, index](LBGraphic& g) {
        static_cast<LBCurvedLine&>(g).setModifierRect(unit, index);
    });
}

void LBCurvedLine::addControlPointAndModifiersAtPoint(const QPointF& point)
{
    const QPointF unit = toUnit(point, bounds());
    // The new point goes at the end, with both handles collapsed on it.
    insertControlPoint(unit, pair(unit, unit), numControlPoints());
}

void LBCurvedLine::insertControlPoint(const QPointF& point, const QRectF& modifierRect,
                                      qsizetype atIndex)
{
    // Clamped to 0 through the count; with three points, an index of 10 inserts at 3.
    const qsizetype index = std::clamp<qsizetype>(atIndex, 0, numControlPoints());
    _controlPoints.insert(index, point);
    _modifierRects.insert(index, modifierRect);
    // The undo removes at the index the point actually went to.
    registerUndo(
        [index](LBGraphic& g) { static_cast<LBCurvedLine&>(g).removeControlPointAtIndex(index); });
    pointsChanged();
}

void LBCurvedLine::setModifierRect(const QRectF& modifierRect, qsizetype forControlPointAtIndex)
{
    const qsizetype index = forControlPointAtIndex;
    if (!validIndex(index))
        return;
    // The old pair is taken in page coordinates before the change, since the refit below changes
    // the unit values.
    const QRectF old = pagePair(index);
    _modifierRects[index] = modifierRect;
    pointsChanged();
    registerPairUndo(index, old);
}

void LBCurvedLine::removeControlPointOrModifierAtIndex(qsizetype index)
{
    if (!validIndex(index))
        return;
    clearCachedFillImage();
    didChange();
    // -1 means no handle is selected, so the whole point goes; 0 collapses handle 1, and 1
    // collapses handle 2.
    if (_selectedModifier == -1)
        removeControlPointAtIndex(index);
    else
        removeFirstModifier(_selectedModifier == 0, _selectedModifier == 1, index);
}

void LBCurvedLine::removeControlPointAtIndex(qsizetype index)
{
    if (!validIndex(index))
        return;
    // Page places are captured before removal, because the refit in pointsChanged changes the
    // bounds and so every unit value.
    const QPointF point = controlPointAtIndex(index, true);
    const QRectF handles = pagePair(index);
    _controlPoints.removeAt(index);
    _modifierRects.removeAt(index);
    pointsChanged();
    // Put back where it was on the page, in the bounds of the moment.
    const QRectF b = bounds();
    const QPointF unit = toUnit(point, b);
    const QRectF unitPair = pair(toUnit(handle1(handles), b), toUnit(handle2(handles), b));
    registerUndo([unit, unitPair, index](LBGraphic& g) {
        static_cast<LBCurvedLine&>(g).insertControlPoint(unit, unitPair, index);
    });
}

void LBCurvedLine::removeFirstModifier(bool firstModifier, bool secondModifier,
                                       qsizetype forControlPointAtIndex)
{
    const qsizetype index = forControlPointAtIndex;
    if (!validIndex(index))
        return;
    // A collapsed handle takes the point's page place; the other handle keeps its old page place.
    const QPointF p = controlPointAtIndex(index, true);
    const QRectF old = pagePair(index);
    setPagePair(index, pair(firstModifier ? p : handle1(old), secondModifier ? p : handle2(old)));
    pointsChanged();
    registerPairUndo(index, old);
}

void LBCurvedLine::moveControlPointAtIndex(qsizetype index, const QPointF& toPoint)
{
    if (!validIndex(index))
        return;
    // The undo moves the point back to its old page place, which needs no conversion whatever the
    // bounds become.
    const QPointF old = controlPointAtIndex(index, true);
    registerUndo([index, old](LBGraphic& g) {
        static_cast<LBCurvedLine&>(g).moveControlPointAtIndex(index, old);
    });
    // Both handles shift by the same page delta, so they keep their offset from the point; moving
    // (100, 100) to (110, 95) shifts each handle by (10, -5).
    const QPointF delta = toPoint - old;
    const QRectF handles = pagePair(index);
    _controlPoints[index] = toUnit(toPoint, bounds());
    // The point and its handles are both converted in the bounds from before the refit, so they
    // stay consistent with each other.
    setPagePair(index, pair(handle1(handles) + delta, handle2(handles) + delta));
    pointsChanged();
}

void LBCurvedLine::moveControlPointAtIndex(qsizetype index, double byH, double byV)
{
    if (validIndex(index))
        moveControlPointAtIndex(index, controlPointAtIndex(index, true) + QPointF(byH, byV));
}

void LBCurvedLine::moveModifier(qint64 modifier, qsizetype atIndex, const QPointF& toPoint,
                                bool keepSameDistance)
{
    // Only handle 0 or 1 is accepted; anything else does nothing.
    if (!validIndex(atIndex) || (modifier != 0 && modifier != 1))
        return;
    const QPointF p = controlPointAtIndex(atIndex, true);
    const QRectF old = pagePair(atIndex);
    const QPointF q = toPoint;
    QPointF other = modifier == 0 ? handle2(old) : handle1(old);
    const double dx = q.x() - p.x();
    const double dy = q.y() - p.y();
    if (dx == 0.0 && dy == 0.0) {
        // Onto the point: there is no direction to mirror. Mirrored at the same distance,
        // the other handle is on the point too; at its own distance it stays.
        if (keepSameDistance)
            other = p;
    } else {
        // a is the angle of q from p against the horizontal, taken from the absolute offsets; with
        // dx 0 the ratio is infinite and a is a right angle, so the other handle lies straight
        // above or below.
        const double a = std::atan(std::abs(dy) / std::abs(dx));
        // Without keepSameDistance, d is the other handle's own distance, so a collapsed other
        // handle gets d 0 and stays on the point.
        const double d = keepSameDistance ? std::hypot(dx, dy)
                                          : std::hypot(other.x() - p.x(), other.y() - p.y());
        // The other handle goes to the opposite side in each axis. Example: p (0, 0) and q (3, 4)
        // with keepSameDistance give d 5 and put the other handle at (-3, -4).
        other = {q.x() > p.x() ? p.x() - d * std::cos(a) : p.x() + d * std::cos(a),
                 q.y() > p.y() ? p.y() - d * std::sin(a) : p.y() + d * std::sin(a)};
    }
    setPagePair(atIndex, modifier == 0 ? pair(q, other) : pair(other, q));
    pointsChanged();
    registerPairUndo(atIndex, old);
}

void LBCurvedLine::resetModifiersForControlPoint(qsizetype index)
{
    if (!validIndex(index))
        return;
    const QPointF p = controlPointAtIndex(index, true);
    const QRectF old = pagePair(index);
    // A handle is out when it is off the point; a point with both handles out is already smooth
    // and is left alone.
    const bool firstOut = handle1(old) != p;
    const bool secondOut = handle2(old) != p;
    if (firstOut && secondOut)
        return;
    const QPointF kept = !firstOut && !secondOut ? p + QPointF(SmoothHandleLength, 0.0)
                         : secondOut             ? handle2(old)
                                                 : handle1(old);
    // Reflection through p: with both handles collapsed at p (100, 100), kept is (172, 100) and
    // mirrored is (28, 100).
    const QPointF mirrored = 2.0 * p - kept;
    setPagePair(index, firstOut ? pair(kept, mirrored) : pair(mirrored, kept));
    pointsChanged();
    // The undo collapses exactly the handles that were collapsed before, so it collapses both when
    // both were.
    registerUndo([index, firstOut, secondOut](LBGraphic& g) {
        static_cast<LBCurvedLine&>(g).removeFirstModifier(!firstOut, !secondOut, index);
    });
}

void LBCurvedLine::setClosedPath(bool closedPath)
{
    recordValue(_closedPath, closedPath, &LBCurvedLine::setClosedPath);
    // Closing adds a segment and drops the heads: the bounds follow the curve.
    pointsChanged();
}

// --- Selection and hit testing ---

void LBCurvedLine::selectControlPointAtIndex(qsizetype index, bool clearSelection,
                                             bool resetModifiers)
{
    if (clearSelection)
        _selectedPoints.clear();
    // A negative index only clears, when asked; duplicates are not added, and the sort keeps the
    // list ascending.
    if (index >= 0 && !_selectedPoints.contains(index))
        _selectedPoints.append(index);
    std::sort(_selectedPoints.begin(), _selectedPoints.end());
    selectModifier(-1);
    if (resetModifiers)
        resetModifiersForControlPoint(index);
}

void LBCurvedLine::selectModifier(qint64 modifier)
{
    changeValue(_selectedModifier, modifier, &LBCurvedLine::selectModifier);
}

namespace {

bool inHitSquare(const QPointF& point, const QPointF& center, double half)
{
    return platform::pointInRect(point,
                                 QRectF(center.x() - half, center.y() - half, 2 * half, 2 * half));
}

} // namespace

qsizetype LBCurvedLine::controlPointUnderPoint(const QPointF& point) const
{
    if (isGrouped())
        return -1;
    // The hit square is measured in screen points, so it is divided by the zoom; at zoom 2 it
    // reaches 2.5 page units to each side. A zoom of 0 or less counts as 1.
    const double half = HitHalfSide / (zoomFactor() > 0.0 ? zoomFactor() : 1.0);
    for (qsizetype i = 0; i < numControlPoints(); ++i) {
        if (inHitSquare(point, rotatedPoint(controlPointAtIndex(i, true), false), half))
            return i;
    }
    return -1;
}

qsizetype LBCurvedLine::modifierPointUnderPoint(const QPointF& point, bool* isFirstModifier) const
{
    if (isGrouped())
        return -1;
    const double half = HitHalfSide / (zoomFactor() > 0.0 ? zoomFactor() : 1.0);
    // Only the handles of selected points can be hit, matching what is drawn.
    for (const qsizetype i : _selectedPoints) {
        if (!validIndex(i))
            continue;
        const QPointF p = controlPointAtIndex(i, true);
        const QRectF handles = pagePair(i);
        for (const bool first : {true, false}) {
            const QPointF h = first ? handle1(handles) : handle2(handles);
            // A collapsed handle sits on its point and is skipped; it is not drawn either.
            if (h != p && inHitSquare(point, rotatedPoint(h, false), half)) {
                if (isFirstModifier)
                    *isFirstModifier = first;
                return i;
            }
        }
    }
    return -1;
}

// --- Outline and bounds ---

std::optional<BezierPath> LBCurvedLine::outlineInBounds(const QRectF& bounds,
                                                        double strokeWidth) const
{
    const qsizetype n = numControlPoints();
    if (n == 0)
        return std::nullopt;
    BezierPath path;
    path.setLineWidth(strokeWidth);
    const auto point = [&](qsizetype i) { return toPage(_controlPoints[i], bounds); };
    const auto in = [&](qsizetype i) { return toPage(handle1(_modifierRects[i]), bounds); };
    const auto out = [&](qsizetype i) { return toPage(handle2(_modifierRects[i]), bounds); };
    path.moveTo(point(0));
    // Each segment runs from point i-1 to point i, with point i-1's outgoing handle and point i's
    // incoming handle as its control points.
    for (qsizetype i = 1; i < n; ++i)
        path.curveTo(point(i), out(i - 1), in(i));
    // A single point gets no closing segment, so its outline is only the move.
    if (_closedPath && n > 1) {
        path.curveTo(point(0), out(n - 1), in(0));
        path.closePath();
    }
    applyDrawingDash(path);
    return path;
}

QRectF LBCurvedLine::bezierPathBoundsWithModifierRects(bool withModifierRects) const
{
    const std::optional<BezierPath> outline = bezierPathForStrokeWidth(strokeLineWidth());
    if (!outline)
        return atLeast(QRectF(bounds().topLeft(), QSizeF()), MinimumSide);
    QRectF r = withModifierRects ? outline->controlPointBounds() : outline->bounds();
    std::optional<BezierPath> heads[2];
    // The heads stick out past the curve's ends, so their boxes are added.
    arrow1Path(&heads[0], &heads[1]);
    for (const auto& head : heads) {
        if (head)
            r = including(r, head->bounds());
    }
    r = atLeast(r, MinimumSide);
    if (withModifierRects) {
        // An outline exists only with at least one point, so indexes 0 and n-1 are valid here.
        // Handle 1 of the first point and handle 2 of the last point belong to no segment of an
        // open curve, so the outline's control points do not cover them.
        const QRectF first = pagePair(0);
        const QRectF last = pagePair(numControlPoints() - 1);
        for (const QPointF& h : {handle1(first), handle2(first), handle2(last), handle1(last)})
            r = including(r, h);
    }
    return r;
}

void LBCurvedLine::updateBounds()
{
    const QRectF b = bezierPathBoundsWithModifierRects(false);
    if (b == bounds())
        return;
    // Points are re-expressed first, while bounds() still answers the old bounds that the
    // conversion reads.
    updateAllPointsForNewBounds(b);
    // Quietly: the bounds follow the points, which are what changed.
    const unsigned manipulating = _gFlags.manipulatingBounds;
    // The flag is saved and put back, so a caller that is already manipulating bounds keeps its
    // state.
    _gFlags.manipulatingBounds = 1;
    setBounds(b);
    _gFlags.manipulatingBounds = manipulating;
}

void LBCurvedLine::updateAllPointsForNewBounds(const QRectF& newBounds)
{
    const QRectF b = bounds();
    for (qsizetype i = 0; i < numControlPoints(); ++i) {
        // Each value goes from old unit to page in the old bounds, then from page to unit in the
        // new bounds. Example: unit x 0.5 in old bounds at x 10, width 100, is page 60; in new
        // bounds at x 0, width 200, that is 0.3.
        _controlPoints[i] = toUnit(toPage(_controlPoints[i], b), newBounds);
        const QRectF& unit = _modifierRects[i];
        _modifierRects[i] = pair(toUnit(toPage(handle1(unit), b), newBounds),
                                 toUnit(toPage(handle2(unit), b), newBounds));
    }
}

QRectF LBCurvedLine::rotatedDrawingBounds() const
{
    const QRectF r = bezierPathBoundsWithModifierRects(_includeModifierRectsInBounds);
    const double angle = _rotationDegrees + _groupRotationDegrees;
    if (angle == 0.0)
        return r;
    QTransform rotation;
    rotation.translate(r.center().x(), r.center().y());
    rotation.rotate(angle);
    rotation.translate(-r.center().x(), -r.center().y());
    // Turned about the box centre; mapRect then gives the upright box around the turned rectangle,
    // which can be larger.
    return rotation.mapRect(r);
}

void LBCurvedLine::arrow1Path(std::optional<BezierPath>* arrow1Path,
                              std::optional<BezierPath>* arrow2Path) const
{
    // Both outputs are cleared first, so callers see no head whenever the method returns early.
    if (arrow1Path)
        *arrow1Path = std::nullopt;
    if (arrow2Path)
        *arrow2Path = std::nullopt;
    const qsizetype n = numControlPoints();
    // A closed curve has no ends, and a single point gives no direction.
    if (_closedPath || n < 2 || (arrow1Type() == NoArrow && arrow2Type() == NoArrow))
        return;
    // A head points along the tangent at its end: from the end's own handle towards the
    // curve, or where that handle is collapsed the neighbour's handle facing it, or the
    // neighbour itself.
    const auto head = [this](qsizetype end, QPointF handle, qsizetype neighbour,
                             QPointF neighbourHandle, qint64 type, double size) {
        QPointF at = controlPointAtIndex(end, true);
        QPointF from = handle;
        if (from == at)
            from = neighbourHandle;
        if (from == at)
            from = controlPointAtIndex(neighbour, true);
        std::optional<BezierPath> path =
            arrowPathForPoint(&at, from, type, size * arrowUnit(), false);
        if (path)
            path->setLineWidth(strokeLineWidth());
        return path;
    };
    // Head 1 is aimed from point 0's outgoing handle, else from point 1's incoming handle, else
    // from point 1.
    if (arrow1Path) {
        *arrow1Path =
            head(0, handle2(pagePair(0)), 1, handle1(pagePair(1)), arrow1Type(), arrow1Size());
    }
    // Head 2 works the same way from the last point back towards the one before it.
    if (arrow2Path) {
        *arrow2Path = head(n - 1, handle1(pagePair(n - 1)), n - 2, handle2(pagePair(n - 2)),
                           arrow2Type(), arrow2Size());
    }
}

// --- Drawing the points and handles ---

void LBCurvedLine::drawHandlesInView(CanvasView* view, const QRectF& drawRect)
{
    // The resize knobs are hidden while a point is being dragged.
    if (!_movingBezierPoint)
        LBLine::drawHandlesInView(view, drawRect);
    if (!isGrouped() && !manipulatingBounds())
        drawControlAndModifierPointsInView(view);
}

void LBCurvedLine::drawControlAndModifierPointsInView(CanvasView* view)
{
    if (isGrouped() || locked())
        return;
    QPainter* painter = activePainter();
    if (!painter)
        return;
    // Knob offsets are 4 screen points, divided by the zoom to get page units.
    const double z = zoomFactor() > 0.0 ? zoomFactor() : 1.0;
    const auto knob = [z](const char* name, const QPointF& at) {
        if (const platform::ImagePtr image = platform::Image::imageNamed(QLatin1String(name)))
            image->compositeToPoint({at.x() - 4.0 / z, at.y() + 4.0 / z});
    };
    QColor lineColor(Qt::red);
    lineColor.setAlphaF(0.4f);
    // Width 0 with a cosmetic pen keeps the handle lines one pixel thin at any zoom.
    QPen pen(lineColor, 0.0);
    pen.setCosmetic(true);

    for (qsizetype i = 0; i < numControlPoints(); ++i) {
        const QPointF p = controlPointAtIndex(i, true);
        const QPointF at = rotatedPoint(p, false);
        // Unselected points get only their knob; handles are drawn only for selected points.
        if (!_selectedPoints.contains(i)) {
            drawModifierHandleAtPoint(at, view);
            continue;
        }
        const QRectF handles = pagePair(i);
        for (const qint64 m : {0, 1}) {
            const QPointF h = m == 0 ? handle1(handles) : handle2(handles);
            if (h == p)
                continue;
            const QPointF hAt = rotatedPoint(h, false);
            painter = activePainter();
            painter->save();
            painter->setPen(pen);
            painter->drawLine(at, hAt);
            painter->restore();
            // The selected handle gets Knob4 and the others Knob3; the point itself gets Knob2
            // when no handle is selected and Knob1 when one is.
            knob(_selectedModifier == m ? "Knob4" : "Knob3", hAt);
        }
        knob(_selectedModifier == -1 ? "Knob2" : "Knob1", at);
    }
}

LBGraphic::ImagePtr LBCurvedLine::copyToImageWithScale(double scale, double alphaScaleFactor,
                                                       bool flipVertically, bool isTextBox)
{
    // Turned off while the picture is made, so the bounds hug the curve without the handles;
    // afterwards it is set to true, whatever it was before.
    _includeModifierRectsInBounds = false;
    ImagePtr image;
    // A single point gives a copy of the Knob1 picture, or no image if that picture is not found.
    if (numControlPoints() == 1) {
        if (const platform::ImagePtr knob = platform::Image::imageNamed(QStringLiteral("Knob1")))
            image = knob->copy();
    } else {
        image = LBLine::copyToImageWithScale(scale, alphaScaleFactor, flipVertically, isTextBox);
    }
    _includeModifierRectsInBounds = true;
    return image;
}

// --- Flips ---

void LBCurvedLine::flipHorizontally()
{
    flip(true);
}

void LBCurvedLine::flipVertically()
{
    flip(false);
}

void LBCurvedLine::flip(bool horizontally)
{
    // With points selected, the selection clears first and the points move a moment later.
    // The curve may be gone by then: only a weak reference waits.
    if (_selectedPoints.isEmpty()) {
        mirror(horizontally);
        return;
    }
    _selectedPoints.clear();
    const std::weak_ptr<LBGraphic> weak = weak_from_this();
    // Expired means no shared pointer owns the curve, so nothing could hold it for later; the
    // curve is mirrored at once.
    if (weak.expired()) {
        mirror(horizontally);
        return;
    }
    // After the wait, the lock fails and nothing happens if the curve has been released by then.
    QTimer::singleShot(DelayedFlipMilliseconds, [weak, horizontally] {
        if (const std::shared_ptr<LBGraphic> graphic = weak.lock())
            static_cast<LBCurvedLine&>(*graphic).mirror(horizontally);
    });
}

void LBCurvedLine::doFlipHorizontally()
{
    mirror(true);
}

void LBCurvedLine::doFlipVertically()
{
    mirror(false);
}

void LBCurvedLine::mirror(bool horizontally)
{
    // A mirror is its own inverse.
    registerUndo(
        [horizontally](LBGraphic& g) { static_cast<LBCurvedLine&>(g).mirror(horizontally); });
    const auto flip = [horizontally](const QPointF& u) {
        // Unit coordinates flip as 1 - u, so 0.25 becomes 0.75; the curve mirrors inside the same
        // bounds.
        return horizontally ? QPointF(1.0 - u.x(), u.y()) : QPointF(u.x(), 1.0 - u.y());
    };
    for (qsizetype i = 0; i < numControlPoints(); ++i) {
        _controlPoints[i] = flip(_controlPoints[i]);
        const QRectF& unit = _modifierRects[i];
        _modifierRects[i] = pair(flip(handle1(unit)), flip(handle2(unit)));
    }
    // The fill picture is mirrored to match, and the cached picture is dropped before the redraw.
    mirrorFillImage(horizontally);
    clearCachedImage();
    didChange();
}
