#pragma once

// What a store (SqlStore) asks of the database. Qt SQL and its SQLite driver are a module of
// their own (sql/QtSqlEngine.cpp), loaded when the first store opens rather than with the
// program: a start opens no store, and mapping the library would cost every start its
// loading and relocation. The store keeps what is its own (which connections are shared,
// transactions, the errors it reports); the module runs the statements.

#include "platform/core/VeltrinPlatformExport.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlQuery;

namespace platform {

// A failure the database reported: SQLite's primary result code (-1 when it gave none), its
// text, and whether the statement failed to prepare rather than to run.
struct SqlFailure
{
    int code = -1;
    QString text;
    bool preparing = false;
};

// Hands each row of a result over while the query stands on it.
using SqlRowVisitor = std::function<void(const QSqlQuery& row)>;

// One open connection to one file; deleting it closes the file.
class VELTRIN_PLATFORM_EXPORT SqlConnection
{
public:
    virtual ~SqlConnection() = default;
    // A statement of the store's own, without values, prepared for this run alone; its rows
    // go to `rows` when one is given.
    virtual bool run(const QString& sql, const SqlRowVisitor& rows, SqlFailure* failure) = 0;
    // A caller's statement, prepared once per text and kept (a statement already running,
    // as from inside its own rows, runs in a fresh one), its values bound in order to its
    // "?" placeholders. Finished at once, so no read stays open on the file.
    virtual bool query(const QString& sql, const QVariantList& values, const SqlRowVisitor& rows,
                       SqlFailure* failure) = 0;
    // The row id the last INSERT made.
    virtual qint64 lastInsertId() const = 0;
};

class VELTRIN_PLATFORM_EXPORT SqlEngine
{
public:
    virtual ~SqlEngine() = default;
    // Opens the file the URI names ("file:" and the path's bytes, percent-encoded, so that
    // SQLite reaches a name that is not UTF-8 too) as the connection `name`, with the SQLite
    // driver's connect options (QSQLITE_OPEN_URI among them); null with the failure when the
    // file cannot be opened.
    virtual std::unique_ptr<SqlConnection> open(const QString& name, const QString& uri,
                                                const QString& options, SqlFailure* failure) = 0;
    virtual QVariant value(const QSqlQuery& row, int column) const = 0;
    virtual int columnCount(const QSqlQuery& row) const = 0;
    // Reads what a damaged file (named by such a URI) still yields, read-only, as the
    // connection `name`: `sql`
    // selects rows in order of row id (the first column), those after the row id bound to
    // its one placeholder. The number of rows read.
    virtual qint64 readDamaged(const QString& name, const QString& uri, const QString& sql,
                               const SqlRowVisitor& rows) = 0;
};

} // namespace platform

// The module's one entry point, found by this name when it is loaded: the engine, which
// lives as long as the process.
using VeltrinSqlEngineFunction = platform::SqlEngine* (*)();
#define VELTRIN_SQL_ENGINE_SYMBOL "veltrinSqlEngine"
