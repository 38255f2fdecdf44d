/*
 * Carries out the path-by-bytes file access: each path becomes its native bytes through
 * nativeFromPath and goes to POSIX calls (lstat, stat, open, mkostemps, opendir, mkdir), while a
 * path starting with ':' goes to Qt's QFileInfo, QFile and QDir instead. ItemInfo takes lstat,
 * then stat, once when made, and its queries read those fields, except isReadable and isWritable,
 * which ask access() at each call. A descriptor opened here is handed to a QFile with
 * AutoCloseHandle, so the QFile closes it; when that handover fails it is closed here.
 * folderItems, as a friend, fills ItemInfo fields itself, asking about each entry relative to the
 * opened folder.
 */
#include "platform/core/FileAccess.h"

#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/ReplacementNotes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether the path names one of the program's resources (":/..."), which only Qt reaches.
bool isResource(const QString& path)
{
    return path.startsWith(u':');
}

} // namespace

ItemInfo::ItemInfo(const QString& path) : _path(path)
{
    // A resource is never a link: both flags take exists() and both modes the folder-or-file type,
    // so isSymLink() is false for it.
    if (isResource(path)) {
        const QFileInfo resource(path);
        _there = _followed = resource.exists();
        _linkMode = _mode = resource.isDir() ? S_IFDIR : S_IFREG;
        _size = resource.size();
        _modified = resource.lastModified().toMSecsSinceEpoch();
        return;
    }
    const QByteArray native = nativeFromPath(path);
    struct stat status = {};
    // When lstat fails every flag stays false, so exists() and existsOrIsLink() both answer false.
    if (::lstat(native.constData(), &status) != 0)
        return;
    _there = true;
    _linkMode = quint32(status.st_mode);
    // Only a link needs stat() to follow it; a dangling link leaves _there true and _followed
    // false, so existsOrIsLink() is true while exists() is false.
    if (S_ISLNK(status.st_mode) && ::stat(native.constData(), &status) != 0)
        return;
    _followed = true;
    _mode = quint32(status.st_mode);
    _size = qint64(status.st_size);
    // Seconds and nanoseconds to milliseconds: tv_sec 10 and tv_nsec 2,500,000 give 10002.
    _modified = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

bool ItemInfo::isDir() const
{
    return _followed && S_ISDIR(_mode);
}

bool ItemInfo::isFile() const
{
    return _followed && S_ISREG(_mode);
}

bool ItemInfo::isSymLink() const
{
    return _there && S_ISLNK(_linkMode);
}

qint64 ItemInfo::size() const
{
    return _followed ? _size : 0;
}

QDateTime ItemInfo::lastModified() const
{
    return _followed ? QDateTime::fromMSecsSinceEpoch(_modified) : QDateTime();
}

bool ItemInfo::isReadable() const
{
    // Asked of the system at each call, so it tells the permissions now, not when the info was
    // made.
    return _followed
           && (isResource(_path) || ::access(nativeFromPath(_path).constData(), R_OK) == 0);
}

bool ItemInfo::isWritable() const
{
    return _followed && !isResource(_path)
           && ::access(nativeFromPath(_path).constData(), W_OK) == 0;
}

bool itemExists(const QString& path)
{
    return ItemInfo(path).exists();
}

bool isFolder(const QString& path)
{
    return ItemInfo(path).isDir();
}

bool isRegularFile(const QString& path)
{
    return ItemInfo(path).isFile();
}

std::unique_ptr<QFile> openFile(const QString& path, QIODevice::OpenMode mode, QString* reason)
{
    if (isResource(path)) {
        auto resource = std::make_unique<QFile>(path);
        if (resource->open(mode))
            return resource;
        if (reason)
            *reason = resource->errorString();
        return nullptr;
    }
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    int flags = O_CLOEXEC;
    const bool reads = mode.testFlag(QIODevice::ReadOnly);
    const bool writes = mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
    // ReadWrite gives O_RDWR, WriteOnly or Append alone O_WRONLY, anything else O_RDONLY.
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (writes) {
        if (!mode.testFlag(QIODevice::ExistingOnly))
            flags |= O_CREAT;
        if (mode.testFlag(QIODevice::NewOnly))
            flags |= O_EXCL;
        // Append wins over Truncate; WriteOnly without ReadOnly truncates as QFile does, while
        // ReadWrite keeps the contents unless Truncate is asked.
        if (mode.testFlag(QIODevice::Append))
            flags |= O_APPEND;
        else if (mode.testFlag(QIODevice::Truncate) || !reads)
            flags |= O_TRUNC;
    }
    int descriptor;
    // Retried while a signal interrupts open(); the 0666 of a new file is narrowed by the process
    // umask.
    do
        descriptor = ::open(nativeFromPath(path).constData(), flags, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (reason)
            *reason = systemErrorText(errno);
        return nullptr;
    }
    // NewOnly, ExistingOnly and Truncate are already in the descriptor's flags, so only the
    // remaining mode bits go to QFile.
    auto file = std::make_unique<QFile>();
    // (Append is the descriptor's own: Qt would seek to the end at every open.)
    if (!file->open(descriptor,
                    mode & ~QIODevice::Append & ~QIODevice::NewOnly & ~QIODevice::ExistingOnly
                        & ~QIODevice::Truncate,
                    QFileDevice::AutoCloseHandle)) {
        // QFile did not take the descriptor, so it is closed here.
        if (reason)
            *reason = file->errorString();
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

std::unique_ptr<QFile> makeNewFile(const QString& pattern, QString* path, QString* reason)
{
    QByteArray name = nativeFromPath(pattern);
    // For "/tmp/aXXXXXX.csv" the run starts at 6 of 16 bytes, so suffix is 16 - 6 - 6 = 4 and
    // ".csv" is kept.
    const qsizetype random = name.lastIndexOf("XXXXXX");
    const int suffix = random < 0 ? 0 : int(name.size() - random - 6);
    // Without "XXXXXX" nothing is made and the reason is EINVAL's.
    const int descriptor = random < 0 ? -1 : ::mkostemps(name.data(), suffix, O_CLOEXEC);
    if (descriptor < 0) {
        if (reason)
            *reason = systemErrorText(random < 0 ? EINVAL : errno);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // mkostemps rewrote the name in place, so `name` is the made file; when QFile will not take
    // it, it is closed and removed so no empty file stays behind.
    if (!file->open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (reason)
            *reason = file->errorString();
        ::close(descriptor);
        ::unlink(name.constData());
        return nullptr;
    }
    *path = pathFromNative(name);
    return file;
}

int openUnnamedFile(const QString& folder, QString* reason)
{
    const QByteArray native = nativeFromPath(folder);
    // Mode 0600 keeps the file to this user.
    int descriptor = ::open(native.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, its name removed at once.
        QByteArray name = native + "/.unnamed-XXXXXX";
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        // When the unlink fails, its errno is kept across close() so the reason tells the unlink's
        // failure.
        if (descriptor >= 0 && ::unlink(name.constData()) != 0) {
            const int code = errno;
            ::close(descriptor);
            errno = code;
            descriptor = -1;
        }
    }
    if (descriptor < 0 && reason)
        *reason = systemErrorText(errno);
    return descriptor;
}

QByteArray readFile(const QString& path, QString* reason)
{
    const std::unique_ptr<QFile> file = openFile(path, QIODevice::ReadOnly, reason);
    if (!file)
        return QByteArray();
    QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        if (reason)
            *reason = file->errorString();
        return QByteArray();
    }
    // (An empty file reads as empty, not null.)
    return bytes.isNull() ? QByteArray("") : bytes;
}

QStringList folderEntries(const QString& folder, Entries which)
{
    // Resource folders are listed by QDir with the matching filter, sorted by name.
    if (isResource(folder))
        return QDir(folder).entryList(which == Entries::Folders      ? QDir::Dirs
                                      : which == Entries::NotFolders ? QDir::Files
                                                                     : QDir::AllEntries,
                                      QDir::Name);
    QStringList names;
    const QByteArray native = nativeFromPath(folder);
    DIR* listing = ::opendir(native.constData());
    if (!listing)
        return names;
    const int descriptor = ::dirfd(listing);
    // readdir gives entries in no set order, hence the sort below.
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (which != Entries::All) {
            struct stat status = {};
            // fstatat with flag 0 follows a link, so a link to a folder counts as a folder; an
            // entry whose lookup fails counts as no folder.
            const bool isFolder =
                ::fstatat(descriptor, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
            if (isFolder != (which == Entries::Folders))
                continue;
        }
        names.append(pathFromNative(name));
    }
    ::closedir(listing);
    // QString's operator< compares UTF-16 code units, not the locale's order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<FolderItem> folderItems(const QString& folder)
{
    std::vector<FolderItem> items;
    if (isResource(folder)) {
        // Resources cannot be opened as a folder descriptor, so each entry is asked by its whole
        // path.
        for (const QString& name : folderEntries(folder)) {
            const ItemInfo info(folder + u'/' + name);
            const bool readable = info.isReadable();
            items.push_back({name, info, readable});
        }
        return items;
    }
    const QByteArray native = nativeFromPath(folder);
    DIR* listing = ::opendir(native.constData());
    if (!listing)
        return items;
    const int descriptor = ::dirfd(listing);
    const QString prefix = folder + u'/';
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        FolderItem item;
        item.name = pathFromNative(name);
        ItemInfo& info = item.info;
        // The path is set so the item's later isReadable() and isWritable() calls find it.
        info._path = prefix + item.name;
        // As ItemInfo(path) and isReadable() ask, by the entry's own bytes.
        struct stat status = {};
        // An entry whose lstat fails is kept with every flag false and readable false.
        if (::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            info._there = true;
            info._linkMode = quint32(status.st_mode);
            if (!S_ISLNK(status.st_mode) || ::fstatat(descriptor, entry->d_name, &status, 0) == 0) {
                info._followed = true;
                info._mode = quint32(status.st_mode);
                info._size = qint64(status.st_size);
                info._modified =
                    qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
                // Asked only of an item that stat found, as isReadable() answers false otherwise.
                item.readable = ::faccessat(descriptor, entry->d_name, R_OK, 0) == 0;
            }
        }
        items.push_back(std::move(item));
    }
    ::closedir(listing);
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    return items;
}

bool makeFolders(const QString& path)
{
    const QByteArray native = nativeFromPath(path);
    // Starting at index 1 skips the leading slash; "/a/b/c" tries "/a", "/a/b", then "/a/b/c" once
    // no slash is left, and "/a/b/" stops after "/a/b" at its trailing slash.
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        // (One that is there already stays as it is.)
        const QByteArray folder = slash < 0 ? native : native.left(slash);
        if (::mkdir(folder.constData(), 0777) == 0) {
            // (A replacement writing its new item here notes it the moment it is made.)
            itemMade(folder.size() == native.size() ? path : pathFromNative(folder));
        } else if (errno != EEXIST) {
            struct stat status = {};
            if (::stat(folder.constData(), &status) != 0)
                return false;
        }
        if (slash < 0 || slash == native.size() - 1)
            break;
    }
    // The last word is whether a folder, not some other item, stands at the path.
    return isFolder(path);
}

bool makeFolder(const QString& path)
{
    return ::mkdir(nativeFromPath(path).constData(), 0777) == 0;
}

bool removeFile(const QString& path)
{
    return ::unlink(nativeFromPath(path).constData()) == 0;
}

bool removeEmptyFolder(const QString& path)
{
    return ::rmdir(nativeFromPath(path).constData()) == 0;
}

bool renameItem(const QString& from, const QString& to)
{
    return ::rename(nativeFromPath(from).constData(), nativeFromPath(to).constData()) == 0;
}

bool makeWritableByOwner(const QString& path)
{
    const QByteArray native = nativeFromPath(path);
    struct stat status = {};
    // chmod runs only when the owner write bit is missing, keeping the other permission bits
    // (07777) and adding S_IWUSR; stat follows a link, so its item is changed.
    return ::stat(native.constData(), &status) == 0
           && ((status.st_mode & S_IWUSR) != 0
               || ::chmod(native.constData(), (status.st_mode & 07777) | S_IWUSR) == 0);
}

TemporaryFolder::TemporaryFolder(const QString& pattern)
{
    QByteArray name = nativeFromPath(pattern);
    // mkdtemp rewrites "XXXXXX" in place and makes the folder with mode 0700; on failure the path
    // stays null, so isValid() is false.
    if (::mkdtemp(name.data()))
        _path = pathFromNative(name);
    else
        _reason = systemErrorText(errno);
}

TemporaryFolder::~TemporaryFolder()
{
    // Only a folder that was made is removed.
    if (isValid())
        removeItem(_path);
}

} // namespace platform
