// Compositing: source over, source atop, and blending through a mask.

#include "platform/imaging/FilterKernels.h"
#include "platform/imaging/FilterRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform::filters {

namespace {

const QString kMask = QStringLiteral("inputMaskImage");

// An input's pixels over a rectangle, read where they lie: a finite image's own rows, with
// transparent pixels where the rectangle passes its extent (a copy of a large picture
// grown to the rectangle cost as much as the compositing); an infinite one rendered.
class Rows
{
public:
    Rows(const FilterImage& image, const QRect& rect) : _rect(rect)
    {
        if (image.isNull())
            return;
        if (image.isInfinite()) {
            _pixels = image.render(rect);
            _extent = rect;
            _failed = _pixels.isNull();
            return;
        }
        _pixels = image.pixels();
        _extent = image.extent();
    }

    bool failed() const { return _failed; }

    // Row y of the rectangle, pixels x0 to x1 of it (the rectangle's own columns): where
    // the image has pixels from (`from` to `to`), and the first of them (null when the row
    // has none).
    const QRgb* row(int y, int& from, int& to) const
    {
        const int imageY = _rect.top() + y - _extent.top();
        from = std::max(0, _extent.left() - _rect.left());
        to = std::min(_rect.width(), _extent.right() + 1 - _rect.left());
        if (_pixels.isNull() || imageY < 0 || imageY >= _extent.height() || from >= to)
            return nullptr;
        return reinterpret_cast<const QRgb*>(_pixels.constScanLine(imageY))
               + (_rect.left() - _extent.left());
    }

private:
    QRect _rect;
    QImage _pixels;
    QRect _extent;
    bool _failed = false;
};

// The pixels of a run where the images all have pixels (a missing image's pointer null,
// its pixels 0), one at a time.
template <typename Combine>
struct PixelByPixel
{
    Combine combine;
    void operator()(const QRgb* sp, const QRgb* bp, const QRgb* mp, QRgb* to, int count) const
    {
        for (int x = 0; x < count; ++x)
            to[x] = combine(sp ? sp[x] : 0u, bp ? bp[x] : 0u, mp ? mp[x] : 0u);
    }
};

// Rows y from `begin` to `end` of out = combine(s, b, m) over rect (see combined()), into
// `to` (rows `stride` bytes apart): each row cut where an image's pixels begin or end, every
// piece made by run(), with the pointer of an image that has no pixels there null (its
// pixels 0), so that a picture partly over another is made in runs throughout rather than
// pixel by pixel wherever one of them is missing.
template <typename Run>
void combineRows(const Rows& source, const Rows& background, const Rows& mask, const QRect& rect,
                 int begin, int end, uchar* to0, qsizetype stride, const Run& run)
{
    const int width = rect.width();
    for (int y = begin; y < end; ++y) {
        int s0 = 0, s1 = 0, b0 = 0, b1 = 0, m0 = 0, m1 = 0;
        const QRgb* sp = source.row(y, s0, s1);
        const QRgb* bp = background.row(y, b0, b1);
        const QRgb* mp = mask.row(y, m0, m1);
        QRgb* to = reinterpret_cast<QRgb*>(to0 + y * stride);
        // Where the pieces change: the row's ends and where each image's pixels begin and end.
        int cuts[8] = {0, width};
        int count = 2;
        const auto cutAt = [&cuts, &count](const QRgb* p, int x0, int x1) {
            if (p) {
                cuts[count++] = x0;
                cuts[count++] = x1;
            }
        };
        cutAt(sp, s0, s1);
        cutAt(bp, b0, b1);
        cutAt(mp, m0, m1);
        // (At most eight, in order by insertion.)
        for (int i = 1; i < count; ++i) {
            const int cut = cuts[i];
            int j = i;
            for (; j > 0 && cuts[j - 1] > cut; --j)
                cuts[j] = cuts[j - 1];
            cuts[j] = cut;
        }
        const auto in = [](const QRgb* p, int x0, int x1, int a, int b) {
            return p && a >= x0 && b <= x1 ? p + a : nullptr;
        };
        for (int i = 0; i + 1 < count; ++i) {
            const int a = std::clamp(cuts[i], 0, width), b = std::clamp(cuts[i + 1], 0, width);
            if (a >= b)
                continue;
            run(in(sp, s0, s1, a, b), in(bp, b0, b1, a, b), in(mp, m0, m1, a, b), to + a, b - a);
        }
    }
}

// Which input the output is written over.
enum class Written { None, Source, Background };

// out = combine(s, b, m) for the pixels of the images over an extent (or infinitely when
// `extent` is not given); m is the mask's pixel, 0 without a mask. Where all the images
// have pixels, a run of them is made by run(sp, bp, mp, to, count), which gives what
// combine gives. With pixels to write over (those of the input `written`, which covers the
// extent, that input then null; the other inputs finite), each pixel is written where that
// input's was read: every pixel is made from the pixels at its own place alone.
template <typename Combine, typename Run = PixelByPixel<Combine>>
FilterImage combined(const FilterImage& s, const FilterImage& b, const FilterImage& m,
                     std::optional<QRect> extent, Combine combine, Run run = {},
                     Written written = Written::None, kernels::WriteOver over = {})
{
    if constexpr (std::is_same_v<Run, PixelByPixel<Combine>>)
        run.combine = combine;
    if (extent && !over.isNull() && written != Written::None) {
        // One holder while the pixels are written: the input is read through their address.
        QImage pixels = std::move(over.pixels);
        uchar* const bits = pixels.bits();
        const FilterImage read(
            QImage(bits, pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format()),
            over.origin);
        const FilterImage& source = written == Written::Source ? read : s;
        const FilterImage& background = written == Written::Background ? read : b;
        const Rows sourceRows(source, *extent);
        const Rows backgroundRows(background, *extent);
        const Rows maskRows(m, *extent);
        // (Finite inputs: nothing left to fail.)
        Q_ASSERT(!sourceRows.failed() && !backgroundRows.failed() && !maskRows.failed());
        const qsizetype stride = pixels.bytesPerLine();
        kernels::forEachBand(extent->height(), [&](int begin, int end) {
            combineRows(sourceRows, backgroundRows, maskRows, *extent, begin, end, bits, stride,
                        run);
        });
        return FilterImage(pixels, extent->topLeft());
    }
    const auto render = [s, b, m, run](const QRect& rect) -> QImage {
        const Rows source(s, rect);
        const Rows background(b, rect);
        const Rows mask(m, rect);
        QImage out = kernels::newPixels(rect.size());
        if (s.isNull() || out.isNull() || source.failed() || background.failed() || mask.failed())
            return {};
        uchar* const bits = out.bits();
        const qsizetype stride = out.bytesPerLine();
        kernels::forEachBand(rect.height(), [&](int begin, int end) {
            combineRows(source, background, mask, rect, begin, end, bits, stride, run);
        });
        return out;
    };
    if (!extent)
        return FilterImage::infinite(render);
    if (extent->isEmpty())
        return {};
    return FilterImage(render(*extent), extent->topLeft());
}

// The pixels of an input the output may be written over (see combined()): the source's, else
// the background's, when it covers the output's extent, was handed over to the filter and is
// the kernel's alone. Once the kernel cannot fail any longer.
kernels::WriteOver writtenOver(const ImageFilter& f, FilterImage& s, FilterImage& b,
                               const std::optional<QRect>& extent, Written* written)
{
    *written = Written::None;
    if (!extent || extent->isEmpty())
        return {};
    if (!s.isNull() && !s.isInfinite() && s.extent() == *extent) {
        kernels::WriteOver over = kernels::writeOver(f, kInputImage, s);
        if (!over.isNull()) {
            *written = Written::Source;
            return over;
        }
    }
    if (!b.isNull() && !b.isInfinite() && b.extent() == *extent) {
        kernels::WriteOver over = kernels::writeOver(f, kInputBackgroundImage, b);
        if (!over.isNull()) {
            *written = Written::Background;
            return over;
        }
    }
    return {};
}

// x / 255 rounded, for x >= 0 (never a tie: 255 is odd).
inline int over255(int x)
{
    return (x + 127) / 255;
}

// A premultiplied pixel from whole channel values, clamped, colour at most alpha.
inline QRgb wholePixel(int r, int g, int b, int a)
{
    a = std::min(a, 255);
    return qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
}

// --- Sixteen pixels at a time ---
//
// The same whole numbers as the pixel-by-pixel formulas below, sixteen pixels in the lanes
// of a vector, each channel taken out of them in turn, for vector units of any width (a
// narrower unit takes the lanes in parts). A quotient by 255 of y < 65535 is
// (y + 1 + (y >> 8)) >> 8. (Written out in each function rather than in helpers: a vector
// passed to a function made for another vector unit, as unoptimised builds do, is passed
// differently.)

constexpr int kRunPixels = 16;
using Pixels16 = std::uint32_t __attribute__((vector_size(kRunPixels * sizeof(std::uint32_t))));

// S + B (255 - S alpha) / 255, the product rounded, as sourceOver(); returns how many
// pixels it made.
VELTRIN_VECTOR_CLONES int
sourceOverRuns(const QRgb* sp, const QRgb* bp, QRgb* to, int count)
{
    int x = 0;
    for (; x + kRunPixels <= count; x += kRunPixels) {
        Pixels16 source, background;
        std::memcpy(&source, sp + x, sizeof(source));
        std::memcpy(&background, bp + x, sizeof(background));
        const Pixels16 k = 255 - (source >> 24);
        Pixels16 sums[4];
        for (int c = 0; c < 4; ++c) {
            const Pixels16 y = ((background >> (8 * c)) & 255) * k + 127;
            sums[c] = ((source >> (8 * c)) & 255) + ((y + 1 + (y >> 8)) >> 8);
        }
        const Pixels16 alpha = sums[3] < 255 ? sums[3] : 255;
        Pixels16 out = alpha << 24;
        for (int c = 0; c < 3; ++c)
            out |= (sums[c] < alpha ? sums[c] : alpha) << (8 * c);
        std::memcpy(to + x, &out, sizeof(out));
    }
    return x;
}

// S m + B (1 - m) for the mask's luma m in 65536ths of full, rounded, as blendWithMask();
// no background is transparent. The sums stay below 2^32. Returns how many pixels it made.
VELTRIN_VECTOR_CLONES int
blendWithMaskRuns(const QRgb* sp, const QRgb* bp, const QRgb* mp, QRgb* to, int count)
{
    constexpr std::uint32_t full = 255 * 65536;
    int x = 0;
    for (; x + kRunPixels <= count; x += kRunPixels) {
        Pixels16 source, background = {}, mask;
        std::memcpy(&source, sp + x, sizeof(source));
        if (bp)
            std::memcpy(&background, bp + x, sizeof(background));
        std::memcpy(&mask, mp + x, sizeof(mask));
        const Pixels16 l =
            13933 * ((mask >> 16) & 255) + 46871 * ((mask >> 8) & 255) + 4732 * (mask & 255);
        Pixels16 mixed[4];
        for (int c = 0; c < 4; ++c) {
            const Pixels16 y = (((source >> (8 * c)) & 255) * l
                                + ((background >> (8 * c)) & 255) * (full - l) + full / 2)
                               >> 16;
            mixed[c] = (y + 1 + (y >> 8)) >> 8;
        }
        const Pixels16 alpha = mixed[3] < 255 ? mixed[3] : 255;
        Pixels16 out = alpha << 24;
        for (int c = 0; c < 3; ++c)
            out |= (mixed[c] < alpha ? mixed[c] : alpha) << (8 * c);
        std::memcpy(to + x, &out, sizeof(out));
    }
    return x;
}

// Each pixel with its colours at most its alpha: a source over nothing, or nothing over a
// background (S + 0 and 0 + B 255 / 255 are S and B, clamped as sourceOver() clamps them);
// returns how many pixels it made.
VELTRIN_VECTOR_CLONES int
clampedRuns(const QRgb* p, QRgb* to, int count)
{
    int x = 0;
    for (; x + kRunPixels <= count; x += kRunPixels) {
        Pixels16 pixels;
        std::memcpy(&pixels, p + x, sizeof(pixels));
        const Pixels16 alpha = pixels >> 24;
        Pixels16 out = alpha << 24;
        for (int c = 0; c < 3; ++c) {
            const Pixels16 channel = (pixels >> (8 * c)) & 255;
            out |= (channel < alpha ? channel : alpha) << (8 * c);
        }
        std::memcpy(to + x, &out, sizeof(out));
    }
    return x;
}

// Runs made sixteen pixels at a time, the rest pixel by pixel.
template <typename Combine>
struct SourceOverRun
{
    Combine combine;
    void operator()(const QRgb* sp, const QRgb* bp, const QRgb* mp, QRgb* to, int count) const
    {
        const int done = sp && bp ? sourceOverRuns(sp, bp, to, count)
                         : sp     ? clampedRuns(sp, to, count)
                         : bp     ? clampedRuns(bp, to, count)
                                  : 0;
        for (int x = done; x < count; ++x)
            to[x] = combine(sp ? sp[x] : 0u, bp ? bp[x] : 0u, mp ? mp[x] : 0u);
    }
};
template <typename Combine>
struct BlendWithMaskRun
{
    Combine combine;
    void operator()(const QRgb* sp, const QRgb* bp, const QRgb* mp, QRgb* to, int count) const
    {
        const int done = sp && mp ? blendWithMaskRuns(sp, bp, mp, to, count) : 0;
        for (int x = done; x < count; ++x)
            to[x] = combine(sp ? sp[x] : 0u, bp ? bp[x] : 0u, mp ? mp[x] : 0u);
    }
};

std::optional<QRect> unionOf(const FilterImage& a, const FilterImage& b)
{
    QRect extent;
    if (!FilterImage::unitedExtent(a, b, &extent))
        return std::nullopt;
    return extent;
}

FilterImage sourceOver(const ImageFilter& f)
{
    FilterImage s = f.image(kInputImage);
    FilterImage b = f.image(kInputBackgroundImage);
    if (f.failed())
        return {};
    // In whole numbers: S + B (255 - S alpha) / 255, the product rounded.
    const auto combine = [](QRgb sp, QRgb bp, QRgb) {
        const int k = 255 - qAlpha(sp);
        return wholePixel(qRed(sp) + over255(qRed(bp) * k), qGreen(sp) + over255(qGreen(bp) * k),
                          qBlue(sp) + over255(qBlue(bp) * k), qAlpha(sp) + over255(qAlpha(bp) * k));
    };
    const std::optional<QRect> extent = unionOf(s, b);
    Written written = Written::None;
    kernels::WriteOver over = writtenOver(f, s, b, extent, &written);
    return combined(s, b, {}, extent, combine, SourceOverRun<decltype(combine)>{combine}, written,
                    std::move(over));
}

FilterImage sourceAtop(const ImageFilter& f)
{
    const FilterImage s = f.image(kInputImage);
    const FilterImage b = f.image(kInputBackgroundImage);
    if (f.failed())
        return {};
    std::optional<QRect> extent;
    if (!b.isInfinite())
        extent = b.extent();
    // In whole numbers: (S B alpha + B (255 - S alpha)) / 255, the sum rounded.
    return combined(s, b, {}, extent, [](QRgb sp, QRgb bp, QRgb) {
        const int ks = qAlpha(bp);
        const int kb = 255 - qAlpha(sp);
        return wholePixel(over255(qRed(sp) * ks + qRed(bp) * kb),
                          over255(qGreen(sp) * ks + qGreen(bp) * kb),
                          over255(qBlue(sp) * ks + qBlue(bp) * kb), ks);
    });
}

FilterImage blendWithMask(const ImageFilter& f)
{
    FilterImage s = f.image(kInputImage);
    FilterImage b = f.image(kInputBackgroundImage, false);
    FilterImage m = f.image(kMask);
    if (f.failed())
        return {};
    const std::optional<QRect> extent =
        b.isNull() ? (s.isInfinite() ? std::nullopt : std::optional(s.extent())) : unionOf(s, b);
    // An infinite mask rendered over the extent at once (where it would be rendered anyway),
    // so that nothing can fail once the output is being written over an input.
    if (extent && !extent->isEmpty() && m.isInfinite()) {
        m = FilterImage(m.render(*extent), extent->topLeft());
        if (m.isNull())
            return {};
    }
    // The mask's luma in 65536ths of full (weights rounded to sum to 65536): each channel
    // v m + w (1 - m), rounded, within a hair of the exact weights.
    const auto combine = [](QRgb sp, QRgb bp, QRgb mp) {
        constexpr qint64 full = 255 * 65536;
        const qint64 l = 13933 * qRed(mp) + 46871 * qGreen(mp) + 4732 * qBlue(mp);
        if (l == 0)
            return wholePixel(qRed(bp), qGreen(bp), qBlue(bp), qAlpha(bp));
        if (l == full)
            return wholePixel(qRed(sp), qGreen(sp), qBlue(sp), qAlpha(sp));
        const auto mix = [l](int v, int w) {
            return int((v * l + w * (full - l) + full / 2) / full);
        };
        return wholePixel(mix(qRed(sp), qRed(bp)), mix(qGreen(sp), qGreen(bp)),
                          mix(qBlue(sp), qBlue(bp)), mix(qAlpha(sp), qAlpha(bp)));
    };
    Written written = Written::None;
    kernels::WriteOver over = writtenOver(f, s, b, extent, &written);
    return combined(s, b, m, extent, combine, BlendWithMaskRun<decltype(combine)>{combine}, written,
                    std::move(over));
}

} // namespace

void addCompositingFilters(Definitions& definitions)
{
    const ImageFilter::Input image{kInputImage, {}};
    const ImageFilter::Input background{kInputBackgroundImage, {}};
    definitions += {
        {QStringLiteral("CISourceOverCompositing"), {image, background}, sourceOver},
        {QStringLiteral("CISourceAtopCompositing"), {image, background}, sourceAtop},
        {QStringLiteral("CIBlendWithMask"), {image, background, {kMask, {}}}, blendWithMask},
    };
}

} // namespace platform::filters
