// The design drawer's own browsers in a real design window: the photo browser on a fixture
// folder and its commands, and the kit browser with the sample kit and the graphic builder.

#include "RecordedAlerts.h"
#include "WindowTestSupport.h"

#include "StandardDefaults.h"
#include "canvas/LBGraphicView.h"
#include "controls/LBTableCells.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "kitbrowser/SGCorbeilController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageBrowserView.h"
#include "platform/ui/Responder.h"
#include "shapes/LBImage.h"
#include "shapes/LBRectangle.h"
#include "shapes/ShapeClasses.h"
#include "window/ApplicationServices.h"
#include "window/LBClipArtController.h"
#include "window/LBDrawerController.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The shell's kit download page.
class DownloadPageServices : public ApplicationServices
{
public:
    void setDocumentWasOpened(bool) override {}
    QString kitDownloadURL() const override { return QStringLiteral("https://example.org/kits"); }
};

class DesignDrawerBrowsers : public DocumentTest
{
protected:
    DesignDrawerBrowsers()
    {
        registerShapeClasses();
        forgetSettings();
        defaults().setBool(true, QStringLiteral("LayersViewIsClosed"));
        DesignModeController::setFactory([] { return std::make_unique<LBEditController>(); });
        DesignDrawer::setFactory([] { return std::make_unique<LBDrawerController>(); });
        document->setOpenedExistingFile(true); // no layout chooser
        window = showWindowOnDocument(*document);
        edit = static_cast<LBEditController*>(window->editController());
        edit->openDrawer(false, true, false);
        drawer = static_cast<LBDrawerController*>(edit->drawerController());
    }
    ~DesignDrawerBrowsers() override
    {
        // The kit library is the process's: each test starts without the kits another
        // imported, the sample kit among them.
        QString kitLibrary;
        if (SGCorbeilController* kits = drawer ? drawer->corbeilController() : nullptr)
            kitLibrary = kits->libraryPath();
        if (document)
            document->close();
        document.reset();
        if (!kitLibrary.isEmpty())
            QDir(kitLibrary).removeRecursively();
        DesignModeController::setFactory({});
        DesignDrawer::setFactory({});
        ApplicationServices::setShared(nullptr);
        forgetSettings();
    }

    static void forgetSettings()
    {
        for (const char* key : {"LBDrawerIsClosed", "LayersViewIsClosed", "Graphics Drawer Width",
                                "Graphics Drawer Selection", "Graphics Drawer Open",
                                "SkipKitCheck3", "Photo Library Folder"})
            defaults().removeObjectForKey(QString::fromLatin1(key));
    }

    std::shared_ptr<LBRectangle> addPlaceholder(const QString& type)
    {
        auto placeholder = std::make_shared<LBRectangle>();
        placeholder->setBoundsNoOtherChanges(QRectF(10, 10, 100, 100));
        placeholder->setIsPlaceholder(true);
        placeholder->setPlaceholderTypeString(type);
        placeholder->setDrawPlaceholderText(true);
        document->insertGraphic(placeholder, 0, document->selectedLayerIndex());
        return placeholder;
    }

    QList<LBGraphicPtr> layerGraphics() const
    {
        return edit->selectedGraphicView()->graphics()->value(document->selectedLayerIndex());
    }

    QString writePicture(const QString& name)
    {
        const QString path = _pictures.filePath(name);
        QImage pixels(40, 30, QImage::Format_RGB32);
        pixels.fill(Qt::darkGreen);
        EXPECT_TRUE(pixels.save(path));
        return path;
    }

    QAction* photoOption(const char* selector, qint64 tag) const
    {
        for (QAction* item : drawer->photoOptionsMenu()->actions()) {
            if (platform::actionSelector(item) == QLatin1String(selector)
                && platform::actionTag(item) == tag)
                return item;
        }
        return nullptr;
    }

    RecordedAlerts alerts;
    LBWindowController* window = nullptr; // owned by the document
    LBEditController* edit = nullptr;     // owned by the window controller
    LBDrawerController* drawer = nullptr; // owned by the design controller
    QTemporaryDir _pictures;
};

} // namespace

TEST_F(DesignDrawerBrowsers, ThePhotoBrowserListsSortsAndInsertsFromItsFolder)
{
    ASSERT_NE(drawer, nullptr);
    writePicture(QStringLiteral("beach.png"));
    writePicture(QStringLiteral("Alps.png"));
    // A saved document and a kit are files to the user: their own pictures are not listed.
    for (const char* package : {"Card.quarnlb", "Wedding.icorbeil"}) {
        QDir(_pictures.path()).mkdir(QLatin1String(package));
        writePicture(QLatin1String(package) + QStringLiteral("/Preview.png"));
    }
    defaults().setObject(_pictures.path(), QStringLiteral("Photo Library Folder"));
    drawer->setMode(DesignDrawer::PhotosMode);
    LBClipArtController* photos = drawer->photoBrowser();
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(photos->editController(), edit);
    EXPECT_EQ(photos->view()->parentWidget(), drawer->view());
    // Shown at once and read: by name, ignoring case.
    EXPECT_EQ(photos->picturePaths(),
              (QStringList{_pictures.filePath("Alps.png"), _pictures.filePath("beach.png")}));
    EXPECT_EQ(photos->zoomFactor(), edit->zoomFactor());
    EXPECT_EQ(photos->topPageRect(), edit->topPageRect());

    // The options: descending, with the check marks on the current settings.
    photoOption("changePhotoFolderSortDirection:", 0)->trigger();
    EXPECT_FALSE(photos->folderSortUp());
    EXPECT_EQ(photos->picturePaths().first(), _pictures.filePath("beach.png"));
    Q_EMIT drawer->photoOptionsMenu()->aboutToShow();
    EXPECT_TRUE(photoOption("changePhotoFolderSortDirection:", 0)->isChecked());
    EXPECT_FALSE(photoOption("changePhotoFolderSortDirection:", 1)->isChecked());
    EXPECT_TRUE(photoOption("changePhotoFolderSortCriteria:", 0)->isChecked());
    photoOption("changePhotoFolderSortCriteria:", 1)->trigger();
    EXPECT_EQ(photos->folderSortCriteria(), platform::KXClipArtController::SortByDate);
    // A new picture shows after a reload.
    writePicture(QStringLiteral("cove.png"));
    photoOption("reloadiPhotoLibrary:", 0)->trigger();
    EXPECT_EQ(photos->picturePaths().size(), 3);

    // A double-click makes a new image in the design...
    const qsizetype before = layerGraphics().size();
    const int alps = int(photos->picturePaths().indexOf(_pictures.filePath("Alps.png")));
    Q_EMIT photos->browserView()->cellWasDoubleClicked(alps);
    ASSERT_EQ(layerGraphics().size(), before + 1);
    const auto* image = dynamic_cast<const LBImage*>(layerGraphics().first().get());
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->bounds().width() / image->bounds().height(), 40.0 / 30.0);
    // ...and the same browser shows again after another mode.
    drawer->setMode(DesignDrawer::ShapesMode);
    EXPECT_EQ(photos->view()->parentWidget(), nullptr);
    drawer->setMode(DesignDrawer::PhotosMode);
    EXPECT_EQ(drawer->photoBrowser(), photos);

    // The empty-folder button runs the drawer's chooser.
    platform::KXClipArtController::setFolderChooser(
        [](QWidget*, const QString& current) { return current + QStringLiteral("/Trips"); });
    QDir(_pictures.path()).mkdir(QStringLiteral("Trips"));
    platform::NotificationCenter::defaultCenter().post(platform::KXChoosePhotoLibraryNotification,
                                                       photos);
    platform::KXClipArtController::setFolderChooser({});
    EXPECT_EQ(photos->folder(), _pictures.filePath("Trips"));
    EXPECT_TRUE(photos->picturePaths().isEmpty());
}

// Each picture of the photo browser stands on a white card with a soft shadow, its name
// under it, as the thumbnails of the program's other browsers do.
TEST_F(DesignDrawerBrowsers, ThePhotoBrowserShowsEachPictureOnACardOverItsName)
{
    ASSERT_NE(drawer, nullptr);
    writePicture(QStringLiteral("Alps.png"));
    defaults().setObject(_pictures.path(), QStringLiteral("Photo Library Folder"));
    drawer->setMode(DesignDrawer::PhotosMode);
    LBClipArtController* photos = drawer->photoBrowser();
    ASSERT_NE(photos, nullptr);
    platform::ImageBrowserView* browser = photos->browserView();
    ASSERT_EQ(browser->numberOfItems(), 1);
    browser->loadVisiblePictures();
    ASSERT_TRUE(browser->hasLoadedPictureAtIndex(0));
    const QImage shown = browser->viewport()->grab().toImage();
    const QRect frame = browser->itemFrameAtIndex(0);
    const QRgb background = shown.pixel(frame.topLeft() + QPoint(1, 1));

    const QRect picture =
        LBThumbnailCell(nullptr).imageRectForFrame(frame, QSizeF(40, 30)).toRect();
    // At its own size (never enlarged), the shadow falling below the card.
    EXPECT_EQ(shown.pixelColor(picture.center()), QColor(Qt::darkGreen));
    EXPECT_EQ(shown.pixel(picture.left() - 10, picture.center().y()), background);
    const QRgb shadow = shown.pixel(picture.center().x(), picture.bottom() + 2);
    EXPECT_LT(qGray(shadow), qGray(background) - 8);
    EXPECT_EQ(qRed(shadow), qGreen(shadow)) << "not grey";
    // The name, in the caption under it.
    const QRect caption = LBThumbnailCell::textFrameForCellFrame(frame).toRect();
    int ink = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            ink += qGray(shown.pixel(x, y)) < 90;
    EXPECT_GT(ink, 5) << "no name under the picture";
}

TEST_F(DesignDrawerBrowsers, TheKitBrowserImportsTheSampleKitOnceAndBuildsGraphics)
{
    ASSERT_NE(drawer, nullptr);
    ASSERT_FALSE(LBDrawerController::sampleKitPath().isEmpty());
    drawer->setMode(DesignDrawer::KitsMode);
    SGCorbeilController* kits = drawer->corbeilController();
    ASSERT_NE(kits, nullptr);
    EXPECT_EQ(kits->graphicBuilder(), drawer);
    EXPECT_EQ(kits->view()->parentWidget()->parentWidget(), drawer->view());
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("SkipKitCheck3")));
    // The import waits for the next turn of the event loop.
    EXPECT_TRUE(alerts.isEmpty());
    QApplication::processEvents();
    const QString sampleInLibrary =
        kits->libraryPath() + QStringLiteral("/Kits/") + LBDrawerController::SampleKitFileName;
    EXPECT_TRUE(QFileInfo::exists(sampleInLibrary));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText, "A sample iCorbeil has been added to your library.");
    // Without a download page: the first sentence and OK.
    EXPECT_EQ(alerts[0].informativeText,
              "You can use the images in this kit to design labels and envelopes.");
    EXPECT_EQ(alerts[0].buttons, QStringList{"OK"});

    // Shown again, or with the check forgotten while the kit is there: nothing imported.
    drawer->setMode(DesignDrawer::ShapesMode);
    drawer->setMode(DesignDrawer::KitsMode);
    defaults().removeObjectForKey(QStringLiteral("SkipKitCheck3"));
    drawer->setMode(DesignDrawer::ShapesMode);
    drawer->setMode(DesignDrawer::KitsMode);
    QApplication::processEvents();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("SkipKitCheck3")));
    EXPECT_EQ(drawer->corbeilController(), kits);

    // With a download page the sheet offers it.
    DownloadPageServices services;
    ApplicationServices::setShared(&services);
    drawer->importLabelKits();
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts[1].buttons, (QStringList{"Go to Download Page", "No Thanks"}));
    EXPECT_TRUE(alerts[1].informativeText.endsWith("visit the Download Page now?"));
    // Going there with no browser (as here) says so.
    EXPECT_EQ(alerts[2].messageText, "The page could not be opened.");

    // A placeholder's type shows its kit graphics; a double-click puts one in the design.
    drawer->selectCorbeilImageType(QStringLiteral("Sticker"));
    int snowman = -1;
    const QList<SGObjectRecord> graphics = kits->graphicsArray();
    for (int i = 0; i < graphics.size(); ++i) {
        if (graphics[i].name == QLatin1String("Snowman"))
            snowman = i;
    }
    ASSERT_GE(snowman, 0);
    auto* browser = qobject_cast<platform::ImageBrowserView*>(kits->outlet("graphicBrowser"));
    ASSERT_NE(browser, nullptr);
    browser->setSelectionIndexes({snowman});
    const qsizetype before = layerGraphics().size();
    kits->imageBrowserCellWasDoubleClickedAtIndex(browser, snowman);
    ASSERT_EQ(layerGraphics().size(), before + 1);
    EXPECT_NE(dynamic_cast<const LBImage*>(layerGraphics().first().get()), nullptr);

    // Shift reaches the kit browser only while it shows.
    drawer->setMode(DesignDrawer::PhotosMode);
    drawer->setShiftKeyDown(true);
    EXPECT_FALSE(SGCorbeilController::shiftKeyDown());
    drawer->setMode(DesignDrawer::KitsMode);
    // (passed on; the kit browser keeps it only in its kit and graphic lists)
    drawer->setShiftKeyDown(false);
}

// The kit browser as the drawer shows it: a click on a list's row opens it, one level down;
// the kits' preview window (the button beside the path bar) shows Cancel and Choose in
// colours that read on their faces, in the program's palette and in a dark one.
TEST_F(DesignDrawerBrowsers, TheKitListsOpenOnAClickAndThePreviewsButtonsRead)
{
    drawer->setMode(DesignDrawer::KitsMode);
    QApplication::processEvents(); // the sample kit's import
    SGCorbeilController* kits = drawer->corbeilController();
    ASSERT_NE(kits, nullptr);
    const auto clickRow = [kits](const char* table, int row) {
        auto* list = qobject_cast<QTableView*>(kits->outlet(QLatin1String(table)));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->model()->rowCount(), row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    };
    clickRow("homeTable", 2); // Kit Types
    EXPECT_EQ(kits->mode(), 8);
    clickRow("intermediateTable", 0);
    EXPECT_EQ(kits->mode(), 9); // that kit type's kits

    auto* previewButton = qobject_cast<QAbstractButton*>(kits->outlet("coverFlowButton"));
    ASSERT_NE(previewButton, nullptr);
    ASSERT_TRUE(previewButton->isVisibleTo(kits->view()));
    previewButton->click();
    auto* preview = qobject_cast<QWidget*>(kits->outlet("coverFlowWindow"));
    ASSERT_TRUE(preview && preview->isVisible());
    // WCAG's contrast of two colours, 1 to 21.
    const auto contrast = [](const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF())
                   + 0.0722 * linear(c.blueF());
        };
        const double l1 = luminance(a), l2 = luminance(b);
        return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
    };
    const QPalette standard = QApplication::palette();
    QPalette dark = standard;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::ButtonText, Qt::white);
    for (const auto& [name, palette] :
         {std::pair{"the program's palette", standard}, std::pair{"a dark palette", dark}}) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        for (const char* outlet : {"coverFlowCancelButton", "coverFlowChooseButton"}) {
            auto* button = qobject_cast<QPushButton*>(kits->outlet(QLatin1String(outlet)));
            ASSERT_NE(button, nullptr) << outlet;
            const QPalette shown = button->palette();
            EXPECT_GE(contrast(shown.color(QPalette::ButtonText), shown.color(QPalette::Button)),
                      4.5)
                << button->text().toStdString();
        }
    }
    QApplication::setPalette(standard);
    kits->coverFlowCancelAction();
}

TEST_F(DesignDrawerBrowsers, OneKitFileFillsOneSelectedPlaceholder)
{
    ASSERT_NE(drawer, nullptr);
    const QString a = writePicture(QStringLiteral("a.png"));
    const QString b = writePicture(QStringLiteral("b.png"));
    auto placeholder = addPlaceholder(QStringLiteral("Logo"));
    LBGraphicView* canvas = edit->selectedGraphicView();
    const qsizetype before = layerGraphics().size();

    // Two files: two new images, the placeholder stays as it was.
    canvas->selectGraphic(placeholder);
    drawer->insertCorbeilFiles({a, b}, {"{40, 30}", "{40, 30}"}, false, false);
    EXPECT_EQ(layerGraphics().size(), before + 2);
    EXPECT_TRUE(placeholder->drawsPlaceholderText());

    // One file for the one selected placeholder: it is filled, nothing is added.
    canvas->clearSelection();
    canvas->selectGraphic(placeholder);
    drawer->insertCorbeilFiles({a}, {"{40, 30}"}, false, false);
    EXPECT_FALSE(placeholder->drawsPlaceholderText());
    if (canvas->croppingImage())
        canvas->insertNewline(nullptr);
    EXPECT_EQ(layerGraphics().size(), before + 2);
}
