// Pictures that take too long to convert, met the ways a user meets them: placed through
// Insert > Image File…, saved with Ctrl+S and opened again, or in a document opened from
// elsewhere. Each costs at most one time limit (gs is started once for each), is shown marked
// with the reason, and neither placing nor opening makes the window wait for it.

#include "ProgramFixture.h"

#include "KeyboardSteps.h"
#include "WaitFor.h"
#include "merge/LBCreateController.h"
#include "platform/drawing/PicturePreparation.h"
#include "platform/ui/ProgressWindow.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {

// A PostScript program that never ends, a few bytes long, told apart by its tag.
QByteArray endlessEps(const QString& tag)
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 80 40\n%%Title: " + tag.toUtf8() + " "
           + QByteArray::number(QCoreApplication::applicationPid()) + "\n{ } loop\n";
}

class SlowPictures : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        defaults().setInteger(0, QStringLiteral("AutoRecover Save Interval"));
        platform::setEPSConversionTimeLimit(500);
    }

    void TearDown() override
    {
        platform::setEPSConversionTimeLimit(30000);
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("AutoRecover Save Interval"));
    }

    // Whether each picture of the layer is refused for taking too long, the reason said.
    static ::testing::AssertionResult markedWithTheReason(const QList<LBGraphicPtr>& graphics)
    {
        for (const LBGraphicPtr& graphic : graphics) {
            const platform::ImagePtr picture = graphic->imageOfType(LBGraphic::FillImageType);
            if (!picture)
                return ::testing::AssertionFailure() << "a picture left out";
            if (!picture->passedItsBound()
                || !picture->loadError().contains(QLatin1String("took longer than 0.5 seconds")))
                return ::testing::AssertionFailure()
                       << "not refused for its time: " << picture->loadError().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    void closeEverything()
    {
        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document = nullptr;
        window = nullptr;
    }
};

} // namespace

TEST_F(SlowPictures, EndlessPostScriptCostsOneLimitPlacedSavedAndOpenedAgain)
{
    openDocument();
    enterDesign();
    const QString saved = document->fileName();
    QStringList sheets;
    platform::ProgressWindow::setMonitor(
        [&](const platform::ProgressWindow& sheet, platform::ProgressWindow::Change change) {
            if (change == platform::ProgressWindow::Change::Message)
                sheets << sheet.message();
        });
    const auto noMonitor = qScopeGuard([] { platform::ProgressWindow::setMonitor({}); });
    const qint64 started = platform::ghostscriptConversionsStarted();
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("Endless %1.eps").arg(i);
        const QString file = textFile(name.toUtf8().constData(), endlessEps(name));
        const qsizetype before = layer().size();
        ASSERT_TRUE(choose("importAction:"));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, file);
        // The window went on with a sheet saying what it waits for.
        ASSERT_EQ(sheets.size(), i);
        EXPECT_EQ(sheets.last(),
                  QStringLiteral("Preparing the picture \u201c%1\u201d\u2026").arg(name));
        ASSERT_TRUE(waitFor([&] { return layer().size() == before + 1; })) << "never placed";
        // Selected once placed, alone, as any picture placed.
        EXPECT_EQ(canvas()->selectedGraphics(false), QList<LBGraphicPtr>{layer().first()});
    }
    EXPECT_TRUE(markedWithTheReason(layer()));
    EXPECT_EQ(platform::ghostscriptConversionsStarted(), started + 3);

    // Ctrl+S typed into the window.
    ASSERT_TRUE(activateWindow(window->window()));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window->window(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
    closeEverything();
    auto* opened =
        platform::DocumentController::sharedDocumentController().openDocumentWithContentsOfFile(
            saved);
    document = dynamic_cast<LBDocument*>(opened);
    ASSERT_NE(document, nullptr);
    runPostedEvents();
    ASSERT_EQ(layer().size(), 3);
    EXPECT_TRUE(markedWithTheReason(layer()));
    EXPECT_EQ(platform::ghostscriptConversionsStarted(), started + 3) << "converted again";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}

// Opened with pictures never converted in this run, the document's window is up at once,
// the pictures shown as awaiting their conversion, then marked with the reason.
TEST_F(SlowPictures, ADocumentOpensWhileItsPicturesAreConverted)
{
    // A design of three EPS pictures, saved; then each picture made endless in the package.
    LBDocument design;
    for (int i = 0; i < 3; ++i) {
        const QString box =
            textFile(QStringLiteral("Box %1.eps").arg(i).toUtf8().constData(),
                     "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 80 40\n%%Title: "
                         + QByteArray::number(i) + "\n0 0 80 40 rectfill showpage\n");
        auto image = std::make_shared<LBImage>();
        image->setBounds(QRectF(20, 20 + 50 * i, 80, 40));
        image->setDocument(&design);
        image->setImageFilePath(box, true, true, LBGraphic::FillImageType);
        design.insertGraphic(image, 0, 1);
    }
    const QString path = folder.filePath(QStringLiteral("Endless.quarnlb"));
    platform::Error error;
    ASSERT_TRUE(design.saveToFile(path, LBDocument::LabelDocumentType,
                                  platform::Document::SaveToOperation, &error))
        << error.description.toStdString();
    const QStringList members = QDir(path).entryList({QStringLiteral("*.eps")});
    ASSERT_EQ(members.size(), 3);
    for (const QString& member : members) {
        QFile file(QDir(path).filePath(member));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(endlessEps(member));
    }

    const qint64 started = platform::ghostscriptConversionsStarted();
    auto* opened =
        platform::DocumentController::sharedDocumentController().openDocumentWithContentsOfFile(
            path);
    document = dynamic_cast<LBDocument*>(opened);
    ASSERT_NE(document, nullptr);
    window = dynamic_cast<LBWindowController*>(document->windowControllers().value(0));
    ASSERT_NE(window, nullptr);
    runPostedEvents();
    // Its preview has drawn the sheets once, the pictures awaiting.
    auto* preview = dynamic_cast<LBCreateController*>(window->createController());
    ASSERT_NE(preview, nullptr) << "the window opened in design";
    ASSERT_TRUE(waitFor([&] { return preview->sheetsDrawnCount() > 0; })) << "no sheet drawn";
    const qint64 drawnAwaiting = preview->sheetsDrawnCount();
    ASSERT_EQ(layer().size(), 3);
    for (const LBGraphicPtr& graphic : layer()) {
        const platform::ImagePtr picture = graphic->imageOfType(LBGraphic::FillImageType);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->isAwaitingPreparation());
    }
    ASSERT_TRUE(waitFor([&] { return markedWithTheReason(layer()); }));
    // And draws them again as they came.
    EXPECT_TRUE(waitFor([&] { return preview->sheetsDrawnCount() > drawnAwaiting; }))
        << "the preview still shows the pictures awaiting";
    EXPECT_EQ(platform::ghostscriptConversionsStarted(), started + 3);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}
