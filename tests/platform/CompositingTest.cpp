// Compositing in whole numbers, pixel for pixel: source over and blending through a mask
// against their formulas evaluated one pixel at a time. The filters make most pixels sixteen
// at a time on vector units of any width; no byte may differ from the formula, whatever
// the bytes (extremes, and colours above their alpha as a picture from outside may hold),
// for runs of every length, and where the pictures only partly overlap (a picture written over
// in place included).

#include "platform/imaging/FilterImage.h"
#include "platform/imaging/ImageFilter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using platform::FilterImage;
using platform::ImageFilter;

namespace {

// Random bytes, with every fifth pixel taking its channels from the extremes.
QImage compositedPicture(quint32 seed, const QSize& size)
{
    QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    const int extremes[] = {0, 1, 127, 128, 254, 255};
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int c[4];
            for (int& v : c)
                v = (x + y) % 5 == 0 ? extremes[random.bounded(6)] : int(random.bounded(256));
            pixels.setPixel(x, y, qRgba(c[0], c[1], c[2], c[3]));
        }
    }
    return pixels;
}

int roundedOver255(int x)
{
    return (x + 127) / 255;
}

QRgb clampedPixel(int r, int g, int b, int a)
{
    a = std::min(a, 255);
    return qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
}

QRgb overPixel(QRgb s, QRgb b)
{
    const int k = 255 - qAlpha(s);
    return clampedPixel(
        qRed(s) + roundedOver255(qRed(b) * k), qGreen(s) + roundedOver255(qGreen(b) * k),
        qBlue(s) + roundedOver255(qBlue(b) * k), qAlpha(s) + roundedOver255(qAlpha(b) * k));
}

QRgb blendedPixel(QRgb s, QRgb b, QRgb m)
{
    constexpr qint64 full = 255 * 65536;
    const qint64 l = 13933 * qRed(m) + 46871 * qGreen(m) + 4732 * qBlue(m);
    const auto mix = [l](int v, int w) { return int((v * l + w * (full - l) + full / 2) / full); };
    return clampedPixel(mix(qRed(s), qRed(b)), mix(qGreen(s), qGreen(b)), mix(qBlue(s), qBlue(b)),
                        mix(qAlpha(s), qAlpha(b)));
}

FilterImage composited(const char* name, const QVariantMap& inputs)
{
    const auto filter = ImageFilter::filterWithName(QString::fromLatin1(name));
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        filter->setValue(it.value(), it.key());
    return filter->outputImage();
}

QRgb compositedAt(const FilterImage& image, const QPoint& at)
{
    const QRect e = image.extent();
    return e.contains(at) ? image.pixels().pixel(at - e.topLeft()) : 0;
}

} // namespace

TEST(CompositingTest, EveryPixelIsItsFormulasOwn)
{
    ImageFilter::setMaximumThreadCount(8);
    // Widths leaving many remainders of sixteen; the background and mask moved so that rows
    // overlap in runs of every length.
    for (const int width : {1, 3, 15, 16, 17, 33, 64, 203, 1021}) {
        SCOPED_TRACE(width);
        const FilterImage source(compositedPicture(1, QSize(width, 33)), QPoint(0, 0));
        const FilterImage background(compositedPicture(2, QSize(width + 3, 33)), QPoint(-1, 2));
        const FilterImage mask(compositedPicture(3, QSize(width, 33)), QPoint(1, -1));
        const QVariant s = QVariant::fromValue(source), b = QVariant::fromValue(background),
                       m = QVariant::fromValue(mask);

        const FilterImage over =
            composited("CISourceOverCompositing", {{"inputImage", s}, {"inputBackgroundImage", b}});
        ASSERT_FALSE(over.isNull());
        EXPECT_EQ(over.extent(), source.extent() | background.extent());
        const FilterImage blend =
            composited("CIBlendWithMask",
                       {{"inputImage", s}, {"inputBackgroundImage", b}, {"inputMaskImage", m}});
        ASSERT_FALSE(blend.isNull());
        EXPECT_EQ(blend.extent(), source.extent() | background.extent());
        // Without a background: transparent under the picture.
        const FilterImage bare =
            composited("CIBlendWithMask", {{"inputImage", s}, {"inputMaskImage", m}});
        ASSERT_FALSE(bare.isNull());
        EXPECT_EQ(bare.extent(), source.extent());

        int wrong = 0;
        for (int y = over.extent().top(); y <= over.extent().bottom(); ++y) {
            for (int x = over.extent().left(); x <= over.extent().right(); ++x) {
                const QPoint at(x, y);
                const QRgb sp = compositedAt(source, at), bp = compositedAt(background, at),
                           mp = compositedAt(mask, at);
                if (compositedAt(over, at) != overPixel(sp, bp)
                    || compositedAt(blend, at) != blendedPixel(sp, bp, mp)
                    || (source.extent().contains(at)
                        && compositedAt(bare, at) != blendedPixel(sp, 0, mp))) {
                    if (++wrong <= 3)
                        ADD_FAILURE() << "at " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);

        // Written over a source handed over, a smaller background within it (as a picture
        // laid over a blurred copy kept only within its frame): rows and runs where the
        // background is missing, made as the formula makes them.
        const FilterImage inner(compositedPicture(4, QSize(std::max(1, width - 2), 20)),
                                QPoint(1, 5));
        const auto filter = ImageFilter::filterWithName(QStringLiteral("CISourceOverCompositing"));
        filter->setValue(QVariant::fromValue(inner), QStringLiteral("inputBackgroundImage"));
        filter->handOver(FilterImage(source.pixels().copy(), source.origin()),
                         QStringLiteral("inputImage"));
        const FilterImage overInner = filter->outputImage();
        ASSERT_FALSE(overInner.isNull());
        EXPECT_EQ(overInner.extent(), source.extent() | inner.extent());
        for (int y = overInner.extent().top(); y <= overInner.extent().bottom(); ++y) {
            for (int x = overInner.extent().left(); x <= overInner.extent().right(); ++x) {
                const QPoint at(x, y);
                if (compositedAt(overInner, at)
                        != overPixel(compositedAt(source, at), compositedAt(inner, at))
                    && ++wrong <= 3)
                    ADD_FAILURE() << "over a smaller background, at " << x << ", " << y;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    ImageFilter::setMaximumThreadCount(0);
}
