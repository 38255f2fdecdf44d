// The canvas's life and links, its page geometry, the selection, hit testing, the undoable
// start and end of in-place editing and the echo of a moving rectangle on the rulers.

#include "canvas/LBGraphicView.h"

#include "canvas/LBGraphicViewTracker.h"
#include "canvas/PastedGraphicsReading.h"
#include "canvas/TextEditingController.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/PicturePreparation.h"
#include "platform/ui/OtherProgramDrop.h"
#include "platform/ui/RulerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBImage.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

// Name of the notification the constructor observes: a post whose object is this canvas's
// document, with "LBPageIndex" in its user info, moves the canvas to that page.
const QString kSetPageIndex = QStringLiteral("LBSetPageIndex");

// Rounds halves up, toward positive infinity: 2.5 gives 3, and -2.5 gives floor(-2.0) = -2, not
// -3.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

} // namespace

LBGraphicView::LBGraphicView(QWidget* parent) : QWidget(parent)
{
    // Each canvas hands the same shared controller to the process state, so building a second
    // canvas sets it again to the same object.
    LBProcessState::setTextEditing(&TextEditingController::shared());
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);

    // These flags and the trim and guideline settings are read from the user defaults once, here;
    // this file never reads those keys again.
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    _gvFlags.snapsToGrid = defaults.boolForKey(QStringLiteral("Snap To Grid"));
    _gvFlags.showsGridAbove = defaults.boolForKey(QStringLiteral("Show Grid"));
    _gvFlags.showsGridBelow = defaults.boolForKey(QStringLiteral("Show Grid Below"));
    _trimToPage = defaults.boolForKey(QStringLiteral("Trim To Page"));
    _drawPostalGuidelines = defaults.boolForKey(QStringLiteral("DrawPostalGuidelines"));
    // Opaque light grey with all three channels at 0.8.
    _gridColor = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);

    // Single shot: each start fires unhideKnobs() once, 500 ms later, and a start before it fires
    // pushes the time back.
    _unhideKnobsTimer = new QTimer(this);
    _unhideKnobsTimer->setSingleShot(true);
    _unhideKnobsTimer->setInterval(500);
    // Named so that tests can follow it instead of the clock.
    _unhideKnobsTimer->setObjectName(QStringLiteral("unhideKnobsTimer"));
    connect(_unhideKnobsTimer, &QTimer::timeout, this, &LBGraphicView::unhideKnobs);
    // Single shot as well, so resetDynamicGuides() runs once, 150 ms after the last start.
    _hideDynamicGuidesTimer = new QTimer(this);
    _hideDynamicGuidesTimer->setSingleShot(true);
    _hideDynamicGuidesTimer->setInterval(150);
    connect(_hideDynamicGuidesTimer, &QTimer::timeout, this, &LBGraphicView::resetDynamicGuides);

    observeTextViewDrags();
    // Other programs' drops are read away from the window from their first drag on.
    platform::OtherProgramDrop::watchDrags();
    // The returned token is kept because the lambda captures this; resetting the token in the
    // destructor ends the observation.
    _favoritesObserver = platform::NotificationCenter::defaultCenter().addObserver(
        LBGraphicAddedToFavorites, nullptr, [this](const platform::Notification& notification) {
            graphicAddedToFavorites(notification);
        });
    // Mouse move events reach the canvas even when no button is pressed.
    setMouseTracking(true);
    _setPageIndexObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kSetPageIndex, nullptr, [this](const platform::Notification& notification) {
            const LBDocument* doc = document();
            // Posts for other documents are ignored, and so is every post while the canvas has no
            // document. A post without "LBPageIndex" gives an invalid QVariant, whose toLongLong()
            // is 0.
            if (doc && notification.object == doc)
                setPageIndex(
                    notification.userInfo.value(QStringLiteral("LBPageIndex")).toLongLong());
        });
}

LBGraphicView::~LBGraphicView()
{
    // Crop mode and a placeholder fill leave no undo group open behind them.
    closeCropUndoGroups();
    // Placing, pasting and every observer are stopped before the tracker and the editor go, so no
    // lambda captured in the constructor runs on a canvas being torn down.
    stopPlacingPictures();
    _placingFiles.reset();
    stopPasting();
    _favoritesObserver.reset();
    _setPageIndexObserver.reset();
    _textDragStartedObserver.reset();
    _textDragEndedObserver.reset();
    _tracker.reset();
    endEditing();
    // Any palette still pointing at this canvas is cleared, so it is not left holding a pointer to
    // a destroyed view.
    for (InspectorPalette* palette : LBProcessState::allInspectorPalettes()) {
        if (palette->selectedGraphicView() == this)
            palette->setSelectedGraphicView(nullptr);
    }
}

bool LBGraphicView::isDraggingOut()
{
    // The flag lives in the process state, so all canvases share it; it is not kept per view.
    return LBProcessState::isDraggingOut();
}

void LBGraphicView::setDraggingOut(bool draggingOut)
{
    LBProcessState::setDraggingOut(draggingOut);
}

// ==== Links ===============================================================================

void LBGraphicView::setWindowController(CanvasHost* controller)
{
    // Open crop undo groups are closed only on a real change of controller. Setting the same
    // controller again leaves them open.
    if (controller != _windowController)
        closeCropUndoGroups();
    _windowController = controller;
    // The zoom comes from the controller, so the stored page size is applied again to resize the
    // widget for the new zoom.
    setCanvasSize(_canvasSize);
    update();
}

LBDocument* LBGraphicView::document() const
{
    return _windowController ? _windowController->document() : nullptr;
}

LBDocument::Page* LBGraphicView::graphics() const
{
    LBDocument* doc = document();
    return doc ? doc->graphicsOnPage(_pageIndex) : nullptr;
}

void LBGraphicView::setPageIndex(qint64 index)
{
    // Only stores the index: nothing is redrawn here, and graphics() uses the new page from its
    // next call on.
    _pageIndex = index;
}

double LBGraphicView::zoomFactor() const
{
    const double z = _windowController ? _windowController->zoomFactor() : 1.0;
    // A missing controller or a zoom of zero or less gives 1.0. Every division by zoomFactor() in
    // this file therefore has a positive divisor; a controller reporting 0 is treated as 1.0.
    return z > 0.0 ? z : 1.0;
}

platform::UndoManager* LBGraphicView::undoManager() const
{
    LBDocument* doc = document();
    return doc ? doc->undoManager() : nullptr;
}

void LBGraphicView::setUndoActionName(const QString& key) const
{
    // The key is looked up in the UndoStrings table. Without an undo manager the name is dropped.
    if (platform::UndoManager* undo = undoManager())
        undo->setActionName(platform::LocalizedString(key, QStringLiteral("UndoStrings")));
}

qint64 LBGraphicView::selectedLayerIndex() const
{
    LBDocument* doc = document();
    return doc ? doc->selectedLayerIndex() : 0;
}

LBDocument::Layer* LBGraphicView::selectedLayer() const
{
    LBDocument::Page* page = graphics();
    const qint64 index = selectedLayerIndex();
    // An index of -1, or one at or past the page's layer count, gives no layer rather than an
    // out-of-range access.
    return page && index >= 0 && index < page->size() ? &(*page)[index] : nullptr;
}

bool LBGraphicView::selectedLayerIsVisible() const
{
    LBDocument* doc = document();
    // Asks the document about its own selected layer index, so this is false without a document.
    return doc && doc->layerAtIndexIsVisible(doc->selectedLayerIndex());
}

qsizetype LBGraphicView::indexInSelectedLayer(const LBGraphic* graphic) const
{
    const LBDocument::Layer* layer = selectedLayer();
    if (!layer || !graphic)
        return -1;
    // Asked for each graphic a command changes: a walk of the layer each time made a
    // command on many cost as many times the layer.
    const auto hint = _layerIndexHints.constFind(graphic);
    // A hint counts only if that slot still holds this very graphic, so a hint left behind by an
    // insertion or removal falls through to the misses below and does no harm.
    if (hint != _layerIndexHints.cend() && *hint < layer->size()
        && layer->at(*hint).get() == graphic) {
        ++_layerIndexHits;
        return *hint;
    }
    // Too many misses since the last rebuild triggers a full table rebuild. If lookups missed more
    // than they hit, rebuilds are not paying off, so the allowance doubles, up to the layer size
    // plus 8; otherwise it drops back to 8. With 8 allowed, 2 hits and 9 misses on a 100-graphic
    // layer, the allowance becomes min(16, 108) = 16 and 100 entries are hashed.
    if (++_layerIndexMisses > _layerIndexMissesAllowed) {
        constexpr qsizetype kFewestMissesAllowed = 8;
        _layerIndexMissesAllowed = _layerIndexHits < _layerIndexMisses
                                       ? std::min<qsizetype>(2 * _layerIndexMissesAllowed,
                                                             layer->size() + kFewestMissesAllowed)
                                       : kFewestMissesAllowed;
        _layerIndexHits = 0;
        _layerIndexMisses = 0;
        _layerIndexHints.clear();
        _layerIndexHints.reserve(layer->size());
        for (qsizetype i = 0; i < layer->size(); ++i)
            _layerIndexHints.insert(layer->at(i).get(), i);
        // A graphic that is not in the layer is absent from the fresh table and gives -1.
        return _layerIndexHints.value(graphic, -1);
    }
    // Between rebuilds, a miss scans from index 0 and caches the first match it finds.
    for (qsizetype i = 0; i < layer->size(); ++i) {
        if (layer->at(i).get() == graphic) {
            _layerIndexHints.insert(graphic, i);
            return i;
        }
    }
    return -1;
}

LBGraphicPtr LBGraphicView::sharedGraphic(LBGraphic* graphic) const
{
    // Gives null for a graphic that no shared pointer owns, or one whose last owner is already
    // gone, because weak_from_this() is then empty.
    return graphic ? graphic->weak_from_this().lock() : nullptr;
}

// ==== Page geometry =======================================================================

void LBGraphicView::setVisiblePageRect(const QRectF& rect)
{
    const double z = zoomFactor();
    // Widget pixels become whole page points. At zoom 2, x = 101 gives 50.5, which rounds to 51.
    const QRectF r(roundHalfUp(rect.x() / z), roundHalfUp(rect.y() / z),
                   roundHalfUp(rect.width() / z), roundHalfUp(rect.height() / z));
    // The origin handed to the graphics is the rounded top-left plus the face offset, the same sum
    // pageOriginForGraphics() gives once _visiblePageRect is stored.
    setVisiblePageOriginForGraphics(
        QPointF(r.x() + _faceOffset.width(), r.y() + _faceOffset.height()));
    _visiblePageRect = r;
}

void LBGraphicView::setVisiblePageOriginForGraphics(const QPointF& origin)
{
    LBDocument::Page* page = graphics();
    if (!page)
        return;
    // Graphics on every layer are moved, hidden layers included, not only those of the selected
    // layer.
    for (const LBDocument::Layer& layer : std::as_const(*page)) {
        for (qsizetype i = layer.size() - 1; i >= 0; --i) {
            LBGraphic& graphic = *layer.at(i);
            graphic.setVisiblePageOriginKeepingPlace(origin);
            // The box being edited has its editor placed again after its origin moved, so the
            // editor stays over the box.
            if (&graphic == _editingGraphic && _editorView) {
                if (auto* box = dynamic_cast<LBTextArea*>(&graphic))
                    TextEditingController::shared().placeEditor(*box, *_editorView);
            }
        }
    }
}

QPointF LBGraphicView::pageOriginForGraphics() const
{
    return _visiblePageRect.topLeft() + QPointF(_faceOffset.width(), _faceOffset.height());
}

void LBGraphicView::setVisiblePageOriginForGraphic(LBGraphic* graphic) const
{
    // Both this method and takeIntoPageFrame() use pageOriginForGraphics(). This one calls
    // setVisiblePageOrigin(); takeIntoPageFrame() calls the KeepingPlace form that
    // setVisiblePageOriginForGraphics() also uses.
    if (graphic)
        graphic->setVisiblePageOrigin(pageOriginForGraphics());
}

void LBGraphicView::takeIntoPageFrame(LBGraphic& graphic) const
{
    graphic.setVisiblePageOriginKeepingPlace(pageOriginForGraphics());
}

// ==== Size and scrolling ==================================================================

void LBGraphicView::setCanvasSize(const QSizeF& size)
{
    _canvasSize = size;
    const double z = zoomFactor();
    // The size is stored in page points and the widget size is rounded up to whole pixels: a width
    // of 100.2 at zoom 2 is 200.4, which becomes 201.
    resize(int(std::ceil(size.width() * z)), int(std::ceil(size.height() * z)));
    // An editor laid over a box follows the zoom with it.
    for (platform::TextView* editor :
         findChildren<platform::TextView*>(QString(), Qt::FindDirectChildrenOnly))
        editor->setSuperviewScale(z);
}

platform::ScrollView* LBGraphicView::enclosingScrollView() const
{
    // The search starts at the parent, so the canvas itself is never returned even if it is a
    // scroll view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* scrollView = qobject_cast<platform::ScrollView*>(w))
            return scrollView;
    }
    return nullptr;
}

QRectF LBGraphicView::visibleRect() const
{
    // Without a scroll view or a document view, the whole widget rect is used.
    const double z = zoomFactor();
    const platform::ScrollView* scrollView = enclosingScrollView();
    QRectF pixels(rect());
    if (const QWidget* documentView = scrollView ? scrollView->documentView() : nullptr) {
        // The canvas may lie on the document view (the page view in design mode).
        const QRect visible = scrollView->documentVisibleRect();
        // When the canvas sits inside the document view, the visible part is shifted into canvas
        // coordinates and clipped to the canvas. Dividing by the zoom then gives page points: (0,
        // 0, 800, 600) at zoom 2 becomes (0, 0, 400, 300).
        pixels = documentView == this
                     ? QRectF(visible)
                     : QRectF(visible.translated(-mapTo(documentView, QPoint(0, 0))))
                           .intersected(QRectF(rect()));
    }
    return {pixels.x() / z, pixels.y() / z, pixels.width() / z, pixels.height() / z};
}

void LBGraphicView::scrollPoint(const QPointF& point)
{
    // The page point is converted to widget pixels, and toPoint() rounds it to the nearest pixel.
    if (platform::ScrollView* scrollView = enclosingScrollView())
        scrollView->scrollToPoint(convertToWidget(point).toPoint());
}

void LBGraphicView::viewDidScroll()
{
    // The move loop runs again on a scroll only while a drag that began in this canvas is under
    // way.
    if (_dragOriginatedInThisView)
        performMoveLoop(QPointF(-1.0, -1.0));
}

void LBGraphicView::setNeedsDisplayInRect(const QRectF& rect)
{
    // Once the whole canvas is marked, further partial marks are skipped.
    if (_wholeCanvasMarked)
        return;
    const double z = zoomFactor();
    // toAlignedRect() rounds outward, and one more pixel is added on each side. At zoom 1.5,
    // (10.3, 5, 2, 2) becomes (15.45, 7.5, 3, 3), then (15, 7, 4, 4), then (14, 6, 6, 6).
    const QRectF pixels(rect.x() * z, rect.y() * z, rect.width() * z, rect.height() * z);
    update(pixels.toAlignedRect().adjusted(-1, -1, 1, 1));
}

QPointF LBGraphicView::convertFromWidget(const QPointF& position) const
{
    // Only the zoom is applied, with no scroll offset, because the widget itself is the scaled
    // page.
    return position / zoomFactor();
}

QPointF LBGraphicView::convertToWidget(const QPointF& point) const
{
    return point * zoomFactor();
}

bool LBGraphicView::event(QEvent* event)
{
    // Qt sends ParentChange only to the widget whose own parent changed, so the scroll view is
    // looked up again when the canvas itself is reparented.
    if (event->type() == QEvent::ParentChange) {
        // Scrolling while this canvas moves its selection moves the selection along.
        platform::ScrollView* scrollView = enclosingScrollView();
        if (scrollView != _observedScrollView) {
            // The old connection is dropped first, so at most one scroll view drives
            // viewDidScroll().
            disconnect(_scrollConnection);
            _observedScrollView = scrollView;
            if (scrollView) {
                _scrollConnection = connect(scrollView, &platform::ScrollView::boundsDidChange,
                                            this, &LBGraphicView::viewDidScroll);
            }
        }
    }
    return QWidget::event(event);
}

void LBGraphicView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Gaining focus clears the markers on both rulers.
    updateRulers();
}

void LBGraphicView::addSubview(QWidget* view)
{
    if (!view)
        return;
    // A widget given a new parent in Qt is hidden, which is why show() follows.
    view->setParent(this);
    // Frames of editors are in page points, as the graphics' bounds; the canvas shows them
    // zoomed.
    if (auto* editor = qobject_cast<platform::TextView*>(view))
        editor->setSuperviewScale(zoomFactor());
    view->show();
}

// ==== Invalidation ========================================================================

void LBGraphicView::setNeedsDisplayInGraphicArea(const LBGraphic& graphic)
{
    // The margin is 16 widget pixels expressed in page points: at zoom 2 it is 8 points, which
    // setNeedsDisplayInRect() turns back into 16 pixels. A group member redraws its whole group's
    // bounds.
    const double margin = 16.0 / zoomFactor();
    const QRectF area = graphic.isGrouped() ? graphic.groupDrawingBounds()
                                            : graphic.shadowDrawingBoundsWithHandles(true);
    setNeedsDisplayInRect(area.adjusted(-margin, -margin, margin, margin));
}

void LBGraphicView::invalidateGraphic(LBGraphic* graphic)
{
    if (!graphic)
        return;
    setNeedsDisplayInGraphicArea(*graphic);
    // A selected graphic that has left the selected layer is dropped from the selection.
    // deselectGraphic() returns early for a grouped graphic outside the layer, which is why
    // deselectGraphic2() follows. That call comes back here with the graphic no longer selected,
    // so there is no loop.
    if (graphicIsSelected(graphic) && indexInSelectedLayer(graphic) < 0) {
        if (LBGraphicPtr shared = sharedGraphic(graphic)) {
            deselectGraphic(shared);
            // A member of a group that left the layer is no group member here any more:
            // it leaves the selection alone.
            deselectGraphic2(shared);
        }
    }
}

void LBGraphicView::invalidateGraphics(const QList<LBGraphicPtr>& list)
{
    for (const LBGraphicPtr& graphic : list)
        invalidateGraphic(graphic.get());
}

// ==== Selection ===========================================================================

QList<LBGraphicPtr> LBGraphicView::selectedGraphics(bool includeLocked) const
{
    // With none locked, the selection itself (shared, not copied): callers ask often, and a
    // copy of many thousands of graphics each time cost more than what they asked for.
    const auto locked = [](const LBGraphicPtr& graphic) { return graphic->locked(); };
    // Passing true, or having no locked graphics, returns the member list itself. Otherwise
    // everything before the first locked graphic is copied, then the rest is filtered. For [A, L,
    // B, M] with L and M locked, mid() gives [A] and copy_if adds B.
    const auto firstLocked =
        std::find_if(_selectedGraphics.cbegin(), _selectedGraphics.cend(), locked);
    if (includeLocked || firstLocked == _selectedGraphics.cend())
        return _selectedGraphics;
    QList<LBGraphicPtr> list;
    // At least one graphic, the first locked one, is left out, so size - 1 is enough.
    list.reserve(_selectedGraphics.size() - 1);
    list.append(_selectedGraphics.mid(0, firstLocked - _selectedGraphics.cbegin()));
    std::copy_if(firstLocked + 1, _selectedGraphics.cend(), std::back_inserter(list),
                 [&locked](const LBGraphicPtr& graphic) { return !locked(graphic); });
    return list;
}

QList<LBGraphicPtr> LBGraphicView::orderedSelectedGraphics() const
{
    // Locked graphics are left out, as in selectedGraphics(false).
    QList<LBGraphicPtr> list = selectedGraphics(false);
    // Each graphic's index looked up once (those not in the layer as -1, first).
    QHash<const LBGraphic*, qsizetype> indexes;
    if (const LBDocument::Layer* layer = selectedLayer()) {
        indexes.reserve(layer->size());
        // Filled from the back, so if a graphic sits in the layer twice, its lowest index wins.
        for (qsizetype i = layer->size() - 1; i >= 0; --i)
            indexes.insert(layer->at(i).get(), i);
    }
    // Sorting is by layer index, and the stable sort keeps selection order among equal keys. A
    // selection [C at 5, X not in layer, A at 2] becomes [X, A, C].
    std::stable_sort(list.begin(), list.end(),
                     [&indexes](const LBGraphicPtr& a, const LBGraphicPtr& b) {
                         return indexes.value(a.get(), -1) < indexes.value(b.get(), -1);
                     });
    return list;
}

bool LBGraphicView::graphicIsSelected(const LBGraphic* graphic) const
{
    // _selectedSet always holds exactly the raw pointers of _selectedGraphics; every method here
    // that changes one changes the other in the same step.
    return _selectedSet.contains(graphic);
}

void LBGraphicView::postSelectionWillChange()
{
    platform::NotificationCenter::defaultCenter().post(LBGraphicViewSelectionWillChangeNotification,
                                                       this);
}

void LBGraphicView::postSelectionDidChange()
{
    // Cursor rects are invalidated before observers hear of the change.
    invalidateCursorRects();
    platform::NotificationCenter::defaultCenter().post(LBGraphicViewSelectionDidChange, this);
}

void LBGraphicView::selectGraphic2(const LBGraphicPtr& graphic)
{
    // A null or already selected graphic gives no notification and no undo step.
    if (!graphic || graphicIsSelected(graphic.get()))
        return;
    postSelectionWillChange();
    if (platform::UndoManager* undo = undoManager()) {
        // Undo goes through group-aware deselectGraphic(). The closure holds a shared pointer,
        // which keeps the graphic alive while the step is on the stack, and the QPointer makes the
        // step do nothing once the canvas is gone.
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this), graphic] {
            if (view)
                view->deselectGraphic(graphic);
        });
    }
    _selectedGraphics.append(graphic);
    _selectedSet.insert(graphic.get());
    invalidateGraphic(graphic.get());
    // Every selection change resets the paste cascade offset to (10, 10).
    _pasteCascadeDelta = QPointF(10.0, 10.0);
    postSelectionDidChange();
    updateRulers();
}

void LBGraphicView::deselectGraphic2(const LBGraphicPtr& graphic)
{
    if (!graphic || !graphicIsSelected(graphic.get()))
        return;
    // Editing ends first, and that registers its own undo step before this one.
    if (graphic.get() == _editingGraphic)
        endEditing();
    postSelectionWillChange();
    if (platform::UndoManager* undo = undoManager()) {
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this), graphic] {
            if (view)
                view->selectGraphic(graphic);
        });
    }
    _selectedGraphics.removeIf([&graphic](const LBGraphicPtr& g) { return g == graphic; });
    _selectedSet.remove(graphic.get());
    invalidateGraphic(graphic.get());
    _pasteCascadeDelta = QPointF(10.0, 10.0);
    postSelectionDidChange();
    updateRulers();
    // After leaving the selection, a curve has no control point selected and the fill image is no
    // longer downsampled.
    if (auto* curve = dynamic_cast<LBCurvedLine*>(graphic.get()))
        curve->selectControlPointAtIndex(-1, true, false);
    graphic->downsampleFillImage(false);
}

void LBGraphicView::selectGraphics2(const QList<LBGraphicPtr>& graphics)
{
    QSet<const LBGraphic*> selected;
    selected.reserve(_selectedGraphics.size() + graphics.size());
    for (const LBGraphicPtr& graphic : std::as_const(_selectedGraphics))
        selected.insert(graphic.get());
    // A graphic that is not in the selected layer leaves the selection as it comes
    // (invalidateGraphic()): it is never selected.
    QSet<const LBGraphic*> inLayer;
    if (const LBDocument::Layer* layer = selectedLayer()) {
        inLayer.reserve(layer->size());
        for (const LBGraphicPtr& graphic : *layer)
            inLayer.insert(graphic.get());
    }
    QList<LBGraphicPtr> added;
    for (const LBGraphicPtr& graphic : graphics) {
        // Nulls, graphics already selected, repeats within the list and graphics outside the
        // selected layer are all skipped, unlike in selectGraphic2(). For [A, A, Z] with Z outside
        // the layer and nothing selected, only A is added.
        if (graphic && !selected.contains(graphic.get()) && inLayer.contains(graphic.get())) {
            selected.insert(graphic.get());
            added.append(graphic);
        }
    }
    if (added.isEmpty())
        return;
    postSelectionWillChange();
    if (platform::UndoManager* undo = undoManager()) {
        // The whole batch becomes one undo step.
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this), added] {
            if (view)
                view->deselectGraphics2(added);
        });
    }
    _selectedGraphics.append(added);
    for (const LBGraphicPtr& graphic : std::as_const(added))
        _selectedSet.insert(graphic.get());
    // Only the area is redrawn, not invalidateGraphic(): every added graphic was just checked to
    // be in the layer.
    for (const LBGraphicPtr& graphic : std::as_const(added))
        setNeedsDisplayInGraphicArea(*graphic);
    _pasteCascadeDelta = QPointF(10.0, 10.0);
    postSelectionDidChange();
    updateRulers();
}

void LBGraphicView::deselectGraphics2(const QList<LBGraphicPtr>& graphics)
{
    QSet<const LBGraphic*> leaving;
    for (const LBGraphicPtr& graphic : graphics) {
        if (graphic)
            leaving.insert(graphic.get());
    }
    QList<LBGraphicPtr> removed;
    // Collected in selection order; graphics in the list that are not selected are ignored.
    for (const LBGraphicPtr& graphic : std::as_const(_selectedGraphics)) {
        if (leaving.contains(graphic.get()))
            removed.append(graphic);
    }
    if (removed.isEmpty())
        return;
    // Editing ends before observers hear of the change if the edited graphic is among those
    // leaving.
    if (leaving.contains(_editingGraphic))
        endEditing();
    postSelectionWillChange();
    if (platform::UndoManager* undo = undoManager()) {
        // Undo re-selects only those still in the selected layer, because selectGraphics2()
        // filters them again.
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this), removed] {
            if (view)
                view->selectGraphics2(removed);
        });
    }
    _selectedGraphics.removeIf(
        [&leaving](const LBGraphicPtr& graphic) { return leaving.contains(graphic.get()); });
    // Subtracting pointers that were never selected changes nothing.
    _selectedSet.subtract(leaving);
    for (const LBGraphicPtr& graphic : std::as_const(removed))
        setNeedsDisplayInGraphicArea(*graphic);
    _pasteCascadeDelta = QPointF(10.0, 10.0);
    postSelectionDidChange();
    updateRulers();
    for (const LBGraphicPtr& graphic : std::as_const(removed)) {
        if (auto* curve = dynamic_cast<LBCurvedLine*>(graphic.get()))
            curve->selectControlPointAtIndex(-1, true, false);
        graphic->downsampleFillImage(false);
    }
}

QList<LBGraphicPtr> LBGraphicView::groupMembers(const LBGraphicPtr& parent) const
{
    QList<LBGraphicPtr> members;
    const LBDocument::Layer* layer = selectedLayer();
    const qsizetype index = indexInSelectedLayer(parent.get());
    if (!layer || index < 0)
        return members;
    // Members are the parent's index and the next groupedChildrenCount() entries, clipped to the
    // layer end. A parent at 3 with 2 children gives 3, 4 and 5; on a 5-graphic layer, only 3 and
    // 4.
    const qsizetype last =
        std::min<qsizetype>(index + parent->groupedChildrenCount(), layer->size() - 1);
    for (qsizetype i = index; i <= last; ++i)
        members.append(layer->at(i));
    return members;
}

QList<LBGraphicPtr> LBGraphicView::groupLedBy(LBGraphic* parent) const
{
    const LBGraphicPtr shared = sharedGraphic(parent);
    if (!shared)
        return {};
    // A graphic with no children stands alone; null, or a graphic no shared pointer owns, gives an
    // empty list.
    return shared->groupedChildrenCount() > 0 ? groupMembers(shared) : QList<LBGraphicPtr>{shared};
}

QList<LBGraphicPtr> LBGraphicView::withWholeGroups(const QList<LBGraphicPtr>& graphics) const
{
    QList<LBGraphicPtr> result;
    QSet<const LBGraphic*> grouped;
    // Ungrouped graphics keep their given order and come first; expanded groups follow in layer
    // order.
    for (const LBGraphicPtr& graphic : graphics) {
        if (!graphic)
            continue;
        if (graphic->isGrouped())
            grouped.insert(graphic.get());
        else
            result.append(graphic);
    }
    const LBDocument::Layer* layer = selectedLayer();
    if (grouped.isEmpty() || !layer)
        return result;
    // Each group member stands for the run its parent, the nearest graphic at or before it
    // that counts members, leads (the member alone without one); a member not in the
    // layer stands for nothing.
    QList<std::pair<qsizetype, qsizetype>> runs;
    qsizetype parent = -1;
    for (qsizetype i = 0; i < layer->size(); ++i) {
        const LBGraphic* graphic = layer->at(i).get();
        if (graphic->groupedChildrenCount() > 0)
            parent = i;
        if (!grouped.contains(graphic))
            continue;
        if (parent < 0) {
            runs.append({i, i});
            continue;
        }
        const qsizetype last = std::min<qsizetype>(
            parent + layer->at(parent)->groupedChildrenCount(), layer->size() - 1);
        // Only a run equal to the last one added is skipped. For [P with 2 children, a, b], with a
        // and b asked for, run (0, 2) is added once and gives P, a, b.
        if (runs.isEmpty() || runs.last() != std::pair{parent, last})
            runs.append({parent, last});
    }
    for (const auto& [first, last] : std::as_const(runs)) {
        for (qsizetype i = first; i <= last; ++i)
            result.append(layer->at(i));
    }
    return result;
}

void LBGraphicView::setGroupSelected(const LBGraphicPtr& graphic, bool select)
{
    // Any change to another graphic's selection finishes the crop, unless _keepCropOnSelection is
    // set; the crop's own image and shape are exempt.
    if (_imageGraphicForCrop && !_keepCropOnSelection && graphic != _imageGraphicForCrop
        && graphic != _shapeGraphicForCrop)
        finishCroppingImage();
    // Pending regrouping is done before any selection change, except while a re-crop runs.
    if (_graphicsToRegroup && !_recropping) {
        const QList<LBGraphicPtr> pending = *_graphicsToRegroup;
        regroupGraphics(pending);
    }
    // Only the given graphic is checked, so selecting an already selected member changes nothing
    // even if other members of its group are unselected.
    if (graphicIsSelected(graphic.get()) == select)
        return;
    if (!graphic->isGrouped()) {
        select ? selectGraphic2(graphic) : deselectGraphic2(graphic);
        return;
    }
    const LBDocument::Layer* layer = selectedLayer();
    const qsizetype index = indexInSelectedLayer(graphic.get());
    if (!layer || index < 0)
        return;
    qsizetype parentIndex = -1;
    // The backward search includes the graphic itself; with no counting graphic at or before it,
    // the graphic is handled alone.
    for (qsizetype i = index; i >= 0; --i) {
        if (layer->at(i)->groupedChildrenCount() > 0) {
            parentIndex = i;
            break;
        }
    }
    const QList<LBGraphicPtr> members =
        parentIndex < 0 ? QList<LBGraphicPtr>{graphic} : groupMembers(layer->at(parentIndex));
    // Each member goes through its own call, so a group is undone as one step per member.
    for (const LBGraphicPtr& member : members)
        select ? selectGraphic2(member) : deselectGraphic2(member);
    if (select
        && platform::UserDefaults::standardUserDefaults().boolForKey(
            QStringLiteral("Show Group HUD Window"))) {
        if (InspectorPalette* palette = LBProcessState::inspectorPalette())
            palette->forceSelectGroupTools(true);
    }
}

void LBGraphicView::selectGraphic(const LBGraphicPtr& graphic)
{
    // These two are the group-aware entry points that the single-graphic undo steps use.
    if (graphic)
        setGroupSelected(graphic, true);
}

void LBGraphicView::deselectGraphic(const LBGraphicPtr& graphic)
{
    if (graphic)
        setGroupSelected(graphic, false);
}

void LBGraphicView::clearSelection()
{
    // Unlike setGroupSelected(), no graphic is exempt here: the crop is finished whenever it is
    // not kept.
    if (_imageGraphicForCrop && !_keepCropOnSelection)
        finishCroppingImage();
    if (_graphicsToRegroup && !_recropping) {
        const QList<LBGraphicPtr> pending = *_graphicsToRegroup;
        regroupGraphics(pending);
    }
    // An empty selection gives no notification and no undo step.
    if (_selectedGraphics.isEmpty())
        return;
    postSelectionWillChange();
    platform::UndoManager* undo = undoManager();
    const QList<LBGraphicPtr> selection = _selectedGraphics;
    // Undone as one change too, the graphics back in their order (the selection holds whole
    // groups).
    if (undo) {
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this), selection] {
            if (view)
                view->selectGraphics2(selection);
        });
    }
    // Redrawn from back to front, with curve points and fill images reset as in
    // deselectGraphic2().
    for (qsizetype i = selection.size() - 1; i >= 0; --i) {
        const LBGraphicPtr& graphic = selection.at(i);
        // Redrawn: all leave the selection at once.
        setNeedsDisplayInGraphicArea(*graphic);
        graphic->downsampleFillImage(false);
        if (auto* curve = dynamic_cast<LBCurvedLine*>(graphic.get()))
            curve->selectControlPointAtIndex(-1, true, false);
    }
    setUndoActionName(QStringLiteral("Selection Change"));
    _selectedGraphics.clear();
    _selectedSet.clear();
    _pasteCascadeDelta = QPointF(10.0, 10.0);
    postSelectionDidChange();
    updateRulers();
}

// ==== Hit testing =========================================================================

LBGraphicPtr LBGraphicView::graphicUnderPoint(const QPointF& point, bool checkForPlaceholder)
{
    // With placeholder checking off, selected graphics come first. A curve is hit on a control or
    // modifier point; any other graphic must pass the bounds and hit test and have
    // knobUnderPoint() return nonzero.
    if (!checkForPlaceholder) {
        for (const LBGraphicPtr& graphic : selectedGraphics(false)) {
            if (auto* curve = dynamic_cast<LBCurvedLine*>(graphic.get())) {
                // Only an output slot for modifierPointUnderPoint(); its value is not read.
                bool first = false;
                if (curve->controlPointUnderPoint(point) >= 0
                    || curve->modifierPointUnderPoint(point, &first) >= 0)
                    return graphic;
            }
            const QRectF b = graphic->groupedChildrenCount() > 0 ? graphic->groupDrawingBounds()
                                                                 : graphic->drawingBounds();
            if (platform::pointInRect(point, b)
                && graphic->hitTest(point, true, _shapeGraphicForCrop.get())
                && graphic->knobUnderPoint(point) != 0)
                return graphic;
        }
    }
    // While a re-crop runs, its photo takes clicks wherever it shows.
    if (_recropping && _imageGraphicForCrop
        && platform::pointInRect(point, _imageGraphicForCrop->drawingBounds())
        && _imageGraphicForCrop->hitTest(point, true, _shapeGraphicForCrop.get()))
        return _imageGraphicForCrop;
    // The selected-graphics test above runs even when the layer is hidden; the layer walk does
    // not.
    if (!selectedLayerIsVisible())
        return nullptr;
    const LBDocument::Layer* layer = selectedLayer();
    if (!layer)
        return nullptr;
    LBGraphicPtr front;
    // The layer is walked from index 0, and without placeholder checking the first hit wins.
    for (const LBGraphicPtr& graphic : *layer) {
        // A turned graphic is hit where it is drawn: its drawing bounds, not its bounds,
        // come first.
        const QRectF b = graphic->groupedChildrenCount() > 0 ? graphic->groupDrawingBounds()
                                                             : graphic->drawingBounds();
        if (!platform::pointInRect(point, b)
            || !graphic->hitTest(point, graphicIsSelected(graphic.get()),
                                 _shapeGraphicForCrop.get()))
            continue;
        if (!checkForPlaceholder)
            return graphic;
        if (!front)
            front = graphic;
        // A text box counts as text-only unless its placeholder type is "Text+Image".
        const bool textOnly =
            graphic->isTextBox() && graphic->placeholderTypeString() != QLatin1String("Text+Image");
        if (graphic->isPlaceholder() && !textOnly)
            return graphic;
    }
    return front;
}

QList<LBGraphicPtr> LBGraphicView::graphicsIntersectingRect(const QRectF& rect,
                                                            bool checkSelectedLayerOnly)
{
    QList<LBGraphicPtr> result;
    LBDocument* doc = document();
    LBDocument::Page* page = graphics();
    if (!doc || !page)
        return result;
    const auto addFrom = [&](const LBDocument::Layer& layer) {
        for (const LBGraphicPtr& graphic : layer) {
            // A zero-width rect is tested against drawing bounds; any other rect against rotated
            // bounds.
            const QRectF b =
                rect.width() != 0.0 ? graphic->rotatedBounds() : graphic->drawingBounds();
            if (!b.intersects(rect))
                continue;
            LBGraphicPtr entry = graphic;
            if (graphic->isGrouped()) {
                // A group member is replaced by its group parent, and one without a parent is
                // skipped; contains() keeps each entry once.
                entry = groupParentOfGraphic(graphic.get(), checkSelectedLayerOnly);
                if (!entry)
                    continue;
            }
            if (!result.contains(entry))
                result.append(entry);
        }
    };
    if (checkSelectedLayerOnly) {
        // The selected layer is used even when hidden; otherwise only visible layers are searched.
        if (const LBDocument::Layer* layer = selectedLayer())
            addFrom(*layer);
    } else {
        for (qsizetype i = 0; i < page->size(); ++i) {
            if (doc->layerAtIndexIsVisible(i))
                addFrom(page->at(i));
        }
    }
    return result;
}

// ==== In-place editing ====================================================================

void LBGraphicView::startEditingGraphic(const LBGraphicPtr& graphic, QMouseEvent* event,
                                        bool selectContents)
{
    if (!graphic)
        return;
    // The undo step is registered before the kind of graphic is checked, so every non-null graphic
    // gets one.
    if (platform::UndoManager* undo = undoManager()) {
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this)] {
            if (view)
                view->endEditing();
        });
    }
    setUndoActionName(QStringLiteral("Start Editing"));
    if (auto curve = std::dynamic_pointer_cast<LBCurvedLine>(graphic);
        curve && !curve->isShapeWithText()) {
        // A curve without text never reaches startEditingWithEvent(); an open one switches the
        // controller to Bezier mode and becomes the edited Bezier graphic.
        if (!curve->closedPath()) {
            if (_windowController)
                _windowController->setBezierMode(true);
            setEditingBezierGraphic(curve);
        }
        return;
    }
    graphic->startEditingWithEvent(event, this, selectContents);
}

void LBGraphicView::endEditing()
{
    // With nothing being edited, no undo step is registered.
    if (!_editingGraphic)
        return;
    LBGraphicPtr graphic = sharedGraphic(_editingGraphic);
    // Undo restarts editing with no event and no content selection. If the graphic has no shared
    // owner, no step is registered but editing still ends.
    if (platform::UndoManager* undo = undoManager(); undo && graphic) {
        undo->registerUndo(this, [view = QPointer<LBGraphicView>(this), graphic] {
            if (view)
                view->startEditingGraphic(graphic, nullptr, false);
        });
    }
    setUndoActionName(QStringLiteral("End Editing"));
    _editingGraphic->endEditingInView(this);
    // The pointers are cleared only after endEditingInView() has run.
    _editingGraphic = nullptr;
    _editorView = nullptr;
}

// ==== Rulers ==============================================================================

bool LBGraphicView::rulersVisible() const
{
    const platform::ScrollView* scrollView = enclosingScrollView();
    return scrollView && scrollView->rulersVisible();
}

void LBGraphicView::updateRulers()
{
    // When this is true, a scroll view exists, so it is not checked again below.
    if (!rulersVisible())
        return;
    platform::ScrollView* scrollView = enclosingScrollView();
    if (scrollView->hasVerticalRuler())
        scrollView->verticalRulerView()->setMarkers({});
    if (scrollView->hasHorizontalRuler())
        scrollView->horizontalRulerView()->setMarkers({});
}

QPointF LBGraphicView::rulerPoint(platform::RulerView* ruler, const QPointF& point) const
{
    const platform::ScrollView* scrollView = enclosingScrollView();
    // The page point goes to canvas pixels, then to the scroll view, then to the ruler's own
    // coordinates.
    return ruler->mapFrom(scrollView, mapTo(scrollView, convertToWidget(point)));
}

void LBGraphicView::echoToRulers(const QRectF& rect, bool begin)
{
    platform::ScrollView* scrollView = enclosingScrollView();
    if (!scrollView)
        return;
    const auto locations = [](double min, double max) {
        // Three lines per ruler, at the low edge, the middle and the high edge: 100 to 140 gives
        // 100, 120 and 140.
        return std::array<double, 3>{min, (min + max) / 2.0, max};
    };
    if (scrollView->hasHorizontalRuler()) {
        platform::RulerView* ruler = scrollView->horizontalRulerView();
        const QRectF r(rulerPoint(ruler, rect.topLeft()), rulerPoint(ruler, rect.bottomRight()));
        const auto from =
            locations(_horizontalRulerLineRect.left(), _horizontalRulerLineRect.right());
        const auto to = locations(r.left(), r.right());
        // On begin, each line moves from -1.0 rather than from the stored rect; later calls move
        // from the locations stored by the previous call.
        for (int i = 0; i < 3; ++i)
            ruler->moveRulerline(begin ? -1.0 : from[i], to[i]);
        // Stored so that the next call and stopEchoingMoveToRulers() know where the lines are now.
        _horizontalRulerLineRect = r;
    }
    if (scrollView->hasVerticalRuler()) {
        platform::RulerView* ruler = scrollView->verticalRulerView();
        const QRectF r(rulerPoint(ruler, rect.topLeft()), rulerPoint(ruler, rect.bottomRight()));
        const auto from = locations(_verticalRulerLineRect.top(), _verticalRulerLineRect.bottom());
        const auto to = locations(r.top(), r.bottom());
        for (int i = 0; i < 3; ++i)
            ruler->moveRulerline(begin ? -1.0 : from[i], to[i]);
        _verticalRulerLineRect = r;
    }
}

void LBGraphicView::beginEchoingMoveToRulers(const QRectF& rect)
{
    echoToRulers(rect, true);
}

void LBGraphicView::continueEchoingMoveToRulers(const QRectF& rect)
{
    echoToRulers(rect, false);
}

void LBGraphicView::stopEchoingMoveToRulers()
{
    platform::ScrollView* scrollView = enclosingScrollView();
    if (scrollView && scrollView->hasHorizontalRuler()) {
        const QRectF& r = _horizontalRulerLineRect;
        // Each line moves from its last stored location to -1.0, the inverse of the begin step.
        for (double x : {r.left(), (r.left() + r.right()) / 2.0, r.right()})
            scrollView->horizontalRulerView()->moveRulerline(x, -1.0);
    }
    if (scrollView && scrollView->hasVerticalRuler()) {
        const QRectF& r = _verticalRulerLineRect;
        for (double y : {r.top(), (r.top() + r.bottom()) / 2.0, r.bottom()})
            scrollView->verticalRulerView()->moveRulerline(y, -1.0);
    }
    // The rects are forgotten even without a scroll view, so the next echo starts fresh.
    _horizontalRulerLineRect = QRectF();
    _verticalRulerLineRect = QRectF();
}

// ==== Inspector palettes ==================================================================

void LBGraphicView::orderOutInspectorWindow()
{
    if (InspectorPalette* palette = LBProcessState::inspectorPalette()) {
        // The palette's window is hidden, not closed.
        if (QWidget* window = palette->window())
            window->hide();
    }
}

void LBGraphicView::updateInspectorFromCanvas()
{
    // The palette reads its state from this canvas.
    if (InspectorPalette* palette = LBProcessState::inspectorPalette())
        palette->updateFromGraphicView(this);
}
