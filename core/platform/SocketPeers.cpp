#include "core/platform/SocketPeers.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<SocketPeers*> s_installed{nullptr};
}

SocketPeers& socketPeers()
{
    SocketPeers* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeSocketPeers();
}

void installSocketPeers(SocketPeers* peers)
{
    s_installed.store(peers, std::memory_order_release);
}

} // namespace HX
