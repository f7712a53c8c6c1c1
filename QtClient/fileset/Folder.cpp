/*
 * Creates a revision's folders on disk, gives them flags, owner and mode, and answers questions
 * about what is at a path. createFolder depends on targetPath, which the revision fills in
 * beforehand, and on the created flag, which turns repeated calls into no-ops. A missing parent is
 * made by recursion through the revision's folder IDs before the folder itself is tried again.
 * Access goes through setFolderAccess, which may rewrite the stored access record as it picks
 * owner and mode. The disk checks look at the path itself and do not follow a link there.
 */
#include "QtClient/fileset/Folder.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/fileset/SecurityDescriptorAccess.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX {

namespace {

// A new folder's mode until its access is applied: never wider than the default it gets.
constexpr mode_t kNewFolderMode = 0755;
constexpr quint32 kDefaultMode = 0775;
// Root-owned folders in home folders stay closed to other users unless the fileset says so.
constexpr quint32 kDefaultUsersMode = 0755;
constexpr quint32 kUserOwnerBits = 0700;
constexpr int kMaxFolderDepth = 512;

// The path as the system sees it when the system root is moved (the special system paths are
// named from "/").
QString systemRelative(const QString& path)
{
    // With the root moved to "/Volumes/Disk", "/Volumes/Disk/var" becomes "/var". The added slash
    // keeps a sibling such as "/Volumes/Disk2/var" from matching; it is returned unchanged.
    QString root = QDir::cleanPath(systemRoot());
    if (root == QStringLiteral("/") || !path.startsWith(root + QLatin1Char('/')))
        return path;
    QString relative = QDir::cleanPath(path.mid(root.size()));
    return relative;
}

bool isSpecialSystemPath(const QString& path)
{
    return PathTool::isPathSpecialSystemPath(path) || PathTool::isPathSpecialSystemPath(systemRelative(path));
}

bool belowUsers(const QString& path)
{
    const QString users = PathTool::usersRootPath();
    // The users root itself counts. Comparing with a trailing slash keeps out siblings: if the
    // root is "/Users", then "/Users/a" matches and "/Users2" does not.
    return path == users || path.startsWith(users + QLatin1Char('/'));
}

bool setUsersFilesOwner()
{
    // The lock covers only this read; the caller gets a copy of the answer and works on without
    // holding it.
    QMutexLocker lock(&PrefManager::configLock());
    return HXSingleton<PrefManager>::instance()->setUsersFilesOwner != 0;
}

bool isDirectoryNoFollow(const QString& path)
{
    struct stat info {};
    return FileSystem::statNoFollow(path, info) && S_ISDIR(info.st_mode);
}

// Makes the leaf relative to an open descriptor of its parent. False when the parent cannot be
// opened or mkdirat fails, which includes an object already standing at the leaf.
bool makeOneFolder(const QString& path)
{
    QByteArray leaf;
    const int fd = FileSystem::openParentNoFollow(path, leaf);
    if (fd < 0)
        return false;
    const bool ok = ::mkdirat(fd, leaf.constData(), kNewFolderMode) == 0;
    ::close(fd);
    return ok;
}

void applyDescriptor(const QString& path, const QByteArray& descriptor)
{
    applySecurityDescriptor(path, true, SecurityDescriptor(descriptor));
}

// Entries of an open folder that count: anything but ".DS_Store" files, links to folders and
// folders that are empty by the same rule.
bool folderFdIsEmpty(int fd)
{
    // Takes over the descriptor on success, and closedir then closes it; on failure it still has
    // to be closed here. A caller must not use or close fd after this function.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (empty) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that cannot be examined counts as content, so a doubtful folder is reported
            // as not empty.
            empty = false;
        } else if (S_ISLNK(info.st_mode)) {
            struct stat target {};
            // Follows the link this time: one to a folder is ignored, while one to a file or to a
            // missing target makes the folder count as not empty.
            empty = ::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        } else if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The recursive call closes child. A subfolder that cannot be opened counts as
            // content.
            empty = child >= 0 && folderFdIsEmpty(child);
        } else {
            empty = name == ".DS_Store";
        }
    }
    ::closedir(dir);
    return empty;
}

} // namespace

// targetPath stays empty and created false here; the revision must set the path before
// createFolder or setFolderAccess is of use.
Folder::Folder(quint32 folderID_, quint32 parentFolderID_, const QString& name_, std::int64_t creationDate_,
               std::int64_t modificationDate_, quint32 osFlags_, const accessRecord& access_, quint32 flags_,
               const QByteArray& securityDescriptor_, bool placeholder_)
    : FileSystemObject(flags_)
    , folderID(folderID_)
    , parentFolderID(parentFolderID_)
    , creationDate(creationDate_)
    , modificationDate(modificationDate_)
    , access(access_)
    , osFlags(osFlags_)
    , name(itemName(name_))
    , securityDescriptor(securityDescriptor_)
    , placeholder(placeholder_)
{
}

int Folder::createFolder(FilesetContainer& revision, bool skipAccessUpdate)
{
    // The root returns success without touching the disk, which also ends the recursion through
    // parents there.
    if (created || folderID == kRootFolderID)
        return 0;

    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    // The folder made here is normally found by the check below and goes on as an existing one. A
    // descriptor that cannot be set is logged but does not fail the call.
    if (allUsers->isAllUsersFile(targetPath)) {
        if (!allUsers->createFolderForAllUsers(targetPath))
            return -1;
        if (!securityDescriptor.isEmpty() && !allUsers->setSecurityDescriptorForPath(targetPath, securityDescriptor))
            LOG_FATAL("Error while setting ACLs on %1", targetPath);
    }

    struct stat info {};
    const bool present = FileSystem::statNoFollow(targetPath, info);
    if (present && S_ISDIR(info.st_mode)) {
        // The container has to be processed before its properties are consulted for the permission
        // setting.
        if (!revision.containerProcessed)
            revision.processFilesetContainer();
        const bool ignorePermissions = revision.filesetProperties.value(ignorePermissionsKey).toBool();
        if (!skipAccessUpdate && !ignorePermissions) {
            LOG_DEBUG("About to set folder access for existing folder: %1 ID: %2", targetPath, folderID);
            setFolderAccess();
        }
        created = true;
        return 0;
    }
    if (present) {
        // The check above does not follow links, so a linked "/var" arrives here as a non-folder.
        // It is accepted as it is: no access is applied and created stays false.
        if (systemRelative(targetPath) == QStringLiteral("/var")) {
            LOG_DEBUG("[%1] Path is known symlink on macOS: %2", QStringLiteral("createFolder"), targetPath);
            return 0;
        }
        LOG_FATAL("Filesystem object at %1 already exists but it is not a folder", targetPath);
        return -1;
    }

    LOG_DEBUG("About to create new folder: %1 ID: %2", targetPath, folderID);
    // Tried first without looking at the parents. With only "/a" on disk, making "/a/b/c" fails,
    // the parent record creates "/a/b" with its own access, and the second attempt below makes
    // "c".
    if (!makeOneFolder(targetPath)) {
        LOG_DEBUG("About to create missing parent of folder: %1 ID: %2", targetPath, folderID);
        const QSharedPointer<Folder> parent = revision.findFolderByID(parentFolderID);
        if (!parent)
            return -2;
        // Parents that lead back round in a damaged container would recurse without end.
        static thread_local int depth = 0;
        int parentResult = -1;
        // The counter is shared by the nested calls on this thread and goes back down as each
        // returns. At 512 the parent is not called, parentResult stays -1 and the whole chain
        // fails.
        if (depth < kMaxFolderDepth) {
            ++depth;
            parentResult = parent->createFolder(revision, skipAccessUpdate);
            --depth;
        }
        if (parentResult != 0 || !makeOneFolder(targetPath)) {
            LOG_FATAL("Error creating folder at %1", targetPath);
            return -1;
        }
    }
    LOG_DEBUG("About to set access of new folder: %1 ID: %2", targetPath, folderID);
    // Replaces the narrower creation mode. The descriptor follows separately because
    // setFolderAccess does not handle it; its outcome does not change the result.
    setFolderAccess();
    created = true;
    if (!securityDescriptor.isEmpty())
        applyDescriptor(targetPath, securityDescriptor);
    return 0;
}

void Folder::setFolderAccess()
{
    // Done before the system path check, so flags reach those paths too, while owner and mode do
    // not. A value of 0 leaves the existing flags alone.
    if (osFlags != 0)
        HXFileMetadata::setFlags(osFlags, targetPath);
    if (isSpecialSystemPath(targetPath)) {
        LOG_DEBUG("Not setting folder access on %1 because it is a system path", targetPath);
        return;
    }
    if (setUsersFilesOwner()) {
        LOG_DEBUG("About to getUserIDFromPath: %1", targetPath);
        unsigned uid = 0;
        unsigned gid = 0;
        if (PathTool::getUserIDFromPath(targetPath, uid, gid)) {
            // Overwrites the stored record, so later calls start from these values. Adding 0700
            // turns a mode of 0 into 0700, and the defaults for an unset mode then no longer
            // apply.
            access.uid = uid;
            access.gid = gid;
            access.mode |= kUserOwnerBits;
        }
    }
    LOG_DEBUG("About to check for installers folder: %1", targetPath);
    if (targetPath.startsWith(PathTool::getInstallersFolder())) {
        // Folders here belong to root whatever the record says, but keep a recorded mode; only 0
        // is replaced by 0775. The early return keeps the general owner step from undoing this.
        setOwnership(targetPath, 0, 0);
        if (access.mode == 0)
            access.mode = kDefaultMode;
        setMode(targetPath, access.mode);
        return;
    }
    if (targetPath.startsWith(PathTool::imagingActivationPath())) {
        // Overrides even a recorded mode. There is no return here, so the general step below still
        // sets the owner and applies the same 0775 again.
        access.mode = kDefaultMode;
        setMode(targetPath, access.mode);
    }
    // A recorded mode wins. A mode of 0 means none was given: 0755 at or below the users root,
    // 0775 elsewhere.
    const quint32 mode = access.mode != 0 ? access.mode : (belowUsers(targetPath) ? kDefaultUsersMode : kDefaultMode);
    LOG_DEBUG("About to set owner and access on %1 to %2:%3 (%4)", targetPath, access.uid, access.gid,
              QString::number(mode, 8));
    setMode(targetPath, mode);
    setOwnership(targetPath, access.uid, access.gid);
}

bool Folder::existsOnDisk() const { return isDirectoryNoFollow(targetPath); }

bool Folder::isDeletable() const
{
    // An ID of 199 is refused and 200 may pass. An empty path means the revision has not placed
    // the folder yet, so there is nothing to delete.
    if (targetPath.isEmpty() || isSpecialSystemPath(targetPath) || folderID < kFirstDeletableID || isBadFolder())
        return false;
    return !placeholder;
}

bool Folder::isBadFolder() const
{
    if (targetPath.size() < 5 || targetPath.back() != QChar(0))
        return false;
    // For a path of 12 characters this checks indexes 7 to 11; the size test above keeps the start
    // from going negative.
    for (qsizetype i = targetPath.size() - 5; i < targetPath.size(); ++i) {
        if (targetPath.at(i) != QChar(0))
            return false;
    }
    return true;
}

bool Folder::isEmptyAtPath(const QString& path) const
{
    QByteArray leaf;
    const int parent = FileSystem::openParentNoFollow(path, leaf);
    if (parent < 0)
        return false;
    // Opened relative to the parent, refusing a link at the leaf. The new descriptor stays valid
    // after parent is closed, and folderFdIsEmpty closes it. Failure to open gives false, the same
    // answer as for a folder with content.
    const int fd = ::openat(parent, leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(parent);
    return fd >= 0 && folderFdIsEmpty(fd);
}

bool Folder::folderExists(const QString& path)
{
    struct stat info {};
    if (!FileSystem::statNoFollow(path, info)) {
        LOG_FATAL("Folder %1 doesn't exist", path);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        LOG_FATAL("Folder %1 is not a folder", path);
        return false;
    }
    return true;
}

bool Folder::setOwnership(const QString& path, quint32 uid, quint32 gid)
{
    return folderExists(path) && File::setOwnership(path, uid, gid);
}

bool Folder::setMode(const QString& path, quint32 mode)
{
    return folderExists(path) && File::setMode(path, mode);
}

quint32 Folder::getMode(const QString& path)
{
    struct stat info {};
    if (!FileSystem::statNoFollow(path, info) || !S_ISDIR(info.st_mode))
        return 0;
    // Drops the file type and keeps the permission, set-ID and sticky bits: 040755 becomes 0755.
    return info.st_mode & 07777;
}

} // namespace HX
