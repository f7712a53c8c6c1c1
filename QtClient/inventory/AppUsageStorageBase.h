#pragma once
// The connection every application-usage store holds on the usage database. Each store object
// has a Qt SQL connection of its own ("app_usage_storage-<address>"), which waits up to
// 5000 ms for a lock the portal app holds. A store is used by the thread that opened it.
//
// The usage folder is writable by every user (the portal app runs as each of them and SQLite
// keeps its journal beside the file), so the daemon, which runs as root, never follows a
// symbolic link there: a link or any other non-regular file at the database path is refused.

#include "core/foundation/database/DatabaseConnection.h"

#include <QDateTime>
#include <QString>

class AppUsageStatistics;

namespace HX {
class AbstractDatabaseQuery;
}

class AppUsageStorageBase {
public:
    AppUsageStorageBase() = default;
    virtual ~AppUsageStorageBase();
    AppUsageStorageBase(const AppUsageStorageBase&) = delete;
    AppUsageStorageBase& operator=(const AppUsageStorageBase&) = delete;

    // A connection is held and open.
    bool isConnected() const;
    // Lets go of the held connection; the last share closes the database and its name.
    void closeConnectionToDB();

    // The statistics of a query standing on a row of first_launch, last_launch, last_quit,
    // launch_count and total_usage (in that order).
    static AppUsageStatistics readStatisticsRow(const HX::AbstractDatabaseQuery& query);

    // Whether the path holds no file or only an empty one (both count as missing).
    static bool isMissingOrEmpty(const QString& path);

    // A date-time column: ISO 8601 text in local time with any number of fractional digits
    // (the portal writes up to six, Qt's driver three); NULL or unparsable text is invalid.
    static QDateTime dateTimeColumn(const HX::AbstractDatabaseQuery& query, int column);

protected:
    // Opens the store's own connection to the file unless one is open already.
    void openDbConnection(const QString& path);

    HX::DatabaseConnectionPtr m_connection;
};
