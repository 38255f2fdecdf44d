#pragma once

// The file dialog documents are opened and saved with. Documents are folders (packages)
// with a document extension: the dialog shows them with a document's icon and takes them
// as one document, where a plain file dialog would browse into them. Entering such a
// folder (double-clicking it, or typing its name and choosing Open or Save) chooses it.
//
// Opening takes files with a document extension and such folders. Saving gives the name
// the document extension (replacing another one) and asks before replacing a document
// that exists; a question that tests can answer.
//
// Qt's own dialog, not the platform's: native dialogs browse into the folders.
//
// Tests answer the dialogs without showing them: a responder set for the process gets
// each dialog begun instead of the user, and chooses (selectFile() and accept()) or
// cancels (reject()) as the user would.

#include "platform/core/VeltrinPlatformExport.h"

#include <QFileDialog>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

class TemporaryFolder;

// Opens the panel in the folder given (a document's own folder, say), else in the folder
// of what the user last chose in a file panel of this run, else in the documents folder
// (documentsFolder()): never in the program's working folder, which the user did not
// choose, nor in a folder isListableFolder() refuses. What the user chooses in the panel
// gives the next panels their folder. Every panel the program opens goes through here:
// it is made Qt's own, whose file list is given icons and kinds by the files' names alone
// (reading a file to tell its kind may never return on a virtual file system), and the
// folder it ends in is remembered by Qt only when it is listable.
VELTRIN_PLATFORM_EXPORT void openInUsersFolder(QFileDialog* panel,
                                               const QString& folder = QString());

// Whether a panel may open at the folder: a folder the user may list, on a real file
// system (not /proc, /sys, /dev or another the system makes up as it is read).
VELTRIN_PLATFORM_EXPORT bool isListableFolder(const QString& path);

// Replaces Qt's memory of the folder its panels were last at, which every new panel opens
// at first, when that folder is not listable: called once a start has shown its window.
VELTRIN_PLATFORM_EXPORT void forgetUnlistableFilePanelFolder();

// Where the user's settings folder keeps bytes that are not UTF-8 (FileNames.h), Qt would
// keep what its panels remember in a folder it makes beside the user's, named with U+FFFD:
// it is kept for the run in a folder of the user's alone in the scratch folder instead, which
// goes with the returned object. Nothing (null) where Qt reaches the user's folder. Called
// once at the start, before any panel.
VELTRIN_PLATFORM_EXPORT std::unique_ptr<TemporaryFolder> keepFilePanelSettingsWithinReach();

// In a panel for other files (pictures, records, exports), the documents' folders show as
// documents and are not browsed into: what they hold belongs to the document. The
// extensions are the documents' (without the dot); by default the registered document
// types'. Makes the panel Qt's own: native panels browse into the folders.
VELTRIN_PLATFORM_EXPORT void keepOutOfDocuments(QFileDialog* panel,
                                                const QStringList& extensions = {});

// The name filter of a panel that opens pictures: "Images (*.png *.jpg ...)" for the
// extensions (without the dot).
VELTRIN_PLATFORM_EXPORT QString imagesNameFilter(const QStringList& extensions);

class VELTRIN_PLATFORM_EXPORT DocumentFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    enum Mode { Open, Save };

    // extensions: the document extensions, without the dot; saving uses the first.
    DocumentFileDialog(QWidget* parent, Mode mode, const QStringList& extensions);
    ~DocumentFileDialog() override;

    // Whether the path is a folder with one of the document extensions.
    bool isDocumentPackage(const QString& path) const;

    // What was chosen once the dialog is accepted: the documents to open, or the one
    // path to save to; empty before.
    QStringList selectedDocumentPaths() const;

    // Asked before replacing the document at the path; true replaces it. The default asks
    // the user in a message box.
    using ReplaceQuestion = std::function<bool(const QString& path)>;
    void setReplaceQuestion(ReplaceQuestion question);

    void accept() override;

    // Shows the dialog (QDialog::open()); with a responder set, the responder answers it
    // before this returns (one it leaves open is cancelled).
    void begin();
    using Responder = std::function<void(DocumentFileDialog& dialog)>;
    // Answers every dialog begun from now on (nullptr: the user answers again).
    static void setResponder(Responder responder);

private:
    void directoryWasEntered(const QString& path);
    // Accepts the dialog with the paths, when the save question allows.
    void choose(const QStringList& paths);
    QString withDocumentExtension(const QString& path) const;

    Mode _mode;
    QStringList _extensions;
    QStringList _chosen;
    ReplaceQuestion _replaceQuestion;
};

} // namespace platform
