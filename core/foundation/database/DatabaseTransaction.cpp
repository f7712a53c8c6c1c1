#include "core/foundation/database/DatabaseTransaction.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/foundation/database/DatabaseSQLException.h"
#include "core/foundation/database/DatabaseTextException.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <mutex>

namespace HX {

namespace {

const char kOpenSignature[] =
    "HX::DatabaseTransaction::DatabaseTransaction(const QString &, const DatabaseConnectionPtr &, bool)";
const char kCommitSignature[] = "void HX::DatabaseTransaction::commit()";
// PostgreSQL: the enclosing transaction is aborted; no retry can succeed.
const char kAbortedTransaction[] = "25P02";

std::mutex s_settingsMutex;
DatabaseRetrySettings s_settings;

// Whether SQLite still has a transaction open on this database. SQLite rolls a transaction
// back by itself on some failures (disk full, I/O errors); `fallback` when the handle is unknown.
bool sqliteInTransaction(const QSqlDatabase& database, bool fallback)
{
    const QSqlDriver* driver = database.driver();
    if (!driver)
        return fallback;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return fallback;
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    return db ? sqlite3_get_autocommit(db) == 0 : fallback;
}

QString executedText(const QSqlQuery& query, const QString& statement)
{
    const QString executed = query.executedQuery();
    return executed.isEmpty() ? statement : executed;
}

} // namespace

DatabaseTransaction::DatabaseTransaction(const QString& name, const DatabaseConnectionPtr& connection,
                                         bool commitOnDestruction)
    : m_connection(connection)
    , m_label(name.isEmpty() ? QString() : QStringLiteral("- ") + name)
    , m_commitOnDestruction(commitOnDestruction)
{
    LOG_TRACE("begin %1", name);
    if (!m_connection)
        throw DatabaseTextException(QStringLiteral("No database connection for transaction %1").arg(name));
    int retries = 0;
    for (;;) {
        const bool nested = m_connection->hasTransaction();
        const QString statement = nested ? qstr("savepoint %1;", savepointName())
            : isSqlite()                 ? QStringLiteral("BEGIN IMMEDIATE")
                                         : QStringLiteral("BEGIN TRANSACTION");
        QSqlQuery query(m_connection->database());
        if (query.exec(statement)) {
            m_level = nested ? 2 : 1;
            m_connection->pushDatabaseTransaction(this);
            return;
        }
        const QSqlError error = query.lastError();
        LOG_FATAL("[%1] Info: %2", kOpenSignature, name);
        LOG_FATAL("[%1] error: %2", kOpenSignature, error.databaseText());
        if (error.nativeErrorCode() == QLatin1String(kAbortedTransaction))
            throw DatabaseSQLException(query);
        if (!waitBeforeRetry(retries, kOpenSignature))
            throw DatabaseSQLException(query);
    }
}

DatabaseTransaction::DatabaseTransaction(const DatabaseConnectionPtr& connection, bool commitOnDestruction)
    : DatabaseTransaction(QString(), connection, commitOnDestruction)
{
}

DatabaseTransaction::~DatabaseTransaction()
{
    try {
        if (m_commitOnDestruction)
            commit();
        else
            rollback();
    } catch (const DatabaseSQLException&) {
        // Already logged; a scope's end must not throw.
    }
}

QString DatabaseTransaction::savepointName() const
{
    return qstr("savepoint_%1", reinterpret_cast<quintptr>(this));
}

bool DatabaseTransaction::isSqlite() const
{
    return m_connection->database().driverName() == QLatin1String("QSQLITE");
}

void DatabaseTransaction::commit()
{
    LOG_TRACE("commit %1", m_label);
    if (m_level == 0)
        return;
    int retries = 0;
    for (;;) {
        QSqlDatabase& database = m_connection->database();
        const bool sqlite = isSqlite();
        const QString statement = m_level == 1 ? QStringLiteral("COMMIT;")
                                               : qstr("release savepoint %1;", savepointName());
        bool committed = false;
        QSqlError error;
        QString executed = statement;
        if (m_level == 1 && !sqlite) {
            // PostgreSQL answers COMMIT in an aborted transaction with a ROLLBACK that is no
            // error; the driver's own commit tells the two apart.
            committed = database.commit();
            error = database.lastError();
        } else {
            QSqlQuery query(database);
            committed = query.exec(statement);
            error = query.lastError();
            executed = executedText(query, statement);
        }
        if (committed) {
            markEnded();
            return;
        }
        LOG_FATAL("[%1] Info: %2", kCommitSignature, m_label);
        LOG_FATAL("[%1] error: %2", kCommitSignature, error.databaseText());

        // PostgreSQL always ends a transaction whose COMMIT failed, SQLite on some errors: a
        // repeated COMMIT would then report success for work that was thrown away.
        if ((m_level == 1 && !sqlite) || (sqlite && !sqliteInTransaction(database, true))) {
            markEnded();
            m_commitOnDestruction = false;
            throw DatabaseSQLException(executed, error);
        }
        if (error.nativeErrorCode() == QLatin1String(kAbortedTransaction) || !waitBeforeRetry(retries, kCommitSignature)) {
            endWithoutCommit(m_level);
            throw DatabaseSQLException(executed, error);
        }
    }
}

void DatabaseTransaction::endWithoutCommit(int notedLevel)
{
    // The destructor must not commit later what this commit reported as failed.
    m_commitOnDestruction = false;
    try {
        rollback();
    } catch (const DatabaseSQLException&) {
        // Logged by rollback; the commit's own failure is the one to report.
        return;
    }
    if (notedLevel == 2) {
        // A savepoint outlives a rollback to it.
        QSqlQuery release(m_connection->database());
        release.exec(qstr("release savepoint %1;", savepointName()));
    }
}

void DatabaseTransaction::rollback()
{
    if (m_level == 0)
        return;
    LOG_TRACE("rollback %1", m_label);
    const QString statement = m_level == 1 ? QStringLiteral("ROLLBACK;")
                                           : qstr("ROLLBACK TO savepoint %1;", savepointName());
    QSqlQuery query(m_connection->database());
    if (query.exec(statement)) {
        markEnded();
        return;
    }
    // SQLite may have rolled the whole transaction back itself already: then this scope is over.
    if (isSqlite() && !sqliteInTransaction(m_connection->database(), true)) {
        markEnded();
        return;
    }
    LOG_FATAL("ROLLBACK: last error is: %1", query.lastError().databaseText());
    throw DatabaseSQLException(query);
}

void DatabaseTransaction::markEnded()
{
    m_level = 0;
    m_connection->popDatabaseTransaction(this);
}

bool DatabaseTransaction::waitBeforeRetry(int& retries, const char* signature) const
{
    const DatabaseRetrySettings settings = retrySettings();
    if (isShutdownRequested()) {
        LOG_FATAL("[%1] giving up %2: shutdown requested", signature, m_label);
        return false;
    }
    if (retries >= settings.maxRetries) {
        LOG_FATAL("[%1] giving up %2 after %3 retries", signature, m_label, retries);
        return false;
    }
    ++retries;
    if (settings.wait)
        settings.wait(settings.delay);
    else
        Utilities::msleep(settings.delay);
    return true;
}

void DatabaseTransaction::setRetrySettings(const DatabaseRetrySettings& settings)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_settings = settings;
}

DatabaseRetrySettings DatabaseTransaction::retrySettings()
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return s_settings;
}

} // namespace HX
