// Default revision steps: the revision's own operations and the installer support.
#include "QtClient/catalog/CatalogRevisionSteps.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/installers/InstallerSupport.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/installers/InstallerInfo.h"

#include "halvex/hx_gpb/InstallersInfo.pb.h"

namespace HX {

RevisionSteps RevisionSteps::defaults()
{
    RevisionSteps steps;
    steps.checkRequirements = [](Revision r) { return r.checkRequirements(); };
    steps.needsReboot = [](Revision r) { return r.needsReboot(); };
    steps.needsAuthRestart = [](Revision r) { return r.needsAuthRestart(); };
    steps.setGuiText = [](Revision r) { r.setGuiText(); };
    // A profile's payload comes through the profile code; the files of any other revision are
    // fetched as a whole set.
    steps.downloadEveryFile = [](Revision r) {
        if (r.processFilesetContainer() != 0)
            return -1;
        return r.isProfileFileset() ? r.downloadEveryFile() : r.downloadFiles(r.files);
    };
    steps.activateAllFiles = [](Revision r) { return r.activateAllFiles(); };
    steps.makeAllFilesPassive = [](Revision r, bool report) { return r.makeAllFilesPassive(report); };
    steps.deleteAllFiles = [](Revision r, bool report) { return r.deleteAllFiles(report); };
    steps.deleteAllFilesetContainers = [](Revision r) { r.deleteAllFilesetContainers(); };
    steps.deleteFilesetContainer = [](Revision r) { r.deleteFilesetContainer(); };
    steps.updateFromOldFileset = [](Revision newer, Revision older) { return newer.updateFromOldFileset(older); };
    steps.verifyAllFilesAndFolders = [](Revision r) { return r.verifyAllFilesAndFolders(); };
    steps.isPatchInstall = [](Revision r) { return r.isPatchInstall(); };
    steps.patchInstallerNameAndPath = [](Revision r) {
        QString name, path;
        r.getPatchInstallerNameAndPath(name, path);
        return QPair<QString, QString>(name, path);
    };
    steps.installPackage = [](Revision r, const QString& path, const QString& name, const QList<QString>& arguments,
                              const gpb_installer::InstallerInfo& entry) {
        return InstallerSupport::installPackage(r, path, name, QStringList(arguments), entry);
    };
    steps.installSoftwareUpdatePackages = [](Revision r, const QString& name, const QString& softwareUpdateID,
                                             const gpb_installer::InstallerInfoList& list) {
        return InstallerSupport::installSoftwareUpdatePackages(r, name, softwareUpdateID, list);
    };
    steps.installerInfoFromPackage = [](const QString& path) { return InstallerInfo(path).getInstallerInfoList(); };
    steps.packageManager = [](Revision r) { return r.thirdPartyPackageManager(); };
    return steps;
}

} // namespace HX
