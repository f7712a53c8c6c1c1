#include "core/foundation/records/MonitorRecordWait.h"

#include "core/foundation/ProcessFlags.h"

#include <QAbstractSocket>
#include <QLocalSocket>

namespace HX::records {

namespace {
constexpr int kWaitStepMs = 1000;

template <typename Socket, typename State>
bool waitOn(Socket* socket, qint64 needed, State connected)
{
    while (socket->bytesAvailable() < needed) {
        if (!socket->isOpen() || socket->state() != connected || isShutdownRequested())
            return false;
        socket->waitForReadyRead(kWaitStepMs);
    }
    return true;
}
} // namespace

bool waitForMonitorBytes(QIODevice* device, qint64 needed)
{
    if (!device)
        return false;
    if (auto* tcp = qobject_cast<QAbstractSocket*>(device))
        return waitOn(tcp, needed, QAbstractSocket::ConnectedState);
    if (auto* local = qobject_cast<QLocalSocket*>(device))
        return waitOn(local, needed, QLocalSocket::ConnectedState);
    return device->bytesAvailable() >= needed;
}

} // namespace HX::records
