#pragma once

// What a user sets on a file beyond its bytes, as tests of saves that must keep it look at
// it: its mode, owner and group, its user attributes ("user.*") and its access lists, read
// and set through the system's calls. A setter answers why it could not (the file system
// takes no such attributes, the user belongs to no other group), for the test to skip
// that case.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <cerrno>
#include <cstring>
#include <ostream>

#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

struct FileAttributes
{
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    // User attributes and access lists, by name.
    QMap<QByteArray, QByteArray> extended;

    bool operator==(const FileAttributes&) const = default;
};

inline void PrintTo(const FileAttributes& a, std::ostream* out)
{
    *out << "mode " << std::oct << a.mode << std::dec << ", owner " << a.owner << ", group "
         << a.group;
    for (auto it = a.extended.cbegin(); it != a.extended.cend(); ++it)
        *out << ", " << it.key().constData() << " (" << it.value().size() << " bytes)";
}

inline FileAttributes attributesOf(const QString& path)
{
    FileAttributes attributes;
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0)
        return attributes;
    attributes.mode = status.st_mode;
    attributes.owner = status.st_uid;
    attributes.group = status.st_gid;
    QByteArray names(64 * 1024, '\0');
    const ssize_t size = ::llistxattr(name.constData(), names.data(), size_t(names.size()));
    for (const QByteArray& attribute : names.left(std::max<ssize_t>(size, 0)).split('\0')) {
        if (!attribute.startsWith("user.") && !attribute.startsWith("system.posix_acl_"))
            continue;
        QByteArray value(64 * 1024, '\0');
        const ssize_t length = ::lgetxattr(name.constData(), attribute.constData(), value.data(),
                                           size_t(value.size()));
        attributes.extended.insert(attribute, value.left(std::max<ssize_t>(length, 0)));
    }
    return attributes;
}

// The attributes of the item and, for a folder, of everything in it, by relative path
// ("" for the item itself).
inline QMap<QString, FileAttributes> attributeTreeOf(const QString& path)
{
    QMap<QString, FileAttributes> tree{{QString(), attributesOf(path)}};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        tree.insert(QDir(path).relativeFilePath(entry), attributesOf(entry));
    }
    return tree;
}

// The mask the tests' process makes new files with.
inline mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A group the user may give files other than the user's own: any for the administrator,
// else another group the user belongs to; 0 and why not when there is none.
inline gid_t otherGroup(QString* whyNot)
{
    if (::geteuid() == 0)
        return 4242;
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    *whyNot = QStringLiteral("the user belongs to no other group");
    return 0;
}

// Each setter: empty when done, else why not.
inline QString systemReason(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

inline QString setGroup(const QString& path, gid_t group)
{
    return ::lchown(QFile::encodeName(path).constData(), uid_t(-1), group) == 0
               ? QString()
               : systemReason("the group cannot be given");
}

inline QString setUserAttribute(const QString& path, const QByteArray& name,
                                const QByteArray& value)
{
    return ::lsetxattr(QFile::encodeName(path).constData(), name.constData(), value.constData(),
                       size_t(value.size()), 0)
                   == 0
               ? QString()
               : systemReason("the file system takes no user attributes");
}

// An access list giving another user (uid 4243) reading (and for a folder, entering) on
// top of the owner's rights; the group and others get nothing.
inline QString setAccessList(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0)
        return systemReason("no file");
    const quint16 enter = S_ISDIR(status.st_mode) ? 1 : 0;
    struct Entry
    {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    const quint32 none = 0xffffffff;
    const Entry entries[] = {{0x01, quint16(6 | enter), none}, // the owner
                             {0x02, quint16(4 | enter), 4243}, // the other user
                             {0x04, 0, none},                  // the owner's group
                             {0x10, quint16(4 | enter), none}, // the mask
                             {0x20, 0, none}};                 // others
    QByteArray value;
    const quint32 version = 2;
    value.append(reinterpret_cast<const char*>(&version), sizeof version);
    for (const Entry& entry : entries) {
        value.append(reinterpret_cast<const char*>(&entry.tag), 2);
        value.append(reinterpret_cast<const char*>(&entry.permissions), 2);
        value.append(reinterpret_cast<const char*>(&entry.id), 4);
    }
    return ::lsetxattr(name.constData(), "system.posix_acl_access", value.constData(),
                       size_t(value.size()), 0)
                   == 0
               ? QString()
               : systemReason("the file system takes no access lists");
}
