/*
 * Creates the socket creator and moves it to the new thread, so work queued to it runs in that
 * thread's event loop.
 */
#include "core/relay/IOThread.h"

#include "core/relay/SocketCreator.h"

namespace HX {

IOThread::IOThread(unsigned long number) : QThread(nullptr), creator_(new SocketCreator)
{
    creator_->moveToThread(this);
    connect(this, &QThread::finished, creator_, &QObject::deleteLater);
    setObjectName(QStringLiteral("IOThread_%1").arg(number));
}

} // namespace HX
