// The processing tick: never re-entered, and the archived, blocked, connecting and verifying
// paths with the status texts they leave.
#include "core/platform/DaemonJob.h"
#include "support/FakeDaemonJob.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/installers/InstallerSupport.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the controller's tick, either by calling handleProcessing or by letting the event loop fire
// its timer, and reads the outcome from signals, status texts and flags. The Catalog, server
// connection, preferences and status server are process-wide, so SetUp resets them to an idle,
// disconnected client before each test. The model check is replaced by a hook that counts calls,
// notes whether the check was forced and can run a callback in the middle of a tick. That hook
// points into the fixture, so TearDown must remove it before the fixture goes.
class MainControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_catalog = HX::Catalog::instance();
        m_server = m_catalog->serverConnection();
        m_catalog->setConnected(false);
        m_server->archived_ = m_server->blocked_ = m_server->busy_ = false;
        m_prefs = HX::HXSingleton<HX::PrefManager>::instance();
        m_prefs->verifyRequested = false;
        // Hold what the (absent) configuration gives, so the work-list pass's re-read finds no
        // change: a change would start a certificate check against no server.
        m_prefs->readConfig(true, false);
        m_catalog->setModelCheckForTests([this](bool force) {
            ++m_modelChecks;
            m_lastForce = force;
            if (m_duringCheck)
                m_duringCheck();
        });
        HX::StatusServer::instance()->setStatusText(QString());
        HX::StatusServer::instance()->setMoreDescriptiveStatusText(QString());
    }
    void TearDown() override { m_catalog->setModelCheckForTests(nullptr); }

    QString status() const { return HX::StatusServer::instance()->getCurrentStatusText(); }

    HX::Catalog* m_catalog = nullptr;
    HX::ServerConnection* m_server = nullptr;
    HX::PrefManager* m_prefs = nullptr;
    int m_modelChecks = 0;
    bool m_lastForce = false;
    std::function<void()> m_duringCheck;
};

TEST_F(MainControllerTest, TickIsNeverReenteredAndTheNextOneRunsNormally)
{
    HX::MainController controller;
    QSignalSpy done(&controller, &HX::MainController::qa_handleProcessingDone);
    // Stays at -1 if the callback never gets to its end, which the later check for 1 would show.
    int checksWhileSlow = -1;
    // The hook raises the counter before it calls this, so the first check sees 1. Later checks
    // return at once; otherwise the second tick would be slow too and the last count would be
    // delayed.
    m_duringCheck = [&] {
        if (m_modelChecks != 1)
            return;
        // A slow model check handles events the way the server connection's retry wait does,
        // for longer than the 2000 ms interval: the processing timer fires inside it.
        QTest::qWait(2600);
        checksWhileSlow = m_modelChecks;
    };
    controller.setup(nullptr);
    ASSERT_TRUE(done.wait(10000));
    // The timer is due at 2000 ms, inside the 2600 ms wait. A tick that re-entered would have run
    // the model check again and made this 2.
    EXPECT_EQ(checksWhileSlow, 1) << "the tick that fired inside did nothing";
    EXPECT_EQ(done.count(), 1);

    // The following timer tick runs normally.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(m_modelChecks, 2);
}

TEST_F(MainControllerTest, FirstTickRunsAsSoonAsTheLoopStarts)
{
    HX::MainController controller;
    QSignalSpy done(&controller, &HX::MainController::qa_handleProcessingDone);
    controller.setup(nullptr);
    // No events have been handled yet, so a check counted here would mean that setup ran the tick
    // itself.
    EXPECT_EQ(m_modelChecks, 0) << "queued, not run inside setup";
    // Well before the 2000 ms timer.
    ASSERT_TRUE(done.wait(1500));
    EXPECT_EQ(m_modelChecks, 1);
    EXPECT_EQ(controller.processingInterval(), 2000);
}

TEST_F(MainControllerTest, ArchivedClientOnlyShowsItsStatus)
{
    HX::MainController controller;
    QSignalSpy done(&controller, &HX::MainController::qa_handleProcessingDone);
    QSignalSpy blocked(&controller, &HX::MainController::qa_handleProcessingBlocked);
    QSignalSpy verified(&controller, &HX::MainController::verifyDone);
    m_server->archived_ = true;
    // Both flags are set to show the order: archived is decided before blocked, so the blocked
    // signal must not appear either.
    m_server->blocked_ = true;
    m_catalog->setConnected(true);
    m_prefs->verifyRequested = true;
    controller.handleProcessing();
    EXPECT_EQ(status(), QStringLiteral("Client is archived."));
    // The three counts are added up, so a single signal of any kind fails the check.
    EXPECT_EQ(done.count() + blocked.count() + verified.count(), 0);
    EXPECT_TRUE(m_prefs->verifyRequested) << "no verification ran";
    // The model check comes before the archived state ends the tick, so it runs, forced, even for
    // this client.
    EXPECT_TRUE(m_lastForce) << "a verify request forces the model check";
}

TEST_F(MainControllerTest, BlockedClientSkipsTheWorkListAndDropsAVerifyRequest)
{
    HX::MainController controller;
    QSignalSpy done(&controller, &HX::MainController::qa_handleProcessingDone);
    QSignalSpy blocked(&controller, &HX::MainController::qa_handleProcessingBlocked);
    QSignalSpy verified(&controller, &HX::MainController::verifyDone);
    m_server->blocked_ = true;
    m_catalog->setConnected(true);
    m_prefs->verifyRequested = true;
    controller.handleProcessing();
    // The blocked signal takes the place of the processing-done one; a tick gives one or the other
    // here, not both.
    EXPECT_EQ(blocked.count(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(status(), QStringLiteral("Blocked by local restriction"));
    EXPECT_EQ(HX::StatusServer::instance()->getMoreDescriptiveStatusText(), QStringLiteral("Blocked by local restriction"));
    // The request is answered within the call itself, with no event loop running in between, and
    // its flag is cleared so that the next tick does not see it again.
    EXPECT_EQ(verified.count(), 1);
    EXPECT_FALSE(m_prefs->verifyRequested);
}

TEST_F(MainControllerTest, NotConnectedShowsConnecting)
{
    HX::MainController controller;
    QSignalSpy done(&controller, &HX::MainController::qa_handleProcessingDone);
    controller.handleProcessing();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(status(), QStringLiteral("Connecting to HX Server..."));
    // The check is not forced, since SetUp cleared the verify request.
    EXPECT_FALSE(m_lastForce);
}

TEST_F(MainControllerTest, VerifyRequestGoesThroughTheInventoryThenVerifies)
{
    HX::MainController controller;
    controller.setup(nullptr);
    QSignalSpy verified(&controller, &HX::MainController::verifyDone);
    m_catalog->setConnected(true);
    m_prefs->verifyRequested = true;
    controller.handleProcessing();
    EXPECT_EQ(verified.count(), 0) << "the inventory's verification scan comes first";
    // The flag must outlive this call: it falls only when the verification that follows the scan
    // has run.
    EXPECT_TRUE(m_prefs->verifyRequested);
    // The inventory's express scan sends to the unconfigured service first; its failed reply
    // ends the scan.
    ASSERT_TRUE(verified.wait(20000));
    EXPECT_FALSE(m_prefs->verifyRequested);
    EXPECT_EQ(status(), QStringLiteral("Running..."));
}

TEST_F(MainControllerTest, BusyServerConnectionPostponesVerification)
{
    HX::MainController controller;
    QSignalSpy verified(&controller, &HX::MainController::verifyDone);
    m_catalog->setConnected(true);
    m_server->busy_ = true;
    // Called directly, without a tick, so the busy flag is the only thing that changes between
    // this call and the next.
    controller.continueVerification();
    // A postponed verification is not recorded as done: the same call succeeds as soon as the
    // connection is free.
    EXPECT_EQ(verified.count(), 0);
    m_server->busy_ = false;
    // The first connected verification is always due: the last one is at the epoch.
    controller.continueVerification();
    EXPECT_EQ(verified.count(), 1);
    controller.continueVerification();
    EXPECT_EQ(verified.count(), 1) << "not due again before the interval";
}

TEST_F(MainControllerTest, ChangedClientNameMarksTheCatalogDisconnectedOnce)
{
    HX::MainController controller;
    m_catalog->setConnected(true);
    QSignalSpy connected(m_catalog, &HX::Catalog::connected);
    controller.prefManagerConfigChanged(m_prefs);
    EXPECT_TRUE(m_catalog->isConnected()) << "an unchanged name does nothing";
    m_prefs->clientName = QStringLiteral("renamed-mac");
    controller.prefManagerConfigChanged(m_prefs);
    EXPECT_FALSE(m_catalog->isConnected());
    m_catalog->setConnected(true);
    // The controller now remembers the new name, so reporting the same configuration again leaves
    // the connection alone.
    controller.prefManagerConfigChanged(m_prefs);
    EXPECT_TRUE(m_catalog->isConnected());
    // One signal for the disconnect caused by the rename and one for the reconnect made by the
    // test; the calls with a known name add none.
    EXPECT_EQ(connected.count(), 2);
}

} // namespace

namespace {

// The port is set when the controller is told of the configuration, so prefManagerConfigChanged
// alone decides it: 0 in a normal run, 20010 in imaging mode.
TEST_F(MainControllerTest, StatusSocketListensOnlyInImagingMode)
{
    struct Case {
        const char* name;
        bool imaging;
        quint16 expected;
    };
    const Case cases[] = {{"normal run", false, 0}, {"imaging mode", true, 20010}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HX::MainController::m_IsImagingMode = c.imaging;
        // Port 1 is neither of the expected values, so a result of 0 or 20010 must have been set
        // by the controller and cannot be left from the previous case.
        HX::StatusServer::instance()->initWithPort(1);
        HX::MainController controller;
        controller.prefManagerConfigChanged(m_prefs);
        EXPECT_EQ(HX::StatusServer::instance()->port(), c.expected);
        if (c.imaging) {
            controller.setup(nullptr);
            EXPECT_EQ(controller.inventoryManager(), nullptr) << "no inventory in imaging mode";
        }
    }
    // The mode is a static member and would otherwise stay on for the tests that run after this
    // one.
    HX::MainController::m_IsImagingMode = false;
}

} // namespace

namespace {

// Numbers below 10000 are raised to it, so "5000" gives 10000 while "10001" stays as it is. Text
// that is no number, such as "soon", counts like an unset variable and gives 3600000 ms, one hour.
TEST(MainControllerNotifications, CleanupPeriodComesFromTheEnvironment)
{
    const struct {
        const char* value;
        int period;
    } cases[] = {{nullptr, 3600000}, {"5000", 10000}, {"10001", 10001}, {"60000", 60000}, {"soon", 3600000}, {"", 3600000}};
    for (const auto& c : cases) {
        // A null value stands for an unset variable, which has to be removed because the previous
        // case may have set it.
        if (c.value)
            qputenv("HXCLD_USER_NOTIFICATION_CLEANUP_PERIOD_MS", c.value);
        else
            qunsetenv("HXCLD_USER_NOTIFICATION_CLEANUP_PERIOD_MS");
        EXPECT_EQ(HX::MainController::userNotificationCleanupPeriod(), c.period) << (c.value ? c.value : "(unset)");
    }
    qunsetenv("HXCLD_USER_NOTIFICATION_CLEANUP_PERIOD_MS");
}

} // namespace

namespace {

TEST_F(MainControllerTest, StartingRecreatesAMissingDaemonJobDefinition)
{
    const QString path = HX::daemonJob().definitionPath();
    // Must hold before the start; otherwise the file found afterwards would prove nothing.
    ASSERT_FALSE(QFile::exists(path));
    HX::MainController::prepareStart(*HX::HXSingleton<HX::ClientFingerprint>::instance());
    EXPECT_TRUE(QFile::exists(path));
}

// What start-up asks of the launch job: one check that its definition is in place, through the
// installed job, and nothing written by the native one.
TEST_F(MainControllerTest, StartingEnsuresTheInstalledDaemonJobOnce)
{
    // Asked of the native job by name, so that the path is the real definition's and not one from
    // the fake.
    const QString nativePath = HX::nativeDaemonJob().definitionPath();
    // The fake is not passed on: while it exists it is the job that start-up finds, and it counts
    // the requests.
    hxtest::FakeDaemonJob job;
    {
        HX::MainController::prepareStart(*HX::HXSingleton<HX::ClientFingerprint>::instance());
        HX::MainController controller;
        EXPECT_EQ(job.ensured, 1);
        controller.setup(nullptr);
        EXPECT_EQ(job.ensured, 1) << "setup does not ask again";
    }
    // Checked again after the controller is destroyed, so neither its run nor its end may ask a
    // second time.
    EXPECT_EQ(job.ensured, 1);
    EXPECT_FALSE(QFile::exists(nativePath));
}

} // namespace
