// The Linux installer commands: Debian packages through dpkg as the daemon, on the dpkg database
// of the system root; any other kind refused before anything runs.
#include "core/foundation/SystemRoot.h"
#include "core/platform/PackageInstallerCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(PackageInstallerCommand, DebianPackagesGoThroughDpkgOnTheRootsOwnDatabase)
{
    const HX::PackageInstallerCommands& linux = HX::nativePackageInstallerCommands();
    HX::PackageInstallerRun run;
    // A user is named in the run so that the check for a request without a user ID below means
    // something.
    run.userId = 501;
    run.userName = QStringLiteral("ada");
    run.packagePath = HX::systemPath(QStringLiteral("/usr/local/etc/HalvexInstallers/tool_1.0_amd64.deb"));
    const QString root = HX::systemRoot();
    // With the real root there would be no separate database, and the directory options checked
    // below would be absent.
    ASSERT_NE(root, "/") << "tests run in a root of their own";

    // Install and upgrade must build the same kind of command. The requests are only inspected,
    // never run, so the package need not exist.
    for (const HX::ProcessRequest& request : {linux.installRequest(run), linux.upgradeRequest(run.packagePath, 720000)}) {
        EXPECT_EQ(request.program, "/usr/bin/dpkg");
        // dpkg takes the package right after -i, so these two come last and the options stand
        // before them.
        EXPECT_EQ(request.arguments.mid(request.arguments.size() - 2), QStringList({"-i", run.packagePath}));
        EXPECT_TRUE(request.arguments.contains("--admindir=" + HX::systemPath("/var/lib/dpkg")));
        EXPECT_TRUE(request.arguments.contains("--instdir=" + root));
        EXPECT_TRUE(request.arguments.contains("--log=" + HX::systemPath("/var/log/dpkg.log")))
            << "the machine's own dpkg log is not written either";
        EXPECT_FALSE(request.userId.has_value()) << "system packages are installed by the daemon, not the user";
        EXPECT_FALSE(request.inheritEnvironment);
    }
    // The caller's time limit goes into the request unchanged.
    EXPECT_EQ(linux.upgradeRequest(run.packagePath, 1234).timeoutMs, 1234);

    // On a computer dpkg is left at its own database.
    HX::setSystemRoot(QStringLiteral("/"));
    const HX::ProcessRequest plain = linux.installRequest(run);
    // The test's root is put back as soon as the request is built, so nothing after this line
    // works on the machine's own root.
    HX::setSystemRoot(root);
    EXPECT_EQ(plain.arguments, QStringList({"-i", run.packagePath}));
}

TEST(PackageInstallerCommand, OnlyDebianPackagesCanBeInstalled)
{
    const HX::PackageInstallerCommands& linux = HX::nativePackageInstallerCommands();
    // Only a name ending in .deb in lower case is accepted; .DEB and .deb.tar are refused.
    const struct {
        const char* path;
        bool installable;
    } cases[] = {
        {"/tmp/tool_1.0_all.deb", true},
        {"/tmp/Tool.pkg", false},
        {"/tmp/Tool.mpkg", false},
        {"/tmp/tool.DEB", false},
        {"/tmp/tool.deb.tar", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linux.canInstall(QString::fromUtf8(c.path)), c.installable) << c.path;
    EXPECT_EQ(linux.uninstallableKinds(), "macOS installer packages");
}

} // namespace
