/*
 * Runs a document window's design mode. It builds the design area (a scroll view holding a page
 * view, one canvas and rulers) and listens for notifications from canvases, graphics and text
 * editors. Each handler drops posts from other documents, then updates the inspector palettes,
 * which are shared across the program through LBProcessState. Selection and graphic changes are
 * batched by zero-interval single-shot timers, so the palettes reload once per turn of the event
 * loop. The design drawer is made on first open from an installed factory, and its width and
 * closed state are kept in user defaults. Document-dependent features wait for
 * setWindowController; showPageInView and hidePage attach and detach the design area, and
 * saveState and restoreState record and put back zoom, selection, focus and scroll position.
 */
#include "window/LBEditController.h"

#include "canvas/LBGraphicView.h"
#include "canvas/LBRulerView.h"
#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBGraphic.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "window/InstalledFactory.h"
#include "window/LBWindowController.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace {

// Notifications design mode answers that no lower layer declares (by their names, so that
// a poster's own declaration of a name does not clash with these).
const QString HideHUDNotification = QStringLiteral("LBHideHUD");
const QString ShowHUDNotification = QStringLiteral("LBShowHUD");
const QString UnitsTypeChangedNotification = QStringLiteral("LBUnitsTypeChanged");
const QString UpdateEditingViewNotification = QStringLiteral("LBUpdateEditingView");
const QString UpdateDpiPopupNotification = QStringLiteral("LBUpdateDpiPopup");

platform::UserDefaults& userDefaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// Walks every layer of the view's current page. Returns false when the view has no page, so
// restoreState drops graphics that were deleted after the state was saved.
bool pageHolds(const LBGraphicView* view, const LBGraphicPtr& graphic)
{
    if (const LBDocument::Page* page = view->graphics()) {
        for (const LBDocument::Layer& layer : *page) {
            if (layer.contains(graphic))
                return true;
        }
    }
    return false;
}

} // namespace

// Forwards to the factory slot InstalledFactory keeps for this type. Callers here check make's
// result before using it, because a drawer may not be produced.
void DesignDrawer::setFactory(Factory factory)
{
    InstalledFactory<DesignDrawer>::set(std::move(factory));
}

bool DesignDrawer::hasFactory()
{
    return InstalledFactory<DesignDrawer>::has();
}

std::unique_ptr<DesignDrawer> DesignDrawer::make()
{
    return InstalledFactory<DesignDrawer>::make();
}

// Uses the same slot mechanism as DesignDrawer; customizeCounterField makes the sheet lazily and
// checks the result.
void CounterSheet::setFactory(Factory factory)
{
    InstalledFactory<CounterSheet>::set(std::move(factory));
}

bool CounterSheet::hasFactory()
{
    return InstalledFactory<CounterSheet>::has();
}

std::unique_ptr<CounterSheet> CounterSheet::make()
{
    return InstalledFactory<CounterSheet>::make();
}

// ==== Life cycle ========================================================================

LBEditController::LBEditController(QObject* parent) : QObject(parent)
{
    // Zero interval plus single shot means several selection notifications in one event-loop turn
    // only restart the timer, giving one windowDidUpdate call.
    _updateTimer = new QTimer(this);
    _updateTimer->setSingleShot(true);
    _updateTimer->setInterval(0);
    // The turn of the event loop after a selection change stands for the window's update.
    connect(_updateTimer, &QTimer::timeout, this, [this] { windowDidUpdate(designWindow()); });
    // Batches LBGraphicDidChange notifications the same way. Palettes currently showing the crop
    // tools are left untouched.
    _paneReloadTimer = new QTimer(this);
    _paneReloadTimer->setSingleShot(true);
    _paneReloadTimer->setInterval(0);
    connect(_paneReloadTimer, &QTimer::timeout, this, [this] {
        for (InspectorPalette* palette : everyInspector()) {
            if (palette->selectedToolsTag() != InspectorPalette::CropToolsTag)
                palette->updateSelectedTools();
        }
    });
    // Order matters: observe connects to the scroll view's scroll bars, so buildDesignArea must
    // create the scroll view first.
    buildDesignArea();
    setRememberedSizesToStartValues();
    observe();
    changeDisplayUnits();
}

LBEditController::~LBEditController()
{
    // Observer tokens and the lambdas that capture this go first, so no notification reaches a
    // half-destroyed controller.
    _observers.clear();
    _textSelectionObserver.reset();
    _redrawObserver.reset();
    _counterController.reset();
    // (Written a moment later with the settings' other changes: the window never waits for
    // another program holding them.)
    if (_drawerIsOpen && _drawerController)
        storeDrawerWidth();
    _graphicViews.clear();
    // Reset only after storeDrawerWidth above, which reads the width of the drawer's view.
    _drawerController.reset();
    // These are QPointers. If a parent already destroyed the widget, data() is null and the delete
    // does nothing. A widget still parented is taken out of its parent when deleted.
    delete _mainView.data();
    delete _gridSettingsSheet.data();
    delete _moveGraphicsSheet.data();
    delete _backgroundImageSheet.data();
}

void LBEditController::buildDesignArea()
{
    // Made without a parent and owned by this controller until showPageInView gives it a
    // container. The event filter lets eventFilter resize the scroll view with it.
    _mainView = new QWidget;
    _mainView->setObjectName(QStringLiteral("Edit"));
    _scrollView = new platform::ScrollView(_mainView);
    _scrollView->setGeometry(_mainView->rect());
    _mainView->installEventFilter(this);
    _pageView = new LBPageView;
    _pageView->setPageSize(QSizeF(0, 0), 1, 1);
    _scrollView->setDocumentView(_pageView);
    // The single canvas sits at the page view's origin. It starts as the only entry in
    // _graphicViews and as the selected canvas.
    _graphicView = new LBGraphicView(_pageView);
    _graphicView->move(0, 0);
    _graphicViews.append(_graphicView);
    _selectedGraphicView = _graphicView;

    // The scroll views' rulers are of our ruler class.
    LBRulerView::registerAsRulerViewClass();
    _scrollView->setHasHorizontalRuler(true);
    _scrollView->setHasVerticalRuler(true);
    // The rulers show from the start; the canvas is their client.
    _graphicView->toggleRuler(nullptr);

    QPalette palette = _scrollView->palette();
    palette.setColor(QPalette::Window, QColor(186, 192, 199));
    _scrollView->setPalette(palette);
    _scrollView->setBackgroundRole(QPalette::Window);
    _scrollView->setAutoFillBackground(true);

    buildGridSettingsSheet();
    buildMoveGraphicsSheet();
    buildBackgroundImageSheet();
}

// Watches two objects: the container that showPageInView installed the filter on, and the main
// view. Returning the base result lets the resize continue to its widget.
bool LBEditController::eventFilter(QObject* watched, QEvent* event)
{
    // The design area keeps its distances from the edges of the view it was put in.
    if (_mainView && watched == _mainView->parentWidget() && event->type() == QEvent::Resize)
        _mainView->setGeometry(_mainView->parentWidget()->rect().marginsRemoved(_containerMargins));
    if (watched == _mainView && event->type() == QEvent::Resize) {
        _scrollView->setGeometry(_mainView->rect());
        scrollerFrameChanged();
    }
    return QObject::eventFilter(watched, event);
}

// Every observer is registered with no sender, so it hears posts from every window and document.
// Each handler does its own filtering. The tokens live in _observers until the destructor clears
// them.
void LBEditController::observe()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto add = [&](const QString& name, platform::NotificationCenter::Handler handler) {
        _observers.push_back(center.addObserver(name, nullptr, std::move(handler)));
    };
    add(LBGraphicViewSelectionDidChange,
        [this](const platform::Notification& n) { graphicSelectionChanged(n); });
    add(LBStartEditingText, [this](const platform::Notification& n) { startEditingText(&n); });
    add(LBEndEditingTextNotification,
        [this](const platform::Notification& n) { stopEditingText(n); });
    add(LBStopEditingTextDuringDrag,
        [this](const platform::Notification& n) { stopEditingTextDuringDrag(n); });
    add(LBDraggingGraphicNotification, [this](const platform::Notification& n) { updateHUD(n); });
    add(LBGraphicDidChange, [this](const platform::Notification& n) { selectedGraphicChanged(n); });
    add(HideHUDNotification, [this](const platform::Notification&) { hideHUD(); });
    add(ShowHUDNotification, [this](const platform::Notification&) { showHUD(); });
    add(LBMouseDownInGraphicViewNotification,
        [this](const platform::Notification& n) { mouseDownInGraphicView(n); });
    add(LBUpdateUtilityWindowsForSelection,
        [this](const platform::Notification&) { updateUtilityWindowsForSelection(); });
    add(LBStopBoundsManipulationNotification,
        [this](const platform::Notification&) { centerInspectorWindow(); });
    add(UnitsTypeChangedNotification,
        [this](const platform::Notification&) { changeDisplayUnits(); });
    add(LBRefreshEditView, [this](const platform::Notification&) { scrollerFrameChanged(); });
    add(UpdateEditingViewNotification,
        [this](const platform::Notification& n) { updateViewFromNotification(n); });
    add(UpdateDpiPopupNotification, [this](const platform::Notification&) { updateDpiPopup(); });
    add(LBPlaceholderDoubleClicked, [this](const platform::Notification& n) {
        // A post with no placeholderTypeStr gives an empty string, which placeholderDoubleClicked
        // treats as a photo placeholder.
        placeholderDoubleClicked(n.userInfo.value(QStringLiteral("placeholderTypeStr")).toString());
    });
    // Scrolling moves the selection on screen: the palette follows.
    connect(_scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { centerInspectorWindow(); });
    connect(_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { centerInspectorWindow(); });
}

// The redraw observer and the undo connections are each set up once, on the first call whose
// controller has a document. Later calls do not register them again. The redraw observer only
// hears posts whose sender is that document.
void LBEditController::setWindowController(LBWindowController* controller)
{
    if (controller && !_redrawObserver.isActive() && controller->document()) {
        _redrawObserver = platform::NotificationCenter::defaultCenter().addObserver(
            LBRedrawGraphicViews, controller->document(),
            [this](const platform::Notification&) { redrawGraphicViews(); });
    }
    // A command (Natural Size, the align and size commands, a value typed into a pane) or
    // a step undone or redone moves or changes the selected graphics without the canvas's
    // own notice: the palette follows them to where they are now.
    if (controller && !_undoConnection && controller->document()) {
        platform::UndoManager* undo = controller->document()->undoManager();
        _undoConnection = connect(undo, &platform::UndoManager::changed, this,
                                  [this] { centerInspectorWindow(); });
        // Undoing or redoing a change of the edited text's attributes (a font chosen in the
        // palette) leaves the editor's selection where it was, so the editor tells the text
        // panes nothing: they reload here.
        const auto reloadTextPanes = [this] {
            if (_textMode)
                updateTextControlsForSelection();
        };
        connect(undo, &platform::UndoManager::didUndoStep, this, reloadTextPanes);
        connect(undo, &platform::UndoManager::didRedoStep, this, reloadTextPanes);
    }
    // Every canvas gets the controller, including nullptr. Only a non-null controller is told the
    // selected canvas and gets its pop-ups connected, which is repeated on every such call.
    _windowController = controller;
    for (qsizetype i = _graphicViews.size() - 1; i >= 0; --i)
        _graphicViews[i]->setWindowController(controller);
    if (controller) {
        controller->setSelectedGraphicView(_selectedGraphicView);
        updateDpiPopup();
        connectPopups();
    }
}

// Null while there is no window controller. Many handlers compare against this and so ignore every
// post until a controller is set.
LBDocument* LBEditController::document() const
{
    return _windowController ? _windowController->document() : nullptr;
}

QWidget* LBEditController::mainView() const
{
    return _mainView;
}

LBGraphicView* LBEditController::selectedGraphicView() const
{
    return _selectedGraphicView;
}

// While hidePage has left the main view without a parent, Qt reports the main view itself as its
// window.
QWidget* LBEditController::designWindow() const
{
    return _mainView ? _mainView->window() : nullptr;
}

// qobject_cast gives null if the scroll view made a ruler of another class.
// registerAsRulerViewClass in buildDesignArea is what makes it an LBRulerView.
LBRulerView* LBEditController::horizontalRuler() const
{
    return qobject_cast<LBRulerView*>(_scrollView->horizontalRulerView());
}

LBRulerView* LBEditController::verticalRuler() const
{
    return qobject_cast<LBRulerView*>(_scrollView->verticalRulerView());
}

void LBEditController::showPageInView(QWidget* view, const QRectF& viewFrame)
{
    // The filter moves with the main view, so the old container's resizes stop affecting it.
    if (QWidget* previous = _mainView->parentWidget())
        previous->removeEventFilter(this);
    _mainView->setParent(view);
    _mainView->setGeometry(viewFrame.toRect());
    if (view) {
        const QRect frame = viewFrame.toRect();
        // Margins are the frame's distances from each edge. Example: frame (10,20) 300x200 in a
        // 400x300 view gives right = 400-309-1 = 90 and bottom = 300-219-1 = 80. When the view
        // grows to 500x400, eventFilter sets the frame to (10,20) 400x300.
        _containerMargins = QMargins(frame.left(), frame.top(), view->width() - frame.right() - 1,
                                     view->height() - frame.bottom() - 1);
        view->installEventFilter(this);
    }
    _mainView->show();
    if (_selectedGraphicView)
        _selectedGraphicView->setFocus();
}

void LBEditController::hidePage(bool closing)
{
    // The frame is taken before the main view loses its parent.
    _hiddenFrame = QRectF(_mainView->geometry());
    resetAllControls(closing);
    if (!closing) {
        // Passing false for updatePrefs closes the drawer without recording it as closed, so the
        // user's saved drawer state stays as it was.
        deselectAll();
        // Clearing the flag makes a pending _updateTimer tick do nothing in windowDidUpdate.
        _needsUpdate = false;
        openDrawer(false, false, true);
    } else {
        _needsUpdate = false;
    }
    // The window's pop-ups serve the preview while design is away.
    disconnect(_zoomPopupConnection);
    disconnect(_dpiPopupConnection);
    _mainView->hide();
    if (QWidget* container = _mainView->parentWidget())
        container->removeEventFilter(this);
    _mainView->setParent(nullptr);
}

// Outside closing, setTextMode(false) ends editing and reselects the edited graphic. When closing,
// editing only ends and nothing is reselected.
void LBEditController::resetAllControls(bool closing)
{
    if (!closing) {
        setTextMode(false);
    } else if (_selectedGraphicView && _selectedGraphicView->editingGraphic()) {
        _selectedGraphicView->endEditing();
    }
}

// Text mode ends first, so an in-place edit is committed and its graphic is selected before the
// selection is copied.
void LBEditController::saveState(double zoomSliderValue)
{
    resetAllControls(false);
    _savedZoomSliderVal = zoomSliderValue;
    _savedSelectedGraphicView = _selectedGraphicView;
    _savedGraphicSelection.clear();
    if (_selectedGraphicView) {
        // Selected graphics are kept as weak references, so graphics deleted before restoreState
        // simply fail to lock.
        for (const LBGraphicPtr& graphic : _selectedGraphicView->selectedGraphics(false))
            _savedGraphicSelection.append(graphic);
    }
    QWidget* window = designWindow();
    _savedFirstResponder = window ? window->focusWidget() : nullptr;
    _savedVisibleRect = QRectF(_scrollView->documentVisibleRect());
}

// The saved view, selection and focus are cleared after use, so a second call does not select them
// again. Zoom and the visible rect are kept.
void LBEditController::restoreState()
{
    if (_windowController)
        _windowController->setZoomSliderValue(_savedZoomSliderVal);
    if (LBGraphicView* saved = _savedSelectedGraphicView.data()) {
        // This goes through selectGraphicView, which registers its own Select Page undo step when
        // the saved canvas is not already selected.
        selectGraphicView(saved);
        // The selection put back is no step of the user's: nothing for Undo to take back.
        platform::UndoManager* undo = document() ? document()->undoManager() : nullptr;
        if (undo)
            undo->disableUndoRegistration();
        for (const std::weak_ptr<LBGraphic>& weak : std::as_const(_savedGraphicSelection)) {
            const LBGraphicPtr graphic = weak.lock();
            // Only graphics still on the page come back into the selection.
            if (graphic && pageHolds(saved, graphic))
                saved->selectGraphic(graphic);
        }
        if (undo)
            undo->enableUndoRegistration();
    }
    _savedSelectedGraphicView = nullptr;
    _savedGraphicSelection.clear();
    if (_savedFirstResponder)
        _savedFirstResponder->setFocus();
    _savedFirstResponder = nullptr;
    if (_savedVisibleRect.width() > -1.0) {
        _scrollView->scrollToPoint(_savedVisibleRect.topLeft().toPoint());
        _pageView->update();
    }
}

// ==== Canvases and selection =============================================================

QList<LBGraphicView*> LBEditController::graphicViews() const
{
    return _graphicViews;
}

bool LBEditController::isOurDocument(const LBDocument* document) const
{
    return document && document == this->document();
}

bool LBEditController::isOurs(const LBGraphicView* view) const
{
    return view && isOurDocument(view->document());
}

// Selecting a null canvas, or the one already selected, returns before any undo step is
// registered.
void LBEditController::selectGraphicView(LBGraphicView* view)
{
    if (!view || view == _selectedGraphicView)
        return;
    LBGraphicView* previous = _selectedGraphicView;
    if (LBDocument* document = this->document()) {
        if (platform::UndoManager* undo = document->undoManager()) {
            // A QPointer, so undoing after the previous canvas is gone does nothing. Running the
            // undo calls selectGraphicView again, which registers the reverse step for redo.
            QPointer<LBGraphicView> back = previous;
            undo->registerUndo(this, [this, back] {
                if (back)
                    selectGraphicView(back);
            });
            undo->setActionName(platform::LocalizedString(QStringLiteral("Select Page"),
                                                          QStringLiteral("UndoStrings")));
        }
    }
    // The old canvas loses its selection before the switch, so only one canvas holds selected
    // graphics.
    if (previous)
        previous->deselectAll(nullptr);
    _selectedGraphicView = view;
    if (_windowController)
        _windowController->setSelectedGraphicView(view);
    view->setFocus();
}

// Only canvases this controller made and that belong to its document can become selected this way.
void LBEditController::mouseDownInGraphicView(const platform::Notification& notification)
{
    auto* view = notification.objectAs<LBGraphicView>();
    if (view && _graphicViews.contains(view) && isOurs(view))
        selectGraphicView(view);
}

void LBEditController::deselectAll()
{
    for (qsizetype i = _graphicViews.size() - 1; i >= 0; --i)
        _graphicViews[i]->deselectAll(nullptr);
}

QList<LBGraphicPtr> LBEditController::selectedGraphics(bool includeLocked) const
{
    return _selectedGraphicView ? _selectedGraphicView->selectedGraphics(includeLocked)
                                : QList<LBGraphicPtr>();
}

platform::TextView* LBEditController::editorView() const
{
    return _selectedGraphicView ? _selectedGraphicView->editorView() : nullptr;
}

void LBEditController::invalidateGraphic(LBGraphic* graphic)
{
    for (LBGraphicView* view : std::as_const(_graphicViews))
        view->invalidateGraphic(graphic);
}

// A repeated value returns early, so editing is not ended twice.
void LBEditController::setTextMode(bool textMode)
{
    if (textMode == _textMode)
        return;
    if (!textMode)
        endEditingAndSelect();
    _textMode = textMode;
    // The cursor over the canvas follows the mode.
    if (_selectedGraphicView)
        _selectedGraphicView->unsetCursor();
}

// editingGraphic is a raw pointer. The page is scanned for the shared pointer that owns it so the
// graphic can be selected again after editing ends. If it is on no layer, editing still ends and
// nothing is selected.
void LBEditController::endEditingAndSelect()
{
    LBGraphicView* view = _selectedGraphicView;
    if (!view || !view->editingGraphic())
        return;
    LBGraphic* editing = view->editingGraphic();
    LBGraphicPtr shared;
    if (LBDocument::Page* page = view->graphics()) {
        for (const auto& layer : *page) {
            for (const LBGraphicPtr& graphic : layer) {
                if (graphic.get() == editing)
                    shared = graphic;
            }
        }
    }
    view->endEditing();
    // Redraws the graphic now that the editor no longer covers it.
    view->invalidateGraphic(editing);
    if (shared)
        view->selectGraphic(shared);
    view->setFocus();
}

void LBEditController::bringForward(QObject* sender)
{
    if (_selectedGraphicView)
        _selectedGraphicView->bringForward(sender);
}

void LBEditController::sendBackward(QObject* sender)
{
    if (_selectedGraphicView)
        _selectedGraphicView->sendBackward(sender);
}

void LBEditController::bringToFront(QObject* sender)
{
    if (_selectedGraphicView)
        _selectedGraphicView->bringToFront(sender);
}

void LBEditController::sendToBack(QObject* sender)
{
    if (_selectedGraphicView)
        _selectedGraphicView->sendToBack(sender);
}

void LBEditController::makeNaturalSize(QObject* sender)
{
    if (_selectedGraphicView)
        _selectedGraphicView->makeNaturalSize(sender);
}

void LBEditController::distributeEvenly(QObject* sender)
{
    if (_selectedGraphicView)
        _selectedGraphicView->distributeEvenly(sender);
}

void LBEditController::destructiveDownsample()
{
    // From code, not a menu: no report.
    if (_selectedGraphicView)
        _selectedGraphicView->applyDestructiveDownsample(false);
}

// The view goes to actual size before the document takes the new dimensions.
void LBEditController::setDimensionInfo(const QVariantMap& layout)
{
    if (_windowController)
        _windowController->zoomToActualSize(nullptr);
    if (LBDocument* document = this->document())
        document->setDimensionInfo(layout);
}

QImage LBEditController::previewImageFromGraphicView()
{
    // Always renders the first canvas, not the selected one. An empty list gives a null image.
    LBGraphicView* view = _graphicViews.value(0);
    if (!view)
        return QImage();
    // The page in points, whatever the zoom.
    const QRectF page = view->visiblePageRect();
    const double z = view->zoomFactor();
    // Sizes are clamped to at least 1, so a page of zero width or height still gives a 1-pixel
    // image.
    QImage image(QSize(qMax(1, int(page.width())), qMax(1, int(page.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Canvas pixels are mapped back to points. Example: at zoom 2, a 612x792 page at (10,10)
    // becomes a 612x792 image, and canvas pixel (20,20) lands at (0,0).
    painter.scale(1.0 / z, 1.0 / z);
    painter.translate(-page.x() * z, -page.y() * z);
    view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A named card stock is returned as is, or as "Envelope - name" for envelope types. Without a name
// the text is built from the type: below HorizontalEnvelope it is "Label (custom size)", then
// envelopes and letterheads. Any other type leaves kind empty, so the text starts with a space
// before "(custom size)". All words go through the Miscellaneous string table.
QString LBEditController::documentDescription(const QString& cardStockName, qint64 labelType)
{
    const auto word = [](const char* key) {
        return platform::LocalizedString(QString::fromLatin1(key), QStringLiteral("Miscellaneous"));
    };
    const bool envelope = DimensionInfo::isEnvelopeType(labelType);
    if (!cardStockName.isEmpty())
        return envelope ? QStringLiteral("%1 - %2").arg(word("Envelope"), cardStockName)
                        : cardStockName;
    QString kind;
    if (labelType < DimensionInfo::HorizontalEnvelope)
        kind = word("Label");
    else if (envelope)
        kind = word("Envelope");
    else if (DimensionInfo::isLetterheadType(labelType))
        kind = word("Letterhead");
    return QStringLiteral("%1 %2").arg(kind, word("(custom size)"));
}

QString LBEditController::documentDescriptionStr() const
{
    const LBDocument* document = this->document();
    if (!document)
        return QString();
    // A missing key gives an empty name and a type of 0.
    return documentDescription(
        document->projectDescription().value(QStringLiteral("CardStockName")).toString(),
        document->dimensionInfo().value(QStringLiteral("labelType")).toLongLong());
}

void LBEditController::customizeCounterField(const QVariantMap& rolloverEntry,
                                             LBTextArea* inTextObject)
{
    // The sheet is made once and reused. If make gives nothing, the call does nothing, and the
    // next call tries make again.
    if (!_counterController)
        _counterController = CounterSheet::make();
    if (_counterController)
        _counterController->customizeCounterField(rolloverEntry, inTextObject, designWindow());
}

// ==== Inspector hand-off =================================================================

QList<InspectorPalette*> LBEditController::everyInspector()
{
    return LBProcessState::allInspectorPalettes();
}

InspectorPalette* LBEditController::hiddenInspector()
{
    return LBProcessState::hiddenInspectorPalette();
}

void LBEditController::refreshInspectors()
{
    for (InspectorPalette* palette : everyInspector())
        palette->updateFromGraphicView(_selectedGraphicView);
}

void LBEditController::graphicSelectionChanged(const platform::Notification& notification)
{
    auto* view = notification.objectAs<LBGraphicView>();
    if (!view || !_graphicViews.contains(view) || !isOurs(view))
        return;
    // The flag is what windowDidUpdate checks, so a timer tick without a selection change does
    // nothing.
    _needsUpdate = true;
    if (_selectedGraphicView)
        _selectedGraphicView->unsetCursor();
    _updateTimer->start();
}

// The timer passes designWindow, which always matches. A caller passing another window is ignored
// and the flag stays set.
void LBEditController::windowDidUpdate(const QWidget* window)
{
    if (!_needsUpdate)
        return;
    if (window && window != designWindow())
        return;
    _needsUpdate = false;
    refreshInspectors();
    if (!_selectedGraphicView)
        return;
    const QList<LBGraphicPtr> selection = _selectedGraphicView->selectedGraphics(false);
    // Defaults are learned only from a single selected graphic; an empty or multiple selection
    // teaches nothing.
    if (selection.size() == 1)
        learnDefaultsFromGraphic(*selection.first());
}

// Runs on every drag post without batching, so the tools follow the graphic as it moves.
void LBEditController::updateHUD(const platform::Notification& notification)
{
    const auto* graphic = notification.objectAs<LBGraphic>();
    if (!graphic || !document() || graphic->document() != document())
        return;
    for (InspectorPalette* palette : everyInspector()) {
        if (palette->selectedToolsTag() != InspectorPalette::CropToolsTag)
            palette->updateSelectedTools();
    }
}

void LBEditController::selectedGraphicChanged(const platform::Notification& notification)
{
    // While text is edited in place the palettes follow the editor's selection instead.
    const auto* graphic = notification.objectAs<LBGraphic>();
    if (_textMode || !graphic || !document() || graphic->document() != document()
        || !_selectedGraphicView || !_selectedGraphicView->graphicIsSelected(graphic))
        return;
    // Several changes to selected graphics within one turn of the event loop reload the panes
    // once.
    _paneReloadTimer->start();
}

// The hidden slot holds one palette for the whole program, whichever window hid it.
void LBEditController::hideHUD()
{
    InspectorPalette* shared = LBProcessState::inspectorPalette();
    if (!shared)
        return;
    if (QWidget* window = shared->window())
        window->hide();
    // One for the program, whichever window hid it; a palette that goes away meanwhile
    // takes itself out of that slot.
    LBProcessState::setHiddenInspectorPalette(shared);
    LBProcessState::setInspectorPalette(nullptr);
}

// Even when nothing was hidden, the current shared palette is refreshed from this window's
// selected canvas.
void LBEditController::showHUD()
{
    if (InspectorPalette* kept = LBProcessState::hiddenInspectorPalette()) {
        LBProcessState::setInspectorPalette(kept);
        LBProcessState::setHiddenInspectorPalette(nullptr);
    }
    if (InspectorPalette* shared = LBProcessState::inspectorPalette())
        shared->updateFromGraphicView(_selectedGraphicView);
}

void LBEditController::startEditingText(const platform::Notification* notification)
{
    // A call with no notification comes from code and only switches text mode on.
    if (!notification) {
        setTextMode(true);
        return;
    }
    const auto* textArea = notification->objectAs<LBTextArea>();
    if (!textArea || !document() || textArea->document() != document())
        return;
    setTextMode(true);
    platform::TextView* editor = textArea->textEditor();
    _observedTextEditor = editor;
    // Drops any observer from an earlier editor before watching the new one. With no editor,
    // nothing is watched.
    _textSelectionObserver.reset();
    if (editor) {
        _textSelectionObserver = platform::NotificationCenter::defaultCenter().addObserver(
            platform::TextViewDidChangeSelectionNotification, editor,
            [this](const platform::Notification&) { updateTextControlsForSelection(); });
    }
    // The editor, possibly null, is handed to every palette that everyInspector returns.
    for (InspectorPalette* palette : everyInspector())
        palette->addTextView(editor);
}

void LBEditController::stopEditingText(const platform::Notification& notification)
{
    const auto* textArea = notification.objectAs<LBTextArea>();
    if (!textArea || !document() || textArea->document() != document())
        return;
    // Palettes drop the editor, and the selection observer goes away, before the palettes reload
    // from the canvas selection.
    for (InspectorPalette* palette : everyInspector())
        palette->clearTextViews();
    _textSelectionObserver.reset();
    _observedTextEditor = nullptr;
    refreshInspectors();
}

void LBEditController::stopEditingTextDuringDrag(const platform::Notification& notification)
{
    // The sender is a document or one of its canvases.
    const LBDocument* sender = nullptr;
    // A post with no object counts as ours. A canvas whose document is null falls through to the
    // comparison with the document itself.
    if (notification.object) {
        for (LBGraphicView* view : std::as_const(_graphicViews)) {
            if (notification.object == view)
                sender = view->document();
        }
        if (!sender && notification.object == document())
            sender = document();
        if (!sender) {
            // A canvas of another window, or another document.
            return;
        }
    }
    if (!_textMode)
        return;
    for (InspectorPalette* palette : everyInspector())
        palette->clearTextViews();
    setTextMode(false);
    refreshInspectors();
}

void LBEditController::updateTextControlsForSelection()
{
    for (InspectorPalette* palette : everyInspector()) {
        palette->updateFontTools();
        palette->updateFontPreviewTools();
        palette->updateTypographyTools();
    }
}

void LBEditController::centerInspectorWindow()
{
    if (InspectorPalette* shared = LBProcessState::inspectorPalette())
        shared->centerWindowUnderSelectedGraphics();
}

// Only the active window refreshes, so palettes follow the window in front.
void LBEditController::updateUtilityWindowsForSelection()
{
    QWidget* window = designWindow();
    if (!window || window != QApplication::activeWindow())
        return;
    refreshInspectors();
}

// ==== Design drawer ======================================================================

void LBEditController::storeDrawerWidth()
{
    // Does nothing when no drawer or drawer view exists.
    if (QWidget* view = _drawerController ? _drawerController->view() : nullptr)
        userDefaults().setInteger(qint64(view->width()), QStringLiteral("Graphics Drawer Width"));
}

void LBEditController::storeDrawerIsClosed(bool closed)
{
    // Only a change reaches the settings file.
    const QString key = QStringLiteral("LBDrawerIsClosed");
    if (userDefaults().boolForKey(key) != closed)
        userDefaults().setBool(closed, key);
}

void LBEditController::openDrawer(bool open, bool updatePrefs, bool toggleLayersView)
{
    // Read before any change, so both branches see the layers state as it was when the call began.
    const bool layersOpen = !userDefaults().boolForKey(QStringLiteral("LayersViewIsClosed"));
    // Only a drawer that is currently open takes this path. Closing a drawer that is already
    // closed skips the width, the view and the preference, and only updates the window's buttons
    // below.
    if (!open && _drawerIsOpen) {
        if (_drawerController) {
            // The width is stored while the view is still attached and sized.
            storeDrawerWidth();
            if (QWidget* view = _drawerController->view()) {
                view->hide();
                view->setParent(nullptr);
                _drawerViewAdded = false;
            }
            if (toggleLayersView && layersOpen && _windowController)
                _windowController->layersButtonAction(nullptr);
        }
        if (_windowController)
            _windowController->openDesignDrawer(false);
        _drawerIsOpen = false;
        if (updatePrefs)
            storeDrawerIsClosed(true);
        if (_windowController) {
            _windowController->updateDrawerButton();
            _windowController->repositionLayersButton();
        }
        if (_drawerController)
            _drawerController->removeDarkLine();
        return;
    }
    if (_windowController)
        _windowController->openDesignDrawer(open);
    _drawerIsOpen = open;
    if (_windowController)
        _windowController->updateDrawerButton();
    if (!open) {
        if (_windowController)
            _windowController->repositionLayersButton();
        return;
    }
    // The drawer is made on first open and then kept. If no drawer is produced, the window is
    // still marked open.
    if (!_drawerController) {
        _drawerController = DesignDrawer::make();
        if (_drawerController)
            _drawerController->setEditController(this);
    }
    bool justAdded = false;
    QWidget* top = _windowController ? _windowController->drawerTopView() : nullptr;
    QWidget* view = _drawerController ? _drawerController->view() : nullptr;
    // The view is added to the top pane once. Later opens find it already parented there and only
    // resize it.
    if (view && top && view->parentWidget() != top) {
        // The drawer fills its pane at whatever size the window gives the pane.
        if (!top->layout()) {
            auto* layout = new QVBoxLayout(top);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        top->layout()->addWidget(view);
        view->show();
        _drawerViewAdded = true;
        justAdded = true;
    }
    if (view && top)
        view->setGeometry(0, 0, top->width(), top->height());
    if (_windowController)
        _windowController->updateDrawerWidth();
    // The layers view is toggled only on the open that first adds the drawer view, and only when
    // the layers preference says it is open.
    if (justAdded && toggleLayersView && layersOpen && _windowController)
        _windowController->layersButtonAction(nullptr);
    if (_drawerController)
        _drawerController->setOutlineHeightFromPreferences();
    if (_windowController)
        _windowController->repositionLayersButton();
    if (updatePrefs)
        storeDrawerIsClosed(false);
}

void LBEditController::setDrawerMode(qint64 mode)
{
    if (_drawerController)
        _drawerController->setMode(mode);
}

// Without an existing drawer the import is dropped; this call does not open one.
void LBEditController::importCorbeil(const QString& path, qint64 currentIndex, qint64 numFiles)
{
    if (!_drawerController)
        return;
    _drawerController->setMode(DesignDrawer::KitsMode);
    _drawerController->importCorbeil(path, currentIndex, numFiles);
}

void LBEditController::placeholderDoubleClicked(const QString& placeholderType)
{
    // Opens the drawer only when no drawer controller exists yet. A drawer made earlier and then
    // closed has its mode switched without being reopened.
    if (!_drawerController)
        openDrawer(true, true, true);
    // An empty type or "Photo" selects the photos mode. Any other type selects the kits mode and
    // that image type.
    if (!placeholderType.isEmpty() && placeholderType != QStringLiteral("Photo")) {
        setDrawerMode(DesignDrawer::KitsMode);
        if (_drawerController)
            _drawerController->selectCorbeilImageType(placeholderType);
    } else {
        setDrawerMode(DesignDrawer::PhotosMode);
    }
}

void LBEditController::setShiftKeyDown(bool down)
{
    if (_drawerController)
        _drawerController->setShiftKeyDown(down);
}

// The zoom callback is kept only together with a controller. Passing null clears both.
void LBEditController::setTextDrawerController(QObject* controller,
                                               std::function<void(double)> setZoom)
{
    _textDrawerController = controller;
    _textDrawerSetZoom = controller ? std::move(setZoom) : std::function<void(double)>();
}
