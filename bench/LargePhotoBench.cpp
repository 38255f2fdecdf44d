// Reading a camera's photo of 100 megapixels (12,000 × 8,400, busy enough to compress as a
// photo does): as it is held (a half of its width and height), and for a 6 × 4 inch place
// at 150 dpi (900 × 600 pixels needed), as placing it on a label and drawing it does. Goals
// in targets.txt.

#include "platform/drawing/Image.h"

#include <benchmark/benchmark.h>

#include "support/NoisyPhoto.h"

using platform::Image;

namespace {

// The photo's bytes, made once per run: soft gradients with noise, at quality 85.
const QByteArray& photo()
{
    static const QByteArray bytes = noisyPhotoJpeg(QSize(12000, 8400));
    return bytes;
}

void BM_ReadAsHeld(benchmark::State& state)
{
    const QByteArray& data = photo();
    for (auto _ : state) {
        const platform::ImagePtr image = Image::fromData(data);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ReadAsHeld)->Unit(benchmark::kMillisecond);

void BM_ReadForAPlace(benchmark::State& state)
{
    const QByteArray& data = photo();
    for (auto _ : state) {
        const platform::ImagePtr image = Image::fromData(data, nullptr, QSize(900, 600));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ReadForAPlace)->Unit(benchmark::kMillisecond);

} // namespace
