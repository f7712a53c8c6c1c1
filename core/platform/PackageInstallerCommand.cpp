#include "core/platform/PackageInstallerCommand.h"

namespace HX {

ProcessRequest macPackageInstallerRequest(const PackageInstallerRun& run)
{
    return {};
}

} // namespace HX
