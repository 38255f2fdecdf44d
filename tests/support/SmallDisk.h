#pragma once

// A small disk of its own (a tmpfs mounted in a temporary folder), for tests of what the
// program does when a disk fills up. Mounting needs the rights of the system's
// administrator: elsewhere the disk is not mounted and whyNot() says why, for the test to
// skip. The disk is unmounted when the object goes.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk
{
public:
    explicit SmallDisk(qint64 kilobytes)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (!_folder.isValid())
            _whyNot = QStringLiteral("no temporary folder");
        else if (::mount("tmpfs", QFile::encodeName(_folder.path()).constData(), "tmpfs", 0,
                         options.constData())
                 != 0)
            _whyNot = QStringLiteral("a tmpfs cannot be mounted here (%1)")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            _mounted = true;
    }
    ~SmallDisk()
    {
        if (_mounted)
            ::umount2(QFile::encodeName(_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return _mounted; }
    QString whyNot() const { return _whyNot; }
    QString path(const QString& name = QString()) const
    {
        return name.isEmpty() ? _folder.path() : QDir(_folder.path()).filePath(name);
    }

    // Fills the disk with a file of its own until `room` bytes are left (whole pages of
    // the disk; 0 fills it up); false when it cannot.
    bool fillLeaving(qint64 room) { return fillFileSystemLeaving(path(), room); }

    // Fills the file system of the folder with a file "filler" in it until `room` bytes
    // are left, as fillLeaving() does.
    static bool fillFileSystemLeaving(const QString& folder, qint64 room)
    {
        const QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("filler")));
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (descriptor < 0)
            return false;
        const QByteArray block(4096, 'x');
        qint64 size = 0;
        for (ssize_t written; (written = ::write(descriptor, block.constData(), block.size())) > 0;)
            size += written;
        const bool full = errno == ENOSPC;
        const bool left = ::ftruncate(descriptor, std::max<qint64>(0, size - room)) == 0;
        ::close(descriptor);
        return full && left;
    }

private:
    QTemporaryDir _folder;
    bool _mounted = false;
    QString _whyNot;
};
