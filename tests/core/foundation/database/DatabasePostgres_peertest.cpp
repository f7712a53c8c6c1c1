// Transactions, savepoints, advisory locks and cursors against a real PostgreSQL server.
#include "core/foundation/database/DatabaseChunkedSelect.h"
#include "core/foundation/database/DatabaseSQLException.h"
#include "core/foundation/database/DatabaseTextException.h"
#include "core/foundation/database/DatabaseTransaction.h"
#include "core/foundation/database/NoConcurrentRun.h"

#include "DatabaseTestHelpers.h"
#include "support/Peer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

namespace {

using HX::NoConcurrentRun;

// Gives each test a server of its own with two sessions: db does the work and other watches from
// outside. Keys, rows and waiting locks therefore cannot come from another test.
class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.emplace(QStringLiteral("postgresql"), QStringList{});
        // A fatal failure here skips the test body, but TearDown() still runs and then meets empty
        // members, which reset() accepts.
        ASSERT_TRUE(server->started()) << server->error().toStdString();
        db = hxtest::openPostgres(*server);
        other = hxtest::openPostgres(*server);
        hxtest::run(db, QStringLiteral("create table items (name text)"));
    }
    void TearDown() override
    {
        // The sessions are dropped before the server they talk to.
        db.reset();
        other.reset();
        server.reset();
    }
    void insert(const QString& name)
    {
        HX::DatabaseQuery q(db, QStringLiteral("insert into items values (?)"));
        q.addBindValue(name);
        q.exec_or_throw();
    }
    // As the second session sees them: only what was committed.
    QStringList committed()
    {
        HX::DatabaseQuery q(other, QStringLiteral("select name from items order by name"));
        QStringList names;
        // There is no separate exec: the first next_or_throw() runs the statement.
        while (q.next_or_throw())
            names << q.getstring(0);
        return names;
    }
    // The server is declared first, so that it would also be destroyed last.
    std::optional<hxtest::Peer> server;
    HX::DatabaseConnectionPtr db;
    HX::DatabaseConnectionPtr other;
};

TEST_F(PostgresTest, NestedTransactionsUseSavepoints)
{
    {
        // The flag says what the destructor does: true commits, false rolls back. With a
        // transaction already open on the connection, a further object opens a savepoint and its
        // level is one higher.
        HX::DatabaseTransaction outer(QStringLiteral("outer"), db, true);
        EXPECT_EQ(outer.level(), 1);
        insert(QStringLiteral("a"));
        {
            HX::DatabaseTransaction inner(db, true);
            EXPECT_EQ(inner.level(), 2);
            insert(QStringLiteral("b"));
        }
        {
            HX::DatabaseTransaction discarded(db, false);
            EXPECT_EQ(discarded.level(), 2);
            insert(QStringLiteral("c"));
            {
                // The innermost savepoint is released, yet "d" is lost together with "c", because
                // the savepoint around it is rolled back.
                HX::DatabaseTransaction innermost(db, true);
                insert(QStringLiteral("d"));
            }
        }
        // Releasing "b" made nothing visible outside; that takes the commit of the outermost
        // transaction.
        EXPECT_TRUE(committed().isEmpty());
    }
    EXPECT_FALSE(db->hasTransaction());
    EXPECT_EQ(committed(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(PostgresTest, FailedStatementInASavepointLeavesTheOuterUsable)
{
    // Records the waits between retries. It must exist before the statements run, and it stays
    // empty if no error was retried.
    hxtest::RecordingRetryWait waits;
    HX::DatabaseTransaction outer(db, true);
    insert(QStringLiteral("outer"));
    {
        HX::DatabaseTransaction inner(db, true);
        insert(QStringLiteral("inner"));
        HX::DatabaseQuery bad(db);
        EXPECT_THROW(bad.exec(QStringLiteral("select * from missing_table")), HX::DatabaseSQLException);
        // The enclosing transaction is aborted: releasing the savepoint fails at once.
        try {
            inner.commit();
            FAIL() << "savepoint released in an aborted transaction";
        } catch (const HX::DatabaseSQLException& e) {
            // 25P02 is PostgreSQL's code for a statement sent in a failed transaction.
            EXPECT_EQ(e.nativeErrorCode(), QStringLiteral("25P02"));
        }
        // Level 0 means the object is finished; its destructor must not touch the outer
        // transaction.
        EXPECT_EQ(inner.level(), 0);
    }
    EXPECT_TRUE(waits.delays().empty());
    EXPECT_EQ(db->transactionStack().size(), 1);
    // This insert works because the failed commit rolled back to the savepoint, which ends the
    // aborted state. "inner" is lost by the same step and "outer" is kept.
    insert(QStringLiteral("after"));
    outer.commit();
    EXPECT_EQ(committed(), (QStringList{QStringLiteral("after"), QStringLiteral("outer")}));
}

TEST_F(PostgresTest, CommitOfAnAbortedTransactionIsReportedAsFailure)
{
    hxtest::RecordingRetryWait waits;
    // The optional lets the test destroy the transaction at a chosen point, before the connection
    // is used again.
    std::optional<HX::DatabaseTransaction> t;
    t.emplace(QStringLiteral("aborted"), db, true);
    insert(QStringLiteral("lost"));
    HX::DatabaseQuery bad(db);
    EXPECT_THROW(bad.exec(QStringLiteral("select 1/0")), HX::DatabaseSQLException);
    // A savepoint cannot open either: 25P02 fails at once.
    try {
        HX::DatabaseTransaction inner(db, true);
        FAIL() << "savepoint opened in an aborted transaction";
    } catch (const HX::DatabaseSQLException& e) {
        EXPECT_EQ(e.nativeErrorCode(), QStringLiteral("25P02"));
    }
    // PostgreSQL answers this COMMIT with a ROLLBACK.
    EXPECT_THROW(t->commit(), HX::DatabaseSQLException);
    // Even a failed commit must leave the connection without a transaction.
    EXPECT_EQ(t->level(), 0);
    EXPECT_FALSE(db->hasTransaction());
    t.reset();
    EXPECT_TRUE(waits.delays().empty());
    EXPECT_TRUE(committed().isEmpty());
    // Level 1 shows that a real transaction begins, not a savepoint in a leftover one.
    HX::DatabaseTransaction next(db, true);
    EXPECT_EQ(next.level(), 1);
}

TEST_F(PostgresTest, FailedCommitIsNotRetriedIntoASuccess)
{
    hxtest::run(db, QStringLiteral("create table parent (id integer primary key)"));
    // The deferred constraint is checked at COMMIT. So the insert of 7, which has no parent row,
    // succeeds, and it is the commit that fails with 23503, a foreign key violation.
    hxtest::run(db, QStringLiteral("create table child (parent integer references parent(id) deferrable initially deferred)"));
    hxtest::RecordingRetryWait waits;
    std::optional<HX::DatabaseTransaction> t;
    t.emplace(db, true);
    insert(QStringLiteral("with orphan"));
    hxtest::run(db, QStringLiteral("insert into child values (7)"));
    try {
        t->commit();
        FAIL() << "commit reported success";
    } catch (const HX::DatabaseSQLException& e) {
        EXPECT_EQ(e.nativeErrorCode(), QStringLiteral("23503"));
    }
    // The server has already rolled back at this point. A second COMMIT would find no transaction,
    // get just a warning and look like a success although the rows are gone.
    EXPECT_TRUE(waits.delays().empty());
    EXPECT_EQ(t->level(), 0);
    t.reset();
    EXPECT_TRUE(committed().isEmpty());
    HX::DatabaseQuery children(other);
    EXPECT_EQ(children.exec_int_or_throw(QStringLiteral("select count(*) from child")), 0);
}

// The lock as the second session sees it in pg_locks.
QString lockRow(const HX::DatabaseConnectionPtr& session, quint32 classid, quint32 objid)
{
    // pg_locks splits a 64-bit advisory key: classid is the upper half, objid the lower, and
    // objsubid 1 marks the form with one key. The halves are bound as 64-bit numbers because they
    // may exceed the signed 32-bit range.
    HX::DatabaseQuery q(session, QStringLiteral("select mode || ':' || granted from pg_locks where locktype = 'advisory' "
                                                "and classid = ?::bigint::oid and objid = ?::bigint::oid and objsubid = 1"));
    q.addBindValue(qint64(classid));
    q.addBindValue(qint64(objid));
    // No matching lock gives an empty string.
    return q.next_or_throw() ? q.getstring(0) : QString();
}

TEST_F(PostgresTest, AdvisoryLockIsTaggedAndVisibleToOtherSessions)
{
    // A small key gets a fixed tag in its upper half: 1213746251 * 4294967296 + 5 =
    // 5213000453687607301. That is why lockRow() is asked for this classid.
    EXPECT_EQ(NoConcurrentRun::taggedKey(5), 5213000453687607301LL);
    {
        HX::DatabaseTransaction t(db, true);
        EXPECT_TRUE(NoConcurrentRun::transactionLevelLock(db, 5));
        EXPECT_EQ(lockRow(other, 1213746251u, 5u), QStringLiteral("ExclusiveLock:true"));
        // With true the check looks for an exclusive lock, with false for a lock in either mode.
        EXPECT_TRUE(NoConcurrentRun::advisoryLockExists(other, 5, true));
        EXPECT_TRUE(NoConcurrentRun::advisoryLockExists(other, 5, false));
        EXPECT_FALSE(NoConcurrentRun::advisoryLockExists(other, 6, false));

        HX::DatabaseTransaction competing(other, false);
        // Without NonBlocking this call would wait for the first session, which is held by this
        // same thread, and the test would hang.
        EXPECT_FALSE(NoConcurrentRun::transactionLevelLock(other, 5, NoConcurrentRun::NonBlocking));
    }
    // Released with the transaction.
    EXPECT_FALSE(NoConcurrentRun::advisoryLockExists(other, 5, false));
    HX::DatabaseTransaction later(other, false);
    EXPECT_TRUE(NoConcurrentRun::transactionLevelLock(other, 5, NoConcurrentRun::NonBlocking));
}

TEST_F(PostgresTest, KeysWithUpperBitsAreUsedUnchanged)
{
    // The key 4294967296 is 2^32, so its halves are 1 and 0. -1 has all bits set in both halves. 0
    // has no upper bits and is therefore tagged like any small key.
    const struct {
        qint64 key;
        quint32 classid;
        quint32 objid;
    } rows[] = {
        {4294967296LL, 1u, 0u},
        {-1, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0, 1213746251u, 0u},
        {0x7FFFFFFF00000002LL, 0x7FFFFFFFu, 2u},
    };
    // One transaction holds all four locks at once, as advisory locks stay until it ends.
    HX::DatabaseTransaction t(db, true);
    for (const auto& row : rows) {
        EXPECT_TRUE(NoConcurrentRun::transactionLevelLock(db, row.key, NoConcurrentRun::NonBlocking)) << row.key;
        EXPECT_EQ(lockRow(other, row.classid, row.objid), QStringLiteral("ExclusiveLock:true")) << row.key;
        EXPECT_TRUE(NoConcurrentRun::advisoryLockExists(other, row.key, true)) << row.key;
    }
}

TEST_F(PostgresTest, SharedLocksCoexistAndKeepExclusiveOut)
{
    // Two sessions share the lock, so a third is needed to try for the exclusive one.
    auto third = hxtest::openPostgres(*server);
    HX::DatabaseTransaction a(db, true);
    HX::DatabaseTransaction b(other, true);
    HX::DatabaseTransaction c(third, true);
    EXPECT_TRUE(NoConcurrentRun::transactionLevelLock(db, 9, NoConcurrentRun::Shared));
    EXPECT_TRUE(NoConcurrentRun::transactionLevelLock(other, 9, NoConcurrentRun::Shared | NoConcurrentRun::NonBlocking));
    EXPECT_FALSE(NoConcurrentRun::transactionLevelLock(third, 9, NoConcurrentRun::NonBlocking));
    EXPECT_TRUE(NoConcurrentRun::advisoryLockExists(third, 9, false));
    // A lock is held, but in shared mode, so the question for an exclusive one is answered with
    // false.
    EXPECT_FALSE(NoConcurrentRun::advisoryLockExists(third, 9, true));
    EXPECT_EQ(lockRow(third, 1213746251u, 9u), QStringLiteral("ShareLock:true"));
}

TEST_F(PostgresTest, BlockingLockWaitsForTheHolder)
{
    // The optional lets the test end the holding transaction, and with it the lock, at a chosen
    // moment.
    std::optional<HX::DatabaseTransaction> holder;
    holder.emplace(db, true);
    ASSERT_TRUE(NoConcurrentRun::transactionLevelLock(db, 11));

    // -1 stands for no outcome yet, 1 for locked, 0 for refused or failed.
    std::atomic<int> result{-1};
    const hxtest::Peer& peer = *server;
    std::thread waiter([&] {
        // A connection belongs to the thread that uses it.
        try {
            auto session = hxtest::openPostgres(peer);
            HX::DatabaseTransaction t(session, true);
            result = NoConcurrentRun::transactionLevelLock(session, 11) ? 1 : 0;
        } catch (const QException& e) {
            // An exception that left the thread function would end the whole process, so it is
            // turned into a test failure.
            ADD_FAILURE() << e.what();
            result = 0;
        }
    });
    // Until the waiter's request shows in pg_locks as not granted.
    auto waiting = [&] {
        HX::DatabaseQuery q(other, QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and not granted"));
        // Exactly one ungranted request is expected: the server belongs to this test, and the
        // waiter is the one session that asks for a held lock.
        return q.exec_int_or_throw() == 1;
    };
    // The time limit keeps the loop from running forever if the waiter fails before it asks for
    // the lock.
    QDeadlineTimer deadline(30000);
    bool waited = false;
    while (!(waited = waiting()) && !deadline.hasExpired())
        QThread::msleep(20);
    // Read before the lock is released; afterwards the waiter may finish at any moment.
    const int whileHeld = result;
    // The release must come before the join, or both threads would wait for each other.
    holder.reset();
    waiter.join();
    EXPECT_TRUE(waited) << "the second session never waited";
    EXPECT_EQ(whileHeld, -1);
    EXPECT_EQ(result, 1);
}

TEST_F(PostgresTest, LockOutsideATransactionIsLogged)
{
    hxtest::CapturedLog log;
    // The call still reports success. Without a transaction the lock lasts no longer than its own
    // statement.
    EXPECT_TRUE(NoConcurrentRun::transactionLevelLock(db, 5, NoConcurrentRun::NonBlocking));
    EXPECT_NE(log.text().find("Trying a transaction level lock outside of a transaction for key 5"), std::string::npos);
}

class PostgresCursorTest : public PostgresTest {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp(), so it has to call it first to get the server and
        // the sessions.
        PostgresTest::SetUp();
        hxtest::run(db, QStringLiteral("create table numbers as select n from generate_series(1, 25) as n"));
    }
    int openCursors(const HX::DatabaseConnectionPtr& session)
    {
        // pg_cursors lists the cursors of the asking session alone, so the count must go through
        // the connection that declared them.
        HX::DatabaseQuery q(session);
        return q.exec_int_or_throw(QStringLiteral("select count(*) from pg_cursors"));
    }
};

TEST_F(PostgresCursorTest, ReadsTheResultAChunkAtATime)
{
    // The counter is shared by all queries of the process, so the test works with the difference.
    const int before = HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter;
    QList<int> seen;
    {
        // A cursor of this kind lives inside a transaction. As none is open, the select starts its
        // own and ends it in its destructor. 25 rows in chunks of 10 arrive as 10, 10 and 5.
        HX::DatabaseChunkedSelect select(db, QStringLiteral("select n from numbers order by n"), 10);
        EXPECT_TRUE(select.hasOwnTransaction());
        EXPECT_TRUE(db->hasTransaction());
        EXPECT_TRUE(select.cursorName().startsWith(QStringLiteral("cursor_")));
        while (select.next_or_throw())
            seen << select.getint(0);
        // The declaration and four fetches: three with rows, the last one empty.
        EXPECT_EQ(HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter - before, 5);
        // Asked after the counter check, because it runs a statement of its own.
        EXPECT_EQ(openCursors(db), 1);
    }
    EXPECT_FALSE(db->hasTransaction());
    EXPECT_EQ(openCursors(db), 0);
    QList<int> expected;
    for (int n = 1; n <= 25; ++n)
        expected << n;
    EXPECT_EQ(seen, expected);
}

TEST_F(PostgresCursorTest, InsideATransactionUsesItAndClosesTheCursor)
{
    HX::DatabaseTransaction t(db, true);
    {
        // The chunk is larger than the result, which is the five rows from 21 to 25.
        HX::DatabaseChunkedSelect select(db, QStringLiteral("select n from numbers where n > 20 order by n"), 100);
        EXPECT_FALSE(select.hasOwnTransaction());
        int rows = 0;
        while (select.next_or_throw())
            ++rows;
        EXPECT_EQ(rows, 5);
        // Asking again past the end stays false and does not throw.
        EXPECT_FALSE(select.next_or_throw());
    }
    EXPECT_EQ(openCursors(db), 0);
    // The caller's transaction outlives the select, which may close its cursor but not end what it
    // did not begin.
    EXPECT_EQ(t.level(), 1);
    EXPECT_EQ(db->transactionStack().size(), 1);
}

TEST_F(PostgresCursorTest, BadSelectOrChunkSizeThrows)
{
    // The bad column is reported by the constructor. No destructor runs for an object whose
    // constructor throws, so the transaction it began must be undone on the way out.
    EXPECT_THROW(HX::DatabaseChunkedSelect(db, QStringLiteral("select nope from numbers"), 10), HX::DatabaseSQLException);
    EXPECT_FALSE(db->hasTransaction());
    // A chunk size of 0 could not make progress through the rows; it is refused with a text
    // exception instead of an SQL error.
    EXPECT_THROW(HX::DatabaseChunkedSelect(db, QStringLiteral("select n from numbers"), 0), HX::DatabaseTextException);
    EXPECT_FALSE(db->hasTransaction());
    // An empty result is no error: the select is built normally and the first call returns false.
    // It also shows that the connection still works after the two failures.
    HX::DatabaseChunkedSelect empty(db, QStringLiteral("select n from numbers where n < 0"), 3);
    EXPECT_FALSE(empty.next_or_throw());
}

} // namespace
