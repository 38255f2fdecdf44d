#include "app/RunningProgramFolder.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/ui/Document.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QString RunningProgramFolder::lockFileName = QStringLiteral(".lock");

namespace {

const QString folderPrefix = QStringLiteral("Program-");

QString withSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// Whether the open file is the one at the path (not removed or replaced since).
bool isFileAt(int descriptor, const QString& path)
{
    struct stat held = {};
    struct stat there = {};
    return descriptor >= 0 && ::fstat(descriptor, &held) == 0
           && ::lstat(platform::nativeFromPath(path).constData(), &there) == 0
           && held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

// Whether the name is that of a lock file not renamed into place yet.
bool isLockBeingMade(const QString& name)
{
    return name.size() == RunningProgramFolder::lockFileName.size() + 7
           && name.startsWith(RunningProgramFolder::lockFileName + QLatin1Char('-'));
}

// The folder's lock file, locked by this process; -1 when it cannot be made. It is locked
// under a name no start looks at, then renamed into place, so that a start never finds it
// there unlocked and takes the folder for a dead program's.
int makeLockFile(const QString& folder)
{
    QByteArray pattern =
        platform::nativeFromPath(withSeparator(folder) + QStringLiteral(".lock-XXXXXX"));
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    const QByteArray lockPath =
        platform::nativeFromPath(withSeparator(folder) + RunningProgramFolder::lockFileName);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0
        && ::rename(pattern.constData(), lockPath.constData()) == 0)
        return descriptor;
    ::unlink(pattern.constData());
    ::close(descriptor);
    return -1;
}

// Whether the folder was last changed longer ago than a start takes to make its folder and
// put the lock file in.
bool isOlderThanASetUp(const QString& folder)
{
    struct stat there = {};
    return ::lstat(platform::nativeFromPath(folder).constData(), &there) == 0
           && ::time(nullptr) - there.st_mtime > RunningProgramFolder::setUpSeconds;
}

// The lock of a program folder whose program is gone, now held by this process; -1 when
// its program runs, or it has no lock file yet and is young enough to be being set up. A
// folder without a lock file that is older than that was left by a program that ended
// while it made it: it gets a lock of this process's.
int takeLockOfEndedProgram(const QString& folder)
{
    const QString lockPath = withSeparator(folder) + RunningProgramFolder::lockFileName;
    const int descriptor =
        ::open(platform::nativeFromPath(lockPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        if (errno != ENOENT || !isOlderThanASetUp(folder))
            return -1;
        // Another start taking it at the same time replaces the lock file: the one whose
        // file is in place has it.
        const int made = makeLockFile(folder);
        if (made >= 0 && isFileAt(made, lockPath))
            return made;
        if (made >= 0)
            ::close(made);
        return -1;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return descriptor;
    ::close(descriptor);
    return -1;
}

bool isProgramFolder(const QString& path)
{
    const platform::ItemInfo entry(path);
    return entry.isDir() && !entry.isSymLink()
           && path.mid(path.lastIndexOf(u'/') + 1).startsWith(folderPrefix);
}

} // namespace

RunningProgramFolder::RunningProgramFolder(const QString& temporaryFiles)
    : _temporaryFiles(withSeparator(temporaryFiles))
{
    pathForWriting();
}

RunningProgramFolder::~RunningProgramFolder()
{
    if (_lock >= 0)
        ::close(_lock);
}

QString RunningProgramFolder::temporaryFiles() const
{
    return _temporaryFiles;
}

QString RunningProgramFolder::path() const
{
    return _path.isEmpty() ? _temporaryFiles : _path;
}

QString RunningProgramFolder::pathForWriting()
{
    if (!_path.isEmpty()) {
        if (isFileAt(_lock, _path + lockFileName))
            return _path;
        // Removed from under the running program: made again under its name, which no other
        // program takes, and locked again.
        if (platform::makeFolders(_path)) {
            if (const int lock = makeLockFile(_path); lock >= 0) {
                ::close(_lock);
                _lock = lock;
                return _path;
            }
        }
    }
    if (_lock >= 0)
        ::close(_lock);
    _lock = -1;
    _path.clear();
    platform::makeFolders(_temporaryFiles);
    QByteArray pattern =
        platform::nativeFromPath(_temporaryFiles + folderPrefix + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data())) {
        const QString made = withSeparator(platform::pathFromNative(pattern));
        if (const int lock = makeLockFile(made); lock >= 0) {
            _path = made;
            _lock = lock;
            return made;
        }
        platform::removeEmptyFolder(made);
    }
    qWarning().noquote() << QStringLiteral("No folder of its own can be made in \"%1\"; the "
                                           "program keeps its working files there")
                                .arg(platform::shownPath(_temporaryFiles));
    return _temporaryFiles;
}

QStringList RunningProgramFolder::adoptLeftovers()
{
    return adoptLeftovers(_temporaryFiles, pathForWriting());
}

QStringList RunningProgramFolder::adoptLeftovers(const QString& temporaryFiles, const QString& own)
{
    QStringList adopted;
    const auto takeOver = [&](const QString& path) {
        // What a program was removing when it ended is removed, not taken over.
        if (platform::isItemBeingRemoved(path)) {
            platform::Error error;
            if (!platform::removeItemAsideIfLarge(path, &error))
                qWarning().noquote() << error.description;
            return;
        }
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        if (samePath(path.left(path.lastIndexOf(u'/')), own)) {
            adopted << path;
            return;
        }
        QString target = withSeparator(own) + name;
        if (platform::ItemInfo(target).existsOrIsLink())
            target = platform::uniquePath(target);
        platform::Error error;
        if (platform::moveItemToFreePath(path, target, &error))
            adopted << target;
        else
            qWarning().noquote() << error.description;
    };

    platform::Document::recoverInterruptedSaves(temporaryFiles);
    for (const QString& name : platform::folderEntries(temporaryFiles)) {
        const QString path = withSeparator(temporaryFiles) + name;
        if (samePath(path, own))
            continue;
        if (!isProgramFolder(path)) {
            // An earlier version's, from the time all programs shared the folder.
            takeOver(path);
            continue;
        }
        const int lock = takeLockOfEndedProgram(path);
        if (lock < 0)
            continue;
        platform::Document::recoverInterruptedSaves(path);
        for (const QString& inner : RunningProgramFolder::entries(path))
            takeOver(inner);
        if (RunningProgramFolder::entries(path).isEmpty())
            platform::removeItem(path);
        ::close(lock);
    }
    std::sort(adopted.begin(), adopted.end(), [](const QString& a, const QString& b) {
        return a.mid(a.lastIndexOf(u'/') + 1) < b.mid(b.lastIndexOf(u'/') + 1);
    });
    return adopted;
}

QStringList RunningProgramFolder::entries(const QString& folder)
{
    QStringList paths;
    for (const QString& name : platform::folderEntries(folder)) {
        const QString path = withSeparator(folder) + name;
        if (name != lockFileName && !isLockBeingMade(name) && !isProgramFolder(path))
            paths << path;
    }
    return paths;
}
