#include "platform/core/ReplacementNotes.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Replacement.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString notePrefix = QStringLiteral("Replacing-");
const QString noteSuffix = QStringLiteral(".note");

const char* roleName(ReplacementNote::Role role)
{
    switch (role) {
    case ReplacementNote::Role::Writing: return "writing";
    case ReplacementNote::Role::Complete: return "complete";
    case ReplacementNote::Role::Holder: return "holder";
    case ReplacementNote::Role::Aside: return "aside";
    }
    return "";
}

struct Notes
{
    QMutex mutex;
    QString folder;
    // The notes of replacements under way in this process.
    QSet<QString> live;
    // The paths writers are about to make new items at, and the notes awaiting them.
    QHash<QString, ReplacementNote*> awaited;
};

Notes& notes()
{
    // Never destroyed: the settings' last write, made as the process ends (from the
    // destructor of another static), still makes its folder and replaces its file.
    static Notes* const instance = new Notes;
    return *instance;
}

QString withoutSeparator(const QString& folder)
{
    return folder.endsWith(u'/') && folder.size() > 1 ? folder.chopped(1) : folder;
}

std::optional<ReplacementNote::Identity> identityFrom(int folder, const char* path, int flags)
{
    struct statx status = {};
    if (::statx(folder, path, flags, STATX_INO | STATX_BTIME, &status) != 0)
        return std::nullopt;
    ReplacementNote::Identity identity;
    identity.device = (quint64(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity.inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME)
        identity.born = qint64(status.stx_btime.tv_sec) * 1'000'000'000 + status.stx_btime.tv_nsec;
    return identity;
}

// One noted path.
struct NotedItem
{
    ReplacementNote::Role role = ReplacementNote::Role::Writing;
    ReplacementNote::Identity identity;
    QString path;

    // Whether the item at the path is the one noted.
    bool isThere() const
    {
        const std::optional<ReplacementNote::Identity> there = ReplacementNote::identityAt(path);
        return there && *there == identity;
    }
};

struct ReadNote
{
    QString item;
    QList<NotedItem> noted;
};

// The longest line of a note: its role, three numbers and a path of the longest the system
// takes, each of its bytes percent-encoded.
constexpr qsizetype longestLine = 80 + 3 * PATH_MAX;

// Reads one line of a note into `read`: its item (the first line), then each item the
// replacement noted beside it, when it has the form of the item's siblings in its role.
// Anything else is left out: a note tells only of what the replacement made.
void readNoteLine(const QByteArray& line, ReadNote& read)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 5)
        return;
    const QString path = pathFromNative(QByteArray::fromPercentEncoding(fields.at(4)));
    if (!path.startsWith(u'/'))
        return;
    if (fields.at(0) == "item") {
        if (read.item.isEmpty())
            read.item = path;
        return;
    }
    if (read.item.isEmpty())
        return;
    NotedItem noted;
    bool device = false;
    bool inode = false;
    bool born = false;
    noted.identity.device = fields.at(1).toULongLong(&device);
    noted.identity.inode = fields.at(2).toULongLong(&inode);
    noted.identity.born = fields.at(3).toLongLong(&born);
    noted.path = path;
    if (!device || !inode || !born)
        return;
    if (fields.at(0) == "writing")
        noted.role = ReplacementNote::Role::Writing;
    else if (fields.at(0) == "complete")
        noted.role = ReplacementNote::Role::Complete;
    else if (fields.at(0) == "holder")
        noted.role = ReplacementNote::Role::Holder;
    else if (fields.at(0) == "aside")
        noted.role = ReplacementNote::Role::Aside;
    else
        return;
    if (hasSiblingForm(noted.role, noted.path, read.item))
        read.noted.append(noted);
}

// The note's item and what it noted, the whole note read; nothing for a note that names no
// item, and then *unreadable is the system's error when it is there but could not be read
// now (which a later start may), else 0.
std::optional<ReadNote> readNote(const QString& file, int* unreadable)
{
    *unreadable = 0;
    const int descriptor = ::open(nativeFromPath(file).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        *unreadable = errno == ENOENT ? 0 : errno;
        return std::nullopt;
    }
    ReadNote read;
    QByteArray line;
    bool overlong = false; // the line read is none of a note's, and left out
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *unreadable = errno;
            ::close(descriptor);
            return std::nullopt;
        }
        if (got == 0)
            break;
        qsizetype from = 0;
        for (qsizetype at = 0; at < got; ++at) {
            if (buffer[at] != '\n')
                continue;
            if (!overlong) {
                line.append(buffer + from, at - from);
                readNoteLine(line, read);
            }
            line.clear();
            overlong = false;
            from = at + 1;
        }
        if (!overlong)
            line.append(buffer + from, got - from);
        if (line.size() > longestLine) {
            line.clear();
            overlong = true;
        }
    }
    ::close(descriptor);
    // (A last line without its end, cut short by a kill while it was written, is left out.)
    if (read.item.isEmpty())
        return std::nullopt;
    return read;
}

QByteArray noteLine(const char* role, const ReplacementNote::Identity& item, const QString& path)
{
    return QByteArray(role) + ' ' + QByteArray::number(item.device) + ' '
           + QByteArray::number(item.inode) + ' ' + QByteArray::number(item.born) + ' '
           + nativeFromPath(path).toPercentEncoding("/") + '\n';
}

} // namespace

ReplacementNote::ReplacementNote(const QString& item)
{
    Notes& all = notes();
    QString folder;
    {
        const QMutexLocker lock(&all.mutex);
        folder = withoutSeparator(all.folder);
    }
    if (folder.isEmpty() || item.startsWith(folder + u'/'))
        return;
    QByteArray pattern =
        nativeFromPath(folder + u'/' + notePrefix) + "XXXXXX" + nativeFromPath(noteSuffix);
    _descriptor =
        ::mkostemps(pattern.data(), int(nativeFromPath(noteSuffix).size()), O_APPEND | O_CLOEXEC);
    if (_descriptor < 0)
        return; // (nothing can be noted: a kill leaves what it made where it is)
    _file = pathFromNative(pattern);
    {
        const QMutexLocker lock(&all.mutex);
        all.live.insert(_file);
    }
    const QByteArray line = noteLine("item", {}, item);
    if (::write(_descriptor, line.constData(), size_t(line.size())) != line.size()) {
        ::close(_descriptor);
        _descriptor = -1;
    }
}

ReplacementNote::~ReplacementNote()
{
    endAwaiting();
    if (_file.isEmpty())
        return;
    if (_descriptor >= 0)
        ::close(_descriptor);
    if (!_kept)
        ::unlink(nativeFromPath(_file).constData());
    Notes& all = notes();
    const QMutexLocker lock(&all.mutex);
    all.live.remove(_file);
}

std::optional<ReplacementNote::Identity> ReplacementNote::identityAt(const QString& path)
{
    return identityFrom(AT_FDCWD, nativeFromPath(path).constData(), AT_SYMLINK_NOFOLLOW);
}

std::optional<ReplacementNote::Identity> ReplacementNote::identityOf(int descriptor)
{
    return identityFrom(descriptor, "", AT_EMPTY_PATH);
}

void ReplacementNote::note(Role role, const QString& path, const Identity& item)
{
    if (_descriptor < 0)
        return;
    if (role == Role::Writing) {
        // Once, whether the writer or the replacement tells it.
        if (item == _written)
            return;
        _written = item;
    }
    const QByteArray line = noteLine(roleName(role), item, path);
    // One write: a line is there whole or, cut short by a kill, left out by the reader.
    if (::write(_descriptor, line.constData(), size_t(line.size())) != line.size()) {
        ::close(_descriptor);
        _descriptor = -1;
    }
}

void ReplacementNote::noteItemAt(Role role, const QString& path)
{
    if (const std::optional<Identity> item = identityAt(path))
        note(role, path, *item);
}

void ReplacementNote::awaitWriting(const QString& path)
{
    if (_descriptor < 0)
        return;
    endAwaiting();
    _awaited = path;
    Notes& all = notes();
    const QMutexLocker lock(&all.mutex);
    all.awaited.insert(path, this);
}

void ReplacementNote::endAwaiting()
{
    if (_awaited.isEmpty())
        return;
    Notes& all = notes();
    const QMutexLocker lock(&all.mutex);
    all.awaited.remove(std::exchange(_awaited, QString()));
}

void itemMade(const QString& path, int descriptor)
{
    Notes& all = notes();
    const QMutexLocker lock(&all.mutex);
    if (all.awaited.isEmpty())
        return;
    ReplacementNote* awaiting = all.awaited.value(path);
    if (!awaiting)
        return;
    const std::optional<ReplacementNote::Identity> made =
        descriptor >= 0 ? ReplacementNote::identityOf(descriptor)
                        : ReplacementNote::identityAt(path);
    // (Under the lock: the replacement does not end its awaiting meanwhile.)
    if (made)
        awaiting->note(ReplacementNote::Role::Writing, path, *made);
}

bool isReplacementNote(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return name.startsWith(notePrefix) && name.endsWith(noteSuffix);
}

bool recoverFromNote(const QString& note)
{
    {
        Notes& all = notes();
        const QMutexLocker lock(&all.mutex);
        if (all.live.contains(note))
            return false;
    }
    int unreadable = 0;
    const std::optional<ReadNote> read = readNote(note, &unreadable);
    if (unreadable != 0) {
        // Kept: what it names is mended once it can be read.
        qWarning().noquote() << QStringLiteral("The note \"%1\" cannot be read: %2")
                                    .arg(shownPath(note), systemErrorText(unreadable));
        return false;
    }
    bool recovered = false;
    if (read) {
        QList<NotedItem> there;
        for (const NotedItem& noted : read->noted) {
            if (noted.isThere())
                there.append(noted);
        }
        struct stat status = {};
        const QByteArray item = nativeFromPath(read->item);
        if (::lstat(item.constData(), &status) != 0 && errno == ENOENT) {
            // The new item when it is complete, else the old one.
            std::optional<NotedItem> back;
            for (const ReplacementNote::Role role :
                 {ReplacementNote::Role::Complete, ReplacementNote::Role::Aside}) {
                for (const NotedItem& noted : std::as_const(there)) {
                    if (!back && noted.role == role)
                        back = noted;
                }
            }
            Error error;
            if (back && moveItemToFreePath(back->path, read->item, &error)) {
                recovered = true;
                there.removeIf(
                    [&back](const NotedItem& noted) { return noted.identity == back->identity; });
                syncFolderEntries(QFileInfo(read->item).absolutePath() + QStringLiteral("/."));
            } else if (back) {
                qWarning().noquote() << error.description;
            }
        }
        for (const NotedItem& noted : std::as_const(there)) {
            if (noted.role != ReplacementNote::Role::Holder)
                removeItem(noted.path);
        }
        // A private folder last, and only when nothing else is in it.
        for (const NotedItem& noted : std::as_const(there)) {
            if (noted.role == ReplacementNote::Role::Holder)
                ::rmdir(nativeFromPath(noted.path).constData());
        }
    }
    ::unlink(nativeFromPath(note).constData());
    return recovered;
}

QStringList notesOfItem(const QString& item)
{
    QString folder;
    {
        Notes& all = notes();
        const QMutexLocker lock(&all.mutex);
        folder = withoutSeparator(all.folder);
    }
    QStringList found;
    if (folder.isEmpty())
        return found;
    for (const QString& name : folderEntries(folder, Entries::NotFolders)) {
        if (!isReplacementNote(name))
            continue;
        const QString file = folder + u'/' + name;
        int unreadable = 0;
        if (const std::optional<ReadNote> read = readNote(file, &unreadable);
            read && read->item == item)
            found.append(file);
    }
    return found;
}

void setReplacementNotesFolder(const QString& folder)
{
    Notes& all = notes();
    const QMutexLocker lock(&all.mutex);
    all.folder = folder;
}

QStringList recoverNotedReplacements(const QStringList& entries)
{
    QStringList others;
    for (const QString& entry : entries) {
        if (isReplacementNote(entry))
            recoverFromNote(entry);
        else
            others.append(entry);
    }
    return others;
}

} // namespace platform
