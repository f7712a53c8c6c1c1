#pragma once
// One I/O thread of the relay: an event loop in which its socket creator and every socket it
// made live.

#include <QThread>

#include <atomic>

class SocketCreator;

namespace HX {

class IOThread : public QThread {
    Q_OBJECT
public:
    explicit IOThread(unsigned long number);

    SocketCreator* creator() const { return creator_; }
    // Guarded by the manager's mutex.
    bool busy = false;

private:
    SocketCreator* creator_; // deleted (deferred) when the thread finishes
};

} // namespace HX
