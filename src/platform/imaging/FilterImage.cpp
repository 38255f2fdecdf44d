/*
 * Turns a QImage into premultiplied ARGB32 pixels placed at an origin, wraps a renderer as an
 * image that covers the whole plane, and gives the pixels of any rectangle from either kind.
 * Finite images keep their pixels and origin; infinite ones keep only a shared renderer, and
 * translation wraps it in another renderer. Conversion and copying run in bands of rows through
 * kernels::forEachBand, into buffers from kernels::newPixels.
 */
#include "platform/imaging/FilterImage.h"

#include "platform/imaging/FilterKernels.h"

#include <QColorSpace>

#include <cstring>

namespace platform {

FilterImage::FilterImage(const QImage& image, const QPoint& origin) : _origin(origin)
{
    // Both _pixels and _infinite stay empty, so isNull() holds, though the origin is still kept.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        // Already in the filters' format: the QImage is shared, not converted.
        _pixels = image;
        return;
    }
    if (image.format() == QImage::Format_RGB32) {
        // Opaque pixels need only their alpha byte set (what Qt's conversion does too),
        // done on all the filters' threads: a camera's picture is tens of megabytes, and
        // converting it alone left the other threads waiting at the start of every chain.
        QImage pixels = kernels::newPixels(image.size());
        // When no buffer can be had, the loop is skipped and Qt's conversion at the end is used
        // instead.
        if (!pixels.isNull()) {
            const int width = image.width();
            const uchar* const from = image.constBits();
            const qsizetype fromStride = image.bytesPerLine();
            uchar* const to = pixels.bits();
            const qsizetype toStride = pixels.bytesPerLine();
            kernels::forEachBand(image.height(), [&](int begin, int end) {
                for (int y = begin; y < end; ++y) {
                    const QRgb* in = reinterpret_cast<const QRgb*>(from + y * fromStride);
                    QRgb* out = reinterpret_cast<QRgb*>(to + y * toStride);
                    // With alpha 255, premultiplied colour equals straight colour, so the red,
                    // green and blue bytes pass through unchanged.
                    for (int x = 0; x < width; ++x)
                        out[x] = in[x] | 0xff000000u;
                }
            });
            // What else the conversion keeps of the picture.
            pixels.setDotsPerMeterX(image.dotsPerMeterX());
            pixels.setDotsPerMeterY(image.dotsPerMeterY());
            pixels.setDevicePixelRatio(image.devicePixelRatio());
            pixels.setOffset(image.offset());
            pixels.setColorSpace(image.colorSpace());
            for (const QString& key : image.textKeys())
                pixels.setText(key, image.text(key));
            _pixels = pixels;
            return;
        }
    }
    // Any other format, and RGB32 whose buffer could not be allocated.
    _pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

FilterImage FilterImage::infinite(Renderer renderer)
{
    FilterImage image;
    if (renderer)
        image._infinite = std::make_shared<const Renderer>(std::move(renderer));
    return image;
}

QImage FilterImage::render(const QRect& rect) const
{
    if (isNull() || rect.isEmpty())
        return {};
    if (_infinite) {
        QImage pixels = (*_infinite)(rect);
        // A renderer that breaks its size rule gives null, not a picture of the wrong size.
        if (pixels.size() != rect.size())
            return {};
        return pixels.format() == QImage::Format_ARGB32_Premultiplied
                   ? pixels
                   : pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QRect own = extent();
    if (rect == own)
        return _pixels;
    QImage pixels = kernels::newPixels(rect.size());
    if (pixels.isNull())
        return {};
    // Empty when the rectangle misses the image; then every row below is zeroed.
    const QRect overlap = rect & own;
    // Row by row in bands (a large picture is copied on every thread): transparent where
    // the image has no pixels, its own pixels where it has.
    uchar* const bits = pixels.bits();
    const qsizetype stride = pixels.bytesPerLine();
    kernels::forEachBand(rect.height(), [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            uchar* to = bits + row * stride;
            const int y = rect.top() + row;
            if (overlap.isEmpty() || y < overlap.top() || y > overlap.bottom()) {
                std::memset(to, 0, std::size_t(rect.width()) * 4);
                continue;
            }
            // Transparent columns before and after the overlap, never negative since the overlap
            // lies within rect. For rect x 0 to 9 and own x 3 to 6: left 3, 4 pixels copied, right
            // 3.
            const int left = overlap.left() - rect.left();
            const int right = rect.right() - overlap.right();
            std::memset(to, 0, std::size_t(left) * 4);
            std::memcpy(to + left * 4,
                        _pixels.constScanLine(y - own.top()) + (overlap.left() - own.left()) * 4,
                        std::size_t(overlap.width()) * 4);
            std::memset(to + (left + overlap.width()) * 4, 0, std::size_t(right) * 4);
        }
    });
    return pixels;
}

FilterImage FilterImage::translated(const QPoint& offset) const
{
    if (!_infinite) {
        // The copy shares its pixels; only the origin moves.
        FilterImage moved = *this;
        moved._origin += offset;
        return moved;
    }
    // The captured copy shares the renderer. With offset (5, 0), asking for x 10 renders the
    // source at x 5.
    const FilterImage source = *this;
    return infinite(
        [source, offset](const QRect& rect) { return source.render(rect.translated(-offset)); });
}

bool FilterImage::unitedExtent(const FilterImage& a, const FilterImage& b, QRect* extent)
{
    // No rectangle bounds a plane-covering image, so callers must handle the false case.
    if (a.isInfinite() || b.isInfinite()) {
        *extent = QRect();
        return false;
    }
    *extent = a.extent() | b.extent();
    return true;
}

} // namespace platform
