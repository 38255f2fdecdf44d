// Ready-made designs of the first version: packages with the extension "quarnl" and a
// preview of any size. Converted once: each preview is brought down to at most 120 on a
// side and each package takes the extension of its kind.
//
// Nothing is lost when a package cannot be converted: its preview is written whole (a
// temporary file renamed over the old one) and the package is renamed only onto a free
// name; a package that fails stays as it was and is reported after the walk.

#include "app/LBAppController.h"

#include "app/SupportFolders.h"
#include "graphics/LBProcessState.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/ProgressWindow.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString CheckForVersion1Files = QStringLiteral("Check For Version 1 Files");
constexpr double maximumPreviewSide = 120.0;

QString dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// Folders with these extensions are packages: a design or a kit, never a category.
bool isPackage(const QString& path)
{
    static const QStringList extensions = {
        QStringLiteral("quarnl"),  QStringLiteral("quarnlb"),  QStringLiteral("quarnev"),
        QStringLiteral("quarnpg"), QStringLiteral("icorbeil"), QStringLiteral("icorbeillib")};
    return platform::isFolder(path)
           && extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool isPlainFolder(const QString& path)
{
    return platform::isFolder(path) && !isPackage(path);
}

// The folder's folders that are no packages (hidden ones left out), by name ignoring case.
QStringList plainSubfolders(const QString& folder)
{
    QStringList folders;
    for (const QString& name : platform::folderEntries(folder, platform::Entries::Folders)) {
        if (!name.startsWith(u'.') && isPlainFolder(folder + u'/' + name))
            folders.append(folder + u'/' + name);
    }
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return folders;
}

// Every folder under the folder, hidden ones left out; a link to a folder is listed, not
// gone into.
void collectFolders(const QString& folder, QStringList& found)
{
    for (const QString& name : platform::folderEntries(folder, platform::Entries::Folders)) {
        if (name.startsWith(u'.'))
            continue;
        const QString path = folder + u'/' + name;
        found.append(path);
        if (!platform::ItemInfo(path).isSymLink())
            collectFolders(path, found);
    }
}

// Writes the data whole or not at all.
bool writeWhole(const QString& path, const QByteArray& data, QString* error)
{
    platform::Error failure;
    if (platform::replaceFile(path, data, &failure))
        return true;
    *error = failure.description;
    return false;
}

} // namespace

bool LBAppController::updateVersion1TemplateFiles()
{
    const QString designs =
        QDir::cleanPath(LBProcessState::designsFolderPath()); // (without the separator)
    if (!isPlainFolder(designs))
        return false;
    _version1Failures.clear();
    for (const QString& category : plainSubfolders(designs)) {
        // "Matched Sets" holds its designs itself; the other categories by sub-folder.
        const QStringList folders = QFileInfo(category).fileName() == QLatin1String("Matched Sets")
                                        ? QStringList{category}
                                        : plainSubfolders(category);
        for (const QString& folder : folders) {
            if (!processVersion1FilesAtPath(folder))
                return false; // declined: asked again at the next launch
        }
    }
    if (_conversionProgressWindow) {
        _conversionProgressWindow->endProgressWindow();
        _conversionProgressWindow = nullptr;
    }
    if (!_version1Failures.isEmpty()) {
        platform::Alert alert = platform::Alert::fromDialogStrings(
            QStringLiteral("Some ready-made designs could not be converted."),
            QStringLiteral("These designs were left as they were:"), {QStringLiteral("OK")});
        alert.informativeText +=
            QStringLiteral("\r\r") + _version1Failures.join(QStringLiteral("\r"));
        alert.runModal();
        _version1Failures.clear();
    }
    platform::UserDefaults::standardUserDefaults().setBool(false, CheckForVersion1Files);
    newDocument();
    return true;
}

bool LBAppController::processVersion1FilesAtPath(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    const bool labelFolder = path.endsWith(QLatin1String("Labels"));
    const bool envelopeFolder = path.endsWith(QLatin1String("Envelopes"));
    const bool matchedSets = QFileInfo(path).fileName() == QLatin1String("Matched Sets");

    // The designs first: each is renamed as it is converted.
    QStringList packages;
    collectFolders(path, packages);
    packages.removeIf(
        [](const QString& found) { return QFileInfo(found).suffix() != QLatin1String("quarnl"); });
    packages.sort();

    bool asked = false;
    for (const QString& package : packages) {
        if (!asked && !_convertingV1Files) {
            asked = true;
            platform::Alert alert = platform::Alert::fromDialogStrings(
                QStringLiteral("Convert your ready-made designs?"),
                QStringLiteral(
                    "This version of the software uses a new file format. Your ready-made "
                    "designs must be converted before they can be used. This may take several "
                    "minutes. \r\rNote: once you convert your files, you will no longer be able "
                    "to see them in older versions of this application.\r\rDo you want convert "
                    "them now?"),
                {QStringLiteral("Convert Now"), QStringLiteral("Convert Later")});
            if (alert.runModal().returnCode != platform::Alert::FirstButtonReturn) {
                LBProcessState::setDesignsFolderPath(
                    SupportFolders::Locations::standard().resourceDesigns + QLatin1Char('/'));
                newDocument();
                return false;
            }
            _conversionProgressWindow = platform::ProgressWindow::startProgressWindowWithTitle(
                dialogString(QStringLiteral("Converting ready-made designs")), 10, nullptr);
            if (_conversionProgressWindow)
                _conversionProgressWindow->setIndeterminate(true);
            _convertingV1Files = true;
        }
        QString error;
        if (!updateVersion1FileAtPath(package, labelFolder, envelopeFolder,
                                      !labelFolder && !envelopeFolder && !matchedSets, matchedSets,
                                      &error)) {
            qWarning().noquote() << QStringLiteral("Ready-made design %1 not converted: %2")
                                        .arg(platform::shownPath(package), error);
            _version1Failures.append(
                QStringLiteral("%1: %2").arg(platform::shownFileName(package), error));
        }
    }
    return true;
}

bool LBAppController::updateVersion1FileAtPath(const QString& path, bool isLabel, bool isEnvelope,
                                               bool isLetterhead, bool isMatchedSet, QString* error)
{
    Q_UNUSED(isLetterhead); // a page: neither of the other kinds
    QString ignored;
    QString& message = error ? *error : ignored;

    // The kind, and a free name for it: nothing changes when the name is taken.
    if (isMatchedSet) {
        const QString name = QFileInfo(path).completeBaseName();
        isLabel = name.contains(QLatin1String("Label"));
        isEnvelope = !isLabel && name.contains(QLatin1String("Envelope"));
    }
    const QString extension = isLabel      ? QStringLiteral("quarnlb")
                              : isEnvelope ? QStringLiteral("quarnev")
                                           : QStringLiteral("quarnpg");
    const QString target = QDir(QFileInfo(path).path())
                               .filePath(QFileInfo(path).completeBaseName() + u'.' + extension);
    if (platform::itemExists(target)) {
        message = QStringLiteral("%1 exists already").arg(platform::shownFileName(target));
        return false;
    }

    // The preview: "Preview.gif", else "Preview.jpg"; above 120 it is brought down.
    QString preview = QDir(path).filePath(QStringLiteral("Preview.gif"));
    if (!platform::itemExists(preview))
        preview = QDir(path).filePath(QStringLiteral("Preview.jpg"));
    const QString jpegPreview = QDir(path).filePath(QStringLiteral("Preview.jpg"));
    QByteArray oldJpeg; // restored should the rename fail
    bool hadJpeg = false;
    bool previewChanged = false;
    if (platform::isRegularFile(preview)) {
        const platform::ImagePtr image = platform::Image::fromFile(preview);
        const QSizeF size = image ? image->size() : QSizeF();
        if (size.width() > maximumPreviewSide || size.height() > maximumPreviewSide) {
            const QSizeF scaled =
                size.width() > size.height()
                    ? QSizeF(maximumPreviewSide, size.height() * maximumPreviewSide / size.width())
                    : QSizeF(size.width() * maximumPreviewSide / size.height(), maximumPreviewSide);
            const platform::ImagePtr small =
                image->imageScaledToSize(platform::Image::withIntegralSize(scaled)->size());
            const QByteArray jpeg = small ? small->jpegData(0.7) : QByteArray();
            if (jpeg.isEmpty()) {
                message = QStringLiteral("the preview cannot be scaled");
                return false;
            }
            hadJpeg = platform::itemExists(jpegPreview);
            if (hadJpeg) {
                const std::optional<QByteArray> old =
                    platform::readOutsideFile(jpegPreview, platform::FileBound::Picture, &message);
                if (!old)
                    return false;
                oldJpeg = *old;
            }
            if (!writeWhole(jpegPreview, jpeg, &message))
                return false;
            previewChanged = true;
        }
    }

    if (!platform::moveItemToFreePath(path, target)) {
        message = QStringLiteral("it cannot be renamed to %1").arg(platform::shownFileName(target));
        // The old preview back, so the design stays as it was.
        if (previewChanged) {
            QString ignoredError;
            if (hadJpeg)
                writeWhole(jpegPreview, oldJpeg, &ignoredError);
            else
                platform::removeFile(jpegPreview);
        }
        return false;
    }
    // The GIF goes only now: "Preview.jpg" replaces it.
    if (previewChanged && preview != jpegPreview)
        platform::removeFile(QDir(target).filePath(QStringLiteral("Preview.gif")));
    return true;
}
