/*
 * Setters store an image or the title offsets and ask for a repaint. Each paint stretches the
 * current image over the whole button, then draws the displayed title left-aligned and vertically
 * centred in titleRect(), shortened by fittedTitle() when it is too wide.
 */
#include "platform/ui/KXPopUpImageButton.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

namespace platform {

KXPopUpImageButton::KXPopUpImageButton(QWidget* parent, bool pullsDown)
    : PopUpButton(parent, pullsDown)
{}

KXPopUpImageButton::~KXPopUpImageButton() = default;

void KXPopUpImageButton::setPopupImage(const std::shared_ptr<Image>& image)
{
    _popupImage = image;
    update();
}

void KXPopUpImageButton::setAlternatePopupImage(const std::shared_ptr<Image>& image)
{
    _alternatePopupImage = image;
    update();
}

void KXPopUpImageButton::setTitleRectOffsets(const QRectF& offsets)
{
    _titleRectOffsets = offsets;
    update();
}

QRectF KXPopUpImageButton::titleRect() const
{
    const QRectF& o = _titleRectOffsets;
    // Offsets (8, 2, 20, 4) on a 120 × 24 button give the rectangle (8, 2, 92, 18); offsets wider
    // than the button leave a width of zero or less, and no title is drawn.
    return QRectF(o.x(), o.y(), width() - o.x() - o.width(), height() - o.y() - o.height());
}

QString KXPopUpImageButton::fittedTitle(const QString& title, qreal width) const
{
    const QFontMetricsF metrics(font());
    if (metrics.horizontalAdvance(title) <= width)
        return title;
    // A title that ends with its value in brackets ("Fast Drawing (150 dpi)") says that
    // value when the whole does not fit: a cut-off name says nothing.
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]+)\\)\\s*$"));
    // A title with no bracketed value at its end gives an empty capture and goes on to the
    // ellipsis.
    const QString value = bracketed.match(title).captured(1).trimmed();
    if (!value.isEmpty() && metrics.horizontalAdvance(value) <= width)
        return value;
    return metrics.elidedText(title, Qt::ElideRight, width);
}

void KXPopUpImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GraphicsContext context(&painter, true);
    GraphicsContext::Scope scope(context);
    // The opacity set on the painter dims everything drawn after it, the image and the title
    // alike.
    if (!isEnabled())
        painter.setOpacity(0.5);
    // A pressed button with no alternate image keeps the normal one.
    const auto& image = isDown() && _alternatePopupImage ? _alternatePopupImage : _popupImage;
    if (image)
        image->drawInRect(rect());
    const QString title = displayedTitle();
    const QRectF titleRect = this->titleRect();
    // The image is already drawn, so an empty title or a rectangle with no width still shows the
    // button.
    if (title.isEmpty() || titleRect.width() <= 0)
        return;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fittedTitle(title, titleRect.width()));
}

} // namespace platform
