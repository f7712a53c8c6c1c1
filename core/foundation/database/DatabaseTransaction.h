#pragma once
// A transaction scope on a connection: the outermost one is a real transaction, inner ones
// are savepoints. Opening and committing retry a busy database a bounded number of times
// and give up at once when shutdown is requested.

#include "core/foundation/database/DatabaseConnection.h"

#include <QString>

#include <chrono>
#include <functional>

namespace HX {

struct DatabaseRetrySettings {
    std::chrono::milliseconds delay{200};
    // Retries after the first attempt; the opening or commit then fails with the last error.
    int maxRetries = 150;
    // Waits between attempts; empty blocks the calling thread for the delay. Tests install
    // their own to run without real waits.
    std::function<void(std::chrono::milliseconds)> wait;
};

class DatabaseTransaction {
public:
    // Returns only once the transaction (or savepoint) is open; otherwise throws
    // HX::DatabaseSQLException. `name` appears in log lines only.
    DatabaseTransaction(const QString& name, const DatabaseConnectionPtr& connection, bool commitOnDestruction);
    DatabaseTransaction(const DatabaseConnectionPtr& connection, bool commitOnDestruction);
    // Commits or rolls back as asked at construction; never throws.
    ~DatabaseTransaction();
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;

    // Both do nothing once the scope has ended. A commit that cannot be completed throws
    // HX::DatabaseSQLException, and the scope is then rolled back, never reported committed.
    void commit();
    void rollback();

    // 0 ended (or never opened), 1 outermost transaction, 2 savepoint.
    int level() const { return m_level; }
    QString label() const { return m_label; }
    QString savepointName() const;
    bool commitOnDestruction() const { return m_commitOnDestruction; }

    // Process-wide; meant for start-up and tests.
    static void setRetrySettings(const DatabaseRetrySettings& settings);
    static DatabaseRetrySettings retrySettings();

private:
    bool isSqlite() const;
    bool waitBeforeRetry(int& retries, const char* signature) const;
    void endWithoutCommit(int notedLevel);
    void markEnded();

    DatabaseConnectionPtr m_connection;
    int m_level = 0;
    QString m_label;
    bool m_commitOnDestruction;
};

} // namespace HX
