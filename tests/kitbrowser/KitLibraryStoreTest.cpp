// The kit library: where it lives, importing kits into its store and "Kits" folder (whole
// or not at all), older copies, the confirmation, the check against "Kits", and a store
// that is damaged or locked.

#include "FileTestSupport.h"
#include "KitBrowserTestSupport.h"

#include "kitbrowser/SGCorbeilController.h"
#include "platform/core/FileNames.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

namespace kit_library_store_test {

using namespace kitbrowsertest;
using kitfixtures::Graphic;
using kitfixtures::Kit;

namespace {

// Fixture that adds a raw byte reader to KitBrowserTest, so tests can compare a package's
// contents.xml or the store file "data" before and after an operation.
class KitLibraryStore : public KitBrowserTest
{
protected:
    // A file that cannot be opened reads as an empty array, so a missing file and an empty file
    // compare equal here.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Each of the three graphics fills a different set of fields. The rose has a paper type and two
// secondary colours, the bow has a subtype and an orientation, and the page has a picture count.
// Together they exercise every column the import test checks.
Kit gardenKit()
{
    Kit kit;
    // This fixed identifier is what the import test reads back as the kit's UID, and it is what a
    // second import of this kit uses to find and replace the older copy.
    kit.UUID = QStringLiteral("11111111-2222-3333-4444-555555555555");
    kit.name = QStringLiteral("Garden");
    kit.author = QStringLiteral("Ann");
    kit.kitType = VQPaperKitType;
    kit.kitSize = VQ12x12KitSize;
    kit.description = QStringLiteral("Flowers and leaves");
    kit.tags = {QStringLiteral("spring"), QStringLiteral("flowers")};
    Graphic rose;
    rose.name = QStringLiteral("Rose Paper");
    rose.type = VQPaper;
    rose.paperType = VQPlaid;
    rose.primaryColor = VQRed;
    rose.secondaryColors = {VQGreen, VQWhite};
    rose.tags = {QStringLiteral("rose")};
    Graphic bow;
    bow.name = QStringLiteral("Bow");
    bow.type = VQEmbellishment;
    bow.subtype = VQPhotoCorner;
    bow.primaryColor = VQPink;
    bow.orientation = VQPortrait;
    Graphic page;
    page.name = QStringLiteral("Album Page");
    page.type = VQQuickPage;
    page.numberOfPictures = 3;
    page.primaryColor = VQRed;
    // The order matters to the kit record. Its typeString follows it as "Paper|Embellishment|Quick
    // Page". Red is on both the rose and the page, but the expected primaryColorString is
    // "Red|Pink", so repeats are dropped and first appearance decides the order.
    kit.graphics = {rose, bow, page};
    return kit;
}

} // namespace

// Two controllers with different names share one library path. Deleting the whole library between
// them still leaves the second controller reporting the same path and creating the "Kits" folder
// again.
TEST_F(KitLibraryStore, LibraryLivesInTheDataFolderForTheWholeProcess)
{
    SGCorbeilController first(QStringLiteral("iCorbeil View"));
    EXPECT_EQ(first.libraryPath(), libraryPath());
    EXPECT_TRUE(QFileInfo(kitsFolder()).isDir());
    QDir(libraryPath()).removeRecursively();
    SGCorbeilController second(QStringLiteral("Corbeils"));
    EXPECT_EQ(second.libraryPath(), first.libraryPath());
    EXPECT_TRUE(QFileInfo(kitsFolder()).isDir()); // made again
    // The colour list has 16 names, and "Black" comes first.
    EXPECT_EQ(second.colorNames().size(), 16);
    EXPECT_EQ(second.colorNames().first(), QStringLiteral("Black"));
}

TEST_F(KitLibraryStore, ImportRecordsTheKitAndEveryGraphic)
{
    const QString source = writeKit(gardenKit());
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    // The arguments are position 0 in a batch of 1, and false for the last flag. With that flag
    // false, no confirmation alert is raised.
    controller.importCorbeil(source, 0, 1, false);

    const QList<SGKitRecord> kits = controller.allKits();
    ASSERT_EQ(kits.size(), 1);
    const SGKitRecord& kit = kits.first();
    EXPECT_EQ(kit.UID, QStringLiteral("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(kit.name, QStringLiteral("Garden"));
    // The recorded filename is the package's own file name, not a name built from the kit's
    // display name.
    EXPECT_EQ(kit.filename, QStringLiteral("Garden.icorbeil"));
    EXPECT_EQ(kit.author, QStringLiteral("Ann"));
    EXPECT_EQ(kit.kitType, QStringLiteral("Paper"));
    EXPECT_EQ(kit.kitSize, QStringLiteral("12x12 inches"));
    EXPECT_EQ(kit.kitDescription, QStringLiteral("Flowers and leaves"));
    // Tags are joined with "|" in their order in the kit, as combinedStringFromArray does.
    EXPECT_EQ(kit.tagString, QStringLiteral("spring|flowers"));
    EXPECT_EQ(kit.typeString, QStringLiteral("Paper|Embellishment|Quick Page"));
    EXPECT_EQ(kit.subtypeString, QStringLiteral("Photo Corner"));
    EXPECT_EQ(kit.primaryColorString, QStringLiteral("Red|Pink"));
    // Only the rose has secondary colours, so the kit's secondary string is exactly its two
    // colours.
    EXPECT_EQ(kit.secondaryColorString, QStringLiteral("Green|White"));
    // The package is copied, not moved: it appears under "Kits" with its contents.xml, and the
    // source is still there.
    EXPECT_TRUE(QFileInfo::exists(kitsFolder() + QStringLiteral("/Garden.icorbeil/contents.xml")));
    EXPECT_TRUE(QFileInfo::exists(source)); // the original stays

    // No words, no kit, "ALL TYPES" and empty filters return every graphic in the library.
    const QList<SGObjectRecord> objects = controller.objectsMatchingWords(
        {}, std::nullopt, QString(), QStringLiteral("ALL TYPES"), QString(), QString(), {}, false,
        QString(), QString(), QString());
    ASSERT_EQ(objects.size(), 3);
    // By type, subtype and name.
    EXPECT_EQ(objectNames(objects), (QStringList{"Bow", "Rose Paper", "Album Page"}));
    const SGObjectRecord& rose = objects[1];
    // Each graphic gets a 36-character UID, the length of a hyphenated UUID.
    EXPECT_EQ(rose.UID.size(), 36);
    EXPECT_EQ(rose.filename, QStringLiteral("Rose Paper.png"));
    EXPECT_EQ(rose.type, QStringLiteral("Paper"));
    EXPECT_EQ(rose.subtype, QString());
    // The rose sets no orientation and is recorded as "Square", while the bow's VQPortrait is
    // recorded as "Portrait".
    EXPECT_EQ(rose.orientation, QStringLiteral("Square"));
    EXPECT_EQ(rose.paperType, QStringLiteral("Plaid"));
    EXPECT_EQ(rose.tagString, QStringLiteral("rose"));
    EXPECT_EQ(rose.primaryColorName, QStringLiteral("Red"));
    // Colour values are checked only for presence and count, not for their content.
    EXPECT_FALSE(rose.primaryColorValue.isEmpty());
    EXPECT_EQ(rose.secondaryColorNames, QStringLiteral("Green|White"));
    EXPECT_EQ(rose.secondaryColorValues.split(u'|').size(), 2);
    EXPECT_EQ(rose.thumbnailFilename, QStringLiteral("Rose Paper_thumbnail.png"));
    EXPECT_EQ(rose.kit.filename, QStringLiteral("Garden.icorbeil"));
    EXPECT_EQ(objects[0].subtype, QStringLiteral("Photo Corner"));
    EXPECT_EQ(objects[0].orientation, QStringLiteral("Portrait"));
    // A graphic without secondary colours keeps both texts empty.
    EXPECT_EQ(objects[2].secondaryColorNames, QString(QLatin1String("")));
    EXPECT_EQ(objects[2].secondaryColorValues, QString(QLatin1String("")));
    // The picture count is stored as text.
    EXPECT_EQ(objects[2].numberOfPictures, QStringLiteral("3"));

    // Progress of the import: n + 2 steps, the message with the kit's name.
    EXPECT_EQ(_progressMaxima, QList<double>{5});
    // A single import (total 1) has no "(i of n)" suffix, unlike the batch messages checked
    // further down.
    EXPECT_EQ(_progressMessages, QStringList{QStringLiteral("Importing Garden\u2026")});
    EXPECT_TRUE(_alerts.isEmpty()); // no confirmation asked for
    // After a single import, LastImportString holds that package's file name.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                  QStringLiteral("LastImportString")),
              QStringLiteral("Garden.icorbeil"));
    // A completed import switches the browser to mode 1 and shows the last import.
    EXPECT_EQ(controller.mode(), 1);
    EXPECT_TRUE(controller.showsLastImport());
}

TEST_F(KitLibraryStore, AuthorFallsBackToTheContactNameThenEmpty)
{
    // The second argument of tinyKit is the number of graphics. The tests that count objects rely
    // on this (2 gives 2, 3 gives 3).
    Kit kit = kitfixtures::tinyKit(QStringLiteral("Plain"), 1);
    kit.author.clear();
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    controller.importCorbeil(writeKit(kit), 0, 1, false);
    ASSERT_EQ(controller.allKits().size(), 1);
    // Only the final case is checked: with no author in the kit, the recorded author is empty
    // text.
    EXPECT_EQ(controller.allKits().first().author, QString(QLatin1String("")));
}

TEST_F(KitLibraryStore, KitTypeAndSizeNames)
{
    // Pairs of a key and its English name. An unknown key and a null key both map to empty text.
    const std::pair<QString, QString> types[] = {
        {VQAlphabetKitType, "Alphabet"},
        {VQCompleteKitType, "Complete Kit"},
        {VQEmbellishmentKitType, "Embellishments"},
        {VQOverlayKitType, "Overlays"},
        {VQPaperKitType, "Paper"},
        {VQQuickAlbumKitType, "Quick Album"},
        {VQQuickPageKitType, "Quick Page"},
        {VQStampKitType, "Stamps"},
        {VQTextureKitType, "Textures"},
        {VQWordArtKitType, "Word Art"},
        {QStringLiteral("Other"), ""},
        {QString(), ""},
    };
    for (const auto& [key, name] : types)
        EXPECT_EQ(SGCorbeilController::englishNameForKitType(key), name) << key.toStdString();
    // VQNotApplicableKitSize maps to "Other", while VQ5x7KitSize has no name and maps to empty.
    const std::pair<QString, QString> sizes[] = {
        {VQ12x12KitSize, "12x12 inches"},
        {VQLetterKitSize, "8.5x11 inches"},
        {VQ4x6KitSize, "4x6 inches"},
        {VQNotApplicableKitSize, "Other"},
        {VQ5x7KitSize, ""},
        {QString(), ""},
    };
    for (const auto& [key, name] : sizes)
        EXPECT_EQ(SGCorbeilController::englishNameForKitSize(key), name) << key.toStdString();
}

TEST_F(KitLibraryStore, CombinedStringFromArray)
{
    EXPECT_EQ(SGCorbeilController::combinedStringFromArray({}), QString(QLatin1String("")));
    // This pins non-null separately, because QString compares a null string and an empty one as
    // equal.
    EXPECT_FALSE(SGCorbeilController::combinedStringFromArray({}).isNull());
    EXPECT_EQ(SGCorbeilController::combinedStringFromArray({"a"}), QStringLiteral("a"));
    // Items are joined by a single "|" with no separator at either end.
    EXPECT_EQ(SGCorbeilController::combinedStringFromArray({"a", "b"}), QStringLiteral("a|b"));
}

// Both packages carry the same UUID under different file names. The second import replaces the
// record, deletes the older package and leaves 3 graphics, not 6.
TEST_F(KitLibraryStore, ImportingAKitAgainReplacesTheOlderCopy)
{
    Kit kit = gardenKit();
    const QString first = writeKit(kit, QStringLiteral("Garden old.icorbeil"));
    kit.name = QStringLiteral("Garden 2nd edition");
    const QString second = writeKit(kit, QStringLiteral("Garden new.icorbeil"));
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    controller.importCorbeil(first, 0, 1, false);
    controller.importCorbeil(second, 0, 1, false);
    const QList<SGKitRecord> kits = controller.allKits();
    ASSERT_EQ(kits.size(), 1);
    EXPECT_EQ(kits.first().name, QStringLiteral("Garden 2nd edition"));
    EXPECT_EQ(entriesOf(kitsFolder()), QStringList{QStringLiteral("Garden new.icorbeil")});
    EXPECT_EQ(controller
                  .objectsMatchingWords({}, std::nullopt, QString(), QStringLiteral("ALL TYPES"),
                                        QString(), QString(), {}, false, QString(), QString(),
                                        QString())
                  .size(),
              3);
}

// Re-importing the installed package itself copies it as "Garden 2.icorbeil", because
// "Garden.icorbeil" is taken. The older copy with the same UID is then removed, so exactly one
// record and one folder remain.
TEST_F(KitLibraryStore, ImportingAPackageFromTheLibraryItselfKeepsTheKit)
{
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    controller.importCorbeil(writeKit(gardenKit()), 0, 1, false);
    controller.importCorbeil(kitsFolder() + QStringLiteral("/Garden.icorbeil"), 0, 1, false);
    const QList<SGKitRecord> kits = controller.allKits();
    ASSERT_EQ(kits.size(), 1);
    EXPECT_EQ(kits.first().filename, QStringLiteral("Garden 2.icorbeil"));
    EXPECT_EQ(entriesOf(kitsFolder()), QStringList{QStringLiteral("Garden 2.icorbeil")});
}

// Two different kits share the package name "Garden.icorbeil". The second one is stored under the
// first free numbered name.
TEST_F(KitLibraryStore, ATakenFileNameGetsAUniqueOne)
{
    Kit other = kitfixtures::tinyKit(QStringLiteral("Garden"), 1);
    const QString firstPath = writeKit(other);
    // A second folder is needed because the sources folder already holds a "Garden.icorbeil".
    QTemporaryDir elsewhere;
    const QString secondPath = elsewhere.filePath(QStringLiteral("Garden.icorbeil"));
    ASSERT_TRUE(
        kitfixtures::writeKit(secondPath, kitfixtures::tinyKit(QStringLiteral("Garden"), 2)));
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    controller.importCorbeil(firstPath, 0, 1, false);
    controller.importCorbeil(secondPath, 0, 1, false);
    QStringList filenames;
    for (const SGKitRecord& kit : controller.allKits())
        filenames.append(kit.filename);
    // The names are sorted, so the test does not depend on the order allKits returns.
    filenames.sort();
    EXPECT_EQ(filenames, (QStringList{"Garden 2.icorbeil", "Garden.icorbeil"}));
    EXPECT_EQ(entriesOf(kitsFolder()), (QStringList{"Garden 2.icorbeil", "Garden.icorbeil"}));
}

// Only the third call passes the last flag, so exactly one confirmation appears, after the last
// kit and none before it.
TEST_F(KitLibraryStore, BatchOfThreeConfirmsOnceAfterTheLast)
{
    const QStringList paths = {writeKit(kitfixtures::tinyKit("a", 1)),
                               writeKit(kitfixtures::tinyKit("b", 2)),
                               writeKit(kitfixtures::tinyKit("c", 1))};
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    for (int i = 0; i < 3; ++i) {
        // Index i and total 3 produce the "(i+1 of 3)" progress messages checked below.
        controller.importCorbeil(paths[i], i, 3, i == 2);
        EXPECT_EQ(_alerts.size(), i == 2 ? 1 : 0);
    }
    // A batch's file names are joined with "|||" in import order.
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                  QStringLiteral("LastImportString")),
              QStringLiteral("a.icorbeil|||b.icorbeil|||c.icorbeil"));
    ASSERT_EQ(_alerts.size(), 1);
    EXPECT_EQ(
        _alerts.first().messageText,
        QStringLiteral("The kits were successfully imported. WARNING: please back up your original "
                       "kit files."));
    EXPECT_EQ(_alerts.first().buttons, QStringList{QStringLiteral("OK")});
    // Only the presence of the double carriage-return separator in the informative text is
    // checked.
    EXPECT_TRUE(_alerts.first().informativeText.contains(QStringLiteral("\r\r")));
    EXPECT_EQ(_progressMessages,
              (QStringList{"Importing a (1 of 3)\u2026", "Importing b (2 of 3)\u2026",
                           "Importing c (3 of 3)\u2026"}));
    // The browser shows the last import.
    EXPECT_EQ(controller.mode(), 1);
    // kitsArray starts with an "All Kits" entry, followed by the kits of the last import.
    EXPECT_EQ(kitNames(controller.kitsArray()), (QStringList{"All Kits", "a", "b", "c"}));
}

// importCorbeils runs the whole batch itself. Here it must import the two good kits, skip the bad
// one and confirm once.
TEST_F(KitLibraryStore, AnUnreadablePackageInABatchIsReportedAndChangesNothing)
{
    const QString broken = _sources.filePath(QStringLiteral("broken.icorbeil"));
    QDir().mkpath(broken);
    QFile contents(broken + QStringLiteral("/contents.xml"));
    ASSERT_TRUE(contents.open(QIODevice::WriteOnly));
    // The plist is cut off with its tags left open, so it cannot be parsed.
    contents.write("<plist><dict><key>VQName</key>");
    contents.close();
    const QStringList paths = {writeKit(kitfixtures::tinyKit("a", 1)), broken,
                               writeKit(kitfixtures::tinyKit("c", 1))};
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    controller.importCorbeils(paths);

    EXPECT_EQ(kitNames(controller.allKits()), (QStringList{"a", "c"}));
    // The broken package leaves no folder under "Kits", and LastImportString lists only the kits
    // that arrived.
    EXPECT_EQ(entriesOf(kitsFolder()), (QStringList{"a.icorbeil", "c.icorbeil"}));
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                  QStringLiteral("LastImportString")),
              QStringLiteral("a.icorbeil|||c.icorbeil"));
    // One confirmation, of the kits that arrived, naming the one that did not.
    ASSERT_EQ(_alerts.size(), 1);
    EXPECT_TRUE(_alerts.first().messageText.startsWith(
        QStringLiteral("The kits were successfully imported.")));
    EXPECT_TRUE(_alerts.first().informativeText.contains(QStringLiteral("broken.icorbeil")));
}

TEST_F(KitLibraryStore, ABatchWhereNothingArrivesSaysSoAndKeepsTheLastImport)
{
    // A preset value lets the test show that a batch with no arrivals leaves LastImportString
    // unchanged.
    platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("earlier.icorbeil"),
                                                             QStringLiteral("LastImportString"));
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    // A missing path and an empty path both fail. With the last flag set, each raises its own
    // "could not be imported" alert, which makes two.
    controller.importCorbeil(_sources.filePath(QStringLiteral("missing.icorbeil")), 0, 1, true);
    controller.importCorbeil(QString(), 0, 1, true);
    ASSERT_EQ(_alerts.size(), 2);
    for (const QString& message : _alerts.messages()) {
        EXPECT_EQ(message, QStringLiteral("The kit could not be imported."));
        EXPECT_FALSE(message.contains(QStringLiteral("successfully")));
    }
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                  QStringLiteral("LastImportString")),
              QStringLiteral("earlier.icorbeil"));
    EXPECT_TRUE(entriesOf(kitsFolder()).isEmpty());
    // Nothing was imported, so the browser stays in mode 0.
    EXPECT_EQ(controller.mode(), 0);
}

TEST_F(KitLibraryStore, ValuesThatLookLikePatternsMatchOnlyThemselves)
{
    // Identifiers, names and authors with quotes, wildcards and SQL pattern characters.
    const QStringList specials = {QStringLiteral("a'b"), QStringLiteral("*"), QStringLiteral("%"),
                                  QStringLiteral("_"), QStringLiteral("a%")};
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    for (int i = 0; i < specials.size(); ++i) {
        // Kits are named Kit0 to Kit4 in the order of specials: Kit1 carries "*", Kit2 "%", Kit3
        // "_" and Kit4 "a%".
        Kit kit = kitfixtures::tinyKit(QStringLiteral("Kit%1").arg(i), 1);
        kit.UUID = specials[i];
        kit.author = specials[i];
        kit.graphics.first().name = QStringLiteral("name ") + specials[i];
        controller.importCorbeil(writeKit(kit), 0, 1, false);
    }
    ASSERT_EQ(controller.allKits().size(), specials.size());

    // Importing the kit "*" again replaces that kit alone.
    Kit star = kitfixtures::tinyKit(QStringLiteral("Star again"), 1);
    star.UUID = QStringLiteral("*");
    // If "*" were read as a wildcard, replacing the kit would remove every kit. Only Kit1 may go,
    // and the check for Kit3 shows the others stay.
    controller.importCorbeil(writeKit(star), 0, 1, false);
    EXPECT_EQ(controller.allKits().size(), specials.size());
    EXPECT_TRUE(kitNames(controller.allKits()).contains(QStringLiteral("Star again")));
    EXPECT_FALSE(kitNames(controller.allKits()).contains(QStringLiteral("Kit1")));
    EXPECT_TRUE(kitNames(controller.allKits()).contains(QStringLiteral("Kit3")));

    // Deleting by "%" removes Kit2 alone. If "%" were matched as a SQL LIKE pattern, Kit4, whose
    // UID "a%" also matches it, would go too.
    controller.deleteDuplicateKitWithUID(QStringLiteral("%"));
    EXPECT_EQ(controller.allKits().size(), specials.size() - 1);
    EXPECT_TRUE(kitNames(controller.allKits()).contains(QStringLiteral("Kit4"))); // "a%" stays

    // Searches and filters take them literally (a browser that does not show the last import).
    SGCorbeilController browser(QStringLiteral("iCorbeil View"));
    // This helper searches every type with the given words and author filter, and returns the
    // matching graphics' names.
    const auto graphicsFor = [&](const QStringList& words, const QString& author) {
        return objectNames(browser.objectsMatchingWords(
            words, std::nullopt, QString(), QStringLiteral("ALL TYPES"), author, QString(), {},
            false, QString(), QString(), QString()));
    };
    // As a LIKE single-character wildcard, "_" would match many names. Only the literal "name _"
    // may be returned.
    EXPECT_EQ(graphicsFor({QStringLiteral("_")}, QString()), QStringList{QStringLiteral("name _")});
    EXPECT_EQ(graphicsFor({QStringLiteral("a%")}, QString()),
              QStringList{QStringLiteral("name a%")});
    EXPECT_EQ(graphicsFor({}, QStringLiteral("a'b")), QStringList{QStringLiteral("name a'b")});
    // The author "a" matches nothing, even though "a'b" and "a%" begin with it, so the author
    // filter matches the whole value.
    EXPECT_TRUE(graphicsFor({}, QStringLiteral("a")).isEmpty());
    // Only Kit0's author contains a quote, so filtering authors by "'" returns that one kit.
    EXPECT_EQ(kitNames(controller.allAuthorsFilteredByWords({QStringLiteral("'")})),
              QStringList{"Kit0"});
}

// The copy hook fails partway through re-importing an installed kit. The import must leave the
// older kit's record, folder and bytes exactly as they were.
TEST_F(KitLibraryStore, ACopyFailingMidwayKeepsTheOlderKit)
{
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    Kit kit = gardenKit();
    controller.importCorbeil(writeKit(kit, QStringLiteral("Garden.icorbeil")), 0, 1, false);
    const QByteArray before =
        readAll(kitsFolder() + QStringLiteral("/Garden.icorbeil/contents.xml"));

    kit.name = QStringLiteral("Garden again");
    const QString again = writeKit(kit, QStringLiteral("Garden again.icorbeil"));
    int copied = 0;
    platform::FileOperationHooks hooks;
    // Every copy is counted. The first two copy through QFile::copy, and the third and later
    // return false without copying, because && stops evaluating early.
    hooks.copyFile = [&copied](const QString& from, const QString& to) {
        return ++copied < 3 && QFile::copy(from, to);
    };
    platform::setFileOperationHooks(hooks);
    controller.importCorbeil(again, 0, 1, true);
    // The hooks are reset straight after the import, before any ASSERT can return early and leave
    // the failing hook installed for later code.
    platform::setFileOperationHooks({});

    // At least three copies show that the failing copy was actually reached.
    EXPECT_GE(copied, 3);
    const QList<SGKitRecord> kits = controller.allKits();
    ASSERT_EQ(kits.size(), 1);
    EXPECT_EQ(kits.first().name, QStringLiteral("Garden"));
    EXPECT_EQ(entriesOf(kitsFolder()), QStringList{QStringLiteral("Garden.icorbeil")});
    EXPECT_EQ(readAll(kitsFolder() + QStringLiteral("/Garden.icorbeil/contents.xml")), before);
    // Its graphics are still there, once each.
    EXPECT_EQ(objectNames(controller.objectsMatchingWords(
                  {}, kits.first(), QString(), QStringLiteral("ALL TYPES"), QString(), QString(),
                  {}, false, QString(), QString(), QString())),
              (QStringList{"Bow", "Rose Paper", "Album Page"}));
    ASSERT_EQ(_alerts.size(), 1);
    EXPECT_EQ(_alerts.first().messageText, QStringLiteral("The kit could not be imported."));
    // The failure alert names the package that could not be imported.
    EXPECT_TRUE(_alerts.first().informativeText.contains(QStringLiteral("Garden again.icorbeil")));
}

// The first block imports "Gone" and ends, destroying its controller. Its package is then deleted
// by hand, so the next controller's check must drop that record.
TEST_F(KitLibraryStore, TheCheckRecordsPackagesAddedByHandAndDropsRecordsOfRemovedOnes)
{
    {
        SGCorbeilController controller(QStringLiteral("iCorbeil View"));
        controller.importCorbeil(writeKit(kitfixtures::tinyKit("Gone", 1)), 0, 1, false);
        ASSERT_EQ(controller.allKits().size(), 1);
    }
    QDir(kitsFolder() + QStringLiteral("/Gone.icorbeil")).removeRecursively();
    // Two packages of one kit put in by hand: both are recorded, neither is deleted.
    Kit twin = kitfixtures::tinyKit(QStringLiteral("Twin"), 2);
    twin.UUID = QStringLiteral("TWIN");
    // Packages written straight into "Kits" bypass import, so they have no record until the check
    // finds them. Both share the UID "TWIN" and neither may be treated as a duplicate to delete.
    ASSERT_TRUE(kitfixtures::writeKit(kitsFolder() + QStringLiteral("/Twin.icorbeil"), twin));
    ASSERT_TRUE(kitfixtures::writeKit(kitsFolder() + QStringLiteral("/Twin copy.icorbeil"), twin));
    // A leftover of an interrupted import goes.
    QDir().mkpath(kitsFolder() + QStringLiteral("/.importing-leftover/Images"));
    // Earlier messages are cleared so that only the rebuild's messages are compared.
    _progressMessages.clear();

    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    const QList<SGKitRecord> kits = controller.allKits();
    EXPECT_EQ(kitNames(kits), (QStringList{"Twin", "Twin"}));
    EXPECT_EQ(entriesOf(kitsFolder()), (QStringList{"Twin copy.icorbeil", "Twin.icorbeil"}));
    // There is one numbered message per package that was added.
    EXPECT_EQ(_progressMessages, (QStringList{"Rebuilding iCorbeil Library (Kit 1)\u2026",
                                              "Rebuilding iCorbeil Library (Kit 2)\u2026"}));
    // Each package's graphics stay with their own record.
    EXPECT_EQ(controller
                  .objectsMatchingWords({}, kits.first(), QString(), QStringLiteral("ALL TYPES"),
                                        QString(), QString(), {}, false, QString(), QString(),
                                        QString())
                  .size(),
              2);
}

// The store file is overwritten with 4096 'x' bytes, which is not a database. The next controller
// renames it to a name starting "data (damaged" and rebuilds both kits from their packages.
TEST_F(KitLibraryStore, AGarbageStoreIsSetAsideAndRebuiltFromKits)
{
    {
        SGCorbeilController controller(QStringLiteral("iCorbeil View"));
        // The block ends before the overwrite, so this controller is gone and does not hold the
        // store open.
        controller.importCorbeils(
            {writeKit(kitfixtures::tinyKit("One", 1)), writeKit(kitfixtures::tinyKit("Two", 3))});
    }
    const QString data = libraryPath() + QStringLiteral("/data");
    QFile garbage(data);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray junk(4096, 'x');
    garbage.write(junk);
    garbage.close();

    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    EXPECT_EQ(kitNames(controller.allKits()), (QStringList{"One", "Two"}));
    QStringList aside =
        QDir(libraryPath()).entryList({QStringLiteral("data (damaged*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The file set aside holds exactly the junk bytes, so it was moved rather than rewritten.
    EXPECT_EQ(readAll(libraryPath() + u'/' + aside.first()), junk);
}

// A kit named in Latin-1 bytes, in a folder so named (unpacked from an old archive): it is
// copied into the library under its own name, recorded with every graphic and their
// pictures, and still there when the library is opened again.
TEST_F(KitLibraryStore, AKitNamedInLatin1IsImportedUnderItsOwnName)
{
    // The paths are kept as bytes rather than QString, so that the non-UTF-8 bytes reach the file
    // system unchanged.
    const QByteArray folder = QFile::encodeName(_sources.path()) + "/Archives \xe9t\xe9";
    const QByteArray installed = QFile::encodeName(kitsFolder()) + "/Caf\xe9.icorbeil";
    // The guard removes both byte-named trees on every exit, including when an ASSERT returns
    // early.
    const auto removed = qScopeGuard([&] {
        removeTreeOfBytes(folder);
        removeTreeOfBytes(installed);
    });
    // POSIX mkdir takes the raw byte name, with owner-only permissions.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // pathFromNative turns the relative byte name into the path form that writeKit takes.
    const QString source =
        writeKit(kitfixtures::tinyKit(QStringLiteral("Caf\u00e9"), 2),
                 platform::pathFromNative("Archives \xe9t\xe9/Caf\xe9.icorbeil"));
    {
        SGCorbeilController controller(QStringLiteral("iCorbeil View"));
        EXPECT_TRUE(controller.importCorbeil(source, 0, 1, false));
        // Any alert texts are streamed into the failure output to show why the import was refused.
        EXPECT_TRUE(_alerts.isEmpty()) << _alerts.informativeTexts().join(u'\n').toStdString();
    }
    // stat on the byte path checks the installed package without going through Qt's file-name
    // decoding.
    struct stat status = {};
    EXPECT_EQ(::stat((installed + "/contents.xml").constData(), &status), 0);
    // A new controller reopens the library, so the record and pictures must survive a restart.
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    const QList<SGKitRecord> kits = controller.allKits();
    ASSERT_EQ(kits.size(), 1);
    // Converting the stored file name back to native bytes must give back the original byte name.
    EXPECT_EQ(platform::nativeFromPath(kits.first().filename), "Caf\xe9.icorbeil");
    const QList<SGObjectRecord> objects = controller.objectsMatchingWords(
        {}, std::nullopt, QString(), QStringLiteral("ALL TYPES"), QString(), QString(), {}, false,
        QString(), QString(), QString());
    ASSERT_EQ(objects.size(), 2);
    for (const SGObjectRecord& object : objects)
        EXPECT_FALSE(controller.imageRepresentation(object).isEmpty()) << object.name.toStdString();
    EXPECT_FALSE(controller.imageRepresentation(kits.first()).isEmpty());
}

// Another connection holds an exclusive SQLite transaction. The controller must work without a
// store and must not set the locked file aside as damaged.
TEST_F(KitLibraryStore, ALockedStoreIsLeftAlone)
{
    {
        SGCorbeilController controller(QStringLiteral("iCorbeil View"));
        controller.importCorbeil(writeKit(kitfixtures::tinyKit("Kept", 1)), 0, 1, false);
    }
    const QString data = libraryPath() + QStringLiteral("/data");
    const QByteArray before = readAll(data);
    {
        // A separately named connection avoids clashing with any default connection. Its removal
        // comes after this block, so that no QSqlDatabase handle to it is still alive.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(data);
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        // The lock is held for as long as the inner controller exists.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        {
            // Old alerts are cleared so that only alerts from the locked case are counted.
            _alerts.clear();
            SGCorbeilController controller(QStringLiteral("iCorbeil View"));
            EXPECT_TRUE(controller.allKits().isEmpty());
            // With the store locked, the controller reports it as not open and lists no kits.
            EXPECT_FALSE(controller.storeIsOpen());
            controller.importCorbeil(writeKit(kitfixtures::tinyKit("Blocked", 1)), 0, 1, false);
            // An import attempted while the store is locked raises an alert.
            EXPECT_FALSE(_alerts.isEmpty());
        }
        // The transaction is rolled back, the query finished and the connection closed, in that
        // order, before the connection is removed.
        lock.exec(QStringLiteral("ROLLBACK"));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    // The store's bytes are unchanged, no damaged copy exists, and "Blocked" never reached "Kits".
    EXPECT_EQ(readAll(data), before);
    EXPECT_TRUE(QDir(libraryPath()).entryList({QStringLiteral("data (damaged*")}).isEmpty());
    EXPECT_EQ(entriesOf(kitsFolder()), QStringList{QStringLiteral("Kept.icorbeil")});
    // Once the lock is released, a new controller opens the store and finds the kept kit.
    SGCorbeilController controller(QStringLiteral("iCorbeil View"));
    EXPECT_EQ(kitNames(controller.allKits()), QStringList{QStringLiteral("Kept")});
}

} // namespace kit_library_store_test
