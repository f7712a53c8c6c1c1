#include "core/platform/ApplicationBundleQuery.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<ApplicationBundleQuery*> s_installed{nullptr};
}

ApplicationBundleQuery& applicationBundleQuery()
{
    ApplicationBundleQuery* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeApplicationBundleQuery();
}

void installApplicationBundleQuery(ApplicationBundleQuery* query)
{
    s_installed.store(query, std::memory_order_release);
}

} // namespace HX
