// The store module: statements run through Qt SQL's SQLite driver. Built as a library of its
// own and loaded when the first store opens (platform/core/SqlEngine.h).

#include "platform/core/SqlEngine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>
#include <unordered_map>

namespace {

using platform::SqlFailure;
using platform::SqlRowVisitor;

// SQLite native codes can be extended codes whose low byte is the primary result code; for
// example, 0x213 masks to 0x13. If the driver gives no numeric code, the result is -1.
int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// Uses the driver's own message first, then Qt's general text, and falls back to a fixed phrase,
// so a failure never carries an empty description.
QString describe(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

// Returns false in every case, so callers can write `return fail(...)`. The preparing flag
// separates a statement that would not prepare from one that failed to run.
bool fail(SqlFailure* failure, const QSqlError& error, bool preparing = false)
{
    if (failure)
        *failure = SqlFailure{primaryCode(error), describe(error), preparing};
    return false;
}

// Closes the connection and forgets its name.
void closeAndForget(const QString& name)
{
    {
        // The handle is kept in its own block so that no QSqlDatabase copy is still alive when
        // removeDatabase runs. Otherwise Qt warns that the connection is still in use.
        QSqlDatabase database = QSqlDatabase::database(name, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

class QtSqlConnection final : public platform::SqlConnection
{
public:
    explicit QtSqlConnection(const QString& name) : _name(name) {}

    ~QtSqlConnection() override
    {
        // The prepared statements go before the connection they stand on.
        _statements.clear();
        closeAndForget(_name);
    }

    // Runs a one-off statement that is never cached. The visitor is optional: when it is empty,
    // any result rows are left unread.
    bool run(const QString& sql, const SqlRowVisitor& rows, SqlFailure* failure) override
    {
        QSqlQuery query(database());
        if (!query.exec(sql))
            return fail(failure, query.lastError());
        if (rows) {
            while (query.next())
                rows(query);
        }
        query.finish();
        return true;
    }

    bool query(const QString& sql, const QVariantList& values, const SqlRowVisitor& rows,
               SqlFailure* failure) override
    {
        // operator[] creates an empty entry on the first use of a SQL text, so each distinct text
        // holds at most one cached prepared query.
        Statement& cached = _statements[sql];
        std::unique_ptr<QSqlQuery> fresh;
        QSqlQuery* running = nullptr;
        // If the cached query is still running, for example because a row visitor re-enters with
        // the same SQL, a separate query is prepared so the outer cursor is not reset.
        if (cached.inUse || !cached.query) {
            fresh = std::make_unique<QSqlQuery>(database());
            fresh->setForwardOnly(true);
            if (!fresh->prepare(sql))
                return fail(failure, fresh->lastError(), true);
            // The new query is cached only when the entry is idle. Otherwise it stays local and is
            // destroyed when this call returns.
            if (!cached.inUse) {
                cached.query = std::move(fresh);
                running = cached.query.get();
            } else {
                running = fresh.get();
            }
        } else {
            running = cached.query.get();
        }
        // Only the call that runs the cached query sets and clears inUse; a nested call on its own
        // query leaves the flag alone.
        const bool ownsCached = running == cached.query.get();
        if (ownsCached)
            cached.inUse = true;

        // Values bind by position: element i of the list fills placeholder i.
        for (int i = 0; i < values.size(); ++i)
            running->bindValue(i, values[i]);
        const bool ok = running->exec();
        if (ok) {
            // Updated after every successful run, selects included. It becomes 0 when the driver
            // reports no id.
            _lastInsertId = running->lastInsertId().toLongLong();
            if (rows) {
                while (running->next())
                    rows(*running);
            }
        } else {
            fail(failure, running->lastError());
        }
        // Finished on failure as well, so that the cached statement can run again.
        running->finish();
        if (ownsCached) {
            // The cache entry may have moved while the rows ran (rehashing); look it up again.
            _statements[sql].inUse = false;
        }
        return ok;
    }

    qint64 lastInsertId() const override { return _lastInsertId; }

private:
    struct Statement
    {
        std::unique_ptr<QSqlQuery> query;
        bool inUse = false;
    };

    QSqlDatabase database() const { return QSqlDatabase::database(_name, false); }

    const QString _name;
    std::unordered_map<QString, Statement> _statements;
    qint64 _lastInsertId = 0;
};

class QtSqlEngine final : public platform::SqlEngine
{
public:
    // The connection is made before addDatabase. On a failed open, returning nullptr destroys the
    // database handle first and then the connection, whose destructor closes and removes the named
    // connection.
    std::unique_ptr<platform::SqlConnection> open(const QString& name, const QString& uri,
                                                  const QString& options,
                                                  SqlFailure* failure) override
    {
        auto connection = std::make_unique<QtSqlConnection>(name);
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(uri);
        database.setConnectOptions(options);
        if (!database.open()) {
            fail(failure, database.lastError());
            return nullptr;
        }
        return connection;
    }

    QVariant value(const QSqlQuery& row, int column) const override { return row.value(column); }

    int columnCount(const QSqlQuery& row) const override { return row.record().count(); }

    // Works on its own read-only connection. The SQL must bind the row id to read after as its
    // only value and return that id in column 0, in ascending order. Returns the number of rows
    // handed to the visitor.
    qint64 readDamaged(const QString& name, const QString& uri, const QString& sql,
                       const SqlRowVisitor& rows) override
    {
        qint64 read = 0;
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            database.setDatabaseName(uri);
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
            if (database.open()) {
                QSqlQuery query(database);
                query.setForwardOnly(true);
                if (query.prepare(sql)) {
                    // The lowest value, so the first pass reads from the first row.
                    qint64 last = std::numeric_limits<qint64>::min();
                    qint64 stride = 1;
                    // Rows in order of row id, after the last one read. A failure (a page
                    // that does not read) skips ahead by a growing stride, so rows stored
                    // beyond the damage are still found; a query that ends cleanly has read
                    // them all.
                    for (int failures = 0; failures < 48;) {
                        query.bindValue(0, last);
                        bool failed = !query.exec();
                        if (!failed) {
                            while (query.next()) {
                                last = query.value(0).toLongLong();
                                rows(query);
                                ++read;
                                stride = 1;
                            }
                            // An error raised while stepping through rows counts as a failure,
                            // even though exec succeeded.
                            failed = query.lastError().isValid();
                        }
                        query.finish();
                        if (!failed)
                            break;
                        ++failures;
                        // Stops instead of overflowing when the next start would pass the largest
                        // row id.
                        if (last > std::numeric_limits<qint64>::max() - stride)
                            break;
                        // After reading up to row 100, successive failures resume after 101, 103,
                        // then 107, with the stride doubling each time. Any row read resets the
                        // stride to 1. With nothing read yet, the first skip starts after 0.
                        last = last == std::numeric_limits<qint64>::min() ? 0 : last + stride;
                        stride *= 2;
                    }
                }
                database.close();
            }
        }
        // Runs after the block has closed, so no handle to the connection remains.
        QSqlDatabase::removeDatabase(name);
        return read;
    }
};

} // namespace

// The library's exported entry point. It returns the same static engine on every call.
extern "C" Q_DECL_EXPORT platform::SqlEngine* veltrinSqlEngine()
{
    static QtSqlEngine engine;
    return &engine;
}
