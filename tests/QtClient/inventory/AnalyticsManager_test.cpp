// The analytics counters and their send interval, without a service: what the environment sets
// the timer to, how reports add up, and that nothing is sent while nothing was counted.

#include "QtClient/inventory/AnalyticsManager.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

TEST(AnalyticsInterval, TheEnvironmentSetsTheTimer)
{
    const struct {
        const char* value; // nullptr: unset
        int ms;
    } rows[] = {
        {nullptr, 43200000},
        {"5", 300000},
        {"0x10", 960000},
        {"abc", 43200000},
        {"", 43200000},
        // Zero would post on every pass of the event loop, a negative interval starts nothing.
        {"0", 43200000},
        {"-3", 43200000},
        // Beyond what a timer takes: the longest it takes.
        {"100000", INT_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "unset");
        if (row.value)
            qputenv("HXCLD_SEND_ANALYTICS_INTERVAL_MINUTES", row.value);
        else
            qunsetenv("HXCLD_SEND_ANALYTICS_INTERVAL_MINUTES");
        HX::AnalyticsManager manager;
        EXPECT_EQ(manager.sendIntervalMsForTests(), row.ms);
    }
}

TEST(AnalyticsCounters, ReportsAddUpFromAnyThread)
{
    HX::AnalyticsManager manager;
    std::vector<std::thread> portalThreads;
    for (int t = 0; t < 4; ++t)
        portalThreads.emplace_back([&manager] {
            for (int i = 0; i < 250; ++i)
                manager.reportKioskAppInstall();
        });
    manager.reportKioskAppReinstall();
    for (std::thread& thread : portalThreads)
        thread.join();
    manager._set(QStringLiteral("custom"), 2.5f);
    manager._inc(QStringLiteral("custom"), 1);
    const QVariantMap counters = manager.countersForTests();
    EXPECT_EQ(counters.keys(), (QStringList{"custom", "river2_install_app_requests", "river2_reinstall_app_requests"}));
    EXPECT_FLOAT_EQ(counters.value("river2_install_app_requests").toFloat(), 1000);
    EXPECT_FLOAT_EQ(counters.value("river2_reinstall_app_requests").toFloat(), 1);
    EXPECT_FLOAT_EQ(counters.value("custom").toFloat(), 3.5f);
}

TEST(AnalyticsCounters, NothingCountedNothingSent)
{
    HX::AnalyticsManager manager;
    hxtest::FakeProcessLauncher nothingRuns;
    hxtest::LogFile log;
    manager.onSendTimer();
    EXPECT_EQ(log.containing(QStringLiteral("[onSendTimer]")),
              QStringList{QStringLiteral("DEBUG [onSendTimer] no data; skip sending analytics")});
}

} // namespace
