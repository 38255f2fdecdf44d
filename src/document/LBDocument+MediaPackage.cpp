// The picture files in the document package: stored once per source file on every save
// (with the downsampled copies that make opening fast), loaded back on open, pictures the
// document cannot keep converted, and finding a graphic's file while the document lives.

#include "document/LBDocument.h"

#include "document/LBDocumentReading.h"
#include "graphics/LBProcessState.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/PicturePreparation.h"
#include "platform/ui/Alert.h"
#include "shapes/LBImage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

using platform::FileWrapper;

namespace {

const QString downsampledPrefix = QStringLiteral("D");

// A file at an absolute path: a relative one (a bare name read from a document) names
// nothing here, whatever the working folder holds.
bool isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isAbsolute() && platform::isRegularFile(path);
}

// Whether two files are one: the same file on disk (a link), or the same bytes.
bool sameFile(const QString& path, const FileWrapper& member)
{
    if (member.path().isEmpty())
        return false;
    struct stat a = {};
    struct stat b = {};
    if (::stat(platform::nativeFromPath(path).constData(), &a) != 0
        || ::stat(platform::nativeFromPath(member.path()).constData(), &b) != 0)
        return false;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    if (a.st_size != b.st_size)
        return false;
    const std::unique_ptr<QFile> x = platform::openFile(path, QIODevice::ReadOnly);
    const std::unique_ptr<QFile> y = platform::openFile(member.path(), QIODevice::ReadOnly);
    if (!x || !y)
        return false;
    while (!x->atEnd()) {
        if (x->read(1 << 16) != y->read(1 << 16))
            return false;
    }
    return true;
}

// The text with its first letter a capital, to begin a sentence.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

bool isPostScript(const QString& extension)
{
    return extension == QLatin1String("eps") || extension == QLatin1String("EPS");
}

bool isPhotoshop(const QString& extension)
{
    return extension == QLatin1String("psd") || extension == QLatin1String("PSD");
}

// A member's picture, read whole; nullptr when it cannot be read, with the reason in
// *reason, naming the picture `shown`: the name the user knows it by. A PDF or EPS picture
// not prepared yet is one awaiting its preparation, of the size given where its data states
// none.
platform::ImagePtr pictureOf(const FileWrapper& member, const QString& name, const QString& shown,
                             const QSizeF& size, QString* reason)
{
    platform::Error readError;
    const std::optional<QByteArray> data =
        member.regularFileContents(platform::FileBound::Picture, &readError);
    QString error = readError.description;
    platform::ImagePtr image;
    if (data && platform::Image::needsPreparation(*data))
        image = platform::Image::awaitingPreparation(*data, size);
    else if (data)
        image = platform::Image::fromData(*data, &error);
    if (!image) {
        // The reading's reason names the file; the decoder's only the kind of picture.
        const auto quoted = [](const QString& text) {
            return QStringLiteral("\u201c%1\u201d").arg(text);
        };
        *reason = data ? QStringLiteral("%1: %2").arg(quoted(shown), error)
                       : QString(error).replace(quoted(name), quoted(shown));
        qWarning().noquote() << QStringLiteral("The picture \"%1\" of the document cannot be "
                                               "read: %2")
                                    .arg(name, error);
    } else {
        image->setDataRetained(true);
    }
    return image;
}

// Tells the user which pictures of the document were left out as it was read, and why.
void alertPicturesNotRead(const LBDocument& document, const QStringList& reasons)
{
    const auto string = [](const QString& key) {
        return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
    };
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText =
        reasons.size() == 1
            ? string(QStringLiteral("A picture of the document \u201c%1\u201d could not be read "
                                    "and is left out."))
                  .arg(document.titleShown())
            : string(QStringLiteral("%1 pictures of the document \u201c%2\u201d could not be "
                                    "read and are left out."))
                  .arg(reasons.size())
                  .arg(document.titleShown());
    alert.informativeText = reasons.join(u'\n');
    alert.beginSheetModalForWindow(document.appropriateWindowForDocModalOperations());
}

// A picture the program holds, as the bytes of a file of it: the bytes it was read from
// (a downsampled copy's, a mask's) where a document reads them back, else its pixels
// encoded without loss, or as JPEG of high quality for a JPEG original; empty when it has
// neither.
QByteArray encodedPicture(const platform::Image& picture, bool jpegOriginal)
{
    if (QByteArray data = picture.data();
        !data.isEmpty() && !platform::Image::fileExtensionForData(data).isEmpty())
        return data;
    if (picture.bitmapImageRep().isNull())
        return QByteArray();
    return jpegOriginal ? picture.jpegData(0.9) : picture.pngData();
}

bool isJpegName(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
}

// The size a graphic draws its fill image at: the crop's picture for a cropped photo.
QSizeF drawingSizeOf(const LBGraphic& graphic)
{
    if (graphic.isImageCrop()) {
        QRectF imageBounds;
        QRectF shapeBounds;
        graphic.getCropImageBounds(&imageBounds, &shapeBounds);
        if (imageBounds.width() > 0.0 && imageBounds.height() > 0.0)
            return imageBounds.size();
    }
    return graphic.bounds().size();
}

} // namespace

// What one save of the package knows: the package being built, the members it may reuse
// and where each member came from.
struct LBDocument::PackageWrite
{
    FileWrapper package = FileWrapper::directory();
    QString finalPath;
    // The saved package, the AutoRecover copy and the copy being replaced.
    std::optional<FileWrapper> saved;
    std::optional<FileWrapper> temporary;
    std::optional<FileWrapper> oldTemporary;
    // Each member added, as its source (to tell a JPEG source).
    QHash<QString, FileWrapper> sources;
    QSet<QString> downsampledCopies;
    // Gone files written from what the document holds, by path: the member each got.
    QHash<QString, QString> heldMembers;
    // Pictures the document names that could not be written: their files, and how the user
    // knows each (see pictureShownAs()).
    QStringList unwritten;
    QStringList unwrittenShownAs;

    const FileWrapper* savedMembers() const { return saved ? &*saved : nullptr; }
    const FileWrapper* temporaryMembers() const { return temporary ? &*temporary : nullptr; }
    const FileWrapper* oldTemporaryMembers() const
    {
        return oldTemporary ? &*oldTemporary : nullptr;
    }
};

LBDocument::HeldPicture LBDocument::heldPictureOf(const LBGraphic& graphic, qint64 type,
                                                  const QString& path)
{
    if (QByteArray data = graphic.imageFileData(type); !data.isEmpty())
        return {data, QFileInfo(path).suffix()};
    const platform::ImagePtr picture = graphic.unmaskedImageOfType(type);
    const QByteArray data = picture ? encodedPicture(*picture, isJpegName(path)) : QByteArray();
    return {data, platform::Image::fileExtensionForData(data)};
}

const FileWrapper* LBDocument::findWrapperForFile(const QString& path,
                                                  const FileWrapper* inFileWrappers,
                                                  const FileWrapper* temporaryFileWrappers,
                                                  const FileWrapper* oldTemporaryFileWrappers)
{
    const QString name = platform::fileNameOfPath(path);
    for (const FileWrapper* folder :
         {inFileWrappers, temporaryFileWrappers, oldTemporaryFileWrappers}) {
        if (!folder)
            continue;
        if (const FileWrapper* member = folder->fileWrapper(name);
            member && member->isRegularFile())
            return member;
    }
    return nullptr;
}

QString LBDocument::imageFilePathForGraphic(const LBGraphic& graphic) const
{
    const QString path = graphic.imageFilePathOfType(LBGraphic::FillImageType);
    if (path.isEmpty())
        return QString();
    if (isFile(path))
        return path;
    const QString name = platform::fileNameOfPath(path);
    QStringList folders;
    if (!fileName().isNull())
        folders << fileName();
    folders << _temporaryFilePath << _previousTemporaryFilePath;
    // A member only: never what a link in the package leads to outside it.
    for (const QString& folder : std::as_const(folders)) {
        if (const QString member =
                folder.isEmpty() ? QString() : pictureFileInPackage(folder, name);
            isFile(member))
            return member;
    }
    return QString();
}

// ==== Saving =============================================================================

std::optional<FileWrapper> LBDocument::packageWithMediaFiles(const QString& finalPath,
                                                             platform::Error* error)
{
    PackageWrite write;
    write.finalPath = finalPath;
    const auto members = [](const QString& folder) -> std::optional<FileWrapper> {
        if (folder.isEmpty() || !platform::isFolder(folder))
            return std::nullopt;
        return FileWrapper::directoryWithPath(folder);
    };
    if (!fileName().isNull())
        write.saved = members(fileName());
    write.temporary = members(_temporaryFilePath);
    if (_previousTemporaryFilePath != _temporaryFilePath)
        write.oldTemporary = members(_previousTemporaryFilePath);

    moveMediaFilesIntoDocumentPackage(write);
    if (!face(0).backgroundImagePath.isEmpty() || !face(1).backgroundImagePath.isEmpty())
        moveBackgroundImageIntoDocumentPackage(write);
    // What the document never read stays, under its own name.
    for (const QString& name : std::as_const(_membersNotRead)) {
        if (write.package.fileWrapper(name))
            continue;
        if (const FileWrapper* member = findWrapperForFile(
                name, write.savedMembers(), write.temporaryMembers(), write.oldTemporaryMembers()))
            write.package.addFileWrapper(name, *member);
    }
    // A copy for AutoRecover keeps what it can; a save that left out a picture the document
    // names would lose it while reporting success.
    if (write.unwritten.isEmpty() || _writingTemporaryCopy)
        return write.package;
    QStringList names;
    for (const QString& name : std::as_const(write.unwrittenShownAs)) {
        if (!names.contains(name))
            names.append(name);
    }
    const QString reason =
        names.size() == 1
            ? QStringLiteral("%1 cannot be saved: its file \"%2\" is gone, and the document "
                             "holds no whole copy of it. Put the file back, place the picture "
                             "again or delete it, and save again.")
                  .arg(capitalized(names.first()), platform::shownPath(write.unwritten.first()))
            : QStringLiteral("These pictures cannot be saved: %1. Their files are gone, and the "
                             "document holds no whole copies of them. Put the files back, place "
                             "the pictures again or delete them, and save again.")
                  .arg(names.join(QStringLiteral("; ")));
    platform::Error::fail(error, LBDocumentErrorDomain, WriteFailedError, reason);
    return std::nullopt;
}

QString LBDocument::graphicShownAs(qint64 page, qint64 layer, const LBGraphic& graphic) const
{
    const char* kind = graphic.isPlaceholder()                  ? "placeholder"
                       : dynamic_cast<const LBImage*>(&graphic) ? "image"
                       : graphic.isTextBox()                    ? "text box"
                                                                : "shape";
    const QString layerName = _layerNames.value(page).value(layer);
    return layerName.isEmpty()
               ? QStringLiteral("the %1 on page %2").arg(QLatin1String(kind)).arg(page + 1)
               : QStringLiteral("the %1 in the layer \u201c%2\u201d of page %3")
                     .arg(QLatin1String(kind), layerName)
                     .arg(page + 1);
}

QString LBDocument::pictureShownAs(const QString& path, const QString& whose) const
{
    // The placed file's name where the document knows it; its member's means nothing to
    // the user.
    const QString name = platform::fileNameOfPath(path);
    const QString known = pictureName(path);
    return known != name ? QStringLiteral("the picture \u201c%1\u201d of %2").arg(known, whose)
                         : QStringLiteral("the picture of %1").arg(whose);
}

QString LBDocument::pictureName(const QString& path) const
{
    const QString name = platform::fileNameOfPath(path);
    for (qsizetype i = 0; i < _newImageFilePaths.size(); ++i) {
        if (platform::fileNameOfPath(_newImageFilePaths.at(i)) == name)
            return platform::fileNameOfPath(_originalImageFilePaths.at(i));
    }
    return _pictureNames.value(name, name);
}

QVariantMap LBDocument::pictureNames() const
{
    QVariantMap names;
    const auto add = [&](const QString& path) {
        const QString name = platform::fileNameOfPath(path);
        if (name.isEmpty())
            return;
        if (const QString placed = pictureName(path); placed != name)
            names.insert(name, placed);
    };
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer) {
                for (const qint64 type : {LBGraphic::FillImageType, LBGraphic::ObjectMaskType,
                                          LBGraphic::ExternalMaskType})
                    add(graphic->imageFilePathOfType(type));
            }
        }
    }
    for (qint64 f = 0; f < 2; ++f)
        add(face(f).backgroundImagePath);
    return names;
}

void LBDocument::setPictureNames(const QVariantMap& names)
{
    _pictureNames.clear();
    for (auto entry = names.cbegin(); entry != names.cend(); ++entry) {
        // Names only: what is shown of them is the last part of a path.
        const QString placed = platform::fileNameOfPath(entry.value().toString());
        if (entry.value().typeId() == QMetaType::QString && !placed.isEmpty())
            _pictureNames.insert(entry.key(), placed);
    }
}

QString LBDocument::newMemberName(const PackageWrite& write, const QString& extension) const
{
    return timeStampedName(extension, [&](const QString& candidate) {
        return write.package.fileWrapper(candidate) || write.sources.contains(candidate)
               || std::any_of(
                   _newImageFilePaths.cbegin(), _newImageFilePaths.cend(),
                   [&](const QString& p) { return platform::fileNameOfPath(p) == candidate; })
               || (write.saved && write.saved->fileWrapper(candidate))
               || (write.temporary && write.temporary->fileWrapper(candidate))
               || (write.oldTemporary && write.oldTemporary->fileWrapper(candidate))
               || platform::itemExists(QDir(write.finalPath).filePath(candidate));
    });
}

QString LBDocument::storeHeldPicture(PackageWrite& write, const QString& path,
                                     const HeldPicture& held)
{
    if (const auto stored = write.heldMembers.constFind(path); stored != write.heldMembers.cend())
        return *stored;
    if (held.data.isEmpty())
        return QString();
    // Not recorded as a copy of the file: the member is the picture from now on.
    const QString name = newMemberName(write, held.extension);
    const FileWrapper member = FileWrapper::regularFileWithContents(held.data);
    write.package.addFileWrapper(name, member);
    write.sources.insert(name, member);
    write.heldMembers.insert(path, name);
    return name;
}

QString LBDocument::storeFile(PackageWrite& write, const QString& path, bool record,
                              const std::function<HeldPicture()>& held)
{
    const QString name = platform::fileNameOfPath(path);
    const bool exists = isFile(path);
    // Stored already by this save, from this very file.
    if (const auto added = write.sources.constFind(name);
        added != write.sources.cend() && (!exists || sameFile(path, *added)))
        return name;
    // A member kept from before: the file itself, or a file that is no longer where it
    // was named (its member is the picture).
    const FileWrapper* member = findWrapperForFile(
        path, write.savedMembers(), write.temporaryMembers(), write.oldTemporaryMembers());
    if (member && !write.package.fileWrapper(name) && (!exists || sameFile(path, *member))) {
        write.package.addFileWrapper(name, *member);
        write.sources.insert(name, *member);
        return name;
    }
    if (!exists || !platform::ItemInfo(path).isReadable()) {
        // Gone (moved, deleted, replaced with its package): what the program holds of it.
        const QString kept = held ? storeHeldPicture(write, path, held()) : QString();
        if (kept.isNull())
            qWarning().noquote()
                << QStringLiteral("Couldn't copy image file into document package: %1").arg(path);
        return kept;
    }
    const QString newName = newMemberName(write, QFileInfo(path).suffix());
    const FileWrapper copy = FileWrapper::regularFileWithPath(path);
    write.package.addFileWrapper(newName, copy);
    write.sources.insert(newName, copy);
    if (record)
        rememberImageFile(path, newName);
    return newName;
}

void LBDocument::moveMediaFilesIntoDocumentPackage(PackageWrite& write)
{
    const QString package = write.finalPath;
    for (qint64 p = 0; p < _documentGraphics.size(); ++p) {
        const Page& page = _documentGraphics.at(p);
        for (qint64 l = 0; l < page.size(); ++l) {
            for (const LBGraphicPtr& graphic : page.at(l)) {
                for (const qint64 type : {LBGraphic::FillImageType, LBGraphic::ObjectMaskType,
                                          LBGraphic::ExternalMaskType}) {
                    const QString path = graphic->imageFilePathOfType(type);
                    if (path.isEmpty())
                        continue;
                    const auto held = [&] { return heldPictureOf(*graphic, type, path); };
                    QString member;
                    const qsizetype known = _originalImageFilePaths.indexOf(path);
                    if (known >= 0) {
                        // Stored before under its recorded name, which must be in this
                        // package too.
                        member = platform::fileNameOfPath(_newImageFilePaths.at(known));
                        if (!write.package.fileWrapper(member)) {
                            if (const FileWrapper* kept = findWrapperForFile(
                                    member, write.savedMembers(), write.temporaryMembers(),
                                    write.oldTemporaryMembers())) {
                                write.package.addFileWrapper(member, *kept);
                                write.sources.insert(member, *kept);
                            } else if (isFile(path)) {
                                const FileWrapper copy = FileWrapper::regularFileWithPath(path);
                                write.package.addFileWrapper(member, copy);
                                write.sources.insert(member, copy);
                            } else {
                                member = storeHeldPicture(write, path, held());
                                if (member.isNull())
                                    qWarning().noquote()
                                        << QStringLiteral("Couldn't copy image file into "
                                                          "document package: %1")
                                               .arg(path);
                            }
                        }
                    } else {
                        member = storeFile(write, path, true, held);
                    }
                    if (member.isEmpty()) {
                        // The graphic keeps naming the file (it may come back). One missing
                        // already, which the window shows marked, is saved so; one the
                        // window shows fails the save, which says which picture it could
                        // not write.
                        if (!graphic->imageOfType(type))
                            continue;
                        write.unwritten.append(path);
                        write.unwrittenShownAs.append(
                            type == LBGraphic::FillImageType
                                ? pictureShownAs(path, graphicShownAs(p, l, *graphic))
                                : QStringLiteral("the mask of %1")
                                      .arg(graphicShownAs(p, l, *graphic)));
                        continue;
                    }
                    graphic->updateImageFileName(QDir(package).filePath(member), type);
                    if (type == LBGraphic::FillImageType && graphic->imageWasDownsampled())
                        addDownsampledCopy(write, *graphic, member);
                }
            }
        }
    }
}

void LBDocument::addDownsampledCopy(PackageWrite& write, LBGraphic& graphic, const QString& member)
{
    const QString name = downsampledPrefix + member;
    if (write.downsampledCopies.contains(name))
        return;
    if (!graphic.downSampledImageWasResampled()) {
        // The copy saved before is still the picture.
        if (const FileWrapper* kept =
                findWrapperForFile(name, write.savedMembers(), write.temporaryMembers(), nullptr)) {
            write.package.addFileWrapper(name, *kept);
            write.downsampledCopies.insert(name);
            return;
        }
    }
    // The copy is the picture before any mask: a masked fill image is made again from its
    // file, since loading masks it again.
    const FileWrapper source = write.sources.value(member);
    platform::ImagePtr picture = graphic.imageOfType(LBGraphic::FillImageType);
    if (graphic.imageOfType(LBGraphic::ObjectMaskType)
        || graphic.imageOfType(LBGraphic::ExternalMaskType)) {
        const std::optional<QByteArray> data =
            source.regularFileContents(platform::FileBound::Picture);
        const platform::ImagePtr original = data ? platform::Image::fromData(*data) : nullptr;
        picture = original ? downsampledCopy(original, drawingSizeOf(graphic)) : nullptr;
        if (!picture)
            picture = original;
    }
    if (!picture || picture->bitmapImageRep().isNull())
        return;
    const bool jpeg = source.regularFileStartsWith(QByteArray("\xFF\xD8\xFF", 3));
    const QByteArray bytes = jpeg ? picture->jpegData(0.7) : picture->TIFFRepresentationUsingLZW();
    if (bytes.isEmpty())
        return;
    write.package.addFileWrapper(name, FileWrapper::regularFileWithContents(bytes));
    write.downsampledCopies.insert(name);
    graphic.setDownSampledImageWasResampled(false);
}

void LBDocument::moveBackgroundImageIntoDocumentPackage(PackageWrite& write)
{
    for (qint64 index = 0; index < qint64(std::size(_faces)); ++index) {
        Face& f = _faces[index];
        if (f.backgroundImagePath.isEmpty())
            continue;
        // A file that cannot be read keeps its path: the face still names its picture. One
        // that was missing already is saved so; one shown fails the save.
        const platform::ImagePtr picture = f.backgroundImage;
        const QString member =
            storeFile(write, f.backgroundImagePath, false, [&picture]() -> HeldPicture {
                // The picture shown is read from the very file the face names.
                const QByteArray data = picture ? picture->data() : QByteArray();
                return {data, platform::Image::fileExtensionForData(data)};
            });
        if (!member.isEmpty()) {
            f.backgroundImagePath = QDir(write.finalPath).filePath(member);
        } else if (picture) {
            write.unwritten.append(f.backgroundImagePath);
            write.unwrittenShownAs.append(backgroundShownAs(index));
        }
    }
}

// ==== Opening ============================================================================

bool LBDocument::loadImageFilesFromDocumentFileWrappers(const FileWrapper& package,
                                                        const QString& filePath,
                                                        QStringList* notRead)
{
    // A member of the package by the last component of a stored path; nullptr for a name
    // that is no member (or names none: ".", "..").
    const auto memberNamed = [&package](const QString& name) -> const FileWrapper* {
        if (!FileWrapper::isSinglePathComponent(name))
            return nullptr;
        const FileWrapper* member = package.fileWrapper(name);
        return member && member->isRegularFile() ? member : nullptr;
    };
    // Where a stored name puts its file: the member, or for one that is not (missing, or
    // something else standing there: a folder, a link leading out) a place that names it
    // and reads nothing outside the package (pictureFileInPackage()). Null for a name that
    // names none: the name is dropped.
    const auto memberPath = [&](const QString& name) -> QString {
        if (!FileWrapper::isSinglePathComponent(name))
            return QString();
        const QString path = QDir(filePath).filePath(name);
        if (memberNamed(name))
            return path;
        const QString place = pictureFileInPackage(filePath, name);
        if (place != path)
            qWarning().noquote() << QStringLiteral("The picture \"%1\" is no file of the "
                                                   "document; it is shown missing")
                                        .arg(name);
        return place;
    };
    // Graphics that show one file share its picture: each member is read once.
    // A picture that cannot be read is left out, and the user told why once the window is
    // up; the reduced copy of a picture is not one (the picture is read in its place).
    QHash<QString, platform::ImagePtr> pictures;
    const auto readPicture = [&](const FileWrapper& member, const QString& name,
                                 const LBGraphicPtr& graphic, bool reducedCopy = false) {
        auto read = pictures.constFind(name);
        if (read == pictures.cend()) {
            QString reason;
            const platform::ImagePtr picture =
                pictureOf(member, name, pictureName(name), drawingSizeOf(*graphic), &reason);
            if (!picture && !reducedCopy)
                notRead->append(reason);
            read = pictures.insert(name, picture);
        }
        return *read;
    };
    bool nonStandard = false;
    // A picture missing from the package is told by the graphic that shows it, each once.
    QSet<QString> missing;
    const auto tellMissing = [&](const QString& name, const QString& shownAs) {
        qWarning().noquote()
            << QStringLiteral("The picture \"%1\" is missing from the document").arg(name);
        if (!missing.contains(name)) {
            missing.insert(name);
            notRead->append(
                QStringLiteral("%1 is missing from the document.").arg(capitalized(shownAs)));
        }
    };
    for (qint64 p = 0; p < _documentGraphics.size(); ++p) {
        const Page& page = _documentGraphics.at(p);
        for (qint64 l = 0; l < page.size(); ++l) {
            for (const LBGraphicPtr& graphic : page.at(l)) {
                const QString fillPath = graphic->imageFilePathOfType(LBGraphic::FillImageType);
                const QString fill = platform::fileNameOfPath(fillPath);
                const QString fillFile = memberPath(fill);
                if (!fillFile.isNull()) {
                    const QString extension = QFileInfo(fill).suffix();
                    const bool kept = isPostScript(extension) || isPhotoshop(extension)
                                      || extension == QLatin1String("pdf");
                    platform::ImagePtr picture;
                    if (const FileWrapper* twin =
                            kept ? nullptr : memberNamed(downsampledPrefix + fill)) {
                        picture = readPicture(*twin, downsampledPrefix + fill, graphic, true);
                        if (picture)
                            graphic->setImageWasDownsampled(true);
                    }
                    if (!picture) {
                        if (const FileWrapper* member = memberNamed(fill)) {
                            picture = readPicture(*member, fill, graphic);
                            // Kept as read, for a save after the package is gone.
                            if (picture)
                                graphic->setImageFileData(picture->data(),
                                                          LBGraphic::FillImageType);
                            if (isPostScript(extension) || isPhotoshop(extension))
                                nonStandard = true;
                            if (picture && graphic->downsampleFillImageEnabled()
                                && !isPostScript(extension) && extension != QLatin1String("pdf")) {
                                const platform::ImagePtr smaller =
                                    downsampleImage(picture, drawingSizeOf(*graphic));
                                if (smaller && smaller != picture) {
                                    picture = smaller;
                                    graphic->setImageWasDownsampled(true);
                                }
                            }
                        } else {
                            tellMissing(fill, pictureShownAs(fill, graphicShownAs(p, l, *graphic)));
                        }
                    }
                    if (picture)
                        graphic->setImage(picture, LBGraphic::FillImageType);
                    graphic->updateImageFileName(fillFile, LBGraphic::FillImageType);
                } else if (!fillPath.isEmpty()) {
                    graphic->updateImageFileName(QString(), LBGraphic::FillImageType);
                }
                for (const qint64 type : {LBGraphic::ObjectMaskType, LBGraphic::ExternalMaskType}) {
                    const QString maskPath = graphic->imageFilePathOfType(type);
                    if (maskPath.isEmpty())
                        continue;
                    const QString mask = platform::fileNameOfPath(maskPath);
                    const QString maskFile = memberPath(mask);
                    if (const FileWrapper* member = memberNamed(mask)) {
                        if (const platform::ImagePtr picture =
                                readPicture(*member, mask, graphic)) {
                            graphic->setImage(picture, type);
                            graphic->setImageFileData(picture->data(), type);
                        }
                    } else if (!maskFile.isNull()) {
                        tellMissing(
                            mask,
                            QStringLiteral("the mask of %1").arg(graphicShownAs(p, l, *graphic)));
                    }
                    graphic->updateImageFileName(maskFile, type);
                }
                if (graphic->colorMaskType() != LBGraphic::NoColorMask)
                    graphic->createColorMask();
            }
        }
    }
    _downsampledImageDPI = LBProcessState::imageDisplayResolution();
    return nonStandard;
}

void LBDocument::tellPicturesNotRead(const QStringList& reasons)
{
    if (reasons.isEmpty())
        return;
    // Once the document's window is up (a document read for no window says nothing).
    performAfterDelay([this, reasons] {
        if (windowController())
            alertPicturesNotRead(*this, reasons);
    });
}

QStringList LBDocument::picturesMissingFromOutput() const
{
    QStringList told;
    QSet<QString> named;
    const auto tell = [&](const QString& path, const QString& shownAs) {
        const QString name = platform::fileNameOfPath(path);
        if (named.contains(name))
            return;
        named.insert(name);
        // As its mark in design says it: a file that is there could not be read.
        told << (platform::itemExists(path) ? QStringLiteral("%1 cannot be read.")
                                            : QStringLiteral("%1 is missing from the document."))
                    .arg(capitalized(shownAs));
    };
    for (qint64 p = 0; p < _documentGraphics.size(); ++p) {
        const Page& page = _documentGraphics.at(p);
        for (qint64 l = 0; l < page.size(); ++l) {
            if (!layerAtIndexIsVisible(l, p) || !layerAtIndexWillPrint(l, p))
                continue;
            for (const LBGraphicPtr& graphic : page.at(l)) {
                if (graphic->hidden())
                    continue;
                if (graphic->missesFillPicture()) {
                    const QString path = graphic->imageFilePathOfType(LBGraphic::FillImageType);
                    tell(path, pictureShownAs(path, graphicShownAs(p, l, *graphic)));
                }
                for (const qint64 type : {LBGraphic::ObjectMaskType, LBGraphic::ExternalMaskType}) {
                    const QString path = graphic->imageFilePathOfType(type);
                    if (!path.isEmpty() && !graphic->imageOfType(type))
                        tell(path,
                             QStringLiteral("the mask of %1").arg(graphicShownAs(p, l, *graphic)));
                }
            }
        }
    }
    for (qint64 f = 0; f < std::min<qint64>(numPages(), 2); ++f) {
        const Face& shown = face(f);
        if (shown.printBackgroundImage && !shown.backgroundImagePath.isEmpty()
            && !shown.backgroundImage && !_backgroundsAwaitingPictures[f])
            tell(shown.backgroundImagePath, backgroundShownAs(f));
    }
    return told;
}

QString LBDocument::backgroundShownAs(qint64 face) const
{
    return face == 0 ? QStringLiteral("the background picture")
                     : QStringLiteral("the background picture of the second face");
}

void LBDocument::rememberMembersNotRead(const FileWrapper& package)
{
    static const QSet<QString> ownFiles = {
        QStringLiteral("Contents.quarnd"), QStringLiteral("Preview.jpg"),
        QStringLiteral("Preview120.jpg"), QStringLiteral("QuickLook"), QStringLiteral("Spotlight")};
    QSet<QString> named;
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer) {
                for (const qint64 type : {LBGraphic::FillImageType, LBGraphic::ObjectMaskType,
                                          LBGraphic::ExternalMaskType}) {
                    const QString name =
                        platform::fileNameOfPath(graphic->imageFilePathOfType(type));
                    named << name << downsampledPrefix + name;
                }
            }
        }
    }
    for (qint64 f = 0; f < 2; ++f)
        named << platform::fileNameOfPath(face(f).backgroundImagePath);
    _membersNotRead.clear();
    for (auto member = package.fileWrappers().cbegin(); member != package.fileWrappers().cend();
         ++member) {
        if (member->isRegularFile() && !ownFiles.contains(member.key())
            && !named.contains(member.key()))
            _membersNotRead.append(member.key());
    }
}

void LBDocument::loadBackgroundImageFromDocumentFileWrappers(const FileWrapper& package,
                                                             const QString& filePath, qint64 f,
                                                             QStringList* notRead)
{
    const QString name = _backgroundMembersToLoad[f == 0 ? 0 : 1];
    if (name.isEmpty())
        return;
    const QString path = QDir(filePath).filePath(name);
    const FileWrapper* member = package.fileWrapper(name);
    if (member && member->isRegularFile()) {
        setBackgroundImagePath(path, true, f);
        return;
    }
    // Missing, or something else stands there (a folder, a link leading out): the face
    // keeps naming it where nothing outside the package is read.
    const QString place = pictureFileInPackage(filePath, name);
    qWarning().noquote() << QStringLiteral("The background picture \"%1\" is %2")
                                .arg(name, place == path
                                               ? QStringLiteral("missing from the document")
                                               : QStringLiteral("no file of the document"));
    face(f).backgroundImagePath = place;
    notRead->append(
        QStringLiteral("%1 is missing from the document.").arg(capitalized(backgroundShownAs(f))));
}

QString LBDocument::pictureFileInPackage(const QString& package, const QString& name)
{
    if (!FileWrapper::isSinglePathComponent(name))
        return QString();
    const QString path = QDir(package).filePath(name);
    if (!platform::ItemInfo(path).existsOrIsLink())
        return path;
    // As the package's members are read: a link counts only when it leads to a regular
    // file inside the package.
    const QString target = platform::canonicalPath(path);
    const QString folder = platform::canonicalPath(package);
    if (!target.isEmpty() && !folder.isEmpty() && target.startsWith(folder + u'/')
        && platform::isRegularFile(target))
        return path;
    // The contents file is a regular file in every package read, so no path beneath it
    // reaches anything.
    return QDir(package).filePath(LBDocumentReading::ContentsName + u'/' + name);
}

void LBDocument::convertNonStandardImages()
{
    bool converted = false;
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer) {
                QString path = graphic->imageFilePathOfType(LBGraphic::FillImageType);
                const QString extension = QFileInfo(path).suffix();
                if (!isPostScript(extension) && !isPhotoshop(extension))
                    continue;
                // Converted once prepared.
                if (const platform::ImagePtr shown =
                        graphic->unmaskedImageOfType(LBGraphic::FillImageType);
                    shown && shown->isAwaitingPreparation())
                    continue;
                // Into a working file; the package keeps its member until a save no
                // longer names it, and a picture that cannot be converted keeps its file.
                QString error;
                const platform::ImagePtr kept = readKeepablePicture(path, &error);
                if (!kept) {
                    qWarning().noquote() << QStringLiteral("The picture \"%1\" cannot be "
                                                           "converted; it is kept as it is: %2")
                                                .arg(path, error);
                    continue;
                }
                kept->setDataRetained(true);
                graphic->updateImageFileName(path, LBGraphic::FillImageType);
                graphic->setImageFileData(kept->data(), LBGraphic::FillImageType);
                converted = true;
            }
        }
    }
    if (converted)
        _saveAfterReading = true;
}

void LBDocument::preparePictureLater(const QByteArray& data)
{
    // Graphics showing one picture share its bytes: it is prepared once.
    if (std::any_of(_picturesToPrepare.cbegin(), _picturesToPrepare.cend(),
                    [&data](const QByteArray& waiting) { return waiting.isSharedWith(data); }))
        return;
    _picturesToPrepare.append(data);
    if (_picturesToPrepare.size() > 1)
        return;
    // Started on the document's own thread once the reading or the command is over.
    performAfterDelay([this] {
        if (!_picturePreparation) {
            _picturePreparation = std::make_unique<platform::PicturePreparation>();
            _picturePreparation->setFinished([this] { picturesPrepared(); });
        }
        for (const QByteArray& data : std::exchange(_picturesToPrepare, {}))
            _picturePreparation->prepare(data);
    });
}

void LBDocument::preparePicturesOfGraphic(LBGraphic& graphic)
{
    bool awaiting = false;
    for (const qint64 type :
         {LBGraphic::FillImageType, LBGraphic::ObjectMaskType, LBGraphic::ExternalMaskType}) {
        const platform::ImagePtr picture = graphic.unmaskedImageOfType(type);
        if (picture && picture->isAwaitingPreparation()) {
            preparePictureLater(picture->data());
            awaiting = true;
        }
    }
    // (One not held shared is read again only while it is in the document.)
    if (awaiting)
        _graphicsAwaitingPictures.append(graphic.weak_from_this());
}

void LBDocument::preparePicturesAwaitingPreparation()
{
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer)
                preparePicturesOfGraphic(*graphic);
        }
    }
}

void LBDocument::picturesPrepared()
{
    platform::UndoManager* undo = undoManager();
    undo->disableUndoRegistration();
    // Every graphic given such a picture, and those of the document (copies made meanwhile).
    QList<LBGraphicPtr> graphics;
    for (const std::weak_ptr<LBGraphic>& waiting : std::exchange(_graphicsAwaitingPictures, {}))
        if (const LBGraphicPtr graphic = waiting.lock())
            graphics.append(graphic);
    for (const Page& page : std::as_const(_documentGraphics))
        for (const Layer& layer : page)
            graphics.append(layer);
    bool postScript = false;
    for (const LBGraphicPtr& graphic : std::as_const(graphics)) {
        for (const qint64 type :
             {LBGraphic::FillImageType, LBGraphic::ObjectMaskType, LBGraphic::ExternalMaskType}) {
            const platform::ImagePtr waiting = graphic->unmaskedImageOfType(type);
            if (!waiting || !waiting->isAwaitingPreparation())
                continue;
            const platform::ImagePtr picture = platform::Image::fromData(waiting->data());
            if (!picture)
                continue;
            graphic->setImage(picture, type);
            postScript =
                postScript
                || picture->representationKind() == platform::Image::RepresentationKind::EPS;
        }
    }
    for (qint64 f = 0; f < 2; ++f) {
        // (A copy: the face's path is cleared before the path given is read.)
        if (std::exchange(_backgroundsAwaitingPictures[f], false))
            setBackgroundImagePath(QString(face(f).backgroundImagePath), true, f);
    }
    undo->enableUndoRegistration();
    if (postScript)
        convertNonStandardImages();
    // As after reading: the converted pictures reach the package, unless the user has
    // changed the document meanwhile (the next save then takes them).
    if (std::exchange(_saveAfterReading, false)) {
        const bool untouched = !isDocumentEdited();
        markEdited();
        if (untouched && !fileName().isNull())
            saveDocument();
    }
    postRedrawGraphicViews();
}

void LBDocument::clearLazyImagePaths()
{
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer) {
                if (auto* image = dynamic_cast<LBImage*>(graphic.get());
                    image && !image->lazyImagePath().isNull())
                    image->setLazyImagePath(QString());
            }
        }
    }
}

QString LBDocument::extractEmbeddedBackgroundImageWithData(const QByteArray& data)
{
    // Into the program's own working folder, which only this user can read and a quit
    // empties; the shared temporary folder would show the picture to every user and keep it.
    const QString path = newTemporaryFilePath(QString());
    QString error;
    if (!writeWorkingFile(path, data, &error)) {
        qWarning().noquote() << "The document's embedded background picture cannot be written:"
                             << error;
        return QString();
    }
    rememberTemporaryFileName(path);
    _saveAfterReading = true;
    return path;
}
