// Handle tracking: resize steps, rotation steps, drags of handles by the mouse as one undo
// step each, a multi-selection resized as one, curve points, and curves drawn click by
// click.

#include "CanvasTestSupport.h"

#include "shapes/LBCurvedLine.h"

#include <cmath>

namespace {

// Fixture with helpers that drive one resize step directly and that build a named curve.
class CanvasTracking : public CanvasTest
{
protected:
    // Runs one resize step of the graphic from `start` bounds.
    struct Resize
    {
        QRectF bounds;
        qint64 knob;
        QRectF pre;
    };
    // Calls resizeGraphic with a maximum size of 65535 square. Without pre, a copy of the current
    // bounds serves as the pre-resize rectangle, so each call stands alone. Passing pre lets
    // successive calls share it and see how the canvas rewrites it.
    Resize resize(LBGraphic& g, qint64 knob, const QPointF& to, bool constrain, bool centre,
                  bool reset = false, QRectF* pre = nullptr)
    {
        QRectF own = g.bounds();
        QRectF& p = pre ? *pre : own;
        const qint64 k = canvas->resizeGraphic(&g, knob, to, &p, constrain, centre, reset,
                                               QSizeF(65535.0, 65535.0));
        // The bounds after the step, the knob the drag continues with (it changes on a flip), and
        // the pre-resize rectangle as left.
        return {g.bounds(), k, p};
    }

    std::shared_ptr<LBCurvedLine> curve(const QList<QPointF>& points)
    {
        // Each point is added in turn. The curve is inserted at the front of layer 1 without undo
        // and named "curve" for selection().
        auto line = std::make_shared<LBCurvedLine>();
        for (const QPointF& p : points)
            line->addControlPointAndModifiersAtPoint(p);
        undo()->disableUndoRegistration();
        line->setDocument(document.get());
        document->insertGraphic(line, 0, 1);
        undo()->enableUndoRegistration();
        name(line, QStringLiteral("curve"));
        return line;
    }
};

} // namespace

TEST_F(CanvasTracking, ResizeSteps)
{
    struct Case
    {
        const char* name;
        qint64 knob;
        QPointF to;
        bool constrain;
        bool centre;
        QRectF expected;
        qint64 expectedKnob;
    };
    // The rectangle is (10, 10, 100, 50), so its right edge is 110 and its bottom 60. Knob 3 to
    // (150, 0) keeps left 10 and bottom 60. About the centre, each side moves by the same amount:
    // x 10 - 40 = -30, width 180. Knob 8 to (310, 110) would give 300 by 100, which breaks the 2:1
    // ratio, so the width shrinks to 200. Knob 5 to (210, 30) gives 200 by 100 about y 35, so y =
    // -15.
    const Case cases[] = {
        {"knob 3 keeps the lower-left corner", 3, {150, 0}, false, false, {10, 0, 140, 60}, 3},
        {"about the centre", 3, {150, 0}, false, true, {-30, 0, 180, 70}, 3},
        {"proportions: the side too large shrinks",
         8,
         {310, 110},
         true,
         false,
         {10, 10, 200, 100},
         8},
        {"proportions, middle knob: the middle of the left side stays",
         5,
         {210, 30},
         true,
         false,
         {10, -15, 200, 100},
         5},
        {"past the right edge: flipped, knob 3 from now on",
         1,
         {150, 10},
         false,
         false,
         {110, 10, 40, 50},
         3},
        {"other knobs change nothing", 11, {150, 10}, false, false, {10, 10, 100, 50}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = filledRectangle(QRectF(10, 10, 100, 50));
        const Resize r = resize(*g, c.knob, c.to, c.constrain, c.centre);
        EXPECT_EQ(r.bounds, c.expected);
        EXPECT_EQ(r.knob, c.expectedKnob);
        // Only the knob-1 case crosses the opposite edge, and only it changes knob.
        EXPECT_EQ(g->flippedHorizontally(), c.expectedKnob != c.knob && c.knob == 1);
    }

    // The flipped drag goes on with knob 3 from the mirrored pre-resize rectangle: the
    // former right edge stays put.
    auto g = filledRectangle(QRectF(10, 10, 100, 50));
    QRectF pre = g->bounds();
    resize(*g, 1, {150, 10}, false, false, false, &pre);
    // Mirrored about the former right edge x = 110.
    EXPECT_EQ(pre, QRectF(110, 10, 100, 50));
    // Knob 3 from the mirrored rectangle: left stays 110, and 200 - 110 = 90 wide.
    EXPECT_EQ(resize(*g, 3, {200, 10}, false, false, false, &pre).bounds, QRectF(110, 10, 90, 50));

    // Letting go of Alt re-anchors on the opposite point of the pre-resize rectangle.
    auto h = filledRectangle(QRectF(10, 10, 100, 50));
    pre = h->bounds();
    resize(*h, 3, {150, 0}, false, true, false, &pre);
    // With reset, the step matches a fresh knob-3 resize, (10, 0, 140, 60).
    EXPECT_EQ(resize(*h, 3, {150, 0}, false, false, true, &pre).bounds, QRectF(10, 0, 140, 60));
    auto i = filledRectangle(QRectF(10, 10, 100, 50));
    pre = i->bounds();
    resize(*i, 3, {150, 0}, false, true, false, &pre);
    // Without reset, the same pointer gives (-30, 10, 140, 60) instead.
    EXPECT_EQ(resize(*i, 3, {150, 0}, false, false, false, &pre).bounds, QRectF(-30, 10, 140, 60));
}

TEST_F(CanvasTracking, RotationSnapsWithinHalfAStepAndTruncates)
{
    struct Case
    {
        double start;
        bool snap;
        double expected;
    };
    // 30 goes to 45 and 350 to 0, while 22.5 does not snap and is truncated to 22. Without
    // snapping, 100.7 truncates to 100.
    for (const Case& c : {Case{30.0, true, 45.0}, Case{22.5, true, 22.0}, Case{22.5, false, 22.0},
                          Case{350.0, true, 0.0}, Case{100.7, false, 100.0}}) {
        SCOPED_TRACE(c.start);
        auto g = filledRectangle(QRectF(0, 0, 100, 100));
        g->setRotation(c.start);
        // The pointer does not move from where it gripped: the angle is the graphic's own.
        const double grip = canvas->rotateGraphic(g.get(), 3, QPointF(50, -10), 65535.0, c.snap);
        canvas->rotateGraphic(g.get(), 3, QPointF(50, -10), grip, c.snap);
        EXPECT_EQ(g->rotation(), c.expected);
    }
}

TEST_F(CanvasTracking, DraggingHandlesIsOneUndoStepNamedForWhatItDid)
{
    auto g = add("G", QRectF(100, 100, 100, 100));
    canvas->selectGraphic(g);
    closeStep();

    // Resize by knob 8, whole points from the page origin.
    dragAlong({QPointF(200, 200), QPointF(250.2, 239.6), QPointF(260.4, 250.3)});
    EXPECT_EQ(g->bounds(), QRectF(100, 100, 160, 150));
    EXPECT_EQ(undoName(), undoStrings("Resize"));
    undo()->undo();
    EXPECT_EQ(g->bounds(), QRectF(100, 100, 100, 100));

    // Ctrl at the press rotates: from the upper-right corner to the lower-right one.
    dragAlong({QPointF(200, 100), QPointF(200, 100), QPointF(200, 200)}, Qt::ControlModifier);
    EXPECT_EQ(g->rotation(), 90.0);
    EXPECT_EQ(undoName(), undoStrings("Rotate"));
    undo()->undo();
    EXPECT_EQ(g->rotation(), 0.0);

    // With snapping, the pointer lies on the grid measured from the page origin.
    canvas->setVisiblePageRect(QRectF(36, 36, 612, 792));
    g->setBounds(QRectF(36, 36, 27, 27));
    canvas->setSnapsToGrid(true);
    // The grid spacing is 9. Measured from the page origin (36, 36), 100.3 gives 64.3, which
    // becomes 63, and 80.2 gives 44.2, which becomes 45. The result is 63 by 45.
    dragAlong({QPointF(63, 63), QPointF(100.3, 80.2)});
    EXPECT_EQ(g->bounds(), QRectF(36, 36, 63, 45));
    canvas->setSnapsToGrid(false);

    // A locked graphic's handles do nothing.
    g->setLocked(true);
    const QRectF before = g->bounds();
    // (99, 81) is the corner left by the snapped resize.
    dragAlong({QPointF(99, 81), QPointF(150, 150)});
    EXPECT_EQ(g->bounds(), before);
}

// A press and release on a handle without moving the pointer, a little off the handle's
// centre as a hand clicks: the graphics stay as they were (size, turn, stacking, grouping),
// and no undo step is made.
TEST_F(CanvasTracking, AClickOnAHandleWithoutDraggingChangesNothing)
{
    struct Case
    {
        const char* name;
        double rotation;
        bool twoSelected;
        QPointF at; // before the graphic's turn
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"a corner", 0.0, false, {203, 197}, {}},
        {"the middle of a side", 0.0, false, {202.4, 150}, {}},
        {"Ctrl on the corner of a turned graphic", 30.5, false, {202, 202}, Qt::ControlModifier},
        {"a corner of a selection of two", 0.0, true, {203, 197}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer is emptied without undo so each case starts from the same two graphics.
        undo()->disableUndoRegistration();
        for (const LBGraphicPtr& g : document->pageGraphics().at(1))
            document->removeGraphic(g, 1);
        undo()->enableUndoRegistration();
        auto g = add("G", QRectF(100, 100, 100, 100));
        g->setRotation(c.rotation);
        auto other = add("O", QRectF(300, 300, 50, 50));
        canvas->clearSelection();
        canvas->selectGraphic(g);
        if (c.twoSelected)
            canvas->selectGraphic(other);
        // Cleared so that canUndo afterwards reflects only the click.
        undo()->removeAllActions();
        // Maps the case's unturned point onto the graphic as it is turned.
        const QPointF at = g->rotatedPoint(c.at, false);
        // Guards that the click really lands on a handle; otherwise the case would prove nothing.
        ASSERT_NE(g->knobUnderPoint(at), 0);

        click(at, c.modifiers);
        EXPECT_EQ(g->bounds(), QRectF(100, 100, 100, 100));
        EXPECT_EQ(g->rotation(), c.rotation);
        EXPECT_EQ(other->bounds(), QRectF(300, 300, 50, 50));
        EXPECT_EQ(layer(), QStringList({"G", "O"}));
        EXPECT_FALSE(g->isGrouped());
        EXPECT_EQ(selection(), c.twoSelected ? QStringList({"G", "O"}) : QStringList({"G"}));
        closeStep();
        EXPECT_FALSE(undo()->canUndo());
    }
}

TEST_F(CanvasTracking, TwoGraphicsResizeAsOneAndKeepTheirStacking)
{
    auto a = add("A", QRectF(100, 100, 100, 100));
    add("X", QRectF(600, 600, 10, 10));
    auto b = add("B", QRectF(300, 100, 100, 100));
    canvas->selectGraphic(a);
    canvas->selectGraphic(b);
    // A named earlier step, which the undo below must leave in place.
    undo()->setActionName(undoStrings("Selection Change"));
    closeStep();

    // The selection spans 100 to 400. Dragging its right edge from 400 to 700 doubles widths and
    // offsets about x 100: A keeps 100 and becomes 200 wide; B moves to 500 and becomes 200 wide.
    // The unselected X stays between them.
    dragAlong({QPointF(400, 200), QPointF(700, 200)});
    EXPECT_EQ(a->bounds(), QRectF(100, 100, 200, 100));
    EXPECT_EQ(b->bounds(), QRectF(500, 100, 200, 100));
    EXPECT_EQ(layer(), QStringList({"A", "X", "B"}));
    EXPECT_FALSE(a->isGrouped());
    EXPECT_FALSE(b->isGrouped());
    EXPECT_EQ(undoName(), undoStrings("Resize"));

    undo()->undo();
    EXPECT_EQ(a->bounds(), QRectF(100, 100, 100, 100));
    EXPECT_EQ(b->bounds(), QRectF(300, 100, 100, 100));
    EXPECT_EQ(layer(), QStringList({"A", "X", "B"}));
    EXPECT_EQ(undoName(), undoStrings("Selection Change")); // the step before is untouched
}

TEST_F(CanvasTracking, GroupsTurnAndMirrorAboutTheirRectangle)
{
    auto a = add("A", QRectF(0, 0, 100, 50));
    auto b = add("B", QRectF(100, 50, 100, 50));
    canvas->selectGraphic(a);
    canvas->selectGraphic(b);
    canvas->group(nullptr);
    ASSERT_EQ(a->groupBounds(), QRectF(0, 0, 200, 100));

    // The turn is set on both graphics as a group rotation, while their own rotation stays 0.
    canvas->setRotation(90.0, a.get());
    EXPECT_EQ(a->groupRotation(), 90.0);
    EXPECT_EQ(b->groupRotation(), 90.0);
    EXPECT_EQ(a->rotation(), 0.0);
    // Centres turned about the group's centre (100, 50): (50, 25) → (125, 0).
    EXPECT_NEAR(a->bounds().center().x(), 125.0, 1e-9);
    EXPECT_NEAR(a->bounds().center().y(), 0.0, 1e-9);

    canvas->setRotation(0.0, a.get());
    // Mirrored within the group rectangle 0 to 200: A's 0 to 100 becomes 100 to 200, and B's 100
    // to 200 becomes 0 to 100.
    canvas->flipHorizontally(true, a.get());
    EXPECT_EQ(a->bounds(), QRectF(100, 0, 100, 50));
    EXPECT_EQ(b->bounds(), QRectF(0, 50, 100, 50));
    EXPECT_TRUE(a->flippedHorizontally());
}

TEST_F(CanvasTracking, CurvePointsMoveOncePastTheThreshold)
{
    // The zoom is 2, so the threshold is 3 / 2 = 1.5. A move of 1.4 leaves the point, while 2
    // moves it.
    host->zoom = 2.0;
    auto line = curve({QPointF(100, 100), QPointF(200, 150), QPointF(300, 100)});
    line->setZoomFactor(2.0);
    canvas->selectGraphic(line);
    closeStep();

    press(QPointF(200, 150));
    drag(QPointF(200, 151.4)); // within 3 / zoom
    EXPECT_EQ(line->controlPointAtIndex(1, true), QPointF(200, 150));
    drag(QPointF(200, 152));
    release(QPointF(200, 152));
    EXPECT_EQ(line->controlPointAtIndex(1, true), QPointF(200, 152));
    EXPECT_EQ(undoName(), undoStrings("Move"));

    // A press without moving names nothing new.
    click(QPointF(200, 152));
    EXPECT_EQ(undoName(), undoStrings("Move"));
}

TEST_F(CanvasTracking, ACurveIsDrawnClickByClickAndClosedOnItsFirstPoint)
{
    // Editing starts from a curve of one point at (100, 100).
    auto line = curve({QPointF(100, 100)});
    host->bezier = true;
    canvas->setEditingBezierGraphic(line);

    click(QPointF(200, 200));
    EXPECT_EQ(line->numControlPoints(), 2);
    EXPECT_EQ(line->selectedControlPoints(), QList<qsizetype>({1}));
    EXPECT_EQ(undoName(), undoStrings("Add Point"));
    // Dragging after the press pulls the new point's handle out.
    dragAlong({QPointF(300, 100), QPointF(301, 101), QPointF(340, 140)});
    EXPECT_EQ(line->numControlPoints(), 3);
    EXPECT_EQ(line->modifierRectAtIndex(2, true).size(),
              QSizeF(340, 140)); // handle 2 at the pointer

    // A click on the first point closes the path and ends the drawing.
    click(QPointF(100, 100));
    EXPECT_TRUE(line->closedPath());
    EXPECT_FALSE(host->bezier);
    EXPECT_EQ(canvas->editingBezierGraphic(), nullptr);
    EXPECT_EQ(selection(), QStringList({"curve"}));
}

TEST_F(CanvasTracking, FinishingACurveOfOnePointTakesItAwayAndNothingElse)
{
    auto other = add("other", QRectF(10, 10, 10, 10));
    // Runs once with nothing after the insertion, and once with a separate named step on another
    // graphic in between.
    for (bool stepAfterInsertion : {false, true}) {
        SCOPED_TRACE(stepAfterInsertion);
        undo()->removeAllActions();
        auto line = std::make_shared<LBCurvedLine>();
        line->addControlPointAndModifiersAtPoint(QPointF(300, 300));
        canvas->insertGraphics({line}, QPointF(-1, -1), false);
        closeStep();
        ASSERT_EQ(canvas->editingBezierGraphic(), line.get());
        ASSERT_TRUE(host->bezier);
        if (stepAfterInsertion) {
            other->setBounds(QRectF(20, 20, 10, 10));
            undo()->setActionName(QStringLiteral("Other"));
            closeStep();
        }

        // A double click away from the curve finishes it. With one point, the curve is removed
        // instead of kept.
        doubleClick(QPointF(400, 400));
        EXPECT_EQ(document->indexOfGraphic(line, 1), -1);
        EXPECT_FALSE(host->bezier);
        EXPECT_FALSE(undo()->canRedo());
        // The later step stays on top with its change intact. Without one, no step is left at all.
        if (stepAfterInsertion) {
            EXPECT_EQ(undoName(), QStringLiteral("Other"));
            EXPECT_EQ(other->bounds(), QRectF(20, 20, 10, 10));
        } else {
            EXPECT_FALSE(undo()->canUndo());
        }
    }
}
