// The Crop pane (see HUDCropTools.h).

#include "canvas/LBGraphicView.h"
#include "controls/LBCircularSlider.h"
#include "controls/LBCompImageButton.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDCropTools.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UserDefaults.h"
#include "shapes/LBImage.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// User-defaults key holding the last chosen constraint item.
const QString cropTypeKey = QStringLiteral("Crop Constraint Type");
// User-defaults key holding the custom ratio as a size string.
const QString customRatioKey = QStringLiteral("Crop Constraint Custom Ratio");
// Example: slider value 12345 stands for a width of 123.45.
constexpr double zoomScale = 100.0; // the zoom slider counts hundredths of a point

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString cropString(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Crop Strings"));
}

QString numberText(double value)
{
    // "%f" prints six decimals, e.g. 1.5 as "1.500000", before the trailing zeros are stripped.
    return HUDWindowController::stripTrailingZerosFromString(QString::asprintf("%f", value));
}

// The range of a ratio's side: above 0 and up to a thousand (16:9, 3.5:2, 1000:1).
const HUDWindowController::NumberRange ratioSide{"ratio side", 0.0, 1000.0, true};

// A field's text as a ratio side, else nothing.
std::optional<double> positiveNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Example: " 16 " gives 16; "0", "-2", "abc", "inf" and "1000.5" give nothing; "1000" is
    // accepted.
    if (!ok || !std::isfinite(value) || value <= ratioSide.minimum || value > ratioSide.maximum)
        return std::nullopt;
    return value;
}

QIcon menuBulletIcon()
{
    const QSizeF size = hudImageSize(QStringLiteral("MenuBullet"));
    // The pixmap is drawn at twice the size with a device pixel ratio of 2, so the bullet stays
    // sharp; an empty image size falls back to 8 × 8.
    QPixmap pixmap((size.isEmpty() ? QSizeF(8, 8) : size).toSize() * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawHUDImage(painter, QStringLiteral("MenuBullet"), QRectF(QPointF(), size));
    return QIcon(pixmap);
}

LBCompImageButton* textButton(const QString& title, QWidget* parent)
{
    auto* button = new LBCompImageButton(
        QStringLiteral("HUDCapLeft0|HUDMiddle0|HUDCapRight0|HUDCapLeftH|HUDMiddleH|HUDCapRightH"),
        parent);
    // Each flip, OK and Cancel button is built here, with a white title.
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    return button;
}

} // namespace

// ==== The rules ===========================================================================

double HUDCropTools::ratioForItem(int item, bool swapped, const QSizeF& customRatio)
{
    struct Pair
    {
        double ratio, swapped;
    };
    // One row for each popup item below CustomItem, in the order of the menu's titles: the ratio
    // and its reciprocal for the swapped orientation, e.g. "4 x 6" is 1.5, or 2/3 swapped. Row 0
    // (No Constraint) is 0.0.
    static const Pair pairs[] = {
        {0.0, 0.0},        {1.5, 2.0 / 3.0},     {5.0 / 3.0, 0.6},
        {4.0 / 3.0, 0.75}, {1.5, 2.0 / 3.0},     {1.4, 5.0 / 7.0},
        {1.25, 0.8},       {16.0 / 9.0, 0.5625}, {1.0, 1.0},
    };
    // The table has nine rows, so every index below CustomItem must have one.
    if (item >= 0 && item < CustomItem)
        return swapped ? pairs[item].swapped : pairs[item].ratio;
    if (item == CustomItem)
        return customRatio.height() > 0.0 ? customRatio.width() / customRatio.height() : 0.0;
    // Items past Custom (the orientation and tile items) have no ratio.
    return -1.0;
}

int HUDCropTools::windowTypeForItem(int item, bool showConstrainTools)
{
    // Without constraint tools the window is the short one whatever the item.
    if (!showConstrainTools)
        return WithoutConstraintWindow;
    return item == CustomItem ? CustomRatioWindow : ConstraintWindow;
}

double HUDCropTools::windowHeightForCropType(int type, double height)
{
    switch (type) {
    // Example: 180 without constraint becomes 164, 150 stays; with constraint 180 becomes 196, 200
    // stays; custom 200 becomes 218, 230 stays.
    case WithoutConstraintWindow: return height > 174.0 ? 164.0 : height;
    case ConstraintWindow: return height < 186.0 || height > 206.0 ? 196.0 : height;
    case CustomRatioWindow: return height < 208.0 ? 218.0 : height;
    default: return height;
    }
}

double HUDCropTools::zoomMinimum(const QSizeF& image, double imageRotation, const QSizeF& mask)
{
    if (image.height() <= 0.0)
        return 0.0;
    // Example: an image 400 × 300 (r 1.33) in a 200 × 200 mask gives 200, as r > 1; an image 300 ×
    // 400 (r 0.75) gives 200 × 0.75 = 150. Turned by 90 or -90 degrees, the mask's sides are
    // swapped first.
    const double r = image.width() / image.height();
    const bool quarter = imageRotation == 90.0 || imageRotation == -90.0;
    const double w = quarter ? mask.height() : mask.width();
    const double h = quarter ? mask.width() : mask.height();
    // A mask with no height gives its width.
    if (h <= 0.0)
        return w;
    return r > w / h ? w : h * r;
}

QString HUDCropTools::rotationText(double degrees)
{
    double a = degrees;
    // Angles past 180 are shown as negative: 270 shows as -90.
    if (a > 180.0)
        a -= 360.0;
    // Zero is written as plain "0" rather than going through numberText.
    const QString number = a == 0.0 ? QStringLiteral("0") : numberText(a);
    return number + QChar(0x00BA);
}

QSizeF HUDCropTools::storedCustomRatio()
{
    const QSizeF stored = platform::sizeFromString(defaults().stringForKey(customRatioKey));
    // A missing or unreadable value (width 0) falls back to 6 × 4.
    return stored.width() == 0.0 ? QSizeF(6.0, 4.0) : stored;
}

// ==== The pane ============================================================================

HUDCropTools::HUDCropTools(HUDWindowController& controller) : _controller(controller)
{
    resize(paneWidth, 144);

    _cropConstrainView = new QWidget(this);
    _cropPopup = new HUDPopUpButton(false, _cropConstrainView);
    // The order of these titles sets each item's index, with Custom last at CustomItem.
    const char* titles[] = {"No Constraint", "4 x 6",  "3 x 5",  "3 x 4",  "2 x 3",
                            "5 x 7",         "8 x 10", "16 x 9", "Square", "Custom"};
    for (int i = 0; i < CustomItem + 1; ++i)
        _cropPopup->addItem(tr(titles[i]), i);
    // Separators are actions too, so they count in the indexes itemAt uses; each one carries its
    // position as its data.
    _cropPopup->itemMenu()->addSeparator()->setData(10);
    _cropPopup->addItem(cropString("Constrain as portrait"), OrientationItem);
    _cropPopup->itemMenu()->addSeparator()->setData(12);
    _cropPopup->addItem(tr("Tile Image"), TileItem);
    connect(_cropPopup, &HUDPopUpButton::activated, this, [this] { cropToolsAction(_cropPopup); });

    _cropCustomView = new QWidget(this);
    _cropCustomWidth = new HUDTextField(_cropCustomView);
    _cropCustomHeight = new HUDTextField(_cropCustomView);
    auto* by = new HUDLabel(QStringLiteral("x"), _cropCustomView);
    by->setGeometry(96, 2, 12, 16);
    _cropCustomWidth->setGeometry(40, 0, 50, 20);
    _cropCustomHeight->setGeometry(110, 0, 50, 20);
    for (HUDTextField* field : {_cropCustomWidth, _cropCustomHeight}) {
        // Both fields share customRatioAction, which reads the two together.
        _controller.watchTextField(field, [this, field] { cropToolsAction(field); });
    }

    _cropZoomSlider = new HUDSlider(this);
    _cropZoomSlider->setOrientation(Qt::Horizontal);
    // Reloads block its signals: a change is the user's.
    connect(_cropZoomSlider, &QSlider::valueChanged, this,
            [this] { cropToolsAction(_cropZoomSlider); });

    _cropRotateSlider = new LBCircularSlider(this);
    _cropRotateSlider->setAppearance(LBCircularSlider::HUDAppearance);
    _cropRotateSlider->setHUDAppearance(true);
    _cropRotateSlider->setAngleUnits(LBCircularSlider::CompassDegreeUnits);
    // Continuous, so the dial calls the action while it is being turned.
    _cropRotateSlider->setContinuous(true);
    _cropRotateSlider->setAction([this](LBCircularSlider* dial) { cropToolsAction(dial); });

    _cropRotateComboBox = new HUDComboBox(this);
    // NoInsert keeps typed angles out of the list of presets.
    _cropRotateComboBox->setInsertPolicy(QComboBox::NoInsert);
    for (int angle : {0, 45, 90, 135, 180, -45, -90, -135})
        _cropRotateComboBox->addItem(rotationText(angle));
    // A choice from the list, or a number typed and confirmed with Return.
    connect(_cropRotateComboBox, &QComboBox::textActivated, this,
            [this] { cropToolsAction(_cropRotateComboBox); });
    connect(_cropRotateComboBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { cropToolsAction(_cropRotateComboBox); });

    _flipHorizontalButton = textButton(tr("Flip H"), this);
    // Tags tell the two flip buttons apart in cropToolsAction: 1 flips horizontally, any other tag
    // vertically.
    _flipHorizontalButton->setTag(1);
    _flipVerticalButton = textButton(tr("Flip V"), this);
    _flipVerticalButton->setTag(2);
    _cropConstrainProportionsCheckbox = new HUDCheckbox(tr("Keep proportions"), this);
    _cropOKButton = textButton(tr("OK"), this);
    _cropCancelButton = textButton(tr("Cancel"), this);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(_flipHorizontalButton),
          static_cast<QAbstractButton*>(_flipVerticalButton),
          static_cast<QAbstractButton*>(_cropConstrainProportionsCheckbox),
          static_cast<QAbstractButton*>(_cropOKButton),
          static_cast<QAbstractButton*>(_cropCancelButton)})
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { cropToolsAction(button); });
    _controller.groupDragOfControl(_cropZoomSlider);
    _controller.groupDragOfControl(_cropRotateSlider);

    auto* zoomLabel = new HUDLabel(tr("Zoom"), this);
    // Named so layOut can find it again.
    zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    auto* constrainLabel = new HUDLabel(tr("Constrain"), _cropConstrainView);
    constrainLabel->setGeometry(8, 3, 60, 16);
    _cropPopup->setGeometry(70, 0, 150, 22);
    auto* sizeLabel = new HUDLabel(tr("Ratio"), _cropCustomView);
    sizeLabel->setGeometry(0, 2, 40, 16);
    // Run once every child exists, since it places all of them.
    layOut();
}

void HUDCropTools::resizeEvent(QResizeEvent* event)
{
    // Positions count from the bottom edge, so each resize moves every control.
    QWidget::resizeEvent(event);
    layOut();
}

void HUDCropTools::layOut()
{
    // Laid out from the bottom: the palette grows upwards for the ratio controls.
    const int h = height();
    // Example: at height 198 (window 218) the constrain row is at y 30 and the custom row at 4; at
    // 144 the constrain row sits at -24, above the pane's top.
    _cropOKButton->setGeometry(paneWidth - 78, h - 28, 68, 20);
    _cropCancelButton->setGeometry(paneWidth - 152, h - 28, 68, 20);
    _cropConstrainProportionsCheckbox->setGeometry(10, h - 52, 200, 18);
    _cropRotateSlider->setGeometry(8, h - 112, 56, 56);
    _cropRotateComboBox->setGeometry(70, h - 104, 70, 22);
    _flipHorizontalButton->setGeometry(150, h - 104, 64, 20);
    _flipVerticalButton->setGeometry(150, h - 80, 64, 20);
    if (QWidget* label = findChild<QWidget*>(QStringLiteral("zoomLabel")))
        label->setGeometry(10, h - 134, 40, 16);
    _cropZoomSlider->setGeometry(52, h - 136, paneWidth - 62, 20);
    _cropConstrainView->setGeometry(0, h - 168, paneWidth, 24);
    _cropCustomView->setGeometry(30, h - 194, paneWidth - 40, 22);
}

bool HUDCropTools::showCropConstrainTools() const
{
    return _controller._showConstrainTools;
}

double HUDCropTools::zoomValue() const
{
    // The slider's value in hundredths, back as a width.
    return _cropZoomSlider->value() / zoomScale;
}

double HUDCropTools::zoomMinimumValue() const
{
    return _cropZoomSlider->minimum() / zoomScale;
}

double HUDCropTools::zoomMaximumValue() const
{
    return _cropZoomSlider->maximum() / zoomScale;
}

QAction* HUDCropTools::itemAt(int item) const
{
    const QList<QAction*> items = _cropPopup->itemMenu()->actions();
    // Indexes count separators as well; an index outside the menu gives null.
    return item >= 0 && item < items.size() ? items.at(item) : nullptr;
}

void HUDCropTools::selectItem(int item)
{
    if (QAction* action = itemAt(item))
        _cropPopup->selectItem(action);
}

void HUDCropTools::chooseItem(int item)
{
    // Selects the item and then acts on it as if the user had chosen it.
    selectItem(item);
    cropToolsAction(_cropPopup);
}

void HUDCropTools::setItem11Bullet(bool on)
{
    // The bullet marks that the ratio is being applied swapped.
    if (QAction* item = itemAt(OrientationItem))
        item->setIcon(on ? menuBulletIcon() : QIcon());
}

void HUDCropTools::forceSelectCropTools(bool force, bool showConstrainTools)
{
    HUDWindowController& c = _controller;
    // Sets the same two fields as HUDWindowController::forceSelectCropTools, so a direct call on
    // the pane leaves the controller in the same state.
    c._forceSelectCropTools = force;
    c._showConstrainTools = showConstrainTools;
    if (!force) {
        // A palette collapsed before the crop collapses again.
        if (c._preForceToolsTag == HUDWindowController::CollapsedTools)
            c.collapseButtonAction(true);
        return;
    }
    LBGraphicView* canvas = c.graphicView();
    const LBImage* photo = canvas ? canvas->croppingImage() : nullptr;
    // Remembered so leaving the crop can return to the tools shown before it.
    c._preForceToolsTag = c._currToolsTag;
    _swapCropRatio = false;
    if (QAction* item = itemAt(OrientationItem)) {
        // A wide photo offers portrait and any other, or no photo, offers landscape.
        const bool wide = photo && photo->bounds().width() > photo->bounds().height();
        item->setText(wide ? cropString("Constrain as portrait")
                           : cropString("Constrain as landscape"));
    }
    setItem11Bullet(false);
    // Kept for tiling, which puts the photo back to this width.
    _origCropImageWidth = photo ? photo->bounds().width() : 0.0;
    _cropZoomSlider->setEnabled(true);
    _cropRotateSlider->setEnabled(true);
    if (canvas)
        c.updateFromGraphicView(canvas);
    const bool withShape = canvas && canvas->croppingWithShapeOrText();
    // Cropping with a shape or text always starts without a constraint; otherwise the stored item
    // is used.
    selectItem(withShape ? NoConstraintItem : int(defaults().integerForKey(cropTypeKey)));
    const QSizeF custom = storedCustomRatio();
    _cropCustomWidth->showValue(numberText(custom.width()));
    _cropCustomHeight->showValue(numberText(custom.height()));
    // Running the popup's action applies the chosen ratio and sets the window's height for it.
    cropToolsAction(_cropPopup);
}

void HUDCropTools::updateCropTools()
{
    HUDWindowController& c = _controller;
    LBGraphicView* canvas = c.graphicView();
    // With one image crop selected but no image being cropped, the canvas starts cropping it
    // again.
    if (canvas && c.selectedGraphics().size() == 1 && c.selectedGraphics().first()->isImageCrop()
        && !canvas->croppingImage())
        canvas->recrop();
    updateCropSliders();
    const bool withShape = canvas && canvas->croppingWithShapeOrText();
    // Same choice as forceSelectCropTools, but not applied to the canvas; only the popup and the
    // window height follow it.
    const int item = withShape ? NoConstraintItem : int(defaults().integerForKey(cropTypeKey));
    selectItem(item);
    setWindowHeightForCropType(windowTypeForItem(item, showCropConstrainTools()), false);
    const QSizeF custom = storedCustomRatio();
    _cropCustomWidth->showValue(numberText(custom.width()));
    _cropCustomHeight->showValue(numberText(custom.height()));
}

void HUDCropTools::updateCropSliders()
{
    LBGraphicView* canvas = _controller.graphicView();
    const LBImage* photo = canvas ? canvas->croppingImage() : nullptr;
    const LBGraphic* mask = canvas ? canvas->croppingShape() : nullptr;
    const QSizeF I = photo ? photo->bounds().size() : QSizeF(0, 0);
    const QSizeF M = mask ? mask->bounds().size() : QSizeF(0, 0);
    const double rotation = photo ? photo->rotation() : 0.0;

    // Without a photo of some height there is nothing to zoom.
    const bool canZoom = I.height() > 0.0;
    // Example: a minimum of 200 sets the range to 20000–80000, widths 200 to 800.
    const double minimum = canZoom ? zoomMinimum(I, rotation, M) : 0.0;
    // Held to the end of the method, so neither the new range nor the new value zooms the photo.
    const QSignalBlocker blockZoom(_cropZoomSlider);
    _cropZoomSlider->setRange(int(std::lround(minimum * zoomScale)),
                              int(std::lround(4.0 * minimum * zoomScale)));
    // A width outside the new range is clamped by the slider and shown at that end.
    _cropZoomSlider->setValue(int(std::lround(I.width() * zoomScale)));
    // The rotate slider is disabled only while tiling, so zoom stays off then too.
    if (!canZoom)
        _cropZoomSlider->setEnabled(false);
    else if (_cropRotateSlider->isEnabled()) // not while tiling
        _cropZoomSlider->setEnabled(true);

    double a = rotation;
    if (a > 180.0)
        a -= 360.0;
    _cropRotateSlider->setAngle(a, 1.0);
    _cropRotateComboBox->showValue(rotationText(a));
    _cropConstrainProportionsCheckbox->setChecked(photo && photo->constrainProportions());
}

void HUDCropTools::cropToolsAction(QObject* sender)
{
    LBGraphicView* canvas = _controller.graphicView();
    if (!canvas)
        return;
    if (sender == _cropZoomSlider) {
        if (_cropZoomSlider->isEnabled())
            canvas->zoomCroppedImageToWidth(zoomValue());
    } else if (sender == _cropRotateSlider) {
        double angle = 0.0, distance = 0.0;
        _cropRotateSlider->getAngle(&angle, &distance);
        // The dial's angle is truncated: 45.7 turns the image by 45.
        canvas->rotateCroppedImageByDegrees(std::trunc(angle));
        updateCropSliders();
    } else if (sender == _cropRotateComboBox) {
        const std::optional<double> typed =
            _controller.typedNumber(_cropRotateComboBox, _cropRotateComboBox->currentText(),
                                    {"rotation", -360.0, 360.0}, 1.0, QStringLiteral("\u00ba"));
        // What is not a number is refused, not taken as 0: Return puts the angle back,
        // while typing the field is left alone.
        if (!typed) {
            if (!_controller.textChangeInvokedByTimer())
                updateCropSliders();
            return;
        }
        canvas->rotateCroppedImageByDegrees(*typed);
        updateCropSliders();
    } else if (sender == _cropConstrainProportionsCheckbox) {
        canvas->constrainCropImageProportions(_cropConstrainProportionsCheckbox->isChecked());
        updateCropSliders();
        // The photo is zoomed to the width the slider now shows, so it follows the new
        // proportions.
        if (_cropZoomSlider->isEnabled())
            canvas->zoomCroppedImageToWidth(zoomValue());
    } else if (sender == _cropOKButton) {
        canvas->finishCroppingImage();
        _controller.updateFromGraphicView(canvas);
    } else if (sender == _cropCancelButton) {
        canvas->cancelCrop();
        _controller.updateFromGraphicView(canvas);
    } else if (sender == _cropCustomWidth || sender == _cropCustomHeight) {
        customRatioAction();
    } else if (sender == _cropPopup) {
        ratioPopupAction(_cropPopup->indexOfSelectedItem());
    } else if (auto* flip = dynamic_cast<LBCompImageButton*>(sender)) {
        if (LBImage* photo = canvas->croppingImage()) {
            if (flip->tag() == 1)
                photo->flipHorizontally();
            else
                photo->flipVertically();
            // The photo is redrawn after flipping.
            canvas->invalidateGraphic(photo);
        }
    }
}

void HUDCropTools::customRatioAction()
{
    LBGraphicView* canvas = _controller.graphicView();
    const std::optional<double> w =
        _controller.typedNumber(_cropCustomWidth, _cropCustomWidth->text(), ratioSide);
    // The height is checked only when the width passed, so at most one field is refused at a time.
    const std::optional<double> h =
        w ? _controller.typedNumber(_cropCustomHeight, _cropCustomHeight->text(), ratioSide)
          : std::nullopt;
    if (!w || !h) {
        // Refused: a ratio needs two numbers above 0. While typing the field is left
        // alone (the user may be half-way through a number); Return puts it back.
        if (!_controller.textChangeInvokedByTimer()) {
            const QSizeF stored = storedCustomRatio();
            _cropCustomWidth->showValue(numberText(stored.width()));
            _cropCustomHeight->showValue(numberText(stored.height()));
        }
        return;
    }
    // Example: 16 and 9 are stored and the crop is held to 16 / 9 ≈ 1.78.
    defaults().setObject(platform::stringFromSize(QSizeF(*w, *h)), customRatioKey);
    if (canvas)
        canvas->constrainCropProportionsToRatio(*w / *h);
    updateCropSliders();
}

void HUDCropTools::ratioPopupAction(int item)
{
    LBGraphicView* canvas = _controller.graphicView();
    if (!canvas)
        return;
    bool store = true;
    if (item >= 0 && item <= CustomItem) {
        // Either field without a valid number makes the stored ratio be used instead of the
        // fields.
        const QSizeF custom(positiveNumber(_cropCustomWidth->text()).value_or(0.0),
                            positiveNumber(_cropCustomHeight->text()).value_or(0.0));
        const double ratio =
            ratioForItem(item, _swapCropRatio,
                         custom.width() > 0 && custom.height() > 0 ? custom : storedCustomRatio());
        canvas->constrainCropProportionsToRatio(ratio);
    } else if (item == TileItem) {
        // Tiling puts the photo back to its width at the start of the crop and the rotation to 0,
        // then locks both sliders; the choice is never stored.
        canvas->zoomCroppedImageToWidth(_origCropImageWidth);
        _cropRotateSlider->setAngle(0.0, 1.0);
        cropToolsAction(_cropRotateSlider);
        _cropZoomSlider->setEnabled(false);
        _cropRotateSlider->setEnabled(false);
        canvas->tileCroppedImage(true);
        setItem11Bullet(false);
        _swapCropRatio = false;
        store = false;
    }
    if (item != TileItem) {
        // A disabled rotate slider means tiling was on.
        if (!_cropRotateSlider->isEnabled()) {
            // Tiling was on: the photo takes the slider's width again.
            _cropZoomSlider->setEnabled(true);
            _cropRotateSlider->setEnabled(true);
            cropToolsAction(_cropZoomSlider);
            canvas->tileCroppedImage(false);
        }
        // The orientation item only flips the swap: the previously chosen type is selected and
        // applied again, so the orientation item is neither kept as the type nor stored.
        if (item == OrientationItem) {
            _swapCropRatio = !_swapCropRatio;
            setItem11Bullet(_swapCropRatio);
            selectItem(_selectedCropType);
            cropToolsAction(_cropPopup);
            updateCropSliders();
            return;
        }
        _selectedCropType = item;
    }
    // The choice is not stored while cropping with a shape or text, where the pane always starts
    // with no constraint.
    if (!canvas->croppingWithShapeOrText() && store)
        defaults().setInteger(item, cropTypeKey);
    setWindowHeightForCropType(windowTypeForItem(item, showCropConstrainTools()), true);
    updateCropSliders();
}

void HUDCropTools::setWindowHeightForCropType(int type, bool animate)
{
    HUDWindowController& c = _controller;
    QRectF R = c.windowFrame();
    const double oldHeight = R.height();
    // Example: a 164 window switched to Custom becomes 218.
    const double newHeight = windowHeightForCropType(type, oldHeight);
    if (newHeight != oldHeight) {
        // Qt's y points down: the bottom edge stays where it was.
        R.setTop(R.bottom() - newHeight);
        R.setHeight(newHeight);
        if (c.inspectorMode() != HUDWindowController::Standalone)
            R = c.constrainedWindowRect(R);
        R.setWidth(width());
        // The pane is 20 points shorter than the window.
        resize(width(), int(newHeight) - 20);
        c.setWindowFrame(R, animate);
    }
    _cropConstrainView->setVisible(type != WithoutConstraintWindow);
    _cropCustomView->setVisible(type == CustomRatioWindow);
    // Only a window that grew is moved to sit under the selection.
    if (newHeight > oldHeight)
        c.centerWindowUnderSelectedGraphics();
}

// ==== The frame's side ====================================================================

void HUDWindowController::forceSelectCropTools(bool force, bool showConstrainTools)
{
    _forceSelectCropTools = force;
    _showConstrainTools = showConstrainTools;
    // The pane is told only if it has already been built.
    if (auto* pane = dynamic_cast<HUDCropTools*>(paneView(CropTools)))
        pane->forceSelectCropTools(force, showConstrainTools);
}

void HUDWindowController::registerCropPane()
{
    Pane pane;
    pane.tag = CropTools;
    pane.titleKey = QStringLiteral("Crop");
    pane.fixedSize = QSize(-1, 144);
    pane.factory = [](HUDWindowController& controller) { return new HUDCropTools(controller); };
    pane.update = [](HUDWindowController& controller) {
        // Update and action look the pane up each time and do nothing when it is not a crop pane.
        if (auto* view = dynamic_cast<HUDCropTools*>(controller.toolsView(CropTools)))
            view->updateCropTools();
    };
    pane.action = [](HUDWindowController& controller, QObject* sender) {
        if (auto* view = dynamic_cast<HUDCropTools*>(controller.toolsView(CropTools)))
            view->cropToolsAction(sender);
    };
    registerPane(pane);
}
