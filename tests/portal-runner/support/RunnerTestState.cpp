/*
 * Undoes the overrides tests make to process-wide objects, so that one test's log sink, defaults
 * or launcher cannot reach the next; the gtest listener merely calls the reset.
 */
#include "support/RunnerTestState.h"

#include "portal-runner/platform/SystemLog.h"
#include "portal-runner/platform/UserDefaults.h"
#include "portal-runner/src/InstallLock.h"

#include "portal/src/DependencyContainer.h"

#include "core/foundation/ProcessLauncher.h"

namespace runnertest {

void resetRunnerState()
{
    Kiosk::setSystemLogSinkForTests({});
    Kiosk::UserDefaults::setStandardForTests(nullptr);
    // The function returns a reference, so this assigns the delay itself.
    InstallLock::finderRelaunchDelayMs() = 5000;
    DependencyContainer::instance().clear();
    HX::ProcessLauncher::setInstance(nullptr);
    HX::ProcessLauncher::clearAllowedInTests();
}

void RunnerStateListener::OnTestEnd(const ::testing::TestInfo&)
{
    resetRunnerState();
}

} // namespace runnertest
