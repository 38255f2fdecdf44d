/*
 * Places many picture files on the page. A worker reads each file once. It sizes the picture to
 * the page and decodes it at the pixels it will be drawn with, then passes one Read per file
 * through a hand-over that holds at most 32 reads. Steps on the window's thread take the reads in
 * file order and make graphics with the caller's `make`. The ended callback hands the collected
 * lists to `done`. Only the hand-over, held in a shared pointer, is reached by both threads.
 */
#include "canvas/PictureFilesPlacing.h"

#include "canvas/LBGraphicView.h"
#include "canvas/WorkerHandOver.h"
#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"
#include "platform/drawing/Image.h"
#include "platform/ui/DocumentController.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// How many pictures read may wait to be made into graphics.
constexpr std::size_t kMostWaiting = 32;
// How long the window's thread makes graphics before it answers its events again, in
// milliseconds.
constexpr int kTurnMs = 20;
// A picture more than this many times the page's width or height is shrunk to the page.
constexpr double kLargerThanPage = 1.3;

} // namespace

struct PictureFilesPlacing::Shared
{
    // What the worker made of a file, in the files' order.
    struct Read
    {
        // A file whose extension is neither EPS, PDF nor a known picture type keeps this default
        // and ends up refused, with no size or picture.
        enum Kind { Picture, LeftToPrepare, Refused } kind = Refused;
        QSizeF size;
        LBGraphic::ImagePtr picture;
    };

    WorkerHandOver<Read> handOver{kMostWaiting};
};

QSizeF PictureFilesPlacing::placedSize(const QSizeF& natural, const QRectF& page)
{
    // An empty page gives the natural size unchanged and avoids dividing by its zero width or
    // height.
    if (page.isEmpty()
        || (natural.width() / page.width() <= kLargerThanPage
            && natural.height() / page.height() <= kLargerThanPage))
        return natural;
    // Both sides keep their ratio and shrink by the tighter fit. For example, 1200×400 on a
    // 600×800 page has 1200/600 = 2 > 1.3, and the scale is min(0.5, 2) = 0.5, giving 600×200. A
    // 700×900 picture on the same page stays as it is, since 1.17 and 1.125 are both at most 1.3.
    return natural * std::min(page.width() / natural.width(), page.height() / natural.height());
}

PictureFilesPlacing::PictureFilesPlacing(QList<File> files, const QRectF& page, qint64 dpi,
                                         Make make, WorkerHook hook, QObject* parent)
    : QObject(parent),
      _files(std::move(files)),
      _page(page),
      _dpi(dpi),
      _make(std::move(make)),
      _hook(std::move(hook)),
      _shared(std::make_shared<Shared>())
{}

PictureFilesPlacing::~PictureFilesPlacing()
{
    // The step and the ended callback capture `this`, so the operation is stopped before the
    // object goes.
    cancel();
}

bool PictureFilesPlacing::start(platform::Document* document, QWidget* window, int progressDelayMs,
                                Done done)
{
    // Cleared again below when the controller refuses to run, so a refused start never calls it.
    _done = std::move(done);
    const auto string = [](const char* key) {
        return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
    };
    platform::DocumentController::LongWork placing;
    placing.document = document;
    placing.owner = this;
    placing.window = window;
    placing.progressDelayMs = progressDelayMs;
    placing.title = string("Placing Pictures");
    placing.message = string("Reading %1 picture files\u2026").arg(_files.size());
    // The design stays the user's meanwhile: the pictures are placed once all are read.
    placing.holdsDocument = false;
    if (document)
        placing.busy =
            string("Pictures are being placed in \u201c%1\u201d.").arg(document->displayName());
    QStringList paths;
    for (const File& file : std::as_const(_files))
        paths.append(file.path);
    // The worker captures copies of the paths, page, dpi, hook and file types, plus its own
    // reference to the hand-over, which keeps the hand-over alive for as long as the worker runs.
    placing.work = [shared = _shared, paths, page = _page, dpi = _dpi, hook = _hook,
                    types = LBGraphicView::imageFileTypes()](platform::WorkProgress& progress,
                                                             platform::Error*) {
        for (const QString& path : paths) {
            if (hook)
                hook(shared->handOver.stopped());
            if (shared->handOver.stopped())
                break;
            // As a picture file placed alone is read (LBGraphicView::
            // makeNewImageFromContentsOfFile()).
            Shared::Read read;
            // Lower-cased so that "PNG" and "png" match alike.
            const QString extension = QFileInfo(path).suffix().toLower();
            // EPS and PDF are not read here; they go back to the caller with no size or picture.
            if (extension == QLatin1String("eps") || extension == QLatin1String("pdf")) {
                read.kind = Shared::Read::LeftToPrepare;
            } else if (types.contains(extension)) {
                // The file read once: its stated size, then its picture at the size it is
                // drawn, both from the same bytes.
                QString error;
                if (const std::optional<QByteArray> data =
                        platform::readOutsideFile(path, platform::FileBound::Picture, &error)) {
                    // A missing or zero width or height leaves the picture null, so the file is
                    // logged and refused.
                    if (const std::optional<QSizeF> natural =
                            platform::Image::statedSize(*data, &error);
                        natural && natural->width() > 0.0 && natural->height() > 0.0) {
                        read.size = placedSize(*natural, page);
                        read.picture = platform::Image::fromData(
                            *data, &error, LBGraphic::pixelsToDraw(read.size, dpi));
                    }
                }
                if (read.picture)
                    read.kind = Shared::Read::Picture;
                else
                    qWarning().noquote()
                        << platform::shownPath(path) << "could not be read:" << error;
            }
            // This blocks while 32 reads wait. It returns false only once stopped, and the read is
            // then dropped.
            if (!shared->handOver.put(std::move(read)))
                break;
            progress.wakeSteps();
        }
        // This is reached when stopped too, so take() reports the end and the last step returns
        // Done.
        shared->handOver.finish();
        progress.wakeSteps();
        return true;
    };
    placing.step = [this](platform::WorkProgress& progress) {
        using Step = platform::DocumentController::Step;
        const bool over = makeGraphics();
        // With 10 files and 4 handled, the fraction is 0.4; an empty list shows 1.0 rather than
        // dividing by zero.
        progress.setFraction(_files.isEmpty() ? 1.0 : double(_handled) / double(_files.size()));
        if (over)
            return Step::Done;
        // Wait when nothing is queued and the worker has not finished, so steps idle until
        // wakeSteps(); otherwise there is more to take at once.
        return _shared->handOver.waitsForWorker() ? Step::Wait : Step::More;
    };
    placing.stopping = [shared = _shared] { shared->handOver.stop(); };
    placing.ended = [this](const platform::Error& error) {
        _running = 0;
        // Taken out so that `done` runs at most once, and not at all after cancel() emptied it.
        Done told = std::exchange(_done, {});
        if (!told)
            return;
        // Any error with a domain or a description reports nothing; otherwise the lists are moved
        // out, leaving _placed empty.
        if (!error.domain.isEmpty() || !error.description.isEmpty())
            told(std::nullopt);
        else
            told(std::exchange(_placed, {}));
    };
    // A zero id means the controller did not run the operation.
    _running = platform::DocumentController::sharedDocumentController().run(std::move(placing));
    if (!_running)
        _done = {};
    return _running != 0;
}

void PictureFilesPlacing::cancel()
{
    _done = {};
    if (_running)
        platform::DocumentController::sharedDocumentController().stop(_running);
}

bool PictureFilesPlacing::makeGraphics()
{
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        // The worker puts exactly one read per file, in order, so _handled indexes the file each
        // read belongs to.
        auto [next, finished] = _shared->handOver.take();
        if (!next)
            return finished;
        const File& file = _files.at(_handled++);
        if (next->kind == Shared::Read::LeftToPrepare) {
            _placed.leftToPrepare.append(file);
        } else if (const LBGraphicPtr made = next->kind == Shared::Read::Picture
                                                 ? _make(file, next->size, next->picture)
                                                 : nullptr) {
            _placed.graphics.append(made);
        } else {
            _placed.refused.append(file.path);
        }
        // Checked after each item, so every step makes at least one graphic when one is waiting.
        if (turn.elapsed() >= kTurnMs)
            return false;
    }
}
