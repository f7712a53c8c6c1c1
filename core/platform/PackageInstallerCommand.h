#pragma once
// How the system's package installer is started for one package: the program, its arguments
// and its environment. On macOS "/usr/sbin/installer" runs through "/bin/launchctl asuser" in
// the signed-in user's context; on Linux a ".deb" goes through "dpkg -i" and anything else is
// given the macOS command, which fails to start there.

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
// The command of the platform this build runs on.
ProcessRequest packageInstallerRequest(const PackageInstallerRun& run);

} // namespace HX
