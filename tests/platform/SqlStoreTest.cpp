// The SQLite store: migrations counted in user_version, values bound (never spliced),
// nested transactions, one connection per file, and the outcomes of opening a file that is
// damaged, locked or newer.

#include "platform/core/SqlStore.h"

#include "FileTestSupport.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::SqlStore;

namespace {

// Two migration steps, each a list of statements: the first makes Kit, the second makes Object
// with a cascading reference to Kit and an index on it. Opening with {schema[0]} leaves a file at
// user_version 1, the whole list brings it to 2, and the tests below rely on those two numbers.
const QList<SqlStore::Migration> schema = {
    {QStringLiteral("CREATE TABLE Kit (id INTEGER PRIMARY KEY, name TEXT NOT NULL)")},
    {QStringLiteral("CREATE TABLE Object (id INTEGER PRIMARY KEY, "
                    "kit INTEGER NOT NULL REFERENCES Kit(id) ON DELETE CASCADE, name TEXT)"),
     QStringLiteral("CREATE INDEX ObjectKit ON Object(kit)")},
};

// Each test gets a fresh temporary folder, and path() names the same file "data" in it, so every
// store a test opens on path() works on one file.
class SqlStoreTest : public ::testing::Test
{
protected:
    QString path() const { return _folder.filePath(QStringLiteral("data")); }
    // The table name is put in with arg because a placeholder can bind only a value. The result of
    // forEachRow is not checked, so an empty list does not tell a failed query from an empty
    // table.
    QStringList names(SqlStore& store, const QString& table)
    {
        QStringList result;
        store.forEachRow(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table), {},
                         [&](const SqlStore::Row& row) { result.append(row.string(0)); });
        return result;
    }
    // QTemporaryDir deletes the folder and all it holds when the fixture is destroyed, so no file
    // outlives its test.
    QTemporaryDir _folder;
};

} // namespace

TEST_F(SqlStoreTest, MigrationsRunOnceInOrder)
{
    {
        // Destroyed at the end of the block, which closes the file before it is opened again with
        // both steps.
        SqlStore store;
        ASSERT_EQ(store.open(path(), {schema[0]}), SqlStore::OpenStatus::Open);
        EXPECT_EQ(store.userVersion(), 1);
        ASSERT_TRUE(store.execute(QStringLiteral("INSERT INTO Kit (name) VALUES (?)"),
                                  {QStringLiteral("a")}));
    }
    SqlStore store;
    // Only the second step may run here: running the first again would fail on the existing Kit
    // table, and the row "a" has to survive, as the checks after it show.
    ASSERT_EQ(store.open(path(), schema), SqlStore::OpenStatus::Open);
    EXPECT_EQ(store.userVersion(), 2);
    EXPECT_EQ(names(store, QStringLiteral("Kit")), QStringList{QStringLiteral("a")});
    // Closing first lets the same object try the file again with the list of one step, which must
    // be refused as TooNew and leave the store closed.
    store.close();
    // A file of a newer schema is left alone.
    EXPECT_EQ(store.open(path(), {schema[0]}), SqlStore::OpenStatus::TooNew);
    EXPECT_FALSE(store.isOpen());
}

// A newer store is refused naming its file as it is, "%2" in its name and all.
TEST_F(SqlStoreTest, ANewerStoreIsNamedAsItIs)
{
    // The file name holds "%2" and "%3". A message built with chained arg calls would replace them
    // with the version numbers; the expected text fills only %1, and QString::arg does not look
    // again at what it inserted, so the name stays as it is.
    const QString newer = _folder.filePath(QStringLiteral("Kits %2 %3.db"));
    {
        SqlStore store;
        ASSERT_EQ(store.open(newer, schema), SqlStore::OpenStatus::Open);
    }
    platform::Error error;
    SqlStore store;
    EXPECT_EQ(store.open(newer, {schema[0]}, &error), SqlStore::OpenStatus::TooNew);
    EXPECT_EQ(error.description,
              QStringLiteral("The store %1 cannot be opened: it was written by a newer version "
                             "(schema 2, this version knows 1).")
                  .arg(newer));
    // The read-only open, told it knows schema 1, refuses the file with the same words.
    EXPECT_EQ(store.openReadOnly(newer, 1, &error), SqlStore::OpenStatus::TooNew);
    EXPECT_EQ(error.description,
              QStringLiteral("The store %1 cannot be opened: it was written by a newer version "
                             "(schema 2, this version knows 1).")
                  .arg(newer));
}

TEST_F(SqlStoreTest, ValuesAreBoundAndForeignKeysHold)
{
    SqlStore store;
    ASSERT_EQ(store.open(path(), schema), SqlStore::OpenStatus::Open);
    // An apostrophe, a percent sign, and a text that would end the statement and start another if
    // it were pasted into the SQL; bound as values, each is stored as written.
    const QStringList tricky = {QStringLiteral("O'Brien"), QStringLiteral("%"),
                                QStringLiteral("a'); DROP TABLE Kit; --")};
    for (const QString& name : tricky)
        ASSERT_TRUE(store.execute(QStringLiteral("INSERT INTO Kit (name) VALUES (?)"), {name}));
    EXPECT_EQ(names(store, QStringLiteral("Kit")), tricky);
    // The "%" row is found by binding it to the comparison, where it is matched as plain text; the
    // first column of the only row is its id.
    const auto rows =
        store.select(QStringLiteral("SELECT id FROM Kit WHERE name = ?"), {QStringLiteral("%")});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    const qint64 kit = rows->first().first().toLongLong();
    ASSERT_TRUE(store.execute(QStringLiteral("INSERT INTO Object (kit, name) VALUES (?, ?)"),
                              {kit, QStringLiteral("o")}));
    // Object was empty, so its first row gets id 1.
    EXPECT_EQ(store.lastInsertId(), 1);
    // No graphic without its kit, and none left when the kit goes.
    platform::Error error;
    // No Kit has id 999, so this insert fails only if the store turns foreign key enforcement on,
    // which SQLite leaves off for each new connection.
    EXPECT_FALSE(store.execute(QStringLiteral("INSERT INTO Object (kit, name) VALUES (?, ?)"),
                               {999, QStringLiteral("x")}, &error));
    EXPECT_EQ(error.domain, platform::SqlStoreErrorDomain);
    ASSERT_TRUE(store.execute(QStringLiteral("DELETE FROM Kit WHERE id = ?"), {kit}));
    EXPECT_TRUE(names(store, QStringLiteral("Object")).isEmpty());
}

TEST_F(SqlStoreTest, NestedTransactionsAndOneConnectionPerFile)
{
    SqlStore first;
    ASSERT_EQ(first.open(path(), schema), SqlStore::OpenStatus::Open);
    SqlStore second;
    // The same file under another spelling; the inner transaction below expects both stores to end
    // up on one connection.
    ASSERT_EQ(second.open(_folder.path() + QStringLiteral("/./data"), schema),
              SqlStore::OpenStatus::Open);
    {
        SqlStore::Transaction outer(first);
        ASSERT_TRUE(first.execute(QStringLiteral("INSERT INTO Kit (name) VALUES ('kept')")));
        {
            SqlStore::Transaction inner(second); // the same connection: nested
            ASSERT_TRUE(
                second.execute(QStringLiteral("INSERT INTO Kit (name) VALUES ('dropped')")));
        } // rolled back
        // Read through second before the outer commit: it sees 'kept' as uncommitted work on the
        // shared connection, and no 'dropped'.
        EXPECT_EQ(names(second, QStringLiteral("Kit")), QStringList{QStringLiteral("kept")});
        EXPECT_TRUE(outer.commit());
    }
    {
        SqlStore::Transaction abandoned(first);
        ASSERT_TRUE(first.execute(QStringLiteral("INSERT INTO Kit (name) VALUES ('gone')")));
    }
    // Closing first must not close the connection second still uses: second reads the committed
    // 'kept' and nothing of 'gone'.
    first.close();
    EXPECT_EQ(names(second, QStringLiteral("Kit")), QStringList{QStringLiteral("kept")});
    // A query run again from inside its own rows.
    int inner = 0;
    // The same SQL runs again while its first run is still stepping through rows. Kit holds one
    // row, so a run that leaves the outer one intact gives exactly one inner call; a shared query
    // reset by the inner run would end or repeat the outer loop.
    second.forEachRow(QStringLiteral("SELECT name FROM Kit"), {}, [&](const SqlStore::Row&) {
        second.forEachRow(QStringLiteral("SELECT name FROM Kit"), {},
                          [&](const SqlStore::Row&) { ++inner; });
    });
    EXPECT_EQ(inner, 1);
}

TEST_F(SqlStoreTest, DamagedAndLockedFilesAreToldApartAndLeftAsTheyAre)
{
    // 2048 bytes of 'z' carry no SQLite file header, so the file is damaged rather than missing or
    // locked.
    QFile garbage(path());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(2048, 'z'));
    garbage.close();
    SqlStore store;
    platform::Error error;
    EXPECT_EQ(store.open(path(), schema, &error), SqlStore::OpenStatus::Damaged);
    EXPECT_FALSE(error.description.isEmpty());
    // The failed open must leave the bytes as they were, not rewrite, truncate or replace the
    // file.
    QFile check(path());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray(2048, 'z'));
    check.close();
    QFile::remove(path());

    {
        SqlStore made;
        ASSERT_EQ(made.open(path(), schema), SqlStore::OpenStatus::Open);
    }
    {
        // A separate Qt connection named "holder" takes an exclusive lock that the store cannot
        // share.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        other.setDatabaseName(path());
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // While the lock is held, and with a fourth argument of 20, the open gives Locked rather
        // than Open or Damaged.
        EXPECT_EQ(store.open(path(), schema, nullptr, 20), SqlStore::OpenStatus::Locked);
        // The lock is released and the query and connection closed inside the block, so no
        // QSqlDatabase or QSqlQuery using "holder" is alive when removeDatabase runs after it.
        lock.exec(QStringLiteral("ROLLBACK"));
        lock.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // The same object whose open gave Locked opens the file once the lock is gone.
    EXPECT_EQ(store.open(path(), schema), SqlStore::OpenStatus::Open);
}

TEST_F(SqlStoreTest, AReadOnlyStoreReadsButNeverWritesNorMakesAFile)
{
    // Read-only on a file that does not exist fails, creates nothing, and names the path in its
    // message.
    SqlStore missing;
    platform::Error error;
    EXPECT_EQ(missing.openReadOnly(path(), 2, &error), SqlStore::OpenStatus::Failed);
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(error.description.contains(path()));

    SqlStore writer;
    ASSERT_EQ(writer.open(path(), schema), SqlStore::OpenStatus::Open);
    ASSERT_TRUE(
        writer.execute(QStringLiteral("INSERT INTO Kit (name) VALUES (?)"), {QStringLiteral("a")}));

    // A reader beside the open writer has a connection of its own.
    SqlStore reader;
    // The reader opens while writer still has the file open, and sees writer's row.
    ASSERT_EQ(reader.openReadOnly(path(), 2), SqlStore::OpenStatus::Open);
    EXPECT_EQ(names(reader, QStringLiteral("Kit")), QStringList{QStringLiteral("a")});
    EXPECT_FALSE(reader.execute(QStringLiteral("INSERT INTO Kit (name) VALUES (?)"),
                                {QStringLiteral("b")}, &error));
    EXPECT_EQ(names(writer, QStringLiteral("Kit")), QStringList{QStringLiteral("a")});
    reader.close();
    EXPECT_EQ(reader.openReadOnly(path(), 1), SqlStore::OpenStatus::TooNew);
}

TEST_F(SqlStoreTest, PendingMigrationsStandOrFallTogether)
{
    {
        SqlStore store;
        ASSERT_EQ(store.open(path(), {schema[0]}), SqlStore::OpenStatus::Open);
    }
    // Steps 2 and 3 pending; step 3 fails: step 2 is not kept either.
    QList<SqlStore::Migration> failing = schema;
    // A third step that is not SQL, so steps 2 and 3 are both pending on a file at version 1.
    failing.append({QStringLiteral("NOT SQL")});
    SqlStore store;
    EXPECT_EQ(store.open(path(), failing), SqlStore::OpenStatus::Failed);
    // Opening with the one step it knows is not TooNew, so the version stayed at 1, and the
    // missing Object table shows step 2 was undone along with step 3.
    ASSERT_EQ(store.open(path(), {schema[0]}), SqlStore::OpenStatus::Open);
    EXPECT_EQ(store.userVersion(), 1);
    EXPECT_FALSE(store.execute(QStringLiteral("SELECT * FROM Object")));
}

TEST_F(SqlStoreTest, ADamagedFileYieldsTheRowsStillReadable)
{
    {
        SqlStore store;
        ASSERT_EQ(store.open(path(), schema), SqlStore::OpenStatus::Open);
        // 40 rows of 3000 characters each spread the table over many pages, so damage to one page
        // loses only some of them.
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(store.execute(QStringLiteral("INSERT INTO Kit (name) VALUES (?)"),
                                      {QString(3000, QChar(u'a' + i % 26))}));
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    // Whole pages of 4096 bytes: a file of 40 such pages, for example, gets page 20 overwritten,
    // starting at byte 81920.
    file.seek(4096 * (pages / 2));
    file.write(QByteArray(4096, '\xff'));
    file.close();
    // The damaged bytes are kept to check afterwards that reading left them unchanged.
    const QByteArray damaged = [&] {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QList<qint64> ids;
    // The query has one placeholder the test never fills, so readDamaged supplies its value
    // itself; the callback gets each row still readable.
    const qint64 read = SqlStore::readDamaged(
        path(), QStringLiteral("SELECT id, name FROM Kit WHERE id > ? ORDER BY id"),
        [&](const SqlStore::Row& row) { ids.append(row.integer(0)); });
    // The count returned equals the rows delivered; some but not all of the 40 rows are lost, and
    // the last id 40 shows reading went on past the damaged page.
    EXPECT_EQ(read, ids.size());
    EXPECT_GT(read, 30);
    EXPECT_LT(read, 40);
    EXPECT_EQ(ids.last(), 40); // rows behind the damage are found
    QFile after(path());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), damaged);
}

// A store in a folder named in Latin-1 bytes (a home made under another locale), with marks
// that a name SQLite takes as a URI must not read as its own ('%', '#', '?'): it is made
// there, opened again for writing or reading with what it holds, and a damaged one yields
// its rows there.
TEST_F(SqlStoreTest, AStoreInAFolderNamedInLatin1IsMadeAndReadThere)
{
    const QByteArray name = "caf\xe9 100% #1?";
    const QByteArray folder = QFile::encodeName(_folder.path()) + '/' + name;
    // The guard removes the folder by its bytes when the test ends, also when a failed ASSERT
    // returns early.
    const auto removed = qScopeGuard([&folder] { removeTreeOfBytes(folder); });
    // mkdir with the raw bytes puts exactly that name on disk, whatever any text conversion would
    // make of it.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QString file = platform::pathFromNative(folder + "/data");
    {
        SqlStore store;
        platform::Error error;
        ASSERT_EQ(store.open(file, schema, &error), SqlStore::OpenStatus::Open)
            << error.description.toStdString();
        ASSERT_TRUE(store.execute(QStringLiteral("INSERT INTO Kit (name) VALUES (?)"),
                                  {QStringLiteral("a")}));
    }
    // The only entry in the temporary folder is the folder made above, so nothing was created
    // under a differently decoded name.
    EXPECT_TRUE(platform::isRegularFile(file));
    EXPECT_EQ(platform::folderEntries(_folder.path()), QStringList{platform::pathFromNative(name)});
    {
        SqlStore store;
        ASSERT_EQ(store.open(file, schema), SqlStore::OpenStatus::Open);
        EXPECT_EQ(names(store, QStringLiteral("Kit")), QStringList{QStringLiteral("a")});
    }
    {
        SqlStore store;
        ASSERT_EQ(store.openReadOnly(file, 2), SqlStore::OpenStatus::Open);
        EXPECT_EQ(names(store, QStringLiteral("Kit")), QStringList{QStringLiteral("a")});
    }
    QStringList read;
    // The undamaged file yields its one row through readDamaged too.
    EXPECT_EQ(SqlStore::readDamaged(
                  file, QStringLiteral("SELECT id, name FROM Kit WHERE id > ? ORDER BY id"),
                  [&](const SqlStore::Row& row) { read.append(row.string(1)); }),
              1);
    EXPECT_EQ(read, QStringList{QStringLiteral("a")});
}
