#include "QtClient/inventory/AppUsageWriter.h"

#include "core/foundation/Logger.h"
#include "core/foundation/database/DatabaseQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSchema[] = {
    "CREATE TABLE 'users' ( user_id       INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,  user_name     TEXT NOT NULL)",
    "CREATE TABLE 'applications' (  app_id       INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,  app_name     TEXT NOT "
    "NULL,  first_launch DATETIME NOT NULL,  last_launch       DATETIME NULL DEFAULT NULL,  app_launch        DATETIME "
    "NULL DEFAULT NULL,  last_quit         DATETIME NULL DEFAULT NULL,  launch_count      INTEGER NOT NULL DEFAULT 0,  "
    "total_usage       INTEGER NOT NULL DEFAULT 0   )",
    "CREATE TABLE 'running_applications' ( app_id            INTEGER NOT NULL,  launch_time       DATETIME NOT NULL "
    "DEFAULT CURRENT_TIMESTAMP , user_id           INTEGER NOT NULL,  FOREIGN KEY(app_id) REFERENCES "
    "applications(app_id),  FOREIGN KEY(user_id) REFERENCES users(user_id) )",
    "CREATE INDEX 'appIdIndex' ON 'applications' (app_id)",
    "CREATE INDEX 'userIndex' ON 'users' (user_id)",
};

void run(HX::DatabaseQuery& query)
{
    if (!query.exec_or_throw())
        throw std::runtime_error("statement failed: " + query.sql().toStdString());
}

} // namespace

AppUsageWriter::AppUsageWriter(QString userName)
    : m_userName(std::move(userName))
{
}

AppUsageWriter::~AppUsageWriter() = default;

bool AppUsageWriter::createDB(const QString& path)
{
    LOG_DEBUG("creating application usage database %1", path);
    if (!createDBFolder(path))
        return false;
    m_dbPath = path;
    openDbConnection(path);
    shareRightsToDBFile(path);
    try {
        if (!isConnected())
            throw std::runtime_error("the database file could not be opened");
        for (const char* statement : kSchema) {
            HX::DatabaseQuery query(m_connection, QString::fromLatin1(statement));
            run(query);
        }
    } catch (const std::exception& e) {
        LOG_FATAL("createDB: error while creating db for software usage : %1", e.what());
        closeConnectionToDB();
        return false;
    }
    closeConnectionToDB();
    return true;
}

bool AppUsageWriter::createDBFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    LOG_TRACE("Create db directory : %1", folder);
    if (!QDir().mkpath(folder)) {
        LOG_FATAL("createDB: can't create directory for software usage db in %1", folder);
        return false;
    }
    LOG_TRACE("Set correct permissions to %1", folder);
    // Every user's portal writes here; the sticky bit keeps one user from removing or
    // replacing a file another owns (the database itself is root's).
    (void)::chmod(QFile::encodeName(folder).constData(), 01777);
    return true;
}

void AppUsageWriter::shareRightsToDBFile(const QString& path)
{
    LOG_TRACE("Set correct permissions to %1", path);
    // Through a descriptor opened without following a link: the folder is writable by all.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        (void)::fchmod(fd, 0666);
    ::close(fd);
}

bool AppUsageWriter::clear()
{
    LOG_DEBUG("removing application usage database %1", m_dbPath);
    closeConnectionToDB();
    if (m_dbPath.isEmpty())
        return false;
    return QFile::remove(m_dbPath);
}

bool AppUsageWriter::connectToDB(const QString& path)
{
    LOG_TRACE("AppUsageWriter::connectToDB : %1", path);
    closeConnectionToDB();
    m_dbPath = path;
    if (isMissingOrEmpty(path) && !createDB(path))
        return false;
    openDbConnection(path);
    if (!registerCurrentUser()) {
        closeConnectionToDB();
        return false;
    }
    return true;
}

unsigned AppUsageWriter::getCurrentUserId() const
{
    if (m_userId != 0)
        return unsigned(m_userId);
    if (!isConnected())
        return 0;
    try {
        HX::DatabaseQuery query(m_connection, QStringLiteral("SELECT user_id from users where user_name = ?"));
        query.bindValue(0, m_userName);
        return query.next_or_throw() ? query.getuint(0) : 0;
    } catch (const std::exception& e) {
        LOG_FATAL("getCurrentUserId: error getting current userId, returning 0, error: %1", e.what());
        return 0;
    }
}

bool AppUsageWriter::registerCurrentUser()
{
    try {
        m_userId = int(getCurrentUserId());
        if (m_userId == 0) {
            HX::DatabaseQuery query(m_connection, QStringLiteral("insert into users (user_name) values (?)"));
            query.bindValue(0, m_userName);
            run(query);
            m_userId = int(getCurrentUserId());
        }
    } catch (const std::exception& e) {
        LOG_FATAL("registerCurrentUser: error registering userId value %1, returning 0, error: %2", m_userId, e.what());
    }
    return m_userId != 0;
}

bool AppUsageWriter::recordAppLaunch(const QString& appName)
{
    LOG_TRACE("AppUsageWriter::recordAppLaunch : %1", appName);
    try {
        int appId = 0;
        if (!getAppID(appName, &appId))
            return false;
        const QDateTime now = QDateTime::currentDateTime();
        if (appId == 0 && (!addApplication(appName, now) || !getAppID(appName, &appId)))
            return false;
        recordAppLaunch(appId, now);
        return true;
    } catch (const std::exception& e) {
        LOG_FATAL("recordAppLaunch: error recording app launch for app name %1, error: %2", appName, e.what());
        return false;
    }
}

bool AppUsageWriter::addApplication(const QString& appName, const QDateTime& time)
{
    if (!isConnected() || appName.isEmpty())
        return false;
    try {
        HX::DatabaseQuery query(m_connection,
                                QStringLiteral("insert into applications (app_name, first_launch) values (?, ?)"));
        query.bindValue(0, appName);
        query.bindValue(1, time);
        run(query);
        return true;
    } catch (const std::exception& e) {
        LOG_FATAL("addApplication: error adding application '%1', error: %2", appName, e.what());
        return false;
    }
}

void AppUsageWriter::recordAppLaunch(int appId, const QDateTime& time)
{
    LOG_TRACE("AppUsageWriter::recordAppLaunch : %1 - %2", appId, time.toString(Qt::TextDate));
    try {
        // A second launch by the same user while it runs is not counted.
        if (!isAppRunningForCurrentUser(appId)) {
            addRunningApplication(appId, time);
            updateLaunchStatistics(appId, time);
        }
    } catch (const std::exception& e) {
        LOG_FATAL("recordAppLaunch: error recording app launch for appId %1, error: %2", appId, e.what());
    }
}

bool AppUsageWriter::isAppRunningForCurrentUser(int appId) const
{
    try {
        HX::DatabaseQuery query(
            m_connection,
            QStringLiteral("select count(app_id) from running_applications where app_id = ? and user_id = ?"));
        query.bindValue(0, appId);
        query.bindValue(1, getCurrentUserId());
        return query.exec_int_or_throw() != 0;
    } catch (const std::exception& e) {
        LOG_FATAL("isAppRunningForCurrentUser: error calling with appId: %1, error: %2", appId, e.what());
        return false;
    }
}

void AppUsageWriter::addRunningApplication(int appId, const QDateTime& time)
{
    try {
        HX::DatabaseQuery query(
            m_connection,
            QStringLiteral("insert into running_applications (app_id, launch_time, user_id) values ( ?, ?, ?)"));
        query.bindValue(0, appId);
        query.bindValue(1, time);
        query.bindValue(2, getCurrentUserId());
        run(query);
    } catch (const std::exception& e) {
        LOG_FATAL("addRunningApplication: error adding app with appId: %1, error: %2", appId, e.what());
    }
}

void AppUsageWriter::updateLaunchStatistics(int appId, const QDateTime& time)
{
    LOG_TRACE("AppUsageWriter::updateLaunchStatistics : %1", appId);
    try {
        if (!isAppRunningForOtherUsers(appId)) {
            // A new period of use starts.
            HX::DatabaseQuery query(m_connection,
                                    QStringLiteral("update applications set  last_launch = ?,  launch_count = "
                                                   "launch_count + 1,  app_launch = ?  where app_id = ?"));
            query.bindValue(0, time);
            query.bindValue(1, time);
            query.bindValue(2, appId);
            run(query);
        } else {
            HX::DatabaseQuery query(
                m_connection,
                QStringLiteral("update applications set last_launch = ?, launch_count = launch_count + 1 where app_id = ?"));
            query.bindValue(0, time);
            query.bindValue(1, appId);
            run(query);
        }
    } catch (const std::exception& e) {
        LOG_FATAL("updateLaunchStatistics: error updating stats for appId %1, error: %2", appId, e.what());
    }
}

bool AppUsageWriter::isAppRunningForOtherUsers(int appId) const
{
    try {
        HX::DatabaseQuery query(
            m_connection,
            QStringLiteral("select count(app_id) from running_applications where app_id = ? and user_id != ?"));
        query.bindValue(0, appId);
        query.bindValue(1, getCurrentUserId());
        return query.exec_int_or_throw() != 0;
    } catch (const std::exception& e) {
        LOG_FATAL("isAppRunningForOtherUsers: error calling with appId: %1, error: %2", appId, e.what());
        return false;
    }
}

bool AppUsageWriter::recordAppQuit(const QString& appName)
{
    try {
        int appId = 0;
        if (getAppID(appName, &appId) && appId != 0)
            return recordAppQuit(appId, QDateTime::currentDateTime());
        return false;
    } catch (const std::exception& e) {
        LOG_FATAL("recordAppQuit: error recording quit for app name %1, error: %2", appName, e.what());
        return false;
    }
}

bool AppUsageWriter::recordAppQuit(int appId, const QDateTime& quitTime)
{
    try {
        const QDateTime start = getAppStartTime(appId);
        if (!start.isValid())
            return false;
        deleteRunningApplication(appId);
        updateQuitStatistics(appId, quitTime);
        // The period of use ends with its last user.
        if (!isAppRunningForOtherUsers(appId))
            updateTotalUsageStatistics(appId, static_cast<int>(start.secsTo(quitTime)));
        return true;
    } catch (const std::exception& e) {
        LOG_FATAL("recordAppQuit: error recording quit time for app id %1, error: %2", appId, e.what());
        return false;
    }
}

void AppUsageWriter::recordQuitForActiveUserApps(const QDateTime& time)
{
    if (!isConnected())
        return;
    try {
        QList<int> running;
        {
            HX::DatabaseQuery query(m_connection,
                                    QStringLiteral("select app_id from running_applications where user_id = ?"));
            query.bindValue(0, getCurrentUserId());
            while (query.next_or_throw())
                running.append(query.getint(0));
        }
        for (int appId : running)
            recordAppQuit(appId, time);
    } catch (const std::exception& e) {
        LOG_FATAL("recordQuitForActiveUserApps: error recording quit for active user apps, error: %1", e.what());
    }
}

QDateTime AppUsageWriter::getAppStartTime(int appId)
{
    try {
        HX::DatabaseQuery query(m_connection, QStringLiteral("SELECT app_launch FROM applications WHERE app_id = ? "));
        query.bindValue(0, appId);
        if (!query.next_or_throw() || query.isnull(0))
            return QDateTime();
        return dateTimeColumn(query, 0);
    } catch (const std::exception& e) {
        LOG_FATAL("getAppStartTime: error getting app start time for appId: %1, error: %2", appId, e.what());
        return QDateTime();
    }
}

void AppUsageWriter::deleteRunningApplication(int appId)
{
    try {
        HX::DatabaseQuery query(m_connection,
                                QStringLiteral("delete from running_applications where app_id = ? and user_id = ?"));
        query.bindValue(0, appId);
        query.bindValue(1, getCurrentUserId());
        run(query);
    } catch (const std::exception& e) {
        LOG_FATAL("deleteRunningApplication: error calling with appId: %1, error: %2", appId, e.what());
    }
}

void AppUsageWriter::updateQuitStatistics(int appId, const QDateTime& time)
{
    LOG_TRACE("AppUsageWriter::updateQuitStatistics : %1", appId);
    try {
        HX::DatabaseQuery query(m_connection, QStringLiteral("update applications set last_quit = ? where app_id = ?"));
        query.bindValue(0, time);
        query.bindValue(1, appId);
        run(query);
    } catch (const std::exception& e) {
        LOG_FATAL("updateQuitStatistics: error updating for appId %1, error: %2", appId, e.what());
    }
}

void AppUsageWriter::updateTotalUsageStatistics(int appId, int seconds)
{
    try {
        HX::DatabaseQuery query(m_connection,
                                QStringLiteral("update applications set total_usage = total_usage + ? where app_id = ?"));
        query.bindValue(0, seconds);
        query.bindValue(1, appId);
        run(query);
    } catch (const std::exception& e) {
        LOG_FATAL("updateTotalUsageStatistics: error updating total usage stats for appId %1, secondsUsed: %2, error: %3",
                  appId, seconds, e.what());
    }
}
