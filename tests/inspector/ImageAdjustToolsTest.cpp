/*
 * Checks the Image pane's six adjustments against the selected pictures' values and the undo
 * history. The fixture places pictures, selects them, opens the adjust pane and clears the undo
 * stack, so each test's history begins with its own actions. Tests reach the pane's sliders,
 * fields and buttons through its member arrays, indexed by the pane's adjustment constants. They
 * then read the result back from the pictures, from the other controls and from the undo action's
 * name.
 */
#include "InspectorTestSupport.h"

#include "canvas/LBPlaceholderSettings.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDPaneViews.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Beep.h"

#include <QPushButton>
#include <QTest>

namespace {

using AdjustTools = HUDImageAdjustTools;

class ImageAdjustToolsTest : public InspectorTest
{
protected:
    // Pictures on the page, selected, with the Image pane shown.
    QList<std::shared_ptr<LBImage>> showImages(int count)
    {
        // Each picture gets a 40×30 image and is placed 60 units right of the one before, so none
        // overlap: the second lands at x 80.
        QList<std::shared_ptr<LBImage>> images;
        QList<LBGraphicPtr> graphics;
        for (int i = 0; i < count; ++i) {
            auto image = std::make_shared<LBImage>();
            image->setImage(platform::Image::withSize(QSizeF(40, 30)), LBGraphic::FillImageType);
            images.append(place(image, QRectF(20 + 60 * i, 20, 40, 30)));
            graphics.append(image);
        }
        selectOnly(graphics);
        palette->toolsPopupAction(HUDWindowController::ImageAdjustTools);
        // Clearing the stack here drops the steps of placing and selecting.
        undo()->removeAllActions();
        // tools stays null if the current pane is not the adjust pane, which the first test
        // asserts against.
        tools = dynamic_cast<AdjustTools*>(palette->currentTools());
        return images;
    }

    AdjustTools* tools = nullptr;
};

} // namespace

TEST_F(ImageAdjustToolsTest, SlidersHaveADeadZoneAroundZero)
{
    auto images = showImages(2);
    ASSERT_NE(tools, nullptr);
    struct Case
    {
        int adjustment;
        int moved;
        double stored;
        const char* undoKey;
    };
    // Slider moves of 4 and −5 are stored as 0, while 6, −6 and larger moves are kept. Small moves
    // near zero snap to zero, and the slider and field are pulled back to match.
    const QList<Case> cases = {
        {AdjustTools::Contrast, 6, 6, "Contrast"},
        {AdjustTools::Contrast, 4, 0, "Contrast"},
        {AdjustTools::Brightness, -30, -30, "Brightness"},
        {AdjustTools::Brightness, -5, 0, "Brightness"},
        {AdjustTools::Hue, 50, 50, "Hue"},
        {AdjustTools::Saturation, -6, -6, "Saturation"},
        {AdjustTools::Exposure, 20, 20, "Exposure"},
        {AdjustTools::Sharpness, 12, 12, "Sharpness"},
    };
    using Getter = double (LBGraphic::*)() const;
    // The getters must follow the order of the adjustment constants, since the array is indexed by
    // them.
    const std::array<Getter, AdjustTools::AdjustmentCount> getters = {
        &LBGraphic::brightness, &LBGraphic::contrast,  &LBGraphic::hue,
        &LBGraphic::saturation, &LBGraphic::sharpness, &LBGraphic::exposure};
    for (const Case& c : cases) {
        HUDSlider* slider = tools->_sliders[std::size_t(c.adjustment)];
        slider->setValue(c.moved);
        // Both selected pictures must receive the stored value.
        for (const auto& image : images)
            EXPECT_DOUBLE_EQ(((*image).*getters[std::size_t(c.adjustment)])(), c.stored)
                << c.adjustment << " " << c.moved;
        EXPECT_EQ(slider->value(), int(c.stored)) << c.moved;
        EXPECT_EQ(tools->_fields[std::size_t(c.adjustment)]->text(),
                  QString::number(int(c.stored)));
        EXPECT_EQ(undoName(), undoStrings(c.undoKey));
    }
    // Undoing every step must bring all six values back to 0 on both pictures.
    while (undo()->canUndo())
        undo()->undo();
    for (const auto& image : images)
        for (Getter get : getters)
            EXPECT_DOUBLE_EQ(((*image).*get)(), 0.0);
}

TEST_F(ImageAdjustToolsTest, StepButtonsStepByOneFromTheCurrentValue)
{
    auto images = showImages(1);
    images[0]->setBrightness(10);
    undo()->removeAllActions();
    // The reload makes the pane show the brightness that was set directly on the picture.
    palette->updateSelectedTools();
    QPushButton* up = tools->_stepUpButtons[AdjustTools::Brightness];
    EXPECT_EQ(up->property("tag").toInt(), 2000);
    EXPECT_EQ(tools->_stepDownButtons[AdjustTools::Exposure]->property("tag").toInt(), 11000);
    // A step adds one to the current 10, giving 11 in the picture, the field and the slider,
    // recorded as a Brightness step.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(images[0]->brightness(), 11);
    EXPECT_EQ(tools->_fields[AdjustTools::Brightness]->text(), QStringLiteral("11"));
    EXPECT_EQ(tools->_sliders[AdjustTools::Brightness]->value(), 11);
    EXPECT_EQ(undoName(), undoStrings("Brightness"));
    // Steps are not caught by the dead zone.
    QTest::mouseClick(tools->_stepDownButtons[AdjustTools::Hue], Qt::LeftButton);
    // One step down from hue 0 gives −1, a value that a slider move of the same size would have
    // snapped to 0.
    EXPECT_DOUBLE_EQ(images[0]->hue(), -1);
    // Two undos are needed, one for each step button click.
    undo()->undo();
    undo()->undo();
    EXPECT_DOUBLE_EQ(images[0]->brightness(), 10);
    EXPECT_DOUBLE_EQ(images[0]->hue(), 0);
}

TEST_F(ImageAdjustToolsTest, TypingInAFieldCommitsLikeTheSlider)
{
    auto images = showImages(1);
    HUDTextField* field = tools->_fields[AdjustTools::Saturation];
    field->clear();
    QTest::keyClicks(field, QStringLiteral("25"));
    // Return commits the typed text.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(images[0]->saturation(), 25);
    EXPECT_EQ(tools->_sliders[AdjustTools::Saturation]->value(), 25);
    // A text that is no number leaves the saturation alone (it is no 0).
    field->clear();
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(images[0]->saturation(), 25);
    // The rejected text is replaced by the stored value.
    EXPECT_EQ(field->text(), QStringLiteral("25"));
    // A value beyond the slider's ends is brought to the nearest one, with a beep.
    for (const auto& [typed, kept] : {std::pair{"9999", 100}, std::pair{"-500", -100}}) {
        // Beeps are counted from the count before each entry, so each clamped value must beep
        // exactly once.
        const quint64 beeps = platform::beepCount();
        field->clear();
        QTest::keyClicks(field, QLatin1String(typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(images[0]->saturation(), kept) << typed;
        EXPECT_EQ(field->text(), QString::number(kept)) << typed;
        EXPECT_EQ(platform::beepCount(), beeps + 1) << typed;
    }
    // The step buttons stop there too.
    QTest::mouseClick(tools->_stepDownButtons[AdjustTools::Saturation], Qt::LeftButton);
    // Already at −100, a step down stays there.
    EXPECT_DOUBLE_EQ(images[0]->saturation(), -100);
}

TEST_F(ImageAdjustToolsTest, OriginalImageResetsAllSixInOneNamedStep)
{
    auto images = showImages(2);
    for (const auto& image : images) {
        image->setBrightness(20);
        image->setContrast(-30);
        image->setSharpness(15);
        image->setExposure(8);
    }
    undo()->removeAllActions();
    palette->updateSelectedTools();
    EXPECT_EQ(tools->_sliders[AdjustTools::Contrast]->value(), -30);
    // One click sets all six values to 0 on every picture as a single Original Image step. One
    // undo then empties the history and restores the earlier values.
    QTest::mouseClick(tools->_originalImageButton, Qt::LeftButton);
    for (const auto& image : images) {
        EXPECT_DOUBLE_EQ(image->brightness(), 0);
        EXPECT_DOUBLE_EQ(image->contrast(), 0);
        EXPECT_DOUBLE_EQ(image->sharpness(), 0);
        EXPECT_DOUBLE_EQ(image->exposure(), 0);
    }
    EXPECT_EQ(tools->_sliders[AdjustTools::Contrast]->value(), 0);
    EXPECT_EQ(undoName(), undoStrings("Original Image"));
    undo()->undo();
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_DOUBLE_EQ(images[1]->contrast(), -30);
    EXPECT_DOUBLE_EQ(images[1]->sharpness(), 15);
}

TEST_F(ImageAdjustToolsTest, SharpnessWithinOneWholeNumberChangesNothing)
{
    auto images = showImages(1);
    // 12.4 is set directly, so the slider's 12 rounds to the same whole number and leaves both the
    // value and the history untouched; 13 differs and is stored.
    images[0]->setSharpness(12.4);
    undo()->removeAllActions();
    tools->_sliders[AdjustTools::Sharpness]->setValue(12);
    closeStep();
    EXPECT_DOUBLE_EQ(images[0]->sharpness(), 12.4);
    EXPECT_FALSE(undo()->canUndo());
    tools->_sliders[AdjustTools::Sharpness]->setValue(13);
    EXPECT_DOUBLE_EQ(images[0]->sharpness(), 13);
}

TEST_F(ImageAdjustToolsTest, ThePlaceholderBoxAsksTheCanvasOnceForTheSelection)
{
    int sheets = 0;
    // The factory counts how often the settings sheet is created; two selected pictures must still
    // give one sheet.
    LBPlaceholderSettings::setFactory([&sheets](bool background) {
        ++sheets;
        return std::make_unique<LBPlaceholderSettings>(background);
    });
    auto images = showImages(2);
    QTest::mouseClick(tools->_imagePlaceholderCheckbox, Qt::LeftButton);
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(tools->_imagePlaceholderCheckbox->isChecked());

    // Switched off: the pictures stop being placeholders.
    for (const auto& image : images)
        image->setIsPlaceholder(true);
    // Placeholder flags set directly on the pictures are picked up by the reload, which checks the
    // box.
    palette->updateSelectedTools();
    EXPECT_TRUE(tools->_imagePlaceholderCheckbox->isChecked());
    // Unchecking creates no sheet and clears every picture's flag.
    QTest::mouseClick(tools->_imagePlaceholderCheckbox, Qt::LeftButton);
    EXPECT_EQ(sheets, 1);
    for (const auto& image : images)
        EXPECT_FALSE(image->isPlaceholder());
    EXPECT_FALSE(tools->_imagePlaceholderCheckbox->isChecked());
    // The factory is reset so later tests get the default.
    LBPlaceholderSettings::setFactory(nullptr);
}
