// Opening the saved document of a large merge: a design whose 100,000 or 1,000,000 imported
// records of three columns are stored in the document (about 80 and 800 MB of contents),
// read from its package into a new document as File > Open reads it (the records a piece at
// a time, parsed straight into the record list). The counter bytes_per_record is the most
// memory the opening took beyond what the process held before, over the records;
// peak_per_contents the same over the contents file's size. BM_OpenLargeMerge_Baseline/N
// opens a tenth of N's records, so that the pair's ratio is the growth from a tenth of the
// records to all of them.
// Goals: bench/targets.txt.

#include "document/LBDocument.h"
#include "platform/core/Error.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "../tests/support/LargeMergeDocument.h"
#include "support/BenchMain.h"
#include "support/PeakMemory.h"

#include <map>
#include <memory>

namespace {

// The package of that many records, written once a run.
QString mergeDocument(qint64 records)
{
    static std::unique_ptr<QTemporaryDir> folder;
    static std::map<qint64, QString> written;
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        bench::atEnd([] { folder.reset(); });
    }
    if (const auto it = written.find(records); it != written.end())
        return it->second;
    const QString path = folder->filePath(QStringLiteral("Merge-%1.quarnlb").arg(records));
    if (!writeLargeMergeDocument(path, records))
        return QString();
    written[records] = path;
    return path;
}

void openLargeMerge(benchmark::State& state, qint64 records)
{
    const QString path = mergeDocument(records);
    if (path.isEmpty()) {
        state.SkipWithError("the document cannot be written");
        return;
    }
    const qint64 contents = QFileInfo(path + QStringLiteral("/Contents.quarnd")).size();
    double growth = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const double before = residentMiB();
        state.ResumeTiming();
        platform::Error error;
        std::unique_ptr<LBDocument> document =
            LBDocument::initWithContentsOfFile(path, LBDocument::LabelDocumentType, &error);
        state.PauseTiming();
        qint64 columns = 0;
        if (!document || document->importTextArrayAndColumnCount(&columns).size() != records * 3)
            state.SkipWithError("the records did not open");
        growth = std::max(growth, peakResidentMiB() - before);
        document.reset();
        state.ResumeTiming();
    }
    const double bytes = growth * 1024.0 * 1024.0;
    state.counters["records"] = double(records);
    state.counters["contents_MB"] = double(contents) / 1e6;
    state.counters["bytes_per_record"] = bytes / double(records);
    state.counters["peak_per_contents"] = bytes / double(contents);
}

void BM_OpenLargeMerge(benchmark::State& state)
{
    openLargeMerge(state, state.range(0));
}

void BM_OpenLargeMerge_Baseline(benchmark::State& state)
{
    openLargeMerge(state, state.range(0) / 10);
}

} // namespace

BENCHMARK(BM_OpenLargeMerge)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLargeMerge_Baseline)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
