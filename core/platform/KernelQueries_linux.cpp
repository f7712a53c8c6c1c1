// Linux answers to the sysctl queries: /proc for processes, memory and the processor, cpufreq
// in sysfs for the speed, and the platform UUID (DMI or machine id) for the host UUID.
// /proc and /sys are read where they are: they describe this running kernel, not the files
// of a system root.

#include "core/platform/KernelQueries.h"

#include "core/platform/PlatformServices.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

#include <sys/utsname.h>
#include <unistd.h>

namespace HX {
namespace {

// Reads at most limit bytes in one go and silently cuts off the rest. Files in /proc report size
// 0, so their size could not tell how much to read. A read that fails after a successful open
// gives an empty array rather than no value, so callers must cope with empty text too.
std::optional<QByteArray> readFile(const QString& path, qint64 limit = 1 << 20)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(limit);
}

// "Key:   value" lines of /proc/meminfo, /proc/cpuinfo and /proc/<pid>/status.
std::optional<QByteArray> fieldOf(const QByteArray& text, const QByteArray& key)
{
    // The first matching line wins. /proc/cpuinfo repeats its keys for each processor, so a lookup
    // there answers from the first block that has the key.
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with nothing before it, is skipped. The key is trimmed
        // because /proc/cpuinfo pads it with tabs before the colon; later colons stay in the
        // value.
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

// The two files are opened one after the other, so the process may end in between; unless both can
// be read and parsed, it is dropped whole.
std::optional<ProcessEntry> readProcess(quint32 pid)
{
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    const std::optional<QByteArray> stat = readFile(folder + QStringLiteral("stat"), 4096);
    const std::optional<QByteArray> status = readFile(folder + QStringLiteral("status"), 16384);
    if (!stat || !status)
        return std::nullopt; // gone meanwhile
    // "pid (comm) state ...": the name may itself hold blanks and parentheses.
    const qsizetype open = stat->indexOf('(');
    // Searching from the end keeps a ")" inside the name: "42 (a) b) S 1" has open 3 and close 8,
    // so four bytes from position 4 give "a) b".
    const qsizetype close = stat->lastIndexOf(')');
    const std::optional<QByteArray> uids = fieldOf(*status, "Uid");
    if (open < 0 || close < open || !uids)
        return std::nullopt;
    // The line holds the real, effective, saved and filesystem ids, parted by tabs. After
    // simplified(), "1000 0 0 0" has the effective id 0 at index 1.
    const QList<QByteArray> ids = uids->simplified().split(' ');
    bool ok = false;
    // With fewer than two ids ok stays false, so the entry is refused below instead of passing the
    // placeholder 0, which is root's id, as an answer.
    const quint32 euid = ids.size() >= 2 ? ids.at(1).toUInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return ProcessEntry{pid, stat->mid(open + 1, close - open - 1), euid};
}

// Has no fields, so the one shared instance keeps nothing between calls that concurrent callers
// could disturb.
class LinuxKernelQueries final : public KernelQueries {
public:
    std::optional<std::vector<ProcessEntry>> processTable() override
    {
        QDir proc(QStringLiteral("/proc"));
        if (!proc.exists())
            return std::nullopt;
        std::vector<quint32> pids;
        for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            // Only the folders with a number for a name are processes; others, such as "sys" and
            // "net", fail the conversion.
            const quint32 pid = name.toUInt(&ok);
            if (ok)
                pids.push_back(pid);
        }
        // The folder listing is sorted by name, with "10" before "9"; sorting the numbers puts the
        // table in ascending pid order.
        std::sort(pids.begin(), pids.end());
        std::vector<ProcessEntry> table;
        table.reserve(pids.size());
        // A process that ended since the listing yields no entry, so the table can be shorter than
        // the list of pids.
        for (quint32 pid : pids)
            if (std::optional<ProcessEntry> entry = readProcess(pid))
                table.push_back(std::move(*entry));
        return table;
    }

    std::optional<quint64> physicalMemory() override
    {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        // sysconf() reports failure as -1, which has to be caught before the casts below would
        // turn it into a huge unsigned number.
        if (pages <= 0 || pageSize <= 0)
            return std::nullopt;
        // Both factors are widened first, so a 32-bit long cannot overflow: 2097152 pages of 4096
        // bytes make 8589934592.
        return quint64(pages) * quint64(pageSize);
    }

    std::optional<int> processorCount() override
    {
        // Counts the configured processors, including those currently offline.
        const long count = ::sysconf(_SC_NPROCESSORS_CONF);
        if (count <= 0)
            return std::nullopt;
        return int(count);
    }

    std::optional<quint64> processorFrequency() override
    {
        // The maximum speed of the first processor stands for the whole machine. The file is
        // missing where no cpufreq driver runs, as in many virtual machines.
        const std::optional<QByteArray> khz
            = readFile(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), 64);
        if (!khz)
            return std::nullopt;
        bool ok = false;
        const quint64 value = khz->trimmed().toULongLong(&ok);
        if (!ok || value == 0)
            return std::nullopt;
        // The file counts in kilohertz: "3600000" becomes 3600000000 Hz.
        return value * 1000;
    }

    std::optional<QByteArray> processorBrand() override
    {
        const std::optional<QByteArray> cpuinfo = readFile(QStringLiteral("/proc/cpuinfo"));
        if (!cpuinfo)
            return std::nullopt;
        // x86 names it "model name"; some ARM kernels give only "Hardware" or "Processor".
        for (const QByteArray& key : {QByteArray("model name"), QByteArray("Hardware"), QByteArray("Processor")})
            if (std::optional<QByteArray> value = fieldOf(*cpuinfo, key); value && !value->isEmpty())
                return value;
        return std::nullopt;
    }

    std::optional<QByteArray> machineArchitecture() override
    {
        struct utsname name {};
        if (uname(&name) != 0)
            return std::nullopt;
        return QByteArray(name.machine);
    }

    std::optional<QByteArray> hostUuidBytes() override
    {
        const PlatformPropertyValue value = platformServices().platformExpertProperty(QStringLiteral("IOPlatformUUID"));
        if (value.kind != PlatformPropertyValue::Kind::Text)
            return std::nullopt;
        const QUuid uuid(value.text);
        // QUuid turns malformed text into the null UUID, so this check covers both unparsable text
        // and a UUID of zeros.
        if (uuid.isNull())
            return std::nullopt;
        return uuid.toRfc4122();
    }

    std::optional<qint64> bootTime() override
    {
        const std::optional<QByteArray> stat = readFile(QStringLiteral("/proc/stat"));
        if (!stat)
            return std::nullopt;
        for (const QByteArray& line : stat->split('\n')) {
            if (!line.startsWith("btime "))
                continue;
            bool ok = false;
            // Skips the six characters of "btime ", so "btime 1700000000" gives 1700000000. A zero
            // or unparsable time is passed over, and the search goes on.
            const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
            if (ok && seconds > 0)
                return seconds;
        }
        return std::nullopt;
    }
};

} // namespace

KernelQueries& nativeKernelQueries()
{
    static LinuxKernelQueries queries;
    return queries;
}

} // namespace HX
