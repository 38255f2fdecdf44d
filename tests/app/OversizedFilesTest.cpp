// Files far larger than they look (sparse files of 200 GB that take a few kilobytes of
// disk), met the ways a user meets outside files: a document opened whose contents are one,
// a picture placed, records imported, a document whose picture is one. Each is refused in
// an alert naming the file and its size, or (the document's own picture) left out, and the
// program goes on with its other window as it was. A FIFO given as a picture is refused
// without waiting on it.

#include "ProgramFixture.h"

#include "document/LBDocumentReading.h"
#include "platform/core/OutsideFile.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr qint64 kHuge = 200'000'000'000; // "200 GB"

// A sparse file of kHuge bytes beginning with `head`.
void writeSparse(const QString& path, const QByteArray& head = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(head);
    ASSERT_TRUE(file.resize(kHuge)) << file.errorString().toStdString();
}

class OversizedFiles : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        platform::DocumentFileDialog::setResponder([this](platform::DocumentFileDialog& panel) {
            const QFileInfo answer(openAnswer);
            panel.setDirectory(answer.absolutePath());
            panel.selectFile(answer.fileName());
            panel.accept();
        });
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        platform::DocumentFileDialog::setResponder(nullptr);
    }

    // A saved document whose package holds a picture member, then that member made huge
    // (its name into *member).
    QString documentWithHugePicture(QString* hugeMember)
    {
        const QString picture = pictureFile("Photo.png", QSize(20, 10));
        LBDocument design;
        auto image = std::make_shared<LBImage>();
        image->setBounds(QRectF(20, 20, 40, 20));
        image->setDocument(&design);
        image->setImageFilePath(picture, true, true, LBGraphic::FillImageType);
        design.insertGraphic(image, 0, 1);
        const QString path = folder.filePath(QStringLiteral("Pictured.quarnlb"));
        platform::Error error;
        EXPECT_TRUE(design.saveToFile(path, LBDocument::LabelDocumentType,
                                      platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
        for (const QString& member : QDir(path).entryList({QStringLiteral("*.png")})) {
            QFile::remove(QDir(path).filePath(member));
            writeSparse(QDir(path).filePath(member));
            *hugeMember = member;
        }
        return path;
    }

    QString openAnswer;
};

} // namespace

TEST_F(OversizedFiles, EachReaderRefusesAHugeFileByNameAndSizeAndTheOtherWindowLivesOn)
{
    openDocument();
    enterDesign();
    LBDocument* first = document;
    LBWindowController* firstWindow = window;
    const qsizetype graphics = layer().size();

    // The document whose contents are huge.
    const QString hugeDocument = folder.filePath(QStringLiteral("Huge.quarnlb"));
    ASSERT_TRUE(QDir().mkpath(hugeDocument));
    writeSparse(hugeDocument + QStringLiteral("/Contents.quarnd"));
    // A picture and records, huge; the picture's head says PNG.
    const QString hugePicture = folder.filePath(QStringLiteral("Huge.png"));
    writeSparse(hugePicture, QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString hugeRecords = folder.filePath(QStringLiteral("Huge.csv"));
    writeSparse(hugeRecords, "Name,City\n");

    struct Case
    {
        const char* what;
        std::function<void()> act;
        QString message;
        QString reason;
    };
    const auto importPanel = [this](const char* selector, qint64 tag, const QString& path) {
        ASSERT_TRUE(choose(selector, tag));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, path);
    };
    const QList<Case> cases = {
        {"File > Open of a document whose contents are huge",
         [&] {
             openAnswer = hugeDocument;
             ASSERT_TRUE(choose("openDocument:"));
         },
         QStringLiteral("The document \u201cHuge.quarnlb\u201d could not be opened."),
         QStringLiteral("The file \u201cContents.quarnd\u201d is 200 GB, more than Veltrin reads "
                        "as a document's contents on this computer (%1, its memory).")
             .arg(platform::readableFileSize(LBDocumentReading::machineMemoryBytes()))},
        {"Insert > Image File… of a huge picture",
         [&] { importPanel("importAction:", 0, hugePicture); },
         QStringLiteral("The file \u201cHuge.png\u201d cannot be imported."),
         QStringLiteral("The file \u201cHuge.png\u201d is 200 GB, more than Veltrin reads as a "
                        "picture (1 GB).")},
        {"File > Import Comma-Separated Records… of a huge file",
         [&] { importPanel("importText:", 1, hugeRecords); },
         QStringLiteral("The file \u201cHuge.csv\u201d cannot be imported."),
         QStringLiteral("The file \u201cHuge.csv\u201d is 200 GB, more than Veltrin reads as a "
                        "records file (1 GB).")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        alerts.clear();
        each.act();
        ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "not reported";
        runPostedEvents();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].messageText, each.message);
        EXPECT_EQ(alerts[0].informativeText, each.reason);
        // Nothing else changed: the one document, its window and its design.
        ASSERT_EQ(platform::DocumentController::sharedDocumentController().documents(),
                  QList<platform::Document*>{first});
        EXPECT_TRUE(firstWindow->window()->isVisible());
        EXPECT_EQ(layer().size(), graphics);
        EXPECT_TRUE(first->importTextArrayAndColumnCount(nullptr).isEmpty());
    }

    // A document whose picture is huge opens without it, beside the first, and says so.
    alerts.clear();
    QString member;
    openAnswer = documentWithHugePicture(&member);
    ASSERT_FALSE(member.isEmpty());
    ASSERT_TRUE(choose("openDocument:"));
    const auto documents = [] {
        return platform::DocumentController::sharedDocumentController().documents();
    };
    ASSERT_TRUE(waitFor([&] { return documents().size() == 2; })) << "not opened";
    runPostedEvents();
    auto* pictured = dynamic_cast<LBDocument*>(documents().last());
    ASSERT_NE(pictured, nullptr);
    const QList<LBGraphicPtr> placed = pictured->graphicsOnPage(0)->value(1);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_FALSE(placed.first()->imageOfType(LBGraphic::FillImageType));
    EXPECT_TRUE(firstWindow->window()->isVisible());
    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "the picture left out unsaid";
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText,
              QStringLiteral("A picture of the document \u201c%1\u201d could "
                             "not be read and is left out.")
                  .arg(pictured->titleShown()));
    EXPECT_TRUE(pictured->titleShown().startsWith(QStringLiteral("Pictured")));
    // (The picture is named as it was placed, not by its member's name in the package.)
    EXPECT_EQ(alerts[0].informativeText,
              QStringLiteral("The file \u201cPhoto.png\u201d is 200 GB, more than "
                             "Veltrin reads as a picture (1 GB)."));
}

// A picture the document cannot read again is named by the name it was placed with, where
// the document knows it (its saved copy became a member of its own name).
TEST_F(OversizedFiles, APictureLeftOutOnRevertIsNamedAsItWasPlaced)
{
    openDocument(nullptr, "Pictured.quarnlb");
    enterDesign();
    const QString photo = pictureFile("Holiday.png", QSize(20, 10));
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, photo);
    ASSERT_EQ(layer().size(), 1);
    ASSERT_TRUE(choose("saveDocument:"));
    ASSERT_FALSE(document->isDocumentEdited());
    const QStringList members =
        QDir(document->fileName()).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(members.size(), 1);
    ASSERT_NE(members.first(), QStringLiteral("Holiday.png"));
    QFile::remove(QDir(document->fileName()).filePath(members.first()));
    writeSparse(QDir(document->fileName()).filePath(members.first()));

    // An edit, then File > Revert to Saved (the alert answered Revert).
    ASSERT_TRUE(choose("createTextBoxAction:", 1));
    alerts.clear();
    ASSERT_TRUE(choose("revertDocumentToSaved:"));
    const auto leftOut = [this] {
        for (const RecordedAlerts::Shown& shown : alerts.shown())
            if (shown.alert.messageText.endsWith(
                    QStringLiteral("could not be read and is left out.")))
                return shown.alert.informativeText;
        return QString();
    };
    ASSERT_TRUE(waitFor([&] { return !leftOut().isEmpty(); })) << "the picture left out unsaid";
    EXPECT_EQ(leftOut(), QStringLiteral("The file \u201cHoliday.png\u201d is 200 GB, more than "
                                        "Veltrin reads as a picture (1 GB)."));
    EXPECT_FALSE(layer().first()->imageOfType(LBGraphic::FillImageType));
}

TEST_F(OversizedFiles, AFifoGivenAsAPictureIsRefusedWithoutWaitingOnIt)
{
    openDocument();
    enterDesign();
    const qsizetype graphics = layer().size();
    const QString fifo = folder.filePath(QStringLiteral("Pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, fifo);
    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "not reported";
    EXPECT_EQ(alerts[0].messageText,
              QStringLiteral("The file \u201cPipe.png\u201d cannot be imported."));
    EXPECT_EQ(alerts[0].informativeText,
              QStringLiteral("\u201cPipe.png\u201d is no file that can be read: it "
                             "is a device or a pipe."));
    EXPECT_EQ(layer().size(), graphics);
}
