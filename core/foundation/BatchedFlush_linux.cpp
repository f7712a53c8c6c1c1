#include "core/foundation/BatchedFlush.h"

#include <fcntl.h>

namespace HX {

void startWriteback(int fd)
{
    // Queues the dirty pages for writing and returns; fsync later finds them written or on the way.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

} // namespace HX
