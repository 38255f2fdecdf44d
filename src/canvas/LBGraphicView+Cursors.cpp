// Which cursor shows where: a list of zones (rectangle and cursor) rebuilt when something
// that shapes it changed, the last zone under the pointer winning, applied on every mouse
// move without a button. In order: the hand while the space bar is down; the curve tool
// while a curve is drawn; else the arrow, the I-beam (text mode) and merge-field zones of
// the text boxes, and the handles of the one selected graphic.

#include "canvas/LBGraphicView.h"

#include "graphics/LBFieldKeys.h"
#include "graphics/LBTextArea.h"
#include "platform/core/TextForms.h"
#include "shapes/LBCurvedLine.h"

#include <QCursor>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

namespace {

// Describes one drawn cursor: the name of its SVG in the program's resources and the hot spot
// passed to QCursor.
struct CursorPicture
{
    const char* name;
    int hotX;
    int hotY;
};

// A cursor made from the program's picture, drawn at twice its size for sharp screens.
QCursor pictureCursor(const CursorPicture& picture)
{
    // An unknown or empty name leaves the renderer invalid, and the plain arrow is returned
    // instead.
    QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(QLatin1String(picture.name)));
    if (!renderer.isValid())
        return QCursor(Qt::ArrowCursor);
    const QSize size = renderer.defaultSize();
    // The SVG is rendered to fill a pixmap twice its default size, and the ratio of 2.0 set below
    // makes the pixmap's logical size the SVG's default size again.
    QPixmap pixmap(size * 2);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives only inside this block, so painting has ended before the pixmap's
        // ratio is set and it is handed to the cursor.
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(2.0);
    return QCursor(pixmap, picture.hotX, picture.hotY);
}

// A square of side 8 / zoom about the point, within the drawing bounds.
QRectF knobZone(const QPointF& point, double halfSide, const QRectF& within)
{
    // A square that falls wholly outside `within` intersects to an empty rect, which the `add`
    // lambda in resetCursorRects then drops.
    return QRectF(point.x() - halfSide, point.y() - halfSide, 2.0 * halfSide, 2.0 * halfSide)
        .intersected(within);
}

// A null graphic counts as holding no text.
bool holdsTextForCursor(const LBGraphic* graphic)
{
    return graphic && (graphic->isTextBox() || graphic->isShapeWithText());
}

} // namespace

// The three stock shapes are made fresh each time; every other kind is built once and cached in a
// static hash that all views share.
QCursor LBGraphicView::cursorForKind(CursorKind kind)
{
    using K = CursorKind;
    switch (kind) {
    case K::Arrow: return QCursor(Qt::ArrowCursor);
    case K::IBeam: return QCursor(Qt::IBeamCursor);
    case K::OpenHand: return QCursor(Qt::OpenHandCursor);
    default: break;
    }
    static QHash<int, QCursor> made;
    if (const auto found = made.constFind(int(kind)); found != made.constEnd())
        return *found;
    static const QHash<int, CursorPicture> pictures = {
        {int(K::BezierTool), {"BezierToolCursor", 8, 1}},
        {int(K::BezierControl), {"BezierControlCursor", 2, 4}},
        {int(K::BezierModifier), {"BezierModifierCursor", 2, 4}},
        {int(K::DottedIBeam), {"DottedIBeamCursor", 2, 1}},
        {int(K::HResize), {"HResizeCursor", 8, 8}},
        {int(K::VResize), {"VResizeCursor", 8, 8}},
        {int(K::UpperLeftResize), {"UpperLeftResizeCursor", 8, 8}},
        {int(K::UpperRightResize), {"UpperRightResizeCursor", 8, 8}},
        {int(K::ModifierKnob), {"ModifierKnobCursor", 8, 8}},
        {int(K::FieldPopup), {"FieldPopupCursor", 8, 5}},
        {int(K::UpperMiddleRotate), {"UpperMiddleRotateCursor", 8, 8}},
        {int(K::UpperRightRotate), {"UpperRightRotateCursor", 8, 8}},
        {int(K::MiddleRightRotate), {"MiddleRightRotateCursor", 8, 8}},
        {int(K::LowerRightRotate), {"LowerRightRotateCursor", 8, 8}},
        {int(K::LowerMiddleRotate), {"LowerMiddleRotateCursor", 8, 8}},
        {int(K::LowerLeftRotate), {"LowerLeftRotateCursor", 8, 8}},
        {int(K::MiddleLeftRotate), {"MiddleLeftRotateCursor", 8, 8}},
        {int(K::UpperLeftRotate), {"UpperLeftRotateCursor", 8, 8}},
    };
    // A kind missing from the table gets a picture with an empty name, so it falls back to the
    // arrow, and that arrow is cached like any other cursor.
    const QCursor cursor = pictureCursor(pictures.value(int(kind), {"", 0, 0}));
    made.insert(int(kind), cursor);
    return cursor;
}

// Only marks the zones as stale; cursorZones rebuilds them on its next call.
void LBGraphicView::invalidateCursorRects()
{
    _cursorRectsValid = false;
}

const QList<LBGraphicView::CursorZone>& LBGraphicView::cursorZones()
{
    if (!_cursorRectsValid)
        resetCursorRects();
    return _cursorZones;
}

void LBGraphicView::resetCursorRects()
{
    _cursorZones.clear();
    // The zones are marked valid up front, so the early returns below still leave a finished list.
    _cursorRectsValid = true;
    // Zones are kept in view coordinates and clipped to the visible part of the view.
    const QRectF V = visibleRect();
    // Empty rects are dropped here, so clipped-away knobs and zero-size zones never enter the
    // list.
    const auto add = [this](const QRectF& rect, CursorKind cursor) {
        if (!rect.isEmpty())
            _cursorZones.append({rect, cursor});
    };

    // While the space bar is down, the whole visible area becomes one hand zone and nothing else
    // is added.
    if (_spaceKeyIsDown) {
        add(V, CursorKind::OpenHand);
        return;
    }
    if (_editingBezierGraphic) {
        // This one-shot flag adds a 1×1 zone at the pointer and is cleared here; the whole-view
        // zone added after it shows the same curve tool.
        if (_triggerBezierToolCursor) {
            // The pointer's screen position is mapped to widget coordinates and then to view
            // coordinates.
            const QPointF p = convertFromWidget(mapFromGlobal(QCursor::pos()));
            add(QRectF(p, QSizeF(1.0, 1.0)), CursorKind::BezierTool);
            _triggerBezierToolCursor = false;
        }
        add(V, CursorKind::BezierTool);
        return;
    }

    // The arrow lies under the text and field zones (the last zone under the pointer wins,
    // so it comes first); text mode has none.
    const bool textMode = _windowController && _windowController->textMode();
    if (!textMode)
        add(V, CursorKind::Arrow);
    // Text and field zones are only built when no graphic is being edited and a document is open.
    if (!_editingGraphic && document()) {
        for (const LBGraphicPtr& graphic : graphicsIntersectingRect(V, true)) {
            if (!holdsTextForCursor(graphic.get()))
                continue;
            if (textMode)
                add(graphic->bounds().intersected(V), CursorKind::IBeam);
            // Only an LBTextArea has field zones; any other graphic that holds text gets the
            // I-beam in text mode and nothing more.
            const auto* text = dynamic_cast<const LBTextArea*>(graphic.get());
            if (!text)
                continue;
            // The field rects are laid out relative to the text, so they are moved by the bounds'
            // top-left plus the block alignment delta; for example, bounds at (100,50) with a
            // delta of (0,12) move a rect at (5,3) to (105,65).
            const QSizeF delta = text->blockAlignmentDelta();
            const QPointF offset =
                graphic->bounds().topLeft() + QPointF(delta.width(), delta.height());
            // If there is no rollover array, an empty list is used, so no field zones are added.
            for (const QVariantMap& entry :
                 text->fieldRolloverArray(*this).value_or(QList<QVariantMap>())) {
                for (const QVariant& rect : entry.value(LBRolloverRectArrayKey).toList())
                    add(platform::rectFromString(rect.toString()).translated(offset).intersected(V),
                        CursorKind::FieldPopup);
            }
        }
    }
    // In text mode, the bounds of the graphic being edited get the I-beam last, so it covers the
    // other zones, and no handles are added; with no edited graphic the empty rect is dropped.
    if (textMode) {
        add((_editingGraphic ? _editingGraphic->bounds() : QRectF()).intersected(V),
            CursorKind::IBeam);
        return;
    }

    // Handles: of one unlocked selected graphic, or of the group of the first one.
    const QList<LBGraphicPtr> selection = selectedGraphics(false);
    if (selection.isEmpty())
        return;
    const LBGraphicPtr& g = selection.first();
    // Handles are shown for a single selected graphic, or for a larger selection only when its
    // first graphic is grouped.
    if (selection.size() != 1 && !g->isGrouped())
        return;
    const bool grouped = g->isGrouped();
    QRectF B = g->bounds();
    QRectF D = g->drawingBounds();
    // For a grouped graphic, the handles sit on the group parent's bounds and are clipped to the
    // group's drawing bounds.
    if (grouped) {
        const LBGraphicPtr parent = groupParentOfGraphic(g.get(), true);
        B = parent ? parent->groupBounds() : QRectF();
        D = g->groupDrawingBounds();
    }
    // A zoom of zero or less counts as 1. At zoom 2, half is 2, so each knob zone is a 4-unit
    // square.
    const double z = g->zoomFactor() > 0.0 ? g->zoomFactor() : 1.0;
    const double half = 4.0 / z;
    // Mask bits: 0x01–0x80 are the eight handles, 0x100 and 0x200 the two modifier knobs, 0x400
    // the curve points, and 0x800–0x4000 the effect knobs.
    const qint64 mask = g->knobMask();
    const auto at = [&](const QPointF& point) { return g->rotatedPoint(point, grouped); };

    // At most one modifier knob gets a zone, and knob 1 wins over knob 2.
    if (mask & 0x100)
        add(knobZone(at(g->modifierKnob1Point()), half, D), CursorKind::ModifierKnob);
    else if (mask & 0x200)
        add(knobZone(at(g->modifierKnob2Point()), half, D), CursorKind::ModifierKnob);

    // Curve control points get zones only for an ungrouped LBCurvedLine, and are rotated as
    // ungrouped.
    if ((mask & 0x400) && !grouped) {
        if (const auto* curve = dynamic_cast<const LBCurvedLine*>(g.get())) {
            for (qsizetype i = 0; i < curve->numControlPoints(); ++i) {
                const QPointF point = curve->controlPointAtIndex(i, true);
                add(knobZone(g->rotatedPoint(point, false), half, D), CursorKind::BezierControl);
                // The rect carries two handle points, its top-left and (width, height). A handle
                // lying on its control point gets no zone, and the modifier zones are added after
                // the control zone, so they win where they overlap it.
                const QRectF handles = curve->modifierRectAtIndex(i, true);
                for (const QPointF& handle :
                     {handles.topLeft(), QPointF(handles.width(), handles.height())}) {
                    if (handle != point)
                        add(knobZone(g->rotatedPoint(handle, false), half, D),
                            CursorKind::BezierModifier);
                }
            }
        }
    }

    // Only the lowest set effect bit gets a zone: a mask of 0x1800 yields index 0 alone.
    for (qint64 index = 0; index < 4; ++index) {
        if (mask & (0x800 << index)) {
            const qint64 type = g->effectLocationKnobType();
            // This is a half side: type 2 gives 4/z, type 1 gives 9.5/z (a square of 19/z), and
            // any other type gives an empty zone, which `add` drops.
            const double side = type == 2 ? 4.0 / z : type == 1 ? 9.5 / z : 0.0;
            add(knobZone(at(g->effectLocationKnobPointForIndex(index)), side, D),
                CursorKind::ModifierKnob);
            break;
        }
    }

    struct Handle
    {
        qint64 bit;
        QPointF point;
        CursorKind resize;
        CursorKind rotate;
        QMarginsF trim; // left, top grow inwards; right, bottom shrink the size
    };
    // Later entries win where handles overlap on a small graphic, so the bottom-right handle ends
    // up on top.
    const std::array<Handle, 8> handles = {{
        {0x01, B.topLeft(), CursorKind::UpperLeftResize, CursorKind::UpperLeftRotate,
         QMarginsF(1, 1, 0, 0)},
        {0x02, QPointF(B.center().x(), B.top()), CursorKind::VResize, CursorKind::UpperMiddleRotate,
         QMarginsF()},
        {0x04, B.topRight(), CursorKind::UpperRightResize, CursorKind::UpperRightRotate,
         QMarginsF(0, 1, 0, 0)},
        {0x08, QPointF(B.left(), B.center().y()), CursorKind::HResize, CursorKind::MiddleLeftRotate,
         QMarginsF(1, 0, 0, 0)},
        {0x10, QPointF(B.right(), B.center().y()), CursorKind::HResize,
         CursorKind::MiddleRightRotate, QMarginsF()},
        {0x20, B.bottomLeft(), CursorKind::UpperRightResize, CursorKind::LowerLeftRotate,
         QMarginsF(1, 0, 0, 0)},
        {0x40, QPointF(B.center().x(), B.bottom()), CursorKind::VResize,
         CursorKind::LowerMiddleRotate, QMarginsF()},
        {0x80, B.bottomRight(), CursorKind::UpperLeftResize, CursorKind::LowerRightRotate,
         QMarginsF()},
    }};
    for (const Handle& handle : handles) {
        if (!(mask & handle.bit))
            continue;
        QRectF zone = knobZone(at(handle.point), half, D);
        // The trims move the origin in by a point and take the point off the size.
        zone.setLeft(zone.left() + handle.trim.left());
        // For example, a top-left zone at (8,8) with a size of 4×4 becomes (9,9) with a size of
        // 3×3, since setLeft and setTop keep the right and bottom edges.
        zone.setTop(zone.top() + handle.trim.top());
        // _showRotateCursor follows the Control key, which flagsChanged tracks.
        add(zone, _showRotateCursor ? handle.rotate : handle.resize);
    }
}

// Zones are searched from last to first, so later zones win. Left and top edges count as inside
// while right and bottom edges do not: for a zone at (8,8) sized 4×4, (8,8) is inside but (12,10)
// is not. A point in no zone gets the arrow.
LBGraphicView::CursorKind LBGraphicView::cursorKindAtPoint(const QPointF& point)
{
    const QList<CursorZone>& zones = cursorZones();
    for (qsizetype i = zones.size() - 1; i >= 0; --i) {
        const QRectF& r = zones.at(i).rect;
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top()
            && point.y() < r.bottom())
            return zones.at(i).cursor;
    }
    return CursorKind::Arrow;
}

// Stale zones are rebuilt first, through cursorZones.
void LBGraphicView::updateCursorFromZones(const QPointF& point)
{
    setCursor(cursorForKind(cursorKindAtPoint(point)));
}

// Acts only when the Control state actually changes, then refreshes the cursor at once if the
// pointer is over the view, so no mouse move is needed to see the switch.
void LBGraphicView::flagsChanged(Qt::KeyboardModifiers modifiers)
{
    const bool rotate = modifiers.testFlag(Qt::ControlModifier);
    if (rotate == _showRotateCursor)
        return;
    _showRotateCursor = rotate;
    invalidateCursorRects();
    if (underMouse())
        updateCursorFromZones(convertFromWidget(mapFromGlobal(QCursor::pos())));
}
