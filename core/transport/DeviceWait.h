#pragma once
// Bounded blocking waits on a device, shared by the header and frame readers and writers.
// Each wait runs in slices of at most 1000 ms so that a shutdown request ends it within a
// second. Called on the thread that owns the device.

#include <QtGlobal>

class QIODevice;

namespace HX {

// Waits up to timeoutMs for more bytes than are available now. Returns whether more arrived;
// false at once for a device that is closed, cannot signal new data (a buffer or a file), or
// when shutdown has been requested.
bool waitForMoreData(QIODevice* device, int timeoutMs);

// Waits until at least `needed` bytes are available, up to timeoutMs in all (bytes that come
// meanwhile do not start the wait again). Returns whether the bytes are there.
bool waitForBytesAvailable(QIODevice* device, qint64 needed, int timeoutMs);

// Waits up to timeoutMs until the device has nothing left to write. Returns whether it got
// there; a device that never buffers writes is done at once.
bool waitForAllBytesWritten(QIODevice* device, int timeoutMs);

} // namespace HX
