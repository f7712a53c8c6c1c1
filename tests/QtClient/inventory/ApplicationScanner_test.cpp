// The application scan: ordering and the removal of empty duplicates, the usage figures added
// while the collection of user data is allowed, and what a change of that permission does to
// the usage database and the next report.

#include "QtClient/inventory/AppUsageStorage.h"
#include "QtClient/inventory/AppUsageWriter.h"
#include "QtClient/inventory/ApplicationScanner.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/settings/PathTool.h"

#include "support/DataRoot.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFutureWatcherBase>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>

namespace {

HXIApplication app(const QString& name, qint64 size, const QString& version = QStringLiteral("1.0"))
{
    HXIApplication application;
    application.setName(name);
    application.setVendor(QStringLiteral("Example Inc."));
    application.setVersion(version);
    application.setPath(QStringLiteral("/Applications/") + name + QStringLiteral(".app"));
    application.setProduct_id(QStringLiteral("com.example.") + name.toLower());
    if (size >= 0)
        application.setInstall_size(size);
    return application;
}

QStringList describe(const JsonObjectList<HXIApplication>& list)
{
    QStringList result;
    for (const HXIApplication& application : list)
        result.append(application.getName() + QLatin1Char(':') + QString::number(application.getInstall_size()));
    return result;
}

TEST(ApplicationListSanitising, EmptyDuplicatesGoAndTheLargestCopyLeads)
{
    const struct {
        const char* name;
        JsonObjectList<HXIApplication> input;
        QStringList expected;
        int removed;
    } rows[] = {
        {"sizes 0 and 1000: the empty copy goes", {app("Mail", 0), app("Mail", 1000)}, {"Mail:1000"}, 1},
        {"sizes 500 and 1000: both stay, the larger first", {app("Mail", 500), app("Mail", 1000)}, {"Mail:1000", "Mail:500"}, 0},
        {"three copies of size 0: one stays", {app("Mail", 0), app("Mail", 0), app("Mail", 0)}, {"Mail:0"}, 2},
        {"a missing size reads as 0", {app("Mail", -1), app("Mail", 10)}, {"Mail:10"}, 1},
        {"another version is another application", {app("Mail", 0, "2.0"), app("Mail", 10, "1.0")}, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hxtest::LogFile log(101, QStringLiteral("row-%1.log").arg(&row - rows));
        JsonObjectList<HXIApplication> list = row.input;
        ApplicationScanner::sortAndSanitizeApplicationList(list);
        if (!row.expected.isEmpty())
            EXPECT_EQ(describe(list), row.expected);
        else
            EXPECT_EQ(list.size(), row.input.size());
        EXPECT_EQ(log.containing(QStringLiteral("INFO Duplicate application with name Mail and install size zero has been ignored."))
                      .size(),
                  row.removed);
    }
}

TEST(ApplicationListSanitising, OrderIsByUniqueHash)
{
    JsonObjectList<HXIApplication> list{app("Safari", 5), app("Notes", 7), app("Mail", 9), app("Xcode", 1)};
    ApplicationScanner::sortAndSanitizeApplicationList(list);
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1].value(QStringLiteral("unique_hash")).toString(),
                  list[i].value(QStringLiteral("unique_hash")).toString());
    EXPECT_EQ(list.size(), 4u);
}

class ApplicationScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::InventorySources::instance()->installedApplications = [this](QFutureWatcherBase* watcher) {
            watcherSeen = watcher != nullptr;
            return installed;
        };
        // The portal recorded one launch of Mail.
        AppUsageWriter writer(QStringLiteral("jdoe"));
        ASSERT_TRUE(writer.connectToDB(HX::PathTool::getAppUsageDbFilePath()));
        ASSERT_TRUE(writer.recordAppLaunch(QStringLiteral("/Applications/Mail.app")));
    }

    hxtest::DataRoot root;
    JsonObjectList<HXIApplication> installed{app("Mail", 1000), app("Mail", 0), app("Notes", 20)};
    std::atomic<bool> watcherSeen{false};
};

TEST_F(ApplicationScan, UsageFiguresWhileAllowedAndNoneAfterThePermissionGoes)
{
    ApplicationScanner scanner;
    EXPECT_TRUE(scanner.holdsProcessMonitor()) << "from construction, whatever the permission";
    EXPECT_FALSE(scanner.expressDelivery());
    EXPECT_TRUE(scanner.runInThread());
    hxtest::LogFile log;

    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(spy.wait(10000));
    JsonObjectList<HXIApplication> apps = scanner.lastResult().getApplications();
    EXPECT_TRUE(watcherSeen) << "the enumeration gets the run's watcher";
    ASSERT_EQ(describe(apps).size(), 2);
    const auto mail = std::find_if(apps.begin(), apps.end(), [](const HXIApplication& a) { return a.getName() == "Mail"; });
    ASSERT_NE(mail, apps.end());
    EXPECT_EQ(mail->getTimes_launched(), 1);
    EXPECT_TRUE(mail->hasFirst_launch_date());
    EXPECT_EQ(log.containing(QStringLiteral("DEBUG [runScanner] enrich application information with usage info: yes")).size(), 1);

    // The server withdraws the permission: the database is emptied and the scan reports none.
    scanner.slotAllowedUserDataCollectionChanged(false);
    EXPECT_FALSE(scanner.holdsProcessMonitor());
    ASSERT_TRUE(spy.wait(10000));
    for (const HXIApplication& application : scanner.lastResult().getApplications())
        EXPECT_FALSE(application.hasTimes_launched()) << application.getName().toStdString();
    EXPECT_TRUE(spy.last().at(1).toBool()) << "losing the usage keys is new data";
    EXPECT_EQ(log.containing(QStringLiteral("enrich application information with usage info: no")).size(), 1);
    {
        AppUsageStorage storage;
        ASSERT_TRUE(storage.connectToDB(HX::PathTool::getAppUsageDbFilePath()));
        EXPECT_FALSE(storage.getApplicationUsageStatistics(QStringLiteral("/Applications/Mail.app")).isValid());
    }

    // Given back: the list passes through the usage step again (the database is empty now).
    scanner.slotAllowedUserDataCollectionChanged(true);
    EXPECT_TRUE(scanner.holdsProcessMonitor());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(log.containing(QStringLiteral("enrich application information with usage info: yes")).size(), 2);
}

TEST_F(ApplicationScan, NoApplicationsMeansNoKeyAndCountsAsNew)
{
    ApplicationScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_TRUE(scanner.lastResult().m_data.contains(QStringLiteral("applications")));

    installed.clear();
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(scanner.lastResult().m_data.contains(QStringLiteral("applications")));
    EXPECT_TRUE(spy.last().at(1).toBool());
}

} // namespace
