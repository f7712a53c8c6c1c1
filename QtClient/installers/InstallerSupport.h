#pragma once
// Runs the installer packages that filesets deliver: the system installer with its output in
// a per-revision log, a receipt for packages that leave none, one success or failure marker
// for the last run of any revision, and the package and its empty staging folder removed
// afterwards. Also has the daemon's own service definition checked (re-created when missing).
//
// Static operations only; synchronous on the caller's thread. Results: 0 success, -1 nothing
// to install, -97 a package this platform cannot install, -1000 the receipt could not be
// written, -1002 the daemon's stop cut the install short (or came before it), else the
// installer's exit code.

#include "halvex/hx_gpb/InstallersInfo.pb.h"

#include <QString>
#include <QStringList>

namespace HX {
class FilesetContainer;
}

class InstallerSupport {
public:
    static constexpr int kReceiptFailed = -1000;
    // The package is of a kind this platform cannot install (a macOS package on Linux).
    static constexpr int kNotOnThisPlatform = -97;
    // The daemon is stopping: the install did not run to its end (or did not start). No marker
    // is written and the package is kept, so the next start installs it.
    static constexpr int kStopped = -1002;

    static QString installerLogFolder();   // "/usr/local/etc/HalvexInstallerLogfiles" below the system root
    static QString successMarkerPath();
    static QString failureMarkerPath();
    static QString receiptsFolder();       // "/var/db/receipts"

    // Runs the platform install, then deletes the package path and its empty staging folder
    // (kept when the stop cut the install short).
    // The parameters are accepted and not used: the installer's command line is fixed.
    static int installPackage(const HX::FilesetContainer& revision, const QString& path, const QString& name,
                              const QStringList& parameters, const gpb_installer::InstallerInfo& description);
    static int platformSpecific_installPackage(const HX::FilesetContainer& revision, const QString& path,
                                               const QString& name, const QStringList& parameters,
                                               const gpb_installer::InstallerInfo& description);
    // Every named package of the list from the software-update staging folder, which is deleted
    // afterwards; 0 when any package installed.
    static int installSoftwareUpdatePackages(const HX::FilesetContainer& revision, const QString& name,
                                             const QString& softwareUpdateId,
                                             gpb_installer::InstallerInfoList list);
    static int platformSpecific_installSoftwareUpdatePackages(const HX::FilesetContainer& revision,
                                                              const QString& softwareUpdateId,
                                                              const QString& stagingFolder,
                                                              const gpb_installer::InstallerInfoList& list);
    // True when the package's folder was a "FlatPackage-" folder directly in the installers
    // folder, held nothing but ".DS_Store" files and was removed.
    static bool removeEmptyFlatPackageStagingFolder(const QString& path, const QString& installersFolder);
    // Writes the receipt of a payload-free package unless one is known; 0 or kReceiptFailed.
    static int createReceiptForPKG(const QString& packagePath, const gpb_installer::InstallerInfo& description);
    // Re-creates the daemon's service definition when missing; re-enables a disabled one.
    static void setupLoginItem();
};
