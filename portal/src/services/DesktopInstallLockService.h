#pragma once
// InstallLockService over the runner's channel "halvex/river2/installLock". A runner without the
// channel, or one that answers with an error, is logged and otherwise treated as if the call
// had succeeded: the portal carries on without the lock.

#include "portal/src/channels/MethodChannel.h"
#include "portal/src/services/InstallLockService.h"
#include "portal/src/utils/PrefixLogger.h"

#include <memory>

class DesktopInstallLockService : public InstallLockService {
    Q_OBJECT
public:
    explicit DesktopInstallLockService(MethodChannelMessenger& messenger = MethodChannelMessenger::instance(),
                                       QObject* parent = nullptr);

    void lock(Completion<NoValue> done = {}) override;
    void unlock(Completion<NoValue> done = {}) override;

private:
    void _invoke(const QString& method, Completion<NoValue> done);

    MethodChannel m_channel;
    std::shared_ptr<PrefixLogger> m_logger;
};
