/*
 * Checks the texts of the database exceptions and that they survive copying and rethrowing.
 * clone() yields a heap copy that the caller owns, and raise() throws an exception of the object's
 * own type. The SQL exception is built from a query that really failed in SQLite, so its message
 * can be compared with what the driver reports.
 */
#include "core/foundation/database/DatabaseMgrException.h"
#include "core/foundation/database/DatabaseSQLException.h"
#include "core/foundation/database/DatabaseTextException.h"

#include "DatabaseTestHelpers.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <memory>

namespace {

TEST(DatabaseMgrException, WhatGivesTheTextOfTheCode)
{
    // Codes other than 0 to 3, negative ones included, get the fallback text.
    const struct {
        int code;
        const char* text;
    } rows[] = {
        {0, "The database could not be initialised"},
        {1, "The database could not be opened"},
        {2, "There was a problem with type conversion"},
        {3, "The code expected to retrieve a value/result from it's SQL and got none"},
        {4, "Unknown exception code type"},
        {7, "Unknown exception code type"},
        {-1, "Unknown exception code type"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(HX::DatabaseMgrException(row.code).what(), row.text) << "code " << row.code;
}

TEST(DatabaseExceptions, CloneAndRaiseKeepTheObject)
{
    // The temporary is gone after this statement, so the clone must hold its own data.
    std::unique_ptr<HX::DatabaseMgrException> mgr(HX::DatabaseMgrException(3).clone());
    EXPECT_EQ(mgr->code(), 3);
    EXPECT_THROW(mgr->raise(), HX::DatabaseMgrException);

    std::unique_ptr<HX::DatabaseTextException> text(HX::DatabaseTextException(QStringLiteral("Zürich lost")).clone());
    // what() is in the local 8-bit encoding; the umlaut would show a wrong conversion.
    EXPECT_EQ(QString::fromLocal8Bit(text->what()), QStringLiteral("Zürich lost"));
    try {
        text->raise();
        FAIL() << "raise returned";
    } catch (const QException& e) {
        EXPECT_EQ(QString::fromLocal8Bit(e.what()), QStringLiteral("Zürich lost"));
    }
}

TEST(DatabaseSQLException, MessageNamesCodeTextsAndStatement)
{
    auto connection = hxtest::openSqlite(hxtest::tempPath(QStringLiteral("e.sqlite")));
    QSqlQuery query(connection->database());
    ASSERT_FALSE(query.exec(QStringLiteral("select * from missing_table")));
    const HX::DatabaseSQLException e(query);
    const QSqlError error = query.lastError();
    EXPECT_EQ(e.statement(), QStringLiteral("select * from missing_table"));
    // arg() with several texts fills all places in one pass, so a percent sign inside a driver
    // message is not taken for a place.
    EXPECT_EQ(QString::fromLocal8Bit(e.what()),
              QStringLiteral("SQL exception code: %1, msg: %2, Driver msg: %3, DB msg: %4, query: select * from missing_table")
                  .arg(error.nativeErrorCode(), error.text(), error.driverText(), error.databaseText()));
    EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(QStringLiteral("no such table: missing_table")));

    std::unique_ptr<HX::DatabaseSQLException> copy(e.clone());
    EXPECT_STREQ(copy->what(), e.what());
    EXPECT_THROW(copy->raise(), HX::DatabaseSQLException);
}

} // namespace
