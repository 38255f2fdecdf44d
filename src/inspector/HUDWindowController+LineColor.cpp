// The Color pane of lines: stroke colour, width and dash style, and the arrow heads at
// both ends with their sizes.

#include "canvas/LBGraphicView.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDPaneBuilder.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/Bundle.h"
#include "platform/ui/ColorWell.h"
#include "shapes/LBLine.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

#include <cmath>

namespace {

// Builds the Color pane for lines: a stroke row, plus a pop-up, a stepper and a size label for
// each end's arrow head. Every control reports to lineColorToolsAction through the pane builder.
// updateLineColorTools shows the first selected graphic's settings, and for width, dash style and
// arrow type and size it compares every other selected graphic with the first, marking a setting
// as mixed when they differ. Each arrow pop-up holds None followed by arrowKinds untitled entries,
// whose pictures are loaded on the first update. Arrow changes reach only LBLine graphics; the
// other settings go to every selected graphic, each with its own undo name.
constexpr int arrowKinds = 11;

// Holds the pane's controls so that paneOutlets can hand them to the update and action methods.
struct LineColorToolsView : QWidget
{
    platform::ColorWell* lineStrokeColor = nullptr;
    HUDTextField* lineStrokeSizeField = nullptr;
    HUDStepper* lineStrokeSizeStepper = nullptr;
    HUDPopUpButton* lineStrokeStylePopup = nullptr;
    HUDPopUpButton* endpoint1Popup = nullptr;
    HUDPopUpButton* endpoint2Popup = nullptr;
    HUDStepper* endpoint1Stepper = nullptr;
    HUDStepper* endpoint2Stepper = nullptr;
    HUDLabel* endpoint1SizeField = nullptr;
    HUDLabel* endpoint2SizeField = nullptr;
};

QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

HUDPopUpButton* arrowPopUp(HUDPaneBuilder& build, const QString& name, int x, int y)
{
    HUDPopUpButton* popUp = build.popUp(name, x, y, 64);
    // An item's position equals its arrow type, 0 for None and 1 to 11 for the arrows, because the
    // action reads the selected index as the type.
    popUp->addItem(hudText("None"), 0);
    for (int type = 1; type <= arrowKinds; ++type)
        popUp->addItem(QString(), type);
    return popUp;
}

QWidget* makeLineColorTools(HUDWindowController& controller)
{
    auto* view = new LineColorToolsView;
    view->resize(230, 90);
    HUDPaneBuilder build(controller, view, [&controller](QObject* sender) {
        controller.lineColorToolsAction(sender);
    });
    const HUDStrokeControls stroke =
        build.strokeRow(QStringLiteral("_line"), hudText("Stroke"), 4, false);
    view->lineStrokeColor = stroke.color;
    view->lineStrokeSizeField = stroke.sizeField;
    view->lineStrokeSizeStepper = stroke.sizeStepper;
    view->lineStrokeStylePopup = stroke.stylePopup;

    build.label(hudText("Start"), 8, 38, 44);
    view->endpoint1Popup = arrowPopUp(build, QStringLiteral("_endpoint1Popup"), 52, 37);
    view->endpoint1Stepper =
        build.stepper(QStringLiteral("_endpoint1Stepper"), 120, 35, 0.25, 10.0, 0.25);
    view->endpoint1SizeField =
        build.label(QString(), 138, 38, 30, QStringLiteral("_endpoint1SizeField"));
    build.label(hudText("End"), 8, 64, 44);
    view->endpoint2Popup = arrowPopUp(build, QStringLiteral("_endpoint2Popup"), 52, 63);
    view->endpoint2Stepper =
        build.stepper(QStringLiteral("_endpoint2Stepper"), 120, 61, 0.25, 10.0, 0.25);
    view->endpoint2SizeField =
        build.label(QString(), 138, 64, 30, QStringLiteral("_endpoint2SizeField"));
    return view;
}

// Arrow sizes read as quarters.
QString arrowSizeText(double size)
{
    // Sizes are shown in quarters and truncated: a size of 1.5 shows as 6, and 0.3 shows as 1.
    return QString::number(qint64(std::trunc(size * 4.0)));
}

} // namespace

void HUDWindowController::registerLineColorPane()
{
    registerPane(paneRow(LineColorTools, makeLineColorTools,
                         &HUDWindowController::updateLineColorTools,
                         &HUDWindowController::lineColorToolsAction));
}

void HUDWindowController::updateLineColorTools()
{
    if (_ignoreUpdates)
        return;
    auto* view =
        _currToolsTag == LineColorTools ? paneOutlets<LineColorToolsView>(LineColorTools) : nullptr;
    if (!view || !graphicView() || _selectedGraphics.isEmpty()) {
        // With no canvas or no selection, the width field is cleared while the other controls keep
        // what they showed.
        if (view)
            view->lineStrokeSizeField->clear();
        return;
    }
    // The pictures are set once, and a controller flag remembers that this was done. Index 0
    // (None) is skipped, and the bound on items.size() guards against a shorter menu.
    if (!_endpointImagesLoaded) {
        for (int end = 1; end <= 2; ++end) {
            HUDPopUpButton* popUp = end == 1 ? view->endpoint1Popup : view->endpoint2Popup;
            const QList<QAction*> items = popUp->itemMenu()->actions();
            for (int type = 1; type <= arrowKinds && type < items.size(); ++type) {
                const QString name =
                    QString::asprintf(end == 1 ? "ArrowLeft%d" : "ArrowRight%d", type);
                popUp->setItemPicture(items.at(type), name);
            }
        }
        _endpointImagesLoaded = true;
    }
    const LBGraphic& first = *_selectedGraphics.first();
    // An invalid stored stroke colour is shown as black.
    const QColor color =
        first.storedStrokeColor().isValid() ? first.storedStrokeColor() : QColor(Qt::black);
    const double width = first.strokeLineWidth();
    const qint64 style = strokeStyleForPattern(first.getLineDashPattern(), first.lineDashCount());
    bool widthMixed = false, styleMixed = false, type1Mixed = false, type2Mixed = false;
    bool size1Mixed = false, size2Mixed = false;
    // The colour is not checked for mixing; the well always shows the first graphic's colour.
    for (qsizetype i = 1; i < _selectedGraphics.size(); ++i) {
        const LBGraphic& g = *_selectedGraphics.at(i);
        widthMixed |= g.strokeLineWidth() != width;
        styleMixed |= strokeStyleForPattern(g.getLineDashPattern(), g.lineDashCount()) != style;
        type1Mixed |= g.arrow1Type() != first.arrow1Type();
        type2Mixed |= g.arrow2Type() != first.arrow2Type();
        size1Mixed |= g.arrow1Size() != first.arrow1Size();
        size2Mixed |= g.arrow2Size() != first.arrow2Size();
    }
    // The well is set only when HUDWindowController::color returns false for the shown colour and
    // the new one.
    if (!HUDWindowController::color(view->lineStrokeColor->color(), color))
        view->lineStrokeColor->setColor(color);
    // A mixed width leaves the field empty; otherwise a width of 2 is formatted with "%f", passed
    // through stripTrailingZerosFromString and followed by " pt".
    view->lineStrokeSizeField->showValue(
        widthMixed
            ? QString()
            : stripTrailingZerosFromString(QString::asprintf("%f", width)) + QStringLiteral(" pt"));
    view->lineStrokeSizeStepper->setValue(width);
    const QList<QAction*> styles = view->lineStrokeStylePopup->itemMenu()->actions();
    // Mixed dash styles select the first item.
    view->lineStrokeStylePopup->selectItem(styles.value(styleMixed ? 0 : int(style)));
    const auto selectArrow = [](HUDPopUpButton* popUp, bool mixed, qint64 type) {
        // A mixed arrow type selects no item at all.
        popUp->selectItem(mixed ? nullptr : popUp->itemMenu()->actions().value(int(type)));
    };
    selectArrow(view->endpoint1Popup, type1Mixed, first.arrow1Type());
    selectArrow(view->endpoint2Popup, type2Mixed, first.arrow2Type());
    // The steppers show the first graphic's sizes even when the sizes are mixed; only the labels
    // show "-".
    view->endpoint1Stepper->setValue(first.arrow1Size());
    view->endpoint2Stepper->setValue(first.arrow2Size());
    view->endpoint1SizeField->setText(size1Mixed ? QStringLiteral("-")
                                                 : arrowSizeText(first.arrow1Size()));
    view->endpoint2SizeField->setText(size2Mixed ? QStringLiteral("-")
                                                 : arrowSizeText(first.arrow2Size()));
}

void HUDWindowController::lineColorToolsAction(QObject* sender)
{
    // Unlike the update method, this does not check that the pane is the current one.
    auto* view = paneOutlets<LineColorToolsView>(LineColorTools);
    if (!view || !graphicView() || _selectedGraphics.isEmpty())
        return;
    const LBGraphic& first = *_selectedGraphics.first();
    if (sender == view->lineStrokeColor) {
        const QColor color = view->lineStrokeColor->color();
        applyToSelection([&](LBGraphic& g) { g.setStrokeColor(color); },
                         QStringLiteral("Set Stroke Color"));
    } else if (sender == view->lineStrokeSizeField || sender == view->lineStrokeSizeStepper) {
        // After a width is applied, the pane is read again, except when the change came from the
        // text-change timer.
        if (applyStrokeWidth(sender == view->lineStrokeSizeStepper, view->lineStrokeSizeField,
                             view->lineStrokeSizeStepper)
            && !_textChangeInvokedByTimer)
            updateLineColorTools();
    } else if (sender == view->lineStrokeStylePopup) {
        LBGraphic::DashPattern pattern{};
        qint64 count = 0;
        // The position of the selected item picks the dash pattern and its count.
        valuesForStrokeStyle(view->lineStrokeStylePopup->indexOfSelectedItem(), &pattern, &count);
        applyToSelection([&](LBGraphic& g) { g.setLineDash(pattern, count); },
                         QStringLiteral("Line Style"));
    } else if (sender == view->endpoint1Popup || sender == view->endpoint2Popup) {
        const bool end1 = sender == view->endpoint1Popup;
        // With nothing selected the index is -1, and nothing is changed.
        const qint64 type = static_cast<HUDPopUpButton*>(sender)->indexOfSelectedItem();
        if (type < 0)
            return;
        applyToSelection(
            [&](LBGraphic& g) {
                // Selected graphics that are not LBLine have no arrows and are skipped.
                if (auto* line = dynamic_cast<LBLine*>(&g))
                    end1 ? line->setArrow1Type(type) : line->setArrow2Type(type);
            },
            QStringLiteral("Set Arrow Type"));
    } else if (sender == view->endpoint1Stepper || sender == view->endpoint2Stepper) {
        const bool end1 = sender == view->endpoint1Stepper;
        const double size = static_cast<HUDStepper*>(sender)->value();
        applyToSelection(
            [&](LBGraphic& g) {
                if (auto* line = dynamic_cast<LBLine*>(&g))
                    end1 ? line->setArrow1Size(size) : line->setArrow2Size(size);
            },
            QStringLiteral("Set Arrow Size"));
        // Both labels are read back from the first graphic; if that graphic is not an LBLine, they
        // show sizes that were not changed.
        view->endpoint1SizeField->setText(arrowSizeText(first.arrow1Size()));
        view->endpoint2SizeField->setText(arrowSizeText(first.arrow2Size()));
    }
}
