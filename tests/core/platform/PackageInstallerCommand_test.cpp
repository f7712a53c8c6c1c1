// The installer command of this platform: a Debian package goes through dpkg as the daemon,
// anything else gets the macOS installer command.
#include "core/platform/PackageInstallerCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(PackageInstallerCommand, DebianPackagesGoThroughDpkgAndOthersKeepTheInstallerCommand)
{
    HX::PackageInstallerRun run;
    run.userId = 501;
    run.userName = QStringLiteral("ada");
    run.packagePath = QStringLiteral("/usr/local/etc/HalvexInstallers/tool_1.0_amd64.deb");
    const HX::ProcessRequest deb = HX::packageInstallerRequest(run);
    EXPECT_EQ(deb.program, "/usr/bin/dpkg");
    EXPECT_EQ(deb.arguments, QStringList({"-i", run.packagePath}));
    EXPECT_FALSE(deb.userId.has_value()) << "system packages are installed by the daemon, not the user";
    EXPECT_FALSE(deb.inheritEnvironment);

    run.packagePath = QStringLiteral("/usr/local/etc/HalvexInstallers/Tool.pkg");
    const HX::ProcessRequest pkg = HX::packageInstallerRequest(run);
    EXPECT_EQ(pkg.program, "/bin/launchctl");
    EXPECT_EQ(pkg.arguments.mid(0, 5), QStringList({"asuser", "501", "/usr/sbin/installer", "-pkg", run.packagePath}));
    EXPECT_EQ(pkg.environment.value("USER"), "ada");
}

} // namespace
