#include "core/messaging/notifications/UserNotificationManager.h"

#include "core/foundation/Logger.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/notifications/UserNotificationStore.h"

#include <QDateTime>
#include <QJsonArray>

namespace notifications {

UserNotificationManager::UserNotificationManager(msg::MessagingControllerBase* controller, const QString& path,
                                                 ucgid_t clientId, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_path(path)
    , m_clientId(clientId)
{
    subscribeToStream();
}

UserNotificationManager::~UserNotificationManager()
{
    delete m_subscription;
}

void UserNotificationManager::subscribeToStream()
{
    if (m_clientId != ucgid_t(0) && m_controller) {
        msg::Subscription* previous = m_subscription;
        m_subscription = m_controller->subscribeToStream(msg::kUserNotificationStream, this,
                                                         &UserNotificationManager::handleMessage,
                                                         msg::clientStreamConsumer(m_clientId));
        delete previous;
        return;
    }
    delete m_subscription;
    m_subscription = nullptr;
    if (m_clientId == ucgid_t(0))
        LOG_DEBUG("[UserNotificationManager] Client is not part of a model, not subscribing to a stream");
}

void UserNotificationManager::handleMessage(const msg::Message& message)
{
    if (tryStoreMessage(message))
        Q_EMIT messageReceived();
}

bool UserNotificationManager::tryStoreMessage(const msg::Message& message)
{
    QJsonObject object = message.jsonObject();
    const QString uuid = object.value(QStringLiteral("uuid")).toString();
    if (!object.contains(QStringLiteral("expires_at"))) {
        LOG_FATAL("[UserNotificationManager] Ignoring invalid message: Field 'expires_at' is missing");
        return false;
    }
    const QString expiresText = object.value(QStringLiteral("expires_at")).toString();
    const QDateTime expiresAt = QDateTime::fromString(expiresText, Qt::ISODateWithMs);
    if (!expiresAt.isValid()) {
        LOG_FATAL("[UserNotificationManager] Ignoring invalid message: Field 'expires_at' is invalid");
        return false;
    }
    bool recipient = false;
    for (const QJsonValue& id : object.value(QStringLiteral("device_ids")).toArray()) {
        if (ucgid_t::fromJsonValue(id) == m_clientId) {
            recipient = true;
            break;
        }
    }
    if (!recipient) {
        LOG_DEBUG("[UserNotificationManager] Client is not in the list of recipients, ignoring message");
        return false;
    }
    object.remove(QStringLiteral("device_ids"));
    int id = 0;
    {
        UserNotificationStore store(m_path);
        if (!uuid.isEmpty() && store.contains(uuid)) {
            LOG_DEBUG("[UserNotificationManager] Store already contains message with UUID=%1", uuid);
            return false;
        }
        id = store.addMessage(object, uuid, expiresAt);
    } // written here
    LOG_INFO("[UserNotificationManager] Message saved to the store, expiration date=%1, UUID=%2, ID=%3", expiresText,
             uuid, id);
    return true;
}

void UserNotificationManager::updateClientId(ucgid_t id)
{
    if (id == m_clientId)
        return;
    m_clientId = id;
    subscribeToStream();
}

void UserNotificationManager::deleteExpiredNotifications()
{
    int count = 0;
    {
        UserNotificationStore store(m_path);
        count = store.removeExpired(QDateTime::currentDateTime());
    }
    if (count > 0)
        Q_EMIT notificationsDeleted();
    LOG_DEBUG("[UserNotificationManager] Removed %1 expired message(s) from the store", count);
}

std::vector<Message> UserNotificationManager::getMessagesForUser(const QString& user) const
{
    const UserNotificationStore store(m_path);
    return store.getMessagesForUser(user, QDateTime::currentDateTime());
}

void UserNotificationManager::ackMessage(int id, const QString& user)
{
    UserNotificationStore store(m_path);
    store.ackMessage(id, user);
}

} // namespace notifications
