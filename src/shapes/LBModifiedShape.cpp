/*
 * Stores, saves, loads and copies the one or two outline numbers of modified shapes, and places
 * and drags the knobs of the top-edge and wheel shapes. Copying and loading both set the variant
 * before the modifiers, so the source's or file's modifiers replace any the variant sets. Every
 * modifier change passes through the clamped setters, which record undo, drop the cached fill
 * picture and announce the change. The wheel's knob point and its outline both come from the
 * subclass's wheel().
 */
#include "shapes/LBModifiedShape.h"

#include "graphics/GraphicDictionary.h"
#include "platform/core/Strings.h"

#include <cmath>

namespace {

// The value brought into [minimum, maximum]; where minimum exceeds maximum, the maximum
// wins. A value that is no number becomes the minimum.
double clamped(double value, double minimum, double maximum)
{
    // Example: clamped(NaN, 3, 25) gives 3 and clamped(30, 3, 25) gives 25; clamped(5, 10, 4)
    // first gives 10, then 4, so the maximum wins.
    double stored = std::isnan(value) || value < minimum ? minimum : value;
    if (stored > maximum)
        stored = maximum;
    return stored;
}

} // namespace

std::shared_ptr<LBGraphic> LBModifiedShape::copy() const
{
    std::shared_ptr<LBGraphic> graphic = LBShape::copy();
    // The static_cast relies on LBShape::copy creating an object of this same class.
    auto& shape = static_cast<LBModifiedShape&>(*graphic);
    // The variant first: the source's modifiers then replace any the variant sets.
    shape.setAlternateShape(_alternateShape);
    shape.setModifier1(_modifier1);
    shape.setModifier2(_modifier2);
    return graphic;
}

void LBModifiedShape::writePropertyList(GraphicDictionaryWriter& w) const
{
    LBShape::writePropertyList(w);
    w.setReal6(QStringLiteral("ShapeModifier1"), _modifier1);
    w.setReal6(QStringLiteral("ShapeModifier2"), _modifier2);
    w.setInteger(QStringLiteral("AlternateShape"), _alternateShape);
}

void LBModifiedShape::loadPropertyListRepresentation(const GraphicDictionary& dictionary,
                                                     PictureReading pictures)
{
    LBShape::loadPropertyListRepresentation(dictionary, pictures);
    const GraphicDictionaryReader r(dictionary, graphicType());
    // The variant before the modifiers, so a variant keeps the modifiers stored with it.
    if (const auto variant = r.intValue(QStringLiteral("AlternateShape")))
        setAlternateShape(*variant);
    if (const auto value = r.floatValue(QStringLiteral("ShapeModifier1")))
        setModifier1(*value);
    if (const auto value = r.floatValue(QStringLiteral("ShapeModifier2")))
        setModifier2(*value);
}

void LBModifiedShape::setModifier1(double value)
{
    // The range is asked at every set: a variant may have changed it.
    recordValue(_modifier1, clamped(value, minModifier1(), maxModifier1()),
                &LBModifiedShape::setModifier1);
    clearCachedFillImage();
    didChange();
}

void LBModifiedShape::setModifier2(double value)
{
    recordValue(_modifier2, clamped(value, minModifier2(), maxModifier2()),
                &LBModifiedShape::setModifier2);
    clearCachedFillImage();
    didChange();
}

double LBModifiedShape::distanceFromCentreOverWidth(const QPointF& point) const
{
    const QRectF b = bounds();
    const QPointF d = point - b.center();
    // Bounds of zero width give an infinite ratio, or NaN for a point at the centre itself.
    return std::hypot(d.x(), d.y()) / b.width();
}

QString LBModifiedShape::modifier1Title() const
{
    const QString key = modifier1TitleKey();
    // An empty key skips the table lookup and returns the empty string.
    return key.isEmpty() ? key : platform::LocalizedString(key, QStringLiteral("ShapeSliders"));
}

// ==== LBTopEdgeKnobShape ==================================================================

QPointF LBTopEdgeKnobShape::modifierKnob1Point() const
{
    const QRectF b = bounds();
    // Example: bounds from x 0 to 200 with modifier 1 of 0.25 put the knob at x 150 on the top
    // edge.
    return {b.right() - _modifier1 * b.width(), b.top()};
}

qint64 LBTopEdgeKnobShape::moveModifierKnob(qint64 knob, const QPointF& toPoint, bool)
{
    const QRectF b = bounds();
    // This is the inverse of modifierKnob1Point. A pointer at x 150 in bounds from 0 to 200 gives
    // (200 − 150) / 200 = 0.25, which the setter then clamps.
    setModifier1((b.right() - toPoint.x()) / b.width());
    return knob;
}

// ==== LBPointedWheelShape =================================================================

QPointF LBPointedWheelShape::modifierKnob2Point() const
{
    QPointF knob;
    // The whole outline is built only to learn where it puts knob 10; the path itself is
    // discarded.
    wheel(bounds(), frameStrokeWidth(), &knob);
    return knob;
}

qint64 LBPointedWheelShape::moveModifierKnob(qint64 knob, const QPointF& toPoint, bool)
{
    setModifier2(modifier2ForKnobDistance(distanceFromCentreOverWidth(toPoint)));
    return knob;
}

std::optional<platform::BezierPath> LBPointedWheelShape::outlineInBounds(const QRectF& bounds,
                                                                         double strokeWidth) const
{
    // A null knob asks wheel() for the outline alone.
    return wheel(bounds, strokeWidth, nullptr);
}
