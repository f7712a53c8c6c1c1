#pragma once
// The device's user notifications: reads the server's notification stream through a durable
// consumer of this device, keeps those addressed to it in "user_notifications.json", drops them
// when they expire and hands each user those they have not acknowledged. Main thread; every
// operation reads the file afresh and writes it back before it returns.

#include "core/foundation/ucgid_t.h"
#include "core/messaging/Message.h"
#include "core/messaging/notifications/Message.h"

#include <QObject>
#include <QString>

#include <vector>

namespace msg {
class MessagingControllerBase;
class Subscription;
} // namespace msg

namespace notifications {

class UserNotificationManager : public QObject {
    Q_OBJECT
public:
    UserNotificationManager(msg::MessagingControllerBase* controller, const QString& path, ucgid_t clientId,
                            QObject* parent = nullptr);
    ~UserNotificationManager() override;

    void subscribeToStream();
    void handleMessage(const msg::Message& message);
    bool tryStoreMessage(const msg::Message& message);
    void updateClientId(ucgid_t id);
    void deleteExpiredNotifications();
    std::vector<Message> getMessagesForUser(const QString& user) const;
    void ackMessage(int id, const QString& user);

    ucgid_t clientId() const { return m_clientId; }
    msg::Subscription* subscription() const { return m_subscription; }

Q_SIGNALS:
    void messageReceived();
    void notificationsDeleted();

private:
    msg::MessagingControllerBase* m_controller;
    QString m_path;
    ucgid_t m_clientId;
    msg::Subscription* m_subscription = nullptr; // owned
};

} // namespace notifications
