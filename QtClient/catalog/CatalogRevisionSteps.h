#pragma once
// The steps the catalog's fileset operations ask of one revision: requirements, restarts, file
// activation, making passive, deletion, update, verification, installer packages and package
// managers. Each is a replaceable function so a test can make one step answer what it needs;
// the defaults hand the work to the revision and the installer support. Main thread.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class ThirdPartyPackageManager;

namespace gpb_installer {
class InstallerInfo;
class InstallerInfoList;
} // namespace gpb_installer

namespace HX {

class FilesetContainer;

struct RevisionSteps {
    using Revision = FilesetContainer&;

    // 0 met, 14 retry later, 210 skipped, anything else failed.
    std::function<int(Revision)> checkRequirements;
    std::function<bool(Revision)> needsReboot;
    std::function<bool(Revision)> needsAuthRestart;
    // Publishes the restart message of a revision that waits for the users to log out.
    std::function<void(Revision)> setGuiText;
    std::function<int(Revision)> downloadEveryFile;
    std::function<int(Revision)> activateAllFiles;
    std::function<int(Revision, bool reportStatus)> makeAllFilesPassive;
    std::function<int(Revision, bool reportStatus)> deleteAllFiles;
    std::function<void(Revision)> deleteAllFilesetContainers;
    std::function<void(Revision)> deleteFilesetContainer;
    // The newer revision takes over the disk from the older one.
    std::function<int(Revision newer, Revision older)> updateFromOldFileset;
    std::function<int(Revision)> verifyAllFilesAndFolders;
    // Installer packages.
    std::function<bool(Revision)> isPatchInstall;
    std::function<QPair<QString, QString>(Revision)> patchInstallerNameAndPath; // name, path
    std::function<int(Revision, const QString& path, const QString& name, const QList<QString>& arguments,
                      const gpb_installer::InstallerInfo& entry)>
        installPackage;
    std::function<int(Revision, const QString& name, const QString& softwareUpdateID,
                      const gpb_installer::InstallerInfoList& list)>
        installSoftwareUpdatePackages;
    // The identifiers a package file carries, read from the package itself.
    std::function<gpb_installer::InstallerInfoList(const QString& path)> installerInfoFromPackage;
    // A new package manager for the revision, null when it has none.
    std::function<std::unique_ptr<ThirdPartyPackageManager>(Revision)> packageManager;

    // Every step set to its default.
    static RevisionSteps defaults();
};

} // namespace HX
