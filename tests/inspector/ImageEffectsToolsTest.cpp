/*
 * Exercises the Image Effects pane: choosing, keeping, editing and removing effects on selected
 * pictures, the mask shape pop-up fed from a masks library on disk, and the pane's layout for each
 * kind. The fixture writes a library of numbered masks into a temporary folder and points the
 * library at it. It also places and selects pictures, opens the effects pane and clears the undo
 * stack. Helpers trigger pop-up items and buttons and close the undo step after each one, so every
 * choice becomes its own undoable step. Results are read from the pictures' effect entries, the
 * pane's widgets, the palette window's height and the recorded alerts.
 */
#include "InspectorTestSupport.h"
#include "MaskFixtures.h"
#include "RecordedAlerts.h"

#include "graphics/EffectEntry.h"
#include "inspector/HUDMasksLibrary.h"
#include "inspector/HUDPaneControls.h"
#include "inspector/HUDPaneViews.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ColorWell.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace {

using EffectsTools = HUDImageEffectsTools;

// Lists the kind of each of the graphic's effect entries in stored order, the form in which tests
// compare effect lists.
QList<qint64> kindsOf(const LBGraphic& graphic)
{
    QList<qint64> kinds;
    for (qint64 i = 0; i < graphic.numEffects(); ++i)
        kinds.append(effectentry::kind(graphic.effectDictionaryAtIndex(i)));
    return kinds;
}

// Reads the modifier at index from the entry that indexOfEffect returns for kind.
qint64 modifier(const LBGraphic& graphic, int kind, int index)
{
    return effectentry::modifier(graphic.effectDictionaryAtIndex(graphic.indexOfEffect(kind)),
                                 index);
}

// The mask pop-up's items: tags, "-" for separators.
QStringList maskItems(const HUDPopUpButton* popup)
{
    // Each item's data holds its tag.
    QStringList items;
    for (QAction* item : hudpopup::items(popup))
        items.append(item->isSeparator() ? QStringLiteral("-")
                                         : QString::number(item->data().toInt()));
    return items;
}

class ImageEffectsToolsTest : public InspectorTest
{
protected:
    // This runs in the constructor body, after the members are built, so the temporary folder
    // already exists when the fixture is written.
    ImageEffectsToolsTest() { useMasks(3); }
    // Clears the library path before the folder member is destroyed.
    ~ImageEffectsToolsTest() override { HUDMasksLibrary::setPath(QString()); }

    void useMasks(int count)
    {
        // Each count writes its own file, named after the count.
        HUDMasksLibrary::setPath(
            writeMasksFixture(folder, numberedMasks(count), QStringLiteral("masks%1").arg(count)));
    }

    // Pictures on the page, selected, with the Effects pane shown.
    QList<std::shared_ptr<LBImage>> showImages(int count,
                                               const std::function<void(LBImage&)>& setUp = {})
    {
        QList<std::shared_ptr<LBImage>> images;
        QList<LBGraphicPtr> graphics;
        for (int i = 0; i < count; ++i) {
            auto image = std::make_shared<LBImage>();
            image->setImage(platform::Image::withSize(QSizeF(40, 30)), LBGraphic::FillImageType);
            if (setUp)
                setUp(*image);
            images.append(place(image, QRectF(20 + 60 * i, 20, 40, 30)));
            graphics.append(image);
        }
        selectOnly(graphics);
        palette->toolsPopupAction(HUDWindowController::ImageEffectsTools);
        // Undo is cleared after setUp and selection, so the history holds only the test's own
        // choices.
        undo()->removeAllActions();
        tools = dynamic_cast<EffectsTools*>(palette->currentTools());
        return images;
    }
    void chooseEffect(int kind)
    {
        // A fatal assertion here ends only this helper, not the calling test.
        QAction* item = hudpopup::itemWithTag(tools->_imageEffectPopup, kind);
        ASSERT_NE(item, nullptr) << kind;
        item->trigger();
        // Closing the step after each trigger keeps consecutive choices from merging into one undo
        // action.
        closeStep();
    }
    void chooseMask(int tag)
    {
        QAction* item = hudpopup::itemWithTag(tools->_imageEffectPopup0, tag);
        ASSERT_NE(item, nullptr) << tag;
        item->trigger();
        closeStep();
    }
    void click(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        closeStep();
    }
    // The palette window's height changes with the shown effect kind, which several tests check.
    int windowHeight() const { return palette->window()->height(); }

    QTemporaryDir folder;
    EffectsTools* tools = nullptr;
    RecordedAlerts alerts;
};

} // namespace

TEST_F(ImageEffectsToolsTest, AnotherKindReplacesATriedEffectAndAddKeepsIt)
{
    auto images = showImages(2);
    ASSERT_NE(tools, nullptr);
    // A chosen kind is only tried at first. It is applied with its default modifiers (20 for kind
    // 4) and listed without the bullet.
    chooseEffect(4);
    EXPECT_EQ(undoName(), undoStrings("Image Effect"));
    EXPECT_EQ(kindsOf(*images[0]), QList<qint64>({4}));
    EXPECT_EQ(modifier(*images[0], 4, 0), 20); // the kind's default
    EXPECT_FALSE(tools->_imageEffectPopup->selectedItem()->text().startsWith(QChar(0x2022)));
    // Choosing kind 6 replaces the tried 4 on both pictures instead of adding to it.
    chooseEffect(6);
    for (const auto& image : images)
        EXPECT_EQ(kindsOf(*image), QList<qint64>({6}));

    // Add keeps the tried effect; after a reload, its item shows the bullet-and-space prefix.
    click(tools->_addEffectButton);
    EXPECT_TRUE(tools->effectWasAdded());
    palette->updateSelectedTools();
    EXPECT_TRUE(
        tools->_imageEffectPopup->selectedItem()->text().startsWith(QStringLiteral("\u2022 ")));
    // With 6 kept, choosing 4 is tried after it, giving 6 then 4.
    chooseEffect(4);
    for (const auto& image : images)
        EXPECT_EQ(kindsOf(*image), QList<qint64>({6, 4}));
    // Both kept kinds carry the bullet; the tried one not.
    EXPECT_TRUE(
        hudpopup::itemWithTag(tools->_imageEffectPopup, 6)->text().startsWith(QChar(0x2022)));
    EXPECT_FALSE(
        hudpopup::itemWithTag(tools->_imageEffectPopup, 4)->text().startsWith(QChar(0x2022)));

    // Undo takes the steps back, one by one.
    undo()->undo();
    EXPECT_EQ(kindsOf(*images[1]), QList<qint64>({6}));
    // Two more undos take the history back to a picture with no effects.
    undo()->undo();
    undo()->undo();
    EXPECT_EQ(kindsOf(*images[1]), QList<qint64>());
}

TEST_F(ImageEffectsToolsTest, NoneRemovesEverythingButThePerspective)
{
    // The picture starts with kinds 2, 32 and 9 at their default modifiers.
    auto images = showImages(1, [](LBImage& image) {
        const qint64 m = LBGraphic::DefaultEffectModifier;
        const QPointF d(LBGraphic::DefaultEffectLocationX, 0);
        for (int kind : {2, 32, 9})
            image.addEffect(kind, m, m, m, m, m, m, d, d, d, d, QColor(), false);
    });
    // The pane shows the last effect before the perspective's.
    EXPECT_EQ(tools->selectedEffectKind(), 9);
    EXPECT_EQ(windowHeight(), 137);
    // Kind 0 strips every effect except 32, shrinks the window from 137 to 60 and hides Add; one
    // undo restores all three effects.
    chooseEffect(0);
    EXPECT_EQ(kindsOf(*images[0]), QList<qint64>({32}));
    EXPECT_EQ(windowHeight(), 60);
    EXPECT_TRUE(tools->_addEffectButton->isHidden());
    undo()->undo();
    EXPECT_EQ(kindsOf(*images[0]).size(), 3);
}

TEST_F(ImageEffectsToolsTest, SlidersColourAndRemoveEditTheShownEffect)
{
    auto images = showImages(2);
    chooseEffect(3);
    EXPECT_FALSE(tools->_imageEffectColorView->isHidden());
    // Slider 0 writes modifier 0 of the shown effect on every selected picture.
    tools->_imageEffectSliders[0]->setValue(70);
    EXPECT_EQ(undoName(), undoStrings("Image Effect"));
    for (const auto& image : images)
        EXPECT_EQ(modifier(*image, 3, 0), 70);
    EXPECT_EQ(tools->_imageEffectFields[0]->text(), QStringLiteral("70"));
    tools->_imageEffectColor->setColor(Qt::green);
    // The test emits the signal itself after setColor, which runs the pane's colour handler.
    Q_EMIT tools->_imageEffectColor->colorChanged(Qt::green);
    EXPECT_EQ(effectentry::color(images[1]->effectDictionaryAtIndex(0)), QColor(Qt::green));
    click(tools->_addEffectButton); // kept

    chooseEffect(16); // field 1 shows modifier 1 − 50
    // 63 is the expected raw value of modifier 1, shown as 63 − 50 = 13.
    EXPECT_EQ(tools->_imageEffectFields[1]->text(), QString::number(63 - 50));
    chooseEffect(26); // in degrees
    EXPECT_EQ(tools->_imageEffectFields[1]->text(), QStringLiteral("0"));
    tools->_imageEffectSliders[1]->setValue(60);
    // The degree field maps slider 0–100 onto −180–180 as value × 3.6 − 180. Slider 60 shows 36,
    // and a shown 0 corresponds to 50.
    EXPECT_EQ(tools->_imageEffectFields[1]->text(), QString::number(qint64(60 * 3.6 - 180)));
    // Remove drops the shown effect 26 and leaves the kept 3; one undo puts 26 back after it.
    click(tools->_removeEffectButton);
    EXPECT_EQ(kindsOf(*images[0]), QList<qint64>({3}));
    EXPECT_FALSE(tools->effectWasAdded());
    undo()->undo();
    EXPECT_EQ(kindsOf(*images[0]), QList<qint64>({3, 26}));
}

TEST_F(ImageEffectsToolsTest, TheMaskPopUpOffersFourShapesOrAllShapesAndTheLibrary)
{
    // Runs with a three-mask library and with an empty one. The palette is rebuilt at the end of
    // each pass so the next pass starts from a fresh pane.
    for (int records : {3, 0}) {
        useMasks(records);
        auto images = showImages(1);
        chooseEffect(35);
        // Kind 35 offers only the four shapes tagged 0 to 3.
        EXPECT_EQ(maskItems(tools->_imageEffectPopup0), QStringList({"0", "1", "2", "3"}));
        chooseEffect(33);
        QStringList expected = {"0", "1", "2", "3", "4", "5", "6", "7"};
        // Library masks follow a separator and take tags from 8 on; an empty library adds neither.
        if (records > 0)
            expected << "-"
                     << "8"
                     << "9"
                     << "10";
        EXPECT_EQ(maskItems(tools->_imageEffectPopup0), expected) << records;
        // Going through 35 first checks that the list for 34 is rebuilt in full after a kind with
        // the short list.
        chooseEffect(35);
        chooseEffect(34);
        EXPECT_EQ(maskItems(tools->_imageEffectPopup0), expected) << records;
        EXPECT_FALSE(tools->_imageEffectPopup0View->isHidden());
        EXPECT_EQ(windowHeight(), 172);
        palette.reset();
        palette = std::make_unique<HUDWindowController>(HUDWindowController::SmartShown);
    }
    // An empty library raises no alert.
    EXPECT_EQ(alerts.size(), 0);
}

TEST_F(ImageEffectsToolsTest, FiftyMasksAreSeparatedBeforeTheFirstFifthAndFortyFifth)
{
    useMasks(50);
    showImages(1);
    chooseEffect(34);
    const QStringList items = maskItems(tools->_imageEffectPopup0);
    // 8 built-in shapes, 50 masks and 3 separators make 61 items.
    ASSERT_EQ(items.size(), 8 + 3 + 50);
    // Separators sit before the first library mask (tag 8), the fifth (8 + 4 = 12) and the
    // forty-fifth (8 + 44 = 52); the fiftieth mask is tag 57.
    EXPECT_EQ(items.at(8), QStringLiteral("-"));
    EXPECT_EQ(items.at(9), QStringLiteral("8"));
    EXPECT_EQ(items.at(13), QStringLiteral("-"));
    EXPECT_EQ(items.at(14), QStringLiteral("12"));
    EXPECT_EQ(items.at(54), QStringLiteral("-"));
    EXPECT_EQ(items.at(55), QStringLiteral("52"));
    EXPECT_EQ(items.last(), QStringLiteral("57"));
    // Tag 12, the fifth mask, keeps its name from the fixture.
    EXPECT_EQ(hudpopup::itemWithTag(tools->_imageEffectPopup0, 12)->text(),
              QStringLiteral("Mask 5"));
}

TEST_F(ImageEffectsToolsTest, AnUnreadableLibraryIsReportedOnceAndTheBuiltInShapesStay)
{
    // The path names a file that does not exist in the temporary folder.
    HUDMasksLibrary::setPath(folder.filePath(QStringLiteral("no such library")));
    showImages(1);
    chooseEffect(33);
    chooseEffect(35);
    chooseEffect(34);
    EXPECT_EQ(maskItems(tools->_imageEffectPopup0),
              QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
    // Three choices that each read the library give only one alert.
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(ImageEffectsToolsTest, ChoosingAShapeSetsItsSizeSoftnessAndPicture)
{
    struct Case
    {
        int kind;
        int shape;
        qint64 size;
        qint64 softness;
    };
    // Each row gives the size and softness a shape sets; shapes 9 and 10 are library masks and set
    // size 100.
    const QList<Case> cases = {
        {33, 0, 65, 50}, {33, 2, 65, 50}, {33, 1, 90, 20},  {33, 3, 90, 20}, {33, 6, 90, 20},
        {34, 0, 60, 20}, {34, 2, 60, 20}, {34, 5, 85, 15},  {34, 7, 85, 15}, {35, 0, 35, 30},
        {35, 3, 35, 30}, {33, 9, 100, 2}, {34, 10, 100, 3}, // library masks: their default softness
    };
    auto images = showImages(1);
    qint64 shapeBefore = -1;
    QImage pictureBefore;
    for (const Case& c : cases) {
        chooseEffect(c.kind);
        // The shape and picture from before each choice are kept so that the undo of the last case
        // can be checked.
        shapeBefore = modifier(*images[0], c.kind, 5);
        pictureBefore = images[0]->maskImage();
        chooseMask(c.shape);
        EXPECT_EQ(modifier(*images[0], c.kind, 0), c.size) << c.kind << "/" << c.shape;
        EXPECT_EQ(modifier(*images[0], c.kind, 1), c.softness) << c.kind << "/" << c.shape;
        EXPECT_EQ(modifier(*images[0], c.kind, 5), c.shape);
        // Only library masks, tags 8 and up, set a mask picture; built-in shapes leave it null.
        EXPECT_EQ(images[0]->maskImage().isNull(), c.shape < 8) << c.kind << "/" << c.shape;
        EXPECT_EQ(undoName(), undoStrings("Image Effect"));
    }
    // The last case chose tag 10, the library's third mask, at index 2.
    EXPECT_EQ(images[0]->maskImage(), HUDMasksLibrary::masks().at(2).picture);
    undo()->undo();
    EXPECT_EQ(modifier(*images[0], 34, 5), shapeBefore);
    EXPECT_EQ(images[0]->maskImage(), pictureBefore);
}

TEST_F(ImageEffectsToolsTest, ArrowsWalkTheShapesSkippingSeparatorsAndWrapping)
{
    auto images = showImages(1);
    chooseEffect(33);
    const auto shape = [&] { return modifier(*images[0], 33, 5); };
    // Left from shape 0 wraps to the last item, which is tag 10 with the three-mask library.
    click(tools->_maskEffectLeftButton); // from the first to the last
    EXPECT_EQ(shape(), 10);
    click(tools->_maskEffectRightButton); // back round to the first
    EXPECT_EQ(shape(), 0);
    chooseMask(7);
    // Right from 7 skips the separator and lands on 8, and the pop-up's selection follows.
    click(tools->_maskEffectRightButton); // over the separator
    EXPECT_EQ(shape(), 8);
    EXPECT_EQ(hudpopup::selectedTag(tools->_imageEffectPopup0), 8);
    click(tools->_maskEffectLeftButton);
    EXPECT_EQ(shape(), 7);
    // The arrow step back to 7 also sets that shape's size, 90.
    EXPECT_EQ(modifier(*images[0], 33, 0), 90);
}

TEST_F(ImageEffectsToolsTest, ReverseTogglesAndRotateTurnsFourTimesBackToZero)
{
    auto images = showImages(2);
    chooseEffect(33); // stores no "modifier2" nor "modifier3"
    // Reverse flips modifier 2 between 1 and 0 even though the new entry lacks it, and it changes
    // the second picture as well.
    click(tools->_maskEffectReverseButton);
    EXPECT_EQ(modifier(*images[1], 33, 2), 1);
    click(tools->_maskEffectReverseButton);
    EXPECT_EQ(modifier(*images[1], 33, 2), 0);
    QList<qint64> turns;
    // Rotate adds one to modifier 3, modulo 4: 1, 2, 3, then back to 0.
    for (int i = 0; i < 4; ++i) {
        click(tools->_maskEffectRotateButton);
        turns.append(modifier(*images[0], 33, 3));
    }
    EXPECT_EQ(turns, QList<qint64>({1, 2, 3, 0}));
    // Each rotate is its own step, so one undo brings back 3.
    undo()->undo();
    EXPECT_EQ(modifier(*images[0], 33, 3), 3);
}

TEST_F(ImageEffectsToolsTest, StarShineAddsAnotherOfItsKindOnceKept)
{
    auto images = showImages(1);
    // For kind 29, a second Add after the tried one is kept appends another entry built from the
    // slider values.
    chooseEffect(29);
    click(tools->_addEffectButton); // keeps the tried one
    EXPECT_EQ(kindsOf(*images[0]), QList<qint64>({29}));
    palette->updateSelectedTools();
    tools->_imageEffectSliders[0]->setValue(40);
    click(tools->_addEffectButton); // a further star from the sliders
    EXPECT_EQ(kindsOf(*images[0]), QList<qint64>({29, 29}));
    EXPECT_EQ(modifier(*images[0], 29, 0), 40);
    // Removing one of the two leaves the other kept, so effectWasAdded is still true.
    click(tools->_removeEffectButton);
    EXPECT_TRUE(tools->effectWasAdded()); // one is left
    click(tools->_removeEffectButton);
    EXPECT_FALSE(tools->effectWasAdded());
    EXPECT_TRUE(kindsOf(*images[0]).isEmpty());
}

TEST_F(ImageEffectsToolsTest, LocationKnobsShowWhileThePaneShowsAKindWithALocation)
{
    auto images = showImages(1);
    // Kind 12 shows a location knob of type 1 for entry 0, while kind 2 and leaving the pane both
    // set the type to 0.
    chooseEffect(12);
    EXPECT_EQ(images[0]->effectLocationKnobType(), 1);
    EXPECT_EQ(images[0]->effectIndexForEffectKnob(), 0);
    chooseEffect(2);
    EXPECT_EQ(images[0]->effectLocationKnobType(), 0);
    chooseEffect(12);
    palette->toolsPopupAction(HUDWindowController::SizeTools);
    EXPECT_EQ(images[0]->effectLocationKnobType(), 0);
    // Showing knobs is no step of its own: undo takes back the last choice.
    closeStep();
    undo()->undo();
    // The last choice, 12, replaced the tried 2, so undoing it brings 2 back.
    EXPECT_EQ(kindsOf(*images[0]), QList<qint64>({2}));
}

TEST_F(ImageEffectsToolsTest, TheMaskForceFlagShowsThePaneOnTheMaskEffect)
{
    auto image = std::make_shared<LBImage>();
    image->setImage(platform::Image::withSize(QSizeF(40, 30)), LBGraphic::FillImageType);
    place(image);
    palette->toolsPopupAction(HUDWindowController::SizeTools);
    // The flag is set before the selection, while another pane is shown. Selecting the picture
    // then opens the effects pane with kind 34 added.
    palette->forceSelectMaskTools(true);
    selectOnly({image});
    tools = dynamic_cast<EffectsTools*>(palette->currentTools());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(kindsOf(*image), QList<qint64>({34}));
    EXPECT_EQ(tools->selectedEffectKind(), 34);
}

// Heights, labels and rows for every kind of the pop-up.
TEST_F(ImageEffectsToolsTest, EveryKindHasItsHeightLabelsAndRows)
{
    showImages(1);
    const QList<int> kinds = EffectsTools::effectKinds();
    // 34 kinds are offered, and neither 23 nor 32 is among them.
    EXPECT_EQ(kinds.size(), 34);
    EXPECT_FALSE(kinds.contains(23));
    EXPECT_FALSE(kinds.contains(32));
    for (int kind : kinds) {
        const int height = EffectsTools::windowHeightForEffect(kind);
        ASSERT_GT(height, 0) << kind;
        chooseEffect(kind);
        EXPECT_EQ(windowHeight(), height) << kind;
        const std::array<bool, 6> rows = EffectsTools::slidersShownForEffect(kind);
        const std::array<QString, 5> labels = EffectsTools::labelKeysForEffect(kind);
        int lowest = 0;
        // There are six slider rows but only five labels, so row 5 has no label key to check.
        for (std::size_t k = 0; k < 6; ++k) {
            QWidget* row = tools->_imageEffectSliderViews[k];
            EXPECT_EQ(!row->isHidden(), rows[k]) << kind << " row " << k;
            if (k < 5 && rows[k]) {
                EXPECT_FALSE(labels[k].isEmpty()) << kind << " row " << k;
            }
            if (rows[k]) {
                // Rows stack 23 pixels apart from y 44, and 32 lower for mask kinds: row 2 of a
                // mask kind sits at 44 + 32 + 46 = 122.
                EXPECT_EQ(row->y(), 44 + (EffectsTools::isMaskEffect(kind) ? 32 : 0) + 23 * int(k));
                lowest = std::max(lowest, row->geometry().bottom());
            }
        }
        // Everything shown lies inside the pane.
        EXPECT_LE(lowest, palette->currentTools()->height()) << kind;
        if (EffectsTools::colorShownForEffect(kind)) {
            EXPECT_LE(tools->_imageEffectColorView->geometry().bottom(),
                      palette->currentTools()->height())
                << kind;
        }
        EXPECT_EQ(tools->_imageEffectPopup0View->isHidden(), !EffectsTools::isMaskEffect(kind));
        for (QWidget* button : {tools->_maskEffectReverseButton, tools->_maskEffectRotateButton}) {
            EXPECT_EQ(button->isHidden(), !EffectsTools::isMaskEffect(kind)) << kind;
            if (!button->isHidden()) {
                EXPECT_LE(button->geometry().bottom(), palette->currentTools()->height());
            }
        }
        // The divider is hidden only for kinds 0, 1 and 10.
        EXPECT_EQ(tools->_dividerLine->isHidden(), kind == 0 || kind == 1 || kind == 10);
        for (std::size_t k = 0; k < 5; ++k) {
            if (!labels[k].isEmpty()) {
                // Label keys are looked up in the HUD Image Effect Labels table.
                EXPECT_EQ(tools->_imageEffectLabels[k]->text(),
                          platform::LocalizedString(labels[k],
                                                    QStringLiteral("HUD Image Effect Labels")));
            }
        }
    }
    // A kind that is not offered has height 0.
    EXPECT_EQ(EffectsTools::windowHeightForEffect(23), 0);
}
