// Application usage as the portal records it into the daemon's "appusage.db": the runner's
// reports over its channel, read back with the sqlite3 program.
#include "portal/src/services/AppUsageDatabase.h"
#include "portal/src/services/MacosAppUsageService.h"

#include "support/FakeRunner.h"
#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using portaltest::waitUntil;

// The portal expects to find these tables and does not create them, so the tests have to. Both id
// columns count up from 1 in a new file, which is why expected rows can name ids such as "1|1"
// directly.
const char* const kSchema =
    "CREATE TABLE users (user_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, user_name TEXT NOT NULL);"
    "CREATE TABLE applications (app_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, app_name TEXT NOT NULL,"
    " first_launch DATETIME NOT NULL, last_launch DATETIME NULL DEFAULT NULL, app_launch DATETIME NULL DEFAULT NULL,"
    " last_quit DATETIME NULL DEFAULT NULL, launch_count INTEGER NOT NULL DEFAULT 0,"
    " total_usage INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE running_applications (app_id INTEGER NOT NULL REFERENCES applications(app_id),"
    " launch_time DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, user_id INTEGER NOT NULL REFERENCES users(user_id));"
    "CREATE INDEX appIdIndex ON applications (app_id);"
    "CREATE INDEX userIndex ON users (user_id);";

const QString kApp = QStringLiteral("/Applications/Numbers.app");

// Reads and writes through a separate process, so a result shows what the portal has really
// committed to the file and not what it holds in memory. Columns are joined by "|", rows by a line
// break, and no rows give an empty string. A failing statement fails the test but still returns,
// because ASSERT cannot be used in a function with a result.
QString sqlite(const QString& path, const QString& sql)
{
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(portaltest::run("/usr/bin/sqlite3", {"-batch", "-separator", "|", path, sql}, &out, &err), 0)
        << err.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// The CREATE TABLE statements have no IF NOT EXISTS, so the default path must not already hold
// these tables when a test calls this.
QString makeDatabase()
{
    const QString path = AppUsageDatabase::defaultPath();
    QDir().mkpath(QFileInfo(path).path());
    sqlite(path, kSchema);
    return path;
}

// Answers before the call returns. A set failure wins over the name; by default the pointer is
// null and "alice" is reported.
class StubPlatform : public KioskPlatformService {
public:
    void getLoggedInUserName(Completion<QString> done) override
    {
        if (failure)
            done(Outcome<QString>::failure(failure));
        else
            done(Outcome<QString>::success(name));
    }
    void getNetworkInterfaceDisplayName(const QString&, Completion<std::optional<QString>> done) override
    {
        done(Outcome<std::optional<QString>>::success(std::nullopt));
    }
    QString name = QStringLiteral("alice");
    std::exception_ptr failure;
};

// Builds the message the runner sends: a map whose "events" list holds one map per application, in
// the given order.
QVariantMap report(const QList<std::pair<QString, bool>>& events)
{
    QVariantList list;
    for (const auto& [path, running] : events)
        list.append(QVariantMap{{"appPath", path}, {"running", running}});
    return {{"events", list}};
}

// Wires the service to a scripted runner over a real messenger. The order of the members matters:
// the runner and the service take references to members declared above them, and the service,
// declared last, is destroyed first.
struct Tracking {
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    StubPlatform platform;
    bool allowed = true;
    // The permission is a callback and not a copied value, so a test can flip allowed while the
    // service is running.
    MacosAppUsageService service{platform, [this] { return allowed; }, messenger};

    // Gives the three calls the service makes to the runner a plain successful answer. A test that
    // wants another outcome scripts the same method again before start().
    Tracking()
    {
        runner.script(KioskChannels::kAppUsage, "start", MethodReply::value());
        runner.script(KioskChannels::kAppUsage, "stop", MethodReply::value());
        runner.script(KioskChannels::kAppUsage, "reportRunning", MethodReply::value());
    }
    // True only if the service reported completion and is then really started; a start-up that
    // completes without starting gives false.
    bool start()
    {
        bool done = false;
        service.start([&] { done = true; });
        return waitUntil([&] { return done; }) && service.started();
    }
    // Delivers a report as the runner would and insists on a value as the answer. Malformed and
    // disallowed reports go through here as well, so the portal has to acknowledge those too.
    void send(const QVariant& arguments)
    {
        const auto answer = runner.callPortal(KioskChannels::kAppUsage, "report", arguments);
        ASSERT_TRUE(answer && answer->isValue());
    }
};

// A date and time without a zone, with three or six digits of fraction; four or five digits do not
// match.
const QRegularExpression kTimestamp(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?$)"));

TEST(AppUsageTracking, LaunchAndQuitFromTheRunnerAreWrittenForTheSignedInUser)
{
    const QString db = makeDatabase();
    Tracking t;
    ASSERT_TRUE(t.start());
    ASSERT_EQ(t.runner.calls(KioskChannels::kAppUsage, "start").size(), 1);

    t.send(report({{kApp, true}}));
    EXPECT_EQ(sqlite(db, "SELECT user_id, user_name FROM users"), "1|alice");
    // Launch count 1, no usage yet, and 1 for "last_quit IS NULL": usage is added on quitting, not
    // while the application runs.
    EXPECT_EQ(sqlite(db, "SELECT app_name, launch_count, total_usage, last_quit IS NULL FROM applications"),
              kApp + "|1|0|1");
    const QStringList times = sqlite(db, "SELECT first_launch, last_launch, app_launch FROM applications").split('|');
    ASSERT_EQ(times.size(), 3);
    for (const auto& time : times)
        EXPECT_TRUE(kTimestamp.match(time).hasMatch()) << time.toStdString();
    // One instant is written to both columns, so the start of the usage period equals the latest
    // launch.
    EXPECT_EQ(times[1], times[2]);
    EXPECT_EQ(sqlite(db, "SELECT app_id, user_id FROM running_applications"), "1|1");
    // The first report opens the database, and the portal then asks the runner once to report what
    // is running.
    EXPECT_EQ(t.runner.calls(KioskChannels::kAppUsage, "reportRunning").size(), 1);

    // Reported again as running by the same user (e.g. after reportRunning): counted once.
    t.send(report({{kApp, true}}));
    EXPECT_EQ(sqlite(db, "SELECT launch_count FROM applications"), "1");
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM running_applications"), "1");

    t.send(report({{kApp, false}}));
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM running_applications"), "0");
    EXPECT_TRUE(kTimestamp.match(sqlite(db, "SELECT last_quit FROM applications")).hasMatch());
    // The database stays open: one registration, one request to report again.
    EXPECT_EQ(t.runner.calls(KioskChannels::kAppUsage, "reportRunning").size(), 1);
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM users"), "1");
}

// The usage period belongs to the application, not to a user: it starts with the first launch and
// ends when nobody has the application open. Two database objects on one file play the two users.
TEST(AppUsageTracking, UsagePeriodSpansUsersAndIsAddedOnceWhenTheLastOneQuits)
{
    const QString db = makeDatabase();
    auto logger = std::make_shared<PrefixLogger>("[appUsage] ");
    AppUsageDatabase alice(db, "alice", logger);
    AppUsageDatabase bob(db, "bob", logger);
    ASSERT_TRUE(alice.open());
    ASSERT_TRUE(bob.open());

    alice.recordLaunch(kApp);
    // Alice's period began 100 s ago.
    sqlite(db, "UPDATE applications SET app_launch = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '-100 seconds')");
    const QString periodStart = sqlite(db, "SELECT app_launch FROM applications");
    bob.recordLaunch(kApp);
    // Bob's launch raises the count to 2 but leaves the period's start alone; moving it would lose
    // Alice's 100 seconds.
    EXPECT_EQ(sqlite(db, "SELECT app_launch, launch_count FROM applications"), periodStart + "|2");

    alice.recordQuit(kApp);
    // Alice's quit removes her row only. Bob, user 2, still runs the application, so nothing is
    // added yet.
    EXPECT_EQ(sqlite(db, "SELECT total_usage FROM applications"), "0");
    EXPECT_EQ(sqlite(db, "SELECT user_id FROM running_applications"), "2");

    bob.recordQuit(kApp);
    const int total = sqlite(db, "SELECT total_usage FROM applications").toInt();
    // The total is in seconds: about 100. The upper bound leaves room for a slow machine and would
    // still catch milliseconds, which would give about 100000.
    EXPECT_GE(total, 100);
    EXPECT_LT(total, 1000);
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM running_applications"), "0");
}

// Without a valid start no duration can be worked out, so the quit is dropped whole: the total,
// last_quit and the row in running_applications all stay as they were.
TEST(AppUsageTracking, QuitWithoutAReadableLaunchTimeChangesNothing)
{
    const QString db = makeDatabase();
    AppUsageDatabase alice(db, "alice", std::make_shared<PrefixLogger>("[appUsage] "));
    ASSERT_TRUE(alice.open());
    for (const char* launch : {"NULL", "'yesterday'"}) {
        SCOPED_TRACE(launch);
        alice.recordLaunch(kApp);
        sqlite(db, QStringLiteral("UPDATE applications SET app_launch = %1").arg(launch));
        // Taken after the launch time is spoiled, so the comparison covers what recordQuit() does
        // and nothing else.
        const QString before = sqlite(db, "SELECT * FROM applications; SELECT * FROM running_applications");
        alice.recordQuit(kApp);
        EXPECT_EQ(sqlite(db, "SELECT * FROM applications; SELECT * FROM running_applications"), before);
    }
}

TEST(AppUsageTracking, ALaunchAfterTheQuitAddsNoUsage)
{
    // The clock was set back while the application ran.
    const QString db = makeDatabase();
    AppUsageDatabase alice(db, "alice", std::make_shared<PrefixLogger>("[appUsage] "));
    ASSERT_TRUE(alice.open());
    alice.recordLaunch(kApp);
    // The total is preset to 30 so that a negative duration would show: adding -3600 would give
    // -3570. The quit itself is still recorded, with last_quit set and the total unchanged.
    sqlite(db, "UPDATE applications SET app_launch = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '+1 hour'),"
               " total_usage = 30");
    alice.recordQuit(kApp);
    EXPECT_EQ(sqlite(db, "SELECT total_usage, last_quit IS NOT NULL FROM applications"), "30|1");
}

TEST(AppUsageTracking, LaunchTimesWithZonesAndLongFractionsAreRead)
{
    const QString db = makeDatabase();
    AppUsageDatabase alice(db, "alice", std::make_shared<PrefixLogger>("[appUsage] "));
    ASSERT_TRUE(alice.open());
    alice.recordLaunch(kApp);
    // Written in UTC with a "Z" and nine digits of fraction, unlike the portal's own format.
    sqlite(db, "UPDATE applications SET app_launch = strftime('%Y-%m-%dT%H:%M:%S', 'now', '-50 seconds') || '.123456789Z'");
    alice.recordQuit(kApp);
    const int total = sqlite(db, "SELECT total_usage FROM applications").toInt();
    // 49 and not 50, because the added fraction can make the launch slightly later: at a whole
    // second the span is 50 - 0.123 = 49.877 s, which is 49 in full seconds.
    EXPECT_GE(total, 49);
    EXPECT_LT(total, 1000);
}

TEST(AppUsageTracking, FirstReportDropsStaleRowsOfThisUserOnly)
{
    const QString db = makeDatabase();
    // Bob becomes user 1 and Alice user 2, both listed as running Old.app, application 1. Alice's
    // row stands for one left by an earlier session.
    sqlite(db, "INSERT INTO users (user_name) VALUES ('bob'), ('alice');"
               "INSERT INTO applications (app_name, first_launch, app_launch) VALUES ('/Applications/Old.app', "
               "'2025-01-01T10:00:00.000', '2025-01-01T10:00:00.000');"
               "INSERT INTO running_applications (app_id, user_id) VALUES (1, 1), (1, 2);");
    Tracking t;
    ASSERT_TRUE(t.start());
    t.send(report({{kApp, true}}));
    // Bob's row 1|1 survives, since he may still be running the application. Alice's 1|2 is gone,
    // and 2|2 is her new launch of kApp as application 2.
    EXPECT_EQ(sqlite(db, "SELECT app_id, user_id FROM running_applications ORDER BY app_id, user_id"), "1|1\n2|2");
    EXPECT_EQ(t.runner.calls(KioskChannels::kAppUsage, "reportRunning").size(), 1);
    // Alice is the registered user 2, not a new one.
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM users"), "2");
}

TEST(AppUsageTracking, StopQuitsEveryOpenApplicationAtOneTime)
{
    const QString db = makeDatabase();
    Tracking t;
    ASSERT_TRUE(t.start());
    t.send(report({{kApp, true}, {"/Applications/Safari.app", true}}));
    ASSERT_EQ(sqlite(db, "SELECT COUNT(*) FROM running_applications"), "2");

    t.service.stop();
    EXPECT_FALSE(t.service.started());
    // Checked without waiting: the quits are in the file by the time stop() returns, whereas the
    // message to the runner arrives later and has to be waited for.
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM running_applications"), "0");
    // Two quit times but one distinct value, so both applications were closed with the same
    // timestamp.
    EXPECT_EQ(sqlite(db, "SELECT COUNT(DISTINCT last_quit), COUNT(last_quit) FROM applications"), "1|2");
    ASSERT_TRUE(waitUntil([&] { return t.runner.calls(KioskChannels::kAppUsage, "stop").size() == 1; }));

    // No handler any more: the runner's report is not answered by the portal.
    const auto answer = t.runner.callPortal(KioskChannels::kAppUsage, "report", report({{kApp, true}}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind(), MethodReply::Kind::NotImplemented);
}

// A report of the wrong shape is dropped as a whole, while a bad event inside a good list costs
// only that event.
TEST(AppUsageTracking, MalformedReportsAndEventsAreSkipped)
{
    const QString db = makeDatabase();
    struct Case {
        const char* name;
        QVariant arguments;
        const char* warning;
        const char* recorded;
    };
    const QList<Case> cases = {
        {"events not a list", QVariantMap{{"events", "oops"}}, "Malformed application usage report, ignoring", ""},
        {"not a map", QVariantList{}, "Malformed application usage report, ignoring", ""},
        {"bad elements skipped",
         QVariantMap{{"events", QVariantList{QVariantMap{{"appPath", ""}, {"running", true}},
                                             QVariantMap{{"appPath", kApp}, {"running", "yes"}}, 42,
                                             QVariantMap{{"appPath", kApp}, {"running", true}}}}},
         "Malformed application usage event, ignoring it", "/Applications/Numbers.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file, so the tables are emptied first. Ids go on counting after a
        // delete, which is why the check below reads the name and not the id.
        sqlite(db, "DELETE FROM applications; DELETE FROM running_applications");
        portaltest::LogCapture log;
        Tracking t;
        ASSERT_TRUE(t.start());
        t.send(c.arguments);
        // At least one, because the third case holds several bad events and may log the warning
        // for each.
        EXPECT_GE(log.count(c.warning), 1) << log.lines().join('\n').toStdString();
        EXPECT_EQ(sqlite(db, "SELECT app_name FROM applications"), c.recorded);
    }
}

TEST(AppUsageTracking, NothingIsWrittenWhileCollectionIsOffOrTheFileIsMissing)
{
    Tracking t;
    // Starting works without a database file; the file is looked for when a report comes in.
    ASSERT_TRUE(t.start());
    portaltest::LogCapture log;
    t.send(report({{kApp, true}}));   // no database yet
    EXPECT_TRUE(log.contains("No usage database at " + AppUsageDatabase::defaultPath() + " yet, hxcld creates it"));
    // The portal must not create the file itself: an empty one would lack the tables.
    EXPECT_FALSE(QFileInfo::exists(AppUsageDatabase::defaultPath()));

    const QString db = makeDatabase();
    t.allowed = false;
    t.send(report({{kApp, true}}));
    // Not even the user is registered while collection is off, although the file is now there.
    EXPECT_EQ(sqlite(db, "SELECT COUNT(*) FROM users; SELECT COUNT(*) FROM applications"), "0\n0");

    // The file came and collection is allowed again: the next report opens it.
    t.allowed = true;
    t.send(report({{kApp, true}}));
    EXPECT_EQ(sqlite(db, "SELECT launch_count FROM applications"), "1");
}

// Two files the portal has to refuse: one that lacks the expected tables, and a symbolic link.
TEST(AppUsageTracking, AFileWithoutTheSchemaOrALinkIsNotUsed)
{
    const QString path = AppUsageDatabase::defaultPath();
    QDir().mkpath(QFileInfo(path).path());
    portaltest::LogCapture log;
    {
        sqlite(path, "CREATE TABLE other (x INTEGER)");
        AppUsageDatabase db(path, "alice", std::make_shared<PrefixLogger>("[appUsage] "));
        EXPECT_FALSE(db.open());
        EXPECT_TRUE(log.contains("Cannot open the usage database at " + path + ": "));
        // After a failed open() the object can still be called; the launch is logged and skipped.
        db.recordLaunch(kApp);
        EXPECT_TRUE(log.contains("Usage database not open, skipping recordLaunch " + kApp));
    }
    QFile::remove(path);
    const QString elsewhere = portaltest::tempPath("real.db");
    // The target has the full schema, so the link is the only reason left for open() to refuse.
    sqlite(elsewhere, kSchema);
    ASSERT_TRUE(QFile::link(elsewhere, path));
    AppUsageDatabase linked(path, "alice", std::make_shared<PrefixLogger>("[appUsage] "));
    EXPECT_FALSE(linked.open());
    // No user was added through the link, so the refusal came before anything was written.
    EXPECT_EQ(sqlite(elsewhere, "SELECT COUNT(*) FROM users"), "0");
}

TEST(AppUsageTracking, StartNeedsAUserNameAndTheRunner)
{
    {
        portaltest::LogCapture log;
        Tracking t;
        t.platform.name.clear();
        EXPECT_FALSE(t.start());
        EXPECT_TRUE(log.contains("Cannot record application usage without a user name"));
        // Without a name there is no user to record for, so the runner is not asked to start
        // monitoring at all.
        EXPECT_TRUE(t.runner.calls(KioskChannels::kAppUsage, "start").isEmpty());
    }
    {
        portaltest::LogCapture log;
        Tracking t;
        t.runner.script(KioskChannels::kAppUsage, "start", MethodReply::error("gone", "no workspace"));
        EXPECT_FALSE(t.start());
        EXPECT_TRUE(log.contains("Could not start monitoring application usage: error gone: no workspace"))
            << log.lines().join('\n').toStdString();
        // When the runner refuses, the portal's handler must not stay registered, or later reports
        // would reach a service that is not started.
        EXPECT_FALSE(t.messenger.hasHandler(MethodChannelMessenger::Side::Portal, KioskChannels::kAppUsage));
    }
    {
        // The runner cannot tell the name: logged, and the start-up goes on.
        portaltest::LogCapture log;
        Tracking t;
        t.platform.failure = std::make_exception_ptr(UnimplementedOperationError("no runner"));
        EXPECT_FALSE(t.start());
        EXPECT_TRUE(log.contains("Cannot ask for the user name: no runner"));
        EXPECT_TRUE(t.runner.calls(KioskChannels::kAppUsage, "start").isEmpty());
    }
}

TEST(AppUsageTimestamps, LocalTimeWithMillisecondsAndMicrosecondsOnlyWhenSet)
{
    // Built from local time and formatted as local time, so the expected text holds in whatever
    // zone the test runs.
    const QDateTime local(QDate(2025, 3, 1), QTime(17, 0, 0, 123));
    const qint64 micros = local.toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(AppUsageDatabase::formatTimestamp(micros), "2025-03-01T17:00:00.123");
    EXPECT_EQ(AppUsageDatabase::formatTimestamp(micros + 456), "2025-03-01T17:00:00.123456");
    // The microseconds are padded to three digits: 123 ms and 7 µs give .123007, where .1237 would
    // be read as a different time.
    EXPECT_EQ(AppUsageDatabase::formatTimestamp(micros + 7), "2025-03-01T17:00:00.123007");
}

} // namespace
