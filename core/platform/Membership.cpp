/*
 * Holds one process-wide slot for the membership service; the native getter is passed along as the
 * fallback.
 */
#include "core/platform/Membership.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<Membership> s_seam;
}

Membership& membership()
{
    return s_seam.get(nativeMembership);
}

void installMembership(Membership* service)
{
    s_seam.install(service);
}

} // namespace HX
