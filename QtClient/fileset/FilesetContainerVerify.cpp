// Verifying an active revision and repairing what differs from its description (self-healing).
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/settings/PathTool.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/installers/InstallerInfo.h"
#include "core/transport/GPBUtilities.h"

#include "halvex/hx_gpb/InstallersInfo.pb.h"

#include <QCoreApplication>

#include <vector>

namespace HX {
namespace {

bool neverVerified(const File& file, const QString& folderPath, const QString& installersFolder)
{
    return (file.flags & FileSystemObject::kVerificationMask) == 2 || file.name == QLatin1String(".hxplaceholder")
        || file.name == QLatin1String("regdiff.halvex")
        || (!installersFolder.isEmpty() && folderPath.startsWith(installersFolder));
}

// The receipts the installer package leaves, each with whether its version is checked.
std::vector<std::pair<gpb_installer::InstallerInfo, bool>> installerIdentifiers(const PListDocument& properties)
{
    std::vector<std::pair<gpb_installer::InstallerInfo, bool>> identifiers;
    const gpb_installer::InstallerInfoList list = FilesetContainer::installerInfoList(properties);
    for (const auto& info : list.installer_info_list())
        identifiers.emplace_back(info, true);
    if (identifiers.empty()) {
        for (const QVariant& entry : properties.value(patchInstallerIdentifier).toList()) {
            gpb_installer::InstallerInfo info;
            info.set_unique_identifier(entry.toString().toStdString());
            identifiers.emplace_back(info, false);
        }
    }
    return identifiers;
}

} // namespace

gpb_installer::InstallerInfoList FilesetContainer::installerInfoList(const PListDocument& properties)
{
    gpb_installer::InstallerInfoList list;
    const QByteArray bytes = properties.value(patchInstallerInfoList).toByteArray();
    if (bytes.isEmpty())
        return list;
    // A list that does not parse names nothing, not the part read before the fault.
    if (!GPBUtilities::parseMessage(list, bytes)) {
        list.Clear();
        return list;
    }
    LOG_DEBUG("Checking package identifier list: %1", QString::fromStdString(list.DebugString()));
    return list;
}

int FilesetContainer::verifyAllFilesAndFolders()
{
    const QString description = getNameOrIdOrBoth(true);
    if (!isActive()) {
        LOG_TRACE("Not verifying %1 as it's not active. Status: %2", description, int(status));
        return 0;
    }
    if (isProfileFileset()) {
        LOG_INFO("Verifying profile %1", description);
        verifyProfile();
        return 0;
    }
    if (isDDMAsset() || isDDMConfiguration() || isWinProfileFileset())
        return 0;
    LOG_INFO("verifyAllFilesAndFolders of %1", description);
    if (!containerProcessed && processFilesetContainer() != 0)
        return -1;
    for (auto& [id, folder] : folders)
        folder->created = false;

    LOG_INFO("Checking all %1 files of %2", files.size(), description);
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setProgressMaximum(int(files.size()));
    statusServer->setCurrentProgressValue(0);
    statusServer->setStatusText(QCoreApplication::translate("HX::FilesetContainer", "Checking Files..."));
    const QString installersFolder = PathTool::getInstallersFolder();
    FileMap repair;
    GuiProgressSteps guiProgress(*this, files.size());
    for (const auto& [id, file] : files) {
        statusServer->stepCurrentProgressValue();
        guiProgress.fileDone();
        const QSharedPointer<Folder> folder = findFolderByID(file->folderID);
        if (neverVerified(*file, folder ? folder->targetPath : QString(), installersFolder))
            continue;
        if (folder && !folder->existsOnDisk())
            folder->createFolder(*this, true);
        if (file->verifyFile())
            repair[id] = file;
    }
    if (!repair.empty()) {
        if (const int result = downloadFiles(repair); result != 0)
            return result;
        statusServer->setProgressMaximum(int(repair.size()));
        statusServer->setCurrentProgressValue(0);
        statusServer->setStatusText(QCoreApplication::translate("HX::FilesetContainer", "Activating Files..."));
        for (const auto& [id, file] : repair) {
            if (file->activateFile(filesetProperties) != 0)
                LOG_INFO("File ID %1 could not be placed at %2; trying again at the next check", id, file->targetPath);
            statusServer->stepCurrentProgressValue();
        }
    }
    if (filesetProperties.value(QStringLiteral("deleteAtVerify")).toBool())
        executeDeleteList();

    // Once the daemon is stopping the receipts cannot be asked (nothing starts): what was
    // found is no answer, and the status stays as it is.
    if (isPatchInstall() && status != kFSInstallFailed && !isShutdownRequested()) {
        const auto identifiers = installerIdentifiers(filesetProperties);
        bool installed = false;
        bool anyNamed = false;
        for (const auto& [info, checkVersion] : identifiers) {
            anyNamed = anyNamed || !info.unique_identifier().empty();
            if (InstallerInfo::isInstallerIDInstalled(info, checkVersion)) {
                setStatus(kFSInstalledSuccessfully);
                installed = true;
                break;
            }
        }
        if (!installed && anyNamed && !isShutdownRequested()) {
            QString packageName;
            QString packagePath;
            getPatchInstallerNameAndPath(packageName, packagePath);
            LOG_INFO("pkg installer: %1, failed verification, could not find installerIDs: %2", packageName,
                     filesetProperties.value(softwareUpdateID).toString());
            setStatus(kFSInstallFailed);
        }
    }

    statusServer->setCurrentProgressValue(0);
    statusServer->setProgressMaximum(0);
    statusServer->setStatusText(QCoreApplication::translate("HX::FilesetContainer", "Running..."));
    setGuiProgress(0);
    LOG_INFO("Done checking all files of %1...", description);
    return 0;
}

} // namespace HX
