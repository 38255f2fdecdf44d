// The folder photo browser: what it lists of a folder, its sorting, double-click and drag
// (one-bit pictures dragged in their own colours), the folder chooser and the note over an
// empty folder.

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Drag.h"
#include "platform/ui/ImageBrowserView.h"
#include "platform/ui/KXClipArtController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <sys/stat.h>

namespace {

using platform::KXClipArtController;

// Answers the host's questions and records insertions.
class RecordingClipArt : public KXClipArtController
{
public:
    RecordingClipArt() : KXClipArtController(2) {}
    // Records each path it is asked to insert instead of inserting it, so the double-click test
    // can compare `inserted` with the full path it expects.
    void insertImageAtPath(const QString& path) override { inserted.append(path); }
    double zoomFactor() const override { return zoom; }
    QRectF topPageRect() const override { return page; }
    QStringList inserted;
    // A zoom of 0 and an empty page stand for having no host: the tests expect dragImageSize then
    // to fall back to the 88-pixel cell, for example 100 x 50 becomes 88 x 44.
    double zoom = 0;
    QRectF page;
};

// Each test gets a fresh temporary folder of pictures; the destructor puts back the static folder
// chooser and drag runner, which tests replace and which would otherwise outlive the test that set
// them.
class ClipArtTest : public ::testing::Test
{
protected:
    ClipArtTest()
    {
        // A new controller opens on the folder stored under this key, so a value left by an
        // earlier test would change what a freshly made browser lists.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            QStringLiteral("Photo Library Folder"));
        // Three pictures a day apart, in a subfolder too; a hidden folder's and a text file
        // stay out.
        picture("b Tree.png", 40, 30, -1);
        picture("a snow.jpg", 20, 20, -3);
        picture("Trips/c10.png", 60, 20, -2);
        // Made today inside a dot-folder; the three-item counts below show it must not be listed.
        picture(".cache/hidden.png", 10, 10, 0);
        // Opening for writing creates an empty notes.txt, a file that is no picture and must be
        // left out of the listing.
        QFile text(path("notes.txt"));
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
    }
    ~ClipArtTest() override
    {
        // Both hooks are static; an empty function restores their ordinary behaviour.
        KXClipArtController::setFolderChooser({});
        platform::Drag::setRunner({});
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            QStringLiteral("Photo Library Folder"));
    }

    // Resolves a name, possibly with subfolders such as "Trips/c10.png", inside the temporary
    // folder.
    QString path(const QString& name) const { return _folder.filePath(name); }

    void picture(const QString& name, int width, int height, int daysAgo)
    {
        // Creates any subfolder in the name first, since QImage::save does not.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The file's suffix picks the format QImage::save writes, so ".jpg" gives a JPEG and
        // ".png" a PNG.
        ASSERT_TRUE(image.save(path(name)));
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time is set after saving, because saving stamps the file with the current time; a
        // negative daysAgo places it in the past.
        file.setFileTime(QDateTime::currentDateTime().addDays(daysAgo),
                         QFileDevice::FileModificationTime);
    }

    // Turns the browser's absolute paths into paths relative to the temporary folder, keeping
    // their order, so expectations read like "Trips/c10.png".
    QStringList names(const KXClipArtController& browser) const
    {
        QStringList result;
        for (const QString& full : browser.picturePaths())
            result.append(QDir(_folder.path()).relativeFilePath(full));
        return result;
    }

    // Deleted with its contents when the fixture is destroyed, so each test starts from the same
    // files.
    QTemporaryDir _folder;
};

} // namespace

TEST_F(ClipArtTest, ListsThePicturesOfTheFolderSortedByNameOrDate)
{
    RecordingClipArt browser;
    // Choosing a folder stores its cleaned path in user defaults, which the next expectation
    // checks.
    browser.setFolder(_folder.path());
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                  QStringLiteral("Photo Library Folder")),
              QDir::cleanPath(_folder.path()));
    struct Case
    {
        qint64 criteria;
        bool up;
        QStringList order;
    };
    for (const Case& c : {
             Case{KXClipArtController::SortByName,
                  true,
                  {"a snow.jpg", "b Tree.png", "Trips/c10.png"}},
             Case{KXClipArtController::SortByName,
                  false,
                  {"Trips/c10.png", "b Tree.png", "a snow.jpg"}},
             Case{KXClipArtController::SortByDate,
                  true,
                  {"a snow.jpg", "Trips/c10.png", "b Tree.png"}},
             Case{KXClipArtController::SortByDate,
                  false,
                  {"b Tree.png", "Trips/c10.png", "a snow.jpg"}},
         }) {
        // Each setter re-sorts at once: picturePaths reflects the new order straight after.
        browser.setFolderSortCriteria(c.criteria);
        browser.setFolderSortUp(c.up);
        EXPECT_EQ(names(browser), c.order) << c.criteria << c.up;
        // Three items: the hidden folder's picture and the text file are not counted.
        EXPECT_EQ(browser.browserView()->numberOfItems(), 3);
        // The title is the file name alone, so "Trips/c10.png" shows as "c10.png".
        EXPECT_EQ(browser.browserView()->itemAtIndex(0).imageTitle,
                  QFileInfo(c.order.first()).fileName());
    }
    // An unknown criteria changes nothing.
    browser.setFolderSortCriteria(7);
    // 7 is neither known criterion, so the criterion set by the last case, SortByDate, stays.
    EXPECT_EQ(browser.folderSortCriteria(), KXClipArtController::SortByDate);
    // A new controller opens on the chosen folder, and reads it only once shown.
    RecordingClipArt again;
    // The folder comes from user defaults, written by setFolder above.
    EXPECT_EQ(again.folder(), QDir::cleanPath(_folder.path()));
    EXPECT_TRUE(again.picturePaths().isEmpty());
    // The listing is read only here; until then picturePaths stays empty.
    again.cleanupAfterLoading();
    EXPECT_EQ(again.picturePaths().size(), 3);
}

// Each entry is asked about within its folder: a link to a picture lists the picture, a link
// to a folder is not entered, and a picture's kind is its name's last suffix in any case.
TEST_F(ClipArtTest, NamesSortWhateverTheirCaseAndByTheValueOfTheirNumbersWhereTheLocaleDoes)
{
    picture("Zoo.png", 10, 10, -1);
    picture("apple.png", 10, 10, -1);
    picture("Photo 9.png", 10, 10, -1);
    picture("photo 10.png", 10, 10, -1);
    // The default locale is kept to be restored after the loop, so later tests do not sort under a
    // changed default.
    const QLocale before;
    struct Case
    {
        QLocale locale;
        QStringList order;
    };
    // Case is ignored in both orders; in the C locale "photo 10" precedes "Photo 9" because '1'
    // comes before '9', while the US English locale compares 9 with 10 by value.
    for (const Case& c : {
             // The C locale knows no numbers within names.
             Case{QLocale::c(),
                  {"a snow.jpg", "apple.png", "b Tree.png", "Trips/c10.png", "photo 10.png",
                   "Photo 9.png", "Zoo.png"}},
             Case{QLocale(QLocale::English, QLocale::UnitedStates),
                  {"a snow.jpg", "apple.png", "b Tree.png", "Trips/c10.png", "Photo 9.png",
                   "photo 10.png", "Zoo.png"}},
         }) {
        // Set before the browser is made and reads its folder, so its sorting uses this locale.
        QLocale::setDefault(c.locale);
        RecordingClipArt browser;
        browser.setFolder(_folder.path());
        EXPECT_EQ(names(browser), c.order) << qPrintable(c.locale.name());
        // Sorting downward must give exactly the reverse of the upward order.
        browser.setFolderSortUp(false);
        QStringList down = c.order;
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(names(browser), down) << qPrintable(c.locale.name());
    }
    QLocale::setDefault(before);
}

TEST_F(ClipArtTest, LinksAndSuffixesAreToldAsTheEntryStands)
{
    picture("Elsewhere/far.png", 10, 10, 0);
    // An upper-case suffix still counts as a picture.
    picture("LOUD.PNG", 10, 10, 0);
    // Pictures whose names say no picture kind.
    ASSERT_TRUE(QFile::copy(path("LOUD.PNG"), path("archive.png.txt")));
    // A copy with no suffix, like archive.png.txt whose last suffix is txt, must stay out although
    // its bytes are a PNG.
    ASSERT_TRUE(QFile::copy(path("LOUD.PNG"), path("noname")));
    // A link to a picture is listed under the link's own path, Trips/near.png, not its target's.
    ASSERT_EQ(::symlink(path("Elsewhere/far.png").toLocal8Bit().constData(),
                        path("Trips/near.png").toLocal8Bit().constData()),
              0);
    // A link to a folder is not entered; were it followed, c10.png would show up a second time
    // beneath it.
    ASSERT_EQ(::symlink(path("Trips").toLocal8Bit().constData(),
                        path("Elsewhere/trips link").toLocal8Bit().constData()),
              0);
    // A link pointing nowhere must not be listed.
    ASSERT_EQ(::symlink(path("missing.png").toLocal8Bit().constData(),
                        path("dangling.png").toLocal8Bit().constData()),
              0);
    RecordingClipArt browser;
    browser.setFolder(_folder.path());
    browser.setFolderSortCriteria(KXClipArtController::SortByName);
    browser.setFolderSortUp(true);
    // Names sort by file name without case, whatever the subfolder: c10, far, LOUD, near.
    EXPECT_EQ(names(browser), (QStringList{"a snow.jpg", "b Tree.png", "Trips/c10.png",
                                           "Elsewhere/far.png", "LOUD.PNG", "Trips/near.png"}));
}

TEST_F(ClipArtTest, DoubleClickInsertsAndDragsOfferFileNames)
{
    RecordingClipArt browser;
    browser.setFolder(_folder.path());
    platform::ImageBrowserView* view = browser.browserView();
    browser.view()->resize(400, 300);
    browser.view()->show();
    // Mouse events reach the view only once it is shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.view()));
    QCoreApplication::processEvents(); // the icon view lays its items out
    // The centre of item 0, which the double-click test expects to be "a snow.jpg".
    const QPoint first = view->itemFrameAtIndex(0).center();
    ASSERT_EQ(view->indexOfItemAtPoint(first), 0);
    // (the test's double-click event alone has no press before it)
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first);
    // A double-click hands the full path of the picture to insertImageAtPath.
    EXPECT_EQ(browser.inserted, QStringList{path("a snow.jpg")});

    // Two selected pictures dragged: both file names, the picture sized for the page.
    QStringList dragged;
    QSize image;
    // In place of a real drag the runner records what would be dragged and reports a copy; it runs
    // before mouseMove returns, because the expectations follow at once.
    platform::Drag::setRunner([&](platform::Drag& drag) {
        dragged = drag.pasteboard().filenames();
        image = drag.image().size();
        return Qt::CopyAction;
    });
    browser.zoom = 2;
    browser.page = QRectF(0, 0, 30, 30);
    // Both items are selected, so the drag carries both names in the order of the selection.
    view->setSelectionIndexes({0, 1});
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, first);
    // Pressing and then moving ten pixels starts the drag.
    QTest::mouseMove(view->viewport(), first + QPoint(10, 10));
    EXPECT_EQ(dragged, (QStringList{path("a snow.jpg"), path("b Tree.png")}));
    EXPECT_EQ(image, QSize(40, 40)); // 20 x 20 at zoom 2, within the 60 x 60 page
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, first + QPoint(10, 10));

    // Drag pictures: at most 256 pixels on a side; without a host, at the cell size.
    browser.zoom = 10;
    browser.page = QRectF();
    // 100 x 50 at zoom 10 would be 1000 x 500; the longer side is held to 256 and the shape kept,
    // giving 256 x 128.
    EXPECT_EQ(browser.dragImageSize(QSize(100, 50)), QSize(256, 128));
    browser.zoom = 0;
    // At zoom 0 the longer side takes the 88-pixel cell: 88 x 44.
    EXPECT_EQ(browser.dragImageSize(QSize(100, 50)), QSize(88, 44));
}

TEST_F(ClipArtTest, DraggedOneBitPicturesKeepTheirInkAndTransparency)
{
    // One-bit pictures of paper and ink, shrunk to the 88-pixel cell when dragged. Scaled as
    // read they would come out dithered to black and white dots, or opaque.
    enum Pattern { Solid, Hairlines, LeftHalfInked };
    // `clear` is fully transparent, for paper that is not there.
    const QRgb white = qRgb(255, 255, 255), clear = qRgba(0, 0, 0, 0), black = qRgb(0, 0, 0);
    const QRgb red = qRgb(200, 0, 0), grey = qRgb(128, 128, 128);
    struct Case
    {
        const char* name;
        QRgb paper;
        QRgb ink;
        Pattern pattern;
        const char* format;
        // What the dragged picture shows in the middle of its left and right halves.
        QRgb left;
        QRgb right;
    } cases[] = {
        {"red ink png", white, red, Solid, "PNG", red, red},
        {"grey ink bmp", white, grey, Solid, "BMP", grey, grey},
        {"hairlines on every other column", white, black, Hairlines, "PNG", grey, grey},
        {"ink on transparent paper", clear, black, LeftHalfInked, "PNG", black, clear},
    };
    RecordingClipArt browser;
    platform::ImageBrowserView* view = browser.browserView();
    browser.view()->resize(400, 300);
    browser.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.view()));
    QImage dragged;
    platform::Drag::setRunner([&](platform::Drag& drag) {
        dragged = drag.image();
        return Qt::CopyAction;
    });
    for (const Case& c : cases) {
        const QString folder = path(QStringLiteral("one-bit/%1").arg(c.name));
        ASSERT_TRUE(QDir().mkpath(folder)) << c.name;
        // Colour index 0 is the paper and index 1 the ink, as setPixel uses them below.
        QImage picture(400, 200, QImage::Format_Mono);
        picture.setColorTable({c.paper, c.ink});
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Hairlines ink each even column, so shrinking 400 columns to 88 ought to blend
                // them into grey, not into black and white dots.
                const bool inked = c.pattern == Solid || (c.pattern == Hairlines && x % 2 == 0)
                                   || (c.pattern == LeftHalfInked && x < picture.width() / 2);
                picture.setPixel(x, y, inked ? 1 : 0);
            }
        }
        const QString file =
            folder + QStringLiteral("/picture.") + QString::fromLatin1(c.format).toLower();
        // Each case has its own folder, so after setFolder its one picture is the only item.
        ASSERT_TRUE(picture.save(file, c.format)) << c.name;
        browser.setFolder(folder);
        ASSERT_EQ(browser.picturePaths().size(), 1) << c.name;
        // Lets the view lay out the new item before its frame is asked for.
        QCoreApplication::processEvents();
        const QPoint at = view->itemFrameAtIndex(0).center();
        // Cleared so that a case whose drag never runs finds a null image and fails the size
        // check, instead of reusing the previous case's image.
        dragged = QImage();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(view->viewport(), at + QPoint(10, 10));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at + QPoint(10, 10));
        const QImage shown = dragged.convertToFormat(QImage::Format_ARGB32);
        // 400 x 200 shrunk to the 88-pixel cell gives 88 x 44.
        ASSERT_EQ(shown.size(), QSize(88, 44)) << c.name;
        // Samples the middle of each half: (22, 22) and (66, 22) in the 88 x 44 picture.
        for (const auto& [where, expected] :
             {std::pair{QPoint(22, 22), c.left}, std::pair{QPoint(66, 22), c.right}}) {
            // Every pixel of a 5 x 5 patch must be within 40 of the expected value in each channel
            // and in opacity; dithering would put dark and light pixels side by side and fail.
            int off = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const QRgb pixel = shown.pixel(where + QPoint(dx, dy));
                    if (std::abs(qRed(pixel) - qRed(expected)) > 40
                        || std::abs(qGreen(pixel) - qGreen(expected)) > 40
                        || std::abs(qBlue(pixel) - qBlue(expected)) > 40
                        || std::abs(qAlpha(pixel) - qAlpha(expected)) > 40)
                        ++off;
                }
            }
            EXPECT_EQ(off, 0) << c.name << " at " << where.x() << "," << where.y();
        }
    }
}

// The picture a drag shows is read from the file listed, once and without waiting: a pipe put
// in its place since the listing would hold the window until something wrote to it.
TEST_F(ClipArtTest, APictureSwappedForAPipeDragsItsNameWithoutAPicture)
{
    RecordingClipArt browser;
    browser.setFolder(_folder.path());
    platform::ImageBrowserView* view = browser.browserView();
    browser.view()->resize(400, 300);
    browser.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.view()));
    QCoreApplication::processEvents();
    // The file is swapped only after the browser has listed and shown it.
    ASSERT_TRUE(QFile::remove(path("a snow.jpg")));
    // A named pipe under the same name: opening one for reading blocks until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("a snow.jpg")).constData(), 0600), 0);
    QStringList dragged;
    // Starts non-null so that the null image checked at the end must come from the drag.
    QImage image(1, 1, QImage::Format_RGB32);
    platform::Drag::setRunner([&](platform::Drag& drag) {
        dragged = drag.pasteboard().filenames();
        image = drag.image();
        return Qt::CopyAction;
    });
    const QPoint first = view->itemFrameAtIndex(0).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseMove(view->viewport(), first + QPoint(10, 10));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, first + QPoint(10, 10));
    // The name is still offered, though no picture could be read.
    EXPECT_EQ(dragged, QStringList{path("a snow.jpg")});
    EXPECT_TRUE(image.isNull());
}

TEST_F(ClipArtTest, TheChooserPicksAFolderAndAnEmptyOneSaysSo)
{
    RecordingClipArt browser;
    browser.setFolder(_folder.path());
    QString offered;
    // An empty answer is how the chooser stands for cancelling.
    QString answer; // cancelled
    KXClipArtController::setFolderChooser([&](QWidget*, const QString& current) {
        offered = current;
        return answer;
    });
    // Cancelled: the folder and its three pictures stay.
    browser.openPhotoLibraryChooser();
    // The chooser is offered the current folder, cleaned.
    EXPECT_EQ(offered, QDir::cleanPath(_folder.path()));
    EXPECT_EQ(browser.picturePaths().size(), 3);

    answer = path("Trips");
    browser.openPhotoLibraryChooser();
    EXPECT_EQ(names(browser), QStringList{"Trips/c10.png"});

    // An empty folder: a note with a button that asks for the chooser.
    const QString empty = path("Empty");
    QDir().mkpath(empty);
    answer = empty;
    browser.openPhotoLibraryChooser();
    EXPECT_TRUE(browser.picturePaths().isEmpty());
    // The empty folder shows a single label, on a parent that is not hidden, naming the folder.
    const QList<QLabel*> labels = browser.view()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_FALSE(labels.first()->parentWidget()->isHidden());
    EXPECT_TRUE(labels.first()->text().contains(QStringLiteral("Empty")));
    int asked = 0;
    // The note's button is expected to post this notification with the browser as its object; the
    // observer counts the posts.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::KXChoosePhotoLibraryNotification, &browser,
        [&](const platform::Notification&) { ++asked; });
    const QList<QPushButton*> buttons = browser.view()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    buttons.first()->click();
    EXPECT_EQ(asked, 1);
    // A folder that went away is not taken.
    browser.setFolder(path("Missing"));
    EXPECT_EQ(browser.folder(), empty);
}
