#include "core/platform/SocketPeers.h"

#include "core/platform/InstalledSeam.h"

#include <QAbstractSocket>

namespace HX {
namespace {
constinit InstalledSeam<SocketPeers> s_seam;
}

std::optional<unsigned> SocketPeers::peerUid(const QAbstractSocket& connection)
{
    return peerUid(connection.socketDescriptor(), connection.localAddress(), connection.localPort(),
                   connection.peerAddress(), connection.peerPort());
}

std::optional<unsigned> SocketPeers::peerUid(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                             quint16 peerPort)
{
    return peerUid(connectionDescriptor(local, localPort, peer, peerPort), local, localPort, peer, peerPort);
}

SocketPeers& socketPeers()
{
    return s_seam.get(nativeSocketPeers);
}

void installSocketPeers(SocketPeers* peers)
{
    s_seam.install(peers);
}

} // namespace HX
