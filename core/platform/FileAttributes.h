#pragma once
// The attributes macOS keeps for an item on disk: the status (with the birth time), the BSD
// flags, the Finder information, the resource fork and the extended access list. On Linux the
// status comes from statx; the rest has no native home and is answered as absent until it is
// kept in extended attributes. Production code uses the native implementation; tests install
// a fake.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace HX {

// What statx tells of one item; times are seconds since 1970.
struct FileStatus {
    uint32_t mode = 0; // file type and permission bits
    uint64_t size = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    int64_t modificationTime = 0;
    // No value where the file system records no birth time.
    std::optional<int64_t> birthTime;

    bool isDirectory() const;
    bool isSymLink() const;
};

// The BSD flag that hides an item in the Finder.
inline constexpr uint32_t kHiddenFlag = 0x8000;

// Implementations are safe to call from any thread. Every call looks at the path itself: a
// final symbolic link is never followed.
class FileAttributes {
public:
    virtual ~FileAttributes() = default;

    // No value when the item does not exist or cannot be examined.
    virtual std::optional<FileStatus> status(const QString& path) = 0;
    // No value when the item keeps no flags.
    virtual std::optional<uint32_t> bsdFlags(const QString& path) = 0;
    // The 32 bytes of Finder information; empty when the item has none.
    virtual QByteArray finderInfo(const QString& path) = 0;
    // 0 when the item has no resource fork.
    virtual uint64_t resourceForkSize(const QString& path) = 0;
    // The extended access list in its stored form; empty when the item has none.
    virtual QByteArray accessList(const QString& path) = 0;
};

// The installed attributes layer: a test's fake, or else the native implementation.
FileAttributes& fileAttributes();
FileAttributes& nativeFileAttributes();
// Tests only: install a layer (not owned; nullptr goes back to the native one).
void installFileAttributes(FileAttributes* attributes);

} // namespace HX
