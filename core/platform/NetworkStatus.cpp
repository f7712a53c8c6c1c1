#include "core/platform/NetworkStatus.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<NetworkStatus*> s_installed{nullptr};
}

NetworkStatus& networkStatus()
{
    NetworkStatus* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeNetworkStatus();
}

void installNetworkStatus(NetworkStatus* status)
{
    s_installed.store(status, std::memory_order_release);
}

} // namespace HX
