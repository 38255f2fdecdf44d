// Speed of barcodes printed: a Letter sheet of 30 Code 128 barcodes (3 x 10), each of a
// text of its own as a merge's records give them, encoded and printed to a one-page PDF by
// a print job, as a merge's sheets are. Its pair, the _Baseline, does the same the way
// barcodes were drawn before: each barcode's picture written out as SVG text, read back by
// Qt's SVG reader and drawn by its renderer. Every iteration takes texts no earlier one
// had, so both encode every barcode (a sheet of repeated texts only costs less). Goal:
// bench/targets.txt.

#include "platform/drawing/Barcode.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintOperation.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

using platform::Barcode;
using platform::Image;

namespace {

// A page of 30 barcodes of new texts, its picture for each given by `picture`.
template <typename PictureOf>
class BarcodeSheetView : public platform::PrintableView
{
public:
    BarcodeSheetView(qint64 sheet, PictureOf picture) : _sheet(sheet), _picture(picture) {}

    bool knowsPageRange(const QString&, qint64* first, qint64* count) override
    {
        *first = 1;
        *count = 1;
        return true;
    }
    QRectF rectForPage(qint64) override { return QRectF(0, 0, 612, 792); }
    void drawPage(const QRectF&) override
    {
        for (int cell = 0; cell < 30; ++cell) {
            const auto barcode = Barcode::barcodeWithBarcodeID(
                Barcode::Symbology::Code128, QStringLiteral("R%1-%2").arg(_sheet).arg(cell));
            const platform::ImagePtr drawn = _picture(*barcode);
            if (!drawn)
                continue;
            const QPointF origin(13.5 + (cell % 3) * 198, 36 + (cell / 3) * 72);
            drawn->drawInRect(QRectF(origin + QPointF(10, 10), drawn->size()));
        }
    }

private:
    qint64 _sheet;
    PictureOf _picture;
};

// The sheet printed to a PDF in memory by a print job of the default settings (Letter).
template <typename PictureOf>
void printSheet(benchmark::State& state, qint64 sheet, PictureOf picture)
{
    BarcodeSheetView<PictureOf> view(sheet, picture);
    platform::PrintOperation job(view, platform::PrintInfo());
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    if (!job.beginPdfSteps(buffer))
        state.SkipWithError("the PDF could not be begun");
    while (job.drawNextPdfPage()) {
    }
    if (!job.endPdfSteps())
        state.SkipWithError("the PDF could not be ended");
    benchmark::DoNotOptimize(pdf.size());
}

void BM_PrintBarcodeSheet(benchmark::State& state)
{
    static qint64 sheet = 0;
    for (auto _ : state)
        printSheet(state, ++sheet, [](const Barcode& barcode) { return barcode.barcodeImage(); });
}

void BM_PrintBarcodeSheet_Baseline(benchmark::State& state)
{
    static qint64 sheet = 1'000'000'000;
    for (auto _ : state)
        printSheet(state, ++sheet,
                   [](const Barcode& barcode) { return Image::withSVGData(barcode.svgData()); });
}

} // namespace

BENCHMARK(BM_PrintBarcodeSheet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintBarcodeSheet_Baseline)->Unit(benchmark::kMicrosecond);
