/*
 * Keeps a kit library's file work inside one package folder by comparing canonical paths, so a
 * path reached through a link counts only where it really leads. Lookups go through existingFile,
 * which tries the exact name and then a match that ignores letter case. Writes go through
 * prepareToWrite, which removes a link that leads out and checks the parent folder. mergeFolder
 * builds on ensureFolder, prepareToWrite, removeItem and moveItem to move a staging tree into the
 * package. The free file functions report their failures as platform::FileErrorDomain errors with
 * the paths quoted.
 */
#include "kitfile/KitPackage.h"

#include "kitfile/ManifestValues.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace kitfile {

namespace {

using kitfile::quoted;

// Records the failure in error and returns false, so callers can return its result directly.
bool fileFailure(platform::Error* error, const QString& description,
                 QFileDevice::FileError code = QFileDevice::UnspecifiedError)
{
    return platform::Error::fail(error, platform::FileErrorDomain, int(code), description);
}

// A link counts as existing here even when it points nowhere.
bool entryExists(const QString& path)
{
    return platform::ItemInfo(path).existsOrIsLink();
}

// A folder, not a link to one.
bool isOwnFolder(const QString& path)
{
    const platform::ItemInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

bool isPlainName(const QString& name)
{
    // For example, "a.png" passes, while "", "..", "sub/a.png" and "a\b" do not.
    return !name.isEmpty() && name != u'.' && name != QStringLiteral("..") && !name.contains(u'/')
           && !name.contains(u'\\') && !name.contains(QChar(0));
}

// The cleaned path is kept for building file names; the canonical one, taken once here, is what
// containment is measured against.
KitPackage::KitPackage(const QString& path)
    : _path(QDir::cleanPath(path)), _canonicalPath(platform::canonicalPath(path))
{}

QString KitPackage::filePath(const QString& folder, const QString& name) const
{
    return folder.isEmpty() ? _path + u'/' + name : _path + u'/' + folder + u'/' + name;
}

bool KitPackage::contains(const QString& path) const
{
    const QString canonical = platform::canonicalPath(path);
    // An empty canonical form on either side counts as outside. The added "/" keeps a package at
    // /k from containing /k2/file.
    return !_canonicalPath.isEmpty() && !canonical.isEmpty()
           && (canonical == _canonicalPath || canonical.startsWith(_canonicalPath + u'/'));
}

QString KitPackage::existingFile(const QString& folder, const QString& name) const
{
    if (!isPlainName(name))
        return QString();
    const QString exact = filePath(folder, name);
    // An exact entry decides on its own: if it is not a regular file inside the package, the
    // result is empty and no letter-case search follows.
    if (entryExists(exact))
        return platform::isRegularFile(exact) && contains(exact) ? exact : QString();
    const QString folderPath = folder.isEmpty() ? _path : _path + u'/' + folder;
    // A folder that leads out of the package holds no file of it: its names are not read.
    if (!contains(folderPath))
        return QString();
    // Returns the first match in the order folderEntries lists the entries, skipping any match
    // that leads out of the package.
    for (const QString& entry :
         platform::folderEntries(folderPath, platform::Entries::NotFolders)) {
        const QString entryPath = folderPath + u'/' + entry;
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && contains(entryPath))
            return entryPath;
    }
    return QString();
}

bool KitPackage::prepareToWrite(const QString& path, platform::Error* error) const
{
    // Only a link that leads out is removed; a link that resolves inside the package is kept, and
    // the write goes through it.
    if (platform::ItemInfo(path).isSymLink() && !contains(path) && !platform::removeFile(path))
        return fileFailure(error, QStringLiteral("Cannot remove the link %1.").arg(quoted(path)));
    // This is checked after the removal and on the parent folder, so the file itself need not
    // exist yet.
    if (!contains(QFileInfo(path).path()))
        return fileFailure(error,
                           QStringLiteral("The folder of %1 is missing or not inside the kit %2.")
                               .arg(quoted(path), quoted(_path)));
    return true;
}

bool KitPackage::ensureFolder(const QString& folder, platform::Error* error) const
{
    const QString path = _path + u'/' + folder;
    if (!prepareToWrite(path, error))
        return false;
    if (platform::isFolder(path))
        return true;
    // Anything other than a folder already at the path, a dangling link included, is reported as
    // an error rather than replaced.
    if (entryExists(path) || !platform::makeFolder(path))
        return fileFailure(error, QStringLiteral("Cannot create the folder %1.").arg(quoted(path)));
    return true;
}

bool KitPackage::mergeFolder(const QString& from, const QString& folder,
                             platform::Error* error) const
{
    if (!folder.isEmpty() && !ensureFolder(folder, error))
        return false;
    // The merge stops at the first failure, and whatever was already moved stays in the package.
    for (const QString& entry : platform::folderEntries(from)) {
        const QString source = from + u'/' + entry;
        const QString relative = folder.isEmpty() ? entry : folder + u'/' + entry;
        // Only real folders are descended into; a link to a folder is moved as a single item.
        if (isOwnFolder(source)) {
            if (!mergeFolder(source, relative, error))
                return false;
            continue;
        }
        const QString target = _path + u'/' + relative;
        if (!prepareToWrite(target, error))
            return false;
        // The old file is removed first because moveItem refuses an existing destination.
        if (entryExists(target) && !kitfile::removeItem(target, error))
            return false;
        if (!moveItem(source, target, error))
            return false;
    }
    return true;
}

bool removeItem(const QString& path, platform::Error* error)
{
    if (!entryExists(path))
        return true;
    // A real folder is removed with its contents; a link, even one to a folder, is removed as a
    // file and its target stays.
    if (isOwnFolder(path)) {
        if (platform::removeItem(path))
            return true;
        return fileFailure(error, QStringLiteral("Cannot delete the folder %1.").arg(quoted(path)));
    }
    if (platform::removeFile(path))
        return true;
    // errno is read straight after the failed removal, before any other call can change it.
    return fileFailure(
        error,
        QStringLiteral("Cannot delete %1: %2").arg(quoted(path), platform::systemErrorText(errno)),
        QFileDevice::RemoveError);
}

bool copyFile(const QString& from, const QString& to, platform::Error* error)
{
    // Paths starting with ":" are Qt resources, so their bytes are read and written to a new file.
    // NewOnly makes this fail when the target already exists, and a partly written target is
    // removed.
    if (from.startsWith(u':')) {
        // One of the library's own resources, which only Qt reads.
        QString reason;
        const QByteArray bytes = platform::readFile(from, &reason);
        const std::unique_ptr<QFile> target =
            bytes.isNull()
                ? nullptr
                : platform::openFile(to, QIODevice::WriteOnly | QIODevice::NewOnly, &reason);
        if (!target || target->write(bytes) != bytes.size() || !target->flush()) {
            if (target)
                platform::removeFile(to);
            return fileFailure(error,
                               QStringLiteral("Cannot copy %1 to %2: %3")
                                   .arg(quoted(from), quoted(to),
                                        reason.isEmpty() ? target->errorString() : reason),
                               QFileDevice::CopyError);
        }
        return true;
    }
    if (!platform::copyItem(from, to, error))
        return false;
    // Copies of read-only files stay changeable.
    platform::makeWritableByOwner(to);
    return true;
}

bool moveItem(const QString& from, const QString& to, platform::Error* error)
{
    // An existing target is never overwritten; callers such as mergeFolder remove it first.
    if (entryExists(to))
        return fileFailure(error, QStringLiteral("Cannot move %1 to %2: it already exists.")
                                      .arg(quoted(from), quoted(to)));
    if (platform::moveItemToFreePath(from, to))
        return true;
    // Across file systems: a copy, then the original goes.
    return platform::copyItem(from, to, error) && kitfile::removeItem(from, error);
}

} // namespace kitfile
