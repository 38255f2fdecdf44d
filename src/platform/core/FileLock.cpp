#include "platform/core/FileLock.h"

#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/WorkProgress.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A lock file that does not tell a holder that can be looked for (an empty one, one of
// another machine) is a lock for this long after it was last written, as Qt's are.
constexpr qint64 UnknownHolderMs = 30000;
// The longest pause between two looks at a lock another holds.
constexpr int LongestPauseMs = 20;

// The file name of the program the process runs; empty when it cannot be told (a process
// of another user's).
QByteArray programNameOf(qint64 pid)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%lld/exe", static_cast<long long>(pid));
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(link, target.data(), size_t(target.size()));
    if (length <= 0)
        return QByteArray();
    target.truncate(length);
    // (A program replaced on the disk while it runs.)
    if (target.endsWith(" (deleted)"))
        target.chop(10);
    return target.mid(target.lastIndexOf('/') + 1);
}

QByteArray hostName()
{
    return QSysInfo::machineHostName().toUtf8();
}

// What a lock file of this process says, a line each, as a Qt lock file does: the process,
// its program's name, the machine's name, the machine and its present boot.
QByteArray holderText()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + programNameOf(pid) + '\n' + hostName() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// Whether the holder that the lock file's text names is gone, the system's lock on the file
// being free: a process of this machine that no longer runs, or runs another program (its
// number given anew), or one of an earlier boot; this process itself, whose holders hold
// the system's lock from before they name themselves until they have removed the file, so
// that such a file is one a holder could not remove (the process acted as another user
// meanwhile, or the folder turned read-only); or, where no holder can be looked for, a file
// last written long ago.
bool holderIsGone(const QByteArray& text, qint64 ageMs)
{
    const QList<QByteArray> lines = text.split('\n');
    bool numbered = false;
    const qint64 pid = lines.value(0).toLongLong(&numbered);
    if (numbered && pid > 0) {
        const QByteArray machine = lines.value(3);
        const QByteArray ourMachine = QSysInfo::machineUniqueId();
        const bool here = !machine.isEmpty() && !ourMachine.isEmpty()
                              ? machine == ourMachine
                              : lines.value(2).isEmpty() || lines.value(2) == hostName();
        if (here) {
            const QByteArray boot = lines.value(4);
            if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
                return true;
            if (pid == QCoreApplication::applicationPid())
                return true;
            if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                return true;
            const QByteArray program = lines.value(1);
            if (programNameOf(pid) != program.mid(program.lastIndexOf('/') + 1))
                return true;
        }
    }
    return ageMs > UnknownHolderMs || ageMs < -UnknownHolderMs;
}

bool sameItem(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the lock file at the path when its holder is gone; whether the lock may be tried
// again at once (the file removed, or gone or replaced meanwhile). A holder that still
// holds the system's lock on the file keeps it, whatever the file says.
bool removedIfItsHolderIsGone(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT;
    bool again = false;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        struct stat opened = {};
        struct stat there = {};
        if (::fstat(descriptor, &opened) != 0) {
            again = false;
        } else if (::lstat(path.constData(), &there) != 0 || !sameItem(opened, there)) {
            again = true;
        } else {
            // Read under the system's lock: a holder still making its file has it.
            QByteArray text(4096, '\0');
            const ssize_t length = ::pread(descriptor, text.data(), size_t(text.size()), 0);
            text.truncate(std::max<ssize_t>(length, 0));
            const qint64 modified =
                qint64(opened.st_mtim.tv_sec) * 1000 + opened.st_mtim.tv_nsec / 1'000'000;
            if (holderIsGone(text, QDateTime::currentMSecsSinceEpoch() - modified))
                again = ::unlink(path.constData()) == 0 || errno == ENOENT;
        }
    }
    ::close(descriptor);
    return again;
}

} // namespace

FileLock::FileLock(const QString& path) : _path(path)
{}

FileLock::~FileLock()
{
    unlock();
}

FileLock::Result FileLock::lock(int waitMs, QString* reason)
{
    if (_descriptor >= 0)
        return Result::Taken;
    const QByteArray path = nativeFromPath(_path);
    const QDeadlineTimer deadline =
        waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    int pauseMs = 1;
    for (;;) {
        const int descriptor =
            ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            // Locked by the system before it says who holds it: one that looks at it
            // meanwhile finds it locked, or empty and new.
            while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
            }
            const QByteArray text = holderText();
            if (::write(descriptor, text.constData(), size_t(text.size())) != text.size()) {
                const int failure = errno;
                ::unlink(path.constData());
                ::close(descriptor);
                if (reason)
                    *reason = systemErrorText(failure);
                return Result::Failed;
            }
            _descriptor = descriptor;
            return Result::Taken;
        }
        if (errno == EINTR)
            continue;
        if (errno != EEXIST) {
            if (reason)
                *reason = systemErrorText(errno);
            return Result::Failed;
        }
        if (removedIfItsHolderIsGone(path))
            continue;
        if (deadline.hasExpired() || workOfThisThreadIsStopped()) {
            if (reason)
                *reason = QStringLiteral("another program holds \"%1\"").arg(shownPath(_path));
            return Result::Busy;
        }
        QThread::msleep(ulong(deadline.isForever()
                                  ? pauseMs
                                  : std::clamp<qint64>(deadline.remainingTime(), 0, pauseMs)));
        pauseMs = std::min(pauseMs * 2, LongestPauseMs);
    }
}

void FileLock::unlock()
{
    if (_descriptor < 0)
        return;
    // Removed while still locked by the system, so that no one finds it there unlocked and
    // takes it for the file of a holder that is gone.
    const QByteArray path = nativeFromPath(_path);
    struct stat held = {};
    struct stat there = {};
    if (::fstat(_descriptor, &held) == 0 && ::lstat(path.constData(), &there) == 0
        && sameItem(held, there))
        ::unlink(path.constData());
    ::close(_descriptor);
    _descriptor = -1;
}

} // namespace platform
