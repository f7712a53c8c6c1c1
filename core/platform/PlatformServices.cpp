#include "core/platform/PlatformServices.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<PlatformServices*> s_installed{nullptr};
}

PlatformServices& platformServices()
{
    PlatformServices* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativePlatformServices();
}

void installPlatformServices(PlatformServices* services)
{
    s_installed.store(services, std::memory_order_release);
}

} // namespace HX
