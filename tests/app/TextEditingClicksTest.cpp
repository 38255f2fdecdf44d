// Clicks on the canvas while a text box is edited in place: a click outside the box ends the
// editing as a click anywhere else does, even where the box's handles reach beyond it; a
// click on its text puts the caret there and the editing goes on.

#include "ProgramFixture.h"

#include "graphics/LBTextArea.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/TextView.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

class TextEditingClicks : public ProgramFixture
{
protected:
    // A saved design with one text box, open in design.
    void openDesign()
    {
        auto box = std::make_shared<LBTextArea>();
        box->setContents(QStringLiteral("Ann Smith"));
        box->setBounds(QRectF(60, 60, 200, 60));
        openDesignWith(box);
    }

    // The box selected and edited in place, as a double click on it does.
    void editTheBox()
    {
        canvas()->clearSelection();
        canvas()->selectGraphic(layer().value(0));
        canvas()->startEditingGraphic(layer().value(0), nullptr, false);
        ASSERT_TRUE(waitFor([this] { return canvas()->editorView() != nullptr; }))
            << "the box is not edited";
    }

    // Where the box stands on the page.
    QRectF box() const { return layer().value(0)->bounds(); }

    // A click of the left button where a canvas point shows, on the widget that shows it
    // (the editor over the box's text, the canvas elsewhere).
    void clickAt(const QPointF& point)
    {
        const QPoint onCanvas = canvas()->convertToWidget(point).toPoint();
        QWidget* target = canvas()->childAt(onCanvas);
        if (!target)
            target = canvas();
        const QPoint at = target->mapFrom(canvas(), onCanvas);
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

TEST_F(TextEditingClicks, AClickBesideTheBoxEndsTheEditing)
{
    // Just outside each side, on the handle there (a handle reaches a few pixels beyond the
    // box) and off it.
    openDesign();
    const QRectF b = box();
    const double d = 1.5 / canvas()->zoomFactor() + 0.5; // points: within a handle's reach
    const struct
    {
        const char* where;
        QPointF point;
    } cases[] = {
        {"left of the middle of the left side", {b.left() - d, b.center().y()}},
        {"above the top-left corner", {b.left() - d, b.top() - d}},
        {"below the middle of the bottom side", {b.center().x(), b.bottom() + d}},
        {"right of the right side, off its handles", {b.right() + d, b.top() + 15}},
        {"well away from the box", {b.right() + 80, b.bottom() + 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        editTheBox();
        clickAt(c.point);
        EXPECT_EQ(canvas()->editorView(), nullptr) << "the editing goes on";
        EXPECT_EQ(canvas()->editingGraphic(), nullptr);
        EXPECT_TRUE(canvas()->selectedGraphics(true).isEmpty());
    }
}

TEST_F(TextEditingClicks, AClickInTheBoxKeepsEditing)
{
    openDesign();
    editTheBox();
    platform::TextView* editor = canvas()->editorView();
    ASSERT_NE(editor, nullptr);

    // On the text, before its first letter: the caret goes there.
    clickAt(editor->frame().topLeft() + QPointF(0.5, editor->frame().height() / 2));
    ASSERT_EQ(canvas()->editorView(), editor) << "a click on the text ended the editing";
    EXPECT_EQ(editor->selectedRange().location, 0);
    EXPECT_EQ(editor->selectedRange().length, 0);

    // In the box below its one line of text: the caret goes to the end of the text.
    clickAt(QPointF(box().left() + 3, box().bottom() - 3));
    ASSERT_EQ(canvas()->editorView(), editor) << "a click in the box ended the editing";
    EXPECT_EQ(editor->selectedRange().location, QStringLiteral("Ann Smith").size());
    EXPECT_EQ(editor->textStorage()->string(), QStringLiteral("Ann Smith"));
}

} // namespace
