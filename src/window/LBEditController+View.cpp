// Design mode's view: the page view and canvases laid out for the paper size and zoom,
// the rulers, the zoom and display-resolution pop-ups, the units, the grid and guides,
// and the grid, move and background sheets.

#include "window/LBEditController.h"

#include "canvas/LBGraphicView.h"
#include "canvas/LBRulerView.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "layouts/LBPageView.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/ScrollView.h"
#include "window/ApplicationServices.h"
#include "window/LBWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Every preference this file reads or writes goes through the shared standard defaults, so a value
// set here is the one the next call reads back.
platform::UserDefaults& userDefaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// The "Units Type" preference picks the measuring unit: 0 is inches, 1 is centimetres, and any
// other value falls through to points in pointsPerUnit, unitName and the unit menus below.
qint64 unitsType()
{
    return userDefaults().integerForKey(QStringLiteral("Units Type"));
}

// Looks the key up in the "Miscellaneous" strings table.
QString misc(const char* key)
{
    return platform::LocalizedString(QString::fromLatin1(key), QStringLiteral("Miscellaneous"));
}

// Looks the key up in the "DialogStrings" table; the alert's long informative text below is itself
// a key.
QString dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// Each side cut toward zero.
QSizeF truncated(const QSizeF& size)
{
    return QSizeF(std::trunc(size.width()), std::trunc(size.height()));
}

const QString ImageResolutionInformativeText = QStringLiteral(
    "This setting controls how detailed images appear when zoomed in and how quickly the "
    "software runs.\r\rThe recommended setting is 150 dpi.\r\rPROBLEM: the software runs "
    "slowly.\rSOLUTION: choose a LOWER dpi setting (72 dpi).\r\rPROBLEM: images appear blurry "
    "when zoomed in.\rSOLUTION: choose a HIGHER dpi setting (150 dpi or 300 dpi). The 300 dpi "
    "setting can slow the software significantly, so use it sparingly.\r\rNote: this setting "
    "only affects what you see on the screen. When you PRINT or EXPORT a page, the Print "
    "Quality setting in the Printing preferences is used. The default Print Quality is 300 "
    "dpi.");

} // namespace

// ==== Page and canvas geometry ==========================================================

QSizeF LBEditController::paperSize() const
{
    // A document's editable size comes first; the shared print setup's paper size is used only
    // when no document is open.
    if (const LBDocument* document = this->document())
        return document->editableDocumentSize();
    return platform::PrintInfo::sharedPrintInfo().paperSize();
}

double LBEditController::zoomFactor() const
{
    // Without a window controller there is no zoom control, so the page is laid out at 1:1.
    return _windowController ? _windowController->zoomFactor() : 1.0;
}

double LBEditController::ruleAllowanceVertical() const
{
    // Rulers take no room when they are hidden or absent, so the page view may fill the whole
    // area.
    if (!_scrollView->rulersVisible() || !_scrollView->verticalRulerView())
        return 0.0;
    return _scrollView->verticalRulerView()->ruleThickness();
}

double LBEditController::ruleAllowanceHorizontal() const
{
    if (!_scrollView->rulersVisible() || !_scrollView->horizontalRulerView())
        return 0.0;
    const platform::RulerView* ruler = _scrollView->horizontalRulerView();
    // The horizontal ruler also reserves a band for its markers, so it takes more room than its
    // rule thickness alone.
    return ruler->ruleThickness() + ruler->reservedThicknessForMarkers();
}

void LBEditController::updateView()
{
    // Lays the view out again for the current document's size, or for the print setup's size when
    // no document is open.
    updateViewForPaperSize(paperSize());
}

QSize LBEditController::pageViewSizeForPaperSize(const QSizeF& paper) const
{
    // The zoomed page with a margin, at least as large as the area less the rulers.
    const double z = zoomFactor();
    // Worked example: a 600 x 800 paper at zoom 1.5 becomes 900 x 1200. The width is then the
    // larger of 914 and the area width less 2 and less the vertical ruler. The height is the
    // larger of 1221 and the area height less 2 and less the horizontal ruler. The width margin
    // stays 14 at every zoom, while the height margin grows with the zoom.
    const QSizeF zoomed = truncated(paper * z);
    const double width =
        qMax(zoomed.width() + 14.0, _mainView->width() - 2.0 - ruleAllowanceVertical());
    const double height =
        qMax(zoomed.height() + 14.0 * z, _mainView->height() - 2.0 - ruleAllowanceHorizontal());
    return QSize(int(width), int(height));
}

void LBEditController::updateViewForPaperSize(const QSizeF& paper)
{
    const QSize size = pageViewSizeForPaperSize(paper);
    // The page view gets the zoomed, truncated paper size as a single page.
    _pageView->setPageSize(truncated(paper * zoomFactor()), 1, 1);
    _pageView->setGeometry(0, 0, size.width(), size.height());
    // The page view counts down from its top edge: a new page size shows the top of the page.
    _scrollView->scrollToPoint(QPoint(0, 0));
    _pageView->update();
    // The rulers, the canvases and the inspector then follow the new page position.
    scrollerFrameChangedForPaperSize(paper);
}

void LBEditController::updateViewFromNotification(const platform::Notification& notification)
{
    // Only changes posted by this controller's own graphic view are acted on. The new size comes
    // from the notification's "paperSize" entry, written as a size string, and not from the
    // document.
    if (notification.object != _graphicView)
        return;
    updateViewForPaperSize(platform::sizeFromString(
        notification.userInfo.value(QStringLiteral("paperSize")).toString()));
}

void LBEditController::scrollerFrameChanged()
{
    // Called when the visible area changes; it uses the current paper size.
    scrollerFrameChangedForPaperSize(paperSize());
}

void LBEditController::scrollerFrameChangedForPaperSize(const QSizeF& paper)
{
    const double z = zoomFactor();
    const QSize size = pageViewSizeForPaperSize(paper);
    // Resizing first matters: the page rectangle and the canvas size below are both read from the
    // new page view size.
    _pageView->resize(size);
    _pageView->update();
    const QRectF page = _pageView->pageRectForPageNum(0, 7.0 * z);
    if (_scrollView->rulersVisible()) {
        if (LBRulerView* ruler = horizontalRuler()) {
            ruler->setZoomFactor(z);
            // The ruler's zero sits at the page's left edge rather than at the view's, so
            // measurements start from the paper.
            ruler->setOriginOffset(page.x());
        }
        if (LBRulerView* ruler = verticalRuler()) {
            ruler->setZoomFactor(z);
            // The page view is flipped: the page's top edge is where the vertical ruler counts from.
            ruler->setOriginOffset(page.y());
        }
    }
    // Each canvas covers the whole page view, measured in unzoomed units. For example, a 900 x
    // 1214 page view at zoom 1.5 gives a 600 x 809.33 canvas.
    for (LBGraphicView* view : std::as_const(_graphicViews)) {
        view->move(0, 0);
        view->setCanvasSize(QSizeF(size.width() / z, size.height() / z));
        view->setVisiblePageRect(page);
    }
    // The page moved on screen (a zoom, the area resized): the palette stays under the
    // selection, wherever it now shows.
    centerInspectorWindow();
}

QRectF LBEditController::topPageRect() const
{
    // With no page view yet there is no page, and an empty rectangle is returned.
    if (!_pageView)
        return QRectF();
    // Uses the same page and inset as the layout in scrollerFrameChangedForPaperSize, so callers
    // get the rectangle the canvases were given.
    return _pageView->pageRectForPageNum(0, 7.0 * zoomFactor());
}

void LBEditController::setZoomFactor(double z)
{
    // The point at the centre of the visible part stays there.
    const QSizeF before = _pageView->size();
    const QRectF visible(_scrollView->documentVisibleRect());
    // The visible centre is stored as a fraction of the old page view. For example, a centre at x
    // 450 in a 900-wide view gives 0.5. A zero-sized view gives 0 and does not divide by zero.
    const QPointF fraction(before.width() > 0 ? visible.center().x() / before.width() : 0,
                           before.height() > 0 ? visible.center().y() / before.height() : 0);
    for (LBGraphicView* view : std::as_const(_graphicViews)) {
        const QSizeF canvas = view->canvasSize();
        // Only canvases whose width does not yet match the new zoom are rescaled. Every graphic on
        // every layer of such a canvas's page is then told the new zoom.
        if (view->width() != int(std::trunc(canvas.width() * z))) {
            view->setCanvasSize(canvas);
            view->update();
            if (LBDocument::Page* page = view->graphics()) {
                for (const LBDocument::Layer& layer : std::as_const(*page)) {
                    for (const LBGraphicPtr& graphic : layer)
                        graphic->setZoomFactor(z);
                }
            }
        }
    }
    // The page is sized for the new zoom before the relayout, which reads the page rectangle back
    // from it.
    _pageView->setPageSize(truncated(paperSize() * z), 1, 1);
    scrollerFrameChanged();
    if (_windowController)
        _windowController->setZoomPercent(qint64(std::trunc(100.0 * z)));
    const QSizeF after = _pageView->size();
    // The same fraction is applied to the new size, less half the visible width and height, to
    // find the top-left scroll point. For example, 0.5 of a new 1814 width puts the centre at 907.
    const QPointF target(fraction.x() * after.width() - visible.width() / 2.0,
                         fraction.y() * after.height() - visible.height() / 2.0);
    _scrollView->scrollToPoint(target.toPoint());
    // The text drawer's zoom callback is used only when both the drawer and its callback are set.
    if (_textDrawerController && _textDrawerSetZoom)
        _textDrawerSetZoom(z);
    if (_drawerController)
        _drawerController->setZoomFactor(z);
}

// ==== Pop-ups ============================================================================

double LBEditController::zoomSliderValueForPopupIndex(qint64 index)
{
    static const double values[] = {2.3,  3.22,  4.37,  5.09,  6.0,   6.8,   7.3,
                                    7.93, 8.328, 8.828, 9.143, 9.537, 9.786, 10.0};
    // A negative index gives 2.0, indexes 0 to 13 read the table, and anything past it gives -1 to
    // mean "no zoom".
    if (index < 0)
        return 2.0;
    if (index < 14)
        return values[index];
    return -1.0;
}

void LBEditController::zoomPopupAction(qint64 index)
{
    const double value = zoomSliderValueForPopupIndex(index);
    // Non-positive values, from indexes past the table, are ignored, so those items leave the zoom
    // as it is.
    if (value > 0 && _windowController)
        _windowController->setZoomSliderValue(value);
}

void LBEditController::connectPopups()
{
    if (!_windowController)
        return;
    platform::KXPopUpImageButton* zoom = _windowController->zoomPopupButton();
    platform::KXPopUpImageButton* dpi = _windowController->dpiPopupButton();
    // Old connections are dropped first, so calling this again never connects an action twice. A
    // missing button just ends up with no connection.
    disconnect(_zoomPopupConnection);
    disconnect(_dpiPopupConnection);
    if (zoom)
        _zoomPopupConnection = connect(zoom, &platform::PopUpButton::activated, this,
                                       [this](int index) { zoomPopupAction(index); });
    if (dpi)
        _dpiPopupConnection = connect(dpi, &platform::PopUpButton::activated, this,
                                      [this](int index) { dpiPopupAction(index); });
}

void LBEditController::updateDpiPopup()
{
    platform::KXPopUpImageButton* popup =
        _windowController ? _windowController->dpiPopupButton() : nullptr;
    if (!popup)
        return;
    // The menu is rebuilt from scratch on each call. The three preset items fill indexes 0 to 2
    // and the separator sits at 3.
    popup->removeAllItems();
    const auto add = [popup](const QString& title, const char* picture) {
        popup->addItemWithTitle(title);
        popup->setItemImage(popup->numberOfItems() - 1,
                            platform::Image::imageNamed(QLatin1String(picture)));
    };
    add(misc("Faster Drawing (72 dpi)"), "DpiMenuFaster");
    add(misc("Fast Drawing (150 dpi)"), "DpiMenu");
    add(misc("Slow Drawing (300 dpi)"), "DpiMenuSlow");
    popup->addSeparatorItem();
    const qint64 dpi = LBProcessState::imageDisplayResolution();
    // A preset resolution selects its own item. Any other resolution adds a "Custom" item at index
    // 4 with its value, then a separator, and selects that item. "Other..." always comes last,
    // which dpiPopupAction relies on.
    if (dpi == 72 || dpi == 150 || dpi == 300) {
        popup->selectItemAtIndex(dpi == 72 ? 0 : dpi == 150 ? 1 : 2);
    } else {
        add(misc("Custom (%ld dpi)").replace(QStringLiteral("%ld"), QString::number(dpi)),
            "DpiMenuCustom");
        popup->addSeparatorItem();
        popup->selectItemAtIndex(4);
    }
    popup->addItemWithTitle(misc("Other..."));
    updateDPIPopupButtonImage();
}

void LBEditController::updateDPIPopupButtonImage()
{
    platform::KXPopUpImageButton* popup =
        _windowController ? _windowController->dpiPopupButton() : nullptr;
    if (!popup)
        return;
    const qint64 dpi = LBProcessState::imageDisplayResolution();
    // Any resolution that is not 72, 150 or 300 shows the custom picture.
    const QString name = dpi == 72    ? QStringLiteral("DpiPopupFaster")
                         : dpi == 150 ? QStringLiteral("DpiPopup")
                         : dpi == 300 ? QStringLiteral("DpiPopupSlow")
                                      : QStringLiteral("DpiPopupCustom");
    const platform::ImagePtr image = platform::Image::imageNamed(name);
    // The same picture is used for the normal and alternate states, so the button looks the same
    // when pressed.
    popup->setPopupImage(image);
    popup->setAlternatePopupImage(image);
}

void LBEditController::dpiPopupAction(qint64 index)
{
    platform::KXPopUpImageButton* popup =
        _windowController ? _windowController->dpiPopupButton() : nullptr;
    if (!popup || index < 0 || index >= popup->numberOfItems())
        return;
    const qint64 current = LBProcessState::imageDisplayResolution();
    // The last item is always "Other...". It opens the display preferences and selects the current
    // resolution's item again: 0 to 2 for a preset, or 4 for the custom item. The resolution
    // itself does not change.
    if (index == popup->numberOfItems() - 1) {
        if (ApplicationServices* services = ApplicationServices::shared())
            services->selectPrefPaneNamed(QStringLiteral("DisplayPrefs"));
        popup->selectItemAtIndex(current == 72 ? 0 : current == 150 ? 1 : current == 300 ? 2 : 4);
        return;
    }
    static const QRegularExpression number(QStringLiteral("[0-9]+"));
    // The new resolution is the first run of digits in the item's title; for example, "Fast
    // Drawing (150 dpi)" gives 150. Separators have no digits, so choosing one changes nothing.
    const QRegularExpressionMatch match = number.match(popup->itemTitleAtIndex(int(index)));
    if (!match.hasMatch())
        return;
    const qint64 dpi = match.captured().toLongLong();
    // The resolution is set before the button image is updated and before the notification is
    // posted, so both see the new value. It is also saved as the "Image Quality" preference.
    LBProcessState::setImageDisplayResolution(dpi);
    updateDPIPopupButtonImage();
    userDefaults().setInteger(dpi, QStringLiteral("Image Quality"));
    platform::NotificationCenter::defaultCenter().post(LBImageQualityChanged);
    // Once the user has ticked the alert's suppression box, later changes skip the explanation.
    if (userDefaults().boolForKey(QStringLiteral("DisableImageResolutionChangeAlert")))
        return;
    platform::Alert alert;
    alert.messageText = dialogString(QStringLiteral("Image Display Quality changed."));
    alert.informativeText = dialogString(ImageResolutionInformativeText);
    alert.buttons = {dialogString(QStringLiteral("OK"))};
    alert.showsSuppressionButton = true;
    // On the window whose pop-up was used.
    alert.beginSheetModalForWindow(popup->window(), [](const platform::Alert::Response& response) {
        // Ticking the suppression box stores the flag that the check above reads.
        if (response.suppressed)
            userDefaults().setBool(true, QStringLiteral("DisableImageResolutionChangeAlert"));
    });
}

// ==== Units, grid, guides and rulers =====================================================

double LBEditController::pointsPerUnit(qint64 units)
{
    // There are 72 points to an inch and 72 / 2.54 points to a centimetre. Any other units value
    // counts as points, at 1.0.
    return units == 0 ? 72.0 : units == 1 ? 28.3464567 : 1.0;
}

QString LBEditController::unitName(qint64 units)
{
    return units == 0   ? QStringLiteral("Inches")
           : units == 1 ? QStringLiteral("Centimeters")
                        : QStringLiteral("Points");
}

void LBEditController::changeDisplayUnits()
{
    // Both rulers get the name of the unit chosen in the preferences, and a missing ruler is
    // skipped.
    const QString name = unitName(unitsType());
    if (LBRulerView* ruler = horizontalRuler())
        ruler->setMeasurementUnits(name);
    if (LBRulerView* ruler = verticalRuler())
        ruler->setMeasurementUnits(name);
}

void LBEditController::toggleGridAbove()
{
    // The grid mode is 0 for off, 1 for drawn above and 2 for drawn below. Each canvas flips
    // between its own mode and 1, so a canvas showing the grid below switches to above.
    for (LBGraphicView* view : std::as_const(_graphicViews))
        view->setShowsGrid(view->showsGrid() == 1 ? 0 : 1);
    // The saved preference follows the first canvas. "Show Grid Below" is always cleared, because
    // above and below never hold together.
    const bool above = !_graphicViews.isEmpty() && _graphicViews.first()->showsGrid() == 1;
    userDefaults().setBool(above, QStringLiteral("Show Grid"));
    userDefaults().setBool(false, QStringLiteral("Show Grid Below"));
}

void LBEditController::toggleGridBelow()
{
    for (LBGraphicView* view : std::as_const(_graphicViews))
        view->setShowsGrid(view->showsGrid() == 2 ? 0 : 2);
    const bool below = !_graphicViews.isEmpty() && _graphicViews.first()->showsGrid() == 2;
    userDefaults().setBool(false, QStringLiteral("Show Grid"));
    userDefaults().setBool(below, QStringLiteral("Show Grid Below"));
}

void LBEditController::hideGrid()
{
    // The selected canvas's mode decides which toggle runs, and that toggle then flips every
    // canvas.
    const qint64 mode = showsGrid();
    if (mode == 1)
        toggleGridAbove();
    else if (mode == 2)
        toggleGridBelow();
}

void LBEditController::snapToGrid(QObject* sender)
{
    Q_UNUSED(sender);
    // Each canvas inverts its own snapping. The preference is saved from the first canvas and is
    // not touched when there are no canvases.
    for (LBGraphicView* view : std::as_const(_graphicViews))
        view->setSnapsToGrid(!view->snapsToGrid());
    if (!_graphicViews.isEmpty())
        userDefaults().setBool(_graphicViews.first()->snapsToGrid(),
                               QStringLiteral("Snap To Grid"));
}

bool LBEditController::snapToGrid() const
{
    // Reads the selected canvas; with none selected, snapping counts as off.
    return _selectedGraphicView && _selectedGraphicView->snapsToGrid();
}

qint64 LBEditController::showsGrid() const
{
    // Gives 0, grid off, when no canvas is selected.
    return _selectedGraphicView ? _selectedGraphicView->showsGrid() : 0;
}

bool LBEditController::rulersAreVisible() const
{
    return _scrollView->rulersVisible();
}

void LBEditController::drawAlignmentGuides()
{
    const QString key = QStringLiteral("Draw Dynamic Guides");
    // Only flips the preference; nothing is redrawn here.
    userDefaults().setBool(!userDefaults().boolForKey(key), key);
}

void LBEditController::toggleRulers()
{
    // The canvas sets itself up as the rulers' client when they first show.
    if (_selectedGraphicView)
        _selectedGraphicView->toggleRuler(nullptr);
    else
        _scrollView->setRulersVisible(!_scrollView->rulersVisible());
    // The page view and the canvases are laid out again for the new ruler allowance. When the
    // rulers are now visible, the layout is run a second time.
    scrollerFrameChanged();
    if (_scrollView->rulersVisible())
        scrollerFrameChanged();
}

void LBEditController::toggleFaceLayout()
{
    const QString key = QStringLiteral("LBHideFaceLayout");
    userDefaults().setBool(!userDefaults().boolForKey(key), key);
    // The preference is flipped before the redraw, so the canvases draw with the new setting.
    redrawGraphicViews();
}

void LBEditController::redrawGraphicViews()
{
    // Only queues a repaint of every canvas; nothing is drawn on the spot.
    for (qsizetype i = _graphicViews.size() - 1; i >= 0; --i)
        _graphicViews[i]->update();
}

// ==== Sheets =============================================================================

namespace {

QDialog* makeSheet(const QString& name)
{
    // The sheet starts with no parent; beginSheet attaches it to the design window when it is
    // shown.
    auto* sheet = new QDialog;
    sheet->setObjectName(name);
    sheet->setWindowModality(Qt::WindowModal);
    return sheet;
}

QPushButton* addButton(QHBoxLayout* row, const QString& title, bool isDefault)
{
    auto* button = new QPushButton(title);
    // At most one button per sheet is made the default, the one that Return presses.
    button->setDefault(isDefault);
    row->addWidget(button);
    return button;
}

void beginSheet(QDialog* sheet, QWidget* window)
{
    // Window-modal on the design window: shown, not waited for.
    if (window && sheet->parentWidget() != window)
        sheet->setParent(window, sheet->windowFlags() | Qt::Sheet | Qt::Dialog);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once. The buttons' actions do the work and close the sheet.
    sheet->open();
}

} // namespace

QDialog* LBEditController::gridSettingsSheet() const
{
    return _gridSettingsSheet;
}

QDialog* LBEditController::backgroundImageSheet() const
{
    return _backgroundImageSheet;
}

void LBEditController::buildGridSettingsSheet()
{
    // The sheet is built once and kept in members; gridSettingsAction fills it each time it is
    // shown.
    _gridSettingsSheet = makeSheet(QStringLiteral("GridSettings"));
    auto* layout = new QVBoxLayout(_gridSettingsSheet);
    // The title format is kept, so each showing can put its own text in place of "%@".
    _gridSettingsBoxFormat = misc("%@ Grid Settings");
    _gridSettingsBox = new QGroupBox(_gridSettingsBoxFormat);
    auto* form = new QFormLayout(_gridSettingsBox);
    auto* spacingRow = new QHBoxLayout;
    _gridSpacingField = new QLineEdit;
    _gridSpacingUnitsPopup = new QComboBox;
    // The unit menu's order, inches then centimetres then points, matches the units values 0, 1
    // and 2.
    _gridSpacingUnitsPopup->addItems({misc("inches"), misc("centimeters"), misc("points")});
    spacingRow->addWidget(_gridSpacingField);
    spacingRow->addWidget(_gridSpacingUnitsPopup);
    form->addRow(misc("Grid spacing:"), spacingRow);
    _guideSpacingField = new QLineEdit;
    form->addRow(misc("Major line every:"), _guideSpacingField);
    _printGridCheckbox = new QCheckBox(misc("Print grid"));
    form->addRow(QString(), _printGridCheckbox);
    layout->addWidget(_gridSettingsBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(addButton(buttons, misc("Cancel"), false), &QPushButton::clicked, this,
            [this] { gridSettingsButtonAction(0); });
    connect(addButton(buttons, misc("OK"), true), &QPushButton::clicked, this,
            [this] { gridSettingsButtonAction(1); });
    layout->addLayout(buttons);
    // Changing the unit converts the number already in the field rather than resetting it.
    connect(_gridSpacingUnitsPopup, &QComboBox::activated, this,
            [this](int index) { gridSettingsUnitsChanged(index); });
}

void LBEditController::gridSettingsAction()
{
    LBDocument* document = this->document();
    // The group box title is built from the saved format, with "%@" replaced by the localized word
    // "Document".
    _gridSettingsBox->setTitle(
        QString(_gridSettingsBoxFormat)
            .replace(QStringLiteral("%@"), platform::LocalizedString(QStringLiteral("Document"),
                                                                     QStringLiteral("Misc"))));
    // The field's current unit is taken from the preference and stored, so later conversions know
    // which unit the field holds. Any value other than 0 or 1 shows as points.
    _gridUnitsType = unitsType();
    const qint64 item = _gridUnitsType == 0 ? 0 : _gridUnitsType == 1 ? 1 : 2;
    const double spacing = document ? document->gridSpacing() : 0.0;
    _gridSpacingUnitsPopup->setCurrentIndex(int(item));
    // The stored spacing is in points and is shown in the chosen unit with six decimals; for
    // example, 36 points in inches reads 0.500000. With no document, the fields show 0 and
    // printing the grid is off.
    _gridSpacingField->setText(QString::asprintf("%f", spacing / pointsPerUnit(_gridUnitsType)));
    _guideSpacingField->setText(QString::number(document ? document->guideSpacing() : 0));
    _printGridCheckbox->setChecked(document && document->printGrid());
    beginSheet(_gridSettingsSheet, designWindow());
}

void LBEditController::gridSettingsUnitsChanged(qint64 units)
{
    // The field is converted through points. For example, 0.5 inches is 36 points, which becomes
    // 1.270000 in centimetres. Text that does not parse reads as 0.
    const double points = _gridSpacingField->text().toDouble() * pointsPerUnit(_gridUnitsType);
    _gridUnitsType = units;
    _gridSpacingField->setText(QString::asprintf("%f", points / pointsPerUnit(_gridUnitsType)));
}

bool LBEditController::gridSettingsButtonAction(qint64 tag)
{
    // The spacing is read in the field's unit and converted to points before the tag is checked.
    const double points = _gridSpacingField->text().toDouble() * pointsPerUnit(_gridUnitsType);
    if (tag != 1) {
        // Any tag other than 1 closes the sheet without saving anything.
        _gridSettingsSheet->close();
        return true;
    }
    // A guide count that does not parse reads as 0 and is rejected below.
    const qint64 guides = _guideSpacingField->text().toLongLong();
    // Spacings under 1 would draw millions of grid lines: the sheet stays for a new value.
    if (!(points >= 1.0) || guides < 1) {
        platform::beep();
        return false;
    }
    _gridSettingsSheet->close();
    // The new values are written only after the sheet closes, and only when a document is open.
    // The document calls pass false as their second argument.
    if (LBDocument* document = this->document()) {
        document->setGridSpacing(points, false);
        document->setGuideSpacing(guides, false);
        document->setPrintGrid(_printGridCheckbox->isChecked());
    }
    if (_selectedGraphicView)
        _selectedGraphicView->update();
    return true;
}

void LBEditController::buildMoveGraphicsSheet()
{
    // The sheet and its fields are made once, so the last distances typed are still there at the
    // next showing.
    _moveGraphicsSheet = makeSheet(QStringLiteral("MoveGraphics"));
    auto* layout = new QVBoxLayout(_moveGraphicsSheet);
    auto* form = new QFormLayout;
    // Each row is a number field starting at "0", followed by a label for its unit.
    const auto row = [&](const QString& title, QLineEdit*& field, QLabel*& units) {
        auto* line = new QHBoxLayout;
        field = new QLineEdit(QStringLiteral("0"));
        // A distance only: a signed number, its decimals after a point or a comma.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[-+]?\\d*([.,]\\d*)?")), field));
        units = new QLabel;
        line->addWidget(field);
        line->addWidget(units);
        form->addRow(title, line);
    };
    // The rows are created in order: horizontal, then vertical.
    row(misc("Horizontal:"), _moveGraphicsDeltaXField, _moveGraphicsXUnitsText);
    row(misc("Vertical:"), _moveGraphicsDeltaYField, _moveGraphicsYUnitsText);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(addButton(buttons, misc("Cancel"), false), &QPushButton::clicked, this,
            [this] { moveGraphicsButtonAction(0); });
    // Cancel passes tag 0 and Move passes tag 1.
    connect(addButton(buttons, misc("Move"), true), &QPushButton::clicked, this,
            [this] { moveGraphicsButtonAction(1); });
    layout->addLayout(buttons);
}

void LBEditController::moveGraphicsAction()
{
    const qint64 units = unitsType();
    // The unit labels are set again at each showing, in case the units preference has changed.
    const QString name = units == 0   ? QStringLiteral("in")
                         : units == 1 ? QStringLiteral("cm")
                                      : QStringLiteral("pt");
    _moveGraphicsXUnitsText->setText(name);
    _moveGraphicsYUnitsText->setText(name);
    // The last distances stay, selected, so the user types over them or moves again.
    _moveGraphicsDeltaYField->selectAll();
    // Horizontal is selected last and gets the focus, so typing starts there.
    _moveGraphicsDeltaXField->selectAll();
    _moveGraphicsDeltaXField->setFocus();
    beginSheet(_moveGraphicsSheet, designWindow());
}

double LBEditController::moveGraphicsDistance(const QLineEdit* field)
{
    QString text = field->text().trimmed();
    // A comma is read as a decimal point; for example, "-1,5" becomes -1.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // An empty field, or a lone sign, is no distance.
    return QLocale::c().toDouble(text);
}

void LBEditController::moveGraphicsButtonAction(qint64 tag)
{
    // Both distances are read before the sheet closes, whichever button was pressed.
    const double dx = moveGraphicsDistance(_moveGraphicsDeltaXField);
    const double dy = moveGraphicsDistance(_moveGraphicsDeltaYField);
    _moveGraphicsSheet->close();
    // Cancel, or having no selected canvas, ends here with nothing moved.
    if (tag != 1 || !_selectedGraphicView)
        return;
    // The distances are converted from the unit in the preferences to points. For example, -1.5
    // inches moves the selection by -108 points.
    const double factor = pointsPerUnit(unitsType());
    _selectedGraphicView->moveSelectedGraphicsByPoint(QPointF(dx * factor, dy * factor));
}

void LBEditController::buildBackgroundImageSheet()
{
    _backgroundImageSheet = makeSheet(QStringLiteral("BackgroundImage"));
    auto* layout = new QVBoxLayout(_backgroundImageSheet);
    auto* form = new QFormLayout;
    _backgroundImageScalingPopup = new QComboBox;
    // The menu's items, in order, are the scaling values 0 to 3 stored in the document.
    _backgroundImageScalingPopup->addItems(backgroundImageScalingTitles());
    form->addRow(misc("Scaling:"), _backgroundImageScalingPopup);
    _backgroundImageTransparencySlider = new QSlider(Qt::Horizontal);
    // The slider runs from 0 to 100; it is divided by 100 when the transparency is committed.
    _backgroundImageTransparencySlider->setRange(0, 100);
    // Raised, it fades the picture: it shows the picture's transparency.
    form->addRow(misc("Transparency:"), _backgroundImageTransparencySlider);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    connect(addButton(buttons, misc("Remove Image"), false), &QPushButton::clicked, this,
            [this] { backgroundImageSettingsButton(2); });
    buttons->addStretch();
    connect(addButton(buttons, misc("Done"), true), &QPushButton::clicked, this,
            [this] { backgroundImageSettingsButton(1); });
    layout->addLayout(buttons);
    connect(_backgroundImageScalingPopup, &QComboBox::activated, this,
            [this](int index) { backgroundImageScalingChanged(index); });
    // A change is committed only when the slider is released, not at every step of a drag.
    connect(_backgroundImageTransparencySlider, &QSlider::sliderReleased, this, [this] {
        backgroundImageTransparencyChanged(_backgroundImageTransparencySlider->value() / 100.0);
    });
}

void LBEditController::backgroundImageSheetAction()
{
    if (const LBDocument* document = this->document()) {
        // The sheet shows the settings of the document's current page. With no document, the
        // controls keep their last values.
        const qint64 page = document->pageIndex();
        _backgroundImageScalingPopup->setCurrentIndex(int(document->backgroundImageScaling(page)));
        _backgroundImageTransparencySlider->setValue(
            int(std::lround((1.0 - document->backgroundImageTransparency(page)) * 100.0)));
    }
    beginSheet(_backgroundImageSheet, designWindow());
}

void LBEditController::backgroundImageSettingsButton(qint64 tag)
{
    // Done only closes the sheet; any change was already applied when it was made.
    if (tag == 1) {
        _backgroundImageSheet->close();
        return;
    }
    LBDocument* document = this->document();
    if (tag != 2 || !document)
        return;
    // Removing the image writes an empty path for the current page and marks the document changed.
    // The sheet stays open.
    document->setBackgroundImagePath(QString(), true, document->pageIndex());
    document->updateChangeCount(platform::Document::ChangeDone);
}

void LBEditController::backgroundImageScalingChanged(qint64 scaling)
{
    LBDocument* document = this->document();
    if (!document)
        return;
    // The undo name is set before the change, so the undo step it records carries that name.
    if (platform::UndoManager* undo = document->undoManager())
        undo->setActionName(platform::LocalizedString(QStringLiteral("Background Image Scaling"),
                                                      QStringLiteral("UndoStrings")));
    // Only the current page is changed.
    document->setBackgroundImageScaling(scaling, document->pageIndex());
    document->updateChangeCount(platform::Document::ChangeDone);
}

QStringList LBEditController::backgroundImageScalingTitles()
{
    // The order matches the scaling index stored in the document and read back in
    // backgroundImageSheetAction.
    return {misc("Natural Size"), misc("Tile"), misc("Stretch to Fit"), misc("Fill")};
}

void LBEditController::backgroundImageTransparencyChanged(double transparency)
{
    LBDocument* document = this->document();
    if (!document)
        return;
    if (platform::UndoManager* undo = document->undoManager())
        undo->setActionName(platform::LocalizedString(
            QStringLiteral("Background Image Transparency"), QStringLiteral("UndoStrings")));
    // The value passed in is inverted back before it is stored. For example, a slider at 75 gives
    // 0.75 here and stores 0.25, the same value that made the slider read 75.
    document->setBackgroundImageTransparency(1.0 - transparency, document->pageIndex());
    document->updateChangeCount(platform::Document::ChangeDone);
}
