#pragma once

// Putting a new file or folder at a path the way a save does, so that the item there is
// never damaged and no other file of the user's is touched: the new item is written into
// a hidden sibling of the path (".<name>-XXXXXX"), written out to the disk and renamed
// ".<name>~XXXXXX" (complete), then exchanged with the old item in one step, and the old
// one goes. Where the file system cannot exchange, the old item is moved aside to such a
// complete sibling first and goes once the new one has its name;
// recoverInterruptedReplacement() puts a complete sibling back when a crash came between
// the two (one the replacement noted it made, ReplacementNotes.h: never a user's file that
// merely has a sibling's name). A failed write leaves the old item as it was and removes
// what was written.
// Through a link (or a chain of them) the item the link leads to is replaced, and the
// link stays.
//
// The new item keeps what the user gave the one it replaces: its mode, its owner and group
// (as far as the system lets this user give them), its access list and its user
// attributes ("user.*"); in a folder each member takes those of the old folder's member
// of the same name. A new item, and a new member of a folder, gets what any new file of
// the user's gets (the user's umask). Until the new item is complete, the files written
// into it are readable by this user only, so a private file is never open to others
// while it is saved.
//
// A name too long for its siblings to fit the file system's limit with the eight
// characters they add gets siblings named after the start of the name and a digest of
// all of it (".<start>#<digest>-XXXXXX"), so that every name the file system allows can
// be saved; a complete sibling of such a name is a private folder holding the item under
// its own name, so that a recovery can put it back under that name.
//
// A new file whose every write is checked: NewFileDevice, the one writer of new files
// (the document's members, the PDF writer, the picture writers, working files). A whole
// file of bytes put at a path: replaceFile().

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

struct Error;

// Whether the item at the path can be replaced, as far as its place tells beforehand: its
// folder is there and this user may write in it, and may change the item (a folder:
// everything in it), as the system decides for this user (a read-only file of the user's
// or another user's is not replaced). false and the reason otherwise, in FileErrorDomain:
// QFileDevice::OpenError when the folder is gone, PermissionsError when the user may not
// change the item or write in its folder. replaceItem() asks it first.
VELTRIN_PLATFORM_EXPORT bool mayReplaceItem(const QString& path, Error* error = nullptr);

// Makes the new item through `write`, which gets the path of a hidden sibling of `path`
// (free; it makes the file or folder there) and returns false with the reason when it
// fails, and puts it in place as described above; false (the item at the path untouched,
// nothing left beside it) and the reason when any step fails. Its folder is never made: a
// folder that is gone, or that is moved while the item is written (the replacement goes on
// in it and leaves nothing there), fails with QFileDevice::OpenError; an item or folder the
// user may not change with PermissionsError (see mayReplaceItem()).
// `beforePlacing`, when given, gets the new item, complete, right before it takes the
// item's place: the last moment to look at what is there and at what was written; its
// false and reason abandon the replacement as a failed write does. What is replaced is
// decided as it begins: an item another save put at the path meanwhile stays, and the
// replacement fails (QFileDevice::WriteError). Run by long work that was told to stop
// (cancelled, or let go after a stop's bound: WorkProgress.h), it puts nothing in place,
// however late its disk answers (CancelledErrorDomain).
VELTRIN_PLATFORM_EXPORT bool
replaceItem(const QString& path,
            const std::function<bool(const QString& written, Error* error)>& write,
            Error* error = nullptr,
            const std::function<bool(const QString& written, Error* error)>& beforePlacing = {});
// A file holding the bytes put at the path as replaceItem() does, written by
// NewFileDevice: false (the item at the path untouched) and the reason when it fails.
VELTRIN_PLATFORM_EXPORT bool replaceFile(const QString& path, const QByteArray& bytes,
                                         Error* error = nullptr);
// The folder replacements note what they make beside their items in (ReplacementNotes.h),
// so that what one cut short by a kill left there can be told from a user's files of the
// same form: the running program's own folder. Empty (the default: tests, tools): nothing
// is noted, and what a kill leaves stays. Any thread.
VELTRIN_PLATFORM_EXPORT void setReplacementNotesFolder(const QString& folder);
// Mends what the noted replacements of the item left beside it (of ended programs: notes
// taken over from them, none under way): with no item at the path, their complete new item
// takes its place, else the old one they moved aside; then the other siblings they noted
// go. Nothing that merely has a sibling's name is touched. Whether a sibling was put in
// place.
bool recoverInterruptedReplacement(const QString& path);
// With nothing at the path, the newest complete sibling of the item that `isTheItem`
// recognises as one this program made at the path (what its own contents say) takes its
// place: what a replacement left when no note of it is at hand (its program's folder gone,
// or an earlier version's). Nothing is removed, and a sibling not recognised stays as it is.
// Whether one was put in place.
VELTRIN_PLATFORM_EXPORT bool
putBackCompleteSibling(const QString& path,
                       const std::function<bool(const QString& sibling)>& isTheItem);
// Mends what the replacements noted by the notes among `entries` (a start's, taken over from
// programs that ended without cleaning up) left, as above, and removes those notes; the
// entries that are no notes.
VELTRIN_PLATFORM_EXPORT QStringList recoverNotedReplacements(const QStringList& entries);
// Mends what interrupted replacements left in a folder of the program's own, where every
// item of a sibling's name is the program's (its running program folders): for each item
// with siblings, the newest complete one takes its place when nothing is there, then the
// other siblings go.
VELTRIN_PLATFORM_EXPORT void recoverInterruptedReplacements(const QString& folder);
// Removes an item of a folder of the program's own out of sight (removeItemOutOfSight()) that
// is given up (nothing is to take its place), and first every sibling its replacements left
// beside it, each out of sight the same way: a replaced item whose removal is still under way
// (a large one's, on the thread of removals), a write cut short. Left under their names, a
// kill before they are gone would have the next start's mending (above) put the newest
// complete one in the item's place. false and the reason when the item itself could not go.
VELTRIN_PLATFORM_EXPORT bool removeItemAndSiblingsOutOfSight(const QString& path,
                                                             Error* error = nullptr);

// A new file written through the system's calls: the first failed write is kept (later
// writes fail at once), and finish() tells whether every byte reached the disk. The file
// is made readable by this user only; replaceItem() gives the item it puts in place its
// final mode.
class VELTRIN_PLATFORM_EXPORT NewFileDevice : public QIODevice
{
public:
    // What may be at the path when the file is made: nothing, or also an empty file of
    // this user's that the caller made beforehand to keep the name taken.
    enum class AtPath { Nothing, NothingOrEmptyFile };

    explicit NewFileDevice(const QString& path, AtPath atPath = AtPath::Nothing);
    // An unfinished file is removed.
    ~NewFileDevice() override;
    NewFileDevice(const NewFileDevice&) = delete;
    NewFileDevice& operator=(const NewFileDevice&) = delete;

    // Makes the file (see AtPath) and opens it for writing; false and the system's
    // reason.
    bool create(Error* error = nullptr);
    // Writes the rest out to the disk and closes the file: true when every write
    // succeeded and the file holds every byte written; else false with the reason (the
    // system's, or the sizes; errorString() holds it alone) and the file removed.
    bool finish(Error* error = nullptr);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBuffer();
    bool fail(Error* error, const QString& reason);

    QString _path;
    AtPath _atPath;
    int _descriptor = -1;
    QByteArray _buffer;
    qint64 _written = 0;
    int _failure = 0; // the errno of the first failure
};

} // namespace platform
