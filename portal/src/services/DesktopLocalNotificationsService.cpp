#include "portal/src/services/DesktopLocalNotificationsService.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopLocalNotificationsService::DesktopLocalNotificationsService(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_logger(getPrefixLogger(QStringLiteral("[notifications] ")))
{
}

void DesktopLocalNotificationsService::init(std::function<void(const NotificationResponseModel&)> onResponse)
{
    m_onResponse = std::move(onResponse);
    if (m_listening || !m_bus.isConnected())
        return;
    m_listening = m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                SLOT(onActionInvoked(uint, QString)))
                  && m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                   SLOT(onNotificationClosed(uint, uint)));
    if (!m_listening)
        m_logger->w(QStringLiteral("Cannot listen to the notification server: ") + m_bus.lastError().message());
}

void DesktopLocalNotificationsService::showNotification(qint64 id, const QString& title, const QString& body)
{
    if (!m_bus.isConnected()) {
        m_logger->w(QStringLiteral("No session bus: notification ") + QString::number(id) + QStringLiteral(" not shown"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The "default" action is the click on the notification itself.
    call << QStringLiteral("Halvex Kiosk") << m_serverIds.value(id, 0u) << QString() << title << body
         << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QPointer<DesktopLocalNotificationsService> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, id](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (!self)
            return;
        if (reply.isError()) {
            self->m_logger->w(QStringLiteral("Failed to show notification ") + QString::number(id) + QStringLiteral(": ")
                              + reply.error().message());
            return;
        }
        self->m_serverIds.insert(id, reply.value());
    });
}

void DesktopLocalNotificationsService::cancelNotification(qint64 id)
{
    const auto found = m_serverIds.constFind(id);
    if (found == m_serverIds.constEnd())
        return;
    const uint serverId = *found;
    m_serverIds.remove(id);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << serverId;
    m_bus.asyncCall(call);
}

void DesktopLocalNotificationsService::getActiveNotifications(std::function<void(const QList<qint64>&)> done)
{
    done(m_serverIds.keys());
}

void DesktopLocalNotificationsService::onActionInvoked(uint serverId, const QString& action)
{
    if (action != QLatin1String("default"))
        return;
    const qint64 id = m_serverIds.key(serverId, 0);
    if (m_onResponse)
        m_onResponse(NotificationResponseModel{id});
}

void DesktopLocalNotificationsService::onNotificationClosed(uint serverId, uint)
{
    const qint64 id = m_serverIds.key(serverId, -1);
    if (id != -1)
        m_serverIds.remove(id);
}
