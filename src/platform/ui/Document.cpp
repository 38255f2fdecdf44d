/*
 * Tracks whether the document differs from its saved file and runs the save, save as, revert and
 * close commands, asking the user through sheet alerts. The edited state joins the undo manager's
 * state token, compared with the one taken at the last save, with two flags for changes no undo
 * step covers. A save passes through saveDocumentWithDelegate's checks (busy, untitled, file gone,
 * file changed elsewhere), then saveFromCommand, an optional long writing run by the document
 * controller, and saveToFile. saveToFile checks the file against _fileStamp or _agreedStamp again
 * right before replacing it. Failures reach saveFailed, which asks again, offers Save As or shows
 * the error; each path reports its outcome to an optional didSave callback.
 */
#include "platform/ui/Document.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/WindowController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The key is both the lookup key in the DialogStrings table and the English text, and may hold a
// %1 that callers fill with arg().
QString dialogString(const char* key)
{
    return LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

// A save given up right before its replacement because the file there is no longer what
// the document read, wrote or was told to replace: another program saved it meanwhile.
const QString documentErrorDomain = QStringLiteral("DocumentErrorDomain");
// saveFailed tests for this domain and code together; on a match it asks again, as before a save,
// instead of showing the error.
constexpr int changedMeanwhileError = 1;

// Whether a save failed for its place (the folder gone, or one the user may not write, a
// document the user may not change), where saving elsewhere is the way out.
bool isRefusedPlace(const Error& error)
{
    // Only these two codes count. A WriteError, such as the one the base writeToFile returns, is
    // shown as a plain error with no Save As offered.
    return error.domain == FileErrorDomain
           && (error.code == QFileDevice::OpenError || error.code == QFileDevice::PermissionsError);
}

} // namespace

// _deferredCalls is a child object that owns the timers started by performAfterDelay, so deleting
// it drops them all; the commands are registered under selector names that validateMenuItem also
// tests.
Document::Document(QObject* parent)
    : QObject(parent), _undoManager(new UndoManager(this)), _deferredCalls(new QObject(this))
{
    // A closed step carries its own state token, so the change reported inside it no longer needs
    // the open-step flag; countUndoStep then refreshes the windows.
    connect(_undoManager, &UndoManager::didCloseStep, this, [this](const QString&) {
        _changedInOpenStep = false;
        countUndoStep(ChangeDone);
    });
    // A change reported inside a group that recorded nothing has no step to undo to: it
    // stays a change until the document is saved.
    connect(_undoManager, &UndoManager::didCloseEmptyGroup, this, [this] {
        // std::exchange reads and clears the flag in one step; a group in which nothing reported a
        // change leaves the document as it was.
        if (!std::exchange(_changedInOpenStep, false))
            return;
        _changedWithoutUndo = true;
        updateChangeCount(ChangeUndone); // shows the edited state; counts nothing
    });
    // Undo and redo move the manager's state token; comparing it with _savedState is what makes
    // the windows show or drop the edited mark.
    connect(_undoManager, &UndoManager::didUndoStep, this,
            [this](const QString&) { countUndoStep(ChangeUndone); });
    connect(_undoManager, &UndoManager::didRedoStep, this,
            [this](const QString&) { countUndoStep(ChangeRedone); });
    addCommand(QStringLiteral("saveDocument:"), [this](QObject*) { saveDocument(); });
    addCommand(QStringLiteral("saveDocumentAs:"), [this](QObject*) { saveDocumentAs(); });
    // File > Revert to Saved throws away every change since the save, and the steps to
    // undo them: the user says so first.
    addCommand(QStringLiteral("revertDocumentToSaved:"), [this](QObject*) {
        // The alert only asks; the revert itself runs in the reply handler, after the sheet is
        // answered.
        Alert alert;
        alert.messageText = dialogString("Do you want to revert to the most recently saved version "
                                         "of the document \u201c%1\u201d?")
                                .arg(displayName());
        alert.informativeText = dialogString("Your current changes will be lost.");
        alert.buttons = {dialogString("Revert"), dialogString("Cancel")};
        // The index into buttons, here Cancel, which answers for Escape.
        alert.cancelButton = 1;
        // The sheet answers later; the QPointer turns null if the document is deleted first, and
        // then nothing is reverted.
        QPointer<Document> self(this);
        alert.beginSheetModalForWindow(
            appropriateWindowForDocModalOperations(), [self](const Alert::Response& answer) {
                if (self && answer.returnCode == Alert::FirstButtonReturn)
                    self->revertDocumentToSaved();
            });
    });
    // These call the manager directly; its didUndoStep and didRedoStep signals, connected above,
    // then update the edited state.
    addCommand(QStringLiteral("undo:"), [this](QObject*) { _undoManager->undo(); });
    addCommand(QStringLiteral("redo:"), [this](QObject*) { _undoManager->redo(); });
}

Document::~Document() = default;

// Used for steps the manager closes, undoes or redoes, whose token already decides whether the
// document differs.
void Document::countUndoStep(ChangeType change)
{
    // The step's state token already records the change.
    _countingUndoStep = true;
    // With the flag set, a ChangeDone skips the checks in updateChangeCount and only refreshes the
    // windows' edited mark.
    updateChangeCount(change);
    _countingUndoStep = false;
}

// Whatever the kind of change, the method ends by pushing isDocumentEdited() to every window
// controller.
void Document::updateChangeCount(ChangeType change)
{
    switch (change) {
    case ChangeDone:
        // A change made inside a step being recorded or replayed is the step's: its token
        // tells whether the document differs. Anything else has no token to undo to.
        if (!_countingUndoStep) {
            // Counts as recorded only while registration is on and a group is open or the manager
            // is undoing or redoing. A change made with registration off sets _changedWithoutUndo,
            // which keeps the document edited even when the tokens later match, until a save or
            // revert clears it.
            const bool recorded = _undoManager->isUndoRegistrationEnabled()
                                  && (_undoManager->groupingLevel() > 0 || _undoManager->isUndoing()
                                      || _undoManager->isRedoing());
            // Inside an open group the flag waits for the group's end: didCloseStep clears it,
            // didCloseEmptyGroup turns it into _changedWithoutUndo. While undoing or redoing with
            // no group open, neither flag is set.
            if (!recorded)
                _changedWithoutUndo = true;
            else if (_undoManager->groupingLevel() > 0)
                _changedInOpenStep = true;
        }
        break;
    case ChangeCleared:
        // Typing after a save starts a step of its own, which marks the document edited.
        _undoManager->endStepExtension();
        // From here on, isDocumentEdited compares the manager's token with this one, so undoing
        // past the save marks the document edited again.
        _savedState = _undoManager->documentState();
        _changedWithoutUndo = false;
        _changedInOpenStep = false;
        break;
    case ChangeUndone:
    case ChangeRedone: break;
    }
    const bool edited = isDocumentEdited();
    for (WindowController* controller : std::as_const(_windowControllers))
        controller->setDocumentEdited(edited);
}

bool Document::isDocumentEdited() const
{
    // Either flag alone is enough; otherwise the document is edited exactly when the current token
    // differs from the one taken at the last save or revert.
    return _changedWithoutUndo || _undoManager->documentState() != _savedState;
}

// ==== Reading and writing ================================================================

bool Document::readFromFile(const QString& path, const QString& type, Error* error)
{
    // The base reading always fails with an OpenError naming the path.
    Q_UNUSED(type);
    return Error::fail(error, FileErrorDomain, QFileDevice::OpenError,
                       QStringLiteral("\"%1\" cannot be read.").arg(shownPath(path)));
}

bool Document::writeToFile(const QString& path, const QString& type, SaveOperationType operation,
                           Error* error)
{
    Q_UNUSED(type);
    Q_UNUSED(operation);
    // A WriteError is not a refused place, so saveFailed shows it rather than offering Save As.
    return Error::fail(error, FileErrorDomain, QFileDevice::WriteError,
                       QStringLiteral("\"%1\" cannot be written.").arg(shownPath(path)));
}

bool Document::saveToFile(const QString& path, const QString& type, SaveOperationType operation,
                          Error* error)
{
    // Through a link, the file it leads to is the one replaced. Its folder is never made:
    // one that is gone was moved, renamed or deleted by the user.
    const QString target = followLinks(path, error);
    // A null target means the links could not be followed; the save stops here with what
    // followLinks reported.
    if (target.isNull())
        return false;
    // Decided on the path as given, before replacing: only a save over the document's own file,
    // through a link or not, is checked against the stamps below.
    const bool ownFile = isOwnFile(path);
    ItemStamp written;
    const bool saved = replaceItem(
        path,
        [&](const QString& item, Error* writeError) {
            // While writeToFile writes item, the path replaceItem chose, _savingPath names the
            // file that item will replace; the previous value is put back afterwards.
            const QString previousSavingPath = std::exchange(_savingPath, target);
            const bool wrote = writeToFile(item, type, operation, writeError);
            _savingPath = previousSavingPath;
            return wrote;
        },
        error,
        [&](const QString& item, Error* placeError) {
            // Runs right before item takes the file's place: the file must still match what the
            // document read or wrote, or what the user agreed to replace. Otherwise nothing is
            // replaced and the error routes to saveFailed's question.
            if (ownFile && !mayReplaceFileNow(target))
                return Error::fail(placeError, documentErrorDomain, changedMeanwhileError,
                                   dialogString("\u201c%1\u201d was changed by another "
                                                "application while the document was saved.")
                                       .arg(shownPath(path)));
            // What the next save compares the file with: what this one wrote, not what is
            // there a moment after it took its place.
            if (operation != SaveToOperation)
                written = ItemStamp::ofItem(item, ItemStamp::Bytes::Digested);
            return true;
        });
    // replaceItem gives no success without the write and the check both passing.
    if (!saved)
        return false;
    // A SaveTo writes a copy: the file name, type, stamp and edited state stay as they were.
    if (operation != SaveToOperation) {
        _fileType = type;
        // The document keeps the name the user knows it by, a link's too.
        setFileNameAndStamp(QFileInfo(path).absoluteFilePath(), std::move(written));
        // The state saved now becomes the one later changes are compared with.
        updateChangeCount(ChangeCleared);
        DocumentController& controller = DocumentController::sharedDocumentController();
        // Only documents the controller lists are added to the recent documents.
        if (controller.documents().contains(this))
            controller.noteNewRecentDocument(_fileName);
    }
    return true;
}

// The recovery itself belongs to the replacement code; the document adds nothing to it.
bool Document::recoverInterruptedSave(const QString& path)
{
    return recoverInterruptedReplacement(path);
}

void Document::recoverInterruptedSaves(const QString& folder)
{
    recoverInterruptedReplacements(folder);
}

// The stamp is stored only when path is the document's own file; reading another file's contents
// still clears the edited state.
bool Document::revertToContentsOfFile(const QString& path, const QString& type, Error* error)
{
    // Taken before the reading: a change made while it reads is one it has not read.
    ItemStamp stamp = ItemStamp::ofItem(path, ItemStamp::Bytes::Digested);
    if (!readFromFile(path, type, error))
        return false;
    if (isOwnFile(path))
        _fileStamp = std::move(stamp);
    updateChangeCount(ChangeCleared);
    return true;
}

// ==== Types ==============================================================================

QString Document::fileNameExtensionForType(const QString& type) const
{
    Q_UNUSED(type);
    return QString();
}

// An empty type tells the caller the name gives no type.
QString Document::typeForFileName(const QString& path) const
{
    Q_UNUSED(path);
    return QString();
}

// The stamp is taken now, from what is on disk; a null name gets an empty stamp.
void Document::setFileName(const QString& fileName)
{
    setFileNameAndStamp(fileName, fileName.isNull()
                                      ? ItemStamp()
                                      : ItemStamp::ofItem(fileName, ItemStamp::Bytes::Digested));
}

// Both are replaced together, so the stamp always refers to the name it is stored with.
void Document::setFileNameAndStamp(const QString& fileName, ItemStamp stamp)
{
    _fileName = fileName;
    _fileStamp = std::move(stamp);
    // A document that loses its file (a recovered copy) keeps the title its windows were
    // given; it takes no untitled number until it is shown as untitled.
    if (_fileName.isNull())
        return;
    // Resetting the number lets the document draw a fresh one from displayName if it later becomes
    // untitled again.
    _untitledNumber = 0;
    synchronizeWindowTitles();
}

// A saved document shows its file's name. An untitled one listed by the controller draws, once,
// the lowest number no other untitled listed document holds, and keeps it.
QString Document::displayName() const
{
    if (!_fileName.isNull())
        return shownFileName(_fileName);
    const QList<Document*>& open = DocumentController::sharedDocumentController().documents();
    if (_untitledNumber == 0 && open.contains(const_cast<Document*>(this))) {
        // If other untitled documents hold 1 and 2, the loop stops at 3 and the name is "Untitled
        // 3"; number 1 is shown as plain "Untitled".
        qint64 number = 1;
        const auto taken = [&open, this](qint64 n) {
            return std::any_of(open.begin(), open.end(), [n, this](const Document* other) {
                return other != this && other->_fileName.isNull() && other->_untitledNumber == n;
            });
        };
        while (taken(number))
            ++number;
        _untitledNumber = number;
    }
    const QString untitled = dialogString("Untitled");
    return _untitledNumber > 1 ? QStringLiteral("%1 %2").arg(untitled).arg(_untitledNumber)
                               : untitled;
}

QString Document::titleShown() const
{
    // A title a window controller set wins, the first non-empty one in order of adding; otherwise
    // the display name is used.
    for (const WindowController* controller : _windowControllers)
        if (!controller->title().isEmpty())
            return controller->title();
    return displayName();
}

QString Document::documentName() const
{
    // completeBaseName drops only the last suffix: "Report.v2.txt" gives "Report.v2".
    return _fileName.isNull() ? displayName()
                              : QFileInfo(shownFileName(_fileName)).completeBaseName();
}

void Document::synchronizeWindowTitles()
{
    for (WindowController* controller : std::as_const(_windowControllers))
        controller->synchronizeWindowTitleWithDocumentName();
}

// ==== Commands ===========================================================================

void Document::saveDocument()
{
    // An empty callback: the caller does not need the outcome.
    saveDocumentWithDelegate({});
}

// Asks every window to finish the edit in progress, so its text is part of what is saved or
// weighed.
void Document::commitEditing()
{
    for (WindowController* controller : std::as_const(_windowControllers))
        controller->commitEditing();
}

// A true answer means the controller refused the command for this document; the caller stops.
bool Document::refusesWhileBusy(const char* command)
{
    return DocumentController::sharedDocumentController().refuseWhileBusy(this,
                                                                          dialogString(command));
}

// didSave, which may be empty, is called once with the outcome on every path, at once or after the
// user's answers and the writing.
void Document::saveDocumentWithDelegate(std::function<void(bool)> didSave)
{
    // What an operation set the document up as (an export's pictures at print resolution)
    // is not what the user sees: it is not saved.
    if (refusesWhileBusy("Save")) {
        if (didSave)
            didSave(false);
        return;
    }
    commitEditing();
    if (_fileName.isNull()) {
        saveDocumentAs(std::move(didSave));
        return;
    }
    // A file moved, renamed or deleted while the document was open is not made again
    // unasked: the user says where the document goes. Where its folder is gone too, the
    // save says so and offers Save As.
    if (!itemExists(_fileName)) {
        // Asking helps only where the folder is still there; otherwise saveToOwnFile runs and its
        // failure is told through saveFailed.
        if (isFolder(QFileInfo(followLinks(_fileName)).absolutePath()))
            askWhereToSaveMissingFile(std::move(didSave));
        else
            saveToOwnFile(std::move(didSave));
        return;
    }
    // Nor is what another program saved there replaced unasked.
    if (fileWasChangedByAnotherProgram()) {
        // didSave is copied into both callbacks, since only one of them ever runs.
        askBeforeReplacingChangedFile([this, didSave] { saveToOwnFile(didSave); }, didSave);
        return;
    }
    saveToOwnFile(std::move(didSave));
}

bool Document::fileWasChangedByAnotherProgram() const
{
    // An untitled document has no file for another program to change.
    return !_fileName.isNull() && !_fileStamp.stillHolds(_fileName);
}

bool Document::mayReplaceFileNow(const QString& path) const
{
    // _agreedStamp holds only while a save the user agreed to is under way; saveFromCommand resets
    // it after each attempt.
    return _fileStamp.stillHolds(path) || (_agreedStamp && _agreedStamp->stillHolds(path));
}

void Document::agreeToReplaceFile()
{
    // Records the file as it is at the moment of the answer, so a change made after the answer
    // still stops the save.
    _agreedStamp =
        _fileName.isNull() ? ItemStamp() : ItemStamp::ofItem(_fileName, ItemStamp::Bytes::Digested);
}

bool Document::isOwnFile(const QString& path) const
{
    // Compares the paths after following links, so a link to the document's file counts as its own
    // file.
    return !_fileName.isNull() && !path.isNull() && followLinks(path) == followLinks(_fileName);
}

void Document::askBeforeReplacingChangedFile(std::function<void()> save,
                                             std::function<void(bool)> didSave)
{
    offerSaveAs(dialogString("The document \u201c%1\u201d was changed by another "
                             "application since it was opened.")
                    .arg(displayName()),
                dialogString("Save Anyway replaces what the other application saved in "
                             "\u201c%1\u201d; Save As\u2026 keeps it and saves this document as "
                             "a new file.")
                    .arg(shownPath(_fileName)),
                dialogString("Save Anyway"), std::move(save), std::move(didSave));
}

// Save As is always first, the replace button second when replace is given, Cancel last. With
// replace there are three buttons and Cancel is 2; without it two, Cancel is 1, and the second
// answer falls through to didSave(false).
void Document::offerSaveAs(const QString& message, const QString& information,
                           const QString& replaceButton, std::function<void()> replace,
                           std::function<void(bool)> didSave)
{
    Alert alert;
    alert.style = Alert::Warning;
    alert.messageText = message;
    alert.informativeText = information;
    alert.buttons = {dialogString("Save As\u2026")};
    if (replace)
        alert.buttons.append(replaceButton);
    alert.buttons.append(dialogString("Cancel"));
    alert.cancelButton = int(alert.buttons.size()) - 1;
    QPointer<Document> self(this);
    alert.beginSheetModalForWindow(
        appropriateWindowForDocModalOperations(),
        [self, replace = std::move(replace),
         didSave = std::move(didSave)](const Alert::Response& response) {
            if (self && response.returnCode == Alert::FirstButtonReturn) {
                // didSave moves on to the new save, whose outcome is what the caller hears.
                self->saveDocumentAs(didSave);
            } else if (self && replace && response.returnCode == Alert::SecondButtonReturn) {
                // What is there now is what the user said to replace.
                self->agreeToReplaceFile();
                replace();
            } else if (didSave) {
                didSave(false);
            }
        });
}

// Saves under the name and type the document has now, as a plain save.
void Document::saveToOwnFile(std::function<void(bool)> didSave)
{
    saveFromCommand(_fileName, _fileType, SaveOperation, std::move(didSave));
}

// Without a writing object the save runs at once, in saveFromCommand.
std::unique_ptr<DocumentWriting> Document::beginWriting(const QString& type,
                                                        SaveOperationType operation)
{
    Q_UNUSED(type);
    Q_UNUSED(operation);
    return nullptr;
}

// The path may be the document's own file or a new one from Save As; the operation is passed on to
// saveToFile and saveFailed.
void Document::saveFromCommand(const QString& path, const QString& type,
                               SaveOperationType operation, std::function<void(bool)> didSave)
{
    // A place the document cannot go is told before any long writing.
    if (Error refused; !mayReplaceItem(path, &refused)) {
        // The user's consent covers only this attempt, whether it ends here or later.
        _agreedStamp.reset();
        saveFailed(refused, path, type, operation, std::move(didSave));
        return;
    }
    // Captured by value so it can run later, from the writing's completion handler, with the same
    // arguments.
    const auto save = [this, path, type, operation, didSave] {
        Error error;
        const bool saved = saveToFile(path, type, operation, &error);
        _agreedStamp.reset();
        if (saved) {
            if (didSave)
                didSave(true);
            return;
        }
        saveFailed(error, path, type, operation, didSave);
    };
    std::unique_ptr<DocumentWriting> writing = beginWriting(type, operation);
    if (!writing) {
        save();
        return;
    }
    QPointer<Document> self(this);
    // The handler gets an error whose empty description means the writing finished; only then is
    // the file saved.
    const bool started = DocumentController::sharedDocumentController().runWriting(
        this, std::move(writing), [self, save, didSave](const Error& error) {
            if (!self)
                return;
            if (error.description.isEmpty()) {
                save();
                return;
            }
            // The consent is dropped here because save, which would drop it, does not run.
            self->_agreedStamp.reset();
            // Cancelled, or stopped by a quit: nothing was saved, and nothing is said.
            if (error.domain != CancelledErrorDomain)
                self->presentError(Failure::Saving, error);
            if (didSave)
                didSave(false);
        });
    // (A save of the document runs already: this one is not made.)
    if (!started && didSave)
        didSave(false);
}

// Three ways out: a file changed meanwhile is asked about again, a refused place offers Save As,
// and anything else, or any SaveTo failure, is shown as an error.
void Document::saveFailed(const Error& error, const QString& path, const QString& type,
                          SaveOperationType operation, std::function<void(bool)> didSave)
{
    if (error.domain == documentErrorDomain && error.code == changedMeanwhileError) {
        // Asked as before a save: the file gone meanwhile, or changed.
        if (!itemExists(_fileName)) {
            askWhereToSaveMissingFile(std::move(didSave));
            return;
        }
        // The retry repeats the same path and operation, so a Save As over the own file is retried
        // as a Save As.
        askBeforeReplacingChangedFile(
            [this, path, type, operation, didSave] {
                saveFromCommand(path, type, operation, didSave);
            },
            didSave);
        return;
    }
    // A SaveTo leaves the document where it was, so a new place is not offered for it.
    if (!isRefusedPlace(error) || operation == SaveToOperation) {
        presentError(Failure::Saving, error);
        if (didSave)
            didSave(false);
        return;
    }
    // The document can still go elsewhere.
    offerSaveAs(dialogString("The document \u201c%1\u201d could not be saved.").arg(titleShown()),
                error.description, QString(), {}, std::move(didSave));
}

// Save puts the document back at its own path, making it anew; the Save As and Cancel answers are
// handled in offerSaveAs.
void Document::askWhereToSaveMissingFile(std::function<void(bool)> didSave)
{
    offerSaveAs(
        dialogString("The document \u201c%1\u201d is no longer where it was.").arg(displayName()),
        dialogString("\u201c%1\u201d was moved, renamed or deleted while the document was open. "
                     "Save puts the document back there; Save As\u2026 lets you choose a new "
                     "place for it.")
            .arg(shownPath(_fileName)),
        dialogString("Save"), [this, didSave] { saveToOwnFile(didSave); }, didSave);
}

// An untitled document is proposed in the documents folder under its display name, for example
// "Untitled 2".
void Document::saveDocumentAs(std::function<void(bool)> didSave)
{
    QString proposed = _fileName;
    if (proposed.isNull()) {
        proposed = QDir(documentsFolder()).filePath(displayName());
    }
    saveDocumentAs(proposed, _fileType, std::move(didSave));
}

// Same order as a save: refuse while busy, commit the edit, then ask where.
void Document::saveDocumentAs(const QString& proposedPath, const QString& type,
                              std::function<void(bool)> didSave)
{
    if (refusesWhileBusy("Save As")) {
        if (didSave)
            didSave(false);
        return;
    }
    commitEditing();
    QString proposed = proposedPath;
    const QString extension = fileNameExtensionForType(type);
    // With extension "abc", "Notes.txt" becomes "Notes.abc" and "Untitled 2" becomes "Untitled
    // 2.abc"; a name with no suffix keeps its whole file name as the base.
    if (!extension.isEmpty() && QFileInfo(proposed).suffix() != extension) {
        const QString base = QFileInfo(proposed).suffix().isEmpty()
                                 ? QFileInfo(proposed).fileName()
                                 : QFileInfo(proposed).completeBaseName();
        proposed = QDir(QFileInfo(proposed).path()).filePath(base + QLatin1Char('.') + extension);
    }
    // A null path means the panel was cancelled or chose nothing.
    runSavePanel(proposed, [this, type, didSave = std::move(didSave)](const QString& path) {
        // Saving over a document open in another window would pull its file from under it.
        if (const Document* other =
                path.isNull()
                    ? nullptr
                    : DocumentController::sharedDocumentController().documentForFileName(path);
            other && other != this) {
            refuseToReplaceOpenDocument(path);
            if (didSave)
                didSave(false);
            return;
        }
        // Reached with a null path only after the open-document test, which yields nullptr for it.
        if (path.isNull()) {
            if (didSave)
                didSave(false);
            return;
        }
        // The panel's question to replace the file counts for another file; over its own,
        // the user does not know what another program saved there.
        if (isOwnFile(path) && itemExists(path) && fileWasChangedByAnotherProgram()) {
            askBeforeReplacingChangedFile(
                [this, path, type, didSave] {
                    saveFromCommand(path, type, SaveAsOperation, didSave);
                },
                didSave);
            return;
        }
        saveFromCommand(path, type, SaveAsOperation, didSave);
    });
}

// Only informs: the alert has no buttons set and no handler, and the caller reports the save as
// failed.
void Document::refuseToReplaceOpenDocument(const QString& path)
{
    Alert alert;
    alert.style = Alert::Warning;
    alert.messageText =
        dialogString("\u201c%1\u201d is open in another window.").arg(shownFileName(path));
    alert.informativeText = dialogString("Saving over it would replace that document while it is "
                                         "open. Close it first, or choose another name.");
    alert.beginSheetModalForWindow(appropriateWindowForDocModalOperations(), {});
}

// With no reading object the revert reads the file at once through revertToContentsOfFile.
std::unique_ptr<DocumentReading> Document::beginReverting(const QString& path, const QString& type)
{
    Q_UNUSED(path);
    Q_UNUSED(type);
    return nullptr;
}

// The base version always fails with a ReadError naming the document's file.
bool Document::revertWithReading(DocumentReading& reading, Error* error)
{
    Q_UNUSED(reading);
    return Error::fail(error, FileErrorDomain, QFileDevice::ReadError,
                       QStringLiteral("\"%1\" cannot be read.").arg(shownPath(_fileName)));
}

// An untitled document has nothing to revert to, and a busy one is refused; both return without a
// word from here.
void Document::revertDocumentToSaved()
{
    if (_fileName.isNull() || refusesWhileBusy("Revert to Saved"))
        return;
    // Taken before the reading: a change saved while it reads is one it has not read.
    ItemStamp stamp = ItemStamp::ofItem(_fileName, ItemStamp::Bytes::Digested);
    std::unique_ptr<DocumentReading> reading = beginReverting(_fileName, _fileType);
    Error error;
    // A long reading runs under the document controller and ends in the handler; a short one or
    // none runs here and now.
    if (reading && reading->isLong()) {
        QPointer<Document> self(this);
        DocumentController::sharedDocumentController().runReverting(
            this, std::move(reading), [self, stamp](DocumentReading& read, const Error& readError) {
                Error failure = readError;
                // The document may be gone by the time the reading ends; nothing is then applied
                // or shown.
                if (!self)
                    return;
                if (failure.description.isEmpty() && self->revertWithReading(read, &failure)) {
                    self->_fileStamp = stamp;
                    return;
                }
                // A reading the user cancelled leaves the document as it was, and says
                // nothing.
                if (failure.domain != CancelledErrorDomain)
                    self->presentError(Failure::Reverting, failure);
            });
        return;
    }
    // The short reading still needs progress to report to, though nobody watches it here.
    WorkProgress progress;
    const bool reverted =
        reading ? reading->read(progress, &error) && revertWithReading(*reading, &error)
                : revertToContentsOfFile(_fileName, _fileType, &error);
    // revertToContentsOfFile stores its own stamp, so only the reading branch stores the stamp
    // taken above.
    if (!reverted)
        presentError(Failure::Reverting, error);
    else if (reading)
        _fileStamp = std::move(stamp);
}

// The panel offers only the proposed name's suffix, if any, opens in the proposed folder and
// deletes itself when closed.
void Document::runSavePanel(const QString& proposedPath, std::function<void(const QString&)> didEnd)
{
    const QString suffix = QFileInfo(proposedPath).suffix();
    const QStringList extensions = suffix.isEmpty() ? QStringList() : QStringList{suffix};
    auto* dialog = new DocumentFileDialog(appropriateWindowForDocModalOperations(),
                                          DocumentFileDialog::Save, extensions);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    openInUsersFolder(dialog, QFileInfo(proposedPath).absolutePath());
    dialog->selectFile(QFileInfo(proposedPath).fileName());
    connect(dialog, &QDialog::finished, this, [dialog, didEnd = std::move(didEnd)](int result) {
        const QStringList paths = dialog->selectedDocumentPaths();
        // didEnd gets the first chosen path when the panel was accepted, otherwise a null string.
        didEnd(result == QDialog::Accepted && !paths.isEmpty() ? paths.first() : QString());
    });
    dialog->begin();
}

// Any failure other than saving, reverting or printing is worded as a failure to open.
void Document::presentError(Failure failure, const Error& error)
{
    Alert alert;
    alert.style = Alert::Warning;
    const char* message =
        failure == Failure::Saving      ? "The document \u201c%1\u201d could not be saved."
        : failure == Failure::Reverting ? "The document \u201c%1\u201d could not be reverted."
        : failure == Failure::Printing  ? "The document \u201c%1\u201d could not be printed."
                                        : "The document \u201c%1\u201d could not be opened.";
    alert.messageText = dialogString(message).arg(titleShown());
    alert.informativeText = error.description;
    alert.beginSheetModalForWindow(appropriateWindowForDocModalOperations(), {});
}

// ==== Window controllers =================================================================

void Document::makeWindowControllers()
{}

// A null or already known controller is ignored; the document becomes its parent, so controllers
// are deleted with it.
void Document::addWindowController(WindowController* controller)
{
    if (!controller || _windowControllers.contains(controller))
        return;
    _windowControllers.append(controller);
    controller->setParent(this);
    controller->setDocument(this);
}

void Document::removeWindowController(WindowController* controller)
{
    // An unknown controller is left untouched; a known one loses both its document and its parent.
    if (!_windowControllers.removeOne(controller))
        return;
    controller->setDocument(nullptr);
    controller->setParent(nullptr);
}

QWidget* Document::appropriateWindowForDocModalOperations() const
{
    // The first controller with a window gives the sheet's window; with none the answer is
    // nullptr.
    for (const WindowController* controller : _windowControllers) {
        if (QWidget* window = controller->window())
            return window;
    }
    return nullptr;
}

void Document::performAfterDelay(std::function<void()> call, int milliseconds)
{
    // The timer's context is _deferredCalls, so the call is dropped if that object is deleted
    // first.
    QTimer::singleShot(milliseconds, _deferredCalls, std::move(call));
}

// Deleting the holder cancels every pending delayed call; later calls go to the new holder.
void Document::cancelPreviousPerformRequests()
{
    delete _deferredCalls;
    _deferredCalls = new QObject(this);
}

bool Document::validateMenuItem(MenuAction action) const
{
    switch (action) {
    // Save is enabled for an untitled document even when unchanged; Revert only for a saved one
    // that is edited.
    case MenuAction::SaveDocument: return _fileName.isNull() || isDocumentEdited();
    case MenuAction::RevertDocumentToSaved: return !_fileName.isNull() && isDocumentEdited();
    case MenuAction::Other: break;
    }
    return true;
}

// Besides enabling the item, the undo and redo items get their text set here.
bool Document::validateMenuItem(QAction* item)
{
    const QString selector = actionSelector(item);
    if (selector == QLatin1String("saveDocument:"))
        return validateMenuItem(MenuAction::SaveDocument);
    if (selector == QLatin1String("revertDocumentToSaved:"))
        return validateMenuItem(MenuAction::RevertDocumentToSaved);
    // The items name the step they would take back or do again ("Undo Move").
    const auto titled = [item](const char* verb, const QString& step) {
        const QString base = QString::fromLatin1(verb);
        // With a step named "Move" the item reads "Undo Move"; with nothing to undo it reads
        // "Undo" alone.
        item->setText(step.isEmpty() ? base : base + QLatin1Char(' ') + step);
    };
    if (selector == QLatin1String("undo:")) {
        const bool can = _undoManager->canUndo();
        titled("Undo", can ? _undoManager->undoActionName() : QString());
        return can;
    }
    if (selector == QLatin1String("redo:")) {
        const bool can = _undoManager->canRedo();
        titled("Redo", can ? _undoManager->redoActionName() : QString());
        return can;
    }
    return true;
}

// didDecide(true) lets the close go ahead; after Save it gets the save's outcome, so a failed or
// cancelled save keeps the document open.
void Document::canCloseDocument(std::function<void(bool)> didDecide)
{
    // Text still in an editor counts: closing without asking would lose it.
    commitEditing();
    if (!isDocumentEdited()) {
        didDecide(true);
        return;
    }
    Alert alert;
    alert.messageText = WindowController::closeQuestionMessage(titleShown());
    alert.informativeText = WindowController::closeQuestionInformativeText();
    alert.buttons = {dialogString("Save"), dialogString("Don\u2019t Save"), dialogString("Cancel")};
    alert.cancelButton = 2;
    QPointer<Document> self(this);
    alert.beginSheetModalForWindow(appropriateWindowForDocModalOperations(),
                                   [self, didDecide](const Alert::Response& response) {
                                       switch (response.returnCode) {
                                       case Alert::FirstButtonReturn:
                                           // A document deleted while the sheet was shown can no
                                           // longer be saved, so the close is refused.
                                           if (self)
                                               self->saveDocumentWithDelegate(didDecide);
                                           else
                                               didDecide(false);
                                           break;
                                       case Alert::SecondButtonReturn: didDecide(true); break;
                                       default: didDecide(false); break;
                                       }
                                   });
}

void Document::showWindows()
{
    for (WindowController* controller : _windowControllers) {
        if (QWidget* window = controller->window()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    }
}

// The list is emptied first, so the controllers' closing no longer reaches this document through
// it; the controller drops the document last.
void Document::close()
{
    const QList<WindowController*> controllers = std::exchange(_windowControllers, {});
    for (WindowController* controller : controllers) {
        controller->close();
        controller->setDocument(nullptr);
        // Still the document's child, so it goes with the document at the latest.
        controller->deleteLater();
    }
    DocumentController::sharedDocumentController().removeDocument(this);
}

} // namespace platform
