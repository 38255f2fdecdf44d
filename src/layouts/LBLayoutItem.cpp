/*
 * A lazily read tree of folders for browsing layouts: the root keeps its whole path, each child
 * only its own name, and fullPath rebuilds a path by walking up the parents. A folder's child
 * folders are read from disk once, on the first call to children, numberOfChildren or
 * childAtIndex, and kept from then on. Hidden folders and packages (document or kit folders) are
 * never listed, and a package or a folder without child folders becomes a leaf.
 */
#include "layouts/LBLayoutItem.h"

#include "document/LBDocument.h"

#include "platform/core/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// A child keeps only the last path component; the root keeps the path it was given.
LBLayoutItem::LBLayoutItem(const QString& path, LBLayoutItem* parent)
    : _relativePath(parent ? QFileInfo(path).fileName() : path), _parent(parent)
{}

LBLayoutItem::~LBLayoutItem() = default;

QString LBLayoutItem::fullPath() const
{
    if (!_parent)
        return _relativePath;
    const QString parentPath = _parent->fullPath();
    // A slash is added only when the parent's path lacks one: "/a/" or "/a" with "Kits" both give
    // "/a/Kits".
    return parentPath.endsWith(QLatin1Char('/')) ? parentPath + _relativePath
                                                 : parentPath + QLatin1Char('/') + _relativePath;
}

bool LBLayoutItem::isPackage(const QString& path)
{
    static const QStringList extensions = {
        LBDocument::extensionForDocumentType(LBDocument::LabelDocumentType),
        LBDocument::extensionForDocumentType(LBDocument::EnvelopeDocumentType),
        LBDocument::extensionForDocumentType(LBDocument::PageDocumentType),
        LBDocument::extensionForDocumentType(LBDocument::OldDocumentType),
        QStringLiteral("icorbeil")};
    // Only a folder counts: a plain file with one of these suffixes is not a package.
    return platform::isFolder(path) && extensions.contains(QFileInfo(path).suffix());
}

void LBLayoutItem::readChildren()
{
    // Read once: later calls return the children found the first time, even if the disk has
    // changed.
    if (_state != State::NotRead)
        return;
    const QString path = fullPath();
    if (platform::isFolder(path) && !isPackage(path)) {
        const QStringList names = platform::folderEntries(path, platform::Entries::Folders);
        for (const QString& name : names) {
            if (name.startsWith(QLatin1Char('.')) || isPackage(QDir(path).filePath(name)))
                continue;
            _children.push_back(std::make_unique<LBLayoutItem>(name, this));
        }
    }
    // Read always has at least one child, so numberOfChildren answers -1 for a leaf and never 0.
    _state = _children.empty() ? State::Leaf : State::Read;
}

QList<LBLayoutItem*> LBLayoutItem::children()
{
    readChildren();
    QList<LBLayoutItem*> nodes;
    nodes.reserve(qsizetype(_children.size()));
    for (const std::unique_ptr<LBLayoutItem>& child : _children)
        nodes.append(child.get());
    return nodes;
}

qint64 LBLayoutItem::numberOfChildren()
{
    readChildren();
    return _state == State::Leaf ? -1 : qint64(_children.size());
}

LBLayoutItem* LBLayoutItem::childAtIndex(qint64 index)
{
    readChildren();
    // The range is checked only by this assertion.
    Q_ASSERT(index >= 0 && index < qint64(_children.size()));
    return _children.at(std::size_t(index)).get();
}
