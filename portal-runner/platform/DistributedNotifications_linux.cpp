// One signal "notification" with the name as its argument, on one path of the session bus;
// every runner of the session listens on it.
#include "portal-runner/platform/DistributedNotifications.h"
#include "portal-runner/platform/SystemLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMultiHash>

namespace Kiosk {
namespace {

const QString kPath = QStringLiteral("/com/halvex/river2/notifications");
const QString kInterface = QStringLiteral("com.halvex.river2.DistributedNotifications");
const QString kMember = QStringLiteral("notification");

class SessionBusNotifications : public DistributedNotifications {
    Q_OBJECT
public:
    SessionBusNotifications() : m_bus(QDBusConnection::sessionBus()) {}

    void post(const QString& name) override
    {
        if (!m_bus.isConnected())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kMember);
        signal << name;
        m_bus.send(signal);
        m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
                   QDBus::Block, 2000); // the signal has left once the bus answered
    }

    void addObserver(const QString& name, std::function<void()> observer) override
    {
        if (!m_listening) {
            m_listening = m_bus.isConnected()
                          && m_bus.connect(QString(), kPath, kInterface, kMember, this, SLOT(received(QString)));
            if (!m_listening)
                systemLog(QStringLiteral("[Halvex Kiosk] no session bus: requests of other instances are not heard"));
        }
        m_observers.insert(name, std::move(observer));
    }

private Q_SLOTS:
    void received(const QString& name)
    {
        const auto observers = m_observers.values(name);
        for (const auto& observer : observers)
            observer();
    }

private:
    QDBusConnection m_bus;
    bool m_listening = false;
    QMultiHash<QString, std::function<void()>> m_observers;
};

} // namespace

std::unique_ptr<DistributedNotifications> DistributedNotifications::createDefault()
{
    return std::make_unique<SessionBusNotifications>();
}

} // namespace Kiosk

#include "DistributedNotifications_linux.moc"
