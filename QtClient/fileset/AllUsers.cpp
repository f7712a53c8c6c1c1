/*
 * Turns one path below the shared folder into one path per user and repeats a file operation on
 * each. The users and their ids come from prepareUserAttributes(), which has to run first:
 * copying, linking, moving and deleting only read the stored list. Folders have to be made before
 * files, because a copy fails when its parent folder cannot be opened. The helpers that remove,
 * create, link and move work relative to an opened parent folder, so the folder that was checked
 * is also the one that is changed.
 */
#include "QtClient/fileset/AllUsers.h"

#include "QtClient/fileset/File.h"
#include "QtClient/settings/PathTool.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/fileset/SecurityDescriptorAccess.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/inventory/HardwareInfo.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX {

namespace {

const QString kAllUsersName = QStringLiteral("All Users");
const QString kByHostFolder = QStringLiteral("/Users/All Users/Library/Preferences/ByHost");

// Every user path goes through its folders without following a link: a user may have put one
// anywhere in their home folder.
bool parentIsSafe(const QString& path)
{
    QByteArray leaf;
    // The item itself may be missing: the answer is only about the folders above it.
    const int fd = FileSystem::openParentNoFollow(path, leaf);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool existsAt(const QString& path, struct stat& info) { return FileSystem::statNoFollow(path, info); }

// Removes a file or a link, never a folder. Nothing there counts as success, so callers can use it
// to clear a path. A link is removed itself, not what it points to.
bool removeAt(const QString& path)
{
    QByteArray leaf;
    const int fd = FileSystem::openParentNoFollow(path, leaf);
    if (fd < 0)
        return false;
    struct stat info {};
    // A failed fstatat leaves ok true and skips the unlink; an existing item starts as false and
    // has to earn its true.
    bool ok = ::fstatat(fd, leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0;
    if (!ok && !S_ISDIR(info.st_mode)) {
        // A lock on the file could make the unlink fail, so it goes first.
        FileSystem::unlockFileAtPath(path);
        ok = ::unlinkat(fd, leaf.constData(), 0) == 0;
    }
    ::close(fd);
    return ok;
}

// mkdirat fails on anything already there, a link included, so true means that this call made the
// folder. The process umask can clear bits of the mode; createFolderForAllUsers() sets it again
// afterwards.
bool makeFolderAt(const QString& path, mode_t mode)
{
    QByteArray leaf;
    const int fd = FileSystem::openParentNoFollow(path, leaf);
    if (fd < 0)
        return false;
    const bool ok = ::mkdirat(fd, leaf.constData(), mode) == 0;
    ::close(fd);
    return ok;
}

// The target text is stored as given and need not exist. symlinkat never replaces an item, so
// createSymLinkForAllUsers() clears the path first.
bool linkAt(const QString& target, const QString& path)
{
    QByteArray leaf;
    const int fd = FileSystem::openParentNoFollow(path, leaf);
    if (fd < 0)
        return false;
    const bool ok = ::symlinkat(QFile::encodeName(target).constData(), fd, leaf.constData()) == 0;
    ::close(fd);
    return ok;
}

// A move in which neither side goes through a link: renameat on parents opened without
// following one. A locked file is unlocked for the move and locked again where it ends up.
bool moveNoFollow(const QString& source, const QString& target)
{
    QByteArray fromLeaf;
    QByteArray toLeaf;
    const int from = FileSystem::openParentNoFollow(source, fromLeaf);
    if (from < 0)
        return false;
    const int to = FileSystem::openParentNoFollow(target, toLeaf);
    if (to < 0) {
        ::close(from);
        return false;
    }
    struct stat info {};
    struct stat existing {};
    // Only files and links are moved: a missing source or a folder ends as false, with both
    // descriptors still closed below.
    bool ok = ::fstatat(from, fromLeaf.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode);
    // A folder in the way is never replaced by a file.
    if (ok && ::fstatat(to, toLeaf.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode))
        ok = false;
    // info is filled only when ok is true, hence the order of the tests. The lock is looked up
    // before the rename because the item is no longer at source after it.
    const bool locked = ok && !S_ISLNK(info.st_mode) && FileSystem::isFilePathOnDiskLocked(source);
    if (locked)
        FileSystem::unlockFileAtPath(source);
    // renameat replaces an existing file at the target in one step. It fails between two file
    // systems, and the source then stays where it was.
    if (ok)
        ok = ::renameat(from, fromLeaf.constData(), to, toLeaf.constData()) == 0;
    ::close(from);
    ::close(to);
    if (locked)
        FileSystem::lockFileAtPath(ok ? target : source);
    return ok;
}

} // namespace

AllUsers::AllUsers() = default;

QString AllUsers::usersRoot() const { return PathTool::usersRootPath(); }

void AllUsers::resetForTests()
{
    QMutexLocker lock(&m_lock);
    m_userList.clear();
    m_userIds.clear();
    m_groupIds.clear();
    repairMode = false;
}

QString AllUsers::allUsersDir() const { return usersRoot() + QLatin1Char('/') + kAllUsersName; }

// The slash added to the folder keeps neighbours out: "/Users/All Users/a" matches, "/Users/All
// Users 2/a" does not.
bool AllUsers::isAllUsersFile(const QString& path) const
{
    QMutexLocker lock(&m_lock);
    const QString dir = allUsersDir();
    return path.compare(dir, Qt::CaseInsensitive) == 0
        || path.startsWith(dir + QLatin1Char('/'), Qt::CaseInsensitive);
}

// The suffix must be exactly "plist", and the ByHost folder may sit anywhere in the folder path,
// so a system root in front of "/Users" still matches. Unlike isAllUsersFile(), this test respects
// letter case.
bool AllUsers::isByHostPreferencesFile(const QString& path) const
{
    const QFileInfo info(path);
    return info.suffix() == QLatin1String("plist")
        && info.absolutePath().contains(kByHostFolder);
}

// The path must lie in the shared folder, because its start is cut off by length alone. With
// "/Users" as the users root that is 16 characters, so "/Users/All Users/Library/a.txt" leaves
// "/Library/a.txt" and becomes "/Users/user1/Library/a.txt" for user1.
QString AllUsers::userPath(const QString& path, const QString& user, bool renameByHost) const
{
    // The folder right below the users root is replaced, whatever its letter case, so a copy
    // never lands on the shared source.
    QString result = usersRoot() + QLatin1Char('/') + user + path.mid(allUsersDir().size());
    if (renameByHost && isByHostPreferencesFile(path)) {
        // With the host id H, "x.plist" becomes "x.H.plist"; without an id the name stays as it
        // is. copyFiletoAllUsers() and deleteFileFromAllUsers() both ask for this renaming and so
        // agree on the name.
        const QString host = hostUuid();
        if (!host.isEmpty())
            result.replace(QStringLiteral(".plist"), QLatin1Char('.') + host + QStringLiteral(".plist"));
    }
    return result;
}

QStringList AllUsers::getStringListOfUserPaths(const QString& path) const
{
    QMutexLocker lock(&m_lock);
    QStringList paths;
    if (!isAllUsersFile(path))
        return paths;
    for (const QString& user : m_userList)
        paths.append(userPath(path, user, false));
    return paths;
}

// Rescans the folders before answering, unlike getStringListOfUserPaths(), which takes the list as
// it stands.
QStringList AllUsers::userList()
{
    QMutexLocker lock(&m_lock);
    prepareUserAttributes();
    return m_userList;
}

// The result is about ids, not about the list: a list that merely lost users is stored too, but
// gives false.
bool AllUsers::prepareUserAttributes()
{
    QMutexLocker lock(&m_lock);
    QStringList entries = QDir(usersRoot()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    LOG_DEBUG("Preparing All Users from %1, found %2 user folders", usersRoot(), entries.size());
    // A name with a space is never taken as a user, whatever its folder holds.
    entries.removeIf([](const QString& name) {
        return name == QLatin1String("Shared") || name == QLatin1String(".localized") || name == kAllUsersName
            || name.contains(QLatin1Char(' '));
    });
    // entries holds the candidates and m_userList the accepted users, both sorted by name. While a
    // candidate is refused the two differ, so each call looks again and notices a Library that
    // appears later. When they are equal, no Library is read.
    if (entries == m_userList)
        return false;
    bool recorded = false;
    QStringList users;
    for (const QString& name : entries) {
        HXFileMetadata library(QStringLiteral("%1/%2/Library").arg(usersRoot(), name));
        library.readBasicData();
        if (!library.exists)
            continue;
        // Id 0 would make root the owner of a copy, and 0 also stands for an unknown user in the
        // lookups further down.
        if (library.ownerUid == 0 || library.ownerGid == 0) {
            LOG_DEBUG("user %1 has zero uid-gid %2 %3 removing from userlist", name, library.ownerUid,
                      library.ownerGid);
            continue;
        }
        users.append(name);
        // Ids are recorded once and kept for as long as the name stays on the list.
        if (!m_userIds.contains(name) || !m_groupIds.contains(name)) {
            m_userIds[name] = library.ownerUid;
            m_groupIds[name] = library.ownerGid;
            recorded = true;
        }
    }
    // With the ids of departed users forgotten, a name that comes back is read afresh and reported
    // as newly recorded.
    for (const QString& old : std::as_const(m_userList)) {
        if (!users.contains(old)) {
            m_userIds.remove(old);
            m_groupIds.remove(old);
        }
    }
    m_userList = users;
    LOG_TRACE("Created/Changed the list for All Users. New list contains %1 entries.", m_userList.size());
    return recorded;
}

// Expects the file to be staged at file.targetPath already. True does not promise a copy for each
// user: a failed copy does not change the result, and an empty user list counts as success.
bool AllUsers::copyFiletoAllUsers(File& file, bool force)
{
    QMutexLocker lock(&m_lock);
    const QString source = file.targetPath;
    if (!isAllUsersFile(source))
        return false;
    if (m_userList.isEmpty()) {
        LOG_INFO("No valid users found for All Users file %1", source);
        return true;
    }
    HXFileMetadata staged(source);
    staged.readBasicData();
    if (!staged.exists)
        return false;
    // The staged file stays unlocked afterwards; each copy gets its flags from file.osFlags
    // instead.
    if (FileSystem::isFilePathOnDiskLocked(source))
        FileSystem::unlockFileAtPath(source);

    for (const QString& user : std::as_const(m_userList)) {
        const QString copy = userPath(source, user, true);
        struct stat info {};
        const bool copyExists = existsAt(copy, info);
        // A repair without force only fills in missing copies.
        if (!force && repairMode && copyExists)
            continue;
        bool checkedMatch = false;
        if (file.neverOverwrite() || file.onlyOverwriteIfOlder()) {
            if (file.activeFileDataMatchesExactly(copy))
                continue;
            checkedMatch = true;
        }
        // An existing copy gets this far in a repair only with force. If its data were not
        // compared above, it is replaced only when the file is self-healing and the check of sizes
        // and dates fails. If they were compared and differ, or the copy is missing, only a
        // self-healing file that passes that check is skipped.
        if (repairMode) {
            if (!checkedMatch && copyExists) {
                if (!file.isSelfHealing() || file.verifyFileSizesAndCreationModification(copy))
                    continue;
            } else if (file.isSelfHealing() && file.verifyFileSizesAndCreationModification(copy)) {
                continue;
            }
        }
        LOG_DEBUG("Copying All Users file %1 to %2", source, copy);
        if (copyIntoHome(source, copy)) {
            HXFileMetadata::setFlags(file.osFlags, copy);
            File::setOwnership(copy, m_userIds.value(user, 0), m_groupIds.value(user, 0));
            File::setMode(copy, file.access.mode);
            File::setCreationAndModificationDates(copy, file.creationDate, file.modificationDate);
        } else if (!repairMode) {
            LOG_INFO("Error copying All Users file to %1", copy);
        }
    }
    return true;
}

bool AllUsers::copyIntoHome(const QString& source, const QString& copy) const
{
    // What is there is replaced only through folders that are not links, and never a folder.
    if (!parentIsSafe(copy))
        return false;
    struct stat info {};
    // The old item is gone before the copy starts, so a copy that then fails does not bring it
    // back.
    if (existsAt(copy, info) && (S_ISDIR(info.st_mode) || !removeAt(copy)))
        return false;
    // The copy goes by path names, so the folders are walked again after it. If a link turned up
    // meanwhile the result is false, and copyFiletoAllUsers() does not go on to set flags, owner
    // and mode.
    return File::copyPathToPath(source, copy, false) && parentIsSafe(copy);
}

// Only linkPath is mapped into the homes; target is the same text for each user. True says that
// linkPath belongs to All Users, while a link that failed is only logged.
bool AllUsers::createSymLinkForAllUsers(const QString& target, const QString& linkPath)
{
    QMutexLocker lock(&m_lock);
    if (!isAllUsersFile(linkPath))
        return false;
    for (const QString& user : std::as_const(m_userList)) {
        const QString path = userPath(linkPath, user, false);
        struct stat info {};
        if (existsAt(path, info)) {
            LOG_DEBUG("Creating all users link file in overwrite mode, %1 -- target: %2", path, target);
            // A folder in the way is not removed; linkAt() then fails on it and the error is
            // logged.
            removeAt(path);
        } else {
            LOG_DEBUG("Creating all users link file %1 -- target: %2", path, target);
        }
        if (!linkAt(target, path))
            LOG_INFO("Error creating All Users link %1", path);
    }
    return true;
}

// Makes the folder and the missing ones above it in each home. Folders that are already there keep
// their owner and mode.
bool AllUsers::createFolderForAllUsers(const QString& path)
{
    QMutexLocker lock(&m_lock);
    if (!isAllUsersFile(path))
        return false;
    if (m_userList.isEmpty()) {
        LOG_INFO("No valid users found for All Users folder %1", path);
        return true;
    }
    for (const QString& user : std::as_const(m_userList)) {
        const QString target = userPath(path, user, false);
        struct stat info {};
        if (existsAt(target, info) && S_ISDIR(info.st_mode))
            continue;
        const quint32 uid = m_userIds.value(user, 0);
        const quint32 gid = m_groupIds.value(user, 0);
        // Only the folders from the home folder down are made; the walk below the users root
        // refuses links.
        const QStringList parts = target.mid(usersRoot().size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QString prefix = usersRoot();
        // For "/Users/user1/Library/Fonts" the prefix grows from "/Users/user1" through
        // "/Users/user1/Library" to the full path. mkdirat makes one level at a time, so each
        // parent has to come first.
        for (const QString& part : parts) {
            prefix += QLatin1Char('/') + part;
            if (!prefix.contains(user) || existsAt(prefix, info))
                continue;
            LOG_DEBUG("Creating all users folder %1", prefix);
            if (!makeFolderAt(prefix, 0700)) {
                LOG_INFO("Error creating All Users folder at %1", prefix);
                // Without this level the deeper ones could not be made either.
                break;
            }
            LOG_DEBUG("Setting ownership for user %1 to %2:%3", user, uid, gid);
            File::setOwnership(prefix, uid, gid);
            // File::setMode() returns true on failure, not on success.
            if (File::setMode(prefix, 0700))
                LOG_INFO("Error setting folder ownership/permissions for All Users folder %1", prefix);
        }
        // Also catches a file in the place of the last part, which the loop passes over as
        // existing.
        if (!existsAt(target, info) || !S_ISDIR(info.st_mode))
            LOG_INFO("Failed to create All Users Folder %1", target);
    }
    return true;
}

// Users without a copy are passed over. When one copy fails the loop ends, and users earlier in
// the list keep the descriptor they were just given.
bool AllUsers::setSecurityDescriptorForPath(const QString& path, const QByteArray& descriptor)
{
    QMutexLocker lock(&m_lock);
    if (!isAllUsersFile(path))
        return false;
    const SecurityDescriptor parsed(descriptor);
    for (const QString& user : std::as_const(m_userList)) {
        const QString copy = userPath(path, user, false);
        struct stat info {};
        if (!existsAt(copy, info))
            continue;
        if (!applySecurityDescriptor(copy, S_ISDIR(info.st_mode), parsed))
            return false;
    }
    return true;
}

// Deletes files and links only, since removeAt() refuses folders. A copy that could not be
// unlocked or removed is logged and the next user follows; the result stays true.
bool AllUsers::deleteFileFromAllUsers(const QString& path, bool unlock)
{
    QMutexLocker lock(&m_lock);
    if (!isAllUsersFile(path))
        return false;
    for (const QString& user : std::as_const(m_userList)) {
        const QString copy = userPath(path, user, true);
        QStringList unlocked;
        if (unlock && !FileSystem::unlockPathRecursively(copy, unlocked)) {
            LOG_DEBUG("Error unlocking All Users file %1", copy);
            continue;
        }
        LOG_DEBUG("Attempting to delete all users file: %1", copy);
        removeAt(copy);
        struct stat info {};
        if (existsAt(copy, info))
            LOG_INFO("Error deleting All Users file %1", copy);
        // What was unlocked for the delete gets its lock back, which matters for items that are
        // still there.
        for (const QString& again : std::as_const(unlocked))
            FileSystem::lockFileAtPath(again);
    }
    return true;
}

bool AllUsers::deleteFolderFromAllUsersInSet(const QString& path, const QSet<QString>& folders)
{
    QMutexLocker lock(&m_lock);
    if (!isAllUsersFile(path))
        return false;
    static const QStringList kept = {QStringLiteral("Library"), QStringLiteral("Desktop"),
                                     QStringLiteral("Documents"), QStringLiteral("Downloads")};
    for (const QString& user : std::as_const(m_userList)) {
        const QString copy = userPath(path, user, false);
        struct stat info {};
        // A path ending in the user name is taken as the home folder itself, which must stay.
        if (!existsAt(copy, info) || !S_ISDIR(info.st_mode) || copy.endsWith(user))
            continue;
        // The end of the path is compared: "/Users/user1/Library" stays, while
        // "/Users/user1/Library/Fonts" may go.
        if (std::any_of(kept.begin(), kept.end(), [&](const QString& name) { return copy.endsWith(name); }))
            continue;
        LOG_DEBUG("About to delete Empty All Users Folder(s) at: %1", copy);
        QSet<QString> copies;
        for (const QString& folder : folders) {
            // The set names shared paths, so each is mapped to this user's home to match copy,
            // where the removal starts.
            if (folder.startsWith(path))
                copies.insert(userPath(folder, user, false));
        }
        PathTool::removeEmptyFoldersAtPathInSet(copy, copies);
    }
    return true;
}

// The case depends on which side is shared. Within All Users each user's own copy moves. Out of
// it, the copy of the first user in the list supplies the target. Into it, the source is copied to
// each user. Failed moves and copies are logged and do not change the result.
bool AllUsers::unlockSourcePathThenMoveToTargetPath(const QString& source, const QString& target)
{
    QMutexLocker lock(&m_lock);
    const bool fromAllUsers = isAllUsersFile(source);
    const bool toAllUsers = isAllUsersFile(target);
    if (!fromAllUsers && !toAllUsers)
        return false;
    const auto move = [](const QString& from, const QString& to) {
        if (moveNoFollow(from, to))
            LOG_DEBUG("Moved file %1 to new location %2", from, to);
        else
            LOG_INFO("Error moving file %1 to new location %2", from, to);
    };
    if (fromAllUsers && toAllUsers) {
        for (const QString& user : std::as_const(m_userList))
            move(userPath(source, user, false), userPath(target, user, false));
    } else if (fromAllUsers) {
        if (!m_userList.isEmpty())
            move(userPath(source, m_userList.first(), false), target);
        // Takes m_lock a second time, which the recursive mutex allows.
        deleteFileFromAllUsers(source, true);
    } else {
        bool allCopied = true;
        for (const QString& user : std::as_const(m_userList)) {
            const QString copy = userPath(target, user, false);
            if (copyIntoHome(source, copy)) {
                LOG_DEBUG("Copied file %1 to new location %2", source, copy);
            } else {
                LOG_INFO("Error copying file %1 to new location %2", source, copy);
                allCopied = false;
            }
        }
        // The only copy a failed user could still get stays where it was.
        if (allCopied)
            FileSystem::deleteFileAtPath(source);
    }
    return true;
}

void AllUsers::updateModeForFile(const File& file)
{
    QMutexLocker lock(&m_lock);
    for (const QString& copy : getStringListOfUserPaths(file.targetPath)) {
        if (!parentIsSafe(copy))
            continue;
        const bool locked = FileSystem::isFilePathOnDiskLocked(copy);
        // A locked file could refuse the new mode, so the lock is lifted for the change and comes
        // back with the flags from file.osFlags.
        if (locked)
            FileSystem::unlockFileAtPath(copy);
        File::setMode(copy, file.access.mode);
        if (locked)
            HXFileMetadata::setFlags(file.osFlags, copy);
    }
}

void AllUsers::updateOSFlagsForFile(const File& file)
{
    QMutexLocker lock(&m_lock);
    for (const QString& copy : getStringListOfUserPaths(file.targetPath)) {
        if (!parentIsSafe(copy))
            continue;
        // A lock could keep the flags from being changed. Once it is lifted, file.osFlags alone
        // decides whether the copy ends up locked.
        if (FileSystem::isFilePathOnDiskLocked(copy))
            FileSystem::unlockFileAtPath(copy);
        HXFileMetadata::setFlags(file.osFlags, copy);
    }
}

// With "/Users" as the root, 7 characters are cut from "/Users/user1/Desktop/a" and the first
// remaining part is "user1". The name is returned only if it is on the user list; the shared
// folder and unknown homes give an empty string.
QString AllUsers::getUserNameFromPath(const QString& path) const
{
    if (!path.startsWith(usersRoot() + QLatin1Char('/')))
        return QString();
    const QString name = path.mid(usersRoot().size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0);
    QMutexLocker lock(&m_lock);
    return m_userList.contains(name) ? name : QString();
}

void AllUsers::setOwnershipOfFileAtPath(const QString& path)
{
    QMutexLocker lock(&m_lock);
    const QString user = getUserNameFromPath(path);
    const quint32 uid = m_userIds.value(user, 0);
    const quint32 gid = m_groupIds.value(user, 0);
    // A path outside the known homes gives an empty user and so 0 for both ids; the item then
    // keeps its owner instead of going to root.
    if (uid != 0 && gid != 0)
        File::setOwnership(path, uid, gid);
}

// Removes the shared folder only; the copies in the homes stay.
bool AllUsers::deleteAllUsersDir()
{
    QMutexLocker lock(&m_lock);
    LOG_TRACE("About to delete %1", allUsersDir());
    return FileSystem::deletePathRecursively(allUsersDir(), false, false, false);
}

void AllUsers::setDefaultOwnershipForUserFolders()
{
    QMutexLocker lock(&m_lock);
    LOG_INFO("AllUsers::setDefaultOwnershipForUserFolders(), resetting user folders to their proper owners...");
    for (const QString& user : std::as_const(m_userList)) {
        // For user1 this runs "chown -R user1 /Users/user1". No group is given, so chown leaves
        // the groups as they are, and the folder name has to be an account name that chown can
        // resolve.
        ProcessRequest request = ProcessRequest::command(
            QStringLiteral("/usr/sbin/chown"),
            {QStringLiteral("-R"), user, usersRoot() + QLatin1Char('/') + user});
        request.detached = true;
        runProcess(request);
    }
}

} // namespace HX
