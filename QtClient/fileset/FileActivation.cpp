// A fileset file's moves between its passive copy in the data root and its target path, the
// attributes applied on the way, and the checks that decide whether the file on disk is still
// the fileset's file. Main thread.
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/AllUsers.h"
#include "QtClient/settings/RunMode.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/fileset/SecurityDescriptorAccess.h"
#include "core/foundation/CRC32.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/ResourceFork.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace HX {

namespace {

constexpr quint32 kDefaultMode = 0775;
// Root-owned files in home folders are not left writable by every user.
constexpr quint32 kDefaultUsersMode = 0644;
const QString kNewPrefsSuffix = QStringLiteral("hxcld.newprefs.plist");

QByteArray local(const QString& path) { return QFile::encodeName(path); }

// One status read of the kind alone: sizes, flags, forks and kept dates are not needed to know
// that something is there.
bool existsNoFollow(const QString& path) { return fileAttributes().basicStatus(path).has_value(); }

bool belowUsers(const QString& path) { return path.startsWith(PathTool::usersRootPath() + QLatin1Char('/')); }

bool setUsersFilesOwner()
{
    QMutexLocker lock(&PrefManager::configLock());
    return HXSingleton<PrefManager>::instance()->setUsersFilesOwner != 0;
}

QString readLinkNoFollow(const QString& path)
{
    HXFileMetadata metadata(path);
    metadata.readSymLinkTarget();
    return metadata.isSymLink ? metadata.resolveSymLinkTarget() : QString();
}

QByteArray toUtf16BigEndian(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

QString fromUtf16BigEndian(const QByteArray& bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]));
        if (i == 0 && unit == 0xFEFF)
            continue;
        text.append(QChar(unit));
    }
    return text;
}

// The resource fork is a file beside its item on this platform: it moves with the item.
void moveForkAlong(const QString& source, const QString& target)
{
    const QString targetFork = ResourceFork::resourceForkPathForFile(target);
    const QString sourceFork = ResourceFork::resourceForkPathForFile(source);
    if (existsNoFollow(sourceFork))
        FileSystem::moveFileAndOverwrite(sourceFork, targetFork);
    else if (existsNoFollow(targetFork))
        FileSystem::deleteFileAtPath(targetFork);
}

bool copyExtendedAttributes(int from, int to)
{
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return size == 0;
    QByteArray names(size, '\0');
    const ssize_t got = ::flistxattr(from, names.data(), names.size());
    if (got < 0)
        return false;
    bool ok = true;
    for (const QByteArray& name : names.left(got).split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t valueSize = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (valueSize < 0) {
            ok = false;
            continue;
        }
        QByteArray value(valueSize, '\0');
        if (::fgetxattr(from, name.constData(), value.data(), value.size()) < 0
            || ::fsetxattr(to, name.constData(), value.constData(), value.size(), 0) != 0)
            ok = false;
    }
    return ok;
}

// Data, extended attributes, mode, owner and times of a regular file; the destination must
// not exist.
bool copyRegularFile(const QString& source, const QString& destination)
{
    const int from = ::open(local(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat info {};
    if (::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(from);
        return false;
    }
    const int to = ::open(local(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (to < 0) {
        ::close(from);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    copyExtendedAttributes(from, to);
    if (::fchown(to, info.st_uid, info.st_gid) != 0 && ::geteuid() == 0)
        ok = false;
    if (::fchmod(to, info.st_mode & 07777) != 0)
        ok = false;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(to, times);
    ::close(from);
    if (::close(to) != 0)
        ok = false;
    if (!ok)
        ::unlink(local(destination).constData());
    return ok;
}

bool copyItem(const QString& source, const QString& destination)
{
    struct stat info {};
    if (::lstat(local(source).constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode)) {
        const QString target = readLinkNoFollow(source);
        return ::symlink(local(target).constData(), local(destination).constData()) == 0;
    }
    if (!copyRegularFile(source, destination))
        return false;
    const QString fork = ResourceFork::resourceForkPathForFile(source);
    if (existsNoFollow(fork) && !copyRegularFile(fork, ResourceFork::resourceForkPathForFile(destination))) {
        ::unlink(local(destination).constData());
        return false;
    }
    const std::optional<FileStatus> status = fileAttributes().status(source);
    if (status && status->birthTime)
        fileAttributes().setBirthTime(destination, *status->birthTime);
    return true;
}

} // namespace

bool File::setCreationAndModificationDates(const QString& path, std::int64_t creation, std::int64_t modification)
{
    const bool birth = fileAttributes().setBirthTime(path, creation);
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = std::max(creation, modification);
    const bool modified = ::utimensat(AT_FDCWD, local(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    return birth && modified;
}

bool File::copyPathToPath(const QString& source, const QString& destination, bool replace)
{
    if (replace && existsNoFollow(source)) {
        HXFileMetadata target(destination);
        target.readBasicData();
        if (target.exists && target.isDirectory) {
            LOG_INFO("copyPathToPath() A directory was the target of this copy, will not delete or overwrite, copy "
                     "failed.");
            return false;
        }
        if (target.exists)
            FileSystem::deleteFileAtPath(destination);
    }
    return copyItem(source, destination);
}

int File::activateFile(const PListDocument& properties)
{
    const QString passivePath = PathTool::getPassivePathForFile(fileID);
    HXFileMetadata target(targetPath);
    const bool matched = matchesExactly(target);
    if (matched) {
        deletePassiveFile();
        recentSuccess = false;
    } else {
        const std::optional<FileStatus> passive = fileAttributes().basicStatus(passivePath);
        if (!passive) {
            LOG_FATAL("File to be activated not found, File ID: %1, was looking for path: %2", fileID, passivePath);
            return -1;
        }
        if (passive->isDirectory()) {
            LOG_FATAL("source path '%1' for File ID: %2 is a directory - cannot activate", passivePath, fileID);
            return -1;
        }
        if (isSymLink()) {
            const int result = activateSymLinkFile(false);
            if (osFlags != 0)
                HXFileMetadata::setFlags(osFlags, targetPath);
            return result;
        }
        LOG_DEBUG("Activating file %1 (%2) to %3", fileID, passivePath, targetPath);
        // Nothing has touched the target since the comparison read it.
        target.readBasicData();
        if (target.exists && target.isDirectory) {
            LOG_FATAL("target path '%1' for File ID: %2 is a directory - cannot activate", targetPath, fileID);
            return -1;
        }
        if (target.exists) {
            if (!FileSystem::deleteFileAtPath(targetPath)) {
                LOG_DEBUG("The file %1 could not be removed prior to its replacement by the Halvex client - fatal "
                          "error activating file",
                          targetPath);
                return -1;
            }
            LOG_DEBUG("File ID %1, %2 to be activated by overwriting target %3", fileID, passivePath, targetPath);
        }
        if (!PathTool::unlockSourcePathThenMoveToTargetPath(passivePath, targetPath)) {
            LOG_DEBUG("Problem activating file %1, from path %2 to path %3", fileID, passivePath, targetPath);
            return -1;
        }
        moveForkAlong(passivePath, targetPath);
    }

    if (name.endsWith(kNewPrefsSuffix)) {
        LOG_DEBUG("Processing %1", targetPath);
        HXSingleton<PrefManager>::instance()->mergeWithNewPrefs(targetPath);
        return 0;
    }
    const bool keepAttributes = matched && (onlyOverwriteIfOlder() || neverOverwrite());
    if (!keepAttributes) {
        applySecurityDescriptor(targetPath, false, SecurityDescriptor(securityDescriptor));
        HXFileMetadata::setCreatorAndTypeCode(creatorCode, typeCode, targetPath);
        setFileAccess();
        // The item was just moved or found in place: no need to look for it again.
        setCreationAndModificationDates(targetPath, creationDate, modificationDate);
        if (osFlags != 0)
            HXFileMetadata::setFlags(osFlags, targetPath);
    }
    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    if (allUsers->isAllUsersFile(targetPath)) {
        const bool force = properties.contains(fsInternalVersionKey);
        if (!allUsers->copyFiletoAllUsers(*this, force))
            return -1;
        if (!securityDescriptor.isEmpty())
            allUsers->setSecurityDescriptorForPath(targetPath, securityDescriptor);
    }
    return 0;
}

int File::activateSymLinkFile(bool overwrite)
{
    const QString passivePath = PathTool::getPassivePathForFile(fileID);
    LOG_DEBUG("sourcePath : %1", passivePath);
    QFile passive(passivePath);
    if (!passive.open(QIODevice::ReadOnly)) {
        LOG_INFO("Error reading data for symlink ID %1", fileID);
        return -1;
    }
    const QString linkTarget = fromUtf16BigEndian(passive.readAll());
    passive.close();
    if (overwrite) {
        // The system's own links at the root are never removed.
        bool protectedPath = false;
        for (const char* kept : {"/etc", "/tmp", "/var"}) {
            const QString path = QString::fromLatin1(kept);
            protectedPath = protectedPath || targetPath == path || targetPath == HX::systemPath(path);
        }
        if (!protectedPath) {
            const bool removed = FileSystem::deleteFileAtPath(targetPath);
            LOG_DEBUG("Activating symlink %1 in overwrite mode. File Removed = %2", targetPath, removed);
        }
    }
    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    if (allUsers->isAllUsersFile(targetPath))
        allUsers->createSymLinkForAllUsers(linkTarget, targetPath);
    activateSymLink(linkTarget);
    FileSystem::deleteFileAtPath(passivePath);
    return 0;
}

void File::activateSymLink(const QString& linkTarget)
{
    if (readLinkNoFollow(targetPath) == linkTarget && !linkTarget.isEmpty()) {
        LOG_DEBUG("Skipped link %1 with target %2 because it already exists an has the correct target", targetPath,
                  linkTarget);
        return;
    }
    const QByteArray link = local(targetPath);
    if (::symlink(local(linkTarget).constData(), link.constData()) == 0)
        return;
    if (readLinkNoFollow(targetPath) == linkTarget)
        return;
    if (::unlink(link.constData()) != 0 && ::rename(link.constData(), (link + "_hx_deleted").constData()) != 0)
        LOG_INFO("Failed to delete or rename old link at path %1 to make room for the new link, err:%2 %3", targetPath,
                 errno, Utilities::getCurrentErrorString());
    else
        LOG_DEBUG("Deleted path %1 to make room for new link in the same location", targetPath);
    if (::symlink(local(linkTarget).constData(), link.constData()) != 0)
        LOG_INFO("Could not create symbolic link %1 (a file exists already)", targetPath);
}

void File::setFileAccess()
{
    if (setUsersFilesOwner()) {
        unsigned uid = 0;
        unsigned gid = 0;
        if (PathTool::getUserIDFromPath(targetPath, uid, gid)) {
            access.uid = uid;
            access.gid = gid;
        }
    }
    const bool installer = targetPath.startsWith(PathTool::getInstallersFolder());
    // One status read may save both writes (and the opening of the folder).
    const std::optional<FileStatus> status = fileAttributes().basicStatus(targetPath);
    const FileStatus* current = status ? &*status : nullptr;
    if (!installer && access.uid == 0 && access.gid == 0 && access.mode == 0) {
        setModeUnlessSet(targetPath, belowUsers(targetPath) ? kDefaultUsersMode : kDefaultMode, current);
        return;
    }
    if (access.mode == 0)
        access.mode = kDefaultMode;
    setOwnershipThenMode(targetPath, installer ? 0 : access.uid, installer ? 0 : access.gid, access.mode, current);
}

void File::setFileCreationAndModificationDate()
{
    if (existsNoFollow(targetPath))
        setCreationAndModificationDates(targetPath, creationDate, modificationDate);
}

int File::makeFilePassive()
{
    LOG_DEBUG("Make file passive %1 %2", fileID, targetPath);
    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    if (allUsers->isAllUsersFile(targetPath))
        allUsers->deleteFileFromAllUsers(targetPath, false);
    if (isSymLink())
        return makeSymLinkPassive();
    if (!existsNoFollow(targetPath))
        return 0;
    const QString passivePath = PathTool::getPassivePathForFile(fileID);
    if (existsNoFollow(passivePath)) {
        const bool removed = FileSystem::deleteFileAtPath(targetPath);
        if (removed && existsNoFollow(ResourceFork::resourceForkPathForFile(targetPath)))
            FileSystem::deleteFileAtPath(ResourceFork::resourceForkPathForFile(targetPath));
        return removed ? 0 : -1;
    }
    if (!PathTool::unlockSourcePathThenMoveToTargetPath(targetPath, passivePath))
        return -1;
    moveForkAlong(targetPath, passivePath);
    return 0;
}

int File::makeSymLinkPassive()
{
    LOG_DEBUG("Make sym link passive %1 %2", fileID, targetPath);
    const QString linkTarget = readLinkNoFollow(targetPath);
    if (!FileSystem::deleteFileAtPath(targetPath))
        LOG_INFO("failed to delete symlink: %1, id: %2", targetPath, fileID);
    QFile passive(PathTool::getPassivePathForFile(fileID));
    if (passive.open(QIODevice::WriteOnly | QIODevice::Truncate))
        passive.write(toUtf16BigEndian(linkTarget));
    LOG_DEBUG("made symlink ID: %1 passive", fileID);
    return 0;
}

bool File::deletePassiveFile()
{
    const QString passivePath = PathTool::getPassivePathForFile(fileID);
    if (!existsNoFollow(passivePath))
        return false;
    LOG_DEBUG("Deleting Passive File at %1", passivePath);
    const bool removed = FileSystem::deleteFileAtPath(passivePath);
    if (removed && existsNoFollow(ResourceFork::resourceForkPathForFile(passivePath)))
        FileSystem::deleteFileAtPath(ResourceFork::resourceForkPathForFile(passivePath));
    return removed;
}

int File::deleteActiveFile()
{
    if (FileSystem::isFilePathOnDiskLocked(targetPath) && !FileSystem::unlockFileAtPath(targetPath)) {
        LOG_INFO("file %1 was locked, and the hxcld failed to unlock it before attempting to delete it", targetPath);
        return -1;
    }
    LOG_DEBUG("Deleting active file %1 %2", fileID, targetPath);
    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    if (allUsers->isAllUsersFile(targetPath))
        allUsers->deleteFileFromAllUsers(targetPath, false);
    if (!FileSystem::deleteFileAtPath(targetPath))
        return -1;
    if (existsNoFollow(ResourceFork::resourceForkPathForFile(targetPath)))
        FileSystem::deleteFileAtPath(ResourceFork::resourceForkPathForFile(targetPath));
    return 0;
}

bool File::makeHardLink()
{
    const QString passivePath = PathTool::getPassivePathForFile(fileID);
    if (existsNoFollow(passivePath) && !FileSystem::deleteFileAtPath(passivePath)) {
        LOG_WARN("make link: file already exists but can't be removed!");
        return false;
    }
    const QString passiveFork = ResourceFork::resourceForkPathForFile(passivePath);
    if (existsNoFollow(passiveFork))
        FileSystem::deleteFileAtPath(passiveFork);
    const QString targetFork = ResourceFork::resourceForkPathForFile(targetPath);
    const bool hasFork = existsNoFollow(targetFork);
    if (::link(local(targetPath).constData(), local(passivePath).constData()) == 0
        && (!hasFork || ::link(local(targetFork).constData(), local(passiveFork).constData()) == 0))
        return true;
    FileSystem::deleteFileAtPath(passivePath);
    LOG_TRACE("failure in link(). Copying %1 to %2", targetPath, passivePath);
    if (copyItem(targetPath, passivePath))
        return true;
    LOG_FATAL("failed to create hard link from: %1 to %2", targetPath, passivePath);
    return false;
}

quint32 File::getMode() const
{
    struct stat info {};
    if (::stat(local(targetPath).constData(), &info) != 0)
        return 0;
    return info.st_mode;
}

bool File::sameEnoughDateTime(std::int64_t a, std::int64_t b)
{
    // The distance in unsigned arithmetic: a difference of two far-apart dates does not overflow.
    const std::uint64_t distance = a > b ? std::uint64_t(a) - std::uint64_t(b) : std::uint64_t(b) - std::uint64_t(a);
    return distance / 3600 < 24;
}

bool File::activeFileDataMatchesExactly() { return activeFileDataMatchesExactly(targetPath); }

bool File::activeFileDataMatchesExactly(const QString& path)
{
    HXFileMetadata item(path);
    return matchesExactly(item);
}

bool File::matchesExactly(HXFileMetadata& item)
{
    if (isSymLink())
        return false;
    const QString& path = item.path;
    item.readBasicData();
    if (item.exists) {
        if (neverOverwrite()) {
            LOG_DEBUG("File::activeFileMatchesExactly( ID %1 ) target: %2 (verification set to kNeverOverwrite)",
                      fileID, path);
            return true;
        }
        if (onlyOverwriteIfOlder() && item.creationTime >= creationDate) {
            LOG_DEBUG("File::activeFileMatchesExactly( ID %1 ) target: %2 (skipping overwriting newer files. Existing "
                      "creation: %3, hx creation: %4)",
                      fileID, path, item.creationTime, creationDate);
            return true;
        }
        if (std::int64_t(item.dataSize) == dataForkSize && std::int64_t(item.resourceForkSize) == resourceForkSize
            && !item.isSymLink && !item.isDirectory) {
            if (recentSuccess) {
                LOG_DEBUG("File::activeFileMatchesExactly( ID %1 ) target: %2 found recent success", fileID, path);
                return true;
            }
            bool dataMatches = true;
            bool forkMatches = true;
            if (dataForkSize != 0) {
                dataMatches = getCRC32FromFileAtPath(path) == dataForkCRC;
                LOG_DEBUG("File::activeFileMatchesExactly data fork ( ID %1 ) target: %2 result: %3", fileID, path,
                          dataMatches);
            }
            if (resourceForkSize != 0) {
                forkMatches = ResourceFork::crc(path) == resourceForkCRC;
                LOG_DEBUG("File::activeFileMatchesExactly resource fork ( ID %1 ) target: %2 result: %3", fileID,
                          path, forkMatches);
            }
            if (dataMatches && forkMatches) {
                recentSuccess = true;
                return true;
            }
        }
    }
    LOG_DEBUG("File::activeFileMatchesExactly( ID %1 ) target: %2 result: 0", fileID, path);
    recentSuccess = false;
    return false;
}

bool File::verifyFileSizesAndCreationModification(const QString& path) const
{
    const quint32 verification = flags & kVerificationMask;
    if (PathTool::pathCanBeIgnoredForVerification(path) || verification == 2)
        return true;
    HXFileMetadata item(path);
    item.readBasicData();
    if (!item.exists) {
        LOG_DEBUG("Verifying File: %2 (ID %1) was not found on disk", fileID, path);
        return false;
    }
    if (verification != 0 || item.isSymLink)
        return true;
    bool sizesRight = true;
    if (std::int64_t(item.dataSize) != dataForkSize) {
        LOG_DEBUG("file ID: %1 has different data size (actual value: %2, value in fileset: %3)", fileID,
                  qint64(item.dataSize), qint64(dataForkSize));
        sizesRight = false;
    }
    if (std::int64_t(item.resourceForkSize) != resourceForkSize) {
        LOG_DEBUG("file ID: %1 has different resource fork size (actual value: %2, value in fileset: %3)", fileID,
                  qint64(item.resourceForkSize), qint64(resourceForkSize));
        sizesRight = false;
    }
    const auto dateText = [](std::int64_t seconds) {
        return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(Qt::TextDate);
    };
    if (!sameEnoughDateTime(item.creationTime, creationDate)) {
        LOG_DEBUG("File ID: %1 has different creation date", fileID);
        LOG_DEBUG("actual date value    : %1", dateText(item.creationTime));
        LOG_DEBUG("date in fileset      : %1", dateText(creationDate));
        return false;
    }
    if (!sizesRight)
        return false;
    if (modificationDate >= creationDate && !sameEnoughDateTime(item.modificationTime, modificationDate)) {
        LOG_DEBUG("File ID: %1 has different modification date", fileID);
        LOG_DEBUG("actual date value    : %1", dateText(item.modificationTime));
        LOG_DEBUG("date in fileset      : %1", dateText(modificationDate));
        return false;
    }
    return true;
}

bool File::verifyPermissions(const QString& path, bool userCopy) const
{
    const quint32 verification = flags & kVerificationMask;
    if (PathTool::pathCanBeIgnoredForVerification(path) || verification == 1 || verification == 2 || isSymLink()
        || RunMode::imaging)
        return true;
    HXFileMetadata item(path);
    item.readBasicData();
    bool right = true;
    if (!userCopy && (item.ownerUid != access.uid || item.ownerGid != access.gid)) {
        if (item.ownerUid < 100 && item.ownerGid < 100)
            LOG_INFO("Owner and group set incorrectly on %1, setting them to %2:%3", path, access.uid, access.gid);
        else
            LOG_INFO("Owner and group don't match db on %1, attempting to set them to %2:%3.  If this message "
                     "persists, consider setting the ownership on this file to root:admin",
                     path, access.uid, access.gid);
        right = false;
    }
    if ((access.mode & 07777) != (item.mode & 07777)) {
        LOG_INFO("access set incorrectly on %1, setting mode to %2", path, QString::number(access.mode, 8));
        right = false;
    }
    return right;
}

bool File::verifyFile()
{
    AllUsers* allUsers = HXSingleton<AllUsers>::instance();
    if (allUsers->isAllUsersFile(targetPath)) {
        bool failed = false;
        for (const QString& copy : allUsers->getStringListOfUserPaths(targetPath)) {
            if (!verifyFileSizesAndCreationModification(copy)) {
                allUsers->repairMode = true;
                failed = true;
            } else if (!verifyPermissions(copy, true)) {
                setMode(copy, access.mode);
                allUsers->setOwnershipOfFileAtPath(copy);
            }
        }
        return failed;
    }
    if (verifyFileSizesAndCreationModification(targetPath)) {
        if (!verifyPermissions(targetPath, false)) {
            setMode(targetPath, access.mode);
            setOwnership(targetPath, access.uid, access.gid);
        }
        return false;
    }
    LOG_INFO("File ID: %1 - %2 failed verification", fileID, targetPath);
    return true;
}

bool File::fileShouldBeIgnoredForDeployment() const
{
    HXFileMetadata metadata(targetPath);
    return fileShouldBeIgnoredForDeployment(metadata);
}

bool File::fileShouldBeIgnoredForDeployment(HXFileMetadata& metadata) const
{
    if ((flags & kOverwriteMask) == 0)
        return false;
    metadata.readBasicData();
    if (!metadata.exists)
        return false;
    if (neverOverwrite())
        return true;
    return onlyOverwriteIfOlder() && metadata.creationTime >= creationDate;
}

bool File::fileCreationDateisNewerOrEqualAndOnlyOverwriteIfOlderIsSet(std::int64_t date) const
{
    return onlyOverwriteIfOlder() && date >= creationDate;
}

} // namespace HX
