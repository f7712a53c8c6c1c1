#pragma once
// The attributes macOS keeps for an item on disk: the status (with the birth time), the BSD
// flags, the Finder information, the file manager's extension-hidden and immutable attributes,
// the resource fork and the extended access list. On Linux the status comes from statx; what
// Linux has no home for is kept in extended attributes of the "user." namespace, and a
// resource fork is a sidecar file beside its item. Production code uses the native
// implementation; tests install a fake.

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
    // No value where neither the file system nor a kept attribute records a birth time.
    std::optional<int64_t> birthTime;

    bool isDirectory() const;
    bool isSymLink() const;
};

// BSD flags of the macOS kind.
inline constexpr uint32_t kImmutableFlag = 0x0002; // UF_IMMUTABLE: the item is locked
inline constexpr uint32_t kHiddenFlag = 0x8000;    // UF_HIDDEN: hidden in the Finder

// The Finder information is 32 bytes; its 16-bit big-endian Finder flags sit at offset 8.
inline constexpr int kFinderInfoSize = 32;

// Implementations are safe to call from any thread. Every call looks at the path itself: a
// final symbolic link is never followed.
class FileAttributes {
public:
    virtual ~FileAttributes() = default;

    // No value when the item does not exist or cannot be examined.
    virtual std::optional<FileStatus> status(const QString& path) = 0;
    // status() without the birth time (left empty: no kept attribute is read), for callers that
    // need kind, owner or mode alone.
    virtual std::optional<FileStatus> basicStatus(const QString& path);
    // Records a birth time that later status() calls report (Linux cannot set the real one).
    virtual bool setBirthTime(const QString& path, int64_t seconds) = 0;
    // No value when the item keeps no flags.
    virtual std::optional<uint32_t> bsdFlags(const QString& path) = 0;
    virtual bool setBsdFlags(const QString& path, uint32_t flags) = 0;
    // The 32 bytes of Finder information (zeros when the item has none set); empty when the
    // item does not exist or its information cannot be read.
    virtual QByteArray finderInfo(const QString& path) = 0;
    // info must be 32 bytes.
    virtual bool setFinderInfo(const QString& path, const QByteArray& info) = 0;
    // The file manager's "extension hidden" attribute.
    virtual bool extensionHidden(const QString& path) = 0;
    // Sets extension hidden and immutable (the kImmutableFlag of the BSD flags) together.
    virtual bool setFileManagerAttributes(const QString& path, bool extensionHidden, bool immutable) = 0;
    // 0 when the item has no resource fork (a folder never has one). Where a fork lives is
    // ResourceFork::resourceForkPathForFile's to say, for every reader and writer of forks.
    virtual uint64_t resourceForkSize(const QString& path) = 0;
};

// The installed attributes layer: a test's fake, or else the native implementation.
FileAttributes& fileAttributes();
FileAttributes& nativeFileAttributes();
// Tests only: install a layer (not owned; nullptr goes back to the native one).
void installFileAttributes(FileAttributes* attributes);

} // namespace HX
