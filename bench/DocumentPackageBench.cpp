// Speed of saving and opening a document package: two pages of 1,000 graphics (the mixed
// graphics of support/MixedGraphics.h, a tenth of them image graphics sharing five photos of
// 1600 × 1200 pixels, each shown at about 200 × 150 points, so downsampled), and of 2,000,
// 4,000 and 8,000 to show the cost grows with the graphics and no faster, each size in the
// same number of rounds. Saving writes the whole package with its previews over the last
// one; opening reads it with its pictures. Each reports the contents file's size and the
// memory its runs took at their peak above what the process held before them, also as a
// multiple of the contents file. Saving is paired with the floor of any save of the
// package: its contents file's bytes put into fresh memory, as a save makes its text, and
// written to a new file beside it made sure to be on the disk, which the disk, the memory
// and the machine's load slow as they slow the save. Goals:
// bench/targets.txt.

#include "support/MixedGraphics.h"
#include "support/PeakMemory.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/Error.h"
#include "shapes/LBImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Fixture
{
    explicit Fixture(int count)
    {
        LBProcessState::setTemporaryFolderPath(folder.filePath("Temporary Files") + '/');
        LBProcessState::setImageDisplayResolution(150);
        QStringList photos;
        for (int p = 0; p < 5; ++p) {
            QImage photo(1600, 1200, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x)
                    line[x] = qRgb((x / 7 + p * 40) % 256, (y / 5) % 256, ((x + y) / 11) % 256);
            }
            photos.append(folder.filePath(QStringLiteral("photo%1.jpg").arg(p)));
            photo.save(photos.last(), "JPEG", 85);
        }
        document = std::make_unique<LBDocument>();
        document->addPageWithGraphics({LBDocument::Layer(), LBDocument::Layer()},
                                      {QStringLiteral("Background"), QStringLiteral("Foreground")});
        const QList<LBGraphicPtr> graphics = mixedGraphics(count);
        for (int i = 0; i < graphics.size(); ++i) {
            LBGraphicPtr graphic = graphics[i];
            const qint64 page = i % 2;
            if (i % 10 == 0) {
                auto image = std::make_shared<LBImage>();
                image->setBoundsNoOtherChanges(QRectF(i % 300, i % 500, 200, 150));
                graphic = image;
            }
            document->insertGraphic(graphic, 0, 1, page);
            if (i % 10 == 0)
                graphic->setImageFilePath(photos[(i / 10) % photos.size()], true, false,
                                          LBGraphic::FillImageType);
        }
        QCoreApplication::processEvents();
        package = folder.filePath(QStringLiteral("Bench.quarnlb"));
        save();
    }

    void save()
    {
        platform::Error error;
        if (!document->saveToFile(package, LBDocument::LabelDocumentType,
                                  platform::Document::SaveOperation, &error))
            qFatal("The benchmark document cannot be saved: %s", qPrintable(error.description));
    }

    QTemporaryDir folder;
    std::unique_ptr<LBDocument> document;
    QString package;
};

void reportSizes(benchmark::State& state, const Fixture& fixture, double residentBefore)
{
    const double contents =
        double(QFileInfo(QDir(fixture.package).filePath("Contents.quarnd")).size());
    const double peak = std::max(0.0, peakResidentMiB() - residentBefore);
    state.counters["contents_bytes"] = contents;
    state.counters["peak_MiB"] = peak;
    state.counters["peak_per_contents"] = contents > 0 ? peak * 1024.0 * 1024.0 / contents : 0.0;
}

void BM_SavePackage(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    resetPeakResident();
    const double before = residentMiB();
    for (auto _ : state)
        fixture.save();
    reportSizes(state, fixture, before);
}

void BM_SavePackage_Baseline(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    QFile contents(QDir(fixture.package).filePath("Contents.quarnd"));
    if (!contents.open(QIODevice::ReadOnly))
        qFatal("The benchmark document's contents cannot be read.");
    const QByteArray bytes = contents.readAll();
    const QByteArray copy = QFile::encodeName(fixture.folder.filePath("Contents copy"));
    const size_t size = size_t(bytes.size());
    for (auto _ : state) {
        // The text made in fresh memory, as a save makes its contents' text.
        void* const text =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (text == MAP_FAILED) {
            state.SkipWithError("no memory for the contents");
            break;
        }
        std::memcpy(text, bytes.constData(), size);
        const int file = ::open(copy.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool written = file >= 0;
        for (size_t at = 0; written && at < size;) {
            const ssize_t n = ::write(file, static_cast<const char*>(text) + at, size - at);
            written = n > 0;
            at += written ? size_t(n) : 0;
        }
        if (file < 0 || !written || ::fdatasync(file) != 0)
            state.SkipWithError("the contents could not be written");
        if (file >= 0)
            ::close(file);
        ::munmap(text, size);
    }
    state.counters["contents_bytes"] = double(bytes.size());
}

void BM_OpenPackage(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    resetPeakResident();
    const double before = residentMiB();
    for (auto _ : state) {
        platform::Error error;
        std::unique_ptr<LBDocument> opened = LBDocument::initWithContentsOfFile(
            fixture.package, LBDocument::LabelDocumentType, &error);
        if (!opened)
            state.SkipWithError(qPrintable(error.description));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(opened.get());
    }
    reportSizes(state, fixture, before);
}

} // namespace

// Every size runs the same number of rounds, so each pays alike for the rounds that first
// write into memory fresh from the system: left to choose, the library runs several rounds
// of the small sizes and one of the large, whose ratio then overstates the growth.
constexpr int Rounds = 3;

BENCHMARK(BM_SavePackage)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(Rounds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePackage_Baseline)
    ->Arg(1000)
    ->Arg(8000)
    ->Iterations(Rounds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPackage)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(Rounds)
    ->Unit(benchmark::kMillisecond);
