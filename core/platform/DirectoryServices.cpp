#include "core/platform/DirectoryServices.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<DirectoryServices> s_seam;
}

DirectoryServices& directoryServices()
{
    return s_seam.get(nativeDirectoryServices);
}

void installDirectoryServices(DirectoryServices* services)
{
    s_seam.install(services);
}

} // namespace HX
