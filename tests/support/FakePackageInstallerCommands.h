#pragma once
// Package installer commands for tests that behave as on macOS: every package is taken, a
// fileset's package goes to "/bin/launchctl asuser UID /usr/sbin/installer ..." and an upgrade
// package to "/usr/sbin/installer -pkg PATH -target / -verboseR", so suites script those
// programs with a FakeProcessLauncher. The test main installs them for the whole run; a test of
// the platform's own installer installs HX::nativePackageInstallerCommands().

#include "core/platform/PackageInstallerCommand.h"

namespace hxtest {

class MacLikePackageInstallerCommands : public HX::PackageInstallerCommands {
public:
    bool canInstall(const QString&) const override { return true; }
    QString uninstallableKinds() const override { return QString(); }
    HX::ProcessRequest installRequest(const HX::PackageInstallerRun& run) const override;
    HX::ProcessRequest upgradeRequest(const QString& path, int timeoutMs) const override;
};

MacLikePackageInstallerCommands& macLikePackageInstallerCommands();

// Puts the platform's own installer commands in place while it lives.
class NativePackageInstallerCommands {
public:
    NativePackageInstallerCommands();
    ~NativePackageInstallerCommands();
};

} // namespace hxtest
