/*
 * Holds one process-wide slot for the network status; the native getter is passed along as the
 * fallback.
 */
#include "core/platform/NetworkStatus.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<NetworkStatus> s_seam;
}

NetworkStatus& networkStatus()
{
    return s_seam.get(nativeNetworkStatus);
}

void installNetworkStatus(NetworkStatus* status)
{
    s_seam.install(status);
}

} // namespace HX
