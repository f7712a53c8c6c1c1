#include "core/relay/Acceptor.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/relay/IOThreadMgr.h"
#include "core/relay/SslServer.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/SslSocket.h"

namespace HX {

namespace {

void setListeningGauge(bool listening)
{
    Monitoring::Builder<Monitoring::Gauge> builder("tcp_is_listening");
    builder.Help("indicator showing if service is listening for new requests");
    Monitoring::Gauge(builder.create().Add({})).set(listening ? 1 : 0);
}

} // namespace

Acceptor::Acceptor(unsigned long normalThreads, unsigned long highPriorityThreads, SslSocketMode mode,
                   HxFunctorBase* functor, QObject* parent)
    : QObject(parent), mode_(mode), functor_(functor), normal_(this), highPriority_(this),
      servers_{&normal_, &highPriority_}, manager_(new IOThreadMgr(normalThreads, highPriorityThreads, this))
{
    qRegisterMetaType<HX::SslSocketMode>("HX::SslSocketMode");
    connect(this, &Acceptor::needCheckNotifiers, this, &Acceptor::slotEnableDisableNotifiers);
    connect(manager_, &IOThreadMgr::sslConnectionRejected, this, &Acceptor::sslConnectionRejected);
    connect(&normal_, &TcpServer::newSocket, this, &Acceptor::handleNormalConnection);
    connect(&highPriority_, &TcpServer::newSocket, this, &Acceptor::handleHighPriorityConnection);
}

Acceptor::~Acceptor()
{
    // The ports close before the I/O threads stop, so nothing is handed to a stopped thread.
    normal_.close();
    highPriority_.close();
    delete manager_;
    manager_ = nullptr;
}

void Acceptor::handleNormalConnection(qintptr descriptor)
{
    slotEnableDisableNotifiers();
    LOG_TRACE("Incoming connection on SSL port");
    manager_->createSocket(static_cast<int>(descriptor), true, mode_, false, functor_);
}

void Acceptor::handleHighPriorityConnection(qintptr descriptor)
{
    LOG_TRACE("Incoming connection on dedicated high priority SSL port");
    manager_->createSocket(static_cast<int>(descriptor), true, mode_, true, functor_);
}

bool Acceptor::slotEnableDisableNotifiers()
{
    const quint64 count = static_cast<quint64>(std::max(0, SslSocket::socketCount()));
    const bool accepting = count < HXSingleton<SslServer>::instance()->connectionLimit();
    // Qt's server has no socket to pause before it listens.
    if (normal_.isListening()) {
        if (accepting)
            normal_.resumeAccepting();
        else
            normal_.pauseAccepting();
    }
    setListeningGauge(accepting);
    return accepting;
}

void Acceptor::setPaused(bool paused)
{
    setListeningGauge(!paused);
    for (TcpServer* server : servers_) {
        if (!server->isListening())
            continue;
        if (paused)
            server->pauseAccepting();
        else
            server->resumeAccepting();
    }
}

bool Acceptor::setPorts(quint16 port, quint16 highPriorityPort)
{
    if (!normal_.listen(QHostAddress::Any, port))
        return false;
    return highPriority_.listen(QHostAddress::Any, highPriorityPort);
}

void Acceptor::notifyCurrentThreadBusy(bool busy)
{
    manager_->notifyBusy(busy);
}

} // namespace HX
