#include "core/fileset/HXFileMetadata.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

bool statNoFollow(const QString& path, struct statx& info)
{
    const QByteArray local = QFile::encodeName(path);
    return ::statx(AT_FDCWD, local.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) == 0;
}

} // namespace

HXFileMetadata::HXFileMetadata(const QString& path)
    : path(path)
{
}

void HXFileMetadata::readBasicData()
{
    if (basicRead)
        return;
    basicRead = true;

    struct statx info {};
    if (path.isEmpty() || !statNoFollow(path, info))
        return;
    exists = true;
    isSymLink = S_ISLNK(info.stx_mode);
    isDirectory = S_ISDIR(info.stx_mode);
    dataSize = isDirectory ? 0 : info.stx_size;
    modificationTime = info.stx_mtime.tv_sec;
    // Not every file system records a birth time; the modification time is the closest we have.
    creationTime = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
    ownerUid = info.stx_uid;
    ownerGid = info.stx_gid;
    mode = info.stx_mode;
    // There is no BSD "hidden" flag here: isHidden stays false.

    struct statx fork {};
    if (statNoFollow(path + QStringLiteral("/..namedfork/rsrc"), fork))
        resourceForkSize = fork.stx_size;
}
