#pragma once
// Who is at the other end of a TCP connection on this machine: the account that owns the
// peer's socket. The local services use it to tie what a peer says about its user to the
// account it really runs as. On Linux one exact sock_diag query of the kernel for that one
// socket, whose cost does not grow with the sockets open. Production code uses the native
// implementation; tests install a fake.

#include <QHostAddress>

#include <optional>

namespace HX {

// Implementations are safe to call from any thread.
class SocketPeers {
public:
    virtual ~SocketPeers() = default;

    // The user id owning the socket whose own end is peer:peerPort and whose far end is
    // local:localPort (the end this process holds). No value when no such socket is found (the
    // peer is on another machine, has gone, or the table could not be read), or when no process
    // holds it: an end already closed, or one its listener has not yet accepted. No value is an
    // account that may not act, never root.
    virtual std::optional<unsigned> peerUid(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                            quint16 peerPort) = 0;
};

// The installed look-up: a test's fake, or else the native implementation.
SocketPeers& socketPeers();
SocketPeers& nativeSocketPeers();
// Tests only: install a look-up (not owned; nullptr goes back to the native one).
void installSocketPeers(SocketPeers* peers);

} // namespace HX
