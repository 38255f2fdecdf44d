// Picture files of a graphic: finding and loading them again when a document is reopened
// or moved, keeping their paths current, copying them with a graphic, bringing the fill
// image to the design's resolution, and the fill image kept from before an external mask.

#include "graphics/LBGraphic.h"

#include "graphics/GraphicDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/PicturePreparation.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool isFile(const QString& path)
{
    return !path.isEmpty() && platform::isRegularFile(path);
}

// The path of `name` inside `folder`; null when there is no such folder.
QString inFolder(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

} // namespace

QString LBGraphic::standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString expanded = path;
    if (expanded == QLatin1String("~"))
        expanded = platform::userFolder(platform::UserFolder::Home);
    else if (expanded.startsWith(QLatin1String("~/")))
        expanded = platform::userFolder(platform::UserFolder::Home) + expanded.mid(1);
    return QDir::cleanPath(expanded);
}

// --- Loading picture files ---

bool LBGraphic::setImageFile(const QString& path, qint64 imageType, PictureReading pictures)
{
    QString* field = imageFilePathSlot(imageType);
    if (!field)
        return false;
    if (path.isNull()) {
        // Only the path is forgotten; the picture stays.
        registerPathUndo(imageType);
        field->clear();
        platform::Image::letGoOfData(_imageFileData[imageType]);
        return true;
    }

    const QString p = standardizedPath(path);
    const QString name = platform::fileNameOfPath(p);
    const QString twinName = QStringLiteral("D") + name;
    const QString temporaryFolder = _document ? _document->temporaryFilePath() : QString();
    const QString packageFolder = _document ? _document->fileName() : QString();
    const QString twin = QDir(QFileInfo(p).path()).filePath(twinName);
    const QStringList originals = {p, inFolder(temporaryFolder, name),
                                   inFolder(packageFolder, name)};
    const QStringList twins = {twin, inFolder(temporaryFolder, twinName),
                               inFolder(packageFolder, twinName)};

    QString found;
    for (const QString& candidate : originals) {
        if (isFile(candidate)) {
            found = candidate;
            break;
        }
    }
    if (found.isEmpty()) {
        for (const QString& candidate : twins) {
            if (isFile(candidate)) {
                found = candidate;
                qInfo().noquote() << "Couldn't find original image, using downsampled image.";
                break;
            }
        }
    }
    if (found.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Image file \"%1\" was not found").arg(p);
        return false;
    }

    QString error;
    ImagePtr image;
    if (QByteArray unprepared; pictures == PictureReading::LeftToTheDocument
                               && platform::fileNeedsPreparation(found, &unprepared))
        image = platform::Image::awaitingPreparation(unprepared, fillImageDrawingSize());
    else
        image = platform::Image::fromFile(
            found, &error, imageType == FillImageType ? fillImagePixelsNeeded() : QSize());
    if (!image) {
        qWarning().noquote()
            << QStringLiteral("Image file \"%1\" cannot be read: %2").arg(found, error);
        return false;
    }
    takeImageFile(found, image, imageType);
    return true;
}

void LBGraphic::registerPathUndo(qint64 imageType)
{
    // Undone, the path and the bytes read from it come back as they were (the picture comes
    // back by its own step), whether or not a file is there now: a graphic whose file was
    // missing goes on naming it.
    registerUndo([oldPath = *imageFilePathSlot(imageType), oldData = _imageFileData[imageType],
                  imageType](LBGraphic& g) {
        g.setImageFilePath(oldPath, imageType);
        g.setImageFileData(oldData, imageType);
    });
}

void LBGraphic::takeImageFile(const QString& found, const ImagePtr& image, qint64 imageType)
{
    QString* field = imageFilePathSlot(imageType);
    if (!field || !image)
        return;
    // Recorded once the change is certain, before the picture's own step, so undoing
    // puts the picture back first and then the path.
    registerPathUndo(imageType);
    setImage(image, imageType);
    *field = found;
    // Kept whole, as read: the file may be gone when the document is saved.
    _imageFileData[imageType] = image->data();
    if (imageType == FillImageType) {
        if (image->isReducedFromData())
            _imageWasDownsampled = true;
        downsampleFillImage(false);
    }

    // A picture left awaiting its preparation is prepared by the document it is in; one
    // not in a document yet is when it is placed in one.
    if (image->isAwaitingPreparation() && _document)
        _document->preparePicturesOfGraphic(*this);
    // The new file must reach the document's autosaved copy, once the current event is
    // done; a document closed meanwhile is not asked.
    if (_document) {
        GraphicDocument* document = _document;
        QTimer::singleShot(0, document->documentObject(),
                           [document] { document->forceSaveTemporaryFile(); });
    }
}

void LBGraphic::setImageFilePath(const QString& path, bool copyImageFile, bool locateMask,
                                 qint64 imageType, PictureReading pictures)
{
    const QString p = standardizedPath(path);
    if (!copyImageFile) {
        setImageFilePath(p, imageType);
        return;
    }
    setImageFile(p, imageType, pictures);
    if (locateMask)
        locateMaskForFile(p);
}

void LBGraphic::updateImageFileName(const QString& path, qint64 imageType)
{
    switch (imageType) {
    case FillImageType: _imageFilePath = path; break;
    case ObjectMaskType: _objectMaskFilePath = path; break;
    case ExternalMaskType: _externalMaskFilePath = path; break;
    default: break;
    }
}

QByteArray LBGraphic::imageFileData(qint64 type) const
{
    return type >= FillImageType && type <= ExternalMaskType ? _imageFileData[type] : QByteArray();
}

void LBGraphic::setImageFileData(const QByteArray& data, qint64 type)
{
    if (type >= FillImageType && type <= ExternalMaskType) {
        QByteArray before = std::exchange(_imageFileData[type], data);
        platform::Image::letGoOfData(before);
    }
}

LBGraphic::ImagePtr LBGraphic::unmaskedImageOfType(qint64 type) const
{
    // A mask is a picture of its own; the fill picture under an external mask is kept
    // from before it, but an object mask is applied to the fill picture itself.
    if (type != FillImageType)
        return imageOfType(type);
    if (_objectMask)
        return nullptr;
    return _origImage ? _origImage : _image;
}

void LBGraphic::createFullImagePaths()
{
    if (!_document)
        return;
    const QString packageFolder = _document->fileName();
    const bool hasTemporaryFolder = _document->temporaryFileExists();
    const QString temporaryFolder = _document->temporaryFilePath();
    for (QString* field : {&_imageFilePath, &_objectMaskFilePath, &_externalMaskFilePath}) {
        if (field->isEmpty())
            continue;
        const QString name = platform::fileNameOfPath(*field);
        const QString inPackage = inFolder(packageFolder, name);
        const QString inTemporary = inFolder(temporaryFolder, name);
        if (isFile(inPackage))
            *field = inPackage;
        // Only where the file really lies: a path to nothing would lose the picture the
        // next time the document is opened.
        else if (hasTemporaryFolder && isFile(inTemporary))
            *field = inTemporary;
    }
}

void LBGraphic::copyImageFilePathsFromGraphic(const LBGraphic& other, PictureReading pictures)
{
    // The copy must show what the other graphic shows, masked once. A fill picture read
    // from its file is the picture from before any mask: the masks this graphic already
    // holds (those not read from files below, which mask it as they load) are applied to
    // it once, the object mask first, as when they were set. A fill picture that came
    // with the copy is masked already: reading a mask file must not mask it again.
    const ImagePtr fillBefore = _image;
    const ImagePtr originalBefore = _origImage;
    const bool objectMaskFromFile = !other.imageFilePathOfType(ObjectMaskType).isEmpty();
    const bool externalMaskFromFile = !other.imageFilePathOfType(ExternalMaskType).isEmpty();
    bool fillFromFile = false;
    for (qint64 type : {FillImageType, ObjectMaskType, ExternalMaskType}) {
        const QString path = other.imageFilePathOfType(type);
        // Held masks stay out of the way while the fill picture loads and is downsampled.
        ImagePtr heldObjectMask;
        ImagePtr heldExternalMask;
        if (type == FillImageType && !path.isEmpty()) {
            if (!objectMaskFromFile)
                heldObjectMask = std::exchange(_objectMask, nullptr);
            if (!externalMaskFromFile)
                heldExternalMask = std::exchange(_externalMask, nullptr);
        }
        if (!path.isEmpty()) {
            setImageFilePath(path, true, false, type, pictures);
            // A file that cannot be loaded stays referenced, as it is by the graphic copied,
            // so the copy still names the missing file when it is saved.
            if (imageFilePathOfType(type).isEmpty())
                setImageFilePath(standardizedPath(path), type);
        }
        if (type == FillImageType) {
            downsampleFillImage(false);
            fillFromFile = !path.isEmpty() && _image && _image != fillBefore;
            if (!path.isEmpty()) {
                if (fillFromFile)
                    _origImage.reset();
                if (heldObjectMask) {
                    _objectMask = heldObjectMask;
                    if (fillFromFile)
                        applyMask(_objectMask, true);
                }
                if (heldExternalMask) {
                    _externalMask = heldExternalMask;
                    if (fillFromFile) {
                        saveOriginalImage();
                        applyMask(_externalMask, false);
                    }
                }
            }
        }
    }
    if (!fillFromFile && fillBefore && _image != fillBefore) {
        replaceFillImage(fillBefore);
        _origImage = originalBefore;
        clearCachedImage();
    }
}

// --- Downsampling ---

void LBGraphic::replaceFillImage(const ImagePtr& image)
{
    if (_cachedImage == _image)
        _cachedImage = image;
    _image = image;
    if (_image)
        _image->setDataRetained(true);
}

QSizeF LBGraphic::fillImageDrawingSize() const
{
    return isImageCrop() ? _origCropImageBounds.size() : bounds().size();
}

QSize LBGraphic::fillImagePixelsNeeded() const
{
    if (!_downsampleFillImage)
        return {};
    return pixelsToDraw(fillImageDrawingSize(), LBProcessState::imageDisplayResolution());
}

QSize LBGraphic::pixelsToDraw(const QSizeF& drawingSize, qint64 dpi)
{
    if (!(drawingSize.width() > 1.0 && drawingSize.height() > 1.0) || dpi <= 0)
        return {};
    // Within what a picture can have on a side.
    const auto pixels = [dpi](double points) {
        return int(std::min(std::ceil(points * double(dpi) / 72.0), 1e9));
    };
    return {pixels(drawingSize.width()), pixels(drawingSize.height())};
}

void LBGraphic::downsampleFillImage(bool force)
{
    downsampleFillImage(force, false);
}

void LBGraphic::readFillImageAgain()
{
    downsampleFillImage(true, true);
}

qint64 LBGraphic::fillImageBytesNeeded() const
{
    const QSize needed = fillImagePixelsNeeded();
    return qint64(needed.width()) * qint64(needed.height()) * 4;
}

void LBGraphic::downsampleFillImage(bool force, bool fromKeptData)
{
    if (!_downsampleFillImage || _imageFilePath.isEmpty())
        return;
    const QSizeF drawingSize = fillImageDrawingSize();
    if (!(drawingSize.width() > 1.0 && drawingSize.height() > 1.0))
        return;

    // Under an external mask, the picture from before the mask is the one brought to the
    // design's resolution; when it changes, it is masked again.
    const ImagePtr masked = _origImage ? _image : nullptr;
    if (masked)
        _image = _origImage;

    bool changed = false;
    if (force || _downSampledImageBoundsWereChanged) {
        // Start again from the original file, read at the pixels needed: a photo far larger
        // than its place on the page is never held whole, not even for printing.
        const QSize needed = fillImagePixelsNeeded();
        // The bytes kept of the file are its own, shared rather than read again.
        const QByteArray& kept = _imageFileData[FillImageType];
        ImagePtr original = fromKeptData && !kept.isEmpty()
                                ? platform::Image::fromData(kept, nullptr, needed)
                                : nullptr;
        if (!original)
            original = platform::Image::fromFile(_imageFilePath, nullptr, needed);
        if (!original && _document) {
            const QString temporaryFolder = _document->temporaryFilePath();
            if (!temporaryFolder.isEmpty())
                original = platform::Image::fromFile(
                    inFolder(temporaryFolder, platform::fileNameOfPath(_imageFilePath)), nullptr,
                    needed);
        }
        if (original) {
            replaceFillImage(original);
            if (original->isReducedFromData())
                _imageWasDownsampled = true;
            changed = true;
        }
        _downSampledImageWasResampled = true;
        _downSampledImageBoundsWereChanged = false;
    }

    const ImagePtr downsampled =
        _document && _image ? _document->downsampleImage(_image, drawingSize) : _image;
    clearCachedImage();
    if (downsampled && downsampled != _image) {
        replaceFillImage(downsampled);
        _imageWasDownsampled = true;
        changed = true;
    }

    if (changed && _objectMask)
        applyMask(_objectMask, true);

    if (masked && !changed) {
        _image = masked;
    } else if (masked) {
        _origImage.reset();
        if (_externalMask) {
            saveOriginalImage();
            applyMask(_externalMask, false);
        }
    }
}

LBGraphic::FillPictureState LBGraphic::fillPictureState() const
{
    return {_image, _origImage, _imageWasDownsampled, _downSampledImageWasResampled,
            _downSampledImageBoundsWereChanged};
}

void LBGraphic::restoreFillPictureState(const FillPictureState& state)
{
    // Pictures are never changed in place: the ones kept are as they were.
    _image = state.image;
    _origImage = state.originalImage;
    _imageWasDownsampled = state.wasDownsampled;
    _downSampledImageWasResampled = state.wasResampled;
    _downSampledImageBoundsWereChanged = state.boundsWereChanged;
    clearCachedImage();
    _clearCachedImageWhenDonePrinting = false;
}

double LBGraphic::dpiOfImage(const ImagePtr& image, const QSizeF& drawingSize)
{
    if (!image || image->pixelsWide() == 0 || image->pixelsHigh() == 0)
        return 72.0;
    if (!(drawingSize.width() > 0.0 && drawingSize.height() > 0.0))
        return 72.0;
    return std::min(image->pixelsWide() / drawingSize.width(),
                    image->pixelsHigh() / drawingSize.height())
           * 72.0;
}

// --- The fill image under an external mask ---

// Pictures are never changed in place (masking makes a new picture), so the original is
// kept by sharing it.
void LBGraphic::saveOriginalImage()
{
    if (!_origImage)
        _origImage = _image;
}

void LBGraphic::restoreOriginalImage()
{
    if (!_origImage)
        return;
    _image = _origImage;
    _origImage.reset();
    clearCachedImage();
}
