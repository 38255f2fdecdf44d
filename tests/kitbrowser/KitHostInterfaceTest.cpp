// What a host sees of the browser: double-clicks reaching its graphic builder, the
// pasteboard for copy and drag, the shift key, deleting kits to the Trash, the import
// panel, the kit information sheet, the cover flow, the previews, and the sample kit.

#include "FilePanelAnswer.h"
#include "FileTestSupport.h"
#include "KitBrowserTestSupport.h"
#include "LargePictures.h"
#include "WaitFor.h"

#include "kitbrowser/SGAttachedWindow.h"
#include "kitbrowser/SGImageBrowserView.h"
#include "platform/core/FileNames.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/CoverFlowView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/UtilityWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QUrl>

namespace kit_host_interface_test {

using namespace kitbrowsertest;
using kitfixtures::Graphic;
using kitfixtures::Kit;

namespace {

// Builds one fixture graphic whose picture is the named file, square at `pixels` on each side (6
// unless given). The type decides the rest: a quick page gets two pictures and an embellishment
// becomes a sticker, so one kit can cover the paper, quick-page and plain cases the builder tests
// tell apart.
Graphic graphicInFile(const QString& name, const QString& type, const QString& filename,
                      int pixels = 6)
{
    Graphic g;
    g.name = name;
    g.type = type;
    g.filename = filename;
    g.pixels = pixels;
    // Each fixture graphic also gets a detailed thumbnail, which the shift-key test needs when it
    // asks for the detailed image path.
    g.detailThumbnail = true;
    if (type == VQQuickPage)
        g.numberOfPictures = 2;
    if (type == VQEmbellishment)
        g.subtype = VQSticker;
    return g;
}

// Fixture for the host-facing tests: each test starts with a browser already up and reaches the
// controller through `_controller` and the named outlets.
class KitHostInterface : public KitBrowserViewTest
{
public:
    void SetUp() override
    {
        KitBrowserViewTest::SetUp();
        // Runs after the base SetUp, which the browser needs in place first; the browser is named
        // "Corbeils" and sized 480 × 560.
        startBrowser(QStringLiteral("Corbeils"), QSize(480, 560));
    }

    // Imports a kit and shows all its graphics (mode 3).
    void showGraphicsOf(const Kit& kit)
    {
        // The kit is written to disk and imported, then home row 0 is activated to list kits, so
        // the kit's position in `kitsArray` matches its cell in the kit browser.
        _controller->importCorbeil(writeKit(kit), 0, 1, false);
        _controller->tableViewRowActivated(QStringLiteral("homeTable"), 0);
        const int index = int(kitNames(_controller->kitsArray()).indexOf(kit.name));
        ASSERT_GE(index, 0);
        _controller->imageBrowserCellWasDoubleClickedAtIndex(
            outlet<platform::ImageBrowserView>("kitBrowser"), index);
        // A kit with several graphic types stops in mode 2 with a type list; row 0 of that list is
        // taken to reach the full graphic listing. A kit that goes straight to mode 3 skips this
        // step.
        if (_controller->mode() == 2)
            _controller->tableViewRowActivated(QStringLiteral("intermediateTable"), 0);
        ASSERT_EQ(_controller->mode(), 3);
    }

    // Three graphics of different types and sizes (6, 8 and 10 pixels) with author "Ann". Each
    // test can then tell from a size or a flag which graphic reached the builder.
    Kit shapesKit()
    {
        Kit kit;
        kit.name = QStringLiteral("Shapes");
        kit.author = QStringLiteral("Ann");
        kit.graphics = {graphicInFile("Sky Paper", VQPaper, "sky.png", 6),
                        graphicInFile("Star", VQEmbellishment, "star.png", 8),
                        graphicInFile("Photo Page", VQQuickPage, "page.png", 10)};
        return kit;
    }

    // The graphic browser's index of the graphic.
    int indexOf(const QString& name) const
    {
        // Returns -1 for a name that is not in the current graphic list.
        return int(objectNames(_controller->graphicsArray()).indexOf(name));
    }

    SGImageBrowserView* graphicBrowser() { return outlet<SGImageBrowserView>("graphicBrowser"); }
};

} // namespace

// A double-click on a graphic sends the selected graphics to the host's builder: their file paths,
// their sizes as "{w, h}" strings, and paper and quick-page flags. It also posts
// SGGraphicsWereDoubleClickedNotification.
TEST_F(KitHostInterface, DoubleClickHandsThePathsSizesAndFlagsToTheBuilder)
{
    showGraphicsOf(shapesKit());
    RecordingBuilder builder;
    _controller->setGraphicBuilder(&builder);
    int notified = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        SGGraphicsWereDoubleClickedNotification, _controller.get(),
        [&](const platform::Notification&) { ++notified; });
    // Imported kits land in Kits/<name>.icorbeil under the library, with their pictures in Images,
    // so the expected paths are built from there.
    const QString images = libraryPath() + QStringLiteral("/Kits/Shapes.icorbeil/Images/");
    struct Case
    {
        QStringList selected;
        QStringList files;
        QStringList sizes;
        bool paper;
        bool quickPage;
    };
    // The last case selects Sky Paper and then Star, but the builder is expected to list Star's
    // file and size first. Because a paper is mixed with a non-paper, both flags are expected
    // false.
    const Case cases[] = {
        {{"Sky Paper"}, {images + "sky.png"}, {"{6, 6}"}, true, false},
        {{"Photo Page"}, {images + "page.png"}, {"{10, 10}"}, false, true},
        {{"Star"}, {images + "star.png"}, {"{8, 8}"}, false, false},
        {{"Sky Paper", "Star"},
         {images + "star.png", images + "sky.png"},
         {"{8, 8}", "{6, 6}"},
         false,
         false},
    };
    for (const Case& c : cases) {
        QList<int> indexes;
        for (const QString& name : c.selected)
            indexes.append(indexOf(name));
        graphicBrowser()->setSelectionIndexes(indexes);
        builder.inserted.clear();
        // The clicked index is only the first selected one; the builder gets the whole selection
        // either way.
        _controller->imageBrowserCellWasDoubleClickedAtIndex(graphicBrowser(), indexes.first());
        ASSERT_EQ(builder.inserted.size(), 1) << c.selected.join(u',').toStdString();
        EXPECT_EQ(builder.inserted.first().files, c.files);
        EXPECT_EQ(builder.inserted.first().sizes, c.sizes);
        EXPECT_EQ(builder.inserted.first().isPaper, c.paper);
        EXPECT_EQ(builder.inserted.first().isQuickPage, c.quickPage);
    }
    // Four cases give four double-clicks, and each posts exactly one notification.
    EXPECT_EQ(notified, 4);
    // The selected paths are those of the last case, in the same order the builder received.
    EXPECT_EQ(_controller->selectedImageFilePaths(),
              (QStringList{images + "star.png", images + "sky.png"}));

    // A real double-click on an item reaches the builder too; without a builder only the
    // notification goes out.
    graphicBrowser()->setSelectionIndexes({indexOf("Star")});
    builder.inserted.clear();
    // The single click comes before the double-click, as a real user's would, so the view's own
    // event handling runs rather than a direct controller call.
    QTest::mouseClick(graphicBrowser()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      graphicBrowser()->itemFrameAtIndex(indexOf("Star")).center());
    QTest::mouseDClick(graphicBrowser()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       graphicBrowser()->itemFrameAtIndex(indexOf("Star")).center());
    EXPECT_EQ(builder.inserted.size(), 1);
    // With the builder unset, the next double-click inserts nothing but still notifies. That takes
    // the count from 4, through the real double-click at 5, to 6.
    _controller->setGraphicBuilder(nullptr);
    _controller->imageBrowserCellWasDoubleClickedAtIndex(graphicBrowser(), indexOf("Star"));
    EXPECT_EQ(builder.inserted.size(), 1);
    EXPECT_EQ(notified, 6);
    // Outside graphic modes there are no selected paths.
    _controller->switchToMode(1, _controller->mode(), true);
    EXPECT_TRUE(_controller->selectedImageFilePaths().isEmpty());
}

// With a builder set, copying puts the builder's own type first on the pasteboard and the file
// names second. Both come from the selected graphic.
TEST_F(KitHostInterface, PasteboardHoldsTheBuildersDataAndTheFileNames)
{
    showGraphicsOf(shapesKit());
    RecordingBuilder builder;
    _controller->setGraphicBuilder(&builder);
    graphicBrowser()->setSelectionIndexes({indexOf("Sky Paper")});
    QMimeData data;
    platform::Pasteboard pasteboard(&data);
    // The builder is handed the selection the same way as on a double-click, so the paper flag and
    // the 6-pixel size appear here too.
    _controller->placeSelectedGraphicsOnPasteboard(pasteboard);
    EXPECT_EQ(builder.typeOnEntry, QString(QLatin1String("")));
    ASSERT_EQ(builder.pasted.size(), 1);
    EXPECT_TRUE(builder.pasted.first().isPaper);
    EXPECT_EQ(builder.pasted.first().sizes, QStringList{"{6, 6}"});
    EXPECT_EQ(pasteboard.types(),
              (QStringList{"Quarn Print Line 1", platform::FilenamesPboardType}));
    EXPECT_EQ(data.data(QStringLiteral("application/x-quarn-print-line-1")),
              QByteArrayLiteral("graphics list"));
    ASSERT_EQ(data.urls().size(), 1);
    // The file URL on the pasteboard is the same file the builder was given.
    EXPECT_EQ(data.urls().first().toLocalFile(), builder.pasted.first().files.first());
}

// With no builder, the pasteboard type comes from the file's extension, and the file name list
// follows it.
TEST_F(KitHostInterface, PasteboardWithoutABuilderTypesTheFileByItsExtension)
{
    Kit kit;
    kit.name = QStringLiteral("Files");
    // "b.PNG" checks that the extension is matched without regard to case.
    kit.graphics = {graphicInFile("a", VQFrame, "a.png"), graphicInFile("b", VQFrame, "b.PNG"),
                    graphicInFile("c", VQFrame, "c.pdf"), graphicInFile("d", VQFrame, "d.eps"),
                    graphicInFile("e", VQFrame, "e.jpg"), graphicInFile("f", VQFrame, "f.jpg")};
    QImage photo(4, 4, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    photo.save(&jpeg, "JPEG");
    // These bytes are not a real PDF. Since the type still comes out as PDF, the choice goes by
    // the extension and not the content.
    kit.graphics[2].fileData = "%PDF-1.4 not really";
    kit.graphics[3].fileData = "%!PS-Adobe-3.0 EPSF-3.0";
    kit.graphics[4].fileData = jpeg.data();
    // The head of a JPEG of 16,000 × 16,000 pixels, up to its data.
    const QByteArray huge = plainJpeg(QSize(16000, 16000));
    // Cutting the file just past that marker keeps the fixture small, while the header still
    // declares 16,000 × 16,000.
    kit.graphics[5].fileData = huge.left(huge.indexOf("\xff\xda") + 14);
    showGraphicsOf(kit);
    // JPEG is the one type that is converted: it goes on the pasteboard as TIFF, while PNG, PDF
    // and EPS keep their own types.
    const std::pair<QString, QString> cases[] = {{"a", "image/png"},
                                                 {"b", "image/png"},
                                                 {"c", "application/pdf"},
                                                 {"d", "application/postscript"},
                                                 {"e", "image/tiff"}};
    for (const auto& [name, mime] : cases) {
        graphicBrowser()->setSelectionIndexes({indexOf(name)});
        QMimeData data;
        platform::Pasteboard pasteboard(&data);
        _controller->placeSelectedGraphicsOnPasteboard(pasteboard);
        EXPECT_EQ(platform::mimeTypeForPasteboardType(pasteboard.types().value(0)), mime)
            << name.toStdString();
        EXPECT_EQ(pasteboard.types().value(1), platform::FilenamesPboardType);
        EXPECT_EQ(data.urls().size(), 1);
        const QByteArray bytes = data.data(mime);
        // A TIFF file starts with its byte-order mark, "II*" or "MM", so the converted bytes can
        // be checked without decoding them.
        if (mime == QLatin1String("image/tiff")) {
            // Converted, so the data is what its type says.
            EXPECT_TRUE(bytes.startsWith("II*") || bytes.startsWith("MM"))
                << bytes.left(4).toHex().toStdString();
        } else {
            // The types that are not converted carry the graphic's file bytes as they are.
            EXPECT_EQ(bytes, _controller->imageDataForObjectAtIndex(indexOf(name)));
        }
    }
    EXPECT_EQ(platform::mimeTypeForPasteboardType(platform::PNGPboardType),
              QStringLiteral("image/png"));

    // A picture stating more pixels than the program reads is not decoded to be converted:
    // its file alone goes, for the program it goes to to refuse with its size.
    graphicBrowser()->setSelectionIndexes({indexOf("f")});
    QMimeData data;
    platform::Pasteboard pasteboard(&data);
    _controller->placeSelectedGraphicsOnPasteboard(pasteboard);
    // With the picture not decoded, only the file name list goes on the pasteboard, with no image
    // type in front of it.
    EXPECT_EQ(pasteboard.types(), QStringList{platform::FilenamesPboardType});
    ASSERT_EQ(data.urls().size(), 1);
    EXPECT_TRUE(data.urls().first().toLocalFile().endsWith("/f.jpg"));
}

// Holding shift switches graphics to their detailed thumbnails and kits to their designer
// pictures. The image version goes up so views reload.
TEST_F(KitHostInterface, ShiftShowsArtistsAndDetailedThumbnails)
{
    Kit kit = shapesKit();
    kit.artist = true;
    showGraphicsOf(kit);
    const SGObjectRecord star = _controller->graphicsArray().at(indexOf("Star"));
    EXPECT_TRUE(_controller->imageRepresentationPath(star).endsWith(
        QStringLiteral("/Thumbnails/star_thumbnail.png")));
    // The version starts at 1 in a fresh browser, and pressing shift takes it to 2.
    EXPECT_EQ(SGCorbeilController::imageVersion(), 1u);
    _controller->setShiftKeyDown(true);
    EXPECT_TRUE(SGCorbeilController::shiftKeyDown());
    EXPECT_EQ(SGCorbeilController::imageVersion(), 2u);
    EXPECT_TRUE(_controller->imageRepresentationPath(star).endsWith(
        QStringLiteral("/Thumbnails_Detailed/star_detail.png")));
    // Shapes is the only kit, so it comes first in `allKits`.
    const SGKitRecord shapes = _controller->allKits().first();
    EXPECT_TRUE(_controller->imageRepresentationPath(shapes).endsWith(
        QStringLiteral("/Shapes.icorbeil/Artist.jpg")));
    // The artist picture can be loaded, not just named.
    EXPECT_FALSE(_controller->imageRepresentation(shapes).isEmpty());
    _controller->setShiftKeyDown(false);
    EXPECT_TRUE(
        _controller->imageRepresentationPath(shapes).endsWith(QStringLiteral("/Kit_Preview.png")));
    // Outside kit and graphic modes the key is not taken.
    _controller->switchToMode(0, _controller->mode(), true);
    _controller->setShiftKeyDown(true);
    EXPECT_FALSE(SGCorbeilController::shiftKeyDown());
}

// Deleting kits moves their packages to the Trash and removes them from the list. A confirmation
// alert comes after, until the user suppresses it.
TEST_F(KitHostInterface, DeletingKitsMovesThemToTheTrash)
{
    for (const char* name : {"A", "B", "C", "D", "E"})
        _controller->importCorbeil(writeKit(kitfixtures::tinyKit(QString::fromLatin1(name), 1)), 0,
                                   1, false);
    _alerts.clear();
    // The location inside the generic data folder where this test expects trashed packages to
    // appear.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/Trash/files");
    // Opens the delete sheet, whose button stays disabled until a box is ticked. Rows are looked
    // up by name in `allKits` each time, because earlier deletions shift the rows.
    const auto deleteKits = [&](const QStringList& names) {
        _controller->deleteKitsAction();
        auto* button = outlet<QPushButton>("deleteButton");
        EXPECT_FALSE(button->isEnabled());
        for (const QString& name : names) {
            const int row = int(kitNames(_controller->allKits()).indexOf(name));
            _controller->tableViewSetObjectValue(QStringLiteral("deleteTable"), true,
                                                 QStringLiteral("checkbox"), row);
        }
        // The button is enabled only once at least one kit is ticked.
        EXPECT_EQ(button->isEnabled(), !names.isEmpty());
        _controller->deleteCheckedKits();
    };
    deleteKits({"B"});
    EXPECT_EQ(kitNames(_controller->allKits()), (QStringList{"A", "C", "D", "E"}));
    EXPECT_FALSE(QFileInfo::exists(kitsFolder() + QStringLiteral("/B.icorbeil")));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/B.icorbeil/contents.xml")));
    ASSERT_EQ(_alerts.size(), 1);
    EXPECT_EQ(_alerts[0].messageText, QStringLiteral("The selected kit was deleted."));
    EXPECT_EQ(_alerts[0].informativeText,
              QStringLiteral("The kit file has been moved to the Trash."));
    EXPECT_TRUE(_alerts[0].showsSuppressionButton);
    // After deleting, the browser is back in mode 0.
    EXPECT_EQ(_controller->mode(), 0);

    // The fixture answers the next alert as if the suppression box were ticked. That answer writes
    // DisableDeleteConfirmation, which the third deletion respects.
    _suppressAlerts = true;
    deleteKits({"C", "D"});
    EXPECT_EQ(kitNames(_controller->allKits()), (QStringList{"A", "E"}));
    ASSERT_EQ(_alerts.size(), 2);
    EXPECT_EQ(_alerts[1].messageText, QStringLiteral("The selected kits were deleted."));
    EXPECT_EQ(_alerts[1].informativeText,
              QStringLiteral("The kit files have been moved to the Trash."));
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(
        QStringLiteral("DisableDeleteConfirmation")));
    // One kit again, but no alert is added because of the stored default.
    deleteKits({"E"});
    EXPECT_EQ(_alerts.size(), 2); // asked not to confirm again
    EXPECT_EQ(kitNames(_controller->allKits()), QStringList{"A"});
}

// When the Trash cannot take a kit, its package stays in the library, the kit stays listed, and
// the alert names the kit that was kept.
TEST_F(KitHostInterface, AKitTheTrashRefusesStaysAndIsReported)
{
    for (const char* name : {"A", "B"})
        _controller->importCorbeil(writeKit(kitfixtures::tinyKit(QString::fromLatin1(name), 1)), 0,
                                   1, false);
    _alerts.clear();
    // The Trash cannot be made: a file stands where its folder would go (and the item does
    // not land anywhere else instead).
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/Trash");
    // An empty file with the Trash folder's own name blocks the folder from being created.
    QFile blocker(trash);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTemporaryDir elsewhere;
    const QString folder = QDir::currentPath();
    // The working directory is moved to an empty temporary folder. If the package were moved to
    // some relative path instead, it would show up there and fail the emptiness check below.
    QDir::setCurrent(elsewhere.path());
    _controller->deleteKitsAction();
    _controller->tableViewSetObjectValue(QStringLiteral("deleteTable"), true,
                                         QStringLiteral("checkbox"), 1);
    _controller->deleteCheckedKits();
    // The folder and the blocking file are restored before any assertion, so a failed check cannot
    // leave them behind for later tests.
    QDir::setCurrent(folder);
    QFile::remove(trash);
    EXPECT_TRUE(entriesOf(elsewhere.path()).isEmpty());
    EXPECT_EQ(kitNames(_controller->allKits()), (QStringList{"A", "B"}));
    EXPECT_TRUE(QFileInfo::exists(kitsFolder() + QStringLiteral("/B.icorbeil/contents.xml")));
    ASSERT_EQ(_alerts.size(), 1);
    // The alert's title does not report a deletion, and the informative text names B.
    EXPECT_FALSE(_alerts[0].messageText.contains(QStringLiteral("deleted")));
    EXPECT_TRUE(_alerts[0].informativeText.contains(QStringLiteral("B")));

    // Of two kits, the one the Trash takes goes; the other is listed.
    platform::FileOperationHooks hooks;
    // The hook refuses only the package ending in /B.icorbeil and passes every other path to
    // QFile::moveToTrash.
    hooks.moveToTrash = [](const QString& path, QString* pathInTrash) {
        return !path.endsWith(QLatin1String("/B.icorbeil"))
               && QFile::moveToTrash(path, pathInTrash);
    };
    platform::setFileOperationHooks(hooks);
    // Rows 0 and 1 are A and B; A can be moved, B cannot.
    _controller->deleteKitsAction();
    _controller->tableViewSetObjectValue(QStringLiteral("deleteTable"), true,
                                         QStringLiteral("checkbox"), 0);
    _controller->tableViewSetObjectValue(QStringLiteral("deleteTable"), true,
                                         QStringLiteral("checkbox"), 1);
    _controller->deleteCheckedKits();
    EXPECT_EQ(kitNames(_controller->allKits()), QStringList{"B"});
    ASSERT_EQ(_alerts.size(), 2);
    EXPECT_EQ(_alerts[1].messageText, QStringLiteral("The selected kit was deleted."));
    // The wording is singular because only one kit went. The informative text tells the user the
    // other kit is still in the library.
    EXPECT_TRUE(_alerts[1].informativeText.contains(QStringLiteral("still in the library")));
}

// The import panel is a standard file dialog. Kit packages can be chosen in it like ordinary
// files, several at once.
TEST_F(KitHostInterface, TheImportPanelTakesKitPackagesLikeFiles)
{
    const QString a = writeKit(kitfixtures::tinyKit(QStringLiteral("Alpha"), 1));
    const QString b = writeKit(kitfixtures::tinyKit(QStringLiteral("Beta"), 1));
    // Index 0 of the plus/minus control opens the import panel.
    _controller->plusMinusAction(0);
    QFileDialog* panel = nullptr;
    // The panel is found as whichever QFileDialog is visible among the top-level widgets. If more
    // than one is visible, the last one wins.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            panel = dialog;
    }
    ASSERT_TRUE(panel);
    panel->setDirectory(_sources.path());
    // The names are quoted and separated by a space, which is how a file dialog's name field takes
    // more than one file.
    ASSERT_TRUE(typeIntoFilePanel(
        panel,
        QStringLiteral("\"%1\" \"%2\"").arg(QFileInfo(a).fileName(), QFileInfo(b).fileName())));
    // Accept is invoked by name, the same way the dialog's own button would trigger it.
    QMetaObject::invokeMethod(panel, "accept");
    // The import runs on the next turn of the event loop.
    EXPECT_TRUE(_controller->allKits().isEmpty());
    ASSERT_TRUE(waitFor([&] { return _controller->allKits().size() == 2; }));
    EXPECT_EQ(kitNames(_controller->allKits()), (QStringList{"Alpha", "Beta"}));
    ASSERT_EQ(_alerts.size(), 1);
    EXPECT_TRUE(
        _alerts[0].messageText.startsWith(QStringLiteral("The kits were successfully imported.")));
}

// The information sheet fills its license, type and designer fields from whichever kit row is
// selected, and refills them when the selection changes.
TEST_F(KitHostInterface, KitInformation)
{
    Kit paper = kitfixtures::tinyKit(QStringLiteral("Exclusive"), 1);
    paper.licenseType = VQCommercialExclusiveLicense;
    Kit free = kitfixtures::tinyKit(QStringLiteral("Free"), 1);
    free.licenseType = VQPublicDomainLicense;
    free.kitType = VQStampKitType;
    free.kitSize = VQ4x6KitSize;
    _controller->importCorbeils({writeKit(paper), writeKit(free)});
    // Opening the sheet selects the first kit, Exclusive, whose type and size stay at the
    // fixture's values.
    _controller->corbeilInfoAction();
    const auto field = [&](const char* name) { return outlet<QLabel>(name); };
    EXPECT_EQ(field("infoLicenseField")->text(), QStringLiteral("Commercial"));
    EXPECT_EQ(field("infoKitTypeField")->text(), QStringLiteral("Paper, 12x12 inches"));
    EXPECT_EQ(field("infoDesignerNameField")->text(), QStringLiteral("Fixture Artist"));
    // Selecting row 1 brings up Free: its public-domain license, and its stamp type with 4x6 size.
    outlet<QTableView>("infoKitTable")->selectRow(1);
    EXPECT_EQ(field("infoLicenseField")->text(), QStringLiteral("Public Domain"));
    EXPECT_EQ(field("infoKitTypeField")->text(), QStringLiteral("Stamps, 4x6 inches (brag)"));
    // The name column shows each kit's name with its designer in parentheses.
    EXPECT_EQ(_controller->tableViewObjectValue(QStringLiteral("infoReleaseTable"),
                                                QStringLiteral("version"), 0),
              QStringLiteral("1.0"));
    EXPECT_EQ(_controller->tableViewObjectValue(QStringLiteral("infoKitTable"),
                                                QStringLiteral("name"), 0),
              QStringLiteral("Exclusive (Fixture Artist)"));
}

// The designer's picture shows beside each kit's information, whatever bytes the name of the
// kit's package holds.
TEST_F(KitHostInterface, KitInformationShowsTheDesignersPicture)
{
    // Both kits carry a designer picture; only the package names differ.
    Kit plain = kitfixtures::tinyKit(QStringLiteral("Plain"), 1);
    plain.artist = true;
    Kit named = kitfixtures::tinyKit(QStringLiteral("Named"), 1);
    named.artist = true;
    // (Qt's file classes, which the fixture clears the library with, cannot reach the name.)
    const QByteArray package = "/Caf\xe9.icorbeil";
    // The guard removes both the source and the imported copy through their raw byte paths, even
    // when an assertion ends the test early.
    const auto removed = qScopeGuard([&] {
        removeTreeOfBytes(platform::nativeFromPath(_sources.path()) + package);
        removeTreeOfBytes(platform::nativeFromPath(kitsFolder()) + package);
    });
    // `mid(1)` drops the leading slash, giving the package's file name to write the kit under.
    _controller->importCorbeils(
        {writeKit(plain), writeKit(named, platform::pathFromNative(package.mid(1)))});
    _controller->corbeilInfoAction();
    auto* table = outlet<QTableView>("infoKitTable");
    auto* picture = outlet<QLabel>("infoArtistImageView");
    ASSERT_TRUE(table && picture);
    ASSERT_EQ(table->model()->rowCount(), 2);
    // Each row is selected in turn, and the picture must be present for both. That includes the
    // kit whose package name holds the raw bytes.
    for (int row = 0; row < 2; ++row) {
        table->selectRow(row);
        EXPECT_FALSE(picture->pixmap().isNull())
            << "no picture of the designer of "
            << _controller
                   ->tableViewObjectValue(QStringLiteral("infoKitTable"), QStringLiteral("name"),
                                          row)
                   .toString()
                   .toStdString();
    }
}

// The cover flow window lists the imported kits; choosing one closes the window and opens that
// kit's graphics.
TEST_F(KitHostInterface, CoverFlowChoosesAKit)
{
    _controller->importCorbeils({writeKit(kitfixtures::tinyKit(QStringLiteral("One"), 1)),
                                 writeKit(kitfixtures::tinyKit(QStringLiteral("Two"), 1))});
    // The preview button and the kit list come first, because the cover flow action is driven from
    // that state.
    _controller->showPreviewButton();
    _controller->tableViewRowActivated(QStringLiteral("homeTable"), 0);
    _controller->coverFlowButtonAction();
    auto* window = outlet<platform::UtilityWindow>("coverFlowWindow");
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(outlet<QLabel>("coverFlowCountField")->text(), QStringLiteral("2 kit(s)"));
    auto* view = outlet<platform::CoverFlowView>("coverFlowView");
    // The view holds one item more than the two kits the count field reports.
    EXPECT_EQ(view->numberOfItems(), 3);
    view->setSelectedIndex(2);
    _controller->coverFlowChooseAction();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(_controller->mode(), 3);
    // Index 2 picked in the cover flow leads to the kit named Two.
    EXPECT_EQ(_controller->selectedKit()->name, QStringLiteral("Two"));
}

// A right-click on a graphic opens an attached preview window. Any selection change closes it. Its
// kit link goes back to the kit list, showing only that kit.
TEST_F(KitHostInterface, PreviewsOnRightClick)
{
    showGraphicsOf(shapesKit());
    SGImageBrowserView* browser = graphicBrowser();
    const int star = indexOf("Star");
    // A right-click at the item's center is enough to open the preview; no selection is made
    // first.
    QTest::mouseClick(browser->viewport(), Qt::RightButton, Qt::NoModifier,
                      browser->itemFrameAtIndex(star).center());
    auto* preview = qobject_cast<SGAttachedWindow*>(_controller->previewWindow());
    ASSERT_TRUE(preview);
    // The preview opens on side 0 or side 2 of the item, depending on where there is room.
    EXPECT_TRUE(preview->side() == 0 || preview->side() == 2);
    EXPECT_EQ(outlet<QLabel>("graphicPreviewTitleField")->text(), QStringLiteral("Star"));
    EXPECT_EQ(outlet<QLabel>("graphicPreviewKitField")->text(), QStringLiteral("Shapes (Ann)"));
    EXPECT_EQ(outlet<QLabel>("graphicPreviewTagsField")->text(), QStringLiteral("none"));
    // Any selection change closes it (and is announced); the kit link shows the graphic's
    // kit alone.
    int announced = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        SGGraphicSelectionChangedNotification, _controller.get(),
        [&](const platform::Notification&) { ++announced; });
    // Selecting index 0 is enough to close the preview, and it posts exactly one selection-changed
    // notification.
    browser->setSelectionIndexes({0});
    EXPECT_FALSE(_controller->previewWindow());
    EXPECT_EQ(announced, 1);
    _controller->showPreviewForGraphicAtIndex(star, QRect(10, 10, 50, 50));
    // The preview is reopened directly, so the kit link has a graphic to act on.
    _controller->kitLinkAction();
    EXPECT_FALSE(_controller->previewWindow());
    EXPECT_EQ(_controller->mode(), 1);
    EXPECT_EQ(kitNames(_controller->kitsArray()), QStringList{"Shapes"});
    // Artists show no preview; kits do, with their texts.
    _controller->showPreviewForKitAtIndex(0, QRect(10, 10, 50, 50));
    ASSERT_TRUE(_controller->previewWindow());
    EXPECT_EQ(outlet<QLabel>("kitPreviewTitleField")->text(), QStringLiteral("Shapes (Ann)"));
    EXPECT_EQ(outlet<QLabel>("kitPreviewDescriptionField")->text(), QStringLiteral("none"));
    _controller->closePreviewWindow();
    // Home row 1 leads to mode 4, the mode in which right-clicks give no preview.
    _controller->tableViewRowActivated(QStringLiteral("homeTable"), 1);
    ASSERT_EQ(_controller->mode(), 4);
    _controller->imageBrowserCellWasRightClickedAtIndex(
        outlet<platform::ImageBrowserView>("kitBrowser"), 0);
    EXPECT_FALSE(_controller->previewWindow());
}

// Wherever the browser's window stands (here away from the screen's top left), a preview
// opened by a right click on an item lies on the screen and its arrow points at the item:
// at the item's height, its tip on the item's edge, or within the room the arrow takes
// beside it where the screen is too narrow for the preview beside the item.
TEST_F(KitHostInterface, APreviewPointsAtItsItemWhereverTheWindowIs)
{
    showGraphicsOf(shapesKit());
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect visible = screen->availableGeometry();
    // Moving the host moves the browser's window away from the screen's corner, so a placement
    // that ignored the window's position would be caught.
    _host.resize(360, 300);
    _host.move(visible.topLeft() + QPoint(301, 177));
    // Window moves can be applied by the windowing system after the call returns, so the test
    // waits for the new position.
    ASSERT_TRUE(waitFor([&] { return _host.pos() == visible.topLeft() + QPoint(301, 177); }));
    SGImageBrowserView* browser = graphicBrowser();
    for (const char* name : {"Sky Paper", "Star", "Photo Page"}) {
        SCOPED_TRACE(name);
        const int index = indexOf(QLatin1String(name));
        const QRect frame = browser->itemFrameAtIndex(index);
        QTest::mouseClick(browser->viewport(), Qt::RightButton, Qt::NoModifier, frame.center());
        auto* preview = qobject_cast<SGAttachedWindow*>(_controller->previewWindow());
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(visible.contains(preview->QWidget::geometry()))
            << "the preview stands off the screen at " << preview->x() << ", " << preview->y();
        // The tip: the outline's point farthest out on the arrow's side.
        const QPainterPath outline = preview->outline();
        // Sides 2, 6 and 7 take the leftmost point of the outline as the tip; every other side
        // takes the rightmost.
        QPointF tip = outline.elementAt(0);
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPointF p = outline.elementAt(i);
            if (preview->side() == 2 || preview->side() == 6 || preview->side() == 7
                    ? p.x() < tip.x()
                    : p.x() > tip.x())
                tip = p;
        }
        // The tip is compared in global coordinates, because the preview and the item live in
        // different widgets.
        const QPointF tipOnScreen = preview->mapToGlobal(tip);
        const QRectF item(browser->viewport()->mapToGlobal(frame.topLeft()), frame.size());
        // The item is widened by 52 on each side and 2 above and below. That leaves room for the
        // case where the tip falls within the arrow's width beside the item instead of on its
        // edge.
        EXPECT_TRUE(item.adjusted(-52, -2, 52, 2).contains(tipOnScreen))
            << "the arrow points at " << tipOnScreen.x() << ", " << tipOnScreen.y()
            << ", the item lies at " << item.x() << ", " << item.y();
        // Closing before the next right-click means the next preview found is a fresh one.
        _controller->closePreviewWindow();
    }
}

// Kit previews under 400 pixels tall are shown at the size a 400-pixel preview gets. Taller
// previews make a taller view.
TEST_F(KitHostInterface, AKitPreviewLowerThan400IsSizedAs400)
{
    const auto previewOfHeight = [&](const QString& name, int height) {
        const QString source = writeKit(kitfixtures::tinyKit(name, 1));
        // The pictures are square, so height and width are the same number.
        QImage picture(height, height, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        EXPECT_TRUE(picture.save(source + QStringLiteral("/Kit_Preview.png")));
        _controller->importCorbeil(source, 0, 1, false);
    };
    previewOfHeight(QStringLiteral("Low"), 300);
    previewOfHeight(QStringLiteral("Four"), 400);
    previewOfHeight(QStringLiteral("High"), 500);
    _controller->tableViewRowActivated(QStringLiteral("homeTable"), 0);
    QList<QSize> sizes;
    for (const QString& name :
         {QStringLiteral("Low"), QStringLiteral("Four"), QStringLiteral("High")}) {
        _controller->showPreviewForKitAtIndex(int(kitNames(_controller->kitsArray()).indexOf(name)),
                                              QRect(300, 200, 40, 40));
        ASSERT_TRUE(_controller->previewWindow());
        sizes.append(outlet<QWidget>("kitPreviewView")->size());
        _controller->closePreviewWindow();
    }
    // The 300 and 400 pictures give the same view size, and 500 gives a taller one.
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_GT(sizes[2].height(), sizes[1].height());
}

// `resizePreviewView` scales the preview to its picture and picks the side the arrow goes on. It
// returns the arrow's point and its origin on the item, all in window coordinates.
TEST_F(KitHostInterface, PreviewPlacementAndSize)
{
    QWidget view;
    view.resize(200, 300);
    QWidget image(&view);
    image.setGeometry(0, 0, 200, 200);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry().adjusted(10, 10, -10, -10);
    QWidget* window = _host.window();
    // The window's origin on the screen is subtracted later to turn screen edges into the window
    // coordinates that `resizePreviewView` takes.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // A picture lower than the picture area shrinks the preview to it; a 300-point picture is
    // given as 400 by the previews, so both are sized alike.
    QPointF point, orig;
    // The last argument is the picture's height. Against the 200-pixel image area, 100 gives scale
    // 0.5, so the 300-pixel view becomes 150 tall.
    _controller->resizePreviewView(&view, &image, QRect(200, 100, 40, 40), &point, &orig, 100);
    EXPECT_EQ(view.height(), 150); // scale 0.5
    EXPECT_EQ(view.width(), 50 + 40);
    // An item near the screen's left edge gets the preview on its right (side 2).
    view.resize(200, 300);
    // The item is placed 5 pixels inside the visible area's left edge, converted into window
    // coordinates.
    const QRect nearLeft(visible.left() - origin.x() + 5, 100, 40, 40);
    // On side 2 the arrow runs from the item's left edge to its right edge: `orig.x` is the item's
    // x and `point.x` is x plus its width.
    const int side = _controller->resizePreviewView(&view, &image, nearLeft, &point, &orig, 1000);
    EXPECT_EQ(side, 2);
    EXPECT_DOUBLE_EQ(orig.x(), nearLeft.x());
    EXPECT_DOUBLE_EQ(point.x(), nearLeft.x() + nearLeft.width());
    // Kept on screen vertically, the original point still on the item.
    view.resize(200, 300);
    // An item 10 above the visible bottom forces the preview upward to stay on screen.
    const QRect low(300, visible.bottom() - origin.y() - 10, 40, 20);
    _controller->resizePreviewView(&view, &image, low, &point, &orig, 1000);
    // The point sits at the preview's vertical middle, so adding half the view's height gives its
    // lower edge, which must stay within the visible area.
    EXPECT_LE(point.y() + origin.y() + view.height() / 2.0, visible.bottom() + 1);
    // The origin stays at the item's own middle: y plus half of 20.
    EXPECT_DOUBLE_EQ(orig.y(), low.y() + 10);
}

TEST_F(KitHostInterface, TheSampleKitIsCheckedOnceImportedOnceAndPlacedByDoubleClick)
{
    // What the design drawer does the first time it shows the kit browser: import the
    // sample kit unless "Kits" holds it, and never check again.
    const QString sample = QStringLiteral(VELTRIN_SAMPLE_KIT);
    // The sample package is given by a build-time path and must exist for this test to mean
    // anything.
    ASSERT_TRUE(QFileInfo::exists(sample + QStringLiteral("/contents.xml")));
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(QStringLiteral("SkipKitCheck3"));
    int imported = 0;
    // The key is set on every run that gets past it, imported or not. So the check runs at most
    // once until the key is removed.
    const auto check = [&] {
        if (defaults.boolForKey(QStringLiteral("SkipKitCheck3")))
            return;
        if (!QFileInfo::exists(_controller->libraryPath()
                               + QStringLiteral("/Kits/Veltrin Winter.icorbeil"))) {
            _controller->importCorbeil(sample, 0, 1, false);
            ++imported;
        }
        defaults.setBool(true, QStringLiteral("SkipKitCheck3"));
    };
    // The second call stops at the key, so only the first can import.
    check();
    check();
    // With the key cleared, the third call finds the package already in Kits and only sets the key
    // again.
    defaults.removeObjectForKey(QStringLiteral("SkipKitCheck3"));
    check(); // the kit is there now: nothing imported
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(_alerts.isEmpty()); // no confirmation for the sample
    const QList<SGKitRecord> kits = _controller->allKits();
    ASSERT_EQ(kitNames(kits), QStringList{"Veltrin Winter"});
    EXPECT_EQ(kits.first().filename, QStringLiteral("Veltrin Winter.icorbeil"));
    // The type and subtype strings join the kit's types and subtypes with "|".
    EXPECT_EQ(kits.first().typeString, QStringLiteral("Paper|Embellishment|Frame"));
    EXPECT_EQ(kits.first().subtypeString, QStringLiteral("Sticker|Tag"));

    // It shows as the last import; a double-click on a picture puts it in the design.
    RecordingBuilder builder;
    _controller->setGraphicBuilder(&builder);
    ASSERT_EQ(_controller->mode(), 1);
    // Cell 0 of the kit browser is the sample, since the import left the browser on the kit list
    // in mode 1.
    _controller->imageBrowserCellWasDoubleClickedAtIndex(
        outlet<platform::ImageBrowserView>("kitBrowser"), 0);
    ASSERT_EQ(_controller->mode(), 2);
    EXPECT_EQ(_controller->namesArray(), (QStringList{"ALL TYPES", "Frame", "Paper",
                                                      "Embellishment", "   Sticker", "   Tag"}));
    // Row 4 of the list above is "   Sticker". Choosing it lists only the stickers, which are the
    // four graphics expected next.
    _controller->tableViewRowActivated(QStringLiteral("intermediateTable"), 4);
    ASSERT_EQ(_controller->mode(), 3);
    EXPECT_EQ(objectNames(_controller->graphicsArray()),
              (QStringList{"Mitten", "Pine Tree", "Snowflake", "Snowman"}));
    graphicBrowser()->setSelectionIndexes({indexOf("Snowman")});
    _controller->imageBrowserCellWasDoubleClickedAtIndex(graphicBrowser(), indexOf("Snowman"));
    ASSERT_EQ(builder.inserted.size(), 1);
    EXPECT_EQ(builder.inserted.first().files,
              QStringList{_controller->libraryPath()
                          + QStringLiteral("/Kits/Veltrin Winter.icorbeil/Images/Snowman.png")});
    // The builder gets the picture's own size, 300 × 300. The paper flag is off because the
    // graphic is a sticker.
    EXPECT_EQ(builder.inserted.first().sizes, QStringList{"{300, 300}"});
    EXPECT_FALSE(builder.inserted.first().isPaper);
    _controller->setGraphicBuilder(nullptr);
}

// A second controller, separate from the fixture's, puts its view into a host widget and removes
// it again when it is cleaned up and destroyed.
TEST_F(KitHostInterface, TheViewGoesWithTheController)
{
    QWidget host;
    host.resize(300, 400);
    host.show();
    // This controller gets a name different from the fixture's browser, so the two do not share
    // state keyed by name.
    auto controller = std::make_unique<SGCorbeilController>(QStringLiteral("iCorbeil View"));
    controller->importCorbeil(writeKit(kitfixtures::tinyKit(QStringLiteral("One"), 2)), 0, 1,
                              false);
    // The view is placed as a child of the host. That is why the parent check below holds, and why
    // destroying the controller must remove it from the host.
    controller->setView(&host);
    controller->tableViewRowActivated(QStringLiteral("homeTable"), 0);
    QPointer<QWidget> view = controller->view();
    ASSERT_EQ(view->parentWidget(), &host);
    // `cleanup` runs before the controller is released, in the order a host is expected to follow.
    controller->cleanup();
    controller.reset();
    // QPointer reads null once the widget it tracks is deleted, which shows the view went with the
    // controller rather than staying in the host.
    EXPECT_TRUE(view.isNull());
    host.resize(320, 420); // nothing of the browser is left to answer
    host.repaint();
}

} // namespace kit_host_interface_test
