#pragma once
// The writer of the application usage database: creates the file with its folder, modes and
// schema, and records one user's launches and quits. The portal app follows the same rules
// when it records (these statements, in this order); in the daemon only the creation runs.
//
// Meaning of the statistics: launch_count counts launches of every user, but a launch of an
// application the same user already runs is not counted; app_launch is the start of the
// latest period in which at least one user had the application running, and total_usage grows
// by that period's length when its last user quits.
//
// Calling order: construct with the user name, connectToDB, then recording operations, all
// from one thread. No transaction is used: another writer's statements may come in between.

#include "QtClient/inventory/AppUsageStorage.h"

#include <QDateTime>
#include <QString>

class AppUsageWriter : private AppUsageStorage {
public:
    explicit AppUsageWriter(QString userName);
    ~AppUsageWriter() override;

    // The folder (mode 01777), the file (mode 0666) and the five schema statements.
    bool createDB(const QString& path);
    // The file's folder exists afterwards.
    bool createDBFolder(const QString& path);
    void shareRightsToDBFile(const QString& path);
    // Removes the database file; false when the writer never had a path.
    bool clear();

    // Connected and the writer's user registered.
    bool connectToDB(const QString& path) override;
    bool registerCurrentUser();
    unsigned getCurrentUserId() const;

    bool recordAppLaunch(const QString& appName);
    bool addApplication(const QString& appName, const QDateTime& time);
    void recordAppLaunch(int appId, const QDateTime& time);
    bool isAppRunningForCurrentUser(int appId) const;
    void addRunningApplication(int appId, const QDateTime& time);
    void updateLaunchStatistics(int appId, const QDateTime& time);
    bool isAppRunningForOtherUsers(int appId) const;

    bool recordAppQuit(const QString& appName);
    // False (nothing changed) when the application has no start time.
    bool recordAppQuit(int appId, const QDateTime& quitTime);
    void recordQuitForActiveUserApps(const QDateTime& time);
    QDateTime getAppStartTime(int appId);
    void deleteRunningApplication(int appId);
    void updateQuitStatistics(int appId, const QDateTime& time);
    void updateTotalUsageStatistics(int appId, int seconds);

private:
    int m_userId = 0;
    QString m_userName;
    QString m_dbPath;
};
