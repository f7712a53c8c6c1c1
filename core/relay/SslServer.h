#pragma once
// The process-wide object of the relay's listener (HX::HXSingleton<HX::SslServer>), created on
// first use in every process. Every TLS socket reads two things from it: the request functor
// that the listener hands to accepted sockets, and the current acceptor. In the daemon, which
// never starts the listener, both stay empty.
//
// Lives in the thread that created it (moved to the main thread once an application object
// exists); the functor and the acceptor are replaced only in that thread. The views below may
// be read from socket threads.

#include "core/transport/HxFunctorBase.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace HX {

class Acceptor;

class SslServer : public QObject {
    Q_OBJECT
public:
    SslServer();
    ~SslServer() override; // frees nothing: the listener's shutdown releases acceptor and functor

    // Non-owning views; null until the listener is initialised.
    HxFunctorBase* functor() const { return functor_.load(); }
    Acceptor* acceptor() const { return acceptor_.load(); }
    // Live TLS sockets from which the normal port stops accepting.
    quint64 connectionLimit() const { return connectionLimit_; }
    qint32 rejectedConnections() const { return rejectedConnections_; }

    // For the listener's init and shutdown: the server takes ownership. Installing a new
    // functor destroys the previous one; release the acceptor first when both change, since
    // the acceptor hands out the functor.
    void setAcceptor(std::unique_ptr<Acceptor> acceptor);
    void setFunctor(std::unique_ptr<HxFunctorBase> functor);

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
