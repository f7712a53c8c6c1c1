#include "core/relay/SslServer.h"

#include "core/relay/Acceptor.h"

namespace HX {

SslServer::SslServer() = default;

SslServer::~SslServer() = default;

void SslServer::setAcceptor(std::unique_ptr<Acceptor> acceptor)
{
    delete acceptor_.exchange(acceptor.release());
}

void SslServer::setFunctor(std::unique_ptr<HxFunctorBase> functor)
{
    delete functor_.exchange(functor.release());
}

void SslServer::slotSslConnectionRejected()
{
    ++rejectedConnections_;
    Q_EMIT sslConnectionRejected();
}

} // namespace HX
