#include "platform/ui/DocumentFileDialog.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStorageInfo>
#include <QUrl>

namespace platform {

namespace {

// Icons and kinds by the name alone. Qt's own provider asks the MIME database, which reads
// a file's first bytes when its name says nothing: on a virtual file system a read may
// never return (/proc/kmsg as root), and the panel's file list froze with it. The list
// asks from a thread of its own, so nothing here may touch the widgets.
class NameOnlyIconProvider : public QObject, public QFileIconProvider
{
public:
    explicit NameOnlyIconProvider(QObject* parent) : QObject(parent)
    {
        setOptions(DontUseCustomDirectoryIcons);
    }

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QFileIconProvider::icon(Drive);
        if (info.isDir())
            return QFileIconProvider::icon(Folder);
        const QMimeType type = mimeTypeOf(info);
        if (!type.isDefault()) {
            const QIcon themed = QIcon::fromTheme(type.iconName());
            if (!themed.isNull())
                return themed;
            const QIcon generic = QIcon::fromTheme(type.genericIconName());
            if (!generic.isNull())
                return generic;
        }
        return QFileIconProvider::icon(File);
    }
    using QFileIconProvider::icon;

    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot() || info.isDir())
            return QFileIconProvider::type(info); // by the kind of entry, not its contents
        const QMimeType type = mimeTypeOf(info);
        if (!type.isDefault())
            return type.comment().isEmpty() ? type.name() : type.comment();
        return info.suffix().isEmpty() ? QStringLiteral("File")
                                       : info.suffix() + QStringLiteral(" File");
    }

private:
    static QMimeType mimeTypeOf(const QFileInfo& info)
    {
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

// Document folders show as documents. A child of the dialog made after its views' model,
// so it goes after the model that asks it.
class DocumentIconProvider : public NameOnlyIconProvider
{
public:
    DocumentIconProvider(const QStringList& extensions, QObject* parent)
        : NameOnlyIconProvider(parent), _extensions(extensions)
    {}

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir() && _extensions.contains(info.suffix()))
            return QFileIconProvider::icon(QAbstractFileIconProvider::File);
        return NameOnlyIconProvider::icon(info);
    }
    using NameOnlyIconProvider::icon;
    // The list's Type column: a document, not the folder it is stored as.
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir() && _extensions.contains(info.suffix()))
            return LocalizedString(QStringLiteral("Document"), QStringLiteral("DialogStrings"));
        return NameOnlyIconProvider::type(info);
    }

private:
    QStringList _extensions;
};

DocumentFileDialog::Responder& responder()
{
    static DocumentFileDialog::Responder instance;
    return instance;
}

} // namespace

void DocumentFileDialog::setResponder(Responder newResponder)
{
    responder() = std::move(newResponder);
}

void DocumentFileDialog::begin()
{
    if (responder()) {
        bool finished = false;
        const auto connection =
            connect(this, &QDialog::finished, this, [&finished] { finished = true; });
        responder()(*this);
        disconnect(connection);
        // A dialog the responder left open is cancelled, as closing it would.
        if (!finished)
            reject();
        return;
    }
    open();
}

namespace {

QString& lastChosenFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString imagesNameFilter(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return LocalizedString(QStringLiteral("Images"), QStringLiteral("DialogStrings"))
           + QStringLiteral(" (%1)").arg(patterns.join(u' '));
}

bool isListableFolder(const QString& path)
{
    // (Qt's panel reads a name as UTF-8: it would show another folder, or none.)
    if (path.isEmpty() || keepsBytes(path))
        return false;
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    // The kernel's and the devices' folders, whatever they are mounted as, and the other
    // file systems the system makes up as they are read.
    const QString real = info.canonicalFilePath();
    for (const char* virtualRoot : {"/proc", "/sys", "/dev"}) {
        const QString root = QLatin1String(virtualRoot);
        if (real == root || real.startsWith(root + QLatin1Char('/')))
            return false;
    }
    static const QList<QByteArray> virtualKinds = {
        "proc",   "sysfs",       "devtmpfs",  "devpts",    "debugfs",  "tracefs",   "securityfs",
        "cgroup", "cgroup2",     "pstore",    "bpf",       "configfs", "efivarfs",  "fusectl",
        "mqueue", "binfmt_misc", "selinuxfs", "hugetlbfs", "autofs",   "rpc_pipefs"};
    return !virtualKinds.contains(QStorageInfo(real).fileSystemType());
}

void forgetUnlistableFilePanelFolder()
{
    // Where Qt's own panel last was, which every new panel opens at before it is told
    // otherwise: a frozen panel there would freeze every start.
    QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    const QString key = QStringLiteral("FileDialog/lastVisited");
    const QUrl last(qt.value(key).toString());
    if (!last.isEmpty() && (!last.isLocalFile() || !isListableFolder(last.toLocalFile())))
        qt.setValue(key, QUrl::fromLocalFile(documentsFolder()).toString());
}

std::unique_ptr<TemporaryFolder> keepFilePanelSettingsWithinReach()
{
    // (Qt finds its settings as it reads the environment: as UTF-8.)
    if (!keepsBytes(userFolder(UserFolder::Config)))
        return nullptr;
    auto folder = std::make_unique<TemporaryFolder>(scratchFolder()
                                                    + QStringLiteral("/veltrin-panels-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder->path());
    return folder;
}

void openInUsersFolder(QFileDialog* panel, const QString& folder)
{
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    if (!dynamic_cast<NameOnlyIconProvider*>(panel->iconProvider()))
        panel->setIconProvider(new NameOnlyIconProvider(panel));
    const QString& last = lastChosenFolder();
    panel->setDirectory(isListableFolder(folder) ? folder
                        : isListableFolder(last) ? last
                                                 : documentsFolder());
    QObject::connect(panel, &QDialog::accepted, panel, [panel] {
        const QString chosen = panel->selectedFiles().value(0);
        if (chosen.isEmpty())
            return;
        const QFileInfo info(chosen);
        lastChosenFolder() = panel->fileMode() == QFileDialog::Directory && info.isDir()
                                 ? info.absoluteFilePath()
                                 : info.absolutePath();
    });
    // Qt keeps the folder a panel ends in for the next panel, and for the next start: a
    // folder the program would not open a panel at is not kept.
    QObject::connect(panel, &QDialog::finished, panel, [panel] {
        if (!isListableFolder(panel->directory().absolutePath()))
            panel->setDirectory(documentsFolder());
    });
}

void keepOutOfDocuments(QFileDialog* panel, const QStringList& extensions)
{
    const QStringList documents =
        extensions.isEmpty()
            ? DocumentController::sharedDocumentController().documentTypes().extensions
            : extensions;
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    panel->setIconProvider(new DocumentIconProvider(documents, panel));
    // Whichever way the panel goes into a folder (a double-click, a typed name and Open,
    // the path typed), its file list's root changes: out of a document at once, once the
    // panel has finished going in.
    auto* files = panel->findChild<QFileSystemModel*>();
    if (!files)
        return;
    QObject::connect(
        files, &QFileSystemModel::rootPathChanged, panel, [panel, documents](const QString& path) {
            const QFileInfo info(path);
            if (!info.isDir() || !documents.contains(info.suffix()))
                return;
            const QString parent = info.absolutePath();
            QMetaObject::invokeMethod(
                panel, [panel, parent] { panel->setDirectory(parent); }, Qt::QueuedConnection);
        });
}

namespace {

// Qt's panel names its button Open over any folder, which it would browse into; a document
// is saved over (after the question to replace it), so over one the button says Save.
void nameSaveButton(DocumentFileDialog& panel)
{
    auto* buttons = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* button = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (!button)
        return;
    const QStringList files = panel.selectedFiles();
    if (!files.isEmpty() && panel.isDocumentPackage(files.first()))
        button->setText(QFileDialog::tr("&Save"));
}

} // namespace

DocumentFileDialog::DocumentFileDialog(QWidget* parent, Mode mode, const QStringList& extensions)
    : QFileDialog(parent), _mode(mode), _extensions(extensions)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    setIconProvider(new DocumentIconProvider(extensions, this));
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    setNameFilter(LocalizedString(QStringLiteral("Documents"), QStringLiteral("DialogStrings"))
                  + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    if (mode == Open) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFiles);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        if (!extensions.isEmpty())
            setDefaultSuffix(extensions.first());
    }
    connect(this, &QFileDialog::directoryEntered, this, &DocumentFileDialog::directoryWasEntered);
    if (mode == Save) {
        // After Qt's own naming of the button, whenever it names it again: what the name
        // typed, the file clicked or the folder shown changes.
        const auto name = [this] { nameSaveButton(*this); };
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(field, &QLineEdit::textChanged, this, name);
        // (The list and the outline share one selection.)
        QList<QItemSelectionModel*> selections;
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            QItemSelectionModel* selection = view->selectionModel();
            if (selection && !selections.contains(selection)) {
                selections.append(selection);
                connect(selection, &QItemSelectionModel::selectionChanged, this, name);
            }
        }
        connect(this, &QFileDialog::currentChanged, this, name);
        connect(this, &QFileDialog::directoryEntered, this, name);
        if (auto* files = findChild<QFileSystemModel*>())
            connect(files, &QFileSystemModel::directoryLoaded, this, name);
    }
}

DocumentFileDialog::~DocumentFileDialog() = default;

bool DocumentFileDialog::isDocumentPackage(const QString& path) const
{
    const QFileInfo info(path);
    return info.isDir() && _extensions.contains(info.suffix());
}

QStringList DocumentFileDialog::selectedDocumentPaths() const
{
    return _chosen;
}

void DocumentFileDialog::setReplaceQuestion(ReplaceQuestion question)
{
    _replaceQuestion = std::move(question);
}

QString DocumentFileDialog::withDocumentExtension(const QString& path) const
{
    if (_extensions.isEmpty())
        return path;
    const QFileInfo info(path);
    if (info.suffix() == _extensions.first())
        return path;
    const QString base = info.suffix().isEmpty() || !_extensions.contains(info.suffix())
                             ? info.fileName()
                             : info.completeBaseName();
    return info.dir().filePath(base + QLatin1Char('.') + _extensions.first());
}

void DocumentFileDialog::choose(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const auto chosen = [](DocumentFileDialog& dialog, const QStringList& what) {
        dialog._chosen = what;
        // Past QFileDialog's own acceptance, which would browse into a folder.
        dialog.QDialog::accept();
    };
    if (_mode == Save && QFileInfo::exists(paths.first())) {
        const QString path = paths.first();
        if (_replaceQuestion) {
            if (_replaceQuestion(path))
                chosen(*this, paths);
            return;
        }
        // A sheet on the panel, answered later: the window goes on answering meanwhile, and
        // the name is shown as the plain text it is.
        const auto string = [](const char* key) {
            return LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
        };
        Alert alert;
        alert.style = Alert::Warning;
        alert.messageText = string("\u201c%1\u201d already exists. Do you want to replace it?")
                                .arg(QFileInfo(path).fileName());
        alert.buttons = {string("Replace"), string("Cancel")};
        alert.cancelButton = 1;
        QPointer<DocumentFileDialog> self(this);
        alert.beginSheetModalForWindow(
            this, [self, paths, chosen](const Alert::Response& response) {
                if (self && response.returnCode == Alert::FirstButtonReturn)
                    chosen(*self, paths);
            });
        return;
    }
    chosen(*this, paths);
}

void DocumentFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    if (_mode == Open) {
        const bool packages = std::any_of(
            files.begin(), files.end(), [this](const QString& f) { return isDocumentPackage(f); });
        if (packages) {
            choose(files);
            return;
        }
        // Chosen before Qt's acceptance, which announces it (accepted()) before returning.
        _chosen = files;
        QFileDialog::accept();
        if (result() != QDialog::Accepted)
            _chosen.clear(); // a folder browsed into, or a name of no file
        return;
    }

    const QFileInfo typed(files.first());
    // A plain folder typed by name is browsed into, as usual.
    if (typed.isDir() && !isDocumentPackage(files.first())) {
        QFileDialog::accept();
        return;
    }
    choose({withDocumentExtension(files.first())});
}

void DocumentFileDialog::directoryWasEntered(const QString& path)
{
    if (!isDocumentPackage(path))
        return;
    // Back out of the document folder; it is chosen, not browsed.
    setDirectory(QFileInfo(path).absolutePath());
    choose({QFileInfo(path).absoluteFilePath()});
}

} // namespace platform
