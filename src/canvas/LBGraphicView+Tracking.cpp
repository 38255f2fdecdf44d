// Handle tracking: resizing by a resize knob (a multi-selection as one temporary group),
// rotating with Ctrl held at the press, moving a shape's modifier knob or an effect's
// location knob, dragging a curve's points and handles, drawing a curve click by click,
// and the status window shown meanwhile. Each drag is one undo step, named at its end.

#include "canvas/LBGraphicView.h"

#include "canvas/LBGraphicViewTracker.h"
#include "graphics/CurveStatusWindow.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "shapes/LBCurvedLine.h"

#include <QMouseEvent>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

// Stands for no minimum size, and for an angle not known yet.
constexpr double kNone = 65535.0;

// The point of a rectangle that stays put while knob k moves (its centre for other knobs).
// The rectangle may have a negative side in the middle of a drag.
QPointF anchorPoint(const QRectF& r, qint64 knob)
{
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    // Knobs are numbered row by row in y-down coordinates: 1-3 along the top, 4 and 5 at the
    // sides, 6-8 along the bottom. Each knob is anchored at the opposite point; for example, knob
    // 1 (top-left) keeps the bottom-right corner fixed.
    switch (knob) {
    case 1: return {x + w, y + h};
    case 2: return {x + w / 2.0, y + h};
    case 3: return {x, y + h};
    case 4: return {x + w, y + h / 2.0};
    case 5: return {x, y + h / 2.0};
    case 6: return {x + w, y};
    case 7: return {x + w / 2.0, y};
    case 8: return {x, y};
    default: return {x + w / 2.0, y + h / 2.0};
    }
}

QPointF centerOf(const QRectF& r)
{
    return {r.x() + r.width() / 2.0, r.y() + r.height() / 2.0};
}

// The pointer on the grid measured from the page origin (whole points without snapping).
QPointF roundedToGrid(const QPointF& p, const QPointF& origin, double step)
{
    // Rounds to the nearest grid line measured from the origin. Example: origin (10,10), step 18
    // and p (40,30) give floor(1.67+0.5)=2 and floor(1.11+0.5)=1, so the result is (46,28). With a
    // step of 1 it rounds to whole points from the origin.
    return {origin.x() + step * std::floor((p.x() - origin.x()) / step + 0.5),
            origin.y() + step * std::floor((p.y() - origin.y()) / step + 0.5)};
}

// Shift: the pointer keeps to the axis it moved most along since the press.
QPointF lockedToAxis(QPointF p, const QPointF& start)
{
    // A tie locks x, so a diagonal exactly at 45 degrees moves vertically.
    if (std::abs(p.x() - start.x()) > std::abs(p.y() - start.y()))
        p.setY(start.y());
    else
        p.setX(start.x());
    return p;
}

} // namespace

// ==== The handle loop =====================================================================

class LBGraphicView::KnobTracker : public LBGraphicView::Tracker
{
public:
    // Whether the drag rotates is fixed by Ctrl at the press. Pressing or releasing Ctrl later
    // does not switch the mode.
    KnobTracker(LBGraphicView& view, qint64 knob, const LBGraphicPtr& graphic,
                const TrackingEvent& press)
        : Tracker(view, true), _knob(knob), _press(press), _target(graphic)
    {
        _rotating = press.modifiers.testFlag(Qt::ControlModifier);
    }

    // The pointer moved: the first move starts the drag, which takes the handle where it was
    // gripped (the grip fixes a rotation's starting angle) and then to the pointer.
    void step(const TrackingEvent& event) override
    {
        // Nothing happens until the pointer leaves the press point. The first real move calls
        // begin once and replays the press point, so a rotation's starting angle is set from where
        // the knob was gripped.
        if (!_started) {
            if (event.point == _press.point)
                return;
            begin();
            moveTo(_press);
        }
        moveTo(event);
    }

    void finish(const TrackingEvent& event) override
    {
        // A click that never moved the pointer leaves the graphic as it was: no change, no
        // undo step, the inspector where it was.
        if (!_started && event.point == _press.point)
            return;
        // The release point is applied as a last step before the manipulation ends.
        step(event);
        if (_rulers)
            _view.stopEchoingMoveToRulers();
        _target->stopBoundsManipulation();
        // Only resize knobs hid the inspector in begin, so only they bring it back.
        if (_knob >= 1 && _knob <= 8)
            _view.updateInspectorFromCanvas();
        for (const LBGraphicPtr& child : std::as_const(_children))
            child->stopBoundsManipulation();
        if (_temporaryGroup)
            dissolveTemporaryGroup();

        // The undo name follows this priority: modifier knobs, then the effect's knob type, then
        // rotation, and Resize otherwise.
        if (_knob == 9 || _knob == 10)
            _view.setUndoActionName(QStringLiteral("Modify Shape"));
        else if (_target->effectLocationKnobType() == 2)
            _view.setUndoActionName(QStringLiteral("Perspective Change"));
        else if (_target->effectLocationKnobType() == 1)
            _view.setUndoActionName(QStringLiteral("Effect Location"));
        else if (_rotating)
            _view.setUndoActionName(QStringLiteral("Rotate"));
        else
            _view.setUndoActionName(QStringLiteral("Resize"));
        endUndoGrouping();
    }

private:
    void begin()
    {
        _started = true;
        LBGraphicView& view = _view;
        const LBGraphicPtr graphic = _target; // the one pressed; a selection's front-most leads
        // With snapping on and a positive spacing the pointer rounds to the grid. Otherwise it
        // rounds to whole points.
        _gridStep = view.snapsToGrid() && view.gridSpacing() > 0.0 ? view.gridSpacing() : 1.0;
        _rulers = view.rulersVisible();
        _pre = graphic->bounds();

        const QList<LBGraphicPtr> selection = view.selectedGraphics(true);
        const bool anyGrouped = std::any_of(selection.cbegin(), selection.cend(),
                                            [](const LBGraphicPtr& g) { return g->isGrouped(); });
        // Two or more selected graphics, none of them grouped, are grouped for the drag. The one
        // with the lowest index in the selected layer becomes the target; graphics not found
        // (index below zero) are skipped. The layer's order is copied first so
        // dissolveTemporaryGroup can restore it.
        if (selection.size() >= 2 && !anyGrouped) {
            // The selection resizes as one group for the drag; the graphic in front leads.
            qsizetype lowest = view.indexInSelectedLayer(graphic.get());
            for (const LBGraphicPtr& g : selection) {
                const qsizetype index = view.indexInSelectedLayer(g.get());
                if (index >= 0 && (lowest < 0 || index < lowest)) {
                    lowest = index;
                    _target = g;
                }
            }
            if (const LBDocument::Layer* layer = view.selectedLayer())
                _layerOrder = *layer;
            view.group(nullptr);
            _temporaryGroup = true;
        }

        _target->startBoundsManipulation();
        // A group's leader resizes by the group's bounds. The other entries of groupMembers follow
        // it; the first entry is dropped. Any rotation of the leader, the group or a member forces
        // proportional resizing in moveTo.
        if (_target->groupedChildrenCount() > 0) {
            _pre = _target->groupBounds();
            _children = view.groupMembers(_target);
            _children.removeFirst();
            for (const LBGraphicPtr& child : std::as_const(_children))
                child->startBoundsManipulation();
            _rotatedGroup =
                _target->rotation() != 0.0 || _target->groupRotation() != 0.0
                || std::any_of(_children.cbegin(), _children.cend(),
                               [](const LBGraphicPtr& g) { return g->rotation() != 0.0; });
        }
        if (_rulers)
            view.beginEchoingMoveToRulers(_target->rotatedBounds());

        if (_knob >= 1 && _knob <= 8)
            LBGraphicView::orderOutInspectorWindow();
        // Effect knobs 12-15 save the effect's original locations first, except for knob type 3.
        if (_knob >= 12 && _knob <= 15 && _target->effectLocationKnobType() != 3)
            _target->saveOriginalEffectLocations();
    }

    void moveTo(const TrackingEvent& event)
    {
        invalidateAll();
        // The pointer is rounded from the visible page's origin, so the grid lines up with the
        // page rather than the view.
        const QPointF q = roundedToGrid(event.point, _view._visiblePageRect.topLeft(), _gridStep);
        // Alt resizes about the centre. A curved text box always does.
        bool centre = event.modifiers.testFlag(Qt::AltModifier);
        if (const auto* box = dynamic_cast<const LBTextArea*>(_target.get());
            box && box->isTextBox() && box->isCurved())
            centre = true;
        // Proportions start from the graphic's own setting and are off for rotation, modifier
        // knobs and effect knobs. Shift forces them on, and so does a rotated group for every knob
        // except rotation and modifier knobs.
        bool constrain = _target->constrainProportions();
        if (_rotating || _knob == 9 || _knob == 10 || (_knob >= 12 && _knob <= 15))
            constrain = false;
        if (event.modifiers.testFlag(Qt::ShiftModifier))
            constrain = true;
        if (_rotatedGroup && !_rotating && _knob != 9 && _knob != 10)
            constrain = true;
        // True on the first step after Alt is released. resizeGraphic then takes the anchor from
        // the bounds before the drag instead of the centre.
        const bool resetStaticPoint = !centre && _centreBefore;
        _centreBefore = centre;

        if (_rotating) {
            _angle = _view.rotateGraphic(_target.get(), _knob, q, _angle, constrain);
        } else if (_knob >= 1 && _knob <= 8) {
            QSizeF minimum(kNone, kNone);
            if (_target->isGrouped())
                minimum = QSizeF(0.1, 0.1);
            else if (_target->isTextBox())
                minimum = LBTextArea::minSize();
            // The returned knob may differ from the one passed in when the drag crosses the
            // opposite side and the graphic flips. It is stored for the next step.
            _knob = _view.resizeGraphic(_target.get(), _knob, q, &_pre, constrain, centre,
                                        resetStaticPoint, minimum);
        } else if (_knob == 9 || _knob == 10) {
            // The modifier and effect knob methods also return the knob to use on the next step.
            _knob = _target->moveModifierKnob(_knob, _target->unrotatedPoint(q, false), constrain);
        } else if (_knob >= 12 && _knob <= 15) {
            _knob = _target->moveEffectKnob(_knob, _target->unrotatedPoint(q, false), constrain);
        }

        invalidateAll();
        if (_rulers)
            _view.continueEchoingMoveToRulers(_target->rotatedBounds());
        platform::NotificationCenter::defaultCenter().post(LBDraggingGraphicNotification,
                                                           _target.get());
    }

    void invalidateAll()
    {
        _view.invalidateGraphic(_target.get());
        for (const LBGraphicPtr& child : std::as_const(_children))
            _view.invalidateGraphic(child.get());
    }

    // Ungroups the temporary group and puts every graphic of the layer back where it stood,
    // so the resize leaves the stacking as it was.
    void dissolveTemporaryGroup()
    {
        // Grouping for the drag may have changed the stacking. The saved copy of the layer is
        // written back for the selected layer on this page.
        _view.ungroup(nullptr);
        LBDocument* doc = _view.document();
        if (!doc)
            return;
        doc->setLayerOrder(_layerOrder, _view.selectedLayerIndex(), _view._pageIndex);
    }

    qint64 _knob;
    TrackingEvent _press;
    bool _started = false;
    LBGraphicPtr _target;
    QList<LBGraphicPtr> _children;
    QRectF _pre;
    double _gridStep = 1.0;
    double _angle = kNone;
    bool _rotating = false;
    bool _centreBefore = false;
    bool _rotatedGroup = false;
    bool _temporaryGroup = false;
    bool _rulers = false;
    LBDocument::Layer _layerOrder;
};

void LBGraphicView::trackKnob(qint64 knob, const LBGraphicPtr& graphic, QMouseEvent* event)
{
    // A missing or locked graphic gets a tracker that takes the drag and does nothing.
    if (!graphic || graphic->locked()) {
        _tracker = std::make_unique<SwallowTracker>(*this);
        return;
    }
    _tracker = std::make_unique<KnobTracker>(*this, knob, graphic, trackingEvent(event));
}

// ==== One resize step =====================================================================

qint64 LBGraphicView::resizeGraphic(LBGraphic* g, qint64 k, const QPointF& q,
                                    QRectF* preResizeBounds, bool constrain, bool centre,
                                    bool reset, const QSizeF& minimum)
{
    // Only resize knobs 1-8 are handled. P is the rectangle from before the drag; the function
    // moves it when the graphic flips. Q is the current rectangle and r is P's aspect ratio.
    // Resizing about the centre doubles the pointer's travel because both sides move.
    if (k < 1 || k > 8)
        return k;
    QRectF& P = *preResizeBounds;
    const bool grouped = g->isGrouped();
    const QRectF Q = grouped ? g->groupBounds() : g->bounds();
    const double r = P.width() / P.height();
    const double f = centre ? 2.0 : 1.0;
    const QPointF u = g->unrotatedPoint(q, P, grouped);

    // The fixed point is chosen in this order: the opposite point of P right after Alt is
    // released, P's centre with Alt, and otherwise the opposite point of the current rectangle.
    // Its screen position is kept for the end of this method.
    const QPointF A = reset ? anchorPoint(P, k) : centre ? centerOf(P) : anchorPoint(Q, k);
    const QPointF anchorOnScreen = g->rotatedPoint(A, grouped);

    double dw = 0.0;
    double dh = 0.0;
    const bool left = k == 1 || k == 4 || k == 6;
    const bool right = k == 3 || k == 5 || k == 8;
    const bool top = k == 1 || k == 2 || k == 3;
    const bool bottom = k == 6 || k == 7 || k == 8;
    // Example: knob 8 with P (0,0,100,50) and the pointer at (130,70) gives dw=30 and dh=20, so
    // the rectangle is 130x70 at the origin.
    if (left)
        dw = P.x() - u.x();
    if (right)
        dw = u.x() - (P.x() + P.width());
    if (top)
        dh = P.y() - u.y();
    if (bottom)
        dh = u.y() - (P.y() + P.height());
    dw *= f;
    dh *= f;
    // A minimum of kNone skips clamping. Otherwise a side cannot shrink below the minimum.
    if (minimum.width() != kNone && P.width() + dw < minimum.width())
        dw = minimum.width() - P.width();
    if (minimum.height() != kNone && P.height() + dh < minimum.height())
        dh = minimum.height() - P.height();

    double W = P.width() + dw;
    double H = P.height() + dh;
    double x = centre ? P.x() - dw / 2.0 : (left ? P.x() - dw : P.x());
    double y = centre ? P.y() - dh / 2.0 : (top ? P.y() - dh : P.y());

    if (constrain) {
        const double oldW = W;
        // Corner knobs shrink whichever side exceeds the ratio. Example: 130x70 with r=2 has 1.86
        // < 2, so H becomes 65 and the result is 130x65. Middle knobs derive the other side from
        // the one dragged.
        if (k == 1 || k == 3 || k == 6 || k == 8) {
            if (W / H < r)
                H = W / r;
            if (W / H > r)
                W = r * H;
        } else if (k == 2 || k == 7) {
            W = r * H;
        } else {
            H = W / r;
        }
        // Moves the origin after constraining so the side or corner opposite the knob stays where
        // it was.
        if (k == 1 || k == 6)
            x = x + oldW - W;
        else if (k == 2 || k == 7)
            x = P.x() + P.width() - W;
        if (k == 1 || k == 3 || k == 4 || k == 5)
            y = P.y() + P.height() - H;
    }

    // The anchor keeps its place on screen, also for a turned graphic.
    QRectF N(x, y, W, H);
    // Moves N so that its anchor, turned by the graphic's rotation, falls on the same screen point
    // as before. A rotated graphic then grows away from its fixed corner instead of drifting.
    const QPointF ownAnchor = centre ? centerOf(N) : anchorPoint(N, k);
    const QPointF turned =
        centre ? g->rotatedPoint(ownAnchor, grouped) : g->rotatedPoint(ownAnchor, N, grouped);
    N.translate(anchorOnScreen - turned);

    // A negative width or height means the pointer crossed the opposite side. The knob is
    // mirrored, P is moved to the other side, N is made positive again and the graphic is flipped.
    // The drag then continues from the mirrored knob.
    if (!grouped) {
        if (W < 0.0) {
            P.moveLeft(left ? P.x() + P.width() : P.x() - P.width());
            k = LBGraphic::flipKnob(k, true);
            N = QRectF(N.x() + N.width(), N.y(), -N.width(), N.height());
            g->flipHorizontally();
        }
        if (H < 0.0) {
            const bool topNow = k == 1 || k == 2 || k == 3;
            P.moveTop(topNow ? P.y() + P.height() : P.y() - P.height());
            k = LBGraphic::flipKnob(k, false);
            N = QRectF(N.x(), N.y() + N.height(), N.width(), -N.height());
            g->flipVertically();
        }
        g->setBounds(N);
        return k;
    }

    // A group: every member scales with the group's rectangle.
    const double sx = N.width() / Q.width();
    const double sy = N.height() / Q.height();
    for (const LBGraphicPtr& member : groupLedBy(g)) {
        const QRectF b = member->bounds();
        const QPointF origin(N.x() + (b.x() - Q.x()) * sx, N.y() + (b.y() - Q.y()) * sy);
        if (auto* text = dynamic_cast<LBTextArea*>(member.get()))
            text->scaleOtherSettingsByFactor(sx);
        member->setBounds(QRectF(origin, QSizeF(b.width() * sx, b.height() * sy)));
        member->setGroupBounds(N);
    }
    g->setGroupBounds(N);
    return k;
}

// ==== One rotation step ===================================================================

double LBGraphicView::rotateGraphic(LBGraphic* g, qint64 knob, const QPointF& q, double a0,
                                    bool snap)
{
    Q_UNUSED(knob);
    const bool grouped = g->isGrouped();
    const QRectF B = grouped ? g->groupBounds() : g->bounds();
    const QPointF K = B.center();
    const QPointF u = g->unrotatedPoint(q, grouped);
    const double dx = u.x() - K.x();
    const double dy = u.y() - K.y();
    const double toDegrees = 180.0 / std::numbers::pi;
    double a;
    // Angle clockwise from straight up in y-down coordinates: up is 0, right 90, down 180 and left
    // 270. Example: a point 10 right and 10 above the centre gives atan(1), which is 45.
    if (dx == 0.0)
        a = dy > 0.0 ? 180.0 : 0.0;
    else if (dy == 0.0)
        a = dx >= 0.0 ? 90.0 : 270.0;
    else if (dx > 0.0 && dy < 0.0)
        a = std::atan(dx / -dy) * toDegrees;
    else if (dx > 0.0)
        a = std::atan(dy / dx) * toDegrees + 90.0;
    else if (dy > 0.0)
        a = std::atan(-dx / dy) * toDegrees + 180.0;
    else
        a = std::atan(dy / dx) * toDegrees + 270.0;

    // The first step has no start angle yet, so it records the current angle and changes nothing.
    // The tracker keeps the returned value for every later step.
    if (a0 == kNone)
        a0 = a;
    double v = (a - a0) + (grouped ? g->groupRotation() : g->rotation());
    // The sum is wrapped into 0-360 once.
    if (v < 0.0)
        v += 360.0;
    if (v > 360.0)
        v -= 360.0;
    // Snaps to a multiple of 45 within 22.5 degrees, and a full turn becomes 0. For example, 52
    // becomes 45. Exactly 22.5 from a multiple does not snap. The result is then cut to whole
    // degrees, so 37.8 becomes 37.
    if (snap) {
        const double nearest = 45.0 * std::round(v / 45.0);
        if (std::abs(v - nearest) < 22.5)
            v = nearest >= 360.0 ? 0.0 : nearest;
    }
    v = std::trunc(v);
    if (grouped)
        setRotation(v, g);
    else
        g->setRotation(v);
    for (InspectorPalette* palette : LBProcessState::allInspectorPalettes())
        palette->updateRotateFlipTools();
    return a0;
}

// Turns each member's centre about the group's centre by the change in group rotation. Only the
// members' positions move; their own rotation values are untouched. The new group rotation is then
// recorded on each member.
void LBGraphicView::setRotation(double rotation, LBGraphic* parent)
{
    if (!parent)
        return;
    const QTransform turn = LBGraphic::rotationAbout(parent->groupBounds().center(),
                                                     rotation - parent->groupRotation());
    for (const LBGraphicPtr& member : groupLedBy(parent)) {
        const QRectF b = member->bounds();
        member->setBounds(b.translated(turn.map(b.center()) - b.center()));
        member->setGroupRotation(rotation);
    }
}

// Mirrors each member's place inside the group's rectangle. Example: group x 0 and width 100 with
// a member at x 10 and width 20 gives x 70. Each member's rotation is set to the negated sum of
// its own rotation and the group's, both around the flip.
void LBGraphicView::flipHorizontally(bool horizontally, LBGraphic* parent)
{
    if (!parent)
        return;
    const QRectF G = parent->groupBounds();
    const double groupRotation = parent->groupRotation();
    for (const LBGraphicPtr& member : groupLedBy(parent)) {
        QRectF b = member->bounds();
        const double rotation = -member->rotation() - groupRotation;
        member->setRotation(rotation);
        if (horizontally) {
            b.moveLeft(G.x() + G.width() - b.width() - (b.x() - G.x()));
            member->setBounds(b);
            member->flipHorizontally();
        } else {
            b.moveTop(G.y() + G.height() - b.height() - (b.y() - G.y()));
            member->setBounds(b);
            member->flipVertically();
        }
        member->setRotation(rotation);
    }
}

// ==== Curve points and handles ============================================================

class LBGraphicView::BezierPointTracker : public LBGraphicView::Tracker
{
public:
    // The drag threshold is 3 screen pixels converted to canvas units; at zoom 2 it is 1.5.
    BezierPointTracker(LBGraphicView& view, qsizetype index, std::shared_ptr<LBCurvedLine> curve,
                       const TrackingEvent& press, bool isModifier, bool isFirstModifier)
        : Tracker(view, true),
          _index(index),
          _curve(std::move(curve)),
          _start(press.point),
          _isModifier(isModifier),
          _isFirstModifier(isFirstModifier),
          _threshold(3.0 / view.zoomFactor())
    {
        LBGraphicView::orderOutInspectorWindow();
        _curve->setMovingBezierPoint(true);
    }

    void step(const TrackingEvent& event) override
    {
        QPointF p = event.point;
        _view.invalidateGraphic(_curve.get());
        if (event.modifiers.testFlag(Qt::ShiftModifier))
            p = lockedToAxis(p, _start);
        // Handles follow the pointer from the first step. A point stays put until the pointer has
        // moved past the threshold, so a plain click does not nudge it. Guide snapping applies
        // only to an unrotated curve.
        if (_isModifier) {
            _curve->moveModifier(_isFirstModifier ? 0 : 1, _index, _curve->unrotatedPoint(p, false),
                                 false);
            _moved = true;
        } else {
            if (!_moved && std::abs(p.x() - _start.x()) <= _threshold
                && std::abs(p.y() - _start.y()) <= _threshold)
                return;
            _moved = true;
            if (_curve->rotation() == 0.0)
                p = _view.checkBezierGuidesAtPoint(p, 4.0, _curve.get(), _index);
            _curve->moveControlPointAtIndex(_index, _curve->unrotatedPoint(p, false));
        }
        _view.invalidateGraphic(_curve.get());
    }

    void finish(const TrackingEvent& event) override
    {
        step(event);
        _curve->setMovingBezierPoint(false);
        _view.resetDynamicGuides();
        _view.updateInspectorFromCanvas();
        // A click on a point that never moved leaves no named undo step.
        if (_moved || _isModifier)
            _view.setUndoActionName(QStringLiteral("Move"));
        endUndoGrouping();
    }

private:
    qsizetype _index;
    std::shared_ptr<LBCurvedLine> _curve;
    QPointF _start;
    bool _isModifier;
    bool _isFirstModifier;
    double _threshold;
    bool _moved = false;
};

void LBGraphicView::trackBezierControlPointAtIndex(qsizetype index,
                                                   const std::shared_ptr<LBCurvedLine>& graphic,
                                                   QMouseEvent* event, bool wasSelected)
{
    Q_UNUSED(wasSelected);
    _tracker = std::make_unique<BezierPointTracker>(*this, index, graphic, trackingEvent(event),
                                                    false, false);
}

void LBGraphicView::trackBezierModifierPointAtIndex(qsizetype index, bool isFirstModifier,
                                                    const std::shared_ptr<LBCurvedLine>& graphic,
                                                    QMouseEvent* event)
{
    _tracker = std::make_unique<BezierPointTracker>(*this, index, graphic, trackingEvent(event),
                                                    true, isFirstModifier);
}

// ==== Drawing a curve click by click ======================================================

class LBGraphicView::BezierClickTracker : public LBGraphicView::Tracker
{
public:
    BezierClickTracker(LBGraphicView& view, std::shared_ptr<LBCurvedLine> curve,
                       const TrackingEvent& press)
        : Tracker(view, true), _curve(std::move(curve)), _start(press.point)
    {
        // A click on the first point of a curve with at least two points closes it. A click on
        // empty space, or on index count, adds a point and selects it. A click on any other
        // existing point adds nothing.
        const qsizetype count = _curve->numControlPoints();
        const qsizetype under = _curve->controlPointUnderPoint(_start);
        if (under == 0 && count >= 2) {
            _curve->setClosedPath(true);
        } else if (under == -1 || under == count) {
            _curve->addControlPointAndModifiersAtPoint(_start);
            _curve->selectControlPointAtIndex(_curve->numControlPoints() - 1, true, false);
        }
        _view.invalidateGraphic(_curve.get());
    }

    void step(const TrackingEvent& event) override
    {
        const QPointF p = event.point;
        // Drags under 2 canvas units are ignored, whatever the zoom, so a plain click leaves the
        // new point without handles.
        if (!_dragging && std::abs(p.x() - _start.x()) <= 2.0
            && std::abs(p.y() - _start.y()) <= 2.0)
            return;
        _dragging = true;
        _view.invalidateGraphic(_curve.get());
        // On an open curve the drag pulls the newest point's second handle. On a closed curve it
        // works on the first point. Handle 0 moves when the width and height of the point's
        // modifier rect equal the point's coordinates; otherwise handle 1 moves.
        if (!_curve->closedPath()) {
            _curve->moveModifier(1, _curve->numControlPoints() - 1, p, true);
        } else {
            _curve->selectControlPointAtIndex(0, true, false);
            const QPointF point = _curve->controlPointAtIndex(0, true);
            const QRectF handles = _curve->modifierRectAtIndex(0, true);
            if (QPointF(handles.width(), handles.height()) == point)
                _curve->moveModifier(0, 0, p, false);
            else
                _curve->moveModifier(1, 0, p, true);
        }
        _view.invalidateGraphic(_curve.get());
    }

    void finish(const TrackingEvent& event) override
    {
        step(event);
        // Closing the path finishes the curve: its points are deselected, it is selected, and
        // Bezier mode ends.
        if (_curve->closedPath()) {
            _curve->selectControlPointAtIndex(-1, true, false);
            _view.selectGraphic(_curve);
            _view.setNeedsDisplayInRect(_curve->bezierPathBoundsWithModifierRects(true));
            _view.endBezierMode();
        }
        _view.setUndoActionName(QStringLiteral("Add Point"));
        endUndoGrouping();
    }

private:
    std::shared_ptr<LBCurvedLine> _curve;
    QPointF _start;
    bool _dragging = false;
};

void LBGraphicView::trackBezierMouseWithEvent(QMouseEvent* event)
{
    // With no curve being drawn, the click is taken and ignored.
    if (!_editingBezierGraphic) {
        _tracker = std::make_unique<SwallowTracker>(*this);
        return;
    }
    _tracker =
        std::make_unique<BezierClickTracker>(*this, _editingBezierGraphic, trackingEvent(event));
}

void LBGraphicView::endBezierMode()
{
    if (_windowController)
        _windowController->setBezierMode(false);
    setEditingBezierGraphic(nullptr);
}

void LBGraphicView::finishBezierCurve()
{
    // A curve of two or more points is kept and selected. A shorter one is removed. Bezier mode
    // ends either way.
    const std::shared_ptr<LBCurvedLine> curve = _editingBezierGraphic;
    if (curve) {
        curve->selectControlPointAtIndex(-1, true, false);
        if (curve->numControlPoints() > 1) {
            selectGraphic(curve);
            setNeedsDisplayInRect(curve->bezierPathBoundsWithModifierRects(true));
        } else {
            removeUnfinishedCurve(curve);
        }
    }
    endBezierMode();
}

void LBGraphicView::removeUnfinishedCurve(const std::shared_ptr<LBCurvedLine>& curve)
{
    LBDocument* doc = document();
    platform::UndoManager* undo = undoManager();
    if (!doc || !undo)
        return;
    // Only the curve's own insertion is taken back through undo; when anything came after
    // it, the curve alone goes, and no other step is undone.
    undo->endAutomaticGroup();
    // The curve's insertion counts as the last step only if it is the same curve and the undo
    // manager's state and action name still match what was recorded at insertion. Only then is it
    // undone.
    const bool insertionOnTop = _bezierInsertion.curve.lock() == curve && undo->canUndo()
                                && undo->documentState() == _bezierInsertion.state
                                && undo->undoActionName() == _bezierInsertion.actionName;
    _bezierInsertion = {};
    invalidateGraphic(curve.get());
    // Registration is off while the curve goes, so neither path records a new undo or redo step.
    undo->disableUndoRegistration();
    if (insertionOnTop) {
        undo->undo();
    } else {
        deselectGraphic2(curve);
        LBDocument::Page* page = graphics();
        // Removal is tried on every layer of the current page, since the layer holding the curve
        // is not looked up.
        for (qsizetype l = 0; page && l < page->size(); ++l)
            doc->removeGraphic(curve, l, _pageIndex);
    }
    undo->enableUndoRegistration();
}

// Setting a curve shows the status window; null closes it. The window's frame size is divided by
// the curve's zoom to get canvas units, and the window is centred across the visible rect.
// Example: visible (0,0,800,600), a 200x50 window and zoom 1 give x=300. A curve top at y=100 puts
// the window at y=550; a curve top at y=400 puts it at y=0.
void LBGraphicView::setEditingBezierGraphic(const std::shared_ptr<LBCurvedLine>& graphic)
{
    _editingBezierGraphic = graphic;
    _triggerBezierToolCursor = bool(graphic);
    invalidateCursorRects();
    CurveStatusWindow* window = LBProcessState::curveStatusWindow();
    if (!graphic) {
        if (window)
            window->close();
        return;
    }
    if (!window)
        return;
    const QRectF V = visibleRect();
    const double z = graphic->zoomFactor() > 0.0 ? graphic->zoomFactor() : 1.0;
    const QSizeF W = window->frameSize();
    const double x = V.x() + (V.width() - W.width() / z) * 0.5;
    // The window stays clear of the curve: at the bottom of the visible part when the
    // curve's top lies in its upper half, else at the top.
    const double bottom = V.y() + V.height() / 2.0 > graphic->bounds().y() ? V.y() + V.height()
                                                                           : V.y() + W.height() / z;
    const QPointF topLeft(x, bottom - W.height() / z);
    window->showAtScreenPoint(mapToGlobal(convertToWidget(topLeft)).toPoint());
}
