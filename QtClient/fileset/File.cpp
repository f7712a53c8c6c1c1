#include "QtClient/fileset/File.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/Utilities.h"

#include <QDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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

bool chownNoFollow(const QString& path, quint32 uid, quint32 gid)
{
    QByteArray leaf;
    const int fd = FileSystem::openParentNoFollow(path, leaf);
    if (fd < 0)
        return false;
    const bool ok = ::fchownat(fd, leaf.constData(), uid, gid, AT_SYMLINK_NOFOLLOW) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

QString octal(quint32 mode) { return QString::number(mode, 8); }

} // namespace

bool File::setOwnership(const QString& path, quint32 uid, quint32 gid)
{
    if (chownNoFollow(path, uid, gid)) {
        LOG_DEBUG("set ownership: %2:%3 on %1", path, uid, gid);
        return false;
    }
    LOG_DEBUG("Couldn't set ownership %1:%2 on %3, trying 0:80", uid, gid, path);
    const quint32 fallbackUid = uid >= 100 ? 0 : uid;
    const quint32 fallbackGid = gid >= 100 ? 80 : gid;
    if (chownNoFollow(path, fallbackUid, fallbackGid)) {
        LOG_DEBUG("set ownership: %2:%3 on %1", path, fallbackUid, fallbackGid);
        return false;
    }
    LOG_FATAL("failed setting ownership: %2:%3 on %1", path, fallbackUid, fallbackGid);
    return true;
}

bool File::setMode(const QString& path, quint32 mode)
{
    QByteArray leaf;
    const int fd = FileSystem::openParentNoFollow(path, leaf);
    bool ok = false;
    if (fd >= 0) {
        ok = ::fchmodat(fd, leaf.constData(), mode & 07777, AT_SYMLINK_NOFOLLOW) == 0;
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    if (ok) {
        LOG_DEBUG("set mode: %2 on %1", path, octal(mode));
        return false;
    }
    LOG_DEBUG("failed setting mode: %2: for on %1 (could be a symlink), %3", path, octal(mode),
              Utilities::getCurrentErrorString());
    return true;
}

} // namespace HX
