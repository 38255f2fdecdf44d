/*
 * Keeps a straight line as one of four directions across its bounds, plus a flag that chooses
 * which end is the start, and builds and draws its arrow heads. endPointsInBounds gives the two
 * ends; startPoint, lineLength, outlineInBounds and arrow1Path all go through it. arrow1Path puts
 * head 1 at the end and head 2 at the start, each turned to point away from the other end.
 * drawingBounds, shadowDrawingBoundsWithHandles and rotatedBounds widen the shape by the heads,
 * and drawArrowsInView fills and strokes them. The arrow setters report changes through
 * changeValue and didChange; setArrowSizesForRendering writes the sizes directly.
 */
#include "shapes/LBLine.h"

#include "graphics/GraphicDictionary.h"
#include "platform/drawing/GraphicsContext.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::BezierPath;

namespace {

const QString kAngle = QStringLiteral("LineAngle");
const QString kStartsAtLowerLeft = QStringLiteral("LineStartsAtLowerLeft");
const QString kArrow1Type = QStringLiteral("LineArrow1Type");
const QString kArrow2Type = QStringLiteral("LineArrow2Type");
const QString kArrow1Size = QStringLiteral("LineArrow1Size");
const QString kArrow2Size = QStringLiteral("LineArrow2Size");

// Only the four directions count as known; any other stored value is treated as horizontal.
bool isKnownAngle(qint64 angle)
{
    return angle == LBLine::HorizontalLine || angle == LBLine::RisingLine
           || angle == LBLine::VerticalLine || angle == LBLine::FallingLine;
}

// The union of two rectangles by their coordinates alone: a line's outline has no width or
// no height, which QRectF::united() would pass over.
QRectF unite(const QRectF& a, const QRectF& b)
{
    // For example, (0, 0, 0, 10) and (5, 0, 0, 10) unite to (0, 0, 5, 10).
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    return QRectF(left, top, std::max(a.right(), b.right()) - left,
                  std::max(a.bottom(), b.bottom()) - top);
}

// Heads filled with the stroke colour, and the white ones; the open arrow and the bar are
// lines only.
bool filledWithStrokeColor(qint64 type)
{
    return type == LBLine::TriangleArrow || type == LBLine::BarbedArrow
           || type == LBLine::CircleArrow || type == LBLine::SquareArrow
           || type == LBLine::DiamondArrow;
}

bool filledWithWhite(qint64 type)
{
    return type == LBLine::WhiteTriangleArrow || type == LBLine::WhiteCircleArrow
           || type == LBLine::WhiteSquareArrow || type == LBLine::WhiteDiamondArrow;
}

QPainter* activePainter()
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    QPainter* painter = context ? context->painter() : nullptr;
    return painter && painter->isActive() ? painter : nullptr;
}

// The head's control-point box grows by its line width on each side, at least 1 point; a width of
// 3 adds 3 all round.
QRectF headExtent(const BezierPath& head)
{
    const double w = std::max(head.lineWidth(), 1.0);
    return head.controlPointBounds().adjusted(-w, -w, w, w);
}

} // namespace

std::shared_ptr<LBGraphic> LBLine::copy() const
{
    // The copy takes every direction and arrow setting through the setters.
    std::shared_ptr<LBGraphic> graphic = LBShape::copy();
    auto& line = static_cast<LBLine&>(*graphic);
    line.setStartsAtLowerLeft(_startsAtLowerLeft);
    line.setAngle(_angle);
    line.setArrow1Type(_arrow1Type);
    line.setArrow2Type(_arrow2Type);
    line.setArrow1Size(_arrow1Size);
    line.setArrow2Size(_arrow2Size);
    return graphic;
}

void LBLine::writePropertyList(GraphicDictionaryWriter& w) const
{
    LBShape::writePropertyList(w);
    w.setInteger(kAngle, _angle);
    w.setBool(kStartsAtLowerLeft, _startsAtLowerLeft);
    w.setInteger(kArrow1Type, _arrow1Type);
    w.setInteger(kArrow2Type, _arrow2Type);
    w.setReal6(kArrow1Size, _arrow1Size);
    w.setReal6(kArrow2Size, _arrow2Size);
}

void LBLine::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                            PictureReading pictures)
{
    LBShape::loadPropertyListRepresentation(dictionary, pictures);
    // Each key is applied only when present, so a missing key leaves the value already held.
    const GraphicDictionaryReader r(dictionary, graphicType());
    if (const auto angle = r.integerValue(kAngle))
        setAngle(*angle);
    if (const auto starts = r.boolValue(kStartsAtLowerLeft))
        setStartsAtLowerLeft(*starts);
    if (const auto type = r.integerValue(kArrow1Type))
        setArrow1Type(*type);
    if (const auto type = r.integerValue(kArrow2Type))
        setArrow2Type(*type);
    if (const auto size = r.floatValue(kArrow1Size))
        setArrow1Size(*size);
    if (const auto size = r.floatValue(kArrow2Size))
        setArrow2Size(*size);
}

// --- Direction and ends ---

qint64 LBLine::effectiveAngle() const
{
    // Only the drawing falls back to horizontal; the stored value is kept, and the flips read it
    // unchanged.
    return isKnownAngle(_angle) ? _angle : HorizontalLine;
}

void LBLine::setStartsAtLowerLeft(bool startsAtLowerLeft)
{
    // An unchanged value returns before didChange, so no change is announced; the setter records
    // no undo.
    if (startsAtLowerLeft == _startsAtLowerLeft)
        return;
    _startsAtLowerLeft = startsAtLowerLeft;
    didChange();
}

// For example, bounds (0, 0, 100, 40) rising give a start of (0, 40) and an end of (100, 0) when
// the line starts at the lower left, and the two are swapped otherwise. A horizontal line runs
// through the middle height from left to right.
void LBLine::endPointsInBounds(const QRectF& b, QPointF* start, QPointF* end) const
{
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    switch (effectiveAngle()) {
    case RisingLine:
        *start = {x, y + h};
        *end = {x + w, y};
        break;
    case VerticalLine:
        *start = {x + w / 2.0, y};
        *end = {x + w / 2.0, y + h};
        break;
    case FallingLine:
        *start = {x, y};
        *end = {x + w, y + h};
        break;
    default:
        *start = {x, y + h / 2.0};
        *end = {x + w, y + h / 2.0};
        break;
    }
    if (!_startsAtLowerLeft)
        std::swap(*start, *end);
}

// Either output pointer may be null.
void LBLine::startPoint(QPointF* startPoint, QPointF* endPoint) const
{
    QPointF start, end;
    endPointsInBounds(bounds(), &start, &end);
    if (startPoint)
        *startPoint = start;
    if (endPoint)
        *endPoint = end;
}

double LBLine::lineLength() const
{
    QPointF start, end;
    startPoint(&start, &end);
    // For example, a rising line in 30 × 40 bounds is 50 long.
    return std::hypot(end.x() - start.x(), end.y() - start.y());
}

void LBLine::setLineLength(double length)
{
    // A non-finite or negative length leaves the bounds as they are.
    if (!std::isfinite(length) || length < 0.0)
        return;
    const QRectF b = bounds();
    QRectF r = b;
    switch (effectiveAngle()) {
    case VerticalLine: r.setHeight(length); break;
    case RisingLine:
    case FallingLine: {
        // A diagonal keeps its slope. For example, 30 × 40 bounds with length 100 give a =
        // atan(4/3), a width of 60 and a height of 80. The rising line then moves up by 40, so its
        // bottom edge stays put.
        const double a = std::atan(b.height() / b.width());
        const double height = length * std::sin(a);
        // The rising line keeps its lower-left end where it is.
        const double y = effectiveAngle() == RisingLine ? b.y() - (height - b.height()) : b.y();
        r = QRectF(b.x(), y, length * std::cos(a), height);
        break;
    }
    // A horizontal line changes only its width, and a vertical line only its height.
    default: r.setWidth(length); break;
    }
    setBounds(r);
}

void LBLine::flipHorizontally()
{
    // A flip is its own inverse.
    registerUndo([](LBGraphic& g) { g.flipHorizontally(); });
    // Swapping the ends and swapping rising for falling together mirror the line. For a horizontal
    // or vertical line, only the ends change places.
    setStartsAtLowerLeft(!_startsAtLowerLeft);
    if (_angle == RisingLine || _angle == FallingLine)
        setAngle(_angle == RisingLine ? FallingLine : RisingLine);
    didChange();
}

void LBLine::flipVertically()
{
    // Only a diagonal changes under a vertical flip. Other lines return before any undo is
    // recorded.
    if (_angle != RisingLine && _angle != FallingLine)
        return;
    registerUndo([](LBGraphic& g) { g.flipVertically(); });
    // Because the ends stay as they are, the start stays on the left: a rising line's start moves
    // from (x, y + h) to the falling line's start at (x, y).
    setAngle(_angle == RisingLine ? FallingLine : RisingLine);
    didChange();
}

// --- Arrow heads ---

void LBLine::setArrow1Type(qint64 type)
{
    // changeValue is given the setter itself; didChange runs only when it reports a change.
    if (changeValue(_arrow1Type, type, &LBLine::setArrow1Type))
        didChange();
}

void LBLine::setArrow2Type(qint64 type)
{
    if (changeValue(_arrow2Type, type, &LBLine::setArrow2Type))
        didChange();
}

void LBLine::setArrow1Size(double size)
{
    if (changeValue(_arrow1Size, size, &LBLine::setArrow1Size))
        didChange();
}

void LBLine::setArrow2Size(double size)
{
    if (changeValue(_arrow2Size, size, &LBLine::setArrow2Size))
        didChange();
}

// The sizes are written with no undo and no announcement.
void LBLine::setArrowSizesForRendering(double arrow1Size, double arrow2Size)
{
    _arrow1Size = arrow1Size;
    _arrow2Size = arrow2Size;
}

void LBLine::arrow1Path(std::optional<BezierPath>* arrow1Path,
                        std::optional<BezierPath>* arrow2Path) const
{
    QPointF start, end;
    startPoint(&start, &end);
    const auto head = [this](QPointF at, const QPointF& from, qint64 type, double size) {
        std::optional<BezierPath> path =
            arrowPathForPoint(&at, from, type, size * arrowUnit(), false);
        if (path)
            path->setLineWidth(strokeLineWidth());
        return path;
    };
    if (arrow1Path)
        *arrow1Path = head(end, start, _arrow1Type, _arrow1Size);
    if (arrow2Path)
        *arrow2Path = head(start, end, _arrow2Type, _arrow2Size);
}

std::optional<BezierPath> LBLine::arrowPathForPoint(QPointF* point, const QPointF& relativeToPoint,
                                                    qint64 arrowType, double arrowSize,
                                                    bool slideArrow) const
{
    // Types outside TriangleArrow through BarArrow give no head.
    if (arrowType < TriangleArrow || arrowType > BarArrow)
        return std::nullopt;
    const QPointF p = *point;
    const QPointF q = relativeToPoint;
    const double s = arrowSize;
    // The head's square has side s and is centred on p. For example, s = 10 and p = (50, 50) give
    // x0 = y0 = 45, and a triangle whose tip is at (55, 50), half a size beyond p.
    const double h = s / 2.0;
    const double x0 = p.x() - h;
    const double y0 = p.y() - h;

    // The head pointing towards +x in the square of side s centred on p.
    BezierPath path;
    switch (arrowType) {
    case TriangleArrow:
    case WhiteTriangleArrow:
        path.moveTo({x0, y0});
        path.lineTo({x0 + s, y0 + h});
        path.lineTo({x0, y0 + s});
        path.closePath();
        break;
    case BarbedArrow:
        path.moveTo({x0, y0});
        path.lineTo({x0 + s, y0 + h});
        path.lineTo({x0, y0 + s});
        // The barbed head's notch sits at 0.3 of the size from the back.
        path.lineTo({x0 + 0.3 * s, y0 + h});
        path.closePath();
        break;
    case OpenArrow:
        path.moveTo({x0, y0});
        path.lineTo({x0 + s, y0 + h});
        path.lineTo({x0, y0 + s});
        // The open head adds a shaft from the middle of its back to the tip.
        path.moveTo({x0, y0 + h});
        path.lineTo({x0 + s, y0 + h});
        break;
    case CircleArrow:
    case WhiteCircleArrow: path = BezierPath::withOvalInRect(QRectF(x0, y0, s, s)); break;
    case SquareArrow:
    case WhiteSquareArrow: path = BezierPath::withRect(QRectF(x0, y0, s, s)); break;
    case DiamondArrow:
    case WhiteDiamondArrow:
        path.moveTo({x0 + h, y0});
        path.lineTo({x0 + s, y0 + h});
        path.lineTo({x0 + h, y0 + s});
        path.lineTo({x0, y0 + h});
        path.closePath();
        break;
    default: // BarArrow
        // The bar crosses the line through p itself.
        path.moveTo({x0 + h, y0});
        path.lineTo({x0 + h, y0 + s});
        break;
    }

    // Turned about p so that +x runs from q towards p.
    double a = 0.0;
    // The angle points the head's +x axis along the direction from q to p, in y-down coordinates.
    // For example, q = (0, 0) and p = (10, 10) give atan(−(−10)/(−10)) = −π/4, plus π/2 because q
    // lies above p, which is π/4.
    if (p.x() == q.x())
        a = p.y() > q.y() ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
    else if (p.y() == q.y())
        a = q.x() > p.x() ? std::numbers::pi : 0.0;
    else
        a = std::atan(-(q.x() - p.x()) / (q.y() - p.y()))
            + (0.5 + (q.y() > p.y() ? 1.0 : 0.0)) * std::numbers::pi;
    if (a != 0.0) {
        QTransform rotation;
        rotation.translate(p.x(), p.y());
        rotation.rotateRadians(a);
        rotation.translate(-p.x(), -p.y());
        path.transformUsingAffineTransform(rotation);
    }
    // Without a slide request the head keeps its place; a bar never slides.
    if (!slideArrow || arrowType == BarArrow)
        return path;

    // The slide: back along the line by half the head and the part of the stroke that would
    // stand out past the point.
    const QRectF r = path.bounds();
    const QRectF g = bounds();
    const double w = strokeLineWidth();
    // The triangles, the barbed and the open head by the whole stroke, the others by half.
    const double d = arrowType <= OpenArrow ? h + w : h + w / 2.0;
    QPointF move;
    // A horizontal head moves towards q. A vertical head, or one on a graphic with no width, moves
    // vertically.
    if (p.y() == q.y()) {
        move = {q.x() > p.x() ? d : -d, 0.0};
    } else if (g.width() == 0.0 || p.x() == q.x()) {
        move = {0.0, q.y() > p.y() ? d : -d};
    } else {
        // A diagonal head moves d along the longer side of the graphic and d scaled by the ratio
        // along the other. For example, 100 × 50 bounds with d = 10 give a move of 10 across and 5
        // down or up. The signs come from where the head's box lies relative to the bounds.
        const double ratio = g.width() / g.height();
        if (ratio > 1.0) {
            const double dx = g.x() > r.x() ? d : -d;
            const double dy = std::abs(dx / ratio);
            move = {dx, r.y() > g.y() ? -dy : dy};
        } else {
            const double dy = g.y() > r.y() ? d : -d;
            const double dx = std::abs(ratio * dy);
            move = {r.x() > g.x() ? -dx : dx, dy};
        }
    }
    path.transformUsingAffineTransform(QTransform::fromTranslate(move.x(), move.y()));
    *point += move;
    return path;
}

void LBLine::drawArrowsInView(CanvasView* view, bool drawShadow)
{
    Q_UNUSED(view);
    if (arrow1Type() == NoArrow && arrow2Type() == NoArrow)
        return;
    std::optional<BezierPath> heads[2];
    // The paths are built before the painter check, so a missing painter just discards them.
    arrow1Path(&heads[0], &heads[1]);
    const qint64 types[2] = {arrow1Type(), arrow2Type()};
    if (!activePainter())
        return;

    // The combined box of both heads sizes the one shadow shared by the fills.
    QRectF extent;
    for (const auto& head : heads) {
        if (head)
            extent = extent.isNull() ? headExtent(*head) : unite(extent, headExtent(*head));
    }
    // White heads take the graphic's opacity, as its own colours do.
    QColor white(Qt::white);
    white.setAlphaF(float(graphicAlpha()));
    const QColor stroke = strokeColor();

    if (drawShadow)
        startShadow(extent);
    for (int i = 0; i < 2; ++i) {
        if (!heads[i])
            continue;
        const QColor fill = filledWithStrokeColor(types[i]) ? stroke
                            : filledWithWhite(types[i])     ? white
                                                            : QColor();
        // The open head and the bar have no valid fill and are skipped here; they are only stroked
        // below.
        if (fill.isValid())
            activePainter()->fillPath(heads[i]->toPainterPath(), fill);
    }
    if (drawShadow)
        stopShadow();

    // Each head's stroke gets its own shadow after all the fills, so a stroke lies over both
    // fills.
    for (const auto& head : heads) {
        if (!head)
            continue;
        if (drawShadow)
            startShadow(headExtent(*head));
        if (QPainter* painter = activePainter(); painter && stroke.isValid())
            painter->strokePath(head->toPainterPath(), head->strokePen(stroke));
        if (drawShadow)
            stopShadow();
    }
}

// --- Capabilities, knobs and extents ---

void LBLine::scaleOtherSettingsByFactor(double factor)
{
    // The base scaling always runs. A non-finite or non-positive factor then leaves the arrow
    // sizes alone, with no undo recorded; for example, a factor of 2 turns size 3 into 6.
    LBShape::scaleOtherSettingsByFactor(factor);
    if (!std::isfinite(factor) || factor <= 0.0)
        return;
    const double old1 = _arrow1Size;
    const double old2 = _arrow2Size;
    // The undo restores both sizes through their setters.
    registerUndo([old1, old2](LBGraphic& g) {
        auto& line = static_cast<LBLine&>(g);
        line.setArrow1Size(old1);
        line.setArrow2Size(old2);
    });
    _arrow1Size *= factor;
    _arrow2Size *= factor;
}

qint64 LBLine::knobMask() const
{
    // A grouped line shows all eight knobs; otherwise only the two at its ends.
    if (isGrouped())
        return 0xff;
    switch (effectiveAngle()) {
    case RisingLine: return 0x24;   // top right, bottom left
    case VerticalLine: return 0x42; // top middle, bottom middle
    case FallingLine: return 0x81;  // top left, bottom right
    default: return 0x18;           // middle left, middle right
    }
}

double LBLine::arrowExtent() const
{
    // An arrow reaches the stroke width times its size; for example, width 2 and size 4 give 8. A
    // missing head adds nothing.
    const double w = strokeLineWidth();
    return std::max(_arrow1Type != NoArrow ? w * _arrow1Size : 0.0,
                    _arrow2Type != NoArrow ? w * _arrow2Size : 0.0);
}

QRectF LBLine::drawingBounds() const
{
    const double e = arrowExtent();
    return LBShape::drawingBounds().adjusted(-e, -e, e, e);
}

QRectF LBLine::shadowDrawingBoundsWithHandles(bool withHandles) const
{
    const double e = arrowExtent();
    return LBShape::shadowDrawingBoundsWithHandles(withHandles).adjusted(-e, -e, e, e);
}

QRectF LBLine::rotatedBounds() const
{
    const double w = strokeLineWidth();
    std::optional<BezierPath> paths[3];
    // The box covers the line itself and both heads, each stroked at the line width.
    paths[0] = shapeBezierPath();
    arrow1Path(&paths[1], &paths[2]);

    const double angle = _rotationDegrees + _groupRotationDegrees;
    QTransform rotation;
    // Paths are turned about the centre of the bounds by the graphic's angle plus its group's
    // angle.
    if (angle != 0.0) {
        const QPointF c = bounds().center();
        rotation.translate(c.x(), c.y());
        rotation.rotate(angle);
        rotation.translate(-c.x(), -c.y());
    }
    std::optional<QRectF> result;
    for (std::optional<BezierPath>& path : paths) {
        if (!path)
            continue;
        path->setLineWidth(w);
        const QRectF r = angle != 0.0 ? path->transformed(rotation).bounds() : path->bounds();
        result = result ? unite(*result, r) : r;
    }
    // With no path at all, the box collapses to the centre of the bounds.
    QRectF r = result.value_or(QRectF(bounds().center(), QSizeF()));
    // A box with no width or no height grows by half the stroke on each side, so a horizontal line
    // gets a height of w.
    if (r.width() <= 0.0)
        r.adjust(-w / 2.0, 0.0, w / 2.0, 0.0);
    if (r.height() <= 0.0)
        r.adjust(0.0, -w / 2.0, 0.0, w / 2.0);
    return r;
}

std::optional<BezierPath> LBLine::outlineInBounds(const QRectF& bounds, double strokeWidth) const
{
    Q_UNUSED(strokeWidth);
    QPointF start, end;
    // The outline is the single segment between the end points of the given bounds, dashed as the
    // drawing is.
    endPointsInBounds(bounds, &start, &end);
    BezierPath path;
    path.moveTo(start);
    path.lineTo(end);
    path.setLineWidth(strokeLineWidth());
    applyDrawingDash(path);
    return path;
}
