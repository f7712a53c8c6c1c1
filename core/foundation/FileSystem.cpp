#include "core/foundation/FileSystem.h"

#include "core/foundation/InstallPaths.h"

#include "core/foundation/Logger.h"
#include "core/foundation/OnceValue.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/PlatformServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace HX {
namespace {

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

bool hasDeletedSuffix(const QString& pathOrName)
{
    return pathOrName.endsWith(QLatin1String("_deleted"));
}

struct WebServerAccount {
    unsigned uid = 0;
    unsigned gid = 0;
};

OnceValue<WebServerAccount> s_webServerAccount;

WebServerAccount webServerAccount()
{
    return s_webServerAccount.get([] {
        WebServerAccount found;
        const unsigned uid = Utilities::unixUserId(QStringLiteral("_www"));
        if (uid != Utilities::kNoUserId) {
            found.uid = uid;
            found.gid = Utilities::unixGroupId(QStringLiteral("_www")).value_or(0);
        }
        return found;
    });
}

// Clears the locked flag of the entry when it is set; true when it is clear now.
bool unlockIfLocked(int dirFd, const QByteArray& name)
{
    PlatformServices& services = platformServices();
    if (!services.immutableFlag(dirFd, name).value_or(false))
        return true;
    return services.setImmutableFlag(dirFd, name, false);
}

struct DeleteOptions {
    bool refuseExternalVolumes;
    bool unlockFirst;
};

bool deleteEntryAt(int dirFd, const QByteArray& name, const DeleteOptions& options);

// Deletes every entry of the folder open as dirFd; the results are not needed, since removing
// the folder afterwards tells whether anything stayed.
void deleteEntriesOf(int dirFd, const DeleteOptions& options)
{
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    // Names first, then deletion: the listing stays well defined and only one descriptor per
    // level is held while descending.
    std::vector<QByteArray> names;
    while (const struct dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names)
        deleteEntryAt(dirFd, name, options);
}

bool deleteEntryAt(int dirFd, const QByteArray& name, const DeleteOptions& options)
{
    struct stat info {};
    if (::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (hasDeletedSuffix(QFile::decodeName(name)))
        return false;
    PlatformServices& services = platformServices();
    const bool isFolder = S_ISDIR(info.st_mode);
    if (options.refuseExternalVolumes && isFolder && services.volumeIsUnmountable(dirFd, name).value_or(false))
        return false;
    // The parent folders were unlocked before the walk came down here.
    if (options.unlockFirst)
        unlockIfLocked(dirFd, name);
    if (!isFolder) {
        unlockIfLocked(dirFd, name);
        return ::unlinkat(dirFd, name.constData(), 0) == 0;
    }
    // Refuses a link put in the folder's place since it was examined.
    const int child = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0)
        return false;
    deleteEntriesOf(child, options);
    ::close(child);
    return ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace

void FileSystem::forgetWebServerAccountForTests()
{
    s_webServerAccount.forget();
}

bool FileSystem::makeDataFolderPath(const QString& path, bool setOwnership)
{
    if (!QDir().mkpath(path))
        return false;
    return setOwnership ? setApacheOwnershipAndMode(path, 0770) : true;
}

bool FileSystem::makeFolderPath(const QString& path, unsigned mode)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray name = local(current);
        if (::mkdir(name.constData(), mode_t(mode)) == 0) {
            // mkdir applies the mask; the mode is set exactly.
            ::chmod(name.constData(), mode_t(mode));
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return QFileInfo(clean).isDir();
}

bool FileSystem::setApacheOwnershipAndMode(const QString& path, quint16 mode)
{
    const WebServerAccount account = webServerAccount();
    if (account.uid == 0)
        return true;
    const QByteArray name = local(path);
    if (::lchown(name.constData(), uid_t(account.uid), gid_t(account.gid)) != 0 && dlog_level_enabled(FATAL)) {
        LOG_FATAL("failed setting ownership: %2:%3 on %1, %4", path, account.uid, account.gid,
                  Utilities::getCurrentErrorString());
    }
    if (::fchmodat(AT_FDCWD, name.constData(), mode_t(mode), AT_SYMLINK_NOFOLLOW) != 0) {
        LOG_FATAL("failed setting mode: %2 on %1, %3", path, QString::number(mode, 8),
                  Utilities::getCurrentErrorString());
        return false;
    }
    return true;
}

QString FileSystem::usersRootPathName()
{
    return QStringLiteral("Users");
}

bool FileSystem::unlockPathRecursively(const QString& path, QStringList& unlocked)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
        if (isFilePathOnDiskLocked(current)) {
            if (!unlockFileAtPath(current))
                return false;
            unlocked.append(current);
        }
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == QLatin1String("/") || parent == current)
            return true;
        current = parent;
    }
}

QString FileSystem::replaceInvalidCharsInFileName(QString name, QChar replacement)
{
    static const QString invalid = QStringLiteral("/\\:?*<>\"|");
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || invalid.contains(c))
            c = replacement;
    }
    return name;
}

bool FileSystem::deleteFileAtPath(const QString& path, bool)
{
    if (isFilePathOnDiskLocked(path))
        unlockFileAtPath(path);
    return ::unlink(local(path).constData()) == 0;
}

bool FileSystem::deletePathRecursively(const QString& path, bool refuseExternalVolumes, bool passedDown,
                                       bool unlockFirst)
{
    // The middle flag only travels down the recursion, where it changes nothing either.
    Q_UNUSED(passedDown);
    const std::optional<HX::FileStatus> status = HX::fileAttributes().status(path);
    if (!status)
        return false;
    if (hasDeletedSuffix(path))
        return false;
    if (refuseExternalVolumes && status->isDirectory() && !pathInInternalVolume(path))
        return false;
    if (unlockFirst) {
        QStringList discarded;
        unlockPathRecursively(path, discarded);
    }
    if (!status->isDirectory())
        return deleteFileAtPath(path);

    const QByteArray name = local(path);
    const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    deleteEntriesOf(folder, {refuseExternalVolumes, unlockFirst});
    ::close(folder);
    return ::rmdir(name.constData()) == 0;
}

namespace {
std::pair<quint64, quint64> volumeTotalAndFree(const QByteArray& path)
{
    struct statvfs info {};
    if (::statvfs(path.constData(), &info) != 0)
        return {0, 0};
    return {quint64(info.f_frsize) * info.f_blocks, quint64(info.f_frsize) * info.f_bavail};
}
} // namespace

std::pair<quint64, quint64> FileSystem::getDiskTotalAndFreeSize()
{
    return volumeTotalAndFree(local(systemPath(QStringLiteral("/"))));
}

std::pair<quint64, quint64> FileSystem::getDataSizeTotalAndFreeSizeForServer()
{
    return volumeTotalAndFree(local(HX_SERVER_DEFAULT_DATA_FOLDER));
}

bool FileSystem::isFilePathOnDiskLocked(const QString& path)
{
    return platformServices().immutableFlag(AT_FDCWD, local(path)).value_or(false);
}

bool FileSystem::unlockFileAtPath(const QString& path)
{
    return platformServices().setImmutableFlag(AT_FDCWD, local(path), false);
}

bool FileSystem::lockFileAtPath(const QString& path)
{
    return platformServices().setImmutableFlag(AT_FDCWD, local(path), true);
}

namespace {

bool existsNoFollow(const QByteArray& path, struct stat& st)
{
    return ::lstat(path.constData(), &st) == 0;
}

// A free name beside path for a temporary or set-aside item.
QByteArray besideName(const QString& path, const char* tag)
{
    for (int i = 0;; ++i) {
        // Joined, not formatted: a "%N" inside the path must stay as it is.
        const QByteArray candidate = local(path + QLatin1Char('.') + QLatin1String(tag) + QLatin1Char('-')
                                           + QString::number(qint64(::getpid())) + QLatin1Char('-')
                                           + QString::number(i));
        struct stat st {};
        if (!existsNoFollow(candidate, st))
            return candidate;
    }
}

// rename(2) cannot cross volumes: copy the file beside the destination, then rename it over.
bool copyAcrossVolumes(const QString& source, const QString& destination)
{
    const QByteArray temporary = besideName(destination, "moving");
    if (!QFile::copy(source, QFile::decodeName(temporary)))
        return false;
    if (::rename(temporary.constData(), local(destination).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        errno = error;
        return false;
    }
    ::unlink(local(source).constData());
    return true;
}

} // namespace

int FileSystem::openParentNoFollow(const QString& path, QByteArray& leaf)
{
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || clean.size() == 1)
        return -1;
    leaf = local(clean.mid(slash + 1));
    const QString parent = slash == 0 ? QStringLiteral("/") : clean.left(slash);
    const QString users = QDir::cleanPath(systemPath(QLatin1Char('/') + usersRootPathName()));
    if (parent != users && !parent.startsWith(users + QLatin1Char('/')))
        return ::open(local(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int fd = ::open(local(users).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QStringList parts = parent.mid(users.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (fd < 0)
            return -1;
        const int next = ::openat(fd, local(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool FileSystem::statNoFollow(const QString& path, struct ::stat& info)
{
    QByteArray leaf;
    const int fd = openParentNoFollow(path, leaf);
    if (fd < 0)
        return ::lstat(local(path).constData(), &info) == 0 && QDir::cleanPath(path) == QStringLiteral("/");
    const bool ok = ::fstatat(fd, leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(fd);
    return ok;
}

bool FileSystem::moveFileAndOverwrite(const QString& source, const QString& destination)
{
    const QByteArray from = local(source);
    const QByteArray to = local(destination);
    struct stat sourceStat {};
    struct stat destinationStat {};
    if (!existsNoFollow(from, sourceStat)) {
        LOG_FATAL("Failed to move %1 to %2: reason=%3", source, destination, Utilities::getCurrentErrorString());
        return false;
    }
    const bool destinationExists = existsNoFollow(to, destinationStat);
    // rename() replaces a file in one step, but not a folder, nor a file by a folder.
    QByteArray aside;
    if (destinationExists && (S_ISDIR(destinationStat.st_mode) || S_ISDIR(sourceStat.st_mode))) {
        aside = besideName(destination, "replaced");
        if (::rename(to.constData(), aside.constData()) != 0) {
            LOG_FATAL("Failed to remove %1 when attempting to move file %2", destination, source);
            return false;
        }
    }
    bool moved = ::rename(from.constData(), to.constData()) == 0;
    if (!moved && errno == EXDEV && S_ISREG(sourceStat.st_mode))
        moved = copyAcrossVolumes(source, destination);
    if (!moved) {
        const QString reason = Utilities::getCurrentErrorString();
        if (!aside.isEmpty())
            ::rename(aside.constData(), to.constData());
        LOG_FATAL("Failed to move %1 to %2: reason=%3", source, destination, reason);
        return false;
    }
    if (!aside.isEmpty() && !deletePathRecursively(QFile::decodeName(aside), false, false, false))
        LOG_WARN("[%1] could not remove the replaced %2", "moveFileAndOverwrite", QFile::decodeName(aside));
    return true;
}

QString FileSystem::getThisComputerName()
{
    return platformServices().computerName();
}

bool FileSystem::pathInInternalVolume(const QString& path)
{
    return !platformServices().volumeIsUnmountable(AT_FDCWD, local(path)).value_or(false);
}

} // namespace HX
