// The messaging thread: the subscription handlers run in it, what they ask of the main thread
// arrives there, and destroying its owner stops it before returning.
#include "core/foundation/ChildRun.h"

#include "support/ProcessState.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/commands/MessagingThread.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/messaging/Message.h"

#include <QMetaObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace {

class MessagingThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_owner = new QObject;
        m_thread = new HX::MessagingThread(nullptr, m_owner);
        QSignalSpy started(m_thread, &QThread::started);
        m_thread->start();
        ASSERT_TRUE(started.count() == 1 || started.wait(5000));
    }
    void TearDown() override { delete m_owner; }

    // Runs the command this many times in the handlers' thread, then lets the notices they took
    // leave it (queued there behind them).
    void noticesInTheirThread(const QByteArray& command, int times)
    {
        auto& handlers = m_thread->subscriptionController();
        QMetaObject::invokeMethod(
            &handlers,
            [&handlers, command, times] {
                for (int i = 0; i < times; ++i)
                    handlers.onClientMsg(msg::Message("client.1234." + command, "{}"));
            },
            Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(&handlers, [] {}, Qt::BlockingQueuedConnection);
    }
    // Counts the signal's emissions and notes whether each came in the main thread.
    template <typename Signal>
    void count(Signal signal, std::atomic<int>& counter)
    {
        QObject::connect(&m_thread->subscriptionController(), signal, m_owner, [this, &counter] {
            if (QThread::currentThread() != m_owner->thread())
                m_offMainThread = true;
            ++counter;
        }, Qt::DirectConnection);
    }

    QObject* m_owner = nullptr;
    HX::MessagingThread* m_thread = nullptr;
    std::atomic<bool> m_offMainThread{false};
};

// Notices that come while the main thread is busy wait there as flags: any number of batches
// from the handlers' thread come to one call, which starts each kind's work once.
TEST_F(MessagingThreadTest, NoticesWhileTheMainThreadIsBusyComeToOneStartOfEachKind)
{
    m_thread->setRefreshSpacingForTests(0);
    std::atomic<int> prk{0}, rollout{0};
    count(&HX::client::ClientSubscriptionController::prkChanged, prk);
    count(&HX::client::ClientSubscriptionController::tvRolloutKeyRequested, rollout);
    for (int batch = 0; batch < 3; ++batch) {
        noticesInTheirThread("prk_changed", 100);
        noticesInTheirThread("get_tv_rollout_key", 100);
    }
    EXPECT_EQ(prk.load(), 0) << "started before the main thread took them";
    QCoreApplication::processEvents();
    EXPECT_EQ(prk.load(), 1);
    EXPECT_EQ(rollout.load(), 1);
    EXPECT_FALSE(m_offMainThread.load());
}

// Each kind starts at most once per spacing: what comes meanwhile is one more start at its end,
// while another kind starts at once.
TEST_F(MessagingThreadTest, NoticesWithinTheSpacingComeToOneMoreStartAtItsEnd)
{
    m_thread->setRefreshSpacingForTests(3000);
    std::atomic<int> prk{0}, rollout{0};
    count(&HX::client::ClientSubscriptionController::prkChanged, prk);
    count(&HX::client::ClientSubscriptionController::tvRolloutKeyRequested, rollout);
    noticesInTheirThread("prk_changed", 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(prk.load(), 1) << "the first after a quiet time starts at once";
    for (int batch = 0; batch < 5; ++batch) {
        noticesInTheirThread("prk_changed", 20);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(prk.load(), 1);
    noticesInTheirThread("get_tv_rollout_key", 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(rollout.load(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prk.load() == 2; }, 10000));
    EXPECT_EQ(rollout.load(), 1);
}

// The main thread's own check: notices the handlers' thread handed over before the stop start
// nothing once it comes, and are not kept for later.
TEST_F(MessagingThreadTest, NoticesWaitingForTheMainThreadStartNothingOnceTheDaemonStops)
{
    m_thread->setRefreshSpacingForTests(0);
    std::atomic<int> prk{0}, verify{0};
    count(&HX::client::ClientSubscriptionController::prkChanged, prk);
    count(&HX::client::ClientSubscriptionController::verifyRequested, verify);
    noticesInTheirThread("prk_changed", 10);
    noticesInTheirThread("verify", 10);
    setShutdownRequested();
    QCoreApplication::processEvents();
    clearShutdownRequestedForTest();
    EXPECT_EQ(prk.load(), 0);
    EXPECT_EQ(verify.load(), 0);
    noticesInTheirThread("prk_changed", 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(prk.load(), 1) << "later notices are heard, the dropped ones are not";
    EXPECT_EQ(verify.load(), 0);
}

TEST_F(MessagingThreadTest, ServerVerifyCommandSetsTheFlagInTheMainThread)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    prefs->verifyRequested = false;
    auto& handlers = m_thread->subscriptionController();
    // The handler emits from the messaging thread.
    QMetaObject::invokeMethod(&handlers, [&handlers] { Q_EMIT handlers.verifyRequested(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return prefs->verifyRequested.load(); }, 5000));
}

TEST_F(MessagingThreadTest, NewDeviceIdReachesTheHandlersInTheirThread)
{
    auto& handlers = m_thread->subscriptionController();
    std::atomic<QThread*> ranIn{nullptr};
    QObject::connect(&handlers, &HX::client::ClientSubscriptionController::resubscribed, &handlers,
                     [&ranIn] { ranIn = QThread::currentThread(); }, Qt::DirectConnection);
    Q_EMIT HX::Catalog::instance()->serverConnection()->userIdChanged(ucgid_t(4294967297ULL));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranIn.load() != nullptr; }, 5000));
    EXPECT_EQ(ranIn.load(), m_thread);
    EXPECT_EQ(handlers.deviceId(), ucgid_t(4294967297ULL));
}

TEST_F(MessagingThreadTest, UpdateControllerRequestGoesStraightToTheStatusServer)
{
    // The status server hands it on to the listener in its worker thread.
    HX::StatusServer::instance()->initWithPort(0);
    auto& handlers = m_thread->subscriptionController();
    QMetaObject::invokeMethod(&handlers, [&handlers] { Q_EMIT handlers.onConnectUpdateController("10.0.0.9", 20011); },
                              Qt::BlockingQueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return HX::StatusServer::instance()->updateController() == QStringLiteral("10.0.0.9:20011"); }, 5000));
}

TEST_F(MessagingThreadTest, ARemoteSupportSessionRequestReachesThePortalServer)
{
    QSignalSpy requested(HX::Catalog::instance()->kioskServer(), &KioskServer::tvSessionRequested);
    auto& handlers = m_thread->subscriptionController();
    QMetaObject::invokeMethod(
        &handlers, [&handlers] { Q_EMIT handlers.newTvSessionRequested(QUrl("https://support.example/s/4")); },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(requested.count() == 1 || requested.wait(5000));
    EXPECT_EQ(requested.first().at(0).toUrl(), QUrl("https://support.example/s/4"));
}

TEST_F(MessagingThreadTest, DestroyingTheOwnerStopsTheThreadFirst)
{
    std::atomic<bool> finished{false};
    QObject::connect(m_thread, &QThread::finished, m_thread, [&finished] { finished = true; }, Qt::DirectConnection);
    delete m_owner;
    m_owner = nullptr;
    EXPECT_TRUE(finished.load());
}

// Runs only as a child of the test below (selected by the environment).
TEST(MessagingThreadChild, Run)
{
    const QByteArray mode = qgetenv("HX_MESSAGING_THREAD_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "child helper";
    hxtest::keepProcessStateAfterThisTest();
    dlog_init(qEnvironmentVariable("HX_MESSAGING_THREAD_LOG"), 101, false, "CHILD");
    auto* owner = new QObject;
    auto* thread = new HX::MessagingThread(nullptr, owner);
    thread->start();
    // A handler that never returns holds the thread.
    QSemaphore entered;
    QMetaObject::invokeMethod(&thread->subscriptionController(), [&entered] {
        entered.release();
        QSemaphore never;
        never.acquire();
    });
    entered.acquire();
    setShutdownRequested(); // the daemon's stop
    delete owner;
    std::printf("OWNER DELETED\n");
}

TEST(MessagingThreadStop, AHandlerThatNeverReturnsHoldsTheStopOnlyUntilItsBound)
{
    const QString path = hxtest::tempPath(QStringLiteral("child.log"));
    const hxtest::ChildResult child = hxtest::runThisBinary(
        "MessagingThreadChild.Run", {{"HX_MESSAGING_THREAD_CHILD", "1"}, {"HX_MESSAGING_THREAD_LOG", path}});
    ASSERT_TRUE(child.finished) << "the stop waited for the handler without a bound";
    EXPECT_FALSE(child.crashed) << child.err.toStdString();
    EXPECT_EQ(child.exitCode, 0) << "a stop is no failure";
    EXPECT_FALSE(child.out.contains("OWNER DELETED"));
    const QByteArray logged = hxtest::fileContents(path);
    EXPECT_TRUE(logged.contains("[MessagingThread] its thread did not stop within")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("the process ends now (exit code 0)")) << logged.toStdString();
}

TEST(MessagingThreadOfTheController, SetupStartsItAndTheControllerOwnsIt)
{
    HX::MainController controller;
    controller.setup(nullptr);
    ASSERT_NE(controller.messagingThread(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.messagingThread()->isRunning(); }, 5000));
    EXPECT_EQ(controller.messagingThread()->parent(), &controller);
}

} // namespace
