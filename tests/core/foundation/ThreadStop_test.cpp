// Threads end by their own bound, never by force: a thread that ends when asked is stopped and
// may be deleted; one that does not is logged and left running, its object alive, and the work
// it was doing goes on to its end (it was not cut off). A subclass that stops itself in its
// destructor ends the process instead of aborting it.
#include "ChildRun.h"

#include "support/LogFile.h"
#include "support/ProcessState.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ThreadStop.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Blocks in run() until released; notes that it went on to its end afterwards.
class BlockedThread : public QThread {
public:
    explicit BlockedThread(QObject* parent = nullptr)
        : QThread(parent)
    {
        setObjectName(QStringLiteral("blocked"));
    }
    void run() override
    {
        entered.release();
        gate.acquire();
        ranToTheEnd = true;
    }
    void waitEntered() { entered.acquire(); }
    // A left thread is finished by the test, so nothing runs on after it.
    void releaseAndJoin()
    {
        gate.release();
        wait();
    }

    QSemaphore entered;
    QSemaphore gate;
    std::atomic<bool> ranToTheEnd{false};
};

// Loops without an event loop until asked to stop.
class InterruptibleThread : public QThread {
public:
    void run() override
    {
        while (!isInterruptionRequested())
            QThread::msleep(5);
    }
};

// A subclass that stops itself in its own destructor.
class SelfStoppingThread : public QThread {
public:
    explicit SelfStoppingThread(bool block)
        : m_block(block)
    { }
    ~SelfStoppingThread() override
    {
        const int bound = qEnvironmentVariableIntValue("HX_THREADSTOP_BOUND_MS");
        HX::ThreadStop::stopInDestructor(*this, bound > 0 ? std::chrono::milliseconds(bound) : 300ms,
                                         "SelfStoppingThread");
    }
    void run() override
    {
        if (m_block)
            m_gate.acquire(); // never released
        else
            exec();
    }

private:
    bool m_block;
    QSemaphore m_gate;
};

TEST(ThreadStop, ThreadsThatEndWhenAskedAreStopped)
{
    hxtest::LogFile log;
    {
        SCOPED_TRACE("an event loop");
        QThread thread;
        thread.start();
        EXPECT_TRUE(HX::ThreadStop::stop(thread, 5000ms, "test"));
        EXPECT_TRUE(thread.isFinished());
    }
    {
        SCOPED_TRACE("a loop that reads the interruption request");
        InterruptibleThread thread;
        thread.start();
        EXPECT_TRUE(HX::ThreadStop::stop(thread, 5000ms, "test"));
        EXPECT_TRUE(thread.isFinished());
    }
    {
        SCOPED_TRACE("never started");
        QThread thread;
        EXPECT_TRUE(HX::ThreadStop::stop(thread, 0ms, "test"));
    }
    EXPECT_TRUE(log.containing(QStringLiteral("did not stop")).isEmpty());
}

TEST(ThreadStop, AThreadThatDoesNotEndIsLoggedAndLeftRunningNotCutOff)
{
    hxtest::LogFile log;
    auto* thread = new BlockedThread;
    thread->start();
    thread->waitEntered();
    EXPECT_FALSE(HX::ThreadStop::stop(*thread, 200ms, "TestOwner"));
    EXPECT_TRUE(thread->isRunning()) << "not terminated";
    EXPECT_EQ(log.containing(QStringLiteral("[TestOwner] thread \"blocked\" did not stop within")).size(), 1)
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(log.containing(QStringLiteral("ms; left running")).first().startsWith(QStringLiteral("WARN ")));
    // Once what blocked it is over, the thread goes on and ends by itself.
    thread->releaseAndJoin();
    EXPECT_TRUE(thread->ranToTheEnd.load());
    delete thread;
}

TEST(ThreadStop, ALeftThreadOutlivesTheParentThatOwnedIt)
{
    auto* parent = new QObject;
    auto* thread = new BlockedThread(parent);
    QPointer<QThread> watched = thread;
    thread->start();
    thread->waitEntered();
    EXPECT_FALSE(HX::ThreadStop::finish(thread, 100ms, "TestOwner"));
    EXPECT_EQ(thread->parent(), nullptr);
    EXPECT_TRUE(HX::ThreadStop::leftThreads().contains(thread));
    // Deleting a running QThread would abort this process.
    delete parent;
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(thread->isRunning());
    thread->releaseAndJoin();
    EXPECT_TRUE(thread->ranToTheEnd.load());
}

TEST(ThreadStop, FinishDeletesAThreadThatStopped)
{
    auto* parent = new QObject;
    auto* thread = new QThread(parent);
    QPointer<QThread> watched = thread;
    thread->start();
    EXPECT_TRUE(HX::ThreadStop::finish(thread, 5000ms, "TestOwner"));
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(HX::ThreadStop::leftThreads().contains(watched.data()));
    delete parent;
}

// A thread that does not end is left once its bound has passed, not long after: the owners'
// bounds add up to the daemon's stop, which must end within its own.
TEST(ThreadStop, AThreadThatDoesNotEndIsLeftWhenItsBoundHasPassedNotLater)
{
    static constexpr qint64 kBoundMs = 1000;
    const struct {
        const char* what;
        std::function<bool(BlockedThread*)> stop;
        bool deletable;
    } cases[] = {
        {"stop with a bound",
         [](BlockedThread* t) { return HX::ThreadStop::stop(*t, std::chrono::milliseconds(kBoundMs), "TestOwner"); },
         true},
        {"stop with a deadline",
         [](BlockedThread* t) { return HX::ThreadStop::stop(*t, QDeadlineTimer(kBoundMs), "TestOwner"); }, true},
        // A left thread stays on the list for the rest of the process.
        {"finish",
         [](BlockedThread* t) { return HX::ThreadStop::finish(t, std::chrono::milliseconds(kBoundMs), "TestOwner"); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* thread = new BlockedThread;
        thread->start();
        thread->waitEntered();
        QElapsedTimer waited;
        waited.start();
        EXPECT_FALSE(c.stop(thread));
        const qint64 elapsed = waited.elapsed();
        EXPECT_GE(elapsed, kBoundMs - 50) << "it waited for the thread";
        // Generous for a loaded machine; a wait of ten bounds is far beyond it.
        EXPECT_LT(elapsed, 4 * kBoundMs) << "the bound was " << kBoundMs << " ms";
        EXPECT_TRUE(thread->isRunning());
        thread->releaseAndJoin();
        if (c.deletable)
            delete thread;
    }
}

// Runs only as a child of the test below (selected by the environment).
TEST(ThreadStopChild, Run)
{
    const QByteArray mode = qgetenv("HX_THREADSTOP_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "child helper";
    hxtest::keepProcessStateAfterThisTest();
    dlog_init(qEnvironmentVariable("HX_THREADSTOP_LOG"), 101, false, "CHILD");
    if (mode.contains("shutdown"))
        setShutdownRequested();
    auto* thread = new SelfStoppingThread(mode.startsWith("blocked"));
    thread->start();
    QThread::msleep(50);
    std::printf("DELETING AT %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
    delete thread;
    std::printf("DESTRUCTOR RETURNED\n");
    std::fflush(stdout);
}

TEST(ThreadStop, ASubclassStoppingInItsDestructorEndsTheProcessRatherThanAbortingIt)
{
    struct Case {
        const char* mode;
        bool returns;
        int exitCode;
    };
    const Case cases[] = {
        {"cooperating", true, 0}, {"blocked", false, 1}, {"blocked-shutdown", false, 0}, // asked to stop: no failure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const QString path = hxtest::tempPath(QStringLiteral("child-%1.log").arg(QLatin1String(c.mode)));
        const auto child = hxtest::runThisBinary(
            "ThreadStopChild.Run",
            {{"HX_THREADSTOP_CHILD", c.mode}, {"HX_THREADSTOP_LOG", path}, {"HX_THREADSTOP_BOUND_MS", "1000"}});
        const qint64 ended = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(child.finished);
        EXPECT_FALSE(child.crashed) << child.err.toStdString();
        EXPECT_EQ(child.exitCode, c.exitCode) << child.out.toStdString() << child.err.toStdString();
        EXPECT_EQ(child.out.contains("DESTRUCTOR RETURNED"), c.returns);
        if (!c.returns) {
            // The process ends once the bound has passed, not long after.
            const qsizetype at = child.out.indexOf("DELETING AT ");
            ASSERT_GE(at, 0) << child.out.toStdString();
            const qint64 deleting = child.out.mid(at + 12).split('\n').first().toLongLong();
            EXPECT_GE(ended - deleting, 950) << "it waited for its bound of 1000 ms";
            EXPECT_LT(ended - deleting, 4000) << "its bound was 1000 ms";
        }
        EXPECT_FALSE(child.err.contains("Destroyed while thread is still running"));
        const QByteArray logged = hxtest::fileContents(path);
        EXPECT_EQ(logged.contains("cannot be left running while its object is destroyed; the process ends now"),
                  !c.returns)
            << logged.toStdString();
    }
}

} // namespace
