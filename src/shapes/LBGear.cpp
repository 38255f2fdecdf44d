/*
 * Traces the gear outline in straight chords around the centre of the inset bounds. It starts at
 * the tip on the +x axis and walks the teeth in order of growing angle, with y falling as the
 * angle grows. Each tooth takes four quarter-step segments.
 */
#include "shapes/LBGear.h"

#include <algorithm>
#include <cmath>
#include <numbers>

LBGear::LBGear()
{
    setModifier1(5.0);
    setModifier2(0.5);
}

platform::BezierPath LBGear::wheel(const QRectF& bounds, double strokeWidth, QPointF* knob) const
{
    const QRectF r = insetBounds(bounds, strokeWidth);
    const QPointF c = r.center();
    // The default modifier 1 of 5.0 gives 5 teeth: each step is 72° and each quarter 18°.
    const int n = int(_modifier1);
    const double step = 2.0 * std::numbers::pi / n;
    const double q = step / 4.0;
    const double tip = std::min(r.width() / 2.0, r.height() / 2.0);
    const double root = _modifier2 * tip;
    const auto at = [&c](double radius, double a) {
        return QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    };
    platform::BezierPath path;
    path.setLineWidth(strokeWidth);
    path.moveTo({c.x() + tip, c.y()});
    for (int i = 1; i <= n; ++i) {
        const double a = i * step;
        // Tooth i runs from the tip at a − 4q down to the root at a − 3q, along the root to a −
        // 2q, up to the tip at a − q, then along the tip to a. The last tooth ends at 2π, where
        // the path began.
        const QPointF firstRoot = at(root, a - 3.0 * q);
        path.lineTo(firstRoot);
        if (i == n && knob)
            *knob = firstRoot;
        path.lineTo(at(root, a - 2.0 * q));
        path.lineTo(at(tip, a - q));
        path.lineTo(at(tip, a));
    }
    finishOutline(path);
    return path;
}
