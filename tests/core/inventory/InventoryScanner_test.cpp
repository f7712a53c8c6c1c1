#include "core/inventory/InventoryScanner.h"

#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>
#include <stdexcept>

// Named outside an anonymous namespace so log lines show plain class names.
class PooledTestScanner : public InventoryScanner {
public:
    using InventoryScanner::InventoryScanner;
    ~PooledTestScanner() override { waitForScan(); }
    std::function<HXIMacOSClient()> gather = [] { return HXIMacOSClient(); };
    std::atomic<int> runs{0};
    bool express = false;

    bool expressDelivery() const override { return express; }
    HXIMacOSClient runScanner() override
    {
        ++runs;
        return gather();
    }
};

class MainThreadTestScanner : public PooledTestScanner {
public:
    using PooledTestScanner::PooledTestScanner;
    bool runInThread() const override { return false; }
};

namespace {

HXIMacOSClient record(const QVariantMap& map)
{
    return HXIMacOSClient::fromVariant(map);
}

struct Announcement {
    bool newData;
    bool express;
};

QList<Announcement> announcements(const QSignalSpy& spy, InventoryScanner* scanner)
{
    QList<Announcement> result;
    for (const QList<QVariant>& args : spy) {
        EXPECT_EQ(args.at(0).value<InventoryScanner*>(), scanner);
        result.append({args.at(1).toBool(), args.at(2).toBool()});
    }
    return result;
}

// Runs one pooled scan to its announcement.
bool scanAndWait(InventoryScanner& scanner, QSignalSpy& spy)
{
    const qsizetype before = spy.count();
    if (!scanner.startScan())
        return false;
    return spy.count() > before || spy.wait(10000);
}

TEST(InventoryScannerRuns, NewDataFollowsTheMapsEquality)
{
    PooledTestScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    QVariantMap next;
    scanner.gather = [&next] { return record(next); };

    const struct {
        const char* name;
        QVariantMap result;
        bool newData;
    } rows[] = {
        {"first run with a key", {{"ram_size", 8}, {"cpu_count", 4}}, true},
        {"same again", {{"ram_size", 8}, {"cpu_count", 4}}, false},
        {"same keys set in another order", {{"cpu_count", 4}, {"ram_size", 8}}, false},
        {"a value changes", {{"cpu_count", 4}, {"ram_size", 16}}, true},
        {"a nested value changes", {{"cpu_count", 4}, {"ram_size", 16}, {"security", QVariantMap{{"fde_enabled", true}}}}, true},
        {"nested value the same", {{"cpu_count", 4}, {"ram_size", 16}, {"security", QVariantMap{{"fde_enabled", true}}}}, false},
        {"a key is gained", {{"cpu_count", 4}, {"ram_size", 16}, {"security", QVariantMap{{"fde_enabled", false}}}, {"time_zone", "UTC"}}, true},
        {"a key is lost", {{"cpu_count", 4}, {"ram_size", 16}, {"security", QVariantMap{{"fde_enabled", false}}}}, true},
        {"empty", {}, true},
        {"empty again", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        next = row.result;
        const qsizetype before = spy.count();
        ASSERT_TRUE(scanAndWait(scanner, spy));
        ASSERT_EQ(spy.count(), before + 1);
        EXPECT_EQ(spy.last().at(1).toBool(), row.newData);
        EXPECT_EQ(scanner.lastResult().m_data, row.result);
    }
}

TEST(InventoryScannerRuns, FirstEmptyResultIsNotNewAndClearCacheForgets)
{
    MainThreadTestScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(1).toBool()) << "an empty record is never new";

    scanner.gather = [] { return record({{"serial_number", "C02X"}}); };
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(scanner.startScan());
    scanner.clearCache();
    EXPECT_TRUE(scanner.lastResult().m_data.isEmpty());
    ASSERT_TRUE(scanner.startScan());
    const QList<Announcement> seen = announcements(spy, &scanner);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_TRUE(seen.at(1).newData);
    EXPECT_FALSE(seen.at(2).newData);
    EXPECT_TRUE(seen.at(3).newData) << "after clearCache";
}

TEST(InventoryScannerRuns, MainThreadScanIsAnnouncedBeforeStartScanReturns)
{
    hxtest::LogFile log(DEBUG);
    MainThreadTestScanner scanner;
    scanner.express = true;
    QThread* runThread = nullptr;
    scanner.gather = [&runThread] {
        runThread = QThread::currentThread();
        return record({{"halvex_client_version", "9.1.0"}});
    };
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(runThread, QThread::currentThread());
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_TRUE(spy.at(0).at(2).toBool()) << "express flag of the scanner";
    EXPECT_EQ(log.containing(QStringLiteral("non threaded scan for")),
              QStringList{QStringLiteral("DEBUG non threaded scan for MainThreadTestScanner started")});
}

TEST(InventoryScannerRuns, PooledScanRunsOffTheMainThreadAndLogs)
{
    hxtest::LogFile log(INFO);
    PooledTestScanner scanner;
    QThread* runThread = nullptr;
    scanner.gather = [&runThread] {
        runThread = QThread::currentThread();
        return record({{"cpu_count", 2}});
    };
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    EXPECT_EQ(spy.count(), 0) << "the result arrives later";
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_NE(runThread, QThread::currentThread());
    EXPECT_FALSE(spy.at(0).at(2).toBool());
    EXPECT_EQ(log.messages(), (QStringList{QStringLiteral("INFO started scan for PooledTestScanner"),
                                           QStringLiteral("INFO finished scan for PooledTestScanner")}));
}

TEST(InventoryScannerRuns, SecondStartDuringAPooledRunIsRefusedAndOneAnnouncementFollows)
{
    PooledTestScanner scanner;
    QSemaphore entered, release;
    scanner.gather = [&] {
        entered.release();
        release.acquire();
        return record({{"cpu_count", 2}});
    };
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    EXPECT_FALSE(scanner.startScan());
    EXPECT_FALSE(scanner.startScan());
    release.release();
    ASSERT_TRUE(spy.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(scanner.runs.load(), 1);
    // Once announced, the scanner takes a new run.
    scanner.gather = [] { return record({{"cpu_count", 3}}); };
    ASSERT_TRUE(scanAndWait(scanner, spy));
    EXPECT_EQ(spy.count(), 2);
}

TEST(InventoryScannerRuns, MockOfTheClassIsAnnouncedInsteadOfGathering)
{
    InventoryScanner::setMock(typeid(PooledTestScanner), record({{"device_name", "Mocked"}}));
    PooledTestScanner pooled;
    MainThreadTestScanner other; // another class: not mocked
    QSignalSpy spy(&pooled, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanAndWait(pooled, spy));
    ASSERT_TRUE(scanAndWait(pooled, spy));
    EXPECT_EQ(pooled.runs.load(), 0);
    EXPECT_EQ(pooled.lastResult().m_data.value(QStringLiteral("device_name")), QVariant(QStringLiteral("Mocked")));
    const QList<Announcement> seen = announcements(spy, &pooled);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.at(0).newData);
    EXPECT_FALSE(seen.at(1).newData);

    other.startScan();
    EXPECT_EQ(other.runs.load(), 1);
    InventoryScanner::clearMocks();
}

TEST(InventoryScannerRuns, DestroyingWaitsForTheRunAndAnnouncesNothing)
{
    QSemaphore entered, release;
    std::atomic<bool> finished{false};
    int announced = 0;
    {
        PooledTestScanner scanner;
        scanner.gather = [&] {
            entered.release();
            release.acquire();
            QThread::msleep(50);
            finished = true;
            return record({{"cpu_count", 2}});
        };
        QObject::connect(&scanner, &InventoryScanner::dataScanned, [&announced] { ++announced; });
        ASSERT_TRUE(scanner.startScan());
        ASSERT_TRUE(entered.tryAcquire(1, 10000));
        release.release();
    } // blocks here until the run has ended
    EXPECT_TRUE(finished.load());
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, 0);
}

TEST(InventoryScannerRuns, FailingPooledRunAnnouncesNothingNewAndKeepsTheLastResult)
{
    hxtest::LogFile log(FATAL);
    PooledTestScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    scanner.gather = [] { return record({{"cpu_count", 2}}); };
    ASSERT_TRUE(scanAndWait(scanner, spy));

    QSignalSpy finished(&scanner, &QObject::objectNameChanged); // never fires; used for waiting
    scanner.gather = []() -> HXIMacOSClient { throw std::runtime_error("gathering broke"); };
    ASSERT_TRUE(scanner.startScan());
    for (int i = 0; i < 200 && spy.count() < 2; ++i)
        finished.wait(25);
    // Announced, so a scan awaiting it can end, but as nothing new.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.last().at(1).toBool());
    EXPECT_EQ(scanner.lastResult().m_data.value(QStringLiteral("cpu_count")), QVariant(2));
    const QStringList lines = log.messages();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("gathering broke"))) << lines.first().toStdString();

    // The scanner keeps working.
    scanner.gather = [] { return record({{"cpu_count", 3}}); };
    ASSERT_TRUE(scanAndWait(scanner, spy));
    EXPECT_TRUE(spy.last().at(1).toBool());
}

} // namespace

namespace {

TEST(InventoryScannerRuns, FailingMainThreadRunAnnouncesNothingNew)
{
    hxtest::LogFile log(FATAL);
    MainThreadTestScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    scanner.gather = [] { return record({{"serial_number", "C02X"}}); };
    ASSERT_TRUE(scanner.startScan());
    scanner.gather = []() -> HXIMacOSClient { throw std::runtime_error("ioreg broke"); };
    EXPECT_TRUE(scanner.startScan());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.last().at(1).toBool());
    EXPECT_EQ(scanner.lastResult().m_data.value(QStringLiteral("serial_number")), QVariant("C02X"));
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages().first().contains(QStringLiteral("ioreg broke")));
}

} // namespace
