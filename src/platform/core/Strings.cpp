/*
 * Loads string tables on first lookup and keeps them in one process-wide map guarded by a mutex,
 * keyed by bundle and table name. LocalizedString finds the cached table or reads it: tablePath
 * searches the added folders (for program tables only) and then the resources, and readTable
 * parses the file as a property list. A table that cannot be found, read or parsed is cached as
 * empty, so its warning is logged once and each key then reads as itself. addStringTableFolder
 * empties the cache so later lookups see the new folder.
 */
#include "platform/core/Strings.h"
#include "platform/core/FileAccess.h"
#include "platform/core/OutsideFile.h"

#include "platform/core/PropertyList.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QVariantMap>

namespace platform {

namespace {

using Table = QHash<QString, QString>;

struct Tables
{
    QMutex mutex;
    QHash<QString, Table> loaded;
    QStringList folders;
};

Tables& tables()
{
    static Tables instance;
    return instance;
}

QString tablePath(const QStringList& folders, const QString& name, const QString& bundle)
{
    const QString fileName = name + QStringLiteral(".strings");
    // Only the program's own tables are searched for in folders; a bundle's tables come from
    // resources alone. Folders are tried newest first, in the order addStringTableFolder keeps
    // them.
    if (bundle.isEmpty()) {
        for (const QString& folder : folders) {
            const QString path = QDir(folder).filePath(fileName);
            if (itemExists(path))
                return path;
        }
    }
    const QString resource = bundle.isEmpty()
                                 ? QStringLiteral(":/strings/") + fileName
                                 : QStringLiteral(":/%1/strings/%2").arg(bundle, fileName);
    return itemExists(resource) ? resource : QString();
}

Table readTable(const QStringList& folders, const QString& name, const QString& bundle)
{
    const QString path = tablePath(folders, name, bundle);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "String table \"%1\" not found; its keys are shown instead")
                                    .arg(name);
        return {};
    }
    QString error;
    const std::optional<QByteArray> bytes = readOutsideFile(path, FileBound::ListFile, &error);
    if (!bytes) {
        qWarning().noquote()
            << QStringLiteral("String table \"%1\" cannot be read: %2").arg(path, error);
        return {};
    }
    const std::optional<QVariant> value = PropertyList::fromText(*bytes, &error);
    // A file that parses as some other value, such as a bare string or a list, is treated as
    // broken too.
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        if (value)
            error = QStringLiteral("not a table of key = value pairs");
        qWarning().noquote()
            << QStringLiteral("String table \"%1\" is broken (%2); its keys are shown instead")
                   .arg(path, error);
        return {};
    }
    Table table;
    const QVariantMap map = value->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Values that are not strings (nested tables, lists) are dropped, so their keys read as
        // themselves.
        if (it.value().typeId() == QMetaType::QString)
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

} // namespace

QString LocalizedString(const QString& key, const QString& table, const QString& bundle)
{
    const QString name = table.isEmpty() ? QStringLiteral("Localizable") : table;
    const QString cacheKey = bundle.isEmpty() ? name : bundle + u'/' + name;
    Tables& all = tables();
    // The table is read while the lock is held, so two threads asking for the same unread table
    // read its file only once.
    QMutexLocker lock(&all.mutex);
    auto it = all.loaded.constFind(cacheKey);
    if (it == all.loaded.constEnd())
        it = all.loaded.insert(cacheKey, readTable(all.folders, name, bundle));
    return it->value(key, key);
}

void addStringTableFolder(const QString& folder)
{
    Tables& all = tables();
    QMutexLocker lock(&all.mutex);
    all.folders.prepend(folder);
    // Every cached table is dropped because a table in the new folder may now take precedence over
    // one read before.
    all.loaded.clear();
}

} // namespace platform
