#pragma once
// The device's user notifications: reads the server's notification stream through a durable
// consumer of this device, keeps those addressed to it in "user_notifications.json", drops them
// when they expire and hands each user those they have not acknowledged. Main thread. The file
// is read once and kept in memory; changes are written back together at the next turn of the
// event loop (during a burst at most every kSaveSpacingMs, or four times as long as a write
// takes) and when the manager goes, so that storing a notification costs the same however many
// the store holds, and a burst is written in a few writes and announced once per write.
//
// A stream message is acknowledged only once the file holds it (written and synced), or once
// it is known to be of no use; until then the stream keeps it, so a kill or a stop loses
// nothing the stream was told is kept. A write that fails acknowledges nothing. Batches are
// kept well inside the stream's acknowledgement wait.

#include "core/foundation/RepeatedLines.h"
#include "core/foundation/ucgid_t.h"
#include "core/messaging/Message.h"
#include "core/messaging/notifications/Message.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include <vector>

namespace msg {
class MessagingControllerBase;
class Subscription;
} // namespace msg

namespace notifications {

class UserNotificationStore;

class UserNotificationManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kSaveSpacingMs = 200;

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

    // Writes what changed now, then acknowledges to the stream what the file holds and
    // announces new notifications, rather than at the next turn.
    void flush();
    // Stream messages taken and not acknowledged yet.
    std::size_t unacknowledged() const { return m_unacknowledged.size(); }

    ucgid_t clientId() const { return m_clientId; }
    msg::Subscription* subscription() const { return m_subscription; }

Q_SIGNALS:
    void messageReceived();
    void notificationsDeleted();

private:
    UserNotificationStore& store() const;
    void scheduleSave();

    msg::MessagingControllerBase* m_controller;
    QString m_path;
    ucgid_t m_clientId;
    msg::Subscription* m_subscription = nullptr; // owned
    mutable std::unique_ptr<UserNotificationStore> m_store; // read at its first use
    QTimer m_saveTimer;
    QElapsedTimer m_sinceSave;
    qint64 m_lastWriteMs = 0; // how long the last write took
    bool m_received = false; // stored since the last write, not announced yet
    struct Taken {
        msg::Message message;
        qint64 atMs; // on m_clock
    };
    std::vector<Taken> m_unacknowledged; // in the order taken
    QElapsedTimer m_clock;
    // Junk on the stream is anyone's to send at will: once per cause, then summed.
    RepeatedLines m_lines{QStringLiteral("UserNotificationManager")};
};

} // namespace notifications
