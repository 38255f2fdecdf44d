// The zoom: slider values mapped to zoom factors, the presets, zooming in, out, to 100 %
// and to fit, and the button bar's two pop-ups (the program's image pop-up buttons, which
// shorten a title too long for them by one ellipsis at its end).

#include "window/LBWindowController.h"

#include "canvas/LBGraphicView.h"
#include "controls/LBPopUpImageButton.h"
#include "layouts/LBPageView.h"
#include "platform/drawing/Image.h"
#include "platform/ui/KXControlBar.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/Slider.h"
#include "window/DesignModeController.h"
#include "window/PreviewModeController.h"

#include <QAbstractScrollArea>
#include <QFont>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Slider positions, not zoom factors: zoomIn and zoomOut compare these with the slider value and
// set them as one. 6.0 is the entry whose factor is exactly 1.0. The entries rise strictly, which
// the interval searches below depend on.
constexpr std::array<double, 15> Presets = {2.0,  2.3,   3.22,  4.37,  5.09,  6.0,    6.8, 7.3,
                                            7.93, 8.328, 8.828, 9.143, 9.538, 9.7865, 10.0};

// Values this close to 100 % snap to it.
constexpr double SnapLow = 5.7;
// Both bounds are exclusive: 5.8 or 6.2 snaps, 5.7 or 6.3 does not.
constexpr double SnapHigh = 6.3;

std::shared_ptr<platform::Image> image(const QString& name)
{
    return platform::Image::imageNamed(name);
}

void setUpPopup(platform::KXPopUpImageButton* popup, const QString& imageName,
                const QRectF& offsets)
{
    popup->setPopupImage(image(imageName));
    popup->setAlternatePopupImage(image(imageName));
    popup->setTitleRectOffsets(offsets);
    QFont font = popup->font();
    font.setPointSizeF(10);
    popup->setFont(font);
    popup->setFocusPolicy(Qt::NoFocus);
}

} // namespace

// The factor is 252 / (d² + d³) with d = 12 − s. At s = 6, d = 6 and 36 + 216 = 252, so the factor
// is 1.0. At s = 10, d = 2 and 252 / 12 = 21.0. At s = 2 it is 252 / 1100, about 0.23. Below 12
// the factor rises with s.
double LBWindowController::zoomFactorForSliderValue(double s)
{
    const double d = 12.0 - s;
    return 252.0 / (d * d + d * d * d);
}

// Out-of-range indices, negative or 15 and up, give 0.0; zoomIn and zoomOut ask only for 0 through
// 14.
double LBWindowController::presetZoomFactorForIndex(qint64 index)
{
    return index >= 0 && index < qint64(Presets.size()) ? Presets[size_t(index)] : 0.0;
}

// Without a slider, the value kept by setSliderValue is read instead.
double LBWindowController::zoomSliderValue() const
{
    return _zoomSlider ? _zoomSlider->doubleValue() : _zoomSliderValue;
}

void LBWindowController::setSliderValue(double value)
{
    const double clamped = std::clamp(value, MinZoomSliderValue, MaxZoomSliderValue);
    _zoomSliderValue = clamped;
    if (_zoomSlider)
        _zoomSlider->setDoubleValue(clamped);
}

void LBWindowController::setZoomSliderValue(double value)
{
    setSliderValue(value);
    zoomAction();
}

void LBWindowController::zoomAction()
{
    const double s = zoomSliderValue();
    if (s > SnapLow && s < SnapHigh)
        setSliderValue(ActualSizeZoomSliderValue);
    applyZoomSliderValue();
}

void LBWindowController::applyZoomSliderValue()
{
    // The factor is stored even with no mode controller. Only the current mode's controller is
    // told, and in NoMode neither is.
    _zoomFactor = zoomFactorForSliderValue(zoomSliderValue());
    if (_mode == PreviewMode && _createController)
        _createController->setZoomFactor(_zoomFactor);
    else if (_mode == DesignMode && _editController)
        _editController->setZoomFactor(_zoomFactor);
}

// Steps up to the next preset. With s = 6.0, the interval [6.0, 6.8) matches at i = 6 and the
// slider goes to 6.8; s = 6.5 also goes to 6.8. Below 2.0 or at 10.0 and up nothing matches, so
// the slider stays, but the factor is still reapplied.
void LBWindowController::zoomIn(QObject* sender)
{
    Q_UNUSED(sender);
    const double s = zoomSliderValue();
    for (qint64 i = 1; i <= 14; ++i) {
        if (presetZoomFactorForIndex(i - 1) <= s && s < presetZoomFactorForIndex(i)) {
            setSliderValue(presetZoomFactorForIndex(i));
            break;
        }
    }
    applyZoomSliderValue();
}

// Mirrors zoomIn with the closed end on the right. s = 6.0 matches (5.09, 6.0] at i = 4 and goes
// to 5.09, so a value sitting on a preset moves a whole step. At or below 2.0, or above 10.0,
// nothing matches.
void LBWindowController::zoomOut(QObject* sender)
{
    Q_UNUSED(sender);
    const double s = zoomSliderValue();
    for (qint64 i = 13; i >= 0; --i) {
        if (presetZoomFactorForIndex(i) < s && s <= presetZoomFactorForIndex(i + 1)) {
            setSliderValue(presetZoomFactorForIndex(i));
            break;
        }
    }
    applyZoomSliderValue();
}

void LBWindowController::zoomToActualSize(QObject* sender)
{
    Q_UNUSED(sender);
    setSliderValue(ActualSizeZoomSliderValue);
    applyZoomSliderValue();
}

LBPageView* LBWindowController::currentPageView() const
{
    if (_mode == DesignMode)
        return _editController ? _editController->pageView() : nullptr;
    return _createController ? _createController->pageView() : nullptr;
}

// In preview, returns the nearest widget from the page view upwards that takes focus by click,
// starting with the page view itself. The walk stops below the top-level window and gives null if
// no widget qualifies.
QWidget* LBWindowController::keyView() const
{
    if (_mode == DesignMode)
        return commandCanvas();
    for (QWidget* view = currentPageView(); view && !view->isWindow(); view = view->parentWidget())
        if (view->focusPolicy() & Qt::ClickFocus)
            return view;
    return nullptr;
}

// Pads the page by 40 in each direction. Example: a 560 × 760 page in a 1200 × 1600 view grows to
// 600 × 800, so ratio = min(2.0, 2.0) = 2.0. A ratio below 1, or NaN, returns nothing, so a page
// that does not fit at 100 % with its padding leaves the zoom alone.
std::optional<double> LBWindowController::zoomToFitSliderValue(const QSizeF& pageAtActualSize,
                                                               const QSizeF& visibleSize)
{
    const QSizeF grown = pageAtActualSize + QSizeF(40, 40);
    const double ratio =
        std::min(visibleSize.width() / grown.width(), visibleSize.height() / grown.height());
    if (!(ratio >= 1.0))
        return std::nullopt;
    // Tenths of the slider, from the top down: the first whose zoom fits.
    for (int tenths = 100; tenths > 20; --tenths) {
        const double s = tenths / 10.0;
        // For ratio 2.0, s = 7.3 gives d = 4.7 and 22.09 + 103.823 = 125.913, a factor just over
        // 2.0, so it fails. s = 7.2 gives 133.632 and about 1.886, so 7.2 is returned. The slider
        // value 2.0 itself is never tried.
        if (zoomFactorForSliderValue(s) <= ratio)
            return s;
    }
    return std::nullopt;
}

void LBWindowController::zoomToFit()
{
    LBPageView* pageView = currentPageView();
    if (!pageView)
        return;
    // The visible area is the nearest scroll area above the page view, or the page view itself
    // when there is none.
    QWidget* scroll = pageView->parentWidget();
    while (scroll && !qobject_cast<QAbstractScrollArea*>(scroll))
        scroll = scroll->parentWidget();
    const QSizeF visible = scroll ? QSizeF(scroll->size()) : QSizeF(pageView->size());
    const QRectF page = pageView->pageRectForPageNum(0, 7.0);
    const QSizeF actual(page.width() / _zoomFactor, page.height() / _zoomFactor);
    // Goes through setZoomSliderValue, so a result inside the snap band, such as 6.0, becomes
    // ActualSizeZoomSliderValue. Dividing by _zoomFactor above needs it to be non-zero.
    if (const std::optional<double> s = zoomToFitSliderValue(actual, visible))
        setZoomSliderValue(*s);
}

void LBWindowController::zoomToFitNewLayout()
{
    // Fitting only zooms in from 100 %: from the old layout's zoom, a larger new page
    // would stay zoomed in, cut off by the view.
    zoomToActualSize(nullptr);
    zoomToFit();
}

platform::KXPopUpImageButton* LBWindowController::dpiPopupButton()
{
    // Made on the first call that finds the control bar. Before the bar exists, null is returned
    // and a later call tries again.
    if (!_dpiPopupButton && _controlBar) {
        _dpiPopupButton = new LBPopUpImageButton(_controlBar, false);
        setUpPopup(_dpiPopupButton, QStringLiteral("DpiPopup"), QRectF(19, 6, 12, 0));
        const QSizeF size = _dpiPopupButton->popupImage() ? _dpiPopupButton->popupImage()->size()
                                                          : QSizeF(60, ControlBarHeight);
        _dpiPopupButton->setGeometry(5, 0, int(size.width()), int(size.height()));
        _dpiPopupButton->setAutoenablesItems(false);
        _dpiPopupButton->show();
    }
    return _dpiPopupButton;
}

platform::KXPopUpImageButton* LBWindowController::zoomPopupButton()
{
    if (!_zoomPopupButton && _controlBar) {
        _zoomPopupButton = new LBPopUpImageButton(_controlBar, false);
        const QString name =
            _mode == PreviewMode ? QStringLiteral("ZoomPopup2") : QStringLiteral("ZoomPopup");
        setUpPopup(_zoomPopupButton, name, QRectF(8, 6, 1, 0));
        const QSizeF size = _zoomPopupButton->popupImage() ? _zoomPopupButton->popupImage()->size()
                                                           : QSizeF(60, ControlBarHeight);
        // Right of the dpi pop-up's holder.
        int x = 0;
        // x stays 0 when the dpi pop-up has not been made yet, so it must be created first for
        // this one to sit beside it.
        if (_dpiPopupButton && _dpiPopupButton->parentWidget()) {
            const QWidget* holder = _dpiPopupButton->parentWidget();
            x = int(holder->x() + holder->width());
        }
        _zoomPopupButton->setGeometry(x, 0, int(size.width()), int(size.height()));
        // Sixteen items: fourteen fixed percentages at 0 to 13, an untitled item at 14, and at 15
        // the slot that setZoomPercent replaces. Index 4 is 100%.
        _zoomPopupButton->addItemsWithTitles(
            {QStringLiteral("25%"), QStringLiteral("33%"), QStringLiteral("50%"),
             QStringLiteral("67%"), QStringLiteral("100%"), QStringLiteral("150%"),
             QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%"),
             QStringLiteral("600%"), QStringLiteral("800%"), QStringLiteral("1200%"),
             QStringLiteral("1600%"), QStringLiteral("2100%"), QString(), QStringLiteral(" 100%")});
        _zoomPopupButton->selectItemAtIndex(4);
        _zoomPopupButton->show();
    }
    return _zoomPopupButton;
}

void LBWindowController::setZoomPercent(qint64 percent)
{
    platform::KXPopUpImageButton* popup = zoomPopupButton();
    if (!popup)
        return;
    // Removing item 15 and appending puts the new title back at 15 only while the list holds
    // sixteen items, as zoomPopupButton builds it. For example, 150 becomes " 150%".
    popup->removeItemAtIndex(15);
    popup->addItemWithTitle(QStringLiteral(" %1%").arg(percent));
    popup->selectItemAtIndex(15);
    popup->update();
}
