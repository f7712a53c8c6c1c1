// The application usage database shared with the portal app, played by a Python writer
// (tests/peers/fake-portal-usage.py) with its own sqlite3: the schema the daemon creates as
// the sqlite3 program reads it back, the statistics the daemon reads from rows the portal
// wrote, and a read that waits while the portal holds the database locked.

#include "QtClient/inventory/AppUsageStorage.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/inventory/ProcessMonitor.h"

#include "support/DataRoot.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <thread>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString portal()
{
    return hxtest::peersDir() + QStringLiteral("/fake-portal-usage.py");
}

HXIApplication application(const QString& path)
{
    HXIApplication app;
    app.setPath(path);
    return app;
}

TEST(AppUsageWithThePortal, TheSchemaAsSqliteReadsIt)
{
    hxtest::DataRoot root;
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    {
        AppUsageStorage storage;
        ASSERT_TRUE(storage.connectToDB(path));
    }
    QByteArray out;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/sqlite3"),
                                 {path, QStringLiteral("SELECT sql FROM sqlite_master ORDER BY rowid")}, &out),
              0);
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts),
              (QStringList{
                  "CREATE TABLE 'users' ( user_id       INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,  user_name     TEXT "
                  "NOT NULL)",
                  "CREATE TABLE sqlite_sequence(name,seq)",
                  "CREATE TABLE 'applications' (  app_id       INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,  app_name     "
                  "TEXT NOT NULL,  first_launch DATETIME NOT NULL,  last_launch       DATETIME NULL DEFAULT NULL,  "
                  "app_launch        DATETIME NULL DEFAULT NULL,  last_quit         DATETIME NULL DEFAULT NULL,  "
                  "launch_count      INTEGER NOT NULL DEFAULT 0,  total_usage       INTEGER NOT NULL DEFAULT 0   )",
                  "CREATE TABLE 'running_applications' ( app_id            INTEGER NOT NULL,  launch_time       "
                  "DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP , user_id           INTEGER NOT NULL,  FOREIGN "
                  "KEY(app_id) REFERENCES applications(app_id),  FOREIGN KEY(user_id) REFERENCES users(user_id) )",
                  "CREATE INDEX 'appIdIndex' ON 'applications' (app_id)",
                  "CREATE INDEX 'userIndex' ON 'users' (user_id)",
              }));
}

TEST(AppUsageWithThePortal, WhatThePortalRecordedReachesTheApplicationRecords)
{
    hxtest::DataRoot root;
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    {
        AppUsageStorage storage;
        ASSERT_TRUE(storage.connectToDB(path));
    }
    // Two users share Xcode (one period of 3600 s); Notes runs still.
    ASSERT_EQ(hxtest::runProgram(kPython, {portal(), "record", path, "A", "launch", "/Applications/Xcode.app",
                                           "2024-05-01T10:00:00.123456", "launch", "/Applications/Notes.app",
                                           "2024-05-02T09:00:00.5"}),
              0);
    ASSERT_EQ(hxtest::runProgram(kPython, {portal(), "record", path, "B", "launch", "/Applications/Xcode.app",
                                           "2024-05-01T10:20:00"}),
              0);
    ASSERT_EQ(hxtest::runProgram(kPython, {portal(), "record", path, "A", "quit", "/Applications/Xcode.app",
                                           "2024-05-01T10:30:00"}),
              0);
    ASSERT_EQ(hxtest::runProgram(kPython, {portal(), "record", path, "B", "quit", "/Applications/Xcode.app",
                                           "2024-05-01T11:00:00.123456"}),
              0);

    JsonObjectList<HXIApplication> apps{application("/Applications/Xcode.app"), application("/Applications/Notes.app")};
    ASSERT_TRUE(ProcessMonitor::updateApplicationUsageInfo(&apps));
    EXPECT_EQ(apps[0].getTimes_launched(), 2);
    EXPECT_EQ(apps[0].getTotal_time_used(), 3600) << apps[0].m_data.value("total_time_used").toString().toStdString();
    EXPECT_EQ(apps[0].getAverage_time_used(), 1800);
    EXPECT_EQ(apps[0].getFirst_launch_date(), QDate(2024, 5, 1));
    EXPECT_EQ(apps[0].getLast_quit_date(), QDate(2024, 5, 1));
    EXPECT_EQ(apps[1].getTimes_launched(), 1);
    EXPECT_EQ(apps[1].getLast_launch_date(), QDate(2024, 5, 2));
    EXPECT_FALSE(apps[1].hasTotal_time_used());

    AppUsageStorage storage;
    ASSERT_TRUE(storage.connectToDB(path));
    const AppUsageStatistics xcode = storage.getApplicationUsageStatistics("/Applications/Xcode.app");
    EXPECT_EQ(xcode.firstLaunchDate(), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123)))
        << "six fractional digits read as milliseconds";
    EXPECT_EQ(xcode.lastQuitDate(), QDateTime(QDate(2024, 5, 1), QTime(11, 0, 0, 123)));
}

TEST(AppUsageWithThePortal, AReadWaitsWhileThePortalHoldsTheLock)
{
    hxtest::DataRoot root;
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    {
        AppUsageStorage storage;
        ASSERT_TRUE(storage.connectToDB(path));
    }
    ASSERT_EQ(hxtest::runProgram(kPython, {portal(), "record", path, "A", "launch", "/Applications/Mail.app",
                                           "2024-05-01T10:00:00"}),
              0);
    const QString marker = hxtest::tempPath("locked");
    int lockExit = -2;
    std::thread holder([&] { lockExit = hxtest::runProgram(kPython, {portal(), "hold-lock", path, marker, "1.5"}); });
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(marker) && waited.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(marker));

    AppUsageStorage storage;
    ASSERT_TRUE(storage.connectToDB(path));
    const AppUsageStatistics mail = storage.getApplicationUsageStatistics("/Applications/Mail.app");
    holder.join();
    EXPECT_EQ(lockExit, 0);
    ASSERT_TRUE(mail.isValid()) << "the read waited for the lock instead of failing";
    EXPECT_EQ(mail.timesLaunched(), 1u);
}

} // namespace
