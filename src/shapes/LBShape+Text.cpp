// Text carried along a shape's outline: the glyph path that replaces the outline, adding
// and removing the text, and where along the outline it starts.

#include "shapes/LBShape.h"

#include "geometry/LBPathGeometry.h"
#include "geometry/LBPathText.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QTransform>

#include <algorithm>

using platform::AttributedString;
using platform::BezierPath;

std::optional<BezierPath> LBShape::bezierPath() const
{
    if (!_contents)
        return shapeBezierPath();
    const AttributedString text = _contents->attributedString();
    std::optional<TextOnOutline> last;
    {
        const std::lock_guard lock(_textOnOutline.mutex);
        last = _textOnOutline.last;
    }
    const bool sameText = last && last->text == text;

    // The glyphs stand on the outline, their baseline a line's descent off it, so the
    // outline is built as far inside the bounds as they reach out: that descent and the
    // glyphs' inked height above the baseline (or their whole inked height, if more). The
    // bounds themselves never move: the inset rectangle, kept at least a point wide and high
    // as bounds are, would not grow back to them when clamped.
    double height = 0.0;
    if (sameText) {
        height = last->textHeight;
    } else {
        const QList<QRectF> measured =
            text.boundingRectsWithSize(QSizeF(), {AttributedString::UsesDeviceMetrics, 0});
        const QRectF& ink = measured.at(0);
        const QRectF& line = measured.at(1);
        height = std::max(ink.height(), line.bottom() - ink.top());
        const std::lock_guard lock(_textOnOutline.mutex);
        _textOnOutline.last = TextOnOutline{text, height, false, BezierPath(), 0.0, BezierPath()};
    }
    QRectF inset = insetBounds(bounds(), height);
    inset.setWidth(std::max(inset.width(), 1.0));
    inset.setHeight(std::max(inset.height(), 1.0));

    std::optional<BezierPath> outline = outlineInBounds(inset, frameStrokeWidth());
    if (!outline || outline->elementCount() < 2)
        return BezierPath();
    if (_shapeWithTextReverse)
        outline = outline->bezierPathByReversingPath();
    if (sameText && last->laid && last->outline == *outline
        && last->location == _shapeWithTextXLoc)
        return last->glyphs;
    BezierPath glyphs = LBPathText::bezierPathWithTextOnPath(
        *outline, text, _shapeWithTextXLoc * LBPathGeometry::length(*outline), 0.0);
    const std::lock_guard lock(_textOnOutline.mutex);
    _textOnOutline.last = TextOnOutline{text, height, true, *outline, _shapeWithTextXLoc, glyphs};
    return glyphs;
}

std::optional<BezierPath> LBShape::textPath() const
{
    if (!_contents)
        return LBTextArea::textPath();
    std::optional<BezierPath> path = bezierPath();
    const QPointF origin = bounds().topLeft();
    if (path)
        path->transformUsingAffineTransform(QTransform::fromTranslate(-origin.x(), -origin.y()));
    return path;
}

void LBShape::addTextToShape(const AttributedString& text)
{
    registerUndo([](LBGraphic& g) { static_cast<LBShape&>(g).removeTextFromShape(); });
    setContents(text);
}

void LBShape::addTextToShape()
{
    AttributedString text(QStringLiteral("Text"));
    text.addAttribute(platform::FontAttributeName, AttributedString::defaultFont(),
                      platform::Range(0, text.length()));
    text.addAttribute(platform::ForegroundColorAttributeName, QColor(Qt::black),
                      platform::Range(0, text.length()));
    addTextToShape(text);
}

void LBShape::removeTextFromShape()
{
    std::optional<AttributedString> old;
    if (_contents)
        old = _contents->attributedString();
    registerUndo([old](LBGraphic& g) {
        auto& shape = static_cast<LBShape&>(g);
        if (old)
            shape.addTextToShape(*old);
        else
            shape.removeTextFromShape();
    });
    setContents(nullptr);
}

void LBShape::setShapeWithTextXLoc(double location)
{
    if (changeValue(_shapeWithTextXLoc, location, &LBShape::setShapeWithTextXLoc))
        markChanged();
}

void LBShape::setShapeWithTextReverse(bool reverse)
{
    if (changeValue(_shapeWithTextReverse, reverse, &LBShape::setShapeWithTextReverse))
        markChanged();
}
