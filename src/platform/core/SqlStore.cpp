/*
 * Implements SqlStore on SQLite through a database engine module that is loaded on first use. Each
 * file has one connection per access mode, shared by every store of that file through a registry
 * of weak references keyed by the file's real folder, name and mode. openConnection either reuses
 * a live connection or makes one, checking the file's presence, size and integrity and turning on
 * foreign keys before registering it. open and openReadOnly then compare the file's user_version
 * with what the caller knows, and open runs the pending migrations. Transactions are savepoints
 * named after the nesting depth kept in the shared connection, so every store of a file sees the
 * same depth.
 */
#include "platform/core/SqlStore.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/Module.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/SqlEngine.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace platform {

namespace {

// SQLite's primary result codes that open() tells apart.
constexpr int SQLiteBusy = 5;
constexpr int SQLiteLocked = 6;
constexpr int SQLiteCorrupt = 11;
constexpr int SQLiteNotADatabase = 26;

// The database module, loaded by the first store that opens; null, with the reason, when it
// cannot be loaded.
SqlEngine* engine(QString* why = nullptr)
{
    // These statics are set by a single call_once, so a module that fails to load is not retried:
    // its reason stays in `failure` and is handed to every later caller that asks for it.
    static SqlEngine* loaded = nullptr;
    static QString failure;
    static std::once_flag once;
    std::call_once(once, [] {
        const auto entry = reinterpret_cast<VeltrinSqlEngineFunction>(moduleFunction(
            QStringLiteral("libVeltrinSql.so"), VELTRIN_SQL_ENGINE_SYMBOL, &failure));
        loaded = entry ? entry() : nullptr;
    });
    if (!loaded && why)
        *why = failure;
    return loaded;
}

// The engine of a store that holds a connection, or of a row it hands over: loaded then.
SqlEngine& loadedEngine()
{
    SqlEngine* loaded = engine();
    // Callers reach this only through a connection or a row, and either one exists only after
    // engine() returned a module.
    Q_ASSERT(loaded);
    return *loaded;
}

// The key of a file in the registry of connections: the real folder and the file name, so
// two spellings of one file share a connection.
QString fileKey(const QString& path)
{
    // Only the folder is resolved, not the file, so a file that does not exist yet has the same
    // key before and after it is created. When canonicalPath gives an empty string, the absolute
    // folder stands in for it.
    const QString folder = QFileInfo(path).absolutePath();
    const QString real = canonicalPath(folder);
    return (real.isEmpty() ? folder : real) + u'/' + QFileInfo(path).fileName();
}

// The name SQLite is given for the file: a URI of the path's own bytes (with
// QSQLITE_OPEN_URI), which SQLite hands the system as they are. The driver would hand it
// the path's text as UTF-8, another file for a name that is not.
QString databaseUri(const QString& path)
{
    // Percent-encoding every byte except '/' makes characters such as '%', '?' and '#' in the path
    // plain data instead of URI syntax. The result is pure ASCII, so the Latin-1 conversion loses
    // nothing.
    return QStringLiteral("file:")
           + QString::fromLatin1(nativeFromPath(path).toPercentEncoding("/"));
}

} // namespace

// One SQLite connection, shared by every store open on the same key.
struct SqlStore::Connection
{
    Connection(const QString& key, std::unique_ptr<SqlConnection> link)
        : key(key), link(std::move(link))
    {}

    // Kept so that the last store to close can remove its own registry entry.
    const QString key;
    const std::unique_ptr<SqlConnection> link;
    // The number of open savepoints on the link. It lives here, not in the store, so nested
    // transactions begun by different stores of one file number their savepoints in one sequence.
    int depth = 0;
};

namespace {

// The references are weak, so the registry never keeps a connection alive by itself. An expired
// entry locks to null, and the next open replaces it.
QHash<QString, std::weak_ptr<SqlStore::Connection>>& registry()
{
    static QHash<QString, std::weak_ptr<SqlStore::Connection>> connections;
    return connections;
}

// Carries the engine's SQLite code as the error code, which open() later tests for busy and
// locked.
bool fail(Error* error, const SqlFailure& failure, const QString& what)
{
    return Error::fail(error, SqlStoreErrorDomain, failure.code,
                       QStringLiteral("%1: %2").arg(what, failure.text));
}

} // namespace

// A Row is usable only inside the visitor that made it, because it refers to the engine's query
// while the query stands on that row.
QVariant SqlStore::Row::value(int column) const
{
    return loadedEngine().value(_query, column);
}

QString SqlStore::Row::string(int column) const
{
    return value(column).toString();
}

qint64 SqlStore::Row::integer(int column) const
{
    return value(column).toLongLong();
}

int SqlStore::Row::columnCount() const
{
    return loadedEngine().columnCount(_query);
}

SqlStore::SqlStore() = default;

SqlStore::~SqlStore()
{
    close();
}

SqlStore::OpenStatus SqlStore::openConnection(const QString& path, bool readOnly, Error* error,
                                              int busyTimeoutMs)
{
    // Releases this store's share of any earlier connection first, ending its open savepoints when
    // this store was its last user, before the store takes a new path or mode.
    close();
    _path = path;
    // A reading connection never shares a writing one's (nor the other way round).
    const QString key = fileKey(path) + (readOnly ? QStringLiteral("|read-only") : QString());
    const QString what = QStringLiteral("The store %1 cannot be opened").arg(shownPath(path));

    // A live connection is reused as it is. The checks below run only when a connection is made,
    // and a later caller's busyTimeoutMs does not change the timeout set then.
    std::shared_ptr<Connection> connection = registry().value(key).lock();
    if (!connection) {
        // A read-only open needs the file to exist already. A writing open continues and lets
        // SQLite create it.
        if (readOnly && !isRegularFile(path)) {
            Error::fail(error, SqlStoreErrorDomain, 0,
                        QStringLiteral("%1: there is no such file.").arg(what));
            _status = OpenStatus::Failed;
            return _status;
        }
        // A file beyond any real store's size is refused as it is, unread and unchanged.
        QString refused;
        // The size bound applies only to a file that is already there, so a new store skips it.
        if (itemExists(path) && !outsideFileWithin(path, FileBound::Store, &refused)) {
            Error::fail(error, SqlStoreErrorDomain, 0, QStringLiteral("%1: %2").arg(what, refused));
            _status = OpenStatus::Failed;
            return _status;
        }
        QString missing;
        // The engine is loaded only after the cheap checks, so a missing or oversized file is
        // reported even without the module.
        SqlEngine* database = engine(&missing);
        if (!database) {
            Error::fail(error, SqlStoreErrorDomain, 0,
                        QStringLiteral("%1: the database module cannot be loaded (%2).")
                            .arg(what, missing));
            _status = OpenStatus::Failed;
            return _status;
        }
        QString options =
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        SqlFailure failure;
        std::unique_ptr<SqlConnection> link = database->open(
            QStringLiteral("platform.SqlStore:") + key, databaseUri(path), options, &failure);
        if (!link) {
            fail(error, failure, what);
            _status = OpenStatus::Failed;
            return _status;
        }
        // Registration waits until every check passes. On any early return below, this shared_ptr
        // and its link are destroyed, and the next open starts afresh.
        connection = std::make_shared<Connection>(key, std::move(link));
        // The whole file is checked before anything is written to it.
        QStringList problems;
        // quick_check yields a single row "ok" for a sound file, otherwise one row per problem it
        // finds.
        if (!connection->link->run(
                QStringLiteral("PRAGMA quick_check"),
                [&](const QSqlQuery& row) { problems.append(database->value(row, 0).toString()); },
                &failure)) {
            fail(error, failure, what);
            // For example, another process holding the file gives busy (5), which maps to Locked;
            // a header that is not SQLite gives 26, which maps to Damaged.
            _status = (failure.code == SQLiteBusy || failure.code == SQLiteLocked)
                          ? OpenStatus::Locked
                      : (failure.code == SQLiteCorrupt || failure.code == SQLiteNotADatabase)
                          ? OpenStatus::Damaged
                          : OpenStatus::Failed;
            return _status;
        }
        // Anything other than exactly one "ok" row, including no rows at all, counts as damage and
        // is reported with the corrupt code.
        if (problems != QStringList{QStringLiteral("ok")}) {
            Error::fail(error, SqlStoreErrorDomain, SQLiteCorrupt,
                        QStringLiteral("%1: %2").arg(what, problems.join(QStringLiteral("; "))));
            _status = OpenStatus::Damaged;
            return _status;
        }
        // foreign_keys is a per-connection setting that SQLite leaves off, so it is set once here,
        // and every store sharing the connection inherits it.
        if (!connection->link->run(QStringLiteral("PRAGMA foreign_keys = ON"), nullptr, &failure)) {
            fail(error, failure, what);
            _status = OpenStatus::Failed;
            return _status;
        }
        registry().insert(key, connection);
    }
    _connection = connection;
    _status = OpenStatus::Open;
    return _status;
}

SqlStore::OpenStatus SqlStore::openReadOnly(const QString& path, int schemaVersion, Error* error)
{
    // A read-only open always waits 100 ms for a lock.
    if (openConnection(path, true, error, 100) != OpenStatus::Open)
        return _status;
    // Any version up to schemaVersion is accepted as it is, because nothing is migrated in
    // read-only mode.
    const int version = userVersion();
    if (version > schemaVersion) {
        Error::fail(
            error, SqlStoreErrorDomain, 0,
            QStringLiteral("The store %1 cannot be opened: it was written by a newer "
                           "version (schema %2, this version knows %3).")
                .arg(shownPath(path), QString::number(version), QString::number(schemaVersion)));
        // Dropping the reference instead of calling close() keeps TooNew, which close() would
        // overwrite with Closed. The registry entry expires with the last reference.
        _connection.reset();
        _status = OpenStatus::TooNew;
    }
    return _status;
}

SqlStore::OpenStatus SqlStore::open(const QString& path, const QList<Migration>& migrations,
                                    Error* error, int busyTimeoutMs)
{
    if (openConnection(path, false, error, busyTimeoutMs) != OpenStatus::Open)
        return _status;
    const QString what = QStringLiteral("The store %1 cannot be opened").arg(shownPath(path));

    const int version = userVersion();
    // The version counts migrations already applied: version n means migrations[0] to
    // migrations[n-1] have run, so any n above the list's size means steps this code does not
    // know.
    if (version > migrations.size()) {
        Error::fail(error, SqlStoreErrorDomain, 0,
                    QStringLiteral("%1: it was written by a newer version (schema %2, this "
                                   "version knows %3).")
                        .arg(what, QString::number(version), QString::number(migrations.size())));
        _connection.reset();
        _status = OpenStatus::TooNew;
        return _status;
    }
    // An up-to-date file is opened without a transaction or any write.
    if (version == migrations.size())
        return _status;
    // Every pending step in one transaction: a step that fails leaves the file as it was.
    Transaction transaction(*this, error);
    bool done = transaction.isActive();
    // For example, at version 1 with three migrations, steps 1 and 2 run and user_version becomes
    // 3.
    for (int step = version; done && step < migrations.size(); ++step) {
        for (const QString& statement : migrations[step]) {
            // Stops at the first failing statement; the outer loop's condition then ends it too.
            if (!done)
                break;
            done = execute(statement, {}, error);
        }
    }
    // The version is our own counter, never outside input.
    done = done
           && execute(QStringLiteral("PRAGMA user_version = %1").arg(migrations.size()), {}, error)
           && transaction.commit(error);
    if (!done) {
        // Without an Error to read the code from, every failure is reported as Failed.
        const bool locked = error && (error->code == SQLiteBusy || error->code == SQLiteLocked);
        _connection.reset();
        _status = locked ? OpenStatus::Locked : OpenStatus::Failed;
    }
    return _status;
}

int SqlStore::userVersion() const
{
    if (!_connection)
        return 0;
    int version = 0;
    _connection->link->run(
        QStringLiteral("PRAGMA user_version"),
        [&](const QSqlQuery& row) { version = loadedEngine().value(row, 0).toInt(); }, nullptr);
    return version;
}

void SqlStore::close()
{
    // The registry's reference is weak: the last store of a file holds the only one.
    if (_connection && _connection.use_count() == 1) {
        // A transaction left open ends with the connection.
        while (_connection->depth > 0)
            rollback();
        registry().remove(_connection->key);
    }
    // Other stores of the file keep their references and go on using the connection.
    _connection.reset();
    _status = OpenStatus::Closed;
}

bool SqlStore::execute(const QString& sql, const QVariantList& values, Error* error)
{
    return forEachRow(sql, values, nullptr, error);
}

bool SqlStore::forEachRow(const QString& sql, const QVariantList& values,
                          const std::function<void(const Row&)>& body, Error* error)
{
    if (!_connection)
        return Error::fail(error, SqlStoreErrorDomain, 0,
                           QStringLiteral("The store %1 is not open.").arg(shownPath(_path)));

    SqlFailure failure;
    SqlRowVisitor rows;
    // Without a body no visitor is set, so execute runs the statement and discards any rows.
    if (body)
        rows = [&body](const QSqlQuery& query) { body(Row(query)); };
    if (_connection->link->query(sql, values, rows, &failure))
        return true;
    // The message tells apart a statement that could not be prepared from one that failed while
    // running.
    return fail(error, failure,
                failure.preparing ? QStringLiteral("Cannot prepare \"%1\"").arg(sql)
                                  : QStringLiteral("\"%1\" failed").arg(sql));
}

std::optional<QList<QVariantList>> SqlStore::select(const QString& sql, const QVariantList& values,
                                                    Error* error)
{
    QList<QVariantList> rows;
    // Each row's values are copied out inside the callback, because the Row is gone once the query
    // moves on.
    const bool ok = forEachRow(
        sql, values,
        [&](const Row& row) {
            QVariantList entry;
            const int columns = row.columnCount();
            entry.reserve(columns);
            for (int c = 0; c < columns; ++c)
                entry.append(row.value(c));
            rows.append(entry);
        },
        error);
    // A query that matches nothing gives an empty list, distinct from nullopt, which means
    // failure.
    if (!ok)
        return std::nullopt;
    return rows;
}

qint64 SqlStore::lastInsertId() const
{
    return _connection ? _connection->link->lastInsertId() : 0;
}

bool SqlStore::beginTransaction(Error* error)
{
    if (!_connection)
        return Error::fail(error, SqlStoreErrorDomain, 0,
                           QStringLiteral("The store %1 is not open.").arg(shownPath(_path)));
    SqlFailure failure;
    // The first begin makes "level1" and a nested one "level2". commit and rollback name "level"
    // plus the current depth, so they end the innermost level.
    const QString name = QStringLiteral("level%1").arg(_connection->depth + 1);
    if (!_connection->link->run(QStringLiteral("SAVEPOINT ") + name, nullptr, &failure))
        return fail(error, failure, QStringLiteral("Cannot begin a transaction"));
    // The depth is raised only once the savepoint exists.
    ++_connection->depth;
    return true;
}

bool SqlStore::commit(Error* error)
{
    if (!_connection || _connection->depth == 0)
        return Error::fail(error, SqlStoreErrorDomain, 0,
                           QStringLiteral("No transaction of %1 to commit.").arg(shownPath(_path)));
    SqlFailure failure;
    const QString name = QStringLiteral("level%1").arg(_connection->depth);
    // Releasing the outermost savepoint when no BEGIN is active commits the transaction; releasing
    // an inner one merges it into the enclosing level.
    if (!_connection->link->run(QStringLiteral("RELEASE ") + name, nullptr, &failure)) {
        fail(error, failure, QStringLiteral("Cannot commit"));
        // A failed RELEASE rolls that level back, so every begin is still ended exactly once.
        rollback();
        return false;
    }
    --_connection->depth;
    return true;
}

bool SqlStore::rollback()
{
    if (!_connection || _connection->depth == 0)
        return false;
    const QString name = QStringLiteral("level%1").arg(_connection->depth);
    SqlConnection& link = *_connection->link;
    SqlFailure failure;
    // ROLLBACK TO undoes the level's changes but leaves the savepoint open, so the RELEASE after
    // it removes the savepoint.
    const bool ok = link.run(QStringLiteral("ROLLBACK TO ") + name, nullptr, &failure)
                    && link.run(QStringLiteral("RELEASE ") + name, nullptr, &failure);
    if (!ok)
        qWarning().noquote()
            << QStringLiteral("Rolling back %1 failed: %2").arg(shownPath(_path), failure.text);
    // Lowered even when the statements failed, so depth always matches the begins not yet ended.
    --_connection->depth;
    return ok;
}

qint64 SqlStore::readDamaged(const QString& path, const QString& sql,
                             const std::function<void(const Row&)>& body)
{
    static int serial = 0;
    // Each call gets its own connection name, and its prefix differs from the registry's
    // connection names.
    const QString name = QStringLiteral("platform.SqlStore.salvage:%1").arg(++serial);
    // Reading a file in write-ahead-log mode makes its shared-memory and log files: they go
    // again afterwards unless they were there before.
    const QStringList companions = {path + QStringLiteral("-shm"), path + QStringLiteral("-wal")};
    QList<bool> existed;
    for (const QString& companion : companions)
        existed.append(itemExists(companion));
    qint64 read = 0;
    QString missing;
    // Without the module, nothing is read and 0 is returned, but the companion files are still
    // tidied below.
    if (SqlEngine* database = engine(&missing)) {
        read = database->readDamaged(name, databaseUri(path), sql,
                                     [&body](const QSqlQuery& query) { body(Row(query)); });
    } else {
        qWarning().noquote() << QStringLiteral(
                                    "%1 cannot be read: the database module cannot be loaded (%2).")
                                    .arg(shownPath(path), missing);
    }
    for (qsizetype i = 0; i < companions.size(); ++i) {
        // A -shm file (index 0) that this read created is always removed. A -wal file it created
        // is removed only while empty, so a log holding data stays.
        if (!existed[i] && (i == 0 || ItemInfo(companions[i]).size() == 0))
            removeFile(companions[i]);
    }
    return read;
}

} // namespace platform
