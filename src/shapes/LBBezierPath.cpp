/*
 * Archives, restores, copies and draws a free path for a shape. The path and the bounds it was
 * taken in travel together through copy and the property list. outlineInBounds maps that path onto
 * whatever bounds the shape has now. Hit testing uses the outline's box, turned when the graphic
 * or its group is rotated.
 */
#include "shapes/LBBezierPath.h"

#include "graphics/GraphicDictionary.h"
#include "platform/core/TextForms.h"

#include <QTransform>

std::shared_ptr<LBGraphic> LBBezierPath::copy() const
{
    std::shared_ptr<LBGraphic> graphic = LBShape::copy();
    // Cast to this class so the copy can be given the same path and original bounds.
    auto& shape = static_cast<LBBezierPath&>(*graphic);
    shape.setPath(_path);
    shape.setOrigBounds(_pathOrigBounds);
    return graphic;
}

void LBBezierPath::writePropertyList(GraphicDictionaryWriter& w) const
{
    LBShape::writePropertyList(w);
    if (_path)
        w.setBezierPath(QStringLiteral("LBBezierPath"), *_path);
    // The original bounds are written even when there is no path.
    w.setRect(QStringLiteral("OrigBounds"), _pathOrigBounds);
}

void LBBezierPath::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                                  PictureReading pictures)
{
    LBShape::loadPropertyListRepresentation(dictionary, pictures);
    const GraphicDictionaryReader r(dictionary, graphicType());
    // Each key is applied only when present and readable, so a missing one leaves the current
    // value in place.
    if (auto path = r.bezierPath(QStringLiteral("LBBezierPath")))
        setPath(std::move(path));
    if (const auto bounds = r.rect(QStringLiteral("OrigBounds")))
        setOrigBounds(*bounds);
}

std::optional<platform::BezierPath> LBBezierPath::outlineInBounds(const QRectF& bounds,
                                                                  double strokeWidth) const
{
    Q_UNUSED(strokeWidth);
    if (!_path)
        return std::nullopt;
    platform::BezierPath path = *_path;
    // The line width comes from the shape's stroke; the strokeWidth argument plays no part.
    path.setLineWidth(strokeLineWidth());
    applyDrawingDash(path);
    QTransform transform;
    transform.translate(bounds.x(), bounds.y());
    const QSizeF original = _pathOrigBounds.size();
    // Example: a path taken at 100 by 50 and drawn in bounds (20, 30, 200, 50) is scaled by (2, 1)
    // and then moved, so a path point (50, 25) lands at (120, 55).
    if (bounds.size() != original) {
        // Without an original width or height there is nothing to stretch from.
        transform.scale(original.width() != 0.0 ? bounds.width() / original.width() : 1.0,
                        original.height() != 0.0 ? bounds.height() / original.height() : 1.0);
    }
    path.transformUsingAffineTransform(transform);
    return path;
}

bool LBBezierPath::hitTest(const QPointF& point, bool isSelected, LBGraphic* shapeGraphicForCrop)
{
    Q_UNUSED(shapeGraphicForCrop);
    if (isSelected && knobUnderPoint(point) != 0)
        return true;
    const std::optional<platform::BezierPath> outline = shapeBezierPath();
    QRectF box = outline ? outline->bounds() : bounds();
    if (_rotationDegrees != 0.0 || _groupRotationDegrees != 0.0)
        box = rotatedPathFromRect(box, nullptr).bounds();
    return platform::pointInRect(point, box);
}
