#pragma once
// Keeps the nine newest rotated log files of the message-bus server that runs beside a relay
// ("nats-server.log.*" and "nats-dravik.log.*" in one folder, counted together) and deletes
// the rest, once a day at local midnight. One instance (HX::HXSingleton); clean-ups run in the
// thread that owns it, which must run an event loop. The daemon never starts it.

#include <QObject>
#include <QString>
#include <QTimer>

class NatsRotateLog : public QObject {
public:
    NatsRotateLog();

    static NatsRotateLog* instance();

    void setLogDirectory(const QString& folder) { logFolder_ = folder; }
    // Arms the start timer for the next local midnight of the one clock.
    void start();
    void scheduleNextRun();
    void runTask();
    void cleanOldLogFiles();

    // For tests: the timers, to see what is armed and to fire them.
    QTimer& startTimer() { return startTimer_; }
    QTimer& dailyTimer() { return dailyTimer_; }

    static constexpr int kKept = 9;

private:
    QTimer startTimer_;
    QTimer dailyTimer_;
    QString logFolder_;
};
