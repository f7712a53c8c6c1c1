#include "core/platform/PackageInstallerCommand.h"

namespace HX {

ProcessRequest packageInstallerRequest(const PackageInstallerRun& run)
{
    return macPackageInstallerRequest(run);
}

} // namespace HX
