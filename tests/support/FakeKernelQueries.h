#pragma once
// Kernel answers for tests: every query returns the value set here (no value by default).
// Installed while it lives (construct with install = false to use it directly). Set the values
// before the code under test runs; they are not locked.

#include "core/platform/KernelQueries.h"

namespace hxtest {

class FakeKernelQueries : public HX::KernelQueries {
public:
    explicit FakeKernelQueries(bool install = true);
    ~FakeKernelQueries() override;

    std::optional<std::vector<HX::ProcessEntry>> processes;
    std::optional<quint64> memory;
    std::optional<int> cpus;
    std::optional<quint64> frequency;
    std::optional<QByteArray> brand;
    std::optional<QByteArray> uuidBytes;
    std::optional<qint64> boot;
    std::optional<QByteArray> architecture;

    std::optional<std::vector<HX::ProcessEntry>> processTable() override { return processes; }
    std::optional<quint64> physicalMemory() override { return memory; }
    std::optional<int> processorCount() override { return cpus; }
    std::optional<quint64> processorFrequency() override { return frequency; }
    std::optional<QByteArray> processorBrand() override { return brand; }
    std::optional<QByteArray> hostUuidBytes() override { return uuidBytes; }
    std::optional<qint64> bootTime() override { return boot; }
    std::optional<QByteArray> machineArchitecture() override { return architecture; }

private:
    bool m_installed;
};

} // namespace hxtest
