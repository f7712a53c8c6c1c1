// File attributes over statx. Linux has no BSD flags, Finder information or extended access
// lists of the macOS kind; until they are kept in extended attributes they read as absent.
#include "core/platform/FileAttributes.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace HX {
namespace {

bool statNoFollow(const QString& path, struct statx& info)
{
    const QByteArray local = QFile::encodeName(path);
    return ::statx(AT_FDCWD, local.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) == 0;
}

class LinuxFileAttributes final : public FileAttributes {
public:
    std::optional<FileStatus> status(const QString& path) override
    {
        struct statx info {};
        if (path.isEmpty() || !statNoFollow(path, info))
            return std::nullopt;
        FileStatus status;
        status.mode = info.stx_mode;
        status.size = info.stx_size;
        status.uid = info.stx_uid;
        status.gid = info.stx_gid;
        status.modificationTime = info.stx_mtime.tv_sec;
        if (info.stx_mask & STATX_BTIME)
            status.birthTime = info.stx_btime.tv_sec;
        return status;
    }

    std::optional<uint32_t> bsdFlags(const QString&) override { return std::nullopt; }

    QByteArray finderInfo(const QString&) override { return {}; }

    uint64_t resourceForkSize(const QString& path) override
    {
        // The named-fork path is how macOS exposes the fork; nothing answers it here.
        struct statx fork {};
        if (path.isEmpty() || !statNoFollow(path + QStringLiteral("/..namedfork/rsrc"), fork))
            return 0;
        return fork.stx_size;
    }

    QByteArray accessList(const QString&) override { return {}; }
};

} // namespace

FileAttributes& nativeFileAttributes()
{
    static LinuxFileAttributes attributes;
    return attributes;
}

} // namespace HX
