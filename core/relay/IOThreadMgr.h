#pragma once
// The relay's fixed set of I/O threads: picks one for each accepted connection (the first
// `highPriorityThreads` form the high-priority group, the rest the normal group; a busy thread
// is passed over for an idle one) and has its creator build the socket there. Lives in the
// listener's thread; createSocket and ioThreadFromSocketId run there.

#include "core/transport/SslSocketMode.h"

#include <QObject>

#include <memory>

namespace HX {

class HxFunctorBase;
class IOThread;

class IOThreadMgr : public QObject {
    Q_OBJECT
public:
    IOThreadMgr(unsigned long normalThreads, unsigned long highPriorityThreads, QObject* parent);
    static constexpr int kStopBoundMs = 5000;

    // Stops the threads; one that has not finished within 5000 ms of the stop is logged and
    // left running (HX::ThreadStop).
    ~IOThreadMgr() override;

    void createSocket(int descriptor, bool isSsl, SslSocketMode mode, bool highPriority, HxFunctorBase* functor);
    IOThread* ioThreadFromSocketId(int socketId, bool highPriority);
    // Marks the calling I/O thread busy or free.
    void notifyBusy(bool busy);
    // Number of threads, and whether the thread at that index is busy (for tests and status).
    int threadCount() const;
    bool isBusy(int index) const;
    IOThread* thread(int index) const;

Q_SIGNALS:
    void sslConnectionRejected();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace HX
