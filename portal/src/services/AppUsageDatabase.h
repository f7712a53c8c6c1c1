#pragma once
// The portal's writer of the usage database the daemon created ("appusage.db"): one user's
// launches and quits. It never creates the file or its tables; a missing or empty file means
// the daemon has not made it yet. Every record operation logs its failure and never throws.
// Statements run one by one without a transaction: the daemon uses the same file.

#include "portal/src/utils/PrefixLogger.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

class AppUsageDatabase {
public:
    static QString defaultPath();

    AppUsageDatabase(QString path, QString userName, std::shared_ptr<LogWriter> logger);
    virtual ~AppUsageDatabase();
    AppUsageDatabase(const AppUsageDatabase&) = delete;
    AppUsageDatabase& operator=(const AppUsageDatabase&) = delete;

    // True when the file is there, has its schema and the user is registered.
    bool open();
    void close();
    bool isOpen() const { return m_db && m_userId; }
    std::optional<qint64> userId() const { return m_userId; }

    void forgetRunningApplications();
    void recordLaunch(const QString& appPath);
    void recordQuit(const QString& appPath);
    void recordQuitForOpenApplications();

    // Local time, ISO 8601 without a zone, milliseconds always, microseconds when not zero.
    static QString formatTimestamp(qint64 microsSinceEpoch);
    static QString now();

private:
    class Statement;
    void _guard(const QString& operation, const std::function<void()>& action);
    bool _registerUser();
    std::optional<qint64> _appId(const QString& appPath);
    bool _runningForUser(qint64 appId);
    bool _runningForOthers(qint64 appId);
    void _recordQuit(qint64 appId, const QString& time);

    QString m_path;
    QString m_userName;
    std::shared_ptr<LogWriter> m_logger;
    sqlite3* m_db = nullptr;
    std::optional<qint64> m_userId;
};
