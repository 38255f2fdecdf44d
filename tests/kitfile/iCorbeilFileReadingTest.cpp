/*
 * Reading tests for iCorbeilFile. Each test builds a package in a temporary folder with the shared
 * kit helpers, then changes or links some of its files. It then reads the package with readFromURL
 * or readContents and checks the manifest values, pictures and errors that come back. Pictures are
 * told apart by their single fill colour through colorOf, where an invalid colour means no picture
 * was read. OpenWatch counts inotify open events on a folder, to show that a read never lists or
 * opens anything through a link that leads out of the package.
 */
#include "kitfile/iCorbeilFile.h"

#include "platform/core/Error.h"
#include "platform/drawing/Image.h"

#include "KitTestSupport.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <QBuffer>

#include <sys/inotify.h>
#include <unistd.h>

namespace i_corbeil_file_reading_test {

using namespace kittest;

namespace {

// Gives each test a fresh temporary folder, with the kit named Garden.icorbeil inside it; the
// folder and everything written there go away when the test ends.
class KitReading : public ::testing::Test
{
protected:
    // If the temporary folder could not be made, every path below would point nowhere, so the test
    // stops here.
    void SetUp() override { ASSERT_TRUE(_folder.isValid()); }

    QString kitPath() const { return _folder.filePath(QStringLiteral("Garden.icorbeil")); }
    QUrl kitURL() const { return QUrl::fromLocalFile(kitPath()); }

    // Rose and Leaf, in that order. Only Leaf names a detailed thumbnail, so tests can check both
    // its presence and its absence.
    QVariantMap twoGraphics() const
    {
        QVariantMap leaf = graphic(QStringLiteral("Leaf"));
        leaf.insert(VQDetailThumbnailFilename, QStringLiteral("Leaf_detail.png"));
        return manifest({graphic(QStringLiteral("Rose")), leaf});
    }

    QTemporaryDir _folder;
};

// How many times anything in the folder (or the folder itself, as by listing it) was opened
// between its watch's start and now.
class OpenWatch
{
public:
    // Non-blocking, so opens() can drain the queue and stop when read returns -1 instead of
    // waiting for an event that never comes.
    explicit OpenWatch(const QString& folder) : _fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // IN_OPEN on a directory reports opens of files inside it and of the directory itself, so
        // listing the folder counts too.
        inotify_add_watch(_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenWatch() { close(_fd); }
    // Counts events, not bytes. Each event takes sizeof(inotify_event) plus its len bytes of name:
    // an event whose len is 16 moves the offset by the header plus 16. One read may return several
    // events.
    int opens()
    {
        int count = 0;
        // Aligned like an event, so the reinterpret_cast below reads an aligned header.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n; ++count)
                at += ssize_t(sizeof(inotify_event))
                      + reinterpret_cast<const inotify_event*>(buffer + at)->len;
        return count;
    }

private:
    int _fd;
};

// The top-left pixel stands for the whole one-colour picture. A null image gives an invalid
// QColor, so comparing with QColor() checks that nothing was read.
QColor colorOf(const std::shared_ptr<platform::Image>& image)
{
    return image ? image->bitmap().pixelColor(0, 0) : QColor();
}

} // namespace

// Thumbnails and the detailed thumbnail come with the manifest, while the full image waits for
// loadImageForObject. Each file has its own colour, so a mix-up shows.
TEST_F(KitReading, ManifestThumbnailsAndPictures)
{
    ASSERT_TRUE(writeKit(kitPath(), twoGraphics()));
    ASSERT_TRUE(
        writeFile(kitPath() + "/Thumbnails_Detailed/Leaf_detail.png", tinyPicture(Qt::green)));
    // This JPEG named Artist.jpg is what makes designer() non-null below.
    ASSERT_TRUE(writeFile(kitPath() + "/Artist.jpg", tinyPicture(Qt::white, "JPEG")));

    iCorbeilFile kit;
    platform::Error error;
    ASSERT_TRUE(kit.readFromURL(kitURL(), &error)) << error.description.toStdString();
    EXPECT_EQ(kit.name(), QStringLiteral("Garden"));
    EXPECT_EQ(kit.info()->UUID(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    ASSERT_EQ(kit.objects().size(), 2);
    // filenames() keeps the manifest's order of graphics.
    EXPECT_EQ(kit.filenames(), (QStringList{"Rose.png", "Leaf.png"}));
    const iCorbeilImage& leaf = *kit.objects()[1];
    EXPECT_EQ(colorOf(leaf.thumbnail()), QColor(Qt::blue));
    EXPECT_EQ(colorOf(leaf.detailThumbnail()), QColor(Qt::green));
    EXPECT_FALSE(kit.objects()[0]->detailThumbnail());
    EXPECT_FALSE(leaf.image()); // full images come on demand
    EXPECT_TRUE(kit.info()->designer());
    // No Kit_Preview file was written, so there is no preview.
    EXPECT_FALSE(kit.info()->preview());

    EXPECT_TRUE(kit.loadImageForObject(*kit.objects()[1], kitURL()));
    EXPECT_EQ(colorOf(leaf.image()), QColor(Qt::red));
}

TEST_F(KitReading, LargeThumbnailsAreReadScaledDownAtTheirSize)
{
    // Detailed thumbnails of 3000 x 1500 pixels at 144 dpi: 1500 x 750 points. The one-bit
    // one has red ink, which must not come out a black and white checker.
    QImage colour(3000, 1500, QImage::Format_RGB32);
    colour.fill(Qt::green);
    // Two colour entries, index 0 red and index 1 white. fill(0) paints every pixel with index 0,
    // so the whole picture should read back red.
    QImage oneBit(3000, 1500, QImage::Format_Mono);
    oneBit.setColorTable({qRgb(255, 0, 0), qRgb(255, 255, 255)});
    oneBit.fill(0);
    for (const QImage& picture : {colour, oneBit}) {
        // The trace shows the depth, 32 or 1, so a failure tells which picture it came from.
        SCOPED_TRACE(picture.depth());
        QImage large = picture;
        // 144 / 0.0254 ≈ 5669.3 dots per metre, rounded to 5669. At that density 3000 pixels are
        // 3000 / 144 × 72 = 1500 points wide.
        large.setDotsPerMeterX(qRound(144 / 0.0254));
        large.setDotsPerMeterY(qRound(144 / 0.0254));
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && large.save(&buffer, "PNG"));
        // A fresh folder for each picture, so the second run reads no file left by the first.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Garden.icorbeil"));
        ASSERT_TRUE(writeKit(path, twoGraphics()));
        ASSERT_TRUE(writeFile(path + "/Thumbnails_Detailed/Leaf_detail.png", png));

        iCorbeilFile kit;
        platform::Error error;
        ASSERT_TRUE(kit.readFromURL(QUrl::fromLocalFile(path), &error))
            << error.description.toStdString();
        const std::shared_ptr<platform::Image> detail = kit.objects()[1]->detailThumbnail();
        ASSERT_TRUE(detail);
        // The wider side comes down to largestThumbnailPixels and the height keeps the 2 : 1
        // ratio. size() in points stays about 1500 × 750, within one point for rounding.
        EXPECT_EQ(detail->pixelsWide(), iCorbeilFile::largestThumbnailPixels);
        EXPECT_EQ(detail->pixelsHigh(), iCorbeilFile::largestThumbnailPixels / 2);
        EXPECT_NEAR(detail->size().width(), 1500, 1);
        EXPECT_NEAR(detail->size().height(), 750, 1);
        const QImage pixels = detail->bitmap();
        // In a checker pattern the neighbours (0,0) and (1,0) would differ; all three points must
        // match the source's single colour.
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(500, 300)})
            EXPECT_EQ(pixels.pixelColor(at), large.pixelColor(0, 0)) << at.x() << "," << at.y();
        // A small one is read as it is.
        EXPECT_EQ(kit.objects()[1]->thumbnail()->pixelsWide(), 2);
    }
}

// The blue PNG is taken whenever it exists and the white JPEG only without it; with neither file
// there is no preview.
TEST_F(KitReading, PreviewIsThePNGElseTheJPEG)
{
    struct Case
    {
        bool png;
        bool jpeg;
        QColor preview;
    };
    const Case cases[] = {
        {true, true, Qt::blue},
        {false, true, Qt::white},
        {true, false, Qt::blue},
        {false, false, QColor()},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath("Kit.icorbeil");
        ASSERT_TRUE(writeKit(path, manifest({})));
        if (c.png) {
            ASSERT_TRUE(writeFile(path + "/Kit_Preview.png", tinyPicture(Qt::blue)));
        }
        if (c.jpeg) {
            ASSERT_TRUE(writeFile(path + "/Kit_Preview.jpg", tinyPicture(Qt::white, "JPEG")));
        }
        iCorbeilFile kit;
        ASSERT_TRUE(kit.readFromURL(QUrl::fromLocalFile(path)));
        EXPECT_EQ(colorOf(kit.info()->preview()), c.preview) << c.png << c.jpeg;
    }
}

// The files on disk differ from the manifest's names only in letter case. Reading, loading the
// full image and finding the preview must still work.
TEST_F(KitReading, NamesMatchIgnoringLetterCaseWhenTheExactOneIsMissing)
{
    QVariantMap rose = graphic(QStringLiteral("Rose"));
    // The manifest names the thumbnail in capitals; the rename below leaves only a lower-case file
    // on disk.
    rose.insert(VQThumbnailFilename, QStringLiteral("ROSE_Thumbnail.PNG"));
    ASSERT_TRUE(writeKit(kitPath(), manifest({rose})));
    ASSERT_TRUE(QFile::rename(kitPath() + "/Thumbnails/ROSE_Thumbnail.PNG",
                              kitPath() + "/Thumbnails/rose_thumbnail.png"));
    ASSERT_TRUE(QFile::rename(kitPath() + "/Images/Rose.png", kitPath() + "/Images/rose.PNG"));
    ASSERT_TRUE(writeFile(kitPath() + "/kit_preview.JPG", tinyPicture(Qt::white, "JPEG")));

    iCorbeilFile kit;
    ASSERT_TRUE(kit.readFromURL(kitURL()));
    EXPECT_EQ(colorOf(kit.objects()[0]->thumbnail()), QColor(Qt::blue));
    EXPECT_TRUE(kit.info()->preview());
    EXPECT_TRUE(kit.loadImageForObject(*kit.objects()[0], kitURL()));

    // The exact name wins when both are there.
    ASSERT_TRUE(writeFile(kitPath() + "/Thumbnails/ROSE_Thumbnail.PNG", tinyPicture(Qt::yellow)));
    // The same kit object reads again. Getting yellow shows the exact-case file is chosen over the
    // blue lower-case file, which is still there.
    ASSERT_TRUE(kit.readFromURL(kitURL()));
    EXPECT_EQ(colorOf(kit.objects()[0]->thumbnail()), QColor(Qt::yellow));
}

// nameForImage is checked against every image and thumbnail name of the kit's graphics, compared
// without regard to letter case.
TEST_F(KitReading, NameForImageAvoidsEveryNameInAnyLetterCase)
{
    iCorbeilFile kit;
    auto rose = std::make_shared<iCorbeilImage>(graphic(QStringLiteral("Rose")));
    auto plain = std::make_shared<iCorbeilImage>(graphic(QStringLiteral("Plain")));
    plain->setFilename(QStringLiteral("notes"));
    kit.setObjects({rose, plain});
    // For each graphic, the image name comes first and then the thumbnail name. Plain's image name
    // was replaced by "notes", which has no extension.
    EXPECT_EQ(kit.allImageFilenames(),
              (QStringList{"Rose.png", "Rose_thumbnail.png", "notes", "Plain_thumbnail.png"}));

    struct Case
    {
        QString name;
        QString answer;
    };
    // A free name comes back unchanged. A clash gets "-1" before the extension, keeping the
    // caller's letter case. A name with no extension gets the suffix at its end. A name with a
    // folder part, or an empty name, gives a null QString.
    const Case cases[] = {
        {"Tulip.png", "Tulip.png"},
        {"rose.PNG", "rose-1.PNG"},
        {"ROSE_THUMBNAIL.png", "ROSE_THUMBNAIL-1.png"},
        {"Notes", "Notes-1"},
        {"../Rose.png", QString()},
        {"", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit.nameForImage(c.name), c.answer) << c.name.toStdString();

    // Rose-1's image is Rose-1.png, so for ROSE.png the suffix -1 clashes in another letter case
    // and -2 is the first free one.
    auto taken = std::make_shared<iCorbeilImage>(graphic(QStringLiteral("Rose-1")));
    kit.setObjects({rose, taken});
    EXPECT_EQ(kit.nameForImage(QStringLiteral("ROSE.png")), QStringLiteral("ROSE-2.png"));
    // A name that reads like a placeholder stays as it is.
    auto percent = std::make_shared<iCorbeilImage>(graphic(QStringLiteral("Rose %2")));
    kit.setObjects({rose, percent});
    EXPECT_EQ(kit.nameForImage(QStringLiteral("Rose %2.png")), QStringLiteral("Rose %2-1.png"));
}

// Each malformed manifest replaces contents.xml of a package that a fresh kit has already read.
// The failed read must report the domain, the code, and a message naming both the problem and the
// package, and it must keep what was read before.
TEST_F(KitReading, MalformedManifestsAreRefusedSayingWhatAndWhere)
{
    // Puts the value into the single Rose graphic, so messages about graphic keys point at item 1.
    const auto withGraphicValue = [](const QString& key, const QVariant& value) {
        QVariantMap rose = graphic(QStringLiteral("Rose"));
        rose.insert(key, value);
        return platform::PropertyList::toXml(manifest({rose}));
    };
    // Puts the value at the manifest's top level, beside a valid Rose graphic.
    const auto withValue = [](const QString& key, const QVariant& value) {
        QVariantMap contents = manifest({graphic(QStringLiteral("Rose"))});
        contents.insert(key, value);
        return platform::PropertyList::toXml(contents);
    };
    QVariantMap badLicense = manifest({}).value(VQLicense).toMap();
    badLicense.insert(VQLicenseManufacturerSuggestedRetailPrice, QStringLiteral("cheap"));
    QVariantMap badRelease = release();
    badRelease.insert(VQReleaseDate, QStringLiteral("yesterday"));

    struct Case
    {
        QByteArray contents;
        iCorbeilErrorCode code;
        QString says;
    };
    // Item numbers in messages count from 1, so the 7 after Rose is item 2. The first two entries
    // are not XML at all; the third is a valid XML property list whose root is a list.
    const Case cases[] = {
        {"not a property list", iCorbeilUnreadableContentsError, "not an XML property list"},
        {"{ VQName = Garden; }", iCorbeilUnreadableContentsError, "not an XML property list"},
        {platform::PropertyList::toXml(QVariantList{1}), iCorbeilMalformedContentsError,
         "does not hold a dictionary"},
        {withValue(VQObjects, QStringLiteral("none")), iCorbeilMalformedContentsError,
         "VQObjects is not a list of dictionaries"},
        {withValue(VQObjects, QVariantList{graphic("Rose"), 7}), iCorbeilMalformedContentsError,
         "VQObjects item 2 is not a dictionary"},
        {withValue(VQReleaseHistory, QVariantMap()), iCorbeilMalformedContentsError,
         "VQReleaseHistory is not a list of dictionaries"},
        {withValue(VQReleaseHistory, QVariantList{badRelease}), iCorbeilMalformedContentsError,
         "VQReleaseHistory item 1, VQReleaseDate is not a date"},
        {withValue(VQName, 12), iCorbeilMalformedContentsError, "VQName is not a text"},
        {withValue(VQDesigner, QVariantList()), iCorbeilMalformedContentsError,
         "VQDesigner is not a dictionary"},
        {withValue(VQLicense, badLicense), iCorbeilMalformedContentsError,
         "VQLicense, VQLicenseManufacturerSuggestedRetailPrice is not a number"},
        {withGraphicValue(VQTags, 3), iCorbeilMalformedContentsError,
         "VQObjects item 1 (\u201cRose\u201d), VQTags is not a list of texts"},
        {withGraphicValue(VQSecondaryColors, QVariantList{QVariantMap{{VQName, 1}}}),
         iCorbeilMalformedContentsError, "VQSecondaryColors item 1, VQName is not a text"},
        {withGraphicValue(VQFilename, QStringLiteral("../x.png")), iCorbeilUnsafeFilenameError,
         "VQObjects item 1 (\u201cRose\u201d), VQFilename \u201c../x.png\u201d is not a plain file "
         "name"},
        {withGraphicValue(VQFilename, QStringLiteral("/etc/x")), iCorbeilUnsafeFilenameError,
         "\u201cRose\u201d), VQFilename"},
        {withGraphicValue(VQThumbnailFilename, QStringLiteral("..")), iCorbeilUnsafeFilenameError,
         "\u201cRose\u201d), VQThumbnailFilename"},
        {withGraphicValue(VQDetailThumbnailFilename, QStringLiteral("a/b.png")),
         iCorbeilUnsafeFilenameError, "\u201cRose\u201d), VQDetailThumbnailFilename"},
        {withGraphicValue(VQFilename, QString("")), iCorbeilUnsafeFilenameError, "VQFilename"},
    };

    // The good package is written again each round, because the previous round left a bad
    // contents.xml behind.
    for (const Case& c : cases) {
        ASSERT_TRUE(writeKit(kitPath(), twoGraphics()));
        iCorbeilFile kit;
        ASSERT_TRUE(kit.readFromURL(kitURL()));
        // Taken before the bad read, to show that the bad read changes nothing.
        const QVariantMap before = kit.info()->props();
        ASSERT_TRUE(writeFile(kitPath() + "/contents.xml", c.contents));

        platform::Error error;
        EXPECT_FALSE(kit.readFromURL(kitURL(), &error)) << c.says.toStdString();
        EXPECT_EQ(error.domain, iCorbeilErrorDomain);
        EXPECT_EQ(error.code, c.code) << c.says.toStdString();
        EXPECT_TRUE(error.description.contains(c.says)) << error.description.toStdString();
        EXPECT_TRUE(error.description.contains(QStringLiteral("Garden.icorbeil")));
        // Nothing read is lost.
        EXPECT_EQ(kit.info()->props(), before);
        EXPECT_EQ(kit.objects().size(), 2);
    }

    platform::Error error;
    iCorbeilFile kit;
    // No package exists at this path, so there is no contents.xml to read.
    EXPECT_FALSE(kit.readFromURL(QUrl::fromLocalFile(_folder.filePath("None.icorbeil")), &error));
    EXPECT_EQ(error.code, iCorbeilUnreadableContentsError);
    EXPECT_TRUE(error.description.contains("no readable contents.xml"));
}

// Text holding a number is accepted where a number is expected. " 4.50 " has its spaces ignored
// and becomes the double 4.5, and "3" becomes the 64-bit integer 3.
TEST_F(KitReading, NumbersMayComeAsNumericText)
{
    QVariantMap license = manifest({}).value(VQLicense).toMap();
    license.insert(VQLicenseManufacturerSuggestedRetailPrice, QStringLiteral(" 4.50 "));
    QVariantMap page = graphic(QStringLiteral("Page"), VQQuickPage);
    page.insert(VQNumberOfPictures, QStringLiteral("3"));
    QVariantMap contents = manifest({page});
    contents.insert(VQLicense, license);

    iCorbeilFile kit;
    // readContents parses manifest bytes directly, with no package on disk.
    ASSERT_TRUE(kit.readContents(platform::PropertyList::toXml(contents)));
    EXPECT_EQ(kit.info()->suggestedRetailPrice(), QVariant(4.5));
    EXPECT_EQ(kit.objects()[0]->numberOfPictures(), QVariant(qint64(3)));
}

// An empty UUID or name is kept as an empty, non-null string; it is not dropped the way a missing
// key would be.
TEST_F(KitReading, EmptyTextsAreValuesNotGaps)
{
    QVariantMap contents = manifest({graphic(QStringLiteral("Rose"))});
    contents.insert(QStringLiteral("UUID"), QString(""));
    contents.insert(VQName, QString(""));
    iCorbeilFile kit;
    ASSERT_TRUE(kit.readContents(platform::PropertyList::toXml(contents)));
    EXPECT_FALSE(kit.name().isNull());
    EXPECT_TRUE(kit.name().isEmpty());
    EXPECT_EQ(kit.info()->props().value(QStringLiteral("UUID")), QString(""));
}

// Links that lead out of the package count as missing files, while a link to a file inside the
// package is followed.
TEST_F(KitReading, FilesLinkedFromOutsideCountAsMissing)
{
    ASSERT_TRUE(writeKit(kitPath(), twoGraphics()));
    const QString outside = _folder.filePath("outside");
    ASSERT_TRUE(writeFile(outside + "/secret.png", tinyPicture(Qt::black)));
    ASSERT_TRUE(writeFile(outside + "/Leaf_detail.png", tinyPicture(Qt::black)));
    ASSERT_TRUE(writeFile(outside + "/contents.xml", platform::PropertyList::toXml(manifest({}))));
    // A thumbnail linked to a file outside, a folder linked outside, the preview too.
    ASSERT_TRUE(QFile::remove(kitPath() + "/Thumbnails/Rose_thumbnail.png"));
    ASSERT_TRUE(QFile::link(outside + "/secret.png", kitPath() + "/Thumbnails/Rose_thumbnail.png"));
    // Links the whole detailed-thumbnail folder out to a place where a Leaf_detail.png does exist;
    // the test expects it not to be read.
    ASSERT_TRUE(QFile::link(outside, kitPath() + "/Thumbnails_Detailed"));
    ASSERT_TRUE(QFile::link(outside + "/secret.png", kitPath() + "/Kit_Preview.png"));
    // A link inside the package is followed.
    ASSERT_TRUE(
        QFile::link(kitPath() + "/Thumbnails/Leaf_thumbnail.png", kitPath() + "/Artist.jpg"));

    iCorbeilFile kit;
    ASSERT_TRUE(kit.readFromURL(kitURL()));
    EXPECT_FALSE(kit.objects()[0]->thumbnail());
    EXPECT_FALSE(kit.objects()[1]->detailThumbnail());
    EXPECT_FALSE(kit.info()->preview());
    EXPECT_TRUE(kit.info()->designer());
    EXPECT_TRUE(kit.objects()[1]->thumbnail());

    ASSERT_TRUE(QFile::remove(kitPath() + "/contents.xml"));
    ASSERT_TRUE(QFile::link(outside + "/contents.xml", kitPath() + "/contents.xml"));
    platform::Error error;
    // The outside contents.xml is a valid manifest, yet reading it through the link fails as
    // unreadable.
    EXPECT_FALSE(iCorbeilFile().readFromURL(kitURL(), &error));
    EXPECT_EQ(error.code, iCorbeilUnreadableContentsError);
}

TEST_F(KitReading, FoldersLinkedOutsideAreNotEvenListed)
{
    // The graphic's detailed thumbnail is missing under its exact name, and its folder
    // leads out: looking for the name in another letter case must not list that folder.
    ASSERT_TRUE(writeKit(kitPath(), twoGraphics()));
    const QString outside = _folder.filePath("outside");
    ASSERT_TRUE(writeFile(outside + "/leaf_DETAIL.png", tinyPicture(Qt::black)));
    ASSERT_TRUE(QFile::link(outside, kitPath() + "/Thumbnails_Detailed"));

    // The watch starts after the outside file was written, so only opens made during the read are
    // counted.
    OpenWatch watch(outside);
    iCorbeilFile kit;
    ASSERT_TRUE(kit.readFromURL(kitURL()));
    EXPECT_FALSE(kit.objects()[1]->detailThumbnail());
    // Zero opens means the outside folder was neither listed in search of a case-insensitive match
    // nor had any file in it read.
    EXPECT_EQ(watch.opens(), 0);
}

// A kit whose contents list is a sparse file of 200 GB is refused with the list's name and
// size; one whose thumbnail is such a file reads without that thumbnail.
TEST_F(KitReading, HugeFilesOfAKitAreRefusedByNameAndSize)
{
    ASSERT_TRUE(writeKit(kitPath(), twoGraphics()));
    {
        QFile thumbnail(kitPath() + QStringLiteral("/Thumbnails/Rose_thumbnail.png"));
        ASSERT_TRUE(thumbnail.exists());
        // resize works on the path without opening the file, and grows it to 200 000 000 000
        // bytes.
        ASSERT_TRUE(thumbnail.resize(200'000'000'000));
    }
    iCorbeilFile kit;
    platform::Error error;
    // A thumbnail over the size limit is skipped; it does not fail the whole read.
    ASSERT_TRUE(kit.readFromURL(kitURL(), &error)) << error.description.toStdString();
    ASSERT_EQ(kit.objects().size(), 2);
    EXPECT_FALSE(kit.objects().at(0)->thumbnail());
    EXPECT_TRUE(kit.objects().at(1)->thumbnail());

    {
        QFile contents(kitPath() + QStringLiteral("/contents.xml"));
        ASSERT_TRUE(contents.resize(200'000'000'000));
    }
    // The same kit reads again, now with the oversized contents.xml. The message gives both the
    // file's size and the 200 MB limit.
    EXPECT_FALSE(kit.readFromURL(kitURL(), &error));
    EXPECT_EQ(error.code, iCorbeilUnreadableContentsError);
    EXPECT_EQ(error.description,
              QStringLiteral("The kit \u201cGarden.icorbeil\u201d cannot be read: The file "
                             "\u201ccontents.xml\u201d is 200 GB, more than Veltrin reads as a "
                             "kit's contents (200 MB)."));
}

} // namespace i_corbeil_file_reading_test
