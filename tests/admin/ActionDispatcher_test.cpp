// The keyed job dispatcher: its named workers, order per key, parallel work across keys,
// exceptions that do not stop a worker, and a shutdown that drops queued jobs.

#include "admin/ActionDispatcher.h"

#include "support/LogFile.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// A gate jobs wait at until the test opens it (bounded, so a failing test cannot hang).
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// What the jobs record, in the order they ran.
class Journal {
public:
    void add(const QString& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.append(entry);
        m_cv.notify_all();
    }
    bool waitForCount(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_entries.size() >= count; });
    }
    QStringList entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    QStringList m_entries;
};

QStringList matching(const QStringList& list, const QString& prefix)
{
    QStringList out;
    for (const QString& s : list)
        if (s.startsWith(prefix))
            out.append(s);
    return out;
}

} // namespace

TEST(ActionDispatcher, JobsOfAKeyRunInOrderOnTheirNamedWorker)
{
    HX::ActionDispatcher dispatcher(QStringLiteral("jobs"), 4);
    Journal journal;
    // Dispatched before start: they wait for their worker.
    for (int i = 0; i < 50; ++i) {
        for (std::uint64_t key : {1u, 5u, 9u, 2u}) {
            dispatcher.dispatch(key, [&journal, key, i] {
                journal.add(QThread::currentThread()->objectName() + QStringLiteral(" key%1 #%2").arg(key).arg(i));
            });
        }
    }
    dispatcher.start();
    ASSERT_TRUE(journal.waitForCount(200));
    const QStringList all = journal.entries();
    // Keys 1, 5 and 9 share worker 1; key 2 has worker 2.
    const QStringList first = matching(all, "jobs[1] ");
    ASSERT_EQ(first.size(), 150);
    QStringList expected;
    for (int i = 0; i < 50; ++i)
        for (int key : {1, 5, 9})
            expected << QStringLiteral("jobs[1] key%1 #%2").arg(key).arg(i);
    EXPECT_EQ(first, expected);
    const QStringList second = matching(all, "jobs[2] ");
    ASSERT_EQ(second.size(), 50);
    EXPECT_EQ(second.first(), "jobs[2] key2 #0");
    EXPECT_EQ(second.last(), "jobs[2] key2 #49");
    dispatcher.shutdown();
}

// Two jobs on different workers that each wait for the other: only parallel workers finish them.
TEST(ActionDispatcher, JobsOfKeysOnDifferentWorkersRunAtTheSameTime)
{
    HX::ActionDispatcher dispatcher(QStringLiteral("par"), 2);
    dispatcher.start();
    Gate firstStarted, secondStarted;
    std::atomic<int> done{0};
    dispatcher.dispatch(0, [&] {
        firstStarted.open();
        if (secondStarted.wait())
            ++done;
    });
    dispatcher.dispatch(1, [&] {
        secondStarted.open();
        if (firstStarted.wait())
            ++done;
    });
    Journal journal;
    dispatcher.dispatch(2, [&] { journal.add("after"); }); // worker 0 again
    ASSERT_TRUE(journal.waitForCount(1));
    dispatcher.shutdown();
    EXPECT_EQ(done.load(), 2);
}

TEST(ActionDispatcher, JobsQueuedBehindALongJobRunAfterItAndJobsMayDispatchJobs)
{
    HX::ActionDispatcher dispatcher(QStringLiteral("q"), 1);
    dispatcher.start();
    Gate release;
    Journal journal;
    dispatcher.dispatch(7, [&] {
        journal.add("long");
        release.wait();
        // Dispatched from inside: runs after everything queued before it.
        dispatcher.dispatch(7, [&] { journal.add("nested"); });
    });
    ASSERT_TRUE(journal.waitForCount(1));
    for (const char* name : {"a", "b", "c"})
        dispatcher.dispatch(3, [&journal, name] { journal.add(name); });
    release.open();
    ASSERT_TRUE(journal.waitForCount(5));
    EXPECT_EQ(journal.entries(), (QStringList{"long", "a", "b", "c", "nested"}));
    dispatcher.shutdown();
}

TEST(ActionDispatcher, AStandardExceptionIsLoggedAndTheWorkerGoesOn)
{
    hxtest::LogFile log;
    HX::ActionDispatcher dispatcher(QStringLiteral("ex"), 2);
    dispatcher.start();
    Journal journal;
    dispatcher.dispatch(4, [] { throw std::runtime_error("disk on fire"); });
    dispatcher.dispatch(4, [&] { journal.add("next"); });
    ASSERT_TRUE(journal.waitForCount(1));
    dispatcher.shutdown();
    const QStringList lines = log.containing("Exception propagated out to ActionDispatcher loop");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), "FATAL Exception propagated out to ActionDispatcher loop: what=disk on fire");
}

TEST(ActionDispatcher, ShutdownLetsTheRunningJobFinishAndDropsTheQueue)
{
    HX::ActionDispatcher dispatcher(QStringLiteral("stop"), 3);
    dispatcher.start();
    Gate running, release;
    std::atomic<bool> finished{false};
    std::atomic<int> dropped{0};
    dispatcher.dispatch(0, [&] {
        running.open();
        release.wait();
        finished = true;
    });
    ASSERT_TRUE(running.wait());
    for (int i = 0; i < 5; ++i)
        dispatcher.dispatch(0, [&] { ++dropped; });
    // The running job ends shortly after the stop request.
    std::thread releaser([&] {
        QThread::msleep(100);
        release.open();
    });
    QElapsedTimer timer;
    timer.start();
    dispatcher.shutdown();
    releaser.join();
    EXPECT_LT(timer.elapsed(), 3 * 1000 + 500); // at most 1000 ms per worker
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(dropped.load(), 0);
}

// A job still running when shutdown gives up: destroying the dispatcher waits for it rather
// than destroying a running thread.
TEST(ActionDispatcher, DestructionWaitsForAJobThatOutlivedShutdown)
{
    std::atomic<bool> finished{false};
    Gate running;
    {
        HX::ActionDispatcher dispatcher(QStringLiteral("slow"), 1);
        dispatcher.start();
        dispatcher.dispatch(0, [&] {
            running.open();
            QThread::msleep(1500);
            finished = true;
        });
        ASSERT_TRUE(running.wait());
        dispatcher.shutdown();
        EXPECT_FALSE(finished.load());
    }
    EXPECT_TRUE(finished.load());
}

TEST(ActionDispatcher, ZeroWorkersMeansOne)
{
    HX::ActionDispatcher dispatcher(QStringLiteral("one"), 0);
    EXPECT_EQ(dispatcher.workerCount(), 1u);
    dispatcher.start();
    Journal journal;
    dispatcher.dispatch(12345, [&] { journal.add(QThread::currentThread()->objectName()); });
    ASSERT_TRUE(journal.waitForCount(1));
    EXPECT_EQ(journal.entries().first(), "one[0]");
    dispatcher.shutdown();
}
