// Scaled copies, whole-number sizes and rectangles, and bitmap access for Image.

#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"

#include <QPainter>

#include <cmath>

namespace platform {

namespace {

// Rounds halves toward positive infinity, not away from zero: 2.5 gives 3, but -2.5 gives -2, the
// floor of -2.0.
qreal roundHalfUp(qreal value)
{
    return std::floor(value + 0.5);
}

} // namespace

QRectF Image::roundRectToIntegerBoundaries(const QRectF& rect)
{
    return {roundHalfUp(rect.x()), roundHalfUp(rect.y()), roundHalfUp(rect.width()),
            roundHalfUp(rect.height())};
}

ImagePtr Image::withIntegralSize(const QSizeF& size)
{
    return withSize(QSizeF(roundHalfUp(size.width()), roundHalfUp(size.height())));
}

ImagePtr Image::imageWithData(const QByteArray& data, const QSizeF& scaledToSize, bool proportional,
                              bool downscaleOnly, QString* error)
{
    ImagePtr image = fromData(data, error);
    return image ? image->imageScaledToSize(scaledToSize, proportional, downscaleOnly) : nullptr;
}

ImagePtr Image::imageScaledToSize(const QSizeF& size, bool proportional, bool downscaleOnly)
{
    const qreal w = _size.width();
    const qreal h = _size.height();
    const qreal tw = size.width();
    const qreal th = size.height();

    // Nothing to scale from: a zero side would divide by zero in proportional mode and
    // has no picture to stretch otherwise.
    if (!(w > 0.0) || !(h > 0.0))
        return shared_from_this();
    // With downscaleOnly, a picture already within the target on both sides is returned as it is,
    // even when smaller; otherwise only an exact match is.
    if (downscaleOnly ? (w <= tw && h <= th) : (w == tw && h == th))
        return shared_from_this();

    QSizeF newSize(tw, th);
    if (proportional) {
        // The smaller factor makes both sides fit: 200 × 100 into 100 × 100 gives 0.5, so 100 ×
        // 50.
        const qreal factor = std::min(tw / w, th / h);
        newSize = QSizeF(w * factor, h * factor);
    }

    // The copy's point size is newSize rounded half up, and the drawing below goes into newSize
    // rounded the same way.
    ImagePtr scaled = withIntegralSize(newSize);
    const QSize pixels = OffscreenContext::pixelsFor(scaled->_size, 1.0);
    if (pixels.isEmpty())
        return scaled; // a target side of 0: an empty picture, nothing to draw

    OffscreenContext offscreen(pixels, 1.0);
    if (!offscreen.isActive())
        return nullptr;
    // The whole of this picture, from its full point rectangle, is drawn while the offscreen
    // context exists; its image is taken after.
    drawInRect(roundRectToIntegerBoundaries(QRectF(QPointF(0, 0), newSize)), QRectF(0, 0, w, h),
               QPainter::CompositionMode_SourceOver, 1.0);
    scaled->_bitmap = offscreen.image();
    scaled->_kind = RepresentationKind::Bitmap;
    scaled->_fromLossyData = _fromLossyData;
    return scaled;
}

void Image::drawInIntegralRect(const QRectF& rect, const QRectF& fromRect,
                               QPainter::CompositionMode operation, qreal fraction) const
{
    drawInRect(roundRectToIntegerBoundaries(rect), fromRect, operation, fraction);
}

QImage Image::bitmapImageRep() const
{
    // Only a bitmap-kind picture answers with its bitmap; any other kind gives a null QImage.
    return _kind == RepresentationKind::Bitmap ? _bitmap : QImage();
}

QImage Image::forcedBitmapImageRep() const
{
    if (_kind == RepresentationKind::Bitmap && !_bitmap.isNull())
        return _bitmap;
    // Other kinds, or a bitmap kind with no bitmap, are drawn at scale 1.0 into pixels for the
    // points rounded half up.
    const QSizeF size(roundHalfUp(_size.width()), roundHalfUp(_size.height()));
    OffscreenContext offscreen(OffscreenContext::pixelsFor(size, 1.0), 1.0);
    drawInRect(QRectF(QPointF(0, 0), _size));
    return offscreen.image();
}

} // namespace platform
