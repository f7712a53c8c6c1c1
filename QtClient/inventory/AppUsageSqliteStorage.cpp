#include "QtClient/inventory/AppUsageSqliteStorage.h"

#include "core/foundation/Logger.h"
#include "core/foundation/database/DatabaseQuery.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

void run(HX::DatabaseQuery& query)
{
    if (!query.exec_or_throw())
        throw std::runtime_error("statement failed: " + query.sql().toStdString());
}

} // namespace

AppUsageSqliteStorage::~AppUsageSqliteStorage()
{
    closeConnectionToDB();
}

bool AppUsageSqliteStorage::connectToDB(const QString& path)
{
    closeConnectionToDB();
    if (!isMissingOrEmpty(path) || createDB(path)) {
        openDbConnection(path);
        return isConnected();
    }
    return false;
}

bool AppUsageSqliteStorage::createDB(const QString& path)
{
    LOG_DEBUG("creating application usage database %1", path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        LOG_FATAL("AppUsageSqliteStorage: can't create directory %1", folder);
        return false;
    }
    openDbConnection(path);
    if (!isConnected())
        return false;
    try {
        HX::DatabaseQuery query(m_connection,
                                QStringLiteral("CREATE TABLE IF NOT EXISTS 'applications' (  app_name      TEXT NOT NULL "
                                               "PRIMARY KEY,  first_launch  DATETIME NULL DEFAULT NULL,  last_launch   "
                                               "DATETIME NULL DEFAULT NULL,  app_launch    DATETIME NULL DEFAULT NULL,  "
                                               "last_quit     DATETIME NULL DEFAULT NULL,  launch_count  INTEGER NOT NULL "
                                               "DEFAULT 0,  total_usage   INTEGER NOT NULL DEFAULT 0  )"));
        run(query);
    } catch (const std::exception& e) {
        LOG_FATAL("AppUsageSqliteStorage: error creating db %1: %2", path, e.what());
        closeConnectionToDB();
        return false;
    }
    return true;
}

AppUsageStatistics AppUsageSqliteStorage::getApplicationUsageStatistics(const QString& appName)
{
    if (!isConnected() || appName.isEmpty())
        return AppUsageStatistics();
    try {
        HX::DatabaseQuery query(m_connection,
                                QStringLiteral("SELECT first_launch, last_launch, last_quit, launch_count, total_usage "
                                               "FROM applications WHERE app_name = ?"));
        query.bindValue(0, appName);
        if (query.next_or_throw())
            return readStatisticsRow(query);
    } catch (const std::exception& e) {
        LOG_INFO("%1: could not read application usage statistics from the DB, reason: %2",
                 "AppUsageStatistics AppUsageSqliteStorage::getApplicationUsageStatistics(const QString &)", e.what());
    }
    return AppUsageStatistics();
}

bool AppUsageSqliteStorage::recordAppLaunch(const QString& appName)
{
    return recordAppLaunch(appName, QDateTime::currentDateTime());
}

bool AppUsageSqliteStorage::recordAppLaunch(const QString& appName, const QDateTime& time)
{
    if (!isConnected() || appName.isEmpty())
        return false;
    try {
        HX::DatabaseQuery update(m_connection,
                                 QStringLiteral("UPDATE applications SET  last_launch = ?,  app_launch = ?,  launch_count "
                                                "= launch_count + 1  WHERE app_name = ?"));
        update.bindValue(0, time);
        update.bindValue(1, time);
        update.bindValue(2, appName);
        run(update);
        if (update.numRowsAffected() == 0) {
            HX::DatabaseQuery insert(m_connection,
                                     QStringLiteral("INSERT INTO applications (app_name, first_launch, last_launch, "
                                                    "app_launch, launch_count) VALUES (?, ?, ?, ?, 1)"));
            insert.bindValue(0, appName);
            insert.bindValue(1, time);
            insert.bindValue(2, time);
            insert.bindValue(3, time);
            run(insert);
        }
        return true;
    } catch (const std::exception& e) {
        LOG_FATAL("recordAppLaunch: error recording app launch for %1, error: %2", appName, e.what());
        return false;
    }
}

bool AppUsageSqliteStorage::recordAppQuit(const QString& appName)
{
    return recordAppQuit(appName, QDateTime::currentDateTime());
}

bool AppUsageSqliteStorage::recordAppQuit(const QString& appName, const QDateTime& time)
{
    if (!isConnected() || appName.isEmpty())
        return false;
    try {
        const QDateTime start = getAppStartTime(appName);
        if (!start.isValid())
            return false;
        const qint64 seconds = std::max<qint64>(0, start.secsTo(time));
        HX::DatabaseQuery update(m_connection,
                                 QStringLiteral("UPDATE applications SET  last_quit = ?,  total_usage = total_usage + ?  "
                                                "WHERE app_name = ?"));
        update.bindValue(0, time);
        update.bindValue(1, seconds);
        update.bindValue(2, appName);
        run(update);
        return update.numRowsAffected() > 0;
    } catch (const std::exception& e) {
        LOG_FATAL("recordAppQuit: error recording app quit for %1, error: %2", appName, e.what());
        return false;
    }
}

QDateTime AppUsageSqliteStorage::getAppStartTime(const QString& appName)
{
    try {
        HX::DatabaseQuery query(m_connection, QStringLiteral("SELECT app_launch FROM applications WHERE app_name = ?"));
        query.bindValue(0, appName);
        if (query.next_or_throw() && !query.isnull(0))
            return dateTimeColumn(query, 0);
    } catch (const std::exception& e) {
        LOG_FATAL("getAppStartTime: error getting app start time for %1, error: %2", appName, e.what());
    }
    return QDateTime();
}
