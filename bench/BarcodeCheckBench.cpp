// The check of a merge's barcodes before File > Export…, as a user meets it in a shown
// document window in preview: the 30-up sheet of the import fields' box with a Code 128
// barcode filled from the first column, each record's text of its own ("LAB-" and six
// digits), one record in a thousand a text no Code 128 takes, so that the check has
// records to tell. File > Export… is chosen from the menu bar and its panel answered with
// a PDF file of every sheet.
// - BM_CheckToQuestion/N: from the panel's Save to the alert telling the records that make
//   no barcode (answered Cancel): the check alone.
// - BM_CheckAndExport/N: the same, the alert answered Export Anyway, to the file in place.
// BM_X_Baseline/N does the same with a tenth of N's records, so that the pair's ratio is
// the growth from a tenth of the records to all of them. Each run has texts no earlier run
// had: the drawings of the barcodes encoded last are kept a while, and a run finding them
// would not encode. Counters: command_MiB, the most memory the process held during the
// command beyond what it held before (the records were loaded before); encodes_per_record,
// how many barcodes were encoded for each record (the check and the export together).
// Goals: bench/targets.txt.

#include "merge/BarcodePictureCache.h"
#include "merge/LBExportPanel.h"
#include "shapes/LBBarcodeImage.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "support/PreviewWindow.h"

namespace {

// Where the barcode stands on a label: right of the text box.
const QPointF kBarcodeOrigin(40, 30);

// The records of a round: texts of their own ("LAB-", or "LBB-" in the next round, …), so
// that no round finds the barcodes an earlier one encoded.
QStringList barcodeRecords(qint64 count, int round)
{
    const QString prefix = QStringLiteral("L%1B-").arg(QChar(u'A' + round % 26));
    QStringList texts;
    texts.reserve(count * 3);
    for (qint64 r = 0; r < count; ++r) {
        texts << (r % 1000 == 999 ? QStringLiteral("\u540d\u672d-%1").arg(r)
                                  : prefix + QStringLiteral("%1").arg(r, 6, 10, QLatin1Char('0')))
              << QStringLiteral("Jordan Example %1").arg(r)
              << QStringLiteral("%1 Market Street, Springfield").arg(r % 997 + 1);
    }
    return texts;
}

// The shared window with the barcode, holding that many records of a round not held before.
PreviewWindow& windowWithRecords(qint64 records)
{
    static int round = 0;
    PreviewWindow& w = sharedPreviewWindow(false);
    static bool withBarcode = false;
    if (!withBarcode) {
        withBarcode = true;
        LBProcessState::setTemporaryFolderPath(w.folder.path() + QLatin1Char('/'));
        w.document.undoManager()->disableUndoRegistration();
        auto code = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
        code->setBarcodeDataSource(LBBarcodeImage::ImportField);
        code->setImportFieldIndex(0);
        code->setBoundsNoOtherChanges(QRectF(kBarcodeOrigin, code->bounds().size()));
        w.document.insertGraphic(code, 0, 1);
        w.document.undoManager()->enableUndoRegistration();
    }
    w.clearRecords();
    w.document.setImportTextArray(barcodeRecords(records, round++), 3);
    if (LBCreateController* shown = w.preview())
        shown->updateViewWithNewRenderingView(true);
    QApplication::processEvents();
    return w;
}

// Turns the event loop, waiting for its events, until the condition holds (true) or ten
// minutes have passed.
template <typename Condition>
bool turnUntil(Condition condition)
{
    const QDeadlineTimer deadline(10 * 60 * 1000);
    QTimer heartbeat;
    heartbeat.start(50);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// File > Export…, every sheet as a PDF file, its panel answered with the path: the clock
// starts at the panel's Save. False when the item or its panel is missing.
bool chooseExport(PreviewWindow& w, const QString& path)
{
    w.controller->validateMenus();
    QAction* item = w.controller->menuItemWithSelector(QStringLiteral("exportAction:"));
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    QApplication::processEvents();
    LBExportPanel* panel = nullptr;
    for (LBExportPanel* each : w.controller->window()->findChildren<LBExportPanel*>())
        panel = each->isVisible() ? each : panel;
    auto* name = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name)
        return false;
    panel->formatPopup()->setCurrentIndex(LBExportPanel::PDF);
    panel->sizeMatrix()->button(1)->click();
    panel->setDirectory(QFileInfo(path).absolutePath());
    name->setText(QFileInfo(path).fileName());
    w.askedAfter.reset();
    w.sinceOpen.start();
    panel->accept();
    return true;
}

void checkBarcodes(benchmark::State& state, qint64 records, bool exporting)
{
    double command = 0.0;
    double encodes = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        PreviewWindow& w = windowWithRecords(records);
        const QString path = w.folder.filePath(QStringLiteral("Sheets.pdf"));
        w.answer =
            exporting ? platform::Alert::SecondButtonReturn : platform::Alert::FirstButtonReturn;
        QFile::remove(path);
        resetPeakResident();
        const double before = residentMiB();
        BarcodePictureCache::resetEncodeCount();
        state.ResumeTiming();
        if (!chooseExport(w, path)) {
            state.SkipWithError("no File > Export… or no panel");
            return;
        }
        const bool ended = turnUntil([&] {
            return w.askedAfter && !w.services()->isExportingSheets()
                   && (!exporting || QFileInfo::exists(path));
        });
        if (!ended) {
            state.SkipWithError(exporting ? "the sheets were not exported"
                                          : "the records that make no barcode were not told");
            return;
        }
        state.SetIterationTime(double(exporting ? w.sinceOpen.elapsed() : *w.askedAfter) / 1000.0);
        command = std::max(command, peakResidentMiB() - before);
        encodes = double(BarcodePictureCache::encodeCount()) / double(records);
    }
    state.counters["command_MiB"] = command;
    state.counters["encodes_per_record"] = encodes;
}

void BM_CheckToQuestion(benchmark::State& state)
{
    checkBarcodes(state, state.range(0), false);
}
void BM_CheckToQuestion_Baseline(benchmark::State& state)
{
    checkBarcodes(state, state.range(0) / 10, false);
}
void BM_CheckAndExport(benchmark::State& state)
{
    checkBarcodes(state, state.range(0), true);
}
void BM_CheckAndExport_Baseline(benchmark::State& state)
{
    checkBarcodes(state, state.range(0) / 10, true);
}

} // namespace

#define CHECK_CASE(function, iterations)                                                           \
    BENCHMARK(function)                                                                            \
        ->Arg(30000)                                                                               \
        ->Iterations(iterations)                                                                   \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)
CHECK_CASE(BM_CheckToQuestion, 3);
CHECK_CASE(BM_CheckToQuestion_Baseline, 3);
CHECK_CASE(BM_CheckAndExport, 1);
CHECK_CASE(BM_CheckAndExport_Baseline, 1);
