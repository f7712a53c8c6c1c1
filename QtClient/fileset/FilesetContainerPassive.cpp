// Making a revision passive (its files back into passive copies, its empty folders removed, its
// package uninstalled), deleting it, and its delete list.
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace HX {
namespace {

constexpr int kUninstallFailed = 19;
const QString kDeleteListActiveKey = QStringLiteral("deleteListActive");
const QString kDeleteListKey = QStringLiteral("deleteList");

quint32 verificationSetting(const File& file) { return file.flags & FileSystemObject::kVerificationMask; }

void showStatusText(RevisionOwner* catalog, const QString& text, bool onPortal)
{
    StatusServer::instance()->setStatusText(text);
    if (onPortal && catalog && catalog->kioskServer() && catalog->kioskServer()->controller())
        catalog->kioskServer()->controller()->setCurrentStatusText(text);
}

void resetProgress()
{
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setCurrentProgressValue(0);
    statusServer->setProgressMaximum(0);
}

// The path as the managed computer names it ("/Applications/X"), from one below the root.
QString logicalPath(const QString& rootNoSlash, const QString& path)
{
    if (rootNoSlash.isEmpty())
        return path;
    if (path == rootNoSlash)
        return QStringLiteral("/");
    return path.startsWith(rootNoSlash + QLatin1Char('/')) ? path.mid(rootNoSlash.size()) : QString();
}

bool isAtOrBelow(const QString& path, const QString& folder)
{
    return path.compare(folder, Qt::CaseInsensitive) == 0
        || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), Qt::CaseInsensitive);
}

// A never-deleted system path, a folder above one, or anything in the system's own locations
// (outside their exceptions). macOS volumes ignore case.
bool isProtectedOrHoldsProtected(const QString& logical)
{
    if (logical == QLatin1String("/"))
        return true;
    QStringList protectedPaths = PathTool::getNonDeletablePathList().values();
    protectedPaths += PathTool::getProtectedPaths();
    for (const QString& path : protectedPaths)
        if (isAtOrBelow(path, logical))
            return true;
    for (const QString& system : PathTool::getProtectedPaths()) {
        if (!isAtOrBelow(logical, system))
            continue;
        bool excepted = false;
        for (const QString& exception : PathTool::getProtectedPathsExceptions())
            excepted = excepted || isAtOrBelow(logical, exception);
        if (!excepted)
            return true;
    }
    return false;
}

// The deepest existing folder above path resolved through its links, with the rest appended.
QString resolveExistingParent(const QString& path)
{
    const QFileInfo info(path);
    QString parent = info.path();
    QString rest = info.fileName();
    while (!parent.isEmpty()) {
        const QFileInfo parentInfo(parent);
        if (parentInfo.exists()) {
            const QString canonical = parentInfo.canonicalFilePath();
            if (canonical.isEmpty())
                return {};
            return canonical == QLatin1String("/") ? QLatin1Char('/') + rest : canonical + QLatin1Char('/') + rest;
        }
        if (parent == QLatin1String("/"))
            break;
        rest = parentInfo.fileName() + QLatin1Char('/') + rest;
        parent = parentInfo.path();
    }
    return {};
}

} // namespace

bool FilesetContainer::isActiveOrFailedScript() const
{
    return status == kFSScriptExecutionFailure || isActive();
}

bool FilesetContainer::shouldUninstallPackageForFile(bool uninstall, bool fileExists,
                                                     const QSharedPointer<File>& file) const
{
    return uninstall && fileExists && file && verificationSetting(*file) != 2;
}

void FilesetContainer::makeRegistryPassive(const QSharedPointer<File>&) {}

int FilesetContainer::makeAllFilesPassive(bool sendStatus)
{
    LOG_DEBUG("FilesetContainer : makeAllFilesPassive");
    if (!containerProcessed && processFilesetContainer() != 0)
        return -1;
    const QString description = getNameOrIdOrBoth(true);
    if (isActiveOrFailedScript()) {
        if (const int result = executeAllFilesetExecutables(kActivationStatePreUninstallation); result != 0) {
            LOG_DEBUG("A pre-uninstallation script of %1 failed with error %2", description, result);
            return result;
        }
        const auto [code, kept] = makeFilesPassiveTopHalf();
        if (code != 0)
            return code;
        if (const int result = executeAllFilesetExecutables(kActivationStatePostUninstallation); result != 0) {
            LOG_DEBUG("A post-uninstallation script of %1 failed with error %2", description, result);
            return result;
        }
        if (const int result = makeFilesPassiveBottomHalf(kept, sendStatus); result != 0)
            return result;
    }
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setProgressMaximum(int(files.size()));
    statusServer->setCurrentProgressValue(0);
    showStatusText(catalog, QCoreApplication::translate("HX::FilesetContainer", "Making %1 passive").arg(description),
                   true);
    if (sendStatus) {
        setStatus(kFSPassive);
        reportStatus(kFSPassive);
    }
    resetProgress();
    setGuiProgress(0);
    return 0;
}

std::pair<int, std::set<uint>> FilesetContainer::makeFilesPassiveTopHalf()
{
    LOG_DEBUG("FilesetContainer : makeAllFilesPassive");
    if (!containerProcessed) {
        if (const int result = processFilesetContainer(); result != 0)
            return {result, {}};
    }
    if (isAutoPkgFileset() && !uninstallWhenMadePassiveAutopkg())
        return {0, {}};
    buildPathsForAllFilesAndFolders();
    std::set<uint> kept;
    if (!isActiveOrFailedScript())
        return {0, kept};

    StatusServer* statusServer = StatusServer::instance();
    statusServer->setProgressMaximum(int(files.size()));
    statusServer->setCurrentProgressValue(0);
    showStatusText(catalog,
                   QCoreApplication::translate("HX::FilesetContainer", "Making %1 passive").arg(getNameOrIdOrBoth(true)),
                   false);
    std::unordered_set<QString> inUse;
    if (catalog)
        catalog->getAllWaitingAndActivepaths(inUse, revisionId);
    std::set<uint> postUninstallation;
    gpb_client::FileToExecuteArray postScripts;
    FilesetPropertyTools::getExecuteFilesForActivationState(kActivationStatePostUninstallation, filesetProperties,
                                                            postScripts);
    for (const gpb_client::FileToExecute& script : postScripts.filestoexecute())
        if (files.count(script.id()))
            postUninstallation.insert(script.id());

    for (const auto& [id, file] : files) {
        statusServer->stepCurrentProgressValue();
        if (verificationSetting(*file) == 2 || file->name == QLatin1String("regdiff.halvex"))
            continue;
        if (inUse.count(file->targetPath)) {
            LOG_DEBUG("FilesetContainer::makeAllFilesPassive() skipped file %1 because it is used by another fileset",
                      file->targetPath);
        } else if (postUninstallation.count(id)) {
            kept.insert(id);
        } else {
            file->makeFilePassive();
        }
    }
    return {0, kept};
}

int FilesetContainer::makeFilesPassiveBottomHalf(const std::set<uint>& keptFiles, bool sendStatus)
{
    for (const uint id : keptFiles)
        if (const auto file = findFileByID(id))
            file->makeFilePassive();
    filesActive = false;
    LOG_INFO("Done making all files passive of %1", getNameOrIdOrBoth(true));
    deleteAllTargetFolders();
    removeProfile(false);
    bool failed = false;
    if (std::unique_ptr<ThirdPartyPackageManager> manager = thirdPartyPackageManager()) {
        if (const int result = manager->uninstallPackage(); result != 0) {
            LOG_INFO("The package of %1 could not be removed: %2", getNameOrIdOrBoth(true), result);
            failed = true;
        }
    }
    if (sendStatus && !failed) {
        reportStatus(kFSPassive);
        setStatus(kFSPassive);
    }
    resetProgress();
    filesActive = false;
    return failed ? kUninstallFailed : 0;
}

int FilesetContainer::deleteAllFiles(bool sendStatus)
{
    LOG_DEBUG("FilesetContainer : deleteAllFiles");
    if (!containerProcessed && processFilesetContainer() != 0)
        return -1;
    int passiveResult = 0;
    if (isActiveOrFailedScript()) {
        passiveResult = makeAllFilesPassive(sendStatus);
        if (passiveResult != 0 && passiveResult != kUninstallFailed)
            return passiveResult;
    }
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setProgressMaximum(int(files.size()));
    statusServer->setCurrentProgressValue(0);
    showStatusText(catalog, QCoreApplication::translate("HX::FilesetContainer", "Deleting %1").arg(getNameOrIdOrBoth(true)),
                   true);
    for (const auto& [id, file] : files) {
        file->deletePassiveFile();
        statusServer->stepCurrentProgressValue();
    }
    deleteFilesetContainer();
    if (passiveResult == 0 && sendStatus) {
        setStatus(kFSDeleted);
        reportStatus(kFSDeleted);
    }
    resetProgress();
    setGuiProgress(0);
    return passiveResult;
}

void FilesetContainer::deleteAllTargetFolders()
{
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setProgressMaximum(int(folders.size()));
    statusServer->setCurrentProgressValue(0);
    const QString description = getNameOrIdOrBoth(true);
    statusServer->setStatusText(
        QCoreApplication::translate("HX::FilesetContainer", "Deleting empty folders of %1").arg(description));
    std::unordered_set<QString> inUse;
    if (catalog)
        catalog->getAllWaitingAndActiveFolders(inUse, revisionId);
    LOG_INFO("Delete empty target folders of %1, version %2", description, version);
    for (const auto& [id, folder] : folders) {
        if (inUse.count(folder->targetPath))
            continue;
        if (folder->placeholder) {
            LOG_TRACE("folder %1 has .hxplaceholder flag, don't delete it.", folder->name);
            continue;
        }
        statusServer->stepCurrentProgressValue();
        deleteEmptyFilesetFoldersInFolder(folder->folderID);
        folder->created = false;
    }
    LOG_INFO("Done deleting all empty target folders of %1, version %2", description, version);
}

void FilesetContainer::deleteEmptyFilesetFoldersInFolder(uint folderId)
{
    const QString path = findFolderPathByID(folderId);
    if (path.isEmpty())
        return;
    HXSingleton<AllUsers>::instance()->deleteFolderFromAllUsersInSet(path, folderPaths);
    const QString rootNoSlash = QDir::cleanPath(getRootPath()) == QLatin1String("/") ? QString() : QDir::cleanPath(getRootPath());
    QSet<QString> deletable;
    for (const QString& folder : folderPaths) {
        const QString logical = logicalPath(rootNoSlash, QDir::cleanPath(folder));
        if (!logical.isEmpty() && !PathTool::isPathSpecialSystemPath(logical) && logical != QLatin1String("/"))
            deletable.insert(folder);
    }
    PathTool::removeEmptyFoldersAtPathInSet(path, deletable);
}

QString FilesetContainer::deleteListTargetPath(const QString& entry) const
{
    const QString root = QDir::cleanPath(getRootPath());
    const QString rootNoSlash = root == QLatin1String("/") ? QString() : root;
    QString logical = QDir::cleanPath(entry.trimmed());
    if (!logical.startsWith(QLatin1Char('/')) || logical.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    // An entry may already name the path below a moved root.
    if (!rootNoSlash.isEmpty() && (logical == rootNoSlash || logical.startsWith(rootNoSlash + QLatin1Char('/'))))
        logical = logicalPath(rootNoSlash, logical);
    if (isProtectedOrHoldsProtected(logical))
        return {};
    const QString full = logical == QLatin1String("/") ? root : rootNoSlash + logical;
    // Links on the way may lead somewhere else: check where the path really is. The last
    // element is removed as it is (a link is not followed).
    const QString resolved = resolveExistingParent(full);
    if (resolved.isEmpty())
        return {};
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalRootNoSlash = canonicalRoot == QLatin1String("/") ? QString() : canonicalRoot;
    if (canonicalRoot.isEmpty())
        return {};
    const QString resolvedLogical = logicalPath(canonicalRootNoSlash, resolved);
    if (resolvedLogical.isEmpty() || isProtectedOrHoldsProtected(resolvedLogical))
        return {};
    return resolved;
}

void FilesetContainer::executeDeleteList()
{
    if (!filesetProperties.value(kDeleteListActiveKey).toBool())
        return;
    const QVariantList entries = filesetProperties.value(kDeleteListKey).toList();
    for (const QVariant& value : entries) {
        const QString entry = value.toString();
        const QString path = deleteListTargetPath(entry);
        if (path.isEmpty()) {
            LOG_INFO("executeDeleteList() not deleting %1 because it is the root folder", entry);
            continue;
        }
        LOG_INFO("Deleting %1", path);
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (FileSystem::deletePathRecursively(path, false, true, false))
            LOG_DEBUG("Successfully Deleted %1", path);
        else
            LOG_INFO("Error Deleting %1", path);
    }
}

void FilesetContainer::deleteFilesetContainer()
{
    const QString path = PathTool::getFilesetContainerPathFor(revisionId, version);
    if (QFile::remove(path))
        LOG_DEBUG("Removing the fileset container %1", path);
    forgetScriptPhaseRun(kActivationStatePostflight);
}

void FilesetContainer::deleteAllFilesetContainers()
{
    LOG_DEBUG("Removing all the fileset containers for fs revision %1", revisionId);
    const auto it = PathTool::getFilesetContainerPerRevisionIter(revisionId);
    QStringList found;
    while (it->hasNext())
        found << it->next();
    for (const QString& path : found) {
        LOG_DEBUG("Found fileset container to remove %1", path);
        QFile::remove(path);
    }
}

} // namespace HX
