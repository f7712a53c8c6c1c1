/*
 * Owns the listener's acceptor and functor as atomic pointers and replaces them in an order that
 * keeps the functor alive for as long as an acceptor may call it. init() goes through teardown,
 * functor, acceptor and ports; shutdown() undoes it. Sockets reach both objects through the
 * installed hooks, and rejections come back from the acceptor as a signal that is counted and
 * passed on.
 */
#include "core/relay/SslServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/relay/Acceptor.h"
#include "core/transport/ServingSideHooks.h"

namespace HX {

SslServer::SslServer() = default;

SslServer::~SslServer() = default;

void SslServer::installAsServingSide()
{
    ServingSideHooks hooks;
    hooks.currentFunctor = []() -> HxFunctorBase* { return HXSingleton<SslServer>::instance()->functor(); };
    hooks.socketDestroyed = []() {
        if (Acceptor* acceptor = HXSingleton<SslServer>::instance()->acceptor())
            Q_EMIT acceptor->needCheckNotifiers();
    };
    installServingSideHooks(hooks);
}

void SslServer::setAcceptor(std::unique_ptr<Acceptor> acceptor)
{
    // The pointer is swapped before the old object is deleted, so a socket destroyed during the
    // deletion does not find the dying acceptor.
    delete acceptor_.exchange(acceptor.release());
}

void SslServer::setFunctor(std::unique_ptr<HxFunctorBase> functor)
{
    delete functor_.exchange(functor.release());
}

bool SslServer::init(unsigned long long normalThreads, unsigned long long highPriorityThreads, HxFunctorBase* functor,
                     quint16 port, quint16 highPriorityPort, SslSocketMode mode)
{
    if (!functor) {
        LOG_FATAL("Calling SslServer::init() with no functor set");
        return false;
    }
    installAsServingSide();
    // The old acceptor's I/O threads call the old functor until they are gone.
    setAcceptor(nullptr);
    // Must be a new object: passing the installed one again would delete it here.
    setFunctor(std::unique_ptr<HxFunctorBase>(functor));
    auto acceptor = std::make_unique<Acceptor>(normalThreads, highPriorityThreads, mode, functor);
    connect(acceptor.get(), &Acceptor::sslConnectionRejected, this, &SslServer::slotSslConnectionRejected);
    Acceptor* installed = acceptor.get();
    setAcceptor(std::move(acceptor));
    // If a port fails, the acceptor stays installed and setPorts() can be tried again.
    return installed->setPorts(port, highPriorityPort);
}

bool SslServer::setPorts(quint16 port, quint16 highPriorityPort)
{
    Acceptor* current = acceptor();
    return current ? current->setPorts(port, highPriorityPort) : false;
}

bool SslServer::setPaused(bool paused)
{
    Acceptor* current = acceptor();
    if (!current)
        return false;
    current->setPaused(paused);
    return true;
}

void SslServer::shutdown()
{
    std::unique_ptr<Acceptor> current(acceptor_.exchange(nullptr));
    if (current) {
        current->setPaused(true);
        // Released explicitly; at the end of the scope it would outlive the functor.
        current.reset();
    }
    setFunctor(nullptr);
}

void SslServer::resetForTests()
{
    shutdown();
    rejectedConnections_ = 0;
}

void SslServer::slotSslConnectionRejected()
{
    ++rejectedConnections_;
    Q_EMIT sslConnectionRejected();
}

} // namespace HX
