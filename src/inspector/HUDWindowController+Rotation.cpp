// The Rotation pane: the angle of the selection on a dial and in a box, and flips.
// Several ungrouped graphics turn and flip as one temporary group about their common
// centre; the group is dissolved when the action ends (for the dial, at the release).

#include "canvas/LBGraphicView.h"
#include "controls/LBCircularSlider.h"
#include "controls/LBCompImageButton.h"
#include "document/LBDocument.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDPaneBuilder.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the Rotation pane (a dial, a combo box of preset angles and two flip buttons), fills it
// from the selection and applies what its controls do. updateRotateFlipTools reads the angle of
// the first selected graphic, using the group rotation for grouped ones, and keeps it in
// _origFloatValue so that an unchanged angle changes nothing. rotateFlipToolsAction may group
// several ungrouped graphics, saving their stacking order in _temporaryGroupOrder first. It then
// turns or flips each graphic and dissolves the group unless the dial's mouse is still down.
// _performedGroupRotationCheck keeps the grouping to one check per dial drag.
const QChar degreeSign(0x00BA);

// The pane's outlets; paneOutlets hands this view back to the update and action methods.
struct RotateFlipToolsView : QWidget
{
    LBCircularSlider* rotateSlider = nullptr;
    HUDComboBox* rotateComboBox = nullptr;
    QList<LBCompImageButton*> flipButtons;
};

// Looks the key up in the "HUD Tools" string table.
QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

// Pane factory: every control reports to rotateFlipToolsAction with itself as the sender. The
// trailing 1 and 2 on the flip buttons are the tags the action reads, where 1 means horizontal.
QWidget* makeRotateFlipTools(HUDWindowController& controller)
{
    auto* view = new RotateFlipToolsView;
    view->resize(230, 70);
    HUDPaneBuilder build(controller, view, [&controller](QObject* sender) {
        controller.rotateFlipToolsAction(sender);
    });
    view->rotateSlider = build.dial(QStringLiteral("_rotateSlider"), 8, 6, 58, 0);
    // Every step of a drag turns the graphics, not only the release.
    view->rotateSlider->setContinuous(true);
    view->rotateComboBox = build.comboBox(QStringLiteral("_rotateComboBox"), 78, 10, 90);
    for (int angle : {0, 45, 90, 180, 270})
        view->rotateComboBox->addItem(QString::number(angle) + degreeSign);
    view->flipButtons = {build.button(QStringLiteral("_flipHorizontalButton"),
                                      hudText("Flip Horizontal"), 78, 40, 70, 1),
                         build.button(QStringLiteral("_flipVerticalButton"),
                                      hudText("Flip Vertical"), 152, 40, 70, 2)};
    return view;
}

} // namespace

void HUDWindowController::registerRotationPane()
{
    registerPane(paneRow(RotateFlipTools, makeRotateFlipTools,
                         &HUDWindowController::updateRotateFlipTools,
                         &HUDWindowController::rotateFlipToolsAction));
}

// Snaps to a right angle when the angle lies strictly within 10 degrees of one: 85 gives 90 and
// 355 gives 0, but 80 and 100 stay as they are. Any angle below 10, negatives included, gives 0.
double HUDWindowController::snappedRotationAngle(double angle)
{
    if (angle > 350.0 || angle < 10.0)
        return 0.0;
    if (angle > 80.0 && angle < 100.0)
        return 90.0;
    if (angle > 170.0 && angle < 190.0)
        return 180.0;
    if (angle > 260.0 && angle < 280.0)
        return 270.0;
    return angle;
}

void HUDWindowController::updateRotateFlipTools()
{
    // While a temporary group exists, the selection is that group, whose angle is not the one to
    // show; the dissolve step refreshes the pane afterwards.
    if (_currToolsTag != RotateFlipTools || !graphicView() || _selectedGraphics.isEmpty()
        || _temporaryGroup || _ignoreUpdates)
        return;
    auto* view = paneOutlets<RotateFlipToolsView>(RotateFlipTools);
    const auto angleOf = [](const LBGraphic& graphic) {
        return graphic.isGrouped() ? graphic.groupRotation() : graphic.rotation();
    };
    const double angle = angleOf(*_selectedGraphics.first());
    bool groupPresent = _selectedGraphics.first()->isGrouped();
    bool mixed = false;
    // Compares every other graphic with the first one: any grouped graphic sets groupPresent, and
    // any other angle sets mixed.
    for (qsizetype i = 1; i < _selectedGraphics.size(); ++i) {
        const LBGraphic& graphic = *_selectedGraphics.at(i);
        groupPresent |= graphic.isGrouped();
        mixed |= angleOf(graphic) != angle;
    }
    HUDComboBox* box = view->rotateComboBox;
    // Several ungrouped graphics always show a blank box and 0, even with equal angles, because
    // they turn through a fresh temporary group.
    if (mixed || (_selectedGraphics.size() > 1 && !groupPresent)) {
        // Several graphics turn as a group that starts at 0.
        box->showValue(QString());
        _origFloatValue = 0.0;
        view->rotateSlider->setAngle(0.0, view->rotateSlider->distance());
        return;
    }
    _origFloatValue = angle;
    // The explicit "0" also covers -0.0, which compares equal to 0 but would print as "-0.000000"
    // and be stripped to "-0". For 45.5 the text is "45.500000", which is stripped to "45.5".
    box->showValue(angle == 0.0
                       ? QStringLiteral("0") + degreeSign
                       : stripTrailingZerosFromString(QString::asprintf("%f", angle)) + degreeSign);
    view->rotateSlider->setAngle(angle, 1.0);
}

void HUDWindowController::rotateFlipToolsAction(QObject* sender)
{
    auto* view = paneOutlets<RotateFlipToolsView>(RotateFlipTools);
    LBGraphicView* canvas = graphicView();
    if (!view || !canvas || _selectedGraphics.isEmpty())
        return;
    LBCircularSlider* dial = view->rotateSlider;
    const bool fromDial = sender == dial;
    // Only the pane's own flip buttons count as flips; any other button of that class is not
    // treated as one.
    auto* flip = dynamic_cast<LBCompImageButton*>(sender);
    if (flip && !view->flipButtons.contains(flip))
        flip = nullptr;
    LBDocument* document = canvas->document();

    // One temporary group for several ungrouped graphics.
    if (_selectedGraphics.size() >= 2
        && (!fromDial || (dial->mouseIsDown() && !_performedGroupRotationCheck))) {
        const bool anyGrouped =
            std::any_of(_selectedGraphics.begin(), _selectedGraphics.end(),
                        [](const LBGraphicPtr& graphic) { return graphic->isGrouped(); });
        if (!anyGrouped) {
            _temporaryGroup = true;
            // The layer's graphic order is saved before grouping, so that the dissolve step can
            // put each graphic back at its place in the stacking order.
            if (document)
                _temporaryGroupOrder =
                    document->pageGraphics().value(document->selectedLayerIndex());
            canvas->setKnobsHidden(true);
            canvas->group(nullptr);
        } else if (_selectedGraphics.first()->isGrouped() && flip) {
            canvas->ungroup(nullptr);
            canvas->group(nullptr);
        }
        _performedGroupRotationCheck = true;
    }
    // While the dial's mouse is down, the group and the check flag survive between steps; the step
    // that comes with the release clears the flag and dissolves the group.
    const bool keepGroup = fromDial && dial->mouseIsDown();
    if (!keepGroup)
        _performedGroupRotationCheck = false;
    QString undoKey;
    // Captures undoKey by reference, so the name set further down, after the change, is the one
    // used when the group is dissolved.
    const auto dissolveTemporaryGroup = [&] {
        if (keepGroup || !_temporaryGroup)
            return;
        canvas->ungroup(nullptr);
        // Back at their places in the stacking order.
        if (document)
            document->setLayerOrder(_temporaryGroupOrder, document->selectedLayerIndex(),
                                    document->pageIndex());
        _temporaryGroupOrder.clear();
        _temporaryGroup = false;
        canvas->setKnobsHidden(false);
        // The step is the turn or the flip, not the grouping.
        if (platform::UndoManager* manager = undoManager())
            manager->setActionName(undoKey.isEmpty() ? QString()
                                                     : platform::LocalizedString(
                                                         undoKey, QStringLiteral("UndoStrings")));
        // The refresh is needed here because updateRotateFlipTools returned early while
        // _temporaryGroup was set.
        updateRotateFlipTools();
    };

    // Works on a copy, because changing graphics can refresh the controller and replace
    // _selectedGraphics.
    const QList<LBGraphicPtr> graphics = _selectedGraphics;
    const auto forEachGraphic = [&](const std::function<void(LBGraphic&)>& change) {
        beginPaneAction();
        for (qsizetype i = 0; i < graphics.size(); ++i) {
            LBGraphic& graphic = *graphics.at(i);
            if (i == graphics.size() - 1)
                willChangeLastGraphic();
            if (graphic.isTextBox() || graphic.isShapeWithText())
                endInPlaceEditing();
            canvas->invalidateGraphic(&graphic);
            if (graphic.isGrouped() && graphic.groupedChildrenCount() == 0)
                continue; // turned or flipped with its group's parent
            change(graphic);
        }
        _ignoreUpdates = false;
    };

    if (flip) {
        const bool horizontally = flip->tag() == 1;
        forEachGraphic([&](LBGraphic& graphic) {
            // A graphic with grouped children is flipped through the canvas, which handles its
            // members; a plain graphic flips itself.
            if (graphic.groupedChildrenCount() != 0)
                canvas->flipHorizontally(horizontally, &graphic);
            else if (horizontally)
                graphic.flipHorizontally();
            else
                graphic.flipVertically();
        });
        dissolveTemporaryGroup();
        return;
    }

    double angle = 0.0;
    if (fromDial) {
        // Dial angles are cut to whole degrees before snapping: 87.6 becomes 87, then 90, and the
        // dial is moved to 90 to match.
        angle = std::trunc(dial->angle());
        const double snapped = snappedRotationAngle(angle);
        if (snapped != angle) {
            angle = snapped;
            dial->setAngle(angle, dial->distance());
        }
    } else if (sender == view->rotateComboBox) {
        // Range of -360 to 360 with a factor of 1, so the number is taken in degrees as typed; the
        // degree sign is the suffix shown in the refusal notice.
        const std::optional<double> typed =
            typedNumber(view->rotateComboBox, view->rotateComboBox->currentText(),
                        {"rotation", -360.0, 360.0}, 1.0, degreeSign);
        if (!typed) {
            // Refused, not taken as 0 (which would turn the graphic upright). While typing
            // the field is left alone: the user may be half-way through "-30".
            dissolveTemporaryGroup();
            if (!_textChangeInvokedByTimer)
                updateRotateFlipTools();
            return;
        }
        angle = *typed;
    } else {
        return;
    }
    // A temporary group starts at 0 (see the update), so any non-zero angle turns it, and picking
    // 0 again leaves the graphics untouched.
    if (angle != _origFloatValue) {
        forEachGraphic([&](LBGraphic& graphic) {
            if (graphic.groupedChildrenCount() != 0)
                canvas->setRotation(angle, &graphic);
            else
                graphic.setRotation(angle);
        });
        undoKey = QStringLiteral("Set Rotation");
        nameUndoStep(undoKey);
        if (!_textChangeInvokedByTimer)
            updateRotateFlipTools();
    } else if (_temporaryGroup) {
        // Nothing turned, but the group was made and is about to be undone; the name keeps that
        // step labelled as a rotation instead of being left unnamed.
        undoKey = QStringLiteral("Set Rotation");
    }
    dissolveTemporaryGroup();
}
