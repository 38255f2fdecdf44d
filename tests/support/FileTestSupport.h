#pragma once

// Files as tests look at them: a file's bytes, its inode (to tell a link from a copy), and
// everything under a folder with its bytes, to compare before and after; a folder deeper
// than a path can name.

#include "platform/core/FileNames.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline ino_t inodeOf(const QString& path)
{
    struct stat info = {};
    return ::stat(platform::nativeFromPath(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Every entry under the folder by its relative path: a file's bytes, "-> target" for a
// link, nothing for a folder (its path ends in "/").
inline QMap<QString, QByteArray> treeOf(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QFileInfo info(file);
        const QString relative = QDir(folder).relativeFilePath(file);
        if (info.isSymLink())
            tree.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile())
            tree.insert(relative, bytesOf(file));
        else
            tree.insert(relative + QLatin1Char('/'), QByteArray());
    }
    return tree;
}

// Removes the folder and everything in it by the system's bytes, names that are not UTF-8
// too, which Qt neither lists nor removes.
inline void removeTreeOfBytes(const QByteArray& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(folder.toStdString()), ignored);
}

// Folders one inside the other under `folder`, each with a long name, so deep that their
// path is longer than the system takes (PATH_MAX), and a link "name" in `folder` leading to
// the deepest through a second link half way (a link holds less than that). Made and
// removed one folder at a time from the one above, which any depth allows.
class FolderTooDeep
{
public:
    FolderTooDeep(const QString& folder, const QString& name)
    {
        const std::string part(250, 'd');
        int at = ::open(QFile::encodeName(folder).constData(), O_DIRECTORY | O_RDONLY);
        std::string first;
        std::string second;
        for (int i = 0; i < Depth && at >= 0; ++i) {
            (i < Depth / 2 ? first : second) += part + '/';
            if (::mkdirat(at, part.c_str(), 0700) != 0)
                break;
            _folders.push_back(at);
            at = ::openat(at, part.c_str(), O_DIRECTORY | O_RDONLY);
        }
        if (at >= 0)
            _folders.push_back(at);
        made = _folders.size() == std::size_t(Depth) + 1
               && ::symlinkat(second.c_str(), _folders[Depth / 2], "half") == 0
               && ::symlink((first + "half").c_str(),
                            QFile::encodeName(QDir(folder).filePath(name)).constData())
                      == 0;
    }
    ~FolderTooDeep()
    {
        if (_folders.size() > std::size_t(Depth / 2))
            ::unlinkat(_folders[Depth / 2], "half", 0);
        const std::string part(250, 'd');
        for (std::size_t i = _folders.size(); i-- > 0;) {
            ::unlinkat(_folders[i], part.c_str(), AT_REMOVEDIR);
            ::close(_folders[i]);
        }
    }
    FolderTooDeep(const FolderTooDeep&) = delete;
    FolderTooDeep& operator=(const FolderTooDeep&) = delete;

    bool made = false;

private:
    static constexpr int Depth = 18; // of 251 bytes each: past 4096
    std::vector<int> _folders;       // the descriptor of each folder, the top one first
};
