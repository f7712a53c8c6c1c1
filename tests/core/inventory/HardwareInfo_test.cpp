#include "core/inventory/HardwareInfo.h"

#include "core/inventory/ContentCachingManagerUtility.h"
#include "core/platform/KernelQueries.h"
#include "support/FakeKernelQueries.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

TEST(HardwareQueries, ValuesAndFailures)
{
    hxtest::FakeKernelQueries kernel;
    kernel.memory = 8589934592ull + 1048575; // not a whole number of mebibytes
    kernel.cpus = 8;
    kernel.frequency = 2400000000ull;
    EXPECT_EQ(getMemSize(), 8589934592ull + 1048575);
    EXPECT_EQ(getMemoryInMegabytes(), 8192u);
    EXPECT_EQ(getNCpu(), 8);
    EXPECT_EQ(getCpuFrequency(), 2400000000ull);

    hxtest::LogFile log(FATAL);
    kernel.memory.reset();
    kernel.cpus.reset();
    kernel.frequency.reset();
    EXPECT_EQ(getMemSize(), 0u);
    EXPECT_EQ(getMemoryInMegabytes(), 0u);
    EXPECT_EQ(getNCpu(), 0);
    EXPECT_EQ(getCpuFrequency(), 0u);
    EXPECT_EQ(log.messages(), (QStringList{QStringLiteral("FATAL Could not retrieve data for key hw.memsize"),
                                           QStringLiteral("FATAL Could not retrieve data for key hw.memsize"),
                                           QStringLiteral("FATAL Could not retrieve data for key hw.ncpu")}))
        << "no processor frequency is an expected absence";
}

TEST(HardwareQueries, CpuNameIsReadOncePerProcess)
{
    hxtest::FakeKernelQueries kernel;
    kernel.brand = QByteArray("Intel(R) Core(TM) i9-9980HK CPU @ 2.40GHz");
    EXPECT_EQ(HX::macCpuName(), QStringLiteral("Intel(R) Core(TM) i9-9980HK CPU @ 2.40GHz"));
    kernel.brand = QByteArray("changed");
    EXPECT_EQ(HX::macCpuName(), QStringLiteral("Intel(R) Core(TM) i9-9980HK CPU @ 2.40GHz"));
}

TEST(HardwareQueries, MissingCpuNameIsLogged)
{
    hxtest::FakeKernelQueries kernel;
    hxtest::LogFile log(FATAL);
    EXPECT_EQ(HX::macCpuName(), QString());
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("FATAL Could not retrieve data for key machdep.cpu.brand_string")});
}

TEST(HardwareQueries, HostUuid)
{
    hxtest::FakeKernelQueries kernel;
    const struct {
        const char* name;
        std::optional<QByteArray> bytes;
        QString text;
    } rows[] = {
        {"RFC 4122 order, upper case", QByteArray::fromHex("564d1c0ff4a5a1b2c3d4e5f6a7b8c9d0"),
         QStringLiteral("564D1C0F-F4A5-A1B2-C3D4-E5F6A7B8C9D0")},
        {"all zero", QByteArray(16, '\0'), QString()},
        {"failure", std::nullopt, QString()},
        {"short", QByteArray::fromHex("0102"), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kernel.uuidBytes = row.bytes;
        EXPECT_EQ(HX::hostUuid(), row.text);
    }
}

TEST(LinuxKernelQueries, ThisProcessInTheTable)
{
    HX::KernelQueries& native = HX::nativeKernelQueries();
    const auto table = native.processTable();
    ASSERT_TRUE(table.has_value());
    bool found = false;
    quint32 previous = 0;
    for (const HX::ProcessEntry& entry : *table) {
        EXPECT_GT(entry.pid, previous) << "table order is by process id";
        previous = entry.pid;
        if (entry.pid == quint32(::getpid())) {
            found = true;
            EXPECT_EQ(entry.effectiveUid, quint32(::geteuid()));
            QFile comm(QStringLiteral("/proc/self/comm"));
            ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
            EXPECT_EQ(entry.command, comm.readAll().trimmed());
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(native.processorCount().value_or(0), int(::sysconf(_SC_NPROCESSORS_CONF)));
    EXPECT_EQ(native.physicalMemory().value_or(0), quint64(::sysconf(_SC_PHYS_PAGES)) * quint64(::sysconf(_SC_PAGESIZE)));
    if (!QFileInfo::exists(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"))) {
        EXPECT_FALSE(native.processorFrequency().has_value());
    }
}

TEST(ContentCaching, ToolCommandAndFailures)
{
    hxtest::FakeProcessLauncher executor(false);
    const HX::ContentCachingManagerUtility utility(executor);
    executor.setResult(QStringLiteral("/usr/bin/AssetCacheManagerUtil"), hxtest::FakeProcessLauncher::timedOut("partial"));
    hxtest::LogFile log(FATAL);
    bool ok = true;
    EXPECT_EQ(utility.utilityCommand({QStringLiteral("status")}, &ok, QStringLiteral("in"), 1234, false),
              QStringLiteral("partial"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(utility.utilityCommand({QStringLiteral("status")}, nullptr, QString(), 1234, true), QString());
    EXPECT_EQ(log.messages().value(0),
              QStringLiteral("FATAL [utilityCommand] Failed to read output from AssetCacheManagerUtil with params: status"));
    ASSERT_EQ(executor.calls().size(), 2);
    EXPECT_EQ(executor.calls().at(0).standardInput.value_or(QByteArray()), QByteArray("in"));
    EXPECT_EQ(executor.calls().at(0).timeoutMs, 1234);

    executor.setResult(QStringLiteral("/usr/bin/AssetCacheManagerUtil"), hxtest::FakeProcessLauncher::exited(R"({"name":"isActivated","result":true})"));
    ok = false;
    EXPECT_TRUE(utility.isActivated(&ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(executor.calls().last().arguments, (QList<QString>{QStringLiteral("-j"), QStringLiteral("isActivated")}));
    EXPECT_EQ(executor.calls().last().timeoutMs, 30000);
    executor.setResult(QStringLiteral("/usr/bin/AssetCacheManagerUtil"), hxtest::FakeProcessLauncher::timedOut(R"({"name":"isActivated","result":true})"));
    EXPECT_FALSE(utility.isActivated(&ok));
    EXPECT_FALSE(ok);
}

TEST(ContentCaching, HelperUsesTheInstalledRunner)
{
    hxtest::FakeProcessLauncher executor;
    executor.setResult(QStringLiteral("/usr/bin/AssetCacheManagerUtil"), hxtest::FakeProcessLauncher::exited(R"({"name":"isActivated","result":true})"));
    EXPECT_TRUE(HX::ContentCachingHelpers::isContentCachingActivated());
    executor.setResult(QStringLiteral("/usr/bin/AssetCacheManagerUtil"), hxtest::FakeProcessLauncher::exited(R"({"name":"isActivated"})"));
    EXPECT_FALSE(HX::ContentCachingHelpers::isContentCachingActivated());
}

} // namespace
