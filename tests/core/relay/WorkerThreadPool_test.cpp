// The worker pool and the loader thread: how a request becomes a work item, when threads are
// made, and that concurrent dispatches neither lose nor double an item.
#include "core/relay/WorkerThreadPool.h"

#include "core/foundation/ServingSettings.h"
#include "core/relay/LoaderThread.h"
#include "core/relay/WorkerThread.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/HxFunctorBase.h"

#include "support/LogFile.h"
#include "support/PumpUntil.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>


#include <sys/resource.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using HX::WorkerThreadPool;
using namespace HX::dravik;

namespace {

// Keeps a copy of every item handed over; counts ticks.
class RecordingLoader : public HX::HxFunctorBase {
public:
    // Code 1 is a tick and its data is not touched. For any other code, data is an array of two
    // pointers, the work item and the loader thread. The 7 is an arbitrary mark:
    // prepareForDispatch() hands the functor's result back, so seeing 7 there proves that the
    // loader path was taken.
    int32_t operator()(int32_t code, void* data) override
    {
        if (code == 1) {
            ++ticks;
            return 0;
        }
        auto** pointers = static_cast<void**>(data);
        std::lock_guard<std::mutex> lock(mutex);
        // Copied, so the test can look at the item after the call without relying on how long the
        // caller keeps it.
        items.push_back(*static_cast<HX::ServerWorkItem*>(pointers[0]));
        loaderThread = pointers[1];
        return 7;
    }
    // Atomic because the loader thread raises it while the test thread polls it.
    std::atomic<int> ticks{0};
    std::mutex mutex;
    std::vector<HX::ServerWorkItem> items;
    void* loaderThread = nullptr;
};

// Declared after the loader: stops the loader thread while the loader it ticks still exists
// (the listener's reset at the end of the test comes after the test's locals are gone).
struct StopsThePoolFirst {
    ~StopsThePoolFirst() { WorkerThreadPool::resetForTests(); }
};

// The meaning of the parameters depends on the request. The first is the file number; the second
// is the client's CRC for a fork and the version for a container; the third and fourth are the low
// and high halves of the offset.
DravikRequest request(quint32 code, char subType, quint32 p1, quint32 p2, quint32 p3, quint32 p4)
{
    DravikRequest r;
    r.requestCode = code;
    r.subType = static_cast<quint8>(subType);
    r.param1 = p1;
    r.param2 = p2;
    r.param3 = p3;
    r.param4 = p4;
    return r;
}

} // namespace

TEST(WorkerThreadPool, RequestFieldsBecomeTheWorkItem)
{
    RecordingLoader loader;
    StopsThePoolFirst stop;
    WorkerThreadPool::setLoaderFunctor(&loader);
    const DravikCacheCallbacks callbacks{};
    HX::ServerWorkItem templateItem;
    // Marker values: each request below replaces one of these two and must leave the other as it
    // is here.
    templateItem.version = 55;
    templateItem.clientCRC = 66;
    templateItem.cacheCallbacks = &callbacks;

    // The true passed here sends the request to the loader functor; the tests that pass false
    // reach the workers.
    EXPECT_EQ(WorkerThreadPool::prepareForDispatch(request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 12, 0xABCD, 5, 1), nullptr,
                                                   true, templateItem),
              7);
    EXPECT_EQ(WorkerThreadPool::prepareForDispatch(request(DR_REQUEST_DOWNLOAD_FILE, 'F', 13, 4, 0, 0), nullptr, true,
                                                   templateItem),
              7);
    ASSERT_EQ(loader.items.size(), 2u);
    const HX::ServerWorkItem& fork = loader.items[0];
    EXPECT_EQ(fork.fileNumber, 12u);
    EXPECT_EQ(fork.clientCRC, 0xABCDu) << "a fork request carries the client's CRC";
    EXPECT_EQ(fork.version, 55u) << "and leaves the version as the template had it";
    // The fourth parameter is the high half: 1 and 5 give 4294967296 + 5 = 4294967301. The cast
    // comes before the shift, as a 32-bit value cannot be shifted by 32.
    EXPECT_EQ(fork.offset, (qint64(1) << 32) | 5);
    EXPECT_EQ(fork.replyMarker, 20);
    EXPECT_EQ(fork.fork, 'D');
    EXPECT_EQ(fork.cacheCallbacks, &callbacks);
    const HX::ServerWorkItem& container = loader.items[1];
    EXPECT_EQ(container.version, 4u);
    EXPECT_EQ(container.clientCRC, 66u);
    EXPECT_EQ(container.replyMarker, 10) << "a version 1 request";
    EXPECT_EQ(loader.loaderThread, WorkerThreadPool::m_pLoaderThread);

    // The loader was made, the workers were not.
    EXPECT_TRUE(WorkerThreadPool::m_bLoaderInitialized);
    EXPECT_TRUE(WorkerThreadPool::m_workerThreads.isEmpty());
    EXPECT_EQ(WorkerThreadPool::m_pLoaderThread->objectName(), QStringLiteral("Loader"));
}

TEST(WorkerThreadPool, TheLoaderCheckCanRefuseBeforeAnythingIsMade)
{
    // This test needs no StopsThePoolFirst: the refusal comes before a loader thread exists, so
    // nothing can tick the loader after it is gone.
    RecordingLoader loader;
    WorkerThreadPool::setLoaderFunctor(&loader);
    WorkerThreadPool::setLoaderDispatchCheck([](const HX::ServerWorkItem& item) { return item.fork == 'F'; });
    EXPECT_EQ(WorkerThreadPool::prepareForDispatch(request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1, 0, 0, 0), nullptr, true,
                                                   HX::ServerWorkItem()),
              HX::RETURN_REFUSED_BY_LOADER_CHECK);
    EXPECT_FALSE(WorkerThreadPool::m_bLoaderInitialized);
    EXPECT_TRUE(loader.items.empty());
}

TEST(WorkerThreadPool, TheLoaderTicks)
{
    // Set before init() starts the loader thread, so that its ticks come at the short interval.
    HX::LoaderThread::setIntervalForTests(20);
    RecordingLoader loader;
    StopsThePoolFirst stop;
    WorkerThreadPool::setLoaderFunctor(&loader);
    EXPECT_TRUE(WorkerThreadPool::init(HX::THREAD_TYPE_LOADER));
    // A second init of the same type makes nothing and says so by returning false.
    EXPECT_FALSE(WorkerThreadPool::init(HX::THREAD_TYPE_LOADER));
    ASSERT_TRUE(hxtest::pumpUntil([&] { return loader.ticks.load() >= 2; }))
        << "the loader ticked " << loader.ticks.load() << " times, expected at least 2";
}

TEST(WorkerThreadPool, TheFirstDispatchMakesEveryWorkerAndStartsOne)
{
    hxtest::LogFile log;
    gDataFolderPath = hxtest::tempPath(QStringLiteral("data"));
    WorkerThreadPool::disableImplicitFileLimitManagement();
    // Must be set before the first dispatch, which makes all the workers at once; the six names
    // and threads checked below follow from it.
    WorkerThreadPool::m_nWorkerPoolSize = 6;
    EXPECT_EQ(WorkerThreadPool::prepareForDispatch(request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 4321, 0, 0, 0), nullptr,
                                                   false, HX::ServerWorkItem()),
              HX::RETURN_DISPATCHED);
    EXPECT_EQ(WorkerThreadPool::m_workerThreads.size(), 6);
    EXPECT_EQ(WorkerThreadPool::m_workerThreads[0]->objectName(), QStringLiteral("Worker[0]"));
    // The dispatch returns before the worker has finished, so the log is complete only once the
    // pool is idle.
    ASSERT_TRUE(WorkerThreadPool::waitForIdle(10000));
    // The missing file is what makes the item traceable, as the worker logs the path it tried. The
    // folder is the file number rounded down to a hundred, so 4321 is looked for in 4300.HXD, and
    // the file name ends in the fork's letter.
    EXPECT_EQ(log.containing(QStringLiteral("couldn't find file: %1").arg(gDataFolderPath + QStringLiteral("/4300.HXD/HX4321D")))
                  .size(),
              1);
    EXPECT_EQ(WorkerThreadPool::getRunningThreadCount(), 0);
}

TEST(WorkerThreadPool, ConcurrentDispatchesRunEachAcceptedItemExactlyOnce)
{
    hxtest::LogFile log(10);
    gDataFolderPath = hxtest::tempPath(QStringLiteral("data"));
    WorkerThreadPool::disableImplicitFileLimitManagement();
    WorkerThreadPool::m_nWorkerPoolSize = 32;
    // The workers are made up front, so the threads below compete for existing workers instead of
    // for making them.
    WorkerThreadPool::init(HX::THREAD_TYPE_WORKER);

    constexpr int kThreads = 8;
    constexpr int kPerThread = 60;
    // One list per dispatcher, all made before the threads start. Each thread appends only to its
    // own list, so no lock is needed as long as the outer vector is not resized meanwhile.
    std::vector<std::vector<quint32>> accepted(kThreads);
    std::vector<std::thread> dispatchers;
    for (int t = 0; t < kThreads; ++t)
        dispatchers.emplace_back([t, &accepted] {
            for (int i = 0; i < kPerThread; ++i) {
                // Every request gets a file number of its own, so a log line identifies one item:
                // thread 3 at step 7 asks for 103007. The ranges stay apart only while kPerThread
                // is at most 1000.
                const quint32 file = 100000 + t * 1000 + i;
                // The 480 requests can outrun the 32 workers, so a dispatch may be turned down.
                // Only accepted files are noted, and only they are expected in the log.
                if (WorkerThreadPool::prepareForDispatch(request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', file, 0, 0, 0),
                                                         nullptr, false, HX::ServerWorkItem())
                    == HX::RETURN_DISPATCHED)
                    accepted[t].push_back(file);
            }
        });
    for (auto& thread : dispatchers)
        thread.join();
    ASSERT_TRUE(WorkerThreadPool::waitForIdle(30000));

    int total = 0;
    for (const auto& files : accepted) {
        for (quint32 file : files) {
            ++total;
            // A lost item would give 0 lines and a doubled one 2. The text around the number keeps
            // it from matching part of a longer one.
            EXPECT_EQ(log.containing(QStringLiteral("/HX%1D,").arg(file)).size(), 1) << file;
        }
    }
    // Without this the test would pass if every dispatch were turned down.
    EXPECT_GT(total, 0);
    // The sum covers what the loop cannot see: an item that was turned down but ran anyway would
    // push the number of lines above the total.
    EXPECT_EQ(log.containing(QStringLiteral("couldn't find file")).size(), total);
}

TEST(WorkerThreadPool, ThePoolFitsFiveOpenFilesPerWorker)
{
    hxtest::LogFile log;
    WorkerThreadPool::m_nWorkerPoolSize = 60000;
    WorkerThreadPool::setOpenFileLimits();
    rlimit limit{};
    // Read after the call, so the expectation is based on the limit in force once the pool has
    // been fitted.
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const quint64 soft = limit.rlim_cur;
    // The pool shrinks only when five files per worker exceed the soft limit. With a limit of 1024
    // it becomes 1024 / 5 = 204, rounded down; with 1048576 the 300000 files fit and 60000 stays.
    const quint64 expected = 60000 * 5 > soft ? soft / 5 : 60000;
    EXPECT_EQ(WorkerThreadPool::m_nWorkerPoolSize, expected);
    if (expected != 60000) {
        EXPECT_EQ(log.containing(QStringLiteral("changed worker pool size: %1").arg(expected)).size(), 1);
    }
    // A fitted pool already satisfies the rule, for example 204 * 5 = 1020 within 1024, so fitting
    // it again must not shrink it further.
    WorkerThreadPool::setOpenFileLimits();
    EXPECT_EQ(WorkerThreadPool::m_nWorkerPoolSize, expected) << "a second call changes nothing";
}
