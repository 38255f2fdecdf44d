#pragma once

// What a replacement (Replacement.h) makes beside the item it replaces, noted while it
// works, so that a start after the program was killed removes what it left there, and only
// that. The hidden siblings have a form anyone may give a file (".labels.pdf-backup"): a
// file is taken for a leftover only when a note names its exact path and its identity
// (device, inode and time of birth) matches the one noted, which no other file has; and only
// an item of that form beside the note's item is ever taken, whatever else a note names.
//
// A note is a file of its own in the folder the program names for them (its running
// program's folder), made when the replacement begins and removed when it ends, however it
// ends; a replacement of an item in that folder itself notes nothing (the program's own
// folder is mended as a whole, recoverInterruptedReplacements()). Each step is noted before
// it is taken, with the identity the item will have after it: a kill between the two leaves
// a note naming a path that holds nothing or another item, which the mending leaves alone.
// A note is a line for the item, then one for each sibling: its role, device, inode, time
// of birth and path (percent-encoded bytes). Each item is noted the moment it is made (a
// folder made by makeFolders() too), and the note stays until what it names is removed, so
// that a note as a kill leaves it names everything made before the kill.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class ReplacementNote
{
public:
    // What a noted path holds.
    enum class Role {
        Writing,  // the new item while it is written
        Complete, // the new item, complete on the disk
        Holder,   // the private folder a long name's complete sibling keeps it in
        Aside,    // the old item moved aside
    };

    // Begins the note of the replacement of the item at `item` (absolute, links followed);
    // none when no folder is named for notes, or the item is in it.
    explicit ReplacementNote(const QString& item);
    // Removes the note, unless kept().
    ~ReplacementNote();
    ReplacementNote(const ReplacementNote&) = delete;
    ReplacementNote& operator=(const ReplacementNote&) = delete;

    // Which item a noted path holds: its device and inode, and its time of birth where the
    // file system tells it (0 where not): an item made in the place of one removed may be
    // given its inode again, never its time of birth.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 born = 0; // nanoseconds since the epoch

        bool operator==(const Identity&) const = default;
    };
    // The identity of what is at the path (links not followed), of the open file.
    static std::optional<Identity> identityAt(const QString& path);
    static std::optional<Identity> identityOf(int descriptor);

    // Notes that `path` holds, or is about to hold, the item of that identity in that role.
    void note(Role role, const QString& path, const Identity& item);
    // The same with the identity of what is at `path` now (nothing is noted when nothing is
    // there).
    void noteItemAt(Role role, const QString& path);
    // The writer is about to make the new item at `path`: the writer's own making of it
    // notes it (itemMade()), so that a write cut short is mended too.
    void awaitWriting(const QString& path);
    void endAwaiting();
    // Leaves the note for a later start to mend from, or no longer (a replacement cut short
    // on purpose, as a killed program's would be; a removal that may never run).
    void keep(bool kept = true) { _kept = kept; }

private:
    QString _file;
    int _descriptor = -1;
    QString _awaited;
    Identity _written;
    bool _kept = false;
};

// Told by the writers of new items (NewFileDevice, FileWrapper) that they made the item at
// `path` (open as `descriptor` when not -1): a replacement awaiting it there notes it.
void itemMade(const QString& path, int descriptor = -1);

// Whether the path has the form of what a replacement of the item at `item` makes beside it
// in that role (Replacement.cpp): a hidden sibling ".<name>-XXXXXX" while written, else
// ".<name>~XXXXXX", or the item under its own name in such a folder where its siblings are
// named after a shortened name.
bool hasSiblingForm(ReplacementNote::Role role, const QString& path, const QString& item);

// Whether the file at the path is a note (by its name).
bool isReplacementNote(const QString& path);
// Mends what the replacement the note tells of left, then removes the note: with nothing at
// the item's path, the complete new item takes it (else the old one moved aside); then
// every other noted sibling goes. Only items that are what the note names, and of the form
// of the item's siblings in their role, are touched: a note is the program's record of
// what it made, never a list of anything else to remove. Whether an item was put in place.
// A note of a replacement under way in this process is left alone.
bool recoverFromNote(const QString& note);
// The notes in the folder of notes that tell of the item at the path (absolute, links
// followed).
QStringList notesOfItem(const QString& item);

} // namespace platform
