/*
 * Reads whole files from outside the program under a size bound for their kind. openOutsideFile
 * opens the path without blocking and judges the opened descriptor through fstat and checkedFile.
 * readOutsideFile then takes the size again from the open handle and reads through readChecked,
 * which never holds more than the bound. Program resources (paths starting with ':') have no
 * descriptor, so their size goes into a made-up regular stat to get the same checks and messages.
 * Every failure passes through fail(), which fills the optional error text.
 */
#include "platform/core/OutsideFile.h"

#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Writes the message only when a destination is given and always answers false, so a bool function
// can `return fail(...)`; the optional-returning readers ignore its result.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

QString quoted(const QString& name)
{
    return QStringLiteral("\u201c%1\u201d").arg(name);
}

// Whether a file of the stated kind and size may be read; *error says why not.
bool checkedFile(const struct stat& info, const QString& name, const FileBound& bound,
                 QString* error)
{
    // A folder is tested first to get its own sentence, since the S_ISREG test below would also
    // reject it with the device wording.
    if (S_ISDIR(info.st_mode))
        return fail(error, QStringLiteral("%1 is a folder, not a file.").arg(quoted(name)));
    if (!S_ISREG(info.st_mode))
        return fail(error,
                    QStringLiteral("%1 is no file that can be read: it is a device or a pipe.")
                        .arg(quoted(name)));
    // Example: a 1,200,000,000-byte file against Picture (1,000,000,000) reads "is 1.2 GB, more
    // than Veltrin reads as a picture (1 GB)".
    if (qint64(info.st_size) > bound.bytes)
        return fail(error, QStringLiteral("The file %1 is %2, more than Veltrin reads as %3 (%4).")
                               .arg(quoted(name), readableFileSize(info.st_size),
                                    QString::fromUtf8(bound.kind), readableFileSize(bound.bytes)));
    return true;
}

QString noMemory(const QString& name, qint64 size)
{
    return QStringLiteral("There is not enough memory to read the file %1 (%2).")
        .arg(quoted(name), readableFileSize(size));
}

// Reads up to `size` bytes (what the file held when asked) and whatever it grew by since,
// within the bound.
std::optional<QByteArray> readChecked(QFile& file, qint64 size, const QString& name,
                                      const FileBound& bound, QString* error)
{
    try {
        // Asking for `size` bytes may throw bad_alloc, which is caught below and reported with
        // noMemory; a size of 0 reads nothing.
        QByteArray bytes(size, Qt::Uninitialized);
        const qint64 read = size > 0 ? file.read(bytes.data(), size) : 0;
        if (read < 0) {
            fail(error, QStringLiteral("The file %1 cannot be read: %2.")
                            .arg(quoted(name), file.errorString()));
            return std::nullopt;
        }
        // A short read (the file shrank) keeps only what came, and read != size then keeps the
        // loop below from running.
        bytes.truncate(read);
        // Written since the size was taken: read on in blocks (a read of the bound at once
        // would ask for that much memory), but never beyond the bound.
        for (QByteArray more; read == size && !(more = file.read(1 << 16)).isEmpty();) {
            // Each 64 KiB block is checked before it is appended, so the result never passes
            // bound.bytes.
            if (bytes.size() + more.size() > bound.bytes) {
                fail(error, QStringLiteral("The file %1 is more than Veltrin reads as %2 (%3).")
                                .arg(quoted(name), QString::fromUtf8(bound.kind),
                                     readableFileSize(bound.bytes)));
                return std::nullopt;
            }
            bytes += more;
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        fail(error, noMemory(name, size));
        return std::nullopt;
    }
}

} // namespace

QString readableFileSize(qint64 bytes)
{
    // Below 1000 the count is printed as it is, singular only for exactly 1.
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // The 999.95 threshold moves values that would round to 1000 up a unit: 999,960 bytes is
    // 999.96 kB, becomes 0.99996 MB and prints "1 MB", not "1000 kB".
    while (value >= 999.95 && unit < 5) {
        value /= 1000.0;
        ++unit;
    }
    // One decimal below 100 where it is not zero: "1.5 MB", "60 MB", "200 GB".
    const QLocale c = QLocale::c();
    // Example: 1,499,999 bytes is 1.499999 MB, rounded to tenths as 1.5, giving "1.5 MB".
    const double rounded = value < 100.0 ? std::round(value * 10.0) / 10.0 : std::round(value);
    // The C locale keeps '.' as the separator whatever the user's locale; whole values print
    // without ".0".
    const QString number =
        rounded == std::floor(rounded) ? c.toString(qint64(rounded)) : c.toString(rounded, 'f', 1);
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

bool openOutsideFile(QFile& file, const QByteArray& systemPath, const QString& name,
                     const FileBound& bound, QString* error)
{
    // Closing first keeps a reused QFile from staying on an earlier file when this open fails.
    file.close();
    // Not blocking: opening a FIFO would wait for a writer.
    const int descriptor = ::open(systemPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return fail(error, QStringLiteral("The file %1 cannot be read: %2.")
                               .arg(quoted(name), systemErrorText(errno)));
    // What is checked is what was opened, whatever the path names by now.
    struct stat info = {};
    if (::fstat(descriptor, &info) != 0) {
        // errno is saved before close(), which may change it.
        const int cause = errno;
        ::close(descriptor);
        return fail(error, QStringLiteral("The file %1 cannot be read: %2.")
                               .arg(quoted(name), systemErrorText(cause)));
    }
    if (!checkedFile(info, name, bound, error)) {
        ::close(descriptor);
        return false;
    }
    // AutoCloseHandle gives the descriptor to the QFile; if the open fails it is still ours to
    // close.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return fail(error, QStringLiteral("The file %1 cannot be read: %2.")
                               .arg(quoted(name), file.errorString()));
    }
    return true;
}

bool openOutsideFile(QFile& file, const QString& path, const FileBound& bound, QString* error)
{
    const QString name = shownFileName(path);
    if (!path.startsWith(QLatin1Char(':')))
        return openOutsideFile(file, nativeFromPath(path), name, bound, error);
    // A resource of the program: never a device, its size known.
    file.close();
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("The file %1 cannot be read: %2.")
                               .arg(quoted(name), file.errorString()));
    // The file is closed and the size message comes from checkedFile with a made-up regular stat;
    // here it always answers false.
    if (file.size() > bound.bytes) {
        struct stat info = {};
        info.st_mode = S_IFREG;
        info.st_size = off_t(file.size());
        file.close();
        return checkedFile(info, name, bound, error);
    }
    return true;
}

std::optional<QByteArray> readOutsideFile(const QString& path, const FileBound& bound,
                                          QString* error)
{
    QFile file;
    if (!openOutsideFile(file, path, bound, error))
        return std::nullopt;
    return readOutsideFile(file, shownFileName(path), bound, error);
}

std::optional<QByteArray> readOutsideFile(QFile& file, const QString& name, const FileBound& bound,
                                          QString* error)
{
    qint64 size = 0;
    struct stat info = {};
    // With a descriptor the size is re-read from it and the current position subtracted, so
    // reading starts where the file stands.
    if (file.handle() >= 0 && ::fstat(file.handle(), &info) == 0) {
        if (!checkedFile(info, name, bound, error))
            return std::nullopt;
        size = qint64(info.st_size) - file.pos();
    } else {
        size = file.size() - file.pos(); // a resource: the program's own, never a device
        if (size > bound.bytes) {
            info.st_mode = S_IFREG;
            info.st_size = off_t(size);
            // Its answer is always false here (size is above the bound); only the message is
            // wanted.
            checkedFile(info, name, bound, error);
            return std::nullopt;
        }
    }
    // Clamped at zero for a position past the end.
    return readChecked(file, std::max<qint64>(0, size), name, bound, error);
}

bool outsideFileWithin(const QString& path, const FileBound& bound, QString* error)
{
    struct stat info = {};
    // stat follows symbolic links and opens nothing, so a FIFO is refused without waiting on it.
    if (::stat(nativeFromPath(path).constData(), &info) != 0)
        return fail(error, QStringLiteral("The file %1 cannot be read: %2.")
                               .arg(quoted(shownFileName(path)), systemErrorText(errno)));
    return checkedFile(info, shownFileName(path), bound, error);
}

} // namespace platform
