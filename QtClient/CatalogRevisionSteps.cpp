// Default revision steps: the work on the revision's files and container through its items.
#include "QtClient/CatalogRevisionSteps.h"

#include "QtClient/Catalog.h"
#include "QtClient/File.h"
#include "QtClient/FilesetContainer.h"
#include "QtClient/Folder.h"
#include "QtClient/ServerConnection.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/installers/InstallerInfo.h"

#include <QFile>
#include <QFileInfo>

namespace HX {

namespace {

constexpr int kNotObtained = 13;     // the data could not be fetched now
constexpr int kUninstallFailed = 19; // "Uninstall failed"
// An installer that hangs is killed after an hour.
constexpr int kInstallerTimeoutMs = 3600 * 1000;

void reportStatus(FilesetContainer& revision, FilesetStatusValue status)
{
    revision.setStatus(status);
    if (revision.catalog)
        revision.catalog->sendFilesetStatus(status, revision.revisionId, revision.version, 0, revision.associationId,
                                            __FILE__, __LINE__);
}

int fetch(FilesetContainer& revision, const RevisionSteps::FileMap& files)
{
    if (files.empty())
        return 0;
    if (!revision.catalog || !revision.catalog->serverConnection())
        return kNotObtained;
    return revision.catalog->serverConnection()->downloadSubsetofFilesetFiles(revision.revisionId, revision.version,
                                                                             files);
}

// Regular files first, then links, so link targets exist.
template <typename F>
void forEachFile(FilesetContainer& revision, F&& each)
{
    for (const auto& [id, file] : revision.files)
        if (file && !file->isSymLink())
            each(*file);
    for (const auto& [id, file] : revision.files)
        if (file && file->isSymLink())
            each(*file);
}

} // namespace

RevisionSteps RevisionSteps::defaults()
{
    RevisionSteps steps;
    steps.checkRequirements = [](Revision) { return 0; };
    steps.needsReboot = [](Revision r) { return FilesetPropertyTools::requiresReboot(r.properties()); };
    steps.needsAuthRestart = [](Revision) { return false; };
    steps.setGuiText = [](Revision) {};
    steps.downloadFiles = [](Revision r, const FileMap& files) { return fetch(r, files); };
    steps.downloadEveryFile = [steps](Revision r) {
        if (r.processFilesetContainer() != 0)
            return -1;
        return steps.downloadFiles(r, r.files);
    };
    steps.activateAllFiles = [steps](Revision r) {
        if (r.processFilesetContainer() != 0)
            return -1;
        for (const auto& [id, folder] : r.folders)
            if (folder)
                folder->createFolder(r, false);
        reportStatus(r, FilesetStatusValue(21));
        FileMap missing;
        forEachFile(r, [&](File& file) {
            if (file.activateFile(r.filesetProperties) != 0
                || !file.verifyFileSizesAndCreationModification(file.targetPath))
                missing.emplace(file.fileID, r.files.at(file.fileID));
        });
        if (!missing.empty()) {
            LOG_INFO("Need to download %1 files", missing.size());
            const int fetched = steps.downloadFiles(r, missing);
            if (fetched != 0)
                return fetched;
            int failed = 0;
            for (const auto& [id, file] : missing)
                failed += file->activateFile(r.filesetProperties) != 0 ? 1 : 0;
            if (failed != 0)
                return kNotObtained;
        }
        if (r.executeAllFilesetExecutables(ActivationState(3)) != 0)
            return 22;
        r.filesActive = true;
        reportStatus(r, steps.isPatchInstall(r) ? FilesetStatusValue(10) : FilesetStatusValue(4));
        return 0;
    };
    steps.makeAllFilesPassive = [](Revision r, bool report) {
        if (r.processFilesetContainer() != 0)
            return -1;
        int failed = 0;
        forEachFile(r, [&](File& file) {
            failed += (file.isSymLink() ? file.makeSymLinkPassive() : file.makeFilePassive()) != 0 ? 1 : 0;
        });
        if (failed != 0)
            return kUninstallFailed;
        r.filesActive = false;
        if (report)
            reportStatus(r, FilesetStatusValue(5));
        else
            r.setStatus(FilesetStatusValue(5));
        return 0;
    };
    steps.deleteAllFiles = [](Revision r, bool report) {
        if (r.processFilesetContainer() != 0)
            return -1;
        int failed = 0;
        forEachFile(r, [&](File& file) {
            file.deletePassiveFile();
            if (QFileInfo(file.targetPath).exists() || QFileInfo(file.targetPath).isSymLink())
                failed += file.deleteActiveFile() != 0 ? 1 : 0;
        });
        if (failed != 0)
            return kUninstallFailed;
        r.filesActive = false;
        if (report)
            reportStatus(r, FilesetStatusValue(6));
        else
            r.setStatus(FilesetStatusValue(6));
        return 0;
    };
    steps.deleteFilesetContainer = [](Revision r) { FileSystem::deleteFileAtPath(r.containerPath()); };
    steps.deleteAllFilesetContainers = [](Revision r) {
        const QString path = r.containerPath();
        return !QFile::exists(path) || FileSystem::deleteFileAtPath(path) ? 0 : kUninstallFailed;
    };
    steps.updateFromOldFileset = [steps](Revision newer, Revision older) {
        // Files the new version no longer has leave; the others are fetched and put in place.
        QSet<QString> kept;
        for (const auto& [id, file] : newer.files)
            kept.insert(file->targetPath);
        for (const auto& [id, file] : older.files)
            if (!kept.contains(file->targetPath))
                file->deleteActiveFile();
        const int fetched = steps.downloadFiles(newer, newer.files);
        if (fetched != 0)
            return fetched;
        int failed = 0;
        forEachFile(newer, [&](File& file) { failed += file.activateFile(newer.filesetProperties) != 0 ? 1 : 0; });
        if (failed != 0)
            return kNotObtained;
        newer.filesActive = older.filesActive;
        newer.setStatus(older.status);
        return 0;
    };
    steps.verifyAllFilesAndFolders = [steps](Revision r) {
        if (r.processFilesetContainer() != 0)
            return -1;
        FileMap failed;
        forEachFile(r, [&](File& file) {
            if (file.verifyFile())
                failed.emplace(file.fileID, r.files.at(file.fileID));
        });
        if (failed.empty())
            return 0;
        LOG_INFO("Repairing %1 files of %2", failed.size(),
                 FilesetContainer::getLogDescription(r.name, r.filesetId, r.revisionName, r.revisionId, true));
        const int fetched = steps.downloadFiles(r, failed);
        if (fetched != 0)
            return fetched;
        for (const auto& [id, file] : failed)
            if (file->activateFile(r.filesetProperties) != 0)
                return kNotObtained;
        return 0;
    };
    steps.isPatchInstall = [](Revision r) { return r.patchInstaller; };
    steps.patchInstallerNameAndPath = [](Revision r) {
        const QString name = FilesetPropertyTools::getPatchInstallerName(r.properties());
        for (const auto& [id, file] : r.files)
            if (file->name == name)
                return QPair<QString, QString>(name, file->targetPath);
        return QPair<QString, QString>(name, QString());
    };
    steps.installPackage = [](Revision, const QString& path, const QString& name, const QList<QString>& arguments,
                              const gpb_installer::InstallerInfo&) {
        // The arguments go to the installer as they are, never through a shell.
        const bool debian = InstallerInfo(path).type == InstallerInfo::Deb;
        QStringList argv = debian ? QStringList{QStringLiteral("-i"), path}
                                  : QStringList{QStringLiteral("-pkg"), path, QStringLiteral("-target"), QStringLiteral("/")};
        argv << arguments;
        const ProcessResult result = runProcess(ProcessRequest::command(
            debian ? QStringLiteral("/usr/bin/dpkg") : QStringLiteral("/usr/sbin/installer"), argv, kInstallerTimeoutMs));
        if (result.succeeded())
            return 0;
        LOG_WARN("Installer %1 failed: outcome %2, exit code %3 %4", name, int(result.outcome), result.exitCode,
                 result.errorText);
        return 8;
    };
    steps.installSoftwareUpdatePackages = [](Revision, const QString&, const QString&,
                                             const gpb_installer::InstallerInfoList&) { return 8; };
    steps.installerInfoFromPackage = [](const QString& path) { return InstallerInfo(path).getInstallerInfoList(); };
    steps.hasPackageManager = [](Revision) { return false; };
    steps.packageManagerInstall = [](Revision) { return 0; };
    steps.packageManagerVerify = [](Revision) {};
    return steps;
}

} // namespace HX
