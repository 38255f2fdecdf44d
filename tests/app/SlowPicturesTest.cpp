// Pictures that take too long to convert, met the ways a user meets them: placed through
// Insert > Image File…, saved with Ctrl+S and opened again, or in a document opened from
// elsewhere. Each costs at most one time limit (gs is started once for each), is shown marked
// with the reason, and neither placing nor opening makes the window wait for it.

#include "ProgramFixture.h"

#include "EventLoopWatch.h"
#include "HostilePictures.h"
#include "KeyboardSteps.h"
#include "KitFixtures.h"
#include "MessageLog.h"
#include "OnePagePdf.h"
#include "WaitFor.h"
#include "app/LBLibraryController.h"
#include "graphics/LBProcessState.h"
#include "kitbrowser/SGCorbeilController.h"
#include "merge/LBCreateController.h"
#include "platform/core/PropertyList.h"
#include "platform/drawing/PDFReading.h"
#include "platform/drawing/PicturePreparation.h"
#include "platform/ui/ImageBrowserView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressWindow.h"
#include "window/LBDrawerController.h"
#include "window/LBEditController.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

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
        if (!_support.isNull())
            LBProcessState::setApplicationSupportPath(_support);
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("AutoRecover Save Interval"));
    }

    // Whether each picture of the layer is refused for taking too long, the reason said.
    static ::testing::AssertionResult markedWithTheReason(const QList<LBGraphicPtr>& graphics,
                                                          const char* seconds = "0.5")
    {
        for (const LBGraphicPtr& graphic : graphics) {
            const platform::ImagePtr picture = graphic->imageOfType(LBGraphic::FillImageType);
            if (!picture)
                return ::testing::AssertionFailure() << "a picture left out";
            if (!picture->passedItsBound()
                || !picture->loadError().contains(
                    QStringLiteral("took longer than %1 seconds").arg(QLatin1String(seconds))))
                return ::testing::AssertionFailure()
                       << "not refused for its time: " << picture->loadError().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // A PDF of one black page of that size, told apart by its maker's name.
    static QByteArray blackPdf(const QSizeF& size, const QString& maker)
    {
        return onePagePdf(
            size, QRectF(QPointF(0, 0), size), Qt::black,
            QStringLiteral("%1 %2").arg(maker).arg(QCoreApplication::applicationPid()));
    }

    // A new design in design mode with its drawer open (the favourites kept in the test's
    // own support folder until it ends); null without one.
    LBDrawerController* openDesignWithItsDrawer()
    {
        _support = LBProcessState::applicationSupportPath();
        LBProcessState::setApplicationSupportPath(folder.filePath(QStringLiteral("Support/")));
        openDocument();
        enterDesign();
        auto* edit = dynamic_cast<LBEditController*>(window->editController());
        if (!edit)
            return nullptr;
        edit->openDrawer(true, false, false);
        return dynamic_cast<LBDrawerController*>(edit->drawerController());
    }

    void closeEverything()
    {
        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document = nullptr;
        window = nullptr;
    }

private:
    QString _support; // the support folder before the test's own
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
    ASSERT_NO_FATAL_FAILURE(openSavedDocument(saved));
    ASSERT_EQ(layer().size(), 3);
    EXPECT_TRUE(markedWithTheReason(layer()));
    EXPECT_EQ(platform::ghostscriptConversionsStarted(), started + 3) << "converted again";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// One picture placed once is converted once and its reason logged once, however many ask
// for it afterwards: the placing itself, the design drawing it, undo and redo, a copy pasted
// and a save.
TEST_F(SlowPictures, AnEndlessPictureIsConvertedAndLoggedOnceWhateverAsksForIt)
{
    openDocument();
    enterDesign();
    const QString file = textFile("Told once.eps", endlessEps(QStringLiteral("Told once")));
    const qint64 started = platform::ghostscriptConversionsStarted();
    MessageLog log;
    const auto toldTooLong = [&] {
        return log.messages.filter(QStringLiteral("took longer than 0.5 seconds"));
    };
    const qsizetype before = layer().size();
    ASSERT_TRUE(choose("importAction:"));
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answerPanel(panel, file);
    ASSERT_TRUE(waitFor([&] { return layer().size() == before + 1; })) << "never placed";
    EXPECT_TRUE(markedWithTheReason({layer().first()}));
    canvas()->grab();
    ASSERT_TRUE(choose("undo:"));
    ASSERT_EQ(layer().size(), before);
    ASSERT_TRUE(choose("redo:"));
    ASSERT_EQ(layer().size(), before + 1);
    ASSERT_TRUE(choose("copy:"));
    ASSERT_TRUE(choose("paste:"));
    ASSERT_TRUE(waitFor([&] { return layer().size() == before + 2; })) << "never pasted";
    EXPECT_TRUE(markedWithTheReason({layer().first()}));
    canvas()->grab();
    ASSERT_TRUE(activateWindow(window->window()));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window->window(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
    EXPECT_EQ(platform::ghostscriptConversionsStarted(), started + 1);
    EXPECT_EQ(toldTooLong().size(), 1) << qPrintable(log.messages.join(u'\n'));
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
        image->setImageFilePath(box, true, true, LBGraphic::FillImageType,
                                PictureReading::PreparedHere);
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
    ASSERT_NO_FATAL_FAILURE(openSavedDocument(path));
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
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// Pictures a document carries in its graphics themselves (as a copy or an older document
// stores them, not as files of the package) are prepared away from the window too when it
// opens: it is up at once with the pictures awaiting, goes on answering meanwhile, and then
// shows the one converted and the one that took too long marked with the reason.
TEST_F(SlowPictures, ADocumentOpensWhileThePicturesItsGraphicsCarryArePrepared)
{
    const QByteArray pdf = blackPdf(QSizeF(80, 40), QStringLiteral("Carried"));
    LBDocument design;
    for (const QByteArray& data : {pdf, endlessEps(QStringLiteral("Carried"))}) {
        auto image = std::make_shared<LBImage>();
        image->setBoundsNoOtherChanges(QRectF(20, 20 + 50 * design.numGraphicsOnLayer(1), 80, 40));
        const platform::ImagePtr carried = platform::Image::awaitingPreparation(data);
        carried->setDataRetained(true);
        image->setImage(carried, LBGraphic::FillImageType);
        design.insertGraphic(image, 0, 1);
    }
    const QString path = folder.filePath(QStringLiteral("Carried.quarnlb"));
    platform::Error error;
    ASSERT_TRUE(design.saveToFile(path, LBDocument::LabelDocumentType,
                                  platform::Document::SaveToOperation, &error))
        << error.description.toStdString();

    ASSERT_NO_FATAL_FAILURE(openSavedDocument(path));
    const auto picture = [this](qsizetype at) {
        return layer().value(at) ? layer().value(at)->imageOfType(LBGraphic::FillImageType)
                                 : nullptr;
    };
    ASSERT_EQ(layer().size(), 2);
    for (qsizetype at : {0, 1}) {
        ASSERT_TRUE(picture(at));
        EXPECT_TRUE(picture(at)->isAwaitingPreparation()) << "prepared as the document opened";
    }
    // What the window delivered while the pictures were prepared.
    int answeredWhileAwaiting = 0;
    QTimer answering;
    answering.setInterval(20);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (picture(0) && picture(1)
            && (picture(0)->isAwaitingPreparation() || picture(1)->isAwaitingPreparation()))
            ++answeredWhileAwaiting;
    });
    answering.start();
    ASSERT_TRUE(waitFor([&] {
        return picture(0) && picture(1) && !picture(0)->isAwaitingPreparation()
               && !picture(1)->isAwaitingPreparation();
    }));
    EXPECT_GT(answeredWhileAwaiting, 0);
    // Front-most the endless one, marked; behind it the PDF, drawn.
    EXPECT_TRUE(markedWithTheReason({layer().first()}));
    EXPECT_EQ(picture(1)->representationKind(), platform::Image::RepresentationKind::PDF);
    EXPECT_TRUE(picture(1)->loadError().isEmpty()) << picture(1)->loadError().toStdString();
    EXPECT_EQ(picture(1)->size(), QSizeF(80, 40));
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// Graphics placed from outside the canvas's own editing, each with a picture never converted
// in this run: from a kit (as the kit browser's double-click hands its files over), from the
// favourites (a double-click on a linked EPS), and pasted with Edit > Paste as another
// document copied them (the picture's file named, or its data carried in the dictionary).
// Each lands at once showing the picture awaiting its conversion, the window answering all
// along, and is drawn once gs has had its time: here, marked with the reason.
TEST_F(SlowPictures, GraphicsPlacedFromAKitFavouritesOrAPasteAwaitTheirPictures)
{
    platform::setEPSConversionTimeLimit(2000);
    LBDrawerController* drawer = openDesignWithItsDrawer();
    ASSERT_NE(drawer, nullptr);
    LBEditController* edit = drawer->editController();

    // The graphics-list data a copy in another document leaves on the pasteboard.
    const auto copied = [](const QVariantMap& dictionary) {
        platform::PropertyList::TextBuilder text;
        text.beginDictionary();
        text.key(QStringLiteral("GraphicsList"));
        text.beginArray();
        text.value(dictionary);
        text.endArray();
        text.endDictionary();
        platform::Pasteboard& pasteboard = platform::Pasteboard::generalPasteboard();
        pasteboard.declareTypes({LBPrintLinePboardType});
        pasteboard.setData(text.text(), LBPrintLinePboardType);
    };
    const auto copiedGraphic = [](const QString& eps) {
        LBImage graphic;
        graphic.setBoundsNoOtherChanges(QRectF(30, 30, 80, 40));
        if (!eps.isNull())
            graphic.setImageFilePath(eps, false, false, LBGraphic::FillImageType);
        return graphic.propertyListRepresentation();
    };
    struct Route
    {
        const char* name;
        std::function<void(const QString& eps)> place;
        std::function<void(const QString& eps)> before = {};
    };
    const Route routes[] = {
        {"kit",
         [&](const QString& eps) {
             drawer->insertCorbeilFiles({eps}, {QStringLiteral("{80, 40}")}, false, false);
         }},
        {"favourites",
         [&](const QString&) {
             auto* favourites =
                 dynamic_cast<LBLibraryController*>(drawer->browser(DesignDrawer::FavoritesMode));
             ASSERT_NE(favourites, nullptr);
             favourites->processDoubleClickAtRow(0, 0);
         },
         // Linked while it held a picture gs converts at once; changed since.
         [&](const QString& eps) {
             edit->setDrawerMode(DesignDrawer::FavoritesMode);
             auto* favourites =
                 dynamic_cast<LBLibraryController*>(drawer->browser(DesignDrawer::FavoritesMode));
             ASSERT_NE(favourites, nullptr);
             QFile file(eps);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QByteArray endless = file.readAll();
             file.close();
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 80 40\n"
                        "0 0 80 40 rectfill showpage\n");
             file.close();
             favourites->addImageFilesToLibrary({eps}, false);
             ASSERT_EQ(favourites->graphicCount(), 1);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(endless);
         }},
        {"pasted, its file named",
         [&](const QString& eps) {
             copied(copiedGraphic(eps));
             ASSERT_TRUE(choose("paste:"));
         }},
        {"pasted, its data carried",
         [&](const QString& eps) {
             QFile file(eps);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             QVariantMap dictionary = copiedGraphic(QString());
             dictionary.insert(QStringLiteral("FillImage"), file.readAll());
             copied(dictionary);
             ASSERT_TRUE(choose("paste:"));
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const QString name = QStringLiteral("Endless %1.eps").arg(QLatin1String(route.name));
        const QString eps = textFile(name.toUtf8().constData(), endlessEps(name));
        if (route.before)
            route.before(eps);
        if (::testing::Test::HasFatalFailure())
            return;
        const qsizetype before = layer().size();
        const qint64 started = platform::ghostscriptConversionsStarted();
        LBGraphicPtr placed;
        const EventLoopWatch watch([&] { return !placed || !markedWithTheReason({placed}, "2"); });
        route.place(eps);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_EQ(layer().size(), before + 1) << "not placed at once";
        placed = layer().first();
        const platform::ImagePtr awaiting = placed->imageOfType(LBGraphic::FillImageType);
        ASSERT_TRUE(awaiting);
        EXPECT_TRUE(awaiting->isAwaitingPreparation());
        EXPECT_EQ(placed->bounds().size(), QSizeF(80, 40));
        ASSERT_TRUE(waitFor([&] { return markedWithTheReason({placed}, "2"); }));
        EXPECT_TRUE(watch.answered()) << "the window waited for gs";
        EXPECT_EQ(platform::ghostscriptConversionsStarted(), started + 1);
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// A PDF from a kit or the favourites whose size the cell cannot tell is placed as Insert >
// Image File… places the file: read away from the window, at its page's size, marked when it
// takes too long to draw, and refused aloud with the reason when its page cannot be read.
// The kit is reached through the drawer's kit browser (its picture double-clicked among the
// stickers), the favourites by a double-click on a linked file.
TEST_F(SlowPictures, AKitOrFavouritePdfOfUnknownSizeIsPlacedAsInsertPlacesIt)
{
    platform::setPDFReadingTimeLimit(500);
    const auto limitBack = qScopeGuard([] { platform::setPDFReadingTimeLimit(10000); });
    defaults().setBool(true, QStringLiteral("SkipKitCheck3")); // no sample kit
    LBDrawerController* drawer = openDesignWithItsDrawer();
    ASSERT_NE(drawer, nullptr);

    const auto fromTheKit = [&](const QString& name, const QByteArray& pdf) {
        kitfixtures::Kit kit;
        kit.name = name;
        kitfixtures::Graphic graphic;
        graphic.name = name;
        graphic.type = VQEmbellishment;
        graphic.subtype = VQSticker;
        graphic.filename = name + QStringLiteral(".pdf");
        graphic.fileData = pdf;
        kit.graphics = {graphic};
        const QString package = folder.filePath(name + QStringLiteral(".icorbeil"));
        QString error;
        ASSERT_TRUE(kitfixtures::writeKit(package, kit, &error)) << error.toStdString();
        drawer->setMode(DesignDrawer::KitsMode);
        SGCorbeilController* kits = drawer->corbeilController();
        ASSERT_NE(kits, nullptr);
        kits->importCorbeil(package, 0, 1, false);
        drawer->selectCorbeilImageType(QStringLiteral("Sticker"));
        const QList<SGObjectRecord> shown = kits->graphicsArray();
        const auto at = std::find_if(shown.cbegin(), shown.cend(),
                                     [&](const SGObjectRecord& each) { return each.name == name; });
        ASSERT_NE(at, shown.cend()) << "not among the stickers";
        const int index = int(at - shown.cbegin());
        auto* browser = qobject_cast<platform::ImageBrowserView*>(kits->outlet("graphicBrowser"));
        ASSERT_NE(browser, nullptr);
        browser->setSelectionIndexes({index});
        kits->imageBrowserCellWasDoubleClickedAtIndex(browser, index);
    };
    const auto soundPdf = [](const QString& maker) { return blackPdf(QSizeF(120, 60), maker); };
    // Linked while it held a picture that reads at once; changed since (as a favourite
    // linked in an earlier run holds a picture this run has not read).
    const auto fromTheFavourites = [&](const QString& name, const QByteArray& pdf) {
        const QString file = folder.filePath(name + QStringLiteral(".pdf"));
        const auto write = [&](const QByteArray& data) {
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write(data);
        };
        write(soundPdf(QStringLiteral("Linked ") + name));
        drawer->setMode(DesignDrawer::FavoritesMode);
        auto* favourites =
            dynamic_cast<LBLibraryController*>(drawer->browser(DesignDrawer::FavoritesMode));
        ASSERT_NE(favourites, nullptr);
        const qint64 cell = favourites->graphicCount();
        favourites->addImageFilesToLibrary({file}, false);
        ASSERT_EQ(favourites->graphicCount(), cell + 1);
        write(pdf);
        const qint64 columns = favourites->matrix()->numberOfColumns();
        favourites->processDoubleClickAtRow(cell / columns, cell % columns);
    };
    const struct
    {
        const char* name;
        std::function<void(const QString&, const QByteArray&)> place;
    } routes[] = {{"kit", fromTheKit}, {"favourite", fromTheFavourites}};
    for (const auto& route : routes) {
        const QString tag = QString::fromLatin1(route.name);
        const struct
        {
            QString name;
            QByteArray pdf;
            QSizeF placed; // none: refused
            const char* reason;
        } pictures[] = {
            {QStringLiteral("Sound ") + tag, soundPdf(tag), QSizeF(120, 60), nullptr},
            {QStringLiteral("Strokes ") + tag, hostilepictures::strokesPdf(), QSizeF(100, 100),
             "takes longer than 0.5 seconds to draw"},
            {QStringLiteral("Damaged ") + tag, "%PDF-1.4\n% " + tag.toUtf8() + "\nno objects\n",
             QSizeF(), "The PDF picture is damaged and cannot be read."},
        };
        for (const auto& picture : pictures) {
            SCOPED_TRACE(picture.name.toStdString());
            alerts.clear();
            const qsizetype before = layer().size();
            route.place(picture.name, picture.pdf);
            if (::testing::Test::HasFatalFailure())
                return;
            if (picture.placed.isEmpty()) {
                ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "refused silently";
                EXPECT_EQ(layer().size(), before);
                EXPECT_EQ(alerts.messages(),
                          QStringList{QStringLiteral("The file \u201c%1.pdf\u201d cannot be "
                                                     "imported.")
                                          .arg(picture.name)});
                EXPECT_EQ(alerts.informativeTexts(), QStringList{QLatin1String(picture.reason)});
                continue;
            }
            ASSERT_TRUE(waitFor([&] { return layer().size() == before + 1; })) << "not placed";
            const platform::ImagePtr placed =
                layer().first()->imageOfType(LBGraphic::FillImageType);
            ASSERT_TRUE(placed);
            EXPECT_EQ(layer().first()->bounds().size(), picture.placed);
            if (picture.reason)
                EXPECT_TRUE(placed->loadError().contains(QLatin1String(picture.reason)))
                    << placed->loadError().toStdString();
            else
                EXPECT_TRUE(placed->loadError().isEmpty()) << placed->loadError().toStdString();
            EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        }
    }
}
