#pragma once

// The file system reached by a path's own bytes (FileNames.h): what is at a path, files
// opened for reading and writing, a folder's entries, folders made, files removed and
// renamed. Qt's file classes read a path's text as UTF-8 and reach another file or none for
// one that keeps bytes that are not; these reach the same item for every path, and give Qt
// the file they opened (a QFile on its descriptor, closed with it), so that a descriptor
// lives only as long as the operation that needs it. The program's resources (":/...") are
// Qt's, and reached through Qt.

#include "platform/core/VeltrinPlatformExport.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {

struct FolderItem;
// A folder's entries with what is at each (below).
VELTRIN_PLATFORM_EXPORT std::vector<FolderItem> folderItems(const QString& folder);

// What is at the path now: `followed` follows a last link to its item (as QFileInfo does),
// else the link itself is told.
class VELTRIN_PLATFORM_EXPORT ItemInfo
{
public:
    explicit ItemInfo(const QString& path);

    // Something is there (a link to nothing is not, as for QFileInfo::exists()).
    bool exists() const { return _followed; }
    bool isDir() const;
    bool isFile() const;
    bool isSymLink() const;
    // Something or a link is there.
    bool existsOrIsLink() const { return _followed || _there; }
    qint64 size() const;
    QDateTime lastModified() const;
    // The same in milliseconds since the epoch (0 when nothing is there): for comparing
    // many, which a QDateTime in local time makes slow.
    qint64 lastModifiedMSecs() const { return _followed ? _modified : 0; }
    // Whether this user may read, write the item (as the system decides).
    bool isReadable() const;
    bool isWritable() const;

private:
    friend std::vector<FolderItem> folderItems(const QString& folder);
    friend struct FolderItem;
    ItemInfo() = default;

    QString _path;
    bool _there = false;    // lstat() found something
    bool _followed = false; // stat() found something
    quint32 _linkMode = 0;
    quint32 _mode = 0;
    qint64 _size = 0;
    qint64 _modified = 0; // milliseconds since the epoch
};

// Something is at the path (a link to something too), as QFileInfo::exists().
VELTRIN_PLATFORM_EXPORT bool itemExists(const QString& path);
VELTRIN_PLATFORM_EXPORT bool isFolder(const QString& path);
VELTRIN_PLATFORM_EXPORT bool isRegularFile(const QString& path);

// The file opened as QFile::open() opens it (the same modes: WriteOnly truncates and makes
// the file unless ExistingOnly, Append appends, NewOnly wants no file there); nullptr and
// the system's reason when it cannot be.
VELTRIN_PLATFORM_EXPORT std::unique_ptr<QFile>
openFile(const QString& path, QIODevice::OpenMode mode, QString* reason = nullptr);
// A new file with a free name made from `pattern`, its last "XXXXXX" replaced as mkstemps()
// replaces it (what follows, an extension, kept), opened for writing; its path goes to
// `path`. nullptr and the system's reason when none can be made.
VELTRIN_PLATFORM_EXPORT std::unique_ptr<QFile> makeNewFile(const QString& pattern, QString* path,
                                                           QString* reason = nullptr);
// A new file in the folder that has no name (O_TMPFILE where the file system has it, else
// made with a free name and removed at once), opened for reading and writing: it goes with
// its last descriptor or mapping, however the process ends. Its descriptor, or -1 and the
// system's reason when none can be made.
VELTRIN_PLATFORM_EXPORT int openUnnamedFile(const QString& folder, QString* reason = nullptr);
// A file's whole bytes; null and the reason when it cannot be read.
VELTRIN_PLATFORM_EXPORT QByteArray readFile(const QString& path, QString* reason = nullptr);

// The names of a folder's entries, in the order of their names: hidden ones too, never "."
// and ".."; only folders or only what is no folder (links followed) when asked.
enum class Entries { All, Folders, NotFolders };
VELTRIN_PLATFORM_EXPORT QStringList folderEntries(const QString& folder,
                                                  Entries which = Entries::All);

// A folder's entries with what is at each, in the order of their names: hidden ones too,
// never "." and "..". Each is looked up by its name in the folder opened once, not by its
// whole path: a photo folder of thousands of pictures took a walk down the folder's path
// for each question about each.
struct FolderItem
{
    QString name;
    ItemInfo info;
    // Whether this user may read the item, as info.isReadable() tells it.
    bool readable = false;
};

// Makes the folder and those it is in, as far as they are missing; whether it is there.
VELTRIN_PLATFORM_EXPORT bool makeFolders(const QString& path);
// Makes the one folder, in a folder that is there; false when anything is at the path.
VELTRIN_PLATFORM_EXPORT bool makeFolder(const QString& path);
// Removes a file or link (not a folder); an empty folder.
VELTRIN_PLATFORM_EXPORT bool removeFile(const QString& path);
VELTRIN_PLATFORM_EXPORT bool removeEmptyFolder(const QString& path);
// Renames the item; whatever is at `to` is replaced, as rename() does.
VELTRIN_PLATFORM_EXPORT bool renameItem(const QString& from, const QString& to);
// Lets the item's owner write it, whatever else its permissions say (a copy of a file that
// was read-only).
VELTRIN_PLATFORM_EXPORT bool makeWritableByOwner(const QString& path);

// A folder of this user's alone, made with a free name from `pattern` (a path ending in
// "XXXXXX", as mkdtemp() takes it) and removed with everything in it when the object goes.
// Its path is null when it could not be made; errorString() says why.
class VELTRIN_PLATFORM_EXPORT TemporaryFolder
{
public:
    explicit TemporaryFolder(const QString& pattern);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !_path.isNull(); }
    QString path() const { return _path; }
    QString filePath(const QString& name) const { return _path + u'/' + name; }
    QString errorString() const { return _reason; }

private:
    QString _path;
    QString _reason;
};

} // namespace platform
