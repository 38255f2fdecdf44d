// Vector pictures: PDF drawn through the PDF module's painter drawing, so it stays vector in
// printed and exported output; EPS converted to PDF by the `gs` command (never interpreted in
// this process: PostScript is a program, and the data comes from outside); SVG text drawn by
// Qt's renderer.
//
// Every PDF, those gs writes included, is first read and drawn once by a child process of the
// program with a time limit (PDFReading.h), or on a thread of its own with the same limit in a
// program that has no such child, and every conversion has a limit too. What passes its
// limit is refused for the rest of the run, so a picture costs the user at most one limit;
// what else was found is kept a while, and each distinct picture is worked on by one thread at
// a time: another asking for it waits for that answer. That work is what preparing a picture
// means (Image::prepare()), on any thread, so a window need not wait for it.

#include "platform/drawing/Image.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/ThreadsLetGo.h"
#include "platform/drawing/BoundedCache.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/PDFPage.h"
#include "platform/drawing/PDFReading.h"
#include "platform/drawing/PicturePreparation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QPicture>
#include <QPolygonF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTransform>
#include <QWaitCondition>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

// The first page of a PDF document, the bitmap it was last drawn from into pixels, and its
// drawing as the PDF module makes it through a painter. The module sets the painter's
// transform to its own, so the drawing is recorded once and replayed under the caller's
// transform (a replayed picture's transforms are relative to the painter's). Images sharing
// it may be drawn on several threads (a save's preview beside the window): the page, the
// bitmap and the drawing are used under the lock.
class PDFPicture
{
public:
    std::unique_ptr<PDFPage> page;
    QByteArray bytes; // the PDF document
    QSizeF size;      // points
    std::mutex guard;
    QImage bitmap;
    std::optional<QPicture> drawing;
};

namespace {

// How long gs may take to convert an EPS picture, in milliseconds.
std::atomic<int> epsConversionTimeLimit = 30000;
std::atomic<qint64> ghostscriptRuns = 0;
// The most pixels a page is drawn into at once: a larger one is drawn at the resolution
// that fits and scaled up.
constexpr qint64 kLargestBitmap = 64ll * 1024 * 1024;
std::atomic<qint64> vectorDrawingsRecorded = 0;
// What is kept of what gs says: its error comes first, and a program printing without end
// must not fill the memory.
constexpr qsizetype kMostGhostscriptOutput = 4096;
// How often a wait on a child looks whether it was cancelled, in milliseconds.
constexpr int kCancelLook = 50;

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

bool isCancelled(const std::atomic<bool>* cancelled)
{
    return cancelled && cancelled->load();
}

// The first page of PDF data, or a reason it cannot be had, read in this process.
std::shared_ptr<PDFPicture> readPDFHere(const QByteArray& data, QString* reason)
{
    auto picture = std::make_shared<PDFPicture>();
    picture->bytes = data;
    PDFPage::Fault fault = PDFPage::Fault::None;
    picture->page = readPDFPage(data, &fault);
    switch (fault) {
    case PDFPage::Fault::None:
        if (picture->page)
            break;
        [[fallthrough]];
    case PDFPage::Fault::Damaged:
        *reason = QStringLiteral("The PDF picture is damaged and cannot be read.");
        return nullptr;
    case PDFPage::Fault::Locked:
        *reason = QStringLiteral("The PDF picture is protected by a password and cannot be drawn.");
        return nullptr;
    case PDFPage::Fault::NoPage:
        *reason = QStringLiteral("The PDF picture has no page to draw.");
        return nullptr;
    case PDFPage::Fault::NoSize:
        *reason = QStringLiteral("The PDF picture's page has no size.");
        return nullptr;
    case PDFPage::Fault::ModuleMissing:
        *reason = QStringLiteral("PDF pictures cannot be read: a part of the program is missing.");
        return nullptr;
    }
    picture->size = picture->page->size();
    return picture;
}

constexpr char kPDFReadingArgument[] = "--read-pdf-picture";
// What the child says on its standard output: when it starts to read, the page's size once
// it has read it ("size <width> <height>", then it draws the page), and before its verdict
// (empty when it read and drew the PDF).
constexpr QByteArrayView kReadingStarted = "reading\n";
constexpr QByteArrayView kPageSize = "size ";
constexpr QByteArrayView kReadingDone = "read\n";
// How long reading and drawing may take once the child has started to read, in milliseconds.
std::atomic<int> pdfReadingTimeLimit = 10000;
// Set once main() has offered the program as the child.
std::atomic<bool> childReadsPDF = false;

// The child draws the page at 72 dpi, as the preview of a document does, or at fewer dots
// for a page so large that this would be more than this many pixels.
constexpr double kMostCheckPixels = 4'000'000;

// Draws the page once as the screen and the previews draw it (what takes too long here would
// hold the window each time), until `stop` is set.
void drawToCheck(PDFPicture& picture, const std::atomic<bool>* stop = nullptr)
{
    const QSizeF size = picture.size;
    const double scale =
        std::min(1.0, std::sqrt(kMostCheckPixels / std::max(1.0, size.width() * size.height())));
    picture.page->renderToImage(72.0 * scale, 72.0 * scale, stop);
}

// What was found about a picture: for a PDF, whether it reads and draws in time (an empty
// reason), with its page's size when it has been read; for an EPS, its conversion.
struct Verdict
{
    QString reason;
    QSizeF size;
    bool tooSlow = false;
    int limit = 0; // the time limit passed, in milliseconds
    // Not read for now (`reason` says why): the next time it is asked for, it is read.
    bool forNow = false;
};

// The verdict on PDF data whose reading and drawing passed the time limit, with the page's
// size when it was read by then.
Verdict tooSlowVerdict(const QSizeF& size, int limit)
{
    const QString seconds = QString::number(limit / 1000.0);
    const bool sized = size.width() > 0.0 && size.height() > 0.0;
    return Verdict{
        sized ? QStringLiteral("The PDF picture takes longer than %1 seconds to draw.").arg(seconds)
              : QStringLiteral("The PDF picture is damaged: reading it took longer than %1 "
                               "seconds.")
                    .arg(seconds),
        sized ? size : QSizeF(), true, limit};
}

struct Conversion
{
    QByteArray pdf;
    QString error;
    bool tooSlow = false;
};

// What the run knows about pictures, for every thread. A value takes long to find, so one
// thread finds it while others asking for the same wait (`settled`).
struct Findings
{
    QMutex guard;
    QWaitCondition settled;
    // Verdicts on PDF data are small: kept while the run lasts, up to 1 MB of them.
    BoundedCache<Verdict> verdicts{
        1024 * 1024, std::numeric_limits<qint64>::max() / 4,
        [](const Verdict& v) { return qint64(v.reason.size() * 2) + 96; }};
    // At most 64 MB of converted documents, none unused for more than ten minutes, so a
    // long session placing many pictures does not keep them all.
    BoundedCache<Conversion> conversions{
        64 * 1024 * 1024, 10 * 60 * 1000, [](const Conversion& conversion) {
            return qint64(conversion.pdf.size() + conversion.error.size() * 2) + 64;
        }};
    // Pictures that passed their time limit, by key: never worked on again in this run.
    QHash<QByteArray, Verdict> refused;
    QSet<QByteArray> underWay;
    // Pictures whose reason not to be drawn was logged, by key: placing one reads it several
    // times (its size, its graphic, a copy, an undo), and the log tells it once.
    QSet<QByteArray> told;
};

Findings& findings()
{
    static Findings instance;
    return instance;
}

QByteArray pdfKey(const QByteArray& data)
{
    return "pdf:" + QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray epsKey(const QByteArray& postScript)
{
    return "eps:" + QCryptographicHash::hash(postScript, QCryptographicHash::Sha256);
}

// The value known for the key (a refusal first), from a cache of the findings. Called with
// the guard held.
template <typename Value>
std::optional<Value> knownLocked(Findings& f, BoundedCache<Value>& cache, const QByteArray& key);

template <>
std::optional<Verdict> knownLocked(Findings& f, BoundedCache<Verdict>& cache, const QByteArray& key)
{
    if (const auto refused = f.refused.constFind(key); refused != f.refused.cend())
        return *refused;
    return cache.find(key);
}

template <>
std::optional<Conversion> knownLocked(Findings& f, BoundedCache<Conversion>& cache,
                                      const QByteArray& key)
{
    if (const auto refused = f.refused.constFind(key); refused != f.refused.cend())
        return Conversion{{}, refused->reason, true};
    return cache.find(key);
}

// The value for the key: known already, found by another thread meanwhile, or found here by
// `find` (nothing when cancelled: what was not found is not kept). Values found too slow are
// refused for the run.
template <typename Value>
std::optional<Value> settled(BoundedCache<Value> Findings::*cache, const QByteArray& key,
                             const std::atomic<bool>* cancelled,
                             const std::function<std::optional<Value>()>& find)
{
    Findings& f = findings();
    {
        QMutexLocker locked(&f.guard);
        for (;;) {
            if (std::optional<Value> known = knownLocked(f, f.*cache, key))
                return known;
            if (isCancelled(cancelled))
                return std::nullopt;
            if (!f.underWay.contains(key))
                break;
            f.settled.wait(&f.guard, QDeadlineTimer(kCancelLook));
        }
        f.underWay.insert(key);
    }
    std::optional<Value> found = find();
    QMutexLocker locked(&f.guard);
    f.underWay.remove(key);
    bool forNow = false;
    if constexpr (std::is_same_v<Value, Verdict>)
        forNow = found && found->forNow;
    if (found && !forNow) {
        if (found->tooSlow) {
            if constexpr (std::is_same_v<Value, Verdict>)
                f.refused.insert(key, *found);
            else
                f.refused.insert(key, Verdict{found->error, {}, true});
        } else {
            (f.*cache).insert(key, *found);
        }
    }
    f.settled.wakeAll();
    return found;
}

// Logs why the picture of the key cannot be drawn, the first time it is asked in this run.
void tellOnce(const QByteArray& key, const QString& reason)
{
    Findings& f = findings();
    {
        QMutexLocker locked(&f.guard);
        if (f.told.contains(key))
            return;
        f.told.insert(key);
    }
    qWarning().noquote() << reason;
}

// Whether the value for the key is known (nothing left to find).
template <typename Value>
bool isKnown(BoundedCache<Value> Findings::*cache, const QByteArray& key)
{
    Findings& f = findings();
    QMutexLocker locked(&f.guard);
    return knownLocked(f, f.*cache, key).has_value();
}

// Reads the child's output until it has said `expected` or the deadline passed; false when
// it ended, was cancelled or passed the deadline first.
bool awaitSaid(QProcess& child, QByteArray& said, QByteArrayView expected,
               const QDeadlineTimer& deadline, const std::atomic<bool>* cancelled)
{
    while (!said.contains(expected)) {
        if (isCancelled(cancelled) || deadline.hasExpired())
            return false;
        if (child.state() == QProcess::NotRunning) {
            said += child.readAllStandardOutput();
            return said.contains(expected);
        }
        child.waitForReadyRead(int(std::min<qint64>(kCancelLook, deadline.remainingTime())));
        said += child.readAllStandardOutput();
    }
    return true;
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished();
}

// A child that works on a picture dies with the thread that started it, so that however the
// program ends, none goes on (a PostScript program may never end).
void dieWithStarter()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// The threads that read PDF pictures in this process (verdictHere()), those left to end after
// their time limit included: each holds the PDF's bytes and the PDF library's document until
// its reading ends by itself, which a damaged file can put off for minutes. A few at most:
// a reading waits for one of them to end, and while all of them are left to end, it is
// refused for now. (Never destroyed: a thread left to end may outlive the process's end.)
constexpr int kMostReadingThreads = 3;
struct ReadingThreads
{
    std::mutex guard;
    std::condition_variable freed;
    int running = 0;
    int leftToEnd = 0;
};

ReadingThreads& readingThreads()
{
    static auto* threads = new ReadingThreads;
    return *threads;
}

// What reading and drawing the data in this process found, on a thread of its own given the
// time limit a child is given: for a program that has no child to read PDF pictures, or
// could not start one. Drawing is stopped at the limit; poppler's reading (its repair of a
// damaged file) cannot be, and one that passes the limit is left to end on that thread
// (ThreadsLetGo). Nothing when cancelled.
std::optional<Verdict> verdictHere(const QByteArray& data, const std::atomic<bool>* cancelled)
{
    ReadingThreads& threads = readingThreads();
    {
        std::unique_lock taken(threads.guard);
        while (threads.running == kMostReadingThreads) {
            if (threads.leftToEnd == kMostReadingThreads)
                return Verdict{QStringLiteral("The PDF picture cannot be read now: %1 PDF pictures "
                                              "that took too long to read are still being read. "
                                              "It is read again the next time it is opened or "
                                              "placed.")
                                   .arg(kMostReadingThreads),
                               {},
                               false,
                               0,
                               true};
            if (isCancelled(cancelled))
                return std::nullopt;
            threads.freed.wait_for(taken, std::chrono::milliseconds(kCancelLook));
        }
        ++threads.running;
    }
    struct Check
    {
        std::mutex guard;
        std::condition_variable ended;
        bool done = false;
        bool leftToEnd = false;
        QString reason;
        QSizeF size;
        std::atomic<bool> stop = false;
    };
    const auto check = std::make_shared<Check>();
    std::thread([check = check, data = data]() mutable {
        QString reason;
        if (const std::shared_ptr<PDFPicture> picture = readPDFHere(data, &reason)) {
            {
                const std::lock_guard locked(check->guard);
                check->size = picture->size;
            }
            drawToCheck(*picture, &check->stop);
        }
        data = QByteArray();
        bool leftToEnd = false;
        {
            const std::lock_guard locked(check->guard);
            check->reason = reason;
            check->done = true;
            leftToEnd = check->leftToEnd;
            check->ended.notify_all();
        }
        check.reset();
        ReadingThreads& threads = readingThreads();
        {
            const std::lock_guard taken(threads.guard);
            --threads.running;
            if (leftToEnd)
                --threads.leftToEnd;
        }
        threads.freed.notify_all();
        if (leftToEnd)
            ThreadsLetGo::ended();
    }).detach();
    const int limit = pdfReadingTimeLimit;
    const QDeadlineTimer deadline(limit);
    std::unique_lock locked(check->guard);
    while (!check->done) {
        if (isCancelled(cancelled) || deadline.hasExpired()) {
            check->stop = true;
            check->leftToEnd = true;
            {
                const std::lock_guard taken(threads.guard);
                ++threads.leftToEnd;
            }
            ThreadsLetGo::add();
            if (isCancelled(cancelled))
                return std::nullopt;
            return tooSlowVerdict(check->size, limit);
        }
        check->ended.wait_for(locked, std::chrono::milliseconds(
                                          std::min<qint64>(kCancelLook, deadline.remainingTime())));
    }
    return Verdict{check->reason, check->size};
}

// What a child of the program found reading and drawing the data; nothing when cancelled.
// When no child could be had, the data is read and drawn here instead, under the same limit.
std::optional<Verdict> verdictOfChild(const QByteArray& data, const std::atomic<bool>* cancelled)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setChildProcessModifier(dieWithStarter);
    // (The program by the system's own name for it, which no folder's name can change.)
    child.start(QStringLiteral("/proc/self/exe"), {QString::fromLatin1(kPDFReadingArgument)});
    if (!child.waitForStarted())
        return verdictHere(data, cancelled);
    child.write(data);
    child.closeWriteChannel();
    // The time limit counts from the child's start of reading, not from the program's
    // loading before it, which a busy machine may make slow.
    QByteArray said;
    if (!awaitSaid(child, said, kReadingStarted, QDeadlineTimer(30000), cancelled)) {
        stop(child);
        if (isCancelled(cancelled))
            return std::nullopt;
        return verdictHere(data, cancelled);
    }
    const int limit = pdfReadingTimeLimit;
    const bool done = awaitSaid(child, said, kReadingDone, QDeadlineTimer(limit), cancelled);
    bool timedOut = false;
    if (done) {
        // The verdict may come after its mark.
        if (!child.waitForFinished(5000))
            stop(child);
        said += child.readAllStandardOutput();
    } else if (child.state() != QProcess::NotRunning) {
        stop(child);
        if (isCancelled(cancelled))
            return std::nullopt;
        timedOut = true;
    }
    Verdict verdict;
    // "size <width> <height>" once the page was read.
    if (const qsizetype at = said.indexOf(kPageSize); at >= 0) {
        const qsizetype from = at + kPageSize.size();
        const QList<QByteArray> numbers =
            said.mid(from, said.indexOf('\n', from) - from).split(' ');
        if (numbers.size() == 2)
            verdict.size = QSizeF(numbers[0].toDouble(), numbers[1].toDouble());
    }
    if (!(verdict.size.width() > 0.0 && verdict.size.height() > 0.0))
        verdict.size = QSizeF();
    if (done) {
        // The verdict is what follows its mark.
        verdict.reason =
            QString::fromUtf8(said.mid(said.indexOf(kReadingDone) + kReadingDone.size()));
    } else if (timedOut) {
        verdict = tooSlowVerdict(verdict.size, limit);
    } else {
        // A child that ended without its answer met data that made poppler fail.
        verdict.reason = QStringLiteral("The PDF picture is damaged and cannot be read.");
    }
    return verdict;
}

// What is known or found of PDF data from outside: in a child when there is one, else in
// this process; nothing when cancelled.
std::optional<Verdict> pdfVerdict(const QByteArray& data, const std::atomic<bool>* cancelled)
{
    return settled<Verdict>(&Findings::verdicts, pdfKey(data), cancelled, [&] {
        return childReadsPDF && QCoreApplication::instance() ? verdictOfChild(data, cancelled)
                                                             : verdictHere(data, cancelled);
    });
}

// The PostScript of EPS data: all of a plain EPS, the PostScript section of one with a
// DOS binary header (which also holds a preview in TIFF or WMF). Empty when the header
// points outside the data.
QByteArray postScriptSection(const QByteArray& data)
{
    if (!data.startsWith("\xc5\xd0\xd3\xc6"))
        return data;
    if (data.size() < 30)
        return {};
    const quint32 offset = qFromLittleEndian<quint32>(data.constData() + 4);
    const quint32 length = qFromLittleEndian<quint32>(data.constData() + 8);
    if (offset < 30 || length == 0 || quint64(offset) + length > quint64(data.size()))
        return {};
    return data.mid(qsizetype(offset), qsizetype(length));
}

// The size "%%BoundingBox: llx lly urx ury" states, in points (the last one when the
// first says "(atend)"); empty when there is none.
QSizeF boundingBoxSize(const QByteArray& postScript)
{
    static const QRegularExpression box(
        QStringLiteral(
            R"(^%%BoundingBox:[ \t]*(-?[0-9.]+)[ \t]+(-?[0-9.]+)[ \t]+(-?[0-9.]+)[ \t]+(-?[0-9.]+))"),
        QRegularExpression::MultilineOption);
    // The comments are at the start (or, with "(atend)", the end): look at both ends only.
    const QString text =
        QString::fromLatin1(postScript.left(64 * 1024) + '\n' + postScript.right(64 * 1024));
    auto matches = box.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        const double w = m.captured(3).toDouble() - m.captured(1).toDouble();
        const double h = m.captured(4).toDouble() - m.captured(2).toDouble();
        if (w > 0.0 && h > 0.0)
            return {w, h};
    }
    return {};
}

// EPS → PDF through `gs`, with a time limit; nothing when cancelled.
//
// gs runs in a folder of its own that only this user can open and that is removed
// afterwards: its input, its output and, as its temporary folder, an empty one. Its
// "-dSAFER" still lets a program read and write in the temporary folder, which would
// otherwise be the one every program of the user (or every user) shares; and it is given
// no environment of ours, so nothing there (GS_OPTIONS, GS_LIB) changes how it runs. The
// files it writes are bounded as a picture is.
std::optional<Conversion> convertWithGhostscript(const QByteArray& postScript,
                                                 const std::atomic<bool>* cancelled)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        return Conversion{{},
                          QStringLiteral("The EPS picture cannot be drawn: the \"gs\" command "
                                         "(Ghostscript) is not installed.")};
    const auto unwritable = [] {
        return Conversion{
            {},
            QStringLiteral("The EPS picture cannot be drawn: no temporary file could be written.")};
    };
    const TemporaryFolder folder(scratchFolder() + QStringLiteral("/eps-XXXXXX"));
    if (!folder.isValid())
        return unwritable();
    const QString temporary = folder.filePath(QStringLiteral("tmp"));
    if (!makeFolder(temporary))
        return unwritable();
    if (const std::unique_ptr<QFile> input =
            openFile(folder.filePath(QStringLiteral("in.eps")), QIODevice::WriteOnly);
        !input || input->write(postScript) != postScript.size() || !input->flush())
        return unwritable();

    // gs enters its folder by the folder's own bytes, and is given every file in it by a
    // name relative to it, its temporary folder too: no name reaches it as text.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("tmp"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QByteArray place = nativeFromPath(folder.path());
    process.setChildProcessModifier([place] {
        dieWithStarter();
        if (::chdir(place.constData()) != 0)
            ::_exit(127);
        const rlimit files{rlim_t(FileBound::Picture.bytes), rlim_t(FileBound::Picture.bytes)};
        ::setrlimit(RLIMIT_FSIZE, &files);
    });
    ++ghostscriptRuns;
    process.start(gs, {QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-dQUIET"),
                       QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=pdfwrite"),
                       QStringLiteral("-sOutputFile=out.pdf"), QStringLiteral("in.eps")});
    if (!process.waitForStarted())
        return Conversion{
            {}, QStringLiteral("The EPS picture cannot be drawn: \"gs\" could not be started.")};
    // What gs says is read as it comes (a read takes what the pipe holds), and only its start
    // kept.
    QByteArray said;
    const auto listen = [&] {
        const QByteArray more = process.readAll();
        said += more.left(std::max<qsizetype>(0, kMostGhostscriptOutput - said.size()));
    };
    const int limit = epsConversionTimeLimit;
    const QDeadlineTimer deadline(limit);
    while (process.state() != QProcess::NotRunning) {
        if (isCancelled(cancelled)) {
            stop(process);
            return std::nullopt;
        }
        if (deadline.hasExpired()) {
            stop(process);
            return Conversion{{},
                              QStringLiteral("The EPS picture cannot be drawn: \"gs\" took "
                                             "longer than %1 seconds.")
                                  .arg(QString::number(limit / 1000.0)),
                              true};
        }
        process.waitForReadyRead(int(std::min<qint64>(kCancelLook, deadline.remainingTime())));
        listen();
    }
    listen();
    std::optional<QByteArray> pdf;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        pdf = readOutsideFile(folder.filePath(QStringLiteral("out.pdf")), FileBound::Picture);
    if (!pdf || pdf->isEmpty()) {
        // gs names the PostScript error on its output.
        const QString message = QString::fromLocal8Bit(said).simplified().left(200);
        return Conversion{{},
                          QStringLiteral("The EPS picture cannot be drawn: \"gs\" rejected it%1")
                              .arg(message.isEmpty() ? QStringLiteral(".")
                                                     : QStringLiteral(" (%1).").arg(message))};
    }
    return Conversion{*pdf, {}};
}

// The conversion of EPS data, known or made; nothing when cancelled.
std::optional<Conversion> convertedEPS(const QByteArray& postScript,
                                       const std::atomic<bool>* cancelled)
{
    return settled<Conversion>(&Findings::conversions, epsKey(postScript), cancelled,
                               [&] { return convertWithGhostscript(postScript, cancelled); });
}

// A PDF picture that draws, from data the child found drawable; a reason otherwise.
std::shared_ptr<PDFPicture> drawablePDF(const QByteArray& data, const Verdict& verdict,
                                        QString* reason)
{
    if (!verdict.reason.isEmpty()) {
        *reason = verdict.reason;
        return nullptr;
    }
    return readPDFHere(data, reason);
}

} // namespace

ImagePtr Image::fromVectorData(const QByteArray& data, QString* error)
{
    auto image = std::make_shared<Image>(Key{});
    image->_sourceData = data;
    QString reason;
    if (data.startsWith("%PDF-")) {
        image->_kind = RepresentationKind::PDF;
        const Verdict verdict = pdfVerdict(data, nullptr).value_or(Verdict{});
        image->_pdf = drawablePDF(data, verdict, &reason);
        image->_size = verdict.size;
        image->_passedItsBound = verdict.tooSlow;
    } else {
        image->_kind = RepresentationKind::EPS;
        const QByteArray postScript = postScriptSection(data);
        if (postScript.isEmpty()) {
            reason = QStringLiteral("The EPS picture's binary header is damaged.");
        } else {
            image->_size = boundingBoxSize(postScript);
            const Conversion conversion = convertedEPS(postScript, nullptr).value_or(Conversion{});
            reason = conversion.error;
            image->_passedItsBound = conversion.tooSlow;
            if (reason.isEmpty()) {
                const Verdict verdict = pdfVerdict(conversion.pdf, nullptr).value_or(Verdict{});
                image->_pdf = drawablePDF(conversion.pdf, verdict, &reason);
                image->_passedItsBound = verdict.tooSlow;
                if (verdict.tooSlow && verdict.size.isValid())
                    reason = QStringLiteral("The EPS picture takes longer than %1 seconds to draw.")
                                 .arg(QString::number(verdict.limit / 1000.0));
                else if (!image->_pdf)
                    reason = QStringLiteral("The EPS picture cannot be drawn: %1").arg(reason);
            }
        }
    }
    if (image->_pdf)
        image->_size = image->_pdf->size;
    image->_loadError = reason;
    if (!reason.isEmpty()) {
        tellOnce(image->_kind == RepresentationKind::PDF ? pdfKey(data) : epsKey(data), reason);
        setError(error, reason);
    }
    return image;
}

bool Image::needsPreparation(const QByteArray& data)
{
    if (data.startsWith("%PDF-"))
        return !isKnown(&Findings::verdicts, pdfKey(data));
    if (!data.startsWith("%!PS") && !data.startsWith("\xc5\xd0\xd3\xc6"))
        return false;
    const QByteArray postScript = postScriptSection(data);
    if (postScript.isEmpty())
        return false;
    const QByteArray key = epsKey(postScript);
    std::optional<Conversion> conversion;
    {
        Findings& f = findings();
        QMutexLocker locked(&f.guard);
        conversion = knownLocked(f, f.conversions, key);
    }
    if (!conversion)
        return true;
    return conversion->error.isEmpty() && !isKnown(&Findings::verdicts, pdfKey(conversion->pdf));
}

void Image::prepare(const QByteArray& data, const std::atomic<bool>* cancelled)
{
    if (data.startsWith("%PDF-")) {
        pdfVerdict(data, cancelled);
        return;
    }
    const QByteArray postScript = postScriptSection(data);
    if (postScript.isEmpty())
        return;
    if (const std::optional<Conversion> conversion = convertedEPS(postScript, cancelled);
        conversion && conversion->error.isEmpty())
        pdfVerdict(conversion->pdf, cancelled);
}

ImagePtr Image::awaitingPreparation(const QByteArray& data, const QSizeF& size)
{
    auto image = std::make_shared<Image>(Key{});
    image->_sourceData = sharedData(data);
    image->_kind = data.startsWith("%PDF-") ? RepresentationKind::PDF : RepresentationKind::EPS;
    if (image->_kind == RepresentationKind::EPS)
        image->_size = boundingBoxSize(postScriptSection(data));
    if (image->_size.isEmpty())
        image->_size = size;
    image->_awaitingPreparation = true;
    return image;
}

void setEPSConversionTimeLimit(int milliseconds)
{
    epsConversionTimeLimit = milliseconds;
}

qint64 ghostscriptConversionsStarted()
{
    return ghostscriptRuns;
}

qint64 pdfVectorDrawingsRecorded()
{
    return vectorDrawingsRecorded;
}

std::optional<int> servePDFReadingIfAsked(int argc, char** argv)
{
    if (argc < 2 || qstrcmp(argv[1], kPDFReadingArgument) != 0) {
        childReadsPDF = true;
        return std::nullopt;
    }
    const auto say = [](const QByteArray& text) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
    };
    say(kReadingStarted.toByteArray());
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QByteArray data = input.readAll();
    QString reason;
    if (const std::shared_ptr<PDFPicture> picture = readPDFHere(data, &reason)) {
        const QSizeF size = picture->size;
        say(kPageSize.toByteArray() + QByteArray::number(size.width(), 'g', 17) + ' '
            + QByteArray::number(size.height(), 'g', 17) + '\n');
        drawToCheck(*picture);
    }
    say(kReadingDone.toByteArray() + reason.toUtf8());
    return 0;
}

void setPDFReadingTimeLimit(int milliseconds)
{
    pdfReadingTimeLimit = milliseconds;
}

void setPDFReadingInChildren(bool inChildren)
{
    childReadsPDF = inChildren;
}

QByteArray Image::pdfData() const
{
    return _pdf ? _pdf->bytes : QByteArray();
}

ImagePtr Image::withSVGData(const QByteArray& data, QString* error)
{
    auto renderer = std::make_shared<QSvgRenderer>(data);
    if (!renderer->isValid() || renderer->viewBoxF().isEmpty()) {
        setError(error, QStringLiteral("The SVG picture cannot be read."));
        return nullptr;
    }
    auto image = std::make_shared<Image>(Key{});
    image->_kind = RepresentationKind::SVG;
    image->_size = renderer->viewBoxF().size();
    image->_vector = std::move(renderer);
    image->_sourceData = data;
    return image;
}

ImagePtr Image::withDrawing(std::shared_ptr<const ImageDrawing> drawing, const QSizeF& size)
{
    if (!drawing || size.isEmpty())
        return nullptr;
    auto image = std::make_shared<Image>(Key{});
    image->_kind = RepresentationKind::Drawing;
    image->_size = size;
    image->_drawingSize = size;
    image->_drawing = std::move(drawing);
    return image;
}

ImagePtr Image::copy() const
{
    auto image = std::make_shared<Image>(Key{});
    image->_kind = _kind;
    image->_size = _size;
    image->_bitmap = _bitmap;
    image->_sourceData = _sourceData;
    image->_dataRetained = _dataRetained;
    image->_reducedFromData = _reducedFromData;
    image->_vector = _vector;
    image->_drawing = _drawing;
    image->_drawingSize = _drawingSize;
    image->_pdf = _pdf;
    image->_loadError = _loadError;
    image->_passedItsBound = _passedItsBound;
    image->_awaitingPreparation = _awaitingPreparation;
    image->_fromLossyData = _fromLossyData;
    image->_origin = _origin;
    return image;
}

void drawPictureMark(QPainter& painter, const QRectF& rect, const QString& text, bool waiting)
{
    // Drawn untransformed, in the device's pixels: what a reset leaves of the transform (a
    // widget's place in the window it is painted into) still applies after it.
    const QTransform drawing = painter.deviceTransform();
    painter.save();
    painter.resetTransform();
    const QPolygonF shape = (drawing * painter.deviceTransform().inverted()).map(QPolygonF(rect));
    const QRectF box = shape.boundingRect();
    if (box.width() < 2.0 || box.height() < 2.0) {
        painter.restore();
        return;
    }
    const QColor ink = waiting ? QColor(110, 110, 110) : QColor(170, 40, 40);
    QPainterPath outline;
    outline.addPolygon(shape);
    outline.closeSubpath();
    painter.setClipPath(outline, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outline, waiting ? QColor(238, 238, 238, 220) : QColor(252, 234, 232, 220));
    QPen pen(ink, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.drawLine(shape.value(0), shape.value(2));
    painter.drawLine(shape.value(1), shape.value(3));
    // The text, plain, where there is room for a line of it.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QFont font;
    font.setPixelSize(qMax(1, qRound(11 * ratio)));
    painter.setFont(font);
    const qreal margin = 4 * ratio;
    const QRectF room = box.adjusted(margin, margin, -margin, -margin);
    if (!text.isEmpty() && room.height() >= 14 * ratio && room.width() >= 40 * ratio) {
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        const QRectF used = painter.boundingRect(room, flags, text).intersected(room);
        painter.fillRect(used.adjusted(-2 * ratio, -1 * ratio, 2 * ratio, 1 * ratio),
                         waiting ? QColor(238, 238, 238) : QColor(252, 234, 232));
        painter.setPen(ink.darker(130));
        painter.drawText(room, flags, text);
    }
    painter.restore();
}

void Image::drawPDFInRect(QPainter& painter, bool onScreen, const QRectF& rect,
                          const QRectF& fromRect) const
{
    const QSizeF page = _pdf->size;
    const QRectF part = fromRect.isEmpty() ? QRectF(QPointF(0, 0), _size) : fromRect;
    if (part.isEmpty() || _size.isEmpty())
        return;
    // The whole page placed so that `part` of the picture lands on rect.
    const qreal sx = rect.width() / part.width() * _size.width() / page.width();
    const qreal sy = rect.height() / part.height() * _size.height() / page.height();
    const QRectF whole(rect.x() - part.x() * rect.width() / part.width(),
                       rect.y() - part.y() * rect.height() / part.height(), page.width() * sx,
                       page.height() * sy);
    painter.save();
    if (!fromRect.isEmpty())
        painter.setClipRect(rect, Qt::IntersectClip);

    // Into pixels (the screen, a preview, a thumbnail, an exported picture) the page is drawn
    // as a bitmap at the pixel size it covers, as the child that prepared it drew it in time;
    // only printed and PDF output take its drawing as vector, which may take far longer.
    const QPaintDevice* device = painter.device();
    const bool intoPixels =
        onScreen
        || (device
            && (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap
                || device->devType() == QInternal::Widget));
    if (intoPixels) {
        const QTransform transform = painter.deviceTransform();
        QSizeF covered(whole.width() * std::hypot(transform.m11(), transform.m12()),
                       whole.height() * std::hypot(transform.m21(), transform.m22()));
        if (const double most = double(kLargestBitmap); covered.width() * covered.height() > most)
            covered *= std::sqrt(most / (covered.width() * covered.height()));
        const QSize pixels(std::max(1, qRound(covered.width())),
                           std::max(1, qRound(covered.height())));
        QImage bitmap;
        {
            const std::lock_guard locked(_pdf->guard);
            if (_pdf->bitmap.size() != pixels)
                _pdf->bitmap = _pdf->page
                                   ->renderToImage(72.0 * pixels.width() / page.width(),
                                                   72.0 * pixels.height() / page.height())
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            bitmap = _pdf->bitmap;
        }
        if (!bitmap.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(whole, bitmap);
        }
        painter.restore();
        return;
    }
    // Vector: poppler's drawing in points of the page, replayed, kept to the page.
    std::unique_lock locked(_pdf->guard);
    if (!_pdf->drawing) {
        ++vectorDrawingsRecorded;
        _pdf->drawing.emplace();
        QPainter recorder(&*_pdf->drawing);
        _pdf->page->renderToPainter(&recorder);
    }
    const QPicture drawing = *_pdf->drawing;
    locked.unlock();
    painter.translate(whole.topLeft());
    painter.scale(sx, sy);
    painter.setClipRect(QRectF(QPointF(0, 0), page), Qt::IntersectClip);
    // A picture replays scaled by the device's resolution over the one it was recorded
    // at; this one holds points, so that scaling is undone.
    if (device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
        painter.scale(qreal(drawing.logicalDpiX()) / device->logicalDpiX(),
                      qreal(drawing.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(0, 0, drawing);
    painter.restore();
}

} // namespace platform
