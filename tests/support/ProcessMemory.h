#pragma once
// This process's resident memory from /proc/self/status (or another's), in KiB, for tests that
// bound what a download or a daemon may hold. 0 when the value cannot be read.

namespace hxtest {

long residentKib();
// Another process's, e.g. a daemon a test started.
long residentKibOf(long long pid);
// The peak since the process started or since the last resetPeakResident().
long peakResidentKib();
// Starts a new peak at the current resident size (Linux 4.0 and later); false when refused.
bool resetPeakResident();

} // namespace hxtest
