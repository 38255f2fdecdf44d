// New image graphics from picture files and from picture data on a pasteboard. Pasteboard
// data is first written to a working file; PostScript becomes a PDF working file. The
// image gets its natural size (shrunk to the page when far larger) or a given size, lands
// centred on a point or on the page (in the first label of a sheet whose labels lie on the
// page, fitted to that label), and is inserted front-most through the document.
//
// PICT pictures have no decoder here: files and data of that kind insert nothing, and the
// user is told so.

#include "canvas/LBGraphicView.h"

#include "graphics/LBProcessState.h"

#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Strings.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/PicturePreparation.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Pasteboard.h"
#include "shapes/LBImage.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>

#include <optional>
#include <utility>

namespace {

const QPointF kNoPoint(-1.0, -1.0);

// The extension a working file of picture data of the pasteboard type gets.
QString extensionForPasteboardType(const QString& type)
{
    if (type == platform::PDFPboardType)
        return QStringLiteral("pdf");
    if (type == platform::PostScriptPboardType)
        return QStringLiteral("eps");
    if (type == platform::TIFFPboardType)
        return QStringLiteral("tif");
    if (type == platform::PNGPboardType)
        return QStringLiteral("png");
    // Other picture types are named by their MIME type.
    return QMimeDatabase()
        .mimeTypeForName(platform::mimeTypeForPasteboardType(type))
        .preferredSuffix();
}

// A PICT picture: a file ending in "pict" or "pct", or data whose picture starts after the
// format's 512-byte file header with its version opcode (version 1 or 2).
bool isPictPicture(const QString& path, const QByteArray& data)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("pict") || extension == QLatin1String("pct"))
        return true;
    constexpr qsizetype opcodeAt = 512 + 10;
    return data.size() > opcodeAt + 4
           && (data.mid(opcodeAt, 2) == QByteArray("\x11\x01", 2)
               || data.mid(opcodeAt, 4) == QByteArray("\x00\x11\x02\xff", 4));
}

QString dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

QString pictRefusal()
{
    return dialogString(QStringLiteral("Veltrin cannot read PICT pictures: this system has no "
                                       "PICT decoder. Save the picture as PNG, TIFF or PDF "
                                       "and place that file."));
}

} // namespace

const QStringList& LBGraphicView::imageFileTypes()
{
    static const QStringList types{QStringLiteral("png"),  QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"), QStringLiteral("tif"),
                                   QStringLiteral("tiff"), QStringLiteral("gif"),
                                   QStringLiteral("bmp"),  QStringLiteral("psd"),
                                   QStringLiteral("pdf"),  QStringLiteral("eps")};
    return types;
}

bool LBGraphicView::makeNewImageFromPasteboard(platform::Pasteboard& pasteboard,
                                               const QPointF& atPoint, QString* refusal)
{
    Q_UNUSED(atPoint); // pictures from a pasteboard always land in the middle of the page
    QString ignored;
    QString& why = refusal ? *refusal : ignored;
    why.clear();
    LBDocument* doc = document();
    if (!doc)
        return false;
    QString type =
        pasteboard.availableTypeFromArray({platform::PDFPboardType, platform::PostScriptPboardType,
                                           platform::TIFFPboardType, platform::PNGPboardType});
    if (type.isNull())
        type = pasteboard.availableImageType();
    if (type.isNull())
        return false;
    if (type == platform::PICTPboardType) {
        qWarning("A PICT picture on the pasteboard cannot be read: there is no PICT decoder.");
        why = pictRefusal();
        return false;
    }
    const QString path = LBDocument::newTemporaryFilePath(extensionForPasteboardType(type));
    QString error;
    if (!LBDocument::writeWorkingFile(path, pasteboard.dataForType(type), &error)) {
        qWarning("The picture on the pasteboard could not be written to \"%s\": %s",
                 qPrintable(path), qPrintable(error));
        why = error;
        return false;
    }
    if (!makeNewImageFromContentsOfFile(path, kNoPoint, QSizeF(0.0, 0.0))) {
        why = pictureFileRefusal(path);
        doc->rememberTemporaryFileName(path);
        return false;
    }
    setUndoActionName(QStringLiteral("Paste"));
    return true;
}

bool LBGraphicView::needsPreparation(const QString& path, QByteArray* data)
{
    return platform::fileNeedsPreparation(path, data);
}

void LBGraphicView::placeWhenPrepared(const PictureToPlace& picture, const QByteArray& data)
{
    const auto string = [](const QString& key) {
        return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
    };
    _picturesToPlace.append(picture);
    if (!_picturePreparation) {
        _picturePreparation = std::make_unique<platform::PicturePreparation>();
        _picturePreparation->setFinished([this] { placePreparedPictures(); });
        // The user waits for the pictures to come: the document's operation, with Cancel,
        // which places none of them.
        _picturePreparation->showAsOperationOf(document(), window(),
                                               string(QStringLiteral("Placing Pictures")),
                                               [this] { _picturesToPlace.clear(); });
    }
    _picturePreparation->setMessage(
        string(QStringLiteral("Preparing the picture \u201c%1\u201d\u2026"))
            .arg(QFileInfo(picture.path).fileName()));
    _picturePreparation->prepare(data);
}

void LBGraphicView::placePreparedPictures()
{
    const QList<PictureToPlace> pictures = std::exchange(_picturesToPlace, {});
    if (!document())
        return;
    QString refused;
    for (const PictureToPlace& picture : pictures) {
        if (!picture.place() && refused.isNull())
            refused = picture.path;
    }
    setFocus();
    // The first file that could not be placed, as a drop of several tells it.
    if (!refused.isNull())
        alertPictureFileRefused(refused, window());
}

void LBGraphicView::stopPlacingPictures()
{
    _picturesToPlace.clear();
    if (_picturePreparation)
        _picturePreparation->cancel();
}

void LBGraphicView::alertPictureFileRefused(const QString& path, QWidget* window)
{
    platform::Alert alert;
    alert.messageText = dialogString(QStringLiteral("The file \u201c%1\u201d cannot be imported."))
                            .arg(platform::shownFileName(path));
    alert.informativeText = pictureFileRefusal(path);
    alert.buttons = {dialogString(QStringLiteral("OK"))};
    alert.beginSheetModalForWindow(window);
}

void LBGraphicView::alertPictureDataRefused(const QString& message, const QString& refusal,
                                            QWidget* window)
{
    platform::Alert alert;
    alert.messageText = message;
    alert.informativeText = refusal;
    alert.buttons = {dialogString(QStringLiteral("OK"))};
    alert.beginSheetModalForWindow(window);
}

QString LBGraphicView::pictureFileRefusal(const QString& path)
{
    // A file too large to read, or holding a picture too large to read, is one; the user
    // learns its size rather than that it is none.
    QString refused;
    const std::optional<QByteArray> data =
        platform::readOutsideFile(path, platform::FileBound::Picture, &refused);
    if (!data)
        return refused;
    const std::optional<QSize> tooLarge = platform::Image::tooLargeToRead(*data);
    // A bitmap of a kind the program reads, damaged: its decoder says what is wrong with it
    // ("its rows are stored top-down and run-length encoded"). (PDF and PostScript are not
    // read again here: their readers may take their whole time again.)
    const QString kind = platform::Image::fileExtensionForData(*data);
    QString damage;
    if (!tooLarge && !kind.isEmpty() && kind != QLatin1String("pdf")
        && kind != QLatin1String("eps"))
        platform::Image::fromData(*data, &damage, platform::Image::SizeOnly);
    if (tooLarge) {
        const qint64 megapixels = qRound64(double(tooLarge->width()) * tooLarge->height() / 1e6);
        return dialogString(
                   QStringLiteral("The picture is %1 \u00d7 %2 pixels (%3 megapixels), more than "
                                  "Veltrin can read."))
            .arg(QStringLiteral("%L1").arg(tooLarge->width()),
                 QStringLiteral("%L1").arg(tooLarge->height()),
                 QStringLiteral("%L1").arg(megapixels));
    }
    if (!damage.isEmpty())
        return damage;
    if (QString reason; !platform::Image::needsPreparation(*data)
                        && platform::Image::fromData(*data, &reason) && !reason.isEmpty()) {
        // A PDF or EPS picture that cannot be drawn says why.
        return reason;
    }
    if (kind.isEmpty() && isPictPicture(path, *data))
        return pictRefusal();
    return dialogString(QStringLiteral("The file is not a picture Veltrin can read."));
}

bool LBGraphicView::makeNewImageFromContentsOfFile(const QString& filePath, const QPointF& atPoint,
                                                   const QSizeF& imageSize)
{
    LBDocument* doc = document();
    if (!doc)
        return false;
    QString path = filePath;
    // "Logo.PDF" from a kit or a camera's "IMG_1.JPG" is the kind its suffix names.
    const QString extension = QFileInfo(filePath).suffix().toLower();
    if (extension == QLatin1String("pict")) {
        qWarning("The PICT picture \"%s\" cannot be read: there is no PICT decoder.",
                 qPrintable(filePath));
        return false;
    }
    // Converting or checking it may take up to its time limit: not with the window waiting.
    if (QByteArray data; (extension == QLatin1String("eps") || extension == QLatin1String("pdf"))
                         && needsPreparation(filePath, &data)) {
        placeWhenPrepared({filePath,
                           [this, filePath, atPoint, imageSize] {
                               return makeNewImageFromContentsOfFile(filePath, atPoint, imageSize);
                           }},
                          data);
        return true;
    }
    if (extension == QLatin1String("eps")) {
        // Kept as PDF, which is what the document stores for PostScript.
        QString error;
        const platform::ImagePtr postScript = platform::Image::fromFile(filePath, &error);
        const QByteArray pdf = postScript ? postScript->pdfData() : QByteArray();
        if (!pdf.isEmpty()) {
            path = LBDocument::newTemporaryFilePath(QStringLiteral("pdf"));
            if (!LBDocument::writeWorkingFile(path, pdf, &error)) {
                qWarning("The PDF of \"%s\" could not be written to \"%s\": %s",
                         qPrintable(filePath), qPrintable(path), qPrintable(error));
                return false;
            }
            doc->rememberTemporaryFileName(path);
        } else if (!postScript || !postScript->passedItsBound()) {
            qWarning("The PostScript picture \"%s\" could not be converted to PDF: %s",
                     qPrintable(filePath), qPrintable(error));
            return false;
        }
        // One that took too long to convert or draw is placed as it is, marked with the
        // reason; the document keeps the file.
    }
    if (!imageFileTypes().contains(extension))
        return false;
    // Its size from its header, which says too whether it is one too large to read: the
    // graphic reads it at the pixels it needs.
    QString error;
    const std::optional<QSizeF> naturalSize = platform::Image::statedSizeOfFile(path, &error);
    if (!naturalSize) {
        qWarning("The picture \"%s\" could not be read: %s", qPrintable(filePath),
                 qPrintable(error));
        return false;
    }

    const double zoom = zoomFactor();
    // Placed without a point, a picture goes into the first label: on a sheet whose labels
    // lie on the page (discs), the page is not where any label is.
    QRectF P = visiblePageRect();
    if (atPoint == kNoPoint && _windowController) {
        if (const std::optional<QRectF> label = _windowController->firstLabelRectForViewBounds(P))
            P = *label;
    }
    QSizeF size;
    if (imageSize.width() < 1.0 || imageSize.height() < 1.0) {
        if (naturalSize->width() <= 0.0 || naturalSize->height() <= 0.0) {
            qWarning("The picture \"%s\" has no size and is not placed.", qPrintable(filePath));
            return false;
        }
        size = PictureFilesPlacing::placedSize(*naturalSize, P);
    } else {
        size = imageSize / zoom;
    }

    clearSelection();
    auto image = std::make_shared<LBImage>();
    const QPointF origin = atPoint == kNoPoint
                               ? QPointF(P.x() + (P.width() - size.width()) / 2.0,
                                         P.y() + (P.height() - size.height()) / 2.0)
                               : atPoint - QPointF(size.width() / 2.0, size.height() / 2.0);
    image->setBounds(QRectF(origin, size));
    image->setDocument(doc);
    image->setImageFilePath(path, true, true, LBGraphic::FillImageType);
    if (!image->imageOfType(LBGraphic::FillImageType)) {
        qWarning("The picture \"%s\" could not be loaded into the design.", qPrintable(filePath));
        return false;
    }
    image->setZoomFactor(zoom);
    setVisiblePageOriginForGraphic(image.get());
    insertAtFrontOfSelectedLayer(image);
    clearSelection();
    selectGraphic(image);
    // Named after the selecting, which would otherwise leave the step a selection change:
    // one that does not mark the document edited.
    setUndoActionName(QStringLiteral("Insert Object"));
    return true;
}

LBGraphicPtr LBGraphicView::imageOfPictureFile(const QString& path, const QPointF& centre,
                                               const QSizeF& size,
                                               const LBGraphic::ImagePtr& picture)
{
    // As makeNewImageFromContentsOfFile() makes it, its picture read beforehand.
    auto image = std::make_shared<LBImage>();
    image->setBounds(QRectF(centre - QPointF(size.width() / 2.0, size.height() / 2.0), size));
    image->takeImageFile(LBGraphic::standardizedPath(path), picture, LBGraphic::FillImageType);
    if (!image->imageOfType(LBGraphic::FillImageType))
        return nullptr;
    image->locateMaskForFile(LBGraphic::standardizedPath(path));
    image->setZoomFactor(zoomFactor());
    setVisiblePageOriginForGraphic(image.get());
    return image;
}

bool LBGraphicView::placeManyFiles(const QList<PictureFilesPlacing::File>& files)
{
    // One at a time: a second meanwhile brings the first forward and says why.
    auto placing = std::make_unique<PictureFilesPlacing>(
        files, visiblePageRect(), LBProcessState::imageDisplayResolution(),
        [this](const PictureFilesPlacing::File& file, const QSizeF& size,
               const LBGraphic::ImagePtr& picture) {
            return imageOfPictureFile(file.path, file.centre, size, picture);
        },
        _placingFilesHook);
    const bool started = placing->start(
        document(), window(), _placingFilesProgressDelayMs,
        [this](std::optional<PictureFilesPlacing::Placed> placed) {
            // (Let go once its own call is over.)
            std::exchange(_placingFiles, nullptr).release()->deleteLater();
            LBDocument* doc = document();
            if (!placed || !doc)
                return;
            // One step, as a drop of a few: each in front of the one before, the last
            // selected.
            if (!placed->graphics.isEmpty()) {
                QList<LBGraphicPtr> graphics(placed->graphics.crbegin(), placed->graphics.crend());
                for (const LBGraphicPtr& graphic : std::as_const(graphics))
                    graphic->setDocument(doc);
                insertAtFrontOfSelectedLayer(graphics);
                clearSelection();
                selectGraphic(graphics.first());
                setUndoActionName(QStringLiteral("Insert Object"));
                // The pictures read must reach the document's autosaved copy.
                QTimer::singleShot(0, doc, [doc] { doc->forceSaveTemporaryFile(); });
            }
            QStringList refused = placed->refused;
            for (const PictureFilesPlacing::File& file : std::as_const(placed->leftToPrepare)) {
                if (!makeNewImageFromContentsOfFile(file.path, file.centre, QSizeF(0.0, 0.0)))
                    refused.append(file.path);
            }
            setFocus();
            QTimer::singleShot(50, this, &LBGraphicView::refreshSelectedGraphics);
            if (!refused.isEmpty())
                alertPictureFileRefused(refused.first(), window());
        });
    if (started)
        _placingFiles = std::move(placing);
    return started;
}
