#include "core/platform/FileAttributes.h"

#include <sys/stat.h>

#include <atomic>

namespace HX {
namespace {
std::atomic<FileAttributes*> s_installed{nullptr};
}

bool FileStatus::isDirectory() const
{
    return S_ISDIR(mode);
}

bool FileStatus::isSymLink() const
{
    return S_ISLNK(mode);
}

std::optional<FileStatus> FileAttributes::basicStatus(const QString& path)
{
    std::optional<FileStatus> found = status(path);
    if (found)
        found->birthTime.reset();
    return found;
}

FileAttributes& fileAttributes()
{
    FileAttributes* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeFileAttributes();
}

void installFileAttributes(FileAttributes* attributes)
{
    s_installed.store(attributes, std::memory_order_release);
}

} // namespace HX
