/*
 * The thumbnail grid of a library: cells laid out row by row and drawn by the cells themselves, of
 * which only the first itemCount() (asked of the controller) hold items. Presses select cells
 * (plain, shift for a range from an anchor, control to toggle), and a double click is passed to
 * the controller with the cell's row and column. A plain press moved more than 4 points starts a
 * drag carrying the cell's graphics and a TIFF picture. Drops are accepted by pasteboard type, the
 * target shown selected and highlighted, and concludeDrop() passes files, graphics, moves or
 * pictures to the controller. _anchorIndex, the kept press _downEvent and _dragCellIndex tie these
 * steps together.
 */
#include "app/LBLibraryMatrix.h"

#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Strings.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Pasteboard.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// How far a press moves before it becomes a drag, in points.
constexpr double DragThreshold = 4.0;

} // namespace

LBLibraryMatrix::LBLibraryMatrix(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

LBLibraryMatrix::~LBLibraryMatrix() = default;

std::unique_ptr<LBMatrixCell> LBLibraryMatrix::newCell() const
{
    // The prototype, when set, makes every new cell; otherwise a plain LBMatrixCell.
    return _prototype ? _prototype() : std::make_unique<LBMatrixCell>();
}

qint64 LBLibraryMatrix::itemCount() const
{
    // Items, not cells: there may be more cells than items, and cells past itemCount() - 1 are
    // empty slots.
    return _controller ? _controller->graphicCount() : 0;
}

// ==== Cells ===============================================================================

void LBLibraryMatrix::renewRows(qint64 rows, qint64 columns)
{
    // Negative sizes become 0; an unchanged shape returns before any repaint.
    rows = std::max<qint64>(rows, 0);
    columns = std::max<qint64>(columns, 0);
    if (rows == _rows && columns == _columns)
        return;
    QList<std::shared_ptr<LBMatrixCell>> cells;
    cells.reserve(rows * columns);
    // Cells keep their row and column, not their index: going from 2 by 3 to 2 by 4, the cell at
    // (1, 2) moves from index 5 to index 6 with its selection. New positions get fresh cells, and
    // cells outside the new shape are dropped.
    for (qint64 r = 0; r < rows; ++r) {
        for (qint64 c = 0; c < columns; ++c) {
            if (r < _rows && c < _columns)
                cells.append(_cells[r * _columns + c]);
            else
                cells.append(newCell());
        }
    }
    _cells = std::move(cells);
    _rows = rows;
    _columns = columns;
    // An anchor past the new cell count would let a shift range reach missing cells, so it is
    // forgotten.
    if (_anchorIndex >= cellCount())
        _anchorIndex = -1;
    update();
}

void LBLibraryMatrix::setCellSize(const QSizeF& size)
{
    _cellSize = size;
    update();
}

void LBLibraryMatrix::setIntercellSpacing(const QSizeF& spacing)
{
    _intercellSpacing = spacing;
    update();
}

LBMatrixCell* LBLibraryMatrix::cellAtIndex(qint64 index) const
{
    // Null for a negative or past-the-end index, so callers may pass -1 or a count.
    return index >= 0 && index < _cells.size() ? _cells[index].get() : nullptr;
}

QRectF LBLibraryMatrix::cellFrameAtRow(qint64 row, qint64 column) const
{
    // Cells step by size plus spacing: 64-wide cells with spacing 8 put column 2 at x 144.
    return QRectF(double(column) * (_cellSize.width() + _intercellSpacing.width()),
                  double(row) * (_cellSize.height() + _intercellSpacing.height()),
                  _cellSize.width(), _cellSize.height());
}

bool LBLibraryMatrix::getRow(qint64* row, qint64* column, const QPointF& point) const
{
    // With cell width 64 and spacing 8, x 150 gives column 2 (floor of 150 / 72) at offset 6,
    // inside the cell; x 140 gives column 1 at offset 68, in the spacing, so false.
    const double stepX = _cellSize.width() + _intercellSpacing.width();
    const double stepY = _cellSize.height() + _intercellSpacing.height();
    // Negative points are rejected, and zero steps are rejected before dividing by them.
    if (point.x() < 0 || point.y() < 0 || stepX <= 0 || stepY <= 0)
        return false;
    const qint64 c = qint64(std::floor(point.x() / stepX));
    const qint64 r = qint64(std::floor(point.y() / stepY));
    if (r >= _rows || c >= _columns)
        return false;
    // Not in the spacing after the cell.
    if (point.x() - double(c) * stepX >= _cellSize.width()
        || point.y() - double(r) * stepY >= _cellSize.height())
        return false;
    if (row)
        *row = r;
    if (column)
        *column = c;
    return true;
}

qint64 LBLibraryMatrix::indexOfCellAtPoint(const QPointF& point) const
{
    qint64 row = 0, column = 0;
    // Row-major index; -1 for a point outside every cell.
    return getRow(&row, &column, point) ? row * _columns + column : -1;
}

void LBLibraryMatrix::setBackgroundColor(const QColor& color)
{
    _backgroundColor = color;
    update();
}

void LBLibraryMatrix::setDrawsBackground(bool draws)
{
    _drawsBackground = draws;
    update();
}

// ==== Selection ===========================================================================

QList<qint64> LBLibraryMatrix::selectedIndexes() const
{
    QList<qint64> indexes;
    for (qint64 i = 0; i < _cells.size(); ++i) {
        if (_cells[i]->isSelected())
            indexes.append(i);
    }
    return indexes;
}

qint64 LBLibraryMatrix::selectedIndex() const
{
    // The lowest selected index, or -1; callers use it to test whether anything is selected.
    for (qint64 i = 0; i < _cells.size(); ++i) {
        if (_cells[i]->isSelected())
            return i;
    }
    return -1;
}

void LBLibraryMatrix::selectCellAtIndex(qint64 index)
{
    if (LBMatrixCell* cell = cellAtIndex(index)) {
        cell->setSelected(true);
        update();
    }
}

void LBLibraryMatrix::deselectAllCells()
{
    // Highlight is cleared along with selection.
    for (const std::shared_ptr<LBMatrixCell>& cell : std::as_const(_cells)) {
        cell->setSelected(false);
        cell->setHighlighted(false);
    }
    update();
}

void LBLibraryMatrix::highlightCellAtIndex(qint64 index, bool highlight)
{
    if (LBMatrixCell* cell = cellAtIndex(index)) {
        cell->setHighlighted(highlight);
        update();
    }
}

// ==== Drawing =============================================================================

void LBLibraryMatrix::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (_drawsBackground)
        painter.fillRect(dirty, _backgroundColor);
    if (_rows == 0 || _columns == 0)
        return;
    // Only the cells in the dirty rectangle.
    const double stepX = _cellSize.width() + _intercellSpacing.width();
    const double stepY = _cellSize.height() + _intercellSpacing.height();
    if (stepX <= 0 || stepY <= 0)
        return;
    // Only the rows and columns the dirty rectangle crosses, clamped to the grid: a dirty top of
    // 100 and bottom of 199 with stepY 72 draws rows 1 and 2.
    const qint64 firstRow = std::max<qint64>(0, qint64(std::floor(dirty.top() / stepY)));
    const qint64 lastRow = std::min<qint64>(_rows - 1, qint64(std::floor(dirty.bottom() / stepY)));
    const qint64 firstColumn = std::max<qint64>(0, qint64(std::floor(dirty.left() / stepX)));
    const qint64 lastColumn =
        std::min<qint64>(_columns - 1, qint64(std::floor(dirty.right() / stepX)));
    for (qint64 r = firstRow; r <= lastRow; ++r) {
        for (qint64 c = firstColumn; c <= lastColumn; ++c)
            _cells[r * _columns + c]->drawWithFrame(painter, cellFrameAtRow(r, c), this);
    }
}

// ==== Mouse ===============================================================================

void LBLibraryMatrix::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    mouseDown(event, 1);
}

void LBLibraryMatrix::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    mouseDown(event, 2);
}

void LBLibraryMatrix::mouseDown(QMouseEvent* event, int clickCount)
{
    // Shift wins over control: with both down, the press counts as a shift press.
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool toggle = !shift && event->modifiers().testFlag(Qt::ControlModifier);
    // With neither key down the press is kept for a drag, on a cell or not.
    if (!shift && !toggle)
        _downEvent.reset(event->clone());

    qint64 row = 0, column = 0;
    // A press in the spacing or outside the grid changes no selection; a plain press is still kept
    // for a drag.
    if (!getRow(&row, &column, event->position()))
        return;
    qint64 index = row * _columns + column;
    // A plain press clears the old selection and anchor first, even when it lands on an empty
    // cell.
    if (selectedIndex() >= 0 && !shift && !toggle) {
        deselectAllCells();
        if (_controller)
            _controller->enableMinusButton(false);
        _anchorIndex = -1;
    }
    const qint64 last = itemCount() - 1;
    // Past the last item, a plain or toggle press selects nothing, while a shift press clamps to
    // the last item: with 5 items, a shift press on cell 8 uses index 4.
    if (index > last) {
        if (!shift || last < 0)
            return;
        index = last;
    }
    // A range from the anchor to the index inclusive; the anchor stays. Shift without an anchor
    // falls to the next branch.
    if (shift && _anchorIndex >= 0) {
        deselectAllCells();
        for (qint64 i = std::min(_anchorIndex, index); i <= std::max(_anchorIndex, index); ++i) {
            selectCellAtIndex(i);
            highlightCellAtIndex(i, true);
        }
    } else if (!toggle || _anchorIndex < 0) {
        // A plain press, or a shift or toggle press with no anchor, selects the one cell and makes
        // it the anchor.
        highlightCellAtIndex(index, true);
        selectCellAtIndex(index);
        _anchorIndex = index;
    } else if (LBMatrixCell* cell = cellAtIndex(index)) {
        // A toggle press with an anchor flips one cell and leaves the anchor where it is.
        const bool select = !cell->isSelected();
        cell->setSelected(select);
        cell->setHighlighted(select);
        update();
    }
    if (!_controller)
        return;
    // Only enables here; a plain press disabled the button above.
    if (selectedIndex() >= 0)
        _controller->enableMinusButton(true);
    // Sent after the selection is made, with the index split back into row and column (for a
    // clamped shift press, the last item's).
    if (clickCount >= 2)
        _controller->processDoubleClickAtRow(index / _columns, index % _columns);
}

void LBLibraryMatrix::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers keys = event->modifiers();
    // Only a plain left-button move from a kept press can start a drag.
    if (!_downEvent || keys.testFlag(Qt::ShiftModifier) || keys.testFlag(Qt::ControlModifier)
        || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPointF moved = event->position() - _downEvent->position();
    // Within 4 points of the press on both axes nothing happens, and the press stays kept.
    if (std::abs(moved.x()) <= DragThreshold && std::abs(moved.y()) <= DragThreshold)
        return;
    // The item test uses the current position, while startDrag() takes its cell from the kept
    // press.
    const qint64 index = indexOfCellAtPoint(event->position());
    if (index >= 0 && index < itemCount()) {
        _dragOriginatedInThisView = true;
        startDrag(*_downEvent);
    }
    // Whether or not a drag ran, the press is dropped, so one press gives at most one drag
    // attempt.
    _dragCellIndex = -1;
    _downEvent.reset();
    _dragOriginatedInThisView = false;
    if (_controller)
        _controller->enableMinusButton(false);
}

void LBLibraryMatrix::mouseReleaseEvent(QMouseEvent* event)
{
    (void)event;
    // A release ends any chance of a drag from this press.
    _downEvent.reset();
}

QString LBLibraryMatrix::pasteboardTypeForGraphics(const QList<LBGraphicPtr>& graphics)
{
    // A single LBImage gets LBPrintLine1PboardType; any other set, several images included, gets
    // LBPrintLinePboardType.
    return graphics.size() == 1 && dynamic_cast<const LBImage*>(graphics.first().get())
               ? LBPrintLine1PboardType
               : LBPrintLinePboardType;
}

void LBLibraryMatrix::startDrag(const QMouseEvent& event)
{
    qint64 row = 0, column = 0;
    if (!_controller || !getRow(&row, &column, event.position()))
        return;
    // Kept so that a drop back into this view becomes a move from this index rather than an
    // insertion.
    _dragCellIndex = row * _columns + column;
    const QList<LBGraphicPtr> graphics = _controller->graphicsForCell(_dragCellIndex);
    // No graphics for an item cell means a linked picture file is gone; the alert says so and no
    // drag starts.
    if (graphics.isEmpty()) {
        platform::Alert alert;
        alert.messageText = platform::LocalizedString(QStringLiteral("Missing File"),
                                                      QStringLiteral("DialogStrings"));
        alert.informativeText = platform::LocalizedString(
            QStringLiteral("This image was created by linking to a file which has since been "
                           "moved or deleted. You must restore the original file in order to "
                           "use this image."),
            QStringLiteral("DialogStrings"));
        alert.buttons = {
            platform::LocalizedString(QStringLiteral("OK"), QStringLiteral("DialogStrings"))};
        alert.runModal();
        return;
    }

    const QByteArray data = LBDocument::dataForGraphics(graphics);
    const QString type = pasteboardTypeForGraphics(graphics);
    std::shared_ptr<platform::Image> image;
    QPointF pointerOffset; // where the pointer holds the image, when not centred on the cell
    bool centred = true;
    if (graphics.size() == 1) {
        // The picture is drawn from a copy that carries the original's picture file paths; a text
        // box's outline is forced on only while its picture is made.
        const LBGraphicPtr copy = graphics.first()->copy();
        copy->copyImageFilePathsFromGraphic(*graphics.first());
        if (copy->isTextBox()) {
            auto* text = static_cast<LBTextArea*>(copy.get());
            text->forceDrawTextOutline(true);
            image = copy->copyToImageWithScale(_controller->documentZoomFactor(), 1.0, false, true);
            text->forceDrawTextOutline(false);
        } else {
            image = copy->copyToImageWithScale(_controller->documentZoomFactor(), 1.0, true, false);
        }
        const auto* curve = dynamic_cast<const LBCurvedLine*>(graphics.first().get());
        if (curve && curve->numControlPoints() == 1) {
            centred = false;
            pointerOffset = QPointF(4, 2);
        }
    } else {
        // Several graphics are composed into one picture by the controller.
        image = _controller->createImageFromGraphics(graphics, true);
    }
    // Without an image the drag shows an empty picture.
    const QImage picture = image ? image->forcedBitmapImageRep() : QImage();

    platform::Drag drag(this);
    // The graphics data goes in under its own type, and TIFF is added only when there is an image.
    drag.pasteboard().declareTypes({type, platform::TIFFPboardType});
    drag.pasteboard().setData(data, type);
    if (image)
        drag.pasteboard().setData(image->TIFFRepresentationUsingLZW(), platform::TIFFPboardType);
    // The image starts centred on the cell (a one-point curve: at the pointer less (4, 2)).
    const QRectF frame = cellFrameAtRow(row, column);
    const QPointF pointer = event.position();
    QPointF imageTopLeft;
    // For a 64 by 64 cell at (72, 0) and a 40 by 30 picture, the top left is (84, 17); a pointer
    // at (90, 20) then holds the picture at (6, 3).
    if (centred)
        imageTopLeft = QPointF(frame.left() + (frame.width() - picture.width()) / 2.0,
                               frame.top() + (frame.height() - picture.height()) / 2.0);
    else
        imageTopLeft = pointer - pointerOffset;
    drag.setImage(picture, (pointer - imageTopLeft).toPoint());
    // Copy and move are offered, copy being the default.
    drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// ==== Dropping ============================================================================

Qt::DropAction LBLibraryMatrix::dragOperationForPasteboard(const platform::Pasteboard& pasteboard,
                                                           bool fromThisView) const
{
    if (!_acceptsDrags)
        return Qt::IgnoreAction;
    // Graphics or file names are moved when dragged from this view and copied otherwise; a picture
    // alone is always copied.
    if (!pasteboard
             .availableTypeFromArray(
                 {LBPrintLinePboardType, LBPrintLine1PboardType, platform::FilenamesPboardType})
             .isNull())
        return fromThisView ? Qt::MoveAction : Qt::CopyAction;
    if (!pasteboard.availableImageType().isNull())
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

qint64 LBLibraryMatrix::targetIndexForPoint(const QPointF& point) const
{
    const qint64 count = itemCount();
    const qint64 index = indexOfCellAtPoint(point);
    // A point past the items, in the spacing or outside the grid targets the end: with 5 items,
    // cell 7 gives 5. Index 5, the first empty cell, is allowed as it stands.
    return index >= 0 && index <= count ? index : count;
}

void LBLibraryMatrix::showTarget(const QPointF& point)
{
    const qint64 target = targetIndexForPoint(point);
    // A target already shown alone and highlighted is left as it is, so repeated move events redo
    // nothing.
    if (selectedIndexes() == QList<qint64>{target} && cellAtIndex(target)
        && cellAtIndex(target)->isHighlighted())
        return;
    deselectAllCells();
    // A target equal to the cell count has no cell, and these calls then do nothing.
    selectCellAtIndex(target);
    highlightCellAtIndex(target, true);
}

namespace {

bool dragIsFrom(const QWidget* view)
{
    const platform::Drag* drag = platform::Drag::current();
    return drag && drag->source() == view;
}

} // namespace

bool LBLibraryMatrix::acceptDrag(QDropEvent* event)
{
    // The event's data is wrapped as a pasteboard to test its types.
    const platform::Pasteboard pasteboard(const_cast<QMimeData*>(event->mimeData()));
    const Qt::DropAction action = dragOperationForPasteboard(pasteboard, dragIsFrom(this));
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

void LBLibraryMatrix::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptDrag(event))
        showTarget(event->position());
}

void LBLibraryMatrix::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptDrag(event))
        showTarget(event->position());
}

void LBLibraryMatrix::dragLeaveEvent(QDragLeaveEvent* event)
{
    (void)event;
    // Leaving clears only the lowest selected cell, the one showShowTarget() marked.
    const qint64 selected = selectedIndex();
    if (selected >= 0) {
        highlightCellAtIndex(selected, false);
        if (LBMatrixCell* cell = cellAtIndex(selected))
            cell->setSelected(false);
    }
}

void LBLibraryMatrix::dropEvent(QDropEvent* event)
{
    if (!acceptDrag(event))
        return;
    platform::Pasteboard pasteboard(const_cast<QMimeData*>(event->mimeData()));
    // The target is worked out again from the drop point.
    concludeDrop(pasteboard, targetIndexForPoint(event->position()));
}

void LBLibraryMatrix::concludeDrop(platform::Pasteboard& pasteboard, qint64 target)
{
    if (_controller) {
        const QStringList types = pasteboard.types();
        const QString printLine =
            pasteboard.availableTypeFromArray({LBPrintLinePboardType, LBPrintLine1PboardType});
        // File names come first, then graphics, then a picture alone.
        if (types.contains(platform::FilenamesPboardType)) {
            _controller->addImageFilesToLibrary(pasteboard.filenames(), true);
        } else if (!printLine.isNull()) {
            // A drop on the dragged cell itself does nothing; -1 means the graphics came from
            // elsewhere and are added, otherwise the item is moved.
            if (_dragCellIndex != target) {
                if (_dragCellIndex == -1)
                    _controller->makeNewGraphicsFromPasteboard(pasteboard, target);
                else
                    _controller->moveGraphicAtIndex(_dragCellIndex, target);
            }
        } else if (!pasteboard.availableImageType().isNull()) {
            _controller->makeNewImageFromPasteboard(pasteboard, target);
        }
    }
    // The shown target is cleared after the drop, and the minus button disabled.
    const qint64 selected = selectedIndex();
    if (selected >= 0) {
        if (LBMatrixCell* cell = cellAtIndex(selected)) {
            cell->setSelected(false);
            cell->setHighlighted(false);
        }
        update();
    }
    if (_controller)
        _controller->enableMinusButton(false);
}
