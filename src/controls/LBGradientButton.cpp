/*
 * Paints the gradient tab buttons. The cell draws the background into the button's frame, and the
 * button chooses the picture and places it and the title on top. paintEvent first reports the
 * pressed state to the cell, which posts a highlight notification only when that state changes.
 * The alternate image replaces the normal one while the cell is selected or the button is held
 * down, provided one is set.
 */
#include "controls/LBGradientButton.h"

#include "platform/core/NotificationCenter.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

// A gradient across the rectangle, from its top (vertical) or its left edge.
void fillGradient(QPainter& painter, Qt::Orientation direction, const QRectF& rect,
                  const QColor& from, const QColor& to)
{
    // Empty rectangles are skipped, which covers a zero-height band in very short frames.
    if (rect.isEmpty())
        return;
    QLinearGradient gradient(rect.topLeft(),
                             direction == Qt::Vertical ? rect.bottomLeft() : rect.topRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(rect, gradient);
}

} // namespace

void LBGradientButtonCell::noteHighlight(bool highlighted)
{
    // Repaints that keep the same state post nothing, so holding the button down yields one
    // notification, not one per repaint.
    if (highlighted == _wasHighlighted)
        return;
    _wasHighlighted = highlighted;
    NotificationCenter::defaultCenter().post(LBGradientButtonHighlightChanged, this);
}

// Row layout for a frame 24 high: a black line at row 0, a light line at row 1, the inner area
// from row 2 for 21 rows, and a black line at row 23. Each divider takes one column off the inner
// width. When unselected, the inner area splits into two bands of floor(21/2) = 10 and 11 rows.
void LBGradientButtonCell::drawBackgroundForButtonFrame(QPainter& painter, const QRectF& frame,
                                                        bool highlighted) const
{
    const QColor black(0, 0, 0);
    const qreal w = frame.width(), h = frame.height();
    painter.fillRect(QRectF(frame.x(), frame.y(), w, 1), black);
    painter.fillRect(QRectF(frame.x(), frame.bottom() - 1, w, 1), black);
    if (_drawLeftDivider)
        painter.fillRect(QRectF(frame.x(), frame.y(), 1, h), black);
    if (_drawRightDivider)
        painter.fillRect(QRectF(frame.right() - 1, frame.y(), 1, h), black);
    const qreal innerX = frame.x() + (_drawLeftDivider ? 1 : 0);
    const qreal innerWidth = w - (_drawLeftDivider ? 1 : 0) - (_drawRightDivider ? 1 : 0);
    painter.fillRect(QRectF(innerX, frame.y() + 1, innerWidth, 1),
                     _selected ? QColor(84, 85, 87) : QColor(163, 167, 169));
    // The bands fill what lies between the light line and the bottom line.
    const QRectF inner(innerX, frame.y() + 2, innerWidth, qMax<qreal>(0, h - 3));
    if (_selected) {
        fillGradient(painter, Qt::Vertical, inner, QColor(76, 80, 81), QColor(19, 19, 20));
    } else {
        const qreal bodyHeight = std::floor(inner.height() / 2);
        fillGradient(painter, Qt::Vertical, QRectF(inner.x(), inner.y(), inner.width(), bodyHeight),
                     QColor(157, 162, 165), QColor(78, 79, 81));
        fillGradient(
            painter, Qt::Vertical,
            QRectF(inner.x(), inner.y() + bodyHeight, inner.width(), inner.height() - bodyHeight),
            QColor(145, 150, 154), QColor(51, 52, 56));
    }
    // The pressed or selected shading is a half-black fade 4 points wide inward from each side,
    // plus a black fade 7 points down from the top.
    if (_selected || highlighted) {
        const QColor halfBlack(0, 0, 0, 128), clear(0, 0, 0, 0);
        fillGradient(painter, Qt::Horizontal, QRectF(inner.x(), inner.y(), 4, inner.height()),
                     halfBlack, clear);
        fillGradient(painter, Qt::Horizontal,
                     QRectF(inner.right() - 4, inner.y(), 4, inner.height()), clear, halfBlack);
        fillGradient(painter, Qt::Vertical, QRectF(inner.x(), inner.y(), inner.width(), 7), black,
                     clear);
    }
}

LBGradientButton::LBGradientButton(QWidget* parent)
    : LBTitledButton(parent), _cell(std::make_unique<LBGradientButtonCell>())
{}

LBGradientButton::~LBGradientButton() = default;

// The image is centred and shifted left by half the title width when there is a title. It sits one
// point lower while down and is truncated to whole points. An 80-wide button with a 16-wide image
// and a 40-wide title puts the image at x = 32 − 20 = 12.
QRectF LBGradientButton::imageRect() const
{
    const bool alternate = (_cell->isSelected() || isDown()) && _alternateImage;
    const auto& picture = alternate ? _alternateImage : image();
    if (!picture)
        return QRectF();
    const QSizeF size = picture->size();
    qreal x = (width() - size.width()) / 2;
    if (!title().isEmpty())
        x -= titleWidth() / 2;
    const qreal y = (height() - size.height()) / 2 + (isDown() ? 1 : 0);
    return QRectF(std::trunc(x), std::trunc(y), std::trunc(size.width()),
                  std::trunc(size.height()));
}

QPointF LBGradientButton::titleOrigin() const
{
    const auto& picture = image();
    const qreal x = picture ? picture->size().width() / 2 : 0;
    // x is half the normal image's width. y centres the title, rounded down, and moves one point
    // lower while the button is held down.
    return QPointF(x, std::floor((height() - titleHeight()) / 2) + (isDown() ? 1 : 0));
}

void LBGradientButton::paintEvent(QPaintEvent*)
{
    // This is noted before drawing, so a change of the held state is posted on the first paint
    // that shows it.
    _cell->noteHighlight(isDown());
    QPainter painter(this);
    GraphicsContext context(&painter, true);
    GraphicsContext::Scope scope(context);
    _cell->drawBackgroundForButtonFrame(painter, rect(), isDown());
    const bool alternate = (_cell->isSelected() || isDown()) && _alternateImage;
    if (const auto& picture = alternate ? _alternateImage : image())
        picture->drawInRect(imageRect(), QRectF(), QPainter::CompositionMode_SourceOver,
                            isEnabled() ? 1.0 : 0.5);
    if (!title().isEmpty()) {
        const QPointF origin = titleOrigin();
        drawTitle(painter, origin.y(), origin.x());
    }
}
