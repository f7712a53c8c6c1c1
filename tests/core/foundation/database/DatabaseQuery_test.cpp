/*
 * Runs SQL through HX::DatabaseQuery on a real SQLite file and checks what comes back: typed
 * values, single results, returned ids, exceptions, preparation state and the execution counter.
 * The fixture tests work on one connection and an apps table that SetUp has just created, so they
 * insert the rows they need first. The counter is static and shared by the queries of the process,
 * so tests compare it with a value taken beforehand. The last test uses no fixture and checks how
 * long a connection lives.
 */
#include "core/foundation/database/DatabaseMgrException.h"
#include "core/foundation/database/DatabaseQuery.h"
#include "core/foundation/database/DatabaseSQLException.h"

#include "DatabaseTestHelpers.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>

namespace {

class DatabaseQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = hxtest::openSqlite(hxtest::tempPath(QStringLiteral("q.sqlite")));
        // SQLite fills in the integer primary key when an insert omits it, and the other columns
        // may stay null, which the tests for missing values rely on.
        hxtest::run(db, QStringLiteral("create table apps (id integer primary key, name text, launches integer, "
                                       "seconds real, icon blob, last text, hidden integer)"));
    }
    HX::DatabaseConnectionPtr db;
};

TEST_F(DatabaseQueryTest, BoundValuesRoundTripThroughTypedGetters)
{
    HX::DatabaseQuery insert(db);
    insert.prepare_or_throw(QStringLiteral("insert into apps (name, launches, seconds, icon, last, hidden) "
                                           "values (:name, :launches, :seconds, :icon, :last, :hidden)"));
    insert.bindValue(QStringLiteral(":name"), QStringLiteral("Grüße.app"));
    // Too large for 32 bits (the unsigned maximum is 4294967295), so narrowing on the way in or
    // out would change the value.
    insert.bindValue(QStringLiteral(":launches"), qint64(5000000000));
    insert.bindValue(QStringLiteral(":seconds"), 12.5);
    // The explicit length is needed because the first byte is zero; without it the array would end
    // there and be empty.
    insert.bindValue(QStringLiteral(":icon"), QByteArray("\x00\x01\xff", 3));
    insert.bindValue(QStringLiteral(":last"), QStringLiteral("2026-03-04T05:06:07"));
    insert.bindValue(QStringLiteral(":hidden"), true);
    EXPECT_TRUE(insert.exec_or_throw());
    EXPECT_EQ(insert.numRowsAffected(), 1);

    HX::DatabaseQuery select(db, QStringLiteral("select name, launches, seconds, icon, last, hidden, null from apps"));
    // No exec comes before this: the first next_or_throw runs the statement and moves to the first
    // row.
    ASSERT_TRUE(select.next_or_throw());
    EXPECT_EQ(select.getstring(0), QStringLiteral("Grüße.app"));
    // The literal is split because a hex escape swallows every hex digit after it, and the "e" of
    // "e.app" is one.
    EXPECT_EQ(select.getstdstring(0), std::string("Gr\xc3\xbc\xc3\x9f" "e.app"));
    EXPECT_EQ(select.getint64(1), 5000000000LL);
    EXPECT_EQ(select.getuint64(1), 5000000000ULL);
    EXPECT_DOUBLE_EQ(select.getdouble(2), 12.5);
    EXPECT_EQ(select.getbytearray(3), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(select.getdatetime(4), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_TRUE(select.getbool(5));
    EXPECT_FALSE(select.isnull(5));
    EXPECT_TRUE(select.isnull(6));
    // Accepts an invalid variant as well as a valid one that is null.
    EXPECT_FALSE(select.get(6).isValid() && !select.get(6).isNull());
    // Running past the single row is a normal end and gives false, not an exception.
    EXPECT_FALSE(select.next_or_throw());
}

TEST_F(DatabaseQueryTest, ValuesThatDoNotConvertGiveZero)
{
    hxtest::run(db, QStringLiteral("insert into apps (name) values ('not a number')"));
    HX::DatabaseQuery select(db, QStringLiteral("select name, launches from apps"));
    ASSERT_TRUE(select.next_or_throw());
    // Text that is no number reads as 0 without throwing, so a 0 alone does not prove that a
    // number was stored.
    EXPECT_EQ(select.getint(0), 0);
    EXPECT_EQ(select.getuint(0), 0u);
    EXPECT_DOUBLE_EQ(select.getdouble(0), 0.0);
    // launches was left out of the insert and is null. It also reads as 0, and isnull is what
    // tells the two apart.
    EXPECT_EQ(select.getint(1), 0);
    EXPECT_TRUE(select.isnull(1));
}

TEST_F(DatabaseQueryTest, OutsideTextStaysAValue)
{
    // Pasted into the statement between quotes, this text would close the literal and leave "drop
    // table" as a statement of its own. Bound, it is stored and compared as one string.
    const QString hostile = QStringLiteral("x'); drop table apps; --");
    HX::DatabaseQuery insert(db, QStringLiteral("insert into apps (name) values (?)"));
    insert.addBindValue(hostile);
    insert.exec_or_throw();

    HX::DatabaseQuery select(db, QStringLiteral("select count(*) from apps where name = ?"));
    select.addBindValue(hostile);
    EXPECT_EQ(select.exec_int_or_throw(), 1);
    EXPECT_EQ(hxtest::count(db, QStringLiteral("apps")), 1);
}

TEST_F(DatabaseQueryTest, SingleValueWithoutRowThrowsCodeThree)
{
    // The table is empty, so the SQL succeeds but yields no row. That case has its own exception
    // type, separate from DatabaseSQLException.
    HX::DatabaseQuery none(db, QStringLiteral("select id from apps where id = ?"));
    none.addBindValue(42);
    try {
        none.exec_int_or_throw();
        FAIL() << "no exception";
    } catch (const HX::DatabaseMgrException& e) {
        EXPECT_EQ(e.code(), 3);
        // The message is compared character for character, so rewording it means changing this
        // line too.
        EXPECT_STREQ(e.what(), "The code expected to retrieve a value/result from it's SQL and got none");
    }
    HX::DatabaseQuery text(db);
    EXPECT_THROW(text.exec_string_or_throw(QStringLiteral("select name from apps")), HX::DatabaseMgrException);
    HX::DatabaseQuery flag(db, QStringLiteral("select hidden from apps"));
    EXPECT_THROW(flag.exec_bool_or_throw(), HX::DatabaseMgrException);
}

TEST_F(DatabaseQueryTest, SingleValueOperationsReadColumnZero)
{
    // 4000000000 lies above the int maximum of 2147483647 but below the unsigned one of
    // 4294967295, so B is read through the unsigned and 64-bit calls.
    hxtest::run(db, QStringLiteral("insert into apps (name, launches) values ('A', -3), ('B', 4000000000)"));
    HX::DatabaseQuery q(db, QStringLiteral("select launches from apps where name = ?"));
    q.addBindValue(QStringLiteral("A"));
    EXPECT_EQ(q.exec_int_or_throw(), -3);
    // The bound "A" survives the first execution, so the query can run again without binding.
    EXPECT_EQ(q.exec_int64_or_throw(), -3);
    // Replaces the value of the first placeholder, and the same statement now finds row B.
    q.bindValue(0, QStringLiteral("B"));
    EXPECT_EQ(q.exec_uint_or_throw(), 4000000000u);
    EXPECT_EQ(q.exec_uint64_or_throw(), 4000000000ull);
    EXPECT_TRUE(q.exec_bool_or_throw());
    EXPECT_EQ(q.exec_string_or_throw(), QStringLiteral("4000000000"));
}

TEST_F(DatabaseQueryTest, TextShortcutsRunTheStatementOnce)
{
    const int before = HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter;
    HX::DatabaseQuery insert(db);
    // An insert with "returning" both changes the table and yields a value, so running it twice to
    // fetch the result would leave two rows.
    const int id = insert.exec_int_or_throw(QStringLiteral("insert into apps (name) values ('once') returning id"));
    // Checked before count(), because that helper executes a statement itself and would raise the
    // counter.
    EXPECT_EQ(HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter - before, 1);
    EXPECT_EQ(insert.sql(), QStringLiteral("insert into apps (name) values ('once') returning id"));
    EXPECT_EQ(hxtest::count(db, QStringLiteral("apps")), 1);

    HX::DatabaseQuery name(db);
    EXPECT_EQ(name.exec_string_or_throw(QStringLiteral("select name from apps where id = %1").arg(id)), QStringLiteral("once"));
}

TEST_F(DatabaseQueryTest, LastInsertIdReadsTheReturnedId)
{
    // SQLite gives the next row the largest id plus one, here 4999999999 + 1 = 5000000000, which
    // needs the 64-bit call.
    hxtest::run(db, QStringLiteral("insert into apps (id, name) values (4999999999, 'big')"));
    HX::DatabaseQuery insert(db, QStringLiteral("insert into apps (name) values (?) returning id"));
    insert.addBindValue(QStringLiteral("next"));
    // The insert has not run yet: this call executes it and reads the id from the "returning"
    // column.
    EXPECT_EQ(insert.lastInsertUcgId(), 5000000000ull);

    HX::DatabaseQuery small(db, QStringLiteral("insert into apps (id, name) values (?, ?) returning id"));
    small.addBindValue(7);
    small.addBindValue(QStringLiteral("seven"));
    EXPECT_EQ(small.lastInsertId(), 7u);

    // The ids present are 7, 4999999999 and 5000000000, so the update matches nothing. A missing
    // row gives 0 here, unlike the exec_..._or_throw calls, which throw.
    HX::DatabaseQuery nothing(db, QStringLiteral("update apps set name = 'x' where id = 1 returning id"));
    EXPECT_EQ(nothing.lastInsertId(), 0u);
}

TEST_F(DatabaseQueryTest, FailedStatementThrowsWithItsText)
{
    HX::DatabaseQuery bad(db);
    try {
        bad.exec_without_prepare_or_throw(QStringLiteral("insert into nowhere values (1)"));
        FAIL() << "no exception";
    } catch (const HX::DatabaseSQLException& e) {
        EXPECT_EQ(e.statement(), QStringLiteral("insert into nowhere values (1)"));
        EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(QStringLiteral("no such table: nowhere")));
    }
    HX::DatabaseQuery unprepared(db, QStringLiteral("select nope from apps where id = ?"));
    // Binding prepares the statement first, so the unknown column is reported here, before
    // anything is executed.
    EXPECT_THROW(unprepared.addBindValue(1), HX::DatabaseSQLException);

    hxtest::run(db, QStringLiteral("create table uniq (v integer unique)"));
    HX::DatabaseQuery insert(db, QStringLiteral("insert into uniq values (?)"));
    insert.addBindValue(1);
    EXPECT_TRUE(insert.exec_or_throw());
    // The second run reuses the bound 1 and breaks the unique constraint.
    EXPECT_THROW(insert.exec_or_throw(), HX::DatabaseSQLException);
}

TEST_F(DatabaseQueryTest, SameTextKeepsThePreparedStatement)
{
    HX::DatabaseQuery q(db, QStringLiteral("select ?"));
    // The constructor just keeps the text; the first bind prepares it.
    EXPECT_FALSE(q.isPrepared());
    q.addBindValue(1);
    EXPECT_TRUE(q.isPrepared());
    // Setting identical text keeps the prepared statement and its bound 1, which the next
    // execution returns.
    q.setSql(QStringLiteral("select ?"));
    EXPECT_TRUE(q.isPrepared());
    EXPECT_EQ(q.exec_int_or_throw(), 1);
    // Different text discards the preparation, so a value has to be bound again: 1 + 1 gives 2.
    q.setSql(QStringLiteral("select ? + 1"));
    EXPECT_FALSE(q.isPrepared());
    q.addBindValue(1);
    EXPECT_EQ(q.exec_int_or_throw(), 2);
}

TEST_F(DatabaseQueryTest, EveryExecutionIsCounted)
{
    const int before = HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter;
    HX::DatabaseQuery plain(db, QStringLiteral("select 1"));
    plain.exec_or_throw();                                          // +1, run as text
    HX::DatabaseQuery bound(db, QStringLiteral("select ?"));
    bound.addBindValue(2);
    bound.exec_or_throw();                                          // +1, prepared
    bound.exec_or_throw();                                          // +1
    plain.exec(QStringLiteral("select 3"));                         // +1
    // One run of the first text, two of the prepared query and one of the new text make 4;
    // preparing and binding add nothing.
    EXPECT_EQ(HX::AbstractDatabaseQuery::UT_SQL_exec_global_counter - before, 4);
}

TEST(DatabaseConnection, DestructionRemovesTheConnectionName)
{
    const QString name = hxtest::uniqueConnectionName();
    {
        auto connection = hxtest::openSqlite(hxtest::tempPath(QStringLiteral("c.sqlite")), name);
        EXPECT_TRUE(connection->isOpen());
        EXPECT_TRUE(QSqlDatabase::contains(name));
        HX::DatabaseQuery q(connection, QStringLiteral("select 1"));
        connection.reset(); // the statement keeps it alive
        EXPECT_EQ(q.exec_int_or_throw(), 1);
        EXPECT_TRUE(QSqlDatabase::contains(name));
    }
    // Leaving the block destroys q, the last owner of the connection, and with it the registered
    // name.
    EXPECT_FALSE(QSqlDatabase::contains(name));
}

} // namespace
