/*
 * Checks the contract between HUDWindowController and a pane. The fixture swaps the registered
 * TransparencyTools pane for one built here. Its text field and dial both change the selection's
 * transparency through applyToSelection, and its update callback counts reloads. The tests show
 * that one change over several graphics reloads the pane once, and that typing commits after a 500
 * ms pause or at Return. They also show that a pending typed commit lands before the selection
 * changes, and that a dial drag is one undo step. The destructor registers the original pane
 * again.
 */
#include "InspectorTestSupport.h"

#include "controls/LBCircularSlider.h"
#include "inspector/HUDControls.h"

#include "WaitFor.h"

#include <QTest>

namespace {

// A pane filled for the test: a field and a dial changing the transparency of the
// selection; it counts its reloads and its commits.
struct TestPane
{
    // Counts only the reloads made while the controller is not ignoring updates.
    int updates = 0;
    // One entry per field commit: true when the typing timer made it, false when it came straight
    // from a key.
    QList<bool> commitsByTimer;
    HUDTextField* field = nullptr;
    LBCircularSlider* dial = nullptr;
    std::function<void()> refresher; // the design window's refresh after each change
};

class PaneContractTest : public InspectorTest
{
protected:
    PaneContractTest()
    {
        // Kept so the destructor can restore it. The new row starts as a copy, so fields not
        // replaced here keep their registered values.
        original = *HUDWindowController::paneForTag(HUDWindowController::TransparencyTools);
        HUDWindowController::Pane row = original;
        // The widgets are stored in pane so the tests can type into the field and drag the dial.
        row.factory = [this](HUDWindowController& controller) {
            auto* view = new QWidget;
            view->resize(230, 60);
            pane.field = new HUDTextField(view);
            pane.field->setGeometry(10, 10, 80, 18);
            // The field holds a percentage: "40" becomes alpha 0.4.
            controller.watchTextField(pane.field, [this, &controller] {
                pane.commitsByTimer << controller.textChangeInvokedByTimer();
                change(controller, pane.field->text().toDouble() / 100.0);
            });
            pane.dial = new LBCircularSlider(view);
            pane.dial->setGeometry(120, 5, 50, 50);
            // The dial's angle maps onto alpha: 90 degrees gives 0.25.
            pane.dial->setAction([this, &controller](LBCircularSlider* dial) {
                change(controller, dial->angle() / 360.0);
            });
            // Groups a drag of the dial so that the whole drag forms one undo step;
            // ADialDragIsOneUndoStep checks this.
            controller.groupDragOfControl(pane.dial);
            return view;
        };
        row.update = [this](HUDWindowController& controller) {
            // Reloads the controller asks to ignore are not counted, so the count reflects only
            // real refreshes of the pane.
            if (controller.ignoreUpdates())
                return;
            ++pane.updates;
        };
        HUDWindowController::registerPane(row);
    }
    ~PaneContractTest() override { HUDWindowController::registerPane(original); }

    // The closure runs once per selected graphic and asks for a refresh each time. The test over
    // three graphics still expects one reload, so the controller must fold these nested refreshes
    // into one.
    void change(HUDWindowController& controller, double alpha)
    {
        controller.applyToSelection(
            [this, alpha](LBGraphic& graphic) {
                graphic.setGraphicAlpha(alpha);
                palette->updateSelectedTools(); // a synchronous refresher
            },
            QStringLiteral("Change Transparency"));
    }

    HUDWindowController::Pane original;
    TestPane pane;
};

} // namespace

TEST_F(PaneContractTest, AnActionOverThreeGraphicsReloadsThePaneOnceAndNamesTheStep)
{
    auto a = add(QStringLiteral("a"), QRectF(10, 10, 20, 20));
    auto b = add(QStringLiteral("b"), QRectF(40, 10, 20, 20));
    auto c = add(QStringLiteral("c"), QRectF(70, 10, 20, 20));
    selectOnly({a, b, c});
    palette->toolsPopupAction(HUDWindowController::TransparencyTools);
    // Reset after choosing the pane, because showing the pane may reload it.
    pane.updates = 0;
    change(*palette, 0.25);
    EXPECT_EQ(pane.updates, 1);
    for (const auto& g : {a, b, c})
        EXPECT_DOUBLE_EQ(g->graphicAlpha(), 0.25);
    // The undo step carries the name passed to applyToSelection.
    EXPECT_EQ(undoName(), undoStrings("Change Transparency"));
}

TEST_F(PaneContractTest, TypingCommitsOnceAfterAPauseAndReturnAtOnce)
{
    auto a = add(QStringLiteral("a"), QRectF(10, 10, 20, 20));
    selectOnly({a});
    palette->toolsPopupAction(HUDWindowController::TransparencyTools);
    // Cleared so the typed text is exactly "40".
    pane.field->clear();
    QTimer* timer = typingTimer();
    ASSERT_NE(timer, nullptr);
    QTest::keyClicks(pane.field, QStringLiteral("40"));
    // Typing alone commits nothing yet; it only starts the 500 ms timer.
    EXPECT_TRUE(pane.commitsByTimer.isEmpty());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    // Runs the event loop until the timer has fired and the commit has been recorded.
    ASSERT_TRUE(waitFor([&] { return !pane.commitsByTimer.isEmpty(); })) << "no typing commit";
    EXPECT_TRUE(pane.commitsByTimer.first());
    EXPECT_DOUBLE_EQ(a->graphicAlpha(), 0.4);
    // The flag is true only during the timer's own commit.
    EXPECT_FALSE(palette->textChangeInvokedByTimer());
    // Once: the timer is not started again by its own commit.
    EXPECT_FALSE(timer->isActive());
    // Any event posted by the commit is handled here. A second commit would show the timer
    // restarting itself.
    runPostedEvents();
    EXPECT_EQ(pane.commitsByTimer.size(), 1);

    // Return: at once, not by the timer, and no timer left to fire.
    QTest::keyClicks(pane.field, QStringLiteral("5"));
    // Return commits the field ("405") at once. The commit is recorded as not coming from the
    // timer, and no timer is left running.
    QTest::keyClick(pane.field, Qt::Key_Return);
    ASSERT_EQ(pane.commitsByTimer.size(), 2);
    EXPECT_FALSE(pane.commitsByTimer.last());
    EXPECT_FALSE(timer->isActive());
    runPostedEvents();
    EXPECT_EQ(pane.commitsByTimer.size(), 2);
}

TEST_F(PaneContractTest, APendingCommitLandsBeforeTheSelectionChanges)
{
    auto a = add(QStringLiteral("a"), QRectF(10, 10, 20, 20));
    auto b = add(QStringLiteral("b"), QRectF(40, 10, 20, 20));
    selectOnly({a});
    palette->toolsPopupAction(HUDWindowController::TransparencyTools);
    pane.field->clear();
    QTest::keyClicks(pane.field, QStringLiteral("30"));
    selectOnly({b}); // the canvas posts its will-change first
    // The typed value reaches a, which was selected while typing. b, selected afterwards, keeps
    // its full opacity.
    EXPECT_DOUBLE_EQ(a->graphicAlpha(), 0.3);
    EXPECT_DOUBLE_EQ(b->graphicAlpha(), 1.0);
}

TEST_F(PaneContractTest, ADialDragIsOneUndoStep)
{
    auto a = add(QStringLiteral("a"), QRectF(10, 10, 20, 20));
    auto b = add(QStringLiteral("b"), QRectF(40, 10, 20, 20));
    selectOnly({a, b});
    palette->toolsPopupAction(HUDWindowController::TransparencyTools);
    palette->window()->show();
    // Each mouse event is separated by closeStep, so only the dial's drag grouping can join the
    // changes into one step.
    closeStep();
    QTest::mousePress(pane.dial, Qt::LeftButton, {}, QPoint(38, 25));
    closeStep();
    QTest::mouseMove(pane.dial, QPoint(25, 12));
    closeStep();
    QTest::mouseMove(pane.dial, QPoint(12, 25));
    closeStep();
    QTest::mouseRelease(pane.dial, Qt::LeftButton, {}, QPoint(12, 25));
    closeStep();
    ASSERT_NE(a->graphicAlpha(), 1.0);
    // One undo brings both graphics back to full opacity.
    undo()->undo();
    EXPECT_DOUBLE_EQ(a->graphicAlpha(), 1.0);
    EXPECT_DOUBLE_EQ(b->graphicAlpha(), 1.0);
}
