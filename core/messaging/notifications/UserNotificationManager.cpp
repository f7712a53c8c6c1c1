#include "core/messaging/notifications/UserNotificationManager.h"

#include "core/foundation/Logger.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/notifications/UserNotificationStore.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace notifications {

UserNotificationManager::UserNotificationManager(msg::MessagingControllerBase* controller, const QString& path,
                                                 ucgid_t clientId, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_path(path)
    , m_clientId(clientId)
{
    m_clock.start();
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &UserNotificationManager::flush);
    subscribeToStream();
}

UserNotificationManager::~UserNotificationManager()
{
    delete m_subscription;
    m_subscription = nullptr;
    // What was taken is written, then acknowledged; nothing is announced any more. What still
    // waits in the queue goes unacknowledged with it: the stream delivers it to the next run.
    m_received = false;
    flush();
}

UserNotificationStore& UserNotificationManager::store() const
{
    if (!m_store)
        m_store = std::make_unique<UserNotificationStore>(m_path);
    return *m_store;
}

void UserNotificationManager::scheduleSave()
{
    if (m_saveTimer.isActive())
        return;
    // The first change after a quiet spell is written at the next turn; during a burst the
    // writes are spaced, each taking what came meanwhile.
    // A large store takes long to write: the main thread spends a fifth of its time on it at most.
    qint64 spacing = std::max<qint64>(kSaveSpacingMs, 4 * m_lastWriteMs);
    // What waits for the write waits for its acknowledgement too: well inside the stream's wait,
    // or the stream delivers it again meanwhile.
    if (!m_unacknowledged.empty() && m_controller)
        spacing = std::min<qint64>(spacing, std::max<qint64>(kSaveSpacingMs, m_controller->acknowledgementWait().count() / 4));
    const qint64 since = m_sinceSave.isValid() ? m_sinceSave.elapsed() : spacing;
    m_saveTimer.start(int(std::clamp<qint64>(spacing - since, 0, spacing)));
}

void UserNotificationManager::flush()
{
    m_saveTimer.stop();
    QElapsedTimer writing;
    writing.start();
    bool written = true;
    if (m_store && m_store->changed()) {
        written = m_store->flush();
        m_lastWriteMs = writing.elapsed();
    }
    m_sinceSave.start();
    m_lines.sayDueSums();
    if (!written) {
        // Not acknowledged: the stream delivers them again after its wait, and that one's
        // write tries again. Those it delivers again by now are taken again then.
        const qint64 wait = m_controller ? m_controller->acknowledgementWait().count() : 0;
        const qint64 now = m_clock.elapsed();
        std::erase_if(m_unacknowledged, [&](const Taken& taken) { return now - taken.atMs >= wait; });
        return;
    }
    if (!m_unacknowledged.empty()) {
        std::vector<msg::Message> kept;
        kept.reserve(m_unacknowledged.size());
        for (Taken& taken : m_unacknowledged)
            kept.push_back(std::move(taken.message));
        m_unacknowledged.clear();
        if (m_controller)
            m_controller->acknowledge(kept);
    }
    if (m_received) {
        m_received = false;
        Q_EMIT messageReceived();
    }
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
        m_received = true;
    // Acknowledged after the next write, also one of no use: a repeat of one that waits for
    // that write names the same message of the stream.
    m_unacknowledged.push_back(Taken{message, m_clock.elapsed()});
    scheduleSave();
}

bool UserNotificationManager::tryStoreMessage(const msg::Message& message)
{
    QJsonObject object = message.jsonObject();
    const QString uuid = object.value(QStringLiteral("uuid")).toString();
    if (!object.contains(QStringLiteral("expires_at"))) {
        m_lines.say(LogLevel::WARN, QStringLiteral("missing expires_at"),
                    QStringLiteral("[UserNotificationManager] Ignoring invalid message: Field 'expires_at' is missing"));
        return false;
    }
    const QString expiresText = object.value(QStringLiteral("expires_at")).toString();
    const QDateTime expiresAt = QDateTime::fromString(expiresText, Qt::ISODateWithMs);
    if (!expiresAt.isValid()) {
        m_lines.say(LogLevel::WARN, QStringLiteral("invalid expires_at"),
                    QStringLiteral("[UserNotificationManager] Ignoring invalid message: Field 'expires_at' is invalid"));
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
    if (!uuid.isEmpty() && store().contains(uuid)) {
        LOG_DEBUG("[UserNotificationManager] Store already contains message with UUID=%1", uuid);
        return false;
    }
    const int id = store().addMessage(object, uuid, expiresAt);
    scheduleSave();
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
    const int count = store().removeExpired(QDateTime::currentDateTime());
    flush();
    if (count > 0)
        Q_EMIT notificationsDeleted();
    LOG_DEBUG("[UserNotificationManager] Removed %1 expired message(s) from the store", count);
}

std::vector<Message> UserNotificationManager::getMessagesForUser(const QString& user) const
{
    return store().getMessagesForUser(user, QDateTime::currentDateTime());
}

void UserNotificationManager::ackMessage(int id, const QString& user)
{
    store().ackMessage(id, user);
    scheduleSave();
}

} // namespace notifications
