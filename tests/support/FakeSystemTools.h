#pragma once
// System tools for tests that behave as on macOS: each tool is available unless a test says
// otherwise, and runs as its macOS program through the process launcher, so a suite scripts
// "/usr/bin/profiles" or "/usr/bin/fdesetup" with a FakeProcessLauncher. The test main installs
// one for the whole run; a test that wants the platform's own tools installs those.

#include "core/platform/SystemTools.h"

#include <QSet>

#include <mutex>

namespace hxtest {

class FakeSystemTools : public HX::SystemTools {
public:
    void setAvailable(HX::SystemTool tool, bool available);

    bool available(HX::SystemTool tool) const override;
    HX::ProcessResult run(HX::SystemTool tool, const HX::ProcessRequest& request) override;

private:
    mutable std::mutex m_mutex;
    QSet<int> m_missing;
};

// The process-wide one the test main installs.
FakeSystemTools& defaultSystemTools();

} // namespace hxtest
