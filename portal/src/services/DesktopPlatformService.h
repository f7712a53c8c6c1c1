#pragma once
// KioskPlatformService over the runner's channel "halvex/river2/native".

#include "portal/src/channels/MethodChannel.h"
#include "portal/src/services/KioskPlatformService.h"

class DesktopPlatformService : public KioskPlatformService {
public:
    explicit DesktopPlatformService(MethodChannelMessenger& messenger = MethodChannelMessenger::instance());

    void getLoggedInUserName(Completion<QString> done) override;
    void getNetworkInterfaceDisplayName(const QString& bsdName, Completion<std::optional<QString>> done) override;

private:
    MethodChannel m_channel;
};
