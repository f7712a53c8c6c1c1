#pragma once
// The management web service's heartbeat: once started, a GET of "api/health_check" (with
// "?version=<the service's version>" when there is one) every 10 s, each answer handed to the
// service's setServiceHealthStatus. Made idle by the service's constructor and moved to the
// service's heartbeat thread, where it, its timer and its reply handler run; nothing in the
// daemon starts it. A request whose worker is gone first has its reply dropped.

#include <QBasicTimer>
#include <QObject>

namespace HX {

class DjangoService;

class HeartBeatWorker : public QObject {
public:
    static constexpr int kIntervalMs = 10000;

    explicit HeartBeatWorker(DjangoService* service);
    ~HeartBeatWorker() override;

    // Starts the timer, then beats at once.
    void start();
    // One heartbeat now; nothing while the timer has not been started.
    void forceHeartBeat();
    bool isRunning() const { return m_timer.isActive(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    DjangoService* m_service;
    QBasicTimer m_timer;
};

} // namespace HX
