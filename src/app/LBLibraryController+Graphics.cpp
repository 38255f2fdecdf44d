// Graphics of a cell, thumbnails, composite pictures, double clicks and the old library's
// import.

#include "app/LBLibraryController.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/FileAccess.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PropertyList.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"
#include "window/LBEditController.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

// Graphics of a cell are placed or dragged into a design, whose document prepares their
// pictures.
constexpr PictureReading kCellPictures = PictureReading::LeftToTheDocument;

// A new image graphic showing the file, scaled to fit 90 % of the page when it is larger.
LBGraphicPtr imageGraphicForFile(const QString& path, const QRectF& page)
{
    // The first attempt leaves picture preparation to the document. A PDF whose size is still
    // empty is prepared here instead, and a fresh LBImage reads the file again without the
    // kCellPictures argument, so it gets a real size to scale against.
    auto image = std::make_shared<LBImage>();
    image->setImageFilePath(path, true, false, LBGraphic::FillImageType, kCellPictures);
    LBGraphic::ImagePtr picture = image->imageOfType(LBGraphic::FillImageType);
    // A PDF states its size only once it is read: that one is read here.
    if (picture && picture->isAwaitingPreparation() && picture->size().isEmpty()) {
        image = std::make_shared<LBImage>();
        // Preparation has to run before the new graphic reads the path; otherwise the second read
        // would also see an empty size.
        platform::Image::prepare(picture->data());
        image->setImageFilePath(path, true, false, LBGraphic::FillImageType);
        picture = image->imageOfType(LBGraphic::FillImageType);
    }
    if (!picture)
        return nullptr;
    QSizeF size = picture->size();
    // For example, a 1000×500 picture on a 600×800 page gives scale = min(0.54, 1.44) = 0.54, so
    // it becomes 540×270. A page with zero width or height leaves the picture's own size
    // unchanged.
    if (page.width() > 0 && page.height() > 0
        && (size.width() > page.width() || size.height() > page.height())) {
        const double scale =
            std::min(0.9 * page.width() / size.width(), 0.9 * page.height() / size.height());
        size *= scale;
    }
    // The bounds start at the origin, so the caller decides where the graphic is placed.
    image->setBoundsNoOtherChanges(QRectF(QPointF(0, 0), size));
    return image;
}

// Whether the data is a PDF or EPS picture whose size is known only once it is read: a PDF
// not prepared yet in this run (an EPS states its size in its header), or one whose page
// could not be read (in time, or at all).
bool sizeKnownOnlyOnceRead(const QByteArray& data)
{
    const QString kind = platform::Image::fileExtensionForData(data);
    if (kind != QLatin1String("pdf") && kind != QLatin1String("eps"))
        return false;
    // A PDF that still needs preparation gets a placeholder whose size stays empty until it is
    // prepared. Any other PDF or EPS is read now, and a null result or an empty size also counts
    // as known only once read.
    const platform::ImagePtr picture = platform::Image::needsPreparation(data)
                                           ? platform::Image::awaitingPreparation(data)
                                           : platform::Image::fromData(data);
    return !picture || picture->size().isEmpty();
}

// Curves are measured without their modifier rectangles.
class WithoutModifierRects
{
public:
    // dynamic_cast gives null for any graphic that is not a curve, so for those graphics the guard
    // does nothing in either direction.
    explicit WithoutModifierRects(LBGraphic* graphic) : _curve(dynamic_cast<LBCurvedLine*>(graphic))
    {
        if (_curve) {
            _was = _curve->includeModifierRectsInBounds();
            _curve->setIncludeModifierRectsInBounds(false);
        }
    }
    // The earlier setting is restored when the guard goes out of scope, including on early
    // returns, so measuring never leaves a curve changed.
    ~WithoutModifierRects()
    {
        if (_curve)
            _curve->setIncludeModifierRectsInBounds(_was);
    }

private:
    LBCurvedLine* _curve;
    bool _was = false;
};

QRectF measuredBounds(LBGraphic& graphic, bool includeShadows)
{
    const WithoutModifierRects plain(&graphic);
    // The guard lives until the bounds have been computed, so both kinds of measurement leave out
    // the modifier rectangles.
    return includeShadows ? graphic.shadowDrawingBoundsWithHandles(true) : graphic.bounds();
}

} // namespace

// ==== Graphics of a cell ==================================================================

QString LBLibraryController::writeTemporaryFile(const QByteArray& data, const QString& extension,
                                                const QString& suffix) const
{
    // The folder is created first, because makeNewFile needs it to exist.
    const QString folder = LBProcessState::workingFilesFolderPath();
    platform::makeFolders(folder);
    // Uniquely named in the working folder, which a clean quit empties.
    QString path;
    // For example, suffix "2" with extension "pdf" gives the pattern Favorite2-XXXXXX.pdf, while
    // an empty extension adds no dot at all.
    const std::unique_ptr<QFile> file = platform::makeNewFile(
        folder
            + QStringLiteral("Favorite%1-XXXXXX%2")
                  .arg(suffix, extension.isEmpty() ? QString() : QStringLiteral(".") + extension),
        &path);
    if (!file)
        return QString();
    // A short write or a failed flush removes the partial file and returns an empty path, which
    // every caller treats as no file.
    if (file->write(data) != data.size() || !file->flush()) {
        platform::removeFile(path);
        return QString();
    }
    return path;
}

QList<LBGraphicPtr> LBLibraryController::graphicsForCell(qint64 index)
{
    if (index < 0 || index >= _objects.size())
        return {};
    // The object is copied rather than referenced, so the rest of the method does not depend on
    // _objects staying as it is.
    const LBLibraryStore::Object object = _objects[index];
    const double zoom = documentZoomFactor();
    const QRectF top = topPageRect();
    // The top page rect is in zoomed view units; dividing by the zoom gives document units, which
    // is what picture sizes are compared with. For example, at zoom 2 a 1200×1600 rect becomes
    // 600×800.
    const QRectF page(top.topLeft() / zoom, top.size() / zoom);

    // A linked item is read where its file lies; a missing path or a file that is not a regular
    // file gives no graphics.
    if (object.type == LBLibraryStore::LinkedFileObject) {
        if (object.filePath.isEmpty() || !platform::isRegularFile(object.filePath))
            return {};
        const LBGraphicPtr image = imageGraphicForFile(object.filePath, page);
        return image ? QList<LBGraphicPtr>{image} : QList<LBGraphicPtr>();
    }
    LBLibraryStore* library = store();
    const std::optional<LBLibraryStore::ObjectData> data =
        library ? library->objectData(object.id) : std::nullopt;
    if (!data)
        return {};
    if (object.type == LBLibraryStore::ImageDataObject) {
        // Copied picture data is written to a temporary file with no extension, because an image
        // graphic reads its picture from a path.
        const QString path = writeTemporaryFile(data->imageData, QString(), QString());
        if (path.isEmpty())
            return {};
        const LBGraphicPtr image = imageGraphicForFile(path, page);
        return image ? QList<LBGraphicPtr>{image} : QList<LBGraphicPtr>();
    }
    if (object.type != LBLibraryStore::GraphicsObject)
        return {};

    QList<LBGraphicPtr> graphics;
    // Data holding pages contributes only the layers of its first page, joined in order; any later
    // pages are ignored.
    if (const auto list = LBDocument::graphicsForData(data->graphicData, nullptr, kCellPictures)) {
        if (!list->isPages) {
            graphics = list->graphics;
        } else if (!list->pages.isEmpty()) {
            for (const LBDocument::Layer& layer : list->pages.first())
                graphics += layer;
        }
    }
    if (graphics.isEmpty())
        return {};
    // Without stored picture data, the graphics keep whatever image paths their graphic data
    // already records.
    if (data->imageData.isEmpty())
        return graphics;
    // The extension comes from the item's recorded file path, so each temporary file keeps the
    // kind of the original picture.
    const QString extension = QFileInfo(object.filePath).suffix();
    // With a single graphic, imageData holds the raw contents of its file, as addGraphics stores
    // it.
    if (graphics.size() == 1) {
        const QString path = writeTemporaryFile(data->imageData, extension, QString());
        if (!path.isEmpty())
            graphics.first()->setImageFilePath(path, true, false, LBGraphic::FillImageType,
                                               kCellPictures);
        return graphics;
    }
    // Several: a list of each graphic's file contents, or "No File".
    const std::optional<QVariant> stored = platform::PropertyList::fromText(data->imageData);
    // Text that is missing or malformed gives an empty array, so every graphic keeps its stored
    // path.
    const QVariantList array =
        stored ? stored->toMap().value(QStringLiteral("array")).toList() : QVariantList();
    // Graphics and entries are paired by position; any extra items on either side are ignored.
    // Entries that are not bytes, such as the "No File" strings, are skipped, and each file gets
    // its index as a suffix.
    for (qsizetype i = 0; i < graphics.size() && i < array.size(); ++i) {
        if (array[i].typeId() != QMetaType::QByteArray)
            continue;
        const QString path =
            writeTemporaryFile(array[i].toByteArray(), extension, QString::number(i));
        if (!path.isEmpty())
            graphics[i]->setImageFilePath(path, true, false, LBGraphic::FillImageType,
                                          kCellPictures);
    }
    return graphics;
}

// ==== Pictures ============================================================================

LBLibraryController::ImagePtr LBLibraryController::thumbnailFromImage(const ImagePtr& image)
{
    if (!image)
        return nullptr;
    const QSizeF size = image->size();
    // A picture that already fits within 120×120 is returned as it is, without being copied.
    if (size.width() <= 120 && size.height() <= 120)
        return image;
    // For example, a 300×150 picture gives scale 0.4, so it becomes 120×60 and is drawn at (0,
    // 30), centred in the 120-pixel square.
    const double scale = 120.0 / std::max(size.width(), size.height());
    const QSizeF scaled = size * scale;
    QImage bitmap(120, 120, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        // drawInRect takes no context argument; the result is read from the offscreen context
        // after drawing. If that context cannot start, no thumbnail is made, and pngDataOfImage
        // then gives empty data.
        platform::OffscreenContext offscreen(QSize(120, 120));
        if (!offscreen.isActive())
            return nullptr;
        image->drawInRect(QRectF((120 - scaled.width()) / 2.0, (120 - scaled.height()) / 2.0,
                                 scaled.width(), scaled.height()));
        bitmap = offscreen.image();
    }
    // The bitmap is wrapped with a 120×120 size.
    return platform::Image::fromBitmap(bitmap, QSizeF(120, 120));
}

QRectF LBLibraryController::boundsForGraphics(const QList<LBGraphicPtr>& graphics,
                                              bool includeShadows)
{
    // A null rect is replaced by the first measurement instead of being united with it. An empty
    // list returns a null rect.
    QRectF bounds;
    for (const LBGraphicPtr& graphic : graphics) {
        const QRectF measured = measuredBounds(*graphic, includeShadows);
        bounds = bounds.isNull() ? measured : bounds.united(measured);
    }
    return bounds;
}

LBLibraryController::ImagePtr
LBLibraryController::createImageFromGraphics(const QList<LBGraphicPtr>& graphics,
                                             bool createSimpleDragImage)
{
    (void)createSimpleDragImage;
    // The union includes shadows and handles and is in document units; multiplied by the zoom and
    // rounded up, it gives the pixel size. For example, 100.2×50 at zoom 2 gives 200.4×100, which
    // becomes 201×100 pixels.
    const QRectF all = boundsForGraphics(graphics, true);
    const double zoom = documentZoomFactor();
    const QSizeF size = all.size() * zoom;
    const QSize pixels(int(std::ceil(size.width())), int(std::ceil(size.height())));
    // An empty list or a union with no area gives no picture.
    if (pixels.isEmpty())
        return nullptr;
    QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // From the last to the first, so the first lies in front.
        for (qsizetype i = graphics.size() - 1; i >= 0; --i) {
            const LBGraphicPtr& source = graphics[i];
            const QRectF measured = measuredBounds(*source, true);
            // Each graphic is drawn from a copy that has the same zoom and image paths, so
            // rendering never changes the source; the position still comes from the source's
            // measured bounds.
            const LBGraphicPtr copy = source->copy();
            copy->setZoomFactor(source->zoomFactor());
            copy->copyImageFilePathsFromGraphic(*source);
            const bool isCurve = dynamic_cast<const LBCurvedLine*>(source.get()) != nullptr;
            // The guard works on the copy, so the copy is drawn without modifier rectangles, which
            // matches how it was measured.
            const WithoutModifierRects plain(copy.get());
            // Text boxes and curves are drawn upright as they are; the others flipped into
            // the picture and back.
            const bool upright = source->isTextBox() || isCurve;
            const ImagePtr picture = copy->copyToImageWithScale(zoom, 1.0, !upright, upright);
            if (!picture)
                continue;
            const QImage drawn = picture->forcedBitmapImageRep();
            // The offset from the union's top-left corner, scaled. For example, a graphic whose
            // left is 30 in a union whose left is 10, at zoom 2, lands at x = 40.
            const QPointF at((measured.left() - all.left()) * zoom,
                             (measured.top() - all.top()) * zoom);
            // The picture is drawn at its own size, not at the size of its measured bounds.
            painter.drawImage(QRectF(at, picture->size()), drawn);
        }
    }
    // The bitmap is wrapped with the unrounded zoomed size.
    return platform::Image::fromBitmap(bitmap, size);
}

// ==== Double click ========================================================================

QString LBLibraryController::pictureFileReadOnPlacing(qint64 index)
{
    if (index < 0 || index >= _objects.size())
        return QString();
    const LBLibraryStore::Object object = _objects[index];
    // A linked file's own path is returned only when the file can be read and is a PDF or EPS
    // whose size has to be read first; any other case returns empty, so the caller uses the usual
    // graphics path.
    if (object.type == LBLibraryStore::LinkedFileObject) {
        const std::optional<QByteArray> data =
            platform::readOutsideFile(object.filePath, platform::FileBound::Picture);
        return data && sizeKnownOnlyOnceRead(*data) ? object.filePath : QString();
    }
    if (object.type != LBLibraryStore::ImageDataObject)
        return QString();
    LBLibraryStore* library = store();
    const std::optional<LBLibraryStore::ObjectData> data =
        library ? library->objectData(object.id) : std::nullopt;
    // Copied data counts only when it is such a picture; otherwise an empty path sends the caller
    // to graphicsForCell.
    if (!data || !sizeKnownOnlyOnceRead(data->imageData))
        return QString();
    // Named by its kind, which is how the design tells a picture file.
    return writeTemporaryFile(data->imageData,
                              platform::Image::fileExtensionForData(data->imageData), QString());
}

void LBLibraryController::processDoubleClickAtRow(qint64 row, qint64 column)
{
    if (!_editController || !_matrix)
        return;
    // Cells are numbered row by row. For example, row 2, column 3 in a five-column matrix gives
    // index 13.
    const qint64 index = row * _matrix->numberOfColumns() + column;
    // A picture whose size is known only once it is read is placed as Insert > Image File…
    // places its file: read away from the window, at its own size, or refused saying why.
    if (const QString file = pictureFileReadOnPlacing(index); !file.isEmpty()) {
        _editController->deselectAll();
        _editController->insertImageAtPath(file);
        return;
    }
    // An index out of range gives an empty list, yet the selection is still cleared before
    // insertGraphics receives it.
    const QList<LBGraphicPtr> graphics = graphicsForCell(index);
    _editController->deselectAll();
    // A single graphic goes through insertGraphic; any other count goes through insertGraphics.
    if (graphics.size() == 1)
        _editController->insertGraphic(graphics.first(), true);
    else
        _editController->insertGraphics(graphics, true);
}

// ==== The old library =====================================================================

void LBLibraryController::importOldLibraries()
{
    const QString path = LBProcessState::applicationSupportPath()
                         + QStringLiteral("Shapes/Scrapbook.%1").arg(QStringLiteral("quarnl"));
    LBLibraryStore* library = store();
    if (!library)
        return;
    // Importing needs the old file and a first category in the first collection; the graphics go
    // into that category.
    if (platform::itemExists(path) && !_collections.isEmpty()
        && !_collections.first().categories.isEmpty()) {
        const qint64 category = _collections.first().categories.first().id;
        // If the old document cannot be opened, nothing is imported, but the saves and reloads
        // below still run.
        if (std::unique_ptr<LBDocument> old =
                LBDocument::initWithContentsOfFile(path, QStringLiteral("Veltrin Label"))) {
            const LBDocument::Page* page = old->graphicsOnPage(0);
            // Only the first layer of page 0 is taken.
            const LBDocument::Layer layer =
                page && !page->isEmpty() ? page->first() : LBDocument::Layer();
            // The whole import runs as one change, so a failure on any graphic rolls back all of
            // them.
            change([&](platform::Error* error) {
                qint64 position = 0;
                for (const LBGraphicPtr& graphic : layer) {
                    // Each graphic is added as its own item, and the position moves on by the
                    // number added, so the items keep the layer's order.
                    const qint64 added = addGraphics({graphic}, category, false, position, error);
                    if (added < 0)
                        return false;
                    position += added;
                }
                return true;
            });
        }
    }
    // These run whether or not anything was imported. Collections are loaded before the items,
    // because loadObjects reads _collections and the selected row.
    saveChanges();
    loadCollections();
    reloadOutline();
    loadObjects();
    adjustNumCellsInMatrix(false);
    populateMatrixCells();
}
