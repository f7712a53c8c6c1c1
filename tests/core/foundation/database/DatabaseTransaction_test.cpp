/*
 * Checks how HX::DatabaseTransaction opens, nests, commits, rolls back and retries on a real
 * SQLite file. The outermost scope is a database transaction and scopes inside it are savepoints,
 * tracked on a stack that belongs to the connection. Scopes are meant to end innermost first, and
 * a level of 0 marks one that has ended. Results are read through a second connection where it
 * matters what was really committed. Failures are provoked with raw SQL or a deferred foreign key,
 * while a recorder stands in for the waits between retries.
 */
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/database/DatabaseSQLException.h"
#include "core/foundation/database/DatabaseTextException.h"
#include "core/foundation/database/DatabaseTransaction.h"

#include "DatabaseTestHelpers.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

class DatabaseTransactionTest : public hxtest::SqliteItemsTest {
protected:
    DatabaseTransactionTest() : SqliteItemsTest(QStringLiteral("t.sqlite")) {}
    // The query and its connection end with the call, so no read lock is left behind to hold up a
    // later commit on the main connection.
    QStringList names()
    {
        // A second connection sees only what was committed.
        auto other = hxtest::openSqlite(path);
        HX::DatabaseQuery q(other, QStringLiteral("select name from items order by name"));
        QStringList result;
        while (q.next_or_throw())
            result << q.getstring(0);
        return result;
    }
};

TEST_F(DatabaseTransactionTest, OuterTransactionAndNestedSavepoints)
{
    hxtest::CapturedLog log;
    {
        // With false as the last argument the scope rolls back on destruction unless commit() was
        // called.
        HX::DatabaseTransaction outer(QStringLiteral("outer"), db, false);
        EXPECT_EQ(outer.level(), 1);
        EXPECT_EQ(outer.label(), QStringLiteral("- outer"));
        insert(QStringLiteral("a"));
        {
            HX::DatabaseTransaction kept(db, false);
            EXPECT_EQ(kept.level(), 2);
            EXPECT_TRUE(kept.label().isEmpty());
            EXPECT_EQ(db->transactionStack().size(), 2);
            insert(QStringLiteral("b"));
            kept.commit();
            EXPECT_EQ(kept.level(), 0);
        }
        {
            HX::DatabaseTransaction dropped(QStringLiteral("dropped"), db, false);
            insert(QStringLiteral("c"));
            {
                HX::DatabaseTransaction deeper(db, true);
                EXPECT_EQ(deeper.level(), 2);
                insert(QStringLiteral("d"));
            } // committed into "dropped"
        } // rolled back, with "d"
        EXPECT_EQ(db->transactionStack().size(), 1);
        // Reading from outside works while the outer transaction is open, and "a" and "b" are
        // still invisible there.
        EXPECT_TRUE(names().isEmpty()); // nothing committed yet
        outer.commit();
    }
    EXPECT_FALSE(db->hasTransaction());
    // "d" is missing although its own scope was committed: that only merged it into "dropped",
    // whose rollback removed it together with "c".
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Taking the text ends the capture, so it is read after the scopes have closed and written
    // their lines.
    const std::string text = log.text();
    EXPECT_NE(text.find("begin outer"), std::string::npos);
    EXPECT_NE(text.find("commit - outer"), std::string::npos);
    EXPECT_NE(text.find("rollback - dropped"), std::string::npos);
}

TEST_F(DatabaseTransactionTest, SavepointNamesAreThoseOfTheLiveObjects)
{
    HX::DatabaseTransaction outer(db, false);
    auto inner = std::make_unique<HX::DatabaseTransaction>(db, false);
    const QString name = inner->savepointName();
    // The name is built from the address of the object, so two scopes alive at the same time
    // cannot share one.
    EXPECT_EQ(name, QStringLiteral("savepoint_%1").arg(reinterpret_cast<quintptr>(inner.get())));
    // The savepoint really exists under that name in the database.
    insert(QStringLiteral("x"));
    // SQLite rejects an unknown savepoint name, so success proves that it exists. ROLLBACK TO
    // undoes the insert but keeps the savepoint, which is why inner can still commit.
    hxtest::run(db, QStringLiteral("ROLLBACK TO savepoint %1;").arg(name));
    HX::DatabaseQuery q(db);
    EXPECT_EQ(q.exec_int_or_throw(QStringLiteral("select count(*) from items")), 0);
    inner->commit();
    EXPECT_EQ(inner->level(), 0);
}

TEST_F(DatabaseTransactionTest, DestructionCommitsOrRollsBackAsAsked)
{
    {
        HX::DatabaseTransaction t(db, true);
        insert(QStringLiteral("kept"));
    }
    {
        HX::DatabaseTransaction t(db, false);
        insert(QStringLiteral("dropped"));
    }
    EXPECT_FALSE(db->hasTransaction());
    EXPECT_EQ(names(), QStringList{QStringLiteral("kept")});
}

TEST_F(DatabaseTransactionTest, EndedScopeIgnoresFurtherCommitAndRollback)
{
    HX::DatabaseTransaction t(db, true);
    insert(QStringLiteral("one"));
    t.commit();
    // Taken after the first commit, so an equal value later shows that the repeated calls sent no
    // SQL.
    const int before = HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter;
    t.commit();
    t.rollback();
    EXPECT_EQ(t.level(), 0);
    EXPECT_EQ(HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter, before);
    EXPECT_EQ(names(), QStringList{QStringLiteral("one")});
    // A new transaction opens as an outermost one again.
    HX::DatabaseTransaction next(db, false);
    // Level 1 shows that the ended scope, though its object is still alive, no longer counts as an
    // enclosing transaction.
    EXPECT_EQ(next.level(), 1);
}

TEST_F(DatabaseTransactionTest, EndingTheOuterFirstIsLoggedAndLeavesTheStack)
{
    hxtest::CapturedLog log;
    HX::DatabaseTransaction outer(db, false);
    HX::DatabaseTransaction inner(db, false);
    // inner is still open, so this breaks the innermost-first order. The call does not throw: it
    // logs the mistake, sets the level to 0 and leaves both entries on the stack.
    outer.commit();
    EXPECT_EQ(outer.level(), 0);
    EXPECT_EQ(db->transactionStack().size(), 2);
    EXPECT_NE(log.text().find("Trying to stop a transaction in the wrong order."), std::string::npos);
}

TEST_F(DatabaseTransactionTest, CommitOfATransactionSQLiteAlreadyEndedThrowsAtOnce)
{
    // The recorder allows 150 retries by default, so an attempt to retry would show up as a
    // recorded delay.
    hxtest::RecordingRetryWait waits;
    std::optional<HX::DatabaseTransaction> t;
    t.emplace(db, true);
    insert(QStringLiteral("lost"));
    // What SQLite does by itself on a full disk or an I/O error.
    hxtest::run(db, QStringLiteral("ROLLBACK"));
    // The ROLLBACK went around the object, which still counts itself as open. Its commit finds no
    // transaction in the database, and repeating it could not help.
    EXPECT_THROW(t->commit(), HX::DatabaseSQLException);
    EXPECT_TRUE(waits.delays().empty());
    EXPECT_EQ(t->level(), 0);
    EXPECT_FALSE(db->hasTransaction());
    t.reset();
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(DatabaseTransactionTest, NestedScopesOfATransactionSQLiteEndedEndWithoutRetry)
{
    hxtest::RecordingRetryWait waits;
    HX::DatabaseTransaction outer(db, true);
    HX::DatabaseTransaction inner(db, true);
    insert(QStringLiteral("lost"));
    hxtest::run(db, QStringLiteral("ROLLBACK"));
    // The savepoint vanished with the transaction around it. The failed commit still takes inner
    // off the stack, leaving outer as the single entry.
    EXPECT_THROW(inner.commit(), HX::DatabaseSQLException);
    EXPECT_EQ(db->transactionStack().size(), 1);
    // Rolling back a transaction that the database has already ended does not throw; the scope is
    // simply closed.
    outer.rollback();
    EXPECT_EQ(outer.level(), 0);
    EXPECT_FALSE(db->hasTransaction());
    EXPECT_TRUE(waits.delays().empty());
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(DatabaseTransactionTest, CommitThatNeverSucceedsIsBoundedAndRolledBack)
{
    hxtest::run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    hxtest::run(db, QStringLiteral("create table parent (id integer primary key)"));
    // A deferred constraint is checked at the commit, so the orphan row goes in without complaint
    // and COMMIT is what fails, on each attempt.
    hxtest::run(db, QStringLiteral("create table child (parent integer references parent(id) deferrable initially deferred)"));
    hxtest::RecordingRetryWait waits(3);
    std::optional<HX::DatabaseTransaction> t;
    t.emplace(QStringLiteral("orphans"), db, true);
    insert(QStringLiteral("with orphan"));
    hxtest::run(db, QStringLiteral("insert into child values (99)"));
    try {
        t->commit();
        FAIL() << "commit reported success";
    } catch (const HX::DatabaseSQLException& e) {
        EXPECT_EQ(e.statement(), QStringLiteral("COMMIT;"));
        EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(QStringLiteral("FOREIGN KEY")));
    }
    // The first attempt and three retries make four failures, with a wait before each retry.
    EXPECT_EQ(waits.delays(), (std::vector<std::chrono::milliseconds>{200ms, 200ms, 200ms}));
    EXPECT_EQ(t->level(), 0);
    // Cleared by the failure, so destroying the object does not try the commit again.
    EXPECT_FALSE(t->commitOnDestruction());
    EXPECT_FALSE(db->hasTransaction());
    t.reset();
    EXPECT_TRUE(names().isEmpty());
    HX::DatabaseQuery children(db);
    // Read on the same connection, so this also shows that the rollback removed the orphan there.
    EXPECT_EQ(children.exec_int_or_throw(QStringLiteral("select count(*) from child")), 0);
}

TEST_F(DatabaseTransactionTest, ShutdownStopsTheRetriesAtOnce)
{
    hxtest::run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    hxtest::run(db, QStringLiteral("create table parent (id integer primary key)"));
    hxtest::run(db, QStringLiteral("create table child (parent integer references parent(id) deferrable initially deferred)"));
    hxtest::RecordingRetryWait waits;
    HX::DatabaseTransaction t(db, true);
    hxtest::run(db, QStringLiteral("insert into child values (1)"));
    // Requested before the commit, so its failure is reported without a single wait, although 150
    // retries would be allowed.
    setShutdownRequested();
    EXPECT_THROW(t.commit(), HX::DatabaseSQLException);
    EXPECT_TRUE(waits.delays().empty());
    EXPECT_EQ(t.level(), 0);
}

TEST(DatabaseTransaction, WithoutConnectionThrows)
{
    // There is no database to report an error, so the exception is the text one and not
    // DatabaseSQLException.
    EXPECT_THROW(HX::DatabaseTransaction(QStringLiteral("none"), nullptr, true), HX::DatabaseTextException);
}

TEST(DatabaseTransaction, DefaultRetryIsEvery200msAndBounded)
{
    // The settings are shared by all transactions. RecordingRetryWait puts back the saved ones
    // when destroyed, so the defaults are visible here even after tests that used it.
    const HX::DatabaseRetrySettings settings = HX::DatabaseTransaction::retrySettings();
    EXPECT_EQ(settings.delay, 200ms);
    EXPECT_GT(settings.maxRetries, 0);
    // An empty function means that no replacement for the wait is installed.
    EXPECT_FALSE(settings.wait);
}

} // namespace
