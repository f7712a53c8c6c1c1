/*
 * Hands out the installed attributes layer or the native one, and reads an item's kind from the
 * type bits of its mode.
 */
#include "core/platform/FileAttributes.h"

#include "core/platform/InstalledSeam.h"

#include <sys/stat.h>

namespace HX {
namespace {
constinit InstalledSeam<FileAttributes> s_seam;
}

bool FileStatus::isDirectory() const
{
    return S_ISDIR(mode);
}

bool FileStatus::isSymLink() const
{
    return S_ISLNK(mode);
}

// Used by layers without their own version: it costs a full status() call.
std::optional<FileStatus> FileAttributes::basicStatus(const QString& path)
{
    std::optional<FileStatus> found = status(path);
    if (found)
        found->birthTime.reset();
    return found;
}

FileAttributes& fileAttributes()
{
    return s_seam.get(nativeFileAttributes);
}

void installFileAttributes(FileAttributes* attributes)
{
    s_seam.install(attributes);
}

} // namespace HX
