#pragma once

// The program's open documents: it makes new untitled ones, opens files by their
// extension, finds the document of a file, and at quit asks about each edited document.
// The program tells it how documents of its types are made and read (setDocumentTypes());
// without that it makes and opens nothing.
//
// Opening a file is an operation the controller owns. A file that reads quickly is opened
// at once. A long reading (a large file: DocumentReading::isLong()) runs on a worker
// thread while a progress window with Cancel shows how far it is, as a sheet of the window
// the command was chosen in, else as a window of its own (moved there should that window
// close meanwhile); the event loop runs on, and the document is made and shown once the
// reading ends. The controller knows every file being opened: a second request for one
// brings its progress forward instead of reading the file again. The long part of a save
// (DocumentWriting) and of a revert run the same way, their progress a sheet of the
// document's window.
// Cancel, or stopOperations() (a quit), tells the worker to stop and waits for it:
// nothing opens, nothing is saved.
//
// Owns the documents added to it (Qt parent); a document removed goes (later) unless it was
// added without handing it over. Main thread only; one controller for the process.

#include "platform/core/VeltrinPlatformExport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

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
    // Stops every open and save under way (the workers told, then waited for): none of
    // them opens or saves a document, and their requests learn it as cancelled.
    void stopOperations();

    // Runs the long part of the document's save (Document::beginWriting()) on a worker
    // thread, its progress a sheet of the document's window with Cancel; `didWrite` learns,
    // on the main thread, that it ended (an empty error) or why not (of CancelledErrorDomain
    // when it was cancelled or stopped), while the writing still lives. A document whose
    // save runs so gets no second one: its progress comes forward, and false is returned.
    bool runWriting(Document* document, std::unique_ptr<DocumentWriting> writing,
                    std::function<void(const Error& error)> didWrite);
    // Whether the document's save runs so.
    bool isSavingDocument(const Document* document) const;
    // Runs other long work for the document (records read into it) on a worker thread the
    // same way, its progress titled `title` with `message`; `didWork` learns, on the main
    // thread, that it ended (an empty error) or why not (of CancelledErrorDomain when it was
    // cancelled or stopped). false as runWriting() says.
    bool runDocumentWork(Document* document, const QString& title, const QString& message,
                         std::function<bool(WorkProgress& progress, Error* error)> work,
                         std::function<void(const Error& error)> didWork);
    // Runs work for the document of which a part must be done on the window's thread
    // (drawing its pages for an export), the same way: `work` on a worker thread, while
    // `step` is called on the window's thread again and again, between the event loop's
    // other events, as long as it returns true and the operation goes on (its steps short:
    // the window answers between them; the two sides meet through what they share).
    // `didWork` learns the end as for runDocumentWork().
    bool runDocumentSteps(Document* document, const QString& title, const QString& message,
                          std::function<bool(WorkProgress& progress)> step,
                          std::function<bool(WorkProgress& progress, Error* error)> work,
                          std::function<void(const Error& error)> didWork);
    // Runs a long reading of the document's file for Revert (Document::beginReverting()) on
    // a worker thread the same way; `didRead` learns, on the main thread, that it ended (an
    // empty error) or why not, with the reading. false as runWriting() says.
    bool runReverting(Document* document, std::unique_ptr<DocumentReading> reading,
                      std::function<void(DocumentReading& reading, const Error& error)> didRead);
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
    // a Cancel, or a save that does not happen, stops the review. Then didReview learns
    // whether quitting may go on.
    void reviewUnsavedDocuments(std::function<void(bool shouldTerminate)> didReview);
    // Stops the opens and saves under way, then closes every document and lets it go.
    void closeAllDocuments();

Q_SIGNALS:
    void documentAdded(platform::Document* document);
    void documentRemoved(platform::Document* document);
    // A long open ended, whether with a document or not.
    void openingEnded();

private:
    struct Operation;
    DocumentController();
    ~DocumentController() override;
    void reviewNext(QList<Document*> remaining, std::function<void(bool)> didReview);
    Operation* openingForFileName(const QString& path) const;
    std::unique_ptr<DocumentReading> readingOfFile(const QString& path, const QString& type);
    // Starts the operation's work on a worker thread, its progress titled `title` on `host`
    // (a window of its own when none).
    void startOperation(Operation* operation, const QString& title, const QString& message,
                        QWidget* host);
    void operationEnded(Operation* operation);
    // A document's operation (a save, a revert or other work), unless one runs for it
    // already.
    bool startDocumentOperation(Operation* operation, const QString& title, const QString& message);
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

    DocumentTypes _types;
    QList<Document*> _documents;
    QList<Operation*> _operations;
    // How many operations were started, to number the next.
    quint64 _operationsStarted = 0;
};

} // namespace platform
