// Test main: a guarded process (private temporary folder, nothing left running), the
// application object, the unit-test flag, a temporary system root per test and macOS-like
// system tools and receipts.
#include "support/FakePackageInstallerCommands.h"
#include "support/FakePackageReceipts.h"
#include "support/FakeSystemTools.h"
#include "support/TestProcessGuard.h"
#include "support/TestRoot.h"

#include "QtClient/daemon/RoomHooksServer.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QThread>

#ifdef HX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    hxtest::guardTestProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef HX_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    setUnitTesting();
    TestApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    hxtest::installTempRootListener();
    HX::installServerRoomHooks();
    // Suites script the macOS tools, receipts and installer through the process launcher; a test of the
    // platform's own halves installs those.
    HX::installSystemTools(&hxtest::defaultSystemTools());
    HX::installPackageReceipts(&hxtest::pkgutilReceipts());
    HX::installPackageInstallerCommands(&hxtest::macLikePackageInstallerCommands());
    return RUN_ALL_TESTS();
}
