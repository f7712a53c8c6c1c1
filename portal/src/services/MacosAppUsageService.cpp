#include "portal/src/services/MacosAppUsageService.h"

#include <QVariantList>
#include <QVariantMap>

#include <stdexcept>

namespace {

const QString kPrefix = QStringLiteral("[appUsage] ");

QString describe(const MethodReply& reply)
{
    return reply.describe();
}

QString describeError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

MacosAppUsageService::MacosAppUsageService(KioskPlatformService& platform, std::function<bool()> collectionAllowed,
                                           MethodChannelMessenger& messenger, DatabaseFactory factory)
    : m_platform(platform), m_collectionAllowed(std::move(collectionAllowed)),
      m_channel(KioskChannels::kAppUsage, MethodChannelMessenger::Side::Portal, messenger),
      m_factory(std::move(factory)), m_logger(getPrefixLogger(kPrefix))
{
    if (!m_factory) {
        m_factory = [](const QString& userName) {
            return std::make_unique<AppUsageDatabase>(AppUsageDatabase::defaultPath(), userName, getPrefixLogger(kPrefix));
        };
    }
}

MacosAppUsageService::~MacosAppUsageService()
{
    *m_alive = false;
    if (m_started)
        m_channel.setMethodCallHandler({});
}

void MacosAppUsageService::start(std::function<void()> done)
{
    auto finish = [done] {
        if (done)
            done();
    };
    if (m_started || m_starting) {
        finish();
        return;
    }
    m_starting = true;
    std::weak_ptr<bool> alive = m_alive;
    m_platform.getLoggedInUserName([this, alive, finish](const Outcome<QString>& name) {
        if (alive.expired())
            return;
        if (!name.ok() || name.get().isEmpty()) {
            m_starting = false;
            if (!name.ok())
                m_logger->e(QStringLiteral("Cannot ask for the user name: ") + describeError(name.error()));
            m_logger->e(QStringLiteral("Cannot record application usage without a user name"));
            finish();
            return;
        }
        m_userName = name.get();
        m_channel.setMethodCallHandler(
            [this, alive](const QString& method, const QVariant& arguments, MethodChannelMessenger::ReplyCallback reply) {
                if (alive.expired()) {
                    reply(MethodReply::value());
                    return;
                }
                _handleMethodCall(method, arguments, std::move(reply));
            });
        m_channel.invokeMethod(QStringLiteral("start"), QVariant(), [this, alive, finish](const MethodReply& reply) {
            if (alive.expired())
                return;
            m_starting = false;
            if (reply.isValue()) {
                m_started = true;
            } else {
                m_logger->e(QStringLiteral("Could not start monitoring application usage: ") + describe(reply));
                m_channel.setMethodCallHandler({});
            }
            finish();
        });
    });
}

void MacosAppUsageService::stop(std::function<void()> done)
{
    if (!m_started) {
        if (done)
            done();
        return;
    }
    m_started = false;
    m_channel.setMethodCallHandler({});
    // The exit goes on once the runner answered; the database is written before that.
    if (m_database) {
        m_database->recordQuitForOpenApplications();
        m_database->close();
        m_database.reset();
    }
    std::weak_ptr<bool> alive = m_alive;
    m_channel.invokeMethod(QStringLiteral("stop"), QVariant(), [this, alive, done](const MethodReply& reply) {
        if (!alive.expired() && !reply.isValue())
            m_logger->e(QStringLiteral("Could not stop monitoring application usage: ") + describe(reply));
        if (done)
            done();
    });
}

QList<AppUsageEvent> MacosAppUsageService::_eventsFromArguments(const QVariant& arguments, LogWriter& logger)
{
    QList<AppUsageEvent> events;
    const QVariant list = arguments.typeId() == QMetaType::QVariantMap ? arguments.toMap().value(QStringLiteral("events"))
                                                                        : QVariant();
    if (list.typeId() != QMetaType::QVariantList) {
        logger.w(QStringLiteral("Malformed application usage report, ignoring"));
        return events;
    }
    for (const QVariant& element : list.toList()) {
        const QVariantMap map = element.toMap();
        const QVariant path = map.value(QStringLiteral("appPath"));
        const QVariant running = map.value(QStringLiteral("running"));
        if (element.typeId() != QMetaType::QVariantMap || path.typeId() != QMetaType::QString
            || path.toString().isEmpty() || running.typeId() != QMetaType::Bool) {
            logger.w(QStringLiteral("Malformed application usage event, ignoring it"));
            continue;
        }
        events.append({path.toString(), running.toBool()});
    }
    return events;
}

void MacosAppUsageService::_handleMethodCall(const QString& method, const QVariant& arguments,
                                             MethodChannelMessenger::ReplyCallback reply)
{
    if (method != QLatin1String("report")) {
        m_logger->w(QStringLiteral("Unexpected method ") + method + QStringLiteral(", ignoring"));
        reply(MethodReply::value());
        return;
    }
    if (!m_collectionAllowed || !m_collectionAllowed()) {
        m_logger->v(QStringLiteral("User data collection is off, dropping the usage events"));
        reply(MethodReply::value());
        return;
    }
    const QList<AppUsageEvent> events = _eventsFromArguments(arguments, *m_logger);
    if (events.isEmpty()) {
        reply(MethodReply::value());
        return;
    }
    AppUsageDatabase* database = _openDatabase();
    if (!database) {
        reply(MethodReply::value());
        return;
    }
    m_logger->v(QStringLiteral("Recording ") + QString::number(events.size()) + QStringLiteral(" application usage event(s)"));
    for (const auto& event : events) {
        if (event.running)
            database->recordLaunch(event.appPath);
        else
            database->recordQuit(event.appPath);
    }
    reply(MethodReply::value());
}

AppUsageDatabase* MacosAppUsageService::_openDatabase()
{
    if (m_database)
        return m_database.get();
    auto database = m_factory(m_userName.value_or(QString()));
    if (!database || !database->open())
        return nullptr;
    m_database = std::move(database);
    // Rows from an earlier run of the portal for this user are stale; the runner tells again.
    m_database->forgetRunningApplications();
    std::weak_ptr<bool> alive = m_alive;
    m_channel.invokeMethod(QStringLiteral("reportRunning"), QVariant(), [this, alive](const MethodReply& reply) {
        if (!alive.expired() && !reply.isValue())
            m_logger->w(QStringLiteral("Could not ask for the running applications: ") + describe(reply));
    });
    return m_database.get();
}
