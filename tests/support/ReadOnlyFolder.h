#pragma once

// A folder the program cannot write in, whoever runs the tests: for a user, its permissions
// say so (read and enter only); for the administrator, whom permissions do not stop, a
// read-only disk takes its place (a tmpfs holding a copy of its files, mounted over it and
// then made read-only). As it was again when the object goes. Where neither can be done
// (the administrator without the right to mount), whyNot() says why, for the test to skip.

#include "platform/core/FileNames.h"
#include <QByteArray>
#include <QDir>

#include <QFile>
#include <QMap>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path) : _name(platform::nativeFromPath(path))
    {
        struct stat status = {};
        if (::stat(_name.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            _whyNot = QStringLiteral("no folder at %1").arg(path);
            return;
        }
        if (::geteuid() != 0) {
            _mode = status.st_mode & 07777;
            if (::chmod(_name.constData(), 0555) != 0)
                _whyNot = reason("its permissions cannot be changed");
            else
                _permissionsChanged = true;
            return;
        }
        QMap<QString, QByteArray> files;
        for (const QString& entry : QDir(path).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(QDir(path).filePath(entry));
            if (file.open(QIODevice::ReadOnly))
                files.insert(entry, file.readAll());
        }
        if (::mount("tmpfs", _name.constData(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
            _whyNot = reason("a tmpfs cannot be mounted here");
            return;
        }
        _mounted = true;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile copy(QDir(path).filePath(it.key()));
            if (!copy.open(QIODevice::WriteOnly) || copy.write(it.value()) != it.value().size())
                _whyNot = QStringLiteral("the folder's files cannot be copied");
        }
        if (::mount("tmpfs", _name.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") != 0)
            _whyNot = reason("the tmpfs cannot be made read-only");
    }
    ~ReadOnlyFolder() { makeWritableAgain(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool isReadOnly() const { return _whyNot.isEmpty(); }
    QString whyNot() const { return _whyNot; }

    // The folder as it was (its files as they were before it was made read-only).
    void makeWritableAgain()
    {
        if (_mounted)
            ::umount2(_name.constData(), MNT_DETACH);
        if (_permissionsChanged)
            ::chmod(_name.constData(), _mode);
        _mounted = false;
        _permissionsChanged = false;
    }

private:
    static QString reason(const char* what)
    {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(what),
                                             QString::fromLocal8Bit(std::strerror(errno)));
    }

    QByteArray _name;
    bool _mounted = false;
    bool _permissionsChanged = false;
    mode_t _mode = 0;
    QString _whyNot;
};
