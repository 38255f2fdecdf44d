#include "platform/core/Replacement.h"

#include "platform/core/Error.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"

#include <QCryptographicHash>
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

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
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
    if (QFile::encodeName(name).size() <= longestKey)
        return name;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1)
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
        bytes += QFile::encodeName(character).size();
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
        QFile::encodeName(siblingPrefix(target, writingMark) + QString(uniqueLength, u'X'));
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    *reason = systemErrorText(errno);
    return QString();
}

// Moves the item to a free ".<name>~XXXXXX" beside the target; its new path, or null.
QString moveToCompleteSibling(const QString& item, const QFileInfo& target, Error* error)
{
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = siblingPrefix(target, completeMark);
        for (int i = 0; i < uniqueLength; ++i)
            name += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
        if (moveItemToFreePath(item, name, error))
            return name;
        // Only a name taken by chance is tried again.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return QString();
    }
    return QString();
}

// The leftovers of replacements of the target: siblings with the mark, newest first.
QFileInfoList siblingsOf(const QFileInfo& target, QChar mark)
{
    const QString prefix = QLatin1Char('.') + siblingKey(target.fileName()) + mark;
    QFileInfoList found;
    const QFileInfoList entries = target.absoluteDir().entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.size() != prefix.size() + uniqueLength || !name.startsWith(prefix))
            continue;
        const bool unique = std::all_of(name.cbegin() + prefix.size(), name.cend(), [](QChar c) {
            return c.isLetterOrNumber() && c.unicode() < 128;
        });
        if (unique)
            found.append(entry);
    }
    return found;
}

// Writes the folder holding the path out to the disk; a failure costs only the order of
// what a crash keeps, so it is logged.
void syncFolderOf(const QString& path)
{
    Error error;
    if (!syncItem(QFileInfo(path).absolutePath(), &error))
        qWarning().noquote() << error.description;
}

bool writeFailure(Error* error, const QString& path, const QString& reason)
{
    return Error::fail(error, FileErrorDomain, QFileDevice::WriteError,
                       QStringLiteral("The file \"%1\" cannot be written: %2")
                           .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

bool replaceItem(const QString& path,
                 const std::function<bool(const QString& written, Error* error)>& write,
                 Error* error)
{
    const QString resolved = followLinks(path, error);
    if (resolved.isNull())
        return false;
    const QFileInfo target(resolved);
    const QString shown = QDir::toNativeSeparators(path);
    // A new sibling, so that putting it in place is a rename within one folder.
    QString reason;
    const QString written = makeWritingSibling(target, &reason);
    if (written.isNull())
        return Error::fail(
            error, FileErrorDomain, QFileDevice::WriteError,
            QStringLiteral("No file can be written beside \"%1\": %2").arg(shown, reason));
    // The writer makes the item itself.
    QDir().rmdir(written);

    if (!write(written, error)) {
        // The user knows the file by its own name, not by its hidden sibling's.
        if (error)
            error->description.replace(QDir::toNativeSeparators(written), shown);
        removeItem(written);
        return false;
    }
    // On the disk before it takes the item's place, and marked complete.
    if (!syncItem(written, error)) {
        removeItem(written);
        return false;
    }
    const QString complete = moveToCompleteSibling(written, target, error);
    if (complete.isNull()) {
        removeItem(written);
        return false;
    }

    const QString file = target.absoluteFilePath();
    const bool replacing = target.exists() || target.isSymLink();
    QString old; // the replaced item, once aside
    if (!replacing) {
        if (!moveItemToFreePath(complete, file, error)) {
            removeItem(complete);
            return false;
        }
    } else {
        switch (exchangeItems(complete, file, error)) {
        case ExchangeResult::Exchanged: old = complete; break;
        case ExchangeResult::Failed: removeItem(complete); return false;
        case ExchangeResult::Unsupported: {
            // Two steps: the old item stays whole under a sibling's name until the new one
            // has its place, and a start after a crash between them puts one back.
            Error moveError;
            old = moveToCompleteSibling(file, target, &moveError);
            if (old.isNull()) {
                removeItem(complete);
                return Error::fail(error, FileErrorDomain, QFileDevice::RenameError,
                                   QStringLiteral("\"%1\" cannot be replaced: %2")
                                       .arg(shown, moveError.description));
            }
            if (!moveItemToFreePath(complete, file, &moveError)) {
                moveItemToFreePath(old, file);
                removeItem(complete);
                return Error::fail(error, FileErrorDomain, QFileDevice::RenameError,
                                   QStringLiteral("\"%1\" cannot be put in place: %2")
                                       .arg(shown, moveError.description));
            }
            break;
        }
        }
    }
    syncFolderOf(file);
    if (!old.isNull())
        removeItem(old);
    return true;
}

bool recoverInterruptedReplacement(const QString& path)
{
    // A replacement through a link works beside the item the link leads to.
    const QString resolved = followLinks(path);
    if (resolved.isNull())
        return false;
    const QFileInfo target(resolved);
    const QFileInfoList complete = siblingsOf(target, completeMark);
    const QFileInfoList writing = siblingsOf(target, writingMark);
    bool recovered = false;
    if (!target.exists() && !target.isSymLink() && !complete.isEmpty()) {
        // The newest complete copy: the new item of a replacement that got no further,
        // else the old one it had moved aside.
        Error error;
        recovered = moveItemToFreePath(complete.first().absoluteFilePath(),
                                       target.absoluteFilePath(), &error);
        if (!recovered) {
            qWarning().noquote() << error.description;
            return false;
        }
        syncFolderOf(target.absoluteFilePath());
    }
    if (!QFileInfo::exists(target.absoluteFilePath()) && !target.isSymLink())
        return false;
    // With the item in place, the rest are the unfinished writes and replaced copies of
    // earlier replacements.
    for (const QFileInfoList& leftovers : {complete, writing}) {
        for (const QFileInfo& leftover : leftovers) {
            if (leftover.exists() || leftover.isSymLink())
                removeItem(leftover.absoluteFilePath());
        }
    }
    return recovered;
}

void recoverInterruptedReplacements(const QString& folder)
{
    // Each item once, however many siblings it has.
    QSet<QString> keys;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const qsizetype markAt = name.size() - uniqueLength - 1;
        if (markAt < 2 || !name.startsWith(QLatin1Char('.'))
            || (name.at(markAt) != writingMark && name.at(markAt) != completeMark))
            continue;
        keys.insert(name.mid(1, markAt - 1));
    }
    // A long name's siblings are named after a shortened name: the item is found by its
    // own. One that is not there comes back under the shortened name.
    QSet<QString> items;
    for (const QString& name : names) {
        if (keys.isEmpty())
            break;
        const QString key = siblingKey(name);
        if (key != name && keys.remove(key))
            items.insert(name);
    }
    items.unite(keys);
    for (const QString& item : std::as_const(items))
        recoverInterruptedReplacement(dir.filePath(item));
}

// ==== NewFileDevice ======================================================================

namespace {

// Bytes gathered before they go to the system: the PDF writer writes in small pieces.
constexpr qsizetype bufferSize = 64 * 1024;

} // namespace

NewFileDevice::NewFileDevice(const QString& path) : _path(path)
{}

NewFileDevice::~NewFileDevice()
{
    if (_descriptor >= 0) {
        ::close(_descriptor);
        ::unlink(QFile::encodeName(_path).constData());
    }
}

bool NewFileDevice::create(Error* error)
{
    Q_ASSERT(_descriptor < 0);
    _descriptor =
        ::open(QFile::encodeName(_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (_descriptor < 0)
        return writeFailure(error, _path, systemErrorText(errno));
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
    _buffer.append(data, size);
    _written += size;
    if (_buffer.size() >= bufferSize && !flushBuffer())
        return -1;
    return size;
}

bool NewFileDevice::fail(Error* error, const QString& reason)
{
    ::close(_descriptor);
    _descriptor = -1;
    ::unlink(QFile::encodeName(_path).constData());
    QIODevice::close();
    return writeFailure(error, _path, reason);
}

bool NewFileDevice::finish(Error* error)
{
    if (_descriptor < 0)
        return writeFailure(error, _path, QStringLiteral("it was never opened"));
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
        ::unlink(QFile::encodeName(_path).constData());
        QIODevice::close();
        return writeFailure(error, _path, systemErrorText(number));
    }
    QIODevice::close();
    return true;
}

} // namespace platform
