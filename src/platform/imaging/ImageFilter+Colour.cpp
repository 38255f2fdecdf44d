// Colour filters: each a function of one pixel's unpremultiplied colour.

#include "platform/imaging/FilterKernels.h"
#include "platform/imaging/FilterRegistry.h"

#include <QColor>

#include <array>
#include <cmath>

namespace platform::filters {

using kernels::mapColours;

namespace {

// The input of a colour filter whose inputs were all read without failing: its output is
// made over its pixels when they were handed over to the filter and are the kernel's alone.
kernels::WriteOver ownPixelsOf(const ImageFilter& f, FilterImage& input)
{
    return kernels::writeOver(f, kInputImage, input);
}

FilterImage colorInvert(const ImageFilter& f)
{
    FilterImage input = f.image(kInputImage);
    if (f.failed())
        return {};
    // Taken after the failure test, as in every filter below, and handed on to mapPixels.
    kernels::WriteOver over = ownPixelsOf(f, input);
    return kernels::mapPixels(
        input,
        [](QRgb p) -> QRgb {
            // 1 - u premultiplied is alpha - P: exact in bytes.
            const int a = qAlpha(p);
            // For example, an alpha of 200 and a red of 50 give a red of 150.
            return qRgba(a - qRed(p), a - qGreen(p), a - qBlue(p), a);
        },
        std::move(over));
}

// A function of each channel alone, looked up for the 256 values of opaque pixels (most
// of a photo) and computed for the others.
template <typename ChannelFunction>
FilterImage mapChannels(const FilterImage& input, ChannelFunction g, kernels::WriteOver over)
{
    // For opaque pixels, premultiplied and plain bytes are equal, so v / 255 is the colour; the
    // result is clamped to [0, 1] before being scaled to a byte.
    std::array<quint8, 256> opaque{};
    for (int v = 0; v < 256; ++v)
        opaque[std::size_t(v)] =
            quint8(kernels::clampByte(std::clamp(g(v / 255.0), 0.0, 1.0) * 255.0));
    return kernels::mapPixels(
        input,
        [g, opaque](QRgb p) -> QRgb {
            const int a = qAlpha(p);
            if (a == 255)
                return qRgba(opaque[std::size_t(qRed(p))], opaque[std::size_t(qGreen(p))],
                             opaque[std::size_t(qBlue(p))], 255);
            if (a == 0)
                return 0;
            // Pixels that are not opaque are unpremultiplied by dividing by alpha, and g is
            // applied to the exact value.
            const double u[3] = {g(double(qRed(p)) / a), g(double(qGreen(p)) / a),
                                 g(double(qBlue(p)) / a)};
            return kernels::premultipliedFromUnit(u, a);
        },
        std::move(over));
}

FilterImage colorControls(const ImageFilter& f)
{
    FilterImage input = f.image(kInputImage);
    const double saturation = f.number(QStringLiteral("inputSaturation"));
    const double brightness = f.number(QStringLiteral("inputBrightness"));
    const double contrast = f.number(QStringLiteral("inputContrast"));
    if (f.failed())
        return {};
    kernels::WriteOver over = ownPixelsOf(f, input);
    // Without a saturation change each channel stands alone.
    if (saturation == 1.0)
        return mapChannels(
            input, [=](double u) { return ((u + brightness) - 0.5) * contrast + 0.5; },
            std::move(over));
    return mapColours(
        input,
        [=](double u[3]) {
            const double l = kernels::luminance(u[0], u[1], u[2]);
            for (int i = 0; i < 3; ++i)
                u[i] = ((l + (u[i] - l) * saturation + brightness) - 0.5) * contrast + 0.5;
        },
        std::move(over));
}

FilterImage hueAdjust(const ImageFilter& f)
{
    FilterImage input = f.image(kInputImage);
    const double angle = f.number(kInputAngle);
    if (f.failed())
        return {};
    kernels::WriteOver over = ownPixelsOf(f, input);
    // Rodrigues' rotation about k = (1, 1, 1) / sqrt 3 as a matrix.
    const double c = std::cos(angle);
    const double s = std::sin(angle) / std::sqrt(3.0);
    const double t = (1.0 - c) / 3.0;
    // Each row adds up to c + 3t = 1, so greys (r = g = b) stay unchanged; an angle of 0 gives the
    // identity.
    const double m[3][3] = {{c + t, t - s, t + s}, {t + s, c + t, t - s}, {t - s, t + s, c + t}};
    return mapColours(
        input,
        [m](double u[3]) {
            const double r = u[0], g = u[1], b = u[2];
            for (int i = 0; i < 3; ++i)
                u[i] = m[i][0] * r + m[i][1] * g + m[i][2] * b;
        },
        std::move(over));
}

double linearFromSRGB(double u)
{
    // The sRGB transfer curve: a linear part near black and a power of 2.4 above it.
    return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
}

double sRGBFromLinear(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

FilterImage exposureAdjust(const ImageFilter& f)
{
    FilterImage input = f.image(kInputImage);
    const double ev = f.number(QStringLiteral("inputEV"));
    if (f.failed())
        return {};
    kernels::WriteOver over = ownPixelsOf(f, input);
    // Each step of ev doubles the linear light: an ev of 0.5 scales it by about 1.414, and the
    // result is capped at 1.
    const double factor = std::exp2(ev);
    return mapChannels(
        input,
        [factor](double u) { return sRGBFromLinear(std::min(1.0, linearFromSRGB(u) * factor)); },
        std::move(over));
}

FilterImage sepiaTone(const ImageFilter& f)
{
    FilterImage input = f.image(kInputImage);
    const double intensity = f.number(kInputIntensity);
    if (f.failed())
        return {};
    kernels::WriteOver over = ownPixelsOf(f, input);
    return mapColours(
        input,
        [intensity](double u[3]) {
            const double r = u[0], g = u[1], b = u[2];
            const double s[3] = {0.393 * r + 0.769 * g + 0.189 * b,
                                 0.349 * r + 0.686 * g + 0.168 * b,
                                 0.272 * r + 0.534 * g + 0.131 * b};
            for (int i = 0; i < 3; ++i)
                u[i] += (s[i] - u[i]) * intensity;
        },
        std::move(over));
}

FilterImage colorPosterize(const ImageFilter& f)
{
    FilterImage input = f.image(kInputImage);
    const double levels = f.number(QStringLiteral("inputLevels"));
    if (f.failed())
        return {};
    kernels::WriteOver over = ownPixelsOf(f, input);
    // Fewer than 2 levels counts as 2. With 6 levels, n is 5, so u = 0.47 becomes floor(2.85) / 5
    // = 0.4.
    const double n = std::max(levels, 2.0) - 1.0;
    return mapChannels(
        input, [n](double u) { return std::floor(u * n + 0.5) / n; }, std::move(over));
}

FilterImage whitePointAdjust(const ImageFilter& f)
{
    FilterImage input = f.image(kInputImage);
    const QColor color = f.color(QStringLiteral("inputColor")).toRgb();
    if (f.failed())
        return {};
    kernels::WriteOver over = ownPixelsOf(f, input);
    // Each channel is scaled by the white colour's matching channel; the default colour keeps red
    // and reduces blue to 0.8.
    const double white[3] = {color.redF(), color.greenF(), color.blueF()};
    return mapColours(
        input,
        [white](double u[3]) {
            for (int i = 0; i < 3; ++i)
                u[i] *= white[i];
        },
        std::move(over));
}

} // namespace

void addColourFilters(Definitions& definitions)
{
    const ImageFilter::Input image{kInputImage, {}};
    definitions += {
        {QStringLiteral("CIColorInvert"), {image}, colorInvert},
        {QStringLiteral("CIColorControls"),
         {image,
          {QStringLiteral("inputSaturation"), 1.0},
          {QStringLiteral("inputBrightness"), 0.0},
          {QStringLiteral("inputContrast"), 1.0}},
         colorControls},
        {QStringLiteral("CIHueAdjust"), {image, {kInputAngle, 0.0}}, hueAdjust},
        {QStringLiteral("CIExposureAdjust"),
         {image, {QStringLiteral("inputEV"), 0.5}},
         exposureAdjust},
        {QStringLiteral("CISepiaTone"), {image, {kInputIntensity, 1.0}}, sepiaTone},
        {QStringLiteral("CIColorPosterize"),
         {image, {QStringLiteral("inputLevels"), 6.0}},
         colorPosterize},
        {QStringLiteral("CIWhitePointAdjust"),
         {image, {QStringLiteral("inputColor"), QColor::fromRgbF(1.0f, 0.92f, 0.8f)}},
         whitePointAdjust},
    };
}

} // namespace platform::filters
