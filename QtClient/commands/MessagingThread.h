#pragma once
// The thread in which the client's bus subscriptions are handled. It owns the subscription
// controller (moved into the thread) and, when the thread starts, wires the controller's
// signals to the main-thread objects that act on them. The thread object itself stays in the
// main thread; its parent is the main controller. The destructor stops the thread and waits
// for it, up to kStopBoundMs, before the subscription controller goes; a handler that holds the
// thread past that ends the process rather than being cut off (HX::ThreadStop::stopInDestructor).

#include "QtClient/commands/ClientSubscriptionController.h"

#include <QThread>

namespace msg {
class MessagingControllerBase;
}

namespace HX {

class MessagingThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kStopBoundMs = 2000;

    MessagingThread(msg::MessagingControllerBase* controller, QObject* parent);
    ~MessagingThread() override;

    client::ClientSubscriptionController& subscriptionController() { return m_subscriptionController; }

protected:
    void run() override;

private:
    client::ClientSubscriptionController m_subscriptionController;
};

} // namespace HX
