#pragma once
// The content of "user_notifications.json": made on the path (which loads the file), changed,
// and written back by `flush` or by its destructor when something changed. A uuid is looked up
// without a walk through the store. Not shared between threads; the manager keeps one in the
// main thread.

#include "core/messaging/MessagingNames.h"
#include "core/messaging/notifications/Message.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace notifications {

class UserNotificationStore {
public:
    struct StoredMessage {
        int id = 0;
        QString uuid;
        QJsonObject message;
        QDateTime expiresAt;
        QStringList ackedUsers;
    };

    explicit UserNotificationStore(const QString& path);
    ~UserNotificationStore();
    UserNotificationStore(const UserNotificationStore&) = delete;
    UserNotificationStore& operator=(const UserNotificationStore&) = delete;

    void load(const QString& path);
    // True once the file holds the store, written and synced.
    bool save(const QString& path) const;
    // Writes the file when something changed since it was read or last written. True when the
    // file holds everything the store does (also when nothing changed); on a failed write the
    // store stays changed, so the next flush tries again.
    bool flush();
    // False when the text is no JSON; the store then keeps what it had.
    bool fromJson(const QByteArray& text);
    QByteArray toJson() const;

    bool contains(const QString& uuid) const;
    int addMessage(const QJsonObject& message, const QString& uuid, const QDateTime& expiresAt);
    // Drops what expired before now (one expiring exactly now stays); always marks the store changed.
    int removeExpired(const QDateTime& now);
    std::vector<Message> getMessagesForUser(const QString& user, const QDateTime& now) const;
    void ackMessage(int id, const QString& user);

    const QList<StoredMessage>& messages() const { return m_messages; }
    int nextId() const { return m_nextId; }
    bool changed() const { return m_changed; }

private:
    QString m_path;
    QList<StoredMessage> m_messages;
    QSet<QString> m_uuids;
    int m_nextId = 1;
    bool m_changed = false;
};

} // namespace notifications
