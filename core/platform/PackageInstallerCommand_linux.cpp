#include "core/platform/PackageInstallerCommand.h"

#include "core/platform/LinuxDpkg.h"

namespace HX {
namespace {

// dpkg installs for the whole system: it runs as the daemon (root), never as the user.
ProcessRequest dpkgInstall(const QString& path, int timeoutMs)
{
    ProcessRequest request;
    request.program = QStringLiteral("/usr/bin/dpkg");
    request.arguments = dpkgRootOptions();
    request.arguments << QStringLiteral("-i") << path;
    request.inheritEnvironment = false;
    request.environment = {{QStringLiteral("USER"), QStringLiteral("root")},
                           {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin")},
                           {QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive")}};
    request.timeoutMs = timeoutMs;
    return request;
}

class DpkgInstallerCommands final : public PackageInstallerCommands {
public:
    bool canInstall(const QString& path) const override { return path.endsWith(QLatin1String(".deb")); }
    QString uninstallableKinds() const override { return QStringLiteral("macOS installer packages"); }
    ProcessRequest installRequest(const PackageInstallerRun& run) const override
    {
        return dpkgInstall(run.packagePath, kPackageInstallerTimeoutMs);
    }
    ProcessRequest upgradeRequest(const QString& path, int timeoutMs) const override
    {
        return dpkgInstall(path, timeoutMs);
    }
};

} // namespace

PackageInstallerCommands& nativePackageInstallerCommands()
{
    static DpkgInstallerCommands commands;
    return commands;
}

} // namespace HX
