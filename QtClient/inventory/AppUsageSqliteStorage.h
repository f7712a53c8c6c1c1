#pragma once
// A second usage store over a one-table database without users: an application is keyed by
// its name, every launch is counted and starts a new period, and every quit adds the period's
// seconds (a negative length as 0). Creating it sets no modes and keeps the connection open.
// Nothing in the daemon constructs it.

#include "QtClient/inventory/AppUsageStatistics.h"
#include "QtClient/inventory/AppUsageStorageBase.h"

#include <QDateTime>
#include <QString>

class AppUsageSqliteStorage : public AppUsageStorageBase {
public:
    AppUsageSqliteStorage() = default;
    // Closes the connection.
    ~AppUsageSqliteStorage() override;

    bool connectToDB(const QString& path);
    bool createDB(const QString& path);

    // Invalid when unconnected, for an empty name, an unknown name or a failed read (logged).
    AppUsageStatistics getApplicationUsageStatistics(const QString& appName);
    bool recordAppLaunch(const QString& appName);
    bool recordAppLaunch(const QString& appName, const QDateTime& time);
    bool recordAppQuit(const QString& appName);
    // False when the application has no start time or no row changed.
    bool recordAppQuit(const QString& appName, const QDateTime& time);
    QDateTime getAppStartTime(const QString& appName);
};
