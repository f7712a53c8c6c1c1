/*
 * Blocks the calling thread until a device has data or has sent its own, within a time limit.
 * Socket waits are cut into slices, and between slices the loops look at the shutdown flag, the
 * connection state and the deadline. waitForBytesAvailable() repeats waitForMoreData() until the
 * count is reached.
 */
#include "core/transport/DeviceWait.h"

#include "core/foundation/ProcessFlags.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QLocalSocket>

#include <algorithm>

namespace HX {

namespace {
constexpr int kWaitSliceMs = 1000;

// With 2500 ms left the slices are about 1000, 1000 and 500 ms; an expired deadline gives 0, which
// only polls.
int nextSlice(const QDeadlineTimer& deadline)
{
    return int(std::min<qint64>(kWaitSliceMs, std::max<qint64>(0, deadline.remainingTime())));
}

// Only sockets can wait for their peer; other devices answer at once and never get more.
bool isConnectedSocket(QIODevice* device, bool* isSocket)
{
    if (auto* tcp = qobject_cast<QAbstractSocket*>(device)) {
        *isSocket = true;
        return tcp->state() == QAbstractSocket::ConnectedState;
    }
    if (auto* local = qobject_cast<QLocalSocket*>(device)) {
        *isSocket = true;
        return local->state() == QLocalSocket::ConnectedState;
    }
    *isSocket = false;
    return false;
}
} // namespace

bool waitForMoreData(QIODevice* device, int timeoutMs)
{
    if (!device || !device->isOpen())
        return false;
    const qint64 before = device->bytesAvailable();
    // Qt reads a timeout of -1 as no limit, so negative values are raised to 0.
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    for (;;) {
        bool isSocket = false;
        const bool connected = isConnectedSocket(device, &isSocket);
        if (!isSocket)
            return !isShutdownRequested() && device->waitForReadyRead(std::max(0, timeoutMs));
        if (isShutdownRequested() || !connected)
            return false;
        // The count is compared as well, so bytes that came in during a wait that reported false
        // still count as arrived.
        if (device->waitForReadyRead(nextSlice(deadline)) || device->bytesAvailable() > before)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

bool waitForBytesAvailable(QIODevice* device, qint64 needed, int timeoutMs)
{
    if (!device)
        return false;
    // One deadline for all of it: a part that comes does not start the wait again.
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    // Bytes that are already there succeed without a wait, even with a timeout of 0.
    while (device->bytesAvailable() < needed) {
        if (deadline.hasExpired() || !waitForMoreData(device, int(std::max<qint64>(0, deadline.remainingTime()))))
            return false;
    }
    return true;
}

bool waitForAllBytesWritten(QIODevice* device, int timeoutMs)
{
    if (!device || !device->isOpen())
        return false;
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    while (device->bytesToWrite() > 0) {
        bool isSocket = false;
        const bool connected = isConnectedSocket(device, &isSocket);
        if (!isSocket)
            return device->waitForBytesWritten(std::max(0, timeoutMs)) && device->bytesToWrite() == 0;
        if (isShutdownRequested() || !connected || deadline.hasExpired())
            return false;
        // The result is not needed: the loop reads bytesToWrite() again, and a slice that sent
        // only a part is no failure.
        device->waitForBytesWritten(nextSlice(deadline));
    }
    return true;
}

} // namespace HX
