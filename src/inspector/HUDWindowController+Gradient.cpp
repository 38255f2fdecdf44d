// The gradient controls (the colour pane's fill gradient and the Text Gradient pane).

#include "controls/LBCircularSlider.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDGradientControls.h"
#include "inspector/HUDPaneControls.h"
#include "inspector/HUDPaneViews.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/ui/ColorWell.h"

#include <QAction>

#include <cmath>

namespace {

// Provides the gradient controls: a type pop-up, two colour wells, Center and Size sliders, and a
// circular angle dial with a read-only angle label. The same controls serve either the fill
// gradient of any graphic or the text gradient of text areas, depending on _target. update() reads
// the first selected graphic into the controls while the slider signals are blocked. Each control
// reports to action() with itself as the sender, and action() writes the value to the selection
// through applyToGraphics, which adds the matching undo name. HUDTextGradientTools wraps one
// text-gradient instance that builds its own type pop-up.
QString hudTools(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

// The stored gradient codes: a text gradient takes the fill's.
constexpr qint64 LinearGradientType = LBGraphic::LinearGradientFill;
constexpr qint64 RadialGradientType = LBGraphic::RadialGradientFill;

} // namespace

HUDTextGradientTools::HUDTextGradientTools(HUDWindowController& controller)
{
    // No pop-up is passed, so the controls build their own, and the pane takes the taller size
    // that leaves room for it.
    resize(HUDGradientControls::preferredSize(true));
    _controls = new HUDGradientControls(controller, HUDGradientControls::TextGradient, this);
}

void HUDTextGradientTools::update()
{
    _controls->update();
}

void HUDTextGradientTools::action(QObject* sender)
{
    _controls->action(sender);
}

// Holds one graphic's gradient settings, filled by valuesOf; a text target whose graphic is no
// LBTextArea keeps these defaults (type 0, center 1, size 0).
struct HUDGradientControls::Values
{
    qint64 type = 0;
    QColor left;
    QColor right;
    double center = 1.0;
    double size = 0.0;
    double angle = 0.0;
};

QSize HUDGradientControls::preferredSize(bool withOwnPopup)
{
    // The extra 26 points make room for the pop-up row, matching the 26 that the constructor adds
    // to top.
    return QSize(230, withOwnPopup ? 112 : 86);
}

HUDGradientControls::HUDGradientControls(HUDWindowController& controller, Target target,
                                         QWidget* container, HUDPopUpButton* typePopup)
    : QObject(container), _controller(controller), _target(target), _typePopup(typePopup)
{
    int top = 0;
    // Only when no pop-up is handed in is one created, filled and connected here; every control
    // below is then moved down by 26 so it sits under it.
    if (!_typePopup) {
        _typePopup = new HUDPopUpButton(false, container);
        _typePopup->setGeometry(10, 6, 150, 20);
        top = 26;
        // Only the fill target lists Solid Color and Soft Color.
        fillTypeMenu(_typePopup, _target == FillGradient);
        // Each menu item's data holds its tag, set by fillTypeMenu.
        connect(_typePopup, &HUDPopUpButton::activated, this,
                [this](QAction* item) { applyType(item->data().toInt()); });
    }
    _leftColor = new platform::ColorWell(container);
    _leftColor->setGeometry(10, top + 8, 34, 22);
    _rightColor = new platform::ColorWell(container);
    _rightColor->setGeometry(50, top + 8, 34, 22);
    // The captured well is passed on so action() can tell left from right.
    for (platform::ColorWell* well : {_leftColor, _rightColor})
        connect(well, &platform::ColorWell::colorChanged, this, [this, well] { action(well); });

    auto* centerLabel = new HUDLabel(hudTools("Center:"), container);
    centerLabel->setGeometry(10, top + 36, 50, 16);
    _centerSlider = new HUDSlider(container);
    _centerSlider->setGeometry(60, top + 36, 90, 16);
    auto* sizeLabel = new HUDLabel(hudTools("Size:"), container);
    sizeLabel->setGeometry(10, top + 58, 50, 16);
    _sizeSlider = new HUDSlider(container);
    _sizeSlider->setGeometry(60, top + 58, 90, 16);
    for (HUDSlider* slider : {_centerSlider, _sizeSlider}) {
        slider->setOrientation(Qt::Horizontal);
        // A slider position divided by SliderScale gives a fraction from 0 to 1.
        slider->setRange(0, SliderScale);
        connect(slider, &QSlider::valueChanged, this, [this, slider] {
            // Only the user's moves act (update() sets values with signals blocked).
            action(slider);
        });
        controller.groupDragOfControl(slider);
    }

    _angleSlider = new LBCircularSlider(container);
    _angleSlider->setGeometry(160, top + 4, 56, 56);
    _angleSlider->setHUDAppearance(true);
    // 72 marks spread over 360 degrees are 5 degrees apart.
    _angleSlider->setNumberOfSnapMarks(72);
    _angleSlider->setAction([this](LBCircularSlider* dial) { action(dial); });
    controller.groupDragOfControl(_angleSlider);
    // A label, not a field: the angle can only be set with the dial, and updateAngleText writes
    // this text.
    _angleField = new HUDLabel(QString(), container);
    _angleField->setAlignment(Qt::AlignCenter);
    _angleField->setGeometry(160, top + 62, 56, 16);
}

void HUDGradientControls::setOtherTypeHandler(std::function<void(int)> handler)
{
    // applyType calls this handler for None, Solid Color and Soft Color on the fill target;
    // without it those choices do nothing.
    _otherTypeHandler = std::move(handler);
}

void HUDGradientControls::rebuildFillTypeMenu(HUDPopUpButton* popup)
{
    // The fill menu always includes the colour kinds.
    fillTypeMenu(popup, true);
}

void HUDGradientControls::fillTypeMenu(HUDPopUpButton* popup, bool withColorKinds)
{
    // Separators have no title.
    static const QList<QPair<const char*, int>> entries = {
        {"None", NoneTag},
        {nullptr, 0},
        {"Solid Color", SolidColorTag},
        {"Soft Color", SoftColorTag},
        {nullptr, 0},
        {"Linear Gradient", LinearTag},
        {"Radial Gradient", RadialTag},
        {nullptr, 0},
        {"Swap Colors", SwapColorsTag},
    };
    // The menu is cleared first, so calling this again (update() does so on each fill refresh)
    // adds no second copy of the items.
    hudpopup::removeAllItems(popup);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The index matters: entries 2 to 4 are Solid Color, Soft Color and the separator after
        // them.
        const auto& [title, tag] = entries.at(i);
        // The text gradient has no plain or soft colour (nor the separator after them).
        if (!withColorKinds && i >= 2 && i <= 4)
            continue;
        // A null title marks a separator.
        if (title)
            hudpopup::addItem(popup, hudTools(title), tag);
        else
            hudpopup::addSeparator(popup);
    }
}

double HUDGradientControls::snappedAngle(double degrees)
{
    // Angles within 5 degrees of 0 or 360 become 0, for example 357 gives 0 and 4 gives 0.
    if (degrees >= 355.0 || degrees <= 5.0)
        return 0.0;
    // Angles snap to the nearest multiple of 45 within 5 degrees, for example 47 gives 45 and 50
    // gives 45, while 30 stays 30.
    for (int multiple = 45; multiple < 360; multiple += 45)
        if (std::abs(degrees - multiple) <= 5.0)
            return multiple;
    return degrees;
}

QString HUDGradientControls::angleText(double degrees)
{
    // Values just under 360 wrap below zero, for example 359.5 becomes -0.5 and then shows as 0.
    if (degrees > 359.0)
        degrees -= 360.0;
    const QString degreeSign(QChar(0x00BA));
    // A value in the open range from 0 to 360 is printed with "%f" and passed through
    // stripTrailingZerosFromString; zero and negative values fall through to "0".
    if (degrees > 0.0 && degrees < 360.0)
        return HUDWindowController::stripTrailingZerosFromString(QString::asprintf("%f", degrees))
               + degreeSign;
    return QStringLiteral("0") + degreeSign;
}

void HUDGradientControls::updateAngleText(double degrees)
{
    _angleField->setText(angleText(degrees));
}

HUDGradientControls::Values HUDGradientControls::valuesOf(const LBGraphic& graphic) const
{
    Values v;
    // The fill settings exist on every graphic, but the text settings exist only on LBTextArea;
    // any other graphic leaves the defaults.
    if (_target == FillGradient) {
        v.type = graphic.fillType();
        v.left = graphic.storedFillColor();
        v.right = graphic.storedFillColor1();
        v.center = graphic.gradientCenter();
        v.size = graphic.gradientCenterSize();
        v.angle = graphic.gradientAngle();
    } else if (const auto* text = dynamic_cast<const LBTextArea*>(&graphic)) {
        v.type = text->textGradientType();
        v.left = text->textGradientColor1();
        v.right = text->textGradientColor2();
        v.center = text->textGradientCenter();
        v.size = text->textGradientCenterSize();
        v.angle = text->textGradientAngle();
    }
    return v;
}

void HUDGradientControls::update()
{
    // Nothing is read while the controller ignores updates or nothing is selected.
    if (_controller.ignoreUpdates() || _controller.selectedGraphics().isEmpty())
        return;
    // The text gradient also needs its own pane to be the current one and a canvas to be present.
    if (_target == TextGradient
        && (_controller.toolTag() != HUDWindowController::TextGradientTools
            || !_controller.graphicView()))
        return;
    // Only the first selected graphic is shown, even when the selection holds more than one.
    const Values v = valuesOf(*_controller.selectedGraphics().first());
    // The fill menu is rebuilt before an item is selected in it.
    if (_target == FillGradient)
        rebuildFillTypeMenu(_typePopup);
    // Any stored type other than linear or radial is shown as None.
    const int tag = v.type == LinearGradientType   ? LinearTag
                    : v.type == RadialGradientType ? RadialTag
                                                   : NoneTag;
    // For the fill target, a non-gradient type selects the first item, the None entry.
    if (_target == FillGradient && tag == NoneTag)
        _typePopup->selectItem(hudpopup::items(_typePopup).value(0));
    else
        hudpopup::selectItemWithTag(_typePopup, tag);
    _leftColor->setColor(v.left);
    _rightColor->setColor(v.right);
    // The blockers stop setValue from firing valueChanged, which would run action() and write the
    // shown values back as an undo step.
    const QSignalBlocker blockCenter(_centerSlider);
    const QSignalBlocker blockSize(_sizeSlider);
    // The Center slider runs the opposite way: a center of 1.0 puts it at 0, and a center of 0.25
    // puts it at three quarters of its range.
    _centerSlider->setValue(qRound((1.0 - v.center) * SliderScale));
    _sizeSlider->setValue(qRound(v.size * SliderScale));
    _angleSlider->setAngle(v.angle, 1.0);
    updateAngleText(v.angle);
}

void HUDGradientControls::applyToGraphics(const std::function<void(LBGraphic&)>& change,
                                          const char* fillUndoKey, const char* textUndoKey)
{
    // On the text target, graphics that are not LBTextArea are skipped, and only the undo key
    // matching the target is used.
    const bool fill = _target == FillGradient;
    _controller.applyToSelection(
        [&](LBGraphic& graphic) {
            if (fill || dynamic_cast<LBTextArea*>(&graphic))
                change(graphic);
        },
        QLatin1String(fill ? fillUndoKey : textUndoKey));
}

void HUDGradientControls::applyType(int tag)
{
    const bool fill = _target == FillGradient;
    // On the text target, applyToGraphics passes only LBTextArea graphics to the change, so this
    // cast matches the dynamic_cast there.
    const auto text = [](LBGraphic& g) -> LBTextArea& { return static_cast<LBTextArea&>(g); };
    switch (tag) {
    case NoneTag:
    case SolidColorTag:
    case SoftColorTag:
        // On the fill target these three tags go to the outside handler. On the text target only
        // None is acted on, since its menu has no colour kinds.
        if (fill) {
            if (_otherTypeHandler)
                _otherTypeHandler(tag);
        } else if (tag == NoneTag) {
            // The empty fill undo key is never used here, because this branch runs only on the
            // text target.
            applyToGraphics(
                [&](LBGraphic& g) { text(g).setTextGradientType(LBTextArea::NoTextGradient); }, "",
                "Text Gradient Type");
        }
        return;
    case LinearTag:
    case RadialTag: {
        const qint64 type = tag == LinearTag ? LinearGradientType : RadialGradientType;
        applyToGraphics(
            [&](LBGraphic& g) {
                if (fill) {
                    // Any colour mask is cleared before the fill type is switched to a gradient.
                    g.setColorMaskType(LBGraphic::NoColorMask, -1, -1, -1, -1, -1);
                    g.setFillType(type);
                } else {
                    text(g).setTextGradientType(type);
                }
            },
            "Gradient Type", "Text Gradient Type");
        return;
    }
    case SwapColorsTag:
        applyToGraphics(
            [&](LBGraphic& g) {
                if (fill) {
                    const QColor left = g.storedFillColor();
                    g.setFillColor(g.storedFillColor1());
                    g.setFillColor1(left);
                } else {
                    const QColor left = text(g).textGradientColor1();
                    text(g).setTextGradientColor1(text(g).textGradientColor2());
                    text(g).setTextGradientColor2(left);
                }
            },
            "Gradient Color", "Text Gradient Color");
        // The wells still show the old colours after the swap, so they are read again from the
        // selection.
        update();
        return;
    default: return;
    }
}

void HUDGradientControls::action(QObject* sender)
{
    const bool fill = _target == FillGradient;
    const auto text = [](LBGraphic& g) -> LBTextArea& { return static_cast<LBTextArea&>(g); };
    if (sender == _typePopup) {
        // The sender is the pop-up itself, so its selected item's tag chooses the type.
        applyType(hudpopup::selectedTag(_typePopup));
    } else if (sender == _leftColor || sender == _rightColor) {
        // The sender is one of the two wells here, so the cast matches.
        const QColor color = static_cast<platform::ColorWell*>(sender)->color();
        const bool left = sender == _leftColor;
        applyToGraphics(
            [&](LBGraphic& g) {
                if (fill)
                    left ? g.setFillColor(color) : g.setFillColor1(color);
                else
                    left ? text(g).setTextGradientColor1(color)
                         : text(g).setTextGradientColor2(color);
            },
            "Gradient Color", "Text Gradient Color");
    } else if (sender == _centerSlider) {
        // The inversion from update() is undone: a slider at a quarter of its range gives a center
        // of 0.75.
        const double center = 1.0 - double(_centerSlider->value()) / SliderScale;
        applyToGraphics(
            [&](LBGraphic& g) {
                fill ? g.setGradientCenter(center) : text(g).setTextGradientCenter(center);
            },
            "Gradient Center", "Text Gradient Center");
    } else if (sender == _sizeSlider) {
        const double size = double(_sizeSlider->value()) / SliderScale;
        applyToGraphics(
            [&](LBGraphic& g) {
                fill ? g.setGradientCenterSize(size) : text(g).setTextGradientCenterSize(size);
            },
            "Gradient Size", "Text Gradient Size");
    } else if (sender == _angleSlider) {
        // The snapped angle is written back to the dial, keeping its distance, so the dial jumps
        // to the snap mark it was dragged near.
        const double angle = snappedAngle(_angleSlider->angle());
        _angleSlider->setAngle(angle, _angleSlider->distance());
        applyToGraphics(
            [&](LBGraphic& g) {
                fill ? g.setGradientAngle(angle) : text(g).setTextGradientAngle(angle);
            },
            "Gradient Angle", "Text Gradient Angle");
        // The label shows the snapped angle, not the raw angle from the dial.
        updateAngleText(angle);
    }
}

void HUDWindowController::registerTextGradientTools()
{
    // Registers the Text Gradient pane under the TextGradientTools tag.
    registerPane(paneOfView<HUDTextGradientTools>(TextGradientTools));
}
