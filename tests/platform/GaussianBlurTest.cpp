// The Gaussian blur's samples against a plain evaluation of its passes: every pass over
// every whole row, then over every whole column, one sample at a time, with the sums of
// each run added afresh. The blur itself works in bands and strips, skips what it can tell
// is transparent, and runs the passes on vector units of any width; none of that may move
// a single byte. A large deviation is blurred at a reduced scale instead: within a byte
// step of the Gaussian convolved directly, and each pixel the same whichever part of the
// blur is made. Pictures of the kinds the blur meets (noise, a mask of constant runs with
// hard edges, an opaque photo-like picture), of sizes that are and are not multiples of a
// strip or a vector, with deviations on both sides of where the passes change and of
// where the reduced scale begins, for both ways of treating what lies beyond the picture
// (transparent, and the edge repeated), and for a part of the blur asked for alone.

#include "platform/imaging/FilterImage.h"
#include "platform/imaging/ImageFilter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using platform::FilterImage;
using platform::ImageFilter;

namespace {

// --- The plain evaluation ---

// Up to a deviation of 3 the Gaussian's own weights over 3 sigma each side; beyond, five
// passes each carrying a fifth of the variance, a run at full weight and one sample each
// side at a fractional weight.
struct PlainBlurPass
{
    int radius = 0;
    float inner = 0, edge = 0;
    std::vector<float> kernel;
};

std::vector<PlainBlurPass> plainBlurPasses(double sigma)
{
    if (sigma <= 3.0) {
        PlainBlurPass pass;
        pass.radius = int(std::ceil(3.0 * sigma));
        std::vector<double> weights;
        double total = 0.0;
        for (int k = -pass.radius; k <= pass.radius; ++k) {
            weights.push_back(std::exp(-double(k) * k / (2.0 * sigma * sigma)));
            total += weights.back();
        }
        for (double w : weights)
            pass.kernel.push_back(float(w / total));
        return {pass};
    }
    const double v = sigma * sigma / 5;
    const int r = int(std::floor((std::sqrt(12.0 * v + 1.0) - 1.0) / 2.0));
    const double n = 2.0 * r + 1.0;
    const double s = r * (r + 1.0) * (2.0 * r + 1.0) / 3.0;
    const double alpha =
        std::clamp((v * n - s) / (2.0 * (r + 1.0) * (r + 1.0) - 2.0 * v), 0.0, 1.0);
    PlainBlurPass pass;
    pass.radius = r;
    pass.inner = float(1.0 / (n + 2.0 * alpha));
    pass.edge = float(alpha / (n + 2.0 * alpha));
    return std::vector<PlainBlurPass>(5, pass);
}

int plainBlurReach(const std::vector<PlainBlurPass>& passes)
{
    int reach = 0;
    for (const PlainBlurPass& pass : passes)
        reach += pass.radius + (pass.kernel.empty() && pass.edge > 0.0f ? 1 : 0);
    return reach;
}

// One pass along a line of samples; samples beyond the line count as 0. The run's sum is
// carried from sample to sample, whole numbers being exact.
std::vector<std::uint16_t> plainBlurLine(const std::vector<std::uint16_t>& in,
                                         const PlainBlurPass& pass)
{
    const int n = int(in.size());
    const auto at = [&](int i) -> std::uint32_t { return i >= 0 && i < n ? in[i] : 0; };
    std::vector<std::uint16_t> out(in.size());
    std::uint32_t run = 0;
    for (int k = -pass.radius; k <= pass.radius; ++k)
        run += at(k);
    for (int i = 0; i < n; ++i) {
        if (pass.kernel.empty()) {
            const std::uint32_t ends = at(i - pass.radius - 1) + at(i + pass.radius + 1);
            const float weighed =
                float(std::int32_t(run)) * pass.inner + float(std::int32_t(ends)) * pass.edge;
            out[i] = std::uint16_t(std::int32_t(weighed + 0.5f));
            run = run - at(i - pass.radius) + at(i + pass.radius + 1);
        } else {
            float sum = 0.0f;
            for (int k = -pass.radius; k <= pass.radius; ++k) {
                if (i + k >= 0 && i + k < n)
                    sum += pass.kernel[k + pass.radius] * float(in[i + k]);
            }
            out[i] = std::uint16_t(sum + 0.5f);
        }
    }
    return out;
}

// The blurred samples (bytes times 256) of the pixels padded by the reach: red, green, blue
// and alpha planes of pw × ph, row after row.
struct PlainBlurred
{
    int reach = 0;
    int pw = 0, ph = 0;
    std::vector<std::uint16_t> planes[4];
    std::uint16_t at(int c, int px, int py) const { return planes[c][std::size_t(py) * pw + px]; }
};

PlainBlurred plainBlurred(const QImage& pixels, double sigma, bool clamp)
{
    const std::vector<PlainBlurPass> passes = plainBlurPasses(sigma);
    PlainBlurred blurred;
    blurred.reach = plainBlurReach(passes);
    const int w = pixels.width(), h = pixels.height(), reach = blurred.reach;
    const int pw = blurred.pw = w + 2 * reach;
    const int ph = blurred.ph = h + 2 * reach;
    for (int c = 0; c < 4; ++c) {
        std::vector<std::uint16_t>& plane = blurred.planes[c];
        plane.assign(std::size_t(pw) * ph, 0);
        for (int py = 0; py < ph; ++py) {
            for (int px = 0; px < pw; ++px) {
                int x = px - reach, y = py - reach;
                if (clamp) {
                    x = std::clamp(x, 0, w - 1);
                    y = std::clamp(y, 0, h - 1);
                }
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const QRgb p = pixels.pixel(x, y);
                const int value[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                plane[std::size_t(py) * pw + px] = std::uint16_t(value[c] << 8);
            }
        }
        for (int py = 0; py < ph; ++py) {
            std::vector<std::uint16_t> line(plane.begin() + std::ptrdiff_t(py) * pw,
                                            plane.begin() + std::ptrdiff_t(py + 1) * pw);
            for (const PlainBlurPass& pass : passes)
                line = plainBlurLine(line, pass);
            std::copy(line.begin(), line.end(), plane.begin() + std::ptrdiff_t(py) * pw);
        }
        for (int px = 0; px < pw; ++px) {
            std::vector<std::uint16_t> line(static_cast<std::size_t>(ph));
            for (int py = 0; py < ph; ++py)
                line[std::size_t(py)] = plane[std::size_t(py) * pw + px];
            for (const PlainBlurPass& pass : passes)
                line = plainBlurLine(line, pass);
            for (int py = 0; py < ph; ++py)
                plane[std::size_t(py) * pw + px] = line[std::size_t(py)];
        }
    }
    return blurred;
}

// The samples rounded to a premultiplied pixel.
QRgb plainBlurredPixel(const PlainBlurred& blurred, int px, int py)
{
    const auto byte = [&](int c) { return (blurred.at(c, px, py) + 128) >> 8; };
    const int alpha = std::min(255, byte(3));
    return qRgba(std::min(alpha, byte(0)), std::min(alpha, byte(1)), std::min(alpha, byte(2)),
                 alpha);
}

// The Gaussian's own weights out to 4 deviations, convolved along the rows and then down
// the columns in double precision, over the pixels grown by `reach` (transparent beyond
// them), rounded to premultiplied bytes.
QImage gaussianConvolved(const QImage& pixels, double sigma, int reach)
{
    const int k = int(std::ceil(4.0 * sigma));
    std::vector<double> weights;
    double total = 0.0;
    for (int i = -k; i <= k; ++i) {
        weights.push_back(std::exp(-double(i) * i / (2.0 * sigma * sigma)));
        total += weights.back();
    }
    for (double& w : weights)
        w /= total;
    const int w = pixels.width(), h = pixels.height();
    const int ow = w + 2 * reach, oh = h + 2 * reach;
    const int taps = 2 * k + 1;
    const double* weight = weights.data();
    // Rows of the source from -reach - k to h + reach + k, each blurred along itself.
    const int rows = oh + 2 * k;
    const std::size_t rowSamples = std::size_t(ow) * 4;
    std::vector<double> across(std::size_t(rows) * rowSamples, 0.0);
    std::vector<double> line(std::size_t(ow + 2 * k) * 4);
    for (int r = 0; r < rows; ++r) {
        const int y = r - k - reach;
        if (y < 0 || y >= h)
            continue;
        double* in = line.data();
        for (int i = 0; i < ow + 2 * k; ++i) {
            const int x = i - k - reach;
            const QRgb p = x >= 0 && x < w ? pixels.pixel(x, y) : 0;
            in[i * 4] = qRed(p);
            in[i * 4 + 1] = qGreen(p);
            in[i * 4 + 2] = qBlue(p);
            in[i * 4 + 3] = qAlpha(p);
        }
        double* to = across.data() + std::size_t(r) * rowSamples;
        for (int t = 0; t < taps; ++t) {
            const double* from = in + t * 4;
            for (std::size_t e = 0; e < rowSamples; ++e)
                to[e] += weight[t] * from[e];
        }
    }
    QImage out(ow, oh, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> sums(rowSamples);
    for (int y = 0; y < oh; ++y) {
        double* v = sums.data();
        std::fill(v, v + rowSamples, 0.0);
        for (int t = 0; t < taps; ++t) {
            const double* from = across.data() + std::size_t(y + t) * rowSamples;
            for (std::size_t e = 0; e < rowSamples; ++e)
                v[e] += weight[t] * from[e];
        }
        for (int x = 0; x < ow; ++x) {
            const auto byte = [](double value) { return std::min(255, int(value + 0.5)); };
            const double* p = v + x * 4;
            const int alpha = byte(p[3]);
            out.setPixel(x, y, qRgba(std::min(alpha, byte(p[0])), std::min(alpha, byte(p[1])),
                                     std::min(alpha, byte(p[2])), alpha));
        }
    }
    return out;
}

// The largest difference of a channel between two pictures of a size, where, and how many
// channels differ.
int largestChannelDifference(const QImage& made, const QImage& exact, QString* where,
                             int* differing)
{
    int largest = 0;
    for (int y = 0; y < made.height(); ++y) {
        for (int x = 0; x < made.width(); ++x) {
            const QRgb p = made.pixel(x, y), q = exact.pixel(x, y);
            const int a[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            const int b[4] = {qRed(q), qGreen(q), qBlue(q), qAlpha(q)};
            for (int c = 0; c < 4; ++c) {
                *differing += a[c] != b[c] ? 1 : 0;
                if (std::abs(a[c] - b[c]) > largest) {
                    largest = std::abs(a[c] - b[c]);
                    *where = QStringLiteral("(%1, %2) channel %3: %4 for %5")
                                 .arg(x)
                                 .arg(y)
                                 .arg(c)
                                 .arg(a[c])
                                 .arg(b[c]);
                }
            }
        }
    }
    return largest;
}

// --- Pictures ---

enum class BlurPicture { Noise, Mask, Photo };

QImage blurPicture(BlurPicture kind, const QSize& size)
{
    QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(quint32(size.width() * 131 + size.height()));
    const double cx = size.width() * 0.45, cy = size.height() * 0.55;
    const double radius = std::min(size.width(), size.height()) * 0.35;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            QRgb p = 0;
            switch (kind) {
            case BlurPicture::Noise: {
                const int a = int(random.bounded(256));
                p = qRgba(int(random.bounded(a + 1)), int(random.bounded(a + 1)),
                          int(random.bounded(a + 1)), a);
                break;
            }
            case BlurPicture::Mask:
                // White inside a disc and a bar, black or transparent elsewhere.
                if (std::hypot(x - cx, y - cy) < radius
                    || (y > size.height() / 5 && y < size.height() / 4))
                    p = qRgba(255, 255, 255, 255);
                else
                    p = x < size.width() / 3 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 255);
                break;
            case BlurPicture::Photo: {
                const int noise = int(random.bounded(24));
                p = qRgba((x / 3 + noise) % 256, (y / 2 + noise) % 256, ((x + y) / 5) % 256, 255);
                break;
            }
            }
            pixels.setPixel(x, y, p);
        }
    }
    return pixels;
}

FilterImage blurFiltered(const char* name, const QVariantMap& inputs)
{
    const auto filter = ImageFilter::filterWithName(QString::fromLatin1(name));
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        filter->setValue(it.value(), it.key());
    return filter->outputImage();
}

// The first pixel where two pictures differ, for the message.
QString firstBlurDifference(const QImage& made, const QImage& plain)
{
    if (made.size() != plain.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < made.height(); ++y)
        for (int x = 0; x < made.width(); ++x)
            if (made.pixel(x, y) != plain.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 for %4")
                    .arg(x)
                    .arg(y)
                    .arg(made.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(plain.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

} // namespace

TEST(GaussianBlurTest, EveryPixelIsThePlainPassesOwnOrWithinAByteOfTheGaussian)
{
    struct Picture
    {
        BlurPicture kind;
        int w, h;
    };
    // Noise at 1 × 1, thinner than a strip, a strip and a vector and one more, whole strips,
    // and larger than the blur's reach and a multiple of nothing; a mask and a photo-like
    // picture at some of those sizes.
    const Picture pictures[] = {
        {BlurPicture::Noise, 1, 1},   {BlurPicture::Noise, 5, 40},  {BlurPicture::Noise, 17, 33},
        {BlurPicture::Noise, 64, 32}, {BlurPicture::Noise, 97, 70}, {BlurPicture::Mask, 64, 32},
        {BlurPicture::Mask, 97, 70},  {BlurPicture::Photo, 17, 33}, {BlurPicture::Photo, 97, 70},
    };
    // Convolved (within and at its limit), passes of boxes (short and long, reaching past
    // the smaller pictures), and at a reduced scale (blocks of 2 and of 4 pixels).
    const double sigmas[] = {0.8, 3.0, 3.2, 7.5, 10.0, 20.5};
    const double scaledFrom = 10.0;
    ImageFilter::setMaximumThreadCount(8);
    for (const Picture& picture : pictures) {
        const QImage pixels = blurPicture(picture.kind, QSize(picture.w, picture.h));
        const QPoint origin(-3, 5);
        const QVariant image = QVariant::fromValue(FilterImage(pixels, origin));
        // The same pixels as a part of a larger picture, sharing its rows (a blur asked for
        // only the part of a picture it needs): opaque white around them, to show where it
        // is read.
        QImage host(picture.w + 7, picture.h + 3, QImage::Format_ARGB32_Premultiplied);
        host.fill(0xffffffff);
        for (int y = 0; y < picture.h; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), picture.w,
                        reinterpret_cast<QRgb*>(host.scanLine(y + 2)) + 5);
        const QImage part(host.constScanLine(2) + 5 * sizeof(QRgb), picture.w, picture.h,
                          host.bytesPerLine(), host.format());
        const QVariant partImage = QVariant::fromValue(FilterImage(part, origin));
        for (const double sigma : sigmas) {
            SCOPED_TRACE(testing::Message() << "picture " << int(picture.kind) << ", " << picture.w
                                            << " x " << picture.h << ", sigma " << sigma);
            // Transparent beyond the picture: the blur grown by its reach (the passes' reach
            // at any deviation).
            const bool scaled = sigma >= scaledFrom;
            const int reach = plainBlurReach(plainBlurPasses(sigma));
            QImage expected(pixels.width() + 2 * reach, pixels.height() + 2 * reach,
                            QImage::Format_ARGB32_Premultiplied);
            if (!scaled) {
                const PlainBlurred open = plainBlurred(pixels, sigma, false);
                for (int y = 0; y < open.ph; ++y)
                    for (int x = 0; x < open.pw; ++x)
                        expected.setPixel(x, y, plainBlurredPixel(open, x, y));
            }
            const FilterImage blurred =
                blurFiltered("CIGaussianBlur", {{"inputImage", image}, {"inputRadius", sigma}});
            ASSERT_FALSE(blurred.isNull());
            EXPECT_EQ(blurred.extent(), QRect(origin - QPoint(reach, reach), expected.size()));
            if (scaled) {
                // Within a byte step of the Gaussian, and on it in all but a few channels;
                // what follows is its own.
                QString where;
                int differing = 0;
                EXPECT_LE(largestChannelDifference(
                              blurred.pixels(),
                              gaussianConvolved(pixels, sigma, reach), &where,
                              &differing),
                          1)
                    << qPrintable(where);
                EXPECT_LE(differing, expected.width() * expected.height() * 4 / 20);
                expected = blurred.pixels();
            }
            EXPECT_TRUE(blurred.pixels() == expected)
                << qPrintable(firstBlurDifference(blurred.pixels(), expected));
            const FilterImage partBlurred =
                blurFiltered("CIGaussianBlur", {{"inputImage", partImage}, {"inputRadius", sigma}});
            ASSERT_FALSE(partBlurred.isNull());
            EXPECT_TRUE(partBlurred.pixels() == expected)
                << qPrintable(firstBlurDifference(partBlurred.pixels(), expected));

            // Asked for a region only: made where it meets the whole blur (all of it where
            // they do not meet), each pixel the whole blur's. The picture's own frame (a
            // chain that keeps no more), a region past the blur's top-left corner, its last
            // column, and one beside it.
            const QRect whole(origin - QPoint(reach, reach), expected.size());
            const QRect regions[] = {
                QRect(origin, pixels.size()),
                QRect(whole.topLeft() - QPoint(4, 3), QSize(whole.width() / 2 + 5, 6)),
                QRect(whole.right(), whole.top() + 1, 1, whole.height() - 1),
                QRect(whole.right() + 2, whole.top(), 3, 3),
            };
            for (const QRect& region : regions) {
                SCOPED_TRACE(testing::Message()
                             << "region " << region.x() << ", " << region.y() << ", "
                             << region.width() << " x " << region.height());
                const QRect made = (region & whole).isEmpty() ? whole : region & whole;
                const QImage cut = expected.copy(made.translated(-whole.topLeft()));
                for (const QVariant& input : {image, partImage}) {
                    const FilterImage regionBlurred = blurFiltered(
                        "CIGaussianBlur",
                        {{"inputImage", input}, {"inputRadius", sigma}, {"inputRegion", region}});
                    ASSERT_FALSE(regionBlurred.isNull());
                    EXPECT_EQ(regionBlurred.extent(), made);
                    EXPECT_TRUE(regionBlurred.pixels() == cut)
                        << qPrintable(firstBlurDifference(regionBlurred.pixels(), cut));
                }
            }

            // The same picture as one rendered where asked (transparent beyond it):
            // rendered with its surroundings, whose edge pixels the blur repeats, and
            // cut to where it was asked.
            const QRect asked = QRect(origin, pixels.size()).adjusted(-2, -1, 3, 2);
            const FilterImage rendered = blurFiltered(
                "CIGaussianBlur",
                {{"inputImage",
                  QVariant::fromValue(FilterImage::infinite([pixels, origin](const QRect& r) {
                      return FilterImage(pixels, origin).render(r);
                  }))},
                 {"inputRadius", sigma}});
            ASSERT_TRUE(rendered.isInfinite());
            const QImage part =
                expected.copy(asked.translated(-(origin - QPoint(reach, reach))));
            const QImage madePart = rendered.render(asked);
            EXPECT_TRUE(madePart == part) << qPrintable(firstBlurDifference(madePart, part));

            // Edge pixels repeated beyond the picture: the blur the unsharp mask
            // sharpens against, v + (v - blurred) for each channel, clamped.
            const PlainBlurred edged = plainBlurred(pixels, sigma, true);
            QImage sharpened(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < pixels.height(); ++y) {
                for (int x = 0; x < pixels.width(); ++x) {
                    const QRgb p = pixels.pixel(x, y);
                    const int v[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                    int out[4];
                    for (int c = 0; c < 4; ++c) {
                        const double g = edged.at(c, x + edged.reach, y + edged.reach) / 256.0;
                        const double r = v[c] + 1.0 * (v[c] - g) + 0.5;
                        out[c] = r >= 255.0 ? 255 : r >= 0.0 ? int(r) : 0;
                    }
                    sharpened.setPixel(x, y,
                                       qRgba(std::min(out[0], out[3]), std::min(out[1], out[3]),
                                             std::min(out[2], out[3]), out[3]));
                }
            }
            const FilterImage sharp = blurFiltered(
                "CIUnsharpMask",
                {{"inputImage", image}, {"inputRadius", sigma}, {"inputIntensity", 1.0}});
            ASSERT_FALSE(sharp.isNull());
            EXPECT_EQ(sharp.extent(), QRect(origin, pixels.size()));
            EXPECT_TRUE(sharp.pixels() == sharpened)
                << qPrintable(firstBlurDifference(sharp.pixels(), sharpened));
        }
    }
    ImageFilter::setMaximumThreadCount(0);
}
