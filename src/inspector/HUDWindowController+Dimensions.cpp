// The Dimensions pane: position and size of the selection in the display unit, the
// length of straight lines, keeping proportions, and the perspective of images.

#include "canvas/LBGraphicView.h"
#include "controls/LBCompImageButton.h"
#include "document/DimensionInfo.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDPaneBuilder.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBImage.h"
#include "shapes/LBLine.h"

#include <cmath>

namespace {

// Drives the Dimensions pane, which shows and edits the position and size of the selection in the
// unit chosen in the user defaults, shows a line's length in place of its width, and switches
// image perspective editing on and off. makeSizeTools builds the view and keeps its outlets in
// SizeToolsView. updateSizeTools reads the selection into the four fields and steppers and records
// each shown text in _origFieldStr. sizeToolsAction compares typed text against those records,
// converts it to points and moves or resizes every selected graphic, scaling group members with
// their group. The perspective mode is kept in _adjustingPerspective and ends through
// stopAdjustingPerspectiveIfNecessary when the selection changes or the pane is left.
constexpr qint64 perspectiveEffect = 32;
constexpr int paneHeight = 116;
constexpr int paneHeightWithPerspective = 160;

// The pane's view with its outlets.
struct SizeToolsView : QWidget
{
    // The order x, y, width, height that fields() and steppers() return is the index typedRange,
    // the values arrays and _origFieldStr all use: 0 and 1 are positions, 2 is width or length, 3
    // is height.
    HUDTextField* xLocField = nullptr;
    HUDTextField* yLocField = nullptr;
    HUDTextField* widthField = nullptr;
    HUDTextField* heightField = nullptr;
    HUDStepper* xLocStepper = nullptr;
    HUDStepper* yLocStepper = nullptr;
    HUDStepper* widthStepper = nullptr;
    HUDStepper* heightStepper = nullptr;
    HUDLabel* widthLabel = nullptr;
    // Holds the height label, field and stepper together so the whole row can be hidden when every
    // selected graphic is a line; sizeToolsAction reads that hidden state back as "lines".
    QWidget* heightControls = nullptr;
    HUDCheckbox* constrainProportionsCheckbox = nullptr;
    LBCompImageButton* adjustPerspectiveButton = nullptr;
    LBCompImageButton* resetPerspectiveButton = nullptr;

    QList<HUDTextField*> fields() const { return {xLocField, yLocField, widthField, heightField}; }
    QList<HUDStepper*> steppers() const
    {
        return {xLocStepper, yLocStepper, widthStepper, heightStepper};
    }
};

// Looks the key up in the "HUD Tools" strings table.
QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

// 0 means inches and 1 means centimetres; any other value is treated as points by unitSuffix,
// convertValueToPixels and lengthText.
qint64 unitsType()
{
    return platform::UserDefaults::standardUserDefaults().integerForKey(
        QStringLiteral("Units Type"));
}

bool isBarcode(const LBGraphic* graphic)
{
    return dynamic_cast<const LBBarcodeImage*>(graphic) != nullptr;
}

// Width as the pane shows it: a line's length; a barcode's as the canvas shows it (a
// record's picture where it is filled from records).
double shownWidth(const LBGraphic& graphic)
{
    if (const auto* line = dynamic_cast<const LBLine*>(&graphic))
        return line->lineLength();
    if (const auto* barcode = dynamic_cast<const LBBarcodeImage*>(&graphic))
        return barcode->shownFrame().width();
    return graphic.bounds().width();
}

// A line has no height of its own, so it shows 0; a barcode uses its shown frame, as shownWidth
// does.
double shownHeight(const LBGraphic& graphic)
{
    if (const auto* barcode = dynamic_cast<const LBBarcodeImage*>(&graphic))
        return barcode->shownFrame().height();
    return dynamic_cast<const LBLine*>(&graphic) ? 0.0 : graphic.bounds().height();
}

// A scale factor that leaves a flat side as it is (no division by zero).
double scaleFactor(double to, double from)
{
    // For example, scaling a group of width 0 to width 40 gives 1, so members keep their widths
    // instead of dividing by zero.
    return from != 0.0 ? to / from : 1.0;
}

QWidget* makeSizeTools(HUDWindowController& controller)
{
    auto* view = new SizeToolsView;
    view->resize(230, paneHeight);
    // Every control the builder makes sends its changes to sizeToolsAction with itself as the
    // sender.
    HUDPaneBuilder build(controller, view,
                         [&controller](QObject* sender) { controller.sizeToolsAction(sender); });
    // Gives the steppers bounds wide enough never to clamp: positions run from -far to far, sizes
    // from 0 to far.
    const double far = 1.0e6;
    build.label(QStringLiteral("X"), 8, 8, 14);
    view->xLocField = build.field(QStringLiteral("_xLocField"), 22, 7, 70);
    view->xLocStepper = build.stepper(QStringLiteral("_xLocStepper"), 94, 5, -far, far, 1.0);
    build.label(QStringLiteral("Y"), 120, 8, 14);
    view->yLocField = build.field(QStringLiteral("_yLocField"), 134, 7, 70);
    view->yLocStepper = build.stepper(QStringLiteral("_yLocStepper"), 206, 5, -far, far, 1.0);
    view->widthLabel = build.label(hudText("Width"), 8, 36, 50, QStringLiteral("_widthLabel"));
    view->widthField = build.field(QStringLiteral("_widthField"), 60, 35, 100);
    view->widthStepper = build.stepper(QStringLiteral("_widthStepper"), 162, 33, 0.0, far, 1.0);
    view->heightControls = build.group(QStringLiteral("_heightControls"), 0, 60, 230, 26);
    // Controls built until setTarget(view) below go inside the height group, so their y values are
    // relative to that group.
    build.setTarget(view->heightControls);
    build.label(hudText("Height"), 8, 4, 50);
    view->heightField = build.field(QStringLiteral("_heightField"), 60, 3, 100);
    view->heightStepper = build.stepper(QStringLiteral("_heightStepper"), 162, 1, 0.0, far, 1.0);
    build.setTarget(view);
    view->constrainProportionsCheckbox = build.checkbox(
        QStringLiteral("_constrainProportionsCheckbox"), hudText("Keep Proportions"), 8, 92, 200);
    // The perspective buttons sit at y 128, below the 116-point pane, so they are only reachable
    // in the 160-point pane that updateSizeTools sets for images.
    view->adjustPerspectiveButton = build.button(QStringLiteral("_adjustPerspectiveButton"),
                                                 hudText("Adjust Perspective"), 8, 128, 130);
    view->resetPerspectiveButton = build.button(QStringLiteral("_resetPerspectiveButton"),
                                                hudText("Reset Perspective"), 144, 128, 78);
    view->adjustPerspectiveButton->hide();
    view->resetPerspectiveButton->hide();
    return view;
}

} // namespace

void HUDWindowController::registerDimensionsPane()
{
    Pane pane = paneRow(SizeTools, makeSizeTools, &HUDWindowController::updateSizeTools,
                        &HUDWindowController::sizeToolsAction);
    // -1 leaves the width free while fixing the height.
    pane.fixedSize = QSize(-1, paneHeight);
    // Leaves perspective mode before the selection changes or the pane is left, so that no graphic
    // keeps its perspective knobs showing.
    pane.selectionWillChange = [](HUDWindowController& c) {
        c.stopAdjustingPerspectiveIfNecessary();
    };
    pane.paneLeft = [](HUDWindowController& c) { c.stopAdjustingPerspectiveIfNecessary(); };
    registerPane(pane);
}

QString HUDWindowController::unitSuffix()
{
    switch (unitsType()) {
    case 0: return QStringLiteral("in");
    case 1: return QStringLiteral("cm");
    default: return QStringLiteral("pt");
    }
}

// The limits a typed value must stay within, named for the prompt typedNumber shows. Graphics that
// keep proportions lower the size limit, so that the side that follows along also stays within
// MaxPageSide.
HUDWindowController::NumberRange
HUDWindowController::typedRange(int field, bool lines, const QList<LBGraphicPtr>& graphics,
                                bool boxKeepsProportions)
{
    // A graphic lies no farther off the page, and is no larger, than the largest page.
    constexpr double largest = DimensionInfo::MaxPageSide;
    if (field == 0)
        return {"X position", -largest, largest};
    if (field == 1)
        return {"Y position", -largest, largest};
    // A side set with the proportions kept changes the other side too, which must stay
    // within the bound as well: the largest value is the one that takes the longest other
    // side to the bound.
    double highest = largest;
    for (const LBGraphicPtr& graphic : graphics) {
        const bool grouped = graphic->isGrouped();
        const bool keeps = grouped ? boxKeepsProportions : graphic->constrainProportions();
        // Graphics that do not keep proportions add no limit, and neither do ungrouped lines when
        // a length is being set, since a length has no other side.
        if (!keeps || (lines && !grouped && dynamic_cast<const LBLine*>(graphic.get())))
            continue;
        const QRectF bounds = grouped ? graphic->groupBounds() : graphic->bounds();
        const double set = field == 2 ? bounds.width() : bounds.height();
        const double other = field == 2 ? bounds.height() : bounds.width();
        // For example, setting the width of a graphic 100 wide and 300 tall lowers the limit to
        // largest × 100 / 300, a third of largest; at that width its height reaches largest. A
        // graphic whose set side is the longer one adds no limit.
        if (set > 0.0 && other > set)
            highest = std::min(highest, largest * set / other);
    }
    return {field == 2 ? (lines ? "length" : "width") : "height", 0.0, highest, true};
}

double HUDWindowController::convertValueToPixels(double value)
{
    switch (unitsType()) {
    // 72 points to the inch; for example, 2 typed in inches gives 144 points. The centimetre
    // factor is 72 / 2.54.
    case 0: return value * 72.0;
    case 1: return value * 28.3464567;
    default: return value;
    }
}

QString HUDWindowController::lengthText(double points)
{
    QString number;
    QString suffix;
    switch (unitsType()) {
    case 0:
        // Inches and centimetres are printed with two decimals, then passed through
        // stripTrailingZerosFromString; points are rounded to whole numbers.
        number = stripTrailingZerosFromString(QString::number(points / 72.0, 'f', 2));
        suffix = QStringLiteral("in");
        break;
    case 1:
        number = stripTrailingZerosFromString(QString::number(points / 28.3464567, 'f', 2));
        suffix = QStringLiteral("cm");
        break;
    default:
        number = QString::number(std::round(points), 'f', 0);
        suffix = QStringLiteral("pt");
        break;
    }
    // A small negative value can print as "-0", for example -0.3 points rounds to -0; it is shown
    // as "0".
    if (number == QLatin1String("-0"))
        number = QStringLiteral("0");
    return number + QLatin1Char(' ') + suffix;
}

void HUDWindowController::stopAdjustingPerspectiveIfNecessary()
{
    // Only an active perspective mode is undone: the Adjust button goes back to its plain images
    // and every selected graphic hides its effect knobs (type 0) and redraws.
    if (_adjustingPerspective) {
        _adjustingPerspective = false;
        if (auto* view = paneOutlets<SizeToolsView>(SizeTools))
            view->adjustPerspectiveButton->setComponentImageString(
                HUDPaneBuilder::smallButtonImages());
        for (const LBGraphicPtr& graphic : _selectedGraphics) {
            graphic->setEffectLocationKnobType(0, 0);
            graphic->refreshGraphic(false);
            graphic->didChange();
        }
    }
    // Cleared even when perspective mode was already off.
    _effectWasAdded = false;
}

void HUDWindowController::updateSizeTools()
{
    // Skips reloading while a timer-driven text change or a pane action is in progress, so the
    // field being typed in is not overwritten.
    if (_textChangeInvokedByTimer || _ignoreUpdates)
        return;
    auto* view = _currToolsTag == SizeTools ? paneOutlets<SizeToolsView>(SizeTools) : nullptr;
    LBGraphicView* canvas = graphicView();
    if (!view || !canvas || _selectedGraphics.isEmpty()) {
        // With no selection or no canvas, the fields are emptied but the steppers and checkbox
        // keep their last values.
        if (view)
            for (HUDTextField* field : view->fields())
                field->clear();
        return;
    }
    // The selection comes in the order it was made: a group whose later member was picked
    // first is still read from its parent, the member that carries the group's size.
    const LBGraphic* first = _selectedGraphics.first().get();
    for (const LBGraphicPtr& graphic : std::as_const(_selectedGraphics)) {
        // The selection is treated as one group when one graphic counts every other selected
        // graphic as its grouped children, e.g. a parent with 3 children in a selection of 4.
        if (graphic->groupedChildrenCount() != 0
            && graphic->groupedChildrenCount() == _selectedGraphics.size() - 1) {
            first = graphic.get();
            break;
        }
    }
    QRectF rotated = first->rotatedBounds();
    QRectF bounds(first->bounds().topLeft(), QSizeF(shownWidth(*first), shownHeight(*first)));
    bool keepProportions = first->constrainProportions();
    bool allImages = dynamic_cast<const LBImage*>(first) && !isBarcode(first);
    bool anyBarcode = isBarcode(first);
    bool allLines = dynamic_cast<const LBLine*>(first) != nullptr;
    qsizetype count = _selectedGraphics.size();
    // A rotated group, or a group inside a rotated group, always shows Keep Proportions on.
    if (first->groupedChildrenCount() != 0) {
        if (first->rotation() != 0.0 || first->groupRotation() != 0.0)
            keepProportions = true;
        if (first->groupedChildrenCount() == count - 1) {
            // Exactly one group: shown as one item.
            rotated = first->groupRotatedDrawingBounds();
            bounds = first->groupBounds();
            // With count at 1, the comparison loop below is skipped, so no field is shown as
            // mixed.
            count = 1;
        }
        allLines = false;
    }
    bool xMixed = false, yMixed = false, widthMixed = false, heightMixed = false;
    bool proportionsMixed = false;
    // Compares every other graphic with the first. Positions use rotated bounds and sizes use the
    // shown width and height, so a field shows mixed as soon as one graphic differs.
    for (qsizetype i = 1; i < count; ++i) {
        const LBGraphic* graphic = _selectedGraphics.at(i).get();
        if (graphic->isGrouped() && (graphic->rotation() != 0.0 || graphic->groupRotation() != 0.0))
            keepProportions = true;
        const QRectF r = graphic->rotatedBounds();
        xMixed |= r.x() != rotated.x();
        yMixed |= r.y() != rotated.y();
        widthMixed |= shownWidth(*graphic) != bounds.width();
        heightMixed |= shownHeight(*graphic) != bounds.height();
        allLines &= dynamic_cast<const LBLine*>(graphic) != nullptr;
        allImages &= dynamic_cast<const LBImage*>(graphic) && !isBarcode(graphic);
        anyBarcode |= isBarcode(graphic);
        // Compares each graphic's own setting with keepProportions, which a rotated group may
        // already have forced on, so the checkbox then shows mixed.
        proportionsMixed |= graphic->constrainProportions() != keepProportions;
    }

    view->widthLabel->setText(hudText(allLines ? "Length" : "Width"));
    view->heightControls->setVisible(!allLines);
    const QPointF page = canvas->visiblePageRect().topLeft();
    // Positions are shown relative to the top left of the visible page, not to the canvas.
    rotated.translate(-page);
    bounds.translate(-page);
    const double values[4] = {rotated.x(), rotated.y(), bounds.width(), bounds.height()};
    const bool mixed[4] = {xMixed, yMixed, widthMixed, heightMixed};
    for (int i = 0; i < 4; ++i) {
        // A mixed value shows an empty field, while its stepper still takes the first graphic's
        // value. The shown text is stored so sizeToolsAction can tell that an edit left the text
        // unchanged.
        const QString text = mixed[i] ? QString() : lengthText(values[i]);
        view->fields().at(i)->showValue(text);
        view->steppers().at(i)->setValue(values[i]);
        _origFieldStr[i] = text;
    }

    HUDCheckbox* proportions = view->constrainProportionsCheckbox;
    HUDPaneBuilder::setState(proportions, keepProportions, proportionsMixed);

    // Images get the perspective buttons in a taller pane.
    const double windowHeight = _window ? windowFrame().height() : 0.0;
    // 160 is paneHeightWithPerspective. The window is resized only when its height no longer
    // matches whether the selection is all images, so repeated updates do not resize it again.
    if (allImages != (windowHeight > 160.0)) {
        setWindowHeightForPane(allImages ? paneHeightWithPerspective : paneHeight, true);
        if (allImages)
            centerWindowUnderSelectedGraphics();
    }
    const QList<QWidget*> sizeControls = {view->widthField, view->heightField, view->widthStepper,
                                          view->heightStepper, proportions};
    // Barcodes get their size from elsewhere, so a selection holding any barcode can be moved but
    // not resized and its proportions setting cannot be changed.
    for (QWidget* control : sizeControls)
        control->setEnabled(!anyBarcode);
    view->adjustPerspectiveButton->setVisible(allImages);
    view->resetPerspectiveButton->setVisible(allImages);
}

void HUDWindowController::sizeToolsAction(QObject* sender)
{
    auto* view = paneOutlets<SizeToolsView>(SizeTools);
    LBGraphicView* canvas = graphicView();
    if (!view || !canvas || _selectedGraphics.isEmpty())
        return;
    // A local list, so the loops below work on the graphics selected when the action began.
    const QList<LBGraphicPtr> graphics = _selectedGraphics;

    if (sender == view->constrainProportionsCheckbox) {
        const bool on = HUDPaneBuilder::clickedState(view->constrainProportionsCheckbox);
        // One undoable step sets the clicked state on every selected graphic; the pane is then
        // reloaded so the checkbox loses any mixed state.
        applyToSelection([on](LBGraphic& graphic) { graphic.setConstrainProportions(on); },
                         QStringLiteral("Constrain Proportions"));
        updateSizeTools();
        return;
    }
    if (sender == view->adjustPerspectiveButton || sender == view->resetPerspectiveButton) {
        const bool reset = sender == view->resetPerspectiveButton;
        // Reset always ends perspective mode; Adjust toggles it.
        _adjustingPerspective = reset ? false : !_adjustingPerspective;
        view->adjustPerspectiveButton->setComponentImageString(
            _adjustingPerspective ? HUDPaneBuilder::smallButtonPressedImages()
                                  : HUDPaneBuilder::smallButtonImages());
        const bool on = _adjustingPerspective;
        applyToSelection(
            [reset, on, this](LBGraphic& graphic) {
                if (reset) {
                    graphic.setEffectLocationKnobType(0, 0);
                    const qint64 index = graphic.indexOfEffect(perspectiveEffect);
                    if (index >= 0)
                        graphic.removeEffectAtIndex(index, false);
                } else if (on) {
                    // Adds the perspective effect with default values only if the graphic lacks
                    // it, and notes that an effect was added. The effect's knobs are then shown
                    // with knob type 2 at the effect's index.
                    if (graphic.indexOfEffect(perspectiveEffect) < 0) {
                        const qint64 d = LBGraphic::DefaultEffectModifier;
                        const QPointF l(LBGraphic::DefaultEffectLocationX, 0.0);
                        graphic.addEffect(perspectiveEffect, d, d, d, d, d, d, l, l, l, l, QColor(),
                                          false);
                        _effectWasAdded = true;
                    }
                    graphic.setEffectLocationKnobType(2, graphic.indexOfEffect(perspectiveEffect));
                } else {
                    graphic.setEffectLocationKnobType(0, 0);
                }
                graphic.refreshGraphic(false);
                graphic.didChange();
            },
            QStringLiteral("Perspective Change"));
        updateSizeTools();
        return;
    }

    const QPointF page = canvas->visiblePageRect().topLeft();
    // The height row is hidden exactly when updateSizeTools found only lines, so this tells
    // whether the width field holds a length.
    const bool lines = view->heightControls->isHidden();
    // A mixed checkbox counts as keeping proportions for grouped graphics.
    const bool boxKeeps = view->constrainProportionsCheckbox->checkState() != Qt::Unchecked;

    // A field or a stepper: which value, and the value in points.
    int which = -1;
    double v = 0.0;
    for (int i = 0; i < 4; ++i) {
        if (sender == view->fields().at(i)) {
            which = i;
            HUDTextField* field = view->fields().at(i);
            const QString text = field->text();
            // Pressing Return on a field whose text updateSizeTools put there makes no change and
            // adds no undo step.
            if (text == _origFieldStr.at(i))
                return;
            // The unit factor lets typedNumber turn the typed value into points; for example, 1.5
            // typed in inches returns 108.
            const std::optional<double> typed =
                typedNumber(field, text, typedRange(i, lines, graphics, boxKeeps),
                            convertValueToPixels(1.0), QLatin1Char(' ') + unitSuffix());
            if (!typed) {
                // Refused, not taken as 0 (which would move the graphic to the page's
                // edge). Return puts the field back; while typing it is left alone.
                if (!_textChangeInvokedByTimer)
                    updateSizeTools();
                return;
            }
            v = *typed;
        } else if (sender == view->steppers().at(i)) {
            which = i;
            v = view->steppers().at(i)->value();
        }
    }
    if (which < 0)
        return;
    // A place typed or stepped moves the selection; a size (or a line's length) resizes it.
    const QString undoKey = which <= 1 ? QStringLiteral("Move") : QStringLiteral("Resize");
    bool lengthSet = false;
    beginPaneAction();
    endInPlaceEditing();
    for (qsizetype i = 0; i < graphics.size(); ++i) {
        LBGraphic& graphic = *graphics.at(i);
        // willChangeLastGraphic is called just before the last graphic of the list is edited.
        if (i == graphics.size() - 1)
            willChangeLastGraphic();
        const bool grouped = graphic.isGrouped();
        QRectF bounds = grouped ? graphic.groupBounds() : graphic.bounds();
        const QRectF rotated =
            (grouped ? graphic.groupRotatedDrawingBounds() : graphic.rotatedBounds())
                .translated(-page);
        const bool keep = grouped ? boxKeeps : graphic.constrainProportions();
        // The other side follows when proportions are kept; for example, a width of 200 changed to
        // 100 turns a height of 50 into 25. A side of 0 leaves the other side as it is.
        if (keep && which == 2 && bounds.width() != 0.0)
            bounds.setHeight(bounds.height() * v / bounds.width());
        else if (keep && which == 3 && bounds.height() != 0.0)
            bounds.setWidth(bounds.width() * v / bounds.height());
        if (which == 0) {
            // A move, never a resize, whatever the graphic's turn.
            bounds.translate(v - rotated.x(), 0.0);
        } else if (which == 1) {
            bounds.translate(0.0, v - rotated.y());
        } else if (which == 2) {
            if (lines && !grouped) {
                if (auto* line = dynamic_cast<LBLine*>(&graphic)) {
                    // Lines take a length directly and skip the bounds update below.
                    line->setLineLength(v);
                    lengthSet = true;
                    continue;
                }
            }
            bounds.setWidth(v);
        } else {
            bounds.setHeight(v);
        }
        if (!grouped) {
            if (!lengthSet)
                graphic.setBounds(bounds);
            continue;
        }
        // A group member follows its group: a move shifts it by the group's offset, a resize
        // scales its place and size from the group's top left. For example, a group at x 0 widened
        // from 100 to 200 takes a member at x 50, 10 wide, to x 100, 20 wide.
        const QRectF group = graphic.groupBounds();
        QRectF own = graphic.bounds();
        if (bounds.topLeft() != group.topLeft()) {
            own.translate(bounds.x() - group.x(), bounds.y() - group.y());
        } else {
            const double sx = scaleFactor(bounds.width(), group.width());
            const double sy = scaleFactor(bounds.height(), group.height());
            own = QRectF((own.x() - group.x()) * sx + bounds.x(),
                         (own.y() - group.y()) * sy + bounds.y(), own.width() * sx,
                         own.height() * sy);
        }
        graphic.setBounds(own);
        graphic.setGroupBounds(bounds);
    }
    // Clears the flag so that the updateSizeTools call below is not skipped.
    _ignoreUpdates = false;
    nameUndoStep(undoKey);
    // While typing, driven by the timer, the field is not reloaded under the user's cursor.
    if (!_textChangeInvokedByTimer)
        updateSizeTools();
}
