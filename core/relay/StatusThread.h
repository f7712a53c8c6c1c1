#pragma once
// The status module's thread: one timer that runs the installed callback every interval.

#include <QBasicTimer>
#include <QObject>
#include <QThread>

#include <atomic>

class StatusThread : public QThread {
public:
    StatusThread(int intervalMs, int (*const* callback)());

    static StatusThread* m_pStatusThread;
    std::atomic<int> interval;

protected:
    void run() override;

private:
    int (*const* callback_)();
};

class StatusSignalHandler : public QObject {
public:
    explicit StatusSignalHandler(int (*const* callback)()) : callback_(callback) {}
    QBasicTimer timer;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int (*const* callback_)();
};
