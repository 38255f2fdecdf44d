// The menus' keys while a text box is being edited on the canvas: the keys the text view
// does not use itself still reach the window's menus (File > Save, File > Export…), typed
// into the editor as a user types them; Escape ends the editing.

#include "KeyboardSteps.h"
#include "ProgramFixture.h"

#include "graphics/LBTextArea.h"
#include "merge/LBExportPanel.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>

namespace {

class EditingKeys : public ProgramFixture
{
protected:
    // A saved design with one text box, in design, that box being edited in place with its
    // text typed into: the document edited.
    void editTextBox()
    {
        auto box = std::make_shared<LBTextArea>();
        box->setContents(QStringLiteral("Ann Smith"));
        box->setBounds(QRectF(12, 12, 200, 40));
        openDesignWith(box);
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        canvas()->startEditingGraphic(layer().value(0), nullptr, true);
        // The step that starts the editing closes on the next turn, before the user types.
        runPostedEvents();
        ASSERT_TRUE(waitFor([this] {
            return canvas()->editorView() && QApplication::focusWidget() == canvas()->editorView();
        })) << "the box is not being edited with the keyboard in its editor";
        type(Qt::Key_X);
        ASSERT_EQ(QApplication::focusWidget(), canvas()->editorView());
        ASSERT_TRUE(document->isDocumentEdited());
    }

    // A key typed into the widget with the focus, as the keyboard does.
    static void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        runPostedEvents();
    }

    // The window in front with the keyboard at the canvas, as after a click on it.
    void focusCanvas()
    {
        ASSERT_TRUE(activateWindow(window->window())) << "the design window is not in front";
        canvas()->setFocus();
        ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == canvas(); }))
            << "the canvas took no focus";
    }
};

TEST_F(EditingKeys, SaveByItsKeysWhileEditingText)
{
    editTextBox();
    // The keys go down in the editor; the save ends the editing, so they come up on the
    // canvas (Ctrl first, as a hand often lets go), which must not take the S as typing
    // that starts editing the box again.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([this] { return canvas()->editingGraphic() == nullptr; }))
        << "the save did not end the editing";
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_S);
    runPostedEvents();
    EXPECT_EQ(canvas()->editingGraphic(), nullptr);

    EXPECT_FALSE(document->isDocumentEdited()) << "Ctrl+S did not save";
    // The file holds the text typed.
    const std::unique_ptr<LBDocument> saved =
        LBDocument::initWithContentsOfFile(document->fileName(), LBDocument::LabelDocumentType);
    ASSERT_NE(saved, nullptr);
    const QList<LBGraphicPtr> graphics = saved->graphicsOnPage(0)->value(1);
    ASSERT_EQ(graphics.size(), 1);
    auto* box = dynamic_cast<LBTextArea*>(graphics.first().get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contents()->string(), QStringLiteral("x"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

TEST_F(EditingKeys, ExportByItsKeysWhileEditingText)
{
    editTextBox();

    type(Qt::Key_E, Qt::ControlModifier);

    auto* panel = openPanel<LBExportPanel>();
    ASSERT_NE(panel, nullptr) << "Ctrl+E opened no export panel";
    panel->reject();
    runPostedEvents();
}

// The text view's own keys stay its own: Select All selects the box's text, not the
// canvas's graphics, and Undo takes back the typing.
TEST_F(EditingKeys, TheTextViewsOwnKeysStayItsOwn)
{
    editTextBox();
    platform::TextView* editor = canvas()->editorView();

    type(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedRange(), platform::Range(0, editor->textStorage()->length()));

    type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->textStorage()->string(), QStringLiteral("Ann Smith"));
}

// Escape ends the editing and leaves the box selected with the keys at the canvas, where
// an arrow moves the box; the typing is kept.
TEST_F(EditingKeys, EscapeEndsTheEditingAndLeavesTheBoxSelected)
{
    editTextBox();
    type(Qt::Key_Escape);
    EXPECT_EQ(canvas()->editorView(), nullptr) << "Escape did not end the editing";
    EXPECT_EQ(canvas()->editingGraphic(), nullptr);
    ASSERT_EQ(canvas()->selectedGraphics(true), QList<LBGraphicPtr>{layer().value(0)});
    EXPECT_EQ(QApplication::focusWidget(), canvas());

    const QPointF before = layer().value(0)->bounds().topLeft();
    type(Qt::Key_Right);
    EXPECT_EQ(layer().value(0)->bounds().topLeft(), before + QPointF(1, 0));
    auto* box = dynamic_cast<LBTextArea*>(layer().value(0).get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contents()->string(), QStringLiteral("x"));
}

// File > Revert to Saved puts the saved design back as it stands: the box being edited or
// moved is the saved one again, and nothing stays selected, so Edit > Delete has nothing to
// take away.
TEST_F(EditingKeys, RevertToSavedLeavesTheSavedDesignAndNothingSelected)
{
    editTextBox();
    const QPointF shown = layer().value(0)->bounds().topLeft();
    ASSERT_TRUE(choose("revertDocumentToSaved:"));
    EXPECT_TRUE(waitFor([this] { return canvas()->editorView() == nullptr; }))
        << "still editing the box the revert replaced";
    ASSERT_EQ(layer().size(), 1);
    auto* box = dynamic_cast<LBTextArea*>(layer().first().get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contents()->string(), QStringLiteral("Ann Smith"));

    // The box selected and moved by its keys, then the revert again.
    focusCanvas();
    type(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(canvas()->selectedGraphics(true).size(), 1);
    type(Qt::Key_Right);
    ASSERT_TRUE(document->isDocumentEdited());
    // Asked first: Cancel keeps the change.
    alerts.clear();
    alerts.answerEvery(platform::Alert::SecondButtonReturn);
    ASSERT_TRUE(choose("revertDocumentToSaved:"));
    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "the revert asked nothing";
    ASSERT_EQ(alerts.size(), 1);
    const QString asked = alerts.messagesAndInformativeTexts().first();
    EXPECT_TRUE(asked.startsWith(
        QStringLiteral("Do you want to revert to the most recently saved version of the document")))
        << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("|Your current changes will be lost.")));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_NE(layer().first()->bounds().topLeft(), shown);
    alerts.answerEvery(platform::Alert::FirstButtonReturn);
    ASSERT_TRUE(choose("revertDocumentToSaved:"));
    EXPECT_TRUE(waitFor([this] { return canvas()->selectedGraphics(true).isEmpty(); }))
        << "the revert left graphics selected";
    EXPECT_FALSE(choose("delete:")) << "Edit > Delete offered with nothing shown selected";
    ASSERT_EQ(layer().size(), 1);
    EXPECT_EQ(layer().first()->bounds().topLeft(), shown);
    EXPECT_FALSE(document->isDocumentEdited());
}

// Undo and Redo act in design only: in preview the graphics stand at their page positions,
// and a move taken back there put the box at its canvas position, off by the page's offset.
TEST_F(EditingKeys, UndoTakesBackADesignStepInDesignOnly)
{
    editTextBox();
    canvas()->endEditing();
    focusCanvas();
    type(Qt::Key_A, Qt::ControlModifier);
    const QPointF before = layer().value(0)->bounds().topLeft();
    type(Qt::Key_Right);
    const QPointF moved = layer().value(0)->bounds().topLeft();
    ASSERT_EQ(moved, before + QPointF(1, 0));

    ASSERT_TRUE(choose("switchToViewMode:"));
    EXPECT_FALSE(choose("undo:")) << "Edit > Undo offered in preview";
    QTest::keyClick(window->window(), Qt::Key_Z, Qt::ControlModifier);
    runPostedEvents();
    ASSERT_TRUE(choose("switchToDesignMode:"));
    EXPECT_EQ(layer().value(0)->bounds().topLeft(), moved) << "the preview's Ctrl+Z moved it";

    // Back in design the move is taken back and done again.
    ASSERT_TRUE(choose("undo:"));
    EXPECT_EQ(layer().value(0)->bounds().topLeft(), before);
    ASSERT_TRUE(choose("redo:"));
    EXPECT_EQ(layer().value(0)->bounds().topLeft(), moved);
}

} // namespace

// Ctrl+V into the box being edited: a text that would make the box hold more than a text
// box takes is refused before any of it is read, the user is told, and the box and the
// unsaved design stay as they were; a text within the bound lands.
TEST_F(EditingKeys, APasteTooLongForATextBoxIsToldAndChangesNothing)
{
    editTextBox();
    platform::TextView* editor = canvas()->editorView();
    const auto boxText = [this] {
        auto* box = dynamic_cast<LBTextArea*>(layer().value(0).get());
        return box ? box->contents()->string() : QString();
    };
    alerts.clear();
    // With the "x" typed, the box would hold one character too many.
    QApplication::clipboard()->setText(
        QString(platform::TextView::MaximumPastedTextLength, QLatin1Char('a')));
    type(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "the paste told nothing";
    EXPECT_EQ(alerts.messages(), QStringList{QStringLiteral("The text is too long to paste.")});
    EXPECT_EQ(editor->textStorage()->string(), QStringLiteral("x"));
    EXPECT_EQ(boxText(), QStringLiteral("x"));
    EXPECT_EQ(canvas()->editorView(), editor) << "the editing ended";
    EXPECT_TRUE(document->isDocumentEdited());

    alerts.clear();
    const QString lines = QStringLiteral("Ann Smith\n12 High Street\n").repeated(40);
    QApplication::clipboard()->setText(lines);
    type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->textStorage()->string(), QStringLiteral("x") + lines);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
