#include "core/platform/SocketPeers.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<SocketPeers> s_seam;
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
