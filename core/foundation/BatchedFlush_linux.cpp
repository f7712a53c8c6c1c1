#include "core/foundation/BatchedFlush.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace HX {

void startWriteback(int fd)
{
    // Queues the dirty pages for writing and returns.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool flushFileSystem(int fd)
{
    // Reports write-back errors of the file system since fd was opened.
    int result;
    do
        result = ::syncfs(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool flushFileData(int fd)
{
    int result;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace HX
