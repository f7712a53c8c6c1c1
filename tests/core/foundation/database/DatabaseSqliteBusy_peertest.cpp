// The busy retries of transactions while the sqlite3 command holds a lock on the same file.
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/database/DatabaseSQLException.h"
#include "core/foundation/database/DatabaseTransaction.h"

#include "DatabaseTestHelpers.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Adds an outside view of the database file to the items table fixture. The lock holders in these
// tests are separate processes, so the locks are real ones between processes.
class SqliteBusyTest : public hxtest::SqliteItemsTest {
protected:
    SqliteBusyTest() : SqliteItemsTest(QStringLiteral("busy.sqlite")) {}
    // What the sqlite3 command sees in the file.
    QString committedNames()
    {
        QByteArray out;
        // On an empty table group_concat gives null, which the command prints as an empty line;
        // trimming turns that into an empty string.
        EXPECT_EQ(hxtest::runProgram(QStringLiteral("sqlite3"), {path, QStringLiteral("select group_concat(name) from items")}, &out), 0);
        return QString::fromUtf8(out).trimmed();
    }
};

TEST_F(SqliteBusyTest, OpeningWaitsWhileAnotherProcessWrites)
{
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write.
    hxtest::SqliteLockHolder writer(path, QStringLiteral("BEGIN IMMEDIATE;"));
    ASSERT_TRUE(writer.held());
    // The callback runs in place of the sleep. Two attempts fail, the second wait frees the lock
    // and the third attempt succeeds, hence two delays.
    hxtest::RecordingRetryWait waits(150, [&](int wait) {
        if (wait == 2) {
            ASSERT_TRUE(writer.release());
        }
    });
    HX::DatabaseTransaction t(QStringLiteral("waiting"), db, true);
    EXPECT_EQ(t.level(), 1);
    EXPECT_EQ(waits.delays(), (std::vector<std::chrono::milliseconds>{200ms, 200ms}));
    insert(QStringLiteral("after wait"));
    t.commit();
    EXPECT_EQ(committedNames(), QStringLiteral("after wait"));
}

TEST_F(SqliteBusyTest, CommitRetriesWhileAnotherProcessReads)
{
    std::optional<HX::DatabaseTransaction> t;
    t.emplace(QStringLiteral("writer"), db, true);
    // Written before the reader starts: a pending write still lets others read, and the conflict
    // arises at the commit.
    insert(QStringLiteral("row"));
    // A reader's shared lock keeps the commit from taking the exclusive lock.
    hxtest::SqliteLockHolder reader(path, QStringLiteral("BEGIN; SELECT count(*) FROM items;"));
    ASSERT_TRUE(reader.held());
    hxtest::RecordingRetryWait waits(150, [&](int wait) {
        if (wait == 2) {
            ASSERT_TRUE(reader.release());
        }
    });
    t->commit();
    EXPECT_EQ(t->level(), 0);
    EXPECT_FALSE(db->hasTransaction());
    // Two waits of 200 ms each; they are recorded, not slept.
    EXPECT_EQ(waits.total(), 400ms);
    EXPECT_EQ(committedNames(), QStringLiteral("row"));
}

TEST_F(SqliteBusyTest, OpeningGivesUpAfterTheLastRetry)
{
    hxtest::SqliteLockHolder writer(path, QStringLiteral("BEGIN IMMEDIATE;"));
    ASSERT_TRUE(writer.held());
    // Four retries follow the first attempt, so the lock is tried five times with four waits
    // between.
    hxtest::RecordingRetryWait waits(4);
    try {
        HX::DatabaseTransaction t(db, true);
        FAIL() << "opened under a foreign write lock";
    } catch (const HX::DatabaseSQLException& e) {
        EXPECT_EQ(e.statement(), QStringLiteral("BEGIN IMMEDIATE"));
        EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(QStringLiteral("locked")));
    }
    EXPECT_EQ(waits.delays().size(), 4u);
    // The constructor threw, so no destructor will run; the connection must already be free of the
    // transaction.
    EXPECT_FALSE(db->hasTransaction());
}

TEST_F(SqliteBusyTest, CommitThatStaysBusyIsRolledBackNotReportedCommitted)
{
    // The optional lets the test destroy the transaction at a chosen moment, after the lock is
    // gone.
    std::optional<HX::DatabaseTransaction> t;
    t.emplace(db, true);
    insert(QStringLiteral("never"));
    hxtest::SqliteLockHolder reader(path, QStringLiteral("BEGIN; SELECT count(*) FROM items;"));
    ASSERT_TRUE(reader.held());
    {
        hxtest::RecordingRetryWait waits(2);
        EXPECT_THROW(t->commit(), HX::DatabaseSQLException);
        EXPECT_EQ(waits.delays().size(), 2u);
    }
    EXPECT_EQ(t->level(), 0);
    EXPECT_FALSE(db->hasTransaction());
    // With the reader gone a late commit could succeed, so the empty result below shows that none
    // was made.
    ASSERT_TRUE(reader.release());
    t.reset(); // must not commit now that the lock is gone
    EXPECT_EQ(committedNames(), QString());
}

TEST_F(SqliteBusyTest, ShutdownEndsTheWaitForALock)
{
    hxtest::SqliteLockHolder writer(path, QStringLiteral("BEGIN IMMEDIATE;"));
    ASSERT_TRUE(writer.held());
    // 150 retries are allowed, so stopping after three waits is due to the shutdown request made
    // during the third.
    hxtest::RecordingRetryWait waits(150, [](int wait) {
        if (wait == 3)
            setShutdownRequested();
    });
    EXPECT_THROW(HX::DatabaseTransaction(db, true), HX::DatabaseSQLException);
    EXPECT_EQ(waits.delays().size(), 3u);
}

} // namespace
