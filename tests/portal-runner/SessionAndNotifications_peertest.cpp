// The runner's D-Bus services against real peers on private buses: session switches from a
// fake logind reach the portal as "deactivate" and "activate", and the request of another
// instance arrives as a signal on the session bus, also when another program sends it.
#include "portal-runner/platform/DistributedNotifications.h"
#include "portal-runner/platform/SessionMonitor.h"
#include "portal-runner/platform/SystemLog.h"
#include "portal-runner/src/GeneratedPluginRegistrant.h"
#include "portal-runner/src/MainWindow.h"

#include "support/PortalTestEnvironment.h"
#include "support/PrivateBus.h"
#include "support/RunnerFakes.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

namespace {

using namespace runnertest;
using portaltest::waitUntil;

class FakeLogind {
public:
    bool start(const QString& address)
    {
        return m_process.start(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral(HX_RUNNER_PEERS_DIR "/fake-logind.py"), address}, true);
    }
    // Sends one command and waits until the fake has acted on it.
    bool send(const QByteArray& command)
    {
        QProcess& process = m_process.process();
        process.write(command + "\n");
        QByteArray out;
        while (!out.contains("done") && process.waitForReadyRead(10000))
            out += process.readAllStandardOutput();
        return out.contains("done");
    }

private:
    TestProcess m_process;
};

TEST(SessionSwitch, LogindsActiveFlagReachesThePortal)
{
    PrivateBus systemBus;
    ASSERT_TRUE(systemBus.started());
    FakeLogind logind;
    ASSERT_TRUE(logind.start(systemBus.address()));
    // The system bus of this process is the private one (read once, on first use).
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address().toUtf8());

    RunnerFixture fixture;
    const auto monitor = Kiosk::SessionMonitor::createDefault();
    RunnerServices services{fixture.messenger, fixture.application, fixture.workspace, fixture.windowServer,
                            fixture.notifications, *monitor, fixture.userDefaults};
    DependencyContainer container;
    PluginRegistry registry{container};
    MainWindow window(services);
    window.awakeFromNib(registry, {});
    const auto methods = [&] {
        QStringList out;
        for (const auto& call : fixture.portalCalls(KioskChannels::kFastUserSwitch))
            out.append(call.method);
        return out;
    };

    ASSERT_TRUE(logind.send("active false"));
    ASSERT_TRUE(waitUntil([&] { return methods() == QStringList{"deactivate"}; })) << methods().join(",").toStdString();
    ASSERT_TRUE(logind.send("active true"));
    ASSERT_TRUE(waitUntil([&] { return methods().size() == 2; }));
    // No change, another interface: nothing. Announced without its value: read back.
    ASSERT_TRUE(logind.send("active true"));
    ASSERT_TRUE(logind.send("other"));
    ASSERT_TRUE(logind.send("invalidate false"));
    ASSERT_TRUE(waitUntil([&] { return methods().size() == 3; }));
    EXPECT_FALSE(waitUntil([&] { return methods().size() > 3; }, 500));
    EXPECT_EQ(methods(), (QStringList{"deactivate", "activate", "deactivate"}));
    EXPECT_TRUE(fixture.portalCalls(KioskChannels::kFastUserSwitch).first().arguments.isNull());
}

TEST(SessionSwitch, NoLogindNoSwitchesAndNoTrouble)
{
    PrivateBus systemBus;
    ASSERT_TRUE(systemBus.started());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address().toUtf8());
    QStringList lines;
    Kiosk::setSystemLogSinkForTests([&](const QString& line) { lines.append(line); });
    const auto monitor = Kiosk::SessionMonitor::createDefault();
    EXPECT_EQ(lines, QStringList{"[Halvex Kiosk] no login session found; session switches are not followed"});
}

TEST(DistributedNotifications, ARequestOnTheSessionBusReachesItsObservers)
{
    PrivateBus sessionBus;
    ASSERT_TRUE(sessionBus.started());
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.address().toUtf8());
    const auto notifications = Kiosk::DistributedNotifications::createDefault();
    int shows = 0, others = 0;
    notifications->addObserver("com.halvex.river2.showWindow", [&] { ++shows; });
    notifications->addObserver("com.halvex.river2.other", [&] { ++others; });

    notifications->post("com.halvex.river2.showWindow");
    ASSERT_TRUE(waitUntil([&] { return shows == 1; }));

    // From another program on the bus, as a second runner sends it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess send;
    send.setProcessEnvironment(environment);
    send.start("/usr/bin/dbus-send", {"--session", "--type=signal", "/com/halvex/river2/notifications",
                                      "com.halvex.river2.DistributedNotifications.notification",
                                      "string:com.halvex.river2.showWindow"});
    ASSERT_TRUE(send.waitForFinished(10000));
    ASSERT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return shows == 2; }));
    EXPECT_EQ(others, 0);
}

} // namespace
