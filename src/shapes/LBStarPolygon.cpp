/*
 * Builds the star's outline. The inset rectangle's shorter side sets the radius of the points at
 * half of it, and the inner radius at twice modifier 2 times that. The path runs from the top
 * point through alternating inner and outer corners, and the last inner corner is passed back as
 * the knob. A new star starts at eight points and ratio 0.25.
 */
#include "shapes/LBStarPolygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

LBStarPolygon::LBStarPolygon()
{
    setModifier1(8.0);
    setModifier2(0.25);
}

void LBStarPolygon::setAlternateShape(qint64 variant)
{
    LBModifiedShape::setAlternateShape(variant);
    if (variant == ClassicStar) {
        setModifier1(5.0);
        setModifier2(0.6 / std::numbers::pi);
    }
}

platform::BezierPath LBStarPolygon::wheel(const QRectF& bounds, double strokeWidth,
                                          QPointF* knob) const
{
    // Half the stroke keeps the outline inside; a further whole one keeps the mitred points.
    const QRectF r = insetBounds(bounds, 1.5 * strokeWidth);
    const QPointF c = r.center();
    const int n = int(_modifier1);
    const double step = 2.0 * std::numbers::pi / n;
    const double outer = std::min(r.width(), r.height()) / 2.0;
    const double inner = 2.0 * _modifier2 * outer;
    const auto at = [&c](double radius, double a) {
        return QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    };
    platform::BezierPath path;
    path.setLineWidth(strokeLineWidth());
    path.moveTo({c.x() + outer * std::cos(std::numbers::pi / 2.0), c.y() - outer});
    for (int i = 1; i <= n; ++i) {
        // Example with five points: the step is 72°, so the first inner corner is at 126° and the
        // first point at 162°. The last inner corner is at 54°, just right of the top.
        const double a = i * step + std::numbers::pi / 2.0;
        const QPointF innerCorner = at(inner, a - step / 2.0);
        path.lineTo(innerCorner);
        if (i == n && knob)
            *knob = innerCorner;
        path.lineTo(at(outer, a));
    }
    path.setLineJoinStyle(platform::BezierPath::LineJoin::Miter);
    finishOutline(path);
    return path;
}
