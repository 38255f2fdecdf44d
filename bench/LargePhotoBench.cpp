// Reading a camera's photo of 100 megapixels (12,000 × 8,400, busy enough to compress as a
// photo does): as it is held (a half of its width and height), and for a 6 × 4 inch place
// at 150 dpi (900 × 600 pixels needed), as placing it on a label and drawing it does. Goals
// in targets.txt.

#include "platform/drawing/Image.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

using platform::Image;

namespace {

// The photo's bytes, made once per run: soft gradients with noise, at quality 85.
const QByteArray& photo()
{
    static const QByteArray bytes = [] {
        QImage pixels(12000, 8400, QImage::Format_RGB32);
        QPainter painter(&pixels);
        QLinearGradient sky(0, 0, 12000, 8400);
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(1, QColor(230, 190, 120));
        painter.fillRect(pixels.rect(), sky);
        painter.end();
        QRandomGenerator random(7);
        for (int y = 0; y < pixels.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const int noise = int(random.bounded(24)) - 12;
                const QRgb p = row[x];
                row[x] =
                    qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                         std::clamp(qBlue(p) + noise, 0, 255));
            }
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(pixels);
        return out;
    }();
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
