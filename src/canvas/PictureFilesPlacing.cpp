#include "canvas/PictureFilesPlacing.h"

#include "canvas/LBGraphicView.h"
#include "platform/core/Error.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"
#include "platform/drawing/Image.h"
#include "platform/ui/DocumentController.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QWaitCondition>

#include <algorithm>
#include <deque>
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
        enum Kind { Picture, LeftToPrepare, Refused } kind = Refused;
        QSizeF size;
        LBGraphic::ImagePtr picture;
    };

    QMutex guard;
    // The worker waits here for room among those waiting.
    QWaitCondition room;
    std::deque<Read> waiting;
    // Set under the guard; read by the worker's hook without it.
    std::atomic<bool> cancelled = false;
    bool finished = false;
};

QSizeF PictureFilesPlacing::placedSize(const QSizeF& natural, const QRectF& page)
{
    if (page.isEmpty()
        || (natural.width() / page.width() <= kLargerThanPage
            && natural.height() / page.height() <= kLargerThanPage))
        return natural;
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
    cancel();
}

bool PictureFilesPlacing::start(platform::Document* document, QWidget* window, int progressDelayMs,
                                Done done)
{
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
    placing.work = [shared = _shared, paths, page = _page, dpi = _dpi, hook = _hook,
                    types = LBGraphicView::imageFileTypes()](platform::WorkProgress& progress,
                                                             platform::Error*) {
        for (const QString& path : paths) {
            if (hook)
                hook(shared->cancelled);
            if (shared->cancelled)
                break;
            // As a picture file placed alone is read (LBGraphicView::
            // makeNewImageFromContentsOfFile()).
            Shared::Read read;
            const QString extension = QFileInfo(path).suffix().toLower();
            if (extension == QLatin1String("eps") || extension == QLatin1String("pdf")) {
                read.kind = Shared::Read::LeftToPrepare;
            } else if (types.contains(extension)) {
                QString error;
                if (const std::optional<QSizeF> natural =
                        platform::Image::statedSizeOfFile(path, &error);
                    natural && natural->width() > 0.0 && natural->height() > 0.0) {
                    read.size = placedSize(*natural, page);
                    read.picture = platform::Image::fromFile(
                        path, &error, LBGraphic::pixelsToDraw(read.size, dpi));
                }
                if (read.picture)
                    read.kind = Shared::Read::Picture;
                else
                    qWarning("The picture \"%s\" could not be read: %s", qPrintable(path),
                             qPrintable(error));
            }
            QMutexLocker locked(&shared->guard);
            while (!shared->cancelled && shared->waiting.size() >= kMostWaiting)
                shared->room.wait(&shared->guard);
            if (shared->cancelled)
                break;
            shared->waiting.push_back(std::move(read));
            progress.wakeSteps();
        }
        {
            QMutexLocker locked(&shared->guard);
            shared->finished = true;
        }
        progress.wakeSteps();
        return true;
    };
    placing.step = [this](platform::WorkProgress& progress) {
        using Step = platform::DocumentController::Step;
        const bool over = makeGraphics();
        progress.setFraction(_files.isEmpty() ? 1.0 : double(_handled) / double(_files.size()));
        if (over)
            return Step::Done;
        QMutexLocker locked(&_shared->guard);
        return _shared->waiting.empty() && !_shared->finished ? Step::Wait : Step::More;
    };
    placing.stopping = [shared = _shared] {
        QMutexLocker locked(&shared->guard);
        shared->cancelled = true;
        shared->cancelled.notify_all();
        shared->room.wakeAll();
    };
    placing.ended = [this](const platform::Error& error) {
        _running = 0;
        Done told = std::exchange(_done, {});
        if (!told)
            return;
        if (!error.domain.isEmpty() || !error.description.isEmpty())
            told(std::nullopt);
        else
            told(std::exchange(_placed, {}));
    };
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
        std::optional<Shared::Read> next;
        bool finished = false;
        {
            QMutexLocker locked(&_shared->guard);
            if (!_shared->waiting.empty()) {
                next = std::move(_shared->waiting.front());
                _shared->waiting.pop_front();
                _shared->room.wakeOne();
            }
            finished = _shared->finished;
        }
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
        if (turn.elapsed() >= kTurnMs)
            return false;
    }
}
