#include "core/messaging/notifications/UserNotificationStore.h"

#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace notifications {

UserNotificationStore::UserNotificationStore(const QString& path)
    : m_path(path)
{
    load(path);
}

UserNotificationStore::~UserNotificationStore()
{
    if (m_changed)
        save(m_path);
}

void UserNotificationStore::load(const QString& path)
{
    QByteArray text;
    switch (HX::SafeFile::read(path, text)) {
    case HX::SafeFile::ReadStatus::Missing:
        LOG_DEBUG("[UserNotificationManager] File %1 doesn't exist yet, it will be created", path);
        return;
    case HX::SafeFile::ReadStatus::Unreadable:
        LOG_FATAL("[UserNotificationManager] Cannot open file for reading: %1", path);
        return;
    case HX::SafeFile::ReadStatus::Ok:
        break;
    }
    // A damaged file is kept aside, so the next write does not lose what it held.
    if (!fromJson(text))
        HX::SafeFile::keepAside(path);
}

bool UserNotificationStore::flush()
{
    if (!m_changed)
        return true;
    if (!save(m_path))
        return false;
    m_changed = false;
    return true;
}

bool UserNotificationStore::save(const QString& path) const
{
    QString error;
    if (HX::SafeFile::write(path, toJson(), 0644, &error))
        return true;
    LOG_FATAL("[UserNotificationManager] Cannot open file for writing: %1", m_path);
    return false;
}

bool UserNotificationStore::fromJson(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG_FATAL("[UserNotificationStore] Failed to parse JSON: %1", error.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    m_messages.clear();
    m_uuids.clear();
    for (const QJsonValue& value : root.value(messagesKey).toArray()) {
        const QJsonObject element = value.toObject();
        StoredMessage stored;
        stored.id = element.value(messageIdKey).toInt(0);
        stored.uuid = element.value(messageUUIDKey).toString();
        stored.message = element.value(messageKey).toObject();
        stored.expiresAt = QDateTime::fromString(element.value(expiresAtKey).toString(), Qt::ISODateWithMs);
        if (!stored.expiresAt.isValid()) {
            LOG_FATAL("[UserNotificationStore] Invalid 'expiresAt' value, skipping message (ID=%1)", stored.id);
            continue;
        }
        for (const QJsonValue& user : element.value(ackedUsersKey).toArray())
            stored.ackedUsers.append(user.toString());
        if (!stored.uuid.isEmpty())
            m_uuids.insert(stored.uuid);
        m_messages.append(stored);
    }
    m_nextId = root.value(nextMessageIdKey).toInt(0);
    return true;
}

QByteArray UserNotificationStore::toJson() const
{
    QJsonArray messages;
    for (const StoredMessage& stored : m_messages) {
        QJsonObject element;
        element.insert(messageIdKey, stored.id);
        element.insert(messageUUIDKey, stored.uuid);
        element.insert(messageKey, stored.message);
        element.insert(expiresAtKey, stored.expiresAt.toString(Qt::ISODate));
        element.insert(ackedUsersKey, QJsonArray::fromStringList(stored.ackedUsers));
        messages.append(element);
    }
    QJsonObject root;
    root.insert(messagesKey, messages);
    root.insert(nextMessageIdKey, m_nextId);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool UserNotificationStore::contains(const QString& uuid) const { return m_uuids.contains(uuid); }

int UserNotificationStore::addMessage(const QJsonObject& message, const QString& uuid, const QDateTime& expiresAt)
{
    const int id = m_nextId++;
    m_messages.append(StoredMessage{id, uuid, message, expiresAt, {}});
    if (!uuid.isEmpty())
        m_uuids.insert(uuid);
    m_changed = true;
    return id;
}

int UserNotificationStore::removeExpired(const QDateTime& now)
{
    const auto removed = m_messages.removeIf([&now](const StoredMessage& stored) { return stored.expiresAt < now; });
    if (removed > 0) {
        m_uuids.clear();
        for (const StoredMessage& stored : m_messages)
            if (!stored.uuid.isEmpty())
                m_uuids.insert(stored.uuid);
    }
    m_changed = true;
    return static_cast<int>(removed);
}

std::vector<Message> UserNotificationStore::getMessagesForUser(const QString& user, const QDateTime& now) const
{
    std::vector<Message> result;
    for (const StoredMessage& stored : m_messages) {
        if (stored.expiresAt < now || stored.ackedUsers.contains(user))
            continue;
        result.emplace_back(stored.id, stored.message);
    }
    return result;
}

void UserNotificationStore::ackMessage(int id, const QString& user)
{
    for (StoredMessage& stored : m_messages) {
        if (stored.id != id)
            continue;
        if (!stored.ackedUsers.contains(user)) {
            stored.ackedUsers.append(user);
            m_changed = true;
        }
        return;
    }
}

} // namespace notifications
