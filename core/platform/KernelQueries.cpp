#include "core/platform/KernelQueries.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<KernelQueries*> s_installed{nullptr};
}

KernelQueries& kernelQueries()
{
    KernelQueries* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeKernelQueries();
}

void installKernelQueries(KernelQueries* queries)
{
    s_installed.store(queries, std::memory_order_release);
}

} // namespace HX
