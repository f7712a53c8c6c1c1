/*
 * Checks how one object per type is made, found, installed and taken down again, and what is
 * logged on the way. The tests drive the singleton from the main thread, from worker threads and
 * from child processes, then read the log back through logMessages() or warnings(). Singleton
 * state belongs to a type and lasts for the whole process, so a test that logs must call
 * dlog_init() before its first lookup, and an installed stack object must be taken down before it
 * leaves scope. Cases that end the process, or that run before main(), get a child of this binary
 * and are judged by its output.
 */
#include "core/foundation/HXSingleton.h"

#include "core/foundation/Logger.h"

#include "ChildRun.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Reduces each log line to its level and message. Fields are separated by '|': the third is kept
// as the level and everything from the fifth on is joined again, so a message may itself contain
// the separator. For example "a|b|WARN|c|x|y" becomes "WARN x|y". A file that can't be opened
// gives an empty list, the same answer as a log without messages.
QStringList logMessages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('|');
        // The empty piece after the last newline has one field and is dropped here, as is any line
        // too short to hold a message.
        if (fields.size() >= 5)
            result.append(QString::fromUtf8(fields[2] + ' ' + fields.mid(4).join('|')));
    }
    return result;
}

// A process-wide object lives until exit, so each test asks for a type of its own.
std::atomic<int> g_constructed{0};

// Being a QObject it belongs to a thread, which is what the singleton has to correct when the
// first caller is a worker.
class Service : public QObject {
public:
    Service() { ++g_constructed; }
};

class MainThreadService : public QObject {};

// Runs the given function as the whole life of the thread, with no event loop. Its class name and
// object name both appear in the expected warning, so renaming the class breaks that text.
class WorkerThread : public QThread {
public:
    explicit WorkerThread(std::function<void()> body) : m_body(std::move(body)) {}

protected:
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

std::atomic<int> g_plainConstructed{0};
struct Plain {
    Plain() { ++g_plainConstructed; }
    int value = 7;
};

// The old value decides: the first construction sees 0 and throws, the second sees 1 and
// completes, which leaves the counter at 2.
std::atomic<int> g_attempts{0};
struct FailsOnce {
    FailsOnce()
    {
        if (g_attempts++ == 0)
            throw std::runtime_error("first attempt");
    }
};

class PreAppService : public QObject {};

} // namespace

TEST(HXSingleton, QObjectMadeInAWorkerEndsInTheMainThreadWithOneWarning)
{
    const QString path = hxtest::tempPath("hxcld.log");
    // The log must be open before the first lookup, because the move happens once and its warning
    // isn't repeated.
    dlog_init(path, 99, false, "CLIENT");

    Service* fromWorker = nullptr;
    QThread* workerThread = nullptr;
    WorkerThread worker([&] {
        fromWorker = HX::HXSingleton<Service>::instance();
        workerThread = QThread::currentThread();
    });
    worker.setObjectName(QStringLiteral("fetcher"));
    worker.start();
    // Waiting for the end of the thread makes its writes to the two captured pointers visible
    // here.
    ASSERT_TRUE(worker.wait(QDeadlineTimer(30000)));

    ASSERT_NE(fromWorker, nullptr);
    EXPECT_EQ(workerThread, &worker);
    EXPECT_EQ(fromWorker->thread(), QCoreApplication::instance()->thread());
    // Kept as a snapshot, so that the later lookups can be shown to add nothing to the log.
    const QStringList afterFirst = logMessages(path);
    ASSERT_EQ(afterFirst.size(), 1) << afterFirst.join('\n').toStdString();
    EXPECT_TRUE(afterFirst[0].startsWith("WARN Moving ")) << afterFirst[0].toStdString();
    EXPECT_TRUE(afterFirst[0].contains("Service")) << afterFirst[0].toStdString();
    EXPECT_TRUE(afterFirst[0].endsWith(" singleton from (anonymous namespace)::WorkerThread:fetcher to the main thread"))
        << afterFirst[0].toStdString();

    // Later calls, from any thread, find it in place and log nothing.
    EXPECT_EQ(HX::HXSingleton<Service>::instance(), fromWorker);
    Service* fromOther = nullptr;
    // A plain std::thread this time: the object already lives in the main thread, so the kind of
    // caller makes no difference.
    std::thread other([&] { fromOther = HX::HXSingleton<Service>::instance(); });
    other.join();
    EXPECT_EQ(fromOther, fromWorker);
    EXPECT_EQ(logMessages(path), afterFirst);
    EXPECT_EQ(g_constructed, 1);
}

TEST(HXSingleton, ConcurrentFirstCallsConstructOnce)
{
    // All eight threads must arrive before any goes on, so that their first calls overlap as
    // closely as possible. The count has to match the number of threads: with fewer of them,
    // arrive_and_wait() would block forever.
    std::latch start(8);
    std::vector<std::thread> threads;
    std::vector<Plain*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // its own element of the presized vector, so no lock is needed.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = HX::HXSingleton<Plain>::instance();
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_plainConstructed, 1);
    for (Plain* p : seen)
        EXPECT_EQ(p, seen[0]);
    // The member initialiser has run, so the callers were handed a finished object.
    EXPECT_EQ(seen[0]->value, 7);
}

TEST(HXSingleton, ThrowingConstructorIsTriedAgain)
{
    // An exception must leave the singleton unmade rather than marked as done, otherwise the
    // second call would have nothing to return.
    EXPECT_THROW(HX::HXSingleton<FailsOnce>::instance(), std::runtime_error);
    EXPECT_NO_THROW(HX::HXSingleton<FailsOnce>::instance());
    EXPECT_EQ(g_attempts, 2);
}

// The counterpart of the worker case: the first call comes from the main thread, the object is
// already where it belongs, and no line is logged.
TEST(HXSingleton, MainThreadQObjectIsLeftAlone)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, 99, false, "CLIENT");
    MainThreadService* service = HX::HXSingleton<MainThreadService>::instance();
    EXPECT_EQ(service->thread(), QThread::currentThread());
    EXPECT_TRUE(logMessages(path).isEmpty());
}

// Before main() there is no application object: run in a child selected by the environment.
namespace {
// The static object below runs this constructor during static initialisation, so every start of
// the test binary passes through it. Without the environment variable it returns at once and the
// ordinary tests follow.
struct BeforeApplication {
    BeforeApplication()
    {
        const QByteArray log = qgetenv("HX_SINGLETON_PREAPP_LOG");
        if (log.isEmpty())
            return;
        dlog_init(QString::fromLocal8Bit(log), 99, false, "CHILD");
        bool stayed = false;
        // The object is made off the initial thread, the situation that causes a move once an
        // application object exists. Here there is no main thread to ask for, so it has to stay
        // with its creator.
        std::thread creator([&] {
            PreAppService* service = HX::HXSingleton<PreAppService>::instance();
            stayed = service->thread() == QThread::currentThread();
        });
        // The flag is written in the other thread and may be read only after this join.
        creator.join();
        std::printf("PREAPP stayed=%d app=%d\n", stayed ? 1 : 0, QCoreApplication::instance() ? 1 : 0);
        // _Exit() doesn't flush the stdio buffers, so without this line the parent would read no
        // output.
        std::fflush(stdout);
        // Leaves before main() starts, so no test runs in the child and no static destructors
        // follow.
        std::_Exit(0);
    }
} s_beforeApplication;
} // namespace

TEST(HXSingleton, BeforeTheApplicationObjectNothingMoves)
{
    const QString path = hxtest::tempPath("preapp.log");
    // No test has this name, and none is needed: the child finishes inside the static constructor
    // above.
    const auto child = hxtest::runThisBinary("HXSingleton.None", {{"HX_SINGLETON_PREAPP_LOG", path}});
    ASSERT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_TRUE(child.out.contains("PREAPP stayed=1 app=0")) << child.out.toStdString();
    EXPECT_TRUE(logMessages(path).isEmpty()) << logMessages(path).join('\n').toStdString();
}

// An installed object wins over the one made on first use, and the warnings name the two ways a
// process ends up with two objects of one service.
namespace {
// The counters live in this base and are shared by the types derived from it, so a test that reads
// them must first reset what others have added.
struct Counted {
    Counted() { ++made; }
    ~Counted() { ++destroyed; }
    static inline int made = 0;
    static inline int destroyed = 0;
};
// Two separate types give the two install tests separate singletons, since neither can return its
// type to the untouched state.
struct InstalledFirst : Counted {};
struct LazyFirst : Counted {};

QStringList warnings(const QString& path)
{
    QStringList result;
    for (const QString& line : logMessages(path))
        if (line.startsWith("WARN "))
            result.append(line);
    return result;
}
} // namespace

TEST(HXSingletonInstall, InstalledObjectWinsAndALateCallAfterItsRemovalWarnsOnce)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, 99, false, "CLIENT");
    InstalledFirst own;
    // The local object above has already been counted. Resetting afterwards leaves in the counter
    // just the objects that the singleton makes itself.
    Counted::made = 0;
    HX::HXSingleton<InstalledFirst>::install(&own);
    EXPECT_EQ(HX::HXSingleton<InstalledFirst>::instance(), &own);
    std::thread other([&] { EXPECT_EQ(HX::HXSingleton<InstalledFirst>::instance(), &own); });
    other.join();
    EXPECT_EQ(Counted::made, 0) << "no object made on first use while one is installed";
    EXPECT_TRUE(warnings(path).isEmpty());

    // Installing null takes the object down without destroying it, since it is owned by this stack
    // frame.
    HX::HXSingleton<InstalledFirst>::install(nullptr);
    // With nothing installed the singleton makes its own object. The repeated lookup must find
    // that same object, which is why one construction and one warning are expected in the end.
    InstalledFirst* late = HX::HXSingleton<InstalledFirst>::instance();
    EXPECT_NE(late, &own);
    EXPECT_EQ(HX::HXSingleton<InstalledFirst>::instance(), late);
    EXPECT_EQ(Counted::made, 1);
    const QStringList seen = warnings(path);
    ASSERT_EQ(seen.size(), 1) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen[0].contains("InstalledFirst was asked for after its installed one was taken down"))
        << seen[0].toStdString();
}

TEST(HXSingletonInstall, InstallingNextToALazyOneWarnsAndRemovalGoesBackToIt)
{
    const QString path = hxtest::tempPath("hxcld.log");
    dlog_init(path, 99, false, "CLIENT");
    LazyFirst* lazy = HX::HXSingleton<LazyFirst>::instance();
    LazyFirst own;
    // The installed object hides the lazy one but doesn't replace it: once it is taken down, the
    // pointer obtained at the start is valid and current again.
    HX::HXSingleton<LazyFirst>::install(&own);
    EXPECT_EQ(HX::HXSingleton<LazyFirst>::instance(), &own);
    HX::HXSingleton<LazyFirst>::install(nullptr);
    EXPECT_EQ(HX::HXSingleton<LazyFirst>::instance(), lazy);
    const QStringList seen = warnings(path);
    ASSERT_EQ(seen.size(), 1) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen[0].contains("Installing a (anonymous namespace)::LazyFirst while one made on first use exists"))
        << seen[0].toStdString();
}

// The holder installs for its lifetime; the object is still the installed one while it is
// destroyed, and the observer hears of both ends.
namespace {
// Declared ahead because the pointer needs the name, while the destructor of the full type needs
// the pointer.
struct Held;
std::vector<std::pair<std::string, bool>> g_events;
Held* g_seenWhileDestroyed = nullptr;
struct Held {
    // Looks itself up from its own destructor. Had the holder taken the object down first, the
    // lookup would give a different one and the test would fail.
    ~Held() { g_seenWhileDestroyed = HX::HXSingleton<Held>::instance(); }
};
} // namespace

TEST(HXSingletonInstall, HolderInstallsForItsLifetime)
{
    g_events.clear();
    // The observer captures nothing and records through the global list, which was emptied just
    // before.
    HX::setSingletonObserverForTests([](const char* name, bool made) { g_events.emplace_back(name, made); });
    Held* object = nullptr;
    {
        HX::InstalledSingleton<Held> holder;
        // A holder starts empty. The object is installed by adopt(), not by constructing the
        // holder.
        EXPECT_EQ(holder.get(), nullptr);
        holder.adopt(std::make_unique<Held>());
        object = holder.get();
        EXPECT_EQ(HX::HXSingleton<Held>::instance(), object);
    }
    // Removed right after the scope ends, so that singletons used by later tests add no events.
    HX::setSingletonObserverForTests(nullptr);
    // Compares addresses and nothing more. The object is gone by now, so neither pointer may be
    // followed.
    EXPECT_EQ(g_seenWhileDestroyed, object);
    // The observer gets the raw typeid name, whose spelling depends on the compiler, so the
    // expectation is built from typeid too. True stands for the install, false for the removal.
    const std::vector<std::pair<std::string, bool>> expected{{typeid(Held).name(), true}, {typeid(Held).name(), false}};
    EXPECT_EQ(g_events, expected);
}

// A process whose start-up owns a service gets it only from its install: a lookup before the
// first install ends the process with one FATAL line naming the service, while existing() only
// answers that there is none; once installed it is found, and after it was taken down a late
// lookup gets the lazy object with its WARN. Each case runs in a child selected by the
// environment, since the first ends its process.
namespace {
struct Required { };
struct RequiredLater { };
} // namespace

// Does the work of both child cases. In an ordinary run the mode is unset and it skips. "before"
// looks up without an install, and any other text takes the install path.
TEST(HXSingletonRequiredChild, Run)
{
    const QString mode = qEnvironmentVariable("HX_SINGLETON_REQUIRED_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "child helper";
    dlog_init(qEnvironmentVariable("HX_SINGLETON_REQUIRED_LOG"), 99, false, "CLIENT");
    if (mode == "before") {
        HX::HXSingleton<Required>::requireInstalled();
        std::printf("EXISTING %d\n", HX::HXSingleton<Required>::existing() ? 1 : 0);
        // The next call is expected to abort, which would lose anything still buffered.
        std::fflush(stdout);
        HX::HXSingleton<Required>::instance();
        // Reached only if the lookup returned, and so the parent treats this text as a failure.
        std::printf("NOT ENDED\n");
    } else {
        HX::HXSingleton<RequiredLater>::requireInstalled();
        RequiredLater own;
        HX::HXSingleton<RequiredLater>::install(&own);
        std::printf("INSTALLED %d\n", HX::HXSingleton<RequiredLater>::instance() == &own ? 1 : 0);
        HX::HXSingleton<RequiredLater>::install(nullptr);
        RequiredLater* late = HX::HXSingleton<RequiredLater>::instance();
        std::printf("LATE %d\n", late && late != &own ? 1 : 0);
    }
    std::fflush(stdout);
}

TEST(HXSingletonRequired, ALookupBeforeTheFirstInstallEndsTheProcessNamingTheService)
{
    const QString log = hxtest::tempPath("hxcld.log");
    const auto child =
        hxtest::runThisBinary("HXSingletonRequiredChild.Run",
                              {{"HX_SINGLETON_REQUIRED_CHILD", "before"}, {"HX_SINGLETON_REQUIRED_LOG", log}});
    ASSERT_TRUE(child.finished);
    // An abort counts as a crash, not as an exit with a code.
    EXPECT_TRUE(child.crashed) << child.exitCode << child.out.toStdString();
    EXPECT_TRUE(child.out.contains("EXISTING 0")) << child.out.toStdString();
    EXPECT_FALSE(child.out.contains("NOT ENDED")) << child.out.toStdString();
    const QByteArray line =
        "[HXSingleton] (anonymous namespace)::Required was asked for before the start-up installed it";
    EXPECT_TRUE(child.err.contains("FATAL: " + line)) << child.err.toStdString();
    // Compares the whole log: one line, the same text as on stderr with ": aborting" added, and
    // nothing before or after it.
    EXPECT_EQ(logMessages(log), QStringList{"FATAL " + QString::fromUtf8(line) + ": aborting"});
}

TEST(HXSingletonRequired, AnInstalledOneIsFoundAndALateLookupAfterItWarns)
{
    const QString log = hxtest::tempPath("hxcld.log");
    const auto child = hxtest::runThisBinary(
        "HXSingletonRequiredChild.Run", {{"HX_SINGLETON_REQUIRED_CHILD", "after"}, {"HX_SINGLETON_REQUIRED_LOG", log}});
    ASSERT_TRUE(child.finished);
    EXPECT_FALSE(child.crashed);
    EXPECT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
    // Both answers are matched as one text, so their order counts too.
    EXPECT_TRUE(child.out.contains("INSTALLED 1\nLATE 1")) << child.out.toStdString();
    const QStringList seen = warnings(log);
    ASSERT_EQ(seen.size(), 1) << logMessages(log).join('\n').toStdString();
    EXPECT_TRUE(seen[0].contains("RequiredLater was asked for after its installed one was taken down"))
        << seen[0].toStdString();
}
