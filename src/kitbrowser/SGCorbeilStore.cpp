/*
 * Keeps a kit library's catalogue in an SQL store at the library path's "data" file, with a Kit
 * table and an Object table whose graphics each belong to one kit and are deleted with it.
 * Predicate builds parameterised conditions from a column name and a bound value, and folded
 * (accent-stripped, case-folded) copies of some texts are stored beside the originals so searches
 * and sorts can ignore accents and case. The read methods return empty lists until open has
 * succeeded; a damaged store is moved aside and a fresh one built. Graphics are cached in memory
 * by id on first use, objects() asks SQL only for ordered ids and maps them through that cache,
 * and insertObject and deleteKit keep the cache in step.
 */
#include "kitbrowser/SGCorbeilStore.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"

#include <QDateTime>
#include <QDebug>

namespace sgstore {

// Decomposes with NFKD so accented letters become base letters plus combining marks, drops every
// mark, then case-folds; e.g. "Été" becomes "E", a mark, "te", then "Ete", then "ete". NFKD also
// splits compatibility forms, so a ligature such as "ﬁ" becomes "fi".
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        result.append(c);
    }
    return result.toCaseFolded();
}

// The column name is written into the SQL itself, so it must be a real column name; only the value
// is bound to the "?".
Predicate Predicate::equals(const QString& column, const QString& value)
{
    return {column + QStringLiteral(" = ?"), {value}};
}

Predicate Predicate::contains(const QString& column, const QString& value)
{
    // instr gives the 1-based position of the value or 0, so "> 0" means the value occurs
    // anywhere, case-sensitively; unlike LIKE, "%" and "_" in the value have no special meaning.
    return {QStringLiteral("instr(%1, ?) > 0").arg(column), {value}};
}

Predicate Predicate::containsFolded(const QString& column, const QString& value)
{
    // Searches the column's "Folded" copy (e.g. "name" becomes nameFolded) with the value folded
    // the same way, so "ETE" finds "été". Only columns with such a copy work: Kit name, author,
    // tagString, kitDescription; Object name, tagString, type, subtype.
    return {QStringLiteral("instr(%1Folded, ?) > 0").arg(column), {folded(value)}};
}

Predicate Predicate::hasElement(const QString& column, const QString& value)
{
    // For a column holding a "|"-separated list, bars around both sides match whole elements only:
    // "red|blue" becomes "|red|blue|", which holds "|red|" but not "|re|".
    return {QStringLiteral("instr('|' || %1 || '|', ?) > 0").arg(column),
            {QStringLiteral("|%1|").arg(value)}};
}

namespace {

// Empty parts are skipped, and values are appended in the same order as their "?" appear in the
// text; an all-empty list gives an empty text and no values.
Predicate joined(const QList<Predicate>& parts, const QString& joiner)
{
    Predicate result;
    QStringList texts;
    for (const Predicate& part : parts) {
        if (part.isEmpty())
            continue;
        // Parentheses keep each part's own AND or OR together, so anyOf nested in allOf keeps its
        // meaning.
        texts.append(u'(' + part.text + u')');
        result.values.append(part.values);
    }
    result.text = texts.join(joiner);
    return result;
}

} // namespace

Predicate Predicate::allOf(const QList<Predicate>& parts)
{
    return joined(parts, QStringLiteral(" AND "));
}

Predicate Predicate::anyOf(const QList<Predicate>& parts)
{
    return joined(parts, QStringLiteral(" OR "));
}

} // namespace sgstore

using sgstore::folded;
using sgstore::Predicate;

namespace {

// The order here fixes the indexes kitFromRow reads, and kits() also uses this list to accept a
// sort column.
const QString kitColumns = QStringLiteral(
    "id, UID, name, filename, author, kitType, kitSize, kitDescription, tagString, typeString, "
    "subtypeString, primaryColorString, secondaryColorString");

// Columns 0 to 15 are the graphic's and 16 to 20 its kit's, the indexes objectFromRow reads.
const QString objectColumns = QStringLiteral(
    "o.id, o.UID, o.filename, o.name, o.type, o.subtype, o.orientation, o.paperType, "
    "o.numberOfPictures, o.tagString, o.primaryColorName, o.primaryColorValue, "
    "o.secondaryColorNames, o.secondaryColorValues, o.thumbnailFilename, "
    "o.detailThumbnailFilename, k.id, k.UID, k.filename, k.name, k.author");

// The schema, one migration so far. Texts are never NULL, so a missing value reads as "".
const QList<platform::SqlStore::Migration>& migrations()
{
    // The Folded columns are filled by insertKit and insertObject with folded() copies; the
    // indexes on them serve name, author and type ordering.
    static const QList<platform::SqlStore::Migration> all = {{
        QStringLiteral(
            "CREATE TABLE Kit ("
            "id INTEGER PRIMARY KEY, UID TEXT NOT NULL DEFAULT '', "
            "name TEXT NOT NULL DEFAULT '', filename TEXT NOT NULL DEFAULT '', "
            "author TEXT NOT NULL DEFAULT '', kitType TEXT NOT NULL DEFAULT '', "
            "kitSize TEXT NOT NULL DEFAULT '', kitDescription TEXT NOT NULL DEFAULT '', "
            "tagString TEXT NOT NULL DEFAULT '', typeString TEXT NOT NULL DEFAULT '', "
            "subtypeString TEXT NOT NULL DEFAULT '', "
            "primaryColorString TEXT NOT NULL DEFAULT '', "
            "secondaryColorString TEXT NOT NULL DEFAULT '', "
            "nameFolded TEXT NOT NULL DEFAULT '', authorFolded TEXT NOT NULL DEFAULT '', "
            "tagStringFolded TEXT NOT NULL DEFAULT '', "
            "kitDescriptionFolded TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX KitUID ON Kit(UID)"),
        QStringLiteral("CREATE INDEX KitFilename ON Kit(filename)"),
        QStringLiteral("CREATE INDEX KitName ON Kit(nameFolded, name)"),
        QStringLiteral("CREATE INDEX KitAuthor ON Kit(author)"),
        QStringLiteral("CREATE INDEX KitAuthorOrder ON Kit(authorFolded, author)"),
        QStringLiteral("CREATE INDEX KitType ON Kit(kitType)"),
        QStringLiteral(
            "CREATE TABLE Object ("
            "id INTEGER PRIMARY KEY, "
            "kit INTEGER NOT NULL REFERENCES Kit(id) ON DELETE CASCADE, "
            "UID TEXT NOT NULL DEFAULT '', filename TEXT NOT NULL DEFAULT '', "
            "name TEXT NOT NULL DEFAULT '', type TEXT NOT NULL DEFAULT '', "
            "subtype TEXT NOT NULL DEFAULT '', orientation TEXT NOT NULL DEFAULT '', "
            "paperType TEXT NOT NULL DEFAULT '', "
            "numberOfPictures TEXT NOT NULL DEFAULT '', "
            "tagString TEXT NOT NULL DEFAULT '', "
            "primaryColorName TEXT NOT NULL DEFAULT '', "
            "primaryColorValue TEXT NOT NULL DEFAULT '', "
            "secondaryColorNames TEXT NOT NULL DEFAULT '', "
            "secondaryColorValues TEXT NOT NULL DEFAULT '', "
            "thumbnailFilename TEXT NOT NULL DEFAULT '', "
            "detailThumbnailFilename TEXT NOT NULL DEFAULT '', "
            "nameFolded TEXT NOT NULL DEFAULT '', tagStringFolded TEXT NOT NULL DEFAULT '', "
            "typeFolded TEXT NOT NULL DEFAULT '', subtypeFolded TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX ObjectKit ON Object(kit)"),
        QStringLiteral("CREATE INDEX ObjectOrder ON Object(typeFolded, subtypeFolded, nameFolded)"),
        QStringLiteral("CREATE INDEX ObjectType ON Object(type, subtype)"),
        QStringLiteral("CREATE INDEX ObjectPrimaryColor ON Object(primaryColorName)"),
    }};
    return all;
}

// Indexes follow kitColumns, so the two must change together.
SGKitRecord kitFromRow(const platform::SqlStore::Row& row)
{
    SGKitRecord kit;
    kit.id = row.integer(0);
    kit.UID = row.string(1);
    kit.name = row.string(2);
    // (A package named in bytes that are not UTF-8 keeps its name as those bytes.)
    kit.filename = platform::pathFromStored(row.value(3));
    kit.author = row.string(4);
    kit.kitType = row.string(5);
    kit.kitSize = row.string(6);
    kit.kitDescription = row.string(7);
    kit.tagString = row.string(8);
    kit.typeString = row.string(9);
    kit.subtypeString = row.string(10);
    kit.primaryColorString = row.string(11);
    kit.secondaryColorString = row.string(12);
    return kit;
}

// Only the kit's id, UID, filename, name and author are filled; its other fields stay default.
SGObjectRecord objectFromRow(const platform::SqlStore::Row& row)
{
    SGObjectRecord object;
    object.id = row.integer(0);
    object.UID = row.string(1);
    object.filename = row.string(2);
    object.name = row.string(3);
    object.type = row.string(4);
    object.subtype = row.string(5);
    object.orientation = row.string(6);
    object.paperType = row.string(7);
    object.numberOfPictures = row.string(8);
    object.tagString = row.string(9);
    object.primaryColorName = row.string(10);
    object.primaryColorValue = row.string(11);
    object.secondaryColorNames = row.string(12);
    object.secondaryColorValues = row.string(13);
    object.thumbnailFilename = row.string(14);
    object.detailThumbnailFilename = row.string(15);
    object.kit.id = row.integer(16);
    object.kit.UID = row.string(17);
    object.kit.filename = platform::pathFromStored(row.value(18));
    object.kit.name = row.string(19);
    object.kit.author = row.string(20);
    return object;
}

// An empty predicate gives no WHERE, so every row is read.
QString whereClause(const Predicate& where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.text;
}

// The graphics' kits, joined only when the condition asks about them, and after the
// graphics, so an order by the graphics' index needs no sort.
QString kitJoin(const Predicate& where)
{
    // The test is on the text alone: a condition such as "k.author = ?" brings in the join. SQLite
    // keeps the left table of a CROSS JOIN as the outer loop, which is what puts the kits after
    // the graphics.
    return where.text.contains(QLatin1String("k."))
               ? QStringLiteral(" CROSS JOIN Kit k ON k.id = o.kit")
               : QString();
}

// Empty texts rather than NULL, whatever the caller left unset.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

// Nothing is opened here; open does that, once.
SGCorbeilStore::SGCorbeilStore(const QString& libraryPath) : _libraryPath(libraryPath)
{}

// Only the first call does any work; later calls return the state it reached, so an Unavailable
// store stays so for this object.
SGCorbeilStore::State SGCorbeilStore::open(QString* error, QString* setAside)
{
    if (_state != State::Unopened)
        return _state;
    const QString path = _libraryPath + QStringLiteral("/data");
    platform::Error problem;
    platform::SqlStore::OpenStatus status = _sql.open(path, migrations(), &problem);
    if (status == platform::SqlStore::OpenStatus::Damaged) {
        // Kept for whoever wants to look at it; the kits are recorded again from "Kits".
        const QString aside = platform::uniquePath(
            path
            + QStringLiteral(" (damaged %1)")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hhmmss"))));
        // Closed first so the file is not in use while it is moved.
        _sql.close();
        bool moved = platform::moveItemToFreePath(path, aside);
        const QString journal = path + QStringLiteral("-journal");
        // The journal moves only with its store; left in place it would sit beside the new store
        // under the name SQLite looks for.
        if (moved && platform::itemExists(journal))
            platform::moveItemToFreePath(journal, aside + QStringLiteral("-journal"));
        qWarning().noquote()
            << QStringLiteral("The kit library's store %1 is damaged (%2); %3")
                   .arg(platform::shownPath(path), problem.description,
                        moved ? QStringLiteral("kept as %1").arg(platform::shownPath(aside))
                              : QStringLiteral("it could not be set aside"));
        if (moved) {
            if (setAside)
                *setAside = aside;
            // Opening the now empty path builds a fresh store from the migrations; if that fails
            // too, the code below reports this second problem.
            status = _sql.open(path, migrations(), &problem);
        }
    }
    if (status == platform::SqlStore::OpenStatus::Open) {
        _state = State::Open;
        return _state;
    }
    // Reached for any status but Open, including a damaged store that could not be moved.
    _sql.close();
    _state = State::Unavailable;
    if (error)
        *error = problem.description;
    qWarning().noquote()
        << QStringLiteral("The kit library's store is not available: %1").arg(problem.description);
    return _state;
}

QList<SGKitRecord> SGCorbeilStore::kits(const Predicate& where, const QString& sortedBy)
{
    QList<SGKitRecord> result;
    if (!isOpen())
        return result;
    // Attributes with a folded copy sort by it; the others ignore ASCII case.
    QString order;
    // Only names found in kitColumns reach the ORDER BY text; an unknown or empty sortedBy sorts
    // by nameFolded. E.g. "kitType" gives "ORDER BY kitType COLLATE NOCASE, nameFolded, name, id".
    if (sortedBy == QLatin1String("name") || sortedBy == QLatin1String("author"))
        order = sortedBy + QStringLiteral("Folded, ") + sortedBy;
    else if (kitColumns.split(QStringLiteral(", ")).contains(sortedBy))
        order = sortedBy + QStringLiteral(" COLLATE NOCASE");
    else
        order = QStringLiteral("nameFolded");
    // The trailing nameFolded, name, id break ties, so equal sort values always come out in the
    // same order.
    const QString sql = QStringLiteral("SELECT %1 FROM Kit%2 ORDER BY %3, nameFolded, name, id")
                            .arg(kitColumns, whereClause(where), order);
    _sql.forEachRow(sql, where.values,
                    [&](const platform::SqlStore::Row& row) { result.append(kitFromRow(row)); });
    return result;
}

QList<SGObjectRecord> SGCorbeilStore::objects(const Predicate& where)
{
    QList<SGObjectRecord> result;
    if (!isOpen())
        return result;
    // If loading fails the cache is empty, so this call returns nothing and the next one tries to
    // load again.
    loadObjects();
    // Unconditioned, the order's index holds all that is asked and is read in its order.
    // With a condition the rows are read in the table's order and the few that pass are
    // sorted: walking the index would look up every graphic's row out of order, which
    // costs a search (tens of milliseconds) far more than the sort (the "+" keeps the
    // index out of the order).
    const QString sql =
        QStringLiteral("SELECT o.id FROM Object o%1%2 "
                       "ORDER BY %3o.typeFolded, o.subtypeFolded, o.nameFolded, o.id")
            .arg(kitJoin(where), whereClause(where),
                 where.isEmpty() ? QString() : QStringLiteral("+"));
    QList<qint64> ids;
    const bool ok = _sql.forEachRow(
        sql, where.values, [&](const platform::SqlStore::Row& row) { ids.append(row.integer(0)); });
    // A failed query gives an empty list, not a partial one.
    if (!ok)
        return result;
    result.reserve(ids.size());
    // Ids with no cached record are skipped, so the result follows the SQL order but holds only
    // graphics the cache knows.
    for (qint64 id : ids) {
        const auto found = _objects.constFind(id);
        if (found != _objects.constEnd())
            result.append(found.value());
    }
    return result;
}

void SGCorbeilStore::loadObjects()
{
    // _objectsLoaded takes the outcome of the read, so a failed load is retried on the next call.
    if (_objectsLoaded)
        return;
    _objects.clear();
    // A plain JOIN, so a graphic whose kit row is missing is not cached.
    const QString sql =
        QStringLiteral("SELECT %1 FROM Object o JOIN Kit k ON k.id = o.kit").arg(objectColumns);
    _objectsLoaded = _sql.forEachRow(sql, {}, [&](const platform::SqlStore::Row& row) {
        SGObjectRecord object = objectFromRow(row);
        const qint64 id = object.id;
        _objects.insert(id, std::move(object));
    });
}

// The next objects() call rereads every graphic; needed whenever the Object table changes other
// than through insertObject or deleteKit.
void SGCorbeilStore::forgetObjects()
{
    _objects.clear();
    _objectsLoaded = false;
}

QStringList SGCorbeilStore::distinctObjectValues(const QString& column, const Predicate& where)
{
    QStringList result;
    if (!isOpen())
        return result;
    // In the order the graphics are met (by row), each value once.
    const QString sql =
        QStringLiteral("SELECT o.%1 FROM Object o%2%3 GROUP BY o.%1 ORDER BY min(o.id)")
            .arg(column, kitJoin(where), whereClause(where));
    _sql.forEachRow(sql, where.values,
                    [&](const platform::SqlStore::Row& row) { result.append(row.string(0)); });
    return result;
}

QStringList SGCorbeilStore::distinctKitTypes()
{
    QStringList result;
    if (!isOpen())
        return result;
    // No ORDER BY, so the order is whatever SQLite returns.
    _sql.forEachRow(QStringLiteral("SELECT DISTINCT kitType FROM Kit"), {},
                    [&](const platform::SqlStore::Row& row) { result.append(row.string(0)); });
    return result;
}

// The filename goes through storedPath, the counterpart of pathFromStored in kitFromRow, and the
// folded copies written here are what containsFolded and the sorts read. On success kit.id takes
// the new row id; on failure kit is left unchanged.
bool SGCorbeilStore::insertKit(SGKitRecord& kit, QString* error)
{
    platform::Error problem;
    const bool ok = _sql.execute(
        QStringLiteral(
            "INSERT INTO Kit (UID, name, filename, author, kitType, kitSize, "
            "kitDescription, tagString, typeString, subtypeString, primaryColorString, "
            "secondaryColorString, nameFolded, authorFolded, tagStringFolded, "
            "kitDescriptionFolded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {text(kit.UID), text(kit.name), platform::storedPath(text(kit.filename)), text(kit.author),
         text(kit.kitType), text(kit.kitSize), text(kit.kitDescription), text(kit.tagString),
         text(kit.typeString), text(kit.subtypeString), text(kit.primaryColorString),
         text(kit.secondaryColorString), folded(kit.name), folded(kit.author),
         folded(kit.tagString), folded(kit.kitDescription)},
        &problem);
    if (!ok) {
        if (error)
            *error = problem.description;
        return false;
    }
    kit.id = _sql.lastInsertId();
    return true;
}

// object.kit.id must already hold the kit's row id, e.g. from insertKit. Unlike a kit's filename,
// the graphic's filename is stored as given.
bool SGCorbeilStore::insertObject(SGObjectRecord& object, QString* error)
{
    platform::Error problem;
    const bool ok = _sql.execute(
        QStringLiteral("INSERT INTO Object (kit, UID, filename, name, type, subtype, orientation, "
                       "paperType, numberOfPictures, tagString, primaryColorName, "
                       "primaryColorValue, secondaryColorNames, secondaryColorValues, "
                       "thumbnailFilename, detailThumbnailFilename, nameFolded, tagStringFolded, "
                       "typeFolded, subtypeFolded) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {object.kit.id,
         text(object.UID),
         text(object.filename),
         text(object.name),
         text(object.type),
         text(object.subtype),
         text(object.orientation),
         text(object.paperType),
         text(object.numberOfPictures),
         text(object.tagString),
         text(object.primaryColorName),
         text(object.primaryColorValue),
         text(object.secondaryColorNames),
         text(object.secondaryColorValues),
         text(object.thumbnailFilename),
         text(object.detailThumbnailFilename),
         folded(object.name),
         folded(object.tagString),
         folded(object.type),
         folded(object.subtype)},
        &problem);
    if (!ok) {
        if (error)
            *error = problem.description;
        return false;
    }
    object.id = _sql.lastInsertId();
    // A copy enters the cache only once it is loaded; otherwise the next load reads the new row
    // from the table. This copy keeps the kit fields the caller passed.
    if (_objectsLoaded)
        _objects.insert(object.id, object);
    return true;
}

// Matches the UID exactly. Stops at the first failed delete, leaving earlier kits deleted and
// their filenames already appended; no match, or a store that is not open, returns true having
// deleted nothing.
bool SGCorbeilStore::deleteKitsWithUID(const QString& uid, QStringList* filenames, QString* error)
{
    const QList<SGKitRecord> found = kits(Predicate::equals(QStringLiteral("UID"), uid), QString());
    for (const SGKitRecord& kit : found) {
        if (!deleteKit(kit.id, error))
            return false;
        if (filenames)
            filenames->append(kit.filename);
    }
    return true;
}

bool SGCorbeilStore::deleteKit(qint64 id, QString* error)
{
    platform::Error problem;
    if (_sql.execute(QStringLiteral("DELETE FROM Kit WHERE id = ?"), {id}, &problem)) {
        // Its graphics went with it.
        for (auto it = _objects.begin(); it != _objects.end();) {
            if (it->kit.id == id)
                it = _objects.erase(it);
            else
                ++it;
        }
        return true;
    }
    if (error)
        *error = problem.description;
    return false;
}
