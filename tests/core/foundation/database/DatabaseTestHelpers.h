#pragma once
// Shared by the database suites: connections on real SQLite files and PostgreSQL servers,
// a recording retry wait and a captured log.

#include "core/foundation/Logger.h"
#include "core/foundation/database/DatabaseConnection.h"
#include "core/foundation/database/DatabaseQuery.h"
#include "core/foundation/database/DatabaseTransaction.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlDatabase>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hxtest {

inline QString uniqueConnectionName()
{
    return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// A connection on the SQLite file `path`. A busy database fails at once (no driver-side
// wait), so every retry of the layer shows.
inline HX::DatabaseConnectionPtr openSqlite(const QString& path, const QString& name = uniqueConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    auto connection = std::make_shared<HX::DatabaseConnection>(db, false);
    db = QSqlDatabase();
    if (!connection->open())
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << connection->lastError().text().toStdString();
    return connection;
}

// A session of the PostgreSQL server started by the "postgresql" peer script.
inline HX::DatabaseConnectionPtr openPostgres(const Peer& server, const QString& name = uniqueConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server.value(QStringLiteral("HOST")));
    db.setPort(server.port());
    db.setUserName(server.value(QStringLiteral("USER")));
    db.setPassword(server.value(QStringLiteral("PASSWORD")));
    db.setDatabaseName(server.value(QStringLiteral("DB")));
    auto connection = std::make_shared<HX::DatabaseConnection>(db, false);
    db = QSqlDatabase();
    if (!connection->open())
        ADD_FAILURE() << "cannot connect: " << connection->lastError().text().toStdString();
    return connection;
}

// Runs statements that must succeed; for setting up fixtures.
inline void run(const HX::DatabaseConnectionPtr& connection, const QString& sql)
{
    HX::DatabaseQuery query(connection, sql);
    ASSERT_TRUE(query.exec_or_throw()) << sql.toStdString();
}

inline int count(const HX::DatabaseConnectionPtr& connection, const QString& table)
{
    HX::DatabaseQuery query(connection);
    return query.exec_int_or_throw(QStringLiteral("select count(*) from ") + table);
}

// Replaces the waits between retries for the length of a test: records each delay and runs
// `onWait` (with the number of the wait, from 1) in place of sleeping.
class RecordingRetryWait {
public:
    explicit RecordingRetryWait(int maxRetries = 150, std::function<void(int)> onWait = {})
        : m_saved(HX::DatabaseTransaction::retrySettings())
    {
        HX::DatabaseRetrySettings settings = m_saved;
        settings.maxRetries = maxRetries;
        settings.wait = [this, onWait](std::chrono::milliseconds delay) {
            m_delays.push_back(delay);
            if (onWait)
                onWait(static_cast<int>(m_delays.size()));
        };
        HX::DatabaseTransaction::setRetrySettings(settings);
    }
    ~RecordingRetryWait() { HX::DatabaseTransaction::setRetrySettings(m_saved); }

    const std::vector<std::chrono::milliseconds>& delays() const { return m_delays; }
    std::chrono::milliseconds total() const
    {
        std::chrono::milliseconds sum{0};
        for (auto d : m_delays)
            sum += d;
        return sum;
    }

private:
    HX::DatabaseRetrySettings m_saved;
    std::vector<std::chrono::milliseconds> m_delays;
};

// Captures the log lines written while it lives (the logger writes to the console).
class CapturedLog {
public:
    CapturedLog()
        : m_threshold(dlog_get_threshold())
    {
        dlog_init(QString(), TRACE, true, "test");
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
    }
    ~CapturedLog()
    {
        if (!m_taken)
            text();
        dlog_set_threshold(m_threshold);
    }
    std::string text()
    {
        if (!m_taken) {
            std::fflush(stdout);
            m_text = ::testing::internal::GetCapturedStdout();
            m_taken = true;
        }
        return m_text;
    }

private:
    int m_threshold;
    bool m_taken = false;
    std::string m_text;
};

// The sqlite3 command on the same file, holding a lock until release().
class SqliteLockHolder {
public:
    // `statements` take the lock, for example "BEGIN IMMEDIATE;".
    SqliteLockHolder(const QString& path, const QString& statements)
    {
        m_process.start(QStringLiteral("sqlite3"), {path});
        if (!m_process.waitForStarted(10000)) {
            ADD_FAILURE() << "cannot start sqlite3";
            return;
        }
        m_held = send(statements + QStringLiteral("\nSELECT 'locked';\n"), "locked");
        EXPECT_TRUE(m_held) << "sqlite3 did not take the lock: " << m_process.readAllStandardError().toStdString();
    }
    ~SqliteLockHolder()
    {
        release();
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool held() const { return m_held; }
    bool release()
    {
        if (!m_held)
            return true;
        m_held = !send(QStringLiteral("ROLLBACK;\nSELECT 'released';\n"), "released");
        return !m_held;
    }

private:
    bool send(const QString& text, const QByteArray& marker)
    {
        m_process.write(text.toUtf8());
        QByteArray seen;
        while (!seen.contains(marker)) {
            if (!m_process.waitForReadyRead(10000))
                return false;
            seen += m_process.readAllStandardOutput();
        }
        return true;
    }

    QProcess m_process;
    bool m_held = false;
};

// A SQLite file with one table "items (name text)" for the transaction suites.
class SqliteItemsTest : public ::testing::Test {
protected:
    explicit SqliteItemsTest(const QString& fileName) : m_fileName(fileName) {}
    void SetUp() override
    {
        path = tempPath(m_fileName);
        db = openSqlite(path);
        run(db, QStringLiteral("create table items (name text)"));
    }
    void insert(const QString& name)
    {
        HX::DatabaseQuery q(db, QStringLiteral("insert into items values (?)"));
        q.addBindValue(name);
        q.exec_or_throw();
    }
    QString path;
    HX::DatabaseConnectionPtr db;

private:
    QString m_fileName;
};

} // namespace hxtest
