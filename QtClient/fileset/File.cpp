#include "QtClient/fileset/File.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"
#include "core/platform/FileAttributes.h"

#include <QDir>

#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace HX {

File::File(quint32 revisionID_, quint32 fileID_, quint32 folderID_, const QString& name_, quint32 typeCode_,
           quint32 creatorCode_, std::int64_t creationDate_, std::int64_t modificationDate_,
           std::int64_t dataForkSize_, std::int64_t resourceForkSize_, quint32 dataForkCRC_,
           quint32 resourceForkCRC_, quint32 osFlags_, const accessRecord& access_, quint32 flags_,
           const QByteArray& securityDescriptor_)
    : FileSystemObject(flags_)
    , revisionID(revisionID_)
    , fileID(fileID_)
    , folderID(folderID_ < 100 ? kRootFolderID : folderID_)
    , creationDate(creationDate_)
    , modificationDate(modificationDate_)
    , typeCode(typeCode_)
    , creatorCode(creatorCode_)
    , dataForkSize(dataForkSize_)
    , resourceForkSize(resourceForkSize_)
    , dataForkCRC(dataForkCRC_)
    , resourceForkCRC(resourceForkCRC_)
    , access(access_)
    , osFlags(osFlags_)
    , name(itemName(name_))
    , securityDescriptor(securityDescriptor_)
{
}

namespace {

// The item's folder, opened once for the owner and the mode steps of one item.
class ParentFolder {
public:
    explicit ParentFolder(const QString& path)
        : m_fd(FileSystem::openParentNoFollow(path, m_leaf))
        , m_openError(m_fd < 0 ? errno : 0)
    {
    }
    ~ParentFolder()
    {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
    }
    ParentFolder(const ParentFolder&) = delete;
    ParentFolder& operator=(const ParentFolder&) = delete;

    // False, with the folder's own error in errno, when the folder could not be opened.
    bool opened() const
    {
        if (m_fd < 0)
            errno = m_openError;
        return m_fd >= 0;
    }
    int fd() const { return m_fd; }
    const char* leaf() const { return m_leaf.constData(); }

private:
    QByteArray m_leaf;
    int m_fd;
    int m_openError;
};

bool chownNoFollow(const ParentFolder& folder, quint32 uid, quint32 gid)
{
    return folder.opened() && ::fchownat(folder.fd(), folder.leaf(), uid, gid, AT_SYMLINK_NOFOLLOW) == 0;
}

// The kernel's fchmodat2 (Linux 6.6) takes AT_SYMLINK_NOFOLLOW itself; the C library's
// fchmodat emulates it with four calls and a path through /proc. Older kernels, and filters
// that refuse the new call, get the emulation.
#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif
std::atomic<bool> s_noFchmodat2{false};

bool chmodNoFollow(const ParentFolder& folder, quint32 mode)
{
    if (!folder.opened())
        return false;
    if (!s_noFchmodat2.load(std::memory_order_relaxed)) {
        if (::syscall(SYS_fchmodat2, folder.fd(), folder.leaf(), mode_t(mode & 07777), AT_SYMLINK_NOFOLLOW) == 0)
            return true;
        if (errno == ENOSYS)
            s_noFchmodat2.store(true, std::memory_order_relaxed);
        else if (errno == ELOOP || errno == EOPNOTSUPP || errno == ENOENT || errno == ENOTDIR)
            return false; // the item's own answer: a link, or nothing there
    }
    return ::fchmodat(folder.fd(), folder.leaf(), mode & 07777, AT_SYMLINK_NOFOLLOW) == 0;
}

QString octal(quint32 mode) { return QString::number(mode, 8); }

bool setOwnershipIn(const ParentFolder& folder, const QString& path, quint32 uid, quint32 gid)
{
    if (chownNoFollow(folder, uid, gid)) {
        LOG_DEBUG("set ownership: %2:%3 on %1", path, uid, gid);
        return false;
    }
    LOG_DEBUG("Couldn't set ownership %1:%2 on %3, trying 0:80", uid, gid, path);
    const quint32 fallbackUid = uid >= 100 ? 0 : uid;
    const quint32 fallbackGid = gid >= 100 ? 80 : gid;
    if (chownNoFollow(folder, fallbackUid, fallbackGid)) {
        LOG_DEBUG("set ownership: %2:%3 on %1", path, fallbackUid, fallbackGid);
        return false;
    }
    LOG_FATAL("failed setting ownership: %2:%3 on %1", path, fallbackUid, fallbackGid);
    return true;
}

bool setModeIn(const ParentFolder& folder, const QString& path, quint32 mode)
{
    if (chmodNoFollow(folder, mode)) {
        LOG_DEBUG("set mode: %2 on %1", path, octal(mode));
        return false;
    }
    LOG_DEBUG("failed setting mode: %2: for on %1 (could be a symlink), %3", path, octal(mode),
              Utilities::getCurrentErrorString());
    return true;
}

} // namespace

bool File::setOwnership(const QString& path, quint32 uid, quint32 gid)
{
    return setOwnershipIn(ParentFolder(path), path, uid, gid);
}

bool File::setMode(const QString& path, quint32 mode)
{
    return setModeIn(ParentFolder(path), path, mode);
}

namespace {

// Writing the owner and mode a regular file already has changes only its change time (and would
// drop file capabilities, which nothing here gives a file).
// Below the users root the steps always take the folder walk that refuses planted links, and
// report what it found; a link's own mode cannot be set, which is reported too.
bool alreadySet(const QString& path, const FileStatus* current, std::optional<std::pair<quint32, quint32>> owner,
                quint32 mode)
{
    if (current == nullptr || !S_ISREG(current->mode) || (current->mode & 07777) != (mode & 07777))
        return false;
    if (owner && (current->uid != owner->first || current->gid != owner->second))
        return false;
    const QString users = QDir::cleanPath(systemPath(QLatin1Char('/') + FileSystem::usersRootPathName()));
    const QString clean = QDir::cleanPath(path);
    return clean != users && !clean.startsWith(users + QLatin1Char('/'));
}

} // namespace

void File::setOwnershipThenMode(const QString& path, quint32 uid, quint32 gid, quint32 mode,
                                const FileStatus* current)
{
    if (alreadySet(path, current, std::pair(uid, gid), mode)) {
        LOG_DEBUG("set ownership: %2:%3 on %1", path, uid, gid);
        LOG_DEBUG("set mode: %2 on %1", path, octal(mode));
        return;
    }
    const ParentFolder folder(path);
    setOwnershipIn(folder, path, uid, gid);
    setModeIn(folder, path, mode);
}

void File::setModeUnlessSet(const QString& path, quint32 mode, const FileStatus* current)
{
    if (alreadySet(path, current, std::nullopt, mode))
        LOG_DEBUG("set mode: %2 on %1", path, octal(mode));
    else
        setMode(path, mode);
}

} // namespace HX
