// The inventory manager against a recording HTTPS server standing in for the inventory
// service: what each scan sends (whole results of the scanners that changed, custom fields
// accumulating, nothing when nothing changed), the resend back-off and the replies, and the
// sealed caches across a restart of the manager. Every scanner announces a stored record; the
// manager's timers run a thousand times faster; the cache keys are the installed key files.

#include "QtClient/inventory/ApplicationScanner.h"
#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/ClientConfigurationScanner.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/inventory/CustomFieldScriptScanner.h"
#include "QtClient/inventory/FilesetScanner.h"
#include "QtClient/inventory/FontScanner.h"
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/inventory/HalvexClientVersionScanner.h"
#include "QtClient/inventory/HalvexScanner.h"
#include "QtClient/inventory/InventoryManager.h"
#include "QtClient/inventory/LoginScanner.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/inventory/SoftwareUpdateScanner.h"
#include "QtClient/inventory/UpgraderVersionScanner.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/InventoryClient.h"
#include "core/inventory/CustomFieldCmdLineScanner.h"
#include "core/inventory/NetworkScanner.h"
#include "core/inventory/SystemInfoScanner.h"

#include "support/CertFactory.h"
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/QtPrinters.h"
#include "support/RecordingHttpsServer.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// HX_TEST_SOURCE_DIR has to expand to a string literal, because the path is joined by literal
// concatenation at compile time.
const QString kKeyScript = QStringLiteral(HX_TEST_SOURCE_DIR "/../scripts/make-local-cache-keys");

// Only the value varies between two results built here; time, exit code and status are fixed. Two
// results for the same field therefore compare equal exactly when their values do, which is what
// the tests of unchanged and changed fields rest on.
QVariantMap customValue(const QString& value)
{
    return {{"updateTime", "2026-12-01T10:00:00Z"}, {"exitCode", 0}, {"value", value}, {"status", 0}};
}

HXIMacOSClient record(const QVariantMap& map)
{
    HXIMacOSClient client;
    client.initFromVariant(map);
    return client;
}

// One record per scanner class, each with keys of its own.
struct Mocks {
    // The maps are the editable source, not what the scanners announce. A test that changes one
    // must call install() again before the next scan, since install() builds new records from the
    // maps as they are at that moment.
    QVariantMap geo{{"is_tracking_enabled", false}};
    QVariantMap configuration{{"server_address", "mdm.example.com"}};
    QVariantMap applications{{"applications", QVariantList{QVariantMap{{"name", "Safari"}}}}};
    QVariantMap network{{"current_ip_address", "10.0.0.5"}};
    QVariantMap version{{"halvex_client_version", "17.0.1"}};
    QVariantMap upgrader{{"halvex_upgrader_version", "3.1"}};
    // Two keys in one record let the tests tell two rules apart. When cpu_count changes in a scan,
    // serial_number goes out with it as part of the whole result; when the same change waits
    // behind an update in flight, serial_number is pruned after the reply.
    QVariantMap system{{"cpu_count", 4}, {"serial_number", "C02XYZ"}};
    QVariantMap filesets{{"filesets", QVariantList()}};
    QVariantMap halvex{{"halvex_client_name", "mac-01"}};
    QVariantMap fonts{{"fonts", QVariantList{QVariantMap{{"name", "Helvetica"}}}}};
    QVariantMap logins{{"last_logged_in_username", "ann"}};
    // Both custom-field records use the same top-level key, CustomFields, unlike the records
    // above. They are kept out of everyScanner(), where the second would replace the first instead
    // of joining it.
    QVariantMap cmdLine{{"CustomFields", QVariantMap{{"dept", customValue("Sales")}}}};
    QVariantMap script{{"CustomFields", QVariantMap{{"seat_count", customValue("2")}}}};

    // Records are registered by scanner class, not by scanner object, so this works before a
    // manager exists and also changes what the scanners of a living manager report next.
    void install() const
    {
        InventoryScanner::setMock(typeid(GeoLocationScanner), record(geo));
        InventoryScanner::setMock(typeid(ClientConfigurationScanner), record(configuration));
        InventoryScanner::setMock(typeid(ApplicationScanner), record(applications));
        InventoryScanner::setMock(typeid(NetworkScanner), record(network));
        InventoryScanner::setMock(typeid(HalvexClientVersionScanner), record(version));
        InventoryScanner::setMock(typeid(UpgraderVersionScanner), record(upgrader));
        InventoryScanner::setMock(typeid(SystemInfoScanner), record(system));
        InventoryScanner::setMock(typeid(FilesetScanner), record(filesets));
        InventoryScanner::setMock(typeid(HalvexScanner), record(halvex));
        InventoryScanner::setMock(typeid(FontScanner), record(fonts));
        InventoryScanner::setMock(typeid(LoginScanner), record(logins));
        // An empty record lets this scanner finish without contributing keys, which is why
        // everyScanner() has no part for it.
        InventoryScanner::setMock(typeid(SoftwareUpdateScanner), HXIMacOSClient());
        InventoryScanner::setMock(typeid(CustomFieldCmdLineScanner), record(cmdLine));
        InventoryScanner::setMock(typeid(CustomFieldScriptScanner), record(script));
    }

    // What a first full scan sends: every standard and express scanner's keys.
    QVariantMap everyScanner() const
    {
        QVariantMap all;
        // Inserting a map overwrites keys already present. The result does not depend on the order
        // of this list only because no two of these records share a key; a new record must keep to
        // that.
        for (const QVariantMap* part : {&geo, &configuration, &applications, &network, &version, &upgrader, &system,
                                        &filesets, &halvex, &fonts, &logins})
            all.insert(*part);
        return all;
    }
};

// Two definitions the custom-field scanners accept: one from the command line, one from a script.
const QByteArray kDefinitions =
    R"([{"field_name": "dept", "display_name": "Department", "data_type": "string", "provider": 2},
        {"field_name": "seat_count", "display_name": "Seats", "data_type": "int", "provider": 1,
         "metadata": {"macos": {"source": "#!/bin/sh\necho 2\n", "extension": "sh"}}}])";

// Puts an expected value through JSON text so that its types match those of a parsed request body,
// for instance a number written as an int here. A JSON document holds an array or object at the
// top, so a bare value such as 4 travels as [4] and is taken out again with value(0).
QVariant asJson(const QVariant& value)
{
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(QVariantList{value}).toJson())
        .toVariant()
        .toList()
        .value(0);
}

class InventoryManagerPeer : public ::testing::Test {
protected:
    // Runs before each test body with a new fixture, so the maps in mocks start from their
    // defaults. A failed ASSERT here keeps the test body from running. Global state such as the
    // divisor, the connected flag and the scanner records is set again each time, because some
    // tests change it.
    void SetUp() override
    {
        // The key files must be in place before a manager opens or writes its sealed caches. The
        // script's error output is kept so that a failure shows its cause.
        QByteArray err;
        ASSERT_EQ(hxtest::runProgram(kKeyScript, {hxtest::tempPath(QStringLiteral("usr/local/etc"))}, nullptr, &err), 0)
            << err.toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        HX::HXSingleton<InventoryClient>::instance()->configure(QStringLiteral("localhost"), server.port(),
                                                                QStringLiteral("inv-secret"), false);
        // The manager puts this value into request bodies as device_id and into the request path,
        // so expected bodies are built from it by withDevice().
        fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
        HX::Catalog::instance()->setConnected(true);
        {
            // The lock covers just this write to the preferences; the block releases it before the
            // manager can need it.
            QMutexLocker lock(&HX::PrefManager::configLock());
            HX::HXSingleton<HX::PrefManager>::instance()->tickleInterval = 1;
        }
        // With 1000, a delay of 5 seconds passes in about 5 milliseconds, while the log still
        // names the 5 seconds. The divisor is static, so it applies to managers made later and
        // stays until it is set again.
        InventoryManager::setTimerDivisorForTests(1000);
        mocks.install();
    }

    // Destroying one manager and calling this again is how the tests model a restart: what the
    // second manager knows can only come from the files or from global objects. Mocks and scripted
    // answers should be ready before the scans start.
    std::unique_ptr<InventoryManager> makeManager() { return std::make_unique<InventoryManager>(); }

    // Filters by method and keeps the order of the server's list, so an index into the result
    // counts requests of that method alone.
    QList<hxtest::RecordedRequest> requests(const QByteArray& method) const
    {
        QList<hxtest::RecordedRequest> found;
        for (const hxtest::RecordedRequest& request : server.requests()) {
            if (request.method == method)
                found.append(request);
        }
        return found;
    }
    // Yields one map per PATCH, in the same order as requests("PATCH"). A body that is not a JSON
    // object becomes an empty map rather than being skipped, so sizes and indexes still agree with
    // the requests.
    QList<QVariantMap> patchBodies() const
    {
        QList<QVariantMap> bodies;
        for (const hxtest::RecordedRequest& request : requests("PATCH"))
            bodies.append(QJsonDocument::fromJson(request.body).toVariant().toMap());
        return bodies;
    }

    // Pending data is deliberately no part of this test. After a client error the manager keeps
    // its data with no timer running, and that state has to count as idle or waitIdle() would run
    // into its limit.
    static bool idle(const InventoryManager& manager)
    {
        return manager.runningScanMode().toInt() == 0 && manager.sentClient().isEmpty()
            && !manager.sendDelayTimerActive() && !manager.retryTimerActive()
            && !manager.isAwaiting(manager.cmdLineScanner()) && !manager.isAwaiting(manager.scriptScanner());
    }
    // Runs the event loop until the manager has nothing in flight or waiting (bounded).
    static bool waitIdle(const InventoryManager& manager, int rounds = 2000)
    {
        // One idle reading is not enough, because work can pause between two steps, as between a
        // reply and the custom-field scan that follows from it. Ten idle readings in a row, at
        // least 50 ms, are required, and a busy one starts the count over. With 2000 rounds of 5
        // ms the wait gives up after roughly ten seconds.
        int calm = 0;
        for (int i = 0; i < rounds; ++i) {
            QTest::qWait(5);
            calm = idle(manager) ? calm + 1 : 0;
            if (calm >= 10)
                return true;
        }
        return false;
    }
    // The condition is checked before the first wait, so one that already holds returns without
    // running the event loop. It is evaluated again for the return value, which also covers the
    // last wait; it must therefore be free of side effects.
    static bool waitFor(const std::function<bool()>& condition, int rounds = 2000)
    {
        for (int i = 0; i < rounds && !condition(); ++i)
            QTest::qWait(5);
        return condition();
    }

    // Takes the body by value, adds the device id and only then converts, so the result can be
    // compared directly with an entry of patchBodies().
    QVariantMap withDevice(QVariantMap body) const
    {
        body.insert("device_id", fingerprint);
        return asJson(body).toMap();
    }

    // Answers are used in the order they were added, and one with a times count gives way to the
    // next once used up. With the default 0 an answer keeps serving, so anything added after it is
    // not reached until clearAnswers().
    void answerPatch(int status, const QByteArray& body, int times = 0, const QByteArray& retryAfter = QByteArray())
    {
        hxtest::ScriptedAnswer answer = hxtest::ScriptedAnswer::json("PATCH", "", status, body);
        answer.times = times;
        // Tests for null rather than empty: leaving the argument out sends no header, while an
        // empty but non-null value would send an empty one.
        if (!retryAfter.isNull())
            answer.headers.append({QByteArray("Retry-After"), retryAfter});
        server.addAnswer(answer);
    }

    // Members are built in this order and destroyed in reverse, so the data root exists before the
    // server and outlives it. Managers are locals of the test bodies and are gone before any of
    // these members.
    hxtest::DataRoot dataRoot;
    hxtest::RecordingHttpsServer server;
    QString fingerprint;
    Mocks mocks;
};

// --- What is sent ------------------------------------------------------------------------------

TEST_F(InventoryManagerPeer, EachScanSendsOnlyWhatChanged)
{
    // The definitions in this reply are what sets the custom-field scanners going, hence the
    // second body in the first step. The same answer serves all updates of this test.
    answerPatch(200, R"({"values": {}, "definitions": )" + kDefinitions + "}");
    auto manager = makeManager();
    QSignalSpy express(manager.get(), &InventoryManager::expressScannersCompleted);

    // The steps share one manager and depend on their order, since each compares against what the
    // earlier ones sent. The expected bodies are computed while the array is built, before any
    // change runs, so the first step still expects a cpu_count of 4.
    const struct Step {
        const char* name;
        std::function<void()> change;
        std::function<void(InventoryManager&)> trigger;
        QList<QVariantMap> sent; // the bodies this step sends, without the device id
    } steps[] = {
        {"the first full scan sends every scanner's keys, then the custom fields of both scanners together",
         [] {}, [](InventoryManager& m) { m.resetAndRunScanners(); },
         {mocks.everyScanner(),
          {{"CustomFields", QVariantMap{{"dept", customValue("Sales")}, {"seat_count", customValue("2")}}}}}},
        {"an unchanged full scan sends nothing", [] {}, [](InventoryManager& m) { m.runScanners(); }, {}},
        {"a changed scanner sends its whole result, nothing of the others",
         [this] { mocks.system["cpu_count"] = 8; }, [](InventoryManager& m) { m.runScanners(); },
         {{{"cpu_count", 8}, {"serial_number", "C02XYZ"}}}},
        {"one changed custom field goes alone", [this] { mocks.cmdLine = {{"CustomFields", QVariantMap{{"dept", customValue("Support")}}}}; },
         [](InventoryManager& m) { m.runCustomFieldsScanners(); },
         {{{"CustomFields", QVariantMap{{"dept", customValue("Support")}}}}}},
        {"the express scan sends at once what its scanners changed",
         [this] { mocks.configuration["server_address"] = "mdm2.example.com"; },
         [](InventoryManager& m) { m.runVerifyNow(); }, {{{"server_address", "mdm2.example.com"}}}},
    };
    // Counts the updates seen up to the end of the previous step. The steps send 2, 0, 1, 1 and 1
    // bodies, so it runs 0, 2, 2, 3, 4 and ends at 5, and bodies[before] is the first body of the
    // current step.
    int before = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        mocks.install();
        step.trigger(*manager);
        // Waiting for calm rather than for a number of requests is what gives the step that sends
        // nothing its meaning: an update that came late would still be counted.
        ASSERT_TRUE(waitIdle(*manager));
        const QList<QVariantMap> bodies = patchBodies();
        ASSERT_EQ(bodies.size(), before + step.sent.size());
        for (int i = 0; i < step.sent.size(); ++i)
            EXPECT_EQ(bodies[before + i], withDevice(step.sent[i])) << i;
        before = bodies.size();
    }
    for (const hxtest::RecordedRequest& request : requests("PATCH"))
        EXPECT_EQ(request.path(), "/inv/api/v1/client/" + QUrl::toPercentEncoding(fingerprint));
    // The spy has listened since the first step, so a count of 1 also shows that the full scans
    // and the custom-field scan did not emit this signal. The first index picks the emission, the
    // second its argument.
    ASSERT_EQ(express.count(), 1);
    EXPECT_EQ(asJson(express[0][0]).toMap(), withDevice({{"server_address", "mdm2.example.com"}}))
        << "the express scan ends with the data it sent";
}

// The first update is held by the service; meanwhile the system scanner reports a new
// processor count, which waits as pending data.
#define START_WITH_AN_UPDATE_IN_FLIGHT_AND_A_CHANGE_PENDING(manager) \
    START_WITH_AN_UPDATE_IN_FLIGHT_ANSWERED_AND_A_CHANGE_PENDING(manager, 200, "{}")
// The same with the update in flight answered `status` and `body` once released.
#define START_WITH_AN_UPDATE_IN_FLIGHT_ANSWERED_AND_A_CHANGE_PENDING(manager, status, body) \
    hxtest::ScriptedAnswer held = hxtest::ScriptedAnswer::json("PATCH", "", status, body); \
    held.held = true; \
    held.times = 1; \
    server.addAnswer(held); \
    answerPatch(200, "{}"); \
    mocks.cmdLine.clear(); \
    mocks.script.clear(); \
    mocks.install(); \
    auto manager = makeManager(); \
    manager->resetAndRunScanners(); \
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 1; })); \
    mocks.system["cpu_count"] = 8; \
    mocks.install(); \
    for (InventoryScanner* scanner : manager->scanners()) { \
        if (qobject_cast<SystemInfoScanner*>(scanner)) \
            scanner->startScan(); \
    } \
    ASSERT_TRUE(waitFor([&] { return manager->pendingClient().contains("cpu_count"); }))

// The setup is a macro because it declares the manager in the test body and because its ASSERT
// checks must return from the test itself. The held answer serves one request only, so the second
// update gets the plain 200 behind it.
TEST_F(InventoryManagerPeer, DataMergedWhileInFlightIsPrunedAndSentAfterTheReply)
{
    // The unchanged serial number is dropped once the service has it, the new processor count
    // goes out next.
    START_WITH_AN_UPDATE_IN_FLIGHT_AND_A_CHANGE_PENDING(manager);
    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 2; }));
    EXPECT_EQ(patchBodies()[1], withDevice({{"cpu_count", 8}}));
}

TEST_F(InventoryManagerPeer, NewInventorySettingsFromTheServerConnectionLeadToAnUpdate)
{
    answerPatch(200, "{}");
    mocks.cmdLine.clear();
    mocks.script.clear();
    mocks.install();
    // Points the client at another address first, so that an update reaching the recording server
    // can only come from the settings announced below.
    HX::HXSingleton<InventoryClient>::instance()->configure(QStringLiteral("127.0.0.1"), 1, QString(), false);
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        HX::HXSingleton<HX::PrefManager>::instance()->server = QStringLiteral("localhost");
    }
    // The manager has to exist before the signal is emitted, as a Qt signal reaches only the
    // connections present at that moment. The test starts no scan itself; the settings alone must
    // lead to one.
    auto manager = makeManager();
    gpb_server::DjangoServerData settings;
    settings.set_host("127.0.0.1"); // the server's own address for "here": the configured name is used
    settings.set_server_ssl_port(server.port());
    settings.set_shared_secret("inv-secret");
    Q_EMIT HX::Catalog::instance()->serverConnection()->inventorySettingsChanged(settings);
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 1; }));
    EXPECT_EQ(patchBodies()[0], withDevice(mocks.everyScanner()));
}

TEST_F(InventoryManagerPeer, TheBlockingSendAtQuitSendsOnlyWhenNothingIsInFlight)
{
    START_WITH_AN_UPDATE_IN_FLIGHT_AND_A_CHANGE_PENDING(manager);
    // The argument true makes the call blocking, so the request count can be checked on the next
    // line without running the event loop.
    manager->updateClientInInventory(true);
    EXPECT_EQ(requests("PATCH").size(), 1) << "refused while the first update waits";

    // The short resend after the reply runs in real time now, so the quit send comes first.
    InventoryManager::setTimerDivisorForTests(1);
    // The divisor has to be changed before this release, since the reply is what starts the resend
    // timer.
    server.releaseHeld();
    // An empty sent record shows that the reply has been processed, not merely that it was
    // released. Only then is the quit send accepted.
    ASSERT_TRUE(waitFor([&] { return manager->sentClient().isEmpty(); }));
    manager->updateClientInInventory(true);
    ASSERT_EQ(requests("PATCH").size(), 2);
    EXPECT_EQ(patchBodies()[1], withDevice({{"cpu_count", 8}}));
    EXPECT_TRUE(manager->sentClient().isEmpty());
    EXPECT_TRUE(manager->pendingClient().isEmpty());
}

// --- Failures and resends ----------------------------------------------------------------------

TEST_F(InventoryManagerPeer, FailedUpdatesResendWithGrowingDelaysAndLoseNothing)
{
    // Opened before the manager does any work, so that the counts of log lines below include the
    // first failure.
    hxtest::LogFile log;
    // The script covers six requests: three answered 500, one 503 with a Retry-After of 30, one
    // 502, and then success for whatever follows.
    answerPatch(500, R"({"detail": "down"})", 3);
    answerPatch(503, R"({"detail": "busy"})", 1, "30");
    answerPatch(502, R"({"detail": "gateway"})", 1);
    answerPatch(200, "{}");
    mocks.cmdLine.clear();
    mocks.script.clear();
    mocks.install();
    auto manager = makeManager();
    manager->resetAndRunScanners();
    // The server records a request before the manager has handled its reply, so the sixth request
    // alone is no proof of an acknowledgement; the sent record must be empty as well.
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 6 && manager->sentClient().isEmpty(); }));
    ASSERT_TRUE(waitIdle(*manager));
    const QList<QVariantMap> bodies = patchBodies();
    ASSERT_EQ(bodies.size(), 6) << "nothing more once acknowledged";
    // A failed update returns its data to the pending record, so all six bodies must be complete
    // and equal, not just the last.
    for (const QVariantMap& body : bodies)
        EXPECT_EQ(body, withDevice(mocks.everyScanner()));
    QStringList retries;
    for (const QString& line : log.containing(QStringLiteral("Retrying in ")))
        retries.append(line.section(QStringLiteral("Retrying in "), 1));
    // The 503 puts its Retry-After in place of the doubled delay; the next failure doubles that.
    EXPECT_EQ(retries, (QStringList{"5 second(s)...", "10 second(s)...", "20 second(s)...", "30 second(s)...",
                                    "60 second(s)..."}));
    // Each retry is one line that says where it failed, why and when it is tried again; it is
    // no FATAL, since it passes by itself.
    EXPECT_TRUE(log.containing(QStringLiteral("FATAL")).isEmpty()) << log.containing(QStringLiteral("FATAL")).join("\n").toStdString();
    const QStringList failures = log.containing(QStringLiteral("WARN Failed to update inventory."));
    ASSERT_EQ(failures.size(), 5);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("The inventory server localhost answered error 500: ")))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("Retrying in 5 second(s)..."))) << failures[0].toStdString();
    EXPECT_TRUE(failures[3].contains(QStringLiteral("error 503: "))) << failures[3].toStdString();
    EXPECT_EQ(log.containing(QStringLiteral("Data successfully sent to the inventory server localhost.")).size(), 1);

    // A new scan starts the delays over.
    server.clearAnswers();
    // The old answers had to be cleared first, because the unlimited 200 would otherwise be used
    // before this 500. One failure and one resend bring the total from 6 to 8.
    answerPatch(500, "{}", 1);
    answerPatch(200, "{}");
    mocks.system["cpu_count"] = 6;
    mocks.install();
    manager->runScanners();
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 8; }));
    EXPECT_TRUE(log.containing(QStringLiteral("Retrying in ")).last().endsWith(QStringLiteral("Retrying in 5 second(s)...")));
}

// An update that fails while the scanners report a newer value: the failed data comes back into
// the pending record only where nothing newer is there, so the resend carries the new processor
// count with the rest of what failed.
TEST_F(InventoryManagerPeer, AFailedUpdateGivenBackNeverOverwritesWhatTheScannersReportedMeanwhile)
{
    START_WITH_AN_UPDATE_IN_FLIGHT_ANSWERED_AND_A_CHANGE_PENDING(manager, 500, R"({"detail": "down"})");
    // Confirms that the update in flight carries the older 4. Without that, an 8 in the resend
    // would say nothing about which value won.
    ASSERT_EQ(patchBodies()[0].value("cpu_count"), 4);

    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 2; }));
    QVariantMap expected = mocks.everyScanner();
    expected.insert("cpu_count", 8);
    EXPECT_EQ(patchBodies()[1], withDevice(expected)) << "the failed update's 4 must not come back over the newer 8";
}

// A custom field that changes twice while an update is in flight: each result merges into the
// pending record over the one before, so the update after the reply carries the newest value.
TEST_F(InventoryManagerPeer, ACustomFieldChangedTwiceWhileAnUpdateIsInFlightGoesOutWithItsNewestValue)
{
    // Both rounds use a reply with definitions, because the custom-field scanners have nothing to
    // scan until a reply has delivered them. The first round also makes the later scans differ by
    // the dept field alone.
    const QByteArray reply = R"({"values": {}, "definitions": )" + kDefinitions + "}";
    answerPatch(200, reply);
    auto manager = makeManager();
    manager->resetAndRunScanners();
    ASSERT_TRUE(waitIdle(*manager));
    const int before = requests("PATCH").size();

    server.clearAnswers();
    hxtest::ScriptedAnswer held = hxtest::ScriptedAnswer::json("PATCH", "", 200, reply);
    held.held = true;
    held.times = 1;
    server.addAnswer(held);
    answerPatch(200, reply);
    // Installs one new value and waits until the manager has taken in the command-line result.
    // Returning earlier would let the next value replace the mock before this one was merged, and
    // a change would be lost from the sequence.
    const auto scanDept = [&](const char* value) {
        mocks.cmdLine = {{"CustomFields", QVariantMap{{"dept", customValue(value)}}}};
        mocks.install();
        manager->runCustomFieldsScanners();
        return waitFor([&] { return !manager->isAwaiting(manager->cmdLineScanner()); });
    };
    ASSERT_TRUE(scanDept("Support"));
    // Support must be in flight before the next two values are scanned, or they could be merged
    // into the same update.
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == before + 1; }));
    ASSERT_TRUE(scanDept("Marketing"));
    ASSERT_TRUE(scanDept("Legal"));
    EXPECT_EQ(manager->pendingClient().m_data.value("CustomFields").toMap().value("dept").toMap().value("value").toString(),
              QStringLiteral("Legal"));

    server.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == before + 2; }));
    ASSERT_TRUE(waitIdle(*manager));
    const QList<QVariantMap> bodies = patchBodies();
    ASSERT_EQ(bodies.size(), before + 2);
    EXPECT_EQ(bodies[before], withDevice({{"CustomFields", QVariantMap{{"dept", customValue("Support")}}}}));
    // Marketing was replaced while still pending and appears in no body. The seat_count field is
    // missing because its result did not change.
    EXPECT_EQ(bodies[before + 1], withDevice({{"CustomFields", QVariantMap{{"dept", customValue("Legal")}}}}));
}

TEST_F(InventoryManagerPeer, ClientErrorsKeepTheDataForTheNextScanWithoutATimer)
{
    hxtest::LogFile log;
    // These three refusals are used up by the first update, its single automatic resend and the
    // first of the later scans, in that order.
    answerPatch(404, R"({"detail": "no such device"})", 2);
    answerPatch(400, R"({"detail": "bad"})", 1);
    mocks.cmdLine.clear();
    mocks.script.clear();
    mocks.install();
    auto manager = makeManager();
    manager->resetAndRunScanners();
    // The first 404 may mean the device is still being created: resent once.
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 2 && manager->sentClient().isEmpty(); }));
    ASSERT_TRUE(waitIdle(*manager));
    EXPECT_EQ(log.containing(QStringLiteral("because the device doesn't exist yet")).size(), 1);
    EXPECT_TRUE(log.containing(QStringLiteral("because the device doesn't exist yet")).first().contains(
        QStringLiteral("WARN ")));
    EXPECT_EQ(log.containing(QStringLiteral("Retrying on next scan or after a configuration change...")).size(), 1);
    // A refusal the administrator must act on stays FATAL and names the server.
    EXPECT_EQ(log.containing(QStringLiteral("FATAL Failed to update inventory. The inventory server localhost refused "
                                            "it: error 404: "))
                  .size(),
              1);
    EXPECT_FALSE(manager->retryTimerActive());
    // The kept record is compared together with the device id, which the manager has already added
    // to it.
    EXPECT_EQ(asJson(manager->pendingClient().m_data).toMap(), withDevice(mocks.everyScanner()));

    // A 400 the same; an unchanged scan then still carries the kept data.
    manager->runScanners();
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 3 && manager->sentClient().isEmpty(); }));
    ASSERT_TRUE(waitIdle(*manager));
    server.clearAnswers();
    answerPatch(200, "{}");
    manager->runScanners();
    ASSERT_TRUE(waitFor([&] { return requests("PATCH").size() == 4; }));
    EXPECT_EQ(patchBodies().last(), withDevice(mocks.everyScanner()));
}

TEST_F(InventoryManagerPeer, NothingLeavesWhileTheClientIsNotConnected)
{
    hxtest::LogFile log;
    // Overrides the connected flag from SetUp() before the manager is made.
    HX::Catalog::instance()->setConnected(false);
    auto manager = makeManager();
    QSignalSpy express(manager.get(), &InventoryManager::expressScannersCompleted);
    manager->runVerifyNow();
    // The express scan announces its completion even though nothing could be sent, so the signal
    // is the event to wait for here, not a request.
    ASSERT_TRUE(waitFor([&] { return express.count() == 1; }));
    EXPECT_TRUE(requests("PATCH").isEmpty());
    EXPECT_EQ(log.containing(QStringLiteral("This computer isn't connected to Halvex server yet.")).size(), 1);
    EXPECT_FALSE(manager->pendingClient().isEmpty()) << "kept for later";
}

// --- Caches ------------------------------------------------------------------------------------

TEST_F(InventoryManagerPeer, CachesSurviveARestartOfTheManager)
{
    answerPatch(200, R"({"values": {"dept": {"value": "Sales"}}, "definitions": )" + kDefinitions + "}");
    server.addAnswer(hxtest::ScriptedAnswer::json(
        "POST", "", 200, R"({"resolved_variables": {"room_number": "B12"}, "unresolved_variables": []})"));
    {
        auto manager = makeManager();
        QSignalSpy definitions(manager.get(), &InventoryManager::customFieldDefinitionReceived);
        manager->resetAndRunScanners();
        ASSERT_TRUE(waitIdle(*manager));
        EXPECT_GE(definitions.count(), 1);
        // The names are resolved before the call returns, so the request is counted at once. It
        // carries the bare name room_number, without the percent signs and the text around it.
        manager->noteVariablesFromScript({QStringLiteral("--room=%room_number%")});
        ASSERT_EQ(requests("POST").size(), 1);
        EXPECT_EQ(QJsonDocument::fromJson(requests("POST")[0].body).toVariant(),
                  QVariant(QVariantMap{{"requested_variables", QVariantList{"room_number"}}}));
    }
    // With the service stopped, a value found below can only have come from the cache files
    // written by the first manager, which was destroyed at the end of the block above.
    server.stop();

    // Nothing asked of the service: the values come from the files.
    auto manager = makeManager();
    // Covers three routes: a plain inventory name, the same kind of name with the Client prefix,
    // and a variable the server resolved on request.
    EXPECT_EQ(manager->replaceCacheValues(QStringLiteral("%serial_number% %Client.cpu_count% %room_number%")),
              QStringLiteral("C02XYZ 4 B12"));
    EXPECT_EQ(manager->valuesCache().value("CustomFields").toMap().value("dept").toMap().value("value"), "Sales");
    EXPECT_EQ(manager->requestedVariables(), QSet<QString>{QStringLiteral("room_number")});
    EXPECT_TRUE(manager->resolvedVariablesTime().isValid());
    // The stored definitions feed the custom-field scanners.
    manager->runCustomFieldsScanners();
    // Checked right after the call, before the event loop runs, so the scanners cannot have
    // delivered their results yet.
    EXPECT_TRUE(manager->isAwaiting(manager->cmdLineScanner()));
    EXPECT_TRUE(manager->isAwaiting(manager->scriptScanner()));
}

TEST_F(InventoryManagerPeer, AReplyWithoutDefinitionsStoresNoFieldsThatStillOpen)
{
    hxtest::LogFile log;
    answerPatch(200, R"({"values": {}})");
    mocks.cmdLine.clear();
    mocks.script.clear();
    mocks.install();
    auto manager = makeManager();
    QSignalSpy definitions(manager.get(), &InventoryManager::customFieldDefinitionReceived);
    manager->resetAndRunScanners();
    // The signal is emitted even for a reply without definitions. Waiting for it makes sure the
    // empty list was handled before the next scan reads it.
    ASSERT_TRUE(waitFor([&] { return definitions.count() >= 1; }));
    ASSERT_TRUE(waitIdle(*manager));

    manager->runCustomFieldsScanners();
    EXPECT_TRUE(manager->isAwaiting(manager->cmdLineScanner())) << "an empty list is still a list to scan";
    EXPECT_TRUE(log.containing(QStringLiteral("Unable to retrieve the contents of the custom fields definition")).isEmpty());
}

TEST_F(InventoryManagerPeer, ATamperedCacheIsRefusedAndAnOpensslSealedOneOpens)
{
    const QString path = HX::PathTool::getCustomFieldValueCacheFilePath();
    const QVariantMap values{{"Client", QVariantMap{{"serial_number", "C02XYZ"}}}};

    // Sealed the way existing installations wrote it: AES-256-CBC under the installed key file.
    const QByteArray keyFile = hxtest::fileContents(hxtest::tempPath(QStringLiteral("usr/local/etc/hxcld_symmetrickey.aes")));
    // The slices below depend on this size: bytes 0 to 31 are the key, and bytes 41 to 56 are the
    // 16-byte initialization vector that CBC needs.
    ASSERT_EQ(keyFile.size(), 57);
    hxtest::CertFactory openssl(hxtest::tempPath(QStringLiteral("openssl")));
    QByteArray sealed;
    ASSERT_TRUE(openssl.openssl({"enc", "-aes-256-cbc", "-K", QString::fromLatin1(keyFile.left(32).toHex()), "-iv",
                                 QString::fromLatin1(keyFile.mid(41).toHex())},
                                &sealed, QJsonDocument::fromVariant(values).toJson(QJsonDocument::Compact)))
        << openssl.error().toStdString();
    {
        // The block matters: QSettings writes its changes to the file at the latest when it is
        // destroyed, which must happen before the next manager reads it.
        QSettings store(path, QSettings::IniFormat);
        store.setValue("values", sealed);
    }
    EXPECT_EQ(makeManager()->replaceCacheValues(QStringLiteral("%serial_number%")), QStringLiteral("C02XYZ"));

    // The compact JSON is 37 bytes, padded to 48, or three blocks. Changing byte 3 garbles the
    // first plaintext block and one byte of the second but leaves the padding in the third intact,
    // so decryption can succeed and the content must be refused instead. Cutting off the last
    // block leaves 32 bytes that end in text rather than padding.
    const struct {
        const char* name;
        std::function<QByteArray(QByteArray)> tamper;
    } cases[] = {
        {"a byte changed in the first block", [](QByteArray b) { b[3] = char(b[3] ^ 0x5a); return b; }},
        {"the last block cut off", [](QByteArray b) { return b.left(b.size() - 16); }},
        {"not a whole block", [](QByteArray b) { return b.left(b.size() - 5); }},
        {"plain JSON", [&values](QByteArray) { return QJsonDocument::fromVariant(values).toJson(); }},
    };
    hxtest::LogFile log;
    // The damage may be noticed at different stages, which log different messages. Adding both
    // counts lets the cases share one check without fixing which stage refuses.
    auto refusals = [&log] {
        return log.containing(QStringLiteral("Unable to retrieve the contents of the cached custom field values")).size()
            + log.containing(QStringLiteral("has an incorrect format for its data")).size();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings store(path, QSettings::IniFormat);
            store.setValue("values", c.tamper(sealed));
        }
        // Taken before the manager is made, so that a refusal logged during its construction is
        // counted too.
        const qsizetype before = refusals();
        auto manager = makeManager();
        EXPECT_TRUE(manager->valuesCache().isEmpty());
        EXPECT_EQ(manager->replaceCacheValues(QStringLiteral("%serial_number%")), QStringLiteral("%serial_number%"));
        // Exactly one new line, although the cache was asked for twice: a refused cache is
        // reported once per manager, not once per lookup.
        EXPECT_EQ(refusals(), before + 1);
    }
}

TEST_F(InventoryManagerPeer, PlaceholdersTakeCachedAndResolvedValues)
{
    auto manager = makeManager();
    // Custom fields are found by their bare name or with the CustomFields prefix. The cases below
    // also fix how values turn into text: true becomes 1, a UTC date becomes ISO text ending in Z,
    // and an empty value counts as missing, so its placeholder stays.
    manager->updateInventoryValuesCache(
        {{"serial_number", "C02XYZ"},
         {"name with space", "spaced"},
         {"CustomFields", QVariantMap{{"encrypted", true},
                                      {"warranty_end", QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC)},
                                      {"empty", ""},
                                      {"foo", QVariantMap{{"bar", "dotted"}}}}}},
        false, false);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%serial_number%", "C02XYZ"},
        {"%Client.serial_number%", "C02XYZ"},
        {"--sn=%serial_number% again %serial_number%", "--sn=C02XYZ again C02XYZ"},
        {"%serial_number%b%", "C02XYZb%"},
        {"%name with space%", "spaced"},
        {"%encrypted%", "1"},
        {"%CustomFields.warranty_end%", "2027-01-02T03:04:05Z"},
        {"%empty%", "%empty%"},
        {"%foo.bar%", "dotted"},
        {"%unknown%", "%unknown%"},
        {"%serial_\nnumber%", "%serial_\nnumber%"},
    };
    // In %serial_number%b% the first two percent signs form a pair, which leaves b% with no
    // opening sign and therefore as plain text.
    for (const auto& c : cases)
        EXPECT_EQ(manager->replaceCacheValues(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    // Only names the server could resolve are asked for.
    const struct {
        const char* text;
        QSet<QString> names;
    } names[] = {
        {"%a%b%", {"a"}},
        {"%name with space%", {}},
        {"%x.y% and %Client.serial_number%", {"x.y", "Client.serial_number"}},
        {"%x.y.z%", {}},
        {"100% sure", {}},
    };
    // Stricter than the replacement above: a name with spaces can be replaced from the cache but
    // is not requested. One dot is allowed, two are not, and in %a%b% the second percent sign
    // already closes a. The names form a set, so their order is not checked.
    for (const auto& c : names)
        EXPECT_EQ(InventoryManager::extractVariableNames(QString::fromUtf8(c.text)), c.names) << c.text;
}

TEST_F(InventoryManagerPeer, FailedResolutionsPauseAndUnresolvableNamesWaitADay)
{
    // The clock is fixed before the manager is made, so the pauses below depend only on the times
    // set here and not on how long the test runs.
    setUnitTestCurrentTime(1'800'000'000);
    hxtest::ScriptedAnswer failing = hxtest::ScriptedAnswer::json("POST", "", 500, R"({"detail": "down"})");
    failing.times = 1;
    server.addAnswer(failing);
    server.addAnswer(hxtest::ScriptedAnswer::json(
        "POST", "", 200, R"({"resolved_variables": {"room": "B12"}, "unresolved_variables": ["ghost"]})"));
    auto manager = makeManager();
    const QStringList script{QStringLiteral("%room% %ghost%")};

    manager->noteVariablesFromScript(script);
    EXPECT_EQ(requests("POST").size(), 1);
    manager->noteVariablesFromScript(script);
    EXPECT_EQ(requests("POST").size(), 1) << "within 300 s of the failure the cached values serve";
    // With nothing resolved yet the script text comes back unchanged, placeholders included.
    EXPECT_EQ(manager->replaceCacheValues(script[0]), script[0]);

    // One second past the 300-second pause after the failure, so the next call may ask again and
    // receives the second scripted answer.
    setUnitTestCurrentTime(1'800'000'000 + 301);
    manager->noteVariablesFromScript(script);
    ASSERT_EQ(requests("POST").size(), 2);
    EXPECT_EQ(manager->replaceCacheValues(script[0]), QStringLiteral("B12 %ghost%"));

    // An hour later the resolution is stale, but the unresolvable name is not asked for again.
    setUnitTestCurrentTime(1'800'000'000 + 301 + 3600);
    manager->noteVariablesFromScript(script);
    ASSERT_EQ(requests("POST").size(), 3);
    EXPECT_EQ(QJsonDocument::fromJson(requests("POST")[2].body).toVariant(),
              QVariant(QVariantMap{{"requested_variables", QVariantList{"room"}}}));
    // A verification run forgets what the server could not resolve.
    manager->runVerifyNow();
    manager->noteVariablesFromScript(script);
    // The time has not changed since the last request, so it is the forgotten ghost that makes a
    // new one necessary, and room is sent along although it was just resolved. The list comparison
    // depends on order: ghost comes before room here, the reverse of their order in the script.
    ASSERT_EQ(requests("POST").size(), 4);
    EXPECT_EQ(QJsonDocument::fromJson(requests("POST")[3].body).toVariant(),
              QVariant(QVariantMap{{"requested_variables", QVariantList{"ghost", "room"}}}));
}

} // namespace
