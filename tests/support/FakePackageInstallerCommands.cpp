/*
 * Builds the macOS installer requests on whatever platform the tests run, and lets a scope switch
 * to the native commands. The requests are just descriptions of a process; nothing is launched
 * here.
 */
#include "support/FakePackageInstallerCommands.h"

namespace hxtest {

HX::ProcessRequest MacLikePackageInstallerCommands::installRequest(const HX::PackageInstallerRun& run) const
{
    return HX::macPackageInstallerRequest(run);
}

HX::ProcessRequest MacLikePackageInstallerCommands::upgradeRequest(const QString& path, int timeoutMs) const
{
    return HX::ProcessRequest::command(
        QStringLiteral("/usr/sbin/installer"),
        {QStringLiteral("-pkg"), path, QStringLiteral("-target"), QStringLiteral("/"), QStringLiteral("-verboseR")},
        timeoutMs);
}

MacLikePackageInstallerCommands& macLikePackageInstallerCommands()
{
    // A function-local static, so the installed pointer stays valid after the call returns.
    static MacLikePackageInstallerCommands commands;
    return commands;
}

NativePackageInstallerCommands::NativePackageInstallerCommands()
{
    HX::installPackageInstallerCommands(&HX::nativePackageInstallerCommands());
}

NativePackageInstallerCommands::~NativePackageInstallerCommands()
{
    // Puts the macOS-like commands back whatever was installed before, so these scopes do not
    // nest.
    HX::installPackageInstallerCommands(&macLikePackageInstallerCommands());
}

} // namespace hxtest
