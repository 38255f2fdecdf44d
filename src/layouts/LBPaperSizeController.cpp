/*
 * Edits a layout's paper and label grid in a pane built on first use: pop-ups for the card type,
 * the units and the paper or envelope size, portrait and landscape buttons, and fields for the
 * paper, label, grid, margin, gap and corner sizes. setDimensionInfo() takes a layout map,
 * normalises it and shows it in the chosen unit. Each edit is written back into _dimensionInfo in
 * points, and the miniature and overflow warning are then rebuilt and the LBLayoutSheetController
 * is told. _orig and _shownText hold what each field last showed, so untouched values keep their
 * stored precision and shown text is never refused. dimensionInfo() saves the fields before
 * returning the map.
 */
#include "layouts/LBPaperSizeController.h"

#include "document/DimensionInfo.h"
#include "layouts/LBLayoutSheetController.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/FieldNotice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Info = DimensionInfo;
using Pane = LBPaperSizeController;

// The user-defaults key of the unit last chosen in the pop-up: 0 inches, 1 millimetres, anything
// else points.
const QString unitDefaultKey = QStringLiteral("CustomPaperSizeUnitType");
// Category names stored under Info::category and compared against it when a layout is loaded and
// saved.
const QString addressLabels = QStringLiteral("Address Labels");
const QString envelopes = QStringLiteral("Envelopes");
const QString letterhead = QStringLiteral("Letterhead");
const QString discLabels = QStringLiteral("Disc Labels");

// US Letter (8.5 × 11 inches at 72 points each) and A4 (210 × 297 mm), in points, upright.
constexpr QSizeF letterSize(612.0, 792.0);
constexpr QSizeF a4Size(595.2755907, 841.88976399);

// Heights of the pane's blocks: the paper block is always there, the label block only for
// label sheets, the corner row only for rounded labels.
constexpr double paperBlockHeight = 179;
// With both optional blocks shown the pane is 179 + 221 + 34 = 434 pixels high; an envelope or
// letterhead shows only the 179-pixel paper block.
constexpr double labelBlockHeight = 221;
constexpr double cornerRowHeight = 34;

bool isFullSheet(qint64 code)
{
    // Envelopes and letterhead are a single label covering the whole paper, with no grid, margins
    // or gaps to edit.
    return Info::isEnvelopeType(code) || Info::isLetterheadType(code);
}

QString sheetString(const QString& key)
{
    // Every visible string of the pane goes through the layout sheet's string table.
    return LBLayoutSheetController::layoutSheetString(key);
}

// The number a field's text starts with, in single precision as the fields hold it.
double parseField(const QString& text)
{
    // Takes the longest leading decimal number and ignores the rest: "12.5 mm" reads 12.5, "12,5"
    // reads 12, and "abc" or "" read 0. Rounding through float matches what the fields can hold,
    // so a value read back compares equal to the one shown.
    static const QRegularExpression leading(
        QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0.0;
    // (A negative zero is stored as 0.)
    return double(float(match.captured(0).trimmed().toDouble())) + 0.0;
}

// What a field takes, in points (counts as they are), and the value's name in what the
// sheet says of a refused text. The lower bounds of the sizes and counts are told by the
// sheet's own warnings ("Type a paper width and height greater than 0."), which also say
// what to type for a field left empty or holding no number.
struct FieldRange
{
    // The name looked up in the sheet's strings for the refusal message.
    const char* name;
    double minimum;
    // The largest value in points (or as a count); the minimum is the smallest, and is itself
    // excluded when aboveMinimum is set.
    double maximum;
    bool aboveMinimum;
    // Counts must be whole numbers and are not scaled by the unit.
    bool count;
    // Set where a value at or below the minimum, or text with no number, is left to the
    // miniature's own warnings rather than refused.
    bool hasOwnWarning;
};

const FieldRange& rangeOf(LBPaperSizeController::Field field)
{
    // A sheet is at most the largest page (200 inches a side), and so is every length on it;
    // a margin may be negative (the labels then do not fit, which the sheet says), a gap not.
    constexpr double side = Info::MaxPageSide;
    constexpr double counts = double(Info::MaxRowsOrColumns);
    // The rows follow the order of LBPaperSizeController::Field, which indexes this array.
    static const FieldRange ranges[LBPaperSizeController::FieldCount] = {
        {"paper width", 0, side, true, false, true},
        {"paper height", 0, side, true, false, true},
        {"label width", 0, side, true, false, true},
        {"label height", 0, side, true, false, true},
        {"number of rows", 1, counts, false, true, true},
        {"number of columns", 1, counts, false, true, true},
        {"top margin", -side, side, false, false, false},
        {"left margin", -side, side, false, false, false},
        {"horizontal gap", 0, side, false, false, false},
        {"vertical gap", 0, side, false, false, false},
        {"corner radius", 0, side, false, false, false},
    };
    return ranges[field];
}

QString unitSuffix(LBPaperSizeController::Unit unit)
{
    switch (unit) {
    // The suffix added to the upper bound in a refusal message; any unit other than inches and
    // millimetres reads as points.
    case LBPaperSizeController::Inches: return QStringLiteral(" in");
    case LBPaperSizeController::Millimetres: return QStringLiteral(" mm");
    default: return QStringLiteral(" pt");
    }
}

QString formatLength(double value)
{
    // Four decimals with trailing zeros and any bare point removed: 0.5 gives "0.5000", then
    // "0.5"; 3 gives "3.0000", "3.", then "3".
    QString text = QString::number(value, 'f', 4);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.00001 prints as "-0.0000" and is trimmed to "-0"; it is shown as
    // "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

bool sameSize(const QSizeF& a, const QSizeF& b)
{
    // The layout's lengths may have passed through single precision.
    return std::abs(a.width() - b.width()) < 1e-3 && std::abs(a.height() - b.height()) < 1e-3;
}

// The same paper upright or turned on its side (a landscape page).
bool samePaper(const QSizeF& a, const QSizeF& b)
{
    // Letter at 792 × 612 matches letterSize through the transposed comparison.
    return sameSize(a, b) || sameSize(a, b.transposed());
}

// What a change of card type into another kind of card starts from: that kind's usual paper
// (the standard address-label sheet, plain or rounded as chosen; a size 10 envelope; a letter
// page), the keys it leaves out and its orientation.
struct CardKindPreset
{
    // Whether a card type belongs to this kind; the preset applies only when the old type does not
    // and the new one does.
    bool (*isKind)(qint64 code);
    // The label type stored after the change, given the type the pop-up chose.
    qint64 (*labelType)(qint64 chosen);
    // Merged into the layout over its existing keys; removed lists keys deleted afterwards;
    // landscape sets the orientation buttons.
    QVariantMap values;
    QStringList removed;
    bool landscape;
};

// The preset of the kind newType enters, or nullptr when it stays within oldType's kind.
const CardKindPreset* presetEnteredBy(qint64 oldType, qint64 newType)
{
    // Kinds in order: label sheets (anything not full-sheet), envelopes and letterhead. The first
    // kind newType enters wins, and at most one can match, since the kinds do not overlap.
    static const CardKindPreset presets[] = {
        {[](qint64 code) { return !isFullSheet(code); },
         [](qint64 chosen) {
             // The preset keeps the rounded or plain shape chosen but always stores the horizontal
             // label type.
             return qint64(Info::hasRoundedCorners(chosen) ? Info::HorizontalRoundedLabel
                                                           : Info::HorizontalLabel);
         },
         {{Info::labelWidth, 288.0},
          {Info::labelHeight, 108.0},
          {Info::numRows, 7},
          {Info::numColumns, 2},
          {Info::topMargin, 18.0},
          {Info::leftMargin, 11.232},
          {Info::hLabelSpace, 13.536},
          {Info::vLabelSpace, 0.0},
          {Info::pageWidth, 612.0},
          {Info::pageHeight, 792.0},
          {Info::category, addressLabels},
          {Info::paperSize, QStringLiteral("Letter")}},
         {Info::description},
         false},
        {Info::isEnvelopeType,
         [](qint64) { return qint64(Info::HorizontalEnvelope); },
         {{Info::labelWidth, 684.0},
          {Info::pageWidth, 684.0},
          {Info::labelHeight, 297.0},
          {Info::pageHeight, 297.0},
          {Info::category, envelopes},
          {Info::description, QStringLiteral("Envelope")},
          {Info::paperSize, QStringLiteral("Letter")},
          {Info::paperCode, QStringLiteral("Size 10")}},
         {},
         true},
        {Info::isLetterheadType,
         [](qint64) { return qint64(Info::HorizontalLetterhead); },
         {{Info::labelWidth, 612.0},
          {Info::labelHeight, 792.0},
          {Info::category, letterhead},
          {Info::description, letterhead},
          {Info::paperSize, QStringLiteral("Letter")},
          {Info::paperCode, QStringLiteral("US Letter")}},
         {Info::pageWidth, Info::pageHeight},
         false},
    };
    for (const CardKindPreset& preset : presets) {
        // From an envelope to letterhead, for example, only the letterhead preset matches: the old
        // type is not letterhead, the new one is.
        if (!preset.isKind(oldType) && preset.isKind(newType))
            return &preset;
    }
    // Changes within one kind (plain to rounded labels, or one orientation to the other) return
    // nullptr and keep the layout's sizes.
    return nullptr;
}

struct Envelope
{
    const char* title;
    double width;
    double height;
    // True: width and height are in inches. False: they are in centimetres, so B4 is 25 × 35.3 cm.
    bool inches;
};

// The row order is the envelope pop-up's item order; paperSizePopupAction relies on it, treating
// rows 6–21 as the metric sizes and 0–24 as all rows.
const Envelope envelopeTable[] = {
    {"Size 6 3/4", 3.625, 6.5, true}, {"Size 9", 3.875, 8.875, true}, {"Size 10", 4.125, 9.5, true},
    {"Size 11", 4.5, 10.375, true},   {"Size 12", 4.75, 11.0, true},  {"Size 14", 5.0, 11.5, true},
    {"B4", 25.0, 35.3, false},        {"B5", 17.6, 25.0, false},      {"B6", 12.5, 17.6, false},
    {"C3", 32.4, 45.8, false},        {"C4", 22.9, 32.4, false},      {"C5", 16.2, 22.9, false},
    {"C6", 11.4, 16.2, false},        {"C65", 11.4, 22.9, false},     {"DL", 11.0, 22.0, false},
    {"E4", 22.0, 31.0, false},        {"E5", 15.5, 22.0, false},      {"E6", 11.0, 15.5, false},
    {"E65", 11.0, 22.0, false},       {"Italian", 11.0, 23.0, false}, {"M5", 15.5, 22.3, false},
    {"M65", 11.2, 22.3, false},       {"Monarch", 3.875, 7.5, true},  {"US Legal", 8.5, 14.0, true},
    {"US Letter", 8.5, 11.0, true},
};
// 25 rows, so the envelope pop-up holds items 0–24, then a separator at 25 and "Custom" at 26.
constexpr int envelopeCount = int(std::size(envelopeTable));

} // namespace

LBPaperSizeController::LBPaperSizeController(LBLayoutSheetController* controller)
    : _controller(controller)
{}

// A view placed in a window belongs to its parent widget, which deletes it; deleting it here as
// well would delete it twice.
LBPaperSizeController::~LBPaperSizeController()
{
    // A view never put into a window is still ours.
    if (_mainView && !_mainView->parentWidget())
        delete _mainView.data();
}

// ==== Tables ===============================================================================

double LBPaperSizeController::unitFactor(Unit unit)
{
    switch (unit) {
    // Points per unit: 72 per inch and 72 / 25.4 ≈ 2.8346 per millimetre. Every length is stored
    // in points and divided by this factor for display.
    case Inches: return 72.0;
    case Millimetres: return 2.83464567;
    default: return 1.0;
    }
}

qint64 LBPaperSizeController::cardTypeForItem(int item, bool landscape)
{
    switch (item) {
    // For label sheets the landscape button picks the Vertical type, while for envelopes it picks
    // the Horizontal one. Each item's two types differ only in orientation, so the button alone
    // decides the turn.
    case 0: return landscape ? Info::VerticalLabel : Info::HorizontalLabel;
    case 1: return landscape ? Info::VerticalRoundedLabel : Info::HorizontalRoundedLabel;
    case 2: return landscape ? Info::HorizontalEnvelope : Info::VerticalEnvelope;
    case 3: return landscape ? Info::VerticalLetterhead : Info::HorizontalLetterhead;
    // Any other item gives HorizontalLabel.
    default: return Info::HorizontalLabel;
    }
}

int LBPaperSizeController::popupIndexForCardType(qint64 code)
{
    switch (code) {
    // Both orientations of a type map to the same item; types not listed fall back to item 0.
    case Info::HorizontalLabel:
    case Info::VerticalLabel: return 0;
    case Info::HorizontalRoundedLabel:
    case Info::VerticalRoundedLabel:
    case Info::HorizontalOtherLabel:
    case Info::VerticalOtherLabel: return 1;
    case Info::HorizontalEnvelope:
    case Info::VerticalEnvelope: return 2;
    case Info::HorizontalLetterhead:
    case Info::VerticalLetterhead:
    case Info::HorizontalOtherRoundedLabel:
    case Info::VerticalOtherRoundedLabel: return 3;
    // Item 4 exists only while selectCardTypeItem has added "Other" to the pop-up.
    case Info::HorizontalOtherItem:
    case Info::VerticalOtherItem: return 4;
    default: return 0;
    }
}

double LBPaperSizeController::envelopeSizeAtIndex(int index, double* width, double* height)
{
    // An index outside the table gives the first envelope, Size 6 3/4, rather than reading past
    // the table.
    const Envelope& envelope =
        index >= 1 && index < envelopeCount ? envelopeTable[index] : envelopeTable[0];
    // 28.3464567 points per centimetre (72 / 2.54). Size 10 is 4.125 × 9.5 inches, so 297 × 684
    // points.
    const double factor = envelope.inches ? 72.0 : 28.3464567;
    if (width)
        *width = envelope.width * factor;
    if (height)
        *height = envelope.height * factor;
    // The factor is returned so a caller can convert further values in the same unit.
    return factor;
}

QStringList LBPaperSizeController::envelopeTitles()
{
    QStringList titles;
    for (const Envelope& envelope : envelopeTable)
        titles.append(QString::fromLatin1(envelope.title));
    return titles;
}

void LBPaperSizeController::rotatePaperDict(QVariantMap& layout, bool toLandscape, qint64 cardType,
                                            PageKeys page)
{
    // Every value is read before any key is written, because the writes below swap pairs of keys
    // in the same map.
    const double w = Info::real(layout, Info::labelWidth);
    const double h = Info::real(layout, Info::labelHeight);
    const qint64 rows = Info::integer(layout, Info::numRows);
    const qint64 columns = Info::integer(layout, Info::numColumns);
    const double top = Info::real(layout, Info::topMargin);
    const double left = Info::real(layout, Info::leftMargin);
    const double hSpace = Info::real(layout, Info::hLabelSpace);
    const double vSpace = Info::real(layout, Info::vLabelSpace);
    const double pageWidth = Info::real(layout, Info::pageWidth);
    const double pageHeight = Info::real(layout, Info::pageHeight);

    // A letterhead page already in the wanted shape stays as it is.
    const bool keepShape =
        Info::isLetterheadType(cardType) && ((toLandscape && w > h) || (!toLandscape && h > w));
    // Turning to landscape a letterhead already 792 wide by 612 high keeps its label size, so its
    // page is not swapped twice.
    if (!keepShape) {
        layout.insert(Info::labelWidth, h);
        layout.insert(Info::labelHeight, w);
    }

    // By default the margins just trade places: the old left margin becomes the top and the old
    // top becomes the left.
    double newTop = left;
    double newLeft = top;
    // Only a label grid gets a recomputed margin; a grid without rows or columns, or a full sheet,
    // keeps the plain swap.
    if (rows != 0 && columns != 0 && !isFullSheet(cardType)) {
        // The short side of the paper, whichever way its page keys lie now.
        const QSizeF paper = LBLayoutSheetController::pixelDimensionsForPaper(layout);
        // Measured before the page keys are swapped below, so it uses the paper as it lay before
        // turning.
        const double shortSide = std::min(paper.width(), paper.height());
        // The margin that comes to the top (or left) is the one that was on the right (or
        // at the bottom).
        if (toLandscape)
            newTop = shortSide - double(columns) * w - double(columns - 1) * hSpace - left;
        else
            newLeft = shortSide - double(rows) * h - double(rows - 1) * vSpace - top;
    }
    layout.insert(Info::topMargin, newTop);
    layout.insert(Info::leftMargin, newLeft);
    // Rows become columns and the horizontal gap becomes the vertical one, so the same grid now
    // lies across the page.
    layout.insert(Info::numRows, columns);
    layout.insert(Info::numColumns, rows);
    layout.insert(Info::hLabelSpace, vSpace);
    layout.insert(Info::vLabelSpace, hSpace);
    // The page keys are swapped only when asked, and only when a page width is stored at all.
    if (page == PageKeys::Turn && pageWidth != 0) {
        layout.insert(Info::pageWidth, pageHeight);
        layout.insert(Info::pageHeight, pageWidth);
    }
}

bool LBPaperSizeController::labelsOverflowPage(const QVariantMap& layout)
{
    // An envelope or letterhead is one label the size of its paper: it has no grid to run
    // off the page, but a paper of no size (a width typed as 0, or as no number) would make
    // a document with no page at all.
    if (isFullSheet(Info::integer(layout, Info::labelType)))
        return Info::real(layout, Info::labelWidth) <= 0
               || Info::real(layout, Info::labelHeight) <= 0;
    QSizeF page(Info::real(layout, Info::pageWidth), Info::real(layout, Info::pageHeight));
    // A layout without an explicit page size falls back to the size of its named paper.
    if (page.width() == 0 || page.height() == 0)
        page = LBLayoutSheetController::pixelDimensionsForPaper(layout);
    const qint64 rows = Info::integer(layout, Info::numRows);
    const qint64 columns = Info::integer(layout, Info::numColumns);
    const double w = Info::real(layout, Info::labelWidth);
    const double h = Info::real(layout, Info::labelHeight);
    const double left = Info::real(layout, Info::leftMargin);
    const double top = Info::real(layout, Info::topMargin);
    // A grid without rows, columns or label size cannot be laid out at all.
    if (rows < 1 || columns < 1 || w <= 0 || h <= 0)
        return true;
    // A grid fits when columns × width + (columns − 1) × gap + left margin stays within the page
    // width, with 0.01 point of slack for values rounded through single precision, the same for
    // rows against the height, and neither margin is negative.
    const bool fits =
        double(columns - 1) * Info::real(layout, Info::hLabelSpace) + double(columns) * w + left
            <= page.width() + 0.01
        && double(rows - 1) * Info::real(layout, Info::vLabelSpace) + double(rows) * h + top
               <= page.height() + 0.01
        && left >= 0 && top >= 0;
    return !fits;
}

// ==== The view =============================================================================

void LBPaperSizeController::ensureView()
{
    // The pane is built on first use only; a layout loaded before then is shown as soon as the
    // view exists.
    if (_mainView)
        return;
    buildView();
    // −1 stands for no previous card type, so toggleControlsForNewCardType treats whichever blocks
    // the type needs as changed.
    if (_loaded)
        loadIntoControls(-1);
}

void LBPaperSizeController::buildView()
{
    _mainView = new QWidget;
    _mainView->setObjectName(QStringLiteral("PaperSizeL"));
    auto* column = new QVBoxLayout(_mainView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* paperBlock = new QWidget(_mainView);
    // The block heights are fixed so mainViewHeight() can report the pane's height without a
    // layout pass.
    paperBlock->setFixedHeight(int(paperBlockHeight));
    auto* paperGrid = new QGridLayout(paperBlock);
    auto addLabel = [](QGridLayout* grid, const QString& key, int row, int col) {
        auto* label = new QLabel(sheetString(key));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, col);
    };

    addLabel(paperGrid, QStringLiteral("Layout Type:"), 0, 0);
    _cardTypePopup = new QComboBox(paperBlock);
    for (const char* title : {"Labels", "Rounded Labels", "Envelope", "Letterhead"})
        _cardTypePopup->addItem(sheetString(QString::fromLatin1(title)));
    paperGrid->addWidget(_cardTypePopup, 0, 1, 1, 3);

    auto* orientation = new QWidget(paperBlock);
    auto* orientationRow = new QHBoxLayout(orientation);
    orientationRow->setContentsMargins(0, 0, 0, 0);
    // The two orientation buttons are independent checkable buttons, kept exclusive by
    // setLandscape() and orientationButtonAction().
    auto makeOrientation = [&](const QString& key, bool landscape) {
        auto* button = new QToolButton(orientation);
        button->setCheckable(true);
        button->setText(sheetString(key));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        orientationRow->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, _mainView,
                         [this, landscape] { orientationButtonAction(landscape); });
        return button;
    };
    addLabel(paperGrid, QStringLiteral("Orientation:"), 1, 0);
    _portraitButton = makeOrientation(QStringLiteral("Portrait"), false);
    _landscapeButton = makeOrientation(QStringLiteral("Landscape"), true);
    orientationRow->addStretch();
    paperGrid->addWidget(orientation, 1, 1, 1, 3);

    addLabel(paperGrid, QStringLiteral("Units:"), 2, 0);
    _unitsPopup = new QComboBox(paperBlock);
    for (const char* title : {"Inches", "Millimeters", "Points"})
        _unitsPopup->addItem(sheetString(QString::fromLatin1(title)));
    paperGrid->addWidget(_unitsPopup, 2, 1, 1, 3);

    _paperSizeText = new QLabel(paperBlock);
    _paperSizeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paperGrid->addWidget(_paperSizeText, 3, 0);
    _paperSizePopup = new QComboBox(paperBlock);
    paperGrid->addWidget(_paperSizePopup, 3, 1, 1, 3);

    auto makeField = [this](Field which, QWidget* parent) {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("field%1").arg(int(which)));
        field->setMaximumWidth(90);
        _fields[which] = field;
        // Reacts only to typing (textEdited), and not while _updating is set, so text set by
        // showValue() or the corner-radius clamp does not save and redraw again.
        QObject::connect(field, &QLineEdit::textEdited, _mainView, [this, which] {
            if (!_updating)
                controlTextDidChange(which);
        });
        return field;
    };
    auto addFieldPair = [&](QGridLayout* grid, int row, const QString& first, Field a,
                            const QString& second, Field b, QWidget* parent) {
        addLabel(grid, first, row, 0);
        grid->addWidget(makeField(a, parent), row, 1);
        addLabel(grid, second, row, 2);
        grid->addWidget(makeField(b, parent), row, 3);
    };
    addFieldPair(paperGrid, 4, QStringLiteral("Paper Width:"), PaperWidthField,
                 QStringLiteral("Paper Height:"), PaperHeightField, paperBlock);
    column->addWidget(paperBlock);

    _nonEnvelopeControls = new QWidget(_mainView);
    auto* labelColumn = new QVBoxLayout(_nonEnvelopeControls);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    auto* labelGrid = new QGridLayout;
    addFieldPair(labelGrid, 0, QStringLiteral("Label Width:"), LabelWidthField,
                 QStringLiteral("Label Height:"), LabelHeightField, _nonEnvelopeControls);
    addFieldPair(labelGrid, 1, QStringLiteral("Rows:"), RowsField, QStringLiteral("Columns:"),
                 ColumnsField, _nonEnvelopeControls);
    addFieldPair(labelGrid, 2, QStringLiteral("Top Margin:"), TopMarginField,
                 QStringLiteral("Left Margin:"), LeftMarginField, _nonEnvelopeControls);
    addFieldPair(labelGrid, 3, QStringLiteral("Horizontal Gap:"), HSpaceField,
                 QStringLiteral("Vertical Gap:"), VSpaceField, _nonEnvelopeControls);
    labelColumn->addLayout(labelGrid);
    _cornerRadiusControls = new QWidget(_nonEnvelopeControls);
    _cornerRadiusControls->setFixedHeight(int(cornerRowHeight));
    auto* cornerGrid = new QGridLayout(_cornerRadiusControls);
    cornerGrid->setContentsMargins(0, 0, 0, 0);
    addLabel(cornerGrid, QStringLiteral("Corner Radius:"), 0, 0);
    cornerGrid->addWidget(makeField(CornerRadiusField, _cornerRadiusControls), 0, 1);
    cornerGrid->setColumnStretch(2, 1);
    labelColumn->addWidget(_cornerRadiusControls);
    labelColumn->addStretch();
    column->addWidget(_nonEnvelopeControls);
    column->addStretch();

    QObject::connect(_cardTypePopup, &QComboBox::activated, _mainView,
                     [this](int index) { cardTypePopupAction(index); });
    QObject::connect(_unitsPopup, &QComboBox::activated, _mainView,
                     [this](int index) { unitPopupAction(index); });
    QObject::connect(_paperSizePopup, &QComboBox::activated, _mainView,
                     [this](int index) { paperSizePopupAction(index); });

    // Every field starts at "0" so parseField, refusal and saveDimensions have text to work on
    // before a layout is loaded.
    for (QLineEdit* field : _fields)
        field->setText(QStringLiteral("0"));
    // fillPaperPopup leaves item 0 current, not "Custom", so updatePaperSizeFields sees a change
    // from true and makes the paper fields read-only.
    _paperFieldsEditable = true; // made read-only below until "Custom" is chosen
    _envelopePopup = true;
    fillPaperPopup(false);
    _labelBlockShown = true;
    // Starts without the corner row: only rounded labels have one.
    _cornerRadiusShown = true;
    _cornerRadiusControls->setVisible(false);
    _cornerRadiusShown = false;
    _unitsPopup->setCurrentIndex(int(_unitType));
    updatePaperSizeFields();
    // The pane starts with the paper and label blocks showing: 400 pixels high.
    _mainView->setFixedHeight(int(mainViewHeight()));
}

QWidget* LBPaperSizeController::mainView()
{
    return viewed()._mainView;
}

QString LBPaperSizeController::paperSizeCaption()
{
    return viewed()._paperSizeText->text();
}

double LBPaperSizeController::mainViewHeight() const
{
    // Adds the label block and, inside it, the corner row only when each is shown; the corner row
    // counts only within a shown label block.
    double height = paperBlockHeight;
    if (_labelBlockShown)
        height += labelBlockHeight + (_cornerRadiusShown ? cornerRowHeight : 0);
    return height;
}

void LBPaperSizeController::heightChanged()
{
    _mainView->setFixedHeight(int(mainViewHeight()));
    _mainView->update();
    // The sheet controller is told the new height so it can resize whatever holds the pane.
    if (_controller)
        _controller->mainViewChangedSize(mainViewHeight());
}

// ==== Loading ==============================================================================

void LBPaperSizeController::setDimensionInfo(const QVariantMap& info)
{
    ensureView();
    // The previous card type lets the controls switch only the blocks that differ; on a first load
    // it is −1.
    const qint64 previous = _loaded ? Info::integer(_dimensionInfo, Info::labelType) : -1;
    _dimensionInfo = info;
    _loaded = true;
    QVariantMap& layout = _dimensionInfo;
    const QString category = Info::text(layout, Info::category);

    // Disc labels become one label the size of their paper. A wider-than-tall page is stored as
    // VerticalLabel, the type the landscape button picks, and the disc-only keys are removed.
    if (category == discLabels) {
        // The pane edits grids: a disc sheet becomes one label the size of the page, a
        // label sheet like any other, upright or turned by the page's shape.
        for (const QString& key :
             {Info::labels, QStringLiteral("foldLines"), Info::paperCode, Info::paperManufacturer})
            layout.remove(key);
        const QSizeF page = LBLayoutSheetController::pixelDimensionsForPaper(layout);
        layout.insert(Info::numRows, 1);
        layout.insert(Info::numColumns, 1);
        layout.insert(Info::labelWidth, page.width());
        layout.insert(Info::labelHeight, page.height());
        layout.insert(Info::labelType,
                      page.width() > page.height() ? Info::VerticalLabel : Info::HorizontalLabel);
    }
    // An envelope or letterhead is a single full-page label, so its grid keys are reset to one
    // cell with no margins, gaps or corners.
    if (category == envelopes || category == letterhead) {
        layout.insert(Info::numRows, 1);
        layout.insert(Info::numColumns, 1);
        for (const QString& key :
             {Info::topMargin, Info::leftMargin, Info::hLabelSpace, Info::vLabelSpace,
              Info::cornerRadius, Info::innerDiameter, Info::outerDiameter})
            layout.insert(key, 0.0);
    }

    const QString paper = Info::text(layout, Info::paperSize);
    auto startsWithAny = [&paper](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&paper](const char* name) {
            return paper.startsWith(QLatin1String(name));
        });
    };
    // The unit follows the named paper family (US sizes in inches, ISO and JIS sizes in
    // millimetres); any other paper uses the unit last chosen and stored in user defaults.
    if (startsWithAny({"Letter", "Letter1", "Letter2", "Legal", "Tabloid", "4x6 in"})) {
        _unitType = Inches;
    } else if (startsWithAny({"A3", "A4", "A4-Long", "A5", "B4 JIS", "B5", "A4-Half"})) {
        _unitType = Millimetres;
    } else {
        const qint64 stored =
            platform::UserDefaults::standardUserDefaults().integerForKey(unitDefaultKey);
        _unitType = stored == 0 ? Inches : stored == 1 ? Millimetres : Points;
    }

    // A layout without a card type gets the horizontal type of its category; a plain label sheet
    // is the fallback.
    if (Info::integer(layout, Info::labelType) == Info::NoLabelType) {
        layout.insert(Info::labelType, category == envelopes    ? Info::HorizontalEnvelope
                                       : category == letterhead ? Info::HorizontalLetterhead
                                       : category == discLabels ? Info::HorizontalDiscLabel
                                                                : Info::HorizontalLabel);
    }
    loadIntoControls(previous);
}

void LBPaperSizeController::loadIntoControls(qint64 previousCardType)
{
    // The orientation buttons are set before the fields, because updateDimensionFields puts the
    // long side across or down according to them.
    _unitsPopup->setCurrentIndex(int(_unitType));
    const qint64 type = Info::integer(_dimensionInfo, Info::labelType);
    updateOrientationButtons();
    // False: showing a new layout must not first save the fields' old text over it.
    updateDimensionFields(false);
    toggleControlsForNewCardType(type, previousCardType);
    selectCardTypeItem(type);
    _paperSizePopup->setCurrentIndex(pageSizePopupIndexForPaper());
    updatePaperSizeFields();
}

QVariantMap LBPaperSizeController::dimensionInfo()
{
    // Before any layout is loaded the map is returned as it stands, without building the view or
    // reading the fields.
    if (_loaded) {
        ensureView();
        saveDimensions();
    }
    return _dimensionInfo;
}

// ==== Fields ===============================================================================

double LBPaperSizeController::fieldValue(Field which)
{
    return parseField(_fields[which]->text());
}

void LBPaperSizeController::showValue(Field which, double value)
{
    const bool count = which == RowsField || which == ColumnsField;
    // Counts show as whole numbers and lengths as formatLength text. _updating is raised around
    // setText so the edit handler does not fire, and the previous value is restored rather than
    // cleared, since a caller may already hold it.
    const QString text = count ? QString::number(qint64(value)) : formatLength(value);
    const bool wasUpdating = _updating;
    _updating = true;
    _fields[which]->setText(text);
    _updating = wasUpdating;
    // What was shown is recorded as the value parsed back from that text, so a field left
    // untouched compares equal in saveDimensions and its stored value keeps full precision.
    _orig[which] = parseField(text);
    _shownText[which] = text;
}

QString LBPaperSizeController::refusal(Field which) const
{
    // What the pane showed itself is never refused, whatever the layout held.
    const QString text = _fields[which]->text();
    // Text the pane set itself is accepted even outside the range, so a loaded layout with an odd
    // value does not block the sheet until it is edited.
    if (text == _shownText[which])
        return QString();
    const FieldRange& range = rangeOf(which);
    // The range is in points, so a typed length is scaled by the unit first: 3 inches is checked
    // as 216.
    const double factor = range.count ? 1.0 : unitFactor(_unitType);
    const std::optional<double> typed = platform::typedDouble(text);
    if (typed) {
        // The fields hold single precision: a number beyond it is no number they hold.
        const double shown = double(float(*typed));
        const double v = shown * factor;
        // A size or count of 0 or less (yet no larger than the range) is the warnings' to tell.
        const bool aboveLowest = range.aboveMinimum ? v > range.minimum : v >= range.minimum;
        const bool toldByWarning = range.hasOwnWarning && v >= -range.maximum;
        // A count such as "2.5" fails the whole-number test and is refused.
        if (std::isfinite(v) && v <= range.maximum && (!range.count || std::trunc(v) == v)
            && (aboveLowest || toldByWarning))
            return QString();
    } else if (range.hasOwnWarning && !platform::startsWithNumber(text)) {
        return QString();
    }
    const auto bound = [&](double points) {
        // The bounds are shown in the current unit with its suffix; counts show without one.
        return range.count ? QString::number(qint64(points)) : formatLength(points / factor);
    };
    using Bound = platform::FieldNotice::Bound;
    return platform::FieldNotice::numberMessage(
        LBLayoutSheetController::layoutSheetString(QLatin1String(range.name)), text.trimmed(),
        bound(range.minimum),
        bound(range.maximum) + (range.count ? QString() : unitSuffix(_unitType)),
        range.aboveMinimum ? Bound::Excluded : Bound::Included, Bound::Included, range.count);
}

QString LBPaperSizeController::firstRefusal() const
{
    // Fields are checked in Field order and only the first refusal is reported.
    for (int i = 0; i < FieldCount; ++i) {
        const QString message = refusal(Field(i));
        if (!message.isEmpty())
            return message;
    }
    return QString();
}

void LBPaperSizeController::deselectAllFields()
{
    // Focus is cleared only when it lies inside this pane, so a pop-up or button action does not
    // take focus from elsewhere in the window. Clearing it before a save keeps a field editor from
    // holding stale text.
    QWidget* focused = _mainView ? _mainView->window()->focusWidget() : nullptr;
    if (focused && _mainView->isAncestorOf(focused))
        focused->clearFocus();
}

void LBPaperSizeController::setLandscape(bool landscape)
{
    _landscapeButton->setChecked(landscape);
    _portraitButton->setChecked(!landscape);
    // _landscapeButtonSelected is the orientation every other method reads; the buttons' checked
    // states only mirror it.
    _landscapeButtonSelected = landscape;
}

void LBPaperSizeController::updateOrientationButtons()
{
    // Any type that is not upright counts as landscape.
    setLandscape(!Info::isUprightType(Info::integer(_dimensionInfo, Info::labelType)));
}

QSizeF LBPaperSizeController::paperSizeForDimensionsDict() const
{
    // An envelope's paper is its label size; for other categories the named paper decides, unless
    // its width comes out as 0.
    if (Info::text(_dimensionInfo, Info::category) != envelopes) {
        const QSizeF page = LBLayoutSheetController::pixelDimensionsForPaper(_dimensionInfo);
        if (page.width() != 0)
            return page;
    }
    return QSizeF(Info::real(_dimensionInfo, Info::labelWidth),
                  Info::real(_dimensionInfo, Info::labelHeight));
}

void LBPaperSizeController::updateDimensionFields(bool saveFirst)
{
    if (saveFirst)
        saveDimensions();
    const qint64 type = Info::integer(_dimensionInfo, Info::labelType);
    selectCardTypeItem(type);
    const double factor = unitFactor(_unitType);
    const QSizeF paper = paperSizeForDimensionsDict();
    // The paper fields show the long side across in landscape and down in portrait, whichever way
    // the page keys store it.
    const double longSide = std::max(paper.width(), paper.height());
    const double shortSide = std::min(paper.width(), paper.height());
    showValue(PaperWidthField, (_landscapeButtonSelected ? longSide : shortSide) / factor);
    showValue(PaperHeightField, (_landscapeButtonSelected ? shortSide : longSide) / factor);
    const std::pair<Field, const QString&> lengths[] = {
        {LabelWidthField, Info::labelWidth},    {LabelHeightField, Info::labelHeight},
        {TopMarginField, Info::topMargin},      {LeftMarginField, Info::leftMargin},
        {HSpaceField, Info::hLabelSpace},       {VSpaceField, Info::vLabelSpace},
        {CornerRadiusField, Info::cornerRadius}};
    // Lengths are divided by the unit factor; rows and columns are shown as they are.
    for (const auto& [which, key] : lengths)
        showValue(which, Info::real(_dimensionInfo, key) / factor);
    showValue(RowsField, double(Info::integer(_dimensionInfo, Info::numRows)));
    showValue(ColumnsField, double(Info::integer(_dimensionInfo, Info::numColumns)));
    updateOrientationButtons();
    // showValue set every field without calling the edit handler, so the miniature is rebuilt once
    // here.
    updatePreviewImage();
}

void LBPaperSizeController::saveDimensions()
{
    const double factor = unitFactor(_unitType);
    const qint64 type = cardType();
    QVariantMap& layout = _dimensionInfo;
    // read holds each field's value in display units; a refused field contributes its last shown
    // value, so the layout keeps what it had.
    std::array<double, FieldCount> read{};
    // A field holding what it refuses writes nothing: the layout keeps its value.
    for (int i = 0; i < FieldCount; ++i)
        read[i] = refusal(Field(i)).isEmpty() ? fieldValue(Field(i)) : _orig[i];
    auto changed = [&](Field which) { return read[which] != _orig[which]; };

    const double pw = read[PaperWidthField];
    const double ph = read[PaperHeightField];
    bool customPage = false;
    // Any change to a paper dimension turns the paper into "Custom", and both page keys are then
    // rewritten below.
    if (changed(PaperWidthField) || changed(PaperHeightField)) {
        layout.insert(Info::paperSize, QStringLiteral("Custom"));
        customPage = true;
    }
    // On envelopes and letterhead the label is the paper.
    if (isFullSheet(type)) {
        // The label fields are hidden for a full sheet, so the label size is taken from the paper
        // fields.
        read[LabelWidthField] = pw;
        read[LabelHeightField] = ph;
    }
    layout.insert(Info::labelType, type);
    if (Info::isLetterheadType(type))
        layout.insert(Info::category, letterhead);
    else if (Info::isEnvelopeType(type))
        layout.insert(Info::category, envelopes);
    else if (type < Info::HorizontalEnvelope)
        layout.insert(Info::category, addressLabels);

    // A zero paper dimension is never stored, so the page keeps its last size until a real one is
    // typed.
    if (pw != 0 && (changed(PaperWidthField) || customPage))
        layout.insert(Info::pageWidth, pw * factor);
    if (ph != 0 && (changed(PaperHeightField) || customPage))
        layout.insert(Info::pageHeight, ph * factor);

    const std::pair<Field, const QString&> lengths[] = {
        {LabelWidthField, Info::labelWidth},    {LabelHeightField, Info::labelHeight},
        {TopMarginField, Info::topMargin},      {LeftMarginField, Info::leftMargin},
        {HSpaceField, Info::hLabelSpace},       {VSpaceField, Info::vLabelSpace},
        {CornerRadiusField, Info::cornerRadius}};
    for (const auto& [which, key] : lengths) {
        // Untouched values keep their stored precision.
        const Field compareWith = isFullSheet(type) && which == LabelWidthField ? PaperWidthField
                                  : isFullSheet(type) && which == LabelHeightField
                                      ? PaperHeightField
                                      : which;
        // A value is rewritten in points only when it differs from what was shown. For example,
        // 11.232 points shown in inches as 0.156 would otherwise come back as 11.232 only after
        // rounding through the display.
        if (read[which] != _orig[compareWith])
            layout.insert(key, read[which] * factor);
    }
    // Counts are always written back, truncated to whole numbers.
    layout.insert(Info::numRows, qint64(read[RowsField]));
    layout.insert(Info::numColumns, qint64(read[ColumnsField]));
    // The values just saved become the baseline for the next save.
    _orig = read;
    if (isFullSheet(type)) {
        // For a full sheet the baseline of the hidden label fields is their own text, not the
        // paper values copied into read.
        _orig[LabelWidthField] = parseField(_fields[LabelWidthField]->text());
        _orig[LabelHeightField] = parseField(_fields[LabelHeightField]->text());
    }
}

void LBPaperSizeController::controlTextDidChange(Field which)
{
    const double factor = unitFactor(_unitType);
    if (which == CornerRadiusField) {
        // The radius may be at most half the label's shorter side, using the label size stored in
        // the layout.
        const double half = std::min(Info::real(_dimensionInfo, Info::labelWidth),
                                     Info::real(_dimensionInfo, Info::labelHeight))
                            / 2.0;
        // Labels of 288 × 108 points allow 54 points; in inches a typed 1 (72 points) is replaced
        // by "0.75".
        if (fieldValue(CornerRadiusField) * factor > half) {
            const bool wasUpdating = _updating;
            _updating = true;
            _fields[CornerRadiusField]->setText(formatLength(half / factor));
            _updating = wasUpdating;
        }
    } else if ((which == PaperWidthField || which == PaperHeightField)
               && refusal(PaperWidthField).isEmpty() && refusal(PaperHeightField).isEmpty()) {
        // The orientation follows the shape of the paper typed.
        const double width = fieldValue(PaperWidthField);
        const double height = fieldValue(PaperHeightField);
        // A square paper counts as portrait.
        if (width > height && !_landscapeButtonSelected)
            setLandscape(true);
        else if (height >= width && _landscapeButtonSelected)
            setLandscape(false);
    }
    // Every edit is saved at once, so the map is always current for the sheet controller.
    saveDimensions();
    updatePreviewImage();
}

// ==== Paper pop-up =========================================================================

void LBPaperSizeController::fillPaperPopup(bool envelopeList)
{
    // The pop-up holds the 25 envelope titles, or US Letter and A4, then a separator and "Custom"
    // last, so count() − 1 is always "Custom".
    _envelopePopup = envelopeList;
    _paperSizePopup->clear();
    _paperSizePopup->addItems(envelopeList
                                  ? envelopeTitles()
                                  : QStringList{QStringLiteral("US Letter"), QStringLiteral("A4")});
    _paperSizePopup->insertSeparator(_paperSizePopup->count());
    _paperSizePopup->addItem(sheetString(QStringLiteral("Custom")));
    _paperSizeText->setText(sheetString(envelopeList ? QStringLiteral("Envelope Size:")
                                                     : QStringLiteral("Paper Size:")));
}

int LBPaperSizeController::pageSizePopupIndexForPaper()
{
    // With no name stored, or no matching title, "Custom" is chosen.
    const int custom = _paperSizePopup->count() - 1;
    const qint64 type = Info::integer(_dimensionInfo, Info::labelType);
    const bool envelope = Info::isEnvelopeType(type);
    // Envelopes are matched by their paper code (such as "Size 10"); other papers by their
    // paper-size name.
    const QString wanted = Info::text(_dimensionInfo, envelope ? Info::paperCode : Info::paperSize);
    if (wanted.isEmpty())
        return custom;
    for (int i = 0; i < _paperSizePopup->count(); ++i) {
        const QString title = _paperSizePopup->itemText(i);
        // The separator's item has empty text and is skipped.
        if (title.isEmpty() || !title.contains(wanted))
            continue;
        if (envelope)
            return i;
        // A standard name counts only with its standard size.
        const QSizeF paper = paperSizeForDimensionsDict();
        // Letter matches "US Letter" only at 612 × 792 in either orientation; any other size with
        // that name shows as "Custom".
        if (title.contains(QLatin1String("Letter")))
            return samePaper(paper, letterSize) ? i : custom;
        if (title.contains(QLatin1String("A4")))
            return samePaper(paper, a4Size) ? i : custom;
        return i;
    }
    return custom;
}

void LBPaperSizeController::paperSizePopupAction(int index)
{
    // Each pop-up and button action first builds the view and takes focus out of the fields, so a
    // field editor does not commit stale text over the new values.
    ensureView();
    deselectAllFields();
    _paperSizePopup->setCurrentIndex(index);
    const int custom = _paperSizePopup->count() - 1;
    // Choosing "Custom" drops the paper code and only unlocks the paper fields; the sizes stay as
    // they were.
    if (index == custom) {
        _dimensionInfo.remove(Info::paperCode);
        updatePaperSizeFields();
        return;
    }
    const qint64 type = Info::integer(_dimensionInfo, Info::labelType);
    // Index 24 is the last envelope; a larger index would be the separator.
    if (Info::isEnvelopeType(type) && index <= 24) {
        double width = 0;
        double height = 0;
        envelopeSizeAtIndex(index, &width, &height);
        const QSizeF page =
            type == Info::HorizontalEnvelope ? QSizeF(height, width) : QSizeF(width, height);
        // Rows 6–21 are the metric envelopes, stored on A4 paper; the inch-sized ones are stored
        // on Letter.
        _dimensionInfo.insert(Info::paperSize, index >= 6 && index <= 21
                                                   ? QStringLiteral("A4")
                                                   : QStringLiteral("Letter"));
        _dimensionInfo.insert(Info::pageWidth, page.width());
        _dimensionInfo.insert(Info::pageHeight, page.height());
        _dimensionInfo.insert(Info::labelWidth, page.width());
        _dimensionInfo.insert(Info::labelHeight, page.height());
        updateDimensionFields(false);
    } else if ((type < Info::HorizontalEnvelope && (index == 0 || index == 1))
               || (Info::isLetterheadType(type) && (index == 0 || index == 1))) {
        const QSizeF size = index == 0 ? letterSize : a4Size;
        _dimensionInfo.insert(Info::paperSize,
                              index == 0 ? QStringLiteral("Letter") : QStringLiteral("A4"));
        // Landscape lays the long side across, letterhead included.
        const QSizeF page = _landscapeButtonSelected ? size.transposed() : size;
        _dimensionInfo.insert(Info::pageWidth, page.width());
        _dimensionInfo.insert(Info::pageHeight, page.height());
        // A letterhead's label is the page itself, so the label size follows the page.
        if (Info::isLetterheadType(type)) {
            _dimensionInfo.insert(Info::labelWidth, page.width());
            _dimensionInfo.insert(Info::labelHeight, page.height());
        }
        updateDimensionFields(false);
    }
    // The chosen title is stored as the paper code, even when the type did not match either branch
    // above.
    _dimensionInfo.insert(Info::paperCode, _paperSizePopup->itemText(index));
    updatePaperSizeFields();
}

void LBPaperSizeController::updatePaperSizeFields()
{
    const bool custom = _paperSizePopup->currentIndex() == _paperSizePopup->count() - 1;
    // Nothing is done unless the editable state actually changes, so repeated calls leave focus
    // and styles alone.
    if (custom == _paperFieldsEditable)
        return;
    _paperFieldsEditable = custom;
    for (Field which : {PaperWidthField, PaperHeightField}) {
        QLineEdit* field = _fields[which];
        // A standard paper shows its size as plain text.
        field->setReadOnly(!custom);
        field->setFrame(custom);
        field->setStyleSheet(custom ? QString()
                                    : QStringLiteral("QLineEdit { background: transparent; }"));
        field->setFocusPolicy(custom ? Qt::StrongFocus : Qt::NoFocus);
    }
    if (!custom)
        deselectAllFields();
}

// ==== Units, card type and orientation =====================================================

void LBPaperSizeController::unitPopupAction(int index)
{
    ensureView();
    deselectAllFields();
    // The fields are saved in the old unit before the factor changes; otherwise their numbers
    // would be read in the new one.
    saveDimensions();
    _unitType = index == 0 ? Inches : index == 1 ? Millimetres : Points;
    _unitsPopup->setCurrentIndex(int(_unitType));
    updateDimensionFields(false);
    // The pop-up index is what setDimensionInfo reads back: 0 inches, 1 millimetres, anything else
    // points.
    platform::UserDefaults::standardUserDefaults().setInteger(index, unitDefaultKey);
}

void LBPaperSizeController::selectCardTypeItem(qint64 code)
{
    // The fifth kind is offered only to the layouts that have it.
    const int item = popupIndexForCardType(code);
    // "Other" is added only while the layout's type maps to item 4, and removed as soon as another
    // type is shown.
    if (item == 4 && _cardTypePopup->count() == 4)
        _cardTypePopup->addItem(sheetString(QStringLiteral("Other")));
    else if (item != 4 && _cardTypePopup->count() == 5)
        _cardTypePopup->removeItem(4);
    _cardTypePopup->setCurrentIndex(item);
}

qint64 LBPaperSizeController::cardType()
{
    ensureView();
    // The type comes from the pop-up item and the orientation flag together, so it may differ from
    // the one stored in the layout.
    return cardTypeForItem(_cardTypePopup->currentIndex(), _landscapeButtonSelected);
}

void LBPaperSizeController::cardTypePopupAction(int index)
{
    ensureView();
    deselectAllFields();
    _cardTypePopup->setCurrentIndex(index);
    const qint64 newType = cardType();
    const qint64 oldType = Info::integer(_dimensionInfo, Info::labelType);
    // No type change, as when the orientation button that was already on is clicked again, leaves
    // the layout untouched.
    if (newType == oldType)
        return;
    QVariantMap& layout = _dimensionInfo;
    // Values that mean nothing for the new type are cleared first: corner radius without rounded
    // corners, diameters outside envelopes.
    if (!Info::hasRoundedCorners(newType))
        layout.insert(Info::cornerRadius, 0.0);
    if (!Info::isEnvelopeType(newType)) {
        layout.insert(Info::innerDiameter, 0.0);
        layout.insert(Info::outerDiameter, 0.0);
    }

    const CardKindPreset* preset = presetEnteredBy(oldType, newType);
    // Entering a new kind starts from its usual paper. Controls are switched first, because the
    // change of card type refills the paper pop-up that the preset's values are then matched
    // against.
    if (preset) {
        toggleControlsForNewCardType(newType, oldType);
        layout.insert(preset->values);
        layout.insert(Info::labelType, preset->labelType(newType));
        for (const QString& key : preset->removed)
            layout.remove(key);
        // The preset's orientation replaces the user's: a new envelope starts landscape, a new
        // sheet or letterhead portrait.
        setLandscape(preset->landscape);
        updateDimensionFields(false);
    } else if (Info::turnsBetween(oldType, newType)) {
        // (A change between a sheet and an envelope or letterhead, which lie the other way
        // round, set up the new item above.)
        saveDimensions();
        rotatePaperDict(layout, _landscapeButtonSelected, cardType());
        updateDimensionFields(false);
        toggleControlsForNewCardType(newType, oldType);
    } else {
        toggleControlsForNewCardType(newType, oldType);
    }
    // The paper pop-up is re-matched after every change, because the page size or its name may now
    // differ.
    _paperSizePopup->setCurrentIndex(pageSizePopupIndexForPaper());
    updatePaperSizeFields();
    updatePreviewImage();
}

void LBPaperSizeController::orientationButtonAction(bool landscapeButton)
{
    ensureView();
    deselectAllFields();
    QAbstractButton* sender = landscapeButton ? _landscapeButton : _portraitButton;
    // A click on the button that was already on has just turned it off: it stays on.
    if (!sender->isChecked()) {
        sender->setChecked(true);
        return;
    }
    setLandscape(landscapeButton);
    // The type is recomputed from the same pop-up item with the new orientation, which turns the
    // layout through cardTypePopupAction.
    cardTypePopupAction(_cardTypePopup->currentIndex());
}

// ==== Control groups =======================================================================

void LBPaperSizeController::showCornerRadius(bool show)
{
    _cornerRadiusControls->setVisible(show);
    _cornerRadiusShown = show;
    // A hidden corner row also clears its field to 0, so the radius is saved as 0.
    if (!show)
        showValue(CornerRadiusField, 0.0);
    heightChanged();
}

void LBPaperSizeController::showNonEnvelopeControls(bool show)
{
    _nonEnvelopeControls->setVisible(show);
    _labelBlockShown = show;
    heightChanged();
}

void LBPaperSizeController::toggleControlsForNewCardType(qint64 newType, qint64 oldType)
{
    // Only the blocks whose need differs between the two types are shown or hidden, each with its
    // own height update.
    const bool roundedChanged =
        Info::hasRoundedCorners(oldType) != Info::hasRoundedCorners(newType);
    const bool fullSheetChanged = isFullSheet(oldType) != isFullSheet(newType);
    // When only one block changes, its own show call does the work.
    if (!(roundedChanged && fullSheetChanged)) {
        if (roundedChanged)
            showCornerRadius(Info::hasRoundedCorners(newType));
        if (fullSheetChanged)
            showNonEnvelopeControls(!isFullSheet(newType));
    } else if (isFullSheet(newType)) {
        // Out of sight with its block; its field keeps its value.
        _cornerRadiusControls->setVisible(false);
        _cornerRadiusShown = false;
        showNonEnvelopeControls(false);
    } else {
        showNonEnvelopeControls(true);
        // Going from a full sheet to rounded labels shows the label block before its corner row.
        showCornerRadius(Info::hasRoundedCorners(newType));
    }
    // The new type is stored before the paper pop-up is matched, because
    // pageSizePopupIndexForPaper reads it.
    _dimensionInfo.insert(Info::labelType, newType);

    if (Info::isEnvelopeType(newType)) {
        // The envelope list is refilled only on entering envelopes or when the pop-up does not
        // hold it.
        if (!Info::isEnvelopeType(oldType) || !_envelopePopup)
            fillPaperPopup(true);
        _paperSizePopup->setCurrentIndex(pageSizePopupIndexForPaper());
        updatePaperSizeFields();
    } else if (Info::isLetterheadType(newType)) {
        if (!Info::isLetterheadType(oldType) || _envelopePopup) {
            fillPaperPopup(false);
            _paperSizePopup->setCurrentIndex(pageSizePopupIndexForPaper());
            updatePaperSizeFields();
        }
    } else if (isFullSheet(oldType) || _envelopePopup) {
        fillPaperPopup(false);
    }
}

// ==== Miniature ============================================================================

void LBPaperSizeController::updatePreviewImage()
{
    // The miniature is drawn from a copy, so the rotation and zeroing below never reach the stored
    // layout.
    QVariantMap card = _dimensionInfo;
    const qint64 type = cardType();
    qint64 projectType = LBLayoutSheetController::AddressLabelsProject;
    // A full sheet is drawn as one cell with no margins or gaps, whatever the layout still holds.
    if (isFullSheet(type)) {
        projectType = Info::isEnvelopeType(type) ? LBLayoutSheetController::EnvelopesProject
                                                 : LBLayoutSheetController::LetterheadProject;
        card.insert(Info::numRows, 1);
        card.insert(Info::numColumns, 1);
        for (const QString& key :
             {Info::leftMargin, Info::topMargin, Info::hLabelSpace, Info::vLabelSpace})
            card.insert(key, 0.0);
    }
    // The miniature is drawn upright; the chooser turns it.
    if (_landscapeButtonSelected)
        rotatePaperDict(card, false, type);
    _previewImage =
        LBLayoutSheetController::previewImageForCard(card, projectType, _landscapeButtonSelected);
    // The copy takes the pane's current type, since labelsOverflowPage chooses between full-sheet
    // and grid checks by it.
    card.insert(Info::labelType, type);
    // A paper field typed empty, as 0 or as no number leaves the page as it was (or, for an
    // envelope, of no size): the layout cannot be chosen until both fields hold a size.
    const bool noPaper = fieldValue(PaperWidthField) <= 0 || fieldValue(PaperHeightField) <= 0;
    // A field holding what no sheet can have (1e308 inches, "12,5") is not written, and the
    // layout cannot be chosen until it is mended: the warning says what to type there.
    const QString refused = firstRefusal();
    // Any of the three conditions blocks the layout; the sheet controller reads the result after
    // paperSizeDidChange.
    _labelsOverflow = noPaper || !refused.isEmpty() || labelsOverflowPage(card);
    // A grid without rows or columns, or of labels of no size, has nothing that could fit:
    // the warning names what to type instead.
    QString warning = QStringLiteral("The labels do not fit on the page.");
    if (!noPaper && !refused.isEmpty())
        warning = refused;
    else if (noPaper || isFullSheet(type))
        warning = QStringLiteral("Type a paper width and height greater than 0.");
    else if (Info::integer(card, Info::numRows) < 1 || Info::integer(card, Info::numColumns) < 1)
        warning = QStringLiteral("Type at least one row and one column.");
    else if (Info::real(card, Info::labelWidth) <= 0 || Info::real(card, Info::labelHeight) <= 0)
        warning = QStringLiteral("Type a label width and height greater than 0.");
    // A refusal message is already translated, so only the fixed warnings go through the sheet's
    // strings.
    _overflowWarning =
        warning == refused ? warning : LBLayoutSheetController::layoutSheetString(warning);
    if (_controller)
        _controller->paperSizeDidChange();
}
