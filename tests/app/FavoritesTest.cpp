// The favourites library: its store, collections, items added from files and graphics,
// the order of items, deleting, graphics rebuilt from items, and a store that is damaged,
// locked or cannot be saved.

#include "FavoritesFixture.h"
#include "FileTestSupport.h"

#include "document/LBDocument.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/PropertyList.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/ScrollView.h"
#include "shapes/LBImage.h"
#include "shapes/LBRectangle.h"
#include "shapes/ShapeClasses.h"
#include "window/DrawerBrowser.h"
#include "window/LBDrawerController.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"

#include "canvas/LBGraphicView.h"
#include "platform/core/TextForms.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTreeView>

namespace {

// Builds an image shape from a picture file with fixed bounds of 40 × 30 at (10, 10). A graphic
// rebuilt from the store can then be compared with the saved one by its bounds and by its file's
// bytes.
LBGraphicPtr imageGraphic(const QString& file)
{
    auto image = std::make_shared<LBImage>();
    image->setImageFilePath(file, true, false, 0);
    image->setBoundsNoOtherChanges(QRectF(10, 10, 40, 30));
    return image;
}

// A second connection to the store's file, as another program would hold it.
class OtherConnection
{
public:
    // Opens the store's file through a separate, named SQLite connection. Statements, locks and
    // triggers run here act on the file from outside the library controller's own connection.
    explicit OtherConnection(const QString& path)
    {
        // The connection name comes from the member's default initializer, which has already run
        // when this body starts. Every instance registers under that same name, so the tests hold
        // only one at a time.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.open();
    }
    // Closing and removing the connection releases whatever it held, such as the exclusive lock in
    // the locked-store test. It also lets a later instance register the same name again.
    ~OtherConnection()
    {
        QSqlDatabase::database(name).close();
        QSqlDatabase::removeDatabase(name);
    }
    // Runs one statement on the other connection and returns whether it succeeded, so the tests
    // can assert that a trigger or lock really took hold.
    bool run(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(name));
        return query.exec(sql);
    }
    const QString name = QStringLiteral("favourites-test-other");
};

} // namespace

using Favorites = FavoritesFixture;

// A fresh support folder has no store, so opening creates one: a single collection "My Favorites"
// with one category "Standard". With one category the row has nothing to expand, and it starts
// selected with no items.
TEST_F(Favorites, ANewStoreHasOneCollectionWithOneCategoryAndNoChildren)
{
    TestLibraryController& favourites = open();
    ASSERT_EQ(favourites.collections().size(), 1);
    EXPECT_EQ(favourites.collections().first().name, QStringLiteral("My Favorites"));
    ASSERT_EQ(favourites.collections().first().categories.size(), 1);
    EXPECT_EQ(favourites.collections().first().categories.first().name, QStringLiteral("Standard"));
    EXPECT_EQ(favourites.numberOfRows(), 1);
    EXPECT_FALSE(favourites.isExpandable(0));
    EXPECT_EQ(favourites.selectedRow(), 0);
    EXPECT_EQ(favourites.graphicCount(), 0);

    // A second category makes the collection expandable, its categories by name.
    ASSERT_NE(favourites.store()->addCategory(favourites.collections().first().id,
                                              QStringLiteral("Birds")),
              0);
    // The category was added to the store directly, so the controller's collections and its
    // outline are reloaded before the rows are read again.
    favourites.loadCollections();
    favourites.reloadOutline();
    EXPECT_TRUE(favourites.isExpandable(0));
    // Once expanded, the rows are the collection followed by its categories sorted by name.
    // "Birds" therefore sits at row 1, ahead of "Standard" at row 2, although it was added later.
    favourites.expandRow(0, true);
    ASSERT_EQ(favourites.numberOfRows(), 3);
    EXPECT_EQ(favourites.nameOfRow(1), QStringLiteral("Birds"));
    EXPECT_EQ(favourites.nameOfRow(2), QStringLiteral("Standard"));
    EXPECT_FALSE(favourites.rowIsCollection(1));
    EXPECT_EQ(favourites.outlineView()->indentation(), 0);
}

TEST_F(Favorites, CollectionsAreAddedNamedRenamedAndRemoved)
{
    TestLibraryController& favourites = open();
    // Button 0 of the collection control adds a collection by opening the name sheet with "New
    // Collection" proposed. Ending the sheet with 1 accepts the field's text; ending it with 0
    // cancels.
    favourites.plusMinusCollectionAction(0);
    EXPECT_EQ(favourites.nameSheetField()->text(), QStringLiteral("New Collection"));
    favourites.nameSheetField()->setText(QStringLiteral("Animals"));
    // Collections are sorted by name, so "Animals" lands before "My Favorites" and pushes it to
    // row 1.
    favourites.nameSheetDidEnd(1);
    ASSERT_EQ(favourites.numberOfRows(), 2);
    EXPECT_EQ(favourites.nameOfRow(0), QStringLiteral("Animals"));
    // "Animals" took row 0: the old selection is found one row down.
    EXPECT_EQ(favourites.selectedRow(), 1);
    EXPECT_EQ(favourites.nameOfRow(favourites.selectedRow()), QStringLiteral("My Favorites"));
    // An empty name gives "New Collection"; Cancel adds nothing.
    favourites.nameSheetField()->setText(QString());
    // The sheet opens again, and ending it with 0 adds nothing.
    favourites.plusMinusCollectionAction(0);
    favourites.nameSheetDidEnd(0);
    EXPECT_EQ(favourites.numberOfRows(), 2);
    // The sheet is ended with 1 without being reopened, and the field is empty. The name falls
    // back to "New Collection", which sorts after "My Favorites" into row 2.
    favourites.nameSheetField()->setText(QString());
    favourites.nameSheetDidEnd(1);
    EXPECT_EQ(favourites.nameOfRow(2), QStringLiteral("New Collection"));

    // renameRow renames through the controller. "Zebras" still sorts last, so the row keeps its
    // place.
    favourites.renameRow(2, QStringLiteral("Zebras"));
    EXPECT_EQ(favourites.nameOfRow(2), QStringLiteral("Zebras"));
    // Renamed in the outline: sorted anew, still selected.
    favourites.selectRow(2);
    // Editing the current index through the outline's model goes the way an in-place edit in the
    // outline would. Events are processed before the check, so any work queued by the edit has run
    // and the renamed row has moved to 0.
    favourites.outlineView()->model()->setData(favourites.outlineView()->currentIndex(),
                                               QStringLiteral("Aardvarks"));
    QApplication::processEvents();
    EXPECT_EQ(favourites.nameOfRow(0), QStringLiteral("Aardvarks"));
    EXPECT_EQ(favourites.selectedRow(), 0);
    // Renamed back to "Zebras", the rows are "Animals", "My Favorites", "Zebras" again, so the row
    // 2 selected below is "Zebras".
    favourites.renameRow(0, QStringLiteral("Zebras"));

    // Removing asks first; "Delete without asking" deletes and stops asking.
    favourites.selectRow(2);
    alerts.answerEvery(platform::Alert::ThirdButtonReturn); // Cancel
    // Button 1 removes the selected collection. The fixture removed any stored "Confirm Delete
    // Favorite Collection", so it is at its registered value and the removal asks first; Cancel
    // keeps all three rows.
    favourites.plusMinusCollectionAction(1);
    EXPECT_EQ(favourites.numberOfRows(), 3);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().messageText,
              QStringLiteral("Are you sure you want to delete the selected Collection?"));
    // The second button deletes "Zebras" and stores the confirm setting as false, so later
    // removals skip the alert.
    alerts.answerEvery(platform::Alert::SecondButtonReturn);
    favourites.plusMinusCollectionAction(1);
    EXPECT_EQ(favourites.numberOfRows(), 2);
    EXPECT_EQ(favourites.selectedRow(), 1); // the last row, r being beyond it
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Confirm Delete Favorite Collection")));
    // Row 0 is "Animals". With the setting off it is removed without a second alert, leaving only
    // "My Favorites", and that row's index 0 is saved under "Favorites Collection Index".
    favourites.selectRow(0);
    favourites.plusMinusCollectionAction(1);
    EXPECT_EQ(alerts.size(), 2); // not asked again
    ASSERT_EQ(favourites.numberOfRows(), 1);
    EXPECT_EQ(favourites.nameOfRow(0), QStringLiteral("My Favorites"));
    EXPECT_EQ(favourites.selectedRow(), 0);
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Favorites Collection Index")), 0);
}

TEST_F(Favorites, FilesAreCopiedOrLinkedAndNonPicturesReportedAsSkipped)
{
    TestLibraryController& favourites = open();
    const QString red = writeImage(QStringLiteral("red.png"), 30, 20);
    const QString blue = writeImage(QStringLiteral("blue.final.png"), 10, 10, Qt::blue);
    const QString text = writeText(QStringLiteral("notes.txt"));
    const QString fake = writeText(QStringLiteral("fake.png"));

    // True copies the file's bytes into the store; false stores a link to its path. The text file
    // is not a picture, so one item is added and a single alert reports the skip after the whole
    // list is done.
    favourites.addImageFilesToLibrary({red, text}, true);
    ASSERT_EQ(favourites.graphicCount(), 1);
    EXPECT_EQ(favourites.objects()[0].type, LBLibraryStore::ImageDataObject);
    EXPECT_EQ(favourites.names()[0], QStringLiteral("red"));
    // The progress window shows one message, then a value that counts the chosen files, the
    // skipped one included: 1 after the first file, 2 after the second.
    EXPECT_EQ(progressMessages, QStringList{QStringLiteral("Loading Files...")});
    EXPECT_EQ(progressValues, (QList<double>{1, 2}));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("Skipped File(s)"));

    // Only the last extension is taken off the item's name, so "blue.final.png" becomes
    // "blue.final".
    favourites.addImageFilesToLibrary({blue}, false);
    ASSERT_EQ(favourites.graphicCount(), 2);
    EXPECT_EQ(favourites.objects()[1].type, LBLibraryStore::LinkedFileObject);
    EXPECT_EQ(favourites.objects()[1].filePath, blue);
    EXPECT_EQ(favourites.names()[1], QStringLiteral("blue.final"));
    // The linked item is appended after the copied one, and the indexes read from the store's
    // objects run 0, 1.
    EXPECT_EQ(indexes(), (QList<qint64>{0, 1}));

    // A copy lives on in the store: its graphic reads a working copy of the bytes.
    QFile::remove(red);
    // The source file is gone, yet the copied item still rebuilds: one LBImage of 30 × 20 points.
    // The 72 dpi that writeImage sets makes points equal pixels.
    const QList<LBGraphicPtr> copied = favourites.graphicsForCell(0);
    ASSERT_EQ(copied.size(), 1);
    ASSERT_TRUE(dynamic_cast<LBImage*>(copied[0].get()));
    EXPECT_EQ(copied[0]->bounds(), QRectF(0, 0, 30, 20));
    // The graphic reads a working copy written under the temporary folder the fixture set, not the
    // removed original.
    const QString working = copied[0]->imageFilePathOfType(0);
    EXPECT_TRUE(working.contains(QStringLiteral("/Temporary Files/")));
    // Each build writes a file of its own.
    EXPECT_NE(favourites.graphicsForCell(0)[0]->imageFilePathOfType(0), working);
    // A link needs its file.
    EXPECT_EQ(favourites.graphicsForCell(1).size(), 1);
    // Removing a linked item's file leaves nothing to build, so its cell yields no graphics at
    // all.
    QFile::remove(blue);
    EXPECT_TRUE(favourites.graphicsForCell(1).isEmpty());

    // The skipped texts by how many were chosen and skipped.
    struct Case
    {
        QStringList files;
        QString text;
        qint64 added;
    };
    // Each case gives the files chosen, the expected informative text and how many get added. One
    // file chosen and skipped gets the singular wording; one skipped of three says "One of"; two
    // skipped of three give the count. "fake.png" holds text under a picture's extension and is
    // skipped, so files are judged by content.
    const QList<Case> cases = {
        {{text},
         QStringLiteral("The selected file couldn't be loaded because it doesn't appear to be a "
                        "valid image file."),
         0},
        {{text, writeImage(QStringLiteral("a.png"), 5, 5),
          writeImage(QStringLiteral("b.png"), 5, 5)},
         QStringLiteral("One of the selected files was skipped because it doesn't appear to be a "
                        "valid image file."),
         2},
        {{text, fake, writeImage(QStringLiteral("c.png"), 5, 5)},
         QStringLiteral("2 of the selected files were skipped because they don't appear to be "
                        "valid image files."),
         1},
    };
    for (const Case& c : cases) {
        // The alerts are cleared for each case, so alerts[0] is that case's one report, and the
        // count taken before the call measures what it added.
        alerts.clear();
        const qint64 before = favourites.graphicCount();
        favourites.addImageFilesToLibrary(c.files, true);
        ASSERT_EQ(alerts.size(), 1) << c.text.toStdString();
        EXPECT_EQ(alerts[0].informativeText, c.text);
        EXPECT_EQ(favourites.graphicCount(), before + c.added);
    }
}

TEST_F(Favorites, ItemsGoToTheSelectedCategoryAtTheSelectedCell)
{
    TestLibraryController& favourites = open();
    const qint64 collection = favourites.collections().first().id;
    // The category is added straight to the store. After reloading and expanding, the rows are the
    // collection (0), "Birds" (1) and "Standard" (2).
    const qint64 birds = favourites.store()->addCategory(collection, QStringLiteral("Birds"));
    favourites.loadCollections();
    favourites.reloadOutline();
    favourites.expandRow(0, true);
    favourites.selectRow(1); // the category "Birds"
    ASSERT_EQ(favourites.categoryForRow(1), birds);

    // With a category row selected, new items go into that category.
    favourites.addImageFilesToLibrary(
        {writeImage(QStringLiteral("a.png"), 5, 5), writeImage(QStringLiteral("b.png"), 5, 5)},
        true);
    ASSERT_EQ(favourites.graphicCount(), 2);
    EXPECT_EQ(favourites.objects()[0].category, birds);
    // A selected cell is where the next ones go.
    favourites.matrix()->selectCellAtIndex(1);
    // With cell 1 selected as the insertion point, "c" goes in at index 1 between "a" and "b". "b"
    // moves from index 1 to 2, so the indexes stay 0, 1, 2.
    favourites.addImageFilesToLibrary({writeImage(QStringLiteral("c.png"), 5, 5)}, true);
    EXPECT_EQ(favourites.names(),
              (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
    EXPECT_EQ(indexes(), (QList<qint64>{0, 1, 2}));

    // The collection row shows its categories' items one after the other, by name.
    favourites.selectRow(2); // "Standard"
    // "d" goes into "Standard". Selecting the collection row then lists the three items of "Birds"
    // followed by the one of "Standard".
    favourites.addImageFilesToLibrary({writeImage(QStringLiteral("d.png"), 5, 5)}, true);
    favourites.selectRow(0);
    EXPECT_EQ(favourites.names(), (QStringList{QStringLiteral("a"), QStringLiteral("c"),
                                               QStringLiteral("b"), QStringLiteral("d")}));
    // A collection row's items go to its first category by name.
    EXPECT_EQ(favourites.categoryForRow(0), birds);
}

TEST_F(Favorites, ReorderingAndDeletingKeepIndexesContiguous)
{
    TestLibraryController& favourites = open();
    QStringList files;
    for (const char* name : {"a", "b", "c", "d"})
        files.append(writeImage(QString::fromLatin1(name) + QStringLiteral(".png"), 5, 5));
    favourites.addImageFilesToLibrary(files, true);
    ASSERT_EQ(favourites.graphicCount(), 4);

    struct Move
    {
        qint64 from, to;
        QString order;
    };
    // The moves run one after another, each starting from the order the previous one left. The
    // destination is a gap between cells: moving "a" from 0 to gap 3 puts it before "d", giving
    // "bcad" with "a" at index 2. Index 2 to gap 0 restores "abcd". Gaps 1 and 2 both touch index
    // 1 itself, so those moves change nothing. Gap 4 follows the last cell, so "a" goes to the
    // end.
    const QList<Move> moves = {
        {0, 3, QStringLiteral("bcad")}, // the item at 0 gets index 2
        {2, 0, QStringLiteral("abcd")}, {1, 1, QStringLiteral("abcd")}, // onto itself: nothing
        {1, 2, QStringLiteral("abcd")}, // just behind itself: nothing
        {0, 4, QStringLiteral("bcda")}, // after the last
    };
    for (const Move& move : moves) {
        favourites.moveGraphicAtIndex(move.from, move.to);
        EXPECT_EQ(favourites.names().join(QString()), move.order);
        EXPECT_EQ(indexes(), (QList<qint64>{0, 1, 2, 3}));
        // What is in memory is what the store holds.
        const QStringList shown = favourites.names();
        // Reloading from the store after each move confirms that the order and indexes were saved,
        // not only changed in memory.
        favourites.loadObjects();
        EXPECT_EQ(favourites.names(), shown);
    }

    // Deleting the selected items closes the gaps; asked first.
    favourites.matrix()->selectCellAtIndex(1);
    // After the last move the order is "bcda", so cells 1 and 3 hold "c" and "a". Button 0 deletes
    // the selection after one alert, whose recorded default answer lets the deletion go ahead. "b"
    // and "d" are renumbered 0 and 1, and the selection is emptied.
    favourites.matrix()->selectCellAtIndex(3);
    favourites.plusMinusGraphicAction(0);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText,
              QStringLiteral("Are you sure you want to delete the selected item(s)?"));
    EXPECT_EQ(favourites.names(), (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
    EXPECT_EQ(indexes(), (QList<qint64>{0, 1}));
    EXPECT_TRUE(favourites.matrix()->selectedIndexes().isEmpty());
}

TEST_F(Favorites, DeletingTheMiddleOfThreeLeavesIndexesZeroAndOne)
{
    TestLibraryController& favourites = open();
    favourites.addImageFilesToLibrary({writeImage(QStringLiteral("a.png"), 5, 5),
                                       writeImage(QStringLiteral("b.png"), 5, 5),
                                       writeImage(QStringLiteral("c.png"), 5, 5)},
                                      true);
    // Selects "b", the middle of three.
    favourites.matrix()->selectCellAtIndex(1);
    alerts.answerEvery(platform::Alert::SecondButtonReturn); // Delete without asking
    // removeSelectedItems asks just as the button does. The second button deletes "b", moves "c"
    // from index 2 to 1 and turns "Confirm Delete Favorite" off.
    favourites.removeSelectedItems();
    EXPECT_EQ(indexes(), (QList<qint64>{0, 1}));
    EXPECT_EQ(favourites.names(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Confirm Delete Favorite")));
}

TEST_F(Favorites, ThumbnailsAndPageFit)
{
    // 60 × 200 becomes 36 × 120, centred in 120 × 120.
    QImage tall(60, 200, QImage::Format_ARGB32);
    tall.fill(Qt::black);
    // The scale is 120 / 200 = 0.6, so the width becomes 36, leaving (120 − 36) / 2 = 42 clear
    // columns on each side. Columns 42–77 are opaque; the probes at 41, 43, 76 and 78 sit one
    // column outside or inside each edge, not on it.
    const auto thumbnail =
        LBLibraryController::thumbnailFromImage(platform::Image::fromBitmap(tall, QSizeF(60, 200)));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), QSizeF(120, 120));
    const QImage pixels = thumbnail->forcedBitmapImageRep();
    EXPECT_EQ(qAlpha(pixels.pixel(41, 60)), 0);
    EXPECT_EQ(qAlpha(pixels.pixel(43, 60)), 255);
    EXPECT_EQ(qAlpha(pixels.pixel(76, 60)), 255);
    EXPECT_EQ(qAlpha(pixels.pixel(78, 60)), 0);
    // A small picture is its own thumbnail.
    const auto small = platform::Image::fromBitmap(tall.scaled(20, 50), QSizeF(20, 50));
    // A 20 × 50 image already fits in 120 × 120, so the very same image object comes back; the
    // comparison is by pointer.
    EXPECT_EQ(LBLibraryController::thumbnailFromImage(small), small);

    // An image larger than the page shrinks to 90 % of it in its constraining dimension.
    TestLibraryController& favourites = open();
    favourites.page = QRectF(10, 10, 200, 100); // at zoom 2: a page of 100 × 50
    favourites.zoom = 2.0;
    // "wide.png" is 300 × 60: three times the page's 100 across but only 1.2 times its 50 down, so
    // the width constrains. 90 % of 100 is 90, and the height keeps the ratio: 90 × 60 / 300 = 18.
    // "fits.png" at 80 × 40 already fits inside 100 × 50 and keeps its size.
    favourites.addImageFilesToLibrary({writeImage(QStringLiteral("wide.png"), 300, 60),
                                       writeImage(QStringLiteral("fits.png"), 80, 40)},
                                      true);
    const QList<LBGraphicPtr> wide = favourites.graphicsForCell(0);
    ASSERT_EQ(wide.size(), 1);
    EXPECT_DOUBLE_EQ(wide[0]->bounds().width(), 90.0);
    EXPECT_DOUBLE_EQ(wide[0]->bounds().height(), 18.0);
    EXPECT_EQ(favourites.graphicsForCell(1)[0]->bounds(), QRectF(0, 0, 80, 40));
}

TEST_F(Favorites, GraphicsComeBackWithAndWithoutTheirPictureFiles)
{
    TestLibraryController& favourites = open();
    const QString picture = writeImage(QStringLiteral("photo.png"), 40, 30, Qt::green);
    // With a single category, row 0's category is "Standard". These items come from graphics, not
    // files.
    const qint64 category = favourites.categoryForRow(0);
    const QList<QList<LBGraphicPtr>> sets = {
        {rectangle(QRectF(0, 0, 20, 10))},                                 // one, no file
        {imageGraphic(picture)},                                           // one with a file
        {rectangle(QRectF(0, 0, 20, 10)), rectangle(QRectF(30, 0, 5, 5))}, // a group, no files
        {rectangle(QRectF(0, 0, 20, 10)), imageGraphic(picture)},          // a group, one file
    };
    // addGraphics runs inside a store transaction: begin opens it, and saveChanges commits all
    // four items before loadObjects reads them back. The third argument groups sets of more than
    // one graphic; the fourth is the position, taken from the current count.
    ASSERT_TRUE(favourites.store()->begin());
    for (const QList<LBGraphicPtr>& set : sets)
        ASSERT_EQ(favourites.addGraphics(set, category, set.size() > 1, favourites.graphicCount()),
                  1);
    ASSERT_TRUE(favourites.saveChanges());
    favourites.loadObjects();
    ASSERT_EQ(favourites.graphicCount(), 4);

    // Each set must come back with as many graphics, each with its own bounds. A graphic saved
    // without a picture file returns without one; every other graphic points at a fresh copy whose
    // bytes equal the original picture.
    for (qsizetype i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(favourites.objects()[i].type, LBLibraryStore::GraphicsObject);
        const QList<LBGraphicPtr> back = favourites.graphicsForCell(i);
        ASSERT_EQ(back.size(), sets[i].size());
        for (qsizetype g = 0; g < back.size(); ++g) {
            EXPECT_EQ(back[g]->bounds(), sets[i][g]->bounds());
            const QString file = back[g]->imageFilePathOfType(0);
            if (sets[i][g]->imageFilePathOfType(0).isEmpty()) {
                EXPECT_TRUE(file.isEmpty());
            } else {
                EXPECT_NE(file, picture); // a working copy, named apart
                // Named with the extension of the first graphic's file.
                if (g == 0) {
                    EXPECT_TRUE(file.endsWith(QStringLiteral(".png")));
                }
                EXPECT_EQ(bytesOf(file), bytesOf(picture));
            }
        }
    }
    // The group's pictures are kept as {"array": (data or "No File")}.
    const auto data = favourites.store()->objectData(favourites.objects()[3].id);
    // Item 3, a rectangle grouped with a picture, stores its pictures as a property list. Its
    // "array" holds one entry per graphic, with "No File" first for the rectangle. Item 2, a group
    // with no pictures, stores no image data at all.
    ASSERT_TRUE(data);
    const auto list = platform::PropertyList::fromText(data->imageData);
    ASSERT_TRUE(list);
    const QVariantList array = list->toMap().value(QStringLiteral("array")).toList();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toString(), QStringLiteral("No File"));
    EXPECT_FALSE(favourites.store()->objectData(favourites.objects()[2].id)->imageData.size() > 0);
}

TEST_F(Favorites, DroppedGraphicsAreAddedGroupedAndAnnounced)
{
    TestLibraryController& favourites = open();
    // Counts the LBGraphicAddedToFavorites notifications posted through the default center while
    // the test runs.
    int announced = 0;
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        LBGraphicAddedToFavorites, nullptr, [&](const platform::Notification&) { ++announced; });
    QMimeData mime;
    // Two rectangles are written as a canvas drag would write them. The drop makes a single item
    // holding both graphics and announces it once.
    setDraggedGraphics(mime, {rectangle(QRectF(0, 0, 10, 10)), rectangle(QRectF(20, 0, 10, 10))});
    platform::Pasteboard pasteboard(&mime);
    favourites.makeNewGraphicsFromPasteboard(pasteboard, 0);
    EXPECT_EQ(announced, 1);
    ASSERT_EQ(favourites.graphicCount(), 1);
    EXPECT_EQ(favourites.graphicsForCell(0).size(), 2);

    // Nothing readable: nothing added, and the user hears why once the drop is over.
    alerts.clear();
    // The same data now carries bytes under that type that do not parse. Nothing is added, and the
    // alert arrives only after makeNewGraphicsFromPasteboard returns, so it is awaited with
    // waitFor rather than checked at once.
    pasteboard.declareTypes({QStringLiteral("Quarn Print Line")});
    pasteboard.setData("garbage(", QStringLiteral("Quarn Print Line"));
    favourites.makeNewGraphicsFromPasteboard(pasteboard, 0);
    EXPECT_EQ(favourites.graphicCount(), 1);
    EXPECT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "the user was not told";
    EXPECT_EQ(alerts.messages(), QStringList{QStringLiteral("What was dropped cannot be read.")});
}

TEST_F(Favorites, ZoomSliderSetsTheCellSizeAndColumnsFollowTheWidth)
{
    TestLibraryController& favourites = open();
    // Thumbnails large enough to tell apart, two to a row in the drawer.
    EXPECT_EQ(favourites.matrix()->cellSize(), QSizeF(96, 96));
    EXPECT_EQ(favourites.zoomSlider()->value(), 96);
    // At the starting cell size of 96 the drawer's width holds at least two columns.
    const qint64 columns = favourites.matrix()->numberOfColumns();
    EXPECT_GE(columns, 2);
    // Moving the slider to 60 resizes every cell to 60 × 60 and stores that size as a string under
    // "Scrapbook Cell Size". The smaller cells fit more columns into the same width.
    favourites.zoomSlider()->setValue(60);
    EXPECT_EQ(favourites.matrix()->cellSize(), QSizeF(60, 60));
    EXPECT_GT(favourites.matrix()->numberOfColumns(), columns);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Scrapbook Cell Size")),
              platform::stringFromSize(QSizeF(60, 60)));
    // Columns and spacing fill the width without passing it.
    const double available = favourites.scrollView()->width() - 2;
    // The room for cells is the scroll view's width less 2. n cells of 60 plus the n − 1 gaps
    // between them must fit in it. With no items there are no full rows, which leaves the single
    // row checked below.
    const qint64 n = favourites.matrix()->numberOfColumns();
    EXPECT_LE(double(n) * 60 + double(n - 1) * favourites.matrix()->intercellSpacing().width(),
              available);
    // One more row than full rows of items.
    EXPECT_EQ(favourites.matrix()->numberOfRows(), 1);

    // The divider's rules: the outline at least 104 high, the matrix pane at least 72.
    struct Case
    {
        double proposed, height, allowed;
    };
    // At a height of 400 the divider may sit from 104 to 400 − 72 = 328. So 50 is raised to 104,
    // 200 stays, and 390 is lowered to 328.
    for (const Case& c : {Case{50, 400, 104}, Case{200, 400, 200}, Case{390, 400, 328}})
        EXPECT_EQ(LBLibraryController::constrainedDividerPosition(c.proposed, c.height), c.allowed);
}

// ==== The store's troubles =================================================================

TEST_F(Favorites, AFailingMigrationLeavesTheStoreAsItWas)
{
    {
        // The store is made and filled directly, and the object ends with its scope before the
        // file's bytes are read.
        LBLibraryStore store;
        ASSERT_EQ(store.open(storePath()), LBLibraryStore::OpenResult::Created);
        ASSERT_NE(store.addCollection(QStringLiteral("Kept"), QStringLiteral("Standard")), 0);
    }
    const QByteArray before = bytesOf(storePath());
    LBLibraryStore store;
    platform::Error error;
    // The migration list runs a valid ALTER first and then a statement that cannot run. The open
    // fails with a described error. The bytes after close match those before, so the valid first
    // change was undone with the rest.
    const QList<platform::SqlStore::Migration> failing = {
        {QStringLiteral("ALTER TABLE Object ADD COLUMN extra TEXT"),
         QStringLiteral("THIS IS NOT SQL")}};
    EXPECT_EQ(store.open(storePath(), &error, nullptr, failing),
              LBLibraryStore::OpenResult::Failed);
    EXPECT_FALSE(error.description.isEmpty());
    store.close();
    EXPECT_EQ(bytesOf(storePath()), before);
    // The result is Opened rather than Created: the file is still a usable store, with its "Kept"
    // collection.
    ASSERT_EQ(store.open(storePath()), LBLibraryStore::OpenResult::Opened);
    EXPECT_EQ(store.collections()->first().name, QStringLiteral("Kept"));
}

TEST_F(Favorites, AFailedSaveRollsBackAndSaysWhy)
{
    TestLibraryController& favourites = open();
    favourites.addImageFilesToLibrary({writeImage(QStringLiteral("a.png"), 5, 5)}, true);
    ASSERT_EQ(favourites.graphicCount(), 1);
    {
        // The trigger is created through a separate connection that closes at the end of the
        // block. From then on every insert into Object aborts with the message 'disk is full'.
        OtherConnection other(storePath());
        ASSERT_TRUE(other.run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Object "
                                             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
    }
    alerts.clear();
    // Adding two pictures now fails during the save. One alert carries the database's message, the
    // list in memory falls back to the single "a" at index 0, and no transaction is left open.
    favourites.addImageFilesToLibrary(
        {writeImage(QStringLiteral("b.png"), 5, 5), writeImage(QStringLiteral("c.png"), 5, 5)},
        true);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("Your Favorites file couldn't be updated."));
    EXPECT_TRUE(alerts[0].informativeText.contains(QStringLiteral("disk is full")));
    EXPECT_EQ(favourites.names(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(indexes(), QList<qint64>{0});
    EXPECT_FALSE(favourites.store()->inTransaction());
}

TEST_F(Favorites, ALockedStoreIsLeftAloneUntilItOpens)
{
    {
        LBLibraryStore store;
        ASSERT_EQ(store.open(storePath()), LBLibraryStore::OpenResult::Created);
    }
    const QByteArray before = bytesOf(storePath());
    // The other connection takes an exclusive lock and keeps it within an open transaction, so the
    // library can neither read nor change the file.
    auto other = std::make_unique<OtherConnection>(storePath());
    ASSERT_TRUE(other->run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
    ASSERT_TRUE(other->run(QStringLiteral("BEGIN EXCLUSIVE")));
    // While the file is locked, the pane opens with no collections and raises no alert.
    TestLibraryController& favourites = open();
    EXPECT_TRUE(favourites.collections().isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
    // Once the lock is released, the file's bytes are unchanged and the folder holds only
    // "Favorites": no damaged copy and no other file was made beside it.
    other.reset();
    EXPECT_EQ(bytesOf(storePath()), before);
    EXPECT_EQ(QDir(QFileInfo(storePath()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("Favorites")});
    // Once free, it opens when the pane shows again.
    favourites.setEditController(nullptr);
    // The open is retried by setEditController(nullptr). With the lock gone it yields one
    // collection, shown in one row and selected.
    EXPECT_EQ(favourites.collections().size(), 1);
    EXPECT_EQ(favourites.numberOfRows(), 1);
    EXPECT_EQ(favourites.selectedRow(), 0);
}

TEST_F(Favorites, ADamagedStoreIsSetAsideAndWhatItHoldsIsKept)
{
    {
        LBLibraryStore store;
        ASSERT_EQ(store.open(storePath()), LBLibraryStore::OpenResult::Created);
        // This store is made directly with a single collection "Mine", and its first category
        // receives every object.
        const qint64 collection =
            store.addCollection(QStringLiteral("Mine"), QStringLiteral("Standard"));
        const qint64 category = store.collections()->first().categories.first().id;
        ASSERT_NE(collection, 0);
        // Enough items, each with a large thumbnail, to spread over many pages.
        for (int i = 0; i < 60; ++i) {
            // Sixty objects, each with a 3000-byte thumbnail, spread over many 4096-byte pages;
            // the page count is checked to exceed 20 before one page is damaged.
            LBLibraryStore::Object object;
            object.name = QStringLiteral("item %1").arg(i);
            object.thumbnail = QByteArray(3000, char('a' + i % 26));
            object.index = i;
            object.category = category;
            ASSERT_NE(store.insertObject(object, LBLibraryStore::ObjectData{QByteArray("x"), {}}),
                      0);
        }
    }
    // One page in the middle overwritten.
    {
        // The page at pages / 2 is overwritten with 0xff bytes. This damages the middle of the
        // file while its first page stays intact.
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / 4096;
        ASSERT_GT(pages, 20);
        file.seek(4096 * (pages / 2));
        file.write(QByteArray(4096, '\xff'));
    }
    // Opening sets the damaged file aside as one "Favorites.damaged-*" file, named in the alert,
    // and keeps what could still be read. That is the "Mine" collection and more than 30 but fewer
    // than 60 items, renumbered without gaps.
    TestLibraryController& favourites = open();
    const QStringList kept = QDir(QFileInfo(storePath()).absolutePath())
                                 .entryList({QStringLiteral("Favorites.damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("Your Favorites file was damaged."));
    EXPECT_TRUE(alerts[0].informativeText.contains(kept[0]));
    ASSERT_EQ(favourites.collections().size(), 1);
    EXPECT_EQ(favourites.collections()[0].name, QStringLiteral("Mine"));
    EXPECT_GT(favourites.graphicCount(), 30);
    EXPECT_LT(favourites.graphicCount(), 60);
    QList<qint64> contiguous;
    for (qint64 i = 0; i < favourites.graphicCount(); ++i)
        contiguous.append(i);
    EXPECT_EQ(indexes(), contiguous);

    // A file that is no database at all: set aside too, the library starts afresh.
    library.reset();
    // With the library released, the file is replaced by 8192 bytes of 'z', which is no database
    // at all. It is set aside too, making two damaged copies with the earlier one, and the library
    // starts over with one collection and no items.
    alerts.clear();
    QFile::remove(storePath());
    {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'z'));
    }
    TestLibraryController& fresh = open();
    EXPECT_EQ(QDir(QFileInfo(storePath()).absolutePath())
                  .entryList({QStringLiteral("Favorites.damaged-*")}, QDir::Files)
                  .size(),
              2);
    EXPECT_EQ(fresh.collections().size(), 1);
    EXPECT_EQ(fresh.graphicCount(), 0);
}

// The support folder and the pictures in folders named in Latin-1 bytes (a home made under
// another locale): the favourites open there and keep a copied picture and a linked one,
// by the linked file's own name, from one start to the next; a damaged file is set aside
// there under its own name, which the user reads with the byte shown as "\xE9".
TEST_F(Favorites, FavoritesInAFolderNamedInLatin1KeepTheirPictures)
{
    // The home folder is built as raw bytes: the temporary folder's encoded path, then "/caf" and
    // the single byte 0xE9, which is not valid UTF-8 on its own. The scope guard removes the tree
    // by its bytes on every exit, ASSERT returns included.
    const QByteArray home = QFile::encodeName(path(QStringLiteral("home"))) + "/caf\xe9";
    const auto removed = qScopeGuard([&home] { removeTreeOfBytes(home); });
    // The QString paths are made from the native bytes with pathFromNative and used for every file
    // operation below. The support folder set here replaces the fixture's.
    const QString support = platform::pathFromNative(home + "/Support/");
    const QString pictures = platform::pathFromNative(home + "/Photos \xe9t\xe9");
    ASSERT_TRUE(platform::makeFolders(support) && platform::makeFolders(pictures));
    LBProcessState::setApplicationSupportPath(support); // put back by the fixture
    // Each picture is encoded as a 30 × 20 PNG in memory and written through platform::openFile
    // from its QString path. The folder's byte therefore passes through the library's own path
    // handling.
    const auto writePicture = [&pictures](const char* name, const QColor& color) {
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(color);
        image.setDotsPerMeterX(2835); // 72 dpi: as many points as pixels
        image.setDotsPerMeterY(2835);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString file = pictures + u'/' + platform::pathFromNative(name);
        const std::unique_ptr<QFile> written = platform::openFile(file, QIODevice::WriteOnly);
        EXPECT_TRUE(written && written->write(png) == png.size()) << name;
        return file;
    };
    // The linked picture's own name holds the same 0xE9 byte, so the stored link has to keep it.
    const QString copied = writePicture("rouge.png", Qt::red);
    const QString linked = writePicture("bleu caf\xe9.png", Qt::blue);

    {
        // A copied item and a linked item, added without any alert.
        TestLibraryController& favourites = open();
        favourites.addImageFilesToLibrary({copied}, true);
        favourites.addImageFilesToLibrary({linked}, false);
        ASSERT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        ASSERT_EQ(favourites.graphicCount(), 2);
    }
    // With the library released, stat on the raw byte path shows the store was written inside the
    // byte-named folder.
    library.reset();
    struct stat status = {};
    EXPECT_EQ(::stat((home + "/Support/Favorites").constData(), &status), 0);
    // Gives the picture of a cell that rebuilds as exactly one graphic, or null otherwise, so an
    // empty or grouped result fails the check below.
    const auto pictureIn = [](const QList<LBGraphicPtr>& graphics) {
        return graphics.size() == 1 ? graphics[0]->imageOfType(LBGraphic::FillImageType) : nullptr;
    };
    {
        // The second start reads both items back. The names show the undecodable byte as the text
        // "\xE9", the link keeps its exact path, each picture loads at 30 × 20, and the linked
        // graphic reads the linked file itself.
        TestLibraryController& favourites = open();
        ASSERT_EQ(favourites.graphicCount(), 2);
        EXPECT_EQ(favourites.names(), (QStringList{"rouge", "bleu caf\\xE9"}));
        EXPECT_EQ(favourites.objects()[1].filePath, linked);
        for (qint64 cell : {0, 1}) {
            const platform::ImagePtr picture = pictureIn(favourites.graphicsForCell(cell));
            ASSERT_NE(picture, nullptr) << cell;
            EXPECT_EQ(picture->size(), QSizeF(30, 20)) << cell;
        }
        EXPECT_EQ(favourites.graphicsForCell(1)[0]->imageFilePathOfType(0), linked);
    }
    library.reset();

    // Damaged: set aside beside it, and what it held copied into a new file.
    {
        // The store is opened existing-only through its byte path, and its first 100 bytes are
        // overwritten with 'z'.
        const std::unique_ptr<QFile> store = platform::openFile(
            support + QStringLiteral("Favorites"), QIODevice::ReadWrite | QIODevice::ExistingOnly);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->seek(0));
        store->write(QByteArray(100, 'z'));
    }
    // Reopening sets one damaged file aside in the same support folder and reports it in one
    // alert. The path in the message shows the folder's byte as "\xE9" and ends with the set-aside
    // file's shown name.
    TestLibraryController& favourites = open();
    QStringList aside = platform::folderEntries(support);
    aside = aside.filter(QStringLiteral("Favorites.damaged-"));
    ASSERT_EQ(aside.size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText, QStringLiteral("Your Favorites file was damaged."));
    EXPECT_TRUE(alerts[0].informativeText.contains(QStringLiteral("/caf\\xE9/Support/")
                                                   + platform::shownPath(aside.first())))
        << alerts[0].informativeText.toStdString();
    EXPECT_EQ(favourites.collections().size(), 1);
    // Nothing was made under a name of U+FFFD.
    EXPECT_EQ(platform::folderEntries(path(QStringLiteral("home"))),
              QStringList{platform::pathFromNative("caf\xe9")});
}

TEST_F(Favorites, PostScriptIsKeptAsPDFWhenCopiedAndAsItIsWhenLinked)
{
    // Keeping PostScript as PDF needs the gs command, so without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        GTEST_SKIP() << "needs the gs command";
    TestLibraryController& favourites = open();
    QFile eps(path(QStringLiteral("box.eps")));
    ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
    // A 50 × 40 EPS drawing whose size comes from the BoundingBox line in its header.
    eps.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 40\n"
              "newpath 0 0 moveto 50 0 lineto 50 40 lineto closepath 1 0 0 setrgbcolor fill\n"
              "showpage\n%%EOF\n");
    eps.close();
    // The same file is added twice. Copied, it is stored as PDF data, which starts with "%PDF";
    // linked, it keeps its path. Neither raises an alert, and the copy rebuilds at the bounding
    // box's 50 × 40.
    favourites.addImageFilesToLibrary({eps.fileName()}, true);
    favourites.addImageFilesToLibrary({eps.fileName()}, false);
    ASSERT_EQ(favourites.graphicCount(), 2);
    EXPECT_TRUE(alerts.isEmpty());
    const auto copied = favourites.store()->objectData(favourites.objects()[0].id);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->imageData.startsWith("%PDF"));
    EXPECT_EQ(favourites.objects()[1].filePath, eps.fileName());
    const QList<LBGraphicPtr> back = favourites.graphicsForCell(0);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->bounds().size(), QSizeF(50, 40));
}

TEST_F(Favorites, TheOpenPanelOffersCopyingOrLinking)
{
    TestLibraryController& favourites = open();
    const QString file = writeImage(QStringLiteral("a.png"), 5, 5);
    // The answer hook stands in for the panel: it returns the file and false for linking. Button 1
    // therefore adds one linked item without showing anything.
    LBLibraryController::setOpenPanelAnswer([&] {
        return std::optional<std::pair<QStringList, bool>>({QStringList{file}, false});
    });
    favourites.plusMinusGraphicAction(1);
    ASSERT_EQ(favourites.graphicCount(), 1);
    EXPECT_EQ(favourites.objects()[0].type, LBLibraryStore::LinkedFileObject);

    // The panel itself: not the platform's own, with the choice below the files.
    LBLibraryController::setOpenPanelAnswer(nullptr);
    // With the hook cleared, button 1 shows a real panel and returns while it is still open, so
    // the panel is found among the visible top-level widgets.
    favourites.plusMinusGraphicAction(1);
    QFileDialog* panel = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            panel = dialog;
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    // The copy-or-link choice is two radio buttons, the first checked to begin with. Rejecting the
    // panel adds nothing.
    const QList<QRadioButton*> choices = panel->findChildren<QRadioButton*>();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[0]->isChecked());
    panel->reject();
    QApplication::processEvents();
    EXPECT_EQ(favourites.graphicCount(), 1);
}

TEST_F(Favorites, TheOldLibraryIsImportedIntoANewStoreOnce)
{
    {
        // An old document with two rectangles on its page is saved as "Shapes/Scrapbook.quarnl" in
        // the support folder before any store exists.
        LBDocument old;
        LBDocument::Layer layer{rectangle(QRectF(0, 0, 30, 20)), rectangle(QRectF(5, 5, 10, 10))};
        for (const LBGraphicPtr& graphic : layer)
            old.insertGraphic(graphic, old.pageGraphics().first().size(), 0);
        QDir().mkpath(path(QStringLiteral("Support/Shapes")));
        platform::Error error;
        ASSERT_TRUE(old.saveToFile(path(QStringLiteral("Support/Shapes/Scrapbook.quarnl")),
                                   LBDocument::LabelDocumentType,
                                   platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }
    // With no store yet, opening imports each graphic of the old document as its own item, in
    // order and with its bounds kept.
    TestLibraryController& favourites = open();
    ASSERT_EQ(favourites.graphicCount(), 2);
    EXPECT_EQ(indexes(), (QList<qint64>{0, 1}));
    EXPECT_EQ(favourites.graphicsForCell(1)[0]->bounds(), QRectF(5, 5, 10, 10));
    // The second open finds the store already there and does not import again, so the count stays
    // at 2.
    library.reset();
    EXPECT_EQ(open().graphicCount(), 2); // the store exists now: not again
}

TEST_F(Favorites, TheDesignDrawerShowsThemAndADoubleClickInsertsIntoTheDesign)
{
    {
        LBDocument document;
        // The browser factory for mode 5 makes a favourites controller. The helper returns the
        // edit and drawer controllers, or nulls when the window did not make them.
        const auto [edit, drawer] =
            showDesignDrawer(document, 5, [] { return LBLibraryController::makeFavorites(); });
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(drawer, nullptr);
        auto* favourites =
            dynamic_cast<LBLibraryController*>(drawer->browser(DesignDrawer::FavoritesMode));
        ASSERT_NE(favourites, nullptr);
        EXPECT_EQ(favourites->editController(), edit);
        EXPECT_TRUE(favourites->mainView()->isVisible());

        favourites->addImageFilesToLibrary({writeImage(QStringLiteral("a.png"), 30, 20)}, true);
        ASSERT_EQ(favourites->graphicCount(), 1);
        const qint64 before = document.pageGraphics()[document.selectedLayerIndex()].size();
        // A double click at row 0, column 0 inserts the item's graphic into the document's
        // selected layer. It goes in first in the layer as an LBImage at the picture's 30 × 20.
        favourites->processDoubleClickAtRow(0, 0);
        const LBDocument::Layer& layer = document.pageGraphics()[document.selectedLayerIndex()];
        ASSERT_EQ(layer.size(), before + 1);
        EXPECT_TRUE(dynamic_cast<LBImage*>(layer.first().get()));
        EXPECT_EQ(layer.first()->bounds().size(), QSizeF(30, 20));
        document.close();
    }
    // Pending events are handled once the document is gone, before TearDown removes the drawer
    // factories.
    QApplication::processEvents();
}
