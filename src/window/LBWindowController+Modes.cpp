// The mode switch, its two commands, the current mode's display of the document and the
// mode's state.

#include "window/LBWindowController.h"

#include "controls/LBCompImageButton.h"
#include "controls/LBSplitView.h"
#include "document/LBDocument.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "layouts/LBPageView.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toolbar.h"
#include "window/DesignModeController.h"
#include "window/LBEditController.h"
#include "window/PreviewModeController.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

namespace {
bool defaultsBool(const QString& key)
{
    return platform::UserDefaults::standardUserDefaults().boolForKey(key);
}
} // namespace

bool LBWindowController::canSwitchToViewMode() const
{
    return PreviewModeController::hasFactory();
}

void LBWindowController::switchToDesignMode(QObject* sender)
{
    Q_UNUSED(sender);
    // Undo registration is enabled only when it is currently off, so repeated clicks on the design
    // half leave it as it is.
    if (LBDocument* doc = document()) {
        platform::UndoManager* undo = doc->undoManager();
        if (!undo->isUndoRegistrationEnabled())
            undo->enableUndoRegistration();
    }
    // Clicking the half that is already chosen does nothing more. Otherwise setMode runs with
    // closingWindow false, so the toolbar and the page are swapped too.
    if (_mode != DesignMode)
        setMode(DesignMode, false);
}

void LBWindowController::switchToViewMode(QObject* sender)
{
    Q_UNUSED(sender);
    // Without a preview controller factory the preview half does nothing: undo registration stays
    // on and the mode is unchanged.
    if (!canSwitchToViewMode())
        return;
    if (LBDocument* doc = document()) {
        platform::UndoManager* undo = doc->undoManager();
        // While previewing, undo registration is off, so nothing changed in preview mode is
        // recorded for undo. switchToDesignMode turns it back on.
        if (undo->isUndoRegistrationEnabled())
            undo->disableUndoRegistration();
    }
    if (_mode != PreviewMode)
        setMode(PreviewMode, false);
}

// The string has six image names joined by '|'. The first three carry %1, which becomes 1 when the
// half is selected and 0 when not; the last three are fixed. For example, the preview half,
// selected, gives TBDividerLeft1|TBMiddle1|TBCapRight1|TBDividerLeftH|TBMiddleH|TBCapRightH. Any
// value of half other than DesignMode gets the preview pattern.
QString LBWindowController::switchImageString(qint64 half, bool selected)
{
    const QString state = selected ? QStringLiteral("1") : QStringLiteral("0");
    const QString pattern =
        half == DesignMode
            ? QStringLiteral("TBCapLeft%1|TBMiddle%1|TBMiddle%1|TBCapLeftH|TBMiddleH|TBMiddleH")
            : QStringLiteral(
                "TBDividerLeft%1|TBMiddle%1|TBCapRight%1|TBDividerLeftH|TBMiddleH|TBCapRightH");
    return pattern.arg(state);
}

void LBWindowController::setSwitchImages(qint64 leaving, qint64 entering)
{
    // The half being left is drawn unselected before the entered half is drawn selected. When both
    // are the same mode, that half ends selected.
    if (leaving == DesignMode)
        _designButton->setComponentImageString(switchImageString(DesignMode, false));
    if (leaving == PreviewMode)
        _previewButton->setComponentImageString(switchImageString(PreviewMode, false));
    if (entering == DesignMode)
        _designButton->setComponentImageString(switchImageString(DesignMode, true));
    if (entering == PreviewMode)
        _previewButton->setComponentImageString(switchImageString(PreviewMode, true));
    // This repaints every toolbar copy of the switch as well as the window's own two buttons.
    updateSwitchCopies(entering);
}

QWidget* LBWindowController::previewContent() const
{
    // _showColumns picks the widget: the split view holding the contact columns, or the bare
    // preview view. Both enter methods show or hide whatever this returns.
    return _showColumns ? static_cast<QWidget*>(_previewSplitView) : _previewView;
}

void LBWindowController::setMode(qint64 mode, bool closingWindow)
{
    // With no window the method returns at once, and _mode keeps its value.
    if (!window())
        return;
    // The old mode is read before anything else, because _mode changes only inside
    // enterPreviewMode or enterDesignMode.
    const qint64 leaving = _mode;
    // 1. The switch shows the mode.
    setSwitchImages(leaving, mode);
    // 2. The mode's toolbar, unless the user hid it.
    if (!closingWindow)
        updateToolbarForMode(mode);
    // 3. What the contact columns show follows the design's fields.
    if (leaving == DesignMode && mode == PreviewMode) {
        // The design's graphics are scanned for contact fields before showOrHideColumnsAsNecessary
        // decides which columns preview mode shows.
        scanGraphicsForContactFields();
    } else if (leaving == PreviewMode && mode == DesignMode) {
        // Live address icons are turned off unless the DisableLiveAddresses default is set. With
        // no preview controller yet, this step is skipped.
        if (!defaultsBool(QStringLiteral("DisableLiveAddresses")) && _createController)
            _createController->showLiveAddressIcons(false);
    }
    showOrHideColumnsAsNecessary(mode);
    // 4. The old mode keeps its state and hides its page.
    if (leaving != NoMode) {
        // State is saved only on a real change of mode. The zoom slider's value goes to the
        // controller being left, and the zoom is reset to actual size before the new mode's
        // zoomToFitOrRestore runs.
        if (leaving != mode && !closingWindow) {
            const double slider = zoomSliderValue();
            if (leaving == DesignMode && _editController)
                _editController->saveState(slider);
            else if (leaving == PreviewMode && _createController)
                _createController->saveState(slider);
            zoomToActualSize(nullptr);
        }
        // The inspector palette is reset and hidden whenever design mode is left, even when the
        // window is closing.
        if (leaving == DesignMode) {
            if (InspectorPalette* inspector = LBProcessState::inspectorPalette())
                inspector->resetAndHide();
            if (_editController)
                _editController->hidePage(closingWindow);
        } else if (leaving == PreviewMode && _createController) {
            _createController->hidePage();
        }
    }
    // 5. A closing window only lets design mode go.
    if (closingWindow) {
        if (_editController)
            _editController->setWindowController(nullptr);
        return;
    }
    // A mode other than these two enters nothing and leaves _mode as it was.
    if (mode == PreviewMode)
        enterPreviewMode();
    else if (mode == DesignMode)
        enterDesignMode();
    // 8.
    updateButtonBarPosition();
    // If preview mode has no controller, enterPreviewMode returns before setting _mode, so this
    // button then follows the mode that was left.
    _drawerButton->setHidden(_mode != DesignMode);
    if (_toolbar)
        _toolbar->validateVisibleItems();
    validateMenus();
}

void LBWindowController::enterPreviewMode()
{
    // The preview content is moved into the content view and given the mode's frame before the
    // controller shows its page into _previewView.
    QWidget* content = previewContent();
    _designContainer->hide();
    content->setParent(_contentView);
    content->setGeometry(modeContentFrame());
    content->show();
    moveGraphicsToActualPosition();
    // The preview controller is made on first entry. If make() gives none, the content stays shown
    // with no page, and _mode, the document set-up and the zoom are not touched.
    if (!_createController) {
        _createController = PreviewModeController::make();
        if (!_createController)
            return; // no preview: nothing to show
    }
    _createController->setWindowController(this);
    // The sheets fill the preview view above a 34-point strip, reaching one point past its
    // left edge. Measured in the view itself: a split view that has not shown yet has not
    // given its panes their heights.
    _createController->showPageInView(
        _previewView, QRectF(-1, 0, _previewView->width() + 1, _previewView->height() - 34));
    // _mode is set before setupForDocument and zoomToFitOrRestore, because both pick their
    // controller by _mode.
    _mode = PreviewMode;
    setupForDocument();
    _addQuarnLabelControls = false;
    zoomToFitOrRestore();
    // The first pane grows by one and the third shrinks by one, then both change back, with the
    // resize handler run after each change. For example, sizes {200, 400, 150} become {201, 400,
    // 149} and then {200, 400, 150} again, as far as the splitter accepts them.
    if (_windowIsLoaded && _showColumns) {
        // The columns lay themselves out again.
        QList<int> sizes = _previewSplitView->sizes();
        sizes[0] += 1;
        sizes[2] -= 1;
        _previewSplitView->setSizes(sizes);
        previewSplitViewDidResizeSubviews();
        sizes = _previewSplitView->sizes();
        sizes[0] -= 1;
        sizes[2] += 1;
        _previewSplitView->setSizes(sizes);
        previewSplitViewDidResizeSubviews();
    }
}

void LBWindowController::enterDesignMode()
{
    // The design container is laid out at the mode's frame before showPageInView reads
    // _designView's width and height.
    previewContent()->hide();
    _designContainer->setGeometry(modeContentFrame());
    _designContainer->show();
    layOutDesignSplitView();
    if (!_editController) {
        // The palettes follow the canvas's selection from its first change: made now if
        // the program made none yet.
        LBProcessState::inspectorPalette();
        _editController = DesignModeController::make();
    }
    // With no design controller no page is shown, yet _mode still becomes DesignMode below.
    if (_editController) {
        _editController->setWindowController(this);
        _editController->showPageInView(_designView,
                                        QRectF(0, 0, _designView->width(), _designView->height()));
    }
    _mode = DesignMode;
    // When the layers view is to open later from runLater, the drawer is opened with false as its
    // third argument.
    bool layersScheduled = false;
    // The drawer's split view is built only on the first entry to design mode, because
    // _firstTimeInEditView is cleared at the end of this method.
    if (_firstTimeInEditView) {
        buildDrawerSplit();
        if (!defaultsBool(QStringLiteral("LayersViewIsClosed"))
            && !defaultsBool(QStringLiteral("LBDrawerIsClosed"))) {
            layersScheduled = true;
            // Opened a moment after the drawer, and only if nothing opened it sooner: a
            // command given in between (Define Background Placeholder, say) may have opened
            // the view and put a sheet on it, and toggling would close both.
            runLater(QStringLiteral("layersViewOpening"), 100, [this] {
                if (!_layersViewShown)
                    layersButtonAction(nullptr);
            });
        }
    }
    // Unless the drawer default says closed, the drawer opens in its saved mode, and a saved
    // NoMode becomes ShapesMode. On the first entry with the drawer closed,
    // openDesignDrawer(false) is called instead.
    if (!defaultsBool(QStringLiteral("LBDrawerIsClosed"))) {
        if (_editController) {
            _editController->openDrawer(true, true, !layersScheduled);
            qint64 drawerMode = platform::UserDefaults::standardUserDefaults().integerForKey(
                QStringLiteral("Graphics Drawer Open"));
            _editController->setDrawerMode(
                drawerMode == DesignDrawer::NoMode ? DesignDrawer::ShapesMode : drawerMode);
        }
    } else if (_firstTimeInEditView) {
        openDesignDrawer(false);
    }
    repositionLayersButton();
    setupForDocument();
    zoomToFitOrRestore();
    updateDescriptionText();
    _firstTimeInEditView = false;
}

void LBWindowController::buildDrawerSplit()
{
    const QSize pane = _drawerSuperview->size();
    // The top pane takes all extra height and the bottom pane starts one pixel high, inside a
    // split view one pixel taller than its parent. For example, a 300-high parent gives sizes
    // {300, 1} in a 301-high split view. Every move of the divider calls
    // drawerSplitViewDidResizeSubviews.
    _drawerSplitView = new LBSplitView(false, _drawerSuperview);
    _drawerSplitView->setGeometry(0, 0, pane.width(), pane.height() + 1);
    _drawerTopView = new QWidget;
    _drawerBottomView = new QWidget;
    _drawerSplitView->addWidget(_drawerTopView);
    _drawerSplitView->addWidget(_drawerBottomView);
    _drawerSplitView->setStretchFactor(0, 1);
    _drawerSplitView->setStretchFactor(1, 0);
    _drawerSplitView->setSizes({pane.height(), 1});
    _drawerSplitView->show();
    _drawerSplitView->installEventFilter(this);
    _drawerSuperview->installEventFilter(this);
    connect(_drawerSplitView, &QSplitter::splitterMoved, this,
            [this] { drawerSplitViewDidResizeSubviews(); });
}

void LBWindowController::zoomToFitOrRestore()
{
    // A pending zoom to fit wins once and is then cleared. Otherwise the current mode's controller
    // restores the state it saved when that mode was last left.
    if (_zoomToFitOnModeChange) {
        zoomToFit();
        _zoomToFitOnModeChange = false;
    } else if (_mode == DesignMode && _editController) {
        _editController->restoreState();
    } else if (_mode == PreviewMode && _createController) {
        _createController->restoreState();
    }
}

void LBWindowController::setupForDocument()
{
    // Nothing happens until the window has loaded. The current mode's controller refreshes its
    // view (preview mode also updates the page count text), and the page is coloured by faceColor
    // for the document's page index, or white when there is no document.
    if (!isWindowLoaded())
        return;
    LBPageView* pageView = nullptr;
    if (_mode == PreviewMode && _createController) {
        _createController->updateViewWithNewRenderingView(true);
        _createController->updatePageCountText(_pageCountText);
        pageView = _createController->pageView();
    } else if (_mode == DesignMode && _editController) {
        _editController->updateView();
        pageView = _editController->pageView();
        if (pageView)
            pageView->setBottomMessageStr(QString());
    }
    repositionLayersButton();
    _drawerButton->setHidden(_mode != DesignMode);
    if (pageView) {
        const LBDocument* doc = document();
        pageView->setPageColor(doc ? faceColor(doc->pageIndex(), false) : QColor(Qt::white));
    }
}

void LBWindowController::saveState()
{
    // Any mode other than design counts as preview here, as it does in restoreState.
    if (_mode == DesignMode) {
        if (_editController)
            _editController->saveState(zoomSliderValue());
    } else if (_createController) {
        _createController->saveState(zoomSliderValue());
    }
}

void LBWindowController::restoreState()
{
    if (_mode == DesignMode) {
        if (_editController)
            _editController->restoreState();
    } else if (_createController) {
        _createController->restoreState();
    }
}
