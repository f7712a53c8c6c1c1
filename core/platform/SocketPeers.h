#pragma once
// Who is at the other end of a TCP connection on this machine: the account that owns the
// peer's socket. The local services use it to tie what a peer says about its user to the
// account it really runs as. On Linux one exact sock_diag query of the kernel for that one
// socket, whose cost does not grow with the sockets open. Production code uses the native
// implementation; tests install a fake.
//
// The kernel finds a socket by its four ends, and those pass to another connection once this
// one is gone: a peer that resets its connection leaves the ends to whoever connects next from
// the same port. So the answer counts only when this process's own end of the connection is
// still open once the look-up is done (established, or half-closed by the peer): a TCP end
// never comes back to those states, and while it is in them no other connection can have the
// same ends, so the socket found was this connection's own far end all along.

#include <QHostAddress>

#include <optional>

class QAbstractSocket;

namespace HX {

// Implementations are safe to call from any thread.
class SocketPeers {
public:
    virtual ~SocketPeers() = default;

    // The user id owning the far end of connection, a TCP connection this process holds (its
    // descriptor is what proves the answer).
    std::optional<unsigned> peerUid(const QAbstractSocket& connection);

    // The same for the connection of this process whose near end is local:localPort and far
    // end peer:peerPort: its descriptor is looked for among this process's, and when that
    // cannot tell which one it is (another descriptor holds, or held, the same ends) no owner
    // is proven. The form above costs less and is never in doubt.
    std::optional<unsigned> peerUid(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                    quint16 peerPort);

    // The user id owning the socket whose own end is peer:peerPort and whose far end is
    // local:localPort, the connection whose near end this process holds as descriptor. No
    // value when no such socket is found (the peer is on another machine, has gone, or the
    // table could not be read), when no process holds it (an end already closed, or one its
    // listener has not yet accepted), or when descriptor is not that connection, or no longer
    // open, once the look-up is done. No value is an account that may not act, never root.
    virtual std::optional<unsigned> peerUid(qintptr descriptor, const QHostAddress& local, quint16 localPort,
                                            const QHostAddress& peer, quint16 peerPort) = 0;
};

// The installed look-up: a test's fake, or else the native implementation.
SocketPeers& socketPeers();
SocketPeers& nativeSocketPeers();
// Tests only: install a look-up (not owned; nullptr goes back to the native one).
void installSocketPeers(SocketPeers* peers);

// This process's one descriptor of a TCP connection with these ends, -1 when there is none or
// more than one (native: read from the process's descriptor table).
qintptr connectionDescriptor(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                             quint16 peerPort);

} // namespace HX
