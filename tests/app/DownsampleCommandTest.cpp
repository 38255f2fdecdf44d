// File > Downsample Images Permanently… as a user of a picture-heavy design reaches it: off
// while the page holds no picture file; it asks first, saying it cannot be undone; Cancel
// changes nothing; confirmed, the document's copy of a picture larger than 300 dpi needs is
// replaced by the reduced one and the count is reported. A design without a file is saved
// first, through the save panel.

#include "ProgramFixture.h"

#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

class DownsampleCommand : public ProgramFixture
{
protected:
    // Insert > Image File… with a picture of that many pixels across, shown 60 points wide.
    LBGraphicPtr insertPicture(int pixels)
    {
        QImage image(pixels, pixels * 3 / 4, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.filePath(QStringLiteral("Big%1.png").arg(pixels));
        EXPECT_TRUE(image.save(path, "PNG"));
        EXPECT_TRUE(choose("importAction:"));
        QFileDialog* panel = openPanel();
        EXPECT_NE(panel, nullptr);
        if (!panel)
            return nullptr;
        answerPanel(panel, path);
        const LBGraphicPtr placed = layer().value(0);
        if (placed)
            placed->setBounds(QRectF(10, 10, 60, 45));
        return placed;
    }

    // The answers the alerts get, in turn (the first button after them).
    void answerAlerts(QList<int> answers)
    {
        platform::Alert::setResponder(
            [this, answers](const platform::Alert& alert, QWidget*) mutable {
                alerts << alert.messageText;
                platform::Alert::Response response;
                if (!answers.isEmpty())
                    response.returnCode = answers.takeFirst();
                return response;
            });
    }

    static int widthOf(const QString& path) { return QImage(path).width(); }
};

} // namespace

TEST_F(DownsampleCommand, OffWithoutPicturesAndAskedFirst)
{
    openDocument();
    enterDesign();
    EXPECT_FALSE(choose("destructiveDownsample:")) << "offered for a page without pictures";
    const LBGraphicPtr photo = insertPicture(1200);
    ASSERT_NE(photo, nullptr);
    const QString file = photo->imageFilePathOfType(LBGraphic::FillImageType);
    ASSERT_EQ(widthOf(file), 1200);
    alerts.clear();

    // Cancel: nothing changes.
    answerAlerts({platform::Alert::SecondButtonReturn});
    ASSERT_TRUE(choose("destructiveDownsample:"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), QStringLiteral("Downsample the images of this page permanently?"));
    EXPECT_EQ(photo->imageFilePathOfType(LBGraphic::FillImageType), file);
    EXPECT_EQ(widthOf(file), 1200);
}

// Confirmed: the document is saved (through the save panel, as it has no file yet), the
// document's copy of a picture larger than 300 dpi needs is replaced by the reduced one, and
// the count is reported.
TEST_F(DownsampleCommand, ADesignWithoutAFileIsSavedFirst)
{
    openDocument();
    enterDesign();
    document->setFileName(QString()); // as an untitled design
    const LBGraphicPtr photo = insertPicture(1200);
    ASSERT_NE(photo, nullptr);
    answerAlerts({platform::Alert::FirstButtonReturn});
    ASSERT_TRUE(choose("destructiveDownsample:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr) << "no save panel for the design without a file";
    const QString saved = folder.filePath(QStringLiteral("Photos.quarnlb"));
    answerPanel(panel, saved);
    ASSERT_EQ(document->fileName(), saved);
    ASSERT_EQ(alerts.size(), 2) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(alerts.last(), QStringLiteral("Found 1 images.\rDownsampled 1 images"));
    const QString file = photo->imageFilePathOfType(LBGraphic::FillImageType);
    EXPECT_TRUE(file.startsWith(saved)) << file.toStdString();
    EXPECT_EQ(widthOf(file), 250);
}

// A design saved where it was opened, a picture placed since: the command saves it in place
// first, replaces the package's file of the picture by the reduced one and says so; the
// document is left saved, the package keeps its form, and opened again it holds the reduced
// picture only.
TEST_F(DownsampleCommand, ASavedDesignKeepsTheReducedPictureInItsPackage)
{
    openDocument();
    enterDesign();
    const QString saved = document->fileName();
    ASSERT_TRUE(QFileInfo(saved).isDir());
    ASSERT_NE(insertPicture(1200), nullptr);
    answerAlerts({platform::Alert::FirstButtonReturn});
    ASSERT_TRUE(choose("destructiveDownsample:"));
    ASSERT_EQ(alerts.size(), 2) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(alerts.last(), QStringLiteral("Found 1 images.\rDownsampled 1 images"));
    const QString file = layer().value(0)->imageFilePathOfType(LBGraphic::FillImageType);
    EXPECT_EQ(QFileInfo(file).absolutePath(), saved);
    EXPECT_EQ(widthOf(file), 250);
    EXPECT_TRUE(QFileInfo(saved).isDir());
    EXPECT_FALSE(document->isDocumentEdited());
    // The package changed by the command is the document's own doing: a later save asks
    // nothing about another application.
    EXPECT_FALSE(document->fileWasChangedByAnotherProgram());

    ASSERT_TRUE(choose("performClose:"));
    ASSERT_TRUE(waitFor([] {
        return platform::DocumentController::sharedDocumentController().documents().isEmpty();
    }));
    auto* reopened = dynamic_cast<LBDocument*>(
        platform::DocumentController::sharedDocumentController().openDocumentWithContentsOfFile(
            saved));
    ASSERT_NE(reopened, nullptr);
    runPostedEvents();
    const LBGraphicPtr photo = reopened->graphicsOnPage(reopened->pageIndex())->value(1).value(0);
    ASSERT_NE(photo, nullptr);
    const QString member = photo->imageFilePathOfType(LBGraphic::FillImageType);
    EXPECT_EQ(QFileInfo(member).absolutePath(), saved);
    EXPECT_EQ(widthOf(member), 250);
    QStringList pictures = QDir(saved).entryList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_EQ(pictures, QStringList{QFileInfo(member).fileName()});
}
