#pragma once
// What the daemon asks of the kernel: the process table, memory size, processor count, speed,
// name and family, the host's hardware UUID and the boot time. Production code uses the native
// implementation; tests install a fake.

#include <QByteArray>

#include <QtGlobal>

#include <optional>
#include <vector>

namespace HX {

struct ProcessEntry {
    quint32 pid = 0;
    QByteArray command; // the kernel's short command name, as stored
    quint32 effectiveUid = 0;
};

// Implementations are safe to call from any thread. No value means the kernel could not say.
class KernelQueries {
public:
    virtual ~KernelQueries() = default;

    // Every process, in the table's order.
    virtual std::optional<std::vector<ProcessEntry>> processTable() = 0;
    // Bytes of physical memory.
    virtual std::optional<quint64> physicalMemory() = 0;
    virtual std::optional<int> processorCount() = 0;
    // Hertz; no value where the system offers none.
    virtual std::optional<quint64> processorFrequency() = 0;
    // The processor's brand text without a terminating NUL.
    virtual std::optional<QByteArray> processorBrand() = 0;
    // The 16 bytes of the host's hardware UUID in RFC 4122 order.
    virtual std::optional<QByteArray> hostUuidBytes() = 0;
    // When the system last started, in seconds since 1970 (UTC).
    virtual std::optional<qint64> bootTime() = 0;
    // The machine's processor family as the kernel names it ("x86_64", "arm64", "aarch64").
    virtual std::optional<QByteArray> machineArchitecture() = 0;
};

// The installed queries: a test's fake, or else the native implementation.
KernelQueries& kernelQueries();
KernelQueries& nativeKernelQueries();
// Tests only: install queries (not owned; nullptr goes back to the native ones).
void installKernelQueries(KernelQueries* queries);

} // namespace HX
