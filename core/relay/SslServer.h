#pragma once
// The process-wide object of the relay's listener (HX::HXSingleton<HX::SslServer>), created on
// first use in every process. Every TLS socket reads two things from it: the request functor
// that the listener hands to accepted sockets, and the current acceptor. In the daemon, which
// never starts the listener, both stay empty.
//
// Lives in the thread that created it (moved to the main thread once an application object
// exists); init, setPorts, setPaused and shutdown run in that thread, which runs an event
// loop. The views below may be read from socket threads.

#include "core/transport/HxFunctorBase.h"
#include "core/transport/SslSocketMode.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace HX {

class Acceptor;

class SslServer : public QObject {
    Q_OBJECT
public:
    SslServer();
    ~SslServer() override; // frees nothing: shutdown releases acceptor and functor

    // Lets every TLS socket reach the process-wide server's functor and acceptor; init() calls
    // it. Creates nothing until a socket asks.
    static void installAsServingSide();

    // Takes the functor, builds a new acceptor (after destroying the previous acceptor, then
    // the previous functor) and opens both ports; true when both listen. Without a functor
    // nothing changes.
    bool init(unsigned long long normalThreads, unsigned long long highPriorityThreads, HxFunctorBase* functor,
              quint16 port, quint16 highPriorityPort, SslSocketMode mode);
    bool setPorts(quint16 port, quint16 highPriorityPort);
    // Whether an acceptor exists.
    bool setPaused(bool paused);
    // Stops accepting and releases the acceptor, then the functor.
    void shutdown();

    // Non-owning views; null until the listener is initialised.
    HxFunctorBase* functor() const { return functor_.load(); }
    Acceptor* acceptor() const { return acceptor_.load(); }
    // Live TLS sockets from which the normal port stops accepting.
    quint64 connectionLimit() const { return connectionLimit_; }
    qint32 rejectedConnections() const { return rejectedConnections_; }

    // Ownership passes to the server. Installing a new functor destroys the previous one;
    // release the acceptor first when both change, since the acceptor hands out the functor.
    void setAcceptor(std::unique_ptr<Acceptor> acceptor);
    void setFunctor(std::unique_ptr<HxFunctorBase> functor);
    // Tests only, in the server's thread: shut down, no rejection counted.
    void resetForTests();

public Q_SLOTS:
    void slotSslConnectionRejected();

Q_SIGNALS:
    void sslConnectionRejected();

private:
    std::atomic<Acceptor*> acceptor_{nullptr};
    std::atomic<HxFunctorBase*> functor_{nullptr};
    quint64 connectionLimit_ = 100;
    qint32 rejectedConnections_ = 0;
};

} // namespace HX
