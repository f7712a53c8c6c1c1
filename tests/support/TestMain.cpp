// Test main: a guarded process (private temporary folder, nothing left running), the
// application object, the unit-test flag, a temporary system root per test and macOS-like
// system tools and receipts.
#include "support/FakePackageInstallerCommands.h"
#include "support/FakePackageReceipts.h"
#include "support/FakeSystemTools.h"
#include "support/TestProcessGuard.h"
#include "support/TestRoot.h"

#include "QtClient/daemon/RoomHooks.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstdio>

#ifdef HX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// The shuffle's seed, printed even where --gtest_brief hides gtest's own note, so that a failing
// order can be run again (--gtest_random_seed=N).
class SeedPrinter : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest& unit, int) override
    {
        if (GTEST_FLAG_GET(shuffle))
            std::printf("Shuffled with --gtest_random_seed=%d\n", unit.random_seed());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    hxtest::guardTestProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeedPrinter);
#ifdef HX_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    setUnitTesting();
    TestApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    hxtest::installTempRootListener();
    // Suites script the macOS tools, receipts and installer through the process launcher; a test of the
    // platform's own halves installs those.
    HX::installSystemTools(&hxtest::defaultSystemTools());
    HX::installPackageReceipts(&hxtest::pkgutilReceipts());
    HX::installPackageInstallerCommands(&hxtest::macLikePackageInstallerCommands());
    // The daemon's wiring between its rooms; a test of one room alone installs an empty set.
    HX::installRoomHooks();
    return RUN_ALL_TESTS();
}
