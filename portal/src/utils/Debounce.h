#pragma once
// Runs the last action given after a quiet pause: each call cancels the pending one. Used by
// the search field (300 ms), so one burst of typing sets the search text once.

#include <QObject>
#include <QTimer>

#include <functional>

class Debounce {
public:
    explicit Debounce(int delayMs = 300) : m_delayMs(delayMs)
    {
        m_timer.setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the pause is a promise to the typist.
        m_timer.setTimerType(Qt::PreciseTimer);
    }
    ~Debounce() { dispose(); }

    void call(std::function<void()> action)
    {
        dispose();
        m_action = std::move(action);
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QObject::disconnect(m_connection);
            auto action = std::exchange(m_action, {});
            if (action)
                action();
        });
        m_timer.start(m_delayMs);
    }
    // Drops a pending action.
    void dispose()
    {
        m_timer.stop();
        QObject::disconnect(m_connection);
        m_action = {};
    }

private:
    int m_delayMs;
    QTimer m_timer;
    QMetaObject::Connection m_connection;
    std::function<void()> m_action;
};
