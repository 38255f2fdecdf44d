// Speed of barcodes printed: a Letter sheet of 30 Code 128 barcodes (3 x 10), each of a
// text of its own as a merge's records give them, encoded and printed to a one-page PDF.
// Its pair, the _Baseline, does the same the way barcodes were drawn before: each
// barcode's picture written out as SVG text, read back by Qt's SVG reader and drawn by its
// renderer. Every iteration takes texts no earlier one had, so both encode every barcode
// (a sheet of repeated texts only costs less). Goal: bench/targets.txt.

#include "platform/drawing/Barcode.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using platform::Barcode;
using platform::GraphicsContext;
using platform::Image;

namespace {

// A page of 30 barcodes of new texts, its picture for each given by `picture`.
template <typename PictureOf>
void printSheet(qint64 sheet, PictureOf picture)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    GraphicsContext context(&painter);
    GraphicsContext::Scope scope(context);
    for (int cell = 0; cell < 30; ++cell) {
        const auto barcode = Barcode::barcodeWithBarcodeID(
            Barcode::Symbology::Code128, QStringLiteral("R%1-%2").arg(sheet).arg(cell));
        const platform::ImagePtr drawn = picture(*barcode);
        if (!drawn)
            continue;
        const QPointF origin(13.5 + (cell % 3) * 198, 36 + (cell / 3) * 72);
        drawn->drawInRect(QRectF(origin + QPointF(10, 10), drawn->size()));
    }
    painter.end();
    benchmark::DoNotOptimize(pdf.size());
}

void BM_PrintBarcodeSheet(benchmark::State& state)
{
    static qint64 sheet = 0;
    for (auto _ : state)
        printSheet(++sheet, [](const Barcode& barcode) { return barcode.barcodeImage(); });
}

void BM_PrintBarcodeSheet_Baseline(benchmark::State& state)
{
    static qint64 sheet = 1'000'000'000;
    for (auto _ : state)
        printSheet(++sheet,
                   [](const Barcode& barcode) { return Image::withSVGData(barcode.svgData()); });
}

} // namespace

BENCHMARK(BM_PrintBarcodeSheet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintBarcodeSheet_Baseline)->Unit(benchmark::kMicrosecond);
