#pragma once
// Puts the runner's process-wide state back after every test: the system-log sink, the user
// defaults stand-in, the Finder relaunch delay, the portal's service registry and the launcher's
// allowances.

#include <gtest/gtest.h>

namespace runnertest {

class RunnerStateListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override;
};

void resetRunnerState();

} // namespace runnertest
