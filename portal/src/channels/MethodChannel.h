#pragma once
// One named channel as one side sees it: calls to the other side and the handler of calls from
// it. Cheap to copy; the messenger must outlive it.

#include "portal/src/channels/MethodChannelMessenger.h"

#include <QString>
#include <QVariant>

class MethodChannel {
public:
    MethodChannel(QString name, MethodChannelMessenger::Side side,
                  MethodChannelMessenger& messenger = MethodChannelMessenger::instance())
        : m_name(std::move(name)), m_side(side), m_messenger(&messenger) {}

    const QString& name() const { return m_name; }

    void invokeMethod(const QString& method, const QVariant& arguments = QVariant(),
                      MethodChannelMessenger::ReplyCallback onReply = {}) const
    {
        m_messenger->invoke(m_side, m_name, method, arguments, std::move(onReply));
    }
    void setMethodCallHandler(MethodChannelMessenger::Handler handler) const
    {
        m_messenger->setHandler(m_side, m_name, std::move(handler));
    }

private:
    QString m_name;
    MethodChannelMessenger::Side m_side;
    MethodChannelMessenger* m_messenger;
};

// The channels the runner serves.
namespace KioskChannels {
inline const QString kNative = QStringLiteral("halvex/river2/native");
inline const QString kRunningApplications = QStringLiteral("halvex/river2/runningApplications");
inline const QString kInstallLock = QStringLiteral("halvex/river2/installLock");
inline const QString kAppUsage = QStringLiteral("halvex/river2/appUsage");
inline const QString kFastUserSwitch = QStringLiteral("halvex/river2/fastUserSwitch");
} // namespace KioskChannels
