// A design made from the layout chooser (File > New, the chooser clicked through) opens on
// the top of its page, where a letterhead's heading and a disc sheet's first disc are; a
// picture inserted into a disc sheet goes into its first disc.

#include "ProgramFixture.h"

#include "LayoutChooser.h"
#include "WaitFor.h"

#include "platform/ui/ScrollView.h"
#include "shapes/LBImage.h"
#include "window/LBEditController.h"

#include <QPainterPath>

#include <utility>

namespace {

class NewDesignJourney : public ProgramFixture
{
protected:
    void TearDown() override
    {
        ProgramFixture::TearDown();
        LayoutChooser::forgetChoices();
    }
};

} // namespace

TEST_F(NewDesignJourney, APageTallerThanTheWindowOpensOnItsTop)
{
    openDocument();
    // A disc sheet is picked from the sheet list; a letterhead goes from its project
    // straight to the designs.
    for (const auto& [project, hasSheetList] :
         {std::pair{"Disc Labels", true}, std::pair{"Letterhead", false}}) {
        SCOPED_TRACE(project);
        newDocumentFromTheKeys();
        ASSERT_FALSE(HasFatalFailure());
        const LayoutChooser chooser(window->window());
        if (hasSheetList)
            chooser.chooseFirstDesign(QLatin1String(project), QString());
        else
            chooser.chooseFirstDesign(QLatin1String(project));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible(); }))
            << "the chooser stayed open";
        alerts.clear();

        const auto* edit = dynamic_cast<const LBEditController*>(window->editController());
        ASSERT_NE(edit, nullptr) << "the new design is not in design mode";
        const QRect visible = edit->scrollView()->documentVisibleRect();
        const QRectF page = edit->topPageRect();
        ASSERT_GT(page.height(), visible.height()) << "the page fits: nothing to scroll";
        EXPECT_GE(page.top(), visible.top());
        EXPECT_LT(page.top(), visible.bottom());
        EXPECT_LT(page.left(), visible.right());
    }
}

// Insert > Image File… on a sheet of two discs puts the picture into the first disc, fitted
// to it, as on a sheet of labels it goes into the label: the middle of the page lies between
// the discs.
TEST_F(NewDesignJourney, APictureOnADiscSheetGoesIntoTheFirstDisc)
{
    openDocument();
    newDocumentFromTheKeys();
    ASSERT_FALSE(HasFatalFailure());
    const LayoutChooser chooser(window->window());
    chooser.chooseFirstDesign(QStringLiteral("Disc Labels"), QStringLiteral("5824 "));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible() && canvas(); }))
        << "the chooser stayed open";
    alerts.clear();
    // The discs as the design shows them: the first outline is the first disc's.
    const std::optional<platform::BezierPath> faces =
        window->discLabelsPathForViewBounds(canvas()->visiblePageRect());
    ASSERT_TRUE(faces);
    const QList<QPolygonF> outlines = faces->toPainterPath().toSubpathPolygons();
    ASSERT_EQ(outlines.size(), 4) << "not two discs with their holes";
    const QRectF disc = outlines.first().boundingRect();
    ASSERT_LT(disc.bottom(), canvas()->visiblePageRect().center().y());

    const qsizetype before = layer().size();
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, pictureFile("Cover.png", QSize(900, 600)));
    ASSERT_EQ(layer().size(), before + 1);
    const auto* picture = dynamic_cast<const LBImage*>(layer().first().get());
    ASSERT_NE(picture, nullptr);
    const QRectF placed = picture->bounds();
    EXPECT_LT(QLineF(placed.center(), disc.center()).length(), 1.0);
    EXPECT_TRUE(disc.adjusted(-1, -1, 1, 1).contains(placed));
    EXPECT_NEAR(placed.width(), disc.width(), 1.0); // fitted, its proportions kept
    EXPECT_NEAR(placed.height(), placed.width() * 600 / 900, 0.5);
}
