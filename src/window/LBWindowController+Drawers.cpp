// The window's geometry: the button bar, the three split views and the widths and
// heights they remember, the design drawer pane and the layers view below the drawer's
// browsers.

#include "window/LBWindowController.h"

#include "canvas/LBGraphicView.h"
#include "controls/LBSliderView.h"
#include "controls/LBSplitView.h"
#include "layouts/LBPageView.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"
#include "platform/ui/KXControlBar.h"
#include "platform/ui/KXPopUpImageButton.h"
#include "window/DesignModeController.h"
#include "window/LBEditController.h"
#include "window/LayersPane.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString localized(const QString& text)
{
    return platform::LocalizedString(text, {});
}

// The widget's frame in the coordinates of `in`.
QRect frameIn(const QWidget* widget, const QWidget* in)
{
    // QWidget::mapTo needs `in` to be an ancestor of `widget`; the rect keeps the widget's own
    // size and only moves its origin.
    return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
}

// Both the layers animation and the delay before the layers view is added use this duration, so
// the view appears once the split has reached its height.
constexpr int LayersAnimationMilliseconds = 250;

} // namespace

// ---- Drawer pane ----------------------------------------------------------------------

void LBWindowController::layOutDesignSplitView()
{
    // With the drawer closed, the split view is made wider than its container by the drawer's
    // width plus one handle, and the design pane gets exactly the container's width. For example,
    // a container 800 wide, a drawer of 250 and a handle of 1 give a split 1051 wide with sizes
    // {800, 250}, so the drawer lies past the right edge. With the drawer open, only the geometry
    // is set and the sizes are left to the caller.
    if (!_designContainer)
        return;
    const QSize container = _designContainer->size();
    int width = container.width();
    if (!_designDrawerIsOpen)
        width += int(_drawerWidth) + _designSplitView->handleWidth();
    _designSplitView->setGeometry(0, 0, width, container.height());
    if (!_designDrawerIsOpen)
        _designSplitView->setSizes({container.width(), int(_drawerWidth)});
}

void LBWindowController::openDesignDrawer(bool open)
{
    if (open == _designDrawerIsOpen)
        return;
    _designDrawerIsOpen = open;
    // The width is read before the layout below changes the split, so a later opening restores the
    // width the user last gave the drawer.
    if (!open)
        _drawerWidth = _drawerSuperview->width();
    layOutDesignSplitView();
    if (open) {
        // The layout has just shrunk the split to its container, so the design pane takes what the
        // drawer leaves. For example, a split 800 wide with a handle of 1 and a drawer of 250
        // gives {549, 250}.
        const int split = _designSplitView->width() - _designSplitView->handleWidth();
        _designSplitView->setSizes({split - int(_drawerWidth), int(_drawerWidth)});
    }
    // The layers button is placed against the drawer split view's frame, which has just moved.
    repositionLayersButton();
}

void LBWindowController::updateDrawerWidth()
{
    if (!_designSplitView)
        return;
    // This reads the stored width from the settings, not `_drawerWidth`, and it does not change
    // `_drawerWidth`.
    const int w = int(defaults().floatForKey(QStringLiteral("Graphics Drawer Width")));
    const int split = _designSplitView->width() - _designSplitView->handleWidth();
    _designSplitView->setSizes({split - w, w});
    _designSplitView->update();
}

void LBWindowController::drawerButtonAction(QObject* sender)
{
    Q_UNUSED(sender);
    if (_editController)
        _editController->openDrawer(!_editController->drawerIsOpen(), true, true);
}

void LBWindowController::updateDrawerButton()
{
    if (!_drawerButton)
        return;
    // The title follows the edit controller's drawer state, not `_designDrawerIsOpen`; with no
    // edit controller it reads "Show Browsers".
    const bool open = _editController && _editController->drawerIsOpen();
    _drawerButton->setText(
        localized(open ? QStringLiteral("Hide Browsers") : QStringLiteral("Show Browsers")));
}

void LBWindowController::openiCorbeilsDrawer()
{
    if (!_editController)
        return;
    // The drawer is opened first and only then switched to its kits mode.
    _editController->openDrawer(true, true, true);
    _editController->setDrawerMode(DesignDrawer::KitsMode);
}

// ---- Layers view ----------------------------------------------------------------------

qint64 LBWindowController::layersViewOpeningHeight(qint64 storedHeight, double drawerSplitHeight)
{
    // A stored height of 1 or less counts as none and gives 150. The browsers above keep at least
    // 250, and the result is never below 1. For example, stored 0 in a split of 600 gives 150;
    // stored 500 in 600 gives 350; stored 0 in 200 gives -50, which becomes 1.
    double h = storedHeight > 1 ? double(storedHeight) : 150.0;
    if (drawerSplitHeight - h < 250)
        h = drawerSplitHeight - 250;
    return h < 1 ? 1 : qint64(h);
}

bool LBWindowController::layersViewIsAnimating() const
{
    // drawerSplitViewResized leaves the sizes alone while this is true, so a resize cannot fight
    // the running animation.
    return _layersAnimation && _layersAnimation->state() == QAbstractAnimation::Running;
}

void LBWindowController::setLayersHeight(double height, bool animated)
{
    // The bottom pane gets the height clamped to 0..total, and the browsers get the rest. For
    // example, a split 601 high with a handle of 1 gives a total of 600, and a height of 150 gives
    // sizes {450, 150}.
    const int total = _drawerSplitView->height() - _drawerSplitView->handleWidth();
    auto apply = [this, total](double h) {
        const int layers = int(std::clamp(h, 0.0, double(total)));
        _drawerSplitView->setSizes({total - layers, layers});
    };
    if (!animated) {
        apply(height);
        return;
    }
    if (!_layersAnimation) {
        // The animation is made once and parented to the controller, so Qt deletes it with the
        // controller.
        _layersAnimation = new QVariantAnimation(this);
        _layersAnimation->setDuration(LayersAnimationMilliseconds);
    }
    _layersAnimation->stop();
    // Stopping it and dropping its old connections keeps an earlier run's valueChanged handler
    // from still applying its sizes alongside the new one.
    _layersAnimation->disconnect(this);
    // The animation starts from the bottom pane's present height, so a run cut short carries on
    // from where it stopped.
    _layersAnimation->setStartValue(double(_drawerBottomView->height()));
    _layersAnimation->setEndValue(height);
    connect(_layersAnimation, &QVariantAnimation::valueChanged, this,
            [apply](const QVariant& value) { apply(value.toDouble()); });
    _layersAnimation->start();
}

void LBWindowController::layersButtonAction(QObject* sender)
{
    // A null sender means a call from code rather than from the button. Such a call does not
    // animate and does not touch the LayersViewIsClosed setting.
    if (!_drawerSplitView || (!_layersController && !LayersPane::hasFactory()))
        return;
    const bool opening = !_layersViewShown;
    const double splitHeight = _drawerSplitView->height();
    // Closing runs towards a height of 1, not 0. Clearing the save flag stops the heights passed
    // while closing from being stored as LayersViewHeight.
    double h = 1;
    if (opening)
        h = double(layersViewOpeningHeight(
            defaults().integerForKey(QStringLiteral("LayersViewHeight")), splitHeight));
    else
        _saveLayersViewHeight = false;
    setLayersHeight(h, sender != nullptr);
    if (opening) {
        if (!sender) {
            addLayersView();
        } else {
            // The check matters when the button is pressed twice during the wait: both presses
            // count as opening, so the first timer adds the view and the second finds it shown and
            // does nothing.
            QTimer::singleShot(LayersAnimationMilliseconds, this, [this] {
                if (!_layersViewShown)
                    addLayersView();
            });
            defaults().setBool(false, QStringLiteral("LayersViewIsClosed"));
        }
    } else {
        // Hidden, not let go: the document's history holds the steps made through it, which
        // undo through it (a layer added is taken away again).
        if (QWidget* view = _layersController->view())
            view->hide();
        _layersViewShown = false;
        _layersButton->setText(localized(QStringLiteral("Show Layers")));
        // Only a press of the button records the closed state, so a closing made from code does
        // not change what later windows do.
        if (sender)
            defaults().setBool(true, QStringLiteral("LayersViewIsClosed"));
    }
}

void LBWindowController::addLayersView()
{
    // The controller and its view are made once, then hidden and shown again on each later
    // opening.
    if (!_layersController) {
        _layersController = LayersPane::make();
        // If the factory yields nothing, the view is not marked shown and the button keeps its
        // "Show Layers" title.
        if (!_layersController)
            return;
        if (QWidget* view = _layersController->view()) {
            if (!_drawerBottomView->layout()) {
                // A layout with no margins or spacing is added only if the bottom pane has none,
                // so the layers view fills the pane.
                auto* layout = new QVBoxLayout(_drawerBottomView);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSpacing(0);
            }
            _drawerBottomView->layout()->addWidget(view);
        }
        _layersController->setSplitter(_drawerSplitView);
        _layersController->setDocument(document());
        _layersController->setEditController(_editController.get());
        _layersController->setViewMinWidth0(150, 300);
    }
    if (QWidget* view = _layersController->view()) {
        // The view is sized to the bottom pane's present size before it shows.
        view->setGeometry(0, 0, _drawerBottomView->width(), _drawerBottomView->height());
        view->show();
    }
    _layersViewShown = true;
    _layersButton->setText(localized(QStringLiteral("Hide Layers")));
    // From here on, every change to the bottom pane's height is stored by
    // drawerSplitViewDidResizeSubviews.
    _saveLayersViewHeight = true;
}

void LBWindowController::repositionLayersButton()
{
    if (!_layersButton)
        return;
    // The button shows only in design mode, with the drawer open and a factory for the layers
    // pane.
    const bool shows = _mode == DesignMode && _editController && _editController->drawerIsOpen()
                       && LayersPane::hasFactory();
    if (!shows) {
        _layersButton->hide();
        return;
    }
    // The button sits 10 right of the slider, but never left of 3 past the drawer split's left
    // edge in content-view coordinates. For example, a slider ending at 300 gives 310, which
    // becomes 553 if the drawer starts at 550.
    int x = _sliderView->x() + _sliderView->width() + 10;
    if (_drawerSplitView)
        x = std::max(x, frameIn(_drawerSplitView, _contentView).x() + 3);
    _layersButton->move(x, _layersButton->y());
    _layersButton->show();
}

// ---- Button bar -----------------------------------------------------------------------

void LBWindowController::updateButtonBarPosition()
{
    if (!_controlBar)
        return;
    // The steps run in order: the slider's least x depends on the zoom pop-up, the layers button
    // is placed from the slider, and the drawer button is placed from both.
    const bool design = _mode == DesignMode;
    // 1.-2. The zoom pop-up starts at the dpi pop-up's right edge (design) or at the
    // sheets' left edge (preview).
    int edge = 0;
    if (design)
        edge = _dpiPopupButton ? _dpiPopupButton->x() + _dpiPopupButton->width() : 0;
    else
        edge = frameIn(_previewView, _contentView).x() - 1;
    platform::KXPopUpImageButton* zoom = zoomPopupButton();
    const auto picture = platform::Image::imageNamed(design ? QStringLiteral("ZoomPopup")
                                                            : QStringLiteral("ZoomPopup2"));
    // Both states of the pop-up get the same picture.
    zoom->setPopupImage(picture);
    zoom->setAlternatePopupImage(picture);
    zoom->move(edge, zoom->y());
    // 3. The slider centred under the mode's view, right of the pop-up.
    const QRect host = frameIn(design ? _designView : _previewView, _contentView);
    // For example, a host at x 100 and 600 wide with a slider 200 wide centres at 300; a zoom
    // pop-up ending at 320 pushes the slider to 325.
    const double centred = host.x() + (host.width() - _sliderView->width()) / 2.0;
    const int sliderX = int(std::max(centred, double(zoom->x() + zoom->width() + 5)));
    _sliderView->move(sliderX, _sliderView->y());
    _controlBar->update();
    // 4.
    if (_dpiPopupButton)
        _dpiPopupButton->setHidden(!design);
    repositionLayersButton();
    // 5. The drawer button at the right end, never over what lies left of it.
    if (design) {
        // isVisibleTo reflects the hide or show repositionLayersButton has just done, even before
        // the window is on screen. For example, in a content view 900 wide, a button 120 wide goes
        // to 780 unless the limit is larger.
        const int limit = _layersButton->isVisibleTo(_controlBar)
                              ? _layersButton->x() + _layersButton->width()
                              : _sliderView->x() + _sliderView->width() + 10;
        _drawerButton->move(std::max(limit, _contentView->width() - _drawerButton->width()),
                            _drawerButton->y());
    }
    // 6.
    updateDescriptionTextFields();
}

void LBWindowController::updateDescriptionText()
{
    if (_mode != DesignMode)
        return;
    const QString description =
        _editController ? _editController->documentDescriptionStr() : QString();
    // The stored description is never null; a missing edit controller or description leaves it
    // empty.
    _cardStockDescriptionStr = description.isNull() ? QStringLiteral("") : description;
    updateDescriptionTextFields();
}

void LBWindowController::updateDescriptionTextFields()
{
    if (!_controlBar)
        return;
    const bool design = _mode == DesignMode;
    if (design && _editController) {
        if (LBPageView* pageView = _editController->pageView())
            pageView->setBottomMessageStr(_cardStockDescriptionStr);
    }
    // The page count text starts 20 right of the slider and stops 16 short of the bar's right
    // edge.
    const int x = _sliderView->x() + _sliderView->width() + 20;
    _pageCountText->setGeometry(x, _pageCountText->y(), _controlBar->width() - x - 16,
                                _pageCountText->height());
    // The page count shows only in preview mode and the drawer button only in design mode,
    // whatever updateButtonBarPosition did.
    _pageCountText->setHidden(design);
    _drawerButton->setHidden(!design);
}

// ---- Texts over the contact columns ------------------------------------------------------

QString LBWindowController::truncatedString(const QString& text, double fieldWidth,
                                            const std::function<double(const QString&)>& width)
{
    QString result = text;
    // Each pass drops the last two characters, including any ellipsis a previous pass added, and
    // appends one ellipsis, so the text shortens by one character per pass with 5 points to spare.
    // For example, "Contacts" becomes "Contac…", then "Conta…". The loop stops below two
    // characters, so a one-character result may still be too wide, and empty text comes back
    // unchanged.
    while (width(result) > fieldWidth - 5 && result.size() >= 2)
        result = result.left(result.size() - 2) + QChar(0x2026);
    return result;
}

void LBWindowController::truncateStringInField(QLabel* field)
{
    // The text is measured in the label's own font against the label's present width.
    const QFontMetricsF metrics(field->font());
    field->setText(truncatedString(field->text(), field->width(), [&](const QString& text) {
        return metrics.horizontalAdvance(text);
    }));
}

void LBWindowController::updateAddressBookButtonTitleWidth()
{
    if (!_addressBookButtonText)
        return;
    _addressBookButtonText->resize(_groupColumn->width() - _addressBookButtonText->x(),
                                   _addressBookButtonText->height());
    // The full title is set again before truncating, so widening the column brings back characters
    // an earlier truncation cut.
    _addressBookButtonText->setText(localized(QStringLiteral("Contacts")));
    truncateStringInField(_addressBookButtonText);
}

void LBWindowController::updateSelectedPeopleCountPosition()
{
    if (_selectedPeopleCount)
        _selectedPeopleCount->setGeometry(0, _selectedPeopleCount->y(), _peopleColumn->width(),
                                          _selectedPeopleCount->height());
    // The search field ends over the people column, whatever width the user gives it. (A
    // hidden toolbar's field is sized too: it shows at the right width when the toolbar
    // shows again.)
    if (_searchField && _searchFieldToolbarItem) {
        _searchField->setFixedSize(searchFieldWidth(), 32);
    }
}

int LBWindowController::searchFieldWidth() const
{
    // The field is never narrower than 60.
    if (!_peopleColumn || !_previewSplitView)
        return 60;
    const QRect people = frameIn(_peopleColumn, _previewSplitView);
    // This is the people column's right edge in split coordinates, less 10. For example, a group
    // column of 180, a handle of 1 and a people column of 250 give 181 + 250 - 10 = 421.
    return std::max(people.x() + people.width() - 10, 60);
}

// ---- Graphics at page and display positions ------------------------------------------------

void LBWindowController::moveGraphicsToActualPosition()
{
    if (_mode != DesignMode || !_editController)
        return;
    for (LBGraphicView* canvas : _editController->graphicViews()) {
        const QRectF visible = canvas->visiblePageRect();
        // Only a horizontal offset triggers the reset, but the rect then goes to (0, 0) on both
        // axes. For example, a visible rect at (12, 40) becomes (0, 0) with its size kept.
        if (visible.x() != 0)
            canvas->setVisiblePageRect(QRectF(QPointF(0, 0), visible.size()));
    }
}

void LBWindowController::moveGraphicsToDisplayPosition()
{
    if (_mode == DesignMode && _editController)
        _editController->scrollerFrameChanged();
}

// ---- Split views ------------------------------------------------------------------------

QPair<double, double> LBWindowController::columnWidthsForSplitWidth(double storedWidth1,
                                                                    double storedWidth2,
                                                                    double splitWidth)
{
    // Each width is at least 10. If together they leave less than 200 for the sheets, the wider
    // one becomes 200; on a tie, the second does. For example, 300 and 250 in a split of 700 give
    // 550 > 500, so the result is {200, 250}.
    double w1 = std::max(storedWidth1, 10.0);
    double w2 = std::max(storedWidth2, 10.0);
    if (w1 + w2 > splitWidth - 200) {
        if (w1 > w2)
            w1 = 200;
        else
            w2 = 200;
    }
    return {w1, w2};
}

QSize LBWindowController::minimumWindowSize(bool columnsShow, double columnsRight,
                                            double windowWidth)
{
    if (!columnsShow)
        return QSize(int(PreviewMinWidth), 480);
    // The height is always at least 480. The least width is capped at the window's present width,
    // so the minimum never exceeds the window as it is.
    return QSize(int(std::min(windowWidth, columnsRight + PreviewMinWidth)), 480);
}

void LBWindowController::previewSplitViewResized(const QSize& oldSize)
{
    if (!_previewSplitView)
        return;
    // Three panes share the width, less the two handles between them.
    const int width = _previewSplitView->width() - 2 * _previewSplitView->handleWidth();
    if (_previewSplitView->size() != oldSize) {
        // The people column's width is stored 3 less than it is; read back as stored, it
        // narrowed by 3 at every resize that wrote it.
        const auto [w1, w2] =
            columnWidthsForSplitWidth(defaults().floatForKey(QStringLiteral("Column 1 Width")),
                                      defaults().floatForKey(QStringLiteral("Column 2 Width")) + 3,
                                      _previewSplitView->width());
        QList<int> sizes = _previewSplitView->sizes();
        int group = sizes.value(0), people = sizes.value(1);
        // On the first resize the stored widths are used; after that the columns keep their
        // present widths. For example, 998 for the panes with columns of 200 and 250 leaves 548
        // for the sheets.
        if (!_columnWidthsInitialized) {
            group = int(w1);
            people = int(w2);
        }
        // The change of width goes to the sheets.
        _previewSplitView->setSizes({group, people, std::max(0, width - group - people)});
    }
    // The flag is set even when the size did not change, so a later resize keeps the columns as
    // they are.
    _columnWidthsInitialized = true;
    previewSplitViewDidResizeSubviews();
}

void LBWindowController::previewSplitViewDidResizeSubviews()
{
    if (!_previewSplitView)
        return;
    QList<int> sizes = _previewSplitView->sizes();
    if (sizes.size() < 3)
        return;
    // A column's width is stored only once it differs from the last one known: the widths a
    // window's columns first take come from the settings (or the columns' least widths), and
    // storing them would write settings the user never changed, the people column's 3 less
    // each time, so that every window opened would narrow it by 3.
    if (_groupViewWidth != 0 && sizes[0] != _groupViewWidth)
        defaults().setFloat(sizes[0], QStringLiteral("Column 1 Width"));
    // For example, dragging the group column from 200 to 230 gives d = 30: the people column gets
    // its 30 back and the sheets lose them.
    const double d = sizes[0] - _groupViewWidth;
    if (_groupViewWidth == 0) {
        _groupViewWidth = sizes[0];
    } else if (d != 0) {
        // Widening the group column keeps the people column as wide as it was.
        _groupViewWidth = sizes[0];
        sizes[1] = std::max(0, int(sizes[1] + d));
        sizes[2] = std::max(0, int(sizes[2] - d));
        _previewSplitView->setSizes(sizes);
    }
    // The sizes are read again because the splitter may adjust the sizes it was given.
    sizes = _previewSplitView->sizes();
    if (_personViewWidth != 0 && sizes[1] != _personViewWidth)
        defaults().setFloat(sizes[1] - 3, QStringLiteral("Column 2 Width"));
    _personViewWidth = sizes[1];
    // These follow the new widths: the contacts title, the count and search field, and the
    // window's least size.
    updateAddressBookButtonTitleWidth();
    updateSelectedPeopleCountPosition();
    updateMinimumWindowSize();
}

void LBWindowController::updateMinimumWindowSize()
{
    QWidget* w = window();
    if (!w || !_previewSplitView)
        return;
    // With columns shown, this is the people column's right edge in split coordinates; otherwise
    // it is 0.
    const double columnsRight =
        _showColumns ? frameIn(_peopleColumn, _previewSplitView).x() + _peopleColumn->width() : 0;
    w->setMinimumSize(minimumWindowSize(_showColumns, columnsRight, w->width()));
}

void LBWindowController::designSplitViewResized()
{
    if (_drawerSplitView) {
        const QSize pane = _drawerSuperview->size();
        // The drawer split fills the pane's width and is one point taller than the pane.
        _drawerSplitView->setGeometry(0, 0, pane.width(), pane.height() + 1);
    }
    repositionLayersButton();
}

void LBWindowController::drawerSplitViewResized(const QSize& oldSize)
{
    // An invalid old size, as a first resize gives, has nothing to compare with.
    if (!_drawerSplitView || !oldSize.isValid())
        return;
    const int dh = _drawerSplitView->height() - oldSize.height();
    const QList<int> sizes = _drawerSplitView->sizes();
    if (sizes.size() < 2 || layersViewIsAnimating())
        return;
    const int total = _drawerSplitView->height() - _drawerSplitView->handleWidth();
    // The browsers keep at least 300 points; the layers view takes the rest.
    const int oldTop = oldSize.height() - _drawerSplitView->handleWidth() - sizes[1];
    const int top = std::max(oldTop + dh, 300);
    _drawerSplitView->setSizes({top, std::max(0, total - top)});
}

void LBWindowController::drawerSplitViewDidResizeSubviews()
{
    // The height is stored only from addLayersView until a closing begins, so the shrinking
    // heights of a closing are never written.
    if (_saveLayersViewHeight && _drawerBottomView)
        defaults().setInteger(_drawerBottomView->height(), QStringLiteral("LayersViewHeight"));
}
