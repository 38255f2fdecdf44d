// The Transparency, Shadow and Reflection panes. Percent read-outs round to the nearest
// whole percent: truncating a computed double shows one less for many values (an alpha
// of 0.80 would read "19%").

#include "canvas/LBGraphicView.h"
#include "controls/LBCircularSlider.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDPaneBuilder.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/ui/ColorWell.h"

#include <algorithm>
#include <cmath>

namespace {

// Looks up a key in the "HUD Tools" localization table, so each pane title and label below goes
// through one place.
QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

// Rounds to the nearest whole percent rather than truncating. For example, 0.29 reads 29, even
// where 0.29 * 100.0 comes out as 28.999…; the shadow pane also compares graphics by this rounded
// value.
qint64 percent(double fraction)
{
    return qint64(std::llround(fraction * 100.0));
}

// Builds the read-out beside a slider. A negative fraction, such as a reflection horizontal offset
// of -0.25, reads "-25%".
QString percentText(double fraction)
{
    return QString::number(percent(fraction)) + QLatin1Char('%');
}

// A slider over 0..1 (or -1..1) in hundredths.
constexpr double sliderScale = 100.0;

// Holds the outlets of the Transparency pane, filled in by makeTransparencyTools and read back
// through paneOutlets.
struct TransparencyToolsView : QWidget
{
    HUDSlider* transparencySlider = nullptr;
    HUDLabel* transparencyField = nullptr;
};

// Holds the outlets of the Shadow pane. The checkbox and the "Text Shadow" label share one place,
// and updateShadowTools shows only one of them at a time.
struct ShadowToolsView : QWidget
{
    HUDCheckbox* shadowCheckbox = nullptr;
    HUDLabel* shadowColorText = nullptr;
    // Each of these rows pairs a slider with a value field; shadowRow builds them, and their
    // owns() call routes senders in shadowToolsAction.
    HUDValueControls offset, blur, transparency;
    LBCircularSlider* shadowAngleSlider = nullptr;
    HUDLabel* shadowAngleField = nullptr;
    platform::ColorWell* shadowColor = nullptr;
};

// Holds the outlets of the Reflection pane. The slider and label arrays share one index order:
// transparency, height, horizontal offset, vertical offset.
struct ReflectionToolsView : QWidget
{
    HUDCheckbox* reflectionCheckbox = nullptr;
    // Index 4, one past the end, is how reflectionToolsAction learns that a sender is not one of
    // these sliders.
    HUDSlider* sliders[4] = {};
    HUDLabel* labels[4] = {};
};

// Builds the pane and routes every control through transparencyToolsAction; the slider runs from 0
// to 100 hundredths.
QWidget* makeTransparencyTools(HUDWindowController& controller)
{
    auto* view = new TransparencyToolsView;
    view->resize(230, 36);
    HUDPaneBuilder build(controller, view, [&controller](QObject* sender) {
        controller.transparencyToolsAction(sender);
    });
    view->transparencySlider =
        build.slider(QStringLiteral("_transparencySlider"), 10, 11, 160, 0, int(sliderScale));
    view->transparencyField =
        build.label(QString(), 178, 9, 44, QStringLiteral("_transparencyField"));
    return view;
}

// Gives each shadow row the same label and field widths, so that only the name, the row's y, and
// its limits differ. The slider and stepper limits are separate, so a value can be typed beyond
// the slider's reach.
HUDValueControls shadowRow(HUDPaneBuilder& build, const char* name, const char* title,
                           const char* valueName, int y, int sliderMaximum, double stepperMaximum)
{
    // Object names come out as "_shadowOffset", "_shadowBlur" and "_shadowTransparency", each
    // followed by whatever suffixes valueRow appends.
    return build.valueRow(QStringLiteral("_shadow") + QLatin1String(name), hudText(title),
                          valueName, y, 74, 62, 42, sliderMaximum, stepperMaximum);
}

// Builds the pane at a fixed size of 230 by 150. Every control sends to shadowToolsAction.
QWidget* makeShadowTools(HUDWindowController& controller)
{
    auto* view = new ShadowToolsView;
    view->resize(230, 150);
    HUDPaneBuilder build(controller, view,
                         [&controller](QObject* sender) { controller.shadowToolsAction(sender); });
    view->shadowCheckbox =
        build.checkbox(QStringLiteral("_shadowCheckbox"), hudText("Shadow"), 8, 8, 110);
    view->shadowColorText =
        build.label(hudText("Text Shadow"), 8, 8, 110, QStringLiteral("_shadowColorText"));
    // The label starts hidden; it is shown in place of the checkbox only when a selected graphic
    // has a fill shadow.
    view->shadowColorText->hide();
    view->shadowColor = build.colorWell(QStringLiteral("_shadowColor"), 8, 34, 38);
    // Starts black, which matches the colour updateShadowTools substitutes when a graphic reports
    // an invalid one.
    view->shadowColor->setColor(Qt::black);
    view->shadowAngleSlider = build.dial(QStringLiteral("_shadowAngleSlider"), 166, 2, 56, 72);
    view->shadowAngleField =
        build.label(QString(), 166, 58, 56, QStringLiteral("_shadowAngleField"));
    view->shadowAngleField->setAlignment(Qt::AlignCenter);
    // The offset slider stops at 30 points, while its field accepts up to 1000. Blur's slider
    // reaches 100, and transparency is held to 0..100 in both controls.
    view->offset = shadowRow(build, "Offset", "Offset", "shadow offset", 80, 30, 1000);
    view->blur = shadowRow(build, "Blur", "Blur", "shadow blur", 104, 100, 1000);
    view->transparency =
        shadowRow(build, "Transparency", "Transparency", "shadow transparency", 128, 100, 100);
    return view;
}

// These are the name parts for the reflection controls, in slider-index order; each one yields
// "_reflection<part>Slider" and "_reflection<part>Label".
const char* const reflectionNames[4] = {"Transparency", "Height", "HOffset", "VOffset"};

QWidget* makeReflectionTools(HUDWindowController& controller)
{
    auto* view = new ReflectionToolsView;
    view->resize(230, 134);
    HUDPaneBuilder build(controller, view, [&controller](QObject* sender) {
        controller.reflectionToolsAction(sender);
    });
    view->reflectionCheckbox =
        build.checkbox(QStringLiteral("_reflectionCheckbox"), hudText("Reflection"), 8, 8, 200);
    // These are the visible titles, in the same order as reflectionNames.
    const char* titles[4] = {"Transparency", "Height", "Horizontal Offset", "Vertical Offset"};
    // Only the horizontal offset slider goes negative, spanning -100..100, which is -1.0..1.0. The
    // others span 0..1.0.
    const int minimum[4] = {0, 0, -int(sliderScale), 0};
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("_reflection") + QLatin1String(reflectionNames[i]);
        // Rows are 24 pixels apart, starting at y 34; the fourth row sits at y 106.
        const int y = 34 + i * 24;
        build.label(hudText(titles[i]), 8, y, 96);
        view->sliders[i] = build.slider(name + QStringLiteral("Slider"), 104, y + 1, 76, minimum[i],
                                        int(sliderScale));
        view->labels[i] = build.label(QString(), 184, y, 40, name + QStringLiteral("Label"));
    }
    return view;
}

} // namespace

// Ties each pane's tag to its builder, its refresh method and its action method.
void HUDWindowController::registerTransparencyPanes()
{
    registerPane(paneRow(TransparencyTools, makeTransparencyTools,
                         &HUDWindowController::updateTransparencyTools,
                         &HUDWindowController::transparencyToolsAction));
    registerPane(paneRow(ShadowTools, makeShadowTools, &HUDWindowController::updateShadowTools,
                         &HUDWindowController::shadowToolsAction));
    registerPane(paneRow(ReflectionTools, makeReflectionTools,
                         &HUDWindowController::updateReflectionTools,
                         &HUDWindowController::reflectionToolsAction));
}

// --- Transparency ---

void HUDWindowController::updateTransparencyTools()
{
    // Skips the refresh while updates are suppressed, when another pane is current, or when
    // nothing is selected.
    if (_ignoreUpdates || _currToolsTag != TransparencyTools || _selectedGraphics.isEmpty())
        return;
    auto* view = paneOutlets<TransparencyToolsView>(TransparencyTools);
    // Every graphic after the first is compared by this value alone: the fill image transparency
    // for an image crop, and the alpha otherwise.
    const auto valueOf = [](const LBGraphic& g) {
        return g.isImageCrop() ? g.fillImageTransparency() : g.graphicAlpha();
    };
    const LBGraphic& first = *_selectedGraphics.first();
    // For an image crop, the first graphic contributes the lower of its two values. For example, a
    // fill transparency of 0.6 with an alpha of 0.9 gives 0.6.
    const double alpha = first.isImageCrop()
                             ? std::min(first.fillImageTransparency(), first.graphicAlpha())
                             : first.graphicAlpha();
    // The flag becomes true as soon as any later graphic differs from the first graphic's value,
    // with no tolerance.
    bool mixed = false;
    for (qsizetype i = 1; i < _selectedGraphics.size(); ++i)
        mixed |= valueOf(*_selectedGraphics.at(i)) != alpha;
    // A mixed selection shows 0. Otherwise transparency is 1 - alpha; an alpha of 0.8 gives 0.2,
    // slider 20, and "20%".
    const double transparency = mixed ? 0.0 : 1.0 - alpha;
    // The slider value is rounded to the nearest step, so 0.2 lands on 20 and not on 19.
    HUDPaneBuilder::setValue(view->transparencySlider,
                             int(std::lround(transparency * sliderScale)));
    view->transparencyField->setText(percentText(transparency));
}

void HUDWindowController::transparencyToolsAction(QObject* sender)
{
    // The outlets may not exist yet, and only the slider drives this pane.
    auto* view = paneOutlets<TransparencyToolsView>(TransparencyTools);
    if (!view || sender != view->transparencySlider || _selectedGraphics.isEmpty())
        return;
    // Slider steps become a fraction; a slider at 30 gives v = 0.3, which sets alpha 0.7.
    const double v = view->transparencySlider->value() / sliderScale;
    applyToSelection(
        [v](LBGraphic& g) {
            if (g.isImageCrop())
                g.setFillImageTransparency(1.0 - v);
            // Every graphic gets the alpha, and image crops also get the fill image transparency,
            // so both agree with the slider.
            g.setGraphicAlpha(1.0 - v);
        },
        QStringLiteral("Change Transparency"));
    // The label is set straight from the slider value rather than through a refresh.
    view->transparencyField->setText(percentText(v));
}

// --- Shadow ---

void HUDWindowController::updateShadowAngleText(double angle)
{
    // Does nothing until the Shadow pane has been built.
    if (auto* view = paneOutlets<ShadowToolsView>(ShadowTools))
        view->shadowAngleField->setText(angleText(angle));
}

void HUDWindowController::updateShadowTools()
{
    // Uses the same guards as the transparency refresh.
    if (_ignoreUpdates || _currToolsTag != ShadowTools || _selectedGraphics.isEmpty())
        return;
    auto* view = paneOutlets<ShadowToolsView>(ShadowTools);
    struct Values
    {
        // Defaults apply when shadowInfo leaves a field untouched; the type comes from the call's
        // return value.
        qint64 type = LBGraphic::NoShadow, height = 0, radius = 0, azimuth = 0;
        double alpha = 0.0;
        QColor color;
    };
    // Reads one graphic's shadow. An invalid colour is replaced by black, so that graphics without
    // a colour compare and show alike.
    const auto valuesOf = [](const LBGraphic& g) {
        Values v;
        v.type = g.shadowInfo(&v.height, &v.radius, &v.azimuth, &v.alpha, &v.color);
        if (!v.color.isValid())
            v.color = Qt::black;
        return v;
    };
    const Values first = valuesOf(*_selectedGraphics.first());
    // Transparency is compared as a rounded percent. An alpha of 0.29 and one of 0.2901 both read
    // 71, so they are not counted as mixed.
    const qint64 transparency = percent(1.0 - first.alpha);
    // The first graphic counts too, so the label replaces the checkbox whenever any selected
    // graphic has a fill shadow.
    bool anyFillShadow = first.type == LBGraphic::FillShadow;
    bool typeMixed = false, heightMixed = false, radiusMixed = false, alphaMixed = false;
    for (qsizetype i = 1; i < _selectedGraphics.size(); ++i) {
        const Values v = valuesOf(*_selectedGraphics.at(i));
        anyFillShadow |= v.type == LBGraphic::FillShadow;
        typeMixed |= v.type != first.type;
        heightMixed |= v.height != first.height;
        radiusMixed |= v.radius != first.radius;
        // These flags compare each graphic to the first one, not to its neighbour.
        alphaMixed |= percent(1.0 - v.alpha) != transparency;
    }
    // These two are complements, so exactly one of the two controls is visible.
    view->shadowCheckbox->setVisible(!anyFillShadow);
    view->shadowColorText->setVisible(anyFillShadow);
    // The checkbox is on for any shadow type other than NoShadow, and shows the mixed state when
    // the types differ.
    HUDPaneBuilder::setState(view->shadowCheckbox, first.type != LBGraphic::NoShadow, typeMixed);
    view->offset.show(first.height, QString::number(first.height) + QStringLiteral(" pt"),
                      heightMixed);
    view->blur.show(first.radius, QString::number(first.radius) + QStringLiteral(" pt"),
                    radiusMixed);
    view->transparency.show(transparency, QString::number(transparency) + QLatin1Char('%'),
                            alphaMixed);
    // Stores the first graphic's shadow alpha in controller state.
    _origFloatValue = first.alpha;
    // The dial angle is 450 minus the azimuth; an azimuth of 90 shows as 360, and one of 0 shows
    // as 450.
    view->shadowAngleSlider->setAngle(450.0 - double(first.azimuth), 1.0);
    updateShadowAngleText(450.0 - double(first.azimuth));
    // The well is set only when color() returns false for the well's colour and the first
    // graphic's colour.
    if (!color(view->shadowColor->color(), first.color))
        view->shadowColor->setColor(first.color);
}

void HUDWindowController::shadowToolsAction(QObject* sender)
{
    // Every branch below applies a change to the whole selection, then refreshes the pane unless
    // the change came by timer.
    auto* view = paneOutlets<ShadowToolsView>(ShadowTools);
    if (!view || _selectedGraphics.isEmpty())
        return;
    // Sends one setShadowInfo call per graphic. Each caller passes -1, or an invalid QColor, for
    // every value its control does not set.
    const auto apply = [this](qint64 type, qint64 height, qint64 radius, qint64 azimuth,
                              double alpha, const QColor& color, const char* undoKey) {
        applyToSelection(
            [&](LBGraphic& g) { g.setShadowInfo(type, height, radius, azimuth, alpha, color); },
            QLatin1String(undoKey));
    };
    if (sender == view->shadowCheckbox) {
        const bool on = HUDPaneBuilder::clickedState(view->shadowCheckbox);
        // Turning the checkbox on always asks for an ordinary shadow; turning it off asks for no
        // shadow.
        apply(on ? LBGraphic::OrdinaryShadow : LBGraphic::NoShadow, -1, -1, -1, -1.0, QColor(),
              "Shadow On");
    } else if (view->offset.owns(sender)) {
        // A value refused (none, or out of range) is shown again, below.
        if (const qint64 v = view->offset.value(sender); v >= 0)
            apply(-1, v, -1, -1, -1.0, QColor(), "Shadow Offset");
    } else if (view->blur.owns(sender)) {
        // A negative value from the row is not applied, and the refresh after the branch puts the
        // shown value back.
        if (const qint64 v = view->blur.value(sender); v >= 0)
            apply(-1, -1, v, -1, -1.0, QColor(), "Shadow Blur");
    } else if (view->transparency.owns(sender)) {
        // Stored as typed: the read-out rounds, so 71 comes back as 71.
        if (const qint64 v = view->transparency.value(sender); v >= 0 && v <= 100)
            apply(-1, -1, -1, -1, double(100 - v) / 100.0, QColor(), "Shadow Transparency");
    } else if (sender == view->shadowAngleSlider) {
        // This inverts the mapping used in the refresh: a dial at 45 gives an azimuth of 405, and
        // a dial at 90.7 gives trunc(359.3), which is 359.
        const double a = view->shadowAngleSlider->angle();
        // The angle text follows the dial's own value, not the truncated azimuth that was stored.
        apply(-1, -1, -1, qint64(std::trunc(450.0 - a)), -1.0, QColor(), "Shadow Angle");
        updateShadowAngleText(a);
    } else if (sender == view->shadowColor) {
        apply(-1, -1, -1, -1, -1.0, view->shadowColor->color(), "Shadow Color");
    } else {
        return;
    }
    // Any sender that is not a shadow control returned above, so the refresh runs only after a
    // change.
    if (!_textChangeInvokedByTimer)
        updateShadowTools();
}

// --- Reflection ---

void HUDWindowController::updateReflectionTools()
{
    // Uses the same guards as the other refreshes.
    if (_ignoreUpdates || _currToolsTag != ReflectionTools || _selectedGraphics.isEmpty())
        return;
    auto* view = paneOutlets<ReflectionToolsView>(ReflectionTools);
    const LBGraphic& first = *_selectedGraphics.first();
    bool mixed = false;
    // The loop includes the first graphic, which compares equal to itself. Only the enabled state
    // is checked for mixing; the sliders always show the first graphic's values.
    for (const LBGraphicPtr& g : _selectedGraphics)
        mixed |= g->reflectionEnabled() != first.reflectionEnabled();
    HUDPaneBuilder::setState(view->reflectionCheckbox, first.reflectionEnabled(), mixed);
    // Transparency is shown as 1 minus the stored value, which mirrors case 0 of the action.
    const double values[4] = {1.0 - first.reflectionTransparency(), first.reflectionHeight(),
                              first.reflectionHOffset(), first.reflectionVOffset()};
    for (int i = 0; i < 4; ++i) {
        HUDPaneBuilder::setValue(view->sliders[i], int(std::lround(values[i] * sliderScale)));
        // Each slider and its label get the same fraction; a height of 0.5 gives slider 50 and
        // "50%".
        view->labels[i]->setText(percentText(values[i]));
    }
}

void HUDWindowController::reflectionToolsAction(QObject* sender)
{
    auto* view = paneOutlets<ReflectionToolsView>(ReflectionTools);
    if (!view || _selectedGraphics.isEmpty())
        return;
    if (sender == view->reflectionCheckbox) {
        const bool on = HUDPaneBuilder::clickedState(view->reflectionCheckbox);
        applyToSelection([on](LBGraphic& g) { g.setReflectionEnabled(on); },
                         QStringLiteral("Reflection"));
    } else {
        // Finds the sender's slot among the sliders; a sender that is not a slider gives 4.
        const int i = int(std::find(std::begin(view->sliders), std::end(view->sliders), sender)
                          - std::begin(view->sliders));
        // An unknown sender returns before any refresh.
        if (i >= 4)
            return;
        // The slider value becomes a fraction; the horizontal offset slider at -40 gives -0.4.
        const double v = view->sliders[i]->value() / sliderScale;
        switch (i) {
        case 0:
            applyToSelection([v](LBGraphic& g) { g.setReflectionTransparency(1.0 - v); },
                             QStringLiteral("Reflection Transparency"));
            break;
        case 1:
            applyToSelection([v](LBGraphic& g) { g.setReflectionHeight(v); },
                             QStringLiteral("Reflection Height"));
            break;
        case 2:
            applyToSelection([v](LBGraphic& g) { g.setReflectionHOffset(v); },
                             QStringLiteral("Reflection Horizontal Offset"));
            break;
        default:
            applyToSelection([v](LBGraphic& g) { g.setReflectionVOffset(v); },
                             QStringLiteral("Reflection Vertical Offset"));
            break;
        }
    }
    // The refresh runs after every handled change, unlike the shadow pane, with no check for
    // timer-driven changes.
    updateReflectionTools();
}
