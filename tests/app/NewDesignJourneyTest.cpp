// A design made from the layout chooser (File > New, the chooser clicked through) opens on
// the top of its page, where a letterhead's heading and a disc sheet's first disc are.

#include "ProgramFixture.h"

#include "LayoutChooser.h"

#include "platform/ui/ScrollView.h"
#include "window/LBEditController.h"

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
        const LayoutChooser chooser(window->window());
        ASSERT_FALSE(chooser.empty()) << "no chooser on the new window";
        if (hasSheetList)
            chooser.chooseFirstDesign(QLatin1String(project), QString());
        else
            chooser.chooseFirstDesign(QLatin1String(project));
        ASSERT_FALSE(HasFatalFailure());
        settle();
        ASSERT_FALSE(chooser.sheet()->isVisible()) << "the chooser stayed open";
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
