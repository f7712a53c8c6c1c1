// The choice of I/O thread for an accepted connection.
#include "core/relay/IOThread.h"
#include "core/relay/IOThreadMgr.h"
#include "core/relay/SocketCreator.h"

#include "support/LogFile.h"

#include "core/foundation/ThreadStop.h"

#include <QSemaphore>

#include <atomic>

#include <gtest/gtest.h>

namespace {

void markBusy(HX::IOThreadMgr& manager, int index, bool busy)
{
    // Only the thread itself may say it is busy: ask through its creator, which lives there.
    QMetaObject::invokeMethod(
        manager.thread(index)->creator(), [&] { manager.notifyBusy(busy); },
        Qt::BlockingQueuedConnection);
}

int indexOf(HX::IOThreadMgr& manager, HX::IOThread* thread)
{
    for (int i = 0; i < manager.threadCount(); ++i)
        if (manager.thread(i) == thread)
            return i;
    return -1;
}

} // namespace

TEST(IOThreadMgr, SocketIdsMapIntoTheirGroup)
{
    HX::IOThreadMgr manager(4, 2, nullptr);
    ASSERT_EQ(manager.threadCount(), 6);
    EXPECT_EQ(manager.thread(0)->objectName(), QStringLiteral("IOThread_1"));
    EXPECT_EQ(indexOf(manager, manager.ioThreadFromSocketId(7, false)), 5);
    EXPECT_EQ(indexOf(manager, manager.ioThreadFromSocketId(7, true)), 1);
    EXPECT_EQ(indexOf(manager, manager.ioThreadFromSocketId(-1, false)), 2 + int(quint64(-1) % 4));
}

TEST(IOThreadMgr, AnEmptyGroupGivesNoThread)
{
    HX::IOThreadMgr manager(2, 0, nullptr);
    EXPECT_EQ(manager.ioThreadFromSocketId(3, true), nullptr);
    HX::IOThreadMgr none(0, 0, nullptr);
    EXPECT_EQ(none.ioThreadFromSocketId(3, false), nullptr);
}

TEST(IOThreadMgr, BusyThreadsArePassedOver)
{
    hxtest::LogFile log;
    HX::IOThreadMgr manager(4, 2, nullptr);
    markBusy(manager, 5, true);
    EXPECT_EQ(indexOf(manager, manager.ioThreadFromSocketId(7, false)), 2) << "the first idle one of the group";
    EXPECT_EQ(log.containing(QStringLiteral("Thread for socket 7 is busy. Reassigning to idle thread 2.")).size(), 1);

    // A busy high-priority thread may be replaced by a normal one after the group's own.
    markBusy(manager, 0, true);
    markBusy(manager, 1, true);
    EXPECT_EQ(indexOf(manager, manager.ioThreadFromSocketId(7, true)), 2);

    for (int i = 0; i < 6; ++i)
        markBusy(manager, i, true);
    const int before = log.containing(QStringLiteral("is busy")).size();
    EXPECT_EQ(indexOf(manager, manager.ioThreadFromSocketId(7, false)), 5) << "all busy: the chosen one";
    EXPECT_EQ(log.containing(QStringLiteral("is busy")).size(), before);

    markBusy(manager, 5, false);
    EXPECT_FALSE(manager.isBusy(5));
    EXPECT_TRUE(manager.isBusy(4));
}

TEST(IOThreadMgr, AThreadBusyPastTheBoundIsLeftRunningNotCutOff)
{
    hxtest::LogFile log;
    auto* manager = new HX::IOThreadMgr(2, 0, nullptr);
    HX::IOThread* stuck = manager->thread(1);
    QSemaphore entered;
    QSemaphore gate;
    std::atomic<bool> ranToTheEnd{false};
    // Work that holds the thread past the manager's stop.
    QMetaObject::invokeMethod(stuck->creator(), [&] {
        entered.release();
        gate.acquire();
        ranToTheEnd = true;
    });
    entered.acquire();
    delete manager;
    EXPECT_TRUE(stuck->isRunning()) << "not terminated";
    EXPECT_TRUE(HX::ThreadStop::leftThreads().contains(stuck));
    EXPECT_EQ(log.containing(QStringLiteral("[IOThreadMgr] thread \"IOThread_2\" did not stop within")).size(), 1)
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(log.containing(QStringLiteral("terminat")).isEmpty());
    // Once its work is over, the left thread's loop sees the quit and ends by itself.
    gate.release();
    EXPECT_TRUE(stuck->wait(10000));
    EXPECT_TRUE(ranToTheEnd.load());
}
