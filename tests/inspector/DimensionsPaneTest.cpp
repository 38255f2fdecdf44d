/*
 * Tests the Size and Rotate/Flip panes of the HUD palette. Each test shows the pane for a
 * selection, then drives its fields, steppers, dial, combo box and buttons as a user would. It
 * then checks the graphics' bounds, rotation, flips, undo step names and the text the fields show.
 * The PaneTest fixture supplies the helpers for adding graphics, showing a pane, typing, stepping
 * and checking undo steps. The fixture here adds a unit setter and a builder for line graphics.
 * The unit setter writes the "Units Type" user default, which lengthText and convertValueToPixels
 * read again on each call, as the unit switches between calls show.
 */
#include "PaneTestSupport.h"

#include "controls/LBCompImageButton.h"
#include "platform/ui/Beep.h"
#include "shapes/LBLine.h"

#include <cmath>
#include <functional>

namespace {

using H = HUDWindowController;

// Fixture that pins the length unit and builds the shapes these tests need on top of PaneTest.
class DimensionsPaneTest : public PaneTest
{
protected:
    // Construction and destruction both set the unit to 2, which the cases below show as points.
    // Each test therefore starts in points, and a test that switches to inches or centimetres does
    // not leave the shared user default changed for the next one.
    DimensionsPaneTest() { setUnits(2); }
    ~DimensionsPaneTest() override { setUnits(2); }
    // Writes the standard user defaults, so the setting reaches every reader of "Units Type", not
    // only this pane.
    static void setUnits(qint64 unit)
    {
        platform::UserDefaults::standardUserDefaults().setInteger(unit,
                                                                  QStringLiteral("Units Type"));
    }
    // True only if x, y, width and height are all finite; a NaN or infinity in any one of them
    // makes it false.
    static bool finite(const QRectF& r)
    {
        return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
               && std::isfinite(r.height());
    }
    // Places a new LBLine in the rectangle spanning the two points, normalized so width and height
    // are never negative. For example, (10,40) to (10,140) gives a rect at 10,40 that is 0 wide
    // and 100 high, and (200,40) to (260,120) gives one 60 by 80.
    std::shared_ptr<LBLine> line(const QPointF& from, const QPointF& to)
    {
        auto graphic = std::make_shared<LBLine>();
        place(graphic, QRectF(from, to).normalized());
        return graphic;
    }
};

} // namespace

TEST_F(DimensionsPaneTest, LengthsShowInTheDisplayUnit)
{
    struct Case
    {
        qint64 unit;
        double points;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 90.0, "1.25 in"}, Case{0, 72.0, "1 in"}, Case{1, 56.6929134, "2 cm"},
          Case{1, 10.0, "0.35 cm"}, Case{2, 56.69, "57 pt"}, Case{2, -0.2, "0 pt"}}) {
        setUnits(c.unit);
        EXPECT_EQ(H::lengthText(c.points), QLatin1String(c.text)) << c.unit << " " << c.points;
    }
    setUnits(1);
    EXPECT_NEAR(H::convertValueToPixels(2.0), 56.6929134, 1e-6);
    setUnits(0);
    EXPECT_DOUBLE_EQ(H::convertValueToPixels(1.5), 108.0);
}

// In centimetres, a typed 2 becomes about 56.69 pt of width while the height stays 60, and the
// field redisplays the value with its unit. One undo restores the original rect.
TEST_F(DimensionsPaneTest, ATypedWidthInCentimetresResizesAndUndoes)
{
    setUnits(1);
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    showPane({a}, H::SizeTools);
    EXPECT_EQ(text("_widthField"), H::lengthText(80.0));
    type("_widthField", QStringLiteral("2"));
    EXPECT_NEAR(a->bounds().width(), 56.69, 0.01);
    EXPECT_EQ(a->bounds().height(), 60.0);
    EXPECT_EQ(text("_widthField"), QStringLiteral("2 cm"));
    undo()->undo();
    EXPECT_EQ(a->bounds(), QRectF(100, 100, 80, 60));

    // Nonsense and zero are refused.
    type("_widthField", QStringLiteral("abc"));
    // The width read afterwards is still the 80 that undo restored, so neither "abc" nor "0"
    // reached the graphic.
    type("_widthField", QStringLiteral("0"));
    EXPECT_EQ(a->bounds().width(), 80.0);
}

// The x field shows the distance from the page's left edge in the default points, and typing 10
// moves only x. Each click of the y stepper moves one point, so 100 becomes 101 and the field
// follows.
TEST_F(DimensionsPaneTest, PositionIsOnThePageAndSteppersMoveByPoints)
{
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    showPane({a}, H::SizeTools);
    EXPECT_EQ(text("_xLocField"), QStringLiteral("100 pt"));
    type("_xLocField", QStringLiteral("10"));
    EXPECT_EQ(a->bounds(), QRectF(10, 100, 80, 60));
    // No number: refused with a beep and shown again, not a move to the page's edge.
    const quint64 beeps = platform::beepCount();
    // Reading the beep counter before and after checks that the refused text caused exactly one
    // beep.
    type("_xLocField", QStringLiteral("abc"));
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(a->bounds(), QRectF(10, 100, 80, 60));
    EXPECT_EQ(text("_xLocField"), QStringLiteral("10 pt"));
    step("_yLocStepper", true);
    EXPECT_EQ(a->bounds(), QRectF(10, 101, 80, 60));
    EXPECT_EQ(text("_yLocField"), QStringLiteral("101 pt"));
}

// A fast typist: values typed one field after the other, with no pause and no Return,
// each arrive: leaving a field or typing in the next applies what was typed, rather than
// the next field's edit taking the place of the one still waiting for its timer.
TEST_F(DimensionsPaneTest, ValuesTypedQuicklyInSeveralFieldsAllArrive)
{
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    showPane({a}, H::SizeTools);
    // The palette window is shown and activated because this test depends on focus leaving a field
    // to apply its value. That only happens in an active window.
    QWidget* window = palette->currentTools()->window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Gives the field focus with a Tab reason and selects its text, so the keys replace it as
    // tabbing in would; no Return is pressed.
    auto typeIn = [&](const char* name, const char* keys) {
        auto* field = control<QLineEdit>(name);
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(keys));
    };
    typeIn("_xLocField", "10");
    typeIn("_yLocField", "20");
    typeIn("_widthField", "30");
    // After three fields, x and y have arrived because focus left them, while the width of 30 is
    // still waiting in its field.
    EXPECT_EQ(a->bounds(), QRectF(10, 20, 80, 60));
    // Tab out of the last one.
    QTest::keyClick(control<QLineEdit>("_widthField"), Qt::Key_Tab);
    EXPECT_EQ(a->bounds(), QRectF(10, 20, 30, 60));
    EXPECT_EQ(text("_xLocField"), QStringLiteral("10 pt"));
    EXPECT_EQ(text("_widthField"), QStringLiteral("30 pt"));
}

// Each change the pane makes is a step named for what it does: a place typed or stepped
// moves, a size or a line's length resizes.
TEST_F(DimensionsPaneTest, ItsStepsAreNamedForWhatTheyDo)
{
    // When stepper is true the control is stepped up rather than typed "33" into. When line is
    // true the pane is shown for a line instead of the box, and the width field sets the line's
    // length.
    struct Case
    {
        const char* control;
        bool stepper;
        bool line;
        const char* step;
    };
    const Case cases[] = {
        {"_xLocField", false, false, "Move"},     {"_yLocField", false, false, "Move"},
        {"_xLocStepper", true, false, "Move"},    {"_yLocStepper", true, false, "Move"},
        {"_widthField", false, false, "Resize"},  {"_heightField", false, false, "Resize"},
        {"_widthStepper", true, false, "Resize"}, {"_heightStepper", true, false, "Resize"},
        {"_widthField", false, true, "Resize"},
    };
    auto box = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    auto straight = line({10, 10}, {110, 10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Shown again for each case so the pane reflects the graphic after the previous case
        // changed it.
        showPane({c.line ? LBGraphicPtr(straight) : LBGraphicPtr(box)}, H::SizeTools);
        // Closed before each action so the undo step checked next holds only that action's change.
        closeStep();
        if (c.stepper)
            step(c.control, true);
        else
            type(c.control, QStringLiteral("33"));
        EXPECT_TRUE(undoNamed(c.step));
    }
}

// Each line is 100 long: one horizontal, one vertical, and one diagonal 60 by 80 (√(60²+80²) =
// 100). With only lines selected, the width row is labelled Length and the height controls hide.
// Typing 50 sets every length to 50 while the first line keeps its top-left at 10,10.
TEST_F(DimensionsPaneTest, ThreeLinesShowLengthAndTypingSetsOnlyTheirLengths)
{
    auto l1 = line({10, 10}, {110, 10});
    auto l2 = line({10, 40}, {10, 140});
    auto l3 = line({200, 40}, {260, 120});
    showPane({l1, l2, l3}, H::SizeTools);
    EXPECT_EQ(text("_widthLabel"),
              platform::LocalizedString(QStringLiteral("Length"), QStringLiteral("HUD Tools")));
    EXPECT_TRUE(control<QWidget>("_heightControls")->isHidden());
    EXPECT_EQ(text("_widthField"), QString()); // 100, 100 and 100: equal
    type("_widthField", QStringLiteral("50"));
    for (const auto& l : {l1, l2, l3})
        EXPECT_NEAR(l->lineLength(), 50.0, 1e-9);
    EXPECT_EQ(l1->bounds().topLeft(), QPointF(10, 10));
}

// x (100) and height (60) match, so they show, while y (100 vs 200) and width (80 vs 40) differ
// and show empty. With one graphic constraining proportions and one not, the checkbox is partly
// checked. A click turns the constraint on for both, and undoing that step turns it off again for
// b.
TEST_F(DimensionsPaneTest, MixedValuesShowEmptyAndTheMixedCheckBoxTurnsOn)
{
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    auto b = add(QStringLiteral("b"), QRectF(100, 200, 40, 60));
    a->setConstrainProportions(true);
    closeStep();
    showPane({a, b}, H::SizeTools);
    EXPECT_EQ(text("_xLocField"), QStringLiteral("100 pt"));
    EXPECT_EQ(text("_yLocField"), QString());
    EXPECT_EQ(text("_widthField"), QString());
    EXPECT_EQ(text("_heightField"), QStringLiteral("60 pt"));
    auto* box = control<HUDCheckbox>("_constrainProportionsCheckbox");
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    click("_constrainProportionsCheckbox");
    EXPECT_TRUE(a->constrainProportions());
    EXPECT_TRUE(b->constrainProportions());
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_TRUE(undoNamed("Constrain Proportions"));
    EXPECT_FALSE(b->constrainProportions());

    // A typed height keeps the proportions of the graphic that keeps them.
    ASSERT_TRUE(a->constrainProportions());
    // Halving a's height from 60 to 30 halves its kept proportions, so its width goes from 80 to
    // 40. b no longer constrains after the undo, so its width simply stays 40.
    type("_heightField", QStringLiteral("30"));
    EXPECT_EQ(a->bounds().size(), QSizeF(40, 30));
    EXPECT_EQ(b->bounds().size(), QSizeF(40, 30));
}

// The group spans x 10 to 110 and has zero height. Typing width 200 scales it by 2, so l1 goes
// from 100 to 200 and l2 from 50 to 100. The typed height is then applied with proportions
// constrained to a group whose height is zero. The loop checks that every bound and group bound
// stays finite.
TEST_F(DimensionsPaneTest, AFlatGroupResizedAndATurnedGraphicMovedKeepFiniteSizedBounds)
{
    // Two horizontal lines grouped: the group has no height.
    auto l1 = line({10, 50}, {110, 50});
    auto l2 = line({10, 50}, {60, 50});
    selectOnly({l1, l2});
    canvas->group(nullptr);
    showPane({l1, l2}, H::SizeTools);
    auto* box = control<HUDCheckbox>("_constrainProportionsCheckbox");
    box->setCheckState(Qt::Checked);
    type("_widthField", QStringLiteral("200"));
    type("_heightField", QStringLiteral("20"));
    for (const auto& l : {l1, l2}) {
        EXPECT_TRUE(finite(l->bounds())) << l->bounds().width();
        EXPECT_TRUE(finite(l->groupBounds()));
    }
    EXPECT_NEAR(l1->bounds().width(), 200.0, 1e-9);
    EXPECT_NEAR(l2->bounds().width(), 100.0, 1e-9);

    // Turned by 30 degrees: a typed x moves it and keeps its size.
    auto a = add(QStringLiteral("a"), QRectF(300, 300, 80, 40));
    // With a 30 degree turn the rotated bounds differ from the plain ones. The typed x places the
    // rotated box's left edge at 250, while the plain bounds keep their 80 by 40 size and their y
    // of 300.
    a->setRotation(30.0);
    showPane({a}, H::SizeTools);
    type("_xLocField", QStringLiteral("250"));
    EXPECT_EQ(a->bounds().size(), QSizeF(80, 40));
    EXPECT_NEAR(a->rotatedBounds().x(), 250.0, 1e-9);
    EXPECT_EQ(a->bounds().y(), 300.0);
}

// Adjust makes indexOfEffect(32) non-negative and sets the knob values the assertions read.
// Selecting another graphic ends the adjustment and the window height goes from 180 to 136, but
// the effect stays. Reset then removes it.
TEST_F(DimensionsPaneTest, ImagesAdjustAndResetTheirPerspective)
{
    auto image = place(std::make_shared<LBImage>());
    showPane({image}, H::SizeTools);
    EXPECT_DOUBLE_EQ(windowHeight(), 180.0);
    auto* adjust = control<LBCompImageButton>("_adjustPerspectiveButton");
    ASSERT_TRUE(adjust->isVisibleTo(palette->currentTools()));
    adjust->click();
    EXPECT_TRUE(palette->adjustingPerspective());
    ASSERT_GE(image->indexOfEffect(32), 0);
    EXPECT_EQ(image->effectLocationKnobType(), 2);
    EXPECT_EQ(image->effectIndexForEffectKnob(), image->indexOfEffect(32));

    // Another selection stops the adjustment; the effect stays.
    auto other = add(QStringLiteral("b"), QRectF(300, 300, 20, 20));
    selectOnly({other});
    EXPECT_FALSE(palette->adjustingPerspective());
    EXPECT_EQ(image->effectLocationKnobType(), 0);
    EXPECT_DOUBLE_EQ(windowHeight(), 136.0);

    showPane({image}, H::SizeTools);
    control<LBCompImageButton>("_resetPerspectiveButton")->click();
    EXPECT_LT(image->indexOfEffect(32), 0);
    EXPECT_EQ(image->effectLocationKnobType(), 0);
}

// --- Rotation ---

TEST_F(DimensionsPaneTest, TheDialSnapsToQuarterTurns)
{
    // An angle less than 10 degrees from a multiple of 90 snaps to it: 97 → 90, 175 → 180, 265 →
    // 270, 9 → 0, and 351 → 0 rather than 360. Angles of 10, 80 and 100 are exactly 10 away and
    // stay as they are. A dial set to 97.4 snaps the same way, and one action sets the rotation,
    // the dial and the "90º" text in one "Set Rotation" step.
    struct Case
    {
        double in, out;
    };
    for (const Case& c : {Case{97, 90}, Case{45, 45}, Case{351, 0}, Case{9, 0}, Case{10, 10},
                          Case{175, 180}, Case{265, 270}, Case{80, 80}, Case{100, 100}})
        EXPECT_EQ(H::snappedRotationAngle(c.in), c.out) << c.in;

    auto a = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    showPane({a}, H::RotateFlipTools);
    auto* dial = control<LBCircularSlider>("_rotateSlider");
    dial->setAngle(97.4, 1.0);
    dial->sendAction();
    EXPECT_EQ(a->rotation(), 90.0);
    EXPECT_NEAR(dial->angle(), 90.0, 1e-9);
    EXPECT_EQ(control<HUDComboBox>("_rotateComboBox")->currentText(), QStringLiteral("90º"));
    EXPECT_TRUE(undoNamed("Set Rotation"));
    EXPECT_EQ(a->rotation(), 0.0);
}

TEST_F(DimensionsPaneTest, TheBoxRefusesAnglesBeyondAFullTurn)
{
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    showPane({a}, H::RotateFlipTools);
    // A negative angle within a turn is kept and shown as typed, -90, not turned into 270.
    type("_rotateComboBox", QStringLiteral("-90"));
    EXPECT_EQ(a->rotation(), -90.0);
    EXPECT_EQ(control<HUDComboBox>("_rotateComboBox")->currentText(), QStringLiteral("-90º"));
    // Beyond a turn, or no number at all: refused with a beep, the angle kept and shown
    // again (a text that is no number is not a turn to 0).
    for (const char* typed : {"400", "abc", "-"}) {
        const quint64 beeps = platform::beepCount();
        type("_rotateComboBox", QString::fromUtf8(typed));
        EXPECT_EQ(platform::beepCount(), beeps + 1) << typed;
        EXPECT_EQ(a->rotation(), -90.0) << typed;
        EXPECT_EQ(control<HUDComboBox>("_rotateComboBox")->currentText(), QStringLiteral("-90º"))
            << typed;
    }
}

// The dial is dragged from its top, through its right, to its bottom: a half turn. Their common
// centre is x 170 (100 to 240), so a's centre moves from 120 to 220 and b's from 220 to 120,
// giving x 200 and 100. The pair are grouped only while the dial is held. The layer order and
// visible knobs are checked afterwards, and one undo restores both rects.
TEST_F(DimensionsPaneTest, TwoGraphicsTurnTogetherAndComeBackUngroupedInTheirOrder)
{
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 40, 40));
    auto middle = add(QStringLiteral("m"), QRectF(400, 400, 10, 10));
    auto b = add(QStringLiteral("b"), QRectF(200, 100, 40, 40));
    const QStringList order = layer();
    showPane({a, b}, H::RotateFlipTools);
    EXPECT_EQ(control<HUDComboBox>("_rotateComboBox")->currentText(), QString());
    palette->window()->show();
    auto* dial = control<LBCircularSlider>("_rotateSlider");
    closeStep();
    // Points are taken from the dial's own centre and radius so the drag runs along its rim
    // whatever size the dial has.
    const QPoint center = dial->dialCenter().toPoint();
    const int r = int(dial->dialRadius());
    QTest::mousePress(dial, Qt::LeftButton, {}, center + QPoint(0, -r));
    QTest::mouseMove(dial, center + QPoint(r, 0));
    EXPECT_TRUE(a->isGrouped()); // while the dial is held
    QTest::mouseMove(dial, center + QPoint(0, r));
    QTest::mouseRelease(dial, Qt::LeftButton, {}, center + QPoint(0, r));
    EXPECT_FALSE(a->isGrouped());
    EXPECT_FALSE(b->isGrouped());
    EXPECT_EQ(a->rotation(), 180.0);
    EXPECT_EQ(b->rotation(), 180.0);
    // About their common centre: the two swapped places.
    EXPECT_NEAR(a->bounds().x(), 200.0, 1e-6);
    EXPECT_NEAR(b->bounds().x(), 100.0, 1e-6);
    EXPECT_EQ(layer(), order);
    EXPECT_FALSE(canvas->knobsHidden());
    EXPECT_EQ(undoName(), undoStrings("Set Rotation"));
    undo()->undo();
    EXPECT_EQ(a->rotation(), 0.0);
    EXPECT_EQ(a->bounds(), QRectF(100, 100, 40, 40));
    EXPECT_EQ(b->bounds(), QRectF(200, 100, 40, 40));
    EXPECT_EQ(layer(), order);
}

// Alone, a flips in place and undo clears the flip. Flipped together, a and b mirror about the
// centre of their joint bounds, 100 to 220, which is 160. So a's 100–140 becomes 180–220 and b's
// 200–220 becomes 100–120. They come back ungrouped, and the last undo step is not named Ungroup.
TEST_F(DimensionsPaneTest, FlipsMirrorOneGraphicOrSeveralAsOne)
{
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 40, 40));
    auto b = add(QStringLiteral("b"), QRectF(200, 100, 20, 40));
    showPane({a}, H::RotateFlipTools);
    control<LBCompImageButton>("_flipHorizontalButton")->click();
    EXPECT_TRUE(a->flippedHorizontally());
    undo()->undo();
    EXPECT_FALSE(a->flippedHorizontally());

    showPane({a, b}, H::RotateFlipTools);
    control<LBCompImageButton>("_flipHorizontalButton")->click();
    EXPECT_FALSE(a->isGrouped());
    EXPECT_EQ(a->bounds().x(), 180.0);
    EXPECT_EQ(b->bounds().x(), 100.0);
    EXPECT_NE(undoName(), undoStrings("Ungroup"));
}

// a spans 100–180 by 100–160 and b spans 220–260 by 140–230, so the group is 160 by 130. For each
// way of selecting, the fields show that group, with x and y measured from the page's top-left.
TEST_F(DimensionsPaneTest, AGroupShowsItsBoundsAsOneItem)
{
    auto a = add(QStringLiteral("a"), QRectF(100, 100, 80, 60));
    auto b = add(QStringLiteral("b"), QRectF(220, 140, 40, 90));
    selectOnly({b, a});
    canvas->group(nullptr);
    // Just grouped, then clicked on either member, then all selected: the group is one item.
    const std::function<void()> selections[] = {
        [] {},
        [&] { CanvasTest::click(QPointF(240, 200)); },
        [&] { CanvasTest::click(QPointF(120, 120)); },
        [&] { canvas->selectAll(nullptr); },
    };
    for (const auto& select : selections) {
        select();
        // After each selection the palette is refreshed from the canvas and the Size pane is
        // chosen, because these selections do not go through showPane.
        palette->updateFromGraphicView(canvas);
        palette->toolsPopupAction(H::SizeTools);
        const QRectF group = a->groupBounds();
        const QPointF page = canvas->visiblePageRect().topLeft();
        EXPECT_EQ(text("_xLocField"), H::lengthText(group.x() - page.x()));
        EXPECT_EQ(text("_yLocField"), H::lengthText(group.y() - page.y()));
        EXPECT_EQ(text("_widthField"), H::lengthText(160.0));
        EXPECT_EQ(text("_heightField"), H::lengthText(130.0));
    }
}
