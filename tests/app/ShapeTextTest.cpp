// Format > Add Text to Shape on outlines the text cannot follow: a free shape with no path,
// one whose outline has no length, and an outline far too short for the text typed. The
// command finishes, the shape keeps its place, and the design still draws, saves and opens.

#include "ProgramFixture.h"

#include "graphics/LBTextArea.h"
#include "platform/ui/TextView.h"
#include "shapes/LBBezierPath.h"
#include "shapes/LBCircle.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

class ShapeText : public ProgramFixture
{};

} // namespace

TEST_F(ShapeText, AddTextToShapeTakesOutlinesItCannotFollow)
{
    openDocument();
    enterDesign();
    struct Case
    {
        const char* what;
        std::function<std::shared_ptr<LBShape>()> make;
        QString typed;
    };
    const auto freeShape = [](std::optional<platform::BezierPath> path) {
        auto shape = std::make_shared<LBBezierPath>();
        shape->setBounds(QRectF(20, 20, 60, 40));
        shape->setOrigBounds(QRectF(20, 20, 60, 40));
        shape->setPath(path);
        return shape;
    };
    platform::BezierPath lonePoint;
    lonePoint.moveTo(QPointF(30, 30));
    lonePoint.lineTo(QPointF(30, 30));
    const Case cases[] = {
        {"a free shape with no path", [&] { return freeShape(platform::BezierPath()); },
         QStringLiteral("Around")},
        {"an outline of no length", [&] { return freeShape(lonePoint); }, QStringLiteral("Dot")},
        {"an outline too short for its text",
         [] {
             auto circle = std::make_shared<LBCircle>();
             circle->setBounds(QRectF(20, 20, 12, 12));
             return circle;
         },
         QString(QStringLiteral("A text far longer than the circle it goes around. ")).repeated(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<LBShape> shape = c.make();
        document->insertGraphic(shape, 0, 1);
        // (Put on the page, it stands in the canvas's frame.)
        const QRectF bounds = shape->bounds();
        canvas()->selectGraphic(shape);
        ASSERT_TRUE(choose("shapeWithTextAction:")) << "Add Text to Shape is not offered";
        ASSERT_TRUE(shape->isShapeWithText());
        ASSERT_EQ(canvas()->editingGraphic(), shape.get());
        platform::TextView* editor = canvas()->editorView();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, c.typed);
        canvas()->endEditing();
        // The design draws with the text, and the shape stays where it was (a shape grows
        // downward to hold more text than fits).
        canvas()->grab();
        EXPECT_EQ(shape->bounds().topLeft(), bounds.topLeft());
        EXPECT_EQ(shape->contents()->string(), c.typed);
        document->removeGraphic(shape, 1);
    }
    // And a saved design with such a shape opens and draws again.
    const std::shared_ptr<LBShape> last = cases[2].make();
    last->addTextToShape(platform::AttributedString(cases[2].typed));
    document->insertGraphic(last, 0, 1);
    ASSERT_TRUE(choose("saveDocument:"));
    EXPECT_FALSE(document->isDocumentEdited());
    const QString path = document->fileName();
    platform::DocumentController::sharedDocumentController().closeAllDocuments();
    runPostedEvents();
    ASSERT_NO_FATAL_FAILURE(openSavedDocument(path));
    enterDesign();
    canvas()->grab();
    const auto* opened = dynamic_cast<const LBShape*>(layer().value(0).get());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->contents()->string(), cases[2].typed);
}
