#pragma once
// The platform half of the OS version: what the running system says of itself where it keeps
// no macOS version property list. Used by OSVersion's reader only.

class OSVersion;

// Fills major, minor, patch, build and productName from the system's release file (below the
// system root); leaves them as they are when there is none or it names no version.
void readOperatingSystemRelease(OSVersion& version);
