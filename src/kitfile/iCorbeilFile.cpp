/*
 * Holds a kit's info and graphics, plus a staging package in a private temporary folder where new
 * and updated pictures wait until the kit is saved. addImage and updateImage create the staging
 * package on first use. They copy or encode each graphic's image, thumbnail and detail thumbnail
 * into the Images, Thumbnails and Thumbnails_Detailed folders. removeImage deletes those files
 * from staging, and loadImageForObject reads from staging before the saved kit. The writing code
 * moves or merges the staging package into the kit, and removeTemporaryFile, also run by the
 * destructor, discards it.
 */
#include "kitfile/iCorbeilFile.h"

#include "kitfile/KitPackage.h"
#include "kitfile/KitResources.h"
#include "kitfile/ManifestValues.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Replacement.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/Image.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using kitfile::isPlainName;
using kitfile::KitPackage;

namespace {

// The same three folders are used in the staging package and in saved kits.
const QString imagesFolder = QStringLiteral("Images");
const QString thumbnailsFolder = QStringLiteral("Thumbnails");
const QString detailThumbnailsFolder = QStringLiteral("Thumbnails_Detailed");

} // namespace

iCorbeilFile::iCorbeilFile() : _info(std::make_shared<iCorbeilInfo>())
{}

iCorbeilFile::~iCorbeilFile()
{
    removeTemporaryFile();
}

void iCorbeilFile::setInfo(const std::shared_ptr<iCorbeilInfo>& info)
{
    // A null argument is replaced with default info, so _info is never null for the other methods.
    _info = info ? info : std::make_shared<iCorbeilInfo>();
}

QString iCorbeilFile::name() const
{
    return _info->name();
}

std::optional<QVariantList> iCorbeilFile::releases() const
{
    return _info->releases();
}

// Main image names only, in graphic order; duplicates are kept.
QStringList iCorbeilFile::filenames() const
{
    QStringList names;
    for (const auto& object : _objects) {
        if (!object->filename().isNull())
            names.append(object->filename());
    }
    return names;
}

// Image names come first, and thumbnail names are added only if absent, ignoring case. An image
// "a.png" with thumbnail "A.PNG" gives ["a.png"], but two graphics with the same image name both
// appear.
QStringList iCorbeilFile::allImageFilenames() const
{
    QStringList names;
    for (const auto& object : _objects) {
        if (!object->filename().isNull())
            names.append(object->filename());
        for (const QString& name : {object->thumbnailFilename(), object->detailThumbnailFilename()})
            if (!name.isNull() && !array(names, name))
                names.append(name);
    }
    return names;
}

// True when the list holds the string in any letter case.
bool iCorbeilFile::array(const QStringList& array, const QString& containsCaseInsensitiveString)
{
    return array.contains(containsCaseInsensitiveString, Qt::CaseInsensitive);
}

// The version always starts at "1.0" and the summary is the localized "New Release".
QVariantMap iCorbeilFile::createNewRelease() const
{
    // To the second, as the manifest keeps dates, so a release reads back as it was made.
    const QDateTime now =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    return {
        {VQReleaseDate, now},
        {VQReleaseVersion, QStringLiteral("1.0")},
        {VQReleaseSummary, kitfile::localizedString(QStringLiteral("New Release"))},
    };
}

void iCorbeilFile::loadDefaults()
{
    _info->loadDefaults();
}

void iCorbeilFile::saveDefaults() const
{
    _info->saveDefaults();
}

std::shared_ptr<platform::Image> iCorbeilFile::loadImageAtPath(const QString& path)
{
    return path.isEmpty() ? nullptr : platform::Image::fromFile(path);
}

// Reads the file through readOutsideFile with the picture bound. If the stated size is unknown or
// already within largestThumbnailPixels, the data is used as it is. Otherwise the picture is
// decoded scaled to fit, keeping its aspect ratio: with a limit of 512, a 2048×1024 picture is
// read at 512×256.
std::shared_ptr<platform::Image> iCorbeilFile::loadThumbnailAtPath(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    std::optional<QByteArray> read = platform::readOutsideFile(path, platform::FileBound::Picture);
    if (!read)
        return nullptr;
    QByteArray data = std::move(*read);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize pixels = platform::statedPictureSize(reader);
    if (!pixels.isValid() || std::max(pixels.width(), pixels.height()) <= largestThumbnailPixels)
        return platform::Image::fromData(data);
    const QImage bitmap = platform::readScaledImage(
        reader, pixels.scaled(largestThumbnailPixels, largestThumbnailPixels, Qt::KeepAspectRatio));
    if (bitmap.isNull())
        return nullptr;
    // readScaledImage() scales the resolution with the pixels, so the picture's size in points
    // is as the file gives it; without a resolution, a pixel is a point of the file's pixels.
    const bool hasResolution = bitmap.dotsPerMeterX() > 0 && bitmap.dotsPerMeterY() > 0;
    return platform::Image::fromBitmap(bitmap, hasResolution ? QSizeF() : QSizeF(pixels));
}

// Staging is searched first, so an updated picture not yet saved wins over the kit's older copy.
// The result is set even when null, clearing any earlier image.
bool iCorbeilFile::loadImageForObject(iCorbeilImage& object, const QUrl& fromURL)
{
    std::shared_ptr<platform::Image> image;
    if (temporaryFileExists())
        image = loadImageAtPath(
            KitPackage(_temporaryPath).existingFile(imagesFolder, object.filename()));
    if (!image)
        image = loadImageAtPath(KitPackage(platform::pathOfFileUrl(fromURL))
                                    .existingFile(imagesFolder, object.filename()));
    object.setImage(image);
    return image != nullptr;
}

// --- The temporary package and staging ---

bool iCorbeilFile::temporaryFileExists() const
{
    // A remembered path whose folder has gone counts as no staging package.
    return !_temporaryPath.isEmpty() && platform::isFolder(_temporaryPath);
}

// The private folder and the path name, which includes a fresh UUID, are made only once. Later
// calls reuse the path and rebuild the package if it was deleted. Failures are logged and return
// false.
bool iCorbeilFile::createTemporaryFileIfNeeded()
{
    if (temporaryFileExists())
        return true;
    if (_temporaryPath.isEmpty()) {
        // Inside a folder of the user's alone: the pictures of a kit being made are nobody
        // else's to read, in a temporary folder every user shares.
        auto folder = std::make_unique<platform::TemporaryFolder>(
            platform::userFolder(platform::UserFolder::Temporary)
            + QStringLiteral("/iCorbeil-XXXXXX"));
        if (!folder->isValid()) {
            qWarning().noquote() << QStringLiteral("Can't create temporary file for iCorbeil: %1")
                                        .arg(folder->errorString());
            return false;
        }
        _temporaryPath = folder->filePath(QStringLiteral("iCorbeil-") + platform::UUIDString()
                                          + QStringLiteral(".icorbeil"));
        _stagingFolder = std::move(folder);
    }
    platform::Error error;
    if (!platform::itemExists(_temporaryPath) && !createPackageAtPath(_temporaryPath, &error)) {
        qWarning().noquote() << QStringLiteral("Can't create temporary file for iCorbeil: %1")
                                    .arg(error.description);
        return false;
    }
    return temporaryFileExists();
}

// Creates the package folder and its three subfolders. On failure, a path that was already there
// is left alone, and a general error about the package is reported.
bool iCorbeilFile::createPackageAtPath(const QString& path, platform::Error* error)
{
    // Only what this call made is removed on failure, never a folder that was there.
    const bool existed = platform::ItemInfo(path).existsOrIsLink();
    const bool made = platform::makeFolders(path)
                      && KitPackage(path).ensureFolder(imagesFolder, error)
                      && KitPackage(path).ensureFolder(thumbnailsFolder, error)
                      && KitPackage(path).ensureFolder(detailThumbnailsFolder, error);
    if (made)
        return true;
    if (!existed)
        platform::removeItem(path);
    return platform::Error::fail(
        error, platform::FileErrorDomain, QFileDevice::UnspecifiedError,
        QStringLiteral("Cannot create the kit package %1.").arg(kitfile::quoted(path)));
}

// Returns the name unchanged if no graphic uses it in any letter case. Otherwise it adds -1, -2
// and so on before the extension: with "Leaf.png" and "Leaf-1.png" taken, it gives "Leaf-2.png";
// "Leaf" gives "Leaf-1". A name that is not plain gives a null string.
QString iCorbeilFile::nameForImage(const QString& name) const
{
    if (!isPlainName(name))
        return QString();
    const QStringList taken = allImageFilenames();
    if (!array(taken, name))
        return name;
    const QString base = QFileInfo(name).completeBaseName();
    const QString extension = QFileInfo(name).suffix();
    for (int n = 1;; ++n) {
        // (In one substitution, a "%2" of the name stays as it is.)
        const QString candidate =
            extension.isEmpty()
                ? QStringLiteral("%1-%2").arg(base, QString::number(n))
                : QStringLiteral("%1-%2.%3").arg(base, QString::number(n), extension);
        if (!array(taken, candidate))
            return candidate;
    }
}

// The name must end in "png" in any letter case. The image is encoded as PNG into the given folder
// of the staging package; a null image, or one that yields no data, fails with the preset "There
// is no picture." message.
bool iCorbeilFile::saveImage(const std::shared_ptr<platform::Image>& image, const QString& name,
                             const QString& folder)
{
    if (!name.endsWith(QStringLiteral("png"), Qt::CaseInsensitive)) {
        qWarning().noquote() << QStringLiteral("Must be PNG file.");
        return false;
    }
    if (!temporaryFileExists()) {
        qWarning().noquote() << QStringLiteral("Corbeil temporary file not created yet.");
        return false;
    }
    const QString path = KitPackage(_temporaryPath).filePath(folder, name);
    const QByteArray png = image ? image->pngData() : QByteArray();
    platform::Error error{platform::FileErrorDomain, 0, QStringLiteral("There is no picture.")};
    if (png.isEmpty() || !platform::replaceFile(path, png, &error)) {
        qWarning().noquote() << QStringLiteral("Unable to save image %1 to temporary file: %2")
                                    .arg(name, error.description);
        return false;
    }
    return true;
}

// For a changed image, the original file is copied when its path is known, otherwise the image is
// encoded; the thumbnail is always encoded. The detail thumbnail is written only when it changed
// and exists. Each step runs even after another fails, so every failure is logged. On success the
// in-memory image is dropped, since it can be reloaded from staging.
bool iCorbeilFile::addImage(iCorbeilImage& object)
{
    if (!createTemporaryFileIfNeeded())
        return false;
    const QStringList names = {object.filename(), object.thumbnailFilename()};
    if (object.imageChanged() && !(isPlainName(names[0]) && isPlainName(names[1]))) {
        qWarning().noquote() << QStringLiteral("Unable to stage image %1: not a plain file name")
                                    .arg(names.join(QStringLiteral(", ")));
        return false;
    }
    const KitPackage staging(_temporaryPath);
    bool staged = true;
    if (object.imageChanged()) {
        if (!object.originalPath().isEmpty()) {
            // A file staged before under this name is replaced, so an updated image is
            // never lost to a failed copy.
            const QString target = staging.filePath(imagesFolder, object.filename());
            platform::Error error;
            if (!kitfile::removeItem(target, &error)
                || !kitfile::copyFile(object.originalPath(), target, &error)) {
                qWarning().noquote() << QStringLiteral("error copying file %1 to %2: %3")
                                            .arg(object.originalPath(), target, error.description);
                staged = false;
            }
        } else {
            staged = saveImage(object.image(), object.filename(), imagesFolder);
        }
        // saveImage comes before `staged` so the thumbnail is still written when the image step
        // failed.
        staged =
            saveImage(object.thumbnail(), object.thumbnailFilename(), thumbnailsFolder) && staged;
    }
    if (object.detailThumbnailChanged() && object.detailThumbnail()) {
        staged = isPlainName(object.detailThumbnailFilename())
                 && saveImage(object.detailThumbnail(), object.detailThumbnailFilename(),
                              detailThumbnailsFolder)
                 && staged;
    }
    if (staged)
        object.setImage(nullptr);
    return staged;
}

bool iCorbeilFile::updateImage(iCorbeilImage& object)
{
    return addImage(object);
}

// Removes the image and thumbnail, and the detail thumbnail only when named. Every file is tried
// even after a failure, and a name that is not plain is logged with the preset message. With no
// staging package, it succeeds at once.
bool iCorbeilFile::removeImage(const iCorbeilImage& object)
{
    if (!temporaryFileExists())
        return true;
    const KitPackage staging(_temporaryPath);
    QList<std::pair<QString, QString>> files = {{imagesFolder, object.filename()},
                                                {thumbnailsFolder, object.thumbnailFilename()}};
    if (!object.detailThumbnailFilename().isNull())
        files.append({detailThumbnailsFolder, object.detailThumbnailFilename()});
    bool removed = true;
    for (const auto& [folder, name] : files) {
        platform::Error error{platform::FileErrorDomain, 0,
                              QStringLiteral("not a plain file name")};
        if (!isPlainName(name) || !kitfile::removeItem(staging.filePath(folder, name), &error)) {
            qWarning().noquote() << QStringLiteral(
                                        "Unable to delete image %1 from temporary file: %2")
                                        .arg(name, error.description);
            removed = false;
        }
    }
    return removed;
}

// Returns true only when removal failed; in that case the path is kept so a later call can try
// again. It returns false when there was nothing to remove or the removal succeeded.
bool iCorbeilFile::removeTemporaryFile()
{
    if (_temporaryPath.isEmpty())
        return false;
    platform::Error error;
    if (!kitfile::removeItem(_temporaryPath, &error)) {
        qWarning().noquote()
            << QStringLiteral("Unable to delete temporary file: %1").arg(error.description);
        return true;
    }
    _temporaryPath.clear();
    _stagingFolder.reset();
    return false;
}
