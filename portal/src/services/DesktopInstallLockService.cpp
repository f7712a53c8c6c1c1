#include "portal/src/services/DesktopInstallLockService.h"

DesktopInstallLockService::DesktopInstallLockService(MethodChannelMessenger& messenger, QObject* parent)
    : InstallLockService(parent),
      m_channel(KioskChannels::kInstallLock, MethodChannelMessenger::Side::Portal, messenger),
      m_logger(getPrefixLogger(QStringLiteral("[installLock] ")))
{
}

void DesktopInstallLockService::lock(Completion<NoValue> done)
{
    setLocked(true);
    _invoke(QStringLiteral("lock"), std::move(done));
}

void DesktopInstallLockService::unlock(Completion<NoValue> done)
{
    setLocked(false);
    _invoke(QStringLiteral("unlock"), std::move(done));
}

void DesktopInstallLockService::_invoke(const QString& method, Completion<NoValue> done)
{
    const auto logger = m_logger;
    m_channel.invokeMethod(method, QVariant(), [logger, method, done](const MethodReply& reply) {
        if (reply.kind() == MethodReply::Kind::NotImplemented)
            logger->w(method + QStringLiteral(" is not implemented by this runner"));
        else if (reply.kind() == MethodReply::Kind::Error)
            logger->e(method + QStringLiteral(" failed: ") + reply.errorCode() + QLatin1Char(' ') + reply.errorMessage());
        if (done)
            done(Outcome<NoValue>::success({}));
    });
}
