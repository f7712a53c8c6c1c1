#pragma once
// The multi-user application usage database (appusage/appusage.db in the data root) as the
// daemon reads it: connecting creates a missing or empty file with its schema, an application
// is looked up by its path, its statistics are read, and the rows are emptied when the
// collection of user data is switched off. The portal app writes the file (AppUsageWriter).

#include "QtClient/inventory/AppUsageStatistics.h"
#include "QtClient/inventory/AppUsageStorageBase.h"

#include <QString>

class AppUsageStorage : public AppUsageStorageBase {
public:
    AppUsageStorage() = default;
    // Closes the connection.
    ~AppUsageStorage() override;

    // Creates the file when it is missing or empty, then opens it; true when connected.
    virtual bool connectToDB(const QString& path);

    // The app_id of the first row named appName, or 0 without one. False (id untouched) when
    // unconnected, without an id pointer or for an empty name. Database errors are thrown.
    bool getAppID(const QString& appName, int* appId) const;

    // Invalid when the application is unknown or the database cannot be read (logged).
    AppUsageStatistics getApplicationUsageStatistics(const QString& appName);
    // Empties running_applications, applications and users; the tables stay.
    bool clearUsage();
};
