// The window's event loop while long work on a large merge runs, as the user meets it in a
// shown document window in preview (the 30-up sheet of the import fields' box): the longest
// the loop went without turning, watched by a timer of 5 ms, from the command to the work's
// end. Each benchmark's time is that longest gap (manual time); its counters say how long the
// work took.
// - BM_ExportSheetsLongestGap/30000: every sheet of 30,000 records (1,000 sheets) exported as a
//   PDF file, started as the export panel's Save starts it (export_s: to the file in place).
// - BM_AutoRecoverLongestGap/1000000: the AutoRecover copy of the document holding 1,000,000
//   records of three columns (some 1.3 GB of contents), started as its timer starts it
//   (copy_s: to the copy in place; peak_MiB: the most memory the process held meanwhile,
//   the records' own included).
// Goals: bench/targets.txt.

#include "graphics/LBProcessState.h"
#include "merge/LBMergeServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "support/ImportedLabelSheet.h"
#include "support/LoopWatch.h"
#include "support/PeakMemory.h"
#include "support/PreviewWindow.h"

#include <algorithm>

namespace {

// The shared window holding that many records; its working files in its folder.
PreviewWindow& windowWithRecords(qint64 records)
{
    PreviewWindow& w = sharedPreviewWindow(false);
    LBProcessState::setTemporaryFolderPath(w.folder.path() + QLatin1Char('/'));
    if (w.records() != records) {
        w.clearRecords();
        w.document.setImportTextArray(importedRecords(records), 3);
    }
    return w;
}

void BM_ExportSheetsLongestGap(benchmark::State& state)
{
    PreviewWindow& w = windowWithRecords(state.range(0));
    const QString path = w.folder.filePath(QStringLiteral("Sheets.pdf"));
    double took = 0.0;
    for (auto _ : state) {
        bool ended = false;
        bool exported = false;
        QString error;
        QElapsedTimer clock;
        clock.start();
        const LoopWatch watch;
        w.services()->exportSheetsToFile(path, [&](bool done, const QString& why) {
            ended = true;
            exported = done;
            error = why;
        });
        if (!turnUntil([&ended] { return ended; }) || !exported) {
            state.SkipWithError(("the sheets were not exported: " + error).toStdString().c_str());
            return;
        }
        state.SetIterationTime(watch.longestSeconds());
        took = double(clock.elapsed()) / 1000.0;
    }
    state.counters["export_s"] = took;
    state.counters["pdf_MiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

void BM_AutoRecoverLongestGap(benchmark::State& state)
{
    PreviewWindow& w = windowWithRecords(state.range(0));
    LBDocument& document = w.document;
    resetPeakResident();
    double took = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // An edit since the last copy, as the timer finds it.
        document.updateChangeCount(platform::Document::ChangeDone);
        const QDateTime before = QFileInfo(document.temporaryFilePath()).lastModified();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const LoopWatch watch;
        // (The timer's action, where the timer calls it: from the event loop.)
        QTimer::singleShot(0, &document, [&document] { document.saveTemporaryFileIfDirty(); });
        const bool copied = turnUntil([&] {
            const QFileInfo copy(document.temporaryFilePath());
            return clock.elapsed() > 0 && !document.isWritingTemporaryCopy() && copy.exists()
                   && copy.lastModified() != before;
        });
        if (!copied) {
            state.SkipWithError("the copy was not written");
            return;
        }
        state.SetIterationTime(watch.longestSeconds());
        took = double(clock.elapsed()) / 1000.0;
    }
    state.counters["copy_s"] = took;
    state.counters["peak_MiB"] = peakResidentMiB();
}

} // namespace

BENCHMARK(BM_ExportSheetsLongestGap)
    ->Arg(30000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoRecoverLongestGap)
    ->Arg(1000000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
