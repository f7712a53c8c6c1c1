/*
 * Runs the status callback from a coarse timer inside the thread's own event loop.
 */
#include "core/relay/StatusThread.h"

#include <QTimerEvent>

StatusThread* StatusThread::m_pStatusThread = nullptr;

StatusThread::StatusThread(int intervalMs, int (*const* callback)()) : interval(intervalMs), callback_(callback)
{
    setObjectName(QStringLiteral("Status"));
}

void StatusThread::run()
{
    // Built inside run() so that the handler lives in this thread and exec() delivers its timer
    // events.
    StatusSignalHandler handler(callback_);
    handler.timer.start(interval.load(), Qt::CoarseTimer, &handler);
    exec();
}

void StatusSignalHandler::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer.timerId() && *callback_)
        (*callback_)();
    QObject::timerEvent(event);
}
