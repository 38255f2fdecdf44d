#include "platform/core/FileNames.h"

#include "platform/core/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMutex>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char16_t escapeBase = 0xDC00;
const QString aliasFolder = QStringLiteral("/proc/self/fd/");

// Whether the character at `i` keeps a byte: a low surrogate in U+DC80..U+DCFF with no
// high surrogate before it.
bool keepsByteAt(const QString& path, qsizetype i)
{
    const char16_t c = path.at(i).unicode();
    return c >= escapeBase + 0x80 && c <= escapeBase + 0xFF
           && !(i > 0 && path.at(i - 1).isHighSurrogate());
}

// The length of the valid UTF-8 character at `i`; 0 when none starts there.
int utf8Length(const QByteArray& bytes, qsizetype i)
{
    const auto c = uchar(bytes.at(i));
    if (c < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        code = c & 0x1F;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        code = c & 0x0F;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        code = c & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto next = uchar(bytes.at(i + k));
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool isUtf8(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8Length(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// A folder or file opened for the run, and the path it stands for.
struct Alias
{
    int descriptor;
    QString path;
};

struct Aliases
{
    QMutex mutex;
    QList<Alias> all;
};

Aliases& aliases()
{
    static Aliases instance;
    return instance;
}

QString aliasPath(int descriptor)
{
    return aliasFolder + QString::number(descriptor);
}

// The descriptor of the item at the path, opened the first time it is asked for, and
// again once another item has taken its place (left open in child processes when
// `inherited`); -1 and the reason when it cannot be opened.
int aliasOf(const QString& path, bool inherited, QString* reason, bool* missing)
{
    const QByteArray native = nativeFromPath(path);
    Aliases& registry = aliases();
    QMutexLocker lock(&registry.mutex);
    for (qsizetype i = registry.all.size() - 1; i >= 0; --i) {
        const Alias& alias = registry.all.at(i);
        if (alias.path != path)
            continue;
        struct stat there = {};
        struct stat opened = {};
        if (::stat(native.constData(), &there) == 0 && ::fstat(alias.descriptor, &opened) == 0
            && there.st_dev == opened.st_dev && there.st_ino == opened.st_ino)
            return alias.descriptor;
        break;
    }
    const int descriptor = ::open(native.constData(), O_PATH | (inherited ? 0 : O_CLOEXEC));
    if (descriptor < 0) {
        if (reason)
            *reason = systemErrorText(errno);
        if (missing)
            *missing = errno == ENOENT || errno == ENOTDIR;
        return -1;
    }
    // An alias given out before keeps its item: paths under it may still be held.
    registry.all.append({descriptor, path});
    return descriptor;
}

// Where the alias at the path's start ends ("/proc/self/fd/<n>"); -1 when it starts with
// none.
qsizetype aliasEnd(const QString& path)
{
    if (!path.startsWith(aliasFolder))
        return -1;
    qsizetype end = aliasFolder.size();
    while (end < path.size() && path.at(end).isDigit())
        ++end;
    if (end == aliasFolder.size() || (end < path.size() && path.at(end) != u'/'))
        return -1;
    return end;
}

QString reachable(const QString& path, bool inherited, QString* reason, bool* missing)
{
    if (missing)
        *missing = false;
    qsizetype last = -1;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (keepsByteAt(path, i))
            last = i;
    if (last < 0)
        return path;
    // The name that keeps the last such bytes ends what is opened.
    qsizetype end = path.indexOf(QLatin1Char('/'), last);
    if (end < 0)
        end = path.size();
    const int descriptor = aliasOf(path.left(end), inherited, reason, missing);
    return descriptor < 0 ? QString() : aliasPath(descriptor) + path.mid(end);
}

QByteArray realPath(const QByteArray& path)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return QByteArray();
    const QByteArray result(real);
    std::free(real);
    return result;
}

// Makes the folder and the folders it is in, as far as they are missing.
void makeFolders(const QByteArray& folder)
{
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        // (One that is there already stays as it is.)
        ::mkdir((slash < 0 ? folder : folder.left(slash)).constData(), 0700);
        if (slash < 0)
            return;
    }
}

} // namespace

QString pathFromNative(const QByteArray& bytes)
{
    QString path;
    qsizetype run = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8Length(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        path += QString::fromUtf8(bytes.constData() + run, i - run);
        path += QChar(char16_t(escapeBase + uchar(bytes.at(i))));
        run = ++i;
    }
    path += QString::fromUtf8(bytes.constData() + run, bytes.size() - run);
    return path;
}

QByteArray nativeFromPath(const QString& path)
{
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!keepsByteAt(path, i))
            continue;
        bytes += QStringView(path).sliced(run, i - run).toUtf8();
        bytes += char(path.at(i).unicode() - escapeBase);
        run = i + 1;
    }
    bytes += QStringView(path).sliced(run).toUtf8();
    return bytes;
}

bool keepsBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (keepsByteAt(path, i))
            return true;
    return false;
}

QString absolutePathFromNative(const QByteArray& argument)
{
    QByteArray path = argument;
    if (!path.startsWith('/')) {
        QByteArray folder(4096, Qt::Uninitialized);
        while (!::getcwd(folder.data(), size_t(folder.size())) && errno == ERANGE)
            folder.resize(folder.size() * 2);
        folder.truncate(qsizetype(std::strlen(folder.constData())));
        path = folder + '/' + path;
    }
    return QDir::cleanPath(pathFromNative(path));
}

QString reachablePath(const QString& path, QString* reason, bool* missing)
{
    return reachable(path, false, reason, missing);
}

bool isAlias(const QString& path)
{
    const qsizetype end = aliasEnd(path);
    return end == path.size() && nativeForm(path) != path;
}

QString nativeForm(const QString& path)
{
    const qsizetype end = aliasEnd(path);
    if (end < 0)
        return path;
    const int descriptor =
        QStringView(path).sliced(aliasFolder.size(), end - aliasFolder.size()).toInt();
    Aliases& registry = aliases();
    QMutexLocker lock(&registry.mutex);
    for (const Alias& alias : std::as_const(registry.all))
        if (alias.descriptor == descriptor)
            return alias.path + path.mid(end);
    return path;
}

QString canonicalPath(const QString& path)
{
    const QString reached = reachablePath(path);
    if (reached.isEmpty())
        return QString();
    const QByteArray real = realPath(QFile::encodeName(reached));
    if (real.isEmpty())
        return QString();
    if (isUtf8(real))
        return QFile::decodeName(real);
    // Under the alias whose item is deepest in it.
    Aliases& registry = aliases();
    QMutexLocker lock(&registry.mutex);
    QString found;
    qsizetype deepest = -1;
    for (const Alias& alias : std::as_const(registry.all)) {
        const QByteArray item = realPath(QFile::encodeName(aliasPath(alias.descriptor)));
        if (item.size() <= deepest || !real.startsWith(item)
            || (real.size() > item.size() && real.at(item.size()) != '/'))
            continue;
        const QByteArray rest = real.mid(item.size());
        if (!isUtf8(rest))
            continue;
        found = aliasPath(alias.descriptor) + QFile::decodeName(rest);
        deepest = item.size();
    }
    return found;
}

QString shownFileName(const QString& path)
{
    const QString native = nativeForm(path);
    QString name = native.mid(native.lastIndexOf(QLatin1Char('/')) + 1);
    for (qsizetype i = 0; i < name.size(); ++i)
        if (keepsByteAt(name, i))
            name[i] = QChar(QChar::ReplacementCharacter);
    return name;
}

void makeEnvironmentFoldersReachable()
{
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QByteArray value = qgetenv(name);
        if (!value.startsWith('/') || isUtf8(value))
            continue;
        makeFolders(value);
        const QString folder = reachable(pathFromNative(value), true, nullptr, nullptr);
        if (!folder.isEmpty())
            qputenv(name, QFile::encodeName(folder));
    }
    // The system's folders, searched in turn: one that cannot be reached is left out.
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        const QByteArray value = qgetenv(name);
        if (isUtf8(value))
            continue;
        QList<QByteArray> folders;
        for (const QByteArray& folder : value.split(':')) {
            if (isUtf8(folder)) {
                folders << folder;
                continue;
            }
            const QString reached = reachable(pathFromNative(folder), true, nullptr, nullptr);
            if (!reached.isEmpty())
                folders << QFile::encodeName(reached);
        }
        qputenv(name, folders.join(':'));
    }
}

} // namespace platform
