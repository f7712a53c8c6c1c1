// Activating a revision: its folders, its files moved from their passive copies into place,
// missing ones fetched again, the activation scripts, the delete list and the final status.
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/fileset/RevisionDownloadHandle.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/fileset/ServerLinkViews.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/platform/ProcessHelpers.h"

#include <QFileInfo>

#include <algorithm>

#include <mutex>
#include <vector>

namespace HX {
namespace {

constexpr int kScriptFailure = 22;
constexpr int kPolicyFileset = 11;
constexpr int kCouldNotObtainNow = 13;

std::mutex s_filesFetcherMutex;
FilesetContainer::FilesFetcher s_filesFetcher;

bool isRegistryDifferenceFile(const File& file)
{
    return file.name == QLatin1String("RegDiff.xml") || file.name == QLatin1String("regdiff.halvex");
}

void applySecurityDescriptor(const File& file)
{
    if (file.securityDescriptor.isEmpty())
        return;
    HXFileMetadata metadata(file.targetPath);
    if (!metadata.setSecurityDescriptor(file.securityDescriptor))
        LOG_INFO("Could not apply the access list of file ID %1 to %2", file.fileID, file.targetPath);
}

} // namespace

void FilesetContainer::setFilesFetcher(FilesFetcher fetcher)
{
    std::lock_guard<std::mutex> lock(s_filesFetcherMutex);
    s_filesFetcher = std::move(fetcher);
}

int FilesetContainer::downloadFiles(const FileMap& files)
{
    FilesFetcher fetcher;
    {
        std::lock_guard<std::mutex> lock(s_filesFetcherMutex);
        fetcher = s_filesFetcher;
    }
    if (fetcher)
        return fetcher(revisionId, version, files);
    if (catalog && catalog->serverConnection()) {
        RevisionDownloadHandle held = RevisionDownloadHandle::heldFor(*this);
        return catalog->serverConnection()->downloadSubsetofFilesetFiles(held, version, filesToFetch(files));
    }
    LOG_INFO("No server connection to fetch %1 files of %2", files.size(), getLogDescription(name, filesetId, revisionName, revisionId, true));
    return kCouldNotObtainNow;
}

void FilesetContainer::reportStatus(FilesetStatusValue value)
{
    if (catalog)
        catalog->sendFilesetStatus(value, revisionId, version, 0, associationId, __FILE__, __LINE__);
}

int FilesetContainer::activateAllFiles()
{
    if (!containerProcessed && processFilesetContainer() != 0)
        return -1;
    if (isProfileFileset())
        return installProfile();
    if (isDDMAsset() || isDDMConfiguration()) {
        activationComplete();
        return 0;
    }
    if (isHalvexPolicy())
        return kPolicyFileset;

    HXSingleton<AllUsers>::instance()->repairMode = false;
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setProgressMaximum(int(files.size() + folders.size()));
    statusServer->setCurrentProgressValue(0);
    setGuiText();

    const QString description = getNameOrIdOrBoth(true);
    LOG_INFO("Create all folders of fileset ID %1, version %2", description, version);
    createAllFolders();

    LOG_INFO("Activate all files of %1, version %2", description, version);
    reportStatus(kFSActivating);
    setStatus(kFSActivating);

    std::vector<QSharedPointer<File>> needDownload;
    GuiProgressSteps guiProgress(*this, files.size());
    // Regular files first so that the links' targets exist when the links are made.
    for (const auto& [id, file] : files) {
        if (isRegistryDifferenceFile(*file) || file->isSymLink())
            continue;
        // A stop ends the activation between two files; the next start activates it anew.
        if (isShutdownRequested())
            return kFSClientAboutToClose;
        statusServer->stepCurrentProgressValue();
        guiProgress.fileDone();
        if (file->activateFile(filesetProperties) != 0 || !file->verifyFileSizesAndCreationModification(file->targetPath))
            needDownload.push_back(file);
    }
    for (const auto& [id, file] : files) {
        if (isRegistryDifferenceFile(*file) || !file->isSymLink())
            continue;
        statusServer->stepCurrentProgressValue();
        const int result = file->activateFile(filesetProperties);
        if (result != 0 || !file->verifyFileSizesAndCreationModification(file->targetPath))
            needDownload.push_back(file);
        else
            applySecurityDescriptor(*file);
    }

    if (isShutdownRequested())
        return kFSClientAboutToClose;
    bool allPlaced = true;
    bool roomLacking = false;
    if (!needDownload.empty()) {
        LOG_INFO("Need to download %1 files", needDownload.size());
        FileMap toFetch;
        for (const auto& file : needDownload)
            toFetch[file->fileID] = file;
        if (const int result = downloadFiles(toFetch); result != 0)
            return result;
        LOG_INFO("Activating %1 downloaded files", needDownload.size());
        for (const auto& file : needDownload) {
            const int result = file->activateFile(filesetProperties);
            if (result == 0 && file->isSymLink())
                applySecurityDescriptor(*file);
            // Not marked active while a file is missing: the revision stays activating and the
            // next activation completes it.
            if (result != 0) {
                LOG_INFO("File ID %1 could not be placed at %2 after fetching it", file->fileID, file->targetPath);
                allPlaced = false;
                // A volume without room for it is a full disk, tried again later; anything else
                // in the way waits for the next plan.
                const quint64 size = quint64(std::max<qint64>(file->dataForkSize, 0))
                    + quint64(std::max<qint64>(file->resourceForkSize, 0));
                const QString folder = QFileInfo(file->targetPath).absolutePath();
                roomLacking = roomLacking || (QFileInfo(folder).isDir() && getFreeSpaceAtPath(folder) < size);
            }
        }
    }
    LOG_INFO("Done activating all %1 files of %2, version %3", files.size(), description, version);
    // The scripts would run on an incomplete revision, and again when it is activated anew.
    if (!allPlaced)
        return roomLacking ? kFSDiskFull : kCouldNotObtainNow;

    if (const int result = executeAllFilesetExecutables(kActivationStateActivation); result != 0) {
        if (result == kScriptStopped)
            return kFSClientAboutToClose; // not a failure: the activation runs again at the next start
        LOG_DEBUG("An activation script of %1 failed with error %2", description, result);
        return kScriptFailure;
    }
    executeDeleteList();
    activationComplete();
    return 0;
}

void FilesetContainer::setGuiProgress(double fraction) const
{
    if (catalog != nullptr && catalog->kioskServer() != nullptr)
        catalog->setGuiProgress(fraction);
}

FilesetContainer::GuiProgressSteps::GuiProgressSteps(const FilesetContainer& owner, std::size_t files)
    : m_owner(owner)
    , m_remaining(files)
    , m_step(files < 5 ? 1 : files / 5)
{
}

void FilesetContainer::GuiProgressSteps::fileDone()
{
    if (m_remaining > 0)
        --m_remaining;
    if (m_remaining % 500 == 0 || m_remaining % m_step == 0)
        m_owner.setGuiProgress(StatusServer::instance()->getProgressPercentage());
}

int FilesetContainer::createAllFolders()
{
    LOG_DEBUG("about to create %1 folders for %2, version %3", folders.size(), getNameOrIdOrBoth(true), version);
    for (auto& [id, folder] : folders)
        folder->created = false;
    StatusServer* statusServer = StatusServer::instance();
    int result = 0;
    for (auto& [id, folder] : folders) {
        statusServer->stepCurrentProgressValue();
        result = folder->createFolder(*this, false);
    }
    return result;
}

void FilesetContainer::activationComplete()
{
    FilesetStatusValue finalStatus = kFSActive;
    if (isPatchInstall() || isWingetFileset() || isAutoPkgFileset() || isLinuxAptFileset()) {
        finalStatus = kFSInstallerRunning;
    } else if (isProfileFileset()) {
        if (!containerProcessed)
            processFilesetContainer();
        finalStatus = isMDMProfileFileset(isSystemProfileFileset() ? 1 : 2) ? kFSHandledViaMdm : kFSProfileInstalled;
    } else if (isWinProfileFileset() || isDDMAsset() || isDDMConfiguration()) {
        finalStatus = kFSHandledViaMdm;
    }
    setStatus(finalStatus);
    filesActive = true;
    reportStatus(finalStatus);
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setCurrentProgressValue(0);
    statusServer->setProgressMaximum(0);
    LOG_DEBUG("Fileset set as Active: %1", isActive());
}

QSharedPointer<File> FilesetContainer::findFileByName(const QString& fileName) const
{
    for (const auto& [id, file] : files)
        if (file->name == fileName)
            return file;
    return {};
}

QSharedPointer<File> FilesetContainer::findFileByID(uint fileId) const
{
    const auto it = files.find(fileId);
    return it == files.end() ? QSharedPointer<File>() : it->second;
}

void FilesetContainer::activateRegistry(const QSharedPointer<File>&) {}

} // namespace HX
