#include "platform/core/FileOperations.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileWrapper.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

FileOperationHooks& hooks()
{
    // Never destroyed: what still reaches the file operations while the process's statics
    // go (a removal the end waits for) finds them.
    static FileOperationHooks* const instance = new FileOperationHooks;
    return *instance;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The file's bytes and permissions into a new file `to`, with the system's reason on
// failure. Unlike QFile::copy it does not force each file to disk (neither does the
// system's own cp): a kit of hundreds of pictures spent most of its import waiting on
// hundreds of separate flushes, while the copy's source stays where it was.
bool copyFileData(const QString& from, const QString& to, QString* reason)
{
    const auto failed = [reason] {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    Descriptor source{::open(nativeFromPath(from).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat status;
    if (source.fd < 0 || ::fstat(source.fd, &status) != 0)
        return failed();
    Descriptor target{::open(nativeFromPath(to).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777)};
    if (target.fd < 0)
        return failed();
    bool copyRange = true;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t copied = -1;
        if (copyRange) {
            copied = ::copy_file_range(source.fd, nullptr, target.fd, nullptr, 1 << 30, 0);
            if (copied < 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                    || errno == EPERM)) {
                copyRange = false;
                continue;
            }
        } else {
            copied = ::read(source.fd, buffer, sizeof buffer);
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                const ssize_t n = ::write(target.fd, buffer + written, size_t(copied - written));
                if (n < 0 && errno != EINTR)
                    return failed();
                written += std::max<ssize_t>(n, 0);
            }
        }
        if (copied == 0)
            break;
        if (copied < 0 && errno != EINTR)
            return failed();
    }
    const int closed = ::close(target.fd);
    target.fd = -1;
    return closed == 0 || failed();
}

bool copyFile(const QString& from, const QString& to, Error* error)
{
    QString reason;
    const bool copied =
        hooks().copyFile ? hooks().copyFile(from, to) : copyFileData(from, to, &reason);
    if (copied)
        return true;
    return Error::fail(
        error, FileErrorDomain, QFileDevice::CopyError,
        QStringLiteral("The file \"%1\" could not be copied to \"%2\"%3")
            .arg(shownPath(from), shownPath(to),
                 reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": %1.").arg(reason)));
}

bool copyTree(const QString& from, const QString& to, Error* error)
{
    const ItemInfo source(from);
    if (source.isSymLink())
        return true;
    if (source.isFile())
        return copyFile(from, to, error);
    if (!source.isDir())
        return true; // sockets, pipes and devices stay out
    if (::mkdir(nativeFromPath(to).constData(), 0777) != 0)
        return Error::fail(
            error, FileErrorDomain, QFileDevice::WriteError,
            QStringLiteral("The folder \"%1\" could not be made.").arg(shownPath(to)));
    for (const QString& entry : folderEntries(from)) {
        if (!copyTree(from + u'/' + entry, to + u'/' + entry, error))
            return false;
    }
    return true;
}

} // namespace

bool copyItem(const QString& from, const QString& to, Error* error)
{
    const ItemInfo source(from);
    if (!source.exists() || source.isSymLink())
        return Error::fail(
            error, FileErrorDomain, QFileDevice::OpenError,
            QStringLiteral("There is no file or folder \"%1\" to copy.").arg(shownPath(from)));
    if (ItemInfo(to).existsOrIsLink())
        return Error::fail(error, FileErrorDomain, QFileDevice::CopyError,
                           QStringLiteral("\"%1\" is already there.").arg(shownPath(to)));
    if (copyTree(from, to, error))
        return true;
    removeItem(to);
    return false;
}

namespace {

// The Trash of the item at the path as the desktop's shared rules place it, reached by the
// bytes of its path and of the user's folders: the user's own Trash in the data folder for
// an item on its disk, else ".Trash-<user id>" at the top of the item's disk. The item goes
// to "files" under a free name, and "info" notes where it was and when. Qt's own Trash
// reads every path as UTF-8 and cannot reach such an item.
bool moveToTrashByBytes(const QString& path, Error* error)
{
    const auto failed = [&](int number) {
        return Error::fail(error, FileErrorDomain, QFileDevice::RenameError,
                           QStringLiteral("\"%1\" could not be moved to the Trash: %2")
                               .arg(shownPath(path), systemErrorText(number)));
    };
    const QString item = QDir::cleanPath(path);
    struct stat status = {};
    if (::lstat(nativeFromPath(item).constData(), &status) != 0)
        return failed(errno);
    QString trash = userFolder(UserFolder::Data) + QStringLiteral("/Trash");
    QString shown = item; // as the information notes it
    struct stat home = {};
    if (::stat(nativeFromPath(userFolder(UserFolder::Data)).constData(), &home) != 0
        || home.st_dev != status.st_dev) {
        // The top of the item's disk: the last folder above it on the same device.
        QString top = item;
        for (;;) {
            const QString parent = top.left(std::max<qsizetype>(top.lastIndexOf(u'/'), 1));
            struct stat above = {};
            if (parent == top || ::stat(nativeFromPath(parent).constData(), &above) != 0
                || above.st_dev != status.st_dev)
                break;
            top = parent;
        }
        trash = (top == QLatin1String("/") ? QString() : top)
                + QStringLiteral("/.Trash-%1").arg(::geteuid());
        shown = item.mid(top.size() + (top == QLatin1String("/") ? 0 : 1));
    }
    for (const char* part : {"", "/files", "/info"}) {
        const QByteArray folder = nativeFromPath(trash) + part;
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return failed(errno);
    }
    const QString name = item.mid(item.lastIndexOf(u'/') + 1);
    const QString base = QFileInfo(name).completeBaseName();
    const QString suffix = QFileInfo(name).suffix();
    const QByteArray date = QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            n == 1 ? name
                   : (suffix.isEmpty() || base.isEmpty()
                          ? QStringLiteral("%1 %2").arg(name, QString::number(n))
                          : QStringLiteral("%1 %2.%3").arg(base, QString::number(n), suffix));
        // The information first, made only when its name is free: it claims the name.
        const QByteArray info = nativeFromPath(trash + QStringLiteral("/info/") + candidate
                                               + QStringLiteral(".trashinfo"));
        const int descriptor =
            ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
            return failed(errno);
        const QByteArray text = "[Trash Info]\nPath=" + nativeFromPath(shown).toPercentEncoding("/")
                                + "\nDeletionDate=" + date + "\n";
        const bool noted = FileWrapper::writeAll(descriptor, text.constData(), text.size());
        ::close(descriptor);
        const QByteArray inTrash = nativeFromPath(trash + QStringLiteral("/files/") + candidate);
        struct stat there = {};
        const bool taken = noted && ::lstat(inTrash.constData(), &there) == 0;
        if (noted && !taken && ::rename(nativeFromPath(item).constData(), inTrash.constData()) == 0)
            return true;
        const int number = !noted ? EIO : taken ? EEXIST : errno;
        ::unlink(info.constData());
        if (number != EEXIST)
            return failed(number);
    }
    return failed(EEXIST);
}

} // namespace

bool moveItemToTrash(const QString& path, Error* error)
{
    if (!hooks().moveToTrash && (keepsBytes(path) || keepsBytes(userFolder(UserFolder::Data))))
        return moveToTrashByBytes(path, error);
    QString inTrash;
    // (What Qt may make in the current folder, and whether it was there before.)
    const QStringList strays = {QDir::current().filePath(QStringLiteral("files")),
                                QDir::current().filePath(QStringLiteral("info"))};
    const bool straysThere = QFileInfo::exists(strays[0]) || QFileInfo::exists(strays[1]);
    bool moved = hooks().moveToTrash ? hooks().moveToTrash(path, &inTrash)
                                     : QFile::moveToTrash(path, &inTrash);
    // Where no Trash can be made, Qt may put the item in a "files" folder of the current
    // folder: only a Trash counts, so such an item goes back.
    const QDir files = QFileInfo(inTrash).dir();
    QDir trash = files;
    const bool inATrash =
        inTrash.isEmpty()
        || (files.dirName() == QLatin1String("files") && trash.cdUp()
            && (trash.dirName() == QLatin1String("Trash")
                || trash.dirName().startsWith(QLatin1String(".Trash"))
                || QFileInfo(trash.path()).dir().dirName() == QLatin1String(".Trash")));
    if (moved && !inATrash) {
        moved = false;
        if (!QFile::rename(inTrash, path)) {
            // The item could not go back: it is kept where it went, and the user is told
            // where, so nothing is lost without a word.
            return Error::fail(
                error, FileErrorDomain, QFileDevice::RenameError,
                QStringLiteral("\"%1\" could not be moved to the Trash, nor back to its "
                               "folder: it is now at \"%2\".")
                    .arg(shownPath(path), shownPath(inTrash)));
        }
        QFile::remove(
            trash.filePath(QStringLiteral("info/%1.trashinfo").arg(QFileInfo(inTrash).fileName())));
    }
    if (!moved && !straysThere) {
        for (const QString& stray : strays)
            QDir().rmdir(stray); // only when empty
    }
    if (moved)
        return true;
    return Error::fail(
        error, FileErrorDomain, QFileDevice::RenameError,
        QStringLiteral("\"%1\" could not be moved to the Trash.").arg(shownPath(path)));
}

namespace {

bool changeOwnStatus(int descriptor, const std::function<bool()>& change);

// Removes the entry of the folder open as `folder` when it is no folder; false with errno
// set. A file with other links to it (a member a save or an AutoRecover copy shares) keeps
// what stamps know of it: only its status changes.
bool unlinkEntry(int folder, const char* name)
{
    struct stat status = {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
        && status.st_nlink > 1) {
        const int file = ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (file >= 0) {
            int number = 0;
            const bool removed = changeOwnStatus(file, [&] {
                const bool done = ::unlinkat(folder, name, 0) == 0;
                number = errno;
                return done;
            });
            ::close(file);
            errno = number;
            return removed;
        }
    }
    return ::unlinkat(folder, name, 0) == 0;
}

// Removes the entry of the folder open as `folder` (AT_FDCWD: `name` is a path), and first
// everything in it when it is a folder; links are removed, never followed. Whether nothing
// is left of it.
bool removeEntry(int folder, const char* name)
{
    if (unlinkEntry(folder, name) || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const int inside = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inside < 0)
        return false;
    DIR* listing = ::fdopendir(inside);
    if (!listing) {
        ::close(inside);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = ::readdir(listing)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            emptied = removeEntry(::dirfd(listing), entry->d_name) && emptied;
    }
    ::closedir(listing);
    return (::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && emptied;
}

} // namespace

bool removeItem(const QString& path, Error* error)
{
    if (hooks().removing)
        hooks().removing(path);
    if (removeEntry(AT_FDCWD, nativeFromPath(path).constData()))
        return true;
    return Error::fail(error, FileErrorDomain, QFileDevice::RemoveError,
                       QStringLiteral("\"%1\" could not be removed.").arg(shownPath(path)));
}

namespace {

// Whether the entry of the folder open as `folder` holds at least so many bytes (links not
// followed); `bytes` counts down what is still wanted.
bool holdsAtLeast(int folder, const char* name, qint64& bytes)
{
    struct stat status = {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(status.st_mode)) {
        bytes -= S_ISREG(status.st_mode) ? qint64(status.st_size) : 0;
        return bytes <= 0;
    }
    const int inside = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* listing = inside < 0 ? nullptr : ::fdopendir(inside);
    if (!listing) {
        if (inside >= 0)
            ::close(inside);
        return false;
    }
    bool holds = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0
            && holdsAtLeast(::dirfd(listing), entry->d_name, bytes)) {
            holds = true;
            break;
        }
    }
    ::closedir(listing);
    return holds;
}

// The thread of the removals aside; the program's end waits for the one under way (the
// hooks it calls made first, so that they go after it).
QThreadPool& removals()
{
    hooks();
    static QThreadPool pool;
    static const bool oneThread = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(oneThread);
    return pool;
}

} // namespace

namespace {

// Removes the entry `name` of the folder open as `folder` (AT_FDCWD: `name` is the path),
// told as the item at `path`.
bool removeItemIn(int folder, const QByteArray& name, const QString& path, Error* error)
{
    if (hooks().removing)
        hooks().removing(path);
    if (removeEntry(folder, name.constData()))
        return true;
    return Error::fail(error, FileErrorDomain, QFileDevice::RemoveError,
                       QStringLiteral("\"%1\" could not be removed.").arg(shownPath(path)));
}

} // namespace

bool removeItemAsideIfLarge(int folder, const QString& folderPath, const QString& path,
                            Error* error, std::function<void()> whenDone)
{
    const QByteArray name =
        folder == AT_FDCWD ? nativeFromPath(path) : nativeFromPath(path.mid(folderPath.size() + 1));
    qint64 wanted = LargeItemBytes;
    // The folder the removal works in is held by a descriptor of its own, for as long as the
    // removal takes: it is that folder wherever it went since.
    const int held = folder == AT_FDCWD ? AT_FDCWD : ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (held == -1 || !holdsAtLeast(folder, name.constData(), wanted)) {
        const bool removed = removeItemIn(folder, name, path, error);
        if (held >= 0)
            ::close(held);
        if (whenDone)
            whenDone();
        return removed;
    }
    removals().start([path, held, name, whenDone = std::move(whenDone)] {
        Error failure;
        if (!removeItemIn(held, name, path, &failure))
            qWarning().noquote() << failure.description;
        if (held >= 0)
            ::close(held);
        if (whenDone)
            whenDone();
    });
    return true;
}

bool removeItemAsideIfLarge(const QString& path, Error* error, std::function<void()> whenDone)
{
    return removeItemAsideIfLarge(AT_FDCWD, QString(), path, error, std::move(whenDone));
}

namespace {

const QString removedPrefix = QStringLiteral(".removed-");
constexpr int removedUniqueLength = 6;

} // namespace

bool removeItemOutOfSight(const QString& path, Error* error)
{
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString aside = folder + removedPrefix;
        for (int i = 0; i < removedUniqueLength; ++i)
            aside += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
        if (moveItemToFreePath(path, aside))
            return removeItemAsideIfLarge(aside, error);
        if (!ItemInfo(path).existsOrIsLink())
            return true;
        // Only a name taken by chance is tried again.
        if (!ItemInfo(aside).existsOrIsLink())
            break;
    }
    return removeItemAsideIfLarge(path, error);
}

bool isItemBeingRemoved(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return name.size() == removedPrefix.size() + removedUniqueLength
           && name.startsWith(removedPrefix);
}

QString uniquePath(const QString& path)
{
    const auto taken = [](const QString& candidate) {
        return ItemInfo(candidate).existsOrIsLink();
    };
    if (!taken(path))
        return path;
    const QFileInfo file(path);
    const QString folder = file.path();
    const QString suffix = file.suffix();
    const QString base = suffix.isEmpty() ? file.fileName() : file.completeBaseName();
    for (int n = 2;; ++n) {
        // (The name is the user's: in one substitution, a "%2" of it stays as it is.)
        const QString name = suffix.isEmpty()
                                 ? QStringLiteral("%1 %2").arg(base, QString::number(n))
                                 : QStringLiteral("%1 %2.%3").arg(base, QString::number(n), suffix);
        const QString candidate = folder + u'/' + name;
        if (!taken(candidate))
            return candidate;
    }
}

QString systemErrorText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

namespace {

bool systemFailure(Error* error, QFileDevice::FileError code, const QString& what, int number)
{
    return Error::fail(error, FileErrorDomain, code,
                       QStringLiteral("%1: %2").arg(what, systemErrorText(number)));
}

// Whether the error of renameat2() says the file system knows no such flag.
bool isUnsupported(int number)
{
    return number == EINVAL || number == ENOSYS || number == EOPNOTSUPP || number == ENOTSUP;
}

// A file's bytes and what reading them back needs (its size, where its blocks lie), or a
// folder whole. A file's other metadata (its times, its count of links) need not reach
// the disk with it: the folder holding it is written out after it, and that carries its
// entry. So a member a save shares by a hard link with the package before, whose bytes
// are on the disk already, costs next to nothing here, where a whole fsync first wrote
// out its new count of links.
int syncDescriptor(int descriptor, bool folder)
{
    int result;
    do
        result = folder ? ::fsync(descriptor) : ::fdatasync(descriptor);
    while (result != 0 && errno == EINTR);
    // Some file systems cannot sync a folder: nothing to lose there.
    return result != 0 && (errno == EINVAL || errno == EROFS) ? 0 : result;
}

// Writes out the one item, a regular file or a folder (its own entries, not its members).
bool syncOne(const QString& path, bool folder, Error* error)
{
    const QString what = QStringLiteral("\"%1\" cannot be written out").arg(shownPath(path));
    if (hooks().sync)
        return hooks().sync(path) || systemFailure(error, QFileDevice::WriteError, what, EIO);
    const int descriptor = ::open(nativeFromPath(path).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0 || syncDescriptor(descriptor, folder) != 0) {
        const int number = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        return systemFailure(error, QFileDevice::WriteError, what, number);
    }
    ::close(descriptor);
    return true;
}

bool syncTree(const QString& path, Error* error)
{
    const QByteArray name = nativeFromPath(path);
    struct stat item = {};
    if (::lstat(name.constData(), &item) != 0)
        return systemFailure(error, QFileDevice::WriteError,
                             QStringLiteral("\"%1\" cannot be written out").arg(shownPath(path)),
                             errno);
    if (!S_ISREG(item.st_mode) && !S_ISDIR(item.st_mode))
        return true;
    if (S_ISDIR(item.st_mode)) {
        for (const QString& entry : folderEntries(path)) {
            if (!syncTree(path + u'/' + entry, error))
                return false;
        }
    }
    return syncOne(path, S_ISDIR(item.st_mode), error);
}

} // namespace

ExchangeResult exchangeItems(const QString& a, const QString& b, Error* error)
{
    if (hooks().exchange)
        return hooks().exchange(a, b) ? ExchangeResult::Exchanged : ExchangeResult::Unsupported;
    if (::renameat2(AT_FDCWD, nativeFromPath(a).constData(), AT_FDCWD,
                    nativeFromPath(b).constData(), RENAME_EXCHANGE)
        == 0)
        return ExchangeResult::Exchanged;
    const int number = errno;
    if (isUnsupported(number))
        return ExchangeResult::Unsupported;
    systemFailure(
        error, QFileDevice::RenameError,
        QStringLiteral("\"%1\" cannot take the place of \"%2\"").arg(shownPath(a), shownPath(b)),
        number);
    return ExchangeResult::Failed;
}

bool moveItemToFreePath(const QString& from, const QString& to, Error* error)
{
    const QByteArray source = nativeFromPath(from);
    const QByteArray target = nativeFromPath(to);
    int result =
        ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && isUnsupported(errno)) {
        // Without the flag: look first (one program writes these names).
        struct stat there = {};
        if (::lstat(target.constData(), &there) == 0)
            errno = EEXIST;
        else
            result = ::rename(source.constData(), target.constData());
    }
    if (result == 0)
        return true;
    return systemFailure(
        error, QFileDevice::RenameError,
        QStringLiteral("\"%1\" cannot be moved to \"%2\"").arg(shownPath(from), shownPath(to)),
        errno);
}

QString followLinks(const QString& path, Error* error)
{
    QString current = QDir::cleanPath(
        path.startsWith(u'/') ? path : absolutePathFromNative(nativeFromPath(path)));
    // As many links as the system follows in one path before it gives up.
    constexpr int mostLinks = 40;
    for (int followed = 0; followed <= mostLinks; ++followed) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(nativeFromPath(current).constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return current; // no link (or nothing there): the item itself
        target.truncate(length);
        // A relative target counts from the link's folder.
        const QString next = pathFromNative(target);
        current = QDir::cleanPath(
            next.startsWith(u'/') ? next : current.left(current.lastIndexOf(u'/') + 1) + next);
    }
    systemFailure(error, QFileDevice::OpenError,
                  QStringLiteral("The links of \"%1\" cannot be followed").arg(shownPath(path)),
                  ELOOP);
    return QString();
}

bool syncItem(const QString& path, Error* error)
{
    return syncTree(path, error);
}

bool syncFolderEntries(const QString& path, Error* error)
{
    return syncOne(path, true, error);
}

namespace {

constexpr QCryptographicHash::Algorithm StampDigest = QCryptographicHash::Blake2b_256;

// The digests of files this process wrote or read lately, by what a stamp compares of a
// file (its device, inode, size and time of change): a package saved again digests only
// what it wrote anew, and what it wrote not even that, since the bytes were digested as
// they were written. A file that has changed since is no longer found, as it would not be
// the same to a stamp either. Any thread: saves run on workers.
class KnownDigests
{
public:
    struct Key
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 changed = 0;
        bool operator==(const Key&) const = default;
    };

    // The time of change, not of modification: any program may set a file's modification
    // time back after writing it, none its time of change.
    static Key keyOf(const struct stat& status)
    {
        return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec};
    }

    QByteArray find(const Key& key)
    {
        const QMutexLocker locker(&_mutex);
        for (const auto& [known, digest] : std::as_const(_entries)) {
            if (known == key)
                return digest;
        }
        return QByteArray();
    }

    void remember(const Key& key, const QByteArray& digest)
    {
        if (digest.isEmpty())
            return;
        const QMutexLocker locker(&_mutex);
        _entries.removeIf([&key](const auto& entry) { return entry.first == key; });
        // A few packages' worth; the oldest go first.
        if (_entries.size() >= 256)
            _entries.remove(0, 128);
        _entries.append({key, digest});
    }

    // Held from before a change of a file's status this process makes until the change is
    // remembered: a stamp that finds the file changed asks only once the change is known.
    QMutex& changing() { return _changing; }

    // The file went from `before` to `after` by a change of its status alone that this
    // process made (with changing() held): its bytes are the same, and so is its digest.
    void rememberOwnChange(const Key& before, const Key& after)
    {
        const QByteArray digest = find(before);
        remember(after, digest);
        const QMutexLocker locker(&_mutex);
        const auto chain = std::find_if(_ownChanges.begin(), _ownChanges.end(),
                                        [&before](const OwnChanges& c) { return c.isOf(before); });
        if (chain != _ownChanges.end() && chain->times.last() == before.changed) {
            chain->times.append(after.changed);
            // The latest ones count: every stamp a document keeps is taken at a save.
            if (chain->times.size() > 512)
                chain->times.remove(0, 256);
            return;
        }
        // Anything else changed the file since the times known of it: none of them holds.
        if (chain != _ownChanges.end())
            _ownChanges.erase(chain);
        if (_ownChanges.size() >= 256)
            _ownChanges.remove(0, 128);
        _ownChanges.append({before.device, before.inode, before.size,
                            QList<qint64>{before.changed, after.changed}});
    }

    // Whether the file went from `was` to `is` by changes of its status alone that this
    // process made.
    bool isOwnChange(const Key& was, const Key& is)
    {
        if (was.device != is.device || was.inode != is.inode || was.size != is.size)
            return false;
        // (A change under way is waited for.)
        const QMutexLocker waiting(&_changing);
        const QMutexLocker locker(&_mutex);
        for (const OwnChanges& chain : std::as_const(_ownChanges)) {
            if (!chain.isOf(was))
                continue;
            const qsizetype from = chain.times.indexOf(was.changed);
            return from >= 0 && chain.times.indexOf(is.changed, from + 1) > from;
        }
        return false;
    }

private:
    // The times of change one file had, one after the other, through its own changes.
    struct OwnChanges
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        QList<qint64> times;

        bool isOf(const Key& key) const
        {
            return key.device == device && key.inode == inode && key.size == size;
        }
    };

    QMutex _mutex;
    QMutex _changing;
    QList<std::pair<Key, QByteArray>> _entries;
    QList<OwnChanges> _ownChanges;
};

KnownDigests& knownDigests()
{
    static KnownDigests digests;
    return digests;
}

// The digest of a regular file's bytes; empty when it cannot be read. `key` is the file
// as it was found.
QByteArray digestOfFile(const QString& path, const KnownDigests::Key& key)
{
    QByteArray digest = knownDigests().find(key);
    if (!digest.isEmpty())
        return digest;
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::unique_ptr<QFile> file = openFile(path, QIODevice::ReadOnly);
    QCryptographicHash hash(StampDigest);
    if (!file || !hash.addData(file.get()))
        return QByteArray();
    digest = hash.result();
    // A file changed within the last moments may be changed again within the same tick of
    // the system's clock, keeping its time: only one older than that is known by its time.
    if (key.changed < (qint64(now.tv_sec) - 2) * 1'000'000'000)
        knownDigests().remember(key, digest);
    return digest;
}

} // namespace

QByteArray ItemStamp::digestOfBytes(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, StampDigest);
}

void ItemStamp::rememberDigest(const QString& path, const QByteArray& digest)
{
    struct stat status = {};
    if (::stat(nativeFromPath(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
        knownDigests().remember(KnownDigests::keyOf(status), digest);
}

namespace {

// Makes the change of the status of the file open as `descriptor` (O_PATH), remembering it as
// this process's own when it left the file's bytes as they were: its size, time of
// modification and identity the same.
bool changeOwnStatus(int descriptor, const std::function<bool()>& change)
{
    KnownDigests& known = knownDigests();
    const QMutexLocker changing(&known.changing());
    struct stat before = {};
    const bool seen = ::fstat(descriptor, &before) == 0;
    if (!change())
        return false;
    struct stat after = {};
    if (seen && S_ISREG(before.st_mode) && ::fstat(descriptor, &after) == 0
        && after.st_dev == before.st_dev && after.st_ino == before.st_ino
        && after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec
        && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec) {
        const KnownDigests::Key was = KnownDigests::keyOf(before);
        const KnownDigests::Key is = KnownDigests::keyOf(after);
        // (A clock set back meanwhile gives no order to go by.)
        if (is.changed > was.changed)
            known.rememberOwnChange(was, is);
    }
    return true;
}

} // namespace

bool linkFile(const QByteArray& from, const QByteArray& to)
{
    const int file = ::open(from.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    int number = 0;
    const bool linked = changeOwnStatus(file, [&] {
        const bool done = ::link(from.constData(), to.constData()) == 0;
        number = errno;
        return done;
    });
    ::close(file);
    errno = number;
    return linked;
}

void keepKnownDigest(const QByteArray& path, const struct stat& before)
{
    struct stat after = {};
    if (::lstat(path.constData(), &after) != 0 || !S_ISREG(after.st_mode)
        || after.st_dev != before.st_dev || after.st_ino != before.st_ino
        || after.st_size != before.st_size)
        return;
    const QByteArray digest = knownDigests().find(KnownDigests::keyOf(before));
    if (!digest.isEmpty())
        knownDigests().remember(KnownDigests::keyOf(after), digest);
}

namespace {

// What a member that is no regular file holds, digested: a folder's entries (their names
// and which items they are), a link's target. Its time of change tells no more than that
// something of it changed, its mode or owner as well as what it holds. Empty for other
// kinds.
QByteArray digestOfMember(const QString& file, const struct stat& status)
{
    const QByteArray name = nativeFromPath(file);
    QCryptographicHash hash(StampDigest);
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return QByteArray();
        hash.addData(QByteArrayView(target.constData(), length));
        return hash.result();
    }
    if (!S_ISDIR(status.st_mode))
        return QByteArray();
    DIR* listing = ::opendir(name.constData());
    if (!listing)
        return QByteArray();
    QList<QByteArray> entries;
    while (const dirent* entry = ::readdir(listing)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            entries.append(QByteArray(entry->d_name) + '\0'
                           + QByteArray::number(quint64(entry->d_ino)));
    }
    ::closedir(listing);
    std::sort(entries.begin(), entries.end());
    for (const QByteArray& entry : std::as_const(entries))
        hash.addData(entry + '\n');
    return hash.result();
}

} // namespace

ItemStamp ItemStamp::ofItem(const QString& path, Bytes bytes)
{
    const auto entryOf = [bytes](const QString& name, const QString& file,
                                 const struct stat& status) {
        const KnownDigests::Key key = KnownDigests::keyOf(status);
        Entry entry{name,        quint32(status.st_mode & S_IFMT),
                    key.device,  key.inode,
                    key.size,    key.changed,
                    QByteArray()};
        if (bytes == Bytes::Digested && S_ISREG(status.st_mode) && status.st_size <= DigestedBytes)
            entry.digest = digestOfFile(file, key);
        else if (bytes == Bytes::Digested && !name.isEmpty())
            entry.digest = digestOfMember(file, status);
        return entry;
    };
    ItemStamp stamp;
    const QByteArray item = nativeFromPath(path);
    struct stat status = {};
    if (::stat(item.constData(), &status) != 0)
        return stamp;
    stamp._entries.append(entryOf(QString(), path, status));
    if (!S_ISDIR(status.st_mode))
        return stamp;
    for (const QString& member : folderEntries(path)) {
        struct stat memberStatus = {};
        const QString file = path + u'/' + member;
        if (::lstat(nativeFromPath(file).constData(), &memberStatus) == 0)
            stamp._entries.append(entryOf(member, file, memberStatus));
    }
    return stamp;
}

bool ItemStamp::stillHolds(const QString& path) const
{
    const ItemStamp now = ofItem(path);
    if (now._entries.size() != _entries.size())
        return false;
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        const Entry& was = _entries.at(i);
        const Entry& is = now._entries.at(i);
        if (is.name != was.name || is.kind != was.kind)
            return false;
        Entry same = is;
        same.digest = was.digest;
        if (same == was)
            continue;
        // A folder is what it holds, which the members tell.
        if (was.name.isEmpty() && S_ISDIR(was.kind))
            continue;
        const QString file = was.name.isEmpty() ? path : path + u'/' + was.name;
        // A member folder or link, by what it holds.
        if (!S_ISREG(was.kind)) {
            struct stat status = {};
            if (was.digest.isEmpty() || is.device != was.device || is.inode != was.inode
                || ::lstat(nativeFromPath(file).constData(), &status) != 0
                || digestOfMember(file, status) != was.digest)
                return false;
            continue;
        }
        // A file, by its bytes: the same when only this process's links to it changed it.
        if (knownDigests().isOwnChange({was.device, was.inode, was.size, was.changed},
                                       {is.device, is.inode, is.size, is.changed}))
            continue;
        if (was.digest.isEmpty() || is.size != was.size)
            return false;
        if (digestOfFile(file, {is.device, is.inode, is.size, is.changed}) != was.digest)
            return false;
    }
    return true;
}

void setFileOperationHooks(const FileOperationHooks& newHooks)
{
    hooks() = newHooks;
}

const FileOperationHooks& fileOperationHooks()
{
    return hooks();
}

QString documentsFolder()
{
    const QString documents = userFolder(UserFolder::Documents);
    return isFolder(documents) ? documents : userFolder(UserFolder::Home);
}

} // namespace platform
