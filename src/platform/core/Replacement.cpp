#include "platform/core/Replacement.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/ReplacementNotes.h"
#include "platform/core/WorkProgress.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

// The siblings of the item "<name>": ".<name>-XXXXXX" while one is being written (perhaps
// incomplete), ".<name>~XXXXXX" once it is complete on disk, and the same for the old item
// moved aside where the file system cannot exchange two names. Hidden and made unique
// here, so no file of the user's ever has such a name by accident.
const QChar writingMark = QLatin1Char('-');
const QChar completeMark = QLatin1Char('~');
constexpr int uniqueLength = 6;

// The longest name part of a sibling, in the bytes of the file system's names: the rest
// is the dot, the mark and the unique letters.
constexpr qsizetype longestKey = NAME_MAX - 2 - uniqueLength;
// A name too long for that is shortened to its start, the mark and a digest of it all.
const QChar digestMark = QLatin1Char('#');
constexpr qsizetype digestLength = 8;

// What the siblings of the item named `name` are named after: the name itself, or where
// that makes them too long, its start (whole characters) and a digest of the whole name.
QString siblingKey(const QString& name)
{
    if (nativeFromPath(name).size() <= longestKey)
        return name;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(nativeFromPath(name), QCryptographicHash::Sha1)
                                .toHex()
                                .left(digestLength));
    const qsizetype room = longestKey - 1 - digestLength;
    QString start;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length =
            name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = name.mid(i, length);
        bytes += nativeFromPath(character).size();
        if (bytes > room)
            break;
        start += character;
        i += length;
    }
    return start + digestMark + digest;
}

QString siblingPrefix(const QFileInfo& target, QChar mark)
{
    return target.absoluteDir().filePath(QLatin1Char('.') + siblingKey(target.fileName()) + mark);
}

// A new, empty folder ".<name>-XXXXXX" beside the target; null when none can be made.
QString makeWritingSibling(const QFileInfo& target, QString* reason)
{
    QByteArray pattern =
        nativeFromPath(siblingPrefix(target, writingMark) + QString(uniqueLength, u'X'));
    if (::mkdtemp(pattern.data()))
        return pathFromNative(pattern);
    *reason = systemErrorText(errno);
    return QString();
}

// Whether the siblings of the name are named after a shortened name.
bool isShortened(const QString& name)
{
    return siblingKey(name) != name;
}

// Whether the name is that of a sibling of the item named `name`, with the mark.
bool isSiblingName(const QString& sibling, const QString& name, QChar mark)
{
    const QString prefix = QLatin1Char('.') + siblingKey(name) + mark;
    return sibling.size() == prefix.size() + uniqueLength && sibling.startsWith(prefix)
           && std::all_of(sibling.cbegin() + prefix.size(), sibling.cend(),
                          [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
}

// An item moved to a complete sibling: where the item is now, and the sibling itself (the
// item, or the private folder holding it under its own name).
struct CompleteSibling
{
    QString item;
    QString sibling;

    bool isNull() const { return item.isNull(); }
};

// Moves the item to a free ".<name>~XXXXXX" beside the target, or for a shortened name
// into such a new private folder under the target's own name; null when it cannot. Each
// place is noted in `role` before the item is moved there, by the path `noted` gives for it
// (the user's path of the folder held).
CompleteSibling moveToCompleteSibling(const QString& item, const QFileInfo& target, Error* error,
                                      ReplacementNote& note, ReplacementNote::Role role,
                                      const std::function<QString(const QString&)>& noted)
{
    const std::optional<ReplacementNote::Identity> moved = ReplacementNote::identityAt(item);
    const auto noteAt = [&](const QString& path) {
        if (moved)
            note.note(role, noted(path), *moved);
    };
    if (isShortened(target.fileName())) {
        QByteArray pattern =
            nativeFromPath(siblingPrefix(target, completeMark) + QString(uniqueLength, u'X'));
        if (!::mkdtemp(pattern.data())) {
            Error::fail(error, FileErrorDomain, QFileDevice::RenameError,
                        QStringLiteral("No file can be written beside \"%1\": %2")
                            .arg(shownPath(target.absoluteFilePath()), systemErrorText(errno)));
            return {};
        }
        const QString folder = pathFromNative(pattern);
        note.noteItemAt(ReplacementNote::Role::Holder, noted(folder));
        const QString inside = folder + QLatin1Char('/') + target.fileName();
        noteAt(inside);
        if (!moveItemToFreePath(item, inside, error)) {
            removeEmptyFolder(folder);
            return {};
        }
        return {inside, folder};
    }
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = siblingPrefix(target, completeMark);
        for (int i = 0; i < uniqueLength; ++i)
            name += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
        noteAt(name);
        if (moveItemToFreePath(item, name, error))
            return {name, name};
        // Only a name taken by chance is tried again.
        if (!ItemInfo(name).existsOrIsLink())
            return {};
    }
    return {};
}

// The name of the item a complete sibling keeps in a private folder, when it is one: the
// one member, whose shortened name is the key. Null otherwise (the sibling is the item).
QString nameKeptIn(const QString& sibling, const QString& key)
{
    const ItemInfo item(sibling);
    if (!item.isDir() || item.isSymLink())
        return QString();
    const QStringList members = folderEntries(sibling);
    if (members.size() != 1 || !isShortened(members.first()) || siblingKey(members.first()) != key)
        return QString();
    return members.first();
}

// The leftovers of replacements of the target: the paths of siblings with the mark, newest
// first.
QStringList siblingsOf(const QFileInfo& target, QChar mark)
{
    const QString folder = target.absolutePath();
    QList<std::pair<QDateTime, QString>> found;
    for (const QString& name : folderEntries(folder)) {
        if (!isSiblingName(name, target.fileName(), mark))
            continue;
        const QString path = folder + u'/' + name;
        const ItemInfo entry(path);
        found.append({entry.isSymLink() ? QDateTime() : entry.lastModified(), path});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList paths;
    for (const auto& entry : std::as_const(found))
        paths.append(entry.second);
    return paths;
}

// Writes the entries of the folder holding the path out to the disk (not the other items
// in it, which are none of the replacement's business); a failure costs only the order of
// what a crash keeps, so it is logged.
void syncFolderOf(const QString& path)
{
    Error error;
    // (Through "." the folder is reached also where its path is a link to it.)
    if (!syncFolderEntries(QFileInfo(path).absolutePath() + QStringLiteral("/."), &error))
        qWarning().noquote() << error.description;
}

bool writeFailure(Error* error, const QString& path, const QString& reason)
{
    return Error::fail(
        error, FileErrorDomain, QFileDevice::WriteError,
        QStringLiteral("The file \"%1\" cannot be written: %2").arg(shownPath(path), reason));
}

// ==== What the replaced item had ==========================================================

// The mask the process makes new files with: read from the system's record of the process,
// since umask() reads it only by changing it, for every thread at once.
// Where the system keeps no such record (no /proc), the mask the process had when this
// library was loaded, read by setting it and back before the program's threads run.
const mode_t maskAtLoad = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}();

mode_t creationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (!line.startsWith("Umask:"))
                continue;
            bool read = false;
            const uint mask = line.mid(6).trimmed().toUInt(&read, 8);
            if (read)
                return mode_t(mask & 0777);
        }
    }
    return maskAtLoad;
}

// The extended attributes a replacement carries over: the user's own and the access lists.
bool isKeptAttribute(const QByteArray& name)
{
    return name.startsWith("user.") || name == "system.posix_acl_access"
           || name == "system.posix_acl_default";
}

QList<QByteArray> keptAttributeNames(const QByteArray& path)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::llistxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t read = ::llistxattr(path.constData(), names.data(), size_t(size));
        if (read < 0 && errno == ERANGE)
            continue; // grown meanwhile
        if (read < 0)
            return {};
        names.truncate(read);
        QList<QByteArray> kept;
        for (const QByteArray& name : names.split('\0')) {
            if (isKeptAttribute(name))
                kept.append(name);
        }
        return kept;
    }
    return {};
}

std::optional<QByteArray> attributeValue(const QByteArray& path, const QByteArray& name)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::lgetxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t read =
            ::lgetxattr(path.constData(), name.constData(), value.data(), size_t(size));
        if (read < 0 && errno == ERANGE)
            continue;
        if (read < 0)
            return std::nullopt;
        value.truncate(read);
        return value;
    }
    return std::nullopt;
}

// Gives the written item the owner, group, mode, access lists and user attributes of the
// old one, and in a folder each member those of the old member of its name (see the
// header); a written file without an old one gets the mode a new file gets. A failure
// costs only what it could not give, so it is logged, and a file left as written is
// readable by this user only: never more open than it should be.
void giveWhatTheOldHad(const QByteArray& old, const QByteArray& written, mode_t mask)
{
    struct stat now = {};
    if (::lstat(written.constData(), &now) != 0)
        return;
    const bool folder = S_ISDIR(now.st_mode);
    if (!folder && !S_ISREG(now.st_mode))
        return; // links and the like have no mode of their own
    struct stat before = {};
    const bool counterpart = !old.isNull() && ::lstat(old.constData(), &before) == 0
                             && (folder ? S_ISDIR(before.st_mode) : S_ISREG(before.st_mode));
    // A file shared by a hard link (a member kept from the package before) is the other
    // file too: it has what that one has, and changing it would change both.
    const bool shared = !folder && now.st_nlink > 1;
    const auto warn = [&written](const char* what) {
        qWarning().noquote() << QStringLiteral("The %1 of \"%2\" cannot be kept: %3")
                                    .arg(QLatin1String(what), shownPath(pathFromNative(written)),
                                         systemErrorText(errno));
    };
    if (counterpart && !shared) {
        if (before.st_uid != now.st_uid || before.st_gid != now.st_gid) {
            // The owner only where the system allows it (the administrator's saves), the
            // group where the user belongs to it; else the user's own, as for any new file.
            const uid_t owner = before.st_uid == now.st_uid ? uid_t(-1) : before.st_uid;
            if (::lchown(written.constData(), owner, before.st_gid) != 0 && owner != uid_t(-1))
                ::lchown(written.constData(), uid_t(-1), before.st_gid);
        }
        // Never a file's set-user or set-group bit: it would run as someone it may no
        // longer belong to.
        const mode_t mode = before.st_mode & (folder ? 07777 : 01777);
        if (::chmod(written.constData(), mode) != 0)
            warn("mode");
        const QList<QByteArray> kept = keptAttributeNames(old);
        // What the folder gave the new one (its default access list) and the old one did
        // not have goes.
        for (const QByteArray& name : keptAttributeNames(written)) {
            if (!kept.contains(name) && ::lremovexattr(written.constData(), name.constData()) != 0)
                warn("attributes");
        }
        for (const QByteArray& name : kept) {
            const std::optional<QByteArray> value = attributeValue(old, name);
            if (value
                && ::lsetxattr(written.constData(), name.constData(), value->constData(),
                               size_t(value->size()), 0)
                       != 0)
                warn("attributes");
        }
    } else if (!folder && !shared && ::chmod(written.constData(), 0666 & ~mask) != 0) {
        warn("mode");
    }
    if (!folder) {
        // Its bytes, digested as they were written, are the same.
        keepKnownDigest(written, now);
        return;
    }
    for (const QString& member : folderEntries(pathFromNative(written))) {
        const QByteArray name = nativeFromPath(member);
        giveWhatTheOldHad(counterpart ? old + '/' + name : QByteArray(), written + '/' + name,
                          mask);
    }
}

} // namespace

namespace {

// The folder of an item being replaced, held open for the whole replacement: it puts the new
// item in place only while the folder is still at the path the user knows, and what it
// removes it removes through the folder held, wherever it was moved meanwhile, so that
// nothing it wrote is ever left behind in a folder the user moved away. Its other steps go
// by the folder's path, to names no other item has (its siblings' unique names): in a
// folder moved away they find nothing, and the folder's absence is then told.
class HeldFolder
{
public:
    explicit HeldFolder(const QString& folder) : _path(folder)
    {
        _descriptor = ::open(nativeFromPath(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (_descriptor < 0 || ::fstat(_descriptor, &_status) != 0)
            _failure = errno;
    }
    ~HeldFolder()
    {
        if (_descriptor >= 0)
            ::close(_descriptor);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder's path; failure() when it could not be opened.
    QString path() const { return _path; }
    int descriptor() const { return _descriptor; }
    int failure() const { return _failure; }
    // Whether the folder is the one at its path.
    bool isAt() const
    {
        struct stat now = {};
        return _failure == 0 && ::stat(nativeFromPath(_path).constData(), &now) == 0
               && now.st_dev == _status.st_dev && now.st_ino == _status.st_ino;
    }
    // Removes the item at the path (in the folder, or in a folder of its own in it) through
    // the folder held. The note that names it stays until it is gone, however long that
    // takes: a kill meanwhile leaves the rest of it to the next start.
    void remove(const QString& item, const std::shared_ptr<ReplacementNote>& note) const
    {
        if (_failure != 0 || !item.startsWith(_path + u'/'))
            return;
        note->keep();
        removeItemAsideIfLarge(_descriptor, _path, item, nullptr, [note] { note->keep(false); });
    }

private:
    QString _path;
    int _descriptor = -1;
    int _failure = 0;
    struct stat _status = {};
};

bool refused(Error* error, int code, const QString& description)
{
    return Error::fail(error, FileErrorDomain, code, description);
}

// Whether this user may write the item (in a folder, also every file and folder in it:
// the old one goes once the new one is in place, and its folders' entries go with it), as
// the system decides for this user: the first it may not, with the system's reason in
// *reason, else null. Links are not followed.
QString firstNotWritable(const QString& item, int* reason)
{
    const QByteArray name = nativeFromPath(item);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return QString();
    const bool folder = S_ISDIR(status.st_mode);
    if (!folder && !S_ISREG(status.st_mode))
        return QString();
    if (::faccessat(AT_FDCWD, name.constData(), folder ? W_OK | X_OK : W_OK, AT_EACCESS) != 0) {
        *reason = errno;
        return item;
    }
    if (!folder)
        return QString();
    for (const QString& member : folderEntries(item)) {
        if (QString denied = firstNotWritable(item + u'/' + member, reason); !denied.isNull())
            return denied;
    }
    return QString();
}

// Whether this user can replace the item at `file` (shown as `shown`) in its folder, as far
// as its place tells beforehand; false and why not (see mayReplaceItem()).
bool placeAllowsReplacing(const QString& folder, const QString& file, const QString& shown,
                          Error* error)
{
    const QByteArray folderName = nativeFromPath(folder);
    struct stat status = {};
    if (::stat(folderName.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return refused(error, QFileDevice::OpenError,
                       QStringLiteral("The folder \"%1\" of \"%2\" is no longer there: it was "
                                      "moved, renamed or deleted.")
                           .arg(shownPath(folder), QFileInfo(shown).fileName()));
    if (::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return refused(
            error, QFileDevice::PermissionsError,
            errno == EROFS
                ? QStringLiteral("The folder \"%1\" is on a disk that cannot be "
                                 "written.")
                      .arg(shownPath(folder))
                : QStringLiteral("You may not save in the folder \"%1\".").arg(shownPath(folder)));
    int reason = 0;
    if (const QString denied = firstNotWritable(file, &reason); !denied.isNull()) {
        const QString what = denied == file ? shown : shownPath(denied);
        return refused(
            error, QFileDevice::PermissionsError,
            reason == EROFS
                ? QStringLiteral("\"%1\" is on a disk that cannot be written.").arg(shown)
                : QStringLiteral("You may not change \"%1\": it is read-only to you, "
                                 "as its owner set it.")
                      .arg(what));
    }
    return true;
}

// Whether a test has the replacement stop dead at `step`, as a killed program would: what it
// made and its note stay where they are.
bool cutShortAt(const char* step, ReplacementNote& note, Error* error)
{
    const FileOperationHooks& hooks = fileOperationHooks();
    if (!hooks.cutShort || !hooks.cutShort(QLatin1String(step)))
        return false;
    note.keep();
    return !Error::fail(error, FileErrorDomain, QFileDevice::AbortError,
                        QStringLiteral("The replacement was cut short."));
}

bool replaceInFolder(const HeldFolder& held, const QFileInfo& named, const QString& shown,
                     const std::function<bool(const QString& written, Error* error)>& write,
                     const std::function<bool(const QString& written, Error* error)>& beforePlacing,
                     Error* error)
{
    const QFileInfo target(named.absoluteFilePath());
    const QString file = target.absoluteFilePath();
    const ItemInfo there(file);
    const bool replacing = there.existsOrIsLink();
    // What is replaced is decided now: the item there, or nothing.
    const std::optional<ReplacementNote::Identity> decided =
        replacing ? ReplacementNote::identityAt(file) : std::nullopt;
    const auto note = std::make_shared<ReplacementNote>(file);
    const auto noted = [](const QString& path) { return path; };
    // A step that failed in a folder moved away meanwhile failed for that.
    const auto movedAway = [&] {
        return !held.isAt()
               && refused(error, QFileDevice::OpenError,
                          QStringLiteral("The folder \"%1\" was moved, renamed or deleted while "
                                         "\"%2\" was saved in it.")
                              .arg(shownPath(held.path()), QFileInfo(shown).fileName()));
    };
    // A new sibling, so that putting it in place is a rename within one folder.
    QString reason;
    const QString written = makeWritingSibling(target, &reason);
    if (written.isNull())
        return Error::fail(
            error, FileErrorDomain, QFileDevice::WriteError,
            QStringLiteral("No file can be written beside \"%1\": %2").arg(shown, reason));
    // The writer makes the item itself; what it made is removed through the folder held,
    // wherever it went. (The name's folder is noted while it is there.)
    note->noteItemAt(ReplacementNote::Role::Writing, written);
    removeEmptyFolder(written);
    note->awaitWriting(written);
    const bool wrote = write(written, error);
    note->endAwaiting();
    if (!wrote) {
        // The user knows the file by its own name, not by its hidden sibling's.
        if (error)
            error->description.replace(shownPath(written), shown);
        held.remove(written, note);
        movedAway();
        return false;
    }
    // (Once, where its writer did not tell it.)
    note->noteItemAt(ReplacementNote::Role::Writing, written);
    if (cutShortAt("written", *note, error))
        return false;
    // A folder goes only for a folder: a file in its place would take everything in it.
    // (Looked at in the folder held: the folder may have moved since.)
    struct stat writtenStatus = {};
    const bool writtenIsFolder =
        ::fstatat(held.descriptor(),
                  nativeFromPath(written.mid(written.lastIndexOf(u'/') + 1)).constData(),
                  &writtenStatus, AT_SYMLINK_NOFOLLOW)
            == 0
        && S_ISDIR(writtenStatus.st_mode);
    if (there.isDir() && !writtenIsFolder) {
        held.remove(written, note);
        return Error::fail(
            error, FileErrorDomain, QFileDevice::WriteError,
            QStringLiteral("\"%1\" is a folder: a file cannot replace it.").arg(shown));
    }
    giveWhatTheOldHad(replacing ? nativeFromPath(file) : QByteArray(), nativeFromPath(written),
                      creationMask());
    // On the disk before it takes the item's place, and marked complete.
    if (!syncItem(written, error)) {
        held.remove(written, note);
        movedAway();
        return false;
    }
    const CompleteSibling complete = moveToCompleteSibling(written, target, error, *note,
                                                           ReplacementNote::Role::Complete, noted);
    if (complete.isNull()) {
        held.remove(written, note);
        movedAway();
        return false;
    }
    if (cutShortAt("complete", *note, error))
        return false;
    // The last moment: what is there now is what goes, and the folder must still be where
    // the user knows it (else the new item would land in a folder moved away, or none).
    const auto abandon = [&complete, &held, &note] {
        held.remove(complete.sibling, note);
        return false;
    };
    if (beforePlacing && !beforePlacing(complete.item, error))
        return abandon();
    if (!held.isAt()) {
        abandon();
        return movedAway();
    }
    // The old item goes once the new one has its place: it must be able to go, or the
    // replacement would leave it beside the new one.
    if (replacing) {
        int reason = 0;
        if (const QString denied = firstNotWritable(file, &reason); !denied.isNull()) {
            abandon();
            return refused(error, QFileDevice::PermissionsError,
                           QStringLiteral("You may not change \"%1\": it is read-only to you, as "
                                          "its owner set it.")
                               .arg(shown));
        }
    }
    // Work that was told to stop (cancelled, or let go once a stop stopped waiting for it)
    // puts nothing in place, however late its disk answers; nor does a replacement whose item
    // another save replaced meanwhile (a newer export to the same file): that one stays.
    const auto replacedMeanwhile = [&] {
        abandon();
        return refused(error, QFileDevice::WriteError,
                       QStringLiteral("\"%1\" was replaced by another save while this one was "
                                      "written: it stays as that save left it.")
                           .arg(shown));
    };
    if (workOfThisThreadIsStopped()) {
        abandon();
        return Error::fail(error, CancelledErrorDomain, 0,
                           QStringLiteral("The writing of \"%1\" was stopped.").arg(shown));
    }
    if (ReplacementNote::identityAt(file) != decided)
        return replacedMeanwhile();

    CompleteSibling old; // the replaced item, once aside
    if (!replacing) {
        if (!moveItemToFreePath(complete.item, file, error)) {
            abandon();
            movedAway();
            return false;
        }
        if (complete.sibling != complete.item)
            removeEmptyFolder(complete.sibling);
    } else {
        // The old item takes the complete sibling's place.
        if (const std::optional<ReplacementNote::Identity> oldItem =
                ReplacementNote::identityAt(file))
            note->note(ReplacementNote::Role::Aside, complete.item, *oldItem);
        switch (exchangeItems(complete.item, file, error)) {
        case ExchangeResult::Exchanged:
            // (Another save may have put its item there since the look above: it goes back.)
            if (ReplacementNote::identityAt(complete.item) != decided) {
                if (exchangeItems(complete.item, file) == ExchangeResult::Exchanged)
                    return replacedMeanwhile();
                // (Both stay where they are, that item under the hidden name, for the user.)
                return refused(error, QFileDevice::RenameError,
                               QStringLiteral("\"%1\" was replaced by another save while this "
                                              "one was written, and that save's file is now "
                                              "\"%2\".")
                                   .arg(shown, shownPath(complete.item)));
            }
            old = complete;
            if (cutShortAt("exchanged", *note, error))
                return false;
            break;
        case ExchangeResult::Failed:
            abandon();
            movedAway();
            return false;
        case ExchangeResult::Unsupported: {
            // Two steps: the old item stays whole under a sibling's name until the new one
            // has its place, and a start after a crash between them puts one back.
            Error moveError;
            old = moveToCompleteSibling(file, target, &moveError, *note,
                                        ReplacementNote::Role::Aside, noted);
            if (old.isNull()) {
                abandon();
                return Error::fail(error, FileErrorDomain, QFileDevice::RenameError,
                                   QStringLiteral("\"%1\" cannot be replaced: %2")
                                       .arg(shown, moveError.description));
            }
            if (ReplacementNote::identityAt(old.item) != decided) {
                moveItemToFreePath(old.item, file);
                if (old.sibling != old.item)
                    removeEmptyFolder(old.sibling);
                return replacedMeanwhile();
            }
            if (cutShortAt("aside", *note, error))
                return false;
            if (!moveItemToFreePath(complete.item, file, &moveError)) {
                moveItemToFreePath(old.item, file);
                if (old.sibling != old.item)
                    removeEmptyFolder(old.sibling);
                abandon();
                return Error::fail(error, FileErrorDomain, QFileDevice::RenameError,
                                   QStringLiteral("\"%1\" cannot be put in place: %2")
                                       .arg(shown, moveError.description));
            }
            if (complete.sibling != complete.item)
                removeEmptyFolder(complete.sibling);
            break;
        }
        }
    }
    syncFolderOf(file);
    // (Seen to be removable just before; should it not go all the same, it stays, hidden,
    // as does one whose removal the program's end cuts short. A large one, a large merge's
    // records, goes aside: the new item is in place and the user need not wait for it. The
    // note goes with the removal, so that a kill meanwhile leaves it to the next start.)
    Error removal;
    note->keep();
    if (!old.isNull()
        && !removeItemAsideIfLarge(held.descriptor(), held.path(), old.sibling, &removal,
                                   [note] { note->keep(false); }))
        qWarning().noquote() << removal.description;
    if (old.isNull())
        note->keep(false);
    return true;
}

} // namespace

bool hasSiblingForm(ReplacementNote::Role role, const QString& path, const QString& item)
{
    const qsizetype itemSlash = item.lastIndexOf(u'/');
    const qsizetype slash = path.lastIndexOf(u'/');
    if (itemSlash < 0 || slash < 0)
        return false;
    const QString folder = item.left(itemSlash);
    const QString name = item.mid(itemSlash + 1);
    if (name.isEmpty())
        return false;
    const QString entry = path.mid(slash + 1);
    if (path.left(slash) == folder)
        return isSiblingName(entry, name,
                             role == ReplacementNote::Role::Writing ? writingMark : completeMark);
    // A shortened name's complete item, kept under its own name in a private folder beside it.
    if (role != ReplacementNote::Role::Complete && role != ReplacementNote::Role::Aside)
        return false;
    const QString holder = path.left(slash);
    const qsizetype holderSlash = holder.lastIndexOf(u'/');
    return isShortened(name) && entry == name && holderSlash >= 0
           && holder.left(holderSlash) == folder
           && isSiblingName(holder.mid(holderSlash + 1), name, completeMark);
}

bool mayReplaceItem(const QString& path, Error* error)
{
    const QString resolved = followLinks(path, error);
    if (resolved.isNull())
        return false;
    const QFileInfo named(resolved);
    return placeAllowsReplacing(named.absolutePath(), named.absoluteFilePath(), shownPath(path),
                                error);
}

bool replaceItem(const QString& path,
                 const std::function<bool(const QString& written, Error* error)>& write,
                 Error* error,
                 const std::function<bool(const QString& written, Error* error)>& beforePlacing)
{
    const QString resolved = followLinks(path, error);
    if (resolved.isNull())
        return false;
    const QFileInfo named(resolved);
    const QString shown = shownPath(path);
    if (!placeAllowsReplacing(named.absolutePath(), named.absoluteFilePath(), shown, error))
        return false;
    const HeldFolder held(named.absolutePath());
    if (held.failure() != 0)
        return refused(error, QFileDevice::OpenError,
                       QStringLiteral("The folder \"%1\" of \"%2\" cannot be opened: %3")
                           .arg(shownPath(named.absolutePath()), shownFileName(named.fileName()),
                                systemErrorText(held.failure())));
    return replaceInFolder(held, named, shown, write, beforePlacing, error);
}

bool replaceFile(const QString& path, const QByteArray& bytes, Error* error)
{
    return replaceItem(
        path,
        [&bytes](const QString& written, Error* writeError) {
            NewFileDevice file(written);
            if (!file.create(writeError))
                return false;
            file.write(bytes); // a failure is kept for finish()
            return file.finish(writeError);
        },
        error);
}

bool recoverInterruptedReplacement(const QString& path)
{
    // A replacement through a link works beside the item the link leads to.
    const QString resolved = followLinks(path);
    if (resolved.isNull())
        return false;
    bool recovered = false;
    for (const QString& note : notesOfItem(QFileInfo(resolved).absoluteFilePath()))
        recovered = recoverFromNote(note) || recovered;
    return recovered;
}

bool putBackCompleteSibling(const QString& path,
                            const std::function<bool(const QString& sibling)>& isTheItem)
{
    const QString resolved = followLinks(path);
    if (resolved.isNull() || !isTheItem)
        return false;
    const QFileInfo target(QFileInfo(resolved).absoluteFilePath());
    const QString item = target.absoluteFilePath();
    if (ItemInfo(item).existsOrIsLink())
        return false;
    for (const QString& sibling : siblingsOf(target, completeMark)) {
        // The sibling itself, or what it keeps under the item's own name.
        const QString kept = nameKeptIn(sibling, siblingKey(target.fileName()));
        const QString candidate = kept.isNull() ? sibling : sibling + u'/' + kept;
        if (!isTheItem(candidate))
            continue;
        Error error;
        if (!moveItemToFreePath(candidate, item, &error)) {
            qWarning().noquote() << error.description;
            return false;
        }
        syncFolderOf(item);
        if (!kept.isNull())
            ::rmdir(nativeFromPath(sibling).constData());
        return true;
    }
    return false;
}

namespace {

// Mends what interrupted replacements left beside the item in a folder of the program's own,
// where every sibling is the program's: with no item at the path, the newest complete
// sibling takes its place; then the other siblings go.
void recoverSiblingsInOwnFolder(const QString& path)
{
    const QFileInfo target(path);
    const QStringList complete = siblingsOf(target, completeMark);
    const QStringList writing = siblingsOf(target, writingMark);
    if (!ItemInfo(path).existsOrIsLink() && !complete.isEmpty()) {
        // The newest complete copy: the new item of a replacement that got no further,
        // else the old one it had moved aside; the sibling itself, or what it keeps under
        // the item's own name.
        const QString& newest = complete.first();
        const QString kept = nameKeptIn(newest, siblingKey(target.fileName()));
        const QString item = kept.isNull() ? newest : newest + u'/' + kept;
        Error error;
        if (!moveItemToFreePath(item, path, &error)) {
            qWarning().noquote() << error.description;
            return;
        }
        syncFolderOf(path);
    }
    if (!ItemInfo(path).existsOrIsLink())
        return;
    // With the item in place, the rest are the unfinished writes and replaced copies of
    // earlier replacements.
    for (const QStringList& leftovers : {complete, writing}) {
        for (const QString& leftover : leftovers)
            removeItem(leftover);
    }
}

} // namespace

void recoverInterruptedReplacements(const QString& folder)
{
    // Each item once, however many siblings it has.
    QSet<QString> keys;
    const QString dir = folder.endsWith(u'/') ? folder.chopped(1) : folder;
    const QStringList names = folderEntries(dir);
    for (const QString& name : names) {
        const qsizetype markAt = name.size() - uniqueLength - 1;
        if (markAt < 2 || !name.startsWith(QLatin1Char('.'))
            || (name.at(markAt) != writingMark && name.at(markAt) != completeMark))
            continue;
        keys.insert(name.mid(1, markAt - 1));
    }
    // A long name's siblings are named after a shortened name: the item is found by its
    // own, or where it is not there, by the name its complete sibling keeps it under.
    QSet<QString> items;
    for (const QString& name : names) {
        if (keys.isEmpty())
            break;
        const QString key = siblingKey(name);
        if (key != name && keys.remove(key))
            items.insert(name);
    }
    for (const QString& key : std::as_const(keys)) {
        QString item = key;
        if (key.contains(digestMark)) {
            for (const QString& sibling : siblingsOf(QFileInfo(dir + u'/' + key), completeMark)) {
                if (const QString kept = nameKeptIn(sibling, key); !kept.isNull()) {
                    item = kept;
                    break;
                }
            }
        }
        items.insert(item);
    }
    for (const QString& item : std::as_const(items))
        recoverSiblingsInOwnFolder(dir + u'/' + item);
}

bool removeItemAndSiblingsOutOfSight(const QString& path, Error* error)
{
    // The siblings before the item: a kill between the two leaves the item, never a sibling
    // without it. (One whose removal is under way goes on going under its new name.)
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    for (const QChar mark : {completeMark, writingMark}) {
        for (const QString& sibling : siblingsOf(target, mark)) {
            Error failure;
            if (!removeItemOutOfSight(sibling, &failure))
                qWarning().noquote() << failure.description;
        }
    }
    return removeItemOutOfSight(path, error);
}

// ==== NewFileDevice ======================================================================

namespace {

// Bytes gathered before they go to the system: the PDF writer writes in small pieces.
constexpr qsizetype bufferSize = 64 * 1024;

} // namespace

NewFileDevice::NewFileDevice(const QString& path, AtPath atPath) : _path(path), _atPath(atPath)
{}

NewFileDevice::~NewFileDevice()
{
    if (_descriptor >= 0) {
        ::close(_descriptor);
        ::unlink(nativeFromPath(_path).constData());
    }
}

bool NewFileDevice::create(Error* error)
{
    Q_ASSERT(_descriptor < 0);
    const QByteArray name = nativeFromPath(_path);
    const bool free = _atPath == AtPath::Nothing;
    // Readable by this user alone until it is complete (see the header).
    _descriptor = ::open(name.constData(),
                         O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (free ? O_EXCL : 0), 0600);
    if (_descriptor < 0) {
        setErrorString(systemErrorText(errno));
        return writeFailure(error, _path, errorString());
    }
    if (!free) {
        // Only the caller's own empty file is taken, and made this user's alone.
        struct stat status = {};
        if (::fstat(_descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0
            || status.st_uid != ::geteuid() || status.st_nlink != 1
            || ::fchmod(_descriptor, 0600) != 0) {
            ::close(_descriptor);
            _descriptor = -1;
            setErrorString(QStringLiteral("another file is there"));
            return writeFailure(error, _path, errorString());
        }
    }
    // A replacement writing its new item here notes it.
    itemMade(_path, _descriptor);
    _buffer.reserve(bufferSize);
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool NewFileDevice::flushBuffer()
{
    if (_failure == 0 && !_buffer.isEmpty()
        && !FileWrapper::writeAll(_descriptor, _buffer.constData(), _buffer.size())) {
        _failure = errno;
        setErrorString(systemErrorText(_failure));
    }
    _buffer.clear();
    return _failure == 0;
}

qint64 NewFileDevice::readData(char* data, qint64 size)
{
    Q_UNUSED(data);
    Q_UNUSED(size);
    return -1;
}

qint64 NewFileDevice::writeData(const char* data, qint64 size)
{
    if (_failure != 0 || _descriptor < 0)
        return -1;
    _written += size;
    if (_buffer.size() + size < bufferSize) {
        _buffer.append(data, size);
        return size;
    }
    // A large piece goes to the system as it is, without a copy.
    if (!flushBuffer())
        return -1;
    if (size < bufferSize) {
        _buffer.append(data, size);
        return size;
    }
    if (!FileWrapper::writeAll(_descriptor, data, size)) {
        _failure = errno;
        setErrorString(systemErrorText(_failure));
        return -1;
    }
    return size;
}

bool NewFileDevice::fail(Error* error, const QString& reason)
{
    setErrorString(reason);
    ::close(_descriptor);
    _descriptor = -1;
    ::unlink(nativeFromPath(_path).constData());
    QIODevice::close();
    return writeFailure(error, _path, reason);
}

bool NewFileDevice::finish(Error* error)
{
    if (_descriptor < 0) {
        setErrorString(QStringLiteral("it was never opened"));
        return writeFailure(error, _path, errorString());
    }
    if (!flushBuffer())
        return fail(error, systemErrorText(_failure));
    int synced;
    do
        synced = ::fdatasync(_descriptor);
    while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno != EINVAL && errno != EROFS)
        return fail(error, systemErrorText(errno));
    struct stat status = {};
    if (::fstat(_descriptor, &status) != 0)
        return fail(error, systemErrorText(errno));
    if (status.st_size != _written)
        return fail(error, QStringLiteral("it holds %1 of the %2 bytes written")
                               .arg(qint64(status.st_size))
                               .arg(_written));
    const int closed = ::close(_descriptor);
    _descriptor = -1;
    if (closed != 0) {
        const int number = errno;
        ::unlink(nativeFromPath(_path).constData());
        QIODevice::close();
        setErrorString(systemErrorText(number));
        return writeFailure(error, _path, errorString());
    }
    QIODevice::close();
    return true;
}

} // namespace platform
