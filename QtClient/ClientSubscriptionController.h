#pragma once
// The client's handlers of the commands the server sends this device over the bus. Least form:
// it follows the device id and carries the signals the messaging thread wires to the main
// thread; the subscriptions and their answers arrive with their own work. Lives in the
// messaging thread.

#include "core/foundation/ucgid_t.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>

namespace msg {
class MessagingControllerBase;
}

namespace HX::client {

class ClientSubscriptionController : public QObject {
    Q_OBJECT
public:
    explicit ClientSubscriptionController(msg::MessagingControllerBase* controller, QObject* parent = nullptr);

    ucgid_t deviceId() const { return m_deviceId; }

public Q_SLOTS:
    // Re-subscribes to the commands for the new device id.
    void onUserIdChanged(ucgid_t id);

Q_SIGNALS:
    void prkChanged();
    void onConnectUpdateController(const QString& host, quint16 port);
    void crlChanged();
    void verifyRequested();
    void newTvSessionRequested(const QUrl& url);
    void tvRolloutKeyRequested();
    // Emitted in the handlers' thread once the subscriptions follow a new device id.
    void resubscribed(ucgid_t id);

private:
    msg::MessagingControllerBase* m_controller;
    std::atomic<ucgid_t> m_deviceId{0};
};

} // namespace HX::client
