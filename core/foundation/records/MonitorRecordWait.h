#pragma once
// The wait shared by the local status protocol's record readers.

#include <QtGlobal>

class QIODevice;

namespace HX::records {

// Blocks until `device` has `needed` bytes buffered. On a socket (TCP or local) it waits in
// steps of 1000 ms for as long as the socket stays open and connected and the process is not
// shutting down; other devices are not waited for. Returns whether the bytes are there.
bool waitForMonitorBytes(QIODevice* device, qint64 needed);

} // namespace HX::records
