// The Color pane of shapes, text boxes and images: the fill kind and colour, the stroke's
// colour, width and dash style, the soft colour (a colour mask painted inside the
// outline) and the tint of images. Gradient fills show the gradient controls, whose own
// type pop-up hands "None", "Solid Color" and "Soft Color" back to this pane.

#include "canvas/LBGraphicView.h"
#include "controls/LBCircularSlider.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDGradientControls.h"
#include "inspector/HUDPaneBuilder.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Archive.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/Bundle.h"
#include "platform/ui/ColorWell.h"
#include "shapes/LBImage.h"

#include <QAction>
#include <QButtonGroup>
#include <QIcon>
#include <QMenu>
#include <QResizeEvent>

#include <cmath>

namespace {

// Builds the Color pane for shapes, text boxes and images and keeps it in step with the selection.
// updateShapeColorTools takes its values from the first selected graphic, marks mixed values
// against it and picks one of four layouts from the last graphic or from an all-image selection.
// setWindowHeightForShapeToolsType then shows the matching groups and resizes the window.
// shapeColorToolsAction dispatches on the sender: most branches change the selection through
// applyToSelection under an undo name, then refresh the pane unless the change came from the
// typing timer. Static helpers convert between fill kinds, fill types, dash patterns and pop-up
// items.
constexpr qint64 tintEffect = 3;
// The fill row's height; the soft-colour group starts right below it.
constexpr int fillRowHeight = 34;
// The stroke row's height; that row always sits at the bottom of whichever layout is showing.
constexpr int strokeRowHeight = 25;
const QChar degreeSign(0x00BA);

// The fill type a plain kind of the fill pop-up stores.
qint64 fillTypeForKind(qint64 kind)
{
    switch (kind) {
    case HUDWindowController::SolidFillKind: return LBGraphic::ColorFill;
    case HUDWindowController::LinearGradientFillKind: return LBGraphic::LinearGradientFill;
    case HUDWindowController::RadialGradientFillKind: return LBGraphic::RadialGradientFill;
    default: return LBGraphic::NoFill;
    }
}

QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

struct ShapeColorToolsView : QWidget
{
    QWidget* shapeFillControlsView = nullptr;
    QWidget* gradientControlsView = nullptr;
    HUDGradientControls* gradientControls = nullptr;
    QWidget* softFillControlsView = nullptr;
    QWidget* imageTintControlsView = nullptr;
    QWidget* strokeControlsView = nullptr;
    HUDPopUpButton* shapeFillStylePopup = nullptr;
    platform::ColorWell* shapeFillColor = nullptr;
    platform::ColorWell* shapeStrokeColor = nullptr;
    HUDTextField* shapeStrokeSizeField = nullptr;
    HUDStepper* shapeStrokeSizeStepper = nullptr;
    HUDPopUpButton* shapeStrokeStylePopup = nullptr;
    QButtonGroup* softFillTypeMatrix = nullptr;
    HUDValueControls softFillOffset, softFillSize, softFillSoftness, softFillOpacity;
    LBCircularSlider* softFillAngleSlider = nullptr;
    HUDLabel* softFillAngleField = nullptr;
    platform::ColorWell* imageTintColor = nullptr;
    HUDSlider* imageTintSlider = nullptr;
    HUDLabel* imageTintField = nullptr;

protected:
    // The stroke controls stay at the bottom whatever the layout.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // In the 200-point soft-colour layout, for example, this puts the stroke row at y 175.
        if (strokeControlsView)
            strokeControlsView->move(0, height() - strokeRowHeight);
    }
};

HUDValueControls softFillRow(HUDPaneBuilder& build, const char* name, const char* title,
                             const char* valueName, int y)
{
    // The object name becomes "_softFill" plus the row name, for example "_softFillOffset".
    return build.valueRow(QStringLiteral("_softFill") + QLatin1String(name), hudText(title),
                          valueName, y, 50, 56, 30, 100, 100.0);
}

// Pane factory. The fill row and the tint row overlap at the top, the gradient area starts at the
// top, the soft-colour group lies below the fill row and the stroke row lies at the bottom.
// setWindowHeightForShapeToolsType decides which of them are visible.
QWidget* makeShapeColorTools(HUDWindowController& controller)
{
    auto* view = new ShapeColorToolsView;
    view->resize(230, 69);
    HUDPaneBuilder build(controller, view, [&controller](QObject* sender) {
        controller.shapeColorToolsAction(sender);
    });

    view->shapeFillControlsView =
        build.group(QStringLiteral("_shapeFillControlsView"), 0, 0, 230, fillRowHeight);
    build.setTarget(view->shapeFillControlsView);
    build.label(hudText("Fill"), 8, 9, 44);
    view->shapeFillStylePopup = build.popUp(QStringLiteral("_shapeFillStylePopup"), 52, 8, 112);
    view->shapeFillColor = build.colorWell(QStringLiteral("_shapeFillColor"), 174, 7);

    view->imageTintControlsView =
        build.group(QStringLiteral("_imageTintControlsView"), 0, 0, 230, fillRowHeight);
    build.setTarget(view->imageTintControlsView);
    build.label(hudText("Tint"), 8, 9, 44);
    view->imageTintColor = build.colorWell(QStringLiteral("_imageTintColor"), 52, 7, 32);
    view->imageTintColor->setColor(Qt::red);
    view->imageTintSlider = build.slider(QStringLiteral("_imageTintSlider"), 92, 10, 90, 0, 100);
    view->imageTintField = build.label(QString(), 188, 9, 36, QStringLiteral("_imageTintField"));
    view->imageTintControlsView->hide();

    // A height of 137 minus the stroke row, so in the 137-point gradient layout the stroke row
    // sits right under the gradient controls.
    view->gradientControlsView =
        build.group(QStringLiteral("_gradientControlsView"), 0, 0, 230, 137 - strokeRowHeight);
    view->gradientControlsView->hide();

    // Sized to fill the 200-point layout between the fill row (34) and the stroke row (25): 141
    // points.
    view->softFillControlsView =
        build.group(QStringLiteral("_softFillControlsView"), 0, fillRowHeight, 230,
                    200 - fillRowHeight - strokeRowHeight);
    build.setTarget(view->softFillControlsView);
    auto* inside = new HUDRadioButton(hudText("Soft Center"), view->softFillControlsView);
    inside->setObjectName(QStringLiteral("_softFillTypeMatrixColumn0"));
    inside->setGeometry(8, 2, 100, 18);
    auto* outside = new HUDRadioButton(hudText("Soft Edges"), view->softFillControlsView);
    outside->setObjectName(QStringLiteral("_softFillTypeMatrixColumn1"));
    outside->setGeometry(112, 2, 110, 18);
    view->softFillTypeMatrix = new QButtonGroup(view->softFillControlsView);
    view->softFillTypeMatrix->setObjectName(QStringLiteral("_softFillTypeMatrix"));
    // Id 0 is Soft Center and id 1 is Soft Edges; the action reads id 1 as an outside mask and any
    // other id as an inside one.
    view->softFillTypeMatrix->addButton(inside, 0);
    view->softFillTypeMatrix->addButton(outside, 1);
    // The radio buttons are not made by the builder, so the group reports its clicks itself, with
    // the group as the sender.
    QObject::connect(view->softFillTypeMatrix, &QButtonGroup::idClicked, view, [&controller, view] {
        controller.shapeColorToolsAction(view->softFillTypeMatrix);
    });
    view->softFillOffset = softFillRow(build, "Offset", "Offset", "soft fill offset", 26);
    view->softFillSize = softFillRow(build, "Size", "Size", "soft fill size", 52);
    view->softFillSoftness = softFillRow(build, "Softness", "Softness", "softness", 78);
    view->softFillOpacity = softFillRow(build, "Opacity", "Opacity", "opacity", 104);
    view->softFillAngleSlider = build.dial(QStringLiteral("_softFillAngleSlider"), 168, 30, 56, 72);
    view->softFillAngleField =
        build.label(QString(), 168, 88, 56, QStringLiteral("_softFillAngleField"));
    view->softFillAngleField->setAlignment(Qt::AlignCenter);
    view->softFillControlsView->hide();

    // Placed at 69 minus 25 for the first layout; resizeEvent moves the row again whenever the
    // pane changes height.
    view->strokeControlsView = build.group(QStringLiteral("_strokeControlsView"), 0,
                                           69 - strokeRowHeight, 230, strokeRowHeight);
    build.setTarget(view->strokeControlsView);
    const HUDStrokeControls stroke =
        build.strokeRow(QStringLiteral("_shape"), hudText("Stroke"), 0, true);
    view->shapeStrokeColor = stroke.color;
    view->shapeStrokeSizeField = stroke.sizeField;
    view->shapeStrokeSizeStepper = stroke.sizeStepper;
    view->shapeStrokeStylePopup = stroke.stylePopup;
    view->shapeFillColor->setColor(Qt::black);

    view->gradientControls = new HUDGradientControls(controller, HUDGradientControls::FillGradient,
                                                     view->gradientControlsView);
    // When the gradient controls' own pop-up picks a kind other than a gradient, the pop-up is
    // passed as the sender and handled by the fill-style branch.
    view->gradientControls->setOtherTypeHandler([&controller, view](int) {
        controller.shapeColorToolsAction(view->gradientControls->typePopup());
    });
    return view;
}

// Dash lengths indexed by stroke style. Style 0 is a solid line, styles 1 to 8 use their first two
// lengths and styles 9 and 10 use all four.
const LBGraphic::DashPattern strokeStylePatterns[11] = {
    {0, 0, 0, 0}, {1, 1, 0, 0},  {1, 2, 0, 0}, {1, 3, 0, 0}, {1, 6, 0, 0}, {5, 2, 0, 0},
    {5, 5, 0, 0}, {10, 4, 0, 0}, {9, 9, 0, 0}, {5, 2, 1, 2}, {8, 4, 2, 4}};

// 0 for the solid style, 2 for styles 1 to 8, and 4 for style 9 and above.
qint64 strokeStyleCount(qint64 style)
{
    return style == 0 ? 0 : style < 9 ? 2 : 4;
}

// Separators are skipped because they carry no tag; when no item matches, nothing is selected,
// which shows as a blank pop-up.
void selectItemWithTag(HUDPopUpButton* popUp, qint64 tag)
{
    for (QAction* item : popUp->itemMenu()->actions())
        if (!item->isSeparator() && item->data().toLongLong() == tag) {
            popUp->selectItem(item);
            return;
        }
    popUp->selectItem(nullptr);
}

void selectItemAtIndex(HUDPopUpButton* popUp, int index)
{
    const QList<QAction*> items = popUp->itemMenu()->actions();
    // An index out of range clears the selection instead of failing.
    popUp->selectItem(index >= 0 && index < items.size() ? items.at(index) : nullptr);
}

} // namespace

void HUDWindowController::registerShapeColorPane()
{
    Pane pane =
        paneRow(ShapeColorTools, makeShapeColorTools, &HUDWindowController::updateShapeColorTools,
                &HUDWindowController::shapeColorToolsAction);
    // A height of 69, which matches the plain layout.
    pane.fixedSize = QSize(-1, 69);
    registerPane(pane);
}

// --- Pure rules ---

qint64 HUDWindowController::fillKindForGraphic(const LBGraphic& graphic)
{
    // Gradient fill types are checked first, so a gradient counts as a gradient whatever its mask.
    // NoFill or ColorFill with a mask counts as soft colour, and ColorFill without a mask as
    // solid. Anything else counts as None.
    const qint64 fill = graphic.fillType();
    const qint64 mask = graphic.colorMaskType();
    if (fill == LBGraphic::LinearGradientFill)
        return LinearGradientFillKind;
    if (fill == LBGraphic::RadialGradientFill)
        return RadialGradientFillKind;
    if ((fill == LBGraphic::NoFill || fill == LBGraphic::ColorFill)
        && mask > LBGraphic::NoColorMask)
        return SoftFillKind;
    if (fill == LBGraphic::ColorFill && mask == LBGraphic::NoColorMask)
        return SolidFillKind;
    return NoFillKind;
}

qint64 HUDWindowController::strokeStyleForPattern(const LBGraphic::DashPattern& pattern,
                                                  qint64 count)
{
    // Only counts of 2 and 4 can match a dashed style; any other count, 0 included, reads as
    // solid.
    if (count != 2 && count != 4)
        return 0;
    // Only styles with the same count are compared, over that many lengths: a count of 4 checks
    // just styles 9 and 10. A pattern found nowhere reads as solid.
    for (qint64 style = 1; style <= 10; ++style) {
        if (strokeStyleCount(style) != count)
            continue;
        const LBGraphic::DashPattern& lengths = strokeStylePatterns[style];
        if (std::equal(lengths.begin(), lengths.begin() + count, pattern.begin()))
            return style;
    }
    return 0;
}

void HUDWindowController::valuesForStrokeStyle(qint64 style, LBGraphic::DashPattern* pattern,
                                               qint64* count)
{
    // Anything but a known style is a solid line, never unset lengths.
    if (style < 0 || style > 10)
        style = 0;
    *count = strokeStyleCount(style);
    // The solid style leaves the caller's pattern untouched and sets the count to 0.
    if (style != 0)
        *pattern = strokeStylePatterns[style];
}

// Rebuilds the items: an optional None item tagged -1, then the 11 styles, tagged 0 to 10 with the
// pictures "StrokeStyle1" to "StrokeStyle11". With None present, the item at index k is style k-1,
// which is what the update and the action assume.
void HUDWindowController::setImagesForStrokeStylePopup(HUDPopUpButton* popUp, bool hasNoneItem)
{
    popUp->itemMenu()->clear();
    popUp->selectItem(nullptr);
    if (hasNoneItem)
        popUp->addItem(hudText("None"), -1);
    for (qint64 style = 0; style <= 10; ++style) {
        QAction* item = popUp->addItem(QString(), style);
        const QString name = QStringLiteral("StrokeStyle%1").arg(style + 1);
        popUp->setItemPicture(item, name);
    }
    selectItemAtIndex(popUp, 0);
}

// Steps are whole points from 1 upward and quarter points below 1. Up from 1 gives 2 and up from
// 0.75 gives 1, while down from 1 gives 0.75 and down from 0.25 gives 0. applyStrokeWidth then
// refuses that 0.
double HUDWindowController::steppedStrokeWidth(double width, bool up)
{
    if (up)
        return width + (width >= 1.0 ? 1.0 : 0.25);
    return width - (width > 1.0 ? 1.0 : 0.25);
}

// Returns whether the caller should refresh the pane: false when the stepper value equals the
// first graphic's width, or when a refused number came from the typing timer.
bool HUDWindowController::applyStrokeWidth(bool fromStepper, QLineEdit* field, HUDStepper* stepper)
{
    const LBGraphic& first = *_selectedGraphics.first();
    double typed = 0.0;
    if (!fromStepper) {
        // Both bounds are passed as excluded, matching the (0, 1000) check in the change below; a
        // value of 1000 is refused.
        const std::optional<double> number =
            typedNumber(field, field->text(), {"line width", 0.0, 1000.0, true, true}, 1.0,
                        QStringLiteral(" pt"));
        // Refused: on Return the pane shows the width again, while typing the field is
        // left alone.
        if (!number)
            return !_textChangeInvokedByTimer;
        typed = *number;
    }
    // One direction for the whole selection, from the first graphic; each graphic steps
    // from its own width.
    if (fromStepper && stepper->value() == first.strokeLineWidth())
        return false;
    // The stepper has already moved, so comparing its value with the first graphic's width gives
    // the direction.
    const bool up = stepper->value() > first.strokeLineWidth();
    applyToSelection(
        [&](LBGraphic& g) {
            const double width = fromStepper ? steppedStrokeWidth(g.strokeLineWidth(), up) : typed;
            // A stepped width outside (0, 1000) is skipped for that graphic alone; the others
            // still change.
            if (width > 0.0 && width < 1000.0)
                g.setStrokeLineWidth(width);
        },
        QStringLiteral("Set Stroke Width"));
    return true;
}

QString HUDWindowController::angleText(double angle)
{
    // Folds one turn back. 405 gives "45°", while 360 and 720 both end at or above 0-and-360 and
    // show "0°", as does anything at or below 0.
    if (angle > 359.0)
        angle -= 360.0;
    if (angle > 0.0 && angle < 360.0)
        return stripTrailingZerosFromString(QString::asprintf("%f", angle)) + degreeSign;
    return QStringLiteral("0") + degreeSign;
}

// An invalid colour on either side counts as different, so the well is then set. Colours are
// compared as RGB, so equal colours in other colour specs match.
bool HUDWindowController::color(const QColor& color, const QColor& isEqualTo)
{
    if (!color.isValid() || !isEqualTo.isValid())
        return false;
    return color.toRgb() == isEqualTo.toRgb();
}

// --- The pane ---

void HUDWindowController::updateSoftFillAngleText(double angle)
{
    // Does nothing before the pane has been built.
    if (auto* view = paneOutlets<ShapeColorToolsView>(ShapeColorTools))
        view->softFillAngleField->setText(angleText(angle));
}

void HUDWindowController::updateImageTintControlsForGraphic(const LBGraphic& graphic)
{
    auto* view = paneOutlets<ShapeColorToolsView>(ShapeColorTools);
    if (!view)
        return;
    // Without a tint effect the slider and the field show 0 and the colour well keeps its colour.
    // With one, the strength comes from "modifier0" and the colour from its archived data when
    // that data decodes.
    qint64 strength = 0;
    const qint64 index = graphic.indexOfEffect(tintEffect);
    if (index >= 0) {
        const QVariantMap entry = graphic.effectDictionaryAtIndex(index);
        strength = platform::integerValue(entry.value(QStringLiteral("modifier0")));
        const QByteArray data = entry.value(QStringLiteral("colorData")).toByteArray();
        if (!data.isEmpty())
            if (const std::optional<QColor> tint = platform::Archive::colorFromArchivedData(data))
                view->imageTintColor->setColor(*tint);
    }
    HUDPaneBuilder::setValue(view->imageTintSlider, int(strength));
    view->imageTintField->setText(QString::number(strength));
}

void HUDWindowController::setWindowHeightForShapeToolsType(qint64 type, bool animate)
{
    auto* view = paneOutlets<ShapeColorToolsView>(ShapeColorTools);
    if (!view)
        return;
    // Target height for each layout; the window is 20 points taller than the pane (see
    // setWindowHeightForPane).
    const int height = type == PlainShapeTools || type == ImageTintShapeTools ? 69
                       : type == SoftFillShapeTools                           ? 200
                       : type == GradientShapeTools                           ? 137
                                                                              : 41;
    const double windowHeight = windowFrame().height();
    const auto near = [windowHeight](double h) { return std::abs(windowHeight - h) <= 5.0; };
    // Guesses the layout showing now from the window height, within 5 points: a window of 157
    // means the 137 layout. Any height not near 220, 157 or 89 counts as 41.
    const int present = near(220) ? 200 : near(157) ? 137 : near(89) ? 69 : 41;

    // Groups that leave are hidden before the resize and groups that arrive are shown after it, so
    // neither is seen at the wrong size.
    if (type != SoftFillShapeTools)
        view->softFillControlsView->hide();
    if (type == ImageTintShapeTools || type == GradientShapeTools)
        view->shapeFillControlsView->hide();
    const QRect fill = view->shapeFillControlsView->geometry();
    if (type == ImageTintShapeTools) {
        view->imageTintControlsView->move(view->imageTintControlsView->x(), fill.y());
        view->imageTintControlsView->show();
    } else {
        view->imageTintControlsView->hide();
    }
    if (type == GradientShapeTools) {
        // y down: the tops meet.
        view->gradientControlsView->move(view->gradientControlsView->x(), fill.y());
        view->gradientControlsView->show();
    } else {
        view->gradientControlsView->hide();
    }
    // Resizes when the layout changes or when the view itself is at another height. A window that
    // grows is centred under the selected graphics again.
    if (height != present || view->height() != height) {
        setWindowHeightForPane(height, animate);
        if (height > present)
            centerWindowUnderSelectedGraphics();
    }
    if (type == SoftFillShapeTools)
        view->softFillControlsView->show();
    if (type != ImageTintShapeTools && type != GradientShapeTools)
        view->shapeFillControlsView->show();
}

void HUDWindowController::updateShapeColorTools()
{
    // Skipped during a multi-graphic pane action; applyToSelection and the action branches clear
    // the flag afterwards.
    if (_ignoreUpdates)
        return;
    auto* view = _currToolsTag == ShapeColorTools
                     ? paneOutlets<ShapeColorToolsView>(ShapeColorTools)
                     : nullptr;
    // With nothing to show, only the width field is cleared; the other controls keep their last
    // values.
    if (!view || !graphicView() || _selectedGraphics.isEmpty()) {
        if (view)
            view->shapeStrokeSizeField->clear();
        return;
    }
    const LBGraphic& first = *_selectedGraphics.first();
    const LBGraphic& last = *_selectedGraphics.last();
    QColor fillColor;
    qint64 kind = NoFillKind;
    qint64 maskType = 0, maskSize = 0, softness = 0, opacity = 0, offset = 0, angle = 0;
    if (first.canDrawFill()) {
        // An invalid stored fill colour is shown as black. The mask values stay 0 when the first
        // graphic cannot draw a fill.
        fillColor = first.storedFillColor().isValid() ? first.storedFillColor() : QColor(Qt::black);
        kind = fillKindForGraphic(first);
        first.colorMaskType(&maskType, &maskSize, &softness, &opacity, &offset, &angle);
    }
    const QColor strokeColor =
        first.storedStrokeColor().isValid() ? first.storedStrokeColor() : QColor(Qt::black);
    const bool drawsStroke = first.drawsStroke();
    const double width = first.strokeLineWidth();
    const qint64 style = strokeStyleForPattern(first.getLineDashPattern(), first.lineDashCount());
    bool kindMixed = false, strokeMixed = false, widthMixed = false, styleMixed = false;
    bool allImages = dynamic_cast<const LBImage*>(&first) != nullptr;
    for (qsizetype i = 1; i < _selectedGraphics.size(); ++i) {
        const LBGraphic& graphic = *_selectedGraphics.at(i);
        // Only graphics that can draw a fill count towards a mixed fill kind.
        kindMixed |= graphic.canDrawFill() && fillKindForGraphic(graphic) != kind;
        strokeMixed |= graphic.drawsStroke() != drawsStroke;
        widthMixed |= graphic.strokeLineWidth() != width;
        styleMixed |=
            strokeStyleForPattern(graphic.getLineDashPattern(), graphic.lineDashCount()) != style;
        allImages &= dynamic_cast<const LBImage*>(&graphic) != nullptr;
    }

    // An all-image selection wins over any fill. Otherwise the first graphic's kind picks the
    // gradient layout and the last graphic's mask picks the soft-colour layout.
    qint64 type = PlainShapeTools;
    if (allImages) {
        type = ImageTintShapeTools;
        updateImageTintControlsForGraphic(last);
    } else if (kind == LinearGradientFillKind || kind == RadialGradientFillKind) {
        type = GradientShapeTools;
        view->gradientControls->update();
    } else {
        type =
            last.colorMaskType() != LBGraphic::NoColorMask ? SoftFillShapeTools : PlainShapeTools;
    }
    setWindowHeightForShapeToolsType(type, false);

    HUDPopUpButton* fillPopUp = view->shapeFillStylePopup;
    // The fill pop-up is rebuilt on every update with its kinds as item tags; the separators carry
    // no tag, so selectItemWithTag passes over them.
    fillPopUp->itemMenu()->clear();
    fillPopUp->selectItem(nullptr);
    fillPopUp->addItem(hudText("None"), NoFillKind);
    fillPopUp->itemMenu()->addSeparator();
    fillPopUp->addItem(hudText("Solid Color"), SolidFillKind);
    fillPopUp->addItem(hudText("Soft Color"), SoftFillKind);
    fillPopUp->itemMenu()->addSeparator();
    fillPopUp->addItem(hudText("Linear Gradient"), LinearGradientFillKind);
    fillPopUp->addItem(hudText("Radial Gradient"), RadialGradientFillKind);
    fillPopUp->selectItem(nullptr);
    // When the last graphic cannot draw a fill, the pop-up stays blank and the colour well keeps
    // its colour.
    if (last.canDrawFill()) {
        if (!color(view->shapeFillColor->color(), fillColor))
            view->shapeFillColor->setColor(fillColor);
        if (kindMixed)
            fillPopUp->selectItem(nullptr);
        else
            selectItemWithTag(fillPopUp, kind);
    }

    if (!color(view->shapeStrokeColor->color(), strokeColor))
        view->shapeStrokeColor->setColor(strokeColor);
    // A mixed width shows a blank field; 2.5 shows "2.5 pt". The stepper takes the first graphic's
    // width either way, so its steps start from there.
    view->shapeStrokeSizeField->showValue(
        widthMixed
            ? QString()
            : stripTrailingZerosFromString(QString::asprintf("%f", width)) + QStringLiteral(" pt"));
    view->shapeStrokeSizeStepper->setValue(width);
    // Blank when the graphics differ in whether they stroke, or when stroked graphics differ in
    // style. Otherwise index 0 is None and style k sits at index k+1.
    if (strokeMixed || (styleMixed && drawsStroke))
        view->shapeStrokeStylePopup->selectItem(nullptr);
    else
        selectItemAtIndex(view->shapeStrokeStylePopup, drawsStroke ? int(style) + 1 : 0);

    {
        const QSignalBlocker blocker(view->softFillTypeMatrix);
        // A stored mask type of 2 checks the second button; any other value checks the first. The
        // group's signals are blocked while this is shown.
        view->softFillTypeMatrix->button(maskType == 2 ? 1 : 0)->setChecked(true);
    }
    const std::pair<HUDValueControls*, qint64> values[] = {{&view->softFillOffset, offset},
                                                           {&view->softFillSize, maskSize},
                                                           {&view->softFillSoftness, softness},
                                                           {&view->softFillOpacity, opacity}};
    for (const auto& [control, value] : values)
        control->show(value, QString::number(value), false);
    // The dial shows 450 minus the stored angle, and the action converts back the same way. A
    // stored 0 puts the dial at 450 and shows "90°", while a stored 90 puts it at 360 and shows
    // "0°".
    view->softFillAngleSlider->setAngle(450.0 - double(angle), 1.0);
    updateSoftFillAngleText(450.0 - double(angle));
}

void HUDWindowController::shapeColorToolsAction(QObject* sender)
{
    auto* view = paneOutlets<ShapeColorToolsView>(ShapeColorTools);
    if (!view || !graphicView() || _selectedGraphics.isEmpty())
        return;
    // For each mask value, -1 means keep the graphic's current value.
    const auto setMask = [](LBGraphic& g, qint64 type, qint64 size, qint64 softness, qint64 opacity,
                            qint64 offset, qint64 angle) {
        g.setColorMaskType(type, size, softness, opacity, offset, angle);
    };

    if (sender == view->shapeFillColor) {
        const QColor color = view->shapeFillColor->color();
        applyToSelection([&](LBGraphic& g) { g.setFillColor(color); },
                         QStringLiteral("Set Fill Color"));
    } else if (sender == view->shapeStrokeColor) {
        const QColor color = view->shapeStrokeColor->color();
        applyToSelection([&](LBGraphic& g) { g.setStrokeColor(color); },
                         QStringLiteral("Set Stroke Color"));
    } else if (sender == view->shapeStrokeStylePopup) {
        const int index = view->shapeStrokeStylePopup->indexOfSelectedItem();
        LBGraphic::DashPattern pattern{};
        qint64 count = 0;
        // Index 0 is None: the graphics stop drawing a stroke and get a solid pattern. Index k
        // draws style k-1.
        valuesForStrokeStyle(index > 0 ? index - 1 : 0, &pattern, &count);
        applyToSelection(
            [&](LBGraphic& g) {
                g.setDrawsStroke(index != 0);
                g.setLineDash(pattern, count);
            },
            QStringLiteral("Stroke Style"));
    } else if (sender == view->shapeFillStylePopup
               || sender == view->gradientControls->typePopup()) {
        // The fill style pop-up, or the gradient controls' pop-up handing back a plain kind.
        auto* popUp = static_cast<HUDPopUpButton*>(sender);
        // A blank pop-up (a mixed selection) has no item, so nothing is changed.
        if (!popUp->selectedItem())
            return;
        const qint64 tag = popUp->selectedItem()->data().toLongLong();
        const bool column1 = view->softFillTypeMatrix->checkedId() == 1;
        if (tag < NoFillKind || tag > RadialGradientFillKind)
            return;
        applyToSelection(
            [&](LBGraphic& g) {
                // Soft colour stores NoFill plus a mask whose kind follows the checked radio
                // button, keeping the mask's other values.
                if (tag == SoftFillKind) {
                    g.setFillType(LBGraphic::NoFill);
                    setMask(g, column1 ? LBGraphic::OutsideColorMask : LBGraphic::InsideColorMask,
                            -1, -1, -1, -1, -1);
                    return;
                }
                // A plain kind sets its fill type and removes any mask.
                g.setFillType(fillTypeForKind(tag));
                setMask(g, LBGraphic::NoColorMask, -1, -1, -1, -1, -1);
            },
            QStringLiteral("Fill Type"));
    } else if (sender == view->shapeStrokeSizeField || sender == view->shapeStrokeSizeStepper) {
        // Returns before the refresh when the stepper did not move or a timer-driven number was
        // refused.
        if (!applyStrokeWidth(sender == view->shapeStrokeSizeStepper, view->shapeStrokeSizeField,
                              view->shapeStrokeSizeStepper))
            return;
    } else if (sender == view->imageTintSlider) {
        // The tint is edited here directly, with no undo name. A missing effect is added when the
        // strength is above 0, an existing one is removed at 0, and otherwise only its strength
        // changes.
        const qint64 v = view->imageTintSlider->value();
        const QColor tint = view->imageTintColor->color();
        beginPaneAction();
        const QList<LBGraphicPtr> graphics = _selectedGraphics;
        for (qsizetype i = 0; i < graphics.size(); ++i) {
            LBGraphic& g = *graphics.at(i);
            if (i == graphics.size() - 1)
                willChangeLastGraphic();
            const qint64 index = g.indexOfEffect(tintEffect);
            if (index < 0 && v > 0) {
                // Every modifier but the strength, and every location, take the class defaults.
                const qint64 d = LBGraphic::DefaultEffectModifier;
                const QPointF l(LBGraphic::DefaultEffectLocationX, 0.0);
                g.addEffect(tintEffect, v, d, d, d, d, d, l, l, l, l, tint, false);
            } else if (index >= 0 && v == 0) {
                g.removeEffectAtIndex(index, false);
            } else if (index >= 0) {
                g.setEffectModifier(v, QStringLiteral("modifier0"), index, false);
            }
        }
        _ignoreUpdates = false;
        // Only the tint controls are refreshed, from the first graphic; the full update is
        // skipped.
        updateImageTintControlsForGraphic(*graphics.first());
        return;
    } else if (sender == view->imageTintColor) {
        const QColor tint = view->imageTintColor->color();
        beginPaneAction();
        const QList<LBGraphicPtr> graphics = _selectedGraphics;
        for (qsizetype i = 0; i < graphics.size(); ++i) {
            if (i == graphics.size() - 1)
                willChangeLastGraphic();
            // Only graphics that already carry a tint take the new colour. The others get the
            // well's colour when the slider adds their effect.
            const qint64 index = graphics.at(i)->indexOfEffect(tintEffect);
            if (index >= 0)
                graphics.at(i)->setEffectColor(tint, index, false);
        }
        _ignoreUpdates = false;
        return;
    } else if (sender == view->softFillTypeMatrix) {
        const qint64 type = view->softFillTypeMatrix->checkedId() == 1 ? LBGraphic::OutsideColorMask
                                                                       : LBGraphic::InsideColorMask;
        applyToSelection([&](LBGraphic& g) { setMask(g, type, -1, -1, -1, -1, -1); },
                         QStringLiteral("Soft Fill Style"));
    } else if (sender == view->softFillAngleSlider) {
        // Converts the dial back to the stored angle, cut to whole degrees: a dial at 360 stores
        // 90.
        const qint64 angle = qint64(std::trunc(450.0 - view->softFillAngleSlider->angle()));
        applyToSelection([&](LBGraphic& g) { setMask(g, -1, -1, -1, -1, -1, angle); },
                         QStringLiteral("Soft Fill Angle"));
        updateSoftFillAngleText(view->softFillAngleSlider->angle());
    } else {
        // One of the four soft-colour values: its slider, field or stepper.
        const std::pair<HUDValueControls*, const char*> rows[] = {
            {&view->softFillOffset, "Soft Fill Offset"},
            {&view->softFillSize, "Soft Fill Size"},
            {&view->softFillSoftness, "Soft Fill Softness"},
            {&view->softFillOpacity, "Soft Fill Opacity"}};
        // The row that owns the sender decides which mask argument carries v. Row 1 passes it as
        // the size, for example, and row 0 as the offset, the fifth argument; every other value
        // stays -1.
        for (int row = 0; row < 4; ++row) {
            const HUDValueControls& control = *rows[row].first;
            if (!control.owns(sender))
                continue;
            const qint64 v = control.value(sender);
            if (v < 0) // refused (-1 would mean "keep"): shown again below
                break;
            applyToSelection(
                [&](LBGraphic& g) {
                    setMask(g, -1, row == 1 ? v : -1, row == 2 ? v : -1, row == 3 ? v : -1,
                            row == 0 ? v : -1, -1);
                },
                QLatin1String(rows[row].second));
        }
    }
    // A commit fired by the typing timer leaves the pane alone, so the field the user is typing in
    // keeps its text.
    if (!_textChangeInvokedByTimer)
        updateShapeColorTools();
}
