// The envelope feed sheet: opened from the user's choices, its picture named after them,
// saved back and printed.

#include "MergeTestSupport.h"
#include "WaitFor.h"

#include "StandardDefaults.h"
#include "merge/LBEnvelopeFeedSheet.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/PrintOperation.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPrinter>
#include <QRadioButton>

namespace {

// Clicks the button whose id in the group is row, so the group's click signals fire and the sheet
// reacts as it would to the user; setChecked alone would not emit clicked.
void choose(QButtonGroup* group, int row)
{
    group->button(row)->click();
}

} // namespace

class EnvelopeFeedSheetTest : public SheetTest
{
protected:
    // Each test starts from one horizontal envelope with manual alignment, front loading, face up
    // and feed position 1, so the sheet opens on known choices whatever earlier runs stored.
    EnvelopeFeedSheetTest()
    {
        layout()[DimensionInfo::labelType] = DimensionInfo::HorizontalEnvelope;
        defaults().setObject(false, QStringLiteral("Envelope Automatic Alignment"));
        defaults().setObject(true, QStringLiteral("Printer Loads Envelopes From Front"));
        defaults().setObject(true, QStringLiteral("Envelopes Are Face Up"));
        defaults().setObject(qint64(1), QStringLiteral("Envelope Feed Position"));
    }
    // Clears the print panel handler, so a counting lambda that captured a test's local variable
    // is never called after that test ends.
    ~EnvelopeFeedSheetTest() override { platform::PrintOperation::setPanelHandler({}); }
};

TEST_F(EnvelopeFeedSheetTest, PrintingAnEnvelopeWithThePanelOpensTheSheetFirst)
{
    // Printing an envelope with the panel shows the feed sheet first; the print info put aside
    // meanwhile is cleared only once the sheet is saved.
    document->printShowingPrintPanel(true);
    LBEnvelopeFeedSheet* sheet = services->envelopeFeedSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(document->origPrintInfo().has_value());
    EXPECT_EQ(sheet->alignmentMatrix()->checkedId(), 1);
    EXPECT_EQ(sheet->feedMatrix()->checkedId(), 1);
    EXPECT_EQ(sheet->previewImageName(), QStringLiteral("EnvelopeFrontCenter"));

    // Loading id 1, feed id 2 and orientation id 1 change the preview name; once saved they read
    // back as not front-loaded, not face up and position 2.
    choose(sheet->loadingMatrix(), 1);
    choose(sheet->feedMatrix(), 2);
    choose(sheet->orientationMatrix(), 1);
    EXPECT_EQ(sheet->previewImageName(), QStringLiteral("EnvelopeTopRightD"));

    // Saved: the choices are stored and the envelope prints with the panel.
    int panels = 0;
    // The handler is called with the printer each time the job would show its panel, and it counts
    // those calls.
    platform::PrintOperation::setPanelHandler([&panels](QPrinter&) {
        ++panels;
        return false;
    });
    sheet->landscapeButton()->click();
    sheet->saveEnvelopeSheet();
    // (The job runs once the print server answered.)
    ASSERT_TRUE(waitFor([&] { return panels > 0; }));
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Printer Loads Envelopes From Front")));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Envelopes Are Face Up")));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Envelope Feed Position")), 2);
    EXPECT_TRUE(document->envelopePrintLandscape());
    EXPECT_FALSE(document->origPrintInfo().has_value());
}

TEST_F(EnvelopeFeedSheetTest, AutomaticAlignmentHidesTheManualChoices)
{
    defaults().setObject(true, QStringLiteral("Envelope Automatic Alignment"));
    services->openEnvelopeFeedSheet();
    LBEnvelopeFeedSheet* sheet = services->envelopeFeedSheet();
    EXPECT_FALSE(sheet->loadingMatrix()->button(0)->isEnabled());
    choose(sheet->alignmentMatrix(), 1);
    EXPECT_TRUE(sheet->loadingMatrix()->button(0)->isEnabled());
    // Cancelling closes the sheet without storing anything: automatic alignment stays on although
    // the sheet had it switched off.
    sheet->cancelEnvelopeSheet();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("Envelope Automatic Alignment")));
}
