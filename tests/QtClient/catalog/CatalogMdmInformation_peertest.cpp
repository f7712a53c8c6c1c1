// The MDM information an enrolled device posts to the web service, against a recording HTTPS
// server in the web service's place: what the payload holds, when a post is made, the retry
// delays after failures, and what the reply's licence states do to the revisions.
#include "support/DataRoot.h"
#include "support/FakePlatformServices.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXObjectType.h"
#include "core/foundation/HXSingleton.h"
#include "core/http/DjangoService.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"
#include "support/CatalogTestAccess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using HX::FilesetContainer;
using hxtest::ScriptedAnswer;

// Ends in a slash because SetUp appends the percent-encoded fingerprint straight after it, and
// posts() compares the result for equality.
const QByteArray kPathPrefix = "/api/osx_mdm_information/";

// Each test places revisions straight into the catalog's inventory, scripts the answers, calls
// updateMacMDMInformation and then reads posts(), the log and the named timers. The tests look at
// posts() right after the call without running an event loop themselves, so they rely on the
// exchange and the handling of its reply being finished when the call returns.
class MdmInformation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with the
        // port of a server that did not start.
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        gpb_server::MdmServerConfiguration mdm;
        mdm.set_host("localhost");
        mdm.set_admin_ssl_port(server.port());
        HX::HXSingleton<HX::DjangoService>::instance()->setConfiguration(mdm);
        // Built from the same singleton fingerprint the client identifies itself with, and encoded
        // so that reserved characters in it cannot split the path.
        path = kPathPrefix
               + QUrl::toPercentEncoding(HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint());
        platform.setConsoleUserName(QStringLiteral("ada"));
        // Replaces the enrolment check, so the result does not depend on whether the machine
        // running the tests is enrolled.
        CatalogTestAccess::operationsForTests(catalog).isMDMEnrolled = [] { return true; };
        // No manifest is processed here, so the flag is set by hand. While it is false every
        // update call is skipped, as NothingIsPostedBeforeTheManifestsWereProcessed shows.
        CatalogTestAccess::manifestRecordsPopulated(catalog) = true;
        prefs()->verifyOnlyRun = false;
        prefs()->tickleInterval = 120;
    }
    void TearDown() override
    {
        // The preferences live in a singleton that outlasts the fixture. Restoring them here also
        // covers a test that a fatal assertion ends halfway, which would otherwise hand its verify
        // mode or interval to the next one.
        prefs()->verifyOnlyRun = false;
        prefs()->tickleInterval = 120;
    }
    static HX::PrefManager* prefs() { return HX::HXSingleton<HX::PrefManager>::instance(); }

    // With times left at 0 one answer serves repeated posts, as in the tests that script a single
    // 200. A positive count limits it: a 503 with times 1 followed by a 200 gives the first post
    // the 503 and the second the 200.
    void answer(int status, const QByteArray& body = "[]", QList<QPair<QByteArray, QByteArray>> headers = {},
                int times = 0)
    {
        ScriptedAnswer a = ScriptedAnswer::json("POST", path, status, body);
        // Added to the headers the JSON answer already has, not put in their place.
        a.headers += headers;
        a.times = times;
        server.addAnswer(a);
    }

    // A fileset of 0 means "same number as the revision". Pass a separate number where a test has
    // to tell the two apart: hold(40, DDM_CONFIG_FILESET, kFSActive, 4000) shows up in the payload
    // as 4000, not 40.
    QSharedPointer<FilesetContainer> hold(uint revision, quint32 subType, FilesetStatusValue status = kFSActive,
                                          uint fileset = 0)
    {
        auto r = QSharedPointer<FilesetContainer>::create(&catalog, revision, 1, fileset ? fileset : revision,
                                                          QStringLiteral("FS%1").arg(revision), QStringLiteral("1"),
                                                          status, 0);
        r->containerProcessed = true;
        r->filesetProperties.insert(QStringLiteral("subType"), subType);
        // The inventory and the caller share one container, so a property or status set through
        // the returned pointer afterwards is what the next update call sees. holdProfile,
        // holdStoreApp and the later->status change depend on this.
        CatalogTestAccess::inventory(catalog).insert(revision, r);
        return r;
    }
    QSharedPointer<FilesetContainer> holdProfile(uint revision, const char* id, bool system, bool users,
                                                 FilesetStatusValue status = kFSActive)
    {
        auto r = hold(revision, PROFILE_FILESET, status);
        hx_rest_server::ProfileAttributes settings;
        settings.set_system(system);
        settings.set_users(users);
        settings.set_profile_id(id);
        // Stores the settings in the same property map that hold() put the subType in, which is
        // why this has to come after hold().
        FilesetPropertyTools::setProfileSettings(settings, r->filesetProperties);
        return r;
    }
    QSharedPointer<FilesetContainer> holdStoreApp(uint revision, uint appLink,
                                                  FilesetStatusValue status = kFSActive)
    {
        auto r = hold(revision, iTUNES_FILESET, status);
        r->filesetProperties.insert(QStringLiteral("iosApplicationType"), int(hx_rest_server::IOSAppLink::OSX_APP));
        // The link number is what the payload names the app by: revision 30 held with link 555 is
        // expected as item_pk 555.
        r->filesetProperties.insert(QStringLiteral("iosApplicationId"), appLink);
        return r;
    }

    QList<hxtest::RecordedRequest> posts() const
    {
        QList<hxtest::RecordedRequest> out;
        // Only POSTs to this device's path count, so other requests the client may make do not
        // disturb the expected numbers.
        for (const hxtest::RecordedRequest& r : server.requests())
            if (r.method == "POST" && r.path() == path)
                out << r;
        return out;
    }
    static QJsonObject bodyOf(const hxtest::RecordedRequest& r)
    {
        // A body that is not a JSON object gives an empty object, so the checks on its members
        // fail instead of crashing.
        return QJsonDocument::fromJson(r.body).object();
    }

    QTimer* timer(const char* name) const
    {
        // Timers are known by object name only. A null result means that no such timer is set,
        // which the tests use as a finding of its own.
        return catalog.findChild<QTimer*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    }
    // Runs what the timer's expiry runs, now.
    static void fire(QTimer* t)
    {
        ASSERT_NE(t, nullptr);
        // Stopped first, so the real expiry cannot run the same work a second time later.
        t->stop();
        // The timeout signal is private to QTimer and cannot be emitted from here, so it is
        // invoked by name. Delays of 30 seconds and more thus cost the tests no real time.
        QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
    }

    // Members are built in this order and destroyed in reverse, so the catalog comes up after the
    // data root, the platform fakes and the server, and is gone before them. Keep it below them.
    hxtest::DataRoot dataRoot;
    hxtest::FakePlatformServices platform;
    hxtest::RecordingHttpsServer server;
    HX::Catalog catalog{false};
    QByteArray path;
};

// One post carries every kind of revision. Whole objects and key lists are compared, so a member
// too many fails the test just as a missing one does.
TEST_F(MdmInformation, ThePayloadListsProfilesUpdatesStoreAppsAndConfigurations)
{
    holdProfile(10, "com.example.wifi", true, false);
    catalog.setProfileInstallType("com.example.wifi", 1, 1);
    holdProfile(11, "com.example.vpn", false, true);
    catalog.setProfileInstallType("com.example.vpn", 2, 1);
    // The two calls for com.example.vpn run under different console users. Only ada, under whom
    // the last argument was 1, is expected in the payload. The call with 2 adds no bob, and
    // neither does bob being the console user when the post is made.
    platform.setConsoleUserName(QStringLiteral("bob"));
    catalog.setProfileInstallType("com.example.vpn", 2, 2);
    holdProfile(12, "com.example.mdm-only", true, true); // no record: the MDM server's everywhere
    catalog.setProfileInstallType("com.example.mdm-only", 2, 2);
    holdProfile(13, "com.example.later", true, false, kFSDownloaded);

    // Downloaded but not active, and still expected in the payload, unlike the downloaded profile
    // 13 above and the downloaded configuration 41 below.
    hold(20, MAC_OS_MDM_UPDATE_FILESET, kFSDownloaded);
    gpb_client::UserManifestFileset update;
    update.set_revision_id(20);
    update.set_kiosk(false);
    update.set_download_time(0);
    update.set_activate_time(1700000100);
    update.set_version(3);
    update.set_distance_to_target(2);
    update.set_association_id(44);
    update.set_fileset_name("macOS 14.2");
    CatalogTestAccess::manifestFilesetRevisionRecords(catalog).insert(20, update);
    hold(21, MAC_OS_MDM_UPDATE_FILESET); // held but in no manifest

    holdStoreApp(30, 555);
    gpb_client::UserManifestFileset app;
    app.set_revision_id(30);
    app.set_kiosk(true);
    // Set to a real time on purpose: only a value other than 0 can show that store apps leave the
    // download date out. With the update above, the date is missing because the time is 0.
    app.set_download_time(1700000001);
    app.set_delete_time(1800000000);
    app.set_license_assignment(gpb_server::kAssignLicenseToDevice);
    app.set_version(7);
    app.set_distance_to_target(1);
    app.set_association_id(45);
    app.set_fileset_name("Keynote");
    CatalogTestAccess::manifestFilesetRevisionRecords(catalog).insert(30, app);

    hold(40, DDM_CONFIG_FILESET, kFSActive, 4000);
    hold(41, DDM_CONFIG_FILESET, kFSDownloaded, 4100);
    hold(50, 0); // an ordinary fileset: not part of it

    answer(200);
    hxtest::LogFile log;
    catalog.updateMacMDMInformation(false, false);
    ASSERT_EQ(posts().size(), 1);
    const hxtest::RecordedRequest& post = posts().first();
    EXPECT_EQ(post.query(), "request_inv_info=0&priority=1");
    EXPECT_TRUE(post.header("Content-Type").startsWith("application/json"));
    const QJsonObject body = bodyOf(post);
    // QJsonObject returns its keys sorted, so the expected names have to be written in
    // alphabetical order.
    EXPECT_EQ(body.keys(), (QStringList{"ddm_configurations", "iTunes_apps", "profiles", "software_updates"}));

    const QJsonObject profiles = body["profiles"].toObject();
    EXPECT_EQ(profiles.keys(), (QStringList{"com.example.mdm-only", "com.example.vpn", "com.example.wifi"}))
        << "the inactive profile is left out";
    EXPECT_EQ(profiles["com.example.wifi"].toArray(), QJsonArray{"system"});
    EXPECT_EQ(profiles["com.example.vpn"].toArray(), QJsonArray{"ada"});
    // The profile is still listed, with an empty array, when no install is recorded for the system
    // or a user.
    EXPECT_EQ(profiles["com.example.mdm-only"].toArray(), QJsonArray{});

    const QJsonArray updates = body["software_updates"].toArray();
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[0].toObject(), QJsonObject({{"type", 6}, {"is_kiosk", false}, {"item_pk", 20},
                                                  {"active_date", 1700000100}, {"version", 3},
                                                  {"distance_to_target", 2}, {"association_id", 44}}))
        << "no download_date for a download time of 0";
    // Revision 21 has no manifest record, so its numbers fall back to 0, kiosk to false, and both
    // dates are absent. The revision itself is not dropped. The two updates are expected in
    // revision order, 20 before 21.
    EXPECT_EQ(updates[1].toObject(), QJsonObject({{"type", 6}, {"is_kiosk", false}, {"item_pk", 21}, {"version", 0},
                                                  {"distance_to_target", 0}, {"association_id", 0}}));
    EXPECT_EQ(log.containing("Update (fileset ").size(), 1);
    EXPECT_EQ(log.containing("not in manifests but in _inventory. Data sent to inventory will be default").size(), 1);

    const QJsonArray apps = body["iTunes_apps"].toArray();
    ASSERT_EQ(apps.size(), 1);
    // The licence assignment travels as the enum's number, here 2, and active_date is absent
    // because the record sets no activation time.
    EXPECT_EQ(apps[0].toObject(), QJsonObject({{"type", 1}, {"is_kiosk", true}, {"item_pk", 555},
                                               {"delete_date", 1800000000}, {"license_assignment", 2},
                                               {"version", 7}, {"distance_to_target", 1}, {"association_id", 45}}))
        << "a store app carries no download date";
    EXPECT_EQ(body["ddm_configurations"].toArray(), QJsonArray{4000});

    // The members are the message's own fields, by the numbers the server reads them with.
    const std::pair<const char*, int> fields[] = {
        {"type", 1}, {"is_kiosk", 2}, {"item_pk", 3}, {"active_date", 4}, {"delete_date", 5},
        {"download_date", 8}, {"license_assignment", 9}, {"version", 10}, {"distance_to_target", 11},
        {"association_id", 12}};
    // Ties the JSON names to the protobuf message: renaming or renumbering a field there fails
    // here. The null check must stay fatal, since the next line dereferences the field.
    for (const auto& [name, number] : fields) {
        const auto* field = hx_rest_server::Association::descriptor()->FindFieldByName(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->number(), number) << name;
    }

    // The two spaces after "macOS 14.2," are intended. Update 21 has no name, so the list joins
    // "macOS 14.2" and an empty string, and the space before "OS update(s)" follows.
    EXPECT_EQ(log.containing("Send com.example.mdm-only, com.example.vpn, com.example.wifi profile(s), macOS 14.2,  "
                             "OS update(s), Keynote iTunes app(s) to MDM [update]")
                  .size(),
              1);
    EXPECT_TRUE(CatalogTestAccess::mdmInformationUpdated(catalog)) << "also when the reply lists nothing";
    EXPECT_EQ(CatalogTestAccess::mdmPostRetries(catalog), 0);
}

TEST_F(MdmInformation, AnUnchangedPayloadIsPostedOnlyWhenDirtyOrVerifying)
{
    holdProfile(10, "com.example.wifi", true, false);
    answer(200);
    catalog.updateMacMDMInformation(false, false);
    ASSERT_EQ(posts().size(), 1);
    catalog.updateMacMDMInformation(false, false);
    EXPECT_EQ(posts().size(), 1) << "nothing changed";

    struct Case {
        const char* what;
        bool dirty;
        bool verifyMode;
        bool inventoryRequest;
        bool verifyRequested;
        QByteArray query;
    };
    // Read across the rows: request_inv_info becomes 1 through the inventory argument or through
    // verify mode, a dirty flag alone leaves it 0, and priority drops to 0 only in the row where
    // the user asked for the verification.
    const Case cases[] = {
        {"an action made it dirty", true, false, false, false, "request_inv_info=0&priority=1"},
        {"a verification", false, false, true, false, "request_inv_info=1&priority=1"},
        {"a verification the user asked for", false, false, true, true, "request_inv_info=1&priority=0"},
        {"the daemon runs in verify mode", false, true, false, false, "request_inv_info=1&priority=1"},
    };
    for (const Case& c : cases) {
        CatalogTestAccess::mdmInfoDirty(catalog) = c.dirty;
        prefs()->verifyOnlyRun = c.verifyMode;
        const qsizetype before = posts().size();
        catalog.updateMacMDMInformation(c.inventoryRequest, c.verifyRequested);
        ASSERT_EQ(posts().size(), before + 1) << c.what;
        EXPECT_EQ(posts().last().query(), c.query) << c.what;
        EXPECT_FALSE(CatalogTestAccess::mdmInfoDirty(catalog)) << c.what;
        // Verify mode forces a post by itself, so it has to be off before the follow-up call can
        // show that nothing else is left to send.
        prefs()->verifyOnlyRun = false;
        catalog.updateMacMDMInformation(false, false);
        EXPECT_EQ(posts().size(), before + 1) << c.what << ": the next regular pass posts nothing";
    }

    // A profile that becomes active changes the payload.
    auto later = holdProfile(11, "com.example.vpn", true, false, kFSDownloaded);
    catalog.updateMacMDMInformation(false, false);
    // Counted after the pass with the inactive profile, so whatever that pass did is left out and
    // only the change of status can account for the extra post.
    const qsizetype before = posts().size();
    later->status = kFSActive;
    catalog.updateMacMDMInformation(false, false);
    ASSERT_EQ(posts().size(), before + 1);
    EXPECT_TRUE(bodyOf(posts().last())["profiles"].toObject().contains("com.example.vpn"));
}

TEST_F(MdmInformation, NothingIsPostedBeforeTheManifestsWereProcessed)
{
    CatalogTestAccess::manifestRecordsPopulated(catalog) = false;
    // The dirty flag, verify mode and the arguments of the first call each force a post in other
    // tests. Setting them all shows that the check for processed manifests outranks them.
    CatalogTestAccess::mdmInfoDirty(catalog) = true;
    prefs()->verifyOnlyRun = true;
    holdProfile(10, "com.example.wifi", true, false);
    answer(200);
    hxtest::LogFile log;
    catalog.updateMacMDMInformation(true, true);
    catalog.updateMacMDMInformation(false, false);
    // Looks at all requests instead of posts(), so a request to some other path would fail the
    // test too.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(log.containing("_manifestFilesetRevisionRecords has not been populated yet (manifests not processed at "
                             "this point), skip sending data to MDM, would be invalid.")
                  .size(),
              2);
}

TEST_F(MdmInformation, AnUnavailableServiceIsAskedAgainAfterItsRetryAfterWithTheSameFlags)
{
    holdProfile(10, "com.example.wifi", true, false);
    answer(503, R"({"detail": "busy"})", {{"Retry-After", "30"}}, 1);
    answer(200);
    hxtest::LogFile log;
    catalog.updateMacMDMInformation(true, true);
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(log.containing("Error 503 while sending MDM Information; will retry sending list of profiles/OS "
                             "updates/iTunes apps to be installed and request for inventory information via MDM in 30 "
                             "seconds.")
                  .size(),
              1);
    QTimer* retry = timer("mdmInformationRetry");
    ASSERT_NE(retry, nullptr);
    // Retry-After counts seconds and the timer milliseconds: 30 becomes 30000.
    EXPECT_EQ(retry->interval(), 30 * 1000);
    EXPECT_TRUE(CatalogTestAccess::mdmProfileList(catalog).isEmpty()) << "a failed post is not taken as accepted";

    CatalogTestAccess::mdmInfoDirty(catalog) = true;
    // Called with other flags than the failed post. The retry below still carries priority=0, so
    // it repeats the flags of the post that failed and not those of the call held back here.
    catalog.updateMacMDMInformation(true, false);
    EXPECT_EQ(posts().size(), 1) << "nothing while the delay runs, not even a verification";
    EXPECT_EQ(log.containing("Waiting retry time to send profiles/OS updates to MDM").size(), 1);

    fire(retry);
    // The expiry posts by itself after a 503, with no further update call. Success then ends the
    // waiting, resets the failure count and clears the dirty flag set in between.
    ASSERT_EQ(posts().size(), 2);
    EXPECT_EQ(posts()[1].query(), "request_inv_info=1&priority=0");
    EXPECT_EQ(posts()[1].body, posts()[0].body);
    EXPECT_FALSE(CatalogTestAccess::mdmProfileListPending(catalog));
    EXPECT_EQ(CatalogTestAccess::mdmPostRetries(catalog), 0);
    EXPECT_FALSE(CatalogTestAccess::mdmInfoDirty(catalog));
}

TEST_F(MdmInformation, OtherFailuresWaitLongerEachTimeAndTheNextPassPostsAgain)
{
    holdProfile(10, "com.example.wifi", true, false);
    // Three failures, then success: the loop uses up the 500s and the call after it gets the 200.
    answer(500, "{}", {}, 3);
    answer(200);
    hxtest::LogFile log;
    for (int n = 1; n <= 3; ++n) {
        catalog.updateMacMDMInformation(false, false);
        ASSERT_EQ(posts().size(), n);
        QTimer* wait = timer("mdmInformationRetry");
        ASSERT_NE(wait, nullptr);
        // Without a Retry-After the wait grows by a minute with each failure in a row: 60, 120 and
        // 180 seconds.
        EXPECT_EQ(wait->interval(), n * 60 * 1000) << n;
        catalog.updateMacMDMInformation(false, false);
        EXPECT_EQ(posts().size(), n) << "nothing while waiting";
        fire(wait);
        EXPECT_EQ(posts().size(), n) << "after a failure other than 503 the next pass posts, not the timer";
        // The expiry only lifts the block. The update call at the top of the next round is what
        // posts again.
        EXPECT_FALSE(CatalogTestAccess::mdmProfileListPending(catalog));
    }
    EXPECT_EQ(log.containing("Error 500 while sending MDM Information ; waiting 180 seconds before allowing sending "
                             "mdm info via MDM.")
                  .size(),
              1);
    catalog.updateMacMDMInformation(false, false);
    EXPECT_EQ(posts().size(), 4);
    EXPECT_EQ(CatalogTestAccess::mdmPostRetries(catalog), 0);

    // Ten failures and more wait ten times the server's delay.
    server.clearAnswers();
    answer(500, "{}", {{"Retry-After", "7"}});
    // The multiplier stops at 10: a Retry-After of 7 gives 7 * 10 = 70 seconds, where a count of
    // 12 used as it is would give at least 84.
    CatalogTestAccess::mdmPostRetries(catalog) = 12;
    // The fourth post was accepted with this same payload, so without the dirty flag the call
    // would send nothing and there would be no failure to measure.
    CatalogTestAccess::mdmInfoDirty(catalog) = true;
    catalog.updateMacMDMInformation(false, false);
    ASSERT_NE(timer("mdmInformationRetry"), nullptr);
    EXPECT_EQ(timer("mdmInformationRetry")->interval(), 70 * 1000);
    EXPECT_TRUE(CatalogTestAccess::mdmInfoDirty(catalog)) << "kept for the next post";
}

TEST_F(MdmInformation, NotFoundHintsAtAnUnenrolmentOnTheServer)
{
    holdProfile(10, "com.example.wifi", true, false);
    answer(404, "{}");
    hxtest::LogFile log;
    catalog.updateMacMDMInformation(false, false);
    // The wait is the same 60 seconds as for any first failure without a Retry-After. Only the log
    // text differs for a 404.
    EXPECT_EQ(log.containing("Error 404 while sending MDM Information (It could be that MDM profile is still on device "
                             "while it has been unenrolled on the server side); waiting 60 seconds before allowing "
                             "sending mdm info via MDM.")
                  .size(),
              1);
}

TEST_F(MdmInformation, ReplyElementsSetTheRevisionsLicenceStates)
{
    holdStoreApp(30, 555, kFSActive);
    holdStoreApp(31, 556, kFSActive);
    holdStoreApp(32, 557, FilesetStatusValue(21));
    // Covers the three forms an element can take: a code, no code and a null code. The last two
    // are both read as 21, so revision 32, already at 21, keeps its status.
    answer(200, R"([{"fileset_revision_id": 30, "fileset_status_code": 22},
                    {"fileset_revision_id": 31},
                    {"fileset_revision_id": 32, "fileset_status_code": null}])");
    hxtest::LogFile log;
    catalog.updateMacMDMInformation(false, false);
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(int(CatalogTestAccess::inventory(catalog)[30]->status), 22);
    EXPECT_EQ(int(CatalogTestAccess::inventory(catalog)[31]->status), 21) << "no code: associated";
    EXPECT_EQ(int(CatalogTestAccess::vppInfo(catalog)[30].licenseStatus), 22);
    EXPECT_EQ(int(CatalogTestAccess::vppInfo(catalog)[31].licenseStatus), 21);
    // The licence record is filled in for revision 32 as well, although its status did not change
    // and no line was logged for it.
    EXPECT_EQ(int(CatalogTestAccess::vppInfo(catalog)[32].licenseStatus), 21);
    EXPECT_EQ(log.containing("Fileset revision ID 30 status set to ").size(), 1);
    EXPECT_EQ(log.containing("Fileset revision ID 31 status set to ").size(), 1);
    EXPECT_TRUE(log.containing("Fileset revision ID 32 status set to ").isEmpty()) << "unchanged";
    // None of these states starts the tickle timer. Status 103 in the next test does.
    EXPECT_EQ(timer("mdmInformationTickle"), nullptr);
}

TEST_F(MdmInformation, AMissingLicenceForcesAPostOneTickleIntervalLater)
{
    holdStoreApp(30, 555, kFSActive);
    // Differs from the 120 of SetUp, so an interval of 45 seconds can only come from the
    // preference.
    prefs()->tickleInterval = 45;
    answer(200, R"([{"fileset_revision_id": 30, "fileset_status_code": 103}])");
    catalog.updateMacMDMInformation(false, false);
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(int(CatalogTestAccess::inventory(catalog)[30]->status), 103);
    QTimer* tickle = timer("mdmInformationTickle");
    ASSERT_NE(tickle, nullptr);
    EXPECT_EQ(tickle->interval(), 45 * 1000);

    // The app's move to status 103 does not alter the payload, so a regular pass stays silent and
    // only the timer brings the next post.
    catalog.updateMacMDMInformation(false, false);
    EXPECT_EQ(posts().size(), 1) << "the payload did not change";
    fire(tickle);
    ASSERT_EQ(posts().size(), 2) << "forced, though nothing changed";
    // The forced post goes out with the flags of a regular pass: it asks for no inventory and has
    // no raised priority.
    EXPECT_EQ(posts()[1].query(), "request_inv_info=0&priority=1");
    // The same answer is served again, so the second reply reports 103 once more and has to start
    // a new wait.
    QTimer* again = timer("mdmInformationTickle");
    ASSERT_NE(again, nullptr) << "the server still reports the missing licence";
    EXPECT_NE(again, tickle);
}

} // namespace
