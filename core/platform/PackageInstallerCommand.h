#pragma once
// How the system's package installer is started for one package: the program, its arguments
// and its environment. On macOS "/usr/sbin/installer" runs through "/bin/launchctl asuser" in
// the signed-in user's context; on Linux only Debian packages can be installed, through
// "dpkg -i" on the dpkg database of the system root (so a test's root keeps its own).

#include "core/foundation/ProcessLauncher.h"

#include <QString>

#include <sys/types.h>

namespace HX {

struct PackageInstallerRun {
    uid_t userId = 0;
    QString userName;   // "root" when nobody is signed in
    QString packagePath;
    bool dumpLog = false; // the installer writes its whole log (debug logging)
};

// The installer's run is bounded; the shutdown flag ends it sooner.
constexpr int kPackageInstallerTimeoutMs = 3 * 60 * 60 * 1000;

// The macOS command, on every platform.
ProcessRequest macPackageInstallerRequest(const PackageInstallerRun& run);

// The platform's package installer. Production code uses the native one; tests install another.
class PackageInstallerCommands {
public:
    virtual ~PackageInstallerCommands() = default;
    // Whether the installer takes the package at path (by its kind: on Linux a ".deb").
    virtual bool canInstall(const QString& path) const = 0;
    // The kinds of package it cannot install, in words; empty when it takes every kind.
    virtual QString uninstallableKinds() const = 0;
    // The command for a fileset's package it can install.
    virtual ProcessRequest installRequest(const PackageInstallerRun& run) const = 0;
    // The command that installs a package of the client's own upgrade machinery for the whole
    // system, as the daemon: "/usr/sbin/installer -pkg PATH -target / -verboseR" on macOS,
    // dpkg on Linux (where the upgrade helper comes as a Debian package).
    virtual ProcessRequest upgradeRequest(const QString& path, int timeoutMs) const = 0;
};

PackageInstallerCommands& packageInstallerCommands();
PackageInstallerCommands& nativePackageInstallerCommands();
// Tests only: install commands (not owned; nullptr goes back to the native ones).
void installPackageInstallerCommands(PackageInstallerCommands* commands);

// Shorthands for the installed commands.
ProcessRequest packageInstallerRequest(const PackageInstallerRun& run);
// Callers report any other package as not installable here, without running anything.
bool canInstallPackage(const QString& path);
// For the one line at start that names what is not available ("macOS installer packages").
QString uninstallablePackageKinds();
ProcessRequest upgradePackageRequest(const QString& path, int timeoutMs);

} // namespace HX
