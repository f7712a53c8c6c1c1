// logind keeps one session object per login; its "Active" property turns false while another
// session owns the seat. The session of this process is asked for by pid, then by the
// session id the login gave the environment.
#include "portal-runner/platform/SessionMonitor.h"
#include "portal-runner/platform/SystemLog.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariantMap>

#include <unistd.h>

namespace Kiosk {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class LogindSessionMonitor : public SessionMonitor {
    Q_OBJECT
public:
    LogindSessionMonitor() : m_bus(QDBusConnection::systemBus())
    {
        if (!m_bus.isConnected())
            return;
        m_path = sessionPath();
        if (m_path.isEmpty()) {
            systemLog(QStringLiteral("[Halvex Kiosk] no login session found; session switches are not followed"));
            return;
        }
        m_active = readActive();
        m_bus.connect(kService, m_path, kProperties, QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
    {
        if (interface != kSession)
            return;
        std::optional<bool> active;
        if (changed.contains(QStringLiteral("Active")))
            active = changed.value(QStringLiteral("Active")).toBool();
        else if (invalidated.contains(QStringLiteral("Active")))
            active = readActive();
        if (!active || active == m_active)
            return;
        m_active = active;
        if (*active)
            Q_EMIT sessionDidBecomeActive();
        else
            Q_EMIT sessionDidResignActive();
    }

private:
    QString sessionPath()
    {
        QDBusInterface manager(kService, kManagerPath, kManager, m_bus);
        QDBusReply<QDBusObjectPath> byPid = manager.call(QStringLiteral("GetSessionByPID"), uint(::getpid()));
        if (byPid.isValid())
            return byPid.value().path();
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        if (id.isEmpty())
            return QString();
        QDBusReply<QDBusObjectPath> byId = manager.call(QStringLiteral("GetSession"), id);
        return byId.isValid() ? byId.value().path() : QString();
    }

    std::optional<bool> readActive()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, m_path, kProperties, QStringLiteral("Get"));
        call << kSession << QStringLiteral("Active");
        const QDBusReply<QDBusVariant> reply = m_bus.call(call, QDBus::Block, 2000);
        if (!reply.isValid())
            return std::nullopt;
        return reply.value().variant().toBool();
    }

    QDBusConnection m_bus;
    QString m_path;
    std::optional<bool> m_active;
};

} // namespace

std::unique_ptr<SessionMonitor> SessionMonitor::createDefault()
{
    return std::make_unique<LogindSessionMonitor>();
}

} // namespace Kiosk

#include "SessionMonitor_linux.moc"
