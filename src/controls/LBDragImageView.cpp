/*
 * An image well that takes a picture from a local file dropped on it and lets the picture be
 * dragged out again. A drop goes from dropEvent, which keeps only local file paths, to dropFiles,
 * which loads the first path, stores it with the picture and sends the action. A press records
 * where it happened, and the first left-button move after it starts one drag. When the drag ends
 * outside the well, the well empties and sends the action again. Painting draws a sunken frame and
 * then the picture, fitted and centred.
 */
#include "controls/LBDragImageView.h"

#include "platform/core/FileNames.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Pasteboard.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

using namespace platform;

namespace {
constexpr qreal WellInset = 4; // the picture stays inside the well's bezel
}

LBDragImageView::LBDragImageView(QWidget* parent) : QWidget(parent)
{
    // A press in a background window reaches the well as any press does, so a drag can
    // start from there at once.
    setAcceptDrops(true);
}

LBDragImageView::~LBDragImageView() = default;

// A path queued in _newImageFilePath, as dropFiles queues it before loading, becomes the picture's
// path and is then consumed. Without a queued path the stored path is cleared, so setting a
// picture by code leaves no stale path behind.
void LBDragImageView::setImage(const std::shared_ptr<Image>& image)
{
    _image = image;
    _imageFilePath.clear();
    if (_newImageFilePath) {
        _imageFilePath = *_newImageFilePath;
        _newImageFilePath.reset();
    }
    update();
}

// Fits the picture into the well less the 4-point inset on each side. When the widget is too small
// to leave any room, the unscaled picture is returned.
std::shared_ptr<Image> LBDragImageView::scaledImage() const
{
    if (!_image)
        return nullptr;
    const QSizeF room =
        QRectF(rect()).adjusted(WellInset, WellInset, -WellInset, -WellInset).size();
    if (room.isEmpty())
        return _image;
    return _image->imageScaledToSize(room, true, true);
}

// Centres the fitted picture in the widget: a 60×40 picture in a 100×80 well lies at (20, 20).
QRectF LBDragImageView::imageRect() const
{
    const auto shown = scaledImage();
    if (!shown)
        return QRectF();
    const QSizeF size = shown->size();
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void LBDragImageView::sendAction()
{
    Q_EMIT actionSent();
    if (_action)
        _action(this);
}

// Only the first path is used. The result is false for an empty list or for a file that does not
// load, and dropEvent then ignores the drop.
bool LBDragImageView::dropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    const QString path = paths.first();
    _newImageFilePath = path;
    const auto picture = Image::fromFile(path);
    if (!picture)
        return false;
    setImage(picture);
    setContainsImage(true);
    setImageFilePath(path);
    sendAction();
    return true;
}

// The drag carries a single type with an empty payload: no picture data and no file.
QMimeData* LBDragImageView::dragMimeData()
{
    auto* data = new QMimeData;
    data->setData(mimeTypeForPasteboardType(LBIgnoreImageDragType), QByteArray());
    return data;
}

void LBDragImageView::startDrag()
{
    const auto shown = scaledImage();
    if (!shown)
        return;
    // The picture at half opacity, held where it lies in the well.
    const QRectF where = imageRect();
    QImage picture(shown->forcedBitmapImageRep());
    QImage faded(picture.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, picture);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(dragMimeData());
    // The pixmap is as large as imageRect, and the hot spot is the press point relative to it, so
    // the same spot of the picture stays under the pointer.
    drag->setPixmap(QPixmap::fromImage(faded.scaled(where.size().toSize())));
    drag->setHotSpot((_startDragLocation - where.topLeft()).toPoint());
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    // Where the pointer is known, the drag ended there.
    std::optional<QPoint> end;
    // On Wayland the global pointer position cannot be read, so end stays empty and dragEnded
    // keeps the picture.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        end = QCursor::pos();
    dragEnded(end);
}

QRect LBDragImageView::globalRect() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

// The well keeps its picture when the end point lies inside its global rectangle, edges included.
// For a 50×50 well at (100, 100), a drag ending at (150, 120) keeps the picture, while one ending
// at (151, 120) clears it and sends the action.
void LBDragImageView::dragEnded(std::optional<QPoint> globalPoint)
{
    if (!globalPoint)
        return;
    const QRect well = globalRect();
    // Edges count as inside.
    const bool inside =
        globalPoint->x() >= well.left() && globalPoint->x() <= well.left() + well.width()
        && globalPoint->y() >= well.top() && globalPoint->y() <= well.top() + well.height();
    if (inside)
        return;
    setImage(nullptr);
    sendAction();
}

void LBDragImageView::mousePressEvent(QMouseEvent* event)
{
    _startDragLocation = event->position();
    _mouseDown = true;
}

void LBDragImageView::mouseMoveEvent(QMouseEvent* event)
{
    // Clearing _mouseDown means only the first move after a press can start a drag; later moves do
    // nothing until the next press.
    if (!_mouseDown || !(event->buttons() & Qt::LeftButton))
        return;
    _mouseDown = false;
    if (_image && _containsImage)
        startDrag();
}

void LBDragImageView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // The drag is accepted when its first URL is a local file; dropEvent filters the remaining
    // URLs itself.
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void LBDragImageView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(platform::pathOfFileUrl(url));
    }
    if (dropFiles(paths))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LBDragImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    if (const auto shown = scaledImage()) {
        GraphicsContext context(&painter, true);
        GraphicsContext::Scope scope(context);
        shown->drawInRect(imageRect());
    }
}
