// Mouse presses: what a press means (a double click, curve drawing, text editing, a handle,
// a curve point, a graphic, empty space), the selection it changes, the rubber band, hand
// scrolling, the move drag the canvas starts as its own source and the move step, and the
// menu of the graphics under a point with the kind names of graphics.

#include "canvas/LBGraphicView.h"

#include "canvas/LBGraphicViewTracker.h"
#include "canvas/LBTextView.h"
#include "graphics/LBTextArea.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Drag.h"
#include "platform/ui/TextView.h"
#include "shapes/LBArrow.h"
#include "shapes/LBArrowHead.h"
#include "shapes/LBCircle.h"
#include "shapes/LBCloud.h"
#include "shapes/LBCross.h"
#include "shapes/LBCurvedLine.h"
#include "shapes/LBDiamond.h"
#include "shapes/LBGear.h"
#include "shapes/LBImage.h"
#include "shapes/LBLine.h"
#include "shapes/LBOneRoundCorner.h"
#include "shapes/LBPolygon.h"
#include "shapes/LBRectangle.h"
#include "shapes/LBReverseRoundedRect.h"
#include "shapes/LBReverseTwoRoundCorner.h"
#include "shapes/LBRightTriangle.h"
#include "shapes/LBRoundedRect.h"
#include "shapes/LBStar.h"
#include "shapes/LBStarPolygon.h"
#include "shapes/LBThreeRoundCorner.h"
#include "shapes/LBTriangle.h"
#include "shapes/LBTwoRoundCorner.h"
#include "shapes/LBTwoRoundCorner2.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>

namespace {

// How far the pointer goes (window pixels) before a press on a graphic becomes a move.
constexpr double kDragThreshold = 3.0;
// How far a Shift move goes along one axis before it keeps to that axis.
constexpr double kAxisLockThreshold = 3.0;

// Looks up the English name passed as the key in the "Graphic Type Names" string table, so every
// name shown in the graphics menu goes through this one table.
QString graphicTypeName(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("Graphic Type Names"));
}

// Tests by dynamic_cast, so a graphic of a class derived from T also counts as T. This makes the
// order of the tests in nameForGraphic matter: the first class that matches gives the name.
template <typename T>
bool is(const LBGraphic& graphic)
{
    return dynamic_cast<const T*>(&graphic) != nullptr;
}

} // namespace

// ==== Trackers of this Part ===============================================================

class LBGraphicView::PendingMoveTracker : public LBGraphicView::Tracker
{
public:
    // Stands between a press on a selected graphic and its move. Each step only passes the event
    // on to mouseDragged, which decides whether the pointer has gone far enough to start the drag.
    // The finish step does nothing because mouseReleaseEvent drops the stored press itself.
    explicit PendingMoveTracker(LBGraphicView& view) : Tracker(view, false) {}
    void step(const TrackingEvent& event) override { _view.mouseDragged(event); }
    void finish(const TrackingEvent&) override {}
};

// Drags out a rectangle from the press point. While it is dragged, the graphics it touches are
// kept in the view's _rubberbandGraphics so they can be drawn as caught. On release, all of them
// are selected, or all deselected if Alt was held at the press.
class LBGraphicView::RubberbandTracker : public LBGraphicView::Tracker
{
public:
    RubberbandTracker(LBGraphicView& view, const TrackingEvent& press)
        : Tracker(view, true), _anchor(press.point)
    {
        // Alt is read once, at the press. Pressing or releasing Alt during the drag does not
        // switch between selecting and deselecting.
        view._gvFlags.rubberbandIsDeselecting = press.modifiers.testFlag(Qt::AltModifier);
    }

    void step(const TrackingEvent& event) override
    {
        // With the pointer back on the anchor the band has no size. The old band is repainted
        // away, and both the rectangle and the caught list are emptied, so a release here catches
        // nothing.
        if (event.point == _anchor) {
            redrawBand();
            _view._rubberbandRect = QRectF();
            _view._rubberbandGraphics.reset();
            return;
        }
        const QRectF r = rectFromPoints(_anchor, event.point);
        // An unchanged rectangle returns before the hit test. This keeps steps that move by less
        // than a change of the rectangle from searching all the graphics again.
        if (r == _view._rubberbandRect)
            return;
        // The old band and its graphics are repainted before the fields change, and the new ones
        // after. Without the first call, the previous band's outline and highlights would stay on
        // screen.
        redrawBand();
        _view._rubberbandRect = r;
        _view._rubberbandGraphics = _view.graphicsIntersectingRect(r, true);
        redrawBand();
    }

    void finish(const TrackingEvent& event) override
    {
        // The release point is applied as a last step, so a release away from the last move event
        // still counts.
        step(event);
        const QList<LBGraphicPtr> caught =
            _view._rubberbandGraphics.value_or(QList<LBGraphicPtr>());
        // The undo action name is set once per caught graphic, so an empty band names no undo step
        // and changes nothing.
        for (const LBGraphicPtr& graphic : caught) {
            _view.setUndoActionName(QStringLiteral("Selection Change"));
            if (_view._gvFlags.rubberbandIsDeselecting)
                _view.deselectGraphic(graphic);
            else
                _view.selectGraphic(graphic);
        }
        redrawBand();
        _view._rubberbandRect = QRectF();
        _view._rubberbandGraphics.reset();
        endUndoGrouping();
    }

private:
    // Marks the band's rectangle and each caught graphic for repainting. It is used both to draw
    // the band and to erase it, depending on whether it is called before or after the fields
    // change.
    void redrawBand()
    {
        _view.setNeedsDisplayInRect(_view._rubberbandRect);
        if (_view._rubberbandGraphics)
            _view.invalidateGraphics(*_view._rubberbandGraphics);
    }

    QPointF _anchor;
};

// The page point under the pointer stays under it.
class LBGraphicView::HandScrollTracker : public LBGraphicView::Tracker
{
public:
    // Keeps the press in screen coordinates and the visible origin in page coordinates. Screen
    // coordinates do not shift as the view scrolls under the pointer, so each step can measure the
    // whole move from the press.
    HandScrollTracker(LBGraphicView& view, const TrackingEvent& press)
        : Tracker(view, false),
          _start(press.globalPoint),
          _visibleOrigin(view.visibleRect().topLeft())
    {}

    void step(const TrackingEvent& event) override
    {
        // The offset is truncated to whole screen pixels, and a step with the same offset as the
        // last one scrolls nothing. For example, at zoom 2 a pointer 10 pixels right of the press
        // scrolls to the origin minus 5 page units. The page point that was under the pointer then
        // stays under it.
        const QPointF moved(std::trunc(event.globalPoint.x() - _start.x()),
                            std::trunc(event.globalPoint.y() - _start.y()));
        if (moved == _lastMove)
            return;
        _lastMove = moved;
        _view.scrollPoint(_visibleOrigin - moved / _view.zoomFactor());
    }

    void finish(const TrackingEvent& event) override
    {
        step(event);
        // Undoes the closed-hand cursor that selectAndTrackMouseWithEvent set when the hand scroll
        // began.
        _view.unsetCursor();
    }

private:
    QPointF _start;
    QPointF _visibleOrigin;
    QPointF _lastMove;
};

// ==== Events ==============================================================================

LBGraphicView::TrackingEvent LBGraphicView::trackingEvent(const QMouseEvent* event) const
{
    if (!event)
        return {};
    // Holds the point in page coordinates for hit tests and moves, and the global position for
    // distance thresholds. A null event gives an empty TrackingEvent.
    return {convertFromWidget(event->position()), event->globalPosition(), event->modifiers()};
}

void LBGraphicView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button is handled here. Any other button goes to QWidget's own handling, so a
    // right click reaches contextMenuEvent.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    mouseDown(event, 1);
}

void LBGraphicView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Qt sends a normal press before the double click. The first click has therefore already
    // selected or started tracking by the time this second call runs with a count of 2.
    mouseDown(event, 2);
}

void LBGraphicView::mouseMoveEvent(QMouseEvent* event)
{
    // With no button held, only the cursor follows the zones under the pointer. A drag goes to the
    // current tracker only while the left button is down.
    if (event->buttons() == Qt::NoButton)
        updateCursorFromZones(convertFromWidget(event->position()));
    if (_tracker && event->buttons().testFlag(Qt::LeftButton))
        _tracker->step(trackingEvent(event));
}

void LBGraphicView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    finishTracking(event);
    // Both the stored press and the crop drag state are cleared on every left release, so the next
    // press starts without a pending move or crop offset.
    _downEvent.reset();
    _cropDrag.reset();
}

void LBGraphicView::finishTracking(QMouseEvent* event)
{
    // The tracker is done before its after-work runs, so that work may start another.
    if (std::unique_ptr<Tracker> tracker = std::move(_tracker))
        tracker->finish(trackingEvent(event));
}

void LBGraphicView::mouseDown(QMouseEvent* event, int clickCount)
{
    // Any tracker or pending press left from an earlier press is dropped first. A press that
    // returns early below then leaves no tracking behind.
    _tracker.reset();
    _downEvent.reset();
    LBDocument* doc = document();
    if (!_windowController || !doc)
        return;
    if (!selectedLayerIsVisible())
        return;
    platform::NotificationCenter::defaultCenter().post(LBMouseDownInGraphicViewNotification, this);
    const QPointF p = convertFromWidget(event->position());

    // A double click outside text mode works as follows. In curve drawing mode it closes the
    // curve. On an image placeholder it asks for its picture, with "Photo" when the type string is
    // null. On an editable graphic that is not grouped it starts editing. On other graphics it
    // offers the menu of graphics under the point. On empty space it asks for the paper, but only
    // when the page has a background placeholder that is drawn or a background image.
    if (clickCount >= 2 && !_windowController->textMode()) {
        if (_windowController->bezierMode()) {
            finishBezierCurve();
            return;
        }
        const LBGraphicPtr g = graphicUnderPoint(p, false);
        if (g && g->isPlaceholder() && !g->isTextBox()) {
            const QString type = g->placeholderTypeString();
            platform::NotificationCenter::defaultCenter().post(
                LBPlaceholderDoubleClicked, this,
                {{QStringLiteral("placeholderTypeStr"),
                  type.isNull() ? QStringLiteral("Photo") : type}});
            return;
        }
        if (g) {
            if (g->isEditable() && !g->isGrouped()) {
                startEditingGraphic(g, event, false);
                // The pending press is dropped after editing starts, so no move drag can follow
                // from this click.
                _downEvent.reset();
            } else if (QMenu* menu = buildMenuOfGraphicsUnderPoint(p)) {
                // The builder returns no menu when fewer than two entries lie under the point, so
                // a lone uneditable graphic gets no menu.
                popUpMenu(menu, p);
            }
            return;
        }
        if ((doc->hasBackgroundPlaceholder(_pageIndex)
             && doc->drawBackgroundPlaceholder(_pageIndex))
            || doc->backgroundImage(_pageIndex))
            platform::NotificationCenter::defaultCenter().post(
                LBPlaceholderDoubleClicked, this,
                {{QStringLiteral("placeholderTypeStr"), QStringLiteral("Paper")}});
        return;
    }

    if (_windowController->textMode()) {
        LBGraphic* edited = _editingGraphic;
        const LBGraphicPtr hit = graphicUnderPoint(p, false);
        // The edited box is hit where it shows, not on its handles beyond it: a click there
        // is a click beside the box and ends the editing.
        if (edited && hit.get() == edited
            && edited->hitTest(p, false, _shapeGraphicForCrop.get())) {
            if (auto* box = dynamic_cast<LBTextArea*>(edited); box && box->textEditor()) {
                // A counter clicked where the editor does not take the press itself opens
                // its sheet, as a click on it in the editor does (not with Shift held, which
                // extends the text's selection there).
                if (auto* editor = qobject_cast<LBTextView*>(box->textEditor());
                    editor && !event->modifiers().testFlag(Qt::ShiftModifier)) {
                    const platform::Range field =
                        editor->fieldAtPoint(editor->convertPointFromSuperview(event->position()));
                    if (!field.isEmpty() && openCounterSheetForEditedField(field))
                        return;
                }
                // Outside a counter field, a click inside the edited box puts the caret after the
                // last character, at position 0 when there are no contents, and gives the editor
                // focus.
                const qsizetype length = box->contents() ? box->contents()->length() : 0;
                box->textEditor()->setSelectedRange(platform::Range(length, 0));
                box->textEditor()->setFocus();
            }
            return;
        }
        // A click beside the edited box ends editing and clears the selection. It repaints the box
        // that was edited and posts the notice before handling the click as an ordinary press. The
        // new press can therefore select or start a rubber band at once.
        endEditing();
        clearSelection();
        invalidateGraphic(edited);
        platform::NotificationCenter::defaultCenter().post(LBStopEditingTextDuringDrag, this);
        selectAndTrackMouseWithEvent(event);
        return;
    }

    if (_windowController->bezierMode()) {
        trackBezierMouseWithEvent(event);
        return;
    }
    selectAndTrackMouseWithEvent(event);
}

void LBGraphicView::selectAndTrackMouseWithEvent(QMouseEvent* event)
{
    // A space key held at the press turns this press into a hand scroll instead of a selection.
    // The flag is cleared, so only one press uses it.
    if (_spaceKeyIsDown) {
        _spaceKeyIsDown = false;
        setCursor(Qt::ClosedHandCursor);
        handDragWithEvent(event);
        return;
    }
    const QPointF p = convertFromWidget(event->position());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const LBGraphicPtr g = graphicUnderPoint(p, false);
    // Whether the graphic was selected is taken before any change to the selection. The Shift and
    // non-Shift branches below depend on that earlier state.
    const bool wasSelected = g && graphicIsSelected(g.get());
    // A press on the tab of the selected address box opens its menu and nothing else.
    if (textTabUnderPoint(p))
        return;

    // In crop mode a press on the photo or its crop graphic keeps the crop going while the
    // rest of the selection clears; a press anywhere else ends it.
    if (!shift && !wasSelected) {
        // The flag is raised only for this clearSelection call and lowered right after it. Any
        // later clear of the selection therefore ends the crop as usual.
        _keepCropOnSelection =
            _imageGraphicForCrop && g && (g == _imageGraphicForCrop || g == _shapeGraphicForCrop);
        clearSelection();
        _keepCropOnSelection = false;
    }
    // A press on empty space starts a rubber band. Without Shift the selection has already been
    // cleared, and with Shift the band adds to the selection that is kept.
    if (!g) {
        rubberbandSelectWithEvent(event);
        return;
    }
    const bool resetModifiers = modifiers.testFlag(Qt::ControlModifier);
    const bool locked = g->locked();
    auto* curve = dynamic_cast<LBCurvedLine*>(g.get());

    // A curve's handle or point, or a resize handle: each starts its own drag.
    const auto trackedCurvePart = [&](bool clearPointSelection) {
        // A curve's handle (modifier point) is tested before its control points. The out value
        // tells which of the point's two handles was hit, and the matching one is selected before
        // its drag starts.
        if (!curve)
            return false;
        const auto shared = std::static_pointer_cast<LBCurvedLine>(g);
        bool first = false;
        if (const qsizetype m = curve->modifierPointUnderPoint(p, &first); m >= 0) {
            curve->selectModifier(first ? 0 : 1);
            trackBezierModifierPointAtIndex(m, first, shared, event);
            return true;
        }
        if (const qsizetype c = curve->controlPointUnderPoint(p); c >= 0) {
            // Whether the control point was already selected is recorded before
            // selectControlPointAtIndex changes it, and the drag gets that earlier state. Ctrl is
            // passed as resetModifiers.
            const bool pointWasSelected = curve->selectedControlPoints().contains(c);
            curve->selectControlPointAtIndex(c, clearPointSelection, resetModifiers);
            trackBezierControlPointAtIndex(c, shared, event, pointWasSelected);
            return true;
        }
        return false;
    };
    const auto trackedHandle = [&] {
        // A grouped graphic's resize knobs belong to its group parent, so the knob is looked up
        // and dragged on the parent. A knob of 0 means none is under the point.
        const LBGraphicPtr owner = g->isGrouped() ? groupParentOfGraphic(g.get(), true) : g;
        const qint64 knob = owner ? owner->knobUnderPoint(p) : 0;
        if (knob == 0)
            return false;
        trackKnob(knob, owner, event);
        return true;
    };

    bool selected = true;
    if (shift) {
        if (!wasSelected) {
            setUndoActionName(QStringLiteral("Selection Change"));
            selectGraphic(g);
        } else {
            // Shift on a selected graphic drags a curve part or knob when one is under the point.
            // Only otherwise does it remove the graphic from the selection, and then no move
            // follows.
            if (trackedCurvePart(false) || trackedHandle())
                return;
            setUndoActionName(QStringLiteral("Selection Change"));
            deselectGraphic(g);
            selected = false;
        }
    } else if (wasSelected) {
        // Without Shift, a locked curve's points and handles are not dragged, but a knob under the
        // point still is.
        if ((!locked && trackedCurvePart(true)) || trackedHandle())
            return;
    } else {
        setUndoActionName(QStringLiteral("Selection Change"));
        selectGraphic(g);
    }

    // A press on a merge field's run opens its menu (or the counter sheet) and ends there,
    // whether the box was selected before or this press selected it. With Shift held a
    // press only changes the selection.
    if (!shift && handleFieldClick(g, p))
        return;

    // A locked graphic cannot be moved, so a press on it draws a rubber band instead. A graphic
    // that ends up selected gets a pending move, and a graphic just deselected gets a
    // SwallowTracker for the rest of this press.
    if (locked) {
        rubberbandSelectWithEvent(event);
    } else if (selected) {
        // The press is cloned and kept. mouseDragged measures the drag threshold from its global
        // position, and startDrag reads its modifiers and position once the drag begins.
        _downEvent.reset(event->clone());
        _tracker = std::make_unique<PendingMoveTracker>(*this);
    } else {
        _tracker = std::make_unique<SwallowTracker>(*this);
    }
}

void LBGraphicView::selectGraphicForContextMenu(const QPointF& point)
{
    // While text is edited or a curve drawn, the press belongs to that work.
    if (!_windowController || !document() || !selectedLayerIsVisible()
        || _windowController->textMode() || _windowController->bezierMode())
        return;
    // A right click on a graphic that is already selected keeps the whole selection, so the menu
    // acts on all of it. Only an unselected graphic replaces the selection.
    const LBGraphicPtr g = graphicUnderPoint(point, false);
    if (!g || graphicIsSelected(g.get()))
        return;
    // As a left click: a crop goes on when its photo or crop graphic is clicked.
    _keepCropOnSelection =
        _imageGraphicForCrop && (g == _imageGraphicForCrop || g == _shapeGraphicForCrop);
    clearSelection();
    _keepCropOnSelection = false;
    setUndoActionName(QStringLiteral("Selection Change"));
    selectGraphic(g);
}

void LBGraphicView::rubberbandSelectWithEvent(QMouseEvent* event)
{
    // Replaces any current tracker. The press point becomes the band's fixed corner.
    _tracker = std::make_unique<RubberbandTracker>(*this, trackingEvent(event));
}

void LBGraphicView::handDragWithEvent(QMouseEvent* event)
{
    _tracker = std::make_unique<HandScrollTracker>(*this, trackingEvent(event));
}

// ==== Moving: the canvas drags its selection onto itself ==================================

void LBGraphicView::mouseDragged(const TrackingEvent& event)
{
    // With no stored press there is nothing to move. This is the case after editing has started,
    // and during the drag itself, because the press is taken out below.
    if (!_downEvent)
        return;
    const QPointF down = _downEvent->globalPosition();
    // The threshold is tested on each axis in screen pixels and is skipped once a crop drag has
    // begun. A move of 3 pixels right and 2 down still returns, while 4 right starts the move.
    if (!_cropDrag && std::abs(event.globalPoint.x() - down.x()) <= kDragThreshold
        && std::abs(event.globalPoint.y() - down.y()) <= kDragThreshold)
        return;

    // In crop mode the photo or its crop graphic alone moves with the pointer, no drag.
    const QList<LBGraphicPtr> ordered = orderedSelectedGraphics();
    if (_imageGraphicForCrop && ordered.size() == 1
        && (ordered.first() == _imageGraphicForCrop || ordered.first() == _shapeGraphicForCrop)) {
        const LBGraphicPtr& g = ordered.first();
        // The crop drag remembers the press point and the graphic's bounds at the first step. Each
        // step places the graphic at its first origin plus the pointer's offset from the press.
        // For example, a press at (100,100), an origin of (50,60) and a pointer at (110,95) give
        // an origin of (60,55).
        if (!_cropDrag)
            _cropDrag.emplace(convertFromWidget(_downEvent->position()), g->bounds());
        // Repainting before and after setBounds clears the old area and draws the new one.
        invalidateGraphic(g.get());
        g->setBounds(QRectF(_cropDrag->second.topLeft() + (event.point - _cropDrag->first),
                            g->bounds().size()));
        invalidateGraphic(g.get());
        return;
    }

    // The whole move, copies included, is one undo step of its own.
    platform::UndoManager* undo = undoManager();
    int stepsBefore = 0;
    if (undo) {
        // Closing the automatic group first keeps earlier edits out of the move's undo step. The
        // count taken before the grouping shows later whether the drag added a step.
        undo->endAutomaticGroup();
        stepsBefore = undo->undoCount();
        undo->beginUndoGrouping();
    }
    _dragOriginatedInThisView = true;
    _gvFlags.knobsHidden = true;
    orderOutInspectorWindow();
    setDraggingOut(true);

    // The press is moved out of _downEvent for the whole drag. Steps the pending tracker gets
    // while the drag runs then return at the top instead of starting another drag.
    const std::unique_ptr<QMouseEvent> press = std::move(_downEvent);
    _dragDroppedHere = false;
    // Returns only once the drag has dropped or been given up. Everything after it restores the
    // state that was changed for the drag.
    startDrag(press.get());

    _downEvent.reset();
    _dragOriginatedInThisView = false;
    _gvFlags.knobsHidden = false;
    invalidateGraphics(selectedGraphics(false));
    updateInspectorFromCanvas();
    setUndoActionName(QStringLiteral("Move"));
    setDraggingOut(false);
    if (undo)
        undo->endUndoGrouping();
    // Dropped elsewhere (a library, another window) or given up: the graphics followed the
    // pointer to the canvas's edge, and go back where they were; the drop copied them.
    // Only the drag's own step goes: a drag that moved nothing made none.
    if (!_dragDroppedHere && undo && undo->undoCount() > stepsBefore) {
        // Undoing the move returns the graphics to where they were. The inspector is then
        // refreshed to show their restored values.
        undo->undo();
        updateInspectorFromCanvas();
    }
}

void LBGraphicView::startDrag(QMouseEvent* event)
{
    LBDocument* doc = document();
    QList<LBGraphicPtr> dragged = orderedSelectedGraphics();
    if (!doc || dragged.isEmpty())
        return;

    // With Alt held, copies are made and dragged instead of the originals. Walking backwards and
    // inserting each copy at index 0 keeps their order. For example, A, B, C give C′, then B′ C′,
    // then A′ B′ C′, all in front of the layer.
    if (event->modifiers().testFlag(Qt::AltModifier)) {
        // Copies are moved, in front of everything, in the same order among themselves.
        QList<LBGraphicPtr> copies;
        for (qsizetype i = dragged.size() - 1; i >= 0; --i) {
            const LBGraphicPtr& original = dragged.at(i);
            LBGraphicPtr copy = copyForThisPage(*original);
            doc->insertGraphic(copy, 0, selectedLayerIndex(), _pageIndex);
            copies.prepend(copy);
        }
        clearSelection();
        for (qsizetype i = copies.size() - 1; i >= 0; --i)
            selectGraphic(copies.at(i));
        dragged = copies;
        _dragCopies = copies;
    }
    // The copies list lives only for this call and is emptied on any return, including after the
    // drag ends.
    const auto forgetCopies = qScopeGuard([this] { _dragCopies.clear(); });

    _selBounds = LBDocument::boundsForGraphics(dragged);
    _selShadowBounds = LBDocument::shadowBoundsForGraphics(dragged);
    _lastPoint = _origPoint = convertFromWidget(event->position());
    // The offset of the press from the selection's top-left is what performMoveLoop adds back.
    // Snapping there places the selection's corner on the grid, not the pointer.
    _selOriginOffset = _lastPoint - _selBounds.topLeft();
    _constrainedH = _constrainedV = false;
    if (rulersVisible())
        beginEchoingMoveToRulers(_selBounds);

    // The image: a frame of the selection's size, half transparent.
    const double z = zoomFactor();
    // The image is the zoomed selection size truncated, plus one pixel. For example, a width of
    // 100.4 at zoom 2 gives 201 pixels.
    const QSize size(int(std::trunc(z * _selBounds.width())) + 1,
                     int(std::trunc(z * _selBounds.height())) + 1);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.5);
        const QRectF frame(0.0, 0.0, z * _selBounds.width(), z * _selBounds.height());
        const QColor color = QColor::fromRgbF(0.45f, 0.45f, 0.45f);
        // The frame is four one-pixel bars. The side bars leave out the top and bottom rows, so no
        // corner pixel is painted twice and darkened at half opacity.
        painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 1.0), color);
        painter.fillRect(QRectF(frame.left(), frame.bottom() - 1.0, frame.width(), 1.0), color);
        painter.fillRect(QRectF(frame.left(), frame.top() + 1.0, 1.0, frame.height() - 2.0), color);
        painter.fillRect(QRectF(frame.right() - 1.0, frame.top() + 1.0, 1.0, frame.height() - 2.0),
                         color);
    }

    platform::Drag drag(this);
    const QString& printLine = LBPrintLinePboardType;
    drag.pasteboard().declareTypes({printLine, platform::TIFFPboardType});
    // The graphics' data goes under the print line type, while a TIFF image is added only when a
    // single graphic is dragged.
    drag.pasteboard().setData(LBDocument::dataForGraphics(dragged), printLine);
    if (dragged.size() == 1)
        drag.pasteboard().setData(LBDocument::TIFFRepresentationForGraphics(dragged),
                                  platform::TIFFPboardType);
    // The image covers the selection's bounds; the pointer holds it where it pressed.
    const QPointF imageTopLeft = convertToWidget(_selBounds.topLeft());
    // The hot spot is the press position relative to the selection's top-left in widget
    // coordinates. This keeps the frame lined up with the graphics under the pointer.
    drag.setImage(image, (event->position() - imageTopLeft).toPoint());
    drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void LBGraphicView::performMoveLoop(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    const double spacing = gridSpacing();
    const double s = snapsToGrid() && spacing > 0.0 ? spacing : 1.0;
    QPointF p = point;
    // A point with an x of -1 means the current pointer position and the keyboard state are read
    // here, in place of the ones passed in.
    if (p.x() == -1.0) {
        p = convertFromWidget(mapFromGlobal(QCursor::pos()));
        modifiers = QGuiApplication::queryKeyboardModifiers();
    }
    // With Shift, the first axis to move 3 or more units from the start locks the other axis, and
    // the horizontal axis wins a tie. A lock is released once the pointer comes back within 3
    // units on its axis. For example, dx 5 and dy 2 lock the horizontal axis, which pins y to the
    // start.
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        const double dx = std::abs(p.x() - _origPoint.x());
        const double dy = std::abs(p.y() - _origPoint.y());
        if (_constrainedH && dx < kAxisLockThreshold)
            _constrainedH = false;
        if (_constrainedV && dy < kAxisLockThreshold)
            _constrainedV = false;
        if (!_constrainedH && !_constrainedV) {
            if (dx >= dy && dx >= kAxisLockThreshold)
                _constrainedH = true;
            else if (dy > dx && dy >= kAxisLockThreshold)
                _constrainedV = true;
        }
        if (_constrainedH)
            p.setY(_origPoint.y());
        if (_constrainedV)
            p.setX(_origPoint.x());
    } else {
        _constrainedH = _constrainedV = false;
    }

    const QPointF O = _visiblePageRect.topLeft();
    const QPointF& off = _selOriginOffset;
    // The selection's top-left is rounded to the nearest grid step, measured from the visible
    // page's origin. For example, with a step of 10, origin 0, offset 4 and a pointer x of 27,
    // (27−4)/10+0.5 floors to 2, giving 24, so the selection's left edge lands on 20. Without a
    // grid the step is 1.
    const QPointF t(off.x() + O.x() + s * std::floor((p.x() - off.x() - O.x()) / s + 0.5),
                    off.y() + O.y() + s * std::floor((p.y() - off.y() - O.y()) / s + 0.5));
    // The graphics move only when the snapped point changes. Each gets the same delta and is
    // repainted before and after.
    if (t != _lastPoint) {
        const QPointF delta = t - _lastPoint;
        for (const LBGraphicPtr& graphic : selectedGraphics(false)) {
            invalidateGraphic(graphic.get());
            graphic->moveBy(delta);
            invalidateGraphic(graphic.get());
            platform::NotificationCenter::defaultCenter().post(LBDraggingGraphicNotification,
                                                               graphic.get());
        }
        if (rulersVisible())
            continueEchoingMoveToRulers(QRectF(t - off, _selBounds.size()));
    }
    _lastPoint = t;
}

// ==== The menu of graphics under a point ==================================================

QList<LBGraphicView::MenuEntry> LBGraphicView::graphicsMenuEntries(const QPointF& point)
{
    // Lists the graphics under the point in the selected layer's order. A hit on a grouped graphic
    // adds a group entry and then every member of its group. The members are then marked as
    // listed, so a hit on another member does not add the group twice.
    QList<MenuEntry> entries;
    const LBDocument::Layer* layer = selectedLayer();
    if (!layer)
        return entries;
    QList<const LBGraphic*> listed;
    // The loop walks its own copy of the layer's list.
    const LBDocument::Layer graphicsOfLayer = *layer;
    for (const LBGraphicPtr& g : graphicsOfLayer) {
        if (listed.contains(g.get()))
            continue;
        // A graphic with grouped children is tested against the bounds of its whole group. The
        // rectangle test runs before the slower hitTest.
        const QRectF b =
            g->groupedChildrenCount() > 0 ? g->groupDrawingBounds() : g->drawingBounds();
        if (!platform::pointInRect(point, b)
            || !g->hitTest(point, graphicIsSelected(g.get()), _shapeGraphicForCrop.get()))
            continue;
        if (!g->isGrouped()) {
            entries.append({g, MenuEntry::Single});
            continue;
        }
        entries.append({g, MenuEntry::Group});
        const LBGraphicPtr parent = groupParentOfGraphic(g.get(), true);
        // Without a group parent, the grouped graphic is listed as its own only member.
        for (const LBGraphicPtr& member : parent ? groupMembers(parent) : QList<LBGraphicPtr>{g}) {
            entries.append({member, MenuEntry::Member});
            listed.append(member.get());
        }
    }
    return entries;
}

QMenu* LBGraphicView::buildMenuOfGraphicsUnderPoint(const QPointF& point)
{
    // The point is kept so that hitGraphicsMenuAction can rebuild the same entries when an item is
    // chosen. The action stores only an entry's index.
    _hitGraphicsMenuPoint = point;
    const QList<MenuEntry> entries = graphicsMenuEntries(point);
    // A single graphic under the point needs no choice, so fewer than two entries give no menu.
    if (entries.size() < 2)
        return nullptr;
    auto* menu = new QMenu(QStringLiteral("Contextual Menu"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries.at(i);
        // Members are indented by three spaces under their group's title.
        const QString title = entry.kind == MenuEntry::Group ? graphicTypeName("GROUP")
                              : entry.kind == MenuEntry::Member
                                  ? QStringLiteral("   ") + nameForGraphic(*entry.graphic)
                                  : nameForGraphic(*entry.graphic);
        QAction* item = menu->addAction(title);
        item->setData(qint64(i));
        connect(item, &QAction::triggered, this, [this, item] { hitGraphicsMenuAction(item); });
    }
    return menu;
}

void LBGraphicView::popUpMenu(QMenu* menu, const QPointF& atPoint)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(convertToWidget(atPoint)).toPoint());
}

void LBGraphicView::hitGraphicsMenuAction(QAction* item)
{
    if (!item)
        return;
    // The entries are rebuilt at choice time and the index is checked against them. An index
    // beyond the list does nothing.
    const qsizetype index = item->data().toLongLong();
    const QList<MenuEntry> entries = graphicsMenuEntries(_hitGraphicsMenuPoint);
    if (index < 0 || index >= entries.size())
        return;
    const MenuEntry& entry = entries.at(index);
    // A member's entry first selects the member and then goes on into its group, so that member
    // alone ends up selected.
    clearSelection();
    selectGraphic(entry.graphic);
    if (entry.kind == MenuEntry::Member)
        selectSubGraphicInGroup(entry.graphic);
}

void LBGraphicView::selectSubGraphicInGroup(const LBGraphicPtr& graphic)
{
    // The group is ungrouped first. The members it leaves selected are then kept for regrouping.
    ungroup(nullptr);
    // The pending list is kept only once the selection is clear: clearing it with the list
    // pending would group the members again at once.
    const QList<LBGraphicPtr> members = selectedGraphics(true);
    clearSelection();
    _graphicsToRegroup = members;
    selectGraphic2(graphic);
}

// The checks run in order, with placeholders first, then images, text boxes and shapes with text,
// then the shape classes. Because the class test accepts derived classes, the first matching class
// gives the name. Anything unmatched is called "Shape".
QString LBGraphicView::nameForGraphic(const LBGraphic& graphic)
{
    if (graphic.isPlaceholder())
        return graphicTypeName(graphic.isTextBox() ? "Text Placeholder" : "Image Placeholder");
    if (is<LBImage>(graphic))
        return graphicTypeName("Image");
    if (graphic.isTextBox())
        return graphicTypeName("Text Box");
    if (graphic.isShapeWithText())
        return graphicTypeName("Shape + Text");
    if (is<LBRectangle>(graphic))
        return graphicTypeName("Rectangle");
    if (is<LBCircle>(graphic))
        return graphicTypeName("Circle");
    if (is<LBTriangle>(graphic) || is<LBRightTriangle>(graphic))
        return graphicTypeName("Triangle");
    if (is<LBArrow>(graphic) || is<LBArrowHead>(graphic))
        return graphicTypeName("Arrow");
    if (is<LBOneRoundCorner>(graphic))
        return graphicTypeName("One Round Corner Rectangle");
    if (is<LBTwoRoundCorner>(graphic) || is<LBTwoRoundCorner2>(graphic))
        return graphicTypeName("Two Round Corner Rectangle");
    if (is<LBThreeRoundCorner>(graphic))
        return graphicTypeName("Three Round Corner Rectangle");
    if (is<LBReverseTwoRoundCorner>(graphic))
        return graphicTypeName("Reverse Two Round Corner Rectangle");
    if (is<LBReverseRoundedRect>(graphic))
        return graphicTypeName("Reverse Rounded Rectangle");
    if (is<LBRoundedRect>(graphic))
        return graphicTypeName("Rounded Rectangle");
    if (is<LBDiamond>(graphic))
        return graphicTypeName("Diamond");
    if (is<LBPolygon>(graphic))
        return graphicTypeName("Polygon");
    if (is<LBStar>(graphic))
        return graphicTypeName("Star");
    if (is<LBCurvedLine>(graphic))
        return graphicTypeName("Bezier Shape");
    if (is<LBStarPolygon>(graphic))
        return graphicTypeName("Starburst");
    if (is<LBCloud>(graphic))
        return graphicTypeName("Cloud");
    if (is<LBCross>(graphic))
        return graphicTypeName("Cross");
    if (is<LBGear>(graphic))
        return graphicTypeName("Gear");
    if (is<LBLine>(graphic))
        return graphicTypeName("Line");
    return graphicTypeName("Shape");
}
