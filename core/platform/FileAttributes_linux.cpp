// File attributes over statx and extended attributes. Linux has no BSD flags, Finder
// information, extension-hidden attribute or settable birth time, so each is kept in a "user."
// extended attribute of the item; a resource fork is a hidden sidecar file beside its item.
// The kept birth time matters: verification compares it with the fileset's creation date, and
// without it every verification would find every file changed and fetch it again.
#include "core/platform/FileAttributes.h"
#include "core/platform/ResourceFork.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace HX {
namespace {

constexpr const char* kBirthTimeAttribute = "user.hx.birthtime";
constexpr const char* kBsdFlagsAttribute = "user.hx.bsdflags";
constexpr const char* kExtensionHiddenAttribute = "user.hx.extensionhidden";
constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";

bool statNoFollow(const QString& path, struct statx& info)
{
    if (path.isEmpty())
        return false;
    const QByteArray local = QFile::encodeName(path);
    return ::statx(AT_FDCWD, local.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) == 0;
}

// The attribute's bytes; no value when the item has none (or keeps none, as a link).
std::optional<QByteArray> readAttribute(const QString& path, const char* name)
{
    const QByteArray local = QFile::encodeName(path);
    char buffer[64];
    const ssize_t got = ::lgetxattr(local.constData(), name, buffer, sizeof buffer);
    if (got < 0)
        return std::nullopt;
    return QByteArray(buffer, qsizetype(got));
}

bool writeAttribute(const QString& path, const char* name, const QByteArray& value)
{
    if (path.isEmpty())
        return false;
    const QByteArray local = QFile::encodeName(path);
    return ::lsetxattr(local.constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

bool removeAttribute(const QString& path, const char* name)
{
    const QByteArray local = QFile::encodeName(path);
    return ::lremovexattr(local.constData(), name) == 0 || errno == ENODATA;
}

std::optional<qint64> numberAttribute(const QString& path, const char* name)
{
    const std::optional<QByteArray> bytes = readAttribute(path, name);
    if (!bytes)
        return std::nullopt;
    bool ok = false;
    const qint64 value = bytes->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

FileStatus basicOf(const struct statx& info)
{
    FileStatus status;
    status.mode = info.stx_mode;
    status.size = info.stx_size;
    status.uid = info.stx_uid;
    status.gid = info.stx_gid;
    status.modificationTime = info.stx_mtime.tv_sec;
    return status;
}

class LinuxFileAttributes final : public FileAttributes {
public:
    std::optional<FileStatus> status(const QString& path) override
    {
        struct statx info {};
        if (!statNoFollow(path, info))
            return std::nullopt;
        FileStatus status = basicOf(info);
        if (const std::optional<qint64> kept = numberAttribute(path, kBirthTimeAttribute))
            status.birthTime = *kept;
        else if (info.stx_mask & STATX_BTIME)
            status.birthTime = info.stx_btime.tv_sec;
        return status;
    }

    std::optional<FileStatus> basicStatus(const QString& path) override
    {
        struct statx info {};
        if (!statNoFollow(path, info))
            return std::nullopt;
        return basicOf(info);
    }

    bool setBirthTime(const QString& path, int64_t seconds) override
    {
        return writeAttribute(path, kBirthTimeAttribute, QByteArray::number(qint64(seconds)));
    }

    std::optional<uint32_t> bsdFlags(const QString& path) override
    {
        if (path.isEmpty())
            return std::nullopt;
        const std::optional<qint64> flags = numberAttribute(path, kBsdFlagsAttribute);
        if (!flags || *flags < 0 || *flags > qint64(UINT32_MAX))
            return std::nullopt;
        return uint32_t(*flags);
    }

    bool setBsdFlags(const QString& path, uint32_t flags) override
    {
        return writeAttribute(path, kBsdFlagsAttribute, QByteArray::number(flags));
    }

    QByteArray finderInfo(const QString& path) override
    {
        if (path.isEmpty())
            return {};
        const QByteArray local = QFile::encodeName(path);
        char buffer[64];
        const ssize_t got = ::lgetxattr(local.constData(), kFinderInfoAttribute, buffer, sizeof buffer);
        if (got == kFinderInfoSize)
            return QByteArray(buffer, kFinderInfoSize);
        // The attribute call's error tells a missing item from one without the attribute; only
        // an unclear error needs the status.
        if (got < 0 && (errno == ENOENT || errno == ENOTDIR))
            return {};
        struct statx info {};
        if (got < 0 && errno != ENODATA && errno != ERANGE && !statNoFollow(path, info))
            return {};
        // As on macOS, an item that never had Finder information set reads as zeros.
        return QByteArray(kFinderInfoSize, '\0');
    }

    bool setFinderInfo(const QString& path, const QByteArray& info) override
    {
        if (info.size() != kFinderInfoSize)
            return false;
        return writeAttribute(path, kFinderInfoAttribute, info);
    }

    bool extensionHidden(const QString& path) override
    {
        return !path.isEmpty() && readAttribute(path, kExtensionHiddenAttribute).value_or(QByteArray()) == "1";
    }

    bool setFileManagerAttributes(const QString& path, bool hidden, bool immutable) override
    {
        struct statx info {};
        if (!statNoFollow(path, info))
            return false;
        const bool hiddenSet = hidden ? writeAttribute(path, kExtensionHiddenAttribute, QByteArrayLiteral("1"))
                                      : removeAttribute(path, kExtensionHiddenAttribute);
        uint32_t flags = bsdFlags(path).value_or(0);
        flags = immutable ? flags | kImmutableFlag : flags & ~kImmutableFlag;
        return hiddenSet && setBsdFlags(path, flags);
    }

    uint64_t resourceForkSize(const QString& path) override
    {
        struct statx item {};
        if (!statNoFollow(path, item) || S_ISDIR(item.stx_mode))
            return 0;
        struct statx fork {};
        if (!statNoFollow(ResourceFork::resourceForkPathForFile(path), fork) || !S_ISREG(fork.stx_mode))
            return 0;
        return fork.stx_size;
    }

};

} // namespace

FileAttributes& nativeFileAttributes()
{
    static LinuxFileAttributes attributes;
    return attributes;
}

} // namespace HX
