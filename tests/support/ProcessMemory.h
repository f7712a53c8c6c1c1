#pragma once
// This process's resident memory from /proc/self/status, in KiB, for tests that bound what a
// download may hold. 0 when the value cannot be read.

namespace hxtest {

long residentKib();
// The peak since the process started or since the last resetPeakResident().
long peakResidentKib();
// Starts a new peak at the current resident size (Linux 4.0 and later); false when refused.
bool resetPeakResident();

} // namespace hxtest
