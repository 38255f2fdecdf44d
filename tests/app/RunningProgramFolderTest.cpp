// Each running program's folder in "Temporary Files": locked while the program runs, made
// again when it was removed; and what a start takes over of what others left there.

#include "app/RunningProgramFolder.h"
#include "app/LBAppController.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDateTime>

#include <sys/file.h>
#include <sys/time.h>

namespace {

// A lock on the folder's lock file through a file of its own, as another program takes it;
// false when it is held (by anyone, this process's own folder included).
bool canTakeLock(const QString& folder)
{
    QFile lock(folder + RunningProgramFolder::lockFileName);
    return lock.open(QIODevice::ReadWrite) && ::flock(lock.handle(), LOCK_EX | LOCK_NB) == 0;
}

void makeEntry(const QString& path)
{
    if (path.endsWith(QLatin1String(".quarnlb")) || path.contains(QLatin1Char('~'))) {
        ASSERT_TRUE(QDir().mkpath(path));
        QFile contents(path + QStringLiteral("/Contents.quarnd"));
        ASSERT_TRUE(contents.open(QIODevice::WriteOnly));
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

TEST(RunningProgramFolder, TheProgramsFolderIsLockedWhileItRunsAndMadeAgainWhenRemoved)
{
    LBAppController::initializeGlobalPaths();
    const QString own = LBProcessState::temporaryFolderPath();
    const QString temporaryFiles = QDir::cleanPath(own + QStringLiteral("/..")) + QLatin1Char('/');
    EXPECT_TRUE(own.endsWith(QLatin1Char('/')));
    LBAppController::initializeGlobalPaths();
    EXPECT_EQ(LBProcessState::temporaryFolderPath(), own) << "a second set-up keeps it";
    EXPECT_FALSE(canTakeLock(own));

    // Removed while the program runs, the folder alone or "Temporary Files" whole (the
    // caches emptied): the next working file makes it again, locked again.
    for (const QString& removed : {own, temporaryFiles}) {
        SCOPED_TRACE(removed.toStdString());
        ASSERT_TRUE(QDir(removed).removeRecursively());
        const QString workingFile = LBDocument::newTemporaryFilePath(QStringLiteral("png"));
        EXPECT_EQ(QFileInfo(workingFile).absolutePath() + QLatin1Char('/'), own);
        EXPECT_TRUE(QFileInfo::exists(workingFile));
        EXPECT_FALSE(canTakeLock(own)) << "the folder made again is unlocked";
    }
    // Its lock file alone removed: put back, locked.
    ASSERT_TRUE(QFile::remove(own + RunningProgramFolder::lockFileName));
    EXPECT_EQ(LBProcessState::temporaryFolderPath(), own);
    EXPECT_FALSE(canTakeLock(own)) << "the lock file put back is unlocked";
}

TEST(RunningProgramFolder, AStartTakesOverWhatEndedProgramsLeftAndNothingElse)
{
    QTemporaryDir root;
    const QString temporaryFiles = root.path() + QLatin1Char('/');
    const QString own = temporaryFiles + QStringLiteral("Program-own/");
    // This program's, an ended program's (a copy, a working file and a copy whose writing
    // stopped between its two renames), a running program's, one being set up (no lock
    // file yet), one whose program ended while it set it up (no lock file, its lock still
    // under the name it is made under, for longer than a set-up takes), and an earlier
    // version's in the folder itself.
    for (const char* entry :
         {"Program-own/7.quarnlb", "Program-ended/.lock", "Program-ended/1.quarnlb",
          "Program-ended/2.tif", "Program-ended/.3.quarnlb~abc123", "Program-running/.lock",
          "Program-running/4.quarnlb", "Program-starting/5.quarnlb", "Program-stuck/.lock-abc123",
          "Program-stuck/8.quarnlb", "2.tif", "6.quarnlb"}) {
        QDir().mkpath(QFileInfo(temporaryFiles + QLatin1String(entry)).absolutePath());
        makeEntry(temporaryFiles + QLatin1String(entry));
    }
    const qint64 beforeASetUp =
        QDateTime::currentSecsSinceEpoch() - RunningProgramFolder::setUpSeconds - 5;
    const struct timeval times[2] = {{beforeASetUp, 0}, {beforeASetUp, 0}};
    ASSERT_EQ(
        ::utimes(QFile::encodeName(temporaryFiles + QStringLiteral("Program-stuck")).constData(),
                 times),
        0);
    QFile running(temporaryFiles + QStringLiteral("Program-running/.lock"));
    ASSERT_TRUE(running.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);

    const QStringList adopted = RunningProgramFolder::adoptLeftovers(temporaryFiles, own);
    const QStringList names = {"1.quarnlb", "2 2.tif",   "2.tif",
                               "3.quarnlb", "6.quarnlb", "8.quarnlb"};
    QStringList expected;
    for (const QString& name : names)
        expected << own + name;
    EXPECT_EQ(adopted, expected);
    QStringList inOwn = names + QStringList{"7.quarnlb"};
    inOwn.sort();
    EXPECT_EQ(namesIn(own), inOwn);
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("3.quarnlb/Contents.quarnd")));
    EXPECT_EQ(namesIn(temporaryFiles),
              QStringList({"Program-own", "Program-running", "Program-starting"}));
    EXPECT_EQ(namesIn(temporaryFiles + QStringLiteral("Program-running")),
              QStringList({".lock", "4.quarnlb"}));
    EXPECT_EQ(namesIn(temporaryFiles + QStringLiteral("Program-starting")),
              QStringList{"5.quarnlb"});
}
