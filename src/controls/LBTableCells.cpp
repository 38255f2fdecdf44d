/*
 * Paints the table cells declared in the header as item delegates. Each paint copies the row's
 * style option, lets the view's style draw the background, selection and text, and draws pictures
 * through a platform GraphicsContext. PainterContext wraps the delegate's painter in a
 * GraphicsContext only when none is current on it, so images and the shared shadow reach that
 * painter. Pictures come from a provider, the row's decoration or the cell's own image, tried in a
 * different order by each cell. Each updateEditorGeometry places the editor on the text part,
 * using the same frame functions that paint uses.
 */
#include "controls/LBTableCells.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Shadow.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

// A graphics context on the delegate's painter for the time of one paint, unless drawing
// already goes through one on that painter.
class PainterContext
{
public:
    // When the current context already draws on this painter, that context is reused and nothing
    // is created. Otherwise a new context is made current through a Scope for as long as this
    // object lives.
    explicit PainterContext(QPainter* painter)
    {
        GraphicsContext* current = GraphicsContext::current();
        if (current && current->painter() == painter)
            return;
        _context = std::make_unique<GraphicsContext>(painter, true);
        _scope = std::make_unique<GraphicsContext::Scope>(*_context);
    }
    // The scope ends first, so the context it made current is no longer current when the context
    // itself is destroyed.
    ~PainterContext()
    {
        _scope.reset();
        _context.reset();
    }

private:
    std::unique_ptr<GraphicsContext> _context;
    std::unique_ptr<GraphicsContext::Scope> _scope;
};

// The application font at the given point size, optionally bold; the captions below use it.
QFont systemFontOfSize(qreal size, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// A row's decoration (a QImage or a QPixmap) as an image of its size in points.
std::shared_ptr<Image> decorationImage(const QModelIndex& index)
{
    // A QPixmap is checked first and converted with toImage. Any other value that converts to
    // QImage is taken as it is. Anything else, or a null picture, gives nullptr.
    const QVariant decoration = index.data(Qt::DecorationRole);
    QImage bitmap;
    if (decoration.typeId() == QMetaType::QPixmap)
        bitmap = decoration.value<QPixmap>().toImage();
    else if (decoration.canConvert<QImage>())
        bitmap = decoration.value<QImage>();
    if (bitmap.isNull())
        return nullptr;
    // The size is in device-independent units: a 64×64-pixel bitmap with a device pixel ratio of 2
    // gives a 32×32 image.
    return Image::fromBitmap(bitmap, bitmap.deviceIndependentSize());
}

QStyle* styleOf(const QStyleOptionViewItem& option)
{
    // The style of the view that draws the row, or the application's style when the option has no
    // widget.
    return option.widget ? option.widget->style() : QApplication::style();
}

// The row's background and selection over the option's whole frame, without its text or
// picture.
void drawRowBackground(QPainter* painter, const QStyleOptionViewItem& option)
{
    // With the text, the decoration flag and the icon removed, CE_ItemViewItem paints only the
    // panel: the background and the selection.
    QStyleOptionViewItem background(option);
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDecoration;
    background.icon = QIcon();
    styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
}

// The text alone in the rectangle, in the colour the row's state gives it, over the
// background drawn already.
void drawRowText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect)
{
    // The selected and focus states are removed, so the style paints no second selection or focus
    // frame over the background already drawn. The Text colour is set to HighlightedText on
    // selected rows so the text stays readable.
    QStyleOptionViewItem text(option);
    text.rect = rect;
    text.features &= ~QStyleOptionViewItem::HasDecoration;
    text.icon = QIcon();
    text.backgroundBrush = Qt::NoBrush;
    text.state &= ~QStyle::State_Selected;
    text.state &= ~QStyle::State_HasFocus;
    text.palette.setColor(QPalette::Text, (option.state & QStyle::State_Selected)
                                              ? option.palette.color(QPalette::HighlightedText)
                                              : option.palette.color(QPalette::Text));
    styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &text, painter, option.widget);
}

// A white card under a picture, casting the shared shadow.
void fillCard(QPainter& painter, const QRectF& rect)
{
    // The shadow's area reaches 8 points past each side of the card, beyond the shadow's 4-point
    // blur and 1-point offset.
    LBCellShadow::startShadow(rect.adjusted(-8, -8, 8, 8));
    // Inside the shadow's layer, drawing goes to the layer's painter.
    GraphicsContext* context = GraphicsContext::current();
    (context ? *context->painter() : painter).fillRect(rect, Qt::white);
    // Must follow every startShadow; it ends the shadowed drawing in the current context.
    LBCellShadow::stopShadow();
}

} // namespace

// --- LBImageTextCell ---

LBImageTextCell::LBImageTextCell(QObject* parent) : QStyledItemDelegate(parent)
{}

LBImageTextCell::~LBImageTextCell() = default;

// The provider's image wins. A provider that returns null, or no provider at all, falls back to
// the cell's image, which may be null too.
std::shared_ptr<Image> LBImageTextCell::imageForIndex(const QModelIndex& index) const
{
    if (_provider) {
        if (auto image = _provider(index))
            return image;
    }
    return _image;
}

// Example: a cell 20 high with a 16-high icon gives y + ceil(2) = y + 2. A cell 17 high gives y +
// ceil(0.5) = y + 1.
QRectF LBImageTextCell::imageFrameForCellFrame(const QRectF& cellFrame, const Image* image)
{
    if (!image)
        return QRectF();
    const QSizeF size = image->size();
    return QRectF(QPointF(cellFrame.x() + 2,
                          cellFrame.y() + std::ceil((cellFrame.height() - size.height()) / 2)),
                  size);
}

QRectF LBImageTextCell::textFrameForCellFrame(const QRectF& cellFrame, const Image* image)
{
    // The split is capped at the frame's width, so the text frame's width never goes below zero.
    // Example: a 20-wide icon in a 100-wide cell gives text from x + 23, 77 wide; a 10-wide cell
    // gives width 0.
    const qreal split = qMin(cellFrame.width(), (image ? image->size().width() : 0) + 3);
    return cellFrame.adjusted(split, 0, 0, 0);
}

void LBImageTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const auto image = imageForIndex(index);
    QStyleOptionViewItem row(option);
    initStyleOption(&row, index);
    // The cell draws the icon itself, before the text: the row's own decoration would
    // otherwise be drawn a second time, inside the text part.
    row.features &= ~QStyleOptionViewItem::HasDecoration;
    row.icon = QIcon();
    // Without an icon, the row is drawn as the style draws it, with the decoration removed.
    if (!image) {
        styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &row, painter, option.widget);
        return;
    }
    const QRectF frame = option.rect;
    const qreal split = qMin(frame.width(), image->size().width() + 3);
    const QRectF imagePart(frame.x(), frame.y(), split, frame.height());
    // The row's background and selection run under the icon too, as a row's do.
    drawRowBackground(painter, row);
    {
        // The image goes through a graphics context that ends with this block, before the text is
        // drawn with the plain painter.
        PainterContext context(painter);
        const QSizeF size = image->size();
        // Its lower edge half its height below the middle of the cell.
        const qreal bottom = frame.y() + std::ceil((frame.height() + size.height()) / 2);
        image->drawInRect(QRectF(QPointF(imagePart.x() + 2, bottom - size.height()), size));
    }
    // The text frame is rounded to whole pixels by toRect before the style draws into it.
    drawRowText(painter, row, textFrameForCellFrame(frame, image.get()).toRect());
}

// The width grows by 3 plus the icon's width rounded up, matching the text offset in paint; the
// height is unchanged. Example: a base of 80×18 with a 16.5-wide icon gives 100×18.
QSize LBImageTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto image = imageForIndex(index);
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return size + QSize(3 + (image ? int(std::ceil(image->size().width())) : 0), 0);
}

// The editor covers only the part to the right of the icon, the same frame paint draws the text
// in.
void LBImageTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    const auto image = imageForIndex(index);
    QStyleOptionViewItem textOption(option);
    textOption.rect = textFrameForCellFrame(option.rect, image.get()).toRect();
    QStyledItemDelegate::updateEditorGeometry(editor, textOption, index);
}

// --- LBCenteredTextCell ---

LBCenteredTextCell::LBCenteredTextCell(QObject* parent) : QStyledItemDelegate(parent)
{}

LBCenteredTextCell::~LBCenteredTextCell() = default;

// Wrapping is measured at the bounds' width. Example: bounds 40 high with text 15 high give y +
// 12.5 and height 15. Text as high as the bounds, or higher, keeps the bounds.
QRectF LBCenteredTextCell::drawingRectForBounds(const QRectF& bounds, const QString& text,
                                                const QFont& font) const
{
    if (_editingOrSelecting)
        return bounds;
    const qreal textHeight =
        QFontMetricsF(font)
            .boundingRect(QRectF(0, 0, bounds.width(), 0), Qt::TextWordWrap, text)
            .height();
    if (textHeight >= bounds.height())
        return bounds;
    return QRectF(bounds.x(), bounds.y() + (bounds.height() - textHeight) / 2, bounds.width(),
                  textHeight);
}

void LBCenteredTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem centred(option);
    initStyleOption(&centred, index);
    // The row's background and selection over the whole frame, the text in the middle.
    QStyleOptionViewItem background(centred);
    // The first pass keeps everything but the text, so the background and selection cover the
    // whole frame.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    // The centring starts from the whole cell rectangle, not from the style's text sub-rectangle.
    centred.rect = drawingRectForBounds(option.rect, centred.text, centred.font).toRect();
    centred.backgroundBrush = Qt::NoBrush;
    // As in drawRowText, the selection is removed for the second pass, and the highlighted colour
    // keeps selected text readable.
    centred.state &= ~QStyle::State_Selected;
    centred.palette.setColor(QPalette::Text, (option.state & QStyle::State_Selected)
                                                 ? option.palette.color(QPalette::HighlightedText)
                                                 : option.palette.color(QPalette::Text));
    style->drawControl(QStyle::CE_ItemViewItem, &centred, painter, widget);
}

void LBCenteredTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    QStyleOptionViewItem centred(option);
    initStyleOption(&centred, index);
    centred.rect = drawingRectForBounds(option.rect, centred.text, centred.font).toRect();
    // The platform's placement runs with the flag set, so it does not centre again.
    _editingOrSelecting = true;
    QStyledItemDelegate::updateEditorGeometry(editor, centred, index);
    _editingOrSelecting = false;
}

// --- The shared shadow ---

const Shadow& LBCellShadow::sharedShadow()
{
    // A function-local static, built once on first use: black, 1 point down, blur 4.
    static const Shadow shadow{QSizeF(0, 1), 4, QColor(0, 0, 0)};
    return shadow;
}

void LBCellShadow::startShadow(const QRectF& bounds)
{
    // Outside any current context (no PainterContext), nothing happens, and fillCard's white fill
    // is drawn without a shadow.
    if (GraphicsContext* context = GraphicsContext::current())
        context->beginShadowedDrawing(sharedShadow(), bounds);
}

void LBCellShadow::stopShadow()
{
    if (GraphicsContext* context = GraphicsContext::current())
        context->endShadowedDrawing();
}

// --- LBTemplateCell ---

LBTemplateCell::LBTemplateCell(QObject* parent) : QStyledItemDelegate(parent)
{}

LBTemplateCell::~LBTemplateCell() = default;

QRectF LBTemplateCell::imageRectForFrame(const QRectF& frame, const QSizeF& imageSize)
{
    // Not rounded. Example: a 100×100 frame at the origin and a 60×40 picture give x 20 and y (100
    // − 40) / 2 − 6 = 24.
    return QRectF(frame.x() + (frame.width() - imageSize.width()) / 2,
                  frame.y() + (frame.height() - imageSize.height()) / 2 - 6, imageSize.width(),
                  imageSize.height());
}

QRectF LBTemplateCell::captionRectForFrame(const QRectF& frame)
{
    // 14 high, with its bottom 4 points above the frame's: a frame 100 high gives y + 82 to y +
    // 96.
    return QRectF(frame.x(), frame.y() + frame.height() - 18, frame.width(), 14);
}

void LBTemplateCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, bool on,
                                           const Image* image, const QString& title,
                                           const QColor& selectionColor) const
{
    if (!image)
        return;
    // The context must exist before fillCard, so that startShadow finds a current context to
    // shadow.
    PainterContext context(&painter);
    const QRectF imageRect = imageRectForFrame(frame, image->size());
    // A white card with a soft drop shadow under the picture.
    fillCard(painter, imageRect);
    image->drawInIntegralRect(imageRect, QRectF(), QPainter::CompositionMode_SourceOver, 1.0);
    if (on) {
        painter.save();
        // A 3-point pen is stroked centred on the picture's edge, so the outline reaches past the
        // card on every side.
        painter.setPen(QPen(selectionColor, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(imageRect);
        painter.restore();
    }
    painter.save();
    painter.setFont(systemFontOfSize(10));
    // The caption takes the application palette's Text colour, whatever the row's selection.
    painter.setPen(QApplication::palette().color(QPalette::Text));
    painter.drawText(captionRectForFrame(frame), Qt::AlignHCenter | Qt::AlignTop, title);
    painter.restore();
}

void LBTemplateCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    // The row's decoration comes before the cell's image. The cell's title is used only when the
    // row has no display data at all; an empty string still replaces it.
    const auto fromRow = decorationImage(index);
    const auto image = fromRow ? fromRow : _image;
    const QVariant text = index.data(Qt::DisplayRole);
    drawInteriorWithFrame(*painter, option.rect, option.state & QStyle::State_Selected, image.get(),
                          text.isValid() ? text.toString() : _title,
                          option.palette.color(QPalette::Highlight));
}

QSize LBTemplateCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // _cellSize starts as an invalid QSize, so the base size is used until one is set.
    return _cellSize.isValid() ? _cellSize : QStyledItemDelegate::sizeHint(option, index);
}

// --- LBThumbnailCell ---

LBThumbnailCell::LBThumbnailCell(QObject* parent) : QStyledItemDelegate(parent)
{}

LBThumbnailCell::~LBThumbnailCell() = default;

QRectF LBThumbnailCell::textFrameForCellFrame(const QRectF& frame)
{
    // 14 high, with its bottom 5 points above the frame's.
    return QRectF(frame.x(), frame.y() + frame.height() - 19, frame.width(), 14);
}

QRectF LBThumbnailCell::roundRectToIntegerBoundaries(const QRectF& rect)
{
    return Image::roundRectToIntegerBoundaries(rect);
}

QRectF LBThumbnailCell::imageRectForFrame(const QRectF& frame, const QSizeF& imageSize) const
{
    QSizeF size = imageSize;
    // Example: with the limit 80, a 160×120 picture scales by 0.5 to 80×60; a 60×40 picture stays
    // as it is. In a 100×100 frame the 80×60 picture gets y (100 − 60) / 2 − 9 = 11.
    const qreal larger = qMax(size.width(), size.height());
    if (_maxImageSize != 0 && larger > _maxImageSize)
        size *= _maxImageSize / larger;
    return QRectF(frame.x() + (frame.width() - size.width()) / 2,
                  frame.y() + (frame.height() - size.height()) / 2 - 9, size.width(),
                  size.height());
}

void LBThumbnailCell::drawHeaderWithFrame(QPainter& painter, const QRectF& frame,
                                          const QString& title) const
{
    // The band covers the table's cell spacing too.
    const QRectF band = frame.adjusted(-1, 0, 19, 0);
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    painter.fillRect(band, gradient);
    const QColor lineColor = QColor::fromRgbF(0.75f, 0.75f, 0.75f);
    // The lines lie just above the frame and along its bottom edge, each 20 points wider than the
    // band.
    painter.fillRect(QRectF(band.x(), frame.y() - 1, band.width() + 20, 1), lineColor);
    painter.fillRect(QRectF(band.x(), frame.y() + frame.height(), band.width() + 20, 1), lineColor);
    if (title.isEmpty())
        return;
    // The caption sits 4 points lower than a thumbnail's text frame and is 20 points narrower on
    // the right.
    const QRectF caption = textFrameForCellFrame(frame).translated(0, 4).adjusted(0, 0, -20, 0);
    painter.save();
    painter.setFont(systemFontOfSize(10, true));
    painter.setPen(QColor(255, 255, 255, 128));
    // A half-transparent white copy 1 point lower goes under the dark text, for an embossed look.
    painter.drawText(caption.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, title);
    painter.setPen(QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, title);
    painter.restore();
}

void LBThumbnailCell::drawThumbnailWithFrame(QPainter& painter, const QRectF& frame,
                                             const Image& image) const
{
    PainterContext context(&painter);
    const QRectF imageRect = imageRectForFrame(frame, image.size());
    // Only with the background on do the white card and its shadow go behind the picture.
    if (!_inhibitBackground)
        fillCard(painter, imageRect);
    // Only the picture is snapped to whole pixels; the card keeps the unrounded rectangle.
    image.drawInRect(roundRectToIntegerBoundaries(imageRect));
}

void LBThumbnailCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QRectF frame = option.rect;
    // Header rows show the display text as the band's title and no picture.
    if (_isHeaderRow || (_headerTest && _headerTest(index))) {
        drawHeaderWithFrame(*painter, frame, index.data(Qt::DisplayRole).toString());
        return;
    }
    // The provider comes first, then the row's decoration, then the cell's image.
    std::shared_ptr<Image> image = _provider ? _provider(index) : nullptr;
    if (!image)
        image = decorationImage(index);
    if (!image)
        image = _image;
    if (!image)
        return; // a thumbnail row without a picture draws nothing
    drawThumbnailWithFrame(*painter, frame, *image);
    // The caption as a text cell draws it, in the text frame.
    QStyleOptionViewItem initialised(option);
    initStyleOption(&initialised, index);
    // The caption is drawn by the style in the text frame, centred, with the decoration and its
    // size cleared so no icon space is taken from the caption.
    initialised.rect = textFrameForCellFrame(frame).toRect();
    initialised.displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    initialised.features &= ~QStyleOptionViewItem::HasDecoration;
    initialised.icon = QIcon();
    initialised.decorationSize = QSize();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &initialised, painter, widget);
}

QSize LBThumbnailCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return _cellSize.isValid() ? _cellSize : QStyledItemDelegate::sizeHint(option, index);
}

void LBThumbnailCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QStyleOptionViewItem textOption(option);
    // The editor takes the caption's frame, where paint draws the text.
    textOption.rect = textFrameForCellFrame(option.rect).toRect();
    QStyledItemDelegate::updateEditorGeometry(editor, textOption, index);
}
