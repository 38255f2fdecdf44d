// The shape base: copying, its keys and the outline frame shared by every closed shape.

#include "shapes/LBShape.h"

#include "graphics/GraphicDictionary.h"
#include "shapes/ShapeClasses.h"

std::shared_ptr<LBGraphic> LBShape::newInstance() const
{
    registerShapeClasses();
    return LBTextArea::newInstance();
}

std::shared_ptr<LBGraphic> LBShape::copy() const
{
    std::shared_ptr<LBGraphic> graphic = LBTextArea::copy();
    auto& shape = static_cast<LBShape&>(*graphic);
    // Both are set after the text area's copy, through the public setters. The cached glyph layout
    // stays behind, since the cache's copy constructor copies nothing.
    shape.setShapeWithTextXLoc(_shapeWithTextXLoc);
    shape.setShapeWithTextReverse(_shapeWithTextReverse);
    return graphic;
}

void LBShape::writePropertyList(GraphicDictionaryWriter& w) const
{
    LBTextArea::writePropertyList(w);
    w.setReal6(QStringLiteral("ShapeWithTextXLoc"), _shapeWithTextXLoc);
    w.setBool(QStringLiteral("ShapeWithTextReverse"), _shapeWithTextReverse);
}

void LBShape::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                             PictureReading pictures)
{
    LBTextArea::loadPropertyListRepresentation(dictionary, pictures);
    const GraphicDictionaryReader r(dictionary, graphicType());
    // A missing key leaves the value as it stands, which is 0 and false on a new shape. A present
    // key goes through the setter like any other edit.
    if (const auto location = r.floatValue(QStringLiteral("ShapeWithTextXLoc")))
        setShapeWithTextXLoc(*location);
    if (const auto reverse = r.boolValue(QStringLiteral("ShapeWithTextReverse")))
        setShapeWithTextReverse(*reverse);
}

bool LBShape::isEditable() const
{
    return isImageCrop() || isShapeWithText();
}

// --- Outlines ---

std::optional<platform::BezierPath> LBShape::bezierPathForStrokeWidth(double width) const
{
    return outlineInBounds(bounds(), width);
}

std::optional<platform::BezierPath> LBShape::shapeBezierPath() const
{
    return bezierPathForStrokeWidth(frameStrokeWidth());
}

std::optional<platform::BezierPath> LBShape::outlineInBounds(const QRectF& bounds,
                                                             double strokeWidth) const
{
    // With no outline, shapeBezierPath() answers none. With text, bezierPath() answers an empty
    // path, since it treats a missing outline like one of fewer than two elements.
    Q_UNUSED(bounds);
    Q_UNUSED(strokeWidth);
    return std::nullopt;
}

QRectF LBShape::insetBounds(const QRectF& bounds, double inset)
{
    // Example: bounds (0, 0, 100, 40) inset by 5 give (5, 5, 90, 30). An inset of more than half a
    // side leaves a negative size, which bezierPath() raises to 1.
    return bounds.adjusted(inset, inset, -inset, -inset);
}

// Closes an empty path as well as one whose last element is not a close; a path that already ends
// closed gets no second close.
void LBShape::finishOutline(platform::BezierPath& path) const
{
    // (Rectangles and ovals come closed already.)
    if (path.isEmpty()
        || path.elementTypeAt(path.elementCount() - 1)
               != platform::BezierPath::ElementType::ClosePath)
        path.closePath();
    applyDrawingDash(path);
}

platform::BezierPath LBShape::closedPolygon(const QList<QPointF>& corners, double lineWidth) const
{
    platform::BezierPath path;
    path.setLineWidth(lineWidth);
    // With no corners nothing is appended, and finishOutline() then closes the empty path.
    path.appendBezierPathWithPoints(corners);
    finishOutline(path);
    return path;
}
