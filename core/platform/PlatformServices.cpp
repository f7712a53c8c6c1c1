#include "core/platform/PlatformServices.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<PlatformServices> s_seam;
}

PlatformServices& platformServices()
{
    return s_seam.get(nativePlatformServices);
}

void installPlatformServices(PlatformServices* services)
{
    s_seam.install(services);
}

} // namespace HX
