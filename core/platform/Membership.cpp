#include "core/platform/Membership.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<Membership*> s_installed{nullptr};
}

Membership& membership()
{
    Membership* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeMembership();
}

void installMembership(Membership* service)
{
    s_installed.store(service, std::memory_order_release);
}

} // namespace HX
