#include "portal/src/services/DesktopPlatformService.h"

DesktopPlatformService::DesktopPlatformService(MethodChannelMessenger& messenger)
    : m_channel(KioskChannels::kNative, MethodChannelMessenger::Side::Portal, messenger)
{
}

void DesktopPlatformService::getLoggedInUserName(Completion<QString> done)
{
    m_channel.invokeMethod(QStringLiteral("getLoggedInUserName"), QVariant(), [done](const MethodReply& reply) {
        completeWith<QString>(done, [&] {
            if (!reply.isValue() || reply.result().typeId() != QMetaType::QString)
                throw UnimplementedOperationError(QStringLiteral("getLoggedInUserName: ") + reply.describe());
            return reply.result().toString();
        });
    });
}

void DesktopPlatformService::getNetworkInterfaceDisplayName(const QString& bsdName,
                                                            Completion<std::optional<QString>> done)
{
    // The runner takes the name itself as the argument, not a map.
    m_channel.invokeMethod(QStringLiteral("getNetworkInterfaceDisplayName"), bsdName, [done](const MethodReply& reply) {
        completeWith<std::optional<QString>>(done, [&]() -> std::optional<QString> {
            if (reply.kind() == MethodReply::Kind::Error)
                throw UnimplementedOperationError(QStringLiteral("getNetworkInterfaceDisplayName: ") + reply.describe());
            if (!reply.isValue() || reply.result().typeId() != QMetaType::QString)
                return std::nullopt;
            return reply.result().toString();
        });
    });
}
