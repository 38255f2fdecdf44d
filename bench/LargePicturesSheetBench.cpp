// Memory and time of a sheet of large photos printed, as a user prints or exports one: a
// Letter page designed with N photos of 8,000 x 8,000 pixels, each placed 7.5 inches wide
// from its JPEG file (the design holds it at the "Image Quality" of 150 dpi, some 1,100
// pixels across), and the page printed to a PDF file by the print job (which draws each
// photo at the "Print Quality" of 300 dpi, read at 4,000 pixels across: 64 MB) or exported
// as a PNG picture at 300 dpi. The photos are N files, each of the same pixels but bytes of
// its own (a comment of its own), as a camera's photos are: the design holds each file's
// bytes and picture once, however many times it is placed. The first file is made once per
// run, the others from it.
// - BM_PrintToPdf/N, BM_ExportToPng/N: the job's time; counters held_MiB, what the process
//   held with the document before the job, and job_MiB, the most the process held during
//   the job beyond that.
// - BM_PrintToPdfMemory/N: the same job, its job_MiB reported as its (manual) time, in
//   milliseconds, so that a goal holds it; BM_PrintToPdfMemory_Baseline/N the same with a
//   quarter of the photos, so that the pair's ratio is how the memory grows with the photos.
// - BM_PlacedMemory/N: what the process holds for the document with N placements of the
//   photo's one file, in MiB, as milliseconds; BM_PlacedMemory_Baseline/N the same with one
//   placement: placements of the same file hold its bytes and the pictures read from them
//   once.
// - BM_DifferentPhotosHeld/N: what the process holds for the document with N placements of N
//   different photo files (the design keeps each file's bytes, in a file of the program's
//   cache, and its picture), in MiB, as milliseconds; BM_DifferentPhotosPeak/N: the most the
//   process holds with that document made and printed to a PDF file, beyond what it held
//   before the document, in MiB, as milliseconds. Each _Baseline/N the same with a quarter of
//   the photos: how they grow with the photos.
// - BM_PrintLogos/N: a sheet of N placements of a small logo's file printed to a PDF file;
//   BM_PrintLogos_Baseline/N the same with an eighth of them: the job's bookkeeping of its
//   pictures grows with the logos no more than linearly.
// Goals: bench/targets.txt.

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "merge/LBExportPanel.h"
#include "merge/LBMergeServices.h"
#include "merge/MergeClasses.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintOperation.h"
#include "shapes/LBImage.h"
#include "window/LBWindowController.h"

#include <QImage>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "support/NoisyPhoto.h"
#include "support/PeakMemory.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kPhotoSide = 8000;
constexpr double kPlacedSide = 540.0; // 7.5 inches

// The photo's file: soft gradients with noise at quality 85, as a camera's photo compresses;
// beyond the first, the same photo with a comment of its own (the number), so that each file
// holds bytes of its own.
QString photoFile(const QTemporaryDir& folder, qint64 number = 0)
{
    const QString path = folder.filePath(QStringLiteral("Photo%1.jpg").arg(number));
    if (QFile::exists(path))
        return path;
    QByteArray bytes;
    if (number == 0) {
        bytes = noisyPhotoJpeg(QSize(kPhotoSide, kPhotoSide));
    } else {
        QFile first(photoFile(folder));
        if (!first.open(QIODevice::ReadOnly))
            return QString();
        bytes = first.readAll();
        // A comment segment right after the start of the picture: its marker, its length
        // (two bytes, counting themselves) and the number.
        const QByteArray text = QByteArray::number(number);
        QByteArray comment("\xFF\xFE", 2);
        comment.append(char((text.size() + 2) >> 8)).append(char((text.size() + 2) & 0xFF));
        bytes.insert(2, comment + text);
    }
    QSaveFile out(path);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()
        || !out.commit())
        return QString();
    return path;
}

QTemporaryDir& benchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// A small logo's file, 300 x 200 pixels.
QString logoFile(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("Logo.png"));
    if (QFile::exists(path))
        return path;
    QImage logo(300, 200, QImage::Format_RGB32);
    logo.fill(QColor(200, 40, 40));
    return logo.save(path) ? path : QString();
}

// A Letter page designed with `count` pictures placed from the files (one after the other,
// over again), `side` points wide, overlapping, as a document window holds them.
struct PhotoPage
{
    LBDocument document;
    LBWindowController* controller = nullptr;

    explicit PhotoPage(const QStringList& files, qint64 count, double side = kPlacedSide)
    {
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            {{QStringLiteral("Print Quality"), 300}, {QStringLiteral("Image Quality"), 150}});
        LBProcessState::setImageDisplayResolution(150);
        LBProcessState::setTemporaryFolderPath(benchFolder().path() + QLatin1Char('/'));
        registerMergeClasses();
        controller = new LBWindowController;
        document.addWindowController(controller);
        QVariantMap& info = document.dimensionInfo();
        info[DimensionInfo::documentType] = DimensionInfo::LabelSheetDocument;
        info[DimensionInfo::pageWidth] = 612;
        info[DimensionInfo::pageHeight] = 792;
        info[DimensionInfo::numRows] = 1;
        info[DimensionInfo::numColumns] = 1;
        info[DimensionInfo::labelWidth] = 612;
        info[DimensionInfo::labelHeight] = 792;
        info[DimensionInfo::topMargin] = 0;
        info[DimensionInfo::leftMargin] = 0;
        info[DimensionInfo::startLabel] = 1;
        document.undoManager()->disableUndoRegistration();
        for (qint64 i = 0; i < count; ++i) {
            auto picture = std::make_shared<LBImage>();
            const double step = 6.0 * double(i % 12);
            // Small pictures tile the page, over and over.
            const QPointF at = side < kPlacedSide
                                   ? QPointF(side * double(i % 16), side * double(i / 16 % 21))
                                   : QPointF(10.0 + step, 10.0 + step + 20.0 * double(i / 12));
            picture->setBoundsNoOtherChanges(QRectF(at, QSizeF(side, side)));
            document.insertGraphic(picture, 0, 1);
            picture->setImageFilePath(files.at(i % files.size()), true, false,
                                      LBGraphic::FillImageType);
        }
        document.undoManager()->enableUndoRegistration();
    }
};

enum class Output { Pdf, Png };

// One job of the page; false when it failed.
bool runJob(PhotoPage& page, Output output, const QString& pdfPath)
{
    if (output == Output::Pdf) {
        platform::PrintInfo info = page.document.printInfo();
        info.setJobDisposition(platform::PrintInfo::Save);
        info.setJobSavingPath(pdfPath);
        return page.document.runPrintJob(info, false) == platform::PrintOperation::Result::Printed;
    }
    auto* services = dynamic_cast<LBMergeServices*>(page.controller->mergeServices());
    if (!services)
        return false;
    const QByteArray png =
        services->exportDataForResolution(300, LBExportPanel::PNG, 0, 0.0, true, nullptr);
    return !png.isEmpty();
}

// The files of `count` different photos; none when one cannot be made.
QStringList photoFiles(qint64 count)
{
    QStringList photos;
    for (qint64 i = 0; i < count; ++i) {
        const QString photo = photoFile(benchFolder(), i);
        if (photo.isEmpty())
            return {};
        photos.append(photo);
    }
    return photos;
}

// The job of a page of `count` photos: its time, or with `memoryAsTime` the most it held
// beyond what the process held before it, in MiB, as milliseconds.
void printPage(benchmark::State& state, Output output, qint64 count, bool memoryAsTime)
{
    const QStringList photos = photoFiles(count);
    if (photos.isEmpty()) {
        state.SkipWithError("the photos' files cannot be made");
        return;
    }
    platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
    PhotoPage page(photos, count);
    const QString pdf = benchFolder().filePath(QStringLiteral("Sheet.pdf"));
    double held = 0.0;
    double job = 0.0;
    for (auto _ : state) {
        resetPeakResident();
        held = residentMiB();
        const bool printed = runJob(page, output, pdf);
        job = std::max(job, peakResidentMiB() - held);
        if (!printed)
            state.SkipWithError("the job failed");
        if (memoryAsTime)
            state.SetIterationTime((peakResidentMiB() - held) / 1000.0);
    }
    state.counters["held_MiB"] = held;
    state.counters["job_MiB"] = job;
}

void BM_PrintToPdf(benchmark::State& state)
{
    printPage(state, Output::Pdf, state.range(0), false);
}

void BM_ExportToPng(benchmark::State& state)
{
    printPage(state, Output::Png, state.range(0), false);
}

void BM_PrintToPdfMemory(benchmark::State& state)
{
    printPage(state, Output::Pdf, state.range(0), true);
}

void BM_PrintToPdfMemory_Baseline(benchmark::State& state)
{
    printPage(state, Output::Pdf, state.range(0) / 4, true);
}

// A page of one photo made and let go once in the process before a document's memory is
// measured: what the first page leaves behind for good (the picture readers loaded, the
// program's caches) is no part of any document, and a benchmark run alone measures what it
// measures after the others.
bool warmedUp()
{
    static const bool warm = [] {
        const QString photo = photoFile(benchFolder());
        if (photo.isEmpty())
            return false;
        {
            const PhotoPage page({photo}, 1);
        }
        malloc_trim(0);
        return true;
    }();
    return warm;
}

// What the process holds for a page of `count` photos, in MiB, as milliseconds.
void placedMemory(benchmark::State& state, qint64 count)
{
    const QString photo = photoFile(benchFolder());
    if (photo.isEmpty() || !warmedUp()) {
        state.SkipWithError("the photo's file cannot be made");
        return;
    }
    double held = 0.0;
    for (auto _ : state) {
        resetPeakResident();
        const double before = residentMiB();
        {
            PhotoPage page({photo}, count);
            malloc_trim(0);
            held = residentMiB() - before;
        }
        state.SetIterationTime(held / 1000.0);
    }
    state.counters["held_MiB"] = held;
}

void BM_PlacedMemory(benchmark::State& state)
{
    placedMemory(state, state.range(0));
}

void BM_PlacedMemory_Baseline(benchmark::State& state)
{
    placedMemory(state, 1);
}

// The document of `count` different photos: with `printed`, the most the process held while
// it was made and printed to a PDF file, else what it holds with it; in MiB, beyond what the
// process held before, as milliseconds.
void differentPhotos(benchmark::State& state, qint64 count, bool printed)
{
    const QStringList photos = photoFiles(count);
    if (photos.isEmpty() || !warmedUp()) {
        state.SkipWithError("the photos' files cannot be made");
        return;
    }
    platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
    const QString pdf = benchFolder().filePath(QStringLiteral("Sheet.pdf"));
    double held = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        resetPeakResident();
        const double before = residentMiB();
        {
            PhotoPage page(photos, count);
            malloc_trim(0);
            held = residentMiB() - before;
            if (printed && !runJob(page, Output::Pdf, pdf))
                state.SkipWithError("the job failed");
            peak = peakResidentMiB() - before;
        }
        state.SetIterationTime((printed ? peak : held) / 1000.0);
    }
    state.counters["held_MiB"] = held;
    state.counters["peak_MiB"] = peak;
}

void BM_DifferentPhotosHeld(benchmark::State& state)
{
    differentPhotos(state, state.range(0), false);
}

void BM_DifferentPhotosHeld_Baseline(benchmark::State& state)
{
    differentPhotos(state, state.range(0) / 4, false);
}

void BM_DifferentPhotosPeak(benchmark::State& state)
{
    differentPhotos(state, state.range(0), true);
}

void BM_DifferentPhotosPeak_Baseline(benchmark::State& state)
{
    differentPhotos(state, state.range(0) / 4, true);
}

// A job printing a page of `count` logos, each a quarter of an inch wide (at the print
// resolution 75 pixels across: some 6,000 fit the job's budget at once).
void printLogos(benchmark::State& state, qint64 count)
{
    const QString logo = logoFile(benchFolder());
    if (logo.isEmpty()) {
        state.SkipWithError("the logo's file cannot be made");
        return;
    }
    platform::PrintInfo::setSharedPrintInfo(platform::PrintInfo());
    PhotoPage page({logo}, count, 18.0);
    const QString pdf = benchFolder().filePath(QStringLiteral("Logos.pdf"));
    for (auto _ : state) {
        if (!runJob(page, Output::Pdf, pdf))
            state.SkipWithError("the job failed");
    }
}

void BM_PrintLogos(benchmark::State& state)
{
    printLogos(state, state.range(0));
}

void BM_PrintLogos_Baseline(benchmark::State& state)
{
    printLogos(state, state.range(0) / 8);
}

} // namespace

BENCHMARK(BM_PrintToPdf)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportToPng)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintToPdfMemory)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintToPdfMemory_Baseline)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacedMemory)->Arg(12)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacedMemory_Baseline)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferentPhotosHeld)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferentPhotosHeld_Baseline)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferentPhotosPeak)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferentPhotosPeak_Baseline)
    ->Arg(12)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLogos)->Arg(8000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLogos_Baseline)->Arg(8000)->Iterations(3)->Unit(benchmark::kMillisecond);
