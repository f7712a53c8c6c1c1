// Test main of the runner's screen suites: a private virtual X server (Xvfb, display chosen by
// the server) and a private session bus, both ended with the run, fixed fonts and locale; then
// the application object (Qt's xcb platform on that server) and the suites.
#include "support/PrivateBus.h"
#include "support/RunnerTestState.h"

#include "support/PortalTestEnvironment.h"

#include "core/foundation/ProcessFlags.h"
#include "tests/support/TestProcessGuard.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    hxtest::guardTestProcess(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    setUnitTesting();
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    QProcess xvfb;
    const QByteArray display = hxtest::startXvfb(xvfb, QStringLiteral("1280x800x24"));
    if (display.isEmpty())
        return 1;
    int rc = 0;
    {
        runnertest::PrivateBus bus;
        if (!bus.started()) {
            std::fprintf(stderr, "dbus-daemon did not start\n");
            xvfb.kill();
            return 1;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        qputenv("DISPLAY", ":" + display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("LANG", "C.UTF-8");
        qputenv("LC_ALL", "C.UTF-8");
        qputenv("TZ", "UTC");
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
        qputenv("QT_QUICK_BACKEND", "software");
        QApplication app(argc, argv);
        QThread::currentThread()->setObjectName(QStringLiteral("main"));
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        listeners.Append(new portaltest::TempHomeListener);
        listeners.Append(new runnertest::RunnerStateListener);
        rc = RUN_ALL_TESTS();
    }
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000))
        xvfb.kill();
    return rc;
}
