// A cropped photo made a placeholder and uncropped, through the menu bar as a user does it:
// Insert > Image File…, Arrange > Crop, OK, Arrange > Define as Placeholder with its sheet,
// Arrange > Uncrop Image. The design holds one placeholder: the photo, with the outline, and
// Undo brings the cropped placeholder back whole.

#include "ProgramFixture.h"

#include "shapes/LBImage.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace {

class PhotoPlaceholder : public ProgramFixture
{
protected:
    // The placeholder settings sheet once it shows; nullptr when none comes.
    static QDialog* placeholderSheet()
    {
        QDialog* shown = nullptr;
        (void)waitFor([&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* sheet = qobject_cast<QDialog*>(widget);
                if (sheet && sheet->isVisible()
                    && sheet->objectName() == QLatin1String("PlaceholderSettings"))
                    shown = sheet;
            }
            return shown != nullptr;
        });
        return shown;
    }

    QList<LBGraphicPtr> placeholders() const
    {
        QList<LBGraphicPtr> found;
        for (const LBGraphicPtr& graphic : layer())
            if (graphic->isPlaceholder())
                found.append(graphic);
        return found;
    }
};

} // namespace

TEST_F(PhotoPlaceholder, UncroppingACroppedPlaceholderLeavesOnePlaceholder)
{
    openDocument();
    enterDesign();
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, pictureFile("Photo.png", QSize(160, 120), Qt::darkGreen));
    ASSERT_EQ(layer().size(), 1);

    // Arrange > Crop, and OK (Return) finishes it.
    ASSERT_TRUE(choose("cropUncrop:"));
    QTest::keyClick(canvas(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return layer().size() == 1 && layer().first()->isImageCrop(); }))
        << "the crop did not finish";

    // Arrange > Define as Placeholder, its sheet's OK.
    ASSERT_TRUE(choose("defineAsPlaceholder:"));
    QDialog* sheet = placeholderSheet();
    ASSERT_NE(sheet, nullptr) << "no placeholder settings sheet";
    QPushButton* ok = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->isDefault())
            ok = button;
    ASSERT_NE(ok, nullptr);
    ok->click();
    runPostedEvents();
    ASSERT_EQ(placeholders().size(), 1);
    const LBGraphicPtr cropped = placeholders().first();

    // Arrange > Uncrop Image.
    ASSERT_TRUE(choose("cropUncrop:"));
    ASSERT_EQ(placeholders().size(), 1) << "uncropping split the placeholder";
    EXPECT_EQ(layer().size(), 1);
    const LBGraphicPtr photo = placeholders().first();
    EXPECT_NE(dynamic_cast<const LBImage*>(photo.get()), nullptr);
    EXPECT_TRUE(photo->drawsPlaceholderText());
    EXPECT_TRUE(photo->drawsStroke()) << "the placeholder lost its outline";
    EXPECT_NE(photo->imageOfType(LBGraphic::FillImageType), nullptr);

    // Edit > Undo: the cropped placeholder again, alone.
    ASSERT_TRUE(choose("undo:"));
    ASSERT_EQ(layer().size(), 1);
    EXPECT_EQ(layer().first(), cropped);
    EXPECT_TRUE(cropped->isPlaceholder());
    EXPECT_TRUE(cropped->isImageCrop());
}
