// The menu keys while an inspector palette has the keyboard: a user typing in a palette's
// field and pressing Ctrl+R, Ctrl+E or Ctrl+Q means the document window's command, which
// the palette's own fields do not take, even where the platform binds the key to a move in
// a field (Ctrl+E to the end of the line); the field's editing keys stay its own.

#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "canvas/LBGraphicView.h"
#include "inspector/HUDWindowController.h"
#include "merge/LBExportPanel.h"
#include "shapes/ShapeClasses.h"
#include "window/LBEditController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

class PaletteKeys : public ProgramFixture
{
protected:
    void TearDown() override
    {
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("Standalone Inspector Array"));
    }

    // A standalone inspector palette over a design window, made as Inspector > New
    // Standalone Inspector makes it.
    HUDWindowController* paletteOverDesign()
    {
        openDocument();
        enterDesign();
        EXPECT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        return app->newStandaloneInspector();
    }

    // The palette takes the keyboard, as when the user clicks it.
    static void activate(HUDWindowController* palette)
    {
        ASSERT_TRUE(activateWindow(palette->window())) << "the palette is not in front";
    }

    // The first field of that kind showing enabled in the palette's pane, once the pane
    // shows one; nullptr when none comes.
    template <typename Kind>
    static QWidget* shownField(HUDWindowController* palette, Kind isKind)
    {
        QWidget* field = nullptr;
        (void)waitFor([&] {
            for (QWidget* each : palette->window()->findChildren<QWidget*>()) {
                if (isKind(each) && each->isVisible() && each->isEnabled()) {
                    field = each;
                    return true;
                }
            }
            return false;
        });
        return field;
    }
};

} // namespace

TEST_F(PaletteKeys, TheWindowsMenuKeysWorkFromAPalettesField)
{
    HUDWindowController* palette = paletteOverDesign();
    ASSERT_NE(palette, nullptr);
    QWidget* paletteWindow = palette->window();
    ASSERT_NE(paletteWindow, nullptr);
    auto* field = paletteWindow->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);

    // View > Rulers by its keys, typed into the palette's field.
    const bool rulers = canvas()->rulersVisible();
    QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return canvas()->rulersVisible() != rulers; }))
        << "Ctrl+R in the field did not toggle the rulers";
    // A plain key is typing, never a command.
    QTest::keyClick(field, Qt::Key_R);
    runPostedEvents();
    EXPECT_NE(canvas()->rulersVisible(), rulers);
    QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return canvas()->rulersVisible() == rulers; }))
        << "Ctrl+R again did not toggle the rulers back";
}

TEST_F(PaletteKeys, AFieldGivesUpItsMovesToTheMenusButKeepsItsEditingKeys)
{
    registerShapeClasses();
    openDocument();
    enterDesign();
    // A rectangle selected: the palette's dimension fields take input.
    auto* edit = dynamic_cast<LBEditController*>(window->editController());
    ASSERT_NE(edit, nullptr);
    edit->insertGraphic(edit->createShapeOfClass(QStringLiteral("LBRectangle"), 0), true);
    runPostedEvents(); // the insertion's undo step closes
    ASSERT_TRUE(waitFor([&] { return canvas()->selectedGraphics(true).size() == 1; }))
        << "the new rectangle is not selected";
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
    HUDWindowController* palette = app->newStandaloneInspector();
    ASSERT_NE(palette, nullptr);
    palette->toolsPopupAction(HUDWindowController::SizeTools);
    // The width field: not the first, so only the click gives it the keys.
    auto* field = qobject_cast<QLineEdit*>(shownField(
        palette, [](QWidget* each) { return each->objectName() == QLatin1String("_widthField"); }));
    ASSERT_NE(field, nullptr) << "no field shows in the palette";
    // The user clicks into the field, which brings the palette to the front, and types.
    QTest::mouseClick(field, Qt::LeftButton);
    activate(palette);
    ASSERT_TRUE(waitFor([field] { return QApplication::focusWidget() == field; }))
        << "the field took no focus";
    field->setText(QStringLiteral("12"));
    field->setCursorPosition(0);

    // File > Export… by its keys, which the platform also binds to the end of the line.
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    auto* panel = openPanel<LBExportPanel>();
    ASSERT_NE(panel, nullptr) << "Ctrl+E in a palette's field opened no export panel";
    EXPECT_EQ(field->cursorPosition(), 0);
    panel->reject();
    runPostedEvents();

    // Select All selects the field's text, not the canvas's graphics.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    runPostedEvents();
    EXPECT_EQ(field->selectedText(), QStringLiteral("12"));

    // Undo takes back the field's own typing while it has some, and leaves the design be.
    field->setCursorPosition(2);
    QTest::keyClicks(field, QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    runPostedEvents();
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    EXPECT_EQ(layer().size(), 1);
}

// A click on the palette gives its first field the keyboard. Undo there, with nothing of the
// field's own to undo, takes back the last change to the design, as Edit > Undo does: in a
// text field and in an editable pop-up alike.
TEST_F(PaletteKeys, UndoInAFieldWithNothingOfItsOwnUndoesTheDesign)
{
    registerShapeClasses();
    openDocument();
    enterDesign();
    auto* edit = dynamic_cast<LBEditController*>(window->editController());
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
    HUDWindowController* palette = app->newStandaloneInspector();
    ASSERT_NE(palette, nullptr);
    struct Case
    {
        HUDWindowController::ToolsTag pane;
        bool popUp;
    };
    for (const Case& made : {Case{HUDWindowController::SizeTools, false},
                             Case{HUDWindowController::RotateFlipTools, true}}) {
        SCOPED_TRACE(made.pane);
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        const qsizetype before = layer().size();
        edit->insertGraphic(edit->createShapeOfClass(QStringLiteral("LBRectangle"), 0), true);
        runPostedEvents(); // the insertion's undo step closes
        ASSERT_TRUE(waitFor([&] {
            const QList<LBGraphicPtr> selected = canvas()->selectedGraphics(true);
            return selected.size() == 1 && layer().contains(selected.first());
        })) << "the new rectangle is not selected";
        const qsizetype graphics = layer().size();
        ASSERT_EQ(graphics, before + 1);
        palette->toolsPopupAction(made.pane);
        QWidget* field = shownField(palette, [&made](QWidget* each) {
            const auto* popUp = qobject_cast<QComboBox*>(each);
            return made.popUp ? popUp && popUp->isEditable()
                              : qobject_cast<QLineEdit*>(each)
                                    && !qobject_cast<QComboBox*>(each->parent());
        });
        ASSERT_NE(field, nullptr) << "no field shows in the pane";
        activate(palette);
        field->setFocus(Qt::MouseFocusReason);
        const auto focused = [field] {
            QWidget* focus = QApplication::focusWidget();
            return focus == field || (focus && focus->parent() == field) ? focus : nullptr;
        };
        ASSERT_TRUE(waitFor([&] { return focused() != nullptr; })) << "the field took no focus";

        QTest::keyClick(focused(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return layer().size() == graphics - 1; }))
            << "Ctrl+Z in the field undid nothing";
    }
}

// After a click on one of the palette's buttons or sliders the palette keeps the keyboard;
// the menu keys still reach the document window.
TEST_F(PaletteKeys, TheMenuKeysWorkAfterAClickOnAPalettesControl)
{
    HUDWindowController* palette = paletteOverDesign();
    ASSERT_NE(palette, nullptr);
    activate(palette);
    for (QAbstractButton* control : palette->window()->findChildren<QAbstractButton*>()) {
        if (!control->isVisible() || !control->isEnabled())
            continue;
        control->setFocus(Qt::MouseFocusReason);
        runPostedEvents();
        const bool rulers = canvas()->rulersVisible();
        QTest::keyClick(control, Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return canvas()->rulersVisible() != rulers; }))
            << "Ctrl+R did nothing from " << control->metaObject()->className();
    }
}
