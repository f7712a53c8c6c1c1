#include "core/platform/DirectoryServices.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<DirectoryServices*> s_installed{nullptr};
}

DirectoryServices& directoryServices()
{
    DirectoryServices* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeDirectoryServices();
}

void installDirectoryServices(DirectoryServices* services)
{
    s_installed.store(services, std::memory_order_release);
}

} // namespace HX
