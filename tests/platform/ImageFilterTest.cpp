// Every image filter against a slow reference of the definition in ImageFilter.h,
// evaluated pixel by pixel in double precision on small odd-sized pictures with
// transparent, partly transparent and opaque pixels; and the same output for 1, 2 and 8
// threads.

#include "platform/imaging/ImageFilter.h"
#include "EffectFilterNames.h"
#include "platform/imaging/FilterImage.h"
#include "platform/imaging/FilterKernels.h"

#include <QColor>
#include <QPolygonF>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

using platform::FilterImage;
using platform::ImageFilter;

namespace {

// Used where angles are brought into one turn (circular wrap, kaleidoscope) and where the screen
// patterns repeat every 5 pixels.
constexpr double kPi = std::numbers::pi;

// --- Pictures ---

// 37 × 23 at a non-zero origin: a transparent band on the left, a half-transparent row
// every fourth row, opaque elsewhere; colours that vary in every channel, smooth areas
// and hard edges.
FilterImage sampleFilterImage(int seed = 1, QPoint origin = QPoint(3, -2),
                              QSize size = QSize(37, 23))
{
    // Seeded on each call, so the same seed, origin and size always give the same pixels. The
    // table's references and the thread test depend on inputs that repeat exactly. Draws happen
    // only for the noisy half and the half-transparent rows, so which random values a pixel
    // receives depends on the picture's size.
    QRandomGenerator random{quint32(seed)};
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Columns 0 to 4 are fully transparent. Rows with y % 4 == 1 take an alpha from 40 to
            // 219, since bounded(180) yields 0 to 179, and every other pixel is opaque. Because of
            // the conditional, no alpha is drawn for the transparent band.
            const int alpha = x < 5 ? 0 : (y % 4 == 1 ? 40 + int(random.bounded(180)) : 255);
            // For the default width of 37, width / 2 is 18. Columns 19 to 36 get smooth ramps and
            // the rest get noise, with a hard edge between them.
            const bool smooth = x > size.width() / 2;
            // At the default size the ramps stay within a byte: 6 × 36 = 216 and 10 × 22 = 220.
            const int r = smooth ? 6 * x : int(random.bounded(256));
            const int g = smooth ? 10 * y : int(random.bounded(256));
            const int b = smooth ? (x * y) % 256 : int(random.bounded(256));
            picture.setPixel(x, y, qRgba(r, g, b, alpha));
        }
    }
    // FilterImage and every reference work in premultiplied channels, so the straight ARGB built
    // above is converted once here. The origin shifts the extent, which runs from (3, −2) to (39,
    // 20) by default.
    return FilterImage(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), origin);
}

// A picture's premultiplied channels in 0-255 at whole-pixel positions; transparent
// outside (or, with clamp, the nearest edge pixel).
struct Px
{
    // Kept in doubles and unclamped, so references can sum weighted samples freely; rounding waits
    // until toPixel.
    double v[4] = {0, 0, 0, 0}; // r, g, b, a
};

// Takes picture coordinates, not buffer indexes: the extent's top-left is subtracted before
// reading. Without clamp, any point off the picture reads as transparent black, which blurs
// spreading past the edge and the unclamped warps rely on. With clamp, the nearest edge pixel is
// repeated.
Px pixelAt(const FilterImage& image, int x, int y, bool clamp = false)
{
    const QRect e = image.extent();
    if (clamp) {
        x = std::clamp(x, e.left(), e.right());
        y = std::clamp(y, e.top(), e.bottom());
    }
    if (!e.contains(x, y))
        return {};
    const QRgb p = image.pixels().pixel(x - e.left(), y - e.top());
    return {{double(qRed(p)), double(qGreen(p)), double(qBlue(p)), double(qAlpha(p))}};
}

// Bilinear between pixel centres.
Px bilinear(const FilterImage& image, double x, double y, bool clamp)
{
    const QRect e = image.extent();
    // Pixel centres sit at whole numbers plus a half, so subtracting 0.5 turns a position into
    // index space. x = 7.5 gives u = 7, i = 7 and a = 0, which is exactly pixel 7, while x = 8.0
    // mixes pixels 7 and 8 equally.
    double u = x - 0.5, v = y - 0.5;
    // The position is clamped, not each corner. At u = right, i is the last column, and its right
    // neighbour, though transparent, gets weight a = 0.
    if (clamp) {
        u = std::clamp(u, double(e.left()), double(e.right()));
        v = std::clamp(v, double(e.top()), double(e.bottom()));
    }
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const double a = u - i, b = v - j;
    Px out;
    const Px corners[4] = {pixelAt(image, i, j), pixelAt(image, i + 1, j), pixelAt(image, i, j + 1),
                           pixelAt(image, i + 1, j + 1)};
    // The four weights always sum to 1, so a uniform area is reproduced exactly. Without clamp,
    // corners off the picture add zeros, so edges fade toward transparency.
    const double weights[4] = {(1 - a) * (1 - b), a * (1 - b), (1 - a) * b, a * b};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            out.v[c] += weights[k] * corners[k].v[c];
    return out;
}

QRgb toPixel(const Px& p)
{
    // floor(v + 0.5) rounds halves upward, so 127.5 becomes 128; anything outside 0 to 255 is
    // clamped.
    const auto byte = [](double v) { return std::clamp(int(std::floor(v + 0.5)), 0, 255); };
    // Capping colour at alpha keeps the result a valid premultiplied pixel: {300, 10, −2, 200}
    // becomes qRgba(200, 10, 0, 200).
    const int a = byte(p.v[3]);
    return qRgba(std::min(byte(p.v[0]), a), std::min(byte(p.v[1]), a), std::min(byte(p.v[2]), a),
                 a);
}

// A reference picture: the pixels of `extent`, each from its centre.
FilterImage build(const QRect& extent,
                  const std::function<Px(double x, double y, int i, int j)>& at)
{
    // Each output pixel (i, j) is evaluated at its centre (i + 0.5, j + 0.5). The integer indexes
    // are passed as well, for references that read whole pixels rather than sample positions.
    QImage out(extent.size(), QImage::Format_ARGB32_Premultiplied);
    for (int j = extent.top(); j <= extent.bottom(); ++j)
        for (int i = extent.left(); i <= extent.right(); ++i)
            out.setPixel(i - extent.left(), j - extent.top(), toPixel(at(i + 0.5, j + 0.5, i, j)));
    // The origin is the extent's top-left, so the reference occupies the same picture coordinates
    // as the filter's output, and largestDifference can compare them place by place.
    return FilterImage(out, extent.topLeft());
}

double luma(double r, double g, double b)
{
    // The weights sum to 1, so a grey colour keeps its value. It is called on both 0-255 and 0-1
    // channels, and the result scales with its input.
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// A colour function on unpremultiplied 0-1 channels, alpha kept.
FilterImage colourReference(const FilterImage& in, const std::function<void(double u[3])>& f)
{
    // Works on straight colour: each channel is divided by alpha, changed by f, clamped to 0-1 and
    // multiplied back by the same alpha. Fully transparent pixels return zeros without calling f,
    // which also avoids a division by zero. The extent stays the input's.
    return build(in.extent(), [&](double, double, int i, int j) {
        const Px p = pixelAt(in, i, j);
        const double a = p.v[3];
        if (a == 0)
            return Px{};
        double u[3] = {p.v[0] / a, p.v[1] / a, p.v[2] / a};
        f(u);
        Px out;
        for (int c = 0; c < 3; ++c)
            out.v[c] = std::clamp(u[c], 0.0, 1.0) * a;
        out.v[3] = a;
        return out;
    });
}

// A sampling distortion: at(p) gives where p is sampled from (no point: transparent).
using Where = std::function<std::optional<QPointF>(QPointF p)>;
// Evaluates every pixel centre of `extent`, which may be wider than the input (affine,
// perspective, circular wrap). A sample point of nullopt gives a transparent pixel. clamp decides
// whether off-picture samples repeat the edge or read as transparent.
FilterImage warpReference(const FilterImage& in, const QRect& extent, bool clamp, const Where& at)
{
    return build(extent, [&](double x, double y, int, int) {
        const std::optional<QPointF> s = at(QPointF(x, y));
        return s ? bilinear(in, s->x(), s->y(), clamp) : Px{};
    });
}

QPointF turn(QPointF v, double angle)
{
    // The usual rotation matrix. Turning by −angle undoes turning by angle, which the op tile and
    // triangle tile references use to enter and leave their tiled frames.
    return {std::cos(angle) * v.x() - std::sin(angle) * v.y(),
            std::sin(angle) * v.x() + std::cos(angle) * v.y()};
}

// The Gaussian of deviation sigma convolved directly (weights to 4 sigma), edges
// transparent or repeated, evaluated at whole pixel (i, j).
Px gaussianAt(const FilterImage& in, int i, int j, double sigma, bool clamp)
{
    // Weights reach to 4 sigma on each side: sigma 1.5 gives reach 6 and 13 taps per axis. The
    // blur cases pass their inputRadius directly as sigma.
    const int reach = int(std::ceil(4 * sigma));
    std::vector<double> w;
    double total = 0;
    for (int k = -reach; k <= reach; ++k) {
        w.push_back(std::exp(-k * k / (2 * sigma * sigma)));
        total += w.back();
    }
    Px out;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            // The 2D weight is the product of two 1D weights, each divided by the 1D total, so the
            // whole kernel sums to 1. Without clamp, taps off the picture read as transparent,
            // which lowers alpha near the edges.
            const double weight =
                w[std::size_t(dx + reach)] * w[std::size_t(dy + reach)] / (total * total);
            const Px p = pixelAt(in, i + dx, j + dy, clamp);
            for (int c = 0; c < 4; ++c)
                out.v[c] += weight * p.v[c];
        }
    }
    return out;
}

double sRGBToLinear(double u)
{
    // This is sRGB's piecewise transfer curve, and linearToSRGB below is its inverse, so a channel
    // round-trips within floating-point error.
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
}
double linearToSRGB(double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

double seedHash(long long i, long long j, unsigned k)
{
    // Deterministic for each cell (i, j) and index k, so a seed never moves between calls. The
    // crystallize and pointillize cases agree with the filter only when it places its seeds by the
    // same hash. The low 24 bits divided by 2^24 give a value in [0, 1).
    quint32 n = quint32(i) * 0x8da6b343u + quint32(j) * 0xd8163841u + k * 0xcb1ab31fu;
    n ^= n >> 13;
    n *= 0x5bd1e995u;
    n ^= n >> 15;
    return (n & 0xffffffu) / 16777216.0;
}

// The seed nearest to p among all cells (searched wide).
QPointF seedNear(QPointF p, QPointF c, double r, double* distance)
{
    // Cell indexes of p in a grid of side r anchored at c. floor keeps negative positions in the
    // right cell: −0.2 gives −1.
    const long long ci = (long long)std::floor((p.x() - c.x()) / r);
    const long long cj = (long long)std::floor((p.y() - c.y()) / r);
    QPointF best;
    *distance = HUGE_VAL;
    // Each seed lies inside its own cell, since its offset is in [0, 1) of r. Searching four cells
    // on each side, 81 in all, covers the nearest seed. On an exact tie the first seed found in
    // row order wins, because the comparison is strict.
    for (long long j = cj - 4; j <= cj + 4; ++j)
        for (long long i = ci - 4; i <= ci + 4; ++i) {
            const QPointF seed(c.x() + r * (i + seedHash(i, j, 0)),
                               c.y() + r * (j + seedHash(i, j, 1)));
            const double d = std::hypot(seed.x() - p.x(), seed.y() - p.y());
            if (d < *distance) {
                *distance = d;
                best = seed;
            }
        }
    return best;
}

Px nearestInside(const FilterImage& in, double x, double y)
{
    // floor picks the pixel that contains the point. Clamping means a sample point off the picture
    // takes the nearest edge pixel instead of transparency.
    return pixelAt(in, int(std::floor(x)), int(std::floor(y)), true);
}

// --- The table ---

struct Case
{
    using Reference = std::function<FilterImage(const QVariantMap& inputs)>;
    // tolerance is the largest allowed channel difference on the 0-255 scale. rendered stays null
    // for filters whose output is finite. extentGrows is not a constructor argument, so blur cases
    // set it after construction.
    Case(const char* label, const char* filter, QVariantMap inputs, Reference reference,
         int tolerance = 1, QRect rendered = QRect())
        : label(label),
          filter(filter),
          inputs(std::move(inputs)),
          reference(std::move(reference)),
          tolerance(tolerance),
          rendered(rendered)
    {}

    const char* label;
    const char* filter;
    QVariantMap inputs;
    Reference reference;
    int tolerance = 1;
    // Infinite outputs are compared over this rectangle.
    QRect rendered;
    // Blurs: the output extent reaches at least as far as the reference's non-transparent
    // pixels; compared over both extents.
    bool extentGrows = false;
};

FilterImage imageInput(const QVariantMap& inputs, const char* key = "inputImage")
{
    // An absent key yields an invalid QVariant, whose value<FilterImage>() is a
    // default-constructed FilterImage.
    return inputs.value(QString::fromLatin1(key)).value<FilterImage>();
}
double num(const QVariantMap& inputs, const char* key)
{
    // An absent key reads as 0.
    return inputs.value(QString::fromLatin1(key)).toDouble();
}
QPointF pt(const QVariantMap& inputs, const char* key)
{
    return inputs.value(QString::fromLatin1(key)).toPointF();
}
QVariant img(const FilterImage& image)
{
    return QVariant::fromValue(image);
}

QList<Case> cases()
{
    // 37 × 23 at (3, −2), so the extent runs x 3 to 39 and y −2 to 20. Several references capture
    // this picture's extent or points derived from it, so they describe this picture and not the
    // larger one the thread test swaps in.
    const FilterImage picture = sampleFilterImage();
    const QVariant in = img(picture);
    // The extent's centre: 3 + 37 / 2 and −2 + 23 / 2 give (21.5, 9.5).
    const QPointF middle(3 + 18.5, -2 + 11.5);
    QList<Case> all;

    // Colour
    all.append({"invert", "CIColorInvert", {{"inputImage", in}}, [](const QVariantMap& m) {
                    // Inverts straight colour, not premultiplied colour: a half-transparent red
                    // stays half-transparent and becomes cyan.
                    return colourReference(imageInput(m), [](double u[3]) {
                        for (int c = 0; c < 3; ++c)
                            u[c] = 1 - u[c];
                    });
                }});
    all.append({"colour controls",
                "CIColorControls",
                {{"inputImage", in},
                 {"inputSaturation", 1.4},
                 {"inputBrightness", 0.1},
                 {"inputContrast", 1.3}},
                [](const QVariantMap& m) {
                    // Order matters: saturation is scaled about the pixel's luma, then brightness
                    // is added, then contrast is applied about 0.5. For a channel of 0.6 with luma
                    // 0.5: 0.5 + 0.1 × 1.4 = 0.64, adding 0.1 gives 0.74, and 0.24 × 1.3 + 0.5 =
                    // 0.812.
                    return colourReference(imageInput(m), [&](double u[3]) {
                        const double l = luma(u[0], u[1], u[2]);
                        for (int c = 0; c < 3; ++c) {
                            double v = l + (u[c] - l) * num(m, "inputSaturation");
                            v += num(m, "inputBrightness");
                            u[c] = (v - 0.5) * num(m, "inputContrast") + 0.5;
                        }
                    });
                }});
    // Each channel alone: looked up for opaque pixels.
    all.append({"colour controls, saturation unchanged",
                "CIColorControls",
                {{"inputImage", in},
                 {"inputSaturation", 1.0},
                 {"inputBrightness", -0.15},
                 {"inputContrast", 1.6}},
                [](const QVariantMap& m) {
                    // With saturation 1, l + (u − l) × 1 is just u. The luma drops out and each
                    // channel depends only on itself.
                    return colourReference(imageInput(m), [&](double u[3]) {
                        for (int c = 0; c < 3; ++c)
                            u[c] =
                                (u[c] + num(m, "inputBrightness") - 0.5) * num(m, "inputContrast")
                                + 0.5;
                    });
                }});
    all.append(
        {"hue", "CIHueAdjust", {{"inputImage", in}, {"inputAngle", 1.1}}, [](const QVariantMap& m) {
             // Rotates the colour vector about the grey axis (1, 1, 1)/√3 by Rodrigues' formula:
             // cross is k × u and dot is k · u. Greys lie on the axis, so they are unchanged.
             return colourReference(imageInput(m), [&](double u[3]) {
                 const double a = num(m, "inputAngle");
                 const double k = 1 / std::sqrt(3.0);
                 const double dot = k * (u[0] + u[1] + u[2]);
                 const double cross[3] = {k * (u[2] - u[1]), k * (u[0] - u[2]), k * (u[1] - u[0])};
                 for (int c = 0; c < 3; ++c)
                     u[c] =
                         u[c] * std::cos(a) + cross[c] * std::sin(a) + k * dot * (1 - std::cos(a));
             });
         }});
    // One brightening case and one darkening case. Exposure is applied in linear light: EV 0.7
    // multiplies the linear value by about 1.62 and caps it at 1, and EV −1 halves it, before the
    // value returns to sRGB.
    for (double ev : {0.7, -1.0}) {
        all.append({"exposure",
                    "CIExposureAdjust",
                    {{"inputImage", in}, {"inputEV", ev}},
                    [](const QVariantMap& m) {
                        return colourReference(imageInput(m), [&](double u[3]) {
                            for (int c = 0; c < 3; ++c)
                                u[c] = linearToSRGB(std::min(
                                    1.0, sRGBToLinear(u[c]) * std::pow(2.0, num(m, "inputEV"))));
                        });
                    }});
    }
    all.append({"sepia",
                "CISepiaTone",
                {{"inputImage", in}, {"inputIntensity", 0.8}},
                [](const QVariantMap& m) {
                    return colourReference(imageInput(m), [&](double u[3]) {
                        // A fixed sepia matrix. Intensity 0.8 moves each channel 80% of the way
                        // from its own value to the sepia one.
                        const double s[3] = {0.393 * u[0] + 0.769 * u[1] + 0.189 * u[2],
                                             0.349 * u[0] + 0.686 * u[1] + 0.168 * u[2],
                                             0.272 * u[0] + 0.534 * u[1] + 0.131 * u[2]};
                        for (int c = 0; c < 3; ++c)
                            u[c] = u[c] + (s[c] - u[c]) * num(m, "inputIntensity");
                    });
                }});
    all.append({"posterize",
                "CIColorPosterize",
                {{"inputImage", in}, {"inputLevels", 5.0}},
                [](const QVariantMap& m) {
                    return colourReference(imageInput(m), [&](double u[3]) {
                        // Levels below 2 are treated as 2. Five levels give n = 4 steps, so
                        // channels snap to 0, 0.25, 0.5, 0.75 or 1, with halves rounding up.
                        const double n = std::max(num(m, "inputLevels"), 2.0) - 1;
                        for (int c = 0; c < 3; ++c)
                            u[c] = std::floor(u[c] * n + 0.5) / n;
                    });
                }});
    all.append({"white point",
                "CIWhitePointAdjust",
                {{"inputImage", in}, {"inputColor", QColor::fromRgbF(0.9f, 0.7f, 0.5f)}},
                [](const QVariantMap& m) {
                    // Each straight channel is multiplied by the matching channel of the colour.
                    // The colour was built from floats, so the reference reads its channels back
                    // from the QColor rather than using 0.9, 0.7 and 0.5.
                    const QColor w = m.value("inputColor").value<QColor>();
                    return colourReference(imageInput(m), [&](double u[3]) {
                        u[0] *= w.redF();
                        u[1] *= w.greenF();
                        u[2] *= w.blueF();
                    });
                }});

    // Blurs
    for (double radius : {1.5, 4.0, 6.5}) {
        // The reference grows the extent by the full 4-sigma reach, with transparent surroundings.
        // The filter's own extent only has to reach 3 sigma (extentGrows), and the comparison
        // treats whatever lies outside either extent as transparent. Up to 2 levels of difference
        // are allowed.
        Case blur{"gaussian",
                  "CIGaussianBlur",
                  {{"inputImage", in}, {"inputRadius", radius}},
                  [](const QVariantMap& m) {
                      const FilterImage p = imageInput(m);
                      const double sigma = num(m, "inputRadius");
                      const int reach = int(std::ceil(4 * sigma));
                      return build(p.extent().adjusted(-reach, -reach, reach, reach),
                                   [&](double, double, int i, int j) {
                                       return gaussianAt(p, i, j, sigma, false);
                                   });
                  },
                  2};
        blur.extentGrows = true;
        all.append(blur);
    }
    for (double radius : {2.0, 5.0}) {
        // Edges repeat (clamp), so the extent does not grow: out = p + intensity × (p − blurred),
        // applied to all four channels. The wider radius is allowed 3 levels of difference and the
        // narrower one 1.
        all.append({"unsharp",
                    "CIUnsharpMask",
                    {{"inputImage", in}, {"inputRadius", radius}, {"inputIntensity", 0.8}},
                    [](const QVariantMap& m) {
                        const FilterImage p = imageInput(m);
                        return build(p.extent(), [&](double, double, int i, int j) {
                            const Px g = gaussianAt(p, i, j, num(m, "inputRadius"), true);
                            Px out = pixelAt(p, i, j);
                            for (int c = 0; c < 4; ++c)
                                out.v[c] += num(m, "inputIntensity") * (out.v[c] - g.v[c]);
                            return out;
                        });
                    },
                    radius > 3 ? 3 : 1});
    }
    {
        Case motion{"motion blur",
                    "CIMotionBlur",
                    {{"inputImage", in}, {"inputRadius", 4.3}, {"inputAngle", 0.6}},
                    [](const QVariantMap& m) {
                        const FilterImage p = imageInput(m);
                        const double r = num(m, "inputRadius"), a = num(m, "inputAngle");
                        // Radius 4.3 gives n = 2 × 5 + 1 = 11 samples, with t running from −4.3 to
                        // 4.3 in steps of 0.86 along the angle. The count is capped at 64.
                        const int n = int(std::min(64.0, 2 * std::ceil(r) + 1));
                        // The extent grows by the blur's reach projected on each axis and rounded
                        // up. 4.3 × cos 0.6 ≈ 3.55 gives 4 horizontally, and 4.3 × sin 0.6 ≈ 2.43
                        // gives 3 vertically.
                        const QRect e =
                            p.extent().adjusted(-int(std::ceil(r * std::abs(std::cos(a)))),
                                                -int(std::ceil(r * std::abs(std::sin(a)))),
                                                int(std::ceil(r * std::abs(std::cos(a)))),
                                                int(std::ceil(r * std::abs(std::sin(a)))));
                        return build(e, [&](double x, double y, int, int) {
                            Px sum;
                            for (int k = 0; k < n; ++k) {
                                const double t = -r + 2 * r * k / (n - 1);
                                // Unclamped, so samples off the picture add transparency and the
                                // streaks fade out beyond the edges.
                                const Px s =
                                    bilinear(p, x + t * std::cos(a), y + t * std::sin(a), false);
                                for (int c = 0; c < 4; ++c)
                                    sum.v[c] += s.v[c] / n;
                            }
                            return sum;
                        });
                    }};
        all.append(motion);
    }
    all.append({"zoom blur",
                "CIZoomBlur",
                {{"inputImage", in}, {"inputCenter", QPointF(15, 10)}, {"inputAmount", 30.0}},
                [](const QVariantMap& m) {
                    const FilterImage p = imageInput(m);
                    const QPointF c = pt(m, "inputCenter");
                    return build(p.extent(), [&](double x, double y, int, int) {
                        Px sum;
                        for (int k = 0; k < 24; ++k) {
                            // Takes 24 samples from the point toward the centre. The fraction of
                            // the way rises evenly from 0 to amount / 100, here 0.3. Edges repeat,
                            // so the extent stays the input's.
                            const double f = num(m, "inputAmount") / 100 * k / 23;
                            const Px s =
                                bilinear(p, x + (c.x() - x) * f, y + (c.y() - y) * f, true);
                            for (int ch = 0; ch < 4; ++ch)
                                sum.v[ch] += s.v[ch] / 24;
                        }
                        return sum;
                    });
                }});
    all.append({"noise reduction",
                "CINoiseReduction",
                {{"inputImage", in}, {"inputNoiseLevel", 0.1}, {"inputSharpness", 0.4}},
                [](const QVariantMap& m) {
                    const FilterImage p = imageInput(m);
                    return build(p.extent(), [&](double, double, int i, int j) {
                        // Compares the luma of premultiplied channels, scaled to 0-1. The centre
                        // always counts, so count is at least 1 and the mean is defined.
                        // Neighbours whose luma differs by more than the noise level are left out,
                        // which keeps edges sharp.
                        const Px centre = pixelAt(p, i, j);
                        const double l = luma(centre.v[0], centre.v[1], centre.v[2]) / 255;
                        Px mean;
                        int count = 0;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const Px q = pixelAt(p, i + dx, j + dy, true);
                                if ((dx == 0 && dy == 0)
                                    || std::abs(luma(q.v[0], q.v[1], q.v[2]) / 255 - l)
                                           <= num(m, "inputNoiseLevel")) {
                                    for (int c = 0; c < 4; ++c)
                                        mean.v[c] += q.v[c];
                                    ++count;
                                }
                            }
                        Px out;
                        // The mean is pushed back toward the centre by the sharpness: with
                        // sharpness 0.4, a centre of 100 and a mean of 80 give 88.
                        for (int c = 0; c < 4; ++c)
                            out.v[c] =
                                mean.v[c] / count
                                + num(m, "inputSharpness") * (centre.v[c] - mean.v[c] / count);
                        return out;
                    });
                }});
    for (const char* name : {"CIBloom", "CIGloom"}) {
        const bool isBloom = std::string_view(name) == "CIBloom";
        all.append({name,
                    name,
                    {{"inputImage", in}, {"inputRadius", 2.0}, {"inputIntensity", 0.7}},
                    [isBloom](const QVariantMap& m) {
                        const FilterImage p = imageInput(m);
                        const double k = num(m, "inputIntensity");
                        return build(p.extent(), [&](double, double, int i, int j) {
                            // Alpha stays the pixel's own, so transparent pixels return empty;
                            // only the colour changes.
                            const Px own = pixelAt(p, i, j);
                            const Px g = gaussianAt(p, i, j, num(m, "inputRadius"), true);
                            Px out;
                            out.v[3] = own.v[3];
                            if (own.v[3] == 0)
                                return out;
                            for (int c = 0; c < 3; ++c) {
                                // u is the straight colour of the pixel and v that of its blurred
                                // surroundings, capped at 1. Bloom screens the colour with k·v,
                                // and gloom scales it by 1 − k + k·v. For u = 0.5, v = 0.8 and k =
                                // 0.7, bloom gives 1 − 0.5 × 0.44 = 0.78 and gloom gives 0.5 ×
                                // 0.86 = 0.43.
                                const double u = own.v[c] / own.v[3];
                                const double v = g.v[3] > 0 ? std::min(1.0, g.v[c] / g.v[3]) : 0.0;
                                const double w =
                                    isBloom ? 1 - (1 - u) * (1 - k * v) : u * (1 - k + k * v);
                                out.v[c] = std::clamp(w, 0.0, 1.0) * own.v[3];
                            }
                            return out;
                        });
                    }});
    }
    all.append({"edge work",
                "CIEdgeWork",
                {{"inputImage", in}, {"inputRadius", 2.0}},
                [](const QVariantMap& m) {
                    const FilterImage p = imageInput(m);
                    // L rounded to bytes, as a grey picture, then blurred.
                    const FilterImage l = build(p.extent(), [&](double, double, int i, int j) {
                        const Px q = pixelAt(p, i, j);
                        const double v = std::floor(luma(q.v[0], q.v[1], q.v[2]) + 0.5);
                        return Px{{v, v, v, 255}};
                    });
                    return build(p.extent(), [&](double, double, int i, int j) {
                        // Ink appears where a pixel is darker than its blurred neighbourhood: four
                        // times the difference, clamped to 0-255. All channels and alpha equal the
                        // ink, which in premultiplied terms is white at that opacity.
                        const double ink =
                            std::clamp(4
                                           * (gaussianAt(l, i, j, num(m, "inputRadius"), true).v[0]
                                              - pixelAt(l, i, j).v[0]),
                                       0.0, 255.0);
                        return Px{{ink, ink, ink, ink}};
                    });
                }});
    all.append(
        {"edges",
         "CIEdges",
         {{"inputImage", in}, {"inputIntensity", 3.0}},
         [](const QVariantMap& m) {
             const FilterImage p = imageInput(m);
             return build(p.extent(), [&](double, double, int i, int j) {
                 Px out;
                 // Every output pixel is opaque, even over the transparent band.
                 out.v[3] = 255;
                 for (int c = 0; c < 3; ++c) {
                     const auto v = [&](int dx, int dy) {
                         return pixelAt(p, i + dx, j + dy, true).v[c] / 255;
                     };
                     // Sobel gradients on each channel in 0-1, divided by 8. A clean step from 0
                     // to 1 gives gx = 4 / 8 = 0.5, which intensity 3 makes 1.5, clamped to full.
                     // Edges repeat, so the picture's border is not taken for an edge.
                     const double gx =
                         (v(1, -1) + 2 * v(1, 0) + v(1, 1) - v(-1, -1) - 2 * v(-1, 0) - v(-1, 1))
                         / 8;
                     const double gy =
                         (v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1))
                         / 8;
                     out.v[c] =
                         255 * std::clamp(num(m, "inputIntensity") * std::hypot(gx, gy), 0.0, 1.0);
                 }
                 return out;
             });
         }});

    // Distortions, each given as where a pixel centre p is sampled
    const auto distortion = [&](const char* label, const char* filter, QVariantMap inputs, Where at,
                                QRect extent = QRect(), bool clamp = true) {
        // Every distortion reads the shared picture. The reference lambda copies extent, clamp and
        // at by value, because it is stored in the Case and called after cases() returns. clamp
        // defaults to true, so samples off the picture repeat its edge; only circular wrap passes
        // false.
        inputs.insert("inputImage", in);
        all.append({label, filter, inputs, [=](const QVariantMap& m) {
                        const FilterImage p = imageInput(m);
                        // A null extent means the output covers the input's extent.
                        return warpReference(p, extent.isNull() ? p.extent() : extent, clamp, at);
                    }});
    };
    // About the middle: v = p - middle, d = |v|.
    const auto aroundMiddle =
        [middle](std::function<std::optional<QPointF>(QPointF v, double d)> f) -> Where {
        // Lets a distortion be written as a function of the offset v from middle and its length d.
        // A nullopt passes through and gives a transparent pixel.
        return [=](QPointF p) -> std::optional<QPointF> {
            const QPointF v = p - middle;
            const std::optional<QPointF> q = f(v, std::hypot(v.x(), v.y()));
            return q ? std::optional(middle + *q) : std::nullopt;
        };
    };
    // Builds the inputs map for a centred distortion, with one optional extra number such as a
    // scale or an angle.
    const auto centred = [middle](double radius, const char* key = nullptr, double value = 0) {
        QVariantMap inputs{{"inputCenter", middle}, {"inputRadius", radius}};
        if (key)
            inputs.insert(QString::fromLatin1(key), value);
        return inputs;
    };
    // Outside radius 6, every point samples the rim where its ray crosses the circle, so the rim's
    // colours stream outward. Inside the circle nothing moves.
    distortion("circle splash", "CICircleSplashDistortion", centred(6),
               aroundMiddle([](QPointF v, double d) { return d > 6 ? v * (6 / d) : v; }));
    distortion("bump", "CIBumpDistortion", centred(10, "inputScale", 0.6),
               aroundMiddle([](QPointF v, double d) {
                   // Inside radius 10 the offset is scaled by 1 − 0.6(1 − d²/100)². The factor is
                   // 0.4 at the centre, which magnifies it, and 1 at the rim, so the bump meets
                   // the undistorted picture without a seam.
                   return d < 10 ? v * (1 - 0.6 * std::pow(1 - d * d / 100, 2)) : v;
               }));
    distortion("pinch", "CIPinchDistortion", centred(12, "inputScale", 0.7),
               aroundMiddle([](QPointF v, double d) {
                   // The factor (d/12)^−0.35 exceeds 1 inside the radius, so samples come from
                   // farther out: at d = 6 it is about 1.27. The centre itself is left alone,
                   // since there zero would be raised to a negative power.
                   return d < 12 && d > 0 ? v * std::pow(d / 12, -0.35) : v;
               }));
    distortion("twirl", "CITwirlDistortion", centred(12, "inputAngle", 2.0),
               aroundMiddle([](QPointF v, double d) {
                   // Turns samples by −2(1 − d/12)² radians: the full −2 at the centre, easing to
                   // 0 at the rim.
                   return d < 12 ? turn(v, -2 * std::pow(1 - d / 12, 2)) : v;
               }));
    distortion("vortex", "CIVortexDistortion", centred(12, "inputAngle", 20.0),
               aroundMiddle([](QPointF v, double d) {
                   // Turns samples by −20/12 × (1 − d/12) radians, a linear fall-off from about
                   // −1.67 at the centre to 0 at radius 12.
                   return d < 12 ? turn(v, -20.0 / 12 * (1 - d / 12)) : v;
               }));
    distortion("hole", "CIHoleDistortion", centred(5),
               aroundMiddle([](QPointF v, double d) -> std::optional<QPointF> {
                   // The area inside radius 5 is transparent. Outside it, samples are pulled
                   // inward by 1 − 25/d²: at d = 10 the sample is taken at distance 7.5, and
                   // points just beyond the rim sample near the centre.
                   if (d <= 5)
                       return std::nullopt;
                   return v * (1 - 25 / (d * d));
               }));
    {
        // Wraps the picture round a circle of radius 8 about (10, 5). A point's angle, less 0.3,
        // becomes a column, as arc length from the picture's middle column. Its distance past the
        // circle becomes a row, counted up from the picture's bottom.
        const QRect e = picture.extent();
        const QPointF c(10, 5);
        // reach = 8 + 23 = 31, so the compared square runs from (−21, −26) to (40, 35), wide
        // enough to hold the wrapped picture's outer edge.
        const double r = 8, reach = r + e.height();
        const QRect square(
            QPoint(int(std::floor(c.x() - reach)), int(std::floor(c.y() - reach))),
            QPoint(int(std::ceil(c.x() + reach)) - 1, int(std::ceil(c.y() + reach)) - 1));
        distortion(
            "circular wrap", "CICircularWrap",
            {{"inputCenter", c}, {"inputRadius", r}, {"inputAngle", 0.3}},
            [=](QPointF p) -> std::optional<QPointF> {
                double t = std::atan2(p.y() - c.y(), p.x() - c.x()) - 0.3;
                // Brings t into (−π, π], so the seam where the picture's two ends meet lies
                // opposite angle 0.3.
                while (t > kPi)
                    t -= 2 * kPi;
                while (t <= -kPi)
                    t += 2 * kPi;
                // Columns: t·r spans 2π × 8 ≈ 50.3 pixels centred on x = 21.5. Rows: at distance r
                // the sample is the bottom edge (y = 21), and at distance r + 23 it is the top (y
                // = −2). The warp is unclamped, so points beyond read as transparent.
                return QPointF(e.left() + e.width() / 2.0 + t * r,
                               e.top() + e.height()
                                   - (std::hypot(p.x() - c.x(), p.y() - c.y()) - r));
            },
            square, false);
    }
    distortion(
        "op tile", "CIOpTile",
        {{"inputCenter", middle}, {"inputScale", 1.5}, {"inputAngle", 0.4}, {"inputWidth", 9.0}},
        [=](QPointF p) -> std::optional<QPointF> {
            // Works in a frame turned by −0.4 about the middle, where tiles are 9-pixel squares.
            // Each point samples its tile's centre plus 1.5 times its offset from that centre, and
            // the result is turned back.
            const QPointF q = turn(p - middle, -0.4);
            const QPointF cell((std::floor(q.x() / 9) + 0.5) * 9,
                               (std::floor(q.y() / 9) + 0.5) * 9);
            return middle + turn(cell + (q - cell) * 1.5, 0.4);
        });
    distortion("kaleidoscope", "CIKaleidoscope",
               {{"inputCenter", middle}, {"inputCount", 5.0}, {"inputAngle", 0.2}},
               aroundMiddle([](QPointF v, double d) -> std::optional<QPointF> {
                   // Five sectors of 2π/5 each, measured from angle 0.2. A point's angle is
                   // reduced into the first sector and mirrored in odd sectors, so neighbouring
                   // sectors reflect each other. The distance from the middle is kept.
                   const double s = 2 * kPi / 5;
                   double f = std::atan2(v.y(), v.x()) - 0.2;
                   while (f < 0)
                       f += 2 * kPi;
                   const int k = int(std::floor(f / s));
                   f -= k * s;
                   if (k % 2 == 1)
                       f = s - f;
                   return QPointF(d * std::cos(f + 0.2), d * std::sin(f + 0.2));
               }));
    distortion("triangle tile", "CITriangleTile",
               {{"inputCenter", middle}, {"inputAngle", 0.3}, {"inputWidth", 10.0}},
               aroundMiddle([](QPointF v, double) -> std::optional<QPointF> {
                   // Equilateral triangles of side 10 and height about 8.66, in a frame turned by
                   // −0.3.
                   const double w = 10, h = w * std::sqrt(3.0) / 2;
                   const QPointF q = turn(v, -0.3);
                   // Lattice coordinates along the triangle's two edge directions.
                   const double b = q.y() / h;
                   // b counts rows and a steps along the slanted edge, so every lattice cell is a
                   // parallelogram made of two triangles. fa and fb are the position inside that
                   // cell.
                   const double a = q.x() / w - b / 2;
                   double fa = a - std::floor(a), fb = b - std::floor(b);
                   // The upper triangle is folded onto the lower one by the point reflection (fa,
                   // fb) → (1 − fb, 1 − fa). Every point then samples inside one triangle next to
                   // the middle.
                   if (fa + fb > 1) {
                       const double t = fa;
                       fa = 1 - fb;
                       fb = 1 - t;
                   }
                   // Converts from lattice back to frame coordinates, then turns by 0.3;
                   // aroundMiddle adds the middle back.
                   return turn(QPointF((fa + fb / 2) * w, fb * h), 0.3);
               }));

    // Stylize
    all.append({"pixellate",
                "CIPixellate",
                {{"inputImage", in}, {"inputCenter", QPointF(7.3, 1.6)}, {"inputScale", 4.0}},
                [](const QVariantMap& m) {
                    // Blocks of 4 pixels anchored at (7.3, 1.6), where every pixel takes the one
                    // pixel under its block's centre. For x = 3.5: (3.5 − 7.3)/4 = −0.95 floors to
                    // −1, the centre is 5.3, and column 5 is read. Block centres off the picture
                    // take the nearest edge pixel.
                    const FilterImage p = imageInput(m);
                    const QPointF c(7.3, 1.6);
                    return build(p.extent(), [&](double x, double y, int, int) {
                        return nearestInside(p, c.x() + (std::floor((x - c.x()) / 4) + 0.5) * 4,
                                             c.y() + (std::floor((y - c.y()) / 4) + 0.5) * 4);
                    });
                }});
    for (const char* name : {"CICrystallize", "CIPointillize"}) {
        // Both filters use cells of side 5 anchored at (2.5, −4) and colour a pixel from the
        // picture at its nearest seed. Pointillize keeps only the pixels within 3.5 of that seed
        // and leaves the rest transparent.
        const bool dots = std::string_view(name) == "CIPointillize";
        all.append({name,
                    name,
                    {{"inputImage", in}, {"inputCenter", QPointF(2.5, -4)}, {"inputRadius", 5.0}},
                    [dots](const QVariantMap& m) {
                        const FilterImage p = imageInput(m);
                        return build(p.extent(), [&](double x, double y, int, int) {
                            double d = 0;
                            const QPointF seed = seedNear(QPointF(x, y), QPointF(2.5, -4), 5, &d);
                            return !dots || d <= 3.5 ? nearestInside(p, seed.x(), seed.y()) : Px{};
                        });
                    }});
    }
    for (const char* name : {"CIDotScreen", "CICircularScreen"}) {
        const bool dots = std::string_view(name) == "CIDotScreen";
        // Both screens repeat every 5 pixels about the middle; only the dot screen takes an angle.
        QVariantMap inputs{{"inputImage", in},
                           {"inputCenter", middle},
                           {"inputWidth", 5.0},
                           {"inputSharpness", 0.6}};
        if (dots)
            inputs.insert("inputAngle", 0.5);
        all.append(
            {name, name, inputs, [=](const QVariantMap& m) {
                 const FilterImage p = imageInput(m);
                 return build(p.extent(), [&](double x, double y, int i, int j) {
                     const Px own = pixelAt(p, i, j);
                     // Transparent pixels stay transparent. Other pixels become grey with their
                     // own alpha.
                     if (own.v[3] == 0)
                         return Px{};
                     double pattern = 0;
                     if (dots) {
                         // The dot screen sums cosines across a grid turned by 0.5, with period 5,
                         // giving a pattern from 0 to 1. The circular screen uses concentric rings
                         // of period 5 about the middle.
                         const QPointF q = turn(QPointF(x, y) - middle, -0.5) * (2 * kPi / 5);
                         pattern = 0.5 + 0.25 * (std::cos(q.x()) + std::cos(q.y()));
                     } else {
                         pattern =
                             0.5
                             + 0.5
                                   * std::cos(2 * kPi * std::hypot(x - middle.x(), y - middle.y())
                                              / 5);
                     }
                     // Luma is linear, so the luma of premultiplied channels divided by alpha
                     // equals the luma of the straight colour, in 0-1.
                     const double l = luma(own.v[0], own.v[1], own.v[2]) / own.v[3];
                     // A ramp 0.4 wide: luma equal to the pattern gives mid-grey, luma 0.2 above
                     // it gives white and 0.2 below gives black. The result is scaled by alpha to
                     // stay premultiplied.
                     const double g =
                         std::clamp((l - pattern) / (2 * 0.2) + 0.5, 0.0, 1.0) * own.v[3];
                     return Px{{g, g, g, own.v[3]}};
                 });
             }});
    }

    // Generators, compared over a rectangle
    const QRect around(-7, -5, 41, 29);
    // Generators give infinite outputs, so they are compared over around: x −7 to 33, y −5 to 23.
    // The constant colour's premultiplied channels are colour × alpha / 255: 200 × 128 / 255 ≈
    // 100.4, which rounds to 100.
    all.append({"constant colour",
                "CIConstantColorGenerator",
                {{"inputColor", QColor(200, 100, 50, 128)}},
                [=](const QVariantMap&) {
                    return build(around, [](double, double, int, int) {
                        return Px{{200 * 128 / 255.0, 100 * 128 / 255.0, 50 * 128 / 255.0, 128}};
                    });
                },
                1,
                around});
    all.append({"star shine",
                "CIStarShineGenerator",
                {{"inputCenter", QPointF(12, 8)},
                 {"inputColor", QColor::fromRgbF(1, 0.8f, 0.6f)},
                 {"inputRadius", 4.0},
                 {"inputCrossScale", 3.0},
                 {"inputCrossAngle", 0.6},
                 {"inputCrossOpacity", -1.0},
                 {"inputCrossWidth", 1.5}},
                [=](const QVariantMap& m) {
                    const QColor colour = m.value("inputColor").value<QColor>();
                    return build(around, [&](double x, double y, int, int) {
                        const double dx = x - 12, dy = y - 8;
                        // A round glow exp(−d²/8) about (12, 8), plus two streaks through it, at
                        // angle 0.6 and at right angles to that. Each streak is Gaussian across,
                        // 1.5 wide, and fades exponentially along its length with scale 12. The
                        // sum is capped at 1.
                        double intensity = std::exp(-2 * (dx * dx + dy * dy) / 16);
                        for (double angle : {0.6, 0.6 + kPi / 2}) {
                            const double a = std::cos(angle) * dx + std::sin(angle) * dy;
                            const double b = -std::sin(angle) * dx + std::cos(angle) * dy;
                            intensity += std::exp(-0.5) * std::exp(-(b / 1.5) * (b / 1.5))
                                         * std::exp(-std::abs(a) / 12);
                        }
                        intensity = std::min(1.0, intensity);
                        // Colour times intensity with alpha 255 × intensity, which is already
                        // premultiplied.
                        return Px{{255 * colour.redF() * intensity,
                                   255 * colour.greenF() * intensity,
                                   255 * colour.blueF() * intensity, 255 * intensity}};
                    });
                },
                1,
                around});
    all.append(
        {"lenticular halo",
         "CILenticularHaloGenerator",
         {{"inputCenter", QPointF(12, 8)},
          {"inputColor", QColor::fromRgbF(1, 0.9f, 0.8f)},
          {"inputHaloRadius", 10.0},
          {"inputHaloWidth", 8.0},
          {"inputHaloOverlap", 0.5},
          {"inputStriationStrength", 0.7},
          {"inputStriationContrast", 2.0}},
         [=](const QVariantMap& m) {
             const QColor colour = m.value("inputColor").value<QColor>();
             const double channel[3] = {colour.redF(), colour.greenF(), colour.blueF()};
             return build(around, [&](double x, double y, int, int) {
                 // Distance and angle are measured from (12, 8). The striation factor varies 19
                 // times around the centre and never drops below 0.3.
                 const double d = std::hypot(x - 12, y - 8);
                 const double s = std::max(
                     0.0,
                     1 - 0.7 * std::pow((1 + std::sin(19 * std::atan2(y - 8, x - 12))) / 2, 2.0));
                 Px out;
                 for (int k = 0; k < 3; ++k) {
                     // Each channel has its own ring: radii 8, 10 and 12 for red, green and blue
                     // (10 + (k − 1) × 2). Each ring is a tent reaching 4 to either side, squared.
                     // Alpha is the strongest ring, so no channel exceeds it.
                     const double ring =
                         std::max(0.0, 1 - std::abs(d - (10 + (k - 1) * 8 * 0.5 / 2)) / 4);
                     out.v[k] = 255 * channel[k] * ring * ring * s;
                     out.v[3] = std::max(out.v[3], 255 * ring * ring * s);
                 }
                 return out;
             });
         },
         1,
         around});

    // Geometry
    const QTransform turnAndScale = QTransform().translate(4, 30).rotate(20).scale(1.3, 0.8);
    all.append(
        {"affine",
         "CIAffineTransform",
         {{"inputImage", in}, {"inputTransform", turnAndScale}},
         [=](const QVariantMap& m) {
             const FilterImage p = imageInput(m);
             // The output extent is the mapped rectangle rounded outward to whole pixels. Each
             // pixel samples through the inverse transform without clamping, so the corners
             // outside the turned picture are transparent.
             const QRectF mapped = turnAndScale.mapRect(QRectF(p.extent()));
             const QRect e(
                 QPoint(int(std::floor(mapped.left())), int(std::floor(mapped.top()))),
                 QPoint(int(std::ceil(mapped.right())) - 1, int(std::ceil(mapped.bottom())) - 1));
             const QTransform inverse = turnAndScale.inverted();
             return warpReference(
                 p, e, false, [&](QPointF q) -> std::optional<QPointF> { return inverse.map(q); });
         }});
    all.append({"whole translation",
                "CIAffineTransform",
                {{"inputImage", in}, {"inputTransform", QTransform::fromTranslate(-5, 7)}},
                [](const QVariantMap& m) {
                    const FilterImage p = imageInput(m);
                    // A whole-pixel move copies pixels exactly, with no resampling: the extent
                    // shifts by (−5, 7), and pixel (i, j) reads (i + 5, j − 7).
                    return build(p.extent().translated(-5, 7), [&](double, double, int i, int j) {
                        return pixelAt(p, i + 5, j - 7);
                    });
                }});
    all.append({"clamp",
                "CIAffineClamp",
                {{"inputImage", in}, {"inputTransform", QTransform().scale(1.5, 1.5)}},
                [=](const QVariantMap& m) {
                    // The output is infinite: every point samples the picture scaled by 1.5 about
                    // the origin, with edges repeated, so around is filled everywhere.
                    const FilterImage p = imageInput(m);
                    return build(around, [&](double x, double y, int, int) {
                        return bilinear(p, x / 1.5, y / 1.5, true);
                    });
                },
                1,
                around});
    all.append({"crop",
                "CICrop",
                {{"inputImage", in}, {"inputRectangle", QRectF(10.6, -4.2, 14.3, 9.4)}},
                [](const QVariantMap& m) {
                    // Pixels inside the rounded rectangle are copied unchanged.
                    const FilterImage p = imageInput(m);
                    // Edges 11, -4, 25, 5, inside the picture from y = -2.
                    return build(QRect(QPoint(11, -2), QPoint(24, 4)),
                                 [&](double, double, int i, int j) { return pixelAt(p, i, j); });
                }});
    for (const auto& [scale, aspect] : {std::pair(0.6, 1.3), std::pair(1.7, 0.8)}) {
        all.append({"lanczos",
                    "CILanczosScaleTransform",
                    {{"inputImage", in}, {"inputScale", scale}, {"inputAspectRatio", aspect}},
                    [](const QVariantMap& m) {
                        const FilterImage p = imageInput(m);
                        const QRect e = p.extent();
                        // sx includes the aspect ratio and sy does not. Scale 0.6 with aspect 1.3
                        // gives sx 0.78, and after rounding the extent (3, −2, 37, 23) becomes (2,
                        // −1, 29, 14).
                        const double sx = num(m, "inputScale") * num(m, "inputAspectRatio");
                        const double sy = num(m, "inputScale");
                        const auto round = [](double v) { return int(std::floor(v + 0.5)); };
                        const QRect out(round(e.left() * sx), round(e.top() * sy),
                                        round(e.width() * sx), round(e.height() * sy));
                        const auto kernel = [](double t) {
                            // Lanczos with three lobes, sinc(t)·sinc(t/3): 1 at 0 and 0 from |t| =
                            // 3 on.
                            return t == 0             ? 1.0
                                   : std::abs(t) >= 3 ? 0.0
                                                      : std::sin(kPi * t) * std::sin(kPi * t / 3)
                                                            / (kPi * kPi * t * t / 3);
                        };
                        return build(out, [&](double, double, int i, int j) {
                            // Uses ratios taken from the rounded sizes, not sx and sy, so the
                            // output's edges map exactly onto the input's. u and v are source
                            // positions in index space, measured from the extent's top-left.
                            const double fx = double(out.width()) / e.width(),
                                         fy = double(out.height()) / e.height();
                            const double u = (i - out.left() + 0.5) / fx - 0.5,
                                         v = (j - out.top() + 0.5) / fy - 0.5;
                            Px sum;
                            double total = 0;
                            // When shrinking, the kernel is stretched by 1/f and evaluated at
                            // distance × f, so it averages over more source pixels; enlarging
                            // keeps the reach of 3 pixels. Edges repeat, and the weights are
                            // divided by their total so they sum to 1.
                            for (int b = int(std::floor(v - 3 / std::min(1.0, fy)));
                                 b <= int(std::ceil(v + 3 / std::min(1.0, fy))); ++b)
                                for (int a = int(std::floor(u - 3 / std::min(1.0, fx)));
                                     a <= int(std::ceil(u + 3 / std::min(1.0, fx))); ++a) {
                                    const double w = kernel((a - u) * std::min(1.0, fx))
                                                     * kernel((b - v) * std::min(1.0, fy));
                                    const Px q = pixelAt(p, e.left() + a, e.top() + b, true);
                                    for (int c = 0; c < 4; ++c)
                                        sum.v[c] += w * q.v[c];
                                    total += w;
                                }
                            for (int c = 0; c < 4; ++c)
                                sum.v[c] /= total;
                            return sum;
                        });
                    }});
    }
    // The four corners' bounding box runs x −2 to 44 and y −6 to 30. The reference covers (−2, −6)
    // to (43, 29), the pixels that start inside that box.
    const QPointF tl(5, -6), tr(44, 2), br(36, 30), bl(-2, 19);
    all.append({"perspective",
                "CIPerspectiveTransform",
                {{"inputImage", in},
                 {"inputTopLeft", tl},
                 {"inputTopRight", tr},
                 {"inputBottomRight", br},
                 {"inputBottomLeft", bl}},
                [=](const QVariantMap& m) {
                    const FilterImage p = imageInput(m);
                    const QRectF e(p.extent());
                    QTransform t;
                    // t maps the picture's rectangle corners onto the four points, in order. Each
                    // output pixel samples through its inverse, unclamped.
                    QTransform::quadToQuad(
                        QPolygonF({e.topLeft(), e.topRight(), e.bottomRight(), e.bottomLeft()}),
                        QPolygonF({tl, tr, br, bl}), t);
                    const QTransform inverse = t.inverted();
                    return warpReference(
                        p, QRect(QPoint(-2, -6), QPoint(43, 29)), false,
                        [&](QPointF q) -> std::optional<QPointF> { return inverse.map(q); });
                }});

    // Compositing
    const FilterImage other = sampleFilterImage(7, QPoint(-6, 4), QSize(29, 31));
    // Premultiplied source over: a + b(1 − αa). The background is 29 × 31 at (−6, 4), and the
    // output covers the union of the two extents.
    all.append({"source over",
                "CISourceOverCompositing",
                {{"inputImage", in}, {"inputBackgroundImage", img(other)}},
                [=](const QVariantMap& m) {
                    const FilterImage s = imageInput(m);
                    return build(s.extent() | other.extent(), [&](double, double, int i, int j) {
                        const Px a = pixelAt(s, i, j), b = pixelAt(other, i, j);
                        Px out;
                        for (int c = 0; c < 4; ++c)
                            out.v[c] = a.v[c] + b.v[c] * (1 - a.v[3] / 255);
                        return out;
                    });
                }});
    all.append({"source atop",
                "CISourceAtopCompositing",
                {{"inputImage", in}, {"inputBackgroundImage", img(other)}},
                [=](const QVariantMap& m) {
                    const FilterImage s = imageInput(m);
                    // Source atop keeps the background's extent. The source shows only as far as
                    // the background's alpha: a × αb + b(1 − αa).
                    return build(other.extent(), [&](double, double, int i, int j) {
                        const Px a = pixelAt(s, i, j), b = pixelAt(other, i, j);
                        Px out;
                        for (int c = 0; c < 4; ++c)
                            out.v[c] = a.v[c] * b.v[3] / 255 + b.v[c] * (1 - a.v[3] / 255);
                        return out;
                    });
                }});
    // The mask is 21 × 17 at (10, 0), smaller than both pictures.
    const FilterImage mask = sampleFilterImage(9, QPoint(10, 0), QSize(21, 17));
    all.append(
        {"blend with mask",
         "CIBlendWithMask",
         {{"inputImage", in}, {"inputBackgroundImage", img(other)}, {"inputMaskImage", img(mask)}},
         [=](const QVariantMap& m) {
             const FilterImage s = imageInput(m);
             return build(s.extent() | other.extent(), [&](double, double, int i, int j) {
                 const Px a = pixelAt(s, i, j), b = pixelAt(other, i, j), k = pixelAt(mask, i, j);
                 // The weight is the luma of the mask's premultiplied channels in 0-1. Where the
                 // mask is transparent or absent, the background shows alone. The output covers
                 // the image and the background, not the mask.
                 const double w = luma(k.v[0], k.v[1], k.v[2]) / 255;
                 Px out;
                 for (int c = 0; c < 4; ++c)
                     out.v[c] = a.v[c] * w + b.v[c] * (1 - w);
                 return out;
             });
         }});
    return all;
}

std::shared_ptr<ImageFilter> made(const Case& c)
{
    // Null for an unknown name; otherwise every input in the case is set by its key.
    auto filter = ImageFilter::filterWithName(QString::fromLatin1(c.filter));
    if (!filter)
        return nullptr;
    for (auto it = c.inputs.cbegin(); it != c.inputs.cend(); ++it)
        filter->setValue(it.value(), it.key());
    return filter;
}

// The largest channel difference between two pictures over both extents (transparent
// where a picture has no pixels); the first differing place in *where.
int largestDifference(const FilterImage& a, const FilterImage& b, const QRect& over, QString* where)
{
    // Each difference is truncated, so 1.9 counts as 1. *where is rewritten only on a strictly
    // larger difference, so it ends at the first place, in row order, that reaches the largest.
    int largest = 0;
    for (int y = over.top(); y <= over.bottom(); ++y) {
        for (int x = over.left(); x <= over.right(); ++x) {
            const Px p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            for (int c = 0; c < 4; ++c) {
                const int d = int(std::abs(p.v[c] - q.v[c]));
                if (d > largest) {
                    largest = d;
                    *where = QStringLiteral("(%1, %2) channel %3: %4 against %5")
                                 .arg(x)
                                 .arg(y)
                                 .arg(c)
                                 .arg(p.v[c])
                                 .arg(q.v[c]);
                }
            }
        }
    }
    return largest;
}

FilterImage rendered(const FilterImage& image, const QRect& rect)
{
    // Finite pictures pass through untouched; infinite ones are rendered over rect and placed at
    // its top-left.
    return image.isInfinite() ? FilterImage(image.render(rect), rect.topLeft()) : image;
}

} // namespace

TEST(ImageFilterTest, EveryFilterMatchesItsDefinition)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        const auto filter = made(c);
        ASSERT_TRUE(filter) << c.filter;
        // Every filter runs on eight threads here, and the test below compares thread counts. The
        // count is set back to 0 at the end.
        ImageFilter::setMaximumThreadCount(8);
        FilterImage out = filter->outputImage();
        ASSERT_FALSE(out.isNull());
        // A case has a rendered rectangle exactly when its filter's output is infinite.
        EXPECT_EQ(out.isInfinite(), !c.rendered.isNull());
        out = rendered(out, c.rendered);
        // The reference is computed from the same inputs map the filter received.
        const FilterImage expected = c.reference(c.inputs);
        if (c.extentGrows) {
            // The blur reaches at least three deviations beyond the picture.
            const int reach = int(std::ceil(3 * num(c.inputs, "inputRadius")));
            EXPECT_TRUE(out.extent().contains(
                imageInput(c.inputs).extent().adjusted(-reach, -reach, reach, reach)));
        } else {
            EXPECT_EQ(out.extent(), expected.extent());
        }
        QString where;
        // Compared over the union of both extents, so a pixel present in only one picture is
        // compared against transparency in the other.
        const int diff = largestDifference(out, expected, out.extent() | expected.extent(), &where);
        EXPECT_LE(diff, c.tolerance) << qPrintable(where);
    }
    ImageFilter::setMaximumThreadCount(0);
}

TEST(ImageFilterTest, OutputIsTheSameForAnyNumberOfThreads)
{
    // A larger picture, so every kernel really splits into bands.
    const FilterImage large = sampleFilterImage(3, QPoint(-11, -5), QSize(301, 157));
    // Each case is copied so its inputs can be edited. Only inputImage becomes the 301 × 157
    // picture; backgrounds and masks stay as they were. The references are not used here.
    for (Case c : cases()) {
        SCOPED_TRACE(c.label);
        for (auto it = c.inputs.begin(); it != c.inputs.end(); ++it) {
            if (it.key() == QLatin1String("inputImage"))
                it.value() = QVariant::fromValue(large);
        }
        // Infinite outputs are rendered over a larger area: around (−7, −5, 41, 29) becomes (−157,
        // −85, 341, 189). Finite outputs need no rectangle.
        const QRect over = c.rendered.isNull() ? QRect() : c.rendered.adjusted(-150, -80, 150, 80);
        QImage first;
        for (int threads : {1, 2, 8}) {
            ImageFilter::setMaximumThreadCount(threads);
            const FilterImage out = rendered(made(c)->outputImage(), over);
            ASSERT_FALSE(out.isNull());
            // Equality is exact: the one-thread pixels are the standard, and 2 and 8 threads must
            // reproduce them bit for bit.
            if (threads == 1)
                first = out.pixels();
            else
                EXPECT_TRUE(out.pixels() == first) << threads << " threads";
        }
    }
    ImageFilter::setMaximumThreadCount(0);
}

TEST(ImageFilterTest, FiltersAreMadeByNameWithTheirInputsAndDefaults)
{
    const QStringList names = ImageFilter::filterNames();
    // The filters the effect kinds run, and those the program's own drawing uses.
    QStringList expected;
    // Walks kinds 1 to lastEffectKind. Kinds with no filter give an empty name and are skipped, as
    // are names already listed. The fixed list below is appended even where a name is already
    // present, which only repeats a check.
    for (qint64 kind = 1; kind <= lastEffectKind; ++kind) {
        const QString name = effectFilterName(kind);
        if (!name.isEmpty() && !expected.contains(name))
            expected.append(name);
    }
    for (const char* name :
         {"CIColorControls", "CIHueAdjust", "CIUnsharpMask", "CIExposureAdjust",
          "CISourceOverCompositing", "CISourceAtopCompositing", "CIConstantColorGenerator",
          "CICrop", "CILanczosScaleTransform", "CIAffineTransform", "CIAffineClamp"})
        expected.append(QString::fromLatin1(name));
    for (const QString& name : expected) {
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
        const auto filter = ImageFilter::filterWithName(name);
        ASSERT_TRUE(filter) << name.toStdString();
        EXPECT_EQ(filter->name(), name);
    }
    // The full count, which includes filters in neither list.
    EXPECT_EQ(names.size(), 42);
    EXPECT_EQ(ImageFilter::filterWithName(QStringLiteral("CINoSuchFilter")), nullptr);
    EXPECT_EQ(ImageFilter::filterWithName(QString()), nullptr);

    // The blur's default radius is 10. An unknown key is dropped rather than stored, and
    // setDefaults restores the radius but keeps the image.
    const auto blur = ImageFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    // (The region, unset by default, is the part of the blur a chain keeps.)
    EXPECT_EQ(blur->inputKeys(), QStringList({"inputImage", "inputRadius", "inputRegion"}));
    EXPECT_FALSE(blur->valueForKey(QStringLiteral("inputRegion")).isValid());
    EXPECT_EQ(blur->valueForKey(QStringLiteral("inputRadius")).toDouble(), 10.0);
    blur->setValue(QVariant::fromValue(sampleFilterImage()), QStringLiteral("inputImage"));
    blur->setValue(3, QStringLiteral("inputRadius"));
    blur->setValue(5, QStringLiteral("inputNoSuchKey")); // ignored
    EXPECT_FALSE(blur->valueForKey(QStringLiteral("inputNoSuchKey")).isValid());
    EXPECT_EQ(blur->valueForKey(QStringLiteral("inputRadius")).toInt(), 3);
    blur->setDefaults();
    EXPECT_EQ(blur->valueForKey(QStringLiteral("inputRadius")).toDouble(), 10.0);
    EXPECT_FALSE(blur->outputImage().isNull()) << "the image stays through setDefaults";

    // A replaced factory makes every filter until it is put back.
    QStringList asked;
    // While this factory is set, filterWithName asks only it. Passing {} restores the built-in
    // makers, after which this factory is no longer asked, so asked ends with one name.
    ImageFilter::setFactory([&asked](const QString& name) {
        asked.append(name);
        return std::shared_ptr<ImageFilter>();
    });
    EXPECT_EQ(ImageFilter::filterWithName(QStringLiteral("CIGaussianBlur")), nullptr);
    ImageFilter::setFactory({});
    EXPECT_NE(ImageFilter::filterWithName(QStringLiteral("CIGaussianBlur")), nullptr);
    EXPECT_EQ(asked, QStringList({"CIGaussianBlur"}));
}

// Each entry leaves a filter unable to produce a picture: missing, mistyped or null inputs, a NaN
// or text radius, a crop outside the picture, a transform that collapses everything to one point,
// a quad whose corners coincide, a missing mask, a zero tile width or scale, an invalid colour,
// and text given for a point.
TEST(ImageFilterTest, AFailingFilterGivesTheNullImage)
{
    const QVariant picture = QVariant::fromValue(sampleFilterImage());
    const struct
    {
        const char* filter;
        QVariantMap inputs;
    } failing[] = {
        {"CIColorInvert", {}},                                            // no image
        {"CIColorInvert", {{"inputImage", QStringLiteral("a picture")}}}, // not an image
        {"CIColorInvert", {{"inputImage", QVariant::fromValue(FilterImage())}}},
        {"CIGaussianBlur", {{"inputImage", picture}, {"inputRadius", std::nan("")}}},
        {"CIGaussianBlur", {{"inputImage", picture}, {"inputRadius", QStringLiteral("wide")}}},
        {"CICrop",
         {{"inputImage", picture}, {"inputRectangle", QRectF(500, 500, 10, 10)}}}, // empty extent
        {"CIAffineTransform",
         {{"inputImage", picture}, {"inputTransform", QTransform(0, 0, 0, 0, 1, 1)}}},
        {"CIPerspectiveTransform",
         {{"inputImage", picture},
          {"inputTopLeft", QPointF(1, 1)},
          {"inputTopRight", QPointF(1, 1)},
          {"inputBottomRight", QPointF(1, 1)},
          {"inputBottomLeft", QPointF(1, 1)}}},
        {"CIBlendWithMask", {{"inputImage", picture}}}, // no mask
        {"CIOpTile", {{"inputImage", picture}, {"inputWidth", 0.0}}},
        {"CILanczosScaleTransform", {{"inputImage", picture}, {"inputScale", 0.0}}},
        {"CIConstantColorGenerator", {{"inputColor", QColor()}}},
        {"CICircularWrap", {{"inputImage", picture}, {"inputCenter", QStringLiteral("middle")}}},
    };
    for (const auto& c : failing) {
        // These names all exist, so the filter is not checked for null here.
        auto filter = ImageFilter::filterWithName(QString::fromLatin1(c.filter));
        for (auto it = c.inputs.cbegin(); it != c.inputs.cend(); ++it)
            filter->setValue(it.value(), it.key());
        EXPECT_TRUE(filter->outputImage().isNull())
            << c.filter << " " << qPrintable(c.inputs.keys().join(' '));
    }
}

TEST(ImageFilterTest, InfinitePicturesAreRenderedOnlyWhereACropOrCompositeAsks)
{
    // A generator that records what it is asked for.
    QList<QRect> asked;
    // An opaque white plane that records every rectangle it is asked to render.
    const FilterImage plane = FilterImage::infinite([&asked](const QRect& rect) {
        asked.append(rect);
        QImage pixels(rect.size(), QImage::Format_ARGB32_Premultiplied);
        pixels.fill(qRgba(255, 255, 255, 255));
        return pixels;
    });
    const auto apply = [](const char* name, const FilterImage& input, QVariantMap inputs) {
        auto filter = ImageFilter::filterWithName(QString::fromLatin1(name));
        filter->setValue(QVariant::fromValue(input), QStringLiteral("inputImage"));
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
            filter->setValue(it.value(), it.key());
        return filter->outputImage();
    };
    // Each step wraps the previous one without rendering: invert, blur by 2, then move by (100,
    // 50).
    const FilterImage inverted = apply("CIColorInvert", plane, {});
    const FilterImage blurred = apply("CIGaussianBlur", inverted, {{"inputRadius", 2.0}});
    const FilterImage moved = apply("CIAffineTransform", blurred,
                                    {{"inputTransform", QTransform::fromTranslate(100, 50)}});
    EXPECT_TRUE(moved.isInfinite());
    EXPECT_TRUE(asked.isEmpty()) << "nothing is rendered before a crop";
    // The crop at (0, 0, 9, 7) reaches back through the move to (−100, −50, 9, 7) on the plane.
    // That rectangle may grow only by the blur's reach, at most 8 on each side.
    const FilterImage cut = apply("CICrop", moved, {{"inputRectangle", QRectF(0, 0, 9, 7)}});
    ASSERT_FALSE(cut.isInfinite());
    EXPECT_EQ(cut.extent(), QRect(0, 0, 9, 7));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QRect(-100, -50, 9, 7)));
    EXPECT_LE(asked.first().width(), 9 + 2 * 8) << "only the blur's reach around the crop";
    // Inverted white is opaque black, and blurring a uniform plane leaves it uniform.
    EXPECT_EQ(cut.pixels().pixel(4, 3), qRgba(0, 0, 0, 255));

    // Laid over a finite picture an infinite one stays infinite; under one, too.
    const FilterImage picture = sampleFilterImage();
    auto over = ImageFilter::filterWithName(QStringLiteral("CISourceOverCompositing"));
    over->setValue(QVariant::fromValue(picture), QStringLiteral("inputImage"));
    over->setValue(QVariant::fromValue(plane), QStringLiteral("inputBackgroundImage"));
    const FilterImage composite = over->outputImage();
    EXPECT_TRUE(composite.isInfinite());
    // (0, 0) lies left of the picture's extent, which starts at x = 3, so the white background
    // shows there.
    const QImage around = composite.render(QRect(0, 0, 4, 4));
    EXPECT_EQ(around.pixel(0, 0), qRgba(255, 255, 255, 255))
        << "the background outside the picture";
}

TEST(ImageFilterTest, FiltersGiveTheSamePixelsInMemoryAnEarlierPictureFilled)
{
    // While buffers are reused, a filter's large picture or samples may be memory that an
    // earlier picture filled: every pixel must still be the filter's own. Each step, on
    // pictures large enough for its pictures and samples to be made in such memory, alone,
    // then again right after noisy pictures of every size it takes were dropped.
    const auto made = [](quint32 seed, const QPoint& origin, const QSize& size) {
        // Random premultiplied pixels: the first 40 columns are transparent, the rest have alpha
        // of at least 128 (the | 0x80), and colours are scaled by alpha so they never exceed it.
        QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(seed);
        for (int y = 0; y < pixels.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            random.fillRange(reinterpret_cast<quint32*>(line), pixels.width());
            for (int x = 0; x < pixels.width(); ++x) {
                const int a = x < 40 ? 0 : qAlpha(line[x]) | 0x80;
                line[x] = qRgba(qRed(line[x]) * a / 255, qGreen(line[x]) * a / 255,
                                qBlue(line[x]) * a / 255, a);
            }
        }
        return FilterImage(pixels, origin);
    };
    // 1450 × 1450 × 4 bytes is 8,410,000, just over 8 MiB (8,388,608).
    const QSize size(1450, 1450); // past 8 MiB
    const QVariant image = QVariant::fromValue(made(5, QPoint(-3, 2), size));
    const QVariant background = QVariant::fromValue(made(6, QPoint(40, -30), size));
    const QList<std::pair<const char*, QVariantMap>> steps = {
        {"CIGaussianBlur", {{"inputImage", image}, {"inputRadius", 6.0}}},
        {"CISourceOverCompositing", {{"inputImage", image}, {"inputBackgroundImage", background}}},
        {"CIBlendWithMask",
         {{"inputImage", image},
          {"inputBackgroundImage", background},
          {"inputMaskImage", background}}},
        {"CILanczosScaleTransform", {{"inputImage", image}, {"inputScale", 0.5}}},
        {"CICrop", {{"inputImage", image}, {"inputRectangle", QRectF(-50, -40, 1400, 1500)}}},
    };
    const auto apply = [](const char* name, const QVariantMap& inputs) {
        auto filter = ImageFilter::filterWithName(QString::fromLatin1(name));
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
            filter->setValue(it.value(), it.key());
        return filter->outputImage();
    };
    // Pictures that leave memory of 16, 32 and 64 MiB full of grey.
    QList<QVariant> greys;
    for (const int rows : {1450, 2900, 5800}) {
        // Filled with grey, so stale memory that leaks into an output shows up as a difference.
        QImage grey(1450, rows, QImage::Format_ARGB32_Premultiplied);
        grey.fill(qRgba(90, 90, 90, 200));
        greys.append(QVariant::fromValue(FilterImage(grey)));
    }
    for (const auto& [name, inputs] : steps) {
        SCOPED_TRACE(name);
        const FilterImage alone = apply(name, inputs);
        ASSERT_FALSE(alone.isNull());
        // Held from here to the end of the iteration, covering the grey inversions and the second
        // run.
        const ImageFilter::BufferReuse reuse;
        // Each inversion's output is dropped at once, leaving buffers of those sizes behind before
        // the step runs again.
        for (const QVariant& grey : std::as_const(greys))
            apply("CIColorInvert", {{"inputImage", grey}});
        const FilterImage again = apply(name, inputs);
        EXPECT_EQ(again.extent(), alone.extent());
        // Exact equality, so any pixel taken from the grey memory would show up as a difference.
        EXPECT_TRUE(again.pixels() == alone.pixels());
    }
}

TEST(ImageFilterTest, ALargeBufferKeptAWhileWaitsForAStepOfItsSize)
{
    // A chain's steps in miniature, as a photo with two blurs drops and asks for its
    // buffers: the first blur's samples dropped, a scratch buffer dropped, a picture of half
    // their size asked for while none of its own size is kept, then the second blur's
    // samples. The picture takes fresh memory, and the second blur the first one's; a larger
    // buffer dropped last is lent to a smaller picture.
    using platform::kernels::allocateLarge;
    using platform::kernels::freeLarge;
    constexpr std::size_t MiB = std::size_t(1) << 20;
    // Held for the whole sequence of allocations below.
    const ImageFilter::BufferReuse reuse;
    void* samples = allocateLarge(100 * MiB);
    void* blurred = allocateLarge(50 * MiB);
    freeLarge(samples);
    freeLarge(allocateLarge(20 * MiB));
    // Asks for 55 MiB while only the 100 MiB samples buffer is kept; it is expected to get fresh
    // memory, not that buffer.
    void* blended = allocateLarge(55 * MiB);
    EXPECT_NE(blended, samples);
    freeLarge(blurred);
    // Once the 50 MiB buffer is dropped, the 120 MiB request is expected to receive the first
    // samples buffer again.
    void* samplesAgain = allocateLarge(120 * MiB);
    EXPECT_EQ(samplesAgain, samples) << "the second blur cleared fresh pages";
    // A 60 MiB request is expected to reuse the 50 MiB buffer dropped earlier.
    void* over = allocateLarge(60 * MiB);
    EXPECT_EQ(over, blurred);
    freeLarge(samplesAgain);
    // With the larger buffer dropped last, the next 60 MiB request is expected to receive it.
    void* lent = allocateLarge(60 * MiB);
    EXPECT_EQ(lent, samples);
    // Everything still held is freed so the test leaves nothing behind.
    for (void* buffer : {blended, over, lent})
        freeLarge(buffer);
}

TEST(ImageFilterTest, GreyPicturesScaleExactlyAsColouredOnesDo)
{
    // A grey picture (a mask) is scaled on fewer channels: the pixels must be the very ones
    // the four channels give. The same grey picture with one coloured corner pixel takes
    // the four channels; away from that pixel's reach the two must agree exactly.
    QRandomGenerator random{7};
    QImage grey(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            // Rows with y % 5 == 2 have random alpha, and v never exceeds alpha, so every pixel is
            // a valid premultiplied grey.
            const int alpha = y % 5 == 2 ? int(random.bounded(256)) : 255;
            const int v = int(random.bounded(alpha + 1));
            grey.setPixel(x, y, qRgba(v, v, v, alpha));
        }
    }
    QImage tinted = grey.copy();
    // This corner pixel is the only difference between the two pictures.
    tinted.setPixel(0, 0, qRgba(200, 10, 90, 255));
    for (const double scale : {1.7, 0.45}) {
        SCOPED_TRACE(scale);
        const auto scaled = [scale](const QImage& picture) {
            auto filter = ImageFilter::filterWithName(QStringLiteral("CILanczosScaleTransform"));
            filter->setValue(QVariant::fromValue(FilterImage(picture)),
                             QStringLiteral("inputImage"));
            filter->setValue(scale, QStringLiteral("inputScale"));
            return filter->outputImage();
        };
        const FilterImage fromGrey = scaled(grey);
        const FilterImage fromTinted = scaled(tinted);
        ASSERT_FALSE(fromGrey.isNull());
        ASSERT_EQ(fromGrey.extent(), fromTinted.extent());
        // Lanczos reaches 3 source pixels each side (3 / scale when shrinking): the result's
        // pixels from `clear` on take nothing from the coloured one.
        const int clear = int(std::ceil((3.0 / std::min(1.0, scale) + 2.0) * scale)) + 1;
        int compared = 0;
        for (int y = clear; y < fromGrey.extent().height(); ++y) {
            for (int x = clear; x < fromGrey.extent().width(); ++x) {
                const QRgb a = fromGrey.pixels().pixel(x, y);
                // The two results must agree exactly, and the grey picture's result must be pure
                // grey.
                ASSERT_EQ(a, fromTinted.pixels().pixel(x, y)) << x << ", " << y;
                ASSERT_TRUE(qRed(a) == qGreen(a) && qRed(a) == qBlue(a)) << x << ", " << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, 50);
        // The coloured pixel must reach the output's corner, so the two runs did differ there.
        EXPECT_NE(fromGrey.pixels().pixel(0, 0), fromTinted.pixels().pixel(0, 0));
    }
}

TEST(ImageFilterTest, AMaskPictureLandsOnItsRectangle)
{
    // The mask-effect road for a drawn figure: a white figure blurred, stretched onto a
    // rectangle, moved there, laid over black, inverted and cut to the picture.
    QImage white(6, 4, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    FilterImage mask(white);
    const auto step = [](const char* name, const FilterImage& input, QVariantMap inputs) {
        auto filter = ImageFilter::filterWithName(QString::fromLatin1(name));
        if (!input.isNull())
            filter->setValue(QVariant::fromValue(input), QStringLiteral("inputImage"));
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
            filter->setValue(it.value(), it.key());
        return filter->outputImage();
    };
    // A white 6 × 4 figure is blurred slightly, enlarged 5 times to about 30 × 20, and moved by
    // (10, 10).
    mask = step("CIGaussianBlur", mask, {{"inputRadius", 0.5}});
    mask = step("CILanczosScaleTransform", mask, {{"inputScale", 5.0}, {"inputAspectRatio", 1.0}});
    mask = step("CIAffineTransform", mask, {{"inputTransform", QTransform::fromTranslate(10, 10)}});
    // Black everywhere and infinite; laying the figure over it makes the result infinite too.
    const FilterImage black =
        step("CIConstantColorGenerator", {}, {{"inputColor", QColor(Qt::black)}});
    mask = step("CISourceOverCompositing", mask,
                {{"inputBackgroundImage", QVariant::fromValue(black)}});
    EXPECT_TRUE(mask.isInfinite());
    // Inverting turns the black surroundings white and the white figure black; the crop then
    // bounds the result to 60 × 40.
    mask = step("CIColorInvert", mask, {});
    mask = step("CICrop", mask, {{"inputRectangle", QRectF(0, 0, 60, 40)}});
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(mask.extent(), QRect(0, 0, 60, 40));
    // White (after the inversion) around the figure, black in its middle, soft between.
    EXPECT_EQ(mask.pixels().pixel(2, 2), qRgba(255, 255, 255, 255));
    EXPECT_EQ(mask.pixels().pixel(55, 35), qRgba(255, 255, 255, 255));
    EXPECT_LT(qRed(mask.pixels().pixel(25, 20)), 10);
    const int edge = qRed(mask.pixels().pixel(10, 20));
    EXPECT_GT(edge, 40);
    EXPECT_LT(edge, 215);
}

TEST(ImageFilterTest, AHandedOverPictureIsWrittenOverOnlyWhenTheFilterAloneHoldsIt)
{
    // A step of a chain hands its picture over. A filter that makes each pixel from the same
    // pixel writes its output over the picture when nothing else holds it, and gives what it
    // gives a picture set as usual; a picture held elsewhere (a document's bitmap) is never
    // written; a filter that fails keeps the picture it was handed.
    const FilterImage inner = sampleFilterImage(7, QPoint(5, 0), QSize(30, 20));
    // The second picture for the two-input filters. The test holds it throughout, so it is never
    // written.
    const QVariant innerValue = QVariant::fromValue(inner);
    struct Case
    {
        const char* name;
        QString handedOver;
        QVariantMap inputs; // besides the picture handed over
        bool writtenOver;
    };
    const QString image = QStringLiteral("inputImage");
    const QString background = QStringLiteral("inputBackgroundImage");
    const QList<Case> cases = {
        {"CIColorControls", image, {{"inputBrightness", 0.1}, {"inputContrast", 1.3}}, true},
        {"CIColorControls", image, {{"inputSaturation", 0.4}}, true},
        {"CIColorInvert", image, {}, true},
        {"CIHueAdjust", image, {{"inputAngle", 1.0}}, true},
        {"CIExposureAdjust", image, {}, true},
        {"CISourceOverCompositing", image, {{"inputBackgroundImage", innerValue}}, true},
        {"CISourceOverCompositing", background, {{"inputImage", innerValue}}, true},
        {"CIBlendWithMask", image, {{"inputMaskImage", innerValue}}, true},
        {"CIBlendWithMask",
         background,
         {{"inputImage", innerValue}, {"inputMaskImage", innerValue}},
         true},
        // Other extents or other pixels read: never written over.
        {"CIGaussianBlur", image, {{"inputRadius", 2.0}}, false},
        {"CIPixellate", image, {}, false},
    };
    const auto filterFor = [](const Case& c) {
        auto filter = ImageFilter::filterWithName(QString::fromLatin1(c.name));
        for (auto it = c.inputs.cbegin(); it != c.inputs.cend(); ++it)
            filter->setValue(it.value(), it.key());
        return filter;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.handedOver.toStdString());
        const FilterImage picture = sampleFilterImage(3, QPoint(2, -1), QSize(40, 24));
        // A separate copy of the pixels, kept to check afterwards that the test's picture did not
        // change.
        const QImage before = picture.pixels().copy();
        auto set = filterFor(c);
        set->setValue(QVariant::fromValue(picture), c.handedOver);
        // The expected output: the same filter and inputs, with the picture set the ordinary way.
        const FilterImage expected = set->outputImage();
        ASSERT_FALSE(expected.isNull());

        // Held by the test as well: read, never written.
        auto held = filterFor(c);
        held->handOver(picture, c.handedOver);
        const FilterImage fromHeld = held->outputImage();
        ASSERT_FALSE(fromHeld.isNull());
        EXPECT_EQ(fromHeld.extent(), expected.extent());
        EXPECT_TRUE(fromHeld.pixels() == expected.pixels());
        EXPECT_TRUE(picture.pixels() == before) << "a picture held elsewhere was written";
        // The test still holds the picture, so the output must be a new buffer.
        EXPECT_NE(fromHeld.pixels().constBits(), picture.pixels().constBits());

        // Held by the filter alone.
        auto alone = filterFor(c);
        const uchar* bits = nullptr;
        {
            // A deep copy that only this block holds. Its bits are recorded before it is handed
            // over, and once the block ends the filter is its only holder.
            const FilterImage own(before.copy(), picture.origin());
            bits = own.pixels().constBits();
            alone->handOver(own, c.handedOver);
        }
        const FilterImage fromOwn = alone->outputImage();
        ASSERT_FALSE(fromOwn.isNull());
        EXPECT_EQ(fromOwn.extent(), expected.extent());
        EXPECT_TRUE(fromOwn.pixels() == expected.pixels());
        // Filters that make each pixel from the same pixel are expected to write into the handed
        // buffer; the others must use a different buffer.
        EXPECT_EQ(fromOwn.pixels().constBits() == bits, c.writtenOver);
        // After writing over the picture, the filter no longer holds it as an input.
        EXPECT_EQ(alone->valueForKey(c.handedOver).isValid(), !c.writtenOver);
    }

    // A filter that fails still holds what it was handed, unwritten.
    auto failing = ImageFilter::filterWithName(QStringLiteral("CIColorControls"));
    // A NaN brightness makes this filter fail, yet the picture handed to it must come back
    // unchanged.
    failing->setValue(std::nan(""), QStringLiteral("inputBrightness"));
    const QImage pixels = sampleFilterImage(4).pixels().copy();
    failing->handOver(FilterImage(pixels.copy()), image);
    EXPECT_TRUE(failing->outputImage().isNull());
    EXPECT_TRUE(failing->valueForKey(image).value<FilterImage>().pixels() == pixels);
}

TEST(ImageFilterTest, SumsBecomePixelsAsEachFilterRoundsThem)
{
    // A scaled picture's sums become pixels many at a time: each channel as clampByte()
    // rounds one (at the halves and a hair either side of them, below 0 and past 255, for NaN
    // and the infinities), colours at most alpha, four channels or grey and alpha a pixel, in
    // runs of every length.
    std::vector<float> values;
    // Every whole value from −3 to 258, with its half below, its half above and its quarter above.
    // Each of these is also nudged one float step either way, to probe the rounding boundaries.
    for (int k = -3; k <= 258; ++k) {
        for (const float v : {float(k), k - 0.5f, k + 0.5f, k + 0.25f}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, -1e9f));
            values.push_back(std::nextafter(v, 1e9f));
        }
    }
    // Special values: NaN, the infinities, huge and tiny magnitudes, negative zero, a float just
    // below 0.5, floats around 254.5, and ±2^31 at the edge of int's range.
    for (const float v :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 1e-30f, -0.0f, 0.49999997f,
          254.49998f, 254.50002f, 2147483648.0f, -2147483648.0f})
        values.push_back(v);
    // Every value in every channel's place.
    for (int shift = 0; shift < 4; ++shift)
        values.insert(values.end(), values.begin() + shift, values.begin() + 4 * 260 + shift);
    for (const int channels : {2, 4}) {
        for (int count = 0; count <= 19; ++count) {
            const std::size_t samples = std::size_t(count) * std::size_t(channels);
            // Runs start every samples + 3 values, which shifts the alignment between runs; a
            // count of 0 still moves forward by 3.
            for (std::size_t first = 0; first + samples <= values.size(); first += samples + 3) {
                // One extra entry holds 7 as a sentinel, so the call must write exactly count
                // pixels.
                std::vector<QRgb> pixels(std::size_t(count) + 1, 7);
                platform::kernels::pixelsFromSums(values.data() + first, channels, pixels.data(),
                                                  count);
                for (int x = 0; x < count; ++x) {
                    const float* s = values.data() + first + std::size_t(x * channels);
                    // Each pixel must equal the single-pixel conversion. With two channels, the
                    // first value is the grey used for all three colours and the second is alpha.
                    const QRgb expected =
                        channels == 4
                            ? platform::kernels::premultipliedPixel(s[0], s[1], s[2], s[3])
                            : platform::kernels::premultipliedPixel(s[0], s[0], s[0], s[1]);
                    ASSERT_EQ(pixels[std::size_t(x)], expected)
                        << channels << " channels: " << s[0] << ", " << s[1];
                }
                ASSERT_EQ(pixels[std::size_t(count)], 7u) << "written past the end";
            }
        }
    }
}
