#pragma once
// The attempts of one request: asks at once, then at every tick of a repeating timer, and
// gives up after the last attempt. Lives in its creator's thread; its timer runs there.

#include <QBasicTimer>
#include <QObject>

class RetryTimer : public QObject {
    Q_OBJECT
public:
    explicit RetryTimer(QObject* parent = nullptr);

    // Stops the timer, emits tryAgain at once and ticks every interval ms from now on.
    void startTrying(int intervalMs);
    // Stops the timer; no signal.
    void stopTrying();
    bool isTrying() const { return m_timer.isActive(); }
    // Attempts per request, the first included.
    int attempts() const { return m_attempts; }

Q_SIGNALS:
    void tryAgain();
    void noMoreRetries();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void nextAttempt();

    QBasicTimer m_timer;
    int m_attempts = 3;
    int m_count = 0;
};
