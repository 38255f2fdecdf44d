#pragma once

// The base of an open document: its file (path and type), its undo manager, its edited
// state, the window controllers that show it, and the calls it defers to later passes of
// the event loop.
//
// Edited state: the undo manager gives a token for the state its history has reached
// (UndoManager::documentState()). The document remembers the token when the change count
// is cleared (after a save, a revert or a read) and is edited while the token differs, so
// undoing back to the saved state makes it clean again. A change marked while a step is
// being recorded, undone or redone belongs to that step; one that no step records
// (registration off, or a setting that is not undoable) marks it edited until the next
// clearing.
//
// The undo manager reports each step to updateChangeCount(): ChangeDone when a step
// closes, ChangeUndone and ChangeRedone when one runs. Subclasses that count changes
// their own way override updateChangeCount() and call this one last.
//
// Files: a subclass reads and writes its types in readFromFile() and writeToFile(); the
// base runs the commands around them. A save never damages the file it replaces, never
// makes its folder again, never replaces a document the user may not change, and touches
// no other file of the user's (replaceItem()): the document is written into a new
// hidden sibling of the file (".<name>-XXXXXX", shorter for the longest names), written out
// to the disk and renamed ".<name>~XXXXXX" (complete), then exchanged with the old file in
// one step, and the old one goes. Where
// the file system cannot exchange, the old file is moved aside to such a complete sibling
// first and goes once the new one has its name; recoverInterruptedSave() puts a complete
// sibling the save noted back when a crash came between the two. A failed write leaves the old file as
// it was and removes what was written. A save through a link (the file's or a chain of
// them) replaces the file the link leads to, and the link stays. The new file keeps what
// the user set on the old one (its mode, group, access list and attributes). Save and Save
// As take the new file as the document's and clear the change count; Save To (a copy)
// leaves the document's file, type and change state alone. Failures of the commands are
// shown in an alert on the document's window, naming the file and the reason.
//
// Commands: the document is a responder of its windows' chains (Responder.h), after the
// window controller: "saveDocument:", "saveDocumentAs:", "revertDocumentToSaved:",
// "undo:" and "redo:".
//
// The document owns its undo manager and its window controllers (Qt parent); deferred
// calls die with it. Main thread only.

#include "platform/core/FileOperations.h"
#include "platform/core/VeltrinPlatformExport.h"
#include "platform/ui/Responder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

struct Error;
class UndoManager;
class WindowController;
class WorkProgress;

// The long part of a save (a large document's contents written aside), run before the save
// itself on a worker thread, as an operation of the document controller with its progress
// on the document's window; the save that follows puts what was written in place. Made on
// the main thread for one save by Document::beginWriting(); it lives until that save has
// ended.
class VELTRIN_PLATFORM_EXPORT DocumentWriting
{
public:
    virtual ~DocumentWriting() = default;
    // What the progress window says while write() runs.
    virtual QString progressMessage() const = 0;
    // On a worker thread (nothing but the writing's own data is touched there): tells
    // `progress` how far it is and stops soon after it is cancelled; false and the reason
    // when it cannot write or was stopped.
    virtual bool write(WorkProgress& progress, Error* error) = 0;
};

class DocumentReading;

class VELTRIN_PLATFORM_EXPORT Document : public QObject, public Responder
{
    Q_OBJECT
public:
    enum ChangeType { ChangeDone, ChangeUndone, ChangeRedone, ChangeCleared };
    // The commands whose menu items validateMenuItem() decides.
    enum class MenuAction { SaveDocument, RevertDocumentToSaved, Other };
    // What a save makes of the file written: the document's file (Save, Save As) or a
    // copy that leaves the document as it is (Save To).
    enum SaveOperationType { SaveOperation, SaveAsOperation, SaveToOperation };

    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // --- File ---
    // The document's file; a null string while the document is untitled.
    QString fileName() const { return _fileName; }
    // The windows' titles follow a new file's name.
    void setFileName(const QString& fileName);
    // setFileName() with the stamp the file is later compared with, taken already (where
    // the file was read: a large one's bytes digested away from the window's thread).
    void setFileNameAndStamp(const QString& fileName, ItemStamp stamp);
    // The type name the file is read and written as.
    QString fileType() const { return _fileType; }
    void setFileType(const QString& fileType) { _fileType = fileType; }

    // --- Reading and writing ---
    // Read the file at the path as the type into the document; false and the reason when
    // it cannot. The base reads nothing.
    virtual bool readFromFile(const QString& path, const QString& type, Error* error);
    // Write the document as the type at the path, which does not exist yet (a new
    // sibling of the file being saved); false and the reason when it cannot. The base
    // writes nothing.
    virtual bool writeToFile(const QString& path, const QString& type, SaveOperationType operation,
                             Error* error);
    // Writes the document through writeToFile() and puts the result at the path, as
    // described above; false (the path untouched) and the reason when it fails.
    virtual bool saveToFile(const QString& path, const QString& type, SaveOperationType operation,
                            Error* error);
    // Mends what an interrupted save of the file left beside it, as far as the save noted
    // it (recoverInterruptedReplacement()): with no file at the path, the new file it
    // completed takes its place; then the other siblings it made go. Whether a sibling was
    // put in place. Run before a file is opened.
    static bool recoverInterruptedSave(const QString& path);
    // The same for every file of a folder of the program's own that a save's siblings
    // belong to (recoverInterruptedReplacements()).
    static void recoverInterruptedSaves(const QString& folder);
    // The file a save is putting in place, while saveToFile() runs; null otherwise.
    QString savingPath() const { return _savingPath; }
    // Reads the file again (readFromFile()) and clears the change count.
    virtual bool revertToContentsOfFile(const QString& path, const QString& type, Error* error);
    // The reading of the file for Revert in the two steps of an open (DocumentReading), so
    // that a long one runs as an operation of the document controller, its progress on the
    // document's window; nullptr (the base) when the file is read at once
    // (revertToContentsOfFile()).
    virtual std::unique_ptr<DocumentReading> beginReverting(const QString& path,
                                                            const QString& type);
    // After such a reading: what was read loaded into the document, its change count
    // cleared; false and the reason, the document as it was.
    virtual bool revertWithReading(DocumentReading& reading, Error* error);
    // The long part of a save as the type, when it has one; nullptr (the base) when it has
    // none. The save commands (Save, Save As, the save of closing) run it first, then the
    // save (saveToFile()), which uses what it wrote; Cancel or a quit meanwhile saves
    // nothing.
    virtual std::unique_ptr<DocumentWriting> beginWriting(const QString& type,
                                                          SaveOperationType operation);

    // --- Types ---
    // The extension files of the type get; empty when the document writes no such type.
    virtual QString fileNameExtensionForType(const QString& type) const;
    // The type a file is read as, by its extension; null when the document reads none.
    virtual QString typeForFileName(const QString& path) const;
    // What the title bar and alerts call the document: its file's name; while it is
    // untitled, "Untitled" for the first open untitled document of the document
    // controller, then "Untitled 2", "Untitled 3", … (the lowest number no other open
    // document holds), kept until the document gets a file.
    QString displayName() const;
    // What the document's window calls it in its title bar (a recovered document is titled
    // apart from its display name); the display name when no window titles it.
    QString titleShown() const;
    // The display name without the file's extension: what the document's exports and
    // print jobs are named after.
    QString documentName() const;
    // Titles every window of the document with its display name.
    void synchronizeWindowTitles();

    // Whether the document's file is no longer what the document read or last wrote there
    // (another program, or another copy of this one, has saved it since; see ItemStamp):
    // a file only touched, its bytes the same, is what it was. The state is taken when the
    // document gets its file (setFileName()), from what a save wrote, and when it reads it
    // again.
    bool fileWasChangedByAnotherProgram() const;

    // --- Commands ---
    // Saves to the document's file, or runs Save As while it is untitled. When the file is
    // gone (moved, renamed or deleted while the document was open) an alert on the window
    // says so and asks: Save As…, Save (there again) or Cancel. When another program has
    // changed the file since (fileWasChangedByAnotherProgram()), an alert asks before it
    // is replaced: Save As…, Save Anyway or Cancel; so it does when another program saves
    // it while a long save is written (looked at again right before the replacement).
    // A folder that is gone, or one the user may not write, and a document the user may
    // not change fail the save with the reason, and the alert offers Save As….
    virtual void saveDocument();
    // The same for saves the program starts (closing): didSave learns whether the
    // document was saved.
    virtual void saveDocumentWithDelegate(std::function<void(bool)> didSave);
    // Asks for a file (the save panel) and saves there as the document's type; didSave,
    // when given, learns whether it was saved. The file of a document open in another
    // window is refused with an alert, and nothing is saved; the document's own file,
    // changed by another program since, is replaced only when the user says so, as Save
    // asks.
    virtual void saveDocumentAs(std::function<void(bool)> didSave = {});
    // Save As proposing the path (with the type's extension) and saving as the type.
    void saveDocumentAs(const QString& proposedPath, const QString& type,
                        std::function<void(bool)> didSave);
    // Reads the document's file again, dropping the changes (a long reading as an
    // operation, see beginReverting()).
    void revertDocumentToSaved();
    // Whether the save panel offers a choice of type; when it does not, the file gets the
    // document's type.
    virtual bool shouldRunSavePanelWithAccessoryView() const { return true; }
    // Shows the save panel proposing the path and calls didEnd with the path chosen, or a
    // null path when the user cancelled. Runs DocumentFileDialog window-modal on the
    // document's window.
    virtual void runSavePanel(const QString& proposedPath,
                              std::function<void(const QString&)> didEnd);
    // Shows the failure in an alert on the document's window: the document's name and
    // the reason.
    enum class Failure { Saving, Reverting, Opening, Printing };
    void presentError(Failure failure, const Error& error);

    // --- Undo and the edited state ---
    UndoManager* undoManager() const { return _undoManager; }
    // ChangeDone marks the document edited when no undo step records the change;
    // ChangeCleared takes the current state as the saved one. Every kind then updates the
    // edited mark of the windows.
    virtual void updateChangeCount(ChangeType change);
    // Whether the document differs from its file (see above).
    virtual bool isDocumentEdited() const;

    // --- Window controllers ---
    // Makes the controllers that show the document; the base makes none.
    virtual void makeWindowControllers();
    // The document takes the controller (its Qt parent) and becomes its document.
    void addWindowController(WindowController* controller);
    // Hands the controller back to the caller, no longer the document's.
    void removeWindowController(WindowController* controller);
    const QList<WindowController*>& windowControllers() const { return _windowControllers; }
    // Shows the controllers' windows and brings them forward.
    void showWindows();
    // The first window among the controllers', in their order; nullptr when none has one.
    QWidget* appropriateWindowForDocModalOperations() const;

    // --- Deferred calls ---
    // Runs `call` on a later pass of the event loop, `milliseconds` from now, unless the
    // calls are cancelled first or the document is gone.
    void performAfterDelay(std::function<void()> call, int milliseconds = 0);
    // Cancels every call deferred so far.
    void cancelPreviousPerformRequests();

    // Whether a menu item of the action is enabled: saving while untitled or edited,
    // reverting while the document has a file and is edited; everything else is.
    virtual bool validateMenuItem(MenuAction action) const;
    // The items of the document's commands by the same rules; undo and redo while there
    // is a step to run.
    bool validateMenuItem(QAction* item) override;

    // Whether the document may close: an edited one first asks, in a sheet on its window,
    // whether to save it (the texts of WindowController::closeQuestionMessage()): Save
    // saves it and answers whether it was saved, Don't Save answers yes, Cancel no. A
    // document that is not edited answers yes at once.
    void canCloseDocument(std::function<void(bool shouldClose)> didDecide);

    // Closes the windows and lets the window controllers go; the document controller
    // forgets the document.
    virtual void close();

protected:
    // Whether updateChangeCount() is reporting a step of the undo manager (closed, undone
    // or redone) rather than a change marked by the document's own code.
    bool isCountingUndoStep() const { return _countingUndoStep; }

private:
    // While an operation runs for the document: the command (its name in "DialogStrings")
    // is refused and the user told why (DocumentController::refuseWhileBusy()); true.
    bool refusesWhileBusy(const char* command);
    // Every window hands over its editors' text (WindowController::commitEditing).
    void commitEditing();
    // Saves to the document's file as it is named, and shows a failure.
    void saveToOwnFile(std::function<void(bool)> didSave);
    // A save of a command: its long part first (beginWriting()), then saveToFile(); a
    // failure shown, and didSave told whether it saved.
    void saveFromCommand(const QString& path, const QString& type, SaveOperationType operation,
                         std::function<void(bool)> didSave);
    // The alert of a file that is gone, and the save its answer asks for.
    void askWhereToSaveMissingFile(std::function<void(bool)> didSave);
    // Tells the failure of a save of a command, and what its answer asks for: the question
    // of a file another program changed while it was saved; Save As… offered where the
    // place refused the document; the reason alone otherwise.
    void saveFailed(const Error& error, const QString& path, const QString& type,
                    SaveOperationType operation, std::function<void(bool)> didSave);
    // Whether the document's file at the path may be replaced now: it still holds what the
    // document read or wrote, or what the user said to replace since.
    bool mayReplaceFileNow(const QString& path) const;
    // Takes what the document's file holds now as what the user said to replace.
    void agreeToReplaceFile();
    // The alert of a Save As onto the file of another open document.
    void refuseToReplaceOpenDocument(const QString& path);
    // The alert of a save over the document's file that another program changed, and what
    // its answer asks for: `save` when the user says to save anyway, only while the
    // document is there (else `didSave` hears false).
    void askBeforeReplacingChangedFile(std::function<void()> save,
                                       std::function<void(bool)> didSave);
    // A warning sheet on the document's window saying `message` and `information`, whose
    // answers are Save As… (the document saved as a new file), then, when `replace` is
    // given, `replaceButton` (what the file holds now taken as what the user said to
    // replace, then `replace` called), and Cancel. Cancel, or the document gone meanwhile,
    // tells `didSave` false.
    void offerSaveAs(const QString& message, const QString& information,
                     const QString& replaceButton, std::function<void()> replace,
                     std::function<void(bool)> didSave);
    // Whether the path leads to the document's own file.
    bool isOwnFile(const QString& path) const;

    void countUndoStep(ChangeType change);

    QString _fileName;
    // What the file was when the document last read or wrote it, and what the user said to
    // replace for the save under way.
    ItemStamp _fileStamp;
    std::optional<ItemStamp> _agreedStamp;
    QString _fileType;
    // The number of the untitled name, taken when first shown; 0 while none is.
    mutable qint64 _untitledNumber = 0;
    QString _savingPath;
    UndoManager* _undoManager = nullptr;
    quint64 _savedState = 0;
    bool _changedWithoutUndo = false;
    bool _countingUndoStep = false;
    // A change was reported while a step was being recorded; it is the step's unless the
    // step ends up holding nothing.
    bool _changedInOpenStep = false;
    QList<WindowController*> _windowControllers;
    // Parent of the deferred calls' timers: replaced to cancel them all at once.
    QObject* _deferredCalls = nullptr;
};

} // namespace platform
