// Records imported through the File menu as a user imports them: File > Import
// Comma-Separated Records… in a shown document window in preview, the panel answered with a
// comma-separated file of 1,000,000 records of five columns (53 MB, one field of each record
// quoted with a comma inside), the question answered, up to the sheets of the records shown
// in the preview. The same functions run as when the user chooses the menu item: the item's
// command, its panel, the reading, the question, the records stored in the document and the
// preview rebuilt.
// - BM_MenuImportToQuestion: from the panel's Open to the question about the file being
//   asked (answered Cancel): what the user waits before the program says what it read.
// - BM_MenuImport: from the panel's Open to the records' sheets painted, the question
//   answered Import. The counter peak_MiB is the most memory the process held meanwhile,
//   all of it; question_s the seconds to the question within the run.
// Goals: bench/targets.txt.

#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBCreateController.h"
#include "merge/LBMergeServices.h"
#include "merge/MergeClasses.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PrintInfo.h"
#include "window/LBWindowController.h"
#include "window/PreviewModeController.h"
#include "window/WindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "support/BenchMain.h"
#include "support/ImportedLabelSheet.h"
#include "support/PeakMemory.h"

#include <memory>
#include <optional>

namespace {

// A shown document window in preview on the 30-up sheet with a box of import fields, its
// menu bar the program's, whose questions are answered by the benchmark.
struct MenuWindow
{
    LBDocument document;
    LBWindowController* controller = nullptr;
    QTemporaryDir folder;
    // The answer the next question gets, and when it was asked (ms since the panel's Open).
    int answer = platform::Alert::FirstButtonReturn;
    std::optional<qint64> askedAfter;
    QElapsedTimer sinceOpen;

    MenuWindow()
    {
        MergeServices::setFactory(
            [](LBWindowController& window) { return std::make_unique<LBMergeServices>(window); });
        PreviewModeController::setFactory([] { return std::make_unique<LBCreateController>(); });
        platform::Alert::setResponder([this](const platform::Alert&, QWidget*) {
            askedAfter = sinceOpen.elapsed();
            platform::Alert::Response response;
            response.returnCode = answer;
            return response;
        });
        platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
        registerMergeClasses();
        setThirtyUpSheet(document.dimensionInfo());
        loadShippedFieldLists();
        document.undoManager()->disableUndoRegistration();
        document.insertGraphic(importFieldsTextBox(), 0, 1);
        document.undoManager()->enableUndoRegistration();
        document.setOpenedExistingFile(true);
        WindowMenus::table() = WindowMenus::defaultTable();
        controller = new LBWindowController;
        document.addWindowController(controller);
        controller->window()->resize(900, 760);
        controller->window()->show();
        QApplication::processEvents();
    }
    ~MenuWindow()
    {
        controller->window()->hide();
        platform::Alert::setResponder(nullptr);
        PreviewModeController::setFactory({});
        MergeServices::setFactory({});
        WindowMenus::table().clear();
    }

    LBMergeServices* services() const
    {
        return dynamic_cast<LBMergeServices*>(controller->mergeServices());
    }

    LBCreateController* preview() const
    {
        return dynamic_cast<LBCreateController*>(controller->createController());
    }

    qint64 records() const
    {
        qint64 columns = 0;
        const qint64 fields = document.importTextArrayAndColumnCount(&columns).size();
        return columns > 0 ? fields / columns : 0;
    }

    // The comma-separated file of that many records, written once.
    QString recordsFile(qint64 records) const
    {
        const QString path = folder.filePath(QStringLiteral("records-%1.csv").arg(records));
        if (QFile::exists(path))
            return path;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const char* const first[] = {"Ann", "Bob", "Cyril", "Dana", "Elise", "Fay", "Gus"};
        const char* const last[] = {"Smith", "Jones", "Brown", "Lee", "Coleman", "Young"};
        QByteArray lines;
        for (qint64 r = 0; r < records; ++r) {
            lines += QByteArray::number(100000 + r) + ',' + first[r % 7] + ',' + last[r % 6] + ",\""
                     + QByteArray::number(r % 997 + 1) + " Market Street, Unit "
                     + QByteArray::number(r % 9 + 1) + "\",Springfield\n";
            if (lines.size() > (1 << 20)) {
                file.write(lines);
                lines.clear();
            }
        }
        file.write(lines);
        return path;
    }

    // File > Import Comma-Separated Records…, its panel answered with the file: the clock
    // starts at the panel's Open. False when the item or its panel is missing.
    bool chooseImport(const QString& path)
    {
        controller->validateMenus();
        QAction* item = controller->menuItemWithSelector(QStringLiteral("importText:"), 1);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        QApplication::processEvents();
        QFileDialog* panel = nullptr;
        for (QFileDialog* each : controller->window()->findChildren<QFileDialog*>())
            panel = each->isVisible() ? each : panel;
        auto* name = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return false;
        panel->setDirectory(QFileInfo(path).absolutePath());
        name->setText(QFileInfo(path).fileName());
        askedAfter.reset();
        sinceOpen.start();
        static_cast<QDialog*>(panel)->accept();
        return true;
    }

    // Turns the event loop, waiting for its events, until the condition holds (true) or a
    // minute has passed.
    template <typename Condition>
    static bool turnUntil(Condition condition)
    {
        const QDeadlineTimer deadline(60000);
        // Wakes the loop now and then when nothing else does.
        QTimer heartbeat;
        heartbeat.start(50);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Back to a window without records, the memory freed so far handed back.
    void clearRecords()
    {
        document.setImportTextArray({}, 0);
        if (LBCreateController* shown = preview())
            shown->updateViewWithNewRenderingView(true);
        QApplication::processEvents();
        resetPeakResident();
    }
};

MenuWindow& sharedWindow()
{
    static std::unique_ptr<MenuWindow> window;
    if (!window) {
        window = std::make_unique<MenuWindow>();
        bench::atEnd([] { window.reset(); });
    }
    return *window;
}

void BM_MenuImportToQuestion(benchmark::State& state)
{
    MenuWindow& w = sharedWindow();
    const QString path = w.recordsFile(state.range(0));
    w.answer = platform::Alert::SecondButtonReturn;
    for (auto _ : state) {
        state.PauseTiming();
        w.clearRecords();
        state.ResumeTiming();
        if (!w.chooseImport(path)) {
            state.SkipWithError("no Import Comma-Separated Records… or no panel");
            return;
        }
        if (!MenuWindow::turnUntil([&w] { return w.askedAfter.has_value(); })) {
            state.SkipWithError("the question was not asked");
            return;
        }
        state.SetIterationTime(double(*w.askedAfter) / 1000.0);
        state.PauseTiming();
        // The import, cancelled at the question, ends before the next run.
        MenuWindow::turnUntil([&w] { return !w.services()->isImportingRecords(); });
        state.ResumeTiming();
    }
}

void BM_MenuImport(benchmark::State& state)
{
    MenuWindow& w = sharedWindow();
    const qint64 records = state.range(0);
    const QString path = w.recordsFile(records);
    w.answer = platform::Alert::FirstButtonReturn;
    double peak = 0.0;
    double question = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        w.clearRecords();
        state.ResumeTiming();
        if (!w.chooseImport(path)) {
            state.SkipWithError("no Import Comma-Separated Records… or no panel");
            return;
        }
        const bool imported = MenuWindow::turnUntil([&] {
            LBCreateController* shown = w.preview();
            return !w.services()->isImportingRecords() && w.records() == records && shown
                   && shown->pageView()->numPages() == (records + 29) / 30;
        });
        if (!imported) {
            state.SkipWithError("the records were not imported");
            return;
        }
        // The sheets in view painted: the preview can be used.
        w.preview()->pageView()->repaint();
        state.SetIterationTime(double(w.sinceOpen.elapsed()) / 1000.0);
        state.PauseTiming();
        peak = std::max(peak, peakResidentMiB());
        question = std::max(question, double(w.askedAfter.value_or(0)) / 1000.0);
        state.ResumeTiming();
    }
    state.counters["records"] = double(w.records());
    state.counters["peak_MiB"] = peak;
    state.counters["question_s"] = question;
}

} // namespace

BENCHMARK(BM_MenuImportToQuestion)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuImport)
    ->Arg(1000000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
