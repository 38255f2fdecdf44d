// Speed of preview mode over a large merge: a 30-up Letter sheet of 2.625 x 1 inch labels
// (3 x 10) with a text box of three import fields.
// - Merged with 3,000, 30,000 and 300,000 imported records (100 to 10,000 sheets), shown by
//   the preview controller in a window-sized view: a rebuild of the sheets with a new
//   renderer and with the one there is, repainting what shows at 100 %, and a change of
//   zoom. None grows with the records: the sheets are laid out, not made, and only those
//   in view are drawn.
// - A comma-separated file of 100,000, 300,000 and 1,000,000 records (a quoted field with
//   a comma in each) imported into a document window in preview, up to the first sheets
//   painted: the file read, the records built, the sheets counted and laid out. The
//   counter peak_MiB is the most memory the process held during the import, all of it.
//   BM_ImportToPreview_Baseline/N imports a tenth of N's records, so that the pair's ratio
//   is the growth from a tenth of the records to all of them.
// - Zooming in at the end of a preview of 1,000,000 imported records in a shown document
//   window, as the keys do it (Zoom In, step after step from 100 % to the largest zoom):
//   one step and the paint of what then shows. BM_ZoomInAtEnd_Baseline/N does the same
//   at the end of a tenth of N's records, so that the pair's ratio is what a zoom step
//   grows by from a tenth of the records to all of them. The counter peak_MiB is the most
//   memory the process held while zooming, the records held among it.
// Goals: bench/targets.txt.

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBCreateController.h"
#include "merge/LBMergeServices.h"
#include "merge/LBRenderingView.h"
#include "merge/MergeClasses.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Alert.h"
#include "platform/ui/LargeScrollView.h"
#include "platform/ui/PrintInfo.h"
#include "window/LBWindowController.h"
#include "window/PreviewModeController.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "support/PreviewWindow.h"

#include <memory>
#include <optional>

namespace {

// The document, its window controller (no window) and the preview in a shown view.
struct Preview
{
    LBDocument document;
    LBWindowController* controller = nullptr;
    std::unique_ptr<LBCreateController> preview;
    QWidget container;
    qint64 records = 0;

    explicit Preview(qint64 records) : records(records)
    {
        MergeServices::setFactory(
            [](LBWindowController& window) { return std::make_unique<LBMergeServices>(window); });
        controller = new LBWindowController;
        document.addWindowController(controller);
        setUpImportFieldsDesign(document, true);
        document.setImportTextArray(importedRecords(records), 3);

        preview = std::make_unique<LBCreateController>();
        preview->setWindowController(controller);
        container.resize(900, 760);
        preview->showPageInView(&container, QRectF(0, 0, 900, 726));
        container.show();
        preview->updateViewWithNewRenderingView(true);
        QApplication::processEvents();
    }
    ~Preview()
    {
        preview.reset();
        MergeServices::setFactory({});
    }
};

// The preview of that many records, kept for the benchmarks that follow and dropped
// before the application goes (a window must not outlive it).
Preview& shared(qint64 records)
{
    static std::unique_ptr<Preview> preview;
    static const bool dropsAtExit = [] {
        bench::atEnd([] { preview.reset(); });
        return true;
    }();
    Q_UNUSED(dropsAtExit);
    if (!preview || preview->records != records) {
        preview.reset();
        preview = std::make_unique<Preview>(records);
    }
    return *preview;
}

void BM_Rebuild(benchmark::State& state)
{
    Preview& p = shared(state.range(0));
    const bool discard = state.range(1) != 0;
    for (auto _ : state)
        p.preview->updateViewWithNewRenderingView(discard);
    if (p.preview->pageView()->numPages() != p.records / 30)
        state.SkipWithError("not a sheet for every 30 records");
    QApplication::processEvents();
    state.counters["sheets"] = double(p.preview->pageView()->numPages());
}

void BM_RepaintVisibleSheet(benchmark::State& state)
{
    Preview& p = shared(state.range(0));
    p.controller->setZoomFactor(1.0);
    p.preview->setZoomFactor(1.0);
    p.preview->refreshRenderingView();
    LBPageView* view = p.preview->pageView();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // What the screen's paint of what shows does: the desk, the pages, the labels.
        view->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_ZoomChange(benchmark::State& state)
{
    Preview& p = shared(state.range(0));
    bool zoomed = false;
    for (auto _ : state) {
        zoomed = !zoomed;
        const double z = zoomed ? 1.5 : 0.75;
        p.controller->setZoomFactor(z);
        p.preview->setZoomFactor(z);
    }
    p.controller->setZoomFactor(1.0);
    p.preview->setZoomFactor(1.0);
}

// The window of the imports and zooms: in preview, its text fitted, its import question
// answered Import.
PreviewWindow& sharedWindow()
{
    return sharedPreviewWindow(true);
}

// A comma-separated file of that many records of three columns, the street quoted with a
// comma inside.
QString recordsFile(PreviewWindow& w, qint64 records)
{
    return w.recordsFile(records, [](qint64 r) {
        return QByteArray::number(100000 + r) + ",Jordan Example " + QByteArray::number(r) + ",\""
               + QByteArray::number(r % 997 + 1) + " Market Street, Springfield\"\n";
    });
}

void importToPreview(benchmark::State& state, qint64 records)
{
    PreviewWindow& w = sharedWindow();
    const QString path = recordsFile(w, records);
    LBMergeServices* services = w.services();
    LBCreateController* preview = w.preview();
    if (!services || !preview) {
        state.SkipWithError("no preview in the window");
        return;
    }
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // From a window without records.
        w.clearRecords();
        state.ResumeTiming();
        // The import runs beside the event loop, to its end.
        std::optional<bool> imported;
        const QMetaObject::Connection ended =
            QObject::connect(services, &LBMergeServices::recordsImportEnded,
                             [&imported](bool stored) { imported = stored; });
        services->importTextFile(path, true);
        while (!imported)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QObject::disconnect(ended);
        if (!*imported)
            state.SkipWithError("the file was not imported");
        // The sheets in view painted: the preview can be used.
        preview->pageView()->repaint();
        state.PauseTiming();
        peak = std::max(peak, peakResidentMiB());
        state.ResumeTiming();
    }
    state.counters["records"] = double(w.controller->numSelectedPeople());
    state.counters["sheets"] = double(preview->pageView()->numPages());
    state.counters["peak_MiB"] = peak;
}

void BM_ImportToPreview(benchmark::State& state)
{
    importToPreview(state, state.range(0));
}

void BM_ImportToPreview_Baseline(benchmark::State& state)
{
    importToPreview(state, state.range(0) / 10);
}

// The window's preview shows the last sheet of that many records at 100 %.
void showEndAtActualSize(PreviewWindow& w, LBCreateController& preview)
{
    w.controller->zoomToActualSize(nullptr);
    preview.scrollView()->scrollToPoint(QPointF(0, preview.pageView()->deskSize().height()));
    preview.pageView()->repaint();
}

void zoomInAtEnd(benchmark::State& state, qint64 records)
{
    PreviewWindow& w = sharedWindow();
    LBCreateController* preview = w.preview();
    if (!preview) {
        state.SkipWithError("no preview in the window");
        return;
    }
    w.document.setImportTextArray(importedRecords(records), 3);
    preview->updateViewWithNewRenderingView(true);
    showEndAtActualSize(w, *preview);
    QApplication::processEvents();
    resetPeakResident();
    qint64 steps = 0;
    for (auto _ : state) {
        if (w.controller->zoomSliderValue() >= LBWindowController::MaxZoomSliderValue) {
            state.PauseTiming();
            showEndAtActualSize(w, *preview);
            state.ResumeTiming();
        }
        w.controller->zoomIn(nullptr);
        preview->pageView()->repaint();
        ++steps;
    }
    const auto [first, last] = preview->sheetsDrawnLast();
    if (last < preview->pageView()->numPages() - 2)
        state.SkipWithError("the sheets drawn are not the last ones");
    state.counters["sheets_drawn"] = double(last - first + 1);
    state.counters["peak_MiB"] = peakResidentMiB();
    w.controller->zoomToActualSize(nullptr);
    w.document.setImportTextArray({}, 0);
    preview->updateViewWithNewRenderingView(true);
    QApplication::processEvents();
}

void BM_ZoomInAtEnd(benchmark::State& state)
{
    zoomInAtEnd(state, state.range(0));
}

void BM_ZoomInAtEnd_Baseline(benchmark::State& state)
{
    zoomInAtEnd(state, state.range(0) / 10);
}

} // namespace

// Each size in turn (the preview of one is built once for its four cases): a rebuild with a
// new renderer (records/1) and with the one there is (records/0), the repaint, the change
// of zoom.
BENCHMARK(BM_Rebuild)->Args({3000, 1})->Args({3000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintVisibleSheet)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomChange)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild)->Args({30000, 1})->Args({30000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintVisibleSheet)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomChange)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild)->Args({300000, 1})->Args({300000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintVisibleSheet)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomChange)->Arg(300000)->Unit(benchmark::kMillisecond);
// The imports, smallest first; two each.
BENCHMARK(BM_ImportToPreview)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportToPreview_Baseline)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
// Zoom steps at the end of a million records' preview, and of a tenth of them; fifteen
// steps each, the way a user presses Zoom In from 100 % on.
BENCHMARK(BM_ZoomInAtEnd)->Arg(1000000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomInAtEnd_Baseline)->Arg(1000000)->Iterations(15)->Unit(benchmark::kMillisecond);
