// The target paths of a revision's folders and files (FilesetContainer).
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"

#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace HX {

namespace {

// Reserved folder IDs: fixed places rather than folders of the revision.
constexpr uint kRootFolder = 99;
constexpr uint kUsersFolder = 100;
constexpr uint kAllUsersFolder = 106;
constexpr uint kAllUsersFolder2 = 115;
constexpr uint kImagingDriversFolder = 141;
constexpr uint kMacImagesFolder = 142;
constexpr uint kWindowsImagesFolder = 143;
constexpr uint kDataRootFolder = 144;
constexpr uint kTrustStoreFolder = 145;
// Longer walks are taken for a cycle of parents.
constexpr int kMaxWalkSteps = 201;

// The components of an absolute path from the file-system root: the leading empty one makes
// the joined path absolute again.
QStringList componentsFromRoot(const QString& path) { return QDir::fromNativeSeparators(path).split(QLatin1Char('/')); }

QString dataRootPath()
{
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QMutexLocker lock(&PrefManager::configLock());
    return prefs->dataRootPath;
}

// The protected locations and their exceptions are system paths: below a moved system root
// they are compared there.
QStringList belowSystemRoot(const QStringList& paths)
{
    QStringList resolved;
    for (const QString& path : paths)
        resolved.append(systemPath(path));
    return resolved;
}

// A name from the container that would step out of its folder ("..", ".", an empty part
// between slashes after the first) cannot be trusted to land where its folder says.
bool nameLeavesItsFolder(const QString& name)
{
    if (name.isEmpty())
        return true;
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::any_of(parts.begin(), parts.end(), [](const QString& part) {
        return part == QLatin1String(".") || part == QLatin1String("..");
    });
}

bool startsWithAny(const QString& path, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (path.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

QString FilesetContainer::getRootPath() const
{
    if (!_qaRootPath.isEmpty())
        return _qaRootPath;
    const QString root = systemRoot();
    return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

void FilesetContainer::setQAGlobalRootPath(const QString& root) { _qaRootPath = root; }

QSharedPointer<Folder> FilesetContainer::findFolderByID(uint id) const
{
    if (id == kRootFolder) {
        auto root = QSharedPointer<Folder>::create(kRootFolder, 0, QString(), 0, 0, 0, accessRecord{}, 0, QByteArray(),
                                                   false);
        root->targetPath = getRootPath();
        return root;
    }
    const auto it = folders.find(id);
    return it == folders.end() ? QSharedPointer<Folder>() : it->second;
}

QString FilesetContainer::findFolderPathByID(uint id) const
{
    const QSharedPointer<Folder> folder = findFolderByID(id);
    return folder ? folder->targetPath : QString();
}

namespace {

// A walk from a folder up through its parents to a place.
struct FolderWalk {
    QStringList components;
    QString prefix;            // the container's root; empty below a place given as an absolute path
    bool ended = false;        // false after too many steps: a cycle of parents
    bool leavesParent = false; // a name on the way steps out of its folder
};

// The reserved IDs are places, whether or not the container has a record for them: the place's
// components go in front. False for any other ID.
bool prependReservedPlace(uint id, const QString& revisionFolder, FolderWalk& walk)
{
    QStringList& components = walk.components;
    switch (id) {
    case kRootFolder:
        return true;
    case kUsersFolder:
        components.prepend(FileSystem::usersRootPathName());
        return true;
    case kAllUsersFolder:
    case kAllUsersFolder2:
        components = QStringList{FileSystem::usersRootPathName(), QStringLiteral("All Users")} + components;
        return true;
    case kImagingDriversFolder:
        components = QStringList{QStringLiteral("imaging"), QStringLiteral("drivers")} + components;
        return true;
    case kMacImagesFolder:
        components = QStringList{QStringLiteral("imaging"), QStringLiteral("images"), QStringLiteral("osx"),
                                 revisionFolder}
            + components;
        return true;
    case kWindowsImagesFolder:
        components = QStringList{QStringLiteral("imaging"), QStringLiteral("images"), QStringLiteral("windows"),
                                 revisionFolder}
            + components;
        return true;
    case kDataRootFolder:
        components = componentsFromRoot(dataRootPath()) + components;
        walk.prefix.clear();
        return true;
    case kTrustStoreFolder:
        components = componentsFromRoot(PathTool::trustStoreLocation()) + components;
        walk.prefix.clear();
        return true;
    default:
        return false;
    }
}

// Up from the folder until a place, or an ID the revision does not know, ends the walk.
FolderWalk walkToPlace(const FilesetContainer& container, uint folderId, const QString& revisionFolder)
{
    FolderWalk walk;
    walk.prefix = container.getRootPath();
    uint currentId = folderId;
    for (int step = 0; step < kMaxWalkSteps && !walk.ended; ++step) {
        walk.ended = true;
        if (prependReservedPlace(currentId, revisionFolder, walk))
            continue;
        if (const QSharedPointer<Folder> current = container.findFolderByID(currentId)) {
            walk.components.prepend(current->name);
            walk.leavesParent = walk.leavesParent || nameLeavesItsFolder(current->name);
            currentId = current->parentFolderID;
            walk.ended = false;
        }
    }
    return walk;
}

// Every folder's target path; the folders whose files are left alone (protected, or stepping out
// of their parent).
QSet<uint> placeFolders(FilesetContainer& container)
{
    const QStringList protectedPaths = belowSystemRoot(PathTool::getProtectedPaths());
    const QStringList exceptions = belowSystemRoot(PathTool::getProtectedPathsExceptions());
    const QString revisionFolder = QStringLiteral("FS_%1").arg(container.revisionId);
    QSet<uint> protectedFolders;
    for (const auto& [folderId, folder] : container.folders) {
        const FolderWalk walk = walkToPlace(container, folderId, revisionFolder);
        if (!walk.ended)
            LOG_FATAL("Error, endless loop of paths in buildPathsForAllFolders for %1, version %2",
                      container.getNameOrIdOrBoth(true), container.version);

        const QString path = PathTool::makeFullPath(walk.prefix + walk.components.join(QLatin1Char('/')));
        folder->targetPath = path;
        if (walk.leavesParent) {
            // Treated like a protected folder: neither it nor its files are touched.
            LOG_WARN("Folder %1 (%2, version %3) steps out of its parent folder, ignoring it",
                     walk.prefix + walk.components.join(QLatin1Char('/')), container.getNameOrIdOrBoth(true),
                     container.version);
            protectedFolders.insert(folderId);
        } else if (startsWithAny(path, exceptions))
            container.folderPaths.insert(path);
        else if (startsWithAny(path, protectedPaths))
            protectedFolders.insert(folderId);
        else
            container.folderPaths.insert(path);
    }
    container.folderPaths.remove(systemPath(QStringLiteral("/var/empty")));
    return protectedFolders;
}

// Every file's target path; files in a protected folder, and names stepping out of their
// folder, are dropped from the revision.
void placeFiles(FilesetContainer& container, const QSet<uint>& protectedFolders)
{
    for (auto it = container.files.begin(); it != container.files.end();) {
        File& file = *it->second;
        const QString folderPath = container.findFolderPathByID(file.folderID);
        // A folder the revision does not know gives no path of its own: the file lands directly
        // below the file-system root.
        const QString path = folderPath.isEmpty()
            ? PathTool::makeFullPath(systemPath(QStringLiteral("/")) + QLatin1Char('/') + file.name)
            : PathTool::makeFullPath(folderPath + QLatin1Char('/') + file.name);
        if (protectedFolders.contains(file.folderID)) {
            LOG_TRACE("File %1 (%2, version %3) in a protected folder, ignoring it", path,
                      container.getNameOrIdOrBoth(true), container.version);
            it = container.files.erase(it);
            continue;
        }
        if (nameLeavesItsFolder(file.name)) {
            LOG_WARN("File %1 (%2, version %3) steps out of its folder, ignoring it", file.name,
                     container.getNameOrIdOrBoth(true), container.version);
            it = container.files.erase(it);
            continue;
        }
        file.targetPath = path;
        container.filePaths.insert(path);
        if (file.onlyOverwriteIfOlder())
            container.overwriteIfOlderPaths.insert(path);
        else if (file.neverOverwrite())
            container.neverOverwritePaths.insert(path);
        ++it;
    }
}

} // namespace

void FilesetContainer::buildPathsForAllFilesAndFolders()
{
    folderPaths.clear();
    filePaths.clear();
    neverOverwritePaths.clear();
    overwriteIfOlderPaths.clear();
    const QSet<uint> protectedFolders = placeFolders(*this);
    placeFiles(*this, protectedFolders);
}

} // namespace HX
