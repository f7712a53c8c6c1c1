/*
 * Reads hardware facts through the kernel query service and turns a missing answer into 0 or empty
 * text, so callers need no optional. The numbers are queried anew at each call, while the
 * processor name goes through a process-wide holder.
 */
#include "core/inventory/HardwareInfo.h"

#include "core/foundation/Logger.h"
#include "core/foundation/OnceValue.h"
#include "core/platform/KernelQueries.h"

#include <QUuid>

namespace {

QString fetchCpuName()
{
    const std::optional<QByteArray> brand = HX::kernelQueries().processorBrand();
    if (!brand) {
        LOG_FATAL("Could not retrieve data for key %1", "machdep.cpu.brand_string");
        return QString();
    }
    return QString::fromUtf8(*brand);
}

} // namespace

quint64 getMemSize()
{
    const std::optional<quint64> bytes = HX::kernelQueries().physicalMemory();
    if (!bytes) {
        LOG_FATAL("Could not retrieve data for key %1", "hw.memsize");
        return 0;
    }
    return *bytes;
}

quint64 getMemoryInMegabytes()
{
    // Integer division drops the remainder: 8589934592 bytes give 8192. A failed read arrives as 0
    // and stays 0.
    return getMemSize() / 1048576;
}

int getNCpu()
{
    const std::optional<int> count = HX::kernelQueries().processorCount();
    if (!count) {
        LOG_FATAL("Could not retrieve data for key %1", "hw.ncpu");
        return 0;
    }
    return *count;
}

quint64 getCpuFrequency()
{
    // Many processors publish no fixed frequency: an expected absence.
    const std::optional<quint64> hertz = HX::kernelQueries().processorFrequency();
    if (!hertz) {
        LOG_DEBUG("[%1] no value for %2", "getCpuFrequency", "hw.cpufrequency");
        return 0;
    }
    return *hertz;
}

namespace HX {

namespace {
// Shared by macCpuName, which fills it on demand, and forgetCpuNameForTests, which empties it.
OnceValue<QString> s_cpuName;
}

QString macCpuName()
{
    return s_cpuName.get([] { return fetchCpuName(); });
}

void forgetCpuNameForTests()
{
    s_cpuName.forget();
}

QString hostUuid()
{
    const std::optional<QByteArray> bytes = kernelQueries().hostUuidBytes();
    // An RFC 4122 UUID is exactly 16 bytes; any other length is treated as unknown. Nothing is
    // logged here on failure, unlike in the functions above.
    if (!bytes || bytes->size() != 16)
        return QString();
    const QUuid uuid = QUuid::fromRfc4122(*bytes);
    if (uuid.isNull())
        return QString();
    // QUuid writes lower-case hex digits, hence the explicit upper-casing.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace HX
