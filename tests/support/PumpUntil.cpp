#include "support/PumpUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace hxtest {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // What a running loop does too: a test that only pumps never reaches exec(), and
        // processEvents() alone leaves deleteLater() objects (sockets among them) alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

} // namespace hxtest
