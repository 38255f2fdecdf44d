// What a replacement keeps of the item it replaces (its mode, group, user attributes and
// access list, a folder's members each their own), what a new item gets (the user's
// umask), how a replacement of a long name cut short comes back under that name, and what a
// start mends of a replacement cut short: only what its note names.

#include "FileAttributes.h"
#include "FileTestSupport.h"
#include "WaitFor.h"

#include "platform/core/Error.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/Replacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

using platform::Error;
using platform::FileWrapper;

namespace {

class Replacement : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return _folder.filePath(name); }

    // Writes a file with the bytes.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(bytes);
    }

    // A package as a save writes one: "Contents", a picture and a folder of links, from
    // the text; `added` names a member the old package did not have.
    static FileWrapper package(const QByteArray& text, const QString& added = QString())
    {
        FileWrapper folder = FileWrapper::directory();
        folder.addFileWrapper("Contents", FileWrapper::regularFileWithContents(text));
        folder.addFileWrapper("Picture.png",
                              FileWrapper::regularFileWithContents(text + " picture"));
        FileWrapper links = FileWrapper::directory();
        links.addFileWrapper("Preview.png",
                             FileWrapper::symbolicLinkWithDestination("../Picture.png"));
        folder.addFileWrapper("QuickLook", links);
        if (!added.isNull())
            folder.addFileWrapper(added, FileWrapper::regularFileWithContents(text));
        return folder;
    }

    // Replaces the item with the package, checking that what is written is readable by
    // this user only until it is in place.
    static bool replaceWithPackage(const QString& item, const FileWrapper& folder, Error* error)
    {
        return platform::replaceItem(
            item,
            [&](const QString& written, Error* writeError) {
                if (!folder.writeToPath(written, writeError))
                    return false;
                EXPECT_EQ(attributesOf(written + "/Contents").mode & 0777, 0600u)
                    << "readable by others while it is written";
                return true;
            },
            error);
    }

private:
    QTemporaryDir _folder;
};

} // namespace

// A file or package the user made private, gave another group, user attributes or an
// access list keeps them, each member its own, whether replaced by name or through a link;
// a member the old package did not have gets what a new file gets.
TEST_F(Replacement, TheReplacedItemKeepsWhatTheUserSetOnIt)
{
    // Dresses the item (and for a package, its members); empty, or why the system cannot.
    using Dress = std::function<QString(const QString& item, const QStringList& members)>;
    const auto eachOf = [](const std::function<QString(const QString&)>& set) {
        return [set](const QString& item, const QStringList& members) {
            for (const QString& path : QStringList{item} + members) {
                if (const QString whyNot = set(path); !whyNot.isEmpty())
                    return whyNot;
            }
            return QString();
        };
    };
    const auto chmodded = [](mode_t folder, mode_t file) {
        return [folder, file](const QString& item, const QStringList& members) {
            const bool isFolder = QFileInfo(item).isDir();
            EXPECT_EQ(::chmod(QFile::encodeName(item).constData(), isFolder ? folder : file), 0);
            for (const QString& member : members)
                EXPECT_EQ(::chmod(QFile::encodeName(member).constData(),
                                  QFileInfo(member).isDir() ? folder : file),
                          0);
            return QString();
        };
    };
    QString noGroup;
    const gid_t group = otherGroup(&noGroup);
    struct Case
    {
        const char* what;
        Dress dress;
    };
    const Case cases[] = {
        {"private", chmodded(0700, 0600)},
        {"shared with the group alone", chmodded(0750, 0640)},
        {"of another group", eachOf([&](const QString& p) {
             return noGroup.isEmpty() ? setGroup(p, group) : noGroup;
         })},
        {"with user attributes",
         eachOf([](const QString& p) { return setUserAttribute(p, "user.note", p.toUtf8()); })},
        {"with an access list", eachOf([](const QString& p) { return setAccessList(p); })},
    };
    const mode_t newFile = 0666 & ~currentUmask();
    for (const Case& c : cases) {
        for (const bool isPackage : {false, true}) {
            for (const bool throughLink : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (isPackage ? " package" : " file")
                             + (throughLink ? " through a link" : ""));
                const QString item = path(isPackage ? "Card.quarnlb" : "Card.pdf");
                QStringList members;
                if (isPackage) {
                    Error error;
                    ASSERT_TRUE(package("old").writeToPath(item, &error));
                    members = {item + "/Contents", item + "/Picture.png", item + "/QuickLook"};
                } else {
                    write(item, "old");
                }
                const QString named = throughLink ? path("Link") : item;
                if (throughLink) {
                    ASSERT_TRUE(QFile::link(item, named));
                }
                if (const QString whyNot = c.dress(item, members); !whyNot.isEmpty()) {
                    std::cout << "[ SKIPPED  ] " << c.what << ": " << whyNot.toStdString() << '\n';
                    ASSERT_TRUE(platform::removeItem(item));
                    QFile::remove(path("Link"));
                    continue;
                }
                const QMap<QString, FileAttributes> before = attributeTreeOf(item);

                Error error;
                ASSERT_TRUE(isPackage
                                ? replaceWithPackage(named, package("new", "Added.png"), &error)
                                : platform::replaceFile(named, "new", &error))
                    << error.description.toStdString();
                EXPECT_EQ(bytesOf(isPackage ? item + "/Contents" : item), "new");
                QMap<QString, FileAttributes> after = attributeTreeOf(item);
                if (isPackage) {
                    const FileAttributes added = after.take("Added.png");
                    EXPECT_EQ(added.mode & 07777, newFile);
                    EXPECT_TRUE(added.extended.isEmpty());
                }
                EXPECT_EQ(after, before);
                if (throughLink) {
                    EXPECT_TRUE(QFileInfo(named).isSymLink()) << "the link was replaced";
                }
                EXPECT_EQ(QDir(path("")).entryList(QDir::AllEntries | QDir::Hidden
                                                   | QDir::NoDotAndDotDot),
                          throughLink ? QStringList({QFileInfo(item).fileName(), "Link"})
                                      : QStringList{QFileInfo(item).fileName()})
                    << "something left beside it";
                ASSERT_TRUE(platform::removeItem(item));
                QFile::remove(path("Link"));
            }
        }
    }
}

// A new file or package gets what any new file of the user's gets, by the user's umask.
TEST_F(Replacement, ANewItemFollowsTheUmask)
{
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        const mode_t previous = ::umask(mask);
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        Error error;
        ASSERT_TRUE(platform::replaceFile(path("New.pdf"), "new", &error))
            << error.description.toStdString();
        ASSERT_TRUE(replaceWithPackage(path("New.quarnlb"), package("new"), &error))
            << error.description.toStdString();
        EXPECT_EQ(attributesOf(path("New.pdf")).mode & 07777, 0666 & ~mask);
        EXPECT_EQ(attributesOf(path("New.quarnlb")).mode & 07777, 0777 & ~mask);
        EXPECT_EQ(attributesOf(path("New.quarnlb/Contents")).mode & 07777, 0666 & ~mask);
        EXPECT_EQ(attributesOf(path("New.quarnlb/QuickLook")).mode & 07777, 0777 & ~mask);
        ASSERT_TRUE(platform::removeItem(path("New.pdf")));
        ASSERT_TRUE(platform::removeItem(path("New.quarnlb")));
    }
}

// A member a save shares by a hard link with a file elsewhere (another copy of the
// document) is that file too: the replacement changes nothing of it, whatever the old
// member of its name had.
TEST_F(Replacement, AMemberSharedWithAnotherFileIsLeftAsItIs)
{
    ASSERT_TRUE(QDir().mkpath(path("Copy")));
    write(path("Copy/Picture.png"), "picture");
    ASSERT_EQ(::chmod(QFile::encodeName(path("Copy/Picture.png")).constData(), 0600), 0);
    const FileAttributes shared = attributesOf(path("Copy/Picture.png"));
    Error error;
    ASSERT_TRUE(package("old").writeToPath(path("Card.quarnlb"), &error));
    ASSERT_EQ(::chmod(QFile::encodeName(path("Card.quarnlb/Picture.png")).constData(), 0644), 0);

    FileWrapper folder = package("new");
    folder.addFileWrapper("Picture.png",
                          FileWrapper::regularFileWithPath(path("Copy/Picture.png"), true));
    ASSERT_TRUE(replaceWithPackage(path("Card.quarnlb"), folder, &error))
        << error.description.toStdString();
    ASSERT_EQ(inodeOf(path("Card.quarnlb/Picture.png")), inodeOf(path("Copy/Picture.png")));
    EXPECT_EQ(attributesOf(path("Copy/Picture.png")), shared);
}

// The replaced item goes once the new one is in place: a small one at once, by the thread
// that replaced it (nothing is left beside the item when the save returns); one of a large
// merge's size on a thread of its own (the system takes a while to free its blocks, which
// the window would wait for), and is gone soon after all the same.
TEST_F(Replacement, ALargeReplacedItemGoesOffTheThreadThatReplacedIt)
{
    struct Removal
    {
        QString path;
        QThread* thread;
    };
    QMutex lock;
    QList<Removal> removals;
    platform::FileOperationHooks hooks;
    hooks.removing = [&](const QString& removed) {
        const QMutexLocker locked(&lock);
        removals.append({removed, QThread::currentThread()});
    };
    platform::setFileOperationHooks(hooks);
    const auto restore = qScopeGuard([] { platform::setFileOperationHooks({}); });

    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        const QString item = path(large ? "Large.quarnlb" : "Small.quarnlb");
        Error error;
        ASSERT_TRUE(package("old").writeToPath(item, &error));
        if (large) {
            // (Sparse: as large as a merge's records to the system's sizes, without the bytes.)
            QFile records(item + "/Records");
            ASSERT_TRUE(records.open(QIODevice::WriteOnly));
            ASSERT_TRUE(records.resize(platform::LargeItemBytes));
        }
        {
            const QMutexLocker locked(&lock);
            removals.clear();
        }
        ASSERT_TRUE(replaceWithPackage(item, package("new"), &error))
            << error.description.toStdString();
        EXPECT_EQ(bytesOf(item + "/Contents"), "new");
        EXPECT_FALSE(QFileInfo::exists(item + "/Records"));
        const auto besideIt = [&] {
            return QDir(path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        if (!large) {
            EXPECT_EQ(besideIt(), QStringList{QFileInfo(item).fileName()});
        }
        EXPECT_TRUE(waitFor([&] { return besideIt() == QStringList{QFileInfo(item).fileName()}; }))
            << besideIt().join(' ').toStdString();
        {
            const QMutexLocker locked(&lock);
            ASSERT_EQ(removals.size(), 1);
            EXPECT_EQ(removals.first().thread == QThread::currentThread(), !large)
                << removals.first().path.toStdString();
        }
        ASSERT_TRUE(platform::removeItem(item));
    }
}

// The folder moved (renamed) while the new item is written: nothing is put in place, the
// folder is not made again at its old path, and nothing written is left in the moved one.
TEST_F(Replacement, AFolderMovedWhileTheItemIsWrittenGetsNothing)
{
    ASSERT_TRUE(QDir().mkpath(path("Folder")));
    const QString item = path("Folder/Card.quarnlb");
    Error error;
    ASSERT_TRUE(package("old").writeToPath(item, &error));
    const bool replaced = platform::replaceItem(
        item,
        [&](const QString& written, Error* writeError) {
            if (!package("new").writeToPath(written, writeError))
                return false;
            EXPECT_TRUE(QDir().rename(path("Folder"), path("Moved")));
            return true;
        },
        &error);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(error.code, QFileDevice::OpenError) << error.description.toStdString();
    EXPECT_TRUE(error.description.contains(QDir::toNativeSeparators(path("Folder"))))
        << error.description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("Folder"))) << "the folder was made again";
    EXPECT_EQ(QDir(path("Moved")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Card.quarnlb"})
        << "something was left in the moved folder";
    EXPECT_EQ(bytesOf(path("Moved/Card.quarnlb/Contents")), "old");
}

// What is replaced is decided as the replacement begins. Another save that puts its item at
// the path meanwhile (a later export to the same file, whose disk answered first) keeps its
// item there: the replacement puts nothing over it, whether something or nothing was there
// at its start, and leaves nothing beside it.
TEST_F(Replacement, AnItemAnotherSavePutInPlaceMeanwhileStays)
{
    for (const bool itemBefore : {true, false}) {
        SCOPED_TRACE(itemBefore ? "an item there before" : "nothing there before");
        const QString item = path("Labels.pdf");
        QFile::remove(item);
        if (itemBefore)
            write(item, "before");
        Error error;
        const bool replaced = platform::replaceItem(
            item,
            [&](const QString& written, Error* writeError) {
                write(written, "older");
                return platform::replaceFile(item, "newer", writeError);
            },
            &error);
        EXPECT_FALSE(replaced);
        EXPECT_TRUE(error.description.contains("replaced by another save"))
            << error.description.toStdString();
        EXPECT_EQ(bytesOf(item), "newer");
        EXPECT_EQ(QDir(path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"Labels.pdf"});
    }
}

// The new item is written out to the disk, every member, before it takes the item's place
// (under its hidden sibling's name), and then the folder's own entries: nothing else in the
// folder, which the replacement has not touched.
TEST_F(Replacement, WritesOutTheNewItemAndTheFolderButNothingElseInIt)
{
    write(path("Other.txt"), "other");
    ASSERT_TRUE(QDir().mkpath(path("Other folder")));
    write(path("Other folder/Inside.txt"), "inside");
    Error error;
    ASSERT_TRUE(package("old").writeToPath(path("Card.quarnlb"), &error));
    // Each path as it is in the folder (the replacement reaches it through a descriptor).
    const QDir folder(QFileInfo(path("")).canonicalFilePath());
    QStringList synced;
    platform::FileOperationHooks hooks;
    hooks.sync = [&](const QString& item) {
        synced.append(folder.relativeFilePath(QFileInfo(item).canonicalFilePath()));
        return true;
    };
    platform::setFileOperationHooks(hooks);
    const bool replaced = replaceWithPackage(path("Card.quarnlb"), package("new"), &error);
    platform::setFileOperationHooks({});
    ASSERT_TRUE(replaced) << error.description.toStdString();
    EXPECT_EQ(bytesOf(path("Card.quarnlb/Contents")), "new");

    const auto syncedAs = [&](const QString& pattern) {
        return synced.filter(QRegularExpression(pattern)).size();
    };
    EXPECT_EQ(syncedAs("^\\.Card\\.quarnlb[^/]*/Contents$"), 1) << synced.join(' ').toStdString();
    EXPECT_EQ(syncedAs("^\\.Card\\.quarnlb[^/]*/Picture\\.png$"), 1);
    EXPECT_EQ(syncedAs("^\\.Card\\.quarnlb[^/]*$"), 1) << "the new package's own entries";
    EXPECT_EQ(synced.last(), ".") << "the folder's entries last";
    EXPECT_EQ(syncedAs("Other"), 0) << synced.join(' ').toStdString();
}

// A file never takes a folder's place, which would take everything in it.
TEST_F(Replacement, AFileDoesNotReplaceAFolder)
{
    Error error;
    ASSERT_TRUE(package("old").writeToPath(path("Card.pdf"), &error));
    const QMap<QString, QByteArray> before = treeOf(path(""));
    EXPECT_FALSE(platform::replaceFile(path("Card.pdf"), "new", &error));
    EXPECT_EQ(error.description.toStdString(),
              QStringLiteral("\"%1\" is a folder: a file cannot replace it.")
                  .arg(QDir::toNativeSeparators(path("Card.pdf")))
                  .toStdString());
    EXPECT_EQ(treeOf(path("")), before);
}

// A replacement of an item whose name is too long for its siblings' names, cut short
// after its new item was complete but before it took its place, is mended under the
// item's own name, from the folder as a start-up mends it.
TEST_F(Replacement, ALongNameCutShortComesBackUnderItsName)
{
    QTemporaryDir copies;
    for (const int bytes : {250, 255}) {
        SCOPED_TRACE(bytes);
        const QString name = QString(bytes - 8, u'x') + ".quarnlb";
        const QString item = path(name);
        Error error;
        ASSERT_TRUE(replaceWithPackage(item, package("first"), &error))
            << error.description.toStdString();
        // The folder as it is when the new package is complete beside the old one.
        const QString copy = QDir(copies.path()).filePath(QString::number(bytes));
        platform::FileOperationHooks hooks;
        hooks.exchange = [&](const QString&, const QString& placed) {
            // (Other replacements of the process meanwhile, settings written on their
            // worker, are let be.)
            if (QDir::cleanPath(placed) == QDir::cleanPath(item))
                EXPECT_TRUE(platform::copyItem(path(""), copy));
            return false;
        };
        platform::setFileOperationHooks(hooks);
        const bool replaced = replaceWithPackage(item, package("second"), &error);
        platform::setFileOperationHooks({});
        ASSERT_TRUE(replaced) << error.description.toStdString();
        EXPECT_EQ(bytesOf(item + "/Contents"), "second");

        // Had it stopped there with nothing at the item's place (a first save), a start
        // puts the new package there.
        ASSERT_TRUE(platform::removeItem(QDir(copy).filePath(name)));
        platform::recoverInterruptedReplacements(copy);
        EXPECT_EQ(QDir(copy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{name});
        EXPECT_EQ(bytesOf(QDir(copy).filePath(name + "/Contents")), "second");
        ASSERT_TRUE(platform::removeItem(item));
    }
}

// A replacement cut short as a killed program's is mended by a start from its note, and
// only as far as the note's items are still the ones it made: an item put at a noted path
// since, even under the same name, is someone else's and stays.
TEST_F(Replacement, AStartMendsOnlyTheItemsANoteNames)
{
    QTemporaryDir notes;
    platform::setReplacementNotesFolder(notes.path());
    const auto reset = qScopeGuard([] {
        platform::setFileOperationHooks({});
        platform::setReplacementNotesFolder(QString());
    });
    for (const bool replacedSince : {false, true}) {
        SCOPED_TRACE(replacedSince ? "the sibling replaced since" : "as the kill left it");
        platform::FileOperationHooks hooks;
        hooks.cutShort = [](const QString& step) { return step == QLatin1String("complete"); };
        platform::setFileOperationHooks(hooks);
        Error error;
        EXPECT_FALSE(platform::replaceFile(path("Card.pdf"), "new", &error));
        platform::setFileOperationHooks({});
        const QStringList left =
            QDir(path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(left.size(), 1);
        const QStringList noted = QDir(notes.path()).entryList(QDir::Files);
        ASSERT_EQ(noted.size(), 1);
        if (replacedSince) {
            ASSERT_TRUE(QFile::remove(path(left.first())));
            write(path(left.first()), "the user's");
        }

        const QStringList others = platform::recoverNotedReplacements(
            {QDir(notes.path()).filePath(noted.first()), path("unrelated")});
        EXPECT_EQ(others, QStringList{path("unrelated")});
        EXPECT_TRUE(QDir(notes.path()).isEmpty());
        if (replacedSince) {
            EXPECT_FALSE(QFileInfo::exists(path("Card.pdf")));
            EXPECT_EQ(bytesOf(path(left.first())), "the user's");
        } else {
            EXPECT_EQ(bytesOf(path("Card.pdf")), "new");
        }
        ASSERT_TRUE(QDir(path("")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(path("")));
    }
}

namespace {

// A note as a replacement of `item` leaves it in the folder of notes when its program is
// killed: its item, the lines `before`, each path it names in its role with the identity of
// what is there now, and `after`.
void leaveNote(const QString& notes, const QString& item,
               const QList<std::pair<QByteArray, QString>>& named, const QByteArray& before,
               const QByteArray& after)
{
    QByteArray text = "item 0 0 0 " + QFile::encodeName(item).toPercentEncoding("/") + '\n';
    text += before;
    for (const auto& [role, path] : named) {
        struct statx status = {};
        ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                          STATX_INO | STATX_BTIME, &status),
                  0)
            << path.toStdString();
        const qint64 born =
            status.stx_mask & STATX_BTIME
                ? qint64(status.stx_btime.tv_sec) * 1'000'000'000 + status.stx_btime.tv_nsec
                : 0;
        text += role + ' '
                + QByteArray::number((quint64(status.stx_dev_major) << 32) | status.stx_dev_minor)
                + ' ' + QByteArray::number(quint64(status.stx_ino)) + ' ' + QByteArray::number(born)
                + ' ' + QFile::encodeName(path).toPercentEncoding("/") + '\n';
    }
    QFile note(QDir(notes).filePath("Replacing-a1b2c3.note"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(text + after);
}

} // namespace

// A note is only the program's record of what its replacement made: a start removes what it
// names only where that is a hidden item of the form the replacement gives its siblings,
// beside the item it names, and still what it made. Whatever else a note names with the
// identity of what is there stays: the document itself, a file of the user's beside it or
// elsewhere, another folder, another item's sibling. A note is read to its end, whatever
// its length, and what a kill cut short of its last line is left out.
TEST_F(Replacement, AStartRemovesNothingButTheReplacementsOwnSiblingsANoteNames)
{
    QTemporaryDir notes;
    platform::setReplacementNotesFolder(notes.path());
    const auto reset = qScopeGuard([] { platform::setReplacementNotesFolder(QString()); });
    const QString item = path("Card.pdf");
    write(item, "the card");
    ASSERT_TRUE(QDir().mkpath(path("Other")));
    const QStringList users = {item, path(".Card.pdf.old"), path("Other"),
                               path("Other/.Card.pdf-h5Tq2z"), path(".Letter.pdf~h5Tq2z")};
    for (const QString& file : users.mid(1)) {
        if (file != path("Other"))
            write(file, "the user's");
    }
    const QMap<QString, QByteArray> kept = treeOf(path(""));
    // The program's own: a package while it was written, a file once complete.
    const auto makeOwn = [this] {
        ASSERT_TRUE(QDir().mkpath(path(".Card.pdf-p0L9kx")));
        write(path(".Card.pdf-p0L9kx/Contents"), "written");
        write(path(".Card.pdf~p0L9kx"), "complete");
    };
    // Each named in every role, the program's own last.
    QList<std::pair<QByteArray, QString>> named;
    for (const QByteArray& role : {QByteArray("writing"), QByteArray("complete"),
                                   QByteArray("aside"), QByteArray("holder")}) {
        for (const QString& file : users)
            named.append({role, file});
    }
    named.append({"writing", path(".Card.pdf-p0L9kx")});
    named.append({"complete", path(".Card.pdf~p0L9kx")});
    // Lines of items long gone, more than a note of one replacement ever holds.
    QByteArray gone;
    while (gone.size() < 2 << 20)
        gone += "writing 1 2 3 /" + QByteArray(4000, 'x') + "/.Card.pdf-g0n3xx\n";
    const struct
    {
        const char* what;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"a note of a few lines", {}, {}},
        {"a long note whose last line a kill cut short", gone, "aside 1 2 3 /"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeOwn());
        ASSERT_NO_FATAL_FAILURE(leaveNote(notes.path(), item, named, c.before, c.after));
        EXPECT_TRUE(platform::recoverNotedReplacements(
                        {QDir(notes.path()).filePath("Replacing-a1b2c3.note")})
                        .isEmpty());
        EXPECT_TRUE(QDir(notes.path()).isEmpty());
        EXPECT_EQ(treeOf(path("")), kept);
    }
}

// The new item of a replacement that failed goes on a thread of its own when it is large; its
// note stays until it is gone, so that a kill before then leaves its removal to the next
// start.
TEST_F(Replacement, ANoteStaysUntilTheItemsItNamesAreRemoved)
{
    QTemporaryDir notes;
    platform::setReplacementNotesFolder(notes.path());
    std::mutex lock;
    std::condition_variable changed;
    bool removing = false;
    bool release = false;
    platform::FileOperationHooks hooks;
    hooks.removing = [&](const QString& removed) {
        if (!QFileInfo(removed).fileName().startsWith(".Card.quarnlb-"))
            return;
        std::unique_lock<std::mutex> locked(lock);
        removing = true;
        changed.notify_all();
        changed.wait(locked, [&] { return release; });
    };
    platform::setFileOperationHooks(hooks);
    const auto reset = qScopeGuard([&] {
        {
            const std::lock_guard<std::mutex> locked(lock);
            release = true;
        }
        changed.notify_all();
        platform::setFileOperationHooks({});
        platform::setReplacementNotesFolder(QString());
    });
    Error error;
    ASSERT_TRUE(package("old").writeToPath(path("Card.quarnlb"), &error));
    const QMap<QString, QByteArray> before = treeOf(path(""));
    // A package holding a large merge's records, whose writing then fails.
    EXPECT_FALSE(platform::replaceItem(
        path("Card.quarnlb"),
        [](const QString& written, Error* writeError) {
            if (!package("new").writeToPath(written, writeError))
                return false;
            QFile records(written + "/Records");
            EXPECT_TRUE(records.open(QIODevice::WriteOnly));
            EXPECT_TRUE(records.resize(platform::LargeItemBytes));
            return Error::fail(writeError, platform::FileErrorDomain, QFileDevice::WriteError,
                               "No space left on device");
        },
        &error));
    {
        std::unique_lock<std::mutex> locked(lock);
        ASSERT_TRUE(changed.wait_for(locked, std::chrono::milliseconds(generousDeadlineMs), [&] {
            return removing;
        })) << "the package written was not removed";
    }
    EXPECT_EQ(QDir(notes.path()).entryList(QDir::Files).size(), 1)
        << "no note names what is being removed";
    {
        const std::lock_guard<std::mutex> locked(lock);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(waitFor([&] { return QDir(notes.path()).isEmpty() && treeOf(path("")) == before; }))
        << treeOf(path("")).keys().join(u' ').toStdString();
}
