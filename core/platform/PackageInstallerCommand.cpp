#include "core/platform/PackageInstallerCommand.h"

#include "core/platform/InstalledSeam.h"

namespace HX {
namespace {
constinit InstalledSeam<PackageInstallerCommands> s_seam;
}

PackageInstallerCommands& packageInstallerCommands()
{
    return s_seam.get(nativePackageInstallerCommands);
}

void installPackageInstallerCommands(PackageInstallerCommands* commands)
{
    s_seam.install(commands);
}

ProcessRequest packageInstallerRequest(const PackageInstallerRun& run)
{
    return packageInstallerCommands().installRequest(run);
}

bool canInstallPackage(const QString& path)
{
    return packageInstallerCommands().canInstall(path);
}

QString uninstallablePackageKinds()
{
    return packageInstallerCommands().uninstallableKinds();
}

ProcessRequest upgradePackageRequest(const QString& path, int timeoutMs)
{
    return packageInstallerCommands().upgradeRequest(path, timeoutMs);
}

ProcessRequest macPackageInstallerRequest(const PackageInstallerRun& run)
{
    ProcessRequest request;
    request.program = QStringLiteral("/bin/launchctl");
    // Unsigned packages are accepted: a fileset's package reaches the computer over the
    // authenticated server link and its bytes are checked against the server's checksum, which
    // is where trust is decided; in-house packages are routinely unsigned.
    request.arguments = {QStringLiteral("asuser"), QString::number(run.userId), QStringLiteral("/usr/sbin/installer"),
                         QStringLiteral("-pkg"), run.packagePath, QStringLiteral("-target"), QStringLiteral("/"),
                         QStringLiteral("-verboseR"), QStringLiteral("-allowUntrusted")};
    if (run.dumpLog)
        request.arguments << QStringLiteral("-dumplog");
    request.inheritEnvironment = false;
    request.environment = {{QStringLiteral("USER"), run.userName},
                           {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin")}};
    request.timeoutMs = kPackageInstallerTimeoutMs;
    return request;
}

} // namespace HX
