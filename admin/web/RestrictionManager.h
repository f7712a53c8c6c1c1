#pragma once
// The administration side's registry of edit operations (locks) on server objects. It starts
// and stops this side's operations through the server's web service, counting nested uses of a
// key so that only the first start and the last stop reach the server, and mirrors every
// operation running on the server, fed by the bus ("restrictions.operation_started" and
// "restrictions.operation_stopped") and by one list request whenever the web service comes
// online.
//
// Threads: startOperation and stopOperation from any thread; the mutex guards only the
// started map and is released during the blocking web-service calls. The mirror is written
// and read only in the manager's own thread (bus messages and the list reply arrive there).

#include "admin/ObjectKey.h"
#include "admin/RestrictionOperation.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <cstdint>
#include <mutex>

class NetworkReply;

namespace msg {
class Message;
class MessagingControllerBase;
} // namespace msg

class RestrictionManager : public QObject {
    Q_OBJECT
public:
    // `messaging` is not owned; null follows nothing on the bus.
    RestrictionManager(bool fetchWhenOnline, msg::MessagingControllerBase* messaging);
    ~RestrictionManager() override;

    // True when the operation is held afterwards.
    bool startOperation(const ObjectKey& key);
    // False when the key was not started here, or when the server did not accept the stop of
    // its last use; that use is then kept, and the next stop asks the server again.
    bool stopOperation(const ObjectKey& key);

    bool isObjectKeyLocked(const ObjectKey& key) const;
    RestrictionOperation operation(const ObjectKey& key) const;
    // A lock held by another session on an object whose lock holds back model updates.
    bool hasActiveLocksBlockingModelUpdate(const QString& sessionKeyHash) const;

    void updateRunningOperation(const RestrictionOperation& operation);
    // Uses of a key started here (0 when none), for callers that show them.
    int startedCount(const ObjectKey& key) const;

public Q_SLOTS:
    void updateRunningOperationFromMsg(const msg::Message& message);

Q_SIGNALS:
    void operationChanged(const RestrictionOperation& operation);

private:
    void serviceStatusChanged(bool online);
    void operationsListed(const NetworkReply& reply);

    QMap<ObjectKey, QPair<std::uint64_t, std::int32_t>> m_startedOperations;
    QMap<ObjectKey, RestrictionOperation> m_runningOperations;
    mutable std::mutex m_startedOperationsMutex;
};
