#include "platform/ui/DocumentController.h"

#include "platform/core/Error.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/ProgressWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

namespace platform {

namespace {

QString dialogString(const char* key)
{
    return LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

const QString RecentDocumentsKey = QStringLiteral("Recent Documents");

QStringList storedRecentPaths()
{
    QStringList paths;
    for (const QVariant& entry :
         UserDefaults::standardUserDefaults().arrayForKey(RecentDocumentsKey)) {
        const QString path = entry.toString();
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void storeRecentPaths(const QStringList& paths)
{
    QVariantList list;
    for (const QString& path : paths)
        list.append(path);
    UserDefaults::standardUserDefaults().setObject(list, RecentDocumentsKey);
}

} // namespace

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
    const QString wanted = cleanAbsolute(path);
    // Where links lead, for files that exist.
    const QString real = QFileInfo(path).canonicalFilePath();
    for (Document* document : _documents) {
        const QString name = document->fileName();
        if (name.isEmpty())
            continue;
        if (cleanAbsolute(name) == wanted
            || (!real.isEmpty() && QFileInfo(name).canonicalFilePath() == real))
            return document;
    }
    return nullptr;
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

Document* DocumentController::openDocumentWithContentsOfFile(const QString& path, Error* error)
{
    Error reason;
    if (Document* document = readDocument(path, &reason))
        return document;
    if (error)
        *error = reason;
    if (reason.domain == CancelledErrorDomain)
        return nullptr;
    Alert alert;
    alert.messageText = dialogString("The document \u201c%1\u201d could not be opened.")
                            .arg(QFileInfo(path).fileName());
    alert.informativeText = reason.description;
    alert.runModal();
    return nullptr;
}

QStringList DocumentController::recentDocumentPaths() const
{
    const QStringList stored = storedRecentPaths();
    QStringList kept;
    for (const QString& path : stored) {
        if (QFileInfo::exists(path) && kept.size() < MaxRecentDocuments)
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

Document* DocumentController::readDocument(const QString& path, Error* error)
{
    if (Document* open = documentForFileName(path)) {
        open->showWindows();
        noteNewRecentDocument(open->fileName());
        return open;
    }
    // A save cut short may have left the file under a hidden name only: mend that first.
    Document::recoverInterruptedSave(path);
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink()) {
        Error::fail(error, QStringLiteral("DocumentErrorDomain"), 0,
                    dialogString("The file does not exist."));
        return nullptr;
    }
    const QString type = typeForFileName(path);
    if (type.isEmpty() || !_types.read) {
        Error::fail(error, QStringLiteral("DocumentErrorDomain"), 0,
                    dialogString("The file is not of a type this program opens."));
        return nullptr;
    }
    std::unique_ptr<Document> document = _types.read(path, type, error);
    if (!document) {
        // A reader that gives no reason still leaves the user one.
        if (error && error->description.isEmpty())
            error->description = dialogString("The file is damaged or not a document.");
        return nullptr;
    }
    Document* read = document.release();
    addAndShowDocument(read);
    read->setFileName(path);
    noteNewRecentDocument(path);
    return read;
}

void DocumentController::openDocument(QWidget* window, const QStringList& others,
                                      const std::function<void(const QStringList&)>& openOthers)
{
    auto* dialog =
        new DocumentFileDialog(window, DocumentFileDialog::Open, _types.extensions + others);
    openInUsersFolder(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, others, openOthers, window] {
        // Read once the panel is gone: a reading may run the event loop (its progress sheet),
        // which must not find the panel half closed.
        const QStringList paths = dialog->selectedDocumentPaths();
        QPointer<QWidget> from(window);
        QMetaObject::invokeMethod(
            this,
            [this, paths, others, openOthers, from] {
                QStringList handedOn;
                // A reader's progress shows on the window the command came from.
                ProgressWindow::setCommandWindow(from);
                const auto opened = qScopeGuard([] { ProgressWindow::setCommandWindow(nullptr); });
                // Each failure is reported as it happens; the other files still open.
                for (const QString& path : paths) {
                    if (openOthers && others.contains(QFileInfo(path).suffix()))
                        handedOn << path;
                    else
                        openDocumentWithContentsOfFile(path);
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
    const QList<Document*> documents = _documents;
    for (Document* document : documents) {
        document->close();
        removeDocument(document);
    }
}

} // namespace platform
