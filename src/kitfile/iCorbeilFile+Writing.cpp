// Writing a kit: the checks that come before any change, the manifest, the new and the
// existing package, the clean-up of files no graphic names, and the side files.

#include "kitfile/iCorbeilFile.h"

#include "kitfile/KitPackage.h"
#include "kitfile/KitResources.h"
#include "kitfile/ManifestValues.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/drawing/Image.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QUrl>

using kitfile::KitPackage;

using kitfile::quoted;

namespace {

const QString contentsName = QStringLiteral("contents.xml");
const QString pngPreviewName = QStringLiteral("Kit_Preview.png");
const QString jpegPreviewName = QStringLiteral("Kit_Preview.jpg");
const QString designerName = QStringLiteral("Artist.jpg");
const QString copyrightName = QStringLiteral("Copyright.txt");

// Reports an incomplete-contents error in the iCorbeil domain; callers return its result directly
// as their own failure value.
bool incomplete(platform::Error* error, const QString& description)
{
    return platform::Error::fail(error, iCorbeilErrorDomain, iCorbeilIncompleteContentsError,
                                 description);
}

// The value a graphic lacks among those every manifest holds, or a null QString.
QString missingValue(const iCorbeilImage& object)
{
    // The order of this table decides which value is reported when several are missing: a graphic
    // with neither name nor type reports "name". Paper style counts only for paper graphics, and
    // number of pictures only for quick pages.
    const std::pair<bool, const char*> values[] = {
        {object.name().isNull(), "name"},
        {!object.tags().has_value(), "tags"},
        {object.type().isNull(), "type"},
        {object.filename().isNull(), "file name"},
        {object.primaryColorName().isNull(), "primary colour name"},
        {!object.primaryColor().isValid(), "primary colour"},
        {object.orientation().isNull(), "orientation"},
        {object.thumbnailFilename().isNull(), "thumbnail file name"},
        {object.isPaper() && object.paperType().isNull(), "paper style"},
        {object.isQuickPage() && !object.numberOfPictures().isValid(), "number of pictures"},
    };
    // The first missing entry wins and the rest are not looked at.
    for (const auto& [missing, what] : values) {
        if (missing)
            return QString::fromLatin1(what);
    }
    // Null rather than empty, so callers test isNull() to tell "nothing missing".
    return QString();
}

// The files of a package that are kept whatever the graphics name.
bool isKeptFile(const QString& name)
{
    for (const QString& kept : {contentsName, pngPreviewName, jpegPreviewName, designerName})
        if (name.compare(kept, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Checks the kit's identifier, name and release history, then each graphic in order, and stops at
// the first problem. Graphics are numbered from 1 in messages: the third graphic, named Leaf, is
// reported as "The graphic" followed by the quoted name and "(3)", or just "The graphic 3" when
// unnamed.
bool iCorbeilFile::checkBeforeWriting(platform::Error* error) const
{
    if (_info->UUID().isEmpty())
        return incomplete(error, QStringLiteral("The kit has no identifier."));
    if (_info->name().isNull())
        return incomplete(error, QStringLiteral("The kit has no name."));
    if (!_info->releases())
        return incomplete(error, QStringLiteral("The kit has no release history."));
    for (qsizetype i = 0; i < _objects.size(); ++i) {
        const iCorbeilImage& object = *_objects[i];
        const QString graphic = object.name().isEmpty()
                                    ? QStringLiteral("The graphic %1").arg(i + 1)
                                    : QStringLiteral("The graphic %1 (%2)")
                                          .arg(quoted(object.name()), QString::number(i + 1));
        const QString missing = missingValue(object);
        if (!missing.isNull())
            return incomplete(error, QStringLiteral("%1 has no %2.").arg(graphic, missing));
        // A null name is skipped because the detail thumbnail is optional. Any name that is set
        // must pass isPlainName, since these names are later joined to package folders.
        for (const QString& name :
             {object.filename(), object.thumbnailFilename(), object.detailThumbnailFilename()}) {
            if (!name.isNull() && !kitfile::isPlainName(name))
                return platform::Error::fail(
                    error, iCorbeilErrorDomain, iCorbeilUnsafeFilenameError,
                    QStringLiteral("%1 names the file %2, which is not a plain file name.")
                        .arg(graphic, quoted(name)));
        }
    }
    return true;
}

// The manifest is the kit info's properties plus, under VQObjects, one properties map per graphic
// in _objects order. Errors from prepareToWrite and replaceFile are discarded (nullptr) and
// replaced by one serialization error.
bool iCorbeilFile::writeContentsToURL(const QUrl& url, platform::Error* error)
{
    if (!checkBeforeWriting(error))
        return false;
    QVariantMap manifest = _info->props();
    QVariantList objects;
    for (const auto& object : _objects)
        objects.append(object->properties());
    manifest.insert(VQObjects, objects);

    const KitPackage package(platform::pathOfFileUrl(url));
    const QString path = package.filePath(QString(), contentsName);
    if (!package.prepareToWrite(path, nullptr)
        || !platform::replaceFile(path, platform::PropertyList::toXml(manifest), nullptr)) {
        qWarning().noquote() << QStringLiteral("iCorbeilFile: unable to serialize contents.xml");
        return platform::Error::fail(
            error, iCorbeilErrorDomain, iCorbeilSerializationError,
            platform::LocalizedString(QStringLiteral("Unable to serialize contents.xml"),
                                      QString()));
    }
    // The images are in the package now and load again on demand.
    for (const auto& object : _objects)
        object->setImage(nullptr);
    return true;
}

// The target must not exist at all; even a dangling link makes this fail. When pictures were
// staged, the staging package itself becomes the kit; otherwise an empty package is created. No
// clean-up pass is needed because the new package holds only what was staged.
bool iCorbeilFile::writeToURLForNewFile(const QUrl& url, platform::Error* error)
{
    if (!checkBeforeWriting(error))
        return false;
    const QString path = platform::pathOfFileUrl(url);
    if (platform::ItemInfo(path).existsOrIsLink())
        return platform::Error::fail(
            error, platform::FileErrorDomain, QFileDevice::CopyError,
            QStringLiteral("Cannot write the new kit %1: it already exists.").arg(quoted(path)));
    if (temporaryFileExists()) {
        if (!kitfile::moveItem(_temporaryPath, path, error))
            return false;
    } else if (!createPackageAtPath(path, error)) {
        return false;
    }
    // The staged package has been moved or was never there, so the staging path is forgotten
    // before anything else can fail. The destructor's removeTemporaryFile then has nothing to
    // remove.
    _temporaryPath.clear();
    _stagingFolder.reset();
    return writeContentsToURL(url, error) && writePreviewImageFile(url, error)
           && writeDesignerImageFile(url, error) && writeLicenseFile(url, error)
           && writeCopyrightFile(url, error) && writeLicenseImageFile(url, error);
}

// The kit must already be a folder. The staging package is removed only when every step succeeded,
// so after a failure the staged pictures stay in place and the save can be tried again.
bool iCorbeilFile::writeToURLForExistingFile(const QUrl& url, platform::Error* error)
{
    if (!checkBeforeWriting(error))
        return false;
    const QString path = platform::pathOfFileUrl(url);
    if (!platform::isFolder(path))
        return platform::Error::fail(
            error, platform::FileErrorDomain, QFileDevice::OpenError,
            QStringLiteral("The kit %1 is not there to be written.").arg(quoted(path)));
    // The staged files first, so the manifest never names a file that is not there yet.
    if (temporaryFileExists() && !moveImagesFromTempFileFolder(QString(), url, error))
        return false;
    if (!(writeContentsToURL(url, error) && deleteUnreferencedImagesFromURL(url, error)
          && writePreviewImageFile(url, error) && writeDesignerImageFile(url, error)
          && writeLicenseFile(url, error) && writeCopyrightFile(url, error)
          && writeLicenseImageFile(url, error)))
        return false;
    removeTemporaryFile();
    return true;
}

// An empty folder merges the whole staging package into the kit root; otherwise only that one
// subfolder is merged, and its name must be plain. With nothing staged, this succeeds without
// changing anything.
bool iCorbeilFile::moveImagesFromTempFileFolder(const QString& folder, const QUrl& toURL,
                                                platform::Error* error)
{
    if (!temporaryFileExists())
        return true;
    if (!folder.isEmpty() && !kitfile::isPlainName(folder))
        return platform::Error::fail(
            error, iCorbeilErrorDomain, iCorbeilUnsafeFilenameError,
            QStringLiteral("%1 is not a folder of the kit.").arg(quoted(folder)));
    const QString from = folder.isEmpty() ? _temporaryPath : _temporaryPath + u'/' + folder;
    return KitPackage(platform::pathOfFileUrl(toURL)).mergeFolder(from, folder, error);
}

// Collects every name any graphic uses, as image, thumbnail or detail thumbnail, without regard to
// folder. A name used only as a thumbnail therefore also keeps a file of that name in Images. The
// package is then walked folder by folder, and every other file, apart from the kept names, is
// deleted.
bool iCorbeilFile::deleteUnreferencedImagesFromURL(const QUrl& url, platform::Error* error)
{
    QSet<QString> referenced;
    QSet<QString> referencedFolded;
    for (const auto& object : _objects) {
        for (const QString& name :
             {object->filename(), object->thumbnailFilename(), object->detailThumbnailFilename()}) {
            if (!name.isNull()) {
                referenced.insert(name);
                referencedFolded.insert(name.toCaseFolded());
            }
        }
    }
    const KitPackage package(platform::pathOfFileUrl(url));
    QStringList unreferenced;
    // Every file of the package, in its folders (links to folders are not gone into).
    QStringList folders{package.path()};
    // Breadth-first. Each folder's files are listed before anything is deleted, so deletions never
    // change a listing being read.
    while (!folders.isEmpty()) {
        const QString folder = folders.takeFirst();
        const QStringList files = platform::folderEntries(folder, platform::Entries::NotFolders);
        for (const QString& entry : platform::folderEntries(folder, platform::Entries::Folders)) {
            if (!platform::ItemInfo(folder + u'/' + entry).isSymLink())
                folders.append(folder + u'/' + entry);
        }
        for (const QString& name : files) {
            if (isKeptFile(name) || referenced.contains(name))
                continue;
            // A name matching a graphic's only ignoring letter case is that graphic's file,
            // unless its folder also holds the exact name.
            if (referencedFolded.contains(name.toCaseFolded())) {
                // Example with a graphic file "Leaf.png". A folder holding only "leaf.png" keeps
                // it. A folder holding both "Leaf.png" and "leaf.png" keeps the exact "Leaf.png"
                // and deletes "leaf.png".
                bool exactAlsoThere = false;
                for (const QString& other : files)
                    exactAlsoThere = exactAlsoThere
                                     || (other != name && referenced.contains(other)
                                         && other.compare(name, Qt::CaseInsensitive) == 0);
                if (!exactAlsoThere)
                    continue;
            }
            unreferenced.append(folder + u'/' + name);
        }
    }
    // Deletion happens only after the whole walk. It stops at the first failed removal, leaving
    // the remaining unreferenced files in place.
    for (const QString& path : unreferenced) {
        if (!kitfile::removeItem(path, error))
            return false;
    }
    return true;
}

// Copies the bundled resource of that name into the kit root only when the kit has no file of that
// name yet. An existing copy is left as it is, not refreshed.
bool iCorbeilFile::writeLibraryFile(const QUrl& url, const QString& name, platform::Error* error)
{
    const KitPackage package(platform::pathOfFileUrl(url));
    if (!package.existingFile(QString(), name).isEmpty())
        return true;
    const QString path = package.filePath(QString(), name);
    return package.prepareToWrite(path, error)
           && kitfile::copyFile(kitfile::resourcePath(name), path, error);
}

bool iCorbeilFile::writeLicenseFile(const QUrl& url, platform::Error* error)
{
    return writeLibraryFile(url, QStringLiteral("License.pdf"), error);
}

bool iCorbeilFile::writeLicenseImageFile(const QUrl& url, platform::Error* error)
{
    return writeLibraryFile(url, QStringLiteral("License.png"), error);
}

bool iCorbeilFile::writeCopyrightFile(const QUrl& url, platform::Error* error)
{
    const KitPackage package(platform::pathOfFileUrl(url));
    const QString path = package.filePath(QString(), copyrightName);
    if (!package.prepareToWrite(path, error)
        || !kitfile::removeItem(package.existingFile(QString(), copyrightName), error))
        return false;
    const QString copyright = _info->copyright();
    return copyright.isEmpty() || platform::replaceFile(path, copyright.toUtf8(), error);
}

// The preview may be kept as PNG or JPG; PNG is listed first, which makes it the default name.
bool iCorbeilFile::writePreviewImageFile(const QUrl& url, platform::Error* error)
{
    return writeSidePicture(url, _info->previewPath(), _info->preview(),
                            {pngPreviewName, jpegPreviewName}, error);
}

bool iCorbeilFile::writeDesignerImageFile(const QUrl& url, platform::Error* error)
{
    return writeSidePicture(url, _info->designerPath(), _info->designer(), {designerName}, error);
}

// `names` are the files the picture may be kept in: for the preview one per format (PNG
// first), for the designer's picture one name whatever the format.
bool iCorbeilFile::writeSidePicture(const QUrl& url, const QString& path,
                                    const std::shared_ptr<platform::Image>& picture,
                                    const QStringList& names, platform::Error* error)
{
    // Handles three cases. If a source path is given, that file is written under the right name.
    // If there is no path but there is a picture in memory, it is written only when the package
    // holds none of the names. If there is neither, every file under these names is removed.
    const KitPackage package(platform::pathOfFileUrl(url));
    QStringList present;
    for (const QString& name : names) {
        const QString file = package.existingFile(QString(), name);
        if (!file.isEmpty())
            present.append(file);
    }
    // Removes each present file except the one just written, and stops at the first failure.
    const auto removeAll = [&](const QString& except) {
        for (const QString& file : present)
            if (file != except && !kitfile::removeItem(file, error))
                return false;
        return true;
    };

    if (!path.isEmpty()) {
        // The name by the source's format: a preview the reader would not find (".jpeg",
        // a TIFF) is kept as PNG or JPG.
        QString target = names.first();
        QByteArray converted;
        // Only the preview, with its two names, looks at the format. A JPEG source goes to
        // Kit_Preview.jpg, a PNG source to Kit_Preview.png, and a GIF is decoded and written as
        // PNG to Kit_Preview.png. The designer picture is copied as it is, whatever its format.
        if (names.size() > 1) {
            const std::unique_ptr<QFile> file = platform::openFile(path, QIODevice::ReadOnly);
            const QByteArray format = file ? QImageReader::imageFormat(file.get()) : QByteArray();
            if (format == "jpeg")
                target = names[1];
            else if (format != "png") {
                const std::shared_ptr<platform::Image> image = loadImageAtPath(path);
                converted = image ? image->pngData() : QByteArray();
                if (converted.isEmpty())
                    return platform::Error::fail(
                        error, platform::FileErrorDomain, QFileDevice::ReadError,
                        QStringLiteral("The picture %1 cannot be read.").arg(quoted(path)));
            }
        }
        const QString targetPath = package.filePath(QString(), target);
        // When the source is already that very file inside the package, nothing is copied.
        if (!(platform::canonicalPath(path) == platform::canonicalPath(targetPath)
              && package.contains(targetPath))) {
            // Through a copy beside it, so the old picture stays until the new one is there.
            const QString staged = targetPath + QStringLiteral(".new");
            // A ".new" file left over from an earlier attempt is removed first, so the copy starts
            // clean.
            const bool written =
                kitfile::removeItem(staged, error)
                && (converted.isEmpty() ? kitfile::copyFile(path, staged, error)
                                        : platform::replaceFile(staged, converted, error));
            if (!written || !package.prepareToWrite(targetPath, error)
                || !kitfile::removeItem(targetPath, error)
                || !kitfile::moveItem(staged, targetPath, error))
                return false;
        }
        // Deletes the other name's file. Switching the preview from PNG to JPEG removes the old
        // Kit_Preview.png.
        return removeAll(targetPath);
    }
    if (picture) {
        if (!present.isEmpty())
            return true;
        // A picture the package does not hold yet (a kit saved under a new name).
        const QString targetPath = package.filePath(QString(), names.first());
        // The preview is encoded as PNG and the designer picture as JPEG at quality 0.9. If
        // encoding yields no data, nothing is written and the call still succeeds.
        const QByteArray data = names.size() > 1 ? picture->pngData() : picture->jpegData(0.9);
        return data.isEmpty()
               || (package.prepareToWrite(targetPath, error)
                   && platform::replaceFile(targetPath, data, error));
    }
    // With no source and no picture, every present file of these names is removed.
    return removeAll(QString());
}
