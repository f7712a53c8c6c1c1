/*
 * Keeps two maps that do not feed each other. m_startedOperations holds, for each key, the
 * server's operation id and the number of uses here; startOperation and stopOperation maintain it.
 * m_runningOperations mirrors what the server reports, and bus messages and the list reply both
 * enter it through updateRunningOperation. A successful start therefore does not show in
 * isObjectKeyLocked until the server's report of it arrives.
 */
#include "admin/web/RestrictionManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/http/DjangoService.h"
#include "core/http/NetworkReply.h"
#include "core/messaging/Message.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"

#include <QJsonObject>

namespace {

const QString kAction = QStringLiteral("edit");
const QString kOperationsPath = QStringLiteral("restrictions/operations/");

HX::DjangoService& webService()
{
    return *HX::HXSingleton<HX::DjangoService>::instance();
}

} // namespace

RestrictionManager::RestrictionManager(bool fetchWhenOnline, msg::MessagingControllerBase* messaging)
{
    qRegisterMetaType<ObjectKey>("ObjectKey");
    qRegisterMetaType<RestrictionOperation>("RestrictionOperation");
    if (fetchWhenOnline) {
        // Passing this object as context runs the handler in its thread and ends the connection
        // when it is destroyed.
        connect(&webService(), &HX::DjangoService::serviceStatusChanged, this,
                [this](bool online, const hx_rest_server::HealthCheck&) { serviceStatusChanged(online); });
    }
    if (messaging) {
        messaging->subscribe(msg::kTopicRestrictionStarted, this, &RestrictionManager::updateRunningOperationFromMsg);
        messaging->subscribe(msg::kTopicRestrictionStopped, this, &RestrictionManager::updateRunningOperationFromMsg);
    }
}

RestrictionManager::~RestrictionManager() = default;

bool RestrictionManager::startOperation(const ObjectKey& key)
{
    std::unique_lock lock(m_startedOperationsMutex);
    // A new key begins with id 0 and count 0. The first use sees 0 and goes on to the server; a
    // second sees 1, raises it to 2 and returns.
    auto& entry = m_startedOperations[key];
    if (entry.second++ > 0)
        return true;
    // Released for the blocking call, so that a slow server does not hold up uses of other keys.
    lock.unlock();
    const NetworkReply reply = webService().blockingStartOperation(key, kAction);
    lock.lock();
    // Looked up again, since another thread may have erased the entry while the lock was released.
    auto it = m_startedOperations.find(key);
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("Error starting operation %1", reply.errorMessage());
        // A refused start takes back its own use. When that was the last one the entry goes, and
        // the next start asks the server again.
        if (it != m_startedOperations.end() && --it->second <= 0)
            m_startedOperations.erase(it);
        return false;
    }
    // stopOperation names the operation to the server by this id.
    if (it != m_startedOperations.end())
        it->first = reply.json.toMap().value(QStringLiteral("id")).toULongLong();
    return true;
}

bool RestrictionManager::stopOperation(const ObjectKey& key)
{
    std::unique_lock lock(m_startedOperationsMutex);
    auto it = m_startedOperations.find(key);
    // A key without an entry has no operation id to stop, so the server is not asked.
    if (it == m_startedOperations.end()) {
        LOG_FATAL("%1 failed on key %2 %3, because it had not been locked before", "stopOperation",
                  key.objectTypeToString(), key.id);
        return false;
    }
    // Three starts need three stops: the count falls to 2, then 1, and the third stop, reaching 0,
    // goes on to the server.
    if (--it->second > 0)
        return true;
    // The entry stays, at no use, until the server has released the operation: a refused stop
    // keeps the use, so that the next stop asks the server again.
    const std::uint64_t id = it->first;
    // The id was copied under the lock; the iterator is not used past this point, because other
    // threads may change the map.
    lock.unlock();
    const NetworkReply reply = webService().blockingStopOperation(id);
    lock.lock();
    it = m_startedOperations.find(key);
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("Error stopping operation %1", reply.errorDetail);
        if (it != m_startedOperations.end())
            ++it->second;
        return false;
    }
    // A start that came in meanwhile holds a new operation of its own.
    if (it != m_startedOperations.end() && it->second <= 0)
        m_startedOperations.erase(it);
    return true;
}

int RestrictionManager::startedCount(const ObjectKey& key) const
{
    std::lock_guard lock(m_startedOperationsMutex);
    // An unknown key yields a count of 0 without adding an entry.
    return m_startedOperations.value(key).second;
}

bool RestrictionManager::isObjectKeyLocked(const ObjectKey& key) const
{
    return operation(key).isLocked();
}

RestrictionOperation RestrictionManager::operation(const ObjectKey& key) const
{
    // An unknown key yields a default-constructed operation, so callers need no separate test for
    // presence.
    return m_runningOperations.value(key);
}

bool RestrictionManager::hasActiveLocksBlockingModelUpdate(const QString& sessionKeyHash) const
{
    for (auto it = m_runningOperations.cbegin(); it != m_runningOperations.cend(); ++it) {
        // All three must hold for the same entry: locked, of a kind that blocks updates, and owned
        // by a session other than the caller's.
        if (it.value().isLocked() && it.key().blocksModelUpdateWhenLocked()
            && it.value().get_owner().get_session_key_hash() != sessionKeyHash)
            return true;
    }
    return false;
}

void RestrictionManager::updateRunningOperation(const RestrictionOperation& op)
{
    const ObjectKey key = op.resourceKey();
    // Read before the map changes, to be compared with the state afterwards.
    const bool wasLocked = isObjectKeyLocked(key);
    // Owner id 0 means nobody holds the operation. It is still kept while it has watchers; with
    // neither, the entry is removed.
    if (op.get_owner().get_user_id() != 0 || !op.get_watchers().isEmpty())
        m_runningOperations.insert(key, op);
    else
        m_runningOperations.remove(key);
    // Signals a change between locked and unlocked. A new watcher on a locked object updates the
    // map silently.
    if (isObjectKeyLocked(key) != wasLocked)
        Q_EMIT operationChanged(op);
}

void RestrictionManager::updateRunningOperationFromMsg(const msg::Message& message)
{
    // Started and stopped messages take the same path: the owner and watchers in the message
    // decide, not its topic.
    updateRunningOperation(RestrictionOperation(message.jsonObject()));
}

void RestrictionManager::serviceStatusChanged(bool online)
{
    // Going offline leaves the mirror as it stands; the list is requested on the next change to
    // online.
    if (!online)
        return;
    webService().get(kOperationsPath, this, &RestrictionManager::operationsListed);
}

void RestrictionManager::operationsListed(const NetworkReply& reply)
{
    // A reply without a "results" list gives an empty one, and the mirror stays unchanged.
    const QVariantList results = reply.json.toMap().value(QStringLiteral("results")).toList();
    for (const QVariant& entry : results) {
        const RestrictionOperation op(QJsonObject::fromVariantMap(entry.toMap()));
        const ObjectKey key = op.resourceKey();
        // Keys already known from the bus are newer than the list.
        if (key.type != 0 && key.id != 0 && !m_runningOperations.contains(key))
            updateRunningOperation(op);
    }
}
