// Geometry of a graphic beyond its plain bounds: own and group rotation, points and
// rectangles converted between the unrotated frame and the page, the areas drawing and
// redrawing must cover, zoom, mirroring and the effect-location knobs.

#include "graphics/LBGraphic.h"

#include "graphics/EffectEntry.h"
#include "platform/core/TextForms.h"

#include <QTransform>

#include <cmath>

namespace {

// The bounding box of `rect` turned by `degrees` about its own centre.
QRectF rotatedRectBounds(const QRectF& rect, double degrees)
{
    // Takes a path of the rectangle's four corners, turns it about the rectangle's centre and
    // returns the box around the turned corners; a 10 by 20 rectangle turned 90 degrees gives a 20
    // by 10 box with the same centre.
    return platform::BezierPath::withRect(rect)
        .transformed(LBGraphic::rotationAbout(rect.center(), degrees))
        .bounds();
}

} // namespace

// The three steps move the centre to the origin, rotate there and move it back. For centre (5,5)
// and 90 degrees, the point (10,5) becomes offset (5,0), then (0,5), then lands at (5,10).
QTransform LBGraphic::rotationAbout(const QPointF& center, double degrees)
{
    QTransform transform;
    transform.translate(center.x(), center.y());
    transform.rotate(degrees);
    transform.translate(-center.x(), -center.y());
    return transform;
}

// --- Rotation ---

void LBGraphic::setRotation(double degrees)
{
    // An unchanged angle registers no undo and reports no change, but it still drops the cached
    // picture so that the next draw builds it again.
    if (degrees == _rotationDegrees) {
        clearCachedImage();
        return;
    }
    const double old = _rotationDegrees;
    // The undo step captures the old angle by value and restores it through this same setter, so
    // undoing also clears the cache and reports the change.
    registerUndo([old](LBGraphic& g) { g.setRotation(old); });
    _rotationDegrees = degrees;
    didChange();
    clearCachedImage();
}

void LBGraphic::setGroupRotation(double degrees)
{
    if (degrees == _groupRotationDegrees) {
        clearCachedImage();
        return;
    }
    const double old = _groupRotationDegrees;
    registerUndo([old](LBGraphic& g) { g.setGroupRotation(old); });
    _groupRotationDegrees = degrees;
    didChange();
    clearCachedImage();
}

// With groupOnly only the group's turn counts; otherwise the graphic's own turn is added to it. A
// total of zero returns the point untouched.
QPointF LBGraphic::rotatedPoint(const QPointF& point, const QRectF& withBounds,
                                bool groupOnly) const
{
    const double angle =
        groupOnly ? _groupRotationDegrees : _groupRotationDegrees + _rotationDegrees;
    if (angle == 0.0)
        return point;
    return LBGraphic::rotationAbout(withBounds.center(), angle).map(point);
}

// Rotates by the negated angle about the same centre. With the same bounds and flag, it undoes
// rotatedPoint, up to floating-point error.
QPointF LBGraphic::unrotatedPoint(const QPointF& point, const QRectF& withBounds,
                                  bool groupOnly) const
{
    const double angle =
        groupOnly ? _groupRotationDegrees : _groupRotationDegrees + _rotationDegrees;
    if (angle == 0.0)
        return point;
    return LBGraphic::rotationAbout(withBounds.center(), -angle).map(point);
}

// The centre of the turn is the group's bounds for a group-only turn and the graphic's own bounds
// otherwise.
QPointF LBGraphic::rotatedPoint(const QPointF& point, bool groupOnly) const
{
    return rotatedPoint(point, groupOnly ? _groupBounds : bounds(), groupOnly);
}

QPointF LBGraphic::unrotatedPoint(const QPointF& point, bool groupOnly) const
{
    return unrotatedPoint(point, groupOnly ? _groupBounds : bounds(), groupOnly);
}

// A null centerPoint turns the path about the rectangle's own centre. When neither angle is set,
// the plain rectangle path is returned.
platform::BezierPath LBGraphic::rotatedPathFromRect(const QRectF& rect,
                                                    const QPointF* centerPoint) const
{
    platform::BezierPath path = platform::BezierPath::withRect(rect);
    if (_rotationDegrees == 0.0 && _groupRotationDegrees == 0.0)
        return path;
    const QPointF center = centerPoint ? *centerPoint : rect.center();
    return path.transformed(
        LBGraphic::rotationAbout(center, _rotationDegrees + _groupRotationDegrees));
}

QRectF LBGraphic::rotatedDrawingBounds() const
{
    if (_rotationDegrees == 0.0 && _groupRotationDegrees == 0.0)
        return bounds();
    return rotatedRectBounds(bounds(), _rotationDegrees + _groupRotationDegrees);
}

// Same box as rotatedDrawingBounds: the page-aligned box around the turned bounds.
QRectF LBGraphic::rotatedBounds() const
{
    return rotatedDrawingBounds();
}

QRectF LBGraphic::groupRotatedDrawingBounds() const
{
    if (_groupRotationDegrees == 0.0)
        return _groupBounds;
    return rotatedRectBounds(_groupBounds, _groupRotationDegrees);
}

// The result is the box around the turned-back box, so it is larger than the rectangle first
// turned. A 10-point square at 45 degrees has a box about 14.14 wide, and turning that box back
// gives a 20 by 20 box.
QRectF LBGraphic::unrotatedBoundsFromRotatedBounds(const QRectF& rect) const
{
    if (_rotationDegrees == 0.0 && _groupRotationDegrees == 0.0)
        return rect;
    return rotatedRectBounds(rect, -(_rotationDegrees + _groupRotationDegrees));
}

QRectF LBGraphic::groupUnrotatedDrawingBoundsFromRotatedBounds(const QRectF& rect) const
{
    if (_groupRotationDegrees == 0.0)
        return rect;
    return rotatedRectBounds(rect, -_groupRotationDegrees);
}

// --- Drawing extents ---

namespace {

// Room around the outline for the handles, or for a stroke wider than six points.
double drawingMargin(bool drawsStroke, double lineWidth)
{
    // The test holds only for lines wider than 6 points, and the margin then grows with the line.
    // A 10-point line gives 7, while 6 points or less keeps the fixed 5 for the handles.
    if (drawsStroke && lineWidth / 2.0 + 1.0 > 4.0)
        return lineWidth / 2.0 + 2.0;
    return 5.0;
}

} // namespace

QRectF LBGraphic::drawingBounds() const
{
    const double margin = drawingMargin(drawsStroke(), _lineWidth);
    return rotatedDrawingBounds().adjusted(-margin, -margin, margin, margin);
}

QRectF LBGraphic::groupDrawingBounds() const
{
    const double margin = drawingMargin(drawsStroke(), _lineWidth);
    return groupRotatedDrawingBounds().adjusted(-margin, -margin, margin, margin);
}

// Without handles the rectangle grows only by half the line width, and only when a stroke is
// drawn.
QRectF LBGraphic::shadowDrawingBoundsWithHandles(bool withHandles) const
{
    QRectF rect;
    if (withHandles) {
        rect = drawingBounds();
    } else {
        const double grow = drawsStroke() ? _lineWidth / 2.0 : 0.0;
        rect = rotatedDrawingBounds().adjusted(-grow, -grow, grow, grow);
    }

    // The top-left corner moves out by d + 0.5 but the size grows by only 2d. With d = 4 the left
    // and top edges move out by 4.5 and the right and bottom by 3.5.
    if (_shadowType == OrdinaryShadow) {
        const qint64 d = _shadowHeight + _shadowRadius / 2;
        rect.moveTopLeft(rect.topLeft() - QPointF(double(d) + 0.5, double(d) + 0.5));
        rect.setSize(rect.size() + QSizeF(2.0 * double(d), 2.0 * double(d)));
    }

    // Nothing is added while the reflection is loading. Offsets and height are fractions of the
    // bounds, truncated toward zero.
    if (_reflectionEnabled && !_loadingReflection) {
        const QRectF b = bounds();
        if (_reflectionHOffset < 0.0) {
            // The reflection lies to the left: the rectangle grows leftwards.
            const double t = std::trunc(b.width() * _reflectionHOffset);
            // setX moves only the left edge and keeps the right one. With a width of 100 and an
            // offset of -0.25, t is -25 and the left edge moves 25 points left.
            rect.setX(rect.x() + t);
        } else {
            rect.setWidth(rect.width() + std::trunc(_reflectionHOffset * b.width()));
        }
        rect.setHeight(rect.height()
                       + std::trunc((_reflectionHeight + _reflectionVOffset) * b.height()));
    }
    return rect;
}

// --- Zoom ---

void LBGraphic::setZoomFactor(double zoomFactor)
{
    // Scales the shadow's offset and blur by the ratio of new to old zoom, so going from 1 to 2
    // doubles both. From a zero zoom there is no ratio, so the shadow is rebuilt instead.
    const double previous = _zoomFactor;
    _zoomFactor = zoomFactor;
    if (_shadow) {
        if (previous != 0.0) {
            // Keep the shadow's size on the page.
            const double scale = zoomFactor / previous;
            _shadow->offset *= scale;
            _shadow->blurRadius *= scale;
        } else {
            rebuildShadow();
        }
    }
    clearCachedImage();
}

// --- Flips ---

void LBGraphic::setFlippedHorizontally(bool flipped)
{
    // When changeValue reports no change, the fill picture is not mirrored and nothing is cleared.
    if (!changeValue(_flippedHorizontally, flipped, &LBGraphic::setFlippedHorizontally))
        return;
    mirrorFillImage(true);
    clearCachedImage();
    didChange();
}

void LBGraphic::setFlippedVertically(bool flipped)
{
    if (!changeValue(_flippedVertically, flipped, &LBGraphic::setFlippedVertically))
        return;
    mirrorFillImage(false);
    clearCachedImage();
    didChange();
}

void LBGraphic::mirrorFillImage(bool horizontally)
{
    // Reflects the image rectangle across the centre of the crop rectangle. With g at x 0, width
    // 100 and i at x 10, width 50, i moves to x 40, so it spans 40 to 90 instead of 10 to 60. Each
    // call toggles the fill flag, so two calls restore both values.
    if (!hasFillImage())
        return;
    // The picture inside mirrors with the outline, within the rectangle it was cropped to.
    const QRectF& g = _origCropGraphicBounds;
    QRectF& i = _origCropImageBounds;
    if (horizontally) {
        _fillImageFlippedHorizontally = !_fillImageFlippedHorizontally;
        i.moveLeft(2.0 * g.x() + g.width() - i.x() - i.width());
    } else {
        _fillImageFlippedVertically = !_fillImageFlippedVertically;
        i.moveTop(2.0 * g.y() + g.height() - i.y() - i.height());
    }
}

void LBGraphic::flipHorizontally()
{
    setFlippedHorizontally(!_flippedHorizontally);
}

void LBGraphic::flipVertically()
{
    setFlippedVertically(!_flippedVertically);
}

// Horizontally, left and right swap while 2 and 7 stay; vertically, top and bottom swap while 4
// and 5 stay. Knob 0 and values outside 0 to 8 come back unchanged.
qint64 LBGraphic::flipKnob(qint64 knob, bool horizontal)
{
    // Resize knobs: 1 top-left, 2 top-middle, 3 top-right, 4 middle-left, 5 middle-right,
    // 6 bottom-left, 7 bottom-middle, 8 bottom-right.
    static constexpr qint64 horizontalKnobs[9] = {0, 3, 2, 1, 5, 4, 8, 7, 6};
    static constexpr qint64 verticalKnobs[9] = {0, 6, 7, 8, 4, 5, 1, 2, 3};
    if (knob < 0 || knob > 8)
        return knob;
    return horizontal ? horizontalKnobs[knob] : verticalKnobs[knob];
}

// --- Knobs ---

qint64 LBGraphic::moveModifierKnob(qint64 knob, const QPointF& toPoint, bool constrainProportions)
{
    Q_UNUSED(knob);
    Q_UNUSED(toPoint);
    Q_UNUSED(constrainProportions);
    return 0;
}

// Maps indices 0 to 3 to the four stored start points and returns null for any other index.
// moveEffectKnob checks for that null.
QPointF* LBGraphic::origEffectLocation(qint64 index)
{
    switch (index) {
    case 0: return &_origEffectLocation0;
    case 1: return &_origEffectLocation1;
    case 2: return &_origEffectLocation2;
    case 3: return &_origEffectLocation3;
    default: return nullptr;
    }
}

// Turns each stored fraction into a page point. With bounds (0,0,200,100) and location (0.5,0.25)
// outside a crop, x is 100 and y is 100 - 25 = 75. k never leaves 0 to 3, so the pointer is always
// set.
void LBGraphic::saveOriginalEffectLocations()
{
    const QVariantMap effect = effectDictionaryAtIndex(_effectIndexForEffectKnob);
    const QRectF b = bounds();
    const bool crop = isImageCrop();
    for (qint64 k = 0; k < 4; ++k) {
        // Effect locations are fractions of the bounds, y measured up from the bottom
        // edge, except in a crop, where y is measured down from the top.
        const QPointF location =
            platform::pointFromString(effect.value(effectentry::locationKey(int(k))).toString());
        const double x = b.x() + location.x() * b.width();
        const double y = crop ? b.y() + location.y() * b.height()
                              : b.y() + b.height() - location.y() * b.height();
        *origEffectLocation(k) = QPointF(x, y);
    }
}

// Knobs 12 to 15 stand for locations 0 to 3. When constrained, the point keeps whichever
// coordinate moved less from the saved start, so a drag from (50,50) to (60,80) becomes (50,80).
// The point is then pinned to the bounds and turned back into the fractions used by
// saveOriginalEffectLocations.
qint64 LBGraphic::moveEffectKnob(qint64 knob, const QPointF& toPoint, bool constrainProportions)
{
    const QRectF b = bounds();
    QPointF point = toPoint;
    if (constrainProportions) {
        const QPointF* saved = origEffectLocation(knob - 12);
        const QPointF start = saved ? *saved : QPointF();
        if (std::abs(point.y() - start.y()) > std::abs(point.x() - start.x()))
            point.setX(start.x());
        else
            point.setY(start.y());
    }
    point = pinPoint(point, b);
    const double x = (point.x() - b.x()) / b.width();
    const double y = isImageCrop() ? (point.y() - b.y()) / b.height()
                                   : (b.y() + b.height() - point.y()) / b.height();
    if (knob >= 12 && knob <= 15)
        setEffectLocation(QPointF(x, y), effectentry::locationKey(int(knob - 12)),
                          _effectIndexForEffectKnob);
    return knob;
}

// Clamps each coordinate to the rectangle, edges included. In (0,0,10,10), the point (-3,12)
// becomes (0,10).
QPointF LBGraphic::pinPoint(const QPointF& point, const QRectF& inRect)
{
    return QPointF(std::min(std::max(inRect.x(), point.x()), inRect.x() + inRect.width()),
                   std::min(std::max(inRect.y(), point.y()), inRect.y() + inRect.height()));
}

// Registers an undo step even when neither value changes.
void LBGraphic::setEffectLocationKnobType(qint64 type, qint64 forEffectIndex)
{
    const qint64 oldType = _effectLocationKnobType;
    const qint64 oldIndex = _effectIndexForEffectKnob;
    registerUndo(
        [oldType, oldIndex](LBGraphic& g) { g.setEffectLocationKnobType(oldType, oldIndex); });
    _effectLocationKnobType = type;
    _effectIndexForEffectKnob = forEffectIndex;
}

// --- Capabilities and size helpers ---

void LBGraphic::makeNaturalSize()
{
    // Shortens the longer side to match the shorter one and keeps the top-left corner, so 80 by 50
    // becomes 50 by 50. A square returns without calling setBounds.
    QRectF rect = bounds();
    if (rect.height() > rect.width())
        rect.setHeight(rect.width());
    else if (rect.width() > rect.height())
        rect.setWidth(rect.height());
    else
        return;
    setBounds(rect);
}

bool LBGraphic::shouldCreateHiResImageWhenPrinting() const
{
    // Holds for every fill type whose enum value is greater than ColorFill.
    return fillType() > ColorFill;
}

void LBGraphic::scaleOtherSettingsByFactor(double factor)
{
    Q_UNUSED(factor);
}

// Gives the whole photo's size with the crop's scale carried to the current bounds. With g 100 by
// 100, i 200 by 150, bounds 50 by 50 and zoom 2, the result is 200 by 150.
QSizeF LBGraphic::croppedImageSizeForZoomFactor(double zoomFactor) const
{
    const QRectF& g = _origCropGraphicBounds;
    const QRectF& i = _origCropImageBounds;
    // Without crop rectangles there is no cropped picture to size.
    if (g.width() == 0.0 || g.height() == 0.0)
        return QSizeF();
    const QRectF b = bounds();
    return QSizeF(b.width() / g.width() * i.width() * zoomFactor,
                  b.height() / g.height() * i.height() * zoomFactor);
}

std::optional<platform::BezierPath> LBGraphic::bezierPathForStrokeWidth(double width) const
{
    Q_UNUSED(width);
    return std::nullopt;
}
