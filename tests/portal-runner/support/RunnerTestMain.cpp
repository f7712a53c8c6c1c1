// Test main of the runner's unit and peer suites: windows on Qt's offscreen platform, the
// unit-test flag, and for every test a fresh HOME and system root with the runner's
// process-wide state put back afterwards.
#include "support/RunnerTestState.h"

#include "support/PortalTestEnvironment.h"

#include "core/foundation/ProcessFlags.h"
#include "tests/support/TestProcessGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

int main(int argc, char** argv)
{
    hxtest::guardTestProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing needs no application, whose platform would make a runtime folder in /tmp.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    setUnitTesting();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new portaltest::TempHomeListener);
    listeners.Append(new runnertest::RunnerStateListener);
    return RUN_ALL_TESTS();
}
