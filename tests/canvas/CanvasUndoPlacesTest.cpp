// Undo and redo put each graphic back where it was on its page, whatever the canvas did with
// the page between (another zoom or window layout moves the page within the canvas, and
// every graphic with it): moves of single graphics, of groups and of a curve's points, and
// graphics taken off the page and put back.

#include "CanvasTestSupport.h"

#include "shapes/LBCurvedLine.h"

#include <functional>

namespace {

// Where the page lies in the canvas after each of the canvas's moves of it.
const QRectF kPageMovedAway(137.0, 59.0, 612.0, 792.0);
const QRectF kPageMovedBack(-40.0, 12.0, 612.0, 792.0);

class CanvasUndoPlaces : public CanvasTest
{
protected:
    // Each graphic of the page as it stands on the page: its bounds, its group's rectangle
    // and a curve's points, less the page's corner in the canvas.
    QString placesOnPage() const
    {
        const QPointF page = canvas->visiblePageRect().topLeft();
        const auto onPage = [&page](const QRectF& r) {
            return platform::stringFromRect(r.translated(-page));
        };
        QStringList places;
        for (const LBGraphicPtr& graphic : document->pageGraphics().at(1)) {
            QString place = nameOf(graphic.get()) + QLatin1Char(' ') + onPage(graphic->bounds());
            if (graphic->isGrouped())
                place += QStringLiteral(" group ") + onPage(graphic->groupBounds());
            if (const auto* curve = dynamic_cast<const LBCurvedLine*>(graphic.get())) {
                for (qsizetype i = 0; i < curve->numControlPoints(); ++i)
                    place +=
                        QLatin1Char(' ')
                        + platform::stringFromPoint(curve->controlPointAtIndex(i, true) - page);
            }
            places.append(place);
        }
        return places.join(QStringLiteral("; "));
    }

    void selectOnly(const QList<LBGraphicPtr>& graphics)
    {
        canvas->clearSelection();
        for (const LBGraphicPtr& graphic : graphics)
            canvas->selectGraphic(graphic);
        closeStep();
    }
};

} // namespace

TEST_F(CanvasUndoPlaces, UndoAndRedoPutGraphicsBackOnTheirPageAfterThePageMoved)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const LBGraphicPtr box = add(QStringLiteral("box"), QRectF(20, 30, 40, 20));
    const LBGraphicPtr front = add(QStringLiteral("front"), QRectF(100, 40, 30, 30));
    const LBGraphicPtr back = add(QStringLiteral("back"), QRectF(140, 60, 30, 30));
    auto curve = std::make_shared<LBCurvedLine>();
    for (const QPointF& point : {QPointF(200, 100), QPointF(260, 140), QPointF(300, 90)})
        curve->addControlPointAndModifiersAtPoint(point);
    undo()->disableUndoRegistration();
    document->insertGraphic(curve, 0, 1);
    undo()->enableUndoRegistration();
    name(curve, QStringLiteral("curve"));
    // The two made a group by the canvas's command.
    selectOnly({front, back});
    canvas->group(nullptr);
    closeStep();

    const Case cases[] = {
        {"a graphic nudged",
         [&] {
             selectOnly({box});
             canvas->moveSelectedGraphicsByPoint(QPointF(10, 5));
         }},
        {"a group nudged",
         [&] {
             selectOnly({front, back});
             canvas->moveSelectedGraphicsByPoint(QPointF(-3, 7));
         }},
        {"a curve's point nudged",
         [&] {
             selectOnly({curve});
             curve->selectControlPointAtIndex(1, true, false);
             canvas->moveSelectedGraphicsByPoint(QPointF(6, -4));
         }},
        {"graphics deleted",
         [&] {
             selectOnly({box, curve});
             canvas->delete_(nullptr);
         }},
        {"a group resized by its corner",
         [&] {
             selectOnly({front});
             front->startBoundsManipulation();
             front->setBounds(front->bounds().adjusted(0, 0, 12, 9));
             front->setGroupBounds(front->groupBounds().adjusted(0, 0, 12, 9));
             front->stopBoundsManipulation();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->setVisiblePageRect(QRectF(0, 0, 612, 792));
        const QString before = placesOnPage();
        c.change();
        closeStep();
        const QString after = placesOnPage();
        ASSERT_NE(after, before) << "the change changed nothing";

        canvas->setVisiblePageRect(kPageMovedAway);
        ASSERT_EQ(placesOnPage(), after) << "the page's move moved graphics on it";
        undo()->undo();
        EXPECT_EQ(placesOnPage(), before) << "undone after the page moved";

        canvas->setVisiblePageRect(kPageMovedBack);
        undo()->redo();
        EXPECT_EQ(placesOnPage(), after) << "redone after the page moved again";
        canvas->setVisiblePageRect(kPageMovedAway);
        undo()->undo();
        EXPECT_EQ(placesOnPage(), before) << "undone again";
    }
}
