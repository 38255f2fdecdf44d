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

#include "layouts/LBPageView.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "support/PreviewWindow.h"

#include <algorithm>

namespace {

// The window of the benchmarks: in preview, its text not fitted.
PreviewWindow& menuWindow()
{
    return sharedPreviewWindow(false);
}

// A comma-separated file of that many records of five columns, one field of each quoted
// with a comma inside.
QString recordsFile(PreviewWindow& w, qint64 records)
{
    return w.recordsFile(records, [](qint64 r) {
        const char* const first[] = {"Ann", "Bob", "Cyril", "Dana", "Elise", "Fay", "Gus"};
        const char* const last[] = {"Smith", "Jones", "Brown", "Lee", "Coleman", "Young"};
        return QByteArray::number(100000 + r) + ',' + first[r % 7] + ',' + last[r % 6] + ",\""
               + QByteArray::number(r % 997 + 1) + " Market Street, Unit "
               + QByteArray::number(r % 9 + 1) + "\",Springfield\n";
    });
}

// File > Import Comma-Separated Records…, its panel answered with the file: the clock
// starts at the panel's Open. False when the item or its panel is missing.
bool chooseImport(PreviewWindow& w, const QString& path)
{
    w.controller->validateMenus();
    QAction* item = w.controller->menuItemWithSelector(QStringLiteral("importText:"), 1);
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    QApplication::processEvents();
    QFileDialog* panel = nullptr;
    for (QFileDialog* each : w.controller->window()->findChildren<QFileDialog*>())
        panel = each->isVisible() ? each : panel;
    auto* name = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name)
        return false;
    panel->setDirectory(QFileInfo(path).absolutePath());
    name->setText(QFileInfo(path).fileName());
    w.askedAfter.reset();
    w.sinceOpen.start();
    static_cast<QDialog*>(panel)->accept();
    return true;
}

// Turns the event loop, waiting for its events, until the condition holds (true) or a
// minute has passed.
template <typename Condition>
bool turnUntil(Condition condition)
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

void BM_MenuImportToQuestion(benchmark::State& state)
{
    PreviewWindow& w = menuWindow();
    const QString path = recordsFile(w, state.range(0));
    w.answer = platform::Alert::SecondButtonReturn;
    for (auto _ : state) {
        state.PauseTiming();
        w.clearRecords();
        state.ResumeTiming();
        if (!chooseImport(w, path)) {
            state.SkipWithError("no Import Comma-Separated Records… or no panel");
            return;
        }
        if (!turnUntil([&w] { return w.askedAfter.has_value(); })) {
            state.SkipWithError("the question was not asked");
            return;
        }
        state.SetIterationTime(double(*w.askedAfter) / 1000.0);
        state.PauseTiming();
        // The import, cancelled at the question, ends before the next run.
        turnUntil([&w] { return !w.services()->isImportingRecords(); });
        state.ResumeTiming();
    }
}

void BM_MenuImport(benchmark::State& state)
{
    PreviewWindow& w = menuWindow();
    const qint64 records = state.range(0);
    const QString path = recordsFile(w, records);
    w.answer = platform::Alert::FirstButtonReturn;
    double peak = 0.0;
    double question = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        w.clearRecords();
        state.ResumeTiming();
        if (!chooseImport(w, path)) {
            state.SkipWithError("no Import Comma-Separated Records… or no panel");
            return;
        }
        const bool imported = turnUntil([&] {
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
