// The document's picture files: downsampling pictures to the display resolution, the
// faces' background pictures, the working files the document keeps, and the record of
// the picture files it copied.

#include "document/LBDocument.h"

#include "document/DocumentWindowController.h"
#include "graphics/LBProcessState.h"
#include "platform/core/FileAccess.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Replacement.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

// Names are the seconds since the start of 2001 UTC, written with six decimals, plus the
// extension: 12.5 seconds gives "12.500000.png".
QString LBDocument::timeStampedName(const QString& extension,
                                    const std::function<bool(const QString&)>& taken)
{
    const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The clock counts whole milliseconds, so names made within one millisecond start equal and
    // are told apart by the loop.
    double seconds = referenceDate.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
    for (;;) {
        QString name = QString::asprintf("%f", seconds);
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        if (!taken(name))
            return name;
        seconds += 0.000001;
    }
}

QString LBDocument::newTemporaryFilePath(const QString& extension)
{
    const QString folder = LBProcessState::workingFilesFolderPath();
    // The working-files folder is created before any name in it is tried.
    platform::makeFolders(folder);
    // Two files made within the clock's resolution would get one name: the next free
    // microsecond is taken, and the file is made at once so the name stays taken.
    return folder + timeStampedName(extension, [&folder](const QString& name) {
               // Opening with NewOnly fails if anything has the name; when it succeeds the empty
               // file now holds the name, which is free.
               if (platform::openFile(folder + name, QIODevice::WriteOnly | QIODevice::NewOnly))
                   return false;
               // A folder that cannot be written: the writer will say so.
               return platform::ItemInfo(folder + name).existsOrIsLink();
           });
}

// Fills a working file, accepting a path that holds nothing or an empty file; on failure the
// reason goes to error if one is given.
bool LBDocument::writeWorkingFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // The file newTemporaryFilePath() made to keep the name is taken over.
    platform::NewFileDevice file(path, platform::NewFileDevice::AtPath::NothingOrEmptyFile);
    if (file.create()) {
        file.write(bytes); // a failure is kept for finish()
        if (file.finish())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

// The names of working files the document made and keeps; temporaryFileIsInUse() looks them up.
void LBDocument::rememberTemporaryFileName(const QString& name)
{
    _temporaryFileNames.append(name);
}

bool LBDocument::temporaryFileIsInUse(const QString& name) const
{
    return _temporaryFileNames.contains(name);
}

// Two lists kept in step: the same index pairs a picture's original path with the path of its
// copy.
void LBDocument::rememberImageFile(const QString& originalPath, const QString& newPath)
{
    _originalImageFilePaths.append(originalPath);
    _newImageFilePaths.append(newPath);
}

// ==== Downsampling =======================================================================

std::shared_ptr<platform::Image>
LBDocument::downsampledCopy(const std::shared_ptr<platform::Image>& image,
                            const QSizeF& drawingSize) const
{
    // A null result tells callers to keep the picture as it is, as when full-resolution pictures
    // are wanted.
    if (!image || LBProcessState::useFullResolutionImages())
        return nullptr;
    const QImage bitmap = image->bitmapImageRep();
    // A drawing size with a side of zero, negative or NaN gives no copy.
    if (bitmap.isNull() || !(drawingSize.width() > 0.0 && drawingSize.height() > 0.0))
        return nullptr;

    // Pixels per point along the tighter side, times 72, is the picture's resolution when drawn:
    // 3000 by 2000 pixels drawn at 300 by 200 points gives 10, so 720.
    const double ratio =
        std::min(bitmap.width() / drawingSize.width(), bitmap.height() / drawingSize.height());
    const auto resolution = static_cast<qint64>(ratio * 72.0);
    const qint64 displayResolution = LBProcessState::imageDisplayResolution();
    // Downsampled only above 110% of the display resolution: with a display resolution of 144, 720
    // gives 5 and is downsampled, while 150 gives about 1.04 and is kept.
    if (displayResolution <= 0 || double(resolution) / double(displayResolution) <= 1.1)
        return nullptr;

    // Drawn at one pixel a point into the target's whole pixels.
    const QSizeF pixels = platform::Image::roundRectToIntegerBoundaries(
                              QRectF(QPointF(), drawingSize * (double(displayResolution) / 72.0)))
                              .size();
    // A scaler that fails or gives an empty bitmap leaves the picture as it is.
    const platform::ImagePtr smaller = image->imageScaledToSize(pixels);
    if (!smaller || smaller->bitmap().isNull())
        return nullptr;
    // The copy's size in points: its pixels on the screens' backing scale, whole points.
    const double scale = std::max(1.0, LBProcessState::displayScaleFactor());
    // 600 by 400 pixels on a backing scale of 2 give 300 by 200 points; a scale below 1 counts as
    // 1.
    const QSizeF points(std::round(pixels.width() / scale), std::round(pixels.height() / scale));
    return platform::Image::fromBitmap(smaller->bitmap(), points);
}

std::shared_ptr<platform::Image>
LBDocument::downsampleImage(const std::shared_ptr<platform::Image>& image,
                            const QSizeF& drawingSize)
{
    // The copy is written as an LZW TIFF working file and read back, so the picture returned
    // stands on a file of the document; any failure returns the picture passed in.
    const platform::ImagePtr smaller = downsampledCopy(image, drawingSize);
    if (!smaller)
        return image;
    const QByteArray tiff = smaller->TIFFRepresentationUsingLZW();
    const QString path = newTemporaryFilePath(QStringLiteral("tif"));
    QString error;
    if (tiff.isEmpty() || !writeWorkingFile(path, tiff, &error)) {
        qWarning().noquote() << QStringLiteral("The downsampled picture cannot be written to "
                                               "\"%1\": %2")
                                    .arg(path, error);
        return image;
    }
    const platform::ImagePtr written = platform::Image::fromFile(path, &error);
    if (!written)
        return image;
    written->setDataRetained(true);
    // Recorded only once the file was read back, so an unreadable file is not kept as the
    // document's.
    rememberTemporaryFileName(path);
    return written;
}

// A null notification is a direct call: it is never deferred and does not mark the document
// edited.
void LBDocument::imageQualityChanged(const platform::Notification* notification)
{
    // The job's pictures stay at print resolution to its end (printingComplete()).
    if (notification && _preparedForPrinting) {
        _imageQualityChangedWhilePrepared = true;
        return;
    }
    // Every graphic of every page and layer redoes its fill picture at the new quality.
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer)
                graphic->downsampleFillImage(true);
        }
    }
    if (DocumentWindowController* controller = windowController())
        controller->refreshWindow();
    if (notification)
        markEdited();
}

// ==== Background pictures ================================================================

platform::ImagePtr LBDocument::readKeepablePicture(QString& path, QString* error)
{
    // path is in and out: for an EPS or PSD file it ends naming the converted working file.
    platform::ImagePtr picture = platform::Image::fromFile(path, error);
    if (!picture)
        return nullptr;
    // A picture that read but reports a load error counts as unreadable, its error passed on.
    if (!picture->loadError().isEmpty()) {
        *error = picture->loadError();
        return nullptr;
    }
    const QString extension = QFileInfo(path).suffix();
    // The suffix is matched in all-lower or all-upper case only; "Eps" is kept as it is.
    const bool postScript = extension == QLatin1String("eps") || extension == QLatin1String("EPS");
    const bool photoshop = extension == QLatin1String("psd") || extension == QLatin1String("PSD");
    if (!postScript && !photoshop)
        return picture;

    // Kept as PDF or PNG in a working file, which the path then names.
    const QByteArray converted = postScript ? picture->pdfData() : picture->pngData();
    if (converted.isEmpty()) {
        *error = QStringLiteral("it cannot be converted to %1").arg(postScript ? "PDF" : "PNG");
        return nullptr;
    }
    const QString workingFile =
        newTemporaryFilePath(postScript ? QStringLiteral("pdf") : QStringLiteral("png"));
    if (!writeWorkingFile(workingFile, converted, error))
        return nullptr;
    rememberTemporaryFileName(workingFile);
    path = workingFile;
    // The picture returned is made from the converted bytes, matching the file the path now names.
    return platform::Image::fromData(converted, error);
}

// With updateImage false only the path the face records changes, leaving its loaded picture and
// awaiting flag alone.
void LBDocument::setBackgroundImagePath(const QString& path, bool updateImage, qint64 forPage)
{
    Face& f = face(forPage);
    // The undo step puts back the old path with the same updateImage, through this method.
    registerUndo([this, old = f.backgroundImagePath, updateImage, forPage] {
        setBackgroundImagePath(old, updateImage, forPage);
    });
    f.backgroundImagePath = QString();
    if (updateImage) {
        f.backgroundImage.reset();
        // Face 0 has slot 0 and every other face shares slot 1.
        _backgroundsAwaitingPictures[forPage == 0 ? 0 : 1] = false;
    }

    if (!path.isEmpty()) {
        QString file = path;
        // A file that moved may be a member of the saved package (never what a link there
        // leads to outside it).
        if (!platform::itemExists(file) && !fileName().isNull()) {
            // Looked up by the file's name alone inside the saved document's package.
            if (const QString member = pictureFileInPackage(fileName(), QFileInfo(file).fileName());
                !member.isNull())
                file = member;
        }

        QString error;
        // A PDF or EPS picture not prepared yet is read once it is; the face names it
        // meanwhile.
        const std::optional<QByteArray> data =
            platform::readOutsideFile(file, platform::FileBound::Picture);
        // A picture whose data needs preparation is not read now; it is awaited instead.
        const bool awaiting = data && platform::Image::needsPreparation(*data);
        // Preparation starts only when the picture is to be loaded; a path-only call just records
        // the name.
        if (awaiting && updateImage) {
            _backgroundsAwaitingPictures[forPage == 0 ? 0 : 1] = true;
            preparePictureLater(*data);
        }
        const platform::ImagePtr picture = awaiting ? nullptr : readKeepablePicture(file, &error);
        // The face names the file even when it is awaited or cannot be read.
        f.backgroundImagePath = file;
        if (!picture && !awaiting) {
            qWarning().noquote() << QStringLiteral("The background picture \"%1\" cannot be "
                                                   "shown: %2")
                                        .arg(file, error);
        } else if (picture) {
            picture->setDataRetained(true);
            // Drawn large enough to cover the page.
            const QSizeF size = picture->size();
            const QSizeF page = documentSize();
            // The larger of the two page-to-picture ratios: a 100 by 50 picture on a 200 by 200
            // page gives max(2, 4) = 4, drawn 400 by 200.
            const double cover =
                size.width() > 0.0 && size.height() > 0.0
                    ? std::max(page.width() / size.width(), page.height() / size.height())
                    : 1.0;
            // A background is printed as it is shown: downsampled no further than the
            // print resolution.
            const qint64 displayResolution = LBProcessState::imageDisplayResolution();
            const qint64 printQuality =
                platform::UserDefaults::standardUserDefaults().integerForKey(
                    QStringLiteral("Print Quality"));
            // Raised for this one call so the background keeps at least the "Print Quality"
            // resolution, then put back at once.
            LBProcessState::setImageDisplayResolution(std::max(displayResolution, printQuality));
            const platform::ImagePtr shown = downsampleImage(picture, size * cover);
            LBProcessState::setImageDisplayResolution(displayResolution);

            platform::ImagePtr kept = picture;
            if (shown != picture) {
                const QString suffix = QFileInfo(file).suffix();
                const bool jpeg = QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                              QStringLiteral("JPG"), QStringLiteral("JPEG")}
                                      .contains(suffix);
                // A JPEG stays JPEG, at quality 0.7; every other picture is kept as PNG.
                const QByteArray bytes = jpeg ? shown->jpegData(0.7) : shown->pngData();
                const QString smaller =
                    newTemporaryFilePath(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
                const platform::ImagePtr written = writeWorkingFile(smaller, bytes, &error)
                                                       ? platform::Image::fromData(bytes)
                                                       : nullptr;
                // On success the face names and holds the smaller copy; otherwise the full picture
                // and its file stay.
                if (written) {
                    written->setDataRetained(true);
                    rememberTemporaryFileName(smaller);
                    f.backgroundImagePath = smaller;
                    kept = written;
                } else {
                    qWarning().noquote() << QStringLiteral("The downsampled background picture "
                                                           "cannot be written to \"%1\": %2")
                                                .arg(smaller, error);
                }
            }
            if (updateImage)
                f.backgroundImage = kept;
        }
    }

    // Views redraw only when the loaded picture may have changed; the layers view is refreshed on
    // every call.
    if (updateImage)
        postRedrawGraphicViews();
    platform::NotificationCenter::defaultCenter().post(LBUpdateLayersView);
}
