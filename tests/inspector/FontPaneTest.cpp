/*
 * Tests the font pane and the font preview pane of the text palette. These cover the family, face
 * and size boxes, text colour, alignment buttons, converting text to outlines, and a standalone
 * palette. Each test builds text boxes from runs carrying their own font and colour through the
 * TextPaneTest fixture and shows a pane for them. It then drives the controls directly or with
 * simulated keys and clicks. Finally it checks the fonts, attributes and undo steps that result.
 * Two local helpers type into a combo box as a user would and read a button's image string.
 */
#include "RecordedAlerts.h"
#include "TextPaneTestSupport.h"

#include "controls/LBCompImageButton.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDTextTools.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/KXFontPreviewViewController.h"
#include "platform/ui/TextView.h"
#include "shapes/LBBezierPath.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>

using platform::AttributedString;
using platform::Range;

namespace {

// Types into a combo box's field as the user does and ends with Return.
void typeInto(QComboBox* box, const QString& text, bool pressReturn = true)
{
    // Focus and clear come first so that keyClicks builds the text from empty, one key at a time,
    // and completion can react to each key. Passing false leaves the text uncommitted so a test
    // can inspect the completion before Return.
    box->lineEdit()->setFocus();
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
    if (pressReturn)
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

// Reads the "componentImageString" property. In these tests, parts like HUDMiddle1 mark a
// highlighted button and HUDMiddle0 an unhighlighted one.
QString imageString(const LBCompImageButton* button)
{
    return button->property("componentImageString").toString();
}

} // namespace

// a holds "Bold " at 10 pt bold and "plain" at 14 pt in the first family, and b holds one 12 pt
// run in the second. Because the families differ, the family box is empty and no index is chosen.
// Emitting activated applies the chosen family to every run, each keeping its weight and size.
// Offset 0 falls in "Bold " and offset 6 in "plain".
TEST_F(TextPaneTest, TwoFamiliesShowAnEmptyFamilyBoxAndAChosenFamilyGoesToBoth)
{
    const QFont bold = fontOf(firstFamily(), 10, QFont::Bold);
    auto a = box(runs(
        {{QStringLiteral("Bold "), bold}, {QStringLiteral("plain"), fontOf(firstFamily(), 14)}}));
    auto b = box(runs({{QStringLiteral("Serif"), fontOf(secondFamily(), 12)}}),
                 QRectF(100, 200, 200, 60));
    auto* pane = show<HUDFontTools>({a, b}, HUDWindowController::FontTools);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->_textFontBox->currentText(), QString());
    EXPECT_EQ(pane->_selectedFontFamilyIndex, -1);

    // Choosing from the list applies at once, each run keeping its face and size.
    const int index = int(pane->fontFamilyArray().indexOf(secondFamily()));
    ASSERT_GE(index, 0);
    pane->_textFontBox->setCurrentIndex(index);
    Q_EMIT pane->_textFontBox->activated(index);
    EXPECT_EQ(undoName(), undoStrings("Set Font"));
    for (const auto& [graphic, at, size] :
         {std::tuple{a, 0, 10.0}, std::tuple{a, 6, 14.0}, std::tuple{b, 0, 12.0}}) {
        const QFont font = fontAt(*graphic, at);
        EXPECT_EQ(familyOfFont(font), secondFamily());
        EXPECT_EQ(font.pointSizeF(), size);
    }
    EXPECT_EQ(fontAt(*a, 0).weight(), QFont::Bold);
    EXPECT_EQ(platform::FontManager::sharedFontManager().selectedFont()->families().first(),
              secondFamily());

    // One undo puts every run's own font back.
    undo()->undo();
    // b was already in the second family before the change, so it reads the same after the undo.
    EXPECT_EQ(fontAt(*a, 0), bold);
    EXPECT_EQ(familyOfFont(fontAt(*b, 0)), secondFamily());
    EXPECT_EQ(familyOfFont(fontAt(*a, 6)), firstFamily());
}

// Families whose slanted faces are called "Oblique" rather than "Italic" (the default sans
// serif family and DejaVu Sans are such): an upright text names an upright face, and stays
// upright when moved to such a family.
TEST_F(TextPaneTest, AnUprightTextStaysUprightInFamiliesWithObliqueFaces)
{
    // True when the family's named face at 12 pt has any style other than normal, that is italic
    // or oblique.
    const auto slanted = [](const QString& family, const QString& face) {
        return QFontDatabase::font(family, face, 12).style() != QFont::StyleNormal;
    };
    // True when at least one of the family's listed faces has the oblique style.
    const auto hasOblique = [](const QString& family) {
        const QStringList faces = QFontDatabase::styles(family);
        return std::any_of(faces.begin(), faces.end(), [&](const QString& face) {
            return QFontDatabase::font(family, face, 12).style() == QFont::StyleOblique;
        });
    };
    QStringList families;
    for (const QString& family : {QStringLiteral("Sans Serif"), firstFamily()})
        if (hasOblique(family))
            families << family;
    // Skips rather than fails when neither the default sans serif family nor the first family has
    // an oblique face.
    if (families.isEmpty())
        GTEST_SKIP() << "no installed family with an oblique face";

    // A text as a new text box has it: a family and a size, no face named.
    QFont plain;
    plain.setFamilies({families.first()});
    plain.setPointSizeF(12);
    auto a = box(runs({{QStringLiteral("Upright"), plain}}));
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    ASSERT_TRUE(pane);
    // A font with only a family and size must still make the face box name an upright face.
    EXPECT_FALSE(slanted(families.first(), pane->_textFaceBox->currentText()))
        << pane->_textFaceBox->currentText().toStdString();

    // For each such family, choosing it must leave the text in an upright, normal-weight face
    // named by its style name, with an upright face shown in the box.
    for (const QString& family : families) {
        const int index = int(pane->fontFamilyArray().indexOf(family));
        ASSERT_GE(index, 0) << family.toStdString();
        pane->_textFontBox->setCurrentIndex(index);
        Q_EMIT pane->_textFontBox->activated(index);
        const QFont moved = fontAt(*a, 0);
        EXPECT_EQ(familyOfFont(moved), family);
        // The face the text is drawn in is the one its font names.
        EXPECT_FALSE(slanted(family, moved.styleName())) << moved.styleName().toStdString();
        EXPECT_EQ(moved.weight(), QFont::Normal);
        EXPECT_FALSE(slanted(family, pane->_textFaceBox->currentText()))
            << pane->_textFaceBox->currentText().toStdString();
    }
}

// Runs of 10 and 12 pt leave the size box empty while the stepper shows 12. Typing 14 with Return
// sets both runs in one "Set Font" step. Offset 0 falls in "ten " and offset 5 in "twelve".
TEST_F(TextPaneTest, MixedSizesShowAnEmptySizeBoxAndATypedSizeSetsEveryRun)
{
    auto a = box(runs({{QStringLiteral("ten "), fontOf(firstFamily(), 10)},
                       {QStringLiteral("twelve"), fontOf(firstFamily(), 12)}}));
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    EXPECT_EQ(pane->_textSizeBox->currentText(), QString());
    EXPECT_EQ(pane->_textSizeStepper->value(), 12);
    EXPECT_EQ(pane->_textFontBox->currentText(), firstFamily());

    typeInto(pane->_textSizeBox, QStringLiteral("14"));
    EXPECT_EQ(fontAt(*a, 0).pointSizeF(), 14);
    EXPECT_EQ(fontAt(*a, 5).pointSizeF(), 14);
    EXPECT_EQ(pane->_textSizeStepper->value(), 14);
    EXPECT_EQ(undoName(), undoStrings("Set Font"));

    // The stepper steps from there and shows its value in the box.
    palette->updateSelectedTools();
    EXPECT_EQ(pane->_textSizeBox->currentText(), "14");
    QTest::mouseClick(pane->_textSizeStepper, Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(fontAt(*a, 0).pointSizeF(), 15);
    EXPECT_EQ(pane->_textSizeBox->currentText(), "15");
}

// Range(2, 0) is an insertion point with nothing selected. A typed size or a new family therefore
// changes only the view's typing attributes, and the stored text stays equal to before. Later,
// Range(1, 3) selects "ell": offsets 0 and 4 stay 12, offset 2 becomes 20, and one undo returns
// the whole string.
TEST_F(TextPaneTest, AnInsertionPointChangesOnlyTheTypingAttributes)
{
    auto a = box(runs({{QStringLiteral("Hello"), fontOf(firstFamily(), 12)}}));
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    canvas->startEditingGraphic(a, nullptr, false);
    platform::TextView* view = a->textEditor();
    ASSERT_TRUE(view);
    // Registers the editing view with the palette before the pane acts on it.
    palette->addTextView(view);
    view->setSelectedRange(Range(2, 0));
    const AttributedString before = a->contents()->attributedString();

    typeInto(pane->_textSizeBox, QStringLiteral("30"));
    EXPECT_EQ(a->contents()->attributedString(), before);
    const QFont typing = view->typingAttributes().value(platform::FontAttributeName).value<QFont>();
    EXPECT_EQ(typing.pointSizeF(), 30);

    // A new family: the face box shows the face the typing font now has.
    const int index = int(pane->fontFamilyArray().indexOf(secondFamily()));
    pane->_textFontBox->setCurrentIndex(index);
    Q_EMIT pane->_textFontBox->activated(index);
    EXPECT_EQ(a->contents()->attributedString(), before);
    const QFont converted =
        view->typingAttributes().value(platform::FontAttributeName).value<QFont>();
    EXPECT_EQ(familyOfFont(converted), secondFamily());
    // The face box must match the face name FontManager gives for the converted typing font.
    EXPECT_EQ(pane->_textFaceBox->currentText(),
              platform::FontManager::sharedFontManager().faceNameForFont(converted));

    // With a selection the selected characters change, through the view's undo.
    view->setSelectedRange(Range(1, 3));
    typeInto(pane->_textSizeBox, QStringLiteral("20"));
    EXPECT_EQ(fontAt(*a, 0).pointSizeF(), 12);
    EXPECT_EQ(fontAt(*a, 2).pointSizeF(), 20);
    EXPECT_EQ(fontAt(*a, 4).pointSizeF(), 12);
    EXPECT_EQ(undoName(), undoStrings("Set Font"));
    undo()->undo();
    EXPECT_EQ(a->contents()->attributedString(), before);
}

// The well shows red, the first run's colour. Runs "red " (offsets 0–3) and "blue" (4–7) both turn
// green. Undo gives each run back its own colour, red at 0 and blue at 5, and redo makes offset 5
// green again.
TEST_F(TextPaneTest, RecolouringRunsIsUndoneRunByRun)
{
    const QFont font = fontOf(firstFamily(), 12);
    auto a = box(
        runs({{QStringLiteral("red "), font, Qt::red}, {QStringLiteral("blue"), font, Qt::blue}}));
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    EXPECT_EQ(pane->_textColorButton->color(), QColor(Qt::red));
    pane->_textColorButton->setColor(Qt::green);
    Q_EMIT pane->_textColorButton->colorChanged(Qt::green);
    const auto colorAt = [&](qsizetype i) {
        return a->contents()
            ->attributedString()
            .attribute(platform::ForegroundColorAttributeName, i)
            .value<QColor>();
    };
    EXPECT_EQ(colorAt(0), QColor(Qt::green));
    EXPECT_EQ(colorAt(5), QColor(Qt::green));
    EXPECT_EQ(undoName(), undoStrings("Set Text Color"));
    undo()->undo();
    EXPECT_EQ(colorAt(0), QColor(Qt::red));
    EXPECT_EQ(colorAt(5), QColor(Qt::blue));
    undo()->redo();
    EXPECT_EQ(colorAt(5), QColor(Qt::green));
}

// The expected completion is the first list entry that starts with the three lowercase letters,
// which need not be the second family itself. Typing them without Return fills the edit with that
// full name, selects the untyped rest, and sets the family index. Return then applies it.
TEST_F(TextPaneTest, FamilyBoxCompletesAndMovesWithTheArrowKeys)
{
    auto a = box(runs({{QStringLiteral("Hello"), fontOf(firstFamily(), 12)}}));
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    const QStringList families = pane->fontFamilyArray();
    // The first family in the list that starts with the typed text in any case.
    const QString prefix = secondFamily().left(3).toLower();
    const auto expected = std::find_if(families.begin(), families.end(), [&](const QString& f) {
        return f.startsWith(prefix, Qt::CaseInsensitive);
    });
    ASSERT_NE(expected, families.end());
    typeInto(pane->_textFontBox, prefix, false);
    EXPECT_EQ(pane->_textFontBox->lineEdit()->text(), *expected);
    EXPECT_EQ(pane->_textFontBox->lineEdit()->selectedText(), expected->mid(prefix.size()));
    EXPECT_EQ(pane->_selectedFontFamilyIndex, families.indexOf(*expected));
    QTest::keyClick(pane->_textFontBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(familyOfFont(fontAt(*a, 0)), *expected);

    // Text that matches nothing stays as typed and applies nothing.
    palette->updateSelectedTools();
    // Closing the step before and after lets the undo count show that Return on "zzqx" added no
    // step. The edit keeps the typed text, the index is -1, and the font is unchanged.
    closeStep();
    const int steps = undo()->undoCount();
    typeInto(pane->_textFontBox, QStringLiteral("zzqx"));
    EXPECT_EQ(pane->_textFontBox->lineEdit()->text(), "zzqx");
    EXPECT_EQ(pane->_selectedFontFamilyIndex, -1);
    closeStep();
    EXPECT_EQ(undo()->undoCount(), steps);
    EXPECT_EQ(familyOfFont(fontAt(*a, 0)), *expected);

    // Up on the first entry moves nothing and is still handled; Down moves one on.
    EXPECT_TRUE(pane->moveSelectionInBox(pane->_textFontBox, -1));
    // moveSelectionInBox returns true for Up both before and after the index is forced to 0. At 0
    // the index stays 0 rather than going below the first entry.
    palette->updateSelectedTools();
    pane->_selectedFontFamilyIndex = 0;
    EXPECT_TRUE(pane->moveSelectionInBox(pane->_textFontBox, -1));
    EXPECT_EQ(pane->_selectedFontFamilyIndex, 0);
    QTest::keyClick(pane->_textFontBox->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(pane->_selectedFontFamilyIndex, 1);
    EXPECT_EQ(pane->_textFontBox->currentText(), families.at(1));

    // Down in the face box with no face chosen lands on the first face.
    pane->_selectedFontFaceIndex = -1;
    ASSERT_GT(pane->numberOfItemsInComboBox(pane->_textFaceBox), 0);
    // With the face index cleared to -1, Down lands on index 0, the first entry of fontFaceArray.
    QTest::keyClick(pane->_textFaceBox->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(pane->_selectedFontFaceIndex, 0);
    EXPECT_EQ(pane->_textFaceBox->currentText(), pane->fontFaceArray().first().faceName);
}

TEST_F(TextPaneTest, AlignmentButtonsShowTheCommonAlignment)
{
    using Style = platform::ParagraphStyle;
    // Builds the four-character "text" with one paragraph style. Natural alignment with
    // right-to-left direction highlights the Right button, not Left.
    const auto styled = [](Style::Alignment alignment, Style::WritingDirection direction) {
        Style style;
        style.alignment = alignment;
        style.baseWritingDirection = direction;
        return AttributedString(QStringLiteral("text"), {{platform::ParagraphStyleAttributeName,
                                                          QVariant::fromValue(style)}});
    };
    auto rtl = box(styled(Style::Alignment::Natural, Style::WritingDirection::RightToLeft));
    auto* pane = show<HUDFontTools>({rtl}, HUDWindowController::FontTools);
    EXPECT_EQ(
        imageString(pane->_textRightAlignmentButton),
        "HUDDividerLeft1|HUDMiddle1|HUDDividerRight1|HUDDividerLeftH|HUDMiddleH|HUDDividerRightH");
    EXPECT_EQ(imageString(pane->_textLeftAlignmentButton),
              "HUDCapLeft0|HUDMiddle0|HUDDividerRight0|HUDCapLeftH|HUDMiddleH|HUDDividerRightH");

    // Mixed: nothing highlighted; a button aligns both, undoably.
    auto left = box(styled(Style::Alignment::Left, Style::WritingDirection::Natural),
                    QRectF(100, 300, 200, 60));
    // rtl and left differ, so all four buttons show unhighlighted parts. Clicking Full justifies
    // both texts over Range(0, 4) and highlights Full. After closeStep, one undo returns left to
    // Left.
    pane = show<HUDFontTools>({rtl, left}, HUDWindowController::FontTools);
    for (auto* button : {pane->_textLeftAlignmentButton, pane->_textCenterAlignmentButton,
                         pane->_textRightAlignmentButton, pane->_textFullAlignmentButton})
        EXPECT_TRUE(imageString(button).contains(QStringLiteral("Middle0")))
            << imageString(button).toStdString();
    QTest::mouseClick(pane->_textFullAlignmentButton, Qt::LeftButton);
    for (const auto& graphic : {rtl, left})
        EXPECT_EQ(
            HUDTextTools::alignmentForText(graphic->contents()->attributedString(), Range(0, 4)),
            HUDTextTools::Justified);
    EXPECT_EQ(imageString(pane->_textFullAlignmentButton),
              "HUDDividerLeft1|HUDMiddle1|HUDCapRight1|HUDDividerLeftH|HUDMiddleH|HUDCapRightH");
    closeStep();
    undo()->undo();
    EXPECT_EQ(HUDTextTools::alignmentForText(left->contents()->attributedString(), Range(0, 4)),
              HUDTextTools::Left);
}

// The alert preference is removed so the alert shows. RecordedAlerts answers with the second
// button and the suppression box ticked. The box is not converted (indexOfGraphic(a, 1) stays 0),
// yet the preference is now set. The second click asks nothing and replaces the box at index 0
// with an LBBezierPath filled with the text's red. Removing the preference at the end lets later
// tests see the alert.
TEST_F(TextPaneTest, ConvertingAsksFirstAndCancelWithTheBoxTickedOnlySuppresses)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(QStringLiteral("DisableConvertTextToOutlinesAlert"));
    auto a = box(runs({{QStringLiteral("Hello"), fontOf(firstFamily(), 24), Qt::red}}));
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    EXPECT_TRUE(pane->_convertTextToOutlinesButton->isHidden());
    RecordedAlerts messages(platform::Alert::Response{platform::Alert::SecondButtonReturn, true});
    pane->_convertTextToOutlinesButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().messageText,
              "Are you sure you want to convert the selected text to outlines? ");
    EXPECT_TRUE(messages.first().showsSuppressionButton);
    EXPECT_EQ(document->indexOfGraphic(a, 1), 0);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("DisableConvertTextToOutlinesAlert")));

    // Suppressed: the next one converts without asking.
    pane->_convertTextToOutlinesButton->click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(document->indexOfGraphic(a, 1), -1);
    auto outline = std::dynamic_pointer_cast<LBBezierPath>(document->pageGraphics().at(1).at(0));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->fillType(), 1);
    EXPECT_EQ(outline->fillColor(), QColor(Qt::red));
    defaults.removeObjectForKey(QStringLiteral("DisableConvertTextToOutlinesAlert"));
}

// The preference is set to skip the alert. With undo registration off, the box is moved between
// back and front (index 1) and given group flags, group bounds, a 30 degree rotation and alpha
// 0.5, so the setup leaves no undo step. The outline must take the box's index and each of these
// values and replace it in the selection. One undo puts the box back at index 1 with three
// graphics on that layer.
TEST_F(TextPaneTest, AConvertedGroupedBoxKeepsItsPlaceAndGroup)
{
    platform::UserDefaults::standardUserDefaults().setBool(
        true, QStringLiteral("DisableConvertTextToOutlinesAlert"));
    auto back = add(QStringLiteral("back"), QRectF(10, 10, 20, 20));
    auto front = add(QStringLiteral("front"), QRectF(40, 10, 20, 20));
    auto a = box(runs({{QStringLiteral("Hi"), fontOf(firstFamily(), 30)}}));
    undo()->disableUndoRegistration();
    document->moveGraphic(a, 2, 1); // between the two
    a->setIsGrouped(true);
    a->setGroupedChildrenCount(2);
    a->setGroupBounds(QRectF(5, 5, 300, 200));
    a->setRotation(30);
    a->setGraphicAlpha(0.5);
    undo()->enableUndoRegistration();
    const qint64 index = document->indexOfGraphic(a, 1);
    ASSERT_EQ(index, 1);
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    pane->convertTextToOutlinesAction();
    auto outline =
        std::dynamic_pointer_cast<LBBezierPath>(document->pageGraphics().at(1).at(index));
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->isGrouped());
    EXPECT_EQ(outline->groupedChildrenCount(), 2);
    EXPECT_EQ(outline->groupBounds(), QRectF(5, 5, 300, 200));
    EXPECT_EQ(outline->rotation(), 30);
    EXPECT_EQ(outline->bounds(), a->bounds());
    EXPECT_EQ(outline->graphicAlpha(), 0.5);
    ASSERT_TRUE(outline->path());
    EXPECT_TRUE(canvas->selectedGraphics(true).contains(outline));
    EXPECT_FALSE(canvas->selectedGraphics(true).contains(a));
    EXPECT_EQ(undoName(), undoStrings("Convert Text to Outlines"));
    undo()->undo();
    EXPECT_EQ(document->indexOfGraphic(a, 1), index);
    EXPECT_EQ(document->numGraphicsOnLayer(1), 3);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(
        QStringLiteral("DisableConvertTextToOutlinesAlert"));
}

TEST_F(TextPaneTest, AStepMadeInAStandalonePaletteUndoesAfterItClosed)
{
    const QFont font = fontOf(firstFamily(), 12);
    auto a = box(runs({{QStringLiteral("red"), font, Qt::red}}));
    {
        // The standalone palette lives only inside these braces. After it is destroyed, the first
        // undo reverts the later size change back to 12, and the second reverts the colour back to
        // red.
        HUDWindowController standalone(HUDWindowController::Standalone);
        standalone.setStandaloneToolTag(HUDWindowController::FontTools, QPointF(0, 0));
        canvas->selectGraphic(a);
        standalone.updateFromGraphicView(canvas);
        auto* pane = standalone.window()->findChild<HUDFontTools*>();
        ASSERT_TRUE(pane);
        Q_EMIT pane->_textColorButton->colorChanged(Qt::blue);
        typeInto(pane->_textSizeBox, QStringLiteral("18"));
        closeStep();
    }
    undo()->undo();
    EXPECT_EQ(fontAt(*a, 0).pointSizeF(), 12);
    undo()->undo();
    EXPECT_EQ(a->contents()
                  ->attributedString()
                  .attribute(platform::ForegroundColorAttributeName, 0)
                  .value<QColor>(),
              QColor(Qt::red));
}

TEST_F(TextPaneTest, FontPreviewTakesTheTextAndAppliesTheChosenFont)
{
    auto a = box(runs({{QStringLiteral("Sample words"), fontOf(firstFamily(), 12)}}));
    // The preview takes the box's text and font when shown, without changing the box. Picking the
    // second family's row applies it as "Set Font", and the size slider then sets 30 pt.
    auto* pane = show<HUDFontPreviewTools>({a}, HUDWindowController::FontPreviewTools);
    ASSERT_TRUE(pane);
    KXFontPreviewViewController* preview = pane->fontPreviewController();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->previewString(), "Sample words");
    ASSERT_TRUE(preview->selectedFont());
    EXPECT_EQ(familyOfFont(*preview->selectedFont()), firstFamily());
    EXPECT_EQ(fontAt(*a, 0), fontOf(firstFamily(), 12)); // the palette's own push changed nothing

    const int row = int(preview->families().indexOf(secondFamily()));
    preview->selectFamilyAtRow(row);
    EXPECT_EQ(familyOfFont(fontAt(*a, 0)), secondFamily());
    EXPECT_EQ(undoName(), undoStrings("Set Font"));
    preview->sizeSlider()->setValue(30);
    EXPECT_EQ(fontAt(*a, 0).pointSizeF(), 30);

    // The grip resizes the window; the pane and the preview follow.
    palette->window()->show();
    // Resizing the window to 600 by 400 leaves the pane 600 by 380. The preview view sits at 12,11
    // and measures 578 by 369.
    palette->window()->resize(600, 400);
    EXPECT_EQ(pane->size(), QSize(600, 380));
    EXPECT_EQ(preview->view()->geometry(), QRect(12, 11, 600 - 22, 380 - 11));

    // The Font pane's button switches to this pane.
    auto* font = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    // A click on the font pane's preview button switches the palette's tool tag to the preview
    // pane.
    QTest::mouseClick(font->_fontPreviewButton, Qt::LeftButton);
    EXPECT_EQ(palette->toolTag(), HUDWindowController::FontPreviewTools);
}

// Choosing a family whose faces include narrower ones of the same weight (DejaVu Sans has
// "Condensed" beside "Book"): a regular text takes the family's regular face, the one the
// face box then shows.
TEST_F(TextPaneTest, ChoosingAFamilyTakesItsRegularFace)
{
    // Collects the family's regular-weight, non-italic face names. The test is skipped unless one
    // of them is "Condensed". Starting from the second family, choosing this one must give the
    // text the "Book" face and show it in the face box.
    const QString family = firstFamily();
    QStringList faces;
    for (const auto& member :
         platform::FontManager::sharedFontManager().availableMembersOfFontFamily(family))
        if (member.weight == QFont::Normal && !member.italic)
            faces << member.faceName;
    if (!faces.contains(QStringLiteral("Condensed")))
        GTEST_SKIP() << "the family has no condensed face of regular weight";

    auto a = box(runs({{QStringLiteral("Regular"), fontOf(secondFamily(), 12)}}));
    auto* pane = show<HUDFontTools>({a}, HUDWindowController::FontTools);
    ASSERT_TRUE(pane);
    const int index = int(pane->fontFamilyArray().indexOf(family));
    ASSERT_GE(index, 0);
    pane->_textFontBox->setCurrentIndex(index);
    Q_EMIT pane->_textFontBox->activated(index);

    const QFont moved = fontAt(*a, 0);
    EXPECT_EQ(familyOfFont(moved), family);
    EXPECT_EQ(moved.styleName(), QStringLiteral("Book"));
    EXPECT_EQ(pane->_textFaceBox->currentText(), QStringLiteral("Book"));
}
