#pragma once

// The program's open documents: it makes new untitled ones, opens files by their
// extension, finds the document of a file, and at quit asks about each edited document.
// The program tells it how documents of its types are made and read (setDocumentTypes());
// without that it makes and opens nothing.
//
// Long work is an operation the controller owns, of one shape (LongWork below; its rules
// and an example in CONTRIBUTING.md, "Long work"). Opening a file is one: a file that reads
// quickly is opened at once; a long reading (a large file: DocumentReading::isLong(), or a
// package whose files' digests would take long) runs on a worker thread while a progress
// window with Cancel shows how far it is, as a sheet of the window the command was chosen
// in, else as a window of its own (moved there should that window close meanwhile); the
// event loop runs on, and the document is made and shown once the reading ends. The
// controller knows every file being opened: a second request for one brings its progress
// forward instead of reading the file again. The long part of a save (DocumentWriting), of
// a revert and the document's other long work (an export, a check of records, an import,
// a paste, an AutoRecover copy) run the same way, their progress a sheet of the document's
// window, or unseen. Cancel, or stopOperations() (a quit), tells the work to stop and
// waits for its worker, a bounded time (stop()): nothing opens, nothing is saved. While an operation that holds the
// document runs, the document is the operation's: the commands of its window that would
// change or save it are refused and say why (isBusy(), refuseWhileBusy()), and closing its
// window stops the operation first.
//
// Owns the documents added to it (Qt parent); a document removed goes (later) unless it was
// added without handing it over. Main thread only; one controller for the process.

#include "platform/core/VeltrinPlatformExport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

struct Alert;
class Document;
class DocumentWriting;
struct Error;
class WorkProgress;

// The reading of one file as a document, in two steps, so that the long one can run on a
// worker thread while the window goes on answering: read() takes in what the file holds,
// makeDocument() makes the document of it. Made on the main thread, for one file.
class VELTRIN_PLATFORM_EXPORT DocumentReading
{
public:
    virtual ~DocumentReading() = default;
    // Whether read() is long work (a large file), run on a worker thread with its progress
    // shown; a quick reading runs both steps at once.
    virtual bool isLong() const { return false; }
    // What the progress window says while read() runs; empty for the controller's own
    // ("Reading “name”…").
    virtual QString progressMessage() const { return QString(); }
    // Reads the file, on a worker thread for a long reading (nothing but the reading's own
    // data is touched there): tells `progress` how far it is and stops soon after it is
    // cancelled. false and the reason when the file cannot be read or the reading stopped.
    virtual bool read(WorkProgress& progress, Error* error) = 0;
    // On the main thread, after read() succeeded: the document; nullptr and the reason when
    // none can be made of what was read.
    virtual std::unique_ptr<Document> makeDocument(Error* error) = 0;
};

class VELTRIN_PLATFORM_EXPORT DocumentController : public QObject
{
    Q_OBJECT
public:
    struct DocumentTypes
    {
        // The type of a new untitled document.
        QString defaultType;
        // The document extensions (without the dot), the first the default type's.
        QStringList extensions;
        // The type files of the extension are read as; null for an extension of none.
        std::function<QString(const QString& extension)> typeForExtension;
        // A new untitled document of the type.
        std::function<std::unique_ptr<Document>(const QString& type)> makeUntitled;
        // The document read from the file as the type; nullptr and the reason when it
        // cannot be read.
        std::function<std::unique_ptr<Document>(const QString& path, const QString& type,
                                                Error* error)>
            read;
        // The reading of the file as the type in two steps (long ones on a worker thread);
        // when not given, `read` reads every file at once.
        std::function<std::unique_ptr<DocumentReading>(const QString& path, const QString& type)>
            beginReading;
        // Whether the item is a document of the type as this program saves it, by what it
        // holds: a save cut short with no note left is mended on opening only for such an
        // item (putBackCompleteSibling()).
        std::function<bool(const QString& item, const QString& type)> isSavedDocument;
    };

    // How an open was asked for, and who learns its end.
    struct OpenRequest
    {
        // The window the command was chosen in: a long reading's progress is a sheet of it.
        // nullptr (a file handed to the program): a window of its own.
        QWidget* window = nullptr;
        // Whether a file that cannot be opened is reported in an alert (else the caller
        // reports it, from didOpen).
        bool alertsFailure = true;
        // Whether the file becomes the document's and joins the recent documents (not for
        // a copy opened as an untitled document, as AutoRecover copies are).
        bool takesFile = true;
        // Before the document's windows are made and shown.
        std::function<void(Document& document)> beforeShowing;
        // Once the open has ended: the document, or nullptr and the reason (of
        // CancelledErrorDomain when it was cancelled). A second request for a file being
        // read learns the end of that reading.
        std::function<void(Document* document, const Error& error)> didOpen;
    };

    static DocumentController& sharedDocumentController();

    void setDocumentTypes(DocumentTypes types) { _types = std::move(types); }
    const DocumentTypes& documentTypes() const { return _types; }
    // The type of a file by its extension; null when the program reads no such file.
    QString typeForFileName(const QString& path) const;

    // Open documents, oldest first.
    const QList<Document*>& documents() const { return _documents; }
    // Takes the document (its Qt parent becomes the controller).
    void addDocument(Document* document);
    // Forgets the document; one the controller owned is deleted once control returns to
    // the event loop.
    void removeDocument(Document* document);
    // The open document of the file (paths compared cleaned and absolute, and through
    // links: a link to an open document's file names that document); nullptr when none
    // has it.
    Document* documentForFileName(const QString& path) const;

    // A new untitled document of the default type, with its windows made and shown;
    // nullptr when none can be made.
    Document* openUntitledDocument();
    // Opens the file as a document: the open one, its window brought forward; else the file
    // being opened, its progress brought forward; else the file read as the type of its
    // extension (see above), added and shown. Every way a file is opened (the Open
    // command, Open Recent, files handed to the program, AutoRecover copies) comes here,
    // so a file that is missing, of no type the program reads or that cannot be read is
    // reported here, in an alert naming the file and the reason (unless the request says
    // otherwise); nothing else changes. Returns the document when the open ended before
    // the call returns; nullptr when it failed (*error holds the reason) or goes on
    // (isOpeningFile(), *error left empty).
    Document* openDocumentWithContentsOfFile(const QString& path, Error* error,
                                             const OpenRequest& request);
    Document* openDocumentWithContentsOfFile(const QString& path, Error* error = nullptr);
    // Whether the file (compared as documentForFileName() does) is being opened.
    bool isOpeningFile(const QString& path) const;
    // The files being opened, in the order asked for.
    QStringList filesBeingOpened() const;
    // ==== Long work ==========================================================================
    // Every piece of long work of the program is one of the controller's operations, of the
    // one shape described in CONTRIBUTING.md ("Long work"): a part on a worker thread, a
    // part on the window's thread in short steps, or both; progress with Cancel, or none;
    // stopped by Cancel, a quit (stopOperations()), stop() or its owner's going; its end
    // told once, on the window's thread.

    // What a step on the window's thread answers.
    enum class Step {
        More, // more to do: called again once the window's waiting events are handled
        Wait, // nothing until the worker has more: called again once it says so
              // (WorkProgress::wakeSteps())
        Done, // nothing more to do
    };

    struct LongWork
    {
        // The document it works for; nullptr: the program's own work.
        Document* document = nullptr;
        // The object the steps and the end touch (a window's services, a canvas, the
        // document): when it goes, the operation is stopped and its end told to nobody.
        // nullptr: the document, if any.
        QObject* owner = nullptr;
        // Whether the user waits for it: a progress window titled `title` saying `message`,
        // with Cancel, a sheet of `window` (by default the document's window), shown at once
        // or after `progressDelayMs` (for work that mostly ends sooner), its bar following
        // the worker's fraction or, `indeterminate`, moving on its own. A document has one
        // such operation at a time: another asked for meanwhile does not start, and the user
        // hears why. Otherwise (`shown` false) it runs unseen beside the others (an
        // AutoRecover copy, a picture's preparation) and only its owner, stop() or a quit
        // ends it early.
        bool shown = true;
        QString title;
        QString message;
        QWidget* window = nullptr;
        int progressDelayMs = 0;
        bool indeterminate = false;
        // Whether the document is the operation's while it runs (an export draws its sheets
        // from the document set up for the job): the commands of its window that would
        // change or save it are refused, saying `busy` ("“Labels” is being exported."), and
        // closing the window stops the operation first (isBusy(), refuseWhileBusy()). Work
        // that only adds to the document at its end (a paste) leaves it free.
        bool holdsDocument = true;
        QString busy;
        // The part on a worker thread: it touches nothing but what the operation holds (data
        // copied or handed over to it; never the document, its graphics or a widget), sets
        // the progress's fraction, and stops soon after it is cancelled; false and the reason
        // when it failed. None: the operation is its steps.
        std::function<bool(WorkProgress& progress, Error* error)> work;
        // The part on the window's thread, a short step at a time between the window's other
        // events, until it answers Done. None: the operation is its worker.
        std::function<Step(WorkProgress& progress)> step;
        // On the window's thread, once, when the operation is told to stop, before its worker
        // is waited for: what wakes a worker that waits for the steps. It touches only what
        // the operation holds (its owner may be going).
        std::function<void()> stopping;
        // On the window's thread, once, at the end: an empty error when its worker succeeded
        // and its steps are done; its failure (its worker's reason, or a general one); or one
        // of CancelledErrorDomain when it was stopped. Not told when its owner went.
        std::function<void(const Error& error)> ended;
    };
    // Starts the work; its operation's number (for stop() and isRunning()), or 0 when it did
    // not start: another operation that the user waits for runs for the document, whose
    // progress comes forward and an alert says what the document is busy with.
    quint64 run(LongWork work);
    // Stops the operation as its Cancel does (`stopping` told, its worker waited for); its
    // end is told, cancelled, before the call returns. Nothing for one that ended.
    //
    // Every stop waits for a worker at most stopLimitMs() (its progress saying meanwhile that
    // it is stopping), then lets it go: a worker held in a call nothing interrupts (a disk or
    // network folder that does not answer) would otherwise hold Cancel, a quit or a window
    // that closes as long. A worker let go keeps only what the operation handed it (LongWork:
    // `work` and what it holds), which is released on the window's thread once it ends; what
    // it does is dropped, its end told to nobody (ThreadsLetGo). After a Cancel the user
    // hears of it, in an alert where the progress was.
    void stop(quint64 operation);
    static int stopLimitMs();
    // Tests: how long a stop waits for a worker (3 seconds unless set).
    static void setStopLimitMs(int ms);
    bool isRunning(quint64 operation) const;
    // What the operation's progress says from now on.
    void setMessage(quint64 operation, const QString& message);
    // Stops every operation under way (the workers told, then waited for): no open opens,
    // no save saves, and whoever asked learns it as cancelled.
    void stopOperations();

    // The long part of the document's save (Document::beginWriting()), an operation of the
    // document; `didWrite` learns the end as `LongWork::ended` says, while the writing still
    // lives. false when it did not start (run()).
    bool runWriting(Document* document, std::unique_ptr<DocumentWriting> writing,
                    std::function<void(const Error& error)> didWrite);
    // Whether the document's save runs so.
    bool isSavingDocument(const Document* document) const;
    // The long reading of the document's file for Revert (Document::beginReverting()), the
    // same way; `didRead` learns the end with the reading.
    bool runReverting(Document* document, std::unique_ptr<DocumentReading> reading,
                      std::function<void(DocumentReading& reading, const Error& error)> didRead);
    // Whether an operation that holds the document runs for it (LongWork::holdsDocument):
    // the document is then the operation's as the operation set it up (an export's sheets
    // drawn from it at print resolution), and what would change or save it waits.
    bool isBusy(const Document* document) const;
    // While such an operation runs: its progress comes forward and an alert on the
    // document's window says what the document is busy with and that `command` (as its menu
    // names it) can be chosen once that has ended; true. False, and nothing is said, when
    // none runs.
    bool refuseWhileBusy(Document* document, const QString& command);
    // Stops the operations the user waits for that run for the document, as their Cancel
    // does; whoever asked for them learns that they were cancelled.
    void stopDocumentOperations(const Document* document);
    // Adds a document read elsewhere and shows it: makes its window controllers, adds it
    // and shows its windows.
    void addAndShowDocument(Document* document);
    // The Open command: the open panel (window-modal on `window` when given) and each
    // chosen document opened, a long reading's progress on `window`. Files with one of the `others` extensions (what the program
    // takes in without being a document of it) are offered too, and handed to `openOthers`.
    void openDocument(QWidget* window, const QStringList& others = {},
                      const std::function<void(const QStringList&)>& openOthers = {});

    // The documents opened and saved last (File > Open Recent), newest first, kept in the
    // settings ("Recent Documents") across starts, at most MaxRecentDocuments. Files that
    // are gone are dropped from the list as it is read.
    static constexpr int MaxRecentDocuments = 10;
    QStringList recentDocumentPaths() const;
    // Puts the file first in the list (once); opening and saving a document call it.
    void noteNewRecentDocument(const QString& path);
    void clearRecentDocuments();

    // Before quitting: each edited document in turn is asked whether it may close
    // (Document::canCloseDocument(): Save, Don't Save or Cancel in a sheet on its window);
    // a Cancel, or a save that does not happen, stops the review, and so does `wanted`
    // answering false before a document is asked about. Then didReview learns whether
    // quitting may go on.
    void reviewUnsavedDocuments(std::function<void(bool shouldTerminate)> didReview,
                                std::function<bool()> wanted = {});
    // Stops the opens and saves under way, then closes every document and lets it go.
    void closeAllDocuments();

Q_SIGNALS:
    void documentAdded(platform::Document* document);
    void documentRemoved(platform::Document* document);
    // A long open ended, whether with a document or not.
    void openingEnded();

private:
    struct Operation;
    struct Worker;
    DocumentController();
    ~DocumentController() override;
    void reviewNext(QList<Document*> remaining, std::function<void(bool)> didReview,
                    std::function<bool()> wanted);
    Operation* openingForFileName(const QString& path) const;
    std::unique_ptr<DocumentReading> readingOfFile(const QString& path, const QString& type);
    // Starts the operation: its progress (titled `title`, a sheet of `host`, a window of its
    // own when none), its owner watched, its steps and its worker.
    void startOperation(Operation* operation, const QString& title, const QString& message,
                        QWidget* host);
    void showProgress(Operation* operation, const QString& title, const QString& message,
                      QWidget* host);
    // The operation with that number, while it runs; nullptr otherwise.
    Operation* operationNumbered(quint64 number) const;
    // Posts `act` to the window's thread (from any thread), where it acts on the operation
    // with that number once the events waiting there are handled, if it still runs then: a
    // worker's news, a timer's or a window's arrive after the operation may have ended.
    void actOnOperation(quint64 number, std::function<void(Operation&)> act);
    // Ends the operation, once control is back in the event loop, when it is over: its
    // worker has ended, and its steps too unless it failed or was cancelled.
    void endWhenOver(Operation* operation);
    void operationEnded(Operation* operation);
    // After a Cancel, the worker waited for while the window goes on, and let go if it has not
    // ended by stopLimitMs().
    void awaitStop(Operation* operation);
    // Stops the operations (each told first, so that they stop side by side), waits for them
    // until `by` (by default stopLimitMs() from now), lets go those still running then, and
    // tells their ends, unless `tell` is false (their owner went). A deadline given is a
    // Cancel's, whose user hears of a worker let go. (A copy: the list of operations under
    // way changes meanwhile.)
    void stopAll(QList<Operation*> operations, bool tell,
                 std::optional<std::chrono::steady_clock::time_point> by = std::nullopt);
    // That the operation's worker was let go: logged, and after a Cancel an alert on the
    // window the user waited in (none: a window of its own).
    void tellLetGo(const Operation& operation, bool afterCancel, QWidget* waitedIn);
    // The operation the user waits for that runs for the document (not an open); nullptr
    // when none does.
    Operation* shownOperationOf(const Document* document) const;
    // The alert of work that waits for the operation: what the document is busy with, and
    // `waiting`.
    void tellBusy(const Operation* operation, const QString& waiting);
    void placeProgress(Operation* operation);
    // The end of an open: the document made of a reading (or the failure) added, shown
    // and told; the document, or nullptr. A failure at the end of an operation is shown
    // once that end is over (afterOperation).
    Document* endOpen(const QString& path, DocumentReading* reading, bool read, Error error,
                      const QList<OpenRequest>& requests, Error* errorOut,
                      bool afterOperation = false);
    // The alert of a file that could not be opened: at once, or later, on the window the
    // open was asked from while it is shown.
    void tellOpenFailure(const QString& path, const Error& error,
                         const QList<OpenRequest>& requests, bool later);
    // Shows the alert once control is back in the event loop: a sheet of the window while it
    // is shown, else an alert of its own.
    void alertLater(const Alert& alert, QWidget* window);

    DocumentTypes _types;
    QList<Document*> _documents;
    QList<Operation*> _operations;
    // How many operations were started, to number the next.
    quint64 _operationsStarted = 0;
};

} // namespace platform
