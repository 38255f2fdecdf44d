/*
 * Converts paths between the system's byte names and QStrings without loss. pathFromNative()
 * decodes each run of valid UTF-8 and turns every other byte into the code point escapeBase plus
 * that byte, and nativeFromPath() finds those code points and writes the bytes back. keepsByteAt()
 * is the one test that keepsBytes(), shownPath() and storedPath() share. The folder look-ups read
 * HOME, the XDG variables and user-dirs.dirs through these conversions, so a folder's bytes
 * survive into the returned paths.
 */
#include "platform/core/FileNames.h"

#include <QDir>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A kept byte b becomes escapeBase + b, so byte 0xE9 becomes U+DCE9. Only bytes 0x80..0xFF are
// ever kept, since any byte below 0x80 is valid UTF-8 on its own.
constexpr char16_t escapeBase = 0xDC00;

// Whether the character at `i` keeps a byte: a low surrogate in U+DC80..U+DCFF with no
// high surrogate before it.
bool keepsByteAt(const QString& path, qsizetype i)
{
    const char16_t c = path.at(i).unicode();
    // A low surrogate right after a high one is the second half of a real pair, so it stays text.
    return c >= escapeBase + 0x80 && c <= escapeBase + 0xFF
           && !(i > 0 && path.at(i - 1).isHighSurrogate());
}

// The length of the valid UTF-8 character at `i`; 0 when none starts there.
int utf8Length(const QByteArray& bytes, qsizetype i)
{
    const auto c = uchar(bytes.at(i));
    if (c < 0x80)
        return 1;
    // For each length, `least` is the smallest code point that length may carry, which rejects
    // overlong forms: C0 80 decodes to 0, below 0x80, so it gives 0.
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
    // A sequence cut off by the end of the bytes is not valid, so its lead byte is kept as a byte.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto next = uchar(bytes.at(i + k));
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejecting encoded surrogates (ED B2 80 would read as U+DC80) means decoded text never holds
    // a lone low surrogate. That keeps every U+DC80..U+DCFF in a path an escaped byte.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// An absolute folder the variable names; null when it names none (unset, empty or
// relative, which the XDG rules ignore).
QString absoluteEnvironmentFolder(const char* name)
{
    const QString value = environmentPath(name);
    // A relative or empty value gives a null string, which callers test with isEmpty().
    return value.startsWith(u'/') ? QDir::cleanPath(value) : QString();
}

} // namespace

QString pathFromNative(const QByteArray& bytes)
{
    QString path;
    // `run` marks where the pending valid bytes start. For "a\xE9b", E9 looks like a 3-byte lead
    // but 'b' is no continuation byte. So "a" is flushed, U+DCE9 is appended, run becomes 2, and
    // "b" is flushed at the end.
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
    // This mirrors pathFromNative(): the text between escapes goes through toUtf8(), and each
    // escape becomes its single byte.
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
        // getcwd() reports ERANGE while the buffer is too short, so the buffer doubles until the
        // folder fits. It is then cut at the terminating NUL.
        while (!::getcwd(folder.data(), size_t(folder.size())) && errno == ERANGE)
            folder.resize(folder.size() * 2);
        folder.truncate(qsizetype(std::strlen(folder.constData())));
        path = folder + '/' + path;
    }
    return QDir::cleanPath(pathFromNative(path));
}

QVariant storedPath(const QString& path)
{
    // A path with no kept bytes is stored as plain text. Otherwise it is stored as a QByteArray,
    // which pathFromStored() tells apart by its type.
    return keepsBytes(path) ? QVariant(nativeFromPath(path)) : QVariant(path);
}

QString pathFromStored(const QVariant& stored)
{
    return stored.typeId() == QMetaType::QByteArray ? pathFromNative(stored.toByteArray())
                                                    : stored.toString();
}

QString canonicalPath(const QString& path)
{
    // With a null buffer, realpath() allocates the result, so it is freed once it has been
    // converted.
    char* real = ::realpath(nativeFromPath(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString resolved = pathFromNative(QByteArray(real));
    std::free(real);
    return resolved;
}

QString shownPath(const QString& path)
{
    if (!keepsBytes(path))
        return QDir::toNativeSeparators(path);
    QString shown;
    shown.reserve(path.size() + 8);
    for (qsizetype i = 0; i < path.size(); ++i) {
        // An escape such as U+DCE9 is shown as "\xE9": its byte value in upper-case hex, padded to
        // two digits.
        if (keepsByteAt(path, i))
            shown += QLatin1String("\\x")
                     + QString::number(path.at(i).unicode() - escapeBase, 16)
                           .toUpper()
                           .rightJustified(2, QLatin1Char('0'));
        else
            shown += path.at(i);
    }
    return QDir::toNativeSeparators(shown);
}

QString fileNameOfPath(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString shownFileName(const QString& path)
{
    return shownPath(fileNameOfPath(path));
}

QUrl fileUrl(const QString& path)
{
    // Every byte except "/" is percent-encoded, so the URL carries the path's exact bytes rather
    // than Qt's text of them.
    return QUrl::fromEncoded("file://" + nativeFromPath(path).toPercentEncoding("/"),
                             QUrl::StrictMode);
}

QString pathOfFileUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    // The fully encoded path keeps the percent escapes, so decoding them yields the original
    // bytes, which are then read losslessly.
    return pathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString scratchFolder()
{
    const QString temporary = userFolder(UserFolder::Temporary);
    // Only Qt's classes use this folder, and they cannot reach a name with kept bytes, so /tmp
    // takes its place.
    return keepsBytes(temporary) ? QStringLiteral("/tmp") : temporary;
}

QString environmentPath(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return QString();
    return pathFromNative(qgetenv(name));
}

QString userFolder(UserFolder folder)
{
    // HOME counts only when it is absolute. Otherwise the effective user's password entry gives
    // the home folder.
    QString home = absoluteEnvironmentFolder("HOME");
    if (home.isEmpty()) {
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
            home = QDir::cleanPath(pathFromNative(QByteArray(user->pw_dir)));
    }
    const auto named = [&home](const char* variable, const char* underHome) {
        const QString given = absoluteEnvironmentFolder(variable);
        return given.isEmpty() ? home + QLatin1Char('/') + QLatin1String(underHome) : given;
    };
    // The documents and pictures folders as the user named them in the user folders file
    // ($XDG_CONFIG_HOME/user-dirs.dirs), else under the home folder.
    const auto userDirectory = [&](const char* key, const char* fallback) {
        // The file is read again on each call, up to about 64 KiB: reading stops once 65536 bytes
        // are in, plus at most one more buffer.
        const QByteArray list =
            nativeFromPath(named("XDG_CONFIG_HOME", ".config") + QStringLiteral("/user-dirs.dirs"));
        QByteArray text;
        if (FILE* stream = ::fopen(list.constData(), "re")) {
            char buffer[4096];
            size_t got = 0;
            while ((got = ::fread(buffer, 1, sizeof buffer, stream)) > 0 && text.size() < 65536)
                text.append(buffer, qsizetype(got));
            ::fclose(stream);
        }
        for (const QByteArray& line : text.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            // Only a trimmed line of the form KEY="..." counts. For example
            // XDG_DOCUMENTS_DIR="$HOME/Docs" gives the value $HOME/Docs, and so home + "/Docs".
            if (!trimmed.startsWith(QByteArray(key) + "=\""))
                continue;
            QByteArray value = trimmed.mid(qstrlen(key) + 2);
            if (!value.endsWith('"'))
                continue;
            value.chop(1);
            // Only an escaped quote is unescaped, and any other backslash stays as it is.
            value.replace("\\\"", "\"");
            QString path;
            if (value.startsWith("$HOME"))
                path = home + pathFromNative(value.mid(5));
            else if (value.startsWith('/'))
                path = pathFromNative(value);
            else
                continue;
            path = QDir::cleanPath(path);
            // (One naming the home folder itself means none.)
            if (path != home)
                return path;
        }
        return home + QLatin1Char('/') + QLatin1String(fallback);
    };
    switch (folder) {
    case UserFolder::Home: return home;
    case UserFolder::Config: return named("XDG_CONFIG_HOME", ".config");
    case UserFolder::Data: return named("XDG_DATA_HOME", ".local/share");
    case UserFolder::Cache: return named("XDG_CACHE_HOME", ".cache");
    case UserFolder::Runtime: return absoluteEnvironmentFolder("XDG_RUNTIME_DIR");
    case UserFolder::Temporary: {
        const QString temporary = absoluteEnvironmentFolder("TMPDIR");
        return temporary.isEmpty() ? QStringLiteral("/tmp") : temporary;
    }
    case UserFolder::Documents: return userDirectory("XDG_DOCUMENTS_DIR", "Documents");
    case UserFolder::Pictures: return userDirectory("XDG_PICTURES_DIR", "Pictures");
    }
    // Reached only for a value outside the enum's listed cases.
    return home;
}

QStringList systemDataFolders()
{
    QStringList folders;
    const QByteArray value = qgetenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS falls back to the two standard folders, and relative entries
    // are dropped. removeDuplicates() keeps each folder's first place, so the search order holds.
    for (const QByteArray& folder :
         (value.isEmpty() ? QByteArray("/usr/local/share:/usr/share") : value).split(':')) {
        if (folder.startsWith('/'))
            folders.append(QDir::cleanPath(pathFromNative(folder)));
    }
    folders.removeDuplicates();
    return folders;
}

} // namespace platform
