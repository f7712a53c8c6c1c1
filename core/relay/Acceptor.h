#pragma once
// The relay listener's acceptor: owns the normal and the high-priority TLS port and the I/O
// thread manager, hands every accepted descriptor to the manager, and pauses the normal port
// while too many TLS sockets are alive. Lives in the listener's thread, which runs an event
// loop. Sockets see it through two signals: a destroyed socket asks it to re-check whether
// the normal port may accept again, and an I/O thread reports a rejected TLS connection.

#include "core/relay/AcceptorTcpServer.h"
#include "core/transport/SslSocketMode.h"

#include <QObject>

namespace HX {

class HxFunctorBase;
class IOThreadMgr;

class Acceptor : public QObject {
    Q_OBJECT
public:
    using TcpServer = AcceptorTcpServer;

    // Without threads every accepted connection gets its socket in the acceptor's thread.
    explicit Acceptor(unsigned long normalThreads = 0, unsigned long highPriorityThreads = 0,
                      SslSocketMode mode = SslSocketModeDefault, HxFunctorBase* functor = nullptr,
                      QObject* parent = nullptr);
    ~Acceptor() override;

    bool setPorts(quint16 port, quint16 highPriorityPort);
    void setPaused(bool paused);
    // True when the normal port accepts.
    bool slotEnableDisableNotifiers();
    void notifyCurrentThreadBusy(bool busy);

    TcpServer& normalServer() { return normal_; }
    TcpServer& highPriorityServer() { return highPriority_; }
    IOThreadMgr* ioThreadMgr() const { return manager_; }

Q_SIGNALS:
    // A socket was destroyed (emitted from the socket's thread).
    void needCheckNotifiers();
    // An I/O thread rejected a TLS connection.
    void sslConnectionRejected();

private:
    void handleNormalConnection(qintptr descriptor);
    void handleHighPriorityConnection(qintptr descriptor);

    SslSocketMode mode_;
    HxFunctorBase* functor_; // the server's; not owned
    TcpServer normal_;
    TcpServer highPriority_;
    TcpServer* servers_[2];
    IOThreadMgr* manager_; // child
};

} // namespace HX
