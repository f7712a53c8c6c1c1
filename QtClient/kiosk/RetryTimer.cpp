/*
 * Emits tryAgain at once and then on timer ticks, counting the ticks until the attempts are used
 * up.
 */
#include "QtClient/kiosk/RetryTimer.h"

#include <QTimerEvent>

RetryTimer::RetryTimer(QObject* parent)
    : QObject(parent)
{
}

void RetryTimer::startTrying(int intervalMs)
{
    m_timer.stop();
    m_count = 0;
    Q_EMIT tryAgain();
    m_timer.start(intervalMs, Qt::CoarseTimer, this);
}

void RetryTimer::stopTrying()
{
    m_timer.stop();
}

void RetryTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        nextAttempt();
    else
        QObject::timerEvent(event);
}

void RetryTimer::nextAttempt()
{
    // With m_attempts at 3, ticks 1 and 2 ask again and tick 3 gives up, so the last attempt also
    // gets a full interval to succeed.
    ++m_count;
    if (m_count < m_attempts) {
        Q_EMIT tryAgain();
        return;
    }
    m_timer.stop();
    Q_EMIT noMoreRetries();
}
