#pragma once
// What this process holds of the system's resources. Listeners keep a reserve of descriptors
// below the limit, so that no flood of peers can make the daemon's own work fail for want of
// one, and hand large freed buffers back. On Linux the process's descriptor folder
// (/proc/self/fd, the running kernel's, not below the system root), its RLIMIT_NOFILE and the
// C library's heap.

namespace HX {

// The descriptors open now; -1 when they cannot be counted.
int openFileCount();
// The soft limit on open descriptors; -1 when unlimited or unknown.
long long openFileLimit();
// Hands the heap's free memory back to the system, after a large buffer was released.
void releaseFreeMemory();

} // namespace HX
