#pragma once

// A rectangle whose left and right ends bulge out by modifier 1 × the shorter side (0.01
// to 0.5). Knob 9 on the top edge sets it by its distance from the right edge over the
// width.

#include "shapes/LBModifiedShape.h"

class LBArcEndRect : public LBTopEdgeKnobShape
{
public:
    LBArcEndRect();
    double minModifier1() const override { return 0.01; }
    double maxModifier1() const override { return 0.5; }

protected:
    std::optional<platform::BezierPath> outlineInBounds(const QRectF& bounds,
                                                        double strokeWidth) const override;
};
