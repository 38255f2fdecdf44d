#include "platform/ui/DocumentController.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadsLetGo.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/ProgressWindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace platform {

namespace {

QString dialogString(const char* key)
{
    return LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(path.startsWith(u'/') ? path
                                                 : absolutePathFromNative(nativeFromPath(path)));
}

const QString RecentDocumentsKey = QStringLiteral("Recent Documents");

// The recent documents' paths as the system names them (FileNames.h). One that keeps bytes
// that are not UTF-8 is stored as its bytes: the settings file keeps no text of them.
QStringList storedRecentPaths()
{
    QStringList paths;
    for (const QVariant& entry :
         UserDefaults::standardUserDefaults().arrayForKey(RecentDocumentsKey)) {
        const QString path = pathFromStored(entry);
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void storeRecentPaths(const QStringList& paths)
{
    QVariantList list;
    for (const QString& path : paths)
        list.append(storedPath(path));
    UserDefaults::standardUserDefaults().setObject(list, RecentDocumentsKey);
}

// Whether the two paths name one file: cleaned and absolute, or through links.
bool sameFile(const QString& path, const QString& other)
{
    if (path.isEmpty() || other.isEmpty())
        return false;
    if (cleanAbsolute(path) == cleanAbsolute(other))
        return true;
    const QString real = canonicalPath(path);
    return !real.isEmpty() && canonicalPath(other) == real;
}

Error cancelledOpening(const QString& path)
{
    return Error{CancelledErrorDomain, 0,
                 QStringLiteral("The opening of \"%1\" was cancelled.").arg(shownFileName(path))};
}

// A reading by the program's one-step reader: all of it at once, on the main thread.
class ReadingAtOnce : public DocumentReading
{
public:
    using Read = std::function<std::unique_ptr<Document>(const QString&, const QString&, Error*)>;
    ReadingAtOnce(const QString& path, const QString& type, Read read)
        : _path(path), _type(type), _read(std::move(read))
    {}
    bool read(WorkProgress&, Error* error) override
    {
        _document = _read ? _read(_path, _type, error) : nullptr;
        // Made on an open's worker (a file whose digests take long), the document lives on
        // the window's thread like every other: its events and its deletion are handled there.
        if (_document && _document->thread() != QCoreApplication::instance()->thread())
            _document->moveToThread(QCoreApplication::instance()->thread());
        return bool(_document);
    }
    std::unique_ptr<Document> makeDocument(Error*) override { return std::move(_document); }

private:
    QString _path;
    QString _type;
    Read _read;
    std::unique_ptr<Document> _document;
};

// The bytes a stamp of the item digests (ItemStamp::Bytes::Digested): its regular files,
// the package's members, that are not too large to digest.
qint64 bytesDigested(const QString& path)
{
    // (By the path's own bytes: a name Qt would decode otherwise counts too.)
    qint64 bytes = 0;
    const auto count = [&bytes](const QString& file) {
        const ItemInfo info(file);
        if (info.isFile() && !info.isSymLink() && info.size() <= ItemStamp::DigestedBytes)
            bytes += info.size();
    };
    count(path);
    if (isFolder(path)) {
        for (const QString& member : folderEntries(path, Entries::NotFolders))
            count(path + u'/' + member);
    }
    return bytes;
}

// Digesting more than this on the window's thread would keep it from answering for a
// noticeable moment (a tenth of a second or so): the open runs on a worker instead.
constexpr qint64 LongDigestBytes = 32 * 1024 * 1024;

// How many times a file another program saves while it is read is read in all, before
// the open gives up.
constexpr int MostReadings = 3;

Error keptChanging(const QString& path)
{
    return Error{QStringLiteral("DocumentErrorDomain"), 0,
                 dialogString("\u201c%1\u201d kept changing while it was read: another "
                              "application is saving it. Open it again once it is saved.")
                     .arg(shownFileName(path))};
}

// The window a sheet goes on: the given one's, while it is shown.
QWidget* shownWindow(QWidget* window)
{
    QWidget* top = window ? window->window() : nullptr;
    return top && top->isVisible() ? top : nullptr;
}

// How long a stop waits for a worker before it lets the worker go, in milliseconds.
std::atomic<int> stopLimit{3000};

std::chrono::steady_clock::time_point stopDeadline()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(stopLimit.load());
}

// Tells when a window hides or goes: the progress that is a sheet of it moves then.
class HostWatch : public QObject
{
public:
    HostWatch(QWidget* host, std::function<void()> gone) : _gone(std::move(gone))
    {
        host->installEventFilter(this);
        connect(host, &QObject::destroyed, this, [this] { _gone(); });
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            _gone();
        return false;
    }

private:
    std::function<void()> _gone;
};

} // namespace

// What an operation's worker thread holds, shared with the operation: a worker that is let go
// keeps it to its end (it touches nothing else), and it is then released on the window's
// thread, where the reading's document and whatever else the work was handed were made.
struct DocumentController::Worker
{
    WorkProgress progress;
    // The work: an open's reading, or the work asked for.
    std::unique_ptr<DocumentReading> reading;
    std::function<bool(WorkProgress& progress, Error* error)> work;
    // Read by the window's thread once the worker has ended.
    bool done = false;
    Error error;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false; // the work returned
    bool letGo = false; // nobody waits for it any more: its end is told to nobody

    // Waits for the thread until the deadline, and lets it go if it still runs then; whether
    // it ended. (None: it ended.)
    bool endBy(std::chrono::steady_clock::time_point deadline)
    {
        if (!thread.joinable())
            return true;
        std::unique_lock lock(mutex);
        if (!endedSignal.wait_until(lock, deadline, [this] { return ended; })) {
            // (Under the lock: the thread sees that it was let go only once it is detached.)
            letGo = true;
            ThreadsLetGo::add();
            thread.detach();
            return false;
        }
        lock.unlock();
        thread.join();
        return true;
    }
};

// An operation under way: an open (the controller's own), or long work asked for
// (LongWork); its worker, its steps, its progress window and who learns its end.
struct DocumentController::Operation
{
    enum class Kind { Open, Work };
    Kind kind = Kind::Work;
    quint64 number = 0;
    QString title;
    // An open: the file and the requests for it (its reading is the worker's).
    QString path;
    ItemStamp stamp; // the file just before it was read
    int readings = 1;
    QList<OpenRequest> requests;
    // Other work, as asked for; its document and owner while they live.
    LongWork asked;
    QPointer<Document> document;
    QPointer<QObject> owner;
    // A save (isSavingDocument()), and the reason of a failure its worker gives none of.
    bool saving = false;
    const char* failureText = "The file is damaged or not a document.";
    std::shared_ptr<Worker> worker = std::make_shared<Worker>();
    // Whether the worker has ended (or there is none), and the steps (or there are none).
    bool workEnded = false;
    bool stepsEnded = false;
    bool ending = false;
    ProgressWindow* window = nullptr;
    // The window the progress is a sheet of, while it is one, and what tells when it goes.
    QPointer<QWidget> host;
    bool onHost = false;
    QObject* hostWatch = nullptr;
    QTimer* appearing = nullptr;
    QTimer* stepping = nullptr;
    QTimer* stopWait = nullptr;
    QMetaObject::Connection ownerGoes;

    bool isOpen() const { return kind == Kind::Open; }
    bool isShown() const { return isOpen() || asked.shown; }
    bool holdsDocument() const { return !isOpen() && asked.shown && asked.holdsDocument; }
    WorkProgress& progress() const { return worker->progress; }
    bool done() const { return workEnded && worker->done; }

    // Told to stop, once: what waits for the steps woken.
    void cancel()
    {
        if (progress().isCancelled())
            return;
        progress().cancel();
        if (asked.stopping)
            asked.stopping();
    }

    // Where the user waits for it, the progress says that it is stopping, while its worker has
    // yet to end.
    void showStopping()
    {
        if (window && !workEnded)
            window->setMessage(dialogString("Stopping\u2026"));
    }

    // The worker waited for until the deadline, let go if it still runs then; the timers and
    // the progress window gone. Whether the worker ended.
    bool stop(std::chrono::steady_clock::time_point deadline)
    {
        QObject::disconnect(ownerGoes);
        const bool ended = worker->endBy(deadline);
        delete hostWatch;
        hostWatch = nullptr;
        delete appearing;
        appearing = nullptr;
        delete stepping;
        stepping = nullptr;
        delete stopWait;
        stopWait = nullptr;
        if (window) {
            if (done() && !progress().isCancelled())
                window->setValue(progress().fraction());
            window->endProgressWindow();
            window = nullptr;
        }
        return ended;
    }

    // Tells whoever asked that the operation stopped without its result.
    void tellStopped()
    {
        if (isOpen()) {
            const Error error = cancelledOpening(path);
            for (const OpenRequest& request : std::as_const(requests)) {
                if (request.didOpen)
                    request.didOpen(nullptr, error);
            }
        } else if (asked.ended) {
            asked.ended(Error{CancelledErrorDomain, 0, QStringLiteral("The work was stopped.")});
        }
    }

    // The reason of a failure, which a worker that gives none still leaves the user.
    Error failure() const
    {
        Error reason = worker->error;
        if (reason.description.isEmpty())
            reason.description = dialogString(failureText);
        return reason;
    }
};

DocumentController::DocumentController() = default;

DocumentController::~DocumentController()
{
    stopOperations();
}

DocumentController& DocumentController::sharedDocumentController()
{
    static DocumentController* controller = new DocumentController;
    return *controller;
}

QString DocumentController::typeForFileName(const QString& path) const
{
    const QString extension = QFileInfo(path).suffix();
    if (extension.isEmpty() || !_types.typeForExtension)
        return QString();
    return _types.typeForExtension(extension);
}

void DocumentController::addDocument(Document* document)
{
    if (!document || _documents.contains(document))
        return;
    document->setParent(this);
    _documents.append(document);
    connect(document, &QObject::destroyed, this,
            [this](QObject* object) { _documents.removeOne(static_cast<Document*>(object)); });
    // An untitled document takes its number now that it is one of the open documents.
    document->synchronizeWindowTitles();
    Q_EMIT documentAdded(document);
}

void DocumentController::removeDocument(Document* document)
{
    if (!_documents.removeOne(document))
        return;
    disconnect(document, &QObject::destroyed, this, nullptr);
    Q_EMIT documentRemoved(document);
    if (document->parent() == this)
        document->deleteLater();
}

Document* DocumentController::documentForFileName(const QString& path) const
{
    for (Document* document : _documents) {
        if (sameFile(path, document->fileName()))
            return document;
    }
    return nullptr;
}

DocumentController::Operation* DocumentController::openingForFileName(const QString& path) const
{
    for (Operation* operation : _operations) {
        if (operation->isOpen() && sameFile(path, operation->path))
            return operation;
    }
    return nullptr;
}

bool DocumentController::isOpeningFile(const QString& path) const
{
    return openingForFileName(path) != nullptr;
}

QStringList DocumentController::filesBeingOpened() const
{
    QStringList paths;
    for (const Operation* operation : _operations) {
        if (operation->isOpen())
            paths << operation->path;
    }
    return paths;
}

void DocumentController::addAndShowDocument(Document* document)
{
    document->makeWindowControllers();
    addDocument(document);
    document->showWindows();
}

Document* DocumentController::openUntitledDocument()
{
    if (!_types.makeUntitled)
        return nullptr;
    std::unique_ptr<Document> document = _types.makeUntitled(_types.defaultType);
    if (!document)
        return nullptr;
    Document* made = document.release();
    addAndShowDocument(made);
    return made;
}

QStringList DocumentController::recentDocumentPaths() const
{
    const QStringList stored = storedRecentPaths();
    QStringList kept;
    for (const QString& path : stored) {
        // As the system names it, bytes that are not UTF-8 too (FileNames.h).
        if (itemExists(path) && kept.size() < MaxRecentDocuments)
            kept.append(path);
    }
    if (kept != stored)
        storeRecentPaths(kept);
    return kept;
}

void DocumentController::noteNewRecentDocument(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString file = cleanAbsolute(path);
    QStringList paths = storedRecentPaths();
    paths.removeAll(file);
    paths.prepend(file);
    while (paths.size() > MaxRecentDocuments)
        paths.removeLast();
    storeRecentPaths(paths);
}

void DocumentController::clearRecentDocuments()
{
    UserDefaults::standardUserDefaults().removeObjectForKey(RecentDocumentsKey);
}

Document* DocumentController::openDocumentWithContentsOfFile(const QString& path, Error* error)
{
    return openDocumentWithContentsOfFile(path, error, OpenRequest());
}

Document* DocumentController::openDocumentWithContentsOfFile(const QString& path, Error* error,
                                                             const OpenRequest& request)
{
    if (Document* open = documentForFileName(path)) {
        open->showWindows();
        if (request.takesFile)
            noteNewRecentDocument(open->fileName());
        if (request.didOpen)
            request.didOpen(open, Error());
        return open;
    }
    // Read once: a second request waits for the reading under way.
    if (Operation* opening = openingForFileName(path)) {
        opening->requests.append(request);
        if (opening->window)
            opening->window->bringForward();
        return nullptr;
    }
    // A save cut short may have left the file under a hidden name only: mend that first.
    // Where no note of it is at hand, the package itself tells whether it is the save's.
    if (!Document::recoverInterruptedSave(path) && _types.isSavedDocument) {
        putBackCompleteSibling(path, [this, &path](const QString& item) {
            return _types.isSavedDocument(item, typeForFileName(path));
        });
    }
    Error failure;
    const QString type = typeForFileName(path);
    struct stat status = {};
    if (::lstat(nativeFromPath(path).constData(), &status) != 0)
        Error::fail(
            &failure, QStringLiteral("DocumentErrorDomain"), 0,
            errno == ENOENT || errno == ENOTDIR
                ? dialogString("The file does not exist.")
                : dialogString("The file cannot be reached: %1.").arg(systemErrorText(errno)));
    else if (type.isEmpty() || !(_types.read || _types.beginReading))
        Error::fail(&failure, QStringLiteral("DocumentErrorDomain"), 0,
                    dialogString("The file is not of a type this program opens."));
    if (!failure.description.isEmpty())
        return endOpen(path, nullptr, false, failure, {request}, error);
    // Taken before the reading opens the file: what another program saves while it is
    // read makes what was read out of date, and it is read again.
    ItemStamp stamp = ItemStamp::ofItem(path);
    std::unique_ptr<DocumentReading> reading = readingOfFile(path, type);
    // Long too when the stamp digests much: the file's bytes read back on the window's
    // thread would hold it as long.
    if (reading->isLong() || bytesDigested(path) >= LongDigestBytes) {
        auto* opening = new Operation;
        opening->kind = Operation::Kind::Open;
        opening->path = path;
        opening->stamp = std::move(stamp);
        opening->requests = {request};
        const QString name = shownFileName(path);
        const QString message = reading->isLong() ? reading->progressMessage() : QString();
        opening->worker->reading = std::move(reading);
        startOperation(opening, dialogString("Opening \u201c%1\u201d").arg(name),
                       message.isEmpty() ? dialogString("Reading \u201c%1\u201d\u2026").arg(name)
                                         : message,
                       request.window);
        return nullptr;
    }
    WorkProgress progress;
    bool read = reading->read(progress, &failure);
    for (int readings = 1; read && ItemStamp::ofItem(path) != stamp; ++readings) {
        if (readings == MostReadings)
            return endOpen(path, nullptr, false, keptChanging(path), {request}, error);
        stamp = ItemStamp::ofItem(path);
        reading = readingOfFile(path, type);
        read = reading->read(progress, &failure);
    }
    return endOpen(path, reading.get(), read, failure, {request}, error);
}

std::unique_ptr<DocumentReading> DocumentController::readingOfFile(const QString& path,
                                                                   const QString& type)
{
    if (_types.beginReading)
        return _types.beginReading(path, type);
    return std::make_unique<ReadingAtOnce>(path, type, _types.read);
}

void DocumentController::startOperation(Operation* operation, const QString& title,
                                        const QString& message, QWidget* host)
{
    operation->number = ++_operationsStarted;
    operation->title = title;
    _operations.append(operation);
    const quint64 number = operation->number;
    // What the work serves goes: the work stops, and nobody is told.
    if (QObject* owner = operation->asked.owner ? operation->asked.owner
                                                : static_cast<QObject*>(operation->document)) {
        operation->owner = owner;
        operation->ownerGoes = connect(owner, &QObject::destroyed, this, [this, number] {
            if (Operation* gone = operationNumbered(number))
                stopAll({gone}, false);
        });
    }
    WorkProgress& progress = operation->progress();
    if (operation->isShown()) {
        // How far the worker is shows as it moves; the progress window may come later.
        progress.setFractionShower([this, number] {
            actOnOperation(number, [](Operation& moved) {
                moved.progress().fractionShown();
                if (moved.window && !moved.window->isIndeterminate()
                    && !moved.progress().isCancelled())
                    moved.window->setValue(moved.progress().fraction());
            });
        });
        const int delay = operation->isOpen() ? 0 : operation->asked.progressDelayMs;
        if (delay <= 0) {
            showProgress(operation, title, message, host);
        } else {
            // (Most such work ends sooner, and shows nothing.)
            QPointer<QWidget> later(host);
            operation->appearing = new QTimer(this);
            operation->appearing->setSingleShot(true);
            operation->appearing->setInterval(delay);
            connect(operation->appearing, &QTimer::timeout, this, [this, operation, title, later] {
                showProgress(operation, title, operation->asked.message, later);
            });
            operation->appearing->start();
        }
    }
    if (operation->asked.step) {
        // Between the event loop's other events: a timer of no interval fires once the
        // events waiting have been handled. A step with nothing to do waits for the worker.
        operation->stepping = new QTimer(this);
        operation->stepping->setInterval(0);
        connect(operation->stepping, &QTimer::timeout, this, [this, operation] {
            operation->progress().stepsWoken();
            const Step next = operation->progress().isCancelled()
                                  ? Step::Done
                                  : operation->asked.step(operation->progress());
            if (next == Step::More)
                return;
            operation->stepping->stop();
            if (next == Step::Done) {
                operation->stepsEnded = true;
                endWhenOver(operation);
            }
        });
        progress.setStepsWaker([this, number] {
            actOnOperation(number, [](Operation& woken) {
                if (woken.stepping && !woken.stepsEnded)
                    woken.stepping->start();
            });
        });
        operation->stepping->start();
    } else {
        operation->stepsEnded = true;
    }
    std::shared_ptr<Worker> worker = operation->worker;
    if (!operation->asked.work && !operation->isOpen()) {
        operation->workEnded = true;
        worker->done = true;
        endWhenOver(operation);
        return;
    }
    worker->work = std::move(operation->asked.work);
    worker->thread = std::thread([this, number, worker]() mutable {
        bool done = false;
        {
            // What the work reaches deep inside learns that it was told to stop (a
            // replacement then puts nothing in place).
            const WorkOnThisThread running(worker->progress);
            done = worker->reading ? worker->reading->read(worker->progress, &worker->error)
                                   : worker->work(worker->progress, &worker->error);
        }
        std::unique_lock lock(worker->mutex);
        worker->done = done;
        worker->ended = true;
        worker->endedSignal.notify_all();
        if (!worker->letGo) {
            lock.unlock();
            // The end arrives on the window's thread, for the operation still under way.
            actOnOperation(number, [this](Operation& under) {
                under.workEnded = true;
                endWhenOver(&under);
            });
            return;
        }
        lock.unlock();
        // Let go: its operation is gone, and what it held goes where it was made.
        QMetaObject::invokeMethod(
            this, [held = std::move(worker)] {}, Qt::QueuedConnection);
        ThreadsLetGo::ended();
    });
}

void DocumentController::showProgress(Operation* operation, const QString& title,
                                      const QString& message, QWidget* host)
{
    operation->host = shownWindow(host);
    operation->onHost = operation->host;
    operation->window = ProgressWindow::startProgressWindowWithTitle(title, 1.0, operation->host);
    if (!operation->window)
        return;
    // An open leaves the window it came from alone: the user goes on working there, or
    // quits.
    if (operation->isOpen())
        operation->window->setLeavesWindowAnswering();
    operation->window->setMessage(message);
    if (!operation->isOpen() && operation->asked.indeterminate)
        operation->window->setIndeterminate(true);
    else if (operation->progress().fraction() > 0)
        operation->window->setValue(operation->progress().fraction());
    const quint64 number = operation->number;
    operation->window->setCancelAction([this, number] {
        if (Operation* cancelled = operationNumbered(number)) {
            cancelled->cancel();
            endWhenOver(cancelled);
            if (!cancelled->ending)
                awaitStop(cancelled);
        }
    });
    // The window the progress is a sheet of may close before the work ends.
    if (operation->host) {
        operation->hostWatch = new HostWatch(operation->host, [this, number] {
            actOnOperation(number, [this](Operation& moved) { placeProgress(&moved); });
        });
    }
}

void DocumentController::awaitStop(Operation* operation)
{
    // A worker held in a call nothing interrupts (a disk or network folder that does not
    // answer) is waited for a bounded time, then let go: the window goes on.
    operation->showStopping();
    const quint64 number = operation->number;
    operation->stopWait = new QTimer(this);
    operation->stopWait->setSingleShot(true);
    operation->stopWait->setInterval(stopLimit.load());
    connect(operation->stopWait, &QTimer::timeout, this, [this, number] {
        if (Operation* late = operationNumbered(number); late && !late->ending)
            stopAll({late}, true, std::chrono::steady_clock::now());
    });
    operation->stopWait->start();
}

DocumentController::Operation* DocumentController::operationNumbered(quint64 number) const
{
    for (Operation* operation : _operations) {
        if (operation->number == number)
            return operation;
    }
    return nullptr;
}

void DocumentController::actOnOperation(quint64 number, std::function<void(Operation&)> act)
{
    QMetaObject::invokeMethod(
        this,
        [this, number, act = std::move(act)] {
            if (Operation* operation = operationNumbered(number))
                act(*operation);
        },
        Qt::QueuedConnection);
}

void DocumentController::endWhenOver(Operation* operation)
{
    if (operation->ending || !operation->workEnded)
        return;
    // Steps still to come wait for a worker that succeeded; a failure or Cancel ends it.
    if (!operation->stepsEnded && operation->done() && !operation->progress().isCancelled())
        return;
    operation->ending = true;
    // Once the step or the signal that got here is over: the end deletes the operation's
    // timers and may show alerts.
    actOnOperation(operation->number, [this](Operation& over) { operationEnded(&over); });
}

void DocumentController::placeProgress(Operation* operation)
{
    // The window the progress was a sheet of closed: the progress goes on in a window of
    // its own, where the user finds it, and the work still ends as it would have.
    if (!operation->window || !operation->onHost
        || (operation->host && operation->host->isVisible()))
        return;
    operation->onHost = false;
    operation->host = nullptr;
    delete operation->hostWatch;
    operation->hostWatch = nullptr;
    operation->window->moveToWindow(nullptr);
}

void DocumentController::operationEnded(Operation* operation)
{
    _operations.removeOne(operation);
    std::unique_ptr<Operation> ended(operation);
    // (Its worker has ended: nothing is waited for.)
    ended->stop(std::chrono::steady_clock::now());
    const bool stopped = ended->progress().isCancelled();
    if (stopped) {
        ended->tellStopped();
    } else if (ended->isOpen()) {
        const bool done = ended->done();
        const bool changed = done && ItemStamp::ofItem(ended->path) != ended->stamp;
        if (changed && ended->readings < MostReadings) {
            // Saved by another program while it was read: read again, for every request.
            for (const OpenRequest& request : std::as_const(ended->requests))
                openDocumentWithContentsOfFile(ended->path, nullptr, request);
            if (Operation* again = openingForFileName(ended->path))
                again->readings = ended->readings + 1;
        } else {
            endOpen(ended->path, changed ? nullptr : ended->worker->reading.get(), done && !changed,
                    changed ? keptChanging(ended->path) : ended->worker->error, ended->requests,
                    nullptr, true);
        }
    } else if (ended->asked.ended) {
        ended->asked.ended(ended->done() ? Error() : ended->failure());
    }
    if (ended->isOpen())
        Q_EMIT openingEnded();
}

void DocumentController::stopAll(QList<Operation*> operations, bool tell,
                                 std::optional<std::chrono::steady_clock::time_point> by)
{
    for (Operation* operation : operations)
        _operations.removeOne(operation);
    // Every worker told first, so that they stop side by side, and the user sees it where the
    // progress shows; then each waited for, all of them by one deadline.
    for (Operation* operation : operations)
        operation->cancel();
    for (Operation* operation : operations)
        operation->showStopping();
    const std::chrono::steady_clock::time_point deadline = by ? *by : stopDeadline();
    bool opens = false;
    for (Operation* operation : operations) {
        std::unique_ptr<Operation> ended(operation);
        // (Where the user waited for it, before its progress goes.)
        const QPointer<QWidget> waitedIn = ended->host;
        if (!ended->stop(deadline))
            tellLetGo(*ended, by.has_value(), waitedIn);
        if (tell)
            ended->tellStopped();
        opens = opens || ended->isOpen();
    }
    if (opens)
        Q_EMIT openingEnded();
}

void DocumentController::tellLetGo(const Operation& operation, bool afterCancel, QWidget* waitedIn)
{
    const QString what =
        operation.title.isEmpty() ? QStringLiteral("Work of the program") : operation.title;
    qWarning().noquote() << QStringLiteral("%1 did not stop within %2 seconds: it was left to end "
                                           "on its own, and nothing comes of it.")
                                .arg(what)
                                .arg(stopLimit.load() / 1000.0);
    // After a Cancel the window goes on: the user who waited there hears why nothing came of
    // it, and that what it waits for may hold other work too. A stop that goes on (a quit, a
    // window that closes) only notes it.
    if (!afterCancel)
        return;
    Alert alert;
    alert.style = Alert::Informational;
    alert.messageText = dialogString("%1 does not stop.").arg(what);
    alert.informativeText =
        dialogString("It waits for something that does not answer, such as a disk or a network "
                     "folder. It was left to end on its own, and nothing comes of it.");
    alertLater(alert, waitedIn);
}

void DocumentController::stopOperations()
{
    stopAll(_operations, true);
}

void DocumentController::stop(quint64 operation)
{
    if (Operation* under = operationNumbered(operation))
        stopAll({under}, true);
}

int DocumentController::stopLimitMs()
{
    return stopLimit.load();
}

void DocumentController::setStopLimitMs(int ms)
{
    stopLimit.store(ms);
}

bool DocumentController::isRunning(quint64 operation) const
{
    return operationNumbered(operation) != nullptr;
}

void DocumentController::setMessage(quint64 operation, const QString& message)
{
    Operation* under = operationNumbered(operation);
    if (!under || under->isOpen())
        return;
    under->asked.message = message;
    if (under->window)
        under->window->setMessage(message);
}

DocumentController::Operation* DocumentController::shownOperationOf(const Document* document) const
{
    for (Operation* operation : _operations) {
        if (document && !operation->isOpen() && operation->isShown()
            && operation->document == document)
            return operation;
    }
    return nullptr;
}

quint64 DocumentController::run(LongWork work)
{
    Document* document = work.document;
    if (work.shown && document) {
        if (const Operation* under = shownOperationOf(document)) {
            tellBusy(under, dialogString("%1 can begin once it has ended. Wait for it, or stop "
                                         "it with Cancel.")
                                .arg(work.title));
            return 0;
        }
    }
    auto* operation = new Operation;
    operation->kind = Operation::Kind::Work;
    operation->document = document;
    if (work.busy.isEmpty())
        work.busy = dialogString("%1 is under way.").arg(work.title);
    operation->asked = std::move(work);
    QWidget* host = operation->asked.window
                        ? operation->asked.window
                        : (document ? document->appropriateWindowForDocModalOperations() : nullptr);
    startOperation(operation, operation->asked.title, operation->asked.message, host);
    return operation->number;
}

void DocumentController::tellBusy(const Operation* operation, const QString& waiting)
{
    if (operation->window)
        operation->window->bringForward();
    Alert alert;
    alert.style = Alert::Informational;
    alert.messageText = operation->asked.busy;
    alert.informativeText = waiting;
    // On the progress that has come forward, so that it shows in front of it.
    QWidget* progress = operation->window ? operation->window->shownWindow() : nullptr;
    alert.beginSheetModalForWindow(
        progress
            ? progress
            : (operation->document ? operation->document->appropriateWindowForDocModalOperations()
                                   : nullptr));
}

bool DocumentController::isBusy(const Document* document) const
{
    const Operation* operation = shownOperationOf(document);
    return operation && operation->holdsDocument();
}

bool DocumentController::refuseWhileBusy(Document* document, const QString& command)
{
    const Operation* operation = shownOperationOf(document);
    if (!operation || !operation->holdsDocument())
        return false;
    tellBusy(
        operation,
        dialogString("%1 can be chosen once it has ended. Wait for it, or stop it with Cancel.")
            .arg(command));
    return true;
}

void DocumentController::stopDocumentOperations(const Document* document)
{
    QList<Operation*> stopped;
    for (Operation* operation : std::as_const(_operations)) {
        if (document && !operation->isOpen() && operation->isShown()
            && operation->document == document)
            stopped.append(operation);
    }
    stopAll(stopped, true);
}

bool DocumentController::runWriting(Document* document, std::unique_ptr<DocumentWriting> writing,
                                    std::function<void(const Error&)> didWrite)
{
    // (Held by the end too: the writing lives while its end is told.)
    std::shared_ptr<DocumentWriting> written(std::move(writing));
    LongWork saving;
    saving.document = document;
    saving.title = dialogString("Saving \u201c%1\u201d").arg(document->displayName());
    saving.message = written->progressMessage();
    saving.busy = dialogString("\u201c%1\u201d is being saved.").arg(document->displayName());
    saving.work = [written](WorkProgress& progress, Error* error) {
        return written->write(progress, error);
    };
    saving.ended = [written, didWrite = std::move(didWrite)](const Error& error) {
        if (didWrite)
            didWrite(error);
    };
    const quint64 number = run(std::move(saving));
    if (Operation* started = operationNumbered(number)) {
        started->saving = true;
        started->failureText = "The document could not be written.";
    }
    return number != 0;
}

bool DocumentController::runReverting(Document* document, std::unique_ptr<DocumentReading> reading,
                                      std::function<void(DocumentReading&, const Error&)> didRead)
{
    std::shared_ptr<DocumentReading> read(std::move(reading));
    const QString message = read->progressMessage();
    LongWork reverting;
    reverting.document = document;
    reverting.title = dialogString("Reverting \u201c%1\u201d").arg(document->displayName());
    reverting.message =
        message.isEmpty()
            ? dialogString("Reading \u201c%1\u201d\u2026").arg(document->displayName())
            : message;
    reverting.busy = dialogString("\u201c%1\u201d is being reverted.").arg(document->displayName());
    reverting.work = [read](WorkProgress& progress, Error* error) {
        return read->read(progress, error);
    };
    reverting.ended = [read, didRead = std::move(didRead)](const Error& error) {
        if (didRead)
            didRead(*read, error);
    };
    return run(std::move(reverting)) != 0;
}

bool DocumentController::isSavingDocument(const Document* document) const
{
    return std::any_of(_operations.cbegin(), _operations.cend(), [document](const Operation* o) {
        return o->saving && o->document == document;
    });
}

Document* DocumentController::endOpen(const QString& path, DocumentReading* reading, bool read,
                                      Error error, const QList<OpenRequest>& requests,
                                      Error* errorOut, bool afterOperation)
{
    const bool takesFile = std::any_of(requests.cbegin(), requests.cend(),
                                       [](const OpenRequest& r) { return r.takesFile; });
    Document* document = nullptr;
    if (read) {
        // (Opened by another road while it was read: that one.)
        document = takesFile ? documentForFileName(path) : nullptr;
        if (document) {
            document->showWindows();
        } else if (std::unique_ptr<Document> made = reading->makeDocument(&error)) {
            document = made.release();
            for (const OpenRequest& request : requests) {
                if (request.beforeShowing)
                    request.beforeShowing(*document);
            }
            addAndShowDocument(document);
            // (Named by its reading, stamped as it was read: a large file's bytes were
            // digested where it was read, not here.)
            if (takesFile && !sameFile(document->fileName(), path))
                document->setFileName(path);
        }
        if (document && takesFile)
            noteNewRecentDocument(path);
    }
    if (!document) {
        // A reader that gives no reason still leaves the user one.
        if (error.description.isEmpty())
            error.description = dialogString("The file is damaged or not a document.");
        if (errorOut)
            *errorOut = error;
        if (error.domain != CancelledErrorDomain
            && std::any_of(requests.cbegin(), requests.cend(),
                           [](const OpenRequest& r) { return r.alertsFailure; }))
            tellOpenFailure(path, error, requests, afterOperation);
    }
    for (const OpenRequest& request : requests) {
        if (request.didOpen)
            request.didOpen(document, document ? Error() : error);
    }
    return document;
}

void DocumentController::tellOpenFailure(const QString& path, const Error& error,
                                         const QList<OpenRequest>& requests, bool later)
{
    Alert alert;
    alert.messageText =
        dialogString("The document \u201c%1\u201d could not be opened.").arg(shownFileName(path));
    alert.informativeText = error.description;
    if (!later) {
        alert.runModal();
        return;
    }
    // The end of a reading on a worker is told once that end is over, whoever learns it
    // told and the controller's state settled, on the window the open was asked from while
    // it is there: an alert running its own loop inside the end would let other opens end,
    // files handed over open and timers fire before the end is done.
    QPointer<QWidget> window;
    for (const OpenRequest& request : requests) {
        if (request.alertsFailure && request.window) {
            window = request.window;
            break;
        }
    }
    alertLater(alert, window);
}

void DocumentController::alertLater(const Alert& alert, QWidget* window)
{
    QMetaObject::invokeMethod(
        this,
        [alert, shownIn = QPointer<QWidget>(window)] {
            if (QWidget* shown = shownWindow(shownIn))
                alert.beginSheetModalForWindow(shown);
            else
                alert.runModal();
        },
        Qt::QueuedConnection);
}

void DocumentController::openDocument(QWidget* window, const QStringList& others,
                                      const std::function<void(const QStringList&)>& openOthers)
{
    auto* dialog =
        new DocumentFileDialog(window, DocumentFileDialog::Open, _types.extensions + others);
    openInUsersFolder(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, others, openOthers, window] {
        // Read once the panel is gone: a long reading's progress is a sheet of the window,
        // which the panel must have left.
        const QStringList paths = dialog->selectedDocumentPaths();
        QPointer<QWidget> from(window);
        QMetaObject::invokeMethod(
            this,
            [this, paths, others, openOthers, from] {
                QStringList handedOn;
                OpenRequest request;
                request.window = from;
                // Each failure is reported as it happens; the other files still open.
                for (const QString& path : paths) {
                    if (openOthers && others.contains(QFileInfo(path).suffix()))
                        handedOn << path;
                    else
                        openDocumentWithContentsOfFile(path, nullptr, request);
                }
                if (!handedOn.isEmpty())
                    openOthers(handedOn);
            },
            Qt::QueuedConnection);
    });
    dialog->begin();
}

void DocumentController::reviewUnsavedDocuments(std::function<void(bool)> didReview,
                                                std::function<bool()> wanted)
{
    QList<Document*> edited;
    for (Document* document : _documents) {
        if (document->isDocumentEdited())
            edited.append(document);
    }
    reviewNext(edited, std::move(didReview), std::move(wanted));
}

void DocumentController::reviewNext(QList<Document*> remaining, std::function<void(bool)> didReview,
                                    std::function<bool()> wanted)
{
    if (wanted && !wanted()) {
        didReview(false);
        return;
    }
    // Documents closed meanwhile are passed over.
    while (!remaining.isEmpty() && !_documents.contains(remaining.first()))
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        didReview(true);
        return;
    }
    Document* document = remaining.takeFirst();
    document->canCloseDocument([this, remaining, didReview, wanted](bool shouldClose) {
        if (!shouldClose)
            didReview(false);
        else
            reviewNext(remaining, didReview, wanted);
    });
}

void DocumentController::closeAllDocuments()
{
    stopOperations();
    const QList<Document*> documents = _documents;
    for (Document* document : documents) {
        document->close();
        removeDocument(document);
    }
}

} // namespace platform
