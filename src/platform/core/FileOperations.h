#pragma once

// File operations on the user's files that a whole folder tree may go through: copying a
// file or folder, moving one to the Trash, removing one, and finding a free name. Links
// are never followed: a copy leaves links and special files out, a removal removes the
// link itself. Failures are reported in FileErrorDomain, naming the files.
//
// Tests make these operations fail on purpose through hooks set for the process (a copy
// that fails at its third file, a Trash that refuses).

#include "platform/core/VeltrinPlatformExport.h"

#include <QList>
#include <QString>

#include <functional>

struct stat;

namespace platform {

struct Error;

// Copies a file, or a folder with everything in it, to `to` (which must not exist). A
// failed copy removes what it made.
VELTRIN_PLATFORM_EXPORT bool copyItem(const QString& from, const QString& to,
                                      Error* error = nullptr);
// Moves the file or folder to the user's Trash.
VELTRIN_PLATFORM_EXPORT bool moveItemToTrash(const QString& path, Error* error = nullptr);
// Removes the file or folder with everything in it; a missing item counts as removed.
VELTRIN_PLATFORM_EXPORT bool removeItem(const QString& path, Error* error = nullptr);
// Removes the file or folder as removeItem() does, but one holding LargeItemBytes or more
// on a thread of its own, the call returning at once: the system takes a while to free a
// large file's blocks (a quarter of a second for a gigabyte), which no window should wait
// for. Removals aside run one after the other; one that fails, or that the program's end
// cuts short, leaves the item for whoever clears such leftovers. false: a removal done here
// failed. `whenDone`, when given, runs (on the thread that removed) once the removal ended.
inline constexpr qint64 LargeItemBytes = 64 * 1024 * 1024;
VELTRIN_PLATFORM_EXPORT bool removeItemAsideIfLarge(const QString& path, Error* error = nullptr,
                                                    std::function<void()> whenDone = {});
// The same for an item under a folder held open as the descriptor `folder` (by a
// replacement), whose path was `folderPath`: the item at `path` under it is removed from
// that folder, wherever it went since.
bool removeItemAsideIfLarge(int folder, const QString& folderPath, const QString& path,
                            Error* error = nullptr, std::function<void()> whenDone = {});
// Removes the item as removeItemAsideIfLarge() does, once it has left its name in one step:
// renamed first to a free hidden name in its folder, ".removed-XXXXXX", so that whoever looks
// at its name while its members go, or after a kill cut their removal short, finds nothing
// there rather than a part of it. An item that cannot be renamed is removed where it is; a
// missing item counts as removed.
VELTRIN_PLATFORM_EXPORT bool removeItemOutOfSight(const QString& path, Error* error = nullptr);
// Whether the path has the form of what removeItemOutOfSight() took from its name: an item
// whose removal was cut short, for whoever clears such leftovers to remove.
VELTRIN_PLATFORM_EXPORT bool isItemBeingRemoved(const QString& path);
// The path itself when nothing is there, else the first free "<base> <n>.<extension>" in
// the same folder, counting n from 2.
VELTRIN_PLATFORM_EXPORT QString uniquePath(const QString& path);
// The folder the user's documents go to: the system's documents folder, or the home folder
// while that one does not exist (a file panel sent to a missing folder shows the program's
// working folder instead, which the user never chose).
VELTRIN_PLATFORM_EXPORT QString documentsFolder();

// Puts each of the two items (both must exist, in one file system) at the other's path in
// one step, so that neither path is ever missing: Exchanged, Unsupported when the file
// system cannot (nothing moved), or Failed with the system's reason.
enum class ExchangeResult { Exchanged, Unsupported, Failed };
ExchangeResult exchangeItems(const QString& a, const QString& b, Error* error = nullptr);
// Moves the item to `to`, which must be free: whatever is there is never replaced.
VELTRIN_PLATFORM_EXPORT bool moveItemToFreePath(const QString& from, const QString& to,
                                                Error* error = nullptr);
// The item a path names once its links are followed: the path itself (absolute and clean)
// when it is no link, else the link's target, followed on through further links, whether
// or not anything is there. Null and the reason for links that lead round in a circle.
QString followLinks(const QString& path, Error* error = nullptr);
// Writes out to the disk what the system still holds in memory of the file, or of the
// folder with everything in it (links are not followed), so that a crash cannot lose it;
// false with the system's reason.
bool syncItem(const QString& path, Error* error = nullptr);
// Writes out to the disk the folder's own entries, not the items they name: a rename or a
// removal in it is then what a crash keeps. False with the system's reason.
bool syncFolderEntries(const QString& path, Error* error = nullptr);
// Keeps the digest known of the file's bytes as the file was (`before`, its status) for it as
// it is now: after a change this process made to its status only (mode, owner, attributes),
// which gives it a new time of change but the same bytes.
void keepKnownDigest(const QByteArray& path, const struct stat& before);
// Makes a hard link at `to` to the file at `from` (a link there is linked itself, not
// followed). The file's time of change moves, its bytes stay: a stamp taken of it before
// still holds after (ItemStamp), as it does after a removal of one of its links. False with
// errno set.
bool linkFile(const QByteArray& from, const QByteArray& to);
// The system's sentence for an errno value ("No space left on device").
VELTRIN_PLATFORM_EXPORT QString systemErrorText(int code);

// What an item on disk is at one moment, to tell later whether something has written it
// since: which file it is (device and inode), its kind, its size and its time of change,
// and for a folder the same of each item directly in it. Links are followed to the item;
// its members' links are taken as they are. Empty when nothing is there. A stamp taken with
// the digests of the files' bytes also tells a file only touched (its time changed, its
// bytes not) from one written anew (stillHolds()).
class VELTRIN_PLATFORM_EXPORT ItemStamp
{
public:
    enum class Bytes { NotRead, Digested };
    // Files larger than this are not digested: reading them whole at every stamp would cost
    // more than a question whether to replace them.
    static constexpr qint64 DigestedBytes = 16 * 1024 * 1024;

    ItemStamp() = default;
    static ItemStamp ofItem(const QString& path, Bytes bytes = Bytes::NotRead);

    bool isEmpty() const { return _entries.isEmpty(); }
    bool operator==(const ItemStamp&) const = default;

    // Whether the item at the path still holds what it held when this stamp was taken: the
    // same members, each of the same kind, every file the same bytes, every member folder
    // the same entries and every link the same target. A changed time alone (a folder's,
    // or a digested file's whose bytes are the same: a change of its mode or owner)
    // changes nothing; anything else of a file not digested does, but for the links to it
    // this process made or removed since (a save sharing a member with the package it
    // replaces, an AutoRecover copy sharing it, either of them removed).
    bool stillHolds(const QString& path) const;

    // The digest a stamp takes of a file's bytes.
    static QByteArray digestOfBytes(QByteArrayView bytes);
    // Tells the stamps the digest of the bytes just written to the file at the path: one
    // taken of it while it stays as it is now (the same file, size and time of change, as a
    // stamp compares it) uses it instead of reading the bytes back. Any thread.
    static void rememberDigest(const QString& path, const QByteArray& digest);

private:
    struct Entry
    {
        QString name;     // empty for the item itself
        quint32 kind = 0; // the file type bits of its mode
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 changed = 0;  // nanoseconds
        QByteArray digest;   // of a file's bytes, when digested
        bool operator==(const Entry&) const = default;
    };
    QList<Entry> _entries;
};

// Stand-ins for the single-file copy, the move to the Trash (which may say where the item
// went, as the system's does) and the exchange (false: as a file system that cannot
// exchange); nullptr restores the real ones. `removing` is told of each removal as it
// begins, on the thread that removes.
struct FileOperationHooks
{
    std::function<bool(const QString& from, const QString& to)> copyFile;
    std::function<bool(const QString& path, QString* pathInTrash)> moveToTrash;
    std::function<bool(const QString& a, const QString& b)> exchange;
    std::function<void(const QString& path)> removing;
    // The write-out of one file or folder to the disk (a folder's own entries, each of its
    // members written out on its own); false as a write-out that failed.
    std::function<bool(const QString& path)> sync;
    // Asked at each step of a replacement ("written", "complete", "exchanged", "aside"):
    // true stops it dead there, as a killed program would, leaving what it made beside the
    // item and its note (ReplacementNotes.h) for a later start to mend.
    std::function<bool(const QString& step)> cutShort;
};
VELTRIN_PLATFORM_EXPORT void setFileOperationHooks(const FileOperationHooks& hooks);
// The hooks set (none: the system's own operations).
const FileOperationHooks& fileOperationHooks();

} // namespace platform
