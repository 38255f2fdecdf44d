// Saving a design the ways a user does (Ctrl+S, File > Save As…) when its files moved under
// it: a placed picture's file deleted, the document's package renamed, another open
// document chosen as the place, the document opened through a link. AutoRecover is off, so
// no copy of it holds the pictures: only what the window holds can. Names as long as the
// file system allows save, keep their AutoRecover copy and export. What the user set on a
// document or an exported file (its mode, group, attributes) stays when it is saved over;
// what another program saved in the document is replaced only when the user says so, even
// while a long save is written, and a document only touched since is no change. A save
// never makes the document's folder again, never replaces a document the user may not
// change (Save As… is offered instead), and fails, saying which, when a picture the window
// shows cannot be written; one missing from the package already is told when the document
// opens, marked in design and saved as it is.

#include "ProgramFixture.h"

#include "FileAttributes.h"
#include "FileTestSupport.h"
#include "KeyboardSteps.h"
#include "LargeMergeDocument.h"
#include "OrdinaryUser.h"
#include "ResidentPages.h"
#include "WaitFor.h"
#include "merge/LBExportPanel.h"
#include "platform/core/FileOperations.h"
#include "platform/core/MappedBytes.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/Pasteboard.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <iostream>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Saving : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        defaults().setInteger(0, QStringLiteral("AutoRecover Save Interval"));
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("AutoRecover Save Interval"));
    }

    // Insert > Image File… with the file chosen in its panel: the picture placed and
    // selected.
    void placePicture(const QString& file)
    {
        const qsizetype before = layer().size();
        ASSERT_TRUE(choose("importAction:"));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, file);
        ASSERT_EQ(layer().size(), before + 1) << "no picture placed";
    }

    // Ctrl+S typed into the window, where the keyboard's focus is.
    void saveByTheKeys()
    {
        window->window()->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window->window(); }));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window->window(), Qt::Key_S, Qt::ControlModifier);
    }

    // Edit > Select All and a nudge to the right with the arrow key: the document edited.
    void nudge()
    {
        ASSERT_TRUE(choose("selectAll:"));
        canvas()->setFocus();
        QTest::keyClick(canvas(), Qt::Key_Right);
        ASSERT_TRUE(waitFor([&] { return document->isDocumentEdited(); }))
            << "the nudge changed nothing";
    }

    // The document at the path (a second window when another is open) made the current one.
    void openAlso(const QString& path)
    {
        ASSERT_NO_FATAL_FAILURE(openSavedDocument(path));
        ASSERT_TRUE(waitFor([&] { return window->window()->isVisible(); }));
    }

    // A new empty document saved at the path.
    static void saveEmptyDocument(const QString& path)
    {
        LBDocument fresh;
        platform::Error error;
        ASSERT_TRUE(fresh.saveToFile(path, LBDocument::LabelDocumentType,
                                     platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }

    // The picture stored for the package's one image, as the package is opened again;
    // null when it has none.
    static QImage savedPicture(const QString& package)
    {
        const std::unique_ptr<LBDocument> saved =
            LBDocument::initWithContentsOfFile(package, LBDocument::LabelDocumentType);
        if (!saved)
            return QImage();
        const QList<LBGraphicPtr> graphics = saved->graphicsOnPage(0)->value(1);
        if (graphics.size() != 1 || !graphics.first()->imageOfType(LBGraphic::FillImageType))
            return QImage();
        return QImage(graphics.first()->imageFilePathOfType(LBGraphic::FillImageType));
    }

    void closeEverything()
    {
        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document = nullptr;
        window = nullptr;
    }

    // Edit > Select All and a nudge, after the document got a large merge's records: its
    // saves write the records before the save itself.
    void giveLargeMergeRecords()
    {
        document->setImportTextArray(largeMergeRecords(8000), 3);
        nudge();
    }

    bool isSaving() const
    {
        return platform::DocumentController::sharedDocumentController().isSavingDocument(document);
    }

    void forgetAlerts() { alerts.clear(); }

    QStringList informativeTexts() const { return alerts.informativeTexts(); }
    // Alerts are answered in turn with these buttons (the first button once they run out).
    void answerAlerts(const QList<int>& buttons) { alerts.answerInTurn(buttons); }
};

// Gives the item, and everything in it, the owner and the modes (folders, files).
void giveOwnerAndModes(const QString& item, uid_t owner, gid_t group, mode_t folders, mode_t files)
{
    QStringList entries{item};
    QDirIterator it(item, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    // Files first: a folder made read-only no longer lets its files be changed.
    std::reverse(entries.begin(), entries.end());
    for (const QString& entry : std::as_const(entries)) {
        const QByteArray name = QFile::encodeName(entry);
        const QFileInfo info(entry);
        if (owner != ::geteuid()) {
            EXPECT_EQ(::lchown(name.constData(), owner, group), 0) << name.constData();
        }
        if (!info.isSymLink()) {
            EXPECT_EQ(::chmod(name.constData(), info.isDir() ? folders : files), 0);
        }
    }
}

// Sets the item's times to an hour from now, as `touch` does with a time.
void touchLater(const QString& item)
{
    struct timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += 3600;
    times[1] = times[0];
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(item).constData(), times, 0), 0);
}

const char* const noLongerThere =
    "The document \u201cLabels.quarnlb\u201d is no longer where it was.";
const char* const changedByAnother = "The document \u201cLabels.quarnlb\u201d was changed by "
                                     "another application since it was opened.";
const char* const couldNotBeSaved = "The document \u201cLabels.quarnlb\u201d could not be saved.";

// Makes the file, or the folder and everything in it, this user's alone, of another group,
// with a user attribute and an access list, each where the system lets it; what it could
// not set is printed.
void makePrivate(const QString& item)
{
    QStringList entries{item};
    QDirIterator it(item, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    QString noGroup;
    const gid_t group = otherGroup(&noGroup);
    QStringList notSet;
    if (!noGroup.isEmpty())
        notSet << noGroup;
    for (const QString& entry : std::as_const(entries)) {
        const QFileInfo info(entry);
        if (info.isSymLink())
            continue;
        EXPECT_EQ(::chmod(QFile::encodeName(entry).constData(), info.isDir() ? 0700 : 0600), 0);
        if (noGroup.isEmpty()) {
            EXPECT_EQ(setGroup(entry, group), QString());
        }
        for (const QString& whyNot :
             {setUserAttribute(entry, "user.note", "private"), setAccessList(entry)}) {
            if (!whyNot.isEmpty() && !notSet.contains(whyNot))
                notSet << whyNot;
        }
    }
    if (!notSet.isEmpty())
        std::cout << "[ SKIPPED  ] in part: " << notSet.join("; ").toStdString() << '\n';
}

} // namespace

TEST_F(Saving, APlacedPictureWhoseFileWasDeletedIsSavedWhole)
{
    // A small picture, and a photo the window shows downsampled: both are saved as placed.
    struct Case
    {
        const char* name;
        QSize pixels;
    };
    for (const Case& c : {Case{"Logo.png", QSize(40, 30)}, Case{"Photo.png", QSize(3000, 2000)}}) {
        SCOPED_TRACE(c.name);
        openDocument();
        enterDesign();
        const QString file = pictureFile(c.name, c.pixels, Qt::red);
        placePicture(file);
        ASSERT_TRUE(QFile::remove(file));
        saveByTheKeys();

        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_FALSE(document->isDocumentEdited());
        const QImage saved = savedPicture(document->fileName());
        ASSERT_FALSE(saved.isNull()) << "the picture was left out";
        EXPECT_EQ(saved.size(), c.pixels);
        EXPECT_EQ(saved.pixelColor(c.pixels.width() / 2, c.pixels.height() / 2), QColor(Qt::red));
        closeEverything();
    }
}

// A photo or logo put on a label many times, through Insert > Image File…, Edit > Copy and
// Paste and Edit > Duplicate, holds its file's bytes once, and its picture once, and so
// does the document opened again; the save writes each graphic's picture whole, as it
// writes one placed alone.
TEST_F(Saving, PicturesOfOneFileAreHeldOnceAndEachIsSavedWhole)
{
    openDocument();
    enterDesign();
    const QString file = pictureFile("Logo.png", QSize(120, 80), Qt::red);
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    placePicture(file);
    placePicture(file);
    // The picture placed last is the one selected.
    ASSERT_TRUE(choose("copy:"));
    ASSERT_TRUE(choose("paste:"));
    ASSERT_TRUE(choose("duplicate:"));
    ASSERT_EQ(layer().size(), 4);

    const auto expectHeldOnce = [&bytes](const QList<LBGraphicPtr>& graphics) {
        const LBGraphicPtr first = graphics.first();
        for (const LBGraphicPtr& graphic : graphics) {
            const QByteArray held = graphic->imageFileData(LBGraphic::FillImageType);
            EXPECT_EQ(held, bytes);
            EXPECT_EQ(held.constData(), first->imageFileData(LBGraphic::FillImageType).constData())
                << "the file's bytes are held again";
            const platform::ImagePtr picture = graphic->imageOfType(LBGraphic::FillImageType);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->bitmap().cacheKey(),
                      first->imageOfType(LBGraphic::FillImageType)->bitmap().cacheKey())
                << "the picture is held again";
        }
    };
    expectHeldOnce(layer());

    saveByTheKeys();
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    const QString package = document->fileName();
    for (const LBGraphicPtr& graphic : layer()) {
        const QString saved = graphic->imageFilePathOfType(LBGraphic::FillImageType);
        EXPECT_TRUE(saved.startsWith(package + u'/')) << saved.toStdString();
        QFile picture(saved);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << saved.toStdString();
        EXPECT_EQ(picture.readAll(), bytes) << saved.toStdString();
    }

    closeEverything();
    ASSERT_NO_FATAL_FAILURE(openSavedDocument(package));
    ASSERT_EQ(layer().size(), 4);
    expectHeldOnce(layer());
    EXPECT_EQ(layer().first()->imageOfType(LBGraphic::FillImageType)->bitmap().pixelColor(60, 40),
              QColor(Qt::red));
}

// Photos of several MB, held in files of the program's cache folder rather than in memory,
// are written whole by File > Save once their own files are gone (the design's bytes are
// then all there is of them) and open again; the pages the save read are let go once it is
// written. Where the cache folder cannot be made (a file stands where it would be, which
// holds for root too), the bytes stay in memory and the same holds.
TEST_F(Saving, LargePicturesHeldInTheCacheAreSavedWholeAndOpenAgain)
{
    struct Case
    {
        const char* what;
        bool cacheUsable;
        QColor colours[2];
    };
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&cache] { qputenv("XDG_CACHE_HOME", cache); });
    for (const Case& c : {Case{"in the cache", true, {Qt::red, Qt::green}},
                          Case{"no cache folder", false, {Qt::blue, Qt::yellow}}}) {
        SCOPED_TRACE(c.what);
        if (!c.cacheUsable) {
            const QString blocking = textFile("Not a folder", "");
            qputenv("XDG_CACHE_HOME", QFile::encodeName(blocking + QStringLiteral("/cache")));
        }
        openDocument();
        enterDesign();
        // BMP files of 1,200 pixels square: 4.3 MB each.
        QList<QByteArray> files;
        for (int i = 0; i < 2; ++i) {
            const QString file =
                pictureFile(i == 0 ? "Photo1.bmp" : "Photo2.bmp", QSize(1200, 1200), c.colours[i]);
            QFile original(file);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            files.append(original.readAll());
            ASSERT_GE(files.last().size(), platform::MappedBytes::SmallestHeld);
            placePicture(file);
            ASSERT_TRUE(QFile::remove(file));
        }
        std::sort(files.begin(), files.end());
        QList<QByteArray> held;
        for (const LBGraphicPtr& graphic : layer()) {
            held.append(graphic->imageFileData(LBGraphic::FillImageType));
            EXPECT_EQ(platform::MappedBytes::isInFile(held.last()), c.cacheUsable);
        }
        std::sort(held.begin(), held.end());
        ASSERT_EQ(held, files);
        for (const QByteArray& bytes : std::as_const(held))
            platform::MappedBytes::letPagesGo(bytes); // read by the comparison

        ASSERT_TRUE(choose("saveDocument:"));
        ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        if (c.cacheUsable) {
            for (const QByteArray& bytes : std::as_const(held))
                EXPECT_EQ(residentBytesOfMappingAt(bytes.constData()), 0)
                    << "the save kept the pages it read";
        }
        const QString package = document->fileName();
        QList<QByteArray> saved;
        for (const LBGraphicPtr& graphic : layer()) {
            const QString path = graphic->imageFilePathOfType(LBGraphic::FillImageType);
            EXPECT_TRUE(path.startsWith(package + u'/')) << path.toStdString();
            QFile picture(path);
            ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << path.toStdString();
            saved.append(picture.readAll());
        }
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(saved, files) << "a picture was not saved whole";

        held.clear();
        closeEverything();
        ASSERT_NO_FATAL_FAILURE(openSavedDocument(package));
        ASSERT_EQ(layer().size(), 2);
        QList<QRgb> shown;
        for (const LBGraphicPtr& graphic : layer()) {
            const platform::ImagePtr picture = graphic->imageOfType(LBGraphic::FillImageType);
            ASSERT_NE(picture, nullptr);
            shown.append(picture->bitmap().pixel(20, 20));
        }
        std::sort(shown.begin(), shown.end());
        QList<QRgb> placed = {c.colours[0].rgb(), c.colours[1].rgb()};
        std::sort(placed.begin(), placed.end());
        EXPECT_EQ(shown, placed);
        closeEverything();
    }
}

TEST_F(Saving, ASaveWhosePackageWasRenamedAsksWhereTheDocumentGoes)
{
    struct Case
    {
        const char* answer;
        int button;
    };
    for (const Case& c : {Case{"Cancel", platform::Alert::ThirdButtonReturn},
                          Case{"Save", platform::Alert::SecondButtonReturn},
                          Case{"Save As…", platform::Alert::FirstButtonReturn}}) {
        SCOPED_TRACE(c.answer);
        openDocument();
        enterDesign();
        placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
        saveByTheKeys();
        ASSERT_FALSE(document->isDocumentEdited());
        const QString package = document->fileName();
        const QString renamed = folder.filePath(QStringLiteral("Renamed.quarnlb"));
        ASSERT_TRUE(QDir().rename(package, renamed));
        const QMap<QString, QByteArray> moved = treeOf(renamed);
        nudge();

        answerAlerts({c.button});
        saveByTheKeys();
        ASSERT_EQ(alerts.messages(), QStringList{noLongerThere});
        EXPECT_TRUE(informativeTexts().first().startsWith(
            QStringLiteral("\u201c%1\u201d was moved").arg(QDir::toNativeSeparators(package))))
            << informativeTexts().first().toStdString();
        QString saved;
        if (c.button == platform::Alert::FirstButtonReturn) {
            auto* panel = openPanel();
            ASSERT_NE(panel, nullptr) << "Save As… showed no panel";
            saved = folder.filePath(QStringLiteral("Elsewhere.quarnlb"));
            answerPanel(panel, saved);
        } else if (c.button == platform::Alert::SecondButtonReturn) {
            saved = package;
        }
        if (saved.isNull()) {
            EXPECT_FALSE(QFileInfo::exists(package)) << "made again unasked";
            EXPECT_TRUE(document->isDocumentEdited());
            EXPECT_TRUE(window->window()->isWindowModified());
        } else {
            EXPECT_EQ(document->fileName(), saved);
            EXPECT_FALSE(document->isDocumentEdited());
            const QImage picture = savedPicture(saved);
            ASSERT_FALSE(picture.isNull()) << "saved without its picture";
            EXPECT_EQ(picture.pixelColor(20, 15), QColor(Qt::red));
        }
        EXPECT_EQ(treeOf(renamed), moved) << "the renamed package was touched";
        closeEverything();
        ASSERT_TRUE(QDir(renamed).removeRecursively());
        QDir(package).removeRecursively();
        alerts.clear();
    }
}

TEST_F(Saving, APictureTheWindowDoesNotHoldWholeFailsTheSaveByName)
{
    // A photo under an object mask, saved: opened again, the window shows its downsampled
    // copy, which the mask changes for good, and the photo itself is only in the package.
    LBDocument design;
    auto photo = std::make_shared<LBImage>();
    photo->setBoundsNoOtherChanges(QRectF(0, 0, 60, 40));
    design.insertGraphic(photo, 0, 1);
    photo->setImageFilePath(pictureFile("Photo.png", QSize(600, 400)), true, false,
                            LBGraphic::FillImageType);
    photo->setImageFilePath(pictureFile("Mask.png", QSize(600, 400), Qt::gray), true, false,
                            LBGraphic::ObjectMaskType);
    openDocument(&design);
    enterDesign();
    ASSERT_EQ(layer().size(), 1);
    ASSERT_TRUE(layer().first()->imageWasDownsampled());
    const QString member = QFileInfo(layer().first()->imageFilePathOfType(0)).fileName();
    const QString package = document->fileName();
    const QString renamed = folder.filePath(QStringLiteral("Renamed.quarnlb"));
    ASSERT_TRUE(QDir().rename(package, renamed));
    nudge();
    const QMap<QString, QByteArray> before = treeOf(folder.path());

    answerAlerts({platform::Alert::SecondButtonReturn}); // Save, where it was
    saveByTheKeys();
    ASSERT_EQ(alerts.messages(),
              (QStringList{noLongerThere,
                           "The document \u201cLabels.quarnlb\u201d could not be saved."}));
    // Named as the user finds it; its file, by its path.
    EXPECT_TRUE(informativeTexts().last().startsWith(
        "The picture \u201cPhoto.png\u201d of the image in the layer \u201cForeground\u201d of "
        "page 1 cannot be saved"))
        << informativeTexts().last().toStdString();
    EXPECT_TRUE(informativeTexts().last().contains(member))
        << informativeTexts().last().toStdString();
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(window->window()->isWindowModified());
    // Nothing made, nothing left over.
    EXPECT_EQ(treeOf(folder.path()), before);
}

TEST_F(Saving, SaveAsOntoADocumentOpenInAnotherWindowIsRefused)
{
    openDocument();
    const QString taken = document->fileName();
    const QMap<QString, QByteArray> before = treeOf(taken);
    const QString other = folder.filePath(QStringLiteral("Other.quarnlb"));
    saveEmptyDocument(other);
    openAlso(other);
    const QString link = folder.filePath(QStringLiteral("Link.quarnlb"));
    ASSERT_TRUE(QFile::link(QStringLiteral("Labels.quarnlb"), link));

    // Chosen by its name, and through a link that leads to it.
    for (const QString& chosen : {taken, link}) {
        SCOPED_TRACE(chosen.toStdString());
        alerts.clear();
        ASSERT_TRUE(choose("saveDocumentAs:"));
        auto* panel = openPanel<platform::DocumentFileDialog>();
        ASSERT_NE(panel, nullptr);
        panel->setReplaceQuestion([](const QString&) { return true; }); // Replace
        answerPanel(panel, chosen);
        EXPECT_EQ(alerts.messages(),
                  QStringList{QStringLiteral("\u201c%1\u201d is open in another window.")
                                  .arg(QFileInfo(chosen).fileName())});
        EXPECT_EQ(treeOf(taken), before);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(document->fileName(), other);
    }
}

TEST_F(Saving, ASaveThroughALinkReplacesTheDocumentItLeadsTo)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("real")));
    const QString real = folder.filePath(QStringLiteral("real/Labels.quarnlb"));
    saveEmptyDocument(real);
    const QString link = folder.filePath(QStringLiteral("Labels.quarnlb"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/Labels.quarnlb"), link));
    openAlso(link);
    enterDesign();
    const QString file = pictureFile("Logo.png", QSize(40, 30), Qt::red);
    placePicture(file);
    saveByTheKeys();

    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(document->fileName(), link);
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_FALSE(savedPicture(real).isNull());
    // Nothing beside the link or the document but what was there.
    EXPECT_EQ(QDir(folder.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"Labels.quarnlb", "Logo.png", "real"}));
    EXPECT_EQ(QDir(folder.filePath("real"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"Labels.quarnlb"});
}

// A document named with up to the longest name the file system allows (255 bytes) is saved
// by Ctrl+S and File > Save As…, keeps an AutoRecover copy and exports beside itself, with
// nothing left behind.
TEST_F(Saving, TheLongestNamesSaveRecoverAndExport)
{
    defaults().setInteger(1, QStringLiteral("AutoRecover Save Interval"));
    LBDocument::setAutoRecoverMinuteLength(5);
    const auto restore = qScopeGuard([] { LBDocument::setAutoRecoverMinuteLength(60 * 1000); });
    const QString picture = pictureFile("Logo.png", QSize(40, 30), Qt::red);
    // "<start> xxx….quarnlb" of that many bytes.
    const auto nameOf = [](const char* start, int bytes) {
        QByteArray name(start);
        name += QByteArray(bytes - name.size() - 8, 'x') + ".quarnlb";
        return name;
    };
    for (const int bytes : {200, 250, 255}) {
        SCOPED_TRACE(bytes);
        const QByteArray name = nameOf("Labels ", bytes);
        openDocument(nullptr, name.constData());
        enterDesign();
        placePicture(picture);
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(document->temporaryFilePath()); }))
            << "no AutoRecover copy";
        saveByTheKeys();
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_FALSE(savedPicture(document->fileName()).isNull());

        const QString other = folder.filePath(QString::fromLatin1(nameOf("Other ", bytes)));
        ASSERT_TRUE(choose("saveDocumentAs:"));
        auto* savePanel = openPanel<platform::DocumentFileDialog>();
        ASSERT_NE(savePanel, nullptr);
        answerPanel(savePanel, other);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_EQ(document->fileName(), other);
        EXPECT_FALSE(savedPicture(other).isNull());

        // Exported under the name the panel proposes, the document's.
        auto* exportPanel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(exportPanel, nullptr);
        const QString exported = QFileInfo(exportPanel->selectedFiles().value(0)).fileName();
        EXPECT_EQ(QFileInfo(exported).completeBaseName(), QFileInfo(other).completeBaseName());
        answerPanel(exportPanel, folder.filePath(exported));
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        closeEverything();

        QStringList expected = {QString::fromLatin1(name), QFileInfo(other).fileName(), exported,
                                QStringLiteral("Logo.png")};
        expected.sort();
        EXPECT_EQ(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name),
            expected);
        for (const QString& made : expected.filter(QStringLiteral("xxx")))
            ASSERT_TRUE(platform::removeItem(folder.filePath(made)));
    }
}

// A document the user made private (or gave another group, a user attribute, an access
// list) keeps all of it, every member its own, when File > Save replaces it; so does a
// file File > Export… saves over, named or through a link to it.
TEST_F(Saving, WhatTheUserSetOnADocumentOrAnExportStaysWhenItIsSavedOver)
{
    openDocument();
    enterDesign();
    placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
    saveByTheKeys();
    const QString package = document->fileName();
    makePrivate(package);
    const QMap<QString, FileAttributes> before = attributeTreeOf(package);
    // (An access list shows its mask in the group's bits.)
    ASSERT_EQ(before.value(QString()).mode & 07707, 0700u);
    ASSERT_EQ(before.value("Contents.quarnd").mode & 07707, 0600u);
    nudge();
    saveByTheKeys();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(attributeTreeOf(package), before);

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Private")));
    const QString exported = folder.filePath(QStringLiteral("Private/Labels.pdf"));
    QFile old(exported);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    makePrivate(exported);
    const QString link = folder.filePath(QStringLiteral("Labels.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("Private/Labels.pdf"), link));
    for (const QString& chosen : {exported, link}) {
        SCOPED_TRACE(chosen.toStdString());
        const FileAttributes was = attributesOf(exported);
        const ino_t replaced = inodeOf(exported);
        auto* panel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(panel, nullptr);
        panel->formatPopup()->setCurrentIndex(LBExportPanel::PDF);
        Q_EMIT panel->formatPopup()->activated(LBExportPanel::PDF);
        panel->setOption(QFileDialog::DontConfirmOverwrite); // the user chose Replace
        answerPanel(panel, chosen);
        ASSERT_TRUE(waitFor([&] { return inodeOf(exported) != replaced; })) << "not exported";
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_TRUE(bytesOf(exported).startsWith("%PDF"));
        EXPECT_EQ(attributesOf(exported), was);
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced";
    }
}

// Another program (a second one, which places a red picture in the document and saves it)
// changed the document's package while this window has it open with a blue picture placed:
// File > Save asks before replacing what it saved. Cancel leaves its save as it is, Save
// Anyway replaces it, Save As… saves the document under the name given in its panel and
// leaves their save as it is; the AutoRecover copies written meanwhile never touch it.
TEST_F(Saving, WhatAnotherProgramSavedIsReplacedOnlyWhenTheUserSaysSo)
{
    defaults().setInteger(1, QStringLiteral("AutoRecover Save Interval"));
    LBDocument::setAutoRecoverMinuteLength(5);
    const auto restore = qScopeGuard([] { LBDocument::setAutoRecoverMinuteLength(60 * 1000); });
    const QString theirPicture = pictureFile("Red.png", QSize(40, 30), Qt::red);
    const QString ourPicture = pictureFile("Blue.png", QSize(40, 30), Qt::blue);
    struct Case
    {
        const char* answer;
        int button;
        bool bySaveAs; // File > Save As… onto the document's own file, else Ctrl+S
    };
    const Case cases[] = {
        {"Cancel", platform::Alert::ThirdButtonReturn, false},
        {"Save Anyway", platform::Alert::SecondButtonReturn, false},
        {"Save As…", platform::Alert::FirstButtonReturn, false},
        {"Save As onto its own file, then Cancel", platform::Alert::ThirdButtonReturn, true},
        {"Save As onto its own file, then Save Anyway", platform::Alert::SecondButtonReturn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        openDocument();
        enterDesign();
        placePicture(ourPicture);
        const QString package = document->fileName();

        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // (Its leaks at exit are the system libraries', which only the tests' own list
        // of them excuses.)
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":detect_leaks=0"));
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QStringLiteral(VELTRIN_DOCUMENT_WRITER), {package, theirPicture});
        ASSERT_TRUE(other.waitForFinished(180'000)) << "the other program did not end";
        ASSERT_EQ(other.exitCode(), 0) << "the other program did not save";
        const QMap<QString, QByteArray> theirs = treeOf(package);
        ASSERT_EQ(savedPicture(package).pixelColor(20, 15), QColor(Qt::red));
        nudge();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(document->temporaryFilePath()); }))
            << "no AutoRecover copy";

        answerAlerts({c.button});
        // Save As…: the panel the question opens is answered with a new name, typed into
        // it before its folder has loaded, as a quick user does.
        QString ours;
        bool panelShown = false;
        if (c.button == platform::Alert::FirstButtonReturn) {
            ours = folder.filePath(QStringLiteral("Mine.quarnlb"));
            platform::DocumentFileDialog::setResponder([&](platform::DocumentFileDialog& panel) {
                panelShown = true;
                panel.setDirectory(QFileInfo(ours).absolutePath());
                panel.selectFile(QFileInfo(ours).fileName());
                panel.accept();
            });
        }
        const auto noResponder =
            qScopeGuard([] { platform::DocumentFileDialog::setResponder(nullptr); });
        if (c.bySaveAs) {
            ASSERT_TRUE(choose("saveDocumentAs:"));
            auto* panel = openPanel<platform::DocumentFileDialog>();
            ASSERT_NE(panel, nullptr);
            panel->setReplaceQuestion([](const QString&) { return true; }); // Replace
            answerPanel(panel, package);
        } else {
            saveByTheKeys();
        }
        ASSERT_EQ(alerts.messages(), QStringList{changedByAnother});
        EXPECT_TRUE(informativeTexts().first().contains(QDir::toNativeSeparators(package)))
            << informativeTexts().first().toStdString();
        if (c.button == platform::Alert::FirstButtonReturn) {
            ASSERT_TRUE(panelShown) << "Save As… showed no panel";
            ASSERT_TRUE(waitFor([&] { return document->fileName() == ours; })) << "not saved";
        } else if (c.button == platform::Alert::SecondButtonReturn) {
            ours = package;
        }
        if (ours != package) {
            EXPECT_EQ(treeOf(package), theirs) << "their save was replaced unasked";
        }
        if (ours.isNull()) {
            EXPECT_TRUE(document->isDocumentEdited());
        } else {
            EXPECT_EQ(document->fileName(), ours);
            EXPECT_FALSE(document->isDocumentEdited());
            EXPECT_EQ(savedPicture(ours).pixelColor(20, 15), QColor(Qt::blue));
            // Saved by this window since: saved again without a question.
            nudge();
            saveByTheKeys();
            EXPECT_EQ(alerts.size(), 1) << alerts.messages().join(u'\n').toStdString();
            EXPECT_FALSE(document->isDocumentEdited());
        }
        closeEverything();
        for (const QString& made : {package, ours})
            ASSERT_TRUE(made.isNull() || platform::removeItem(made));
        alerts.clear();
    }
}

// The document's folder renamed before File > Save, or while a long save (a large merge's
// records) is written: the save is refused with the reason and Save As… offered, which saves
// where the user chooses; the folder is never made again, and the moved one keeps what it
// held.
TEST_F(Saving, ASaveNeverMakesTheDocumentsFolderAgain)
{
    const QString moved = folder.filePath(QStringLiteral("Moved"));
    for (const bool whileSaving : {false, true}) {
        SCOPED_TRACE(whileSaving ? "while a long save is written" : "before the save");
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Folder")));
        openDocument(nullptr, "Folder/Labels.quarnlb");
        enterDesign();
        placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
        if (whileSaving)
            giveLargeMergeRecords();
        saveByTheKeys();
        ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
        nudge();
        const auto rename = [&] {
            ASSERT_TRUE(QDir().rename(folder.filePath(QStringLiteral("Folder")), moved));
        };
        if (!whileSaving)
            rename();

        answerAlerts({platform::Alert::FirstButtonReturn}); // Save As…
        saveByTheKeys();
        if (whileSaving) {
            ASSERT_TRUE(isSaving()) << "the records were not written apart";
            rename();
        }
        const QMap<QString, QByteArray> kept = treeOf(moved);
        ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "nothing said";
        EXPECT_EQ(alerts.messages(), QStringList{couldNotBeSaved});
        EXPECT_TRUE(informativeTexts().value(0).contains(
            QDir::toNativeSeparators(folder.filePath(QStringLiteral("Folder")))))
            << informativeTexts().value(0).toStdString();
        EXPECT_EQ(alerts.shown().value(0).alert.buttons, (QStringList{"Save As\u2026", "Cancel"}));
        auto* panel = openPanel<platform::DocumentFileDialog>();
        ASSERT_NE(panel, nullptr) << "Save As… showed no panel";
        const QString chosen = QDir(moved).filePath(QStringLiteral("Chosen.quarnlb"));
        answerPanel(panel, chosen);
        ASSERT_TRUE(waitFor([&] {
            return document->fileName() == chosen && !document->isDocumentEdited();
        })) << "not saved where chosen";
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Folder"))))
            << "the folder was made again";
        QMap<QString, QByteArray> now = treeOf(moved);
        now.removeIf([](const auto& entry) { return entry.key().startsWith("Chosen.quarnlb"); });
        EXPECT_EQ(now, kept);
        closeEverything();
        ASSERT_TRUE(QDir(moved).removeRecursively());
        forgetAlerts();
    }
}

// Ctrl+S of an ordinary user on a document that user may not change: another user's
// read-only package (0555, its files 0444) in a folder the user may write, or the user's own
// document in a folder the user may not write. The save says why and offers Save As…, which
// saves elsewhere; the document stays as it was, with nothing hidden left beside it.
TEST_F(Saving, ADocumentTheUserMayNotChangeIsNotReplacedAndSaveAsIsOffered)
{
    // Everyone may reach the folders of the test.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const QString place = folder.filePath(QStringLiteral("Folder"));
    struct Case
    {
        const char* what;
        bool readOnlyDocument; // else a read-only folder
        const char* reason;
    };
    const Case cases[] = {
        {"another user's read-only document", true, "You may not change"},
        {"a document in a read-only folder", false, "You may not save in the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Folder")));
        openDocument(nullptr, "Folder/Labels.quarnlb");
        enterDesign();
        placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
        const QString package = document->fileName();
        if (c.readOnlyDocument) {
            // Another user's where the tests may give it away, else the user's own.
            const uid_t other = ::geteuid() == 0 ? 4243 : ::geteuid();
            giveOwnerAndModes(package, other, ::geteuid() == 0 ? 4243 : ::getegid(), 0555, 0444);
            ASSERT_EQ(::chmod(QFile::encodeName(place).constData(), 0777), 0);
        } else {
            giveOwnerAndModes(package, AsOrdinaryUser::user(), AsOrdinaryUser::group(), 0755, 0644);
            ASSERT_EQ(::chmod(QFile::encodeName(place).constData(), 0555), 0);
        }
        const QMap<QString, QByteArray> before = treeOf(place);
        const QMap<QString, FileAttributes> attributes = attributeTreeOf(place);

        answerAlerts({platform::Alert::FirstButtonReturn}); // Save As…
        {
            AsOrdinaryUser saver;
            saveByTheKeys();
        }
        ASSERT_EQ(alerts.messages(), QStringList{couldNotBeSaved});
        EXPECT_TRUE(informativeTexts().first().startsWith(c.reason))
            << informativeTexts().first().toStdString();
        EXPECT_EQ(alerts.first().buttons, (QStringList{"Save As\u2026", "Cancel"}));
        EXPECT_EQ(treeOf(place), before);
        EXPECT_EQ(attributeTreeOf(place), attributes);
        EXPECT_EQ(QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                        | QDir::NoDotAndDotDot),
                  QStringList{"Labels.quarnlb"})
            << "something left beside the document";
        auto* panel = openPanel<platform::DocumentFileDialog>();
        ASSERT_NE(panel, nullptr) << "Save As… showed no panel";
        const QString mine = folder.filePath(QStringLiteral("Mine.quarnlb"));
        answerPanel(panel, mine);
        EXPECT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }));
        EXPECT_EQ(document->fileName(), mine);
        closeEverything();
        ASSERT_EQ(::chmod(QFile::encodeName(place).constData(), 0755), 0);
        giveOwnerAndModes(package, ::geteuid(), ::getegid(), 0755, 0644);
        ASSERT_TRUE(platform::removeItem(place));
        ASSERT_TRUE(platform::removeItem(mine));
        forgetAlerts();
    }
}

// A large document (a merge of 8,000 records, written before the save itself) keeps what
// the user set on its package and every member when File > Save replaces it, as a small one
// does.
TEST_F(Saving, ALargeDocumentKeepsWhatTheUserSetOnEveryMember)
{
    openDocument();
    enterDesign();
    placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
    giveLargeMergeRecords();
    saveByTheKeys();
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
    const QString package = document->fileName();
    makePrivate(package);
    const QMap<QString, FileAttributes> before = attributeTreeOf(package);
    ASSERT_EQ(before.value("Contents.quarnd").mode & 07707, 0600u);
    nudge();
    saveByTheKeys();
    ASSERT_TRUE(isSaving()) << "the records were not written apart";
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    EXPECT_EQ(attributeTreeOf(package), before);
}

// Another program saves the document while File > Save writes a large merge's records: the
// save asks before replacing it, right when it would. Cancel keeps their save; Save Anyway
// replaces it, and the next save, knowing the file by what it wrote, asks nothing.
TEST_F(Saving, WhatAnotherProgramSavesDuringALongSaveIsReplacedOnlyWhenTheUserSaysSo)
{
    for (const int answer :
         {platform::Alert::ThirdButtonReturn, platform::Alert::SecondButtonReturn}) {
        const bool anyway = answer == platform::Alert::SecondButtonReturn;
        SCOPED_TRACE(anyway ? "Save Anyway" : "Cancel");
        openDocument();
        enterDesign();
        placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
        giveLargeMergeRecords();
        const QString package = document->fileName();
        answerAlerts({answer});
        saveByTheKeys();
        ASSERT_TRUE(isSaving()) << "the records were not written apart";
        saveEmptyDocument(package); // the other program's save
        const QMap<QString, QByteArray> theirs = treeOf(package);
        ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "replaced unasked";
        EXPECT_EQ(alerts.messages(), QStringList{changedByAnother});
        if (!anyway) {
            EXPECT_TRUE(waitFor([&] { return !isSaving(); }));
            EXPECT_EQ(treeOf(package), theirs);
            EXPECT_TRUE(document->isDocumentEdited());
        } else {
            ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
            EXPECT_GT(bytesOf(package + "/Contents.quarnd").size(),
                      theirs.value("Contents.quarnd").size() * 10);
            nudge();
            saveByTheKeys();
            ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); })) << "not saved";
            EXPECT_EQ(alerts.size(), 1) << alerts.messages().join(u'\n').toStdString();
        }
        closeEverything();
        ASSERT_TRUE(platform::removeItem(package));
        forgetAlerts();
    }
}

// Another program writes the document the moment File > Save has put it in place: the next
// save asks before replacing that (the save knows the file by what it wrote, not by what
// was there a moment later).
TEST_F(Saving, AChangeRightAfterASaveIsNotTakenForTheSaves)
{
    openDocument();
    enterDesign();
    placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
    const QString package = document->fileName();
    platform::FileOperationHooks hooks;
    hooks.exchange = [package](const QString& ours, const QString& placed) {
        if (::renameat2(AT_FDCWD, QFile::encodeName(ours).constData(), AT_FDCWD,
                        QFile::encodeName(placed).constData(), RENAME_EXCHANGE)
            != 0) {
            ADD_FAILURE() << "no exchange here";
            return false;
        }
        // (Other replacements of the process meanwhile, the settings' written on their
        // worker, are let be.)
        if (QDir::cleanPath(placed) != QDir::cleanPath(package))
            return true;
        QFile contents(placed + "/Contents.quarnd");
        EXPECT_TRUE(contents.open(QIODevice::Append));
        contents.write("\n");
        return true;
    };
    platform::setFileOperationHooks(hooks);
    const auto restore = qScopeGuard([] { platform::setFileOperationHooks({}); });
    saveByTheKeys();
    platform::setFileOperationHooks({});
    ASSERT_FALSE(document->isDocumentEdited()) << "not saved";
    ASSERT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();

    nudge();
    answerAlerts({platform::Alert::ThirdButtonReturn}); // Cancel
    saveByTheKeys();
    EXPECT_EQ(alerts.messages(), QStringList{changedByAnother});
}

// A document whose package or files were only touched (their times changed, their bytes
// not) saves without a question; a file written anew, even to the same size, is asked about.
TEST_F(Saving, ADocumentOnlyTouchedSinceSavesWithoutAQuestion)
{
    struct Case
    {
        const char* what;
        std::function<void(const QString& package)> change;
        bool asks;
    };
    const Case cases[] = {
        {"the package touched", [](const QString& package) { touchLater(package); }, false},
        {"its contents touched",
         [](const QString& package) { touchLater(package + "/Contents.quarnd"); }, false},
        {"a file of it written anew, the same size",
         [](const QString& package) {
             QFile preview(package + "/Preview.jpg");
             ASSERT_TRUE(preview.open(QIODevice::ReadWrite));
             QByteArray bytes = preview.readAll();
             ASSERT_FALSE(bytes.isEmpty());
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
             preview.seek(0);
             preview.write(bytes);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openDocument();
        enterDesign();
        placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
        const QString package = document->fileName();
        c.change(package);
        answerAlerts({platform::Alert::ThirdButtonReturn}); // Cancel, when asked
        saveByTheKeys();
        if (c.asks) {
            EXPECT_EQ(alerts.messages(), QStringList{changedByAnother});
            EXPECT_TRUE(document->isDocumentEdited());
        } else {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
            EXPECT_FALSE(document->isDocumentEdited());
        }
        closeEverything();
        ASSERT_TRUE(platform::removeItem(package));
        forgetAlerts();
    }
}

// A picture whose file went missing from the package (deleted by hand, or put in its place
// a link to a picture elsewhere, which the package never reads) is told when the document
// opens, named as it was placed and by the graphic that shows it; the graphic stays,
// marked in design with the picture's name, and the document saves (Ctrl+S, Save As…)
// keeping it so, to be opened again as it was, never holding the picture linked to.
TEST_F(Saving, AMissingPictureIsNamedMarkedAndSavedWithItsGraphic)
{
    const QString elsewhere = pictureFile("elsewhere.png", QSize(80, 60), Qt::green);
    const auto holdsNothingFromElsewhere = [&](const QString& package) {
        return !treeOf(package).values().contains(bytesOf(elsewhere));
    };
    struct Case
    {
        const char* document;
        bool linked; // the member replaced by a link leading out, else deleted
    };
    for (const Case& c : {Case{"Deleted", false}, Case{"Linked", true}}) {
        SCOPED_TRACE(c.document);
        const QString fileName = QStringLiteral("%1.quarnlb").arg(QLatin1String(c.document));
        openDocument(nullptr, qPrintable(fileName));
        enterDesign();
        placePicture(pictureFile("holiday.png", QSize(80, 60), Qt::red));
        saveByTheKeys();
        ASSERT_FALSE(document->isDocumentEdited()) << "not saved";
        const QString package = document->fileName();
        const QString member =
            QFileInfo(layer().first()->imageFilePathOfType(LBGraphic::FillImageType)).fileName();
        closeEverything();
        ASSERT_TRUE(QFile::remove(QDir(package).filePath(member)));
        if (c.linked) {
            ASSERT_TRUE(QFile::link(elsewhere, QDir(package).filePath(member)));
        }

        const QString picture = QStringLiteral("The picture \u201choliday.png\u201d of the image "
                                               "in the layer \u201cForeground\u201d of page 1");
        const auto openedTellsIt = [&](const QString& path) {
            forgetAlerts();
            openAlso(path);
            ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "nothing told on opening";
            EXPECT_EQ(alerts.messages(),
                      QStringList{QStringLiteral("A picture of the document \u201c%1\u201d could "
                                                 "not be read and is left out.")
                                      .arg(QFileInfo(path).fileName())});
            EXPECT_EQ(informativeTexts().value(0), picture + " is missing from the document.");
        };
        // In design its place is marked (the mark's pale red, between its diagonals), the
        // canvas drawn where a window puts it: away from the corner of what it is drawn
        // into.
        const auto shownMarked = [&] {
            enterDesign();
            const LBGraphicPtr graphic = layer().value(0);
            if (!graphic || !graphic->missesFillPicture())
                return false;
            // (Two pixels below its top edge, above its text.)
            const QRectF b = graphic->bounds();
            const QPoint offset(40, 120);
            const QPoint inside =
                canvas()->convertToWidget(QPointF(b.center().x(), b.top())).toPoint()
                + QPoint(0, 2);
            return waitFor([&] {
                QImage shown(canvas()->size() + QSize(offset.x(), offset.y()),
                             QImage::Format_ARGB32_Premultiplied);
                shown.fill(Qt::black);
                canvas()->render(&shown, offset);
                const QColor c = shown.pixelColor(inside + offset);
                return c.red() > 240 && c.red() - c.green() >= 10 && c.red() - c.blue() >= 10;
            });
        };

        openedTellsIt(package);
        ASSERT_TRUE(shownMarked()) << "not marked in design";

        // Saved by the keys: nothing to tell, the graphic kept as it is.
        nudge();
        forgetAlerts();
        saveByTheKeys();
        ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }))
            << alerts.messagesAndInformativeTexts().join(u'\n').toStdString();
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(package).filePath(member)));

        // Saved as another document, the same.
        const QString copy = folder.filePath(QStringLiteral("%1 Copy.quarnlb").arg(c.document));
        ASSERT_TRUE(choose("saveDocumentAs:"));
        auto* panel = openPanel<platform::DocumentFileDialog>();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, copy);
        ASSERT_TRUE(waitFor([&] { return document->fileName() == copy; }));
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_FALSE(document->isDocumentEdited());

        // Each opened again: told and marked as before.
        for (const QString& saved : {copy, package}) {
            SCOPED_TRACE(saved.toStdString());
            EXPECT_TRUE(holdsNothingFromElsewhere(saved));
            closeEverything();
            openedTellsIt(saved);
            EXPECT_TRUE(shownMarked()) << "not marked in design";
        }

        // The picture dropped on its mark takes its place again, and is saved with it.
        const LBGraphicPtr graphic = layer().value(0);
        ASSERT_NE(graphic, nullptr);
        const QRectF place = graphic->bounds();
        {
            QMimeData data;
            platform::Pasteboard pasteboard(&data);
            pasteboard.declareTypes({platform::FilenamesPboardType});
            pasteboard.setPropertyList(QStringList{folder.filePath(QStringLiteral("holiday.png"))},
                                       platform::FilenamesPboardType);
            const QPoint at = canvas()->convertToWidget(place.center()).toPoint();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(canvas(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(canvas(), &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(canvas(), &drop);
            EXPECT_TRUE(drop.isAccepted());
        }
        ASSERT_FALSE(graphic->missesFillPicture());
        EXPECT_EQ(layer(), QList<LBGraphicPtr>{graphic});
        EXPECT_EQ(graphic->bounds(), place);
        const QPoint middle = canvas()->convertToWidget(place.center()).toPoint();
        EXPECT_TRUE(waitFor([&] {
            return canvas()->grab().toImage().pixelColor(middle) == Qt::red;
        })) << "the picture does not draw";
        ASSERT_TRUE(waitFor([&] { return document->isDocumentEdited(); })) << "no change made";
        forgetAlerts();
        saveByTheKeys();
        ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }));
        closeEverything();
        openAlso(package);
        EXPECT_EQ(savedPicture(package).pixelColor(10, 10), QColor(Qt::red));
        runPostedEvents();
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        closeEverything();
    }
}

// A picture larger than a stamp digests (a photo of 20 MB) is shared by a link between the
// package, the one that replaces it at the next save and the AutoRecover copy, and each link
// made or removed gives its file a new time of change: the saves' own links are no change by
// another program. File > Save saves it, and saves it again after every edit without a
// question; another program writing the picture anew is asked about.
TEST_F(Saving, APictureTooLargeToDigestSavesAgainAfterEveryEdit)
{
    LBDocument::setAutoRecoverMinuteLength(5);
    const auto restore = qScopeGuard([] { LBDocument::setAutoRecoverMinuteLength(60 * 1000); });
    // A small PNG followed by more bytes than a stamp digests, which its readers leave alone.
    const QString picture = pictureFile("Photo.png", QSize(40, 30), Qt::red);
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(QByteArray(platform::ItemStamp::DigestedBytes, '\0')),
                  platform::ItemStamp::DigestedBytes);
    }
    for (const bool autoRecover : {false, true}) {
        SCOPED_TRACE(autoRecover ? "with AutoRecover copies between the saves" : "saves alone");
        defaults().setInteger(autoRecover ? 1 : 0, QStringLiteral("AutoRecover Save Interval"));
        openDocument();
        enterDesign();
        placePicture(picture);
        const QString package = document->fileName();
        const auto saveFromTheMenu = [&] {
            ASSERT_TRUE(choose("saveDocument:"));
            ASSERT_TRUE(
                waitFor([&] { return !document->isDocumentEdited() || !alerts.isEmpty(); }));
            EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
            EXPECT_FALSE(document->isDocumentEdited()) << "not saved";
        };
        ASSERT_NO_FATAL_FAILURE(saveFromTheMenu());
        const QString member =
            QFileInfo(layer().first()->imageFilePathOfType(LBGraphic::FillImageType)).fileName();
        ASSERT_GT(QFileInfo(QDir(package).filePath(member)).size(),
                  platform::ItemStamp::DigestedBytes);
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            const ino_t copy = inodeOf(document->temporaryFilePath());
            nudge();
            if (autoRecover) {
                ASSERT_TRUE(waitFor([&] { return inodeOf(document->temporaryFilePath()) != copy; }))
                    << "no AutoRecover copy";
            }
            ASSERT_NO_FATAL_FAILURE(saveFromTheMenu());
        }

        // Another program writes a byte of the picture anew, its size the same.
        {
            QFile file(QDir(package).filePath(member));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(file.size() / 2));
            ASSERT_EQ(file.write("\1", 1), 1);
        }
        nudge();
        answerAlerts({platform::Alert::ThirdButtonReturn}); // Cancel
        ASSERT_TRUE(choose("saveDocument:"));
        EXPECT_EQ(alerts.messages(), QStringList{changedByAnother});
        EXPECT_TRUE(document->isDocumentEdited());
        closeEverything();
        ASSERT_TRUE(platform::removeItem(package));
        forgetAlerts();
    }
}
