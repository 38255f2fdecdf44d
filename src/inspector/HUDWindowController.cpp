/*
 * Runs the floating inspector palette: a window whose 20-pixel title bar holds a pane chooser
 * popup, a pulldown and a close button, with one tool pane shown below it or else a small
 * collapsed button. Panes are looked up by tag in a shared table that pane files fill through
 * registerPane. Each selection change from the canvas arrives in updateFromGraphicView, which
 * stores the graphics and shows, hides or enables the window by mode. rebuildToolMenus then
 * classifies the selection with graphicKind and offers that kind's panes, and selectToolsWithTag
 * builds the chosen pane on first use, resizes the window around it and calls the pane's update
 * hook. The constructor must register the pane files and set the mode before loadWindow, and call
 * setInspectorMode only after loadWindow has made the close button.
 */
#include "inspector/HUDWindowController.h"

#include "canvas/LBGraphicView.h"
#include "controls/LBImageButton.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDWindow.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/FieldNotice.h"
#include "platform/ui/TextView.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBGear.h"
#include "shapes/LBImage.h"
#include "shapes/LBModifiedShape.h"
#include "shapes/LBPolygon.h"
#include "shapes/LBStarPolygon.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>

namespace {

// Shared by every controller in the process and read only by setWindowFrame; when false, frames
// are set at once instead of animated.
bool animationsEnabled = true;

// Context under which hudText looks up every title and label of the palette.
const QString hudTools = QStringLiteral("HUD Tools");

// Marks the items the palette put into the Inspector menu.
const char* const paneItemProperty = "veltrinPaneItem";

// Titles are stored as untranslated keys and localized here at display time, so the table and
// keyEquivalentForTitle can work with the plain keys.
QString hudText(const QString& key)
{
    return platform::LocalizedString(key, hudTools);
}

// The frame's row of every pane; pane files replace theirs.
QList<HUDWindowController::Pane>& mutablePaneTable()
{
    // A function-local static built on first call, so registerPane works no matter which file's
    // code reaches the table first. ImageMaskTools and ModifiedShapeTools carry no title here;
    // rebuildToolMenus names the modified-shape item from the shape itself. Two rows share "Color"
    // and two share "Image", so each pair also shares a shortcut in keyEquivalentForTitle.
    static QList<HUDWindowController::Pane> table = [] {
        using H = HUDWindowController;
        const QList<QPair<int, const char*>> rows = {
            {H::SizeTools, "Dimensions"},
            {H::RotateFlipTools, "Rotation"},
            {H::TransparencyTools, "Transparency"},
            {H::ShadowTools, "Shadow"},
            {H::ReflectionTools, "Reflection"},
            {H::ImageMaskTools, ""},
            {H::ImageAdjustTools, "Image"},
            {H::ImageEffectsTools, "Effects"},
            {H::FontTools, "Font"},
            {H::ShapeColorTools, "Color"},
            {H::LineColorTools, "Color"},
            {H::BarcodeTools, "Barcode"},
            {H::ArrangeTools, "Arrange"},
            {H::TypographyTools, "Typography"},
            {H::ContactFieldTools, "Contact Fields"},
            {H::ModifiedShapeTools, ""},
            {H::CropTools, "Crop"},
            {H::GroupTools, "Group"},
            {H::PlaceholderTools, "Image"},
            {H::CurvedTextTools, "Curved Text"},
            {H::FontPreviewTools, "Font Preview"},
            {H::ShapeWithTextTools, "Text Position"},
            {H::TextGradientTools, "Text Gradient"},
        };
        QList<HUDWindowController::Pane> panes;
        for (const auto& [tag, title] : rows) {
            HUDWindowController::Pane pane;
            pane.tag = tag;
            // The title is kept as the untranslated key; titleForTag localizes it.
            pane.titleKey = QLatin1String(title);
            // Fixed heights the frame sets before a pane is laid out.
            if (tag == H::SizeTools)
                pane.fixedSize = QSize(-1, 116);
            else if (tag == H::ImageEffectsTools)
                pane.fixedSize = QSize(-1, 40);
            else if (tag == H::ShapeColorTools)
                pane.fixedSize = QSize(-1, 69);
            else if (tag == H::CropTools)
                pane.fixedSize = QSize(-1, 144);
            // Rows keep the order listed; paneForTag and registerPane act on the first row with a
            // tag.
            panes.append(pane);
        }
        return panes;
    }();
    return table;
}

// An empty dark pane for a tag nothing has filled yet.
QWidget* emptyPane()
{
    // Parentless at first; paneView reparents it into the main view. The width matches the
    // window's starting width in loadWindow.
    auto* view = new QWidget;
    view->resize(230, 100);
    return view;
}

} // namespace

const QList<HUDWindowController::Pane>& HUDWindowController::paneTable()
{
    return mutablePaneTable();
}

// Replaces the row with the same tag but keeps the frame's title and fixed height when the new
// pane brings none. A default QSize() is (-1,-1): it is invalid and its height is negative, so a
// pane registered without a size keeps, for SizeTools, the table's height 116; a pane giving
// (-1,50) keeps its own 50. A tag not yet in the table is appended.
void HUDWindowController::registerPane(const Pane& pane)
{
    for (Pane& row : mutablePaneTable()) {
        if (row.tag == pane.tag) {
            const QString title = row.titleKey;
            const QSize fixed = row.fixedSize;
            row = pane;
            if (row.titleKey.isEmpty())
                row.titleKey = title;
            if (!row.fixedSize.isValid() && row.fixedSize.height() < 0)
                row.fixedSize = fixed;
            return;
        }
    }
    mutablePaneTable().append(pane);
}

// Returns a pointer into the shared table itself, or null for a tag nobody registered; callers
// then fall back to an empty pane, an empty title or no hook.
const HUDWindowController::Pane* HUDWindowController::paneForTag(int tag)
{
    for (const Pane& row : mutablePaneTable())
        if (row.tag == tag)
            return &row;
    return nullptr;
}

void HUDWindowController::setAnimationsEnabled(bool enabled)
{
    animationsEnabled = enabled;
}

// --- Life cycle ---

void HUDWindowController::registerPaneFiles()
{
    // The lambda in a static initializer runs once per process, however many controllers are made,
    // and the language makes that first run thread-safe. It must run before any paneView so that
    // the factories are in the table.
    static const bool registered = [] {
        registerDimensionsPane();
        registerRotationPane();
        registerShapeColorPane();
        registerLineColorPane();
        registerTransparencyPanes();
        registerTextGradientTools();
        registerImageAdjustTools();
        registerImageEffectsTools();
        registerCropPane();
        registerGroupPane();
        registerPlaceholderPane();
        registerCurvedTextPane();
        registerTextPanes();
        return true;
    }();
    (void)registered;
}

// _inspectorMode is set before loadWindow because loadWindow checks it to decide whether to
// observe collapse notifications and start folded.
HUDWindowController::HUDWindowController(qint64 mode, QObject* parent) : QObject(parent)
{
    registerPaneFiles();
    _inspectorMode = mode;
    loadWindow();
    setInspectorMode(mode);
}

HUDWindowController::~HUDWindowController()
{
    // Observers are dropped before anything else is torn down so that no notification reaches a
    // half-destroyed controller.
    stopAdjustingPerspectiveIfNecessary();
    _observers.clear();
    if (_textFieldTimer)
        _textFieldTimer->stop();
    if (LBProcessState::inspectorPalette() == this)
        LBProcessState::setInspectorPalette(nullptr);
    QList<InspectorPalette*> standalone = LBProcessState::standaloneInspectorPalettes();
    // removeAll returns how many entries it removed, so the process list is written back only when
    // this palette was in it.
    if (standalone.removeAll(this) > 0)
        LBProcessState::setStandaloneInspectorPalettes(standalone);
    // The window was made without a parent and is not owned by this object, so it is deleted here;
    // it takes the main view, the title bar and every cached pane with it.
    delete _window;
}

void HUDWindowController::loadWindow()
{
    // Laid out with fixed pixel geometry: the title bar takes the top 20 pixels and panes are
    // placed at y = 20.
    _window = new HUDWindow;
    _window->resize(230, 120);
    _mainView = new HUDContentView(_window);
    _mainView->resize(_window->size());
    _mainView->setAutoFillBackground(false);

    // Same size as the final collapsed frame that collapseButtonAction sets, 40 by 19.
    _collapsedView = new QWidget(_mainView);
    _collapsedView->resize(40, 19);
    _collapsedView->hide();
    // The collapsed button opens the panel on the kind's pane, as a double click does.
    connect(_mainView, &HUDContentView::collapsedButtonClicked, this, [this] {
        // Ignored unless the palette is actually collapsed, and never in Standalone mode.
        if (_currToolsTag == CollapsedTools && _inspectorMode != Standalone)
            processDoubleClickInView();
    });

    _titleBarView = new QWidget(_mainView);
    _titleBarView->setGeometry(0, 0, _window->width(), 20);
    // The popup names the current pane; the pulldown sits 22 pixels in from the right edge and its
    // menu is also handed out as the canvas's context menu.
    _toolsPopup = new HUDTextPopUpButton(false, _titleBarView);
    _toolsPopup->move(20, 2);
    _toolsPulldown = new HUDTextPopUpButton(true, _titleBarView);
    _toolsPulldown->setGeometry(_window->width() - 22, 2, 16, 16);
    _toolsPulldownMenu = _toolsPulldown->itemMenu();
    _closeHUDButton = new LBImageButton(_titleBarView);
    _closeHUDButton->setGeometry(4, 3, 14, 14);

    // Both buttons go through dispatchMenuChoice, which drops items whose tag is below SizeTools.
    connect(_toolsPopup, &HUDTextPopUpButton::itemChosen, this,
            &HUDWindowController::dispatchMenuChoice);
    connect(_toolsPulldown, &HUDTextPopUpButton::itemChosen, this,
            &HUDWindowController::dispatchMenuChoice);
    // The close button always asks for an animated fold; collapseButtonAction decides by mode
    // whether that means hiding, closing or folding.
    connect(_closeHUDButton, &QAbstractButton::clicked, this,
            [this] { collapseButtonAction(true); });

    // Undo and redo in the panel act on the canvas's document.
    auto* undo = new QShortcut(QKeySequence::Undo, _window);
    // undoManager() can return null, and the shortcut then does nothing.
    connect(undo, &QShortcut::activated, this, [this] {
        if (platform::UndoManager* manager = undoManager())
            manager->undo();
    });
    auto* redo = new QShortcut(QKeySequence::Redo, _window);
    connect(redo, &QShortcut::activated, this, [this] {
        if (platform::UndoManager* manager = undoManager())
            manager->redo();
    });

    // Keys the panes' controls leave go to the canvas.
    _window->installEventFilter(this);

    // A single-shot timer parented to this controller, so it goes away with it; each restart
    // pushes textTimerFired 500 ms further out.
    _textFieldTimer = new QTimer(this);
    _textFieldTimer->setSingleShot(true);
    _textFieldTimer->setInterval(500);
    // Named so that tests can follow the typing commit instead of the clock.
    _textFieldTimer->setObjectName(QStringLiteral("textFieldTimer"));
    connect(_textFieldTimer, &QTimer::timeout, this, &HUDWindowController::textTimerFired);

    // No sender is named, so a selection change in any canvas reaches this palette. The tokens are
    // kept so the destructor can drop them.
    auto& center = platform::NotificationCenter::defaultCenter();
    _observers.push_back(center.addObserver(
        LBGraphicViewSelectionWillChangeNotification, nullptr,
        [this](const platform::Notification&) { graphicSelectionWillChange(); }));
    if (_inspectorMode != Standalone) {
        // Only collapse notifications sent by this palette's own main view are taken. The lambda
        // checks the mode again because setInspectorMode can switch to Standalone later.
        _observers.push_back(center.addObserver(LBCollapseInspectorNotification, _mainView,
                                                [this](const platform::Notification&) {
                                                    if (_inspectorMode != Standalone)
                                                        processDoubleClickInView();
                                                }));
        // The smart palette starts as its collapsed button.
        QTimer::singleShot(500, this, [this] {
            if (_startFoldPending && _currToolsTag != CollapsedTools
                && _inspectorMode != Standalone)
                collapseButtonAction(false);
        });
    }
}

// Only SmartShown shows the minimize images; every other mode shows the close images.
void HUDWindowController::setInspectorMode(qint64 mode)
{
    _inspectorMode = mode;
    _closeHUDButton->setComponentImageString(
        mode == SmartShown ? QStringLiteral("HUDMinimizeButton|HUDMinimizeButton1")
                           : QStringLiteral("HUDCloseButton|HUDCloseButton1"));
}

void HUDWindowController::setToolsMenu(QMenu* menu)
{
    _toolsMenu = menu;
}

QWidget* HUDWindowController::window() const
{
    return _window;
}

LBGraphicView* HUDWindowController::graphicView() const
{
    // The canvas pointer is handed out only while the companion member _selectedGraphicViewObject
    // is still set, so callers get null rather than a canvas that is gone.
    return _selectedGraphicViewObject ? _selectedGraphicView : nullptr;
}

CanvasView* HUDWindowController::selectedGraphicView() const
{
    return graphicView();
}

void HUDWindowController::setSelectedGraphicView(CanvasView* view)
{
    // A view that is not an LBGraphicView clears both members. The transient parent changes only
    // for a real canvas; null leaves the window's previous one.
    auto* canvas = dynamic_cast<LBGraphicView*>(view);
    _selectedGraphicView = canvas;
    _selectedGraphicViewObject = canvas;
    if (_window && canvas)
        _window->setTransientParentWidget(canvas->window());
}

// Forgets the canvas and the selection before hiding, so that a later refresh starts with no
// graphics.
void HUDWindowController::resetAndHide()
{
    setSelectedGraphicView(nullptr);
    _selectedGraphics.clear();
    orderOut();
}

// --- Window ---

QRectF HUDWindowController::windowFrame() const
{
    // While the frame moves, it is where it is going.
    if (_frameAnimation)
        return QRectF(_frameAnimation->endValue().toRect());
    // No move is running, so the real geometry is the frame.
    return QRectF(_window->geometry());
}

void HUDWindowController::setWindowFrame(const QRectF& frame, bool animate)
{
    // The content view takes the target size at once, even when the window moves slowly, so the
    // new pane is laid out at its final size.
    const QRect target = frame.toRect();
    _mainView->resize(target.size());
    // The last frame asked for is the one kept: a move still running would otherwise end
    // on the frame asked for before (a pane's height after the crop tools' own).
    if (_frameAnimation)
        _frameAnimation->stop();
    // A hidden window is never animated and gets its geometry directly. The animation belongs to
    // the window, is deleted when it stops, and lasts 150 ms.
    if (animate && animationsEnabled && _window->isVisible()) {
        _frameAnimation = new QPropertyAnimation(_window, "geometry", _window);
        _frameAnimation->setDuration(150);
        _frameAnimation->setEndValue(target);
        _frameAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        _window->setGeometry(target);
    }
    // Repaints after both kinds of change.
    _window->update();
}

void HUDWindowController::orderFront()
{
    _window->show();
    _window->raise();
}

void HUDWindowController::orderOut()
{
    if (_window)
        _window->hide();
}

bool HUDWindowController::isWindowVisible() const
{
    return _window && _window->isVisible();
}

// --- Selection kind and menus ---

qint64 HUDWindowController::graphicKind(const QList<LBGraphicPtr>& graphics,
                                        bool* allowsTransparency)
{
    // Each graphic gets its own kind, then the kinds are merged. Order matters: LBBarcodeImage is
    // tested before LBImage, and text boxes before the line and shape tests. Open curved lines are
    // lines, closed ones fall through to the polygon and shape tests. A barcode anywhere before
    // the loop stops forbids transparency. Differing kinds that both lie between ShapesKind and 13
    // merge into ShapesKind; any other mix gives MixedKind and stops the loop. An empty list gives
    // NoKind with transparency allowed.
    qint64 kind = NoKind;
    bool allow = true;
    bool first = true;
    for (const LBGraphicPtr& graphic : graphics) {
        const LBGraphic* g = graphic.get();
        qint64 own;
        if (dynamic_cast<const LBBarcodeImage*>(g))
            own = BarcodeKind;
        else if (dynamic_cast<const LBImage*>(g))
            own = ImageKind;
        else if (g->isTextBox())
            own = TextBoxKind;
        else if (g->isShapeWithText())
            own = ShapeWithTextKind;
        else if (auto* curve = dynamic_cast<const LBCurvedLine*>(g); curve && !curve->closedPath())
            own = LineKind;
        else if (!dynamic_cast<const LBCurvedLine*>(g) && dynamic_cast<const LBLine*>(g))
            own = LineKind;
        else if (dynamic_cast<const LBPolygon*>(g))
            own = PolygonOrGearKind;
        else if (dynamic_cast<const LBStarPolygon*>(g))
            own = StarPolygonKind;
        else if (dynamic_cast<const LBGear*>(g))
            own = PolygonOrGearKind;
        else
            own = ShapeKind;
        // Once MixedKind breaks the loop, graphics after that point are not examined, so allow
        // reflects only those seen before.
        if (own == BarcodeKind)
            allow = false;
        if (first) {
            kind = own;
            first = false;
        } else if (own != kind) {
            const auto shapeLike = [](qint64 k) { return k >= ShapesKind && k <= 13; };
            if (shapeLike(own) && shapeLike(kind)) {
                kind = ShapesKind;
            } else {
                kind = MixedKind;
                break;
            }
        }
    }
    // Polygons, gears and stars are reported as modified shapes even when every selected graphic
    // has that one kind, for example two polygons.
    if (kind == PolygonOrGearKind || kind == StarPolygonKind || kind == 13)
        kind = ModifiedShapeKind;
    if (allowsTransparency)
        *allowsTransparency = allow;
    return kind;
}

// Each key is matched against both the plain title and its localized form, so localized menu
// titles still find their shortcut. The first match wins, and a title not listed gets an empty
// sequence and no shortcut.
QKeySequence HUDWindowController::keyEquivalentForTitle(const QString& title)
{
    static const QList<QPair<QStringList, QKeyCombination>> keys = {
        {{QStringLiteral("Dimensions")}, Qt::CTRL | Qt::Key_1},
        {{QStringLiteral("Crop"), QStringLiteral("Barcode")}, Qt::CTRL | Qt::SHIFT | Qt::Key_1},
        {{QStringLiteral("Rotation")}, Qt::CTRL | Qt::Key_2},
        {{QStringLiteral("Curved Text"), QStringLiteral("Text Position")},
         Qt::CTRL | Qt::SHIFT | Qt::Key_2},
        {{QStringLiteral("Color")}, Qt::CTRL | Qt::Key_3},
        {{QStringLiteral("Image")}, Qt::CTRL | Qt::Key_4},
        {{QStringLiteral("Effects")}, Qt::CTRL | Qt::Key_5},
        {{QStringLiteral("Font")}, Qt::CTRL | Qt::Key_6},
        {{QStringLiteral("Font Preview")}, Qt::CTRL | Qt::ALT | Qt::Key_6},
        {{QStringLiteral("Typography")}, Qt::CTRL | Qt::SHIFT | Qt::Key_6},
        {{QStringLiteral("Contact Fields")}, Qt::CTRL | Qt::SHIFT | Qt::Key_7},
        {{QStringLiteral("Transparency")}, Qt::CTRL | Qt::Key_8},
        {{QStringLiteral("Shadow")}, Qt::CTRL | Qt::Key_9},
        {{QStringLiteral("Reflection")}, Qt::CTRL | Qt::ALT | Qt::Key_9},
        {{QStringLiteral("Arrange")}, Qt::CTRL | Qt::Key_0},
    };
    for (const auto& [titles, combination] : keys)
        for (const QString& t : titles)
            if (title == t || title == hudText(t))
                return QKeySequence(combination);
    return QKeySequence();
}

// An unregistered tag looks up an empty key; the suffix is appended after localization.
QString HUDWindowController::titleForTag(int tag, const QString& suffix) const
{
    const Pane* pane = paneForTag(tag);
    return hudText(pane ? pane->titleKey : QString()) + suffix;
}

// Text boxes and single shapes keep a separate remembered pane for image crops. Several shapes,
// single shapes and modified shapes all read the shape preference, but rememberTagForKind writes
// it only while single shapes are selected. Unknown kinds fall back to SizeTools.
int HUDWindowController::preferredTagForKind(qint64 kind, bool crop) const
{
    switch (kind) {
    case ImageKind: return _preferredImageToolsTag;
    case TextBoxKind: return crop ? _preferredTextCropToolsTag : _preferredTextToolsTag;
    case ShapeWithTextKind: return _preferredShapeWithTextToolsTag;
    case LineKind: return _preferredLineToolsTag;
    case BarcodeKind: return _preferredBarcodeToolsTag;
    case MixedKind: return _preferredMixedToolsTag;
    case ShapesKind:
    case ShapeKind:
    case ModifiedShapeKind: return crop ? _preferredShapeCropToolsTag : _preferredShapeToolsTag;
    default: return SizeTools;
    }
}

// Recomputes the kind and crop state each time, clears the popup and the pulldown, and on an empty
// selection stops there, leaving the application menu as it was. Otherwise it gathers (tag, title)
// pairs for the kind and writes them to all three menus with shortcuts, then keeps the current
// pane if it is still offered or switches to the remembered one.
void HUDWindowController::rebuildToolMenus()
{
    bool allowTransparency = true;
    _selectedGraphicType = graphicKind(_selectedGraphics, &allowTransparency);
    _selectedGraphicIsCrop = false;
    _toolsPopup->removeAllItems();
    _toolsPulldown->removeAllItems();
    if (_selectedGraphics.isEmpty())
        return;
    const LBGraphic* first = _selectedGraphics.first().get();
    const bool single = _selectedGraphics.size() == 1;
    // With two or more graphics every title built by titleForTag ends in the localized " (group)".
    const QString suffix =
        _selectedGraphics.size() >= 2 ? hudText(QStringLiteral(" (group)")) : QString();
    QList<QPair<int, QString>> items;
    const auto add = [&](int tag) { items.append({tag, titleForTag(tag, suffix)}); };
    const qint64 kind = _selectedGraphicType;
    switch (kind) {
    case ImageKind:
        for (int tag :
             {SizeTools, RotateFlipTools, ShapeColorTools, ImageAdjustTools, ImageEffectsTools,
              TransparencyTools, ShadowTools, ReflectionTools, ArrangeTools})
            add(tag);
        break;
    case TextBoxKind:
    case ShapeWithTextKind: {
        // Only a single graphic can be treated as an image crop.
        _selectedGraphicIsCrop = single && first->isImageCrop();
        const auto* text = dynamic_cast<const LBTextArea*>(first);
        // Worked case: one plain, straight text box that is no crop offers 13 panes: Size, Rotate,
        // Shape Color, Placeholder, Font, Font Preview, Typography, Text Gradient, Transparency,
        // Shadow, Reflection, Arrange and Contact Fields.
        const bool curved = text && text->isCurved();
        add(SizeTools);
        add(RotateFlipTools);
        if (kind != ShapeWithTextKind)
            add(ShapeColorTools);
        if (_selectedGraphicIsCrop) {
            add(ImageAdjustTools);
            add(ImageEffectsTools);
        } else if (!curved) {
            add(PlaceholderTools);
        }
        add(FontTools);
        add(FontPreviewTools);
        add(TypographyTools);
        if (!_selectedGraphicIsCrop && kind != ShapeWithTextKind && !curved)
            add(TextGradientTools);
        for (int tag : {TransparencyTools, ShadowTools, ReflectionTools, ArrangeTools})
            add(tag);
        if (curved)
            add(CurvedTextTools);
        else if (kind == ShapeWithTextKind)
            add(ShapeWithTextTools);
        add(ContactFieldTools);
        break;
    }
    case LineKind:
        for (int tag : {SizeTools, RotateFlipTools, LineColorTools, TransparencyTools, ShadowTools,
                        ReflectionTools, ArrangeTools})
            add(tag);
        break;
    case BarcodeKind:
        for (int tag : {SizeTools, RotateFlipTools, ArrangeTools, BarcodeTools})
            add(tag);
        break;
    case MixedKind:
        add(SizeTools);
        add(RotateFlipTools);
        // A selection holding a barcode offers no transparency or shadow pane.
        if (allowTransparency) {
            add(TransparencyTools);
            add(ShadowTools);
        }
        add(ArrangeTools);
        break;
    case ShapesKind:
    case ShapeKind:
    case ModifiedShapeKind:
        // Several shapes are never a crop, even when the first graphic is one.
        _selectedGraphicIsCrop = single && kind != ShapesKind && first->isImageCrop();
        add(SizeTools);
        add(RotateFlipTools);
        add(ShapeColorTools);
        add(ImageAdjustTools);
        if (_selectedGraphicIsCrop)
            add(ImageEffectsTools);
        for (int tag : {TransparencyTools, ShadowTools, ReflectionTools, ArrangeTools})
            add(tag);
        if (kind == ModifiedShapeKind) {
            const auto* shape = dynamic_cast<const LBModifiedShape*>(first);
            // Named by the shape itself and with no group suffix; when the first graphic is not an
            // LBModifiedShape the title is empty.
            items.append({ModifiedShapeTools, shape ? shape->modifier1Title() : QString()});
        }
        break;
    default: break;
    }
    // Only the first graphic decides whether the Group pane is offered.
    if (first->isGrouped())
        items.append({GroupTools, hudText(QStringLiteral("Group"))});
    LBGraphicView* canvas = graphicView();
    const bool canvasCrops = canvas && canvas->croppingImage();
    bool cropWhileCropping = false;
    // Crop is offered while the canvas is cropping (never to a standalone palette) or for a single
    // crop graphic whose fill scaling is not 1. Only the first case also makes the crop pane the
    // preferred one.
    if ((canvasCrops && _inspectorMode != Standalone)
        || (single && first->isImageCrop() && first->fillImageScaling() != 1)) {
        items.append({CropTools, titleForTag(CropTools, suffix)});
        cropWhileCropping = canvasCrops;
    }

    int preferred = preferredTagForKind(kind, _selectedGraphicIsCrop);
    if (cropWhileCropping)
        preferred = CropTools;

    // Old pane items leave the application menu first. The pulldown starts with a blank item of
    // tag 0 ahead of the pane titles.
    clearToolsMenu();
    _toolsPulldown->addItem(QStringLiteral(" "), 0);
    bool currentOffered = false;
    for (const auto& [tag, title] : items) {
        // Only titles that really end in the suffix are cut back before the lookup; the
        // modified-shape and Group titles carry none.
        const bool suffixed = !suffix.isEmpty() && title.endsWith(suffix);
        const QKeySequence key =
            keyEquivalentForTitle(suffixed ? title.chopped(suffix.size()) : title);
        QAction* item = _toolsPopup->addItem(title, tag);
        item->setShortcut(key);
        if (_toolsMenu) {
            QAction* menuItem = _toolsMenu->addAction(title);
            menuItem->setProperty(paneItemProperty, true);
            menuItem->setData(tag);
            menuItem->setShortcut(key);
            menuItem->setEnabled(true);
        }
        QAction* copy = _toolsPulldown->addItem(title, tag);
        copy->setShortcut(key);
        // A crop pane never counts as still offered, so on a rebuild it yields to the preferred
        // pane, which is the crop pane again only while the canvas is cropping.
        if (tag == _currToolsTag && tag != CropTools)
            currentOffered = true;
    }
    // When the tag is below SizeTools (collapsed or nothing shown yet), nothing is selected and
    // the palette stays as it is.
    if (currentOffered && _currToolsTag >= SizeTools) {
        _toolsPopup->selectItemWithTag(_currToolsTag);
    } else if (_currToolsTag >= SizeTools) {
        _toolsPopup->selectItemWithTag(preferred);
        selectToolsWithTag(preferred);
    }
}

QStringList HUDWindowController::toolTitles() const
{
    QStringList titles;
    // Read from the popup, in the order rebuildToolMenus added them.
    for (QAction* item : _toolsPopup->items())
        titles.append(item->text());
    return titles;
}

QList<int> HUDWindowController::toolTags() const
{
    QList<int> tags;
    for (QAction* item : _toolsPopup->items())
        tags.append(item->data().toInt());
    return tags;
}

void HUDWindowController::setToolsMenuNoSelection()
{
    // Without an application menu there is nothing to show.
    if (!_toolsMenu)
        return;
    clearToolsMenu();
    // Marked like the pane items so that the next clearToolsMenu removes it too.
    QAction* none = _toolsMenu->addAction(QStringLiteral("No Selection"));
    none->setProperty(paneItemProperty, true);
    none->setEnabled(false);
}

void HUDWindowController::clearToolsMenu()
{
    // The menu may hold the application's own items too: only the pane items go.
    if (!_toolsMenu)
        return;
    // actions() returns a copy of the list, so removing items while looping over it is fine.
    // Deletion waits for the event loop, so an item still in use by the current event stays alive.
    for (QAction* item : _toolsMenu->actions())
        if (item->property(paneItemProperty).toBool()) {
            _toolsMenu->removeAction(item);
            item->deleteLater();
        }
}

QMenu* HUDWindowController::contextualMenuForView(CanvasView* view)
{
    (void)view;
    // The menu is built from the stored selection; the view passed in is not used. The returned
    // menu belongs to the pulldown.
    rebuildToolMenus();
    return _toolsPulldownMenu;
}

void HUDWindowController::dispatchMenuChoice(QAction* item)
{
    // Tags below SizeTools, such as the pulldown's blank lead item, are ignored.
    if (item && item->data().toInt() >= SizeTools)
        toolsPopupAction(item->data().toInt());
}

bool HUDWindowController::anyForceFlag() const
{
    // Any of these makes updateFromGraphicView show the palette even outside SmartShown.
    return _forceSelectModifiedShapeTools || _forceSelectCropTools || _forceSelectMaskTools
           || _forceSelectGroupTools;
}

// --- Refresh ---

void HUDWindowController::updateFromGraphicView(CanvasView* view)
{
    setSelectedGraphicView(view);
    LBGraphicView* canvas = graphicView();
    const QList<LBGraphicPtr> selection =
        canvas ? canvas->selectedGraphics(false) : QList<LBGraphicPtr>();
    // A new set of graphics clears _removeEffectWhenSwitching; a refresh with the same set keeps
    // it.
    if (selection != _selectedGraphics)
        _removeEffectWhenSwitching = false;
    _selectedGraphics = selection;
    const bool any = !_selectedGraphics.isEmpty();

    // A standalone palette never shows or hides itself here: it only turns its controls on or off,
    // and the close button always stays usable.
    if (_inspectorMode == Standalone) {
        if (any) {
            rebuildToolMenus();
            enableControlsInView(_mainView, true, _closeHUDButton);
            updateSelectedTools();
        } else {
            enableControlsInView(_mainView, false, _closeHUDButton);
        }
        return;
    }
    if (_inspectorMode == SmartShown || anyForceFlag()) {
        if (any) {
            centerWindowUnderSelectedGraphics();
            orderFront();
            rebuildToolMenus();
            // The modified-shape request is used once and cleared. The crop request is not cleared
            // here and applies again on later refreshes that offer Crop. The mask request opens
            // the effects pane whether or not it is offered.
            if (_forceSelectModifiedShapeTools && _toolsPopup->itemWithTag(ModifiedShapeTools)) {
                selectToolsWithTag(ModifiedShapeTools);
                _forceSelectModifiedShapeTools = false;
            } else if (_forceSelectCropTools && _toolsPopup->itemWithTag(CropTools)) {
                selectToolsWithTag(CropTools);
            } else if (_forceSelectMaskTools) {
                selectToolsWithTag(ImageEffectsTools);
            }
            updateSelectedTools();
            if (_forceSelectMaskTools) {
                // The effects pane selects its mask effect (item tag 34) when it comes.
                if (const Pane* pane = paneForTag(ImageEffectsTools); pane && pane->action) {
                    // The action has no parent and is destroyed when this block ends, so the
                    // pane's action hook gets it for the length of the call only.
                    QAction mask;
                    mask.setData(34);
                    pane->action(*this, &mask);
                }
                _forceSelectMaskTools = false;
            }
        } else {
            orderOut();
        }
    } else {
        orderOut();
    }
    // The application menu is rebuilt once more on every refresh with a selection, unless a group
    // request asked to skip it this once.
    if (any) {
        if (_forceSelectGroupTools) {
            _forceSelectGroupTools = false;
            return;
        }
        rebuildToolMenus();
        _forceSelectGroupTools = false;
    } else {
        setToolsMenuNoSelection();
    }
}

void HUDWindowController::updateSelectedTools()
{
    // Only tags from SizeTools to 27 have a pane to update, and only while something is selected.
    if (_selectedGraphics.isEmpty() || _currToolsTag < SizeTools || _currToolsTag > 27)
        return;
    if (const Pane* pane = paneForTag(_currToolsTag); pane && pane->update)
        pane->update(*this);
}

// --- Panes ---

QWidget* HUDWindowController::paneView(int tag)
{
    // Panes are built on first request and cached for the controller's lifetime, one per tag.
    // Their text fields are hooked before reparenting, and the pane stays hidden until
    // selectToolsWithTag shows it.
    for (const auto& [t, view] : _paneViews)
        if (t == tag)
            return view;
    const Pane* pane = paneForTag(tag);
    QWidget* view = pane && pane->factory ? pane->factory(*this) : emptyPane();
    watchKeysOfTextFields(view);
    view->setParent(_mainView);
    view->hide();
    _paneViews.append({tag, view});
    return view;
}

void HUDWindowController::selectToolsWithTag(int tag)
{
    // Any pane choice, even the one already shown, cancels the pending start fold.
    _startFoldPending = false;
    if (tag == _currToolsTag)
        return;
    const int oldTag = _currToolsTag;
    QWidget* pane = paneView(tag);
    // While a move is running this is its end frame, so the new frame is centred on where the
    // window is going.
    const QRectF frame = windowFrame();
    QSize paneSize = pane->size();
    if (const Pane* row = paneForTag(tag); row && row->fixedSize.height() > 0)
        paneSize.setHeight(row->fixedSize.height());
    // The size comes from the saved preview window size, 22 pixels shorter in height; width 500
    // and height 372 give a 500 by 350 pane. A zero width means no saved size, and 495 by 350 is
    // used.
    if (tag == FontPreviewTools) {
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        const double width = defaults.floatForKey(QStringLiteral("LBFontPreviewWindowWidth"));
        if (width != 0.0)
            paneSize = QSize(
                qRound(width),
                qRound(defaults.floatForKey(QStringLiteral("LBFontPreviewWindowHeight")) - 22));
        else
            paneSize = QSize(495, 350);
    }
    pane->resize(paneSize);
    // Top edge kept, centred on the old frame.
    QRectF newFrame(frame.x() + (frame.width() - paneSize.width()) / 2.0, frame.y(),
                    paneSize.width(), paneSize.height() + 20);
    // Only docked palettes are kept within the allowed area.
    if (_inspectorMode != Standalone)
        newFrame = constrainedWindowRect(newFrame);
    // Coming from the collapsed button (or from no pane at all), the button goes away before the
    // pane appears.
    if (oldTag < SizeTools) {
        _collapsedView->hide();
        _mainView->setCollapsed(false);
    }
    if (_currTools) {
        _currTools->hide();
        // The pane being left gets its paneLeft hook before the window moves.
        if (const Pane* old = paneForTag(oldTag); old && old->paneLeft)
            old->paneLeft(*this);
    }
    setWindowFrame(newFrame, true);
    _titleBarView->setGeometry(0, 0, qRound(newFrame.width()), 20);
    _titleBarView->show();
    _titleBarView->raise();
    _toolsPulldown->move(_titleBarView->width() - 22, 2);
    // Centred once for the new width and again after the selection below, since the chosen title
    // can give the popup a different width.
    _toolsPopup->move(int((_titleBarView->width() - _toolsPopup->width()) / 2), 2);
    pane->move(0, 20);
    pane->show();
    _currTools = pane;
    _currToolsTag = tag;
    // The tag is stored first, because updateSelectedTools works from _currToolsTag.
    updateSelectedTools();
    if (_inspectorMode == Standalone)
        enableControlsInView(_mainView, true, _closeHUDButton);
    _toolsPopup->selectItemWithTag(tag);
    _toolsPopup->move(int((_titleBarView->width() - _toolsPopup->width()) / 2), 2);
}

void HUDWindowController::rememberTagForKind(int tag)
{
    // The Group pane is offered only while a group is selected: remembered for the kind, it
    // would come back for graphics that are in no group (after Ungroup, say).
    if (tag == GroupTools)
        return;
    // Crop-tool choices for crop shapes are not remembered, so a crop shape goes back to its last
    // other pane. A text crop remembers any pane, crop included.
    switch (_selectedGraphicType) {
    case ImageKind: _preferredImageToolsTag = tag; break;
    case TextBoxKind:
        (_selectedGraphicIsCrop ? _preferredTextCropToolsTag : _preferredTextToolsTag) = tag;
        break;
    case LineKind: _preferredLineToolsTag = tag; break;
    case BarcodeKind: _preferredBarcodeToolsTag = tag; break;
    case MixedKind: _preferredMixedToolsTag = tag; break;
    case ShapeKind:
        if (!_selectedGraphicIsCrop)
            _preferredShapeToolsTag = tag;
        else if (tag != CropTools)
            _preferredShapeCropToolsTag = tag;
        break;
    case ShapeWithTextKind: _preferredShapeWithTextToolsTag = tag; break;
    default: // several shape kinds, modified shapes: nothing remembered
        break;
    }
}

void HUDWindowController::toolsPopupAction(int tag)
{
    // Any perspective adjustment under way ends before the pane changes.
    stopAdjustingPerspectiveIfNecessary();
    // forceOpen acts only for a SmartHidden palette; other modes just switch panes.
    if (!isWindowVisible())
        forceOpen();
    _toolsPopup->selectItemWithTag(tag);
    selectToolsWithTag(tag);
    // Remembered only after the pane is shown, against the kind found by the last rebuild.
    rememberTagForKind(tag);
}

void HUDWindowController::collapseButtonAction(bool animate)
{
    _startFoldPending = false;
    // A SmartHidden palette just hides and keeps its state.
    if (_inspectorMode == SmartHidden) {
        orderOut();
        return;
    }
    if (_inspectorMode == Standalone) {
        // The window's position is saved as a string so the next standalone palette can open
        // there.
        platform::UserDefaults::standardUserDefaults().setObject(
            platform::stringFromPoint(QPointF(_window->pos())),
            QStringLiteral("Standalone Inspector Location"));
        orderOut();
        QList<InspectorPalette*> standalone = LBProcessState::standaloneInspectorPalettes();
        standalone.removeAll(this);
        LBProcessState::setStandaloneInspectorPalettes(standalone);
        // Not inside its own action: the button's click is still on the stack.
        deleteLater();
        return;
    }
    const QRectF frame = windowFrame();
    // Worked case: a frame at x = 65 and 300 wide puts the 40-pixel button at x = 65 + (300 - 40)
    // / 2 = 195, top edge kept.
    const QPointF origin(frame.x() + (frame.width() - 40) / 2.0, frame.y());
    // The button shows no title bar, also when no pane was shown yet.
    _titleBarView->hide();
    // The pane shown gets its paneLeft hook, as when switching panes.
    if (_currTools) {
        _currTools->hide();
        if (const Pane* old = paneForTag(_currToolsTag); old && old->paneLeft)
            old->paneLeft(*this);
        _currTools = nullptr;
    }
    // The frame is first set to 41 by 20, then to 40 by 19 after the view is marked collapsed.
    setWindowFrame(constrainedWindowRect(QRectF(origin, QSizeF(41, 20))), animate);
    _mainView->setCollapsed(true);
    _collapsedView->move(0, 0);
    _collapsedView->show();
    setWindowFrame(constrainedWindowRect(QRectF(origin, QSizeF(40, 19))), animate);
    // This tag is what makes the next double click or button click reopen a pane.
    _currToolsTag = CollapsedTools;
}

void HUDWindowController::processDoubleClickInView()
{
    if (_currToolsTag == CollapsedTools) {
        // The kind is recomputed from the stored graphics, while the crop flag is the one left by
        // the last rebuild.
        const int tag = preferredTagForKind(graphicKind(_selectedGraphics), _selectedGraphicIsCrop);
        selectToolsWithTag(tag);
        _toolsPopup->selectItemWithTag(tag);
    } else {
        collapseButtonAction(true);
    }
}

void HUDWindowController::forceOpen()
{
    // Only a SmartHidden palette is opened by force; in the other modes it is already shown or
    // handled by its mode.
    if (_inspectorMode != SmartHidden)
        return;
    updateSelectedTools();
    centerWindowUnderSelectedGraphics();
    orderFront();
    // Unlike orderFront, this also gives the window keyboard focus.
    _window->activateWindow();
}

void HUDWindowController::setStandaloneToolTag(int tag, const QPointF& windowOrigin)
{
    selectToolsWithTag(tag);
    // A standalone palette starts with its controls off until a refresh brings a selection; the
    // close button stays on.
    enableControlsInView(_mainView, false, _closeHUDButton);
    _window->move(windowOrigin.toPoint());
    orderFront();
}

void HUDWindowController::enableControlsInView(QWidget* view, bool enable, QWidget* except)
{
    // Only direct children are visited, and the walk goes deeper only into containers that hold
    // the exempt widget. With no exception every direct child simply takes the new state, and Qt
    // passes it on to its descendants.
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == except) {
            child->setEnabled(true);
            continue;
        }
        // Containers stay enabled so the close button inside them can be used.
        if (except && child->isAncestorOf(except))
            enableControlsInView(child, enable, except);
        else
            child->setEnabled(enable);
        child->update();
    }
}

// --- Text views ---

void HUDWindowController::addTextView(platform::TextView* view)
{
    // The list is made on first use; entries are guarded pointers, so views destroyed later are
    // skipped by textViews.
    if (!_textViewArray) {
        _textViewArray.emplace();
        _textViewArray->reserve(1);
    }
    _textViewArray->append(view);
}

void HUDWindowController::clearTextViews()
{
    // Drops the list itself; the views are not touched.
    _textViewArray.reset();
}

QList<platform::TextView*> HUDWindowController::textViews() const
{
    QList<platform::TextView*> views;
    // Without a list this returns empty.
    if (_textViewArray)
        for (const QPointer<platform::TextView>& view : *_textViewArray)
            if (view)
                views.append(view);
    return views;
}

void HUDWindowController::updateFontTools()
{
    // Refreshes only while that pane is the one shown; otherwise the pane updates when next
    // selected.
    if (_currToolsTag == FontTools)
        updateSelectedTools();
}

void HUDWindowController::updateFontPreviewTools()
{
    // Same rule for the font preview pane.
    if (_currToolsTag == FontPreviewTools)
        updateSelectedTools();
}

void HUDWindowController::updateTypographyTools()
{
    // Same rule for the typography pane.
    if (_currToolsTag == TypographyTools)
        updateSelectedTools();
}

// --- Observers, help ---

void HUDWindowController::graphicSelectionWillChange()
{
    // A pending typing commit lands on the graphics it was typed for.
    flushPendingTextCommit();
    // Taking focus away ends any editing left in a field of the palette.
    if (QWidget* focus = _window->focusWidget())
        focus->clearFocus();
    // Only the pane shown is told; cached panes that are hidden are not.
    if (const Pane* pane = paneForTag(_currToolsTag); pane && pane->selectionWillChange)
        pane->selectionWillChange(*this);
    // Set on every selection change, whichever pane is shown.
    _reloadFontPreviewString = true;
    // What was said of a value typed for the graphics selected until now.
    platform::FieldNotice::hideInWindow(_window);
}
