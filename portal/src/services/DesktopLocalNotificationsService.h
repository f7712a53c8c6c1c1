#pragma once
// LocalNotificationsService over the desktop's notification server (the freedesktop
// "org.freedesktop.Notifications" interface on the session bus), the Linux counterpart of the
// macOS notification centre. The server numbers notifications itself, so the service keeps the
// portal's id of each one it delivered; a notification counts as delivered until it is
// withdrawn or the server reports it closed. Without a bus nothing is shown and nothing is
// listed.

#include "portal/src/services/LocalNotificationsService.h"
#include "portal/src/utils/PrefixLogger.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <memory>

class DesktopLocalNotificationsService : public QObject, public LocalNotificationsService {
    Q_OBJECT
public:
    explicit DesktopLocalNotificationsService(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void init(std::function<void(const NotificationResponseModel&)> onResponse) override;
    void showNotification(qint64 id, const QString& title, const QString& body) override;
    void cancelNotification(qint64 id) override;
    void getActiveNotifications(std::function<void(const QList<qint64>&)> done) override;

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString& action);
    void onNotificationClosed(uint serverId, uint reason);

private:
    QDBusConnection m_bus;
    std::shared_ptr<PrefixLogger> m_logger;
    std::function<void(const NotificationResponseModel&)> m_onResponse;
    QHash<qint64, uint> m_serverIds;   // the portal's id -> the server's
    bool m_listening = false;
};
