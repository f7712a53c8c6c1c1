#include "portal/src/services/AppUsageDatabase.h"

#include "core/foundation/SystemRoot.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <variant>
#include <vector>

namespace {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString formatMicros(qint64 micros)
{
    qint64 ms = micros / 1000;
    qint64 rest = micros % 1000;
    if (rest < 0) {
        rest += 1000;
        --ms;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

// Any ISO 8601 date-time, to microseconds since the epoch; a text without a zone is local time.
std::optional<qint64> parseMicros(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d+))?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString base = match.captured(1);
    base.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime time = QDateTime::fromString(base, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = match.captured(3);
    if (zone == QLatin1String("Z")) {
        time.setTimeZone(QTimeZone::utc());
    } else if (!zone.isEmpty()) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        time.setTimeZone(QTimeZone(offset));
    }
    const QString fraction = (match.captured(2) + QStringLiteral("000000")).left(6);
    return time.toMSecsSinceEpoch() / 1000 * 1000000 + fraction.toLongLong();
}

} // namespace

// One prepared statement, its parameters bound in order; finalised on every path.
class AppUsageDatabase::Statement {
public:
    using Value = std::variant<qint64, QString>;

    Statement(sqlite3* db, const char* sql, const std::vector<Value>& parameters) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
        int index = 1;
        for (const auto& parameter : parameters) {
            int rc;
            if (const auto* number = std::get_if<qint64>(&parameter)) {
                rc = sqlite3_bind_int64(m_statement, index, *number);
            } else {
                const QByteArray text = std::get<QString>(parameter).toUtf8();
                rc = sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                fail();
            ++index;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    void run()
    {
        while (step()) {}
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::optional<QString> text(int column) const
    {
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return std::nullopt;
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }

private:
    [[noreturn]] void fail() { throw SqliteError(sqlite3_errmsg(m_db)); }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

QString AppUsageDatabase::defaultPath()
{
    return HX::systemPath(QStringLiteral("/var/Halvex/appusage/appusage.db"));
}

AppUsageDatabase::AppUsageDatabase(QString path, QString userName, std::shared_ptr<LogWriter> logger)
    : m_path(std::move(path)), m_userName(std::move(userName)), m_logger(std::move(logger))
{
}

AppUsageDatabase::~AppUsageDatabase()
{
    close();
}

QString AppUsageDatabase::formatTimestamp(qint64 microsSinceEpoch)
{
    return formatMicros(microsSinceEpoch);
}

QString AppUsageDatabase::now()
{
    return formatMicros(nowMicros());
}

bool AppUsageDatabase::open()
{
    if (m_db)
        return true;
    const QFileInfo file(m_path);
    if (!file.exists() || file.size() == 0) {
        m_logger->d(QStringLiteral("No usage database at ") + m_path + QStringLiteral(" yet, hxcld creates it"));
        return false;
    }
    // Read-write without creating: the daemon owns the file and its schema. The folder is
    // writable by every user, so a link there is not followed.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw SqliteError(db ? sqlite3_errmsg(db) : "out of memory");
        Statement(db, "PRAGMA busy_timeout = 5000", {}).run();
        Statement(db, "SELECT app_id FROM applications LIMIT 0", {}).run();
    } catch (const std::exception& error) {
        m_logger->e(QStringLiteral("Cannot open the usage database at ") + m_path + QStringLiteral(": ")
                    + QString::fromUtf8(error.what()));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    if (!_registerUser()) {
        close();
        return false;
    }
    return true;
}

bool AppUsageDatabase::_registerUser()
{
    try {
        auto find = [this]() -> std::optional<qint64> {
            Statement query(m_db, "SELECT user_id FROM users WHERE user_name = ?", {m_userName});
            if (query.step())
                return query.integer(0);
            return std::nullopt;
        };
        auto id = find();
        if (!id) {
            Statement(m_db, "INSERT INTO users (user_name) VALUES (?)", {m_userName}).run();
            id = find();
        }
        if (!id)
            return false;
        m_userId = id;
        return true;
    } catch (const std::exception& error) {
        m_logger->e(QStringLiteral("Could not register ") + m_userName + QStringLiteral(" in the usage database: ")
                    + QString::fromUtf8(error.what()));
        return false;
    }
}

void AppUsageDatabase::close()
{
    if (m_db && sqlite3_close(m_db) != SQLITE_OK) {
        m_logger->w(QStringLiteral("Error closing the usage database: ") + QString::fromUtf8(sqlite3_errmsg(m_db)));
        // Statements are all finalised, so this only happens on a misuse; let go of it anyway.
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    m_userId.reset();
}

void AppUsageDatabase::_guard(const QString& operation, const std::function<void()>& action)
{
    if (!isOpen()) {
        m_logger->w(QStringLiteral("Usage database not open, skipping ") + operation);
        return;
    }
    try {
        action();
    } catch (const std::exception& error) {
        m_logger->e(QStringLiteral("Usage database error during ") + operation + QStringLiteral(": ")
                    + QString::fromUtf8(error.what()));
    }
}

std::optional<qint64> AppUsageDatabase::_appId(const QString& appPath)
{
    Statement query(m_db, "SELECT app_id FROM applications WHERE app_name = ?", {appPath});
    if (query.step())
        return query.integer(0);
    return std::nullopt;
}

bool AppUsageDatabase::_runningForUser(qint64 appId)
{
    Statement query(m_db, "SELECT COUNT(app_id) AS count FROM running_applications WHERE app_id = ? AND user_id = ?",
                    {appId, *m_userId});
    return query.step() && query.integer(0) != 0;
}

bool AppUsageDatabase::_runningForOthers(qint64 appId)
{
    Statement query(m_db, "SELECT COUNT(app_id) AS count FROM running_applications WHERE app_id = ? AND user_id != ?",
                    {appId, *m_userId});
    return query.step() && query.integer(0) != 0;
}

void AppUsageDatabase::forgetRunningApplications()
{
    _guard(QStringLiteral("forgetRunningApplications"), [this] {
        Statement(m_db, "DELETE FROM running_applications WHERE user_id = ?", {*m_userId}).run();
    });
}

void AppUsageDatabase::recordLaunch(const QString& appPath)
{
    _guard(QStringLiteral("recordLaunch ") + appPath, [this, &appPath] {
        const QString now = AppUsageDatabase::now();
        auto appId = _appId(appPath);
        if (!appId) {
            Statement(m_db, "INSERT INTO applications (app_name, first_launch) VALUES (?, ?)", {appPath, now}).run();
            appId = _appId(appPath);
            if (!appId) {
                m_logger->w(QStringLiteral("Could not add ") + appPath + QStringLiteral(" to the usage database"));
                return;
            }
        }
        // A repeated report of a running application counts once.
        if (_runningForUser(*appId))
            return;
        Statement(m_db, "INSERT INTO running_applications (app_id, launch_time, user_id) VALUES (?, ?, ?)",
                  {*appId, now, *m_userId})
            .run();
        if (_runningForOthers(*appId)) {
            // The usage period that began with another user goes on.
            Statement(m_db, "UPDATE applications SET last_launch = ?, launch_count = launch_count + 1 WHERE app_id = ?",
                      {now, *appId})
                .run();
        } else {
            Statement(m_db,
                      "UPDATE applications SET last_launch = ?, launch_count = launch_count + 1, app_launch = ? "
                      "WHERE app_id = ?",
                      {now, now, *appId})
                .run();
        }
    });
}

void AppUsageDatabase::recordQuit(const QString& appPath)
{
    _guard(QStringLiteral("recordQuit ") + appPath, [this, &appPath] {
        const QString now = AppUsageDatabase::now();
        if (const auto appId = _appId(appPath))
            _recordQuit(*appId, now);
    });
}

void AppUsageDatabase::_recordQuit(qint64 appId, const QString& time)
{
    Statement launchQuery(m_db, "SELECT app_launch FROM applications WHERE app_id = ?", {appId});
    std::optional<qint64> launch;
    if (launchQuery.step()) {
        if (const auto text = launchQuery.text(0))
            launch = parseMicros(*text);
    }
    if (!launch)
        return;
    Statement(m_db, "DELETE FROM running_applications WHERE app_id = ? AND user_id = ?", {appId, *m_userId}).run();
    Statement(m_db, "UPDATE applications SET last_quit = ? WHERE app_id = ?", {time, appId}).run();
    if (!_runningForOthers(appId)) {
        const auto quit = parseMicros(time);
        // A clock set back must not take usage away.
        const qint64 seconds = quit && *quit > *launch ? (*quit - *launch) / 1000000 : 0;
        Statement(m_db, "UPDATE applications SET total_usage = total_usage + ? WHERE app_id = ?", {seconds, appId}).run();
    }
}

void AppUsageDatabase::recordQuitForOpenApplications()
{
    _guard(QStringLiteral("recordQuitForOpenApplications"), [this] {
        const QString now = AppUsageDatabase::now();
        QList<qint64> open;
        {
            Statement query(m_db, "SELECT app_id FROM running_applications WHERE user_id = ?", {*m_userId});
            while (query.step())
                open.append(query.integer(0));
        }
        for (const qint64 appId : open)
            _recordQuit(appId, now);
    });
}
