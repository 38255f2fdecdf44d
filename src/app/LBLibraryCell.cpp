/*
 * Decodes library thumbnails on demand and paints them into matrix cells. Each LBLibraryThumbnail
 * points to one shared State, so every copy handed to a cell sees the same decoded picture.
 * image() decodes once, records a refusal when the platform declines a picture because of its
 * stated size, and then drops the encoded bytes. drawImageInRect draws either a square marked with
 * that refusal or the picture centred and only ever scaled down. LBLibraryCell adds an optional
 * highlight ring and a 6-point inset before passing the work to it.
 */
#include "app/LBLibraryCell.h"

#include "platform/drawing/Image.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QRectF>
#include <QWidget>

#include <algorithm>
#include <optional>

LBLibraryThumbnail LBLibraryThumbnail::fromData(const QByteArray& data)
{
    LBLibraryThumbnail thumbnail;
    // Empty data gives a thumbnail with no State, so isNull() is true and image() returns a null
    // image.
    if (data.isEmpty())
        return thumbnail;
    thumbnail._state = std::make_shared<State>();
    thumbnail._state->data = data;
    return thumbnail;
}

LBLibraryThumbnail LBLibraryThumbnail::fromImage(const QImage& image)
{
    LBLibraryThumbnail thumbnail;
    if (image.isNull())
        return thumbnail;
    thumbnail._state = std::make_shared<State>();
    thumbnail._state->image = image;
    thumbnail._state->decoded = true;
    return thumbnail;
}

QImage LBLibraryThumbnail::image() const
{
    if (!_state)
        return {};
    // The flag is set before decoding, so data that fails to decode is not tried again on every
    // paint; because the State is shared, one decode serves every copy.
    if (!_state->decoded) {
        _state->decoded = true;
        // A library is a file from anywhere: a few bytes may state a picture of gigabytes.
        std::optional<QSize> refused;
        _state->image = platform::uprightPicture(_state->data, &refused);
        if (refused)
            _state->refusal = QStringLiteral("Too large to show: %L1 \u00d7 %L2 pixels")
                                  .arg(refused->width())
                                  .arg(refused->height());
        // The bytes are dropped whether or not decoding succeeded, so after this call only the
        // image and the refusal are left.
        _state->data.clear();
    }
    return _state->image;
}

QString LBLibraryThumbnail::refusal() const
{
    // Called only for its side effect: it makes sure decoding has run, so that the refusal is
    // filled in before it is read.
    image();
    return _state ? _state->refusal : QString();
}

void LBMatrixCell::drawImageInRect(QPainter& painter, const QRectF& rect) const
{
    const QImage picture = _image.image();
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (const QString refusal = _image.refusal(); !refusal.isEmpty()) {
        // Its place, square, marked with the reason.
        const qreal side = std::min(rect.width(), rect.height());
        platform::drawPictureMark(
            painter,
            QRectF(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side),
            refusal);
        return;
    }
    if (picture.isNull())
        return;
    // Thumbnails are made at one pixel a point.
    QSizeF size = picture.size() / picture.devicePixelRatio();
    // Pictures are only shrunk, never enlarged. For example, in a 120×120 rect a 60×40 picture
    // stays 60×40, while a 240×120 picture becomes 120×60.
    if (size.width() > rect.width() || size.height() > rect.height())
        size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center().x() - size.width() / 2.0,
                        rect.center().y() - size.height() / 2.0, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

void LBMatrixCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget* view) const
{
    (void)view;
    drawImageInRect(painter, frame);
}

QColor LBLibraryCell::focusRingColor(const QWidget* view)
{
    return (view ? view->palette() : QPalette()).color(QPalette::Active, QPalette::Highlight);
}

void LBLibraryCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget* view) const
{
    if (isHighlighted()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(focusRingColor(view), 2.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 7, 7);
        painter.restore();
    }
    drawImageInRect(painter, frame.adjusted(6, 6, -6, -6));
}
