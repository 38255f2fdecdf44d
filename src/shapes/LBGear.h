#pragma once

// A toothed wheel of modifier 1 teeth (3 to 25, truncated) whose root circle has modifier 2
// × the tip radius (0.01 to 0.95); each tooth is a quarter step down a flank, along the
// root, up a flank and along the tip, in straight chords. Knob 10 sits on the last root
// corner; twice its distance from the centre over the width sets modifier 2.

#include "shapes/LBModifiedShape.h"

class LBGear : public LBPointedWheelShape
{
public:
    LBGear();
    double minModifier2() const override { return 0.01; }
    double maxModifier2() const override { return 0.95; }
    bool hasModifier2() const override { return true; }

protected:
    QString modifier1TitleKey() const override { return QStringLiteral("Sides"); }
    // Its inner corners are the last root corner.
    platform::BezierPath wheel(const QRectF& bounds, double strokeWidth,
                               QPointF* knob) const override;
    double modifier2ForKnobDistance(double distance) const override { return 2.0 * distance; }
};
