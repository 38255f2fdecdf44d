#include "platform/ui/DocumentController.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/ProgressWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>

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
        return bool(_document);
    }
    std::unique_ptr<Document> makeDocument(Error*) override { return std::move(_document); }

private:
    QString _path;
    QString _type;
    Read _read;
    std::unique_ptr<Document> _document;
};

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

} // namespace

// A long open or save under way: its work on a worker thread, the progress window, and
// who learns its end.
struct DocumentController::Operation
{
    enum class Kind { Open, Save, Revert, Work };
    Kind kind = Kind::Open;
    quint64 number = 0;
    // An open: the file, its reading and the requests for it.
    QString path;
    ItemStamp stamp; // the file just before it was read
    int readings = 1;
    std::unique_ptr<DocumentReading> reading;
    QList<OpenRequest> requests;
    // A save, a revert or other work: the document, its writing or reading, and who
    // learns the end (didWrite for a save and other work).
    QPointer<Document> document;
    std::unique_ptr<DocumentWriting> writing;
    std::function<void(const Error&)> didWrite;
    std::function<void(DocumentReading&, const Error&)> didRead;
    // Run on the worker; its result and reason read once it has ended.
    std::function<bool(WorkProgress&, Error*)> work;
    WorkProgress progress;
    bool done = false;
    Error error;
    std::unique_ptr<QThread> thread;
    ProgressWindow* window = nullptr;
    // The window the progress is a sheet of, while it is one.
    QPointer<QWidget> host;
    bool onHost = false;
    QTimer* shown = nullptr;
    // Work on the window's thread, a step each time its timer fires, while it has steps.
    std::function<bool(WorkProgress&)> step;
    QTimer* stepping = nullptr;

    bool isOpen() const { return kind == Kind::Open; }

    // The worker stopped and waited for; the progress window gone.
    void stop()
    {
        if (thread) {
            thread->wait();
            thread.reset();
        }
        delete shown;
        shown = nullptr;
        delete stepping;
        stepping = nullptr;
        if (window) {
            if (done && !progress.isCancelled())
                window->setValue(progress.fraction());
            window->endProgressWindow();
            window = nullptr;
        }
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
        } else if (kind == Kind::Save && didWrite) {
            didWrite(Error{CancelledErrorDomain, 0, QStringLiteral("The saving was stopped.")});
        } else if (kind == Kind::Work && didWrite) {
            didWrite(Error{CancelledErrorDomain, 0, QStringLiteral("The work was stopped.")});
        } else if (kind == Kind::Revert && didRead) {
            didRead(*reading,
                    Error{CancelledErrorDomain, 0, QStringLiteral("The reverting was stopped.")});
        }
    }

    // The reason of a failure, which a worker that gives none still leaves the user.
    Error failure() const
    {
        Error reason = error;
        if (reason.description.isEmpty())
            reason.description =
                dialogString(kind == Kind::Save ? "The document could not be written."
                                                : "The file is damaged or not a document.");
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
    Document::recoverInterruptedSave(path);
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
    if (reading->isLong()) {
        auto* opening = new Operation;
        opening->kind = Operation::Kind::Open;
        opening->path = path;
        opening->stamp = std::move(stamp);
        opening->reading = std::move(reading);
        opening->requests = {request};
        DocumentReading* read = opening->reading.get();
        opening->work = [read](WorkProgress& progress, Error* error) {
            return read->read(progress, error);
        };
        const QString name = shownFileName(path);
        const QString message = read->progressMessage();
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
    _operations.append(operation);
    operation->host = shownWindow(host);
    operation->onHost = operation->host;
    operation->window = ProgressWindow::startProgressWindowWithTitle(title, 1.0, operation->host);
    if (operation->window) {
        // An open leaves the window it came from alone: the user goes on working there,
        // or quits.
        if (operation->isOpen())
            operation->window->setLeavesWindowAnswering();
        operation->window->setMessage(message);
        operation->window->setCancelAction([operation] { operation->progress.cancel(); });
        // How far the work is, and the window it shows on, looked at a few times a second.
        operation->shown = new QTimer(this);
        operation->shown->setInterval(100);
        connect(operation->shown, &QTimer::timeout, this, [this, operation] {
            if (operation->window && operation->progress.fraction() != operation->window->value())
                operation->window->setValue(operation->progress.fraction());
            placeProgress(operation);
        });
        operation->shown->start();
    }
    if (operation->step) {
        // Between the event loop's other events: a timer of no interval fires once the
        // events waiting have been handled.
        operation->stepping = new QTimer(this);
        operation->stepping->setInterval(0);
        connect(operation->stepping, &QTimer::timeout, this, [operation] {
            if (operation->progress.isCancelled() || !operation->step(operation->progress))
                operation->stepping->stop();
        });
        operation->stepping->start();
    }
    operation->thread.reset(QThread::create([operation] {
        operation->done = operation->work(operation->progress, &operation->error);
    }));
    const quint64 number = operation->number;
    // The end arrives on the main thread, for the operation still under way (not one that
    // was stopped meanwhile).
    connect(
        operation->thread.get(), &QThread::finished, this,
        [this, number] {
            for (Operation* under : std::as_const(_operations)) {
                if (under->number == number) {
                    operationEnded(under);
                    return;
                }
            }
        },
        Qt::QueuedConnection);
    operation->thread->start();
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
    operation->window->moveToWindow(nullptr);
}

void DocumentController::operationEnded(Operation* operation)
{
    _operations.removeOne(operation);
    std::unique_ptr<Operation> ended(operation);
    ended->stop();
    const bool stopped = ended->progress.isCancelled();
    if (stopped) {
        ended->tellStopped();
    } else if (ended->isOpen()) {
        const bool changed = ended->done && ItemStamp::ofItem(ended->path) != ended->stamp;
        if (changed && ended->readings < MostReadings) {
            // Saved by another program while it was read: read again, for every request.
            for (const OpenRequest& request : std::as_const(ended->requests))
                openDocumentWithContentsOfFile(ended->path, nullptr, request);
            if (Operation* again = openingForFileName(ended->path))
                again->readings = ended->readings + 1;
        } else {
            endOpen(ended->path, changed ? nullptr : ended->reading.get(), ended->done && !changed,
                    changed ? keptChanging(ended->path) : ended->error, ended->requests, nullptr,
                    true);
        }
    } else if ((ended->kind == Operation::Kind::Save || ended->kind == Operation::Kind::Work)
               && ended->didWrite) {
        ended->didWrite(ended->done ? Error() : ended->failure());
    } else if (ended->kind == Operation::Kind::Revert && ended->didRead) {
        ended->didRead(*ended->reading, ended->done ? Error() : ended->failure());
    }
    if (ended->isOpen())
        Q_EMIT openingEnded();
}

void DocumentController::stopOperations()
{
    const QList<Operation*> operations = std::exchange(_operations, {});
    // Every worker told first, so that they stop side by side.
    for (Operation* operation : operations)
        operation->progress.cancel();
    bool opens = false;
    for (Operation* operation : operations) {
        std::unique_ptr<Operation> ended(operation);
        ended->stop();
        ended->tellStopped();
        opens = opens || ended->isOpen();
    }
    if (opens)
        Q_EMIT openingEnded();
}

bool DocumentController::startDocumentOperation(Operation* operation, const QString& title,
                                                const QString& message)
{
    Document* document = operation->document;
    for (Operation* under : std::as_const(_operations)) {
        if (under->document == document) {
            if (under->window)
                under->window->bringForward();
            delete operation;
            return false;
        }
    }
    startOperation(operation, title, message, document->appropriateWindowForDocModalOperations());
    return true;
}

bool DocumentController::runWriting(Document* document, std::unique_ptr<DocumentWriting> writing,
                                    std::function<void(const Error&)> didWrite)
{
    auto* saving = new Operation;
    saving->kind = Operation::Kind::Save;
    saving->document = document;
    saving->writing = std::move(writing);
    saving->didWrite = std::move(didWrite);
    DocumentWriting* written = saving->writing.get();
    saving->work = [written](WorkProgress& progress, Error* error) {
        return written->write(progress, error);
    };
    return startDocumentOperation(
        saving, dialogString("Saving \u201c%1\u201d").arg(document->displayName()),
        written->progressMessage());
}

bool DocumentController::runReverting(Document* document, std::unique_ptr<DocumentReading> reading,
                                      std::function<void(DocumentReading&, const Error&)> didRead)
{
    auto* reverting = new Operation;
    reverting->kind = Operation::Kind::Revert;
    reverting->document = document;
    reverting->reading = std::move(reading);
    reverting->didRead = std::move(didRead);
    DocumentReading* read = reverting->reading.get();
    reverting->work = [read](WorkProgress& progress, Error* error) {
        return read->read(progress, error);
    };
    const QString message = read->progressMessage();
    return startDocumentOperation(
        reverting, dialogString("Reverting \u201c%1\u201d").arg(document->displayName()),
        message.isEmpty()
            ? dialogString("Reading \u201c%1\u201d\u2026").arg(document->displayName())
            : message);
}

bool DocumentController::runDocumentWork(Document* document, const QString& title,
                                         const QString& message,
                                         std::function<bool(WorkProgress&, Error*)> work,
                                         std::function<void(const Error&)> didWork)
{
    auto* working = new Operation;
    working->kind = Operation::Kind::Work;
    working->document = document;
    working->work = std::move(work);
    working->didWrite = std::move(didWork);
    return startDocumentOperation(working, title, message);
}

bool DocumentController::runDocumentSteps(Document* document, const QString& title,
                                          const QString& message,
                                          std::function<bool(WorkProgress&)> step,
                                          std::function<bool(WorkProgress&, Error*)> work,
                                          std::function<void(const Error&)> didWork)
{
    auto* working = new Operation;
    working->kind = Operation::Kind::Work;
    working->document = document;
    working->step = std::move(step);
    working->work = std::move(work);
    working->didWrite = std::move(didWork);
    return startDocumentOperation(working, title, message);
}

bool DocumentController::isSavingDocument(const Document* document) const
{
    return std::any_of(_operations.cbegin(), _operations.cend(), [document](const Operation* o) {
        return o->kind == Operation::Kind::Save && o->document == document;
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
            if (takesFile)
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
    alert.messageText = dialogString("The document \u201c%1\u201d could not be opened.")
                            .arg(shownFileName(path));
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
    QMetaObject::invokeMethod(
        this,
        [alert, window] {
            if (QWidget* shown = shownWindow(window))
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

void DocumentController::reviewUnsavedDocuments(std::function<void(bool)> didReview)
{
    QList<Document*> edited;
    for (Document* document : _documents) {
        if (document->isDocumentEdited())
            edited.append(document);
    }
    reviewNext(edited, std::move(didReview));
}

void DocumentController::reviewNext(QList<Document*> remaining, std::function<void(bool)> didReview)
{
    // Documents closed meanwhile are passed over.
    while (!remaining.isEmpty() && !_documents.contains(remaining.first()))
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        didReview(true);
        return;
    }
    Document* document = remaining.takeFirst();
    document->canCloseDocument([this, remaining, didReview](bool shouldClose) {
        if (!shouldClose)
            didReview(false);
        else
            reviewNext(remaining, didReview);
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
