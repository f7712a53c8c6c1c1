#include "core/platform/PackageReceipts.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<PackageReceipts*> s_installed{nullptr};
}

PackageReceipts& packageReceipts()
{
    PackageReceipts* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativePackageReceipts();
}

void installPackageReceipts(PackageReceipts* receipts)
{
    s_installed.store(receipts, std::memory_order_release);
}

} // namespace HX
