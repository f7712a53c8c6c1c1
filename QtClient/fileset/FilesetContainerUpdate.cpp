// Updating a revision from its older version without installing it again: new files fetched,
// moved, renamed and re-attributed items adjusted, dropped ones removed.
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/status/StatusTexts.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/status/StatusServer.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace HX {
namespace {

constexpr int kPolicyFileset = 11;
constexpr quint32 kLockedOSFlag = quint32(HXFileMetadata::kLocked) << 24;

struct Counters {
    int moved = 0;
    int renamed = 0;
    int added = 0;
    int attributes = 0;
    int acls = 0;
    int total() const { return moved + renamed + added + attributes + acls; }
};

void logCounters(const char* what, const Counters& counters)
{
    if (counters.total() == 0)
        return;
    LOG_INFO("%1 modifications: %2 (moved: %3, renamed: %4, added %5, attributes: %6, acls: %7)", what,
             counters.total(), counters.moved, counters.renamed, counters.added, counters.attributes, counters.acls);
}

bool sameAccess(const accessRecord& a, const accessRecord& b)
{
    return a.uid == b.uid && a.gid == b.gid && a.mode == b.mode;
}

void setDescriptor(const QString& path, const QByteArray& descriptor)
{
    HXFileMetadata metadata(path);
    if (!metadata.setSecurityDescriptor(descriptor))
        LOG_INFO("Could not apply the access list to %1", path);
}

bool moveItem(const QString& source, const QString& target)
{
    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    if (allUsers->isAllUsersFile(source) || allUsers->isAllUsersFile(target))
        return allUsers->unlockSourcePathThenMoveToTargetPath(source, target);
    return PathTool::unlockSourcePathThenMoveToTargetPath(source, target);
}

QString inFolder(const QSharedPointer<Folder>& folder, const QString& name)
{
    QString path = folder->targetPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return PathTool::makeFullPath(path + name);
}

bool listedForExecution(const PListDocument& properties, uint fileId)
{
    return FilesetPropertyTools::parseExecuteFileData(properties).contains(fileId);
}

} // namespace

void FilesetContainer::moveOneFile(const QSharedPointer<File>& file, const QSharedPointer<Folder>& from,
                                   const QSharedPointer<Folder>& to)
{
    if (!file || !from || !to)
        return;
    const QString source = inFolder(from, file->name);
    const QString target = inFolder(to, file->name);
    if (moveItem(source, target))
        LOG_DEBUG("Moved file %1 ID: %2 to new location %3", source, file->fileID, target);
    else
        LOG_INFO("Error moving file %1 ID: %2 to new location %3", source, file->fileID, target);
}

void FilesetContainer::renameOneFile(const QSharedPointer<File>& oldFile, const QSharedPointer<File>& newFile,
                                     const QSharedPointer<Folder>& folder)
{
    if (!oldFile || !newFile || !folder)
        return;
    const QString source = inFolder(folder, oldFile->name);
    const QString target = inFolder(folder, newFile->name);
    if (moveItem(source, target))
        LOG_DEBUG("Renamed file %1 ID: %2 to file %3", source, oldFile->fileID, target);
    else
        LOG_INFO("Error renaming file %1 ID: %2 to file %3", source, oldFile->fileID, target);
}

bool FilesetContainer::moveFolder(const QSharedPointer<Folder>& newFolder, const QSharedPointer<Folder>& oldFolder,
                                  FilesetContainer& old)
{
    const QString path = newFolder->targetPath;
    const QFileInfo info(path);
    const QString containing = info.absolutePath();
    if (info.exists() && !info.isDir()) {
        LOG_INFO("Error creating moved folder ID: %1 at new location. A file already exists at this location (%2)",
                 newFolder->folderID, containing);
        return false;
    }
    if (!info.exists()) {
        const QString root = old.getRootPath();
        if (!QDir::cleanPath(path).startsWith(QDir::cleanPath(root)) || !QDir().mkpath(path)) {
            LOG_INFO("Error creating moved folder ID: %1 at new location: %2", newFolder->folderID, containing);
            return false;
        }
    }
    LOG_DEBUG("Moved folder %1 ID: %2 to new location %3", oldFolder->targetPath, newFolder->folderID, containing);
    for (const auto& [id, file] : old.files)
        if (file->folderID == oldFolder->folderID)
            moveOneFile(file, oldFolder, newFolder);
    return true;
}

int FilesetContainer::updatePassiveFileset(FilesetContainer& old)
{
    FileMap added;
    for (const auto& [id, file] : files)
        if (!old.files.count(id))
            added[id] = file;
    if (!added.empty()) {
        if (const int result = downloadFiles(added); result != 0)
            return result;
        for (const auto& [id, file] : added)
            file->activateFile(filesetProperties);
    }
    for (const auto& [id, file] : old.files)
        if (!files.count(id))
            file->deletePassiveFile();
    filesActive = false;
    return 0;
}

namespace {

// The new version's files the old one lacks, fetched before anything on disk changes.
int downloadAddedFiles(FilesetContainer& current, const FilesetContainer& old)
{
    LOG_INFO("Download all new files:");
    FilesetContainer::FileMap added;
    for (const auto& [id, file] : current.files)
        if (!old.files.count(id))
            added[id] = file;
    if (const int result = current.downloadFiles(added); result != 0)
        return result;
    LOG_INFO("Done downloading %1 new files", added.size());
    return 0;
}

void createAddedFolders(FilesetContainer& current, const FilesetContainer& old)
{
    LOG_INFO("Create all new folders:");
    int newFolders = 0;
    for (const auto& [id, folder] : current.folders) {
        if (!old.folders.count(id)) {
            folder->createFolder(current, false);
            ++newFolders;
        }
    }
    LOG_INFO("Done creating %1 new folders", newFolders);
}

// Renames, moves and re-attributes the folders both versions have.
void carryFolders(FilesetContainer& current, FilesetContainer& old)
{
    LOG_INFO("Check for folder modifications:");
    const bool ignoreFolderPermissions = current.filesetProperties.value(QStringLiteral("ignoreFolderPermissions")).toBool();
    Counters folderCounters;
    for (const auto& [id, folder] : current.folders) {
        const auto oldIt = old.folders.find(id);
        if (oldIt == old.folders.end() || !oldIt->second->existsOnDisk()) {
            folder->createFolder(current, false);
            ++folderCounters.added;
            continue;
        }
        const QSharedPointer<Folder>& oldFolder = oldIt->second;
        if (folder->name != oldFolder->name
            && PathTool::unlockSourcePathThenMoveToTargetPath(oldFolder->targetPath, folder->targetPath))
            ++folderCounters.renamed;
        if (folder->parentFolderID != oldFolder->parentFolderID || folder->targetPath != oldFolder->targetPath) {
            ++folderCounters.moved;
            FilesetContainer::moveFolder(folder, oldFolder, old);
        }
        if (!ignoreFolderPermissions) {
            if (!sameAccess(folder->access, oldFolder->access)) {
                ++folderCounters.attributes;
                folder->setFolderAccess();
            }
            if (folder->securityDescriptor != oldFolder->securityDescriptor) {
                ++folderCounters.acls;
                setDescriptor(folder->targetPath, folder->securityDescriptor);
            }
        }
        if (folder->osFlags != oldFolder->osFlags) {
            ++folderCounters.attributes;
            HXFileMetadata::setFlags(folder->osFlags, folder->targetPath);
        }
    }
    logCounters("Folder", folderCounters);
    LOG_INFO("Done checking for folder modifications");
}

// Deletes the old version's files the new one dropped, unless another revision uses them.
void deleteDroppedFiles(const FilesetContainer& current, FilesetContainer& old)
{
    LOG_INFO("Check for files to be deleted:");
    int deletedFiles = 0;
    bool askedForPaths = false;
    std::unordered_set<QString> inUse;
    for (const auto& [id, oldFile] : old.files) {
        if (oldFile->name == QLatin1String(".hxplaceholder") || current.files.count(id)
            || (oldFile->flags & FileSystemObject::kVerificationMask) == 2)
            continue;
        LOG_DEBUG("Deleting obsolete file: %1", oldFile->targetPath);
        if (!askedForPaths) {
            askedForPaths = true;
            if (current.catalog)
                current.catalog->getAllWaitingAndActivepaths(inUse, current.revisionId);
        }
        if (inUse.count(oldFile->targetPath) || current.neverOverwritePaths.contains(oldFile->targetPath)
            || current.overwriteIfOlderPaths.contains(oldFile->targetPath)) {
            LOG_DEBUG("FilesetContainer::updateFromOldFileset() didn't delete file %1 because it is used by another "
                      "fileset or has no-overwrite options",
                      oldFile->targetPath);
            continue;
        }
        oldFile->deleteActiveFile();
        ++deletedFiles;
    }
    LOG_INFO("Done deleting %1 obsolete files", deletedFiles);
}

// Activates added files and moves, renames and re-attributes kept ones; the IDs of the files to
// run afterwards.
std::vector<uint> carryFiles(FilesetContainer& current, const FilesetContainer& old)
{
    LOG_INFO("Check for file modifications:");
    std::vector<uint> runList;
    Counters fileCounters;
    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    for (const auto& [id, file] : current.files) {
        const auto oldIt = old.files.find(id);
        if (oldIt == old.files.end()) {
            ++fileCounters.added;
            file->activateFile(current.filesetProperties);
            if (!file->fileShouldBeIgnoredForDeployment() && listedForExecution(current.filesetProperties, id))
                runList.push_back(id);
            continue;
        }
        const QSharedPointer<File>& oldFile = oldIt->second;
        const bool oldListed = listedForExecution(old.filesetProperties, id);
        const bool runAgain = oldListed && oldFile->fileShouldBeIgnoredForDeployment();
        if (file->fileShouldBeIgnoredForDeployment())
            continue;
        if (FileSystem::isFilePathOnDiskLocked(oldFile->targetPath))
            FileSystem::unlockFileAtPath(oldFile->targetPath);
        if (file->folderID != oldFile->folderID) {
            ++fileCounters.moved;
            FilesetContainer::moveOneFile(oldFile, old.findFolderByID(oldFile->folderID), current.findFolderByID(file->folderID));
        }
        if (file->name != oldFile->name) {
            ++fileCounters.renamed;
            // After a move the file already lies in the new folder.
            const QSharedPointer<Folder> folder = file->folderID != oldFile->folderID
                                                      ? current.findFolderByID(file->folderID)
                                                      : old.findFolderByID(oldFile->folderID);
            FilesetContainer::renameOneFile(oldFile, file, folder);
        }
        const bool allUsersPath = allUsers->isAllUsersFile(file->targetPath);
        if (!sameAccess(file->access, oldFile->access)) {
            ++fileCounters.attributes;
            if (allUsersPath)
                allUsers->updateModeForFile(*file);
            else
                file->setFileAccess();
        }
        if (file->securityDescriptor != oldFile->securityDescriptor) {
            ++fileCounters.acls;
            if (allUsersPath)
                allUsers->setSecurityDescriptorForPath(file->targetPath, file->securityDescriptor);
            else
                setDescriptor(file->targetPath, file->securityDescriptor);
        }
        if (file->flags != oldFile->flags)
            ++fileCounters.attributes;
        if ((file->osFlags & kLockedOSFlag) != 0 || file->osFlags != oldFile->osFlags) {
            ++fileCounters.attributes;
            if (allUsersPath)
                allUsers->updateOSFlagsForFile(*file);
            else
                HXFileMetadata::setFlags(file->osFlags, file->targetPath);
        }
        if (runAgain || (listedForExecution(current.filesetProperties, id) && !oldListed))
            runList.push_back(id);
    }
    logCounters("File", fileCounters);
    LOG_INFO("Done checking for file modifications");
    return runList;
}

void removeDroppedFolders(const FilesetContainer& current, FilesetContainer& old)
{
    LOG_INFO("Check for folders to be deleted:");
    int deletedFolders = 0;
    for (const auto& [id, oldFolder] : old.folders) {
        if (current.folders.count(id) || !oldFolder->isDeletable())
            continue;
        old.deleteEmptyFilesetFoldersInFolder(id);
        ++deletedFolders;
    }
    LOG_INFO("Done deleting %1 obsolete and empty folders", deletedFolders);
}

// Runs the listed files and records each exit in the catalog; the status the update ends in.
FilesetStatusValue runUpdateScripts(FilesetContainer& current, const std::vector<uint>& runList)
{
    FilesetStatusValue result = kFSActive;
    for (const uint id : runList) {
        const QSharedPointer<File> file = current.findFileByID(id);
        if (!file)
            continue;
        gpb_client::FileToExecute options;
        FilesetPropertyTools::getExecuteDataForFile(id, current.filesetProperties, options);
        file->win64Ready = FilesetContainer::isWin64BitReady(current.filesetProperties);
        const int code = file->executeScript(options);
        gpb_client::FilesetScriptStatus record;
        record.set_file_id(id);
        record.set_script_path(file->targetPath.toStdString());
        record.set_activation_state(kActivationStateActivation);
        record.set_execution_date(QDateTime::currentSecsSinceEpoch());
        record.set_exit_code(code);
        if (current.catalog)
            current.catalog->setScriptStatus(current.revisionId, record);
        if (code != 0)
            result = kFSScriptExecutionFailure;
    }
    return result;
}

void applyDeleteList(FilesetContainer& current, const FilesetContainer& old)
{
    if (current.filesetProperties.value(QStringLiteral("deleteListActive")).toBool()) {
        const bool changed = current.filesetProperties.value(QStringLiteral("deleteList")).toList()
                             != old.filesetProperties.value(QStringLiteral("deleteList")).toList();
        if (current.filesetProperties.value(QStringLiteral("deleteAtVerify")).toBool() || changed)
            current.executeDeleteList();
    }
}

} // namespace

int FilesetContainer::updateFromOldFileset(FilesetContainer& old)
{
    if (!old.containerProcessed && old.processFilesetContainer() != 0)
        return -1;
    if (!containerProcessed && processFilesetContainer() != 0)
        return -1;
    const QString description = getNameOrIdOrBoth(true);
    if (!(old.status == kFSSkipped || old.isActive())) {
        if (const int result = updatePassiveFileset(old); result != 0)
            return result;
        setStatus(old.status);
        reportStatus(old.status);
        LOG_INFO("%1, version %2 updated (it is in status: %3)", description, version, int(old.status));
        return 0;
    }
    LOG_INFO("Update Container %1 from version %2 to version %3", description, old.version, version);
    filesActive = true;
    if (isProfileFileset())
        return updateProfile();
    if (isDDMAsset() || isDDMConfiguration()) {
        activationComplete();
        return 0;
    }
    buildPathsForAllFilesAndFolders();

    if (const int result = downloadAddedFiles(*this, old); result != 0)
        return result;
    if (isHalvexPolicy())
        return kPolicyFileset;
    createAddedFolders(*this, old);
    carryFolders(*this, old);
    deleteDroppedFiles(*this, old);
    const std::vector<uint> runList = carryFiles(*this, old);
    removeDroppedFolders(*this, old);

    const FilesetStatusValue result = runUpdateScripts(*this, runList);
    if (isPatchInstall()) {
        reportStatus(status);
    } else {
        reportStatus(result);
        setStatus(result);
    }
    StatusServer::instance()->setStatusText(StatusTexts::running());

    applyDeleteList(*this, old);
    return 0;
}

} // namespace HX
