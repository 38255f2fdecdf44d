/*
 * Shows the data source's items as a wrapping grid of cells and reads their pictures only when
 * needed. The Model asks the data source for the count on reload, and for each item the first time
 * its row is drawn or asked for, then keeps it by row. The Delegate paints each cell from the
 * view's cell size and style mask. Painting a row calls pictureForRow, which returns the kept
 * pixmap or queues the row and starts a zero-interval timer. loadPendingPictures then reads up to
 * four visible rows per turn into a cost-bounded cache keyed by identifier, version and decode
 * size, and repaints each cell it reads.
 */
#include "platform/ui/ImageBrowserView.h"

#include "platform/drawing/Image.h"

#include <QAbstractListModel>
#include <QBuffer>
#include <QCache>
#include <QContextMenuEvent>
#include <QHash>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// Space around each cell, and pictures read per turn of the event loop.
constexpr int CellPadding = 6;
// Only pictures actually read count toward this. Queue entries skipped as gone or off screen do
// not, so one turn can drain more than four entries.
constexpr int LoadsPerTurn = 4;
// The kept pictures, in kilobytes.
constexpr int PictureCacheKilobytes = 96 * 1024;

// A change to the identifier, version or decode size makes a new key, so a new version or pixel
// ratio has the picture read again. The old entry stays until the cache evicts it.
QString pictureKey(const ImageBrowserItem& item, const QSize& size)
{
    return QStringLiteral("%1\x1f%2\x1f%3x%4")
        .arg(item.imageUID)
        .arg(item.imageVersion)
        .arg(size.width())
        .arg(size.height());
}

// An invalid size, one the reader could not state, never counts as exceeding. Such pictures are
// read without a target size.
bool exceeds(const QSize& picture, const QSize& bounds)
{
    return picture.isValid()
           && (picture.width() > bounds.width() || picture.height() > bounds.height());
}

// Keeps the aspect ratio and never goes below one pixel a side. For example, 1000x500 into 200x200
// gives 200x100, and 4000x10 gives 200x0, which becomes 200x1.
QSize fitted(const QSize& picture, const QSize& bounds)
{
    return picture.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

ImageBrowserDataSource::~ImageBrowserDataSource() = default;

// Rows over the data source, each item asked for when first needed.
class ImageBrowserView::Model : public QAbstractListModel
{
public:
    explicit Model(ImageBrowserView* view) : QAbstractListModel(view), _view(view) {}

    // Drops every item asked for so far and asks the count again inside a model reset, so the view
    // discards its rows and selection. A negative count, or no data source, gives zero rows.
    void reload()
    {
        beginResetModel();
        _items.clear();
        ImageBrowserDataSource* source = _view->_dataSource;
        _count = source ? std::max(source->numberOfItemsInImageBrowser(_view), 0) : 0;
        endResetModel();
    }

    int count() const { return _count; }

    // Asks the data source only on a row's first use. The hash is mutable so that const callers,
    // such as data() and the delegate, can fill it. Without a data source, an empty item is kept
    // for the row.
    const ImageBrowserItem& item(int row) const
    {
        auto it = _items.find(row);
        if (it == _items.end()) {
            ImageBrowserDataSource* source = _view->_dataSource;
            it = _items.insert(row, source ? source->imageBrowserItemAtIndex(_view, row)
                                           : ImageBrowserItem());
        }
        return it.value();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : _count; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows at or past the count answer nothing, so a stale index never reaches the data
        // source.
        if (!index.isValid() || index.row() >= _count)
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return item(index.row()).imageTitle;
        // For a delegate of the owner's: the picture as kept, null until it is read.
        if (role == Qt::DecorationRole)
            return _view->pictureForRow(index.row());
        return QVariant();
    }

private:
    ImageBrowserView* _view;
    int _count = 0;
    mutable QHash<int, ImageBrowserItem> _items;
};

// Draws a cell: the picture fitted in the picture area, then the title and subtitle.
class ImageBrowserView::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(ImageBrowserView* view) : QStyledItemDelegate(view), _view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Every cell is exactly one grid cell, which is what setUniformItemSizes in the
        // constructor relies on.
        return _view->gridSize();
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int row = index.row();
        const ImageBrowserItem& item = _view->_model->item(row);
        // CellPadding is split evenly: with 6, each side of the cell loses 3 pixels.
        const QRect cell = option.rect.adjusted(CellPadding / 2, CellPadding / 2, -CellPadding / 2,
                                                -CellPadding / 2);
        const QRect pictureArea(cell.topLeft(), _view->_cellSize);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QColor highlight = option.palette.color(QPalette::Highlight);
            highlight.setAlpha(90);
            painter->setPen(Qt::NoPen);
            painter->setBrush(highlight);
            // The selection halo reaches 2 pixels beyond the picture area, in the highlight colour
            // at alpha 90 so the picture stays visible through it.
            painter->drawRoundedRect(QRectF(pictureArea).adjusted(-2, -2, 2, 2), 6, 6);
        }
        const QPixmap picture = _view->pictureForRow(row);
        if (!picture.isNull()) {
            // Uses the device-independent size, so a picture read at a higher pixel ratio is laid
            // out at its point size. For example, a 200x100 pixmap at ratio 2 is 100x50; scaled
            // into a 100x100 area less 8, it becomes 92x46, centred.
            QSizeF size = picture.deviceIndependentSize();
            size.scale(QSizeF(pictureArea.size()) - QSizeF(8, 8), Qt::KeepAspectRatio);
            const QRectF target(QPointF(pictureArea.center()) + QPointF(0.5, 0.5)
                                    - QPointF(size.width(), size.height()) / 2,
                                size);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(target, picture, QRectF(picture.rect()));
        }
        // Text starts 3 pixels below the picture area; titleHeight reserves the same 3 with the
        // title line.
        int y = pictureArea.bottom() + 3;
        const auto drawLine = [&](const QString& text, const QFont& font, const QColor& color) {
            const QFontMetrics lineMetrics(font);
            const QString shown = lineMetrics.elidedText(text, Qt::ElideMiddle, cell.width() - 4);
            const QRect line(cell.left(), y, cell.width(), lineMetrics.height());
            // Only the line drawn in the option's own font, the title, gets the pill-shaped
            // highlight. The subtitle is drawn with a copy of that font, whose address differs.
            if (selected && &font == &option.font) {
                // The pill is 10 pixels wider than the elided text, 5 on each side.
                const int width = lineMetrics.horizontalAdvance(shown) + 10;
                painter->setPen(Qt::NoPen);
                painter->setBrush(option.palette.color(QPalette::Highlight));
                painter->drawRoundedRect(
                    QRectF(line.center().x() - width / 2.0, line.top(), width, line.height()),
                    line.height() / 2.0, line.height() / 2.0);
            }
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, shown);
            y += lineMetrics.height();
        };
        if (_view->_cellsStyleMask & CellsStyleTitled)
            drawLine(item.imageTitle, option.font,
                     selected ? option.palette.color(QPalette::HighlightedText)
                              : option.palette.color(QPalette::Text));
        if (_view->_cellsStyleMask & CellsStyleSubtitled) {
            QFont small = option.font;
            // The subtitle is two points smaller than the title, but never below 6 points;
            // titleHeight computes the same font.
            small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
            drawLine(item.imageSubtitle, small, option.palette.color(QPalette::PlaceholderText));
        }
        painter->restore();
    }

private:
    ImageBrowserView* _view;
};

struct ImageBrowserView::Pictures
{
    QCache<QString, QPixmap> kept{PictureCacheKilobytes};
    QList<int> pending;      // rows waiting to be read, oldest first
    QSet<QString> requested; // their keys
    QTimer timer;
};

ImageBrowserView::ImageBrowserView(QWidget* parent)
    : QListView(parent),
      _model(new Model(this)),
      _delegate(new Delegate(this)),
      _pictures(std::make_unique<Pictures>())
{
    // Icon mode with wrapping and Adjust lays the cells out in rows that reflow whenever the view
    // is resized. Static movement keeps users from dragging cells around.
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(_delegate);
    setModel(_model);
    // Any change to the selection, whether by the user or by setSelectionIndexes, is relayed as
    // selectionDidChange.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionDidChange(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT cellWasDoubleClicked(index.row());
    });
    // A zero-interval single shot runs loadPendingPictures on the next turn of the event loop. It
    // is restarted only while rows remain queued.
    _pictures->timer.setSingleShot(true);
    _pictures->timer.setInterval(0);
    connect(&_pictures->timer, &QTimer::timeout, this, [this] { loadPendingPictures(); });
    // Sizes the grid from the default 100x100 cell and the title style, now that the delegate and
    // model are set.
    updateGrid();
}

ImageBrowserView::~ImageBrowserView() = default;

void ImageBrowserView::setDataSource(ImageBrowserDataSource* dataSource)
{
    _dataSource = dataSource;
}

void ImageBrowserView::reloadData()
{
    // The queue is cleared before the reset so that rows queued under the old numbering are not
    // read against new items. Pictures already kept stay in the cache, so reloaded items with
    // unchanged keys show at once.
    _pictures->pending.clear();
    _pictures->requested.clear();
    _model->reload();
}

int ImageBrowserView::numberOfItems() const
{
    return _model->count();
}

ImageBrowserItem ImageBrowserView::itemAtIndex(int index) const
{
    // Out-of-range indexes give an empty item without asking the data source.
    return index >= 0 && index < _model->count() ? _model->item(index) : ImageBrowserItem();
}

void ImageBrowserView::setCellSize(const QSize& size)
{
    // Cells are at least 16x16. An unchanged size returns early and skips the relayout.
    const QSize bounded = size.expandedTo(QSize(16, 16));
    if (bounded == _cellSize)
        return;
    _cellSize = bounded;
    updateGrid();
}

void ImageBrowserView::setCellsStyleMask(int mask)
{
    if (mask == _cellsStyleMask)
        return;
    _cellsStyleMask = mask;
    updateGrid();
}

void ImageBrowserView::setBackgroundColor(const QColor& color)
{
    // Sets Base on both the viewport's and the view's palettes, and turns on auto-fill so the
    // viewport paints that colour behind the cells.
    QPalette colors = viewport()->palette();
    colors.setColor(QPalette::Base, color);
    viewport()->setPalette(colors);
    setPalette(colors);
    viewport()->setAutoFillBackground(true);
}

// Must match what the delegate draws. For example, with a 16-pixel title font and both styles set,
// the result is 16 + 3 plus the smaller font's height.
int ImageBrowserView::titleHeight() const
{
    const QFontMetrics metrics(font());
    int height = 0;
    if (_cellsStyleMask & CellsStyleTitled)
        height += metrics.height() + 3;
    if (_cellsStyleMask & CellsStyleSubtitled) {
        QFont small = font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
        height += QFontMetrics(small).height();
    }
    return height;
}

void ImageBrowserView::updateGrid()
{
    // For example, a 100x100 cell with a 19-pixel title area gives a 106x125 grid.
    setGridSize(
        QSize(_cellSize.width() + CellPadding, _cellSize.height() + titleHeight() + CellPadding));
    viewport()->update();
}

QList<int> ImageBrowserView::selectionIndexes() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Sorting and removing duplicates make the result ascending, with each row listed once,
    // whatever order the selection model reports.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ImageBrowserView::setSelectionIndexes(const QList<int>& indexes, bool byExtendingSelection)
{
    QItemSelection selection;
    for (int row : indexes) {
        // Out-of-range rows are dropped silently; the rest still take effect.
        if (row >= 0 && row < _model->count())
            selection.select(_model->index(row), _model->index(row));
    }
    selectionModel()->select(selection, byExtendingSelection ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::ClearAndSelect);
}

int ImageBrowserView::indexOfItemAtPoint(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

QRect ImageBrowserView::itemFrameAtIndex(int index) const
{
    return index >= 0 && index < _model->count() ? visualRect(_model->index(index)) : QRect();
}

QSize ImageBrowserView::decodeSize() const
{
    const qreal ratio = devicePixelRatioF();
    // For example, a 100x100 cell on a screen with ratio 1.5 is decoded at 150x150.
    return QSize(qRound(_cellSize.width() * ratio), qRound(_cellSize.height() * ratio));
}

bool ImageBrowserView::hasLoadedPictureAtIndex(int index) const
{
    if (index < 0 || index >= _model->count())
        return false;
    // The key uses the current decode size. After a change of cell size or pixel ratio, this
    // answers false until the picture is read again.
    return _pictures->kept.contains(pictureKey(_model->item(index), decodeSize()));
}

QPixmap ImageBrowserView::pictureForRow(int row)
{
    const ImageBrowserItem& item = _model->item(row);
    const QString key = pictureKey(item, decodeSize());
    // object() also counts as a use, so pictures on screen are the last to be evicted.
    if (const QPixmap* kept = _pictures->kept.object(key))
        return *kept;
    // The requested set keeps repaints that arrive while a read is waiting from queueing the row
    // twice.
    if (!_pictures->requested.contains(key)) {
        _pictures->requested.insert(key);
        _pictures->pending.append(row);
        if (!_pictures->timer.isActive())
            _pictures->timer.start();
    }
    return QPixmap();
}

void ImageBrowserView::loadPendingPictures()
{
    const QRect visible = viewport()->rect();
    const QSize size = decodeSize();
    int loaded = 0;
    while (!_pictures->pending.isEmpty() && loaded < LoadsPerTurn) {
        const int row = _pictures->pending.takeFirst();
        if (row >= _model->count())
            continue;
        const ImageBrowserItem& item = _model->item(row);
        const QString key = pictureKey(item, size);
        const QModelIndex index = _model->index(row);
        // Items scrolled away are read again when they show again.
        if (!visualRect(index).intersects(visible)) {
            _pictures->requested.remove(key);
            continue;
        }
        ++loaded;
        QByteArray data =
            _dataSource ? _dataSource->imageRepresentationAtIndex(this, row) : QByteArray();
        QImage picture;
        if (!data.isEmpty()) {
            QBuffer buffer(&data);
            QImageReader reader(&buffer);
            reader.setAutoTransform(true);
            const QSize full = statedPictureSize(reader);
            // Only pictures larger than the decode size are shrunk. Those that fit, or whose size
            // is unknown, are read without a target size.
            picture = readScaledImage(reader, exceeds(full, size) ? fitted(full, size) : QSize());
        }
        // A null picture is still kept, as a null pixmap at cost 1, so it is not asked for again
        // until its key changes.
        auto* pixmap = new QPixmap(QPixmap::fromImage(picture));
        // The pixel ratio makes the pixmap's device-independent size match the cell.
        pixmap->setDevicePixelRatio(devicePixelRatioF());
        // Cost counts 4 bytes per pixel, in kilobytes. For example, a 176x176 pixmap costs
        // 176*176*4/1024 = 121.
        const int cost = std::max(1, int(qint64(pixmap->width()) * pixmap->height() * 4 / 1024));
        _pictures->kept.insert(key, pixmap, cost);
        // Repaints only this cell; the delegate then finds the picture in the cache.
        update(index);
    }
    if (!_pictures->pending.isEmpty())
        _pictures->timer.start();
}

void ImageBrowserView::loadVisiblePictures()
{
    const QRect visible = viewport()->rect();
    // Queues every row whose frame meets the viewport, then drains the queue at once instead of
    // over the next turns.
    for (int row = 0; row < _model->count(); ++row) {
        if (visualRect(_model->index(row)).intersects(visible))
            pictureForRow(row);
    }
    // Each call reads up to four pictures and drops rows that are off screen, so the loop ends
    // once the queue is empty.
    while (!_pictures->pending.isEmpty())
        loadPendingPictures();
}

void ImageBrowserView::mousePressEvent(QMouseEvent* event)
{
    // A right click on an item emits the signal and skips QListView's handling, so the selection
    // stays as it was. A right click on empty space falls through.
    if (event->button() == Qt::RightButton) {
        const int row = indexOfItemAtPoint(event->position().toPoint());
        if (row >= 0) {
            Q_EMIT cellWasRightClicked(row, event->globalPosition().toPoint());
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
}

void ImageBrowserView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double clicks with any button but the left are swallowed, so doubleClicked, and with it
    // cellWasDoubleClicked, follow only the left button.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void ImageBrowserView::contextMenuEvent(QContextMenuEvent* event)
{
    // Right clicks on items are handled on press; a menu from the keyboard is not offered.
    event->accept();
}

} // namespace platform
