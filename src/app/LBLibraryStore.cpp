/*
 * Keeps a library of collections, categories and objects (each object with an optional thumbnail
 * row and data row) in an SQLite store reached through SqlStore, whose table names come from
 * EntityNames and are spliced into every statement by sql(). open() runs the schema migrations
 * plus any extra ones and reports whether the file was opened, created, locked or failed; a
 * damaged file is moved aside and whatever salvage() can still read from it is copied into a fresh
 * store at the old path. Objects carry a per-category "index" that deleteObject() and moveObject()
 * keep contiguous by shifting neighbours with adjustIndexes(). begin(), save() and rollback()
 * count nested transactions in _depth, and close() rolls back all that are still open; writes of
 * several statements wrap themselves in a scoped SqlStore::Transaction.
 */
#include "app/LBLibraryStore.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Strings.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

using platform::SqlStore;

namespace {

// Entity names become table names: our own constants, never outside input.
bool isIdentifier(const QString& name)
{
    // Compiled once; the anchors make the whole name match, so "Object" passes while "My Object"
    // or "1Object" fails.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

// An object's row with its thumbnail ("o" the object, "t" its thumbnail).
const QString ObjectColumns =
    QStringLiteral("o.id, o.name, t.thumbnail, o.\"index\", o.category, o.type, o.filePath");
// A LEFT JOIN, so an object without a thumbnail row is still listed, with a null thumbnail.
const QString ObjectWithThumbnail =
    QStringLiteral("%Object o LEFT JOIN %ObjectThumbnail t ON t.object = o.id");

// Reads the columns in ObjectColumns order (id, name, thumbnail, index, category, type, filePath);
// salvage() selects NULL in the thumbnail place, which yields an empty byte array.
LBLibraryStore::Object objectFromRow(const SqlStore::Row& row)
{
    LBLibraryStore::Object object;
    object.id = row.integer(0);
    object.name = row.string(1);
    object.thumbnail = row.value(2).toByteArray();
    object.index = row.integer(3);
    object.category = row.integer(4);
    object.type = row.integer(5);
    // (A name that is not UTF-8 is kept as its bytes: SQLite's text would not hold it.)
    object.filePath = platform::pathFromStored(row.value(6));
    return object;
}

} // namespace

LBLibraryStore::LBLibraryStore() : LBLibraryStore(EntityNames())
{}

LBLibraryStore::LBLibraryStore(const EntityNames& names) : _names(names)
{
    // Only checked in debug builds; the names go into the SQL text unquoted.
    Q_ASSERT(isIdentifier(names.collection) && isIdentifier(names.category)
             && isIdentifier(names.object) && isIdentifier(names.objectData));
}

LBLibraryStore::~LBLibraryStore()
{
    close();
}

// Statements name the tables by their entity: "%Collection", "%Category", "%Object" and
// "%ObjectData" stand for the names given.
QString LBLibraryStore::sql(QString text) const
{
    // Longer tokens are replaced first: with object "Item" and objectData "ItemBlob",
    // "%ObjectData" becomes "ItemBlob", whereas replacing "%Object" first would leave "ItemData".
    text.replace(QStringLiteral("%ObjectThumbnail"), _names.object + QStringLiteral("Thumbnail"));
    text.replace(QStringLiteral("%ObjectData"), _names.objectData);
    text.replace(QStringLiteral("%Object"), _names.object);
    text.replace(QStringLiteral("%Category"), _names.category);
    text.replace(QStringLiteral("%Collection"), _names.collection);
    return text;
}

// A throwaway store is built only for its sql() naming; all tables and indexes are created in one
// migration, and the (category, "index") index matches the WHERE and ORDER BY of
// objectsInCategory().
QList<SqlStore::Migration> LBLibraryStore::migrations(const EntityNames& names)
{
    const LBLibraryStore namer(names);
    return {
        {namer.sql(QStringLiteral("CREATE TABLE %Collection (id INTEGER PRIMARY KEY, "
                                  "name TEXT NOT NULL DEFAULT '')")),
         namer.sql(QStringLiteral(
             "CREATE TABLE %Category (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT '', "
             "collection INTEGER NOT NULL REFERENCES %Collection(id) ON DELETE CASCADE)")),
         namer.sql(QStringLiteral("CREATE INDEX %Category_collection ON %Category(collection)")),
         namer.sql(QStringLiteral("CREATE TABLE %Object (id INTEGER PRIMARY KEY, name TEXT, "
                                  "\"index\" INTEGER NOT NULL DEFAULT 0, "
                                  "category INTEGER REFERENCES %Category(id) ON DELETE CASCADE, "
                                  "type INTEGER NOT NULL DEFAULT 0, filePath TEXT)")),
         namer.sql(QStringLiteral("CREATE INDEX %Object_category ON %Object(category, \"index\")")),
         // The thumbnail beside its object, one to one: a row whose index changes stays
         // small, so reordering rewrites no pictures.
         namer.sql(QStringLiteral("CREATE TABLE %ObjectThumbnail (object INTEGER PRIMARY KEY "
                                  "REFERENCES %Object(id) ON DELETE CASCADE, thumbnail BLOB)")),
         namer.sql(QStringLiteral(
             "CREATE TABLE %ObjectData (id INTEGER PRIMARY KEY, imageData BLOB, graphicData BLOB, "
             "object INTEGER NOT NULL UNIQUE REFERENCES %Object(id) ON DELETE CASCADE)"))},
    };
}

LBLibraryStore::OpenResult LBLibraryStore::open(const QString& path, platform::Error* error,
                                                QString* setAside,
                                                const QList<SqlStore::Migration>& extraMigrations)
{
    // Any open store and its pending transactions are dropped before the new file is opened.
    close();
    const QList<SqlStore::Migration> steps = migrations(_names) + extraMigrations;
    // Checked before opening, since the open makes the file; this is what tells Created from
    // Opened.
    const bool existed = platform::itemExists(path);
    platform::Error problem;
    SqlStore::OpenStatus status = _sql.open(path, steps, &problem);
    if (status == SqlStore::OpenStatus::Open) {
        useWriteAheadLog();
        return existed ? OpenResult::Opened : OpenResult::Created;
    }
    // Locked and other non-damage failures leave the file where it is and hand back the SqlStore's
    // error.
    if (status == SqlStore::OpenStatus::Locked) {
        _sql.close();
        if (error)
            *error = problem;
        return OpenResult::Locked;
    }
    if (status != SqlStore::OpenStatus::Damaged) {
        _sql.close();
        if (error)
            *error = problem;
        return OpenResult::Failed;
    }

    // Damaged: never deleted. Set aside under a name of its own, then whatever it still
    // yields goes into a new store at the old path.
    _sql.close();
    // The stem is the path plus ".damaged-" and the local time in yyyy-MM-dd-hhmmss form.
    const QString stem =
        path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    QString aside = stem;
    // If the stem is taken, "-2", "-3" and so on are tried; a dangling link also counts as taken.
    for (int n = 2; platform::ItemInfo(aside).existsOrIsLink(); ++n)
        aside = stem + QStringLiteral("-%1").arg(n);
    // On failure the store stays closed and setAside is not written.
    if (!platform::moveItemToFreePath(path, aside)) {
        platform::Error::fail(error, platform::SqlStoreErrorDomain, 0,
                              QStringLiteral("%1 (it could not be set aside as %2)")
                                  .arg(problem.description, platform::shownPath(aside)));
        return OpenResult::Failed;
    }
    // Journal and WAL files follow the damaged file under the same new name plus suffix; a failed
    // move here is not reported.
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        if (platform::itemExists(path + suffix))
            platform::moveItemToFreePath(path + suffix, aside + suffix);
    }
    // The shared-memory file is deleted rather than kept.
    platform::removeFile(path + QStringLiteral("-shm"));
    qWarning().noquote() << QStringLiteral("The store %1 is damaged (%2); kept as %3")
                                .arg(platform::shownPath(path), problem.description,
                                     platform::shownPath(aside));
    if (setAside)
        *setAside = aside;
    // Reopening at the old path runs the migrations on an empty file.
    status = _sql.open(path, steps, &problem);
    if (status != SqlStore::OpenStatus::Open) {
        _sql.close();
        if (error)
            *error = problem;
        return OpenResult::Failed;
    }
    useWriteAheadLog();
    // The count salvage() returns is not used: the result is Salvaged even when nothing was
    // recovered.
    salvage(aside);
    return OpenResult::Salvaged;
}

void LBLibraryStore::useWriteAheadLog()
{
    // A commit appends to the log without waiting for the disk; the file stays whole
    // whatever happens, at worst losing the last changes to a power cut.
    _sql.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    _sql.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void LBLibraryStore::close()
{
    // Every nesting level opened by begin() is undone before the file is closed.
    while (_depth > 0)
        rollback();
    _sql.close();
}

// ==== Transactions ========================================================================

bool LBLibraryStore::begin(platform::Error* error)
{
    if (!_sql.beginTransaction(error))
        return false;
    // The depth grows only when the SqlStore transaction really began.
    ++_depth;
    return true;
}

bool LBLibraryStore::save(platform::Error* error)
{
    // With nothing begun there is nothing to commit, so this reports success.
    if (_depth == 0)
        return true;
    // The level is dropped before committing, so a failed commit still leaves the depth matching
    // the SqlStore.
    --_depth;
    // A commit that fails has rolled back already.
    return _sql.commit(error);
}

void LBLibraryStore::rollback()
{
    if (_depth == 0)
        return;
    --_depth;
    _sql.rollback();
}

// ==== Collections and categories ==========================================================

std::optional<QList<LBLibraryStore::Collection>> LBLibraryStore::collections(platform::Error* error)
{
    QList<Collection> result;
    // Maps a collection id to its place in result, so each category finds its collection without a
    // search.
    QHash<qint64, qsizetype> places;
    bool ok = _sql.forEachRow(
        sql(QStringLiteral("SELECT id, name FROM %Collection ORDER BY name COLLATE NOCASE, id")),
        {},
        [&](const SqlStore::Row& row) {
            places.insert(row.integer(0), result.size());
            result.append(Collection{row.integer(0), row.string(1), {}});
        },
        error);
    // The category query runs only if the collection query succeeded; categories whose collection
    // was not listed are dropped.
    ok = ok
         && _sql.forEachRow(
             sql(QStringLiteral("SELECT id, name, collection FROM %Category "
                                "ORDER BY name COLLATE NOCASE, id")),
             {},
             [&](const SqlStore::Row& row) {
                 const auto place = places.constFind(row.integer(2));
                 if (place != places.constEnd())
                     result[*place].categories.append(
                         Category{row.integer(0), row.string(1), row.integer(2)});
             },
             error);
    // Either query failing gives no list at all, never a partial one.
    if (!ok)
        return std::nullopt;
    return result;
}

qint64 LBLibraryStore::addCollection(const QString& name, const QString& categoryName,
                                     platform::Error* error)
{
    // The collection and its first category are made together; any failure returns 0 and commits
    // nothing.
    SqlStore::Transaction transaction(_sql, error);
    if (!transaction.isActive()
        || !_sql.execute(sql(QStringLiteral("INSERT INTO %Collection (name) VALUES (?)")), {name},
                         error))
        return 0;
    const qint64 id = _sql.lastInsertId();
    if (!addCategory(id, categoryName, error) || !transaction.commit(error))
        return 0;
    return id;
}

// Opens no transaction of its own; it runs inside the caller's when there is one.
qint64 LBLibraryStore::addCategory(qint64 collection, const QString& name, platform::Error* error)
{
    if (!_sql.execute(sql(QStringLiteral("INSERT INTO %Category (name, collection) VALUES (?, ?)")),
                      {name, collection}, error))
        return 0;
    return _sql.lastInsertId();
}

bool LBLibraryStore::renameCollection(qint64 id, const QString& name, platform::Error* error)
{
    return _sql.execute(sql(QStringLiteral("UPDATE %Collection SET name = ? WHERE id = ?")),
                        {name, id}, error);
}

bool LBLibraryStore::renameCategory(qint64 id, const QString& name, platform::Error* error)
{
    return _sql.execute(sql(QStringLiteral("UPDATE %Category SET name = ? WHERE id = ?")),
                        {name, id}, error);
}

bool LBLibraryStore::deleteCollection(qint64 id, platform::Error* error)
{
    // Removes only the collection row; its categories, objects, thumbnails and data go by the
    // schema's ON DELETE CASCADE, which SQLite applies only while foreign keys are enforced.
    return _sql.execute(sql(QStringLiteral("DELETE FROM %Collection WHERE id = ?")), {id}, error);
}

bool LBLibraryStore::deleteCategory(qint64 id, platform::Error* error)
{
    return _sql.execute(sql(QStringLiteral("DELETE FROM %Category WHERE id = ?")), {id}, error);
}

// ==== Objects =============================================================================

std::optional<QList<LBLibraryStore::Object>>
LBLibraryStore::objectsInCategory(qint64 category, platform::Error* error)
{
    // Ordered by index, then id, so rows sharing an index still come out in a fixed order.
    QList<Object> objects;
    const bool ok = _sql.forEachRow(
        sql(QStringLiteral("SELECT %1 FROM %2 WHERE o.category = ? ORDER BY o.\"index\", o.id")
                .arg(ObjectColumns, ObjectWithThumbnail)),
        {category}, [&](const SqlStore::Row& row) { objects.append(objectFromRow(row)); }, error);
    if (!ok)
        return std::nullopt;
    return objects;
}

qint64 LBLibraryStore::objectCount(qint64 category, platform::Error* error)
{
    const auto rows = _sql.select(
        sql(QStringLiteral("SELECT count(*) FROM %Object WHERE category = ?")), {category}, error);
    // A failed query and an empty category both give 0.
    return rows && !rows->isEmpty() ? rows->first().first().toLongLong() : 0;
}

// Shifts every object of the category whose index is at least the threshold by `by`: closing the
// gap at index 2 in 0–4 with (3, false) turns 3 and 4 into 2 and 3.
bool LBLibraryStore::adjustIndexes(qint64 greaterThanOrEqualTo, qint64 category, bool increment,
                                   platform::Error* error, qint64 by)
{
    return _sql.execute(
        sql(QStringLiteral(
            "UPDATE %Object SET \"index\" = \"index\" + ? WHERE category = ? AND \"index\" >= ?")),
        {increment ? by : -by, category, greaterThanOrEqualTo}, error);
}

// A null name and an empty file path are stored as NULL; a thumbnail row is written only for a
// non-empty thumbnail, a data row only when data is given; other objects' indexes are left as they
// are.
qint64 LBLibraryStore::insertObject(const Object& object, const std::optional<ObjectData>& data,
                                    platform::Error* error)
{
    SqlStore::Transaction transaction(_sql, error);
    if (!transaction.isActive()
        || !_sql.execute(
            sql(QStringLiteral("INSERT INTO %Object (name, \"index\", "
                               "category, type, filePath) VALUES (?, ?, ?, ?, ?)")),
            {object.name.isNull() ? QVariant() : QVariant(object.name), object.index,
             object.category, object.type,
             object.filePath.isEmpty() ? QVariant() : platform::storedPath(object.filePath)},
            error))
        return 0;
    const qint64 id = _sql.lastInsertId();
    if (!object.thumbnail.isEmpty()
        && !_sql.execute(
            sql(QStringLiteral("INSERT INTO %ObjectThumbnail (object, thumbnail) VALUES (?, ?)")),
            {id, object.thumbnail}, error))
        return 0;
    if (data
        && !_sql.execute(sql(QStringLiteral("INSERT INTO %ObjectData (imageData, graphicData, "
                                            "object) VALUES (?, ?, ?)")),
                         {data->imageData.isNull() ? QVariant() : QVariant(data->imageData),
                          data->graphicData.isNull() ? QVariant() : QVariant(data->graphicData),
                          id},
                         error))
        return 0;
    // The new id is returned only once the commit succeeded, else 0.
    return transaction.commit(error) ? id : 0;
}

// The gap is closed using the index and category of the passed Object, not values read back from
// the store.
bool LBLibraryStore::deleteObject(const Object& object, platform::Error* error)
{
    SqlStore::Transaction transaction(_sql, error);
    return transaction.isActive()
           && _sql.execute(sql(QStringLiteral("DELETE FROM %Object WHERE id = ?")), {object.id},
                           error)
           && adjustIndexes(object.index + 1, object.category, false, error)
           && transaction.commit(error);
}

// First closes the gap in the old category, then opens one at the target: moving index 1 to 3 in
// 0–4 turns 2,3,4 into 1,2,3, then 3 into 4, and the object takes 3, leaving 0–4 contiguous.
bool LBLibraryStore::moveObject(const Object& object, qint64 category, qint64 index,
                                platform::Error* error)
{
    SqlStore::Transaction transaction(_sql, error);
    return transaction.isActive() && adjustIndexes(object.index + 1, object.category, false, error)
           && adjustIndexes(index, category, true, error)
           && _sql.execute(
               sql(QStringLiteral("UPDATE %Object SET \"index\" = ?, category = ? WHERE id = ?")),
               {index, category, object.id}, error)
           && transaction.commit(error);
}

// No row and a failed query both give nullopt; only the error argument tells them apart.
std::optional<LBLibraryStore::ObjectData> LBLibraryStore::objectData(qint64 object,
                                                                     platform::Error* error)
{
    std::optional<ObjectData> data;
    _sql.forEachRow(
        sql(QStringLiteral("SELECT imageData, graphicData FROM %ObjectData WHERE object = ?")),
        {object},
        [&](const SqlStore::Row& row) {
            data = ObjectData{row.value(0).toByteArray(), row.value(1).toByteArray()};
        },
        error);
    return data;
}

// ==== Salvage =============================================================================

qint64 LBLibraryStore::salvage(const QString& from)
{
    // Reports no errors; rows that fail to copy are skipped, and the maps link each old id to its
    // new one.
    SqlStore::Transaction transaction(_sql);
    if (!transaction.isActive())
        return 0;
    QHash<qint64, qint64> collections; // old id → new id
    QHash<qint64, qint64> categories;
    QHash<qint64, qint64> objects;
    // Parents are copied before children, so every later row can be remapped to an id already made
    // here.
    SqlStore::readDamaged(
        from, sql(QStringLiteral("SELECT id, name FROM %Collection WHERE id > ? ORDER BY id")),
        [&](const SqlStore::Row& row) {
            if (_sql.execute(sql(QStringLiteral("INSERT INTO %Collection (name) VALUES (?)")),
                             {row.string(1)}))
                collections.insert(row.integer(0), _sql.lastInsertId());
        });
    // Creates a "My Favorites" collection, under key -1, only when no collection was recovered,
    // and returns the smallest new collection id, or 0 if that insert failed.
    const auto firstCollection = [&]() {
        if (collections.isEmpty()
            && _sql.execute(sql(QStringLiteral("INSERT INTO %Collection (name) VALUES (?)")),
                            {platform::LocalizedString(QStringLiteral("My Favorites"),
                                                       QStringLiteral("Library drawer"))}))
            collections.insert(-1, _sql.lastInsertId());
        qint64 first = 0;
        for (qint64 id : std::as_const(collections))
            first = first == 0 ? id : std::min(first, id);
        return first;
    };
    SqlStore::readDamaged(
        from,
        sql(QStringLiteral("SELECT id, name, collection FROM %Category WHERE id > ? ORDER BY id")),
        [&](const SqlStore::Row& row) {
            // The default argument runs for every row, but it inserts only while the map is empty.
            const qint64 collection = collections.value(row.integer(2), firstCollection());
            if (addCategory(collection, row.string(1)))
                categories.insert(row.integer(0), _sql.lastInsertId());
        });
    // Like firstCollection(): a "Standard" category is made only when none was recovered.
    const auto firstCategory = [&]() {
        if (categories.isEmpty()) {
            if (const qint64 id = addCategory(
                    firstCollection(), platform::LocalizedString(QStringLiteral("Standard"),
                                                                 QStringLiteral("Library drawer"))))
                categories.insert(-1, id);
        }
        qint64 first = 0;
        for (qint64 id : std::as_const(categories))
            first = first == 0 ? id : std::min(first, id);
        return first;
    };
    SqlStore::readDamaged(
        from,
        sql(QStringLiteral("SELECT id, name, NULL, \"index\", category, type, filePath "
                           "FROM %Object WHERE id > ? ORDER BY id")),
        [&](const SqlStore::Row& row) {
            Object object = objectFromRow(row);
            // An object whose category was not recovered goes to the first category; object.id
            // keeps the old id for the map.
            object.category = categories.value(object.category, 0);
            if (object.category == 0)
                object.category = firstCategory();
            if (const qint64 id = insertObject(object, std::nullopt))
                objects.insert(object.id, id);
        });
    SqlStore::readDamaged(
        from,
        sql(QStringLiteral(
            "SELECT object, thumbnail FROM %ObjectThumbnail WHERE object > ? ORDER BY object")),
        [&](const SqlStore::Row& row) {
            // Rows of objects that were not recovered are dropped; INSERT OR IGNORE keeps the
            // first row when the damaged file holds several for one object.
            const qint64 object = objects.value(row.integer(0), 0);
            if (object != 0)
                _sql.execute(sql(QStringLiteral("INSERT OR IGNORE INTO %ObjectThumbnail (object, "
                                                "thumbnail) VALUES (?, ?)")),
                             {object, row.value(1)});
        });
    SqlStore::readDamaged(
        from,
        sql(QStringLiteral(
            "SELECT id, imageData, graphicData, object FROM %ObjectData WHERE id > ? ORDER BY id")),
        [&](const SqlStore::Row& row) {
            const qint64 object = objects.value(row.integer(3), 0);
            if (object != 0)
                _sql.execute(sql(QStringLiteral("INSERT OR IGNORE INTO %ObjectData (imageData, "
                                                "graphicData, object) VALUES (?, ?, ?)")),
                             {row.value(1), row.value(2), object});
        });
    // Indexes contiguous again, in their old order.
    QList<qint64> categoryIds = categories.values();
    std::sort(categoryIds.begin(), categoryIds.end());
    for (qint64 category : categoryIds) {
        const auto list = objectsInCategory(category);
        if (!list)
            continue;
        for (qsizetype i = 0; i < list->size(); ++i) {
            if ((*list)[i].index != i)
                _sql.execute(sql(QStringLiteral("UPDATE %Object SET \"index\" = ? WHERE id = ?")),
                             {qint64(i), (*list)[i].id});
        }
    }
    if (!transaction.commit())
        return 0;
    // The number of objects recovered; a failed commit gives 0.
    return objects.size();
}
