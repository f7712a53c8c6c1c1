#pragma once
// The thread in which the client's bus subscriptions are handled. It owns the subscription
// controller (moved into the thread) and, when the thread starts, wires the controller's
// signals to the main-thread objects that act on them. The thread object itself stays in the
// main thread; its parent is the main controller. The destructor stops the thread and waits
// for it, up to kStopBoundMs, before the subscription controller goes; a handler that holds the
// thread past that ends the process rather than being cut off (HX::ThreadStop::stopInDestructor).
//
// The notices the handlers take (a revocation list, the recovery key or the rollout key to
// fetch again, a verification) reach the main thread as flags, not as one queued call each:
// any number that come while the main thread is busy are one call, each kind starts its work
// at most once per spacing (the latest notices meanwhile come to one more at its end), and
// none starts once the daemon is stopping.

#include "QtClient/commands/ClientSubscriptionController.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>

namespace msg {
class MessagingControllerBase;
}

namespace HX {

class MessagingThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kStopBoundMs = 2000;
    // The least time between two starts of one kind of work; HXCLD_REFRESH_SPACING_MS (0 or
    // more) sets another.
    static constexpr int kRefreshSpacingMs = 5000;

    MessagingThread(msg::MessagingControllerBase* controller, QObject* parent);
    ~MessagingThread() override;

    client::ClientSubscriptionController& subscriptionController() { return m_subscriptionController; }
    int refreshSpacingMs() const { return m_spacingMs; }
    // Tests: another spacing for the notices from now on.
    void setRefreshSpacingForTests(int milliseconds) { m_spacingMs = milliseconds; }

protected:
    void run() override;

private:
    // Any thread: notices for the main thread; the first of a batch queues the one call.
    void handOver(int notices);
    // Main thread: starts the work of the notices that are due, the rest once they are.
    void deliverNotices();

    client::ClientSubscriptionController m_subscriptionController;
    std::atomic<int> m_handedOver{0};
    int m_deferred = 0;
    std::array<QElapsedTimer, client::ClientSubscriptionController::kNoticeKinds> m_lastDelivered;
    QTimer m_deferredTimer;
    int m_spacingMs = kRefreshSpacingMs;
};

} // namespace HX
