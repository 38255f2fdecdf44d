/*
 * Tests the inspector panes for contact fields, text position, barcodes and modified shapes by
 * driving their widgets directly and reading back the selected graphics, the undo stack and
 * recorded alerts. The pure rule contactFieldRule is checked from a table of clicks. The other
 * tests use the TextPaneTest helpers box, place and show to select graphics and open a pane, then
 * click or type into that pane's widgets. Switch states are 1 for on, 0 for off and -1 for mixed.
 * A change made in a pane is expected to reach every selected graphic and to be named on the undo
 * stack.
 */
#include "RecordedAlerts.h"
#include "TextPaneTestSupport.h"

#include "inspector/HUDControls.h"
#include "inspector/HUDTextTools.h"
#include "platform/ui/Alert.h"
#include "shapes/LBRectangle.h"

#include "WaitFor.h"

#include <QPushButton>
#include <QTest>

namespace {

using Switches = HUDTextTools::ContactSwitches;
// Switch indices in mask-bit order: index i stands for bit 1 << i, so L is 1, T is 4, B is 8,
// Increase is 32 and Spacing is 64, the values the cases below add up.
enum { L, R, T, B, Reduce, Increase, Spacing };

} // namespace

TEST(HUDTextTools, ContactFieldRule)
{
    // One click: the switch states, the index of the clicked switch, the states the rule must
    // leave and the resize mask it must return.
    struct Case
    {
        const char* name;
        Switches before; // after the click has toggled the sender (mixed: still mixed)
        int sender;
        Switches after;
        // Only switches left at 1 add their bit. A switch still at -1 adds nothing, as the mixed
        // case shows: its mask is 1 + 8 while T stays at -1.
        quint64 mask;
    };
    const QList<Case> cases = {
        {"left on clears the font options", {1, 0, 0, 0, 1, 0, 0}, L, {1, 0, 0, 0, 0, 0, 0}, 1},
        {"increase font with top and bottom off turns bottom on, spacing off",
         {0, 0, 0, 0, 0, 1, 1},
         Increase,
         {0, 0, 0, 1, 0, 1, 0},
         8 + 32},
        {"increase font with top on leaves bottom",
         {1, 0, 1, 0, 0, 1, 0},
         Increase,
         {0, 0, 1, 0, 0, 1, 0},
         4 + 32},
        {"bottom off with top off turns increase font off",
         {0, 0, 0, 0, 0, 1, 0},
         B,
         {0, 0, 0, 0, 0, 0, 0},
         0},
        {"spacing on clears sides and increase font",
         {1, 1, 1, 0, 0, 1, 1},
         Spacing,
         {0, 0, 1, 0, 0, 0, 1},
         4 + 64},
        {"a mixed sender goes on; mixed others count as off",
         {-1, 0, -1, 1, 0, 0, 0},
         L,
         {1, 0, -1, 1, 0, 0, 0},
         1 + 8},
        {"reduce font off leaves the rest",
         {0, 0, 1, 1, 0, 0, 0},
         Reduce,
         {0, 0, 1, 1, 0, 0, 0},
         12},
    };
    // contactFieldRule edits the states in place and returns the mask, so each case works on a
    // copy of before and checks both results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Switches states = c.before;
        EXPECT_EQ(HUDTextTools::contactFieldRule(states, c.sender), c.mask);
        EXPECT_EQ(states, c.after);
    }
}

TEST_F(TextPaneTest, ContactFieldsShowMixedBitsAndSetTheMaskOnEveryBox)
{
    // Mask 5 is L and T (1 + 4) and mask 4 is T alone, so the pane must show left as mixed, top as
    // on and every other switch as off.
    auto a = box(platform::AttributedString(QStringLiteral("a")));
    auto b = box(platform::AttributedString(QStringLiteral("b")), QRectF(100, 200, 200, 60));
    a->setTextResizeMask(5);
    b->setTextResizeMask(4);
    auto* pane = show<HUDContactFieldTools>({a, b}, HUDWindowController::ContactFieldTools);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->_leftSideSwitch->state(), -1);
    EXPECT_EQ(pane->_topSideSwitch->state(), 1);
    for (auto* box : {pane->_rightSideSwitch, pane->_bottomSideSwitch, pane->_reduceFontSwitch,
                      pane->_increaseFontSwitch, pane->_increaseSpacingSwitch})
        EXPECT_EQ(box->state(), 0);

    // A click on the mixed box turns it on for both.
    pane->_leftSideSwitch->click();
    EXPECT_EQ(pane->_leftSideSwitch->state(), 1);
    // The mixed switch went on for both boxes, so b gains the L bit and both end at 5.
    EXPECT_EQ(a->textResizeMask(), 5u);
    EXPECT_EQ(b->textResizeMask(), 5u);
    EXPECT_EQ(undoName(), undoStrings("Contact Field Settings"));

    // Increase font (top on): sides go off.
    pane->_increaseFontSwitch->click();
    // 4 + 32 means T is kept and Increase is added. A single undo then brings back b's 5, so the
    // click changed both boxes in one step.
    EXPECT_EQ(a->textResizeMask(), 4u + 32u);
    undo()->undo();
    EXPECT_EQ(b->textResizeMask(), 5u);
}

TEST_F(TextPaneTest, TextPositionShowsPercentAndReverses)
{
    auto shape = place(std::make_shared<LBRectangle>());
    shape->setContents(QStringLiteral("around"));
    shape->setShapeWithTextXLoc(0.256);
    auto* pane = show<HUDShapeWithTextTools>({shape}, HUDWindowController::ShapeWithTextTools);
    ASSERT_TRUE(pane);
    // 0.256 shows as "25%", so the field truncates rather than rounds, as 0.999 giving "99%"
    // confirms. The slider works in thousandths, so the same value reads 256.
    EXPECT_EQ(pane->_shapeWithTextXLocField->text(), "25%");
    EXPECT_EQ(pane->_shapeWithTextXLocSlider->value(), 256);
    EXPECT_EQ(HUDShapeWithTextTools::percentText(0.999), "99%");

    // A second shape with reverse on, next to one with it off, makes the checkbox mixed, and the
    // position field reads "0%" for the pair.
    auto other = place(std::make_shared<LBRectangle>(), QRectF(300, 100, 80, 60));
    other->setContents(QStringLiteral("b"));
    other->setShapeWithTextReverse(true);
    show<HUDShapeWithTextTools>({shape, other}, HUDWindowController::ShapeWithTextTools);
    EXPECT_EQ(pane->_shapeWithTextXLocField->text(), "0%");
    EXPECT_EQ(pane->_shapeWithTextReverseCheckbox->state(), -1);
    // Clicking a mixed checkbox turns it on, so shape takes on the other shape's reverse setting.
    pane->_shapeWithTextReverseCheckbox->click();
    EXPECT_TRUE(shape->shapeWithTextReverse());
    EXPECT_EQ(undoName(), undoStrings("Reverse Path"));
    // A slider value of 500 thousandths sets 0.5 on both shapes and the field shows "50%".
    pane->_shapeWithTextXLocSlider->setValue(500);
    EXPECT_EQ(shape->shapeWithTextXLoc(), 0.5);
    EXPECT_EQ(other->shapeWithTextXLoc(), 0.5);
    EXPECT_EQ(pane->_shapeWithTextXLocField->text(), "50%");
    EXPECT_EQ(undoName(), undoStrings("Change Text Position"));
}

TEST_F(TextPaneTest, ContactSourceFillsSampleDataOnlyWhenEmpty)
{
    // One barcode has no data and one has "98101". Both start on the manual source, so the manual
    // radio is on, and the manual field is empty for this selection.
    auto empty = place(LBBarcodeImage::withBarcodeType(LBPOSTNETBarcode));
    empty->setBarcodeDataString(QString());
    auto full = place(LBBarcodeImage::withBarcodeType(LBPOSTNETBarcode), QRectF(300, 100, 80, 60));
    full->setBarcodeDataString(QStringLiteral("98101"));
    auto* pane = show<HUDBarcodeTools>({empty, full}, HUDWindowController::BarcodeTools);
    ASSERT_TRUE(pane);
    EXPECT_EQ(HUDBarcodeTools::radioState(pane->_barcodeManualRadioButton), 1);
    EXPECT_EQ(pane->_barcodeManualText->text(), QString());
    // Switching to source 2 fills sample data only into the barcode that had none: empty takes its
    // dummyDataString, full keeps "98101", and the manual radio goes off.
    pane->_barcodeABRadioButton->click();
    EXPECT_EQ(empty->barcodeDataSource(), 2);
    EXPECT_EQ(empty->barcodeDataString(), empty->dummyDataString());
    EXPECT_EQ(full->barcodeDataString(), "98101");
    EXPECT_EQ(HUDBarcodeTools::radioState(pane->_barcodeManualRadioButton), 0);

    // Full is given source 1 and import field 3 outside the pane and the palette is refreshed. The
    // sources now differ, so the AB and import radios both show -1 and the import pop-up selects
    // no item.
    full->setBarcodeDataSource(1);
    full->setImportFieldIndex(3);
    palette->updateSelectedTools();
    EXPECT_EQ(HUDBarcodeTools::radioState(pane->_barcodeABRadioButton), -1);
    EXPECT_EQ(HUDBarcodeTools::radioState(pane->_barcodeImportRadioButton), -1);
    EXPECT_EQ(pane->_barcodeImportPopup->indexOfSelectedItem(), -1);
}

TEST_F(TextPaneTest, PostnetDigitsReplaceTheTypedTextOnReturnOnly)
{
    auto barcode = place(LBBarcodeImage::withBarcodeType(LBPOSTNETBarcode));
    barcode->setBarcodeDataString(QStringLiteral("12345"));
    auto* pane = show<HUDBarcodeTools>({barcode}, HUDWindowController::BarcodeTools);
    pane->_barcodeManualText->setFocus();
    pane->_barcodeManualText->clear();
    // Typed text is committed after a delay with only its digits kept. The barcode becomes "98101"
    // while the field still shows "ab98-101". QTRY polls for up to 2000 ms.
    QTest::keyClicks(pane->_barcodeManualText, QStringLiteral("ab98-101"));
    QTRY_COMPARE_WITH_TIMEOUT(barcode->barcodeDataString(), QStringLiteral("98101"), 2000);
    EXPECT_EQ(pane->_barcodeManualText->text(), "ab98-101");
    // The palette refreshes after the barcode changed, as it does on screen: the field
    // still holds what is being typed.
    palette->updateSelectedTools();
    EXPECT_EQ(pane->_barcodeManualText->text(), "ab98-101");
    // Only Return rewrites the field to the committed digits, and the barcode's bounds are resized
    // to its new image size.
    QTest::keyClick(pane->_barcodeManualText, Qt::Key_Return);
    EXPECT_EQ(pane->_barcodeManualText->text(), "98101");
    EXPECT_EQ(barcode->bounds().size(), barcode->barcodeImageSize());
}

TEST_F(TextPaneTest, ARejectedTextKeepsTheBarcodeAndItsBounds)
{
    auto barcode = place(LBBarcodeImage::withBarcodeType(LBUPCABarcode));
    // Bounds and text are recorded before typing, so the test can show that the rejected text
    // changes neither.
    barcode->setBounds(QRectF(QPointF(100, 100), barcode->barcodeImageSize()));
    const QRectF bounds = barcode->bounds();
    const QString text = barcode->barcodeDataString();
    auto* pane = show<HUDBarcodeTools>({barcode}, HUDWindowController::BarcodeTools);
    RecordedAlerts alerts;
    pane->_barcodeManualText->setFocus();
    pane->_barcodeManualText->clear();
    QTest::keyClicks(pane->_barcodeManualText, QStringLiteral("12AB"));
    // The typing commit: silent.
    ASSERT_TRUE(typingTimer()->isActive());
    // The typing timer is running after the keystrokes. Waiting for it to stop lets the delayed
    // commit run, and that commit must reject "12AB" without raising any alert.
    ASSERT_TRUE(waitFor([this] { return !typingTimer()->isActive(); })) << "no typing commit";
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(barcode->barcodeDataString(), text);
    // Return: the user is told why, in words.
    QTest::keyClick(pane->_barcodeManualText, Qt::Key_Return);
    // Return on the same text raises exactly one alert quoting the text. Its informative text also
    // becomes the field's tool tip. The field keeps "12AB", and the barcode keeps its text, bounds
    // and validity.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("The barcode cannot encode \u201c12AB\u201d."));
    EXPECT_FALSE(alerts[0].informativeText.isEmpty());
    EXPECT_EQ(pane->_barcodeManualText->toolTip(), alerts[0].informativeText);
    EXPECT_EQ(pane->_barcodeManualText->text(), "12AB");
    EXPECT_EQ(barcode->barcodeDataString(), text);
    EXPECT_EQ(barcode->bounds(), bounds);
    EXPECT_TRUE(barcode->isValidBarcode());
}

TEST_F(TextPaneTest, ModifierShowsADashForDifferentShapes)
{
    // Polygons with modifiers 5 and 6 differ, so the value text shows "-". The slider sits at the
    // first polygon's 5 and takes its range from that polygon's limits.
    auto five = place(std::make_shared<LBPolygon>());
    five->setModifier1(5);
    auto six = place(std::make_shared<LBPolygon>(), QRectF(300, 100, 80, 60));
    six->setModifier1(6);
    auto* pane = show<HUDModifiedShapeTools>({five, six}, HUDWindowController::ModifiedShapeTools);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->_modifiedShapeValueText->text(), "-");
    EXPECT_EQ(pane->_modifiedShapeSlider->value(), 5);
    EXPECT_EQ(pane->_modifiedShapeSlider->minimum(), int(five->minModifier1()));
    EXPECT_EQ(pane->_modifiedShapeSlider->maximum(), int(five->maxModifier1()));
    // Moving the slider sets 8 on both polygons, so the text shows a single value again.
    pane->_modifiedShapeSlider->setValue(8);
    EXPECT_EQ(five->modifier1(), 8);
    EXPECT_EQ(six->modifier1(), 8);
    EXPECT_EQ(pane->_modifiedShapeValueText->text(), "8");
    EXPECT_EQ(undoName(), undoStrings("Modify Shape"));
}
