#include "core/platform/PackageInstallerCommand.h"

namespace HX {

ProcessRequest packageInstallerRequest(const PackageInstallerRun& run)
{
    if (!run.packagePath.endsWith(QLatin1String(".deb")))
        return macPackageInstallerRequest(run);
    // dpkg installs for the whole system: it runs as the daemon (root), never as the user.
    ProcessRequest request;
    request.program = QStringLiteral("/usr/bin/dpkg");
    request.arguments = {QStringLiteral("-i"), run.packagePath};
    request.inheritEnvironment = false;
    request.environment = {{QStringLiteral("USER"), QStringLiteral("root")},
                           {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin")},
                           {QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive")}};
    request.timeoutMs = kPackageInstallerTimeoutMs;
    return request;
}

} // namespace HX
