#include "QtClient/inventory/AppUsageStorage.h"

#include "QtClient/inventory/AppUsageWriter.h"

#include "core/foundation/Logger.h"
#include "core/foundation/database/DatabaseQuery.h"

#include <exception>

AppUsageStorage::~AppUsageStorage()
{
    closeConnectionToDB();
}

bool AppUsageStorage::connectToDB(const QString& path)
{
    closeConnectionToDB();
    if (isMissingOrEmpty(path)) {
        LOG_TRACE("AppUsageStorage : db not found or empty ; create it now here: %1", path);
        AppUsageWriter writer{QString()};
        if (!writer.createDB(path)) {
            LOG_FATAL("AppUsageStorage : could not create db file here: %1", path);
            return false;
        }
    }
    openDbConnection(path);
    return isConnected();
}

bool AppUsageStorage::getAppID(const QString& appName, int* appId) const
{
    if (!isConnected() || appId == nullptr || appName.isEmpty())
        return false;
    HX::DatabaseQuery query(m_connection, QStringLiteral("SELECT app_id from applications where app_name = ?"));
    query.bindValue(0, appName);
    *appId = query.next_or_throw() ? query.getint(0) : 0;
    return true;
}

AppUsageStatistics AppUsageStorage::getApplicationUsageStatistics(const QString& appName)
{
    try {
        int appId = 0;
        if (!getAppID(appName, &appId) || appId == 0)
            return AppUsageStatistics();
        HX::DatabaseQuery query(m_connection,
                                QStringLiteral("SELECT first_launch, last_launch, last_quit, launch_count, total_usage "
                                               "FROM applications WHERE app_id = ?"));
        query.bindValue(0, appId);
        if (query.next_or_throw())
            return readStatisticsRow(query);
        // The row went between the two statements.
        return AppUsageStatistics(QDateTime(), QDateTime(), QDateTime(), 0, 0);
    } catch (const std::exception& e) {
        LOG_INFO("%1: could not read application usage statistics from the DB, reason: %2",
                 "AppUsageStatistics AppUsageStorage::getApplicationUsageStatistics(const QString &)", e.what());
        return AppUsageStatistics();
    }
}

bool AppUsageStorage::clearUsage()
{
    if (!isConnected())
        return false;
    try {
        for (const char* table : {"running_applications", "applications", "users"}) {
            HX::DatabaseQuery query(m_connection, QStringLiteral("DELETE FROM ") + QLatin1String(table));
            query.exec_or_throw();
        }
    } catch (const std::exception& e) {
        LOG_FATAL("%1: could not clear the application usage DB, reason: %2", "bool AppUsageStorage::clearUsage()",
                  e.what());
        return false;
    }
    return true;
}
