#pragma once
// A launch job for tests: counts what the daemon asks of it and writes nothing. Installed while
// it lives (construct with install = false to use it directly).

#include "core/platform/DaemonJob.h"

namespace hxtest {

class FakeDaemonJob : public HX::DaemonJob {
public:
    explicit FakeDaemonJob(bool install = true);
    ~FakeDaemonJob() override;

    void ensure() override { ++ensured; }
    QString definitionPath() const override { return path; }

    int ensured = 0;
    QString path;

private:
    bool m_installed;
};

} // namespace hxtest
