#pragma once
// Opens the client's outgoing connections as HX::SslSocket, with a security context, and
// closes and deletes sockets. Holds no state besides a test flag. A socket belongs to the
// thread that called getSocket; getSocket blocks that thread (up to 30 s to connect and 30 s
// for the handshake).

#include "core/transport/ClientSecurityContext.h"
#include "core/transport/SslSocket.h"

#include <QString>

#include <memory>

namespace HX {

// The deleter of the owning socket handle: closes, then deletes on the socket's thread.
struct qt_close_and_delete_later {
    template <typename Socket>
    void operator()(Socket* socket) const
    {
        socket->close();
        socket->deleteLater();
    }
};

using SslSocketHandle = std::unique_ptr<HX::SslSocket, HX::qt_close_and_delete_later>;

class SocketMan {
public:
    // Created and connecting, not yet connected. Under the unit-test flag the socket is left
    // unconnected unless QAsetUsesSocketsInTests(true).
    static SslSocketHandle getSocketNonBlocking(const QString& host, quint16 port,
                                                const ClientSecurityContext& context, HX::SslSocketMode mode);
    // Connected, and encrypted when the context uses TLS; empty on failure (the socket's error
    // text in errorText when given). With abortOnFailure a failed socket is deleted at once.
    // A context asking for direct TLS gets a socket in direct mode when it can have one.
    static SslSocketHandle getSocket(const QString& host, quint16 port, const ClientSecurityContext& context,
                                     HX::SslSocketMode mode, bool abortOnFailure, QString* errorText);
    // Closes, schedules the deletion and clears the pointer; a null pointer does nothing.
    static void closeAndDeleteSocket(HX::SslSocket*& socket);

    static void QAsetUsesSocketsInTests(bool on);
    static bool QAusesSocketsInTests();
};

} // namespace HX
