// File > Downsample Images Permanently… as a user of a picture-heavy design reaches it: off
// while the page holds no picture file; it asks first, saying it cannot be undone; Cancel
// changes nothing; confirmed, the document's copy of a picture larger than 300 dpi needs is
// replaced by the reduced one, keeping what the user set on that file, and the count is
// reported once the save has answered (a long save answers later; a cancelled one swaps
// nothing and says nothing more). A design without a file is saved first, through the save
// panel.

#include "ProgramFixture.h"

#include "FileAttributes.h"
#include "LargeMergeDocument.h"
#include "WaitFor.h"
#include "platform/core/FileOperations.h"
#include "platform/core/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>

#include <functional>
#include <iostream>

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
    void answerAlerts(const QList<int>& answers) { alerts.answerInTurn(answers); }

    static int widthOf(const QString& path) { return QImage(path).width(); }

    // A design saved in place with a picture larger than 300 dpi needs: the package's own
    // copy of the picture, written by that save (beside its reduced twin, "D" and its name,
    // when the save made one); empty when the design could not be made so.
    QString savedDesignsPicture()
    {
        openDocument();
        enterDesign();
        const QString saved = document->fileName();
        if (!insertPicture(1200) || !choose("saveDocument:") || document->isDocumentEdited())
            return QString();
        QStringList copies = QDir(saved).entryList({QStringLiteral("*.png")}, QDir::Files);
        copies.removeIf([](const QString& name) { return name.startsWith(u'D'); });
        return copies.size() == 1 ? QDir(saved).filePath(copies.first()) : QString();
    }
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
    EXPECT_EQ(alerts.messages().first(),
              QStringLiteral("Downsample the images of this page permanently?"));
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
    ASSERT_EQ(alerts.size(), 2) << alerts.messages().join(u'\n').toStdString();
    EXPECT_EQ(alerts.messages().last(), QStringLiteral("Found 1 images.\rDownsampled 1 images"));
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
    ASSERT_EQ(alerts.size(), 2) << alerts.messages().join(u'\n').toStdString();
    EXPECT_EQ(alerts.messages().last(), QStringLiteral("Found 1 images.\rDownsampled 1 images"));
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

// What the user set on the package's file of a picture (its mode, group, a user attribute,
// an access list) stays when the reduced picture takes that file's place: a private picture
// never becomes readable by others.
TEST_F(DownsampleCommand, TheReducedPictureKeepsWhatTheUserSetOnItsFile)
{
    const QString member = savedDesignsPicture();
    ASSERT_FALSE(member.isEmpty());

    QString noGroup;
    const gid_t group = otherGroup(&noGroup);
    struct Setting
    {
        const char* what;
        std::function<QString(const QString&)> set;
    };
    const Setting settings[] = {
        {"only its owner reads it",
         [](const QString& file) {
             return ::chmod(QFile::encodeName(file).constData(), 0600) == 0
                        ? QString()
                        : systemReason("the mode cannot be set");
         }},
        {"another group",
         [&](const QString& file) { return noGroup.isEmpty() ? setGroup(file, group) : noGroup; }},
        {"a user attribute",
         [](const QString& file) { return setUserAttribute(file, "user.note", "private"); }},
        {"an access list", [](const QString& file) { return setAccessList(file); }},
    };
    for (const Setting& setting : settings) {
        if (const QString whyNot = setting.set(member); !whyNot.isEmpty())
            std::cout << "[ SKIPPED  ] " << setting.what << ": " << whyNot.toStdString() << '\n';
    }
    const FileAttributes before = attributesOf(member);
    ASSERT_EQ(before.mode & 07007, 0u) << "the picture's file is open to others";

    answerAlerts({platform::Alert::FirstButtonReturn});
    ASSERT_TRUE(choose("destructiveDownsample:"));
    ASSERT_EQ(alerts.size(), 2) << alerts.messages().join(u'\n').toStdString();
    EXPECT_EQ(alerts.messages().last(), QStringLiteral("Found 1 images.\rDownsampled 1 images"));
    EXPECT_EQ(layer().value(0)->imageFilePathOfType(LBGraphic::FillImageType), member);
    EXPECT_EQ(widthOf(member), 250);
    EXPECT_EQ(attributesOf(member), before);
}

// The command goes on from the save's answer, which comes later when the save runs on a
// worker (a document holding many records) or asks first (another application changed the
// package): finished, the pictures are swapped and counted; cancelled, nothing is swapped,
// nothing more is said, and the image quality is the user's again.
TEST_F(DownsampleCommand, TheSwapWaitsForTheSavesAnswer)
{
    struct Case
    {
        const char* what;
        bool manyRecords;
        bool changedByAnother;
        QList<int> answers;
        bool saved;
    };
    const Case cases[] = {
        {"a save on a worker", true, false, {platform::Alert::FirstButtonReturn}, true},
        {"a save asking first, cancelled",
         false,
         true,
         {platform::Alert::FirstButtonReturn, platform::Alert::ThirdButtonReturn},
         false},
    };
    const QString quality = QStringLiteral("Image Quality");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString member = savedDesignsPicture();
        ASSERT_FALSE(member.isEmpty());
        const QString saved = document->fileName();
        if (c.manyRecords)
            document->setImportTextArray(largeMergeRecords(5000), 3);
        if (c.changedByAnother) {
            // Written anew by another program (a touch alone would be no change).
            QFile contents(QDir(saved).filePath(QStringLiteral("Contents.quarnd")));
            ASSERT_TRUE(contents.open(QIODevice::Append));
            ASSERT_EQ(contents.write("\n"), 1);
        }
        const qint64 qualityBefore = defaults().integerForKey(quality);
        alerts.clear();
        answerAlerts(c.answers);

        ASSERT_TRUE(choose("destructiveDownsample:"));
        if (c.saved) {
            ASSERT_TRUE(waitFor([&] { return alerts.size() == 2; }))
                << alerts.messages().join(u'\n').toStdString();
            EXPECT_EQ(alerts.messages().last(),
                      QStringLiteral("Found 1 images.\rDownsampled 1 images"));
            EXPECT_EQ(widthOf(member), 250);
            EXPECT_FALSE(document->isDocumentEdited());
        } else {
            ASSERT_TRUE(waitFor([&] { return alerts.size() >= 2; }));
            runPostedEvents();
            ASSERT_EQ(alerts.size(), 2) << alerts.messages().join(u'\n').toStdString();
            EXPECT_TRUE(
                alerts.messages().last().contains(QStringLiteral("changed by another application")))
                << alerts.messages().last().toStdString();
            EXPECT_EQ(widthOf(member), 1200);
            EXPECT_TRUE(document->isDocumentEdited());
        }
        EXPECT_EQ(defaults().integerForKey(quality), qualityBefore);

        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(platform::removeItem(saved));
    }
}
