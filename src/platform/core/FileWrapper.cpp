/*
 * Builds an in-memory tree of regular files, folders and symbolic links and writes it to disk.
 * Each factory sets `_kind` and the one field that kind uses. `directoryWithPath` lists a folder
 * one level deep. `regularFileContents` and `regularFileStartsWith` read either the held bytes or
 * the file at `_path`. `writeToPath` walks `_members` recursively, making folders, links, hard
 * links or copies, or new files from held bytes. Those bytes are digested alongside the write, and
 * every raw write goes through `writeAll` and its replaceable hook.
 */
#include "platform/core/FileWrapper.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/MappedBytes.h"
#include "platform/core/Replacement.h"
#include "platform/core/ReplacementNotes.h"

#include <QFile>

#include <cerrno>
#include <future>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// From this size a file's bytes are digested beside their write rather than before it.
constexpr qsizetype ConcurrentDigestBytes = 1 << 20;

// A function-local static, built on first use and shared by `writeAll` and `setWriteHook`; while
// it is empty, `writeAll` calls the real `::write`.
std::function<long(int, const char*, size_t)>& writeHook()
{
    static std::function<long(int, const char*, size_t)> hook;
    return hook;
}

} // namespace

bool FileWrapper::writeAll(int descriptor, const char* data, qint64 size)
{
    while (size > 0) {
        // Each call is capped at 1 << 20 = 1048576 bytes, so 3.5 MiB takes at least four calls.
        const size_t chunk = size_t(std::min<qint64>(size, 1 << 20));
        const long written = writeHook() ? writeHook()(descriptor, data, chunk)
                                         : long(::write(descriptor, data, chunk));
        if (written < 0) {
            // An interrupted call retries the same chunk, since nothing was written and neither
            // `data` nor `size` moved.
            if (errno == EINTR)
                continue;
            return false;
        }
        // A zero return would leave `size` unchanged and loop forever, so it is reported as a
        // failure with errno set to EIO.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        // A partial write advances by what was taken: with 1048576 asked and 600000 written, the
        // remaining 448576 go out on the next pass.
        data += written;
        size -= written;
    }
    return true;
}

namespace {

bool fileError(Error* error, QFileDevice::FileError code, const QString& description)
{
    // Callers return this result directly as their own failure value.
    return Error::fail(error, FileErrorDomain, int(code), description);
}

// Whether `path` (canonical) lies inside the folder `folder` (canonical).
bool isInside(const QString& path, const QString& folder)
{
    // The appended '/' keeps "/a/bc" from counting as inside "/a/b". The folder itself is not
    // inside, and an empty path (a failed canonicalisation) never is.
    return !path.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

FileWrapper FileWrapper::regularFileWithContents(const QByteArray& contents)
{
    FileWrapper wrapper;
    wrapper._kind = Kind::RegularFile;
    wrapper._contents = contents;
    return wrapper;
}

FileWrapper FileWrapper::regularFileWithPath(const QString& path, bool mayLink)
{
    FileWrapper wrapper;
    wrapper._kind = Kind::RegularFile;
    wrapper._path = path;
    wrapper._mayLink = mayLink;
    return wrapper;
}

FileWrapper FileWrapper::directory()
{
    FileWrapper wrapper;
    wrapper._kind = Kind::Directory;
    return wrapper;
}

FileWrapper FileWrapper::symbolicLinkWithDestination(const QString& destination)
{
    FileWrapper wrapper;
    wrapper._kind = Kind::SymbolicLink;
    wrapper._destination = destination;
    return wrapper;
}

std::optional<FileWrapper> FileWrapper::directoryWithPath(const QString& path, Error* error)
{
    if (!isFolder(path)) {
        fileError(error, QFileDevice::OpenError,
                  QStringLiteral("\"%1\" is not a folder.").arg(shownPath(path)));
        return std::nullopt;
    }
    // Members are built from the canonical path, so their paths have links already resolved; an
    // empty result is treated as unreadable.
    const QString folder = canonicalPath(path);
    if (folder.isEmpty() || !ItemInfo(folder).isReadable()) {
        fileError(error, QFileDevice::ReadError,
                  QStringLiteral("The folder \"%1\" cannot be read.").arg(shownPath(path)));
        return std::nullopt;
    }
    FileWrapper wrapper = directory();
    wrapper._path = folder;
    // Entries that are neither links, files nor folders match no branch and are skipped.
    for (const QString& name : folderEntries(folder)) {
        const QString member = folder + u'/' + name;
        const ItemInfo entry(member);
        if (entry.isSymLink()) {
            // Only a link to a regular file of this folder counts, as that file.
            const QString target = canonicalPath(member);
            // The member keeps the link's name but points at the target's path, so writing it
            // links or copies the target.
            if (isInside(target, folder) && platform::isRegularFile(target))
                wrapper._members.insert(name, regularFileWithPath(target, true));
        } else if (entry.isFile()) {
            wrapper._members.insert(name, regularFileWithPath(member, true));
        } else if (entry.isDir()) {
            // A subfolder gets only its path; its own members are not listed.
            FileWrapper inner = directory();
            inner._path = member;
            wrapper._members.insert(name, inner);
        }
    }
    return wrapper;
}

std::optional<QByteArray> FileWrapper::regularFileContents(const FileBound& bound,
                                                           Error* error) const
{
    if (_kind != Kind::RegularFile) {
        fileError(error, QFileDevice::OpenError,
                  QStringLiteral("\"%1\" is not a file.").arg(shownPath(_path)));
        return std::nullopt;
    }
    // An empty `_path` means held bytes, returned without checking `bound`.
    if (_path.isEmpty())
        return _contents;
    QString reason;
    // `readOutsideFile` applies the bound and fills `reason`, which becomes the error's
    // description.
    std::optional<QByteArray> bytes = readOutsideFile(_path, bound, &reason);
    if (!bytes)
        fileError(error, QFileDevice::ReadError, reason);
    return bytes;
}

bool FileWrapper::regularFileStartsWith(const QByteArray& prefix) const
{
    if (_kind != Kind::RegularFile)
        return false;
    if (_path.isEmpty())
        return _contents.startsWith(prefix);
    const std::unique_ptr<QFile> file = openFile(_path, QIODevice::ReadOnly);
    // A shorter file yields fewer bytes than `prefix`, so the comparison fails; a failed open
    // gives false.
    return file && file->read(prefix.size()) == prefix;
}

const FileWrapper* FileWrapper::fileWrapper(const QString& name) const
{
    const auto found = _members.constFind(name);
    return found == _members.cend() ? nullptr : &*found;
}

void FileWrapper::addFileWrapper(const QString& name, const FileWrapper& wrapper)
{
    // `Q_ASSERT` does nothing in release builds, where a bad name is inserted anyway.
    Q_ASSERT(isSinglePathComponent(name));
    _members.insert(name, wrapper);
}

bool FileWrapper::isSinglePathComponent(const QString& name)
{
    // "a/b", "." and ".." are rejected, but ".x" and "..." pass.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool FileWrapper::writeToPath(const QString& path, Error* error) const
{
    const QString shown = shownPath(path);
    switch (_kind) {
    case Kind::None: return true;
    case Kind::Directory: {
        if (!isFolder(path)) {
            // `mkdir` is tried first, and only a folder it makes is passed to `itemMade`; when it
            // fails, for example because parents are missing, `makeFolders` is tried, and errno
            // from that attempt feeds the message.
            if (::mkdir(nativeFromPath(path).constData(), 0777) == 0)
                itemMade(path); // (a replacement writing its new item here notes it)
            else if (!makeFolders(path))
                return fileError(error, QFileDevice::WriteError,
                                 QStringLiteral("The folder \"%1\" cannot be made: %2")
                                     .arg(shown, systemErrorText(errno)));
        }
        // Members are written in `QMap` key order; the first failure stops the walk, and what was
        // already written stays.
        for (auto member = _members.cbegin(); member != _members.cend(); ++member) {
            if (!member->writeToPath(path + u'/' + member.key(), error))
                return false;
        }
        return true;
    }
    case Kind::SymbolicLink:
        // `symlink` fails when `path` already names anything, and errno gives the reason.
        if (::symlink(nativeFromPath(_destination).constData(), nativeFromPath(path).constData())
            != 0)
            return fileError(error, QFileDevice::WriteError,
                             QStringLiteral("The link \"%1\" cannot be made: %2")
                                 .arg(shown, systemErrorText(errno)));
        return true;
    case Kind::RegularFile: break;
    }

    // A wrapper with a path copies or links from disk; `_contents` is used only when `_path` is
    // empty.
    if (!_path.isEmpty()) {
        // A hard link shares the bytes without copying them; where the file system cannot
        // link (another device), a copy.
        // (The link changes the file's status, not its bytes: what stamps knew of the file
        // stays true.)
        if (_mayLink && linkFile(nativeFromPath(_path), nativeFromPath(path)))
            return true;
        const auto copyFailure = [&](QFileDevice::FileError code, const QString& reason) {
            return fileError(error, code,
                             QStringLiteral("The file \"%1\" cannot be copied to \"%2\": %3")
                                 .arg(shownPath(_path), shown, reason));
        };
        QString reason;
        const std::unique_ptr<QFile> opened = openFile(_path, QIODevice::ReadOnly, &reason);
        if (!opened)
            return copyFailure(QFileDevice::OpenError, reason);
        QFile& source = *opened;
        NewFileDevice copy(path);
        if (!copy.create())
            return copyFailure(QFileDevice::WriteError, copy.errorString());
        // Blocks of 1 MiB at a time keep memory bounded for large files; an empty block with no
        // error just ends at `atEnd`.
        while (!source.atEnd()) {
            const QByteArray block = source.read(1 << 20);
            if (block.isEmpty() && source.error() != QFileDevice::NoError)
                return copyFailure(QFileDevice::ReadError, source.errorString());
            // A write failure stops copying, and `finish()` reports it as the copy's error.
            if (copy.write(block) < 0)
                break; // the failure is told by finish()
        }
        if (!copy.finish())
            return copyFailure(QFileDevice::WriteError, copy.errorString());
        return true;
    }
    NewFileDevice file(path);
    if (!file.create(error))
        return false;
    // A saved package is stamped right after it is written, digesting its files' bytes
    // (ItemStamp). Those written here are digested as they are written, so that no stamp
    // reads them back; large ones on a thread of their own, while the system copies them.
    std::future<QByteArray> digest;
    QByteArray smallDigest;
    // Below 1 MiB (e.g. 512 KiB), the bytes are digested here before writing. From 1 MiB up to
    // `ItemStamp::DigestedBytes` they are digested on another thread during the write. Beyond
    // that, nothing is digested and no digest is remembered.
    if (_contents.size() >= ConcurrentDigestBytes && _contents.size() <= ItemStamp::DigestedBytes) {
        try {
            // The lambda captures the bytes by value, so the thread holds its own reference;
            // `std::async` throws `std::system_error` when it cannot start a thread, leaving
            // `digest` invalid.
            digest = std::async(std::launch::async,
                                [bytes = _contents] { return ItemStamp::digestOfBytes(bytes); });
        } catch (const std::system_error&) {
            // No thread to be had: a stamp reads the bytes back instead.
        }
    } else if (_contents.size() < ConcurrentDigestBytes)
        smallDigest = ItemStamp::digestOfBytes(_contents);
    file.write(_contents); // a failure is kept for finish()
    const bool written = file.finish(error);
    // `get()` waits for the thread only after `finish()`, so digesting and writing overlap.
    const QByteArray digested = digest.valid() ? digest.get() : smallDigest;
    // Bytes held in a file of the cache were read whole: their pages go back.
    MappedBytes::letPagesGo(_contents);
    // A digest is remembered only when the write succeeded and a digest exists.
    if (written && !digested.isEmpty())
        ItemStamp::rememberDigest(path, digested);
    return written;
}

void FileWrapper::setWriteHook(std::function<long(int, const char*, size_t)> hook)
{
    // Passing an empty function restores the real `::write` for every later `writeAll`.
    writeHook() = std::move(hook);
}

} // namespace platform
