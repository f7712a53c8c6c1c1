// The catalog's app licences against a scripted licence service (a recording HTTPS server set as
// the licence client's host): associations created, deleted, installed and uninstalled with the
// exact targets and bodies the service receives, the installation step of store apps and books
// on enrolled and unenrolled devices, the invitation handed to the portal, the licence report
// and its consequences, and one verification loop per revision however often it is asked for.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/HXSingleton.h"
#include "core/http/VPPRestClient.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"
#include "support/CatalogTestAccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

namespace {

using hxtest::RecordedRequest;
using hxtest::ScriptedAnswer;

// Drives a catalog through its licence calls while the shared REST client talks to a local HTTPS
// server. A test scripts the answers, places revisions in the inventory and licence records beside
// them, calls the catalog, and then compares the requests received, the log lines and the
// resulting statuses. The server keeps its requests for a whole test, so loops over cases compare
// the count before and after a call. Some replies and timers arrive through the Qt event loop, and
// tests that depend on them must keep it running until the effect shows.
const QString kFingerprint = QStringLiteral("00112233445566778899aabbccddeeff00112233");
// These paths carry the fingerprint above and must change with it. The first three end in a slash
// because a link ID follows; the report covers the whole device and takes none.
const QByteArray kAssociation = "/api/vppv2/license_association/00112233445566778899aabbccddeeff00112233/";
const QByteArray kStatus = "/api/vppv2/license_status/00112233445566778899aabbccddeeff00112233/";
const QByteArray kInvite = "/api/vppv2/invite_url/00112233445566778899aabbccddeeff00112233/";
const QByteArray kReport = "/api/vppv2/license_report/00112233445566778899aabbccddeeff00112233";

// Runs the event loop in short slices until the condition holds or the time is up. The condition
// is read once more at the end, so one met during the last slice still counts. The caller has to
// assert the result, since a timeout does not fail the test by itself.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Revision properties that link it to a store item. The types used below are 1 for an iOS app, 2
// for a book, 3 for a macOS app, 4 for a universal app and 0 for no link. The keys say "ios" for
// all of them. linkID is the number that appears in the service's paths.
QVariantMap storeLink(int type, uint linkID)
{
    return {{QStringLiteral("iosApplicationType"), type}, {QStringLiteral("iosApplicationId"), linkID}};
}

class CatalogAppLicences : public hxtest::CatalogPassFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the lines below change the catalog it provides.
        CatalogPassFixture::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs against a server
        // that is not there.
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        gpb_server::DjangoServerData settings;
        settings.set_host("localhost");
        // The port is known once the server has started, so the client cannot be configured any
        // earlier.
        settings.set_server_ssl_port(server.port());
        settings.set_shared_secret("vpp-secret");
        service()->configure(settings, false);
        // A fixed fingerprint makes the request paths predictable, so tests can compare whole
        // targets.
        HX::HXSingleton<HX::ClientFingerprint>::instance()->setStoredFingerprint(kFingerprint);
        // Held revisions have no container file here; none is fetched.
        HX::FilesetContainer::setContainerFetcher([](uint, uint, char, const QString&) { return 13; });
        auto& steps = catalog.revisionSteps();
        steps.isPatchInstall = [](HX::FilesetContainer&) { return false; };
        // Keeps the revision ID and the report flag of each call, so the licence report test can
        // tell which revisions were made passive and how.
        steps.makeAllFilesPassive = [this](HX::FilesetContainer& r, bool report) {
            passives.push_back({r.revisionId, report});
            return 0;
        };
        steps.deleteAllFiles = [](HX::FilesetContainer&, bool) { return 0; };
        steps.deleteAllFilesetContainers = [](HX::FilesetContainer&) {};
    }
    // The client singleton and the container fetcher outlive the fixture, so both are reset before
    // the base tears down; otherwise the next test would start with this server's host.
    void TearDown() override
    {
        service()->setHost(QString());
        HX::FilesetContainer::setContainerFetcher({});
        CatalogPassFixture::TearDown();
    }
    static VPPRestClient* service() { return HX::HXSingleton<VPPRestClient>::instance(); }

    // An empty method or path matches anything, which some tests use as a catch-all. The path is
    // given without its query: an answer for 12/0 also serves 12/0?license_assignment=2. Answers
    // stay until clearAnswers() and can serve several requests.
    void answer(const QByteArray& method, const QByteArray& path, int status, const QByteArray& body)
    {
        server.addAnswer(ScriptedAnswer::json(method, path, status, body));
    }
    // The requests received so far as "METHOD target body".
    QStringList received() const
    {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            out << QString::fromUtf8(r.method + ' ' + r.target + (r.body.isEmpty() ? QByteArray() : ' ' + r.body));
        return out;
    }
    // Matches by prefix, so callers end the target with "/" or "?" after a link ID; otherwise link
    // 1 would also find 12.
    QStringList receivedFor(const QByteArray& targetStart) const
    {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            if (r.target.startsWith(targetStart))
                out << QString::fromUtf8(r.method + ' ' + r.target + (r.body.isEmpty() ? QByteArray() : ' ' + r.body));
        return out;
    }
    // Gives the form received() uses for a request without a body; tests append a space and the
    // body where one is expected.
    static QString target(const QByteArray& method, const QByteArray& path) { return QString::fromUtf8(method + ' ' + path); }
    KioskServerController* portal() { return catalog.kioskServer()->controller(); }

    hxtest::RecordingHttpsServer server;
    std::vector<std::pair<uint, bool>> passives;
};

// ---- create and delete ----

TEST_F(CatalogAppLicences, CreatingAnAssociationGivesTheLicenceStatus)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        int expected;
    };
    // The service's code becomes the status when it is a number, so 409 with code 103 gives 103.
    // With the code missing or not a number the result is 101, whatever the HTTP status was.
    const Case cases[] = {
        {"associated", 200, "{}", 102},
        {"refused with a code", 409, R"({"code": 103, "detail": "no licence left"})", 103},
        {"refused without a code", 400, R"({"detail": "bad token"})", 101},
        {"a code that is no number", 409, R"({"code": "many"})", 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same path, so the previous case's answer has to go first.
        server.clearAnswers();
        answer("PUT", kAssociation + "12/1", c.status, c.body);
        // A log file of its own for each case keeps the line counts below from including earlier
        // cases.
        hxtest::LogFile log(101, QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".log");
        const int before = server.requests().size();
        EXPECT_EQ(catalog.createLicenseAssociation(700, 12, kFingerprint, true, 2), c.expected);
        ASSERT_EQ(server.requests().size(), before + 1);
        // The path ends in the link ID and 1 for the portal, 0 outside it; the assignment type
        // travels in the query.
        EXPECT_EQ(received().last(), target("PUT", kAssociation + "12/1?license_assignment=2"));
        EXPECT_EQ(log.containing("License association creation failed with: ").size(), c.status == 200 ? 0 : 1);
        // The expected text comes from the same conversion function, so rewording a status does
        // not break this test.
        EXPECT_EQ(log.containing(QStringLiteral("Fileset revision ID 700 status set to %1")
                                     .arg(convertStatusToString(c.expected, 0, true)))
                      .size(),
                  1);
    }

    // Outside the portal, and a user assignment.
    server.clearAnswers();
    answer("PUT", kAssociation + "7/0", 200, "{}");
    EXPECT_EQ(catalog.createLicenseAssociation(701, 7, kFingerprint, false, 1), 102);
    EXPECT_EQ(received().last(), target("PUT", kAssociation + "7/0?license_assignment=1"));
}

TEST_F(CatalogAppLicences, DeletingAnAssociationTheServiceNoLongerKnowsIsNoError)
{
    // The call is given the revision alone and takes link 12 from this record. The record is set
    // once for three deletions, so deleting the association must leave it in place.
    CatalogTestAccess::vppInfo(catalog)[700].appLinkID = 12;
    struct Case {
        const char* name;
        int status;
        bool logged;
    };
    // A 404 means there is nothing left to delete, which is the state the caller wanted, so it is
    // treated like success.
    for (const Case& c : {Case{"deleted", 200, false}, Case{"unknown to the service", 404, false},
                          Case{"refused", 403, true}}) {
        SCOPED_TRACE(c.name);
        server.clearAnswers();
        answer("DELETE", kAssociation + "12/", c.status, "{}");
        hxtest::LogFile log(101, QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".log");
        catalog.deleteLicenseAssociation(700, kFingerprint);
        EXPECT_EQ(received().last(), target("DELETE", kAssociation + "12/"));
        EXPECT_EQ(log.containing("Error while deleting fileset revision ID 700 license association: ").size(),
                  c.logged ? 1 : 0);
        if (!c.logged) {
            EXPECT_TRUE(log.containing("FATAL").isEmpty()) << log.messages().join('\n').toStdString();
        }
    }
}

// A manifest entry with an app link is associated by the client only for apps on a device the
// MDM service does not manage; settled records are not asked for again.
TEST_F(CatalogAppLicences, ManifestEntriesAskForTheLicencesTheClientTakes)
{
    answer("PUT", kAssociation + "12/0", 200, "{}");
    struct Case {
        const char* name;
        int type;
        bool enrolled;
        bool kiosk;
        int storedStatus; // 0: no record yet
        bool associates;
        int expected;
    };
    // The first two rows and the last one send a request and end with its result, 102. The others
    // settle without the service: 5 for an app and 25 for a portal app on an enrolled device, 112
    // for a book. A stored 102 is final, while a stored 105 is asked about again.
    const Case cases[] = {
        {"an app, not enrolled", 3, false, false, 0, true, 102},
        {"a universal app, not enrolled", 4, false, false, 0, true, 102},
        {"an app on an enrolled device", 3, true, false, 0, false, 5},
        {"a portal app on an enrolled device", 1, true, true, 0, false, 25},
        {"a book", 2, false, false, 0, false, 112},
        {"an app already associated", 3, false, false, 102, false, 102},
        {"an app whose licence was refused", 3, false, false, 105, true, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases reuse revision 800, and a record left by the one before would count as its
        // stored status.
        CatalogTestAccess::vppInfo(catalog).clear();
        CatalogTestAccess::kioskFilesets(catalog).clear();
        enrolled = c.enrolled;
        // A record holds the link ID, the licence status, the assignment type and whether the
        // revision is offered in the portal. With storedStatus 0 none is made, and the pass has to
        // create it.
        if (c.storedStatus)
            CatalogTestAccess::vppInfo(catalog)[800] = {12, static_cast<FilesetStatusValue>(c.storedStatus), 2, c.kiosk};
        gpb_client::UserManifestFileset e;
        e.set_id(80);
        e.set_revision_id(800);
        e.set_version(1);
        e.set_applink_id(12);
        e.set_applink_type(c.type);
        e.set_license_assignment(static_cast<gpb_server::LicenseAssignmentType>(2));
        e.set_kiosk(c.kiosk);
        HX::Catalog::ManifestMap merged{{800, e}};
        // The call needs these two, but this test does not look at what ends up in them.
        std::unordered_set<uint> assigned;
        QHash<uint, FilesetStatusValue> statuses;
        const int before = server.requests().size();
        catalog.createWorklistEntries(merged, assigned, {}, statuses);
        EXPECT_EQ(server.requests().size(), before + (c.associates ? 1 : 0));
        if (c.associates) {
            EXPECT_EQ(received().last(), target("PUT", kAssociation + "12/0?license_assignment=2"));
        }
        EXPECT_EQ(int(CatalogTestAccess::vppInfo(catalog).value(800).licenseStatus), c.expected);
        // The link ID must be in the record even where no request was sent, because a later
        // deletion reads it from there.
        EXPECT_EQ(CatalogTestAccess::vppInfo(catalog).value(800).appLinkID, 12u);
    }
}

// A pass that no longer assigns a held store revision gives back the licence the client took.
TEST_F(CatalogAppLicences, LicencesNoLongerAssignedAreDeleted)
{
    // The empty path answers a DELETE for any link; the exact target is checked in the loop.
    answer("DELETE", QByteArray(), 200, "{}");
    struct Case {
        const char* name;
        int type;
        bool enrolled;
        bool held;
        bool deleted;
    };
    // The link type comes from the held revision's properties. Books are given back on any device,
    // apps only where the device is not enrolled. With no link, or with the revision not held,
    // there is a record but no deletion.
    const Case cases[] = {
        {"a book", 2, false, true, true},
        {"a book on an enrolled device", 2, true, true, true},
        {"an app, not enrolled", 3, false, true, true},
        {"an iOS app, not enrolled", 1, false, true, true},
        {"an app on an enrolled device", 4, true, true, false},
        {"no store link", 0, false, true, false},
        {"not held", 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "not held" case would still find revision 900 from the cases before it.
        CatalogTestAccess::inventory(catalog).clear();
        CatalogTestAccess::worklist(catalog).clear();
        enrolled = c.enrolled;
        CatalogTestAccess::vppInfo(catalog)[900] = {34, kFSVppLicenseAssociated, 2, false};
        if (c.held)
            hold(900, 4, 90, storeLink(c.type, 34));
        const int before = server.requests().size();
        // An empty manifest assigns nothing, so revision 900 counts as no longer assigned.
        catalog.processManifestFiles({});
        EXPECT_FALSE(CatalogTestAccess::vppInfo(catalog).contains(900)) << "the record goes in every case";
        // An assertion, not an expectation: without a new request, last() would read an earlier
        // case's request or an empty list.
        ASSERT_EQ(server.requests().size(), before + (c.deleted ? 1 : 0));
        if (c.deleted) {
            EXPECT_EQ(received().last(), target("DELETE", kAssociation + "34/"));
        }
    }
}

// ---- install and uninstall ----

TEST_F(CatalogAppLicences, PassiveAndDeletedStoreRevisionsUninstallTheirLicence)
{
    answer("PATCH", kAssociation + "56/", 200, "{}");
    struct Case {
        const char* name;
        int type;
        bool enrolled;
        bool releases;
    };
    // The enrolled book is the single row that releases: apps keep their licence on either kind of
    // device, and a book on a device that is not enrolled was never installed through this call.
    const Case cases[] = {
        {"a book, not enrolled", 2, false, false},
        {"a book on an enrolled device", 2, true, true},
        {"an app, not enrolled", 3, false, false},
        {"an app on an enrolled device", 3, true, false},
        {"an iOS app on an enrolled device", 1, true, false},
        {"no store link", 0, false, false},
    };
    for (const bool deleting : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (deleting ? ", deleted" : ", made passive"));
            enrolled = c.enrolled;
            // Held afresh in each round with status 4, so no case starts from what the previous
            // action left behind.
            hold(950, 4, 95, storeLink(c.type, 56));
            const int before = server.requests().size();
            const auto code = deleting ? catalog.actionDeleteFileset(950, 1, 95) : catalog.actionMakeFilesetPassive(950, 1, 95);
            EXPECT_EQ(int(code), 0);
            ASSERT_EQ(server.requests().size(), before + (c.releases ? 1 : 0));
            if (c.releases) {
                // The body is a bare JSON boolean: false uninstalls, and true, in the next test,
                // installs.
                EXPECT_EQ(received().last(), target("PATCH", kAssociation + "56/") + " false");
            }
        }
    }

    // A refused release is logged with the service's detail and changes nothing else.
    server.clearAnswers();
    answer("PATCH", kAssociation + "56/", 403, R"({"detail": "not yours"})");
    enrolled = true;
    // An enrolled device and a book, the one combination above that sends the request, so the
    // refusal is really met.
    hold(950, 4, 95, storeLink(2, 56));
    hxtest::LogFile log;
    EXPECT_EQ(int(catalog.actionMakeFilesetPassive(950, 1, 95)), 0);
    EXPECT_EQ(log.containing("[uninstallLicenseAssociation] Error Uninstalling License Association (applink:56): ")
                  .size(),
              1);
}

TEST_F(CatalogAppLicences, ABookOnAnEnrolledDeviceIsAssociatedAndInstalled)
{
    enrolled = true; // and the MDM information not posted yet: books do not wait for it
    answer("PUT", kAssociation + "12/0", 200, "{}");
    answer("PATCH", kAssociation + "12/", 200, "{}");
    answer("GET", kStatus + "12", 200, R"({"status": 21})");
    const auto book = hold(700, 3, 70, storeLink(2, 12));
    // The record starts with a status other than associated, so the 102 checked below must come
    // from the PUT.
    CatalogTestAccess::vppInfo(catalog)[700] = {12, kFSPassive, 2, false};

    EXPECT_TRUE(catalog.installVPPFileset(book, 2));
    // The whole list is compared, which fixes the order: the licence is associated before its
    // installation is asked for. The verification has not reached the server at this point.
    EXPECT_EQ(received(), QStringList({target("PUT", kAssociation + "12/0?license_assignment=2"),
                                       target("PATCH", kAssociation + "12/") + " true"}));
    EXPECT_EQ(int(CatalogTestAccess::vppInfo(catalog).value(700).licenseStatus), 102);
    EXPECT_EQ(int(book->status), 110) << "installing through the App Store";
    // The status must also get to the server connection, not just to the revision.
    EXPECT_EQ(int(catalog.serverConnection()->failedStatuses().value(700).status()), 110);
    // Then its licence is verified.
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(received().last(), target("GET", kStatus + "12?extended=1"));

    // A refused installation is logged; the revision goes on.
    server.clearAnswers();
    answer("PUT", kAssociation + "12/0", 200, "{}");
    answer("PATCH", kAssociation + "12/", 500, R"({"detail": "down"})");
    hxtest::LogFile log;
    // The service answers 500 to the installation, yet the result is still true: the error is
    // logged and does not hold the revision back.
    EXPECT_TRUE(catalog.installVPPFileset(book, 2));
    EXPECT_EQ(log.containing("[installVPPFileset] Error Installing License Association (applink:12): ").size(), 1);
}

TEST_F(CatalogAppLicences, AppsOnAnEnrolledDeviceWaitForTheMdmInformation)
{
    struct Case {
        const char* name;
        int type;
        bool enrolled;
        bool postponed;
    };
    // An enrolled device postpones every app type but not a book. A type the client does not know,
    // here 7, is postponed even on a device that is not enrolled.
    const Case cases[] = {
        {"a macOS app, enrolled", 3, true, true},
        {"a universal app, enrolled", 4, true, true},
        {"an iOS app, enrolled", 1, true, true},
        {"an unknown link type", 7, false, true},
        {"a book, enrolled", 2, true, false},
        {"a macOS app, not enrolled", 3, false, false},
    };
    // Matches any request, because the cases that go on may associate, install or verify, and
    // which of these they do is not the point here.
    answer(QByteArray(), QByteArray(), 200, R"({"status": 102})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enrolled = c.enrolled;
        const auto app = hold(710, 3, 71, storeLink(c.type, 13));
        CatalogTestAccess::vppInfo(catalog)[710] = {13, kFSVppLicenseAssociated, 2, false};
        hxtest::LogFile log(101, QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".log");
        const int before = server.requests().size();
        // False means postponed, true means the activation may go on.
        EXPECT_EQ(catalog.installVPPFileset(app, c.type), !c.postponed);
        EXPECT_EQ(log.containing("[installVPPFileset] Activating of VPP fileset ").size(), c.postponed ? 1 : 0);
        if (c.postponed) {
            EXPECT_EQ(server.requests().size(), before);
            // A postponed app keeps status 3, so a later activation finds it as it was.
            EXPECT_EQ(int(app->status), 3);
        }
    }

    // Once the server holds the MDM information the app goes on, and the MDM service, not this
    // client, takes its licence.
    CatalogTestAccess::mdmInformationUpdated(catalog) = true;
    enrolled = true;
    const auto app = hold(710, 3, 71, storeLink(3, 13));
    // The record says there is no licence. No request follows, so the 105 on the app cannot come
    // from an answer of the service.
    CatalogTestAccess::vppInfo(catalog)[710] = {13, kFSVppNoLicenseAssociated, 2, false};
    const int before = server.requests().size();
    EXPECT_TRUE(catalog.installVPPFileset(app, 3));
    EXPECT_EQ(server.requests().size(), before) << "no association asked for";
    EXPECT_EQ(int(app->status), 105) << "the licence error is reported";
}

TEST_F(CatalogAppLicences, AMissingUserGetsTheInvitationInThePortal)
{
    // Code 104 in the refusal is what makes the client fetch the invitation for the same link.
    answer("PUT", kAssociation + "14/0", 409, R"({"code": 104})");
    answer("GET", kInvite + "14", 200, R"({"url": "https://buy.example/invite?t=1", "organization": "Example School"})");
    const auto app = hold(720, 3, 72, storeLink(3, 14));
    // Assignment type 1 is the user assignment; it shows up as license_assignment=1 in the
    // request.
    CatalogTestAccess::vppInfo(catalog)[720] = {14, kFSVppUserMustAcceptInvite, 1, false};

    // The result is true although no licence was given: the revision then shows 104, which tells
    // the user to accept the invitation.
    EXPECT_TRUE(catalog.installVPPFileset(app, 3));
    EXPECT_EQ(received(), QStringList({target("PUT", kAssociation + "14/0?license_assignment=1"),
                                       target("GET", kInvite + "14")}));
    EXPECT_EQ(portal()->currentControllerState().itunes_vpp_url(), "https://buy.example/invite?t=1");
    EXPECT_EQ(portal()->currentControllerState().vpp_organization_name(), "Example School");
    EXPECT_EQ(int(app->status), 104);
    EXPECT_EQ(int(catalog.serverConnection()->failedStatuses().value(720).status()), 104);

    // Without an answer the portal's invitation is cleared.
    server.clearAnswers();
    answer("PUT", kAssociation + "14/0", 409, R"({"code": 104})");
    // The portal still holds the first invitation at this point, so a failed fetch has to remove
    // it actively; otherwise the user would be sent to an outdated address.
    answer("GET", kInvite + "14", 503, R"({"detail": "maintenance"})");
    hxtest::LogFile log;
    EXPECT_TRUE(catalog.installVPPFileset(app, 3));
    EXPECT_EQ(log.containing("Error while fetching user invite url: ").size(), 1);
    EXPECT_FALSE(portal()->currentControllerState().has_itunes_vpp_url());
    EXPECT_EQ(int(app->status), 104);
}

// ---- the licence report ----

TEST_F(CatalogAppLicences, TheLicenceReportPutsHeldStoreRevisionsRight)
{
    // One revision held before the report arrives. status serves both as the revision's status and
    // as its licence record's, and offered adds it to the portal. The last three fields say what
    // the report must cause.
    struct Held {
        const char* name;
        uint revision;
        int type;
        uint link;
        int status;
        bool offered;
        // What follows.
        bool passive;
        bool reassociated; // installed again: a new licence for a book, then its verification
        bool verifiedAgain;
    };
    // Link 11 is absent from the report, so the offered 701 is made passive. Link 15 comes back as
    // 101, so book 705 asks for a new licence. Link 16 is 102 while 706 is still at 21, so its
    // verification starts again. 708 had 102 and is now 104, so it is associated again.
    const Held cases[] = {
        {"offered, missing from the report", 701, 3, 11, 102, true, true, false, false},
        {"installed, associated", 702, 3, 12, 109, false, false, false, false},
        {"not enough licences", 703, 3, 13, 103, false, false, false, false},
        {"no VPP user", 704, 2, 14, 106, false, false, false, false},
        {"a book whose licence was lost", 705, 2, 15, 5, false, false, true, false},
        {"activating, now associated", 706, 4, 16, 21, false, false, false, true},
        {"an iOS app", 707, 1, 17, 5, false, false, false, false},
        {"offered and associated, now refused", 708, 3, 18, 102, true, false, true, false},
        {"associated both sides", 709, 3, 19, 102, false, false, false, false},
    };
    // The keys are link IDs written as strings, not revision IDs. Link 11 is left out on purpose.
    answer("GET", kReport, 200,
           R"({"12": 102, "13": 5, "14": 5, "15": 101, "16": 102, "17": 101, "18": 104, "19": 102})");
    // Serves the verifications for any link; the report's own answer is registered before this
    // catch-all.
    answer("GET", QByteArray(), 200, R"({"status": 21})");
    answer("PUT", QByteArray(), 200, "{}");
    for (const Held& h : cases) {
        hold(h.revision, h.status, h.revision / 10, storeLink(h.type, h.link));
        CatalogTestAccess::vppInfo(catalog)[h.revision] = {h.link, static_cast<FilesetStatusValue>(h.status), 2, h.offered};
        if (h.offered)
            CatalogTestAccess::kioskFilesets(catalog)[h.revision].set_fileset_revision_id(h.revision);
    }

    hxtest::LogFile log;
    // The reply arrives through the event loop, so nothing below can be checked before runUntil
    // has run it.
    catalog.requestLicenseReport();
    ASSERT_TRUE(runUntil([&] { return !log.containing("Verification found AppStore license for").isEmpty(); }));
    EXPECT_EQ(receivedFor(kReport), QStringList{target("GET", kReport)});
    // Nine revisions less 703 (103), 704 (106) and the iOS app 707 leave six. Revision 701 is
    // among them although the report does not name its link.
    EXPECT_EQ(log.containing("Verification found AppStore license for").size(), 6) << "103, 106 and iOS apps are skipped";
    // Let the re-associations' and the restarted verifications go out.
    ASSERT_TRUE(runUntil([&] { return receivedFor(kStatus).size() >= 3; }));

    for (const Held& h : cases) {
        SCOPED_TRACE(h.name);
        const QByteArray link = QByteArray::number(h.link);
        // The flag false must match too, so being made passive with a report to the server would
        // not count.
        const bool madePassive = std::count(passives.begin(), passives.end(), std::pair{h.revision, false}) == 1;
        EXPECT_EQ(madePassive, h.passive);
        // A new association is requested for the book alone. 708, a macOS app, is also installed
        // again, but all that reaches the service for it is the verification.
        EXPECT_EQ(receivedFor(kAssociation + link + "/").size(), h.reassociated && h.type == 2 ? 1 : 0);
        const int verifications = receivedFor(kStatus + link + "?").size();
        // Three revisions are verified, once each: 705 and 708 after being associated again, and
        // 706 because its loop is restarted.
        EXPECT_EQ(verifications, (h.reassociated || h.verifiedAgain) ? 1 : 0);
    }
    EXPECT_EQ(log.containing("Attempting to reassociate...").size(), 2);
    EXPECT_EQ(log.containing("Restarting the loop that verifies whether macOS VPP application from ").size(), 1);
    // The loop looks for the expected entries; the total shows that no other revision was made
    // passive and none twice.
    EXPECT_EQ(passives.size(), 1u);

    // A failed report changes nothing.
    server.clearAnswers();
    answer("GET", kReport, 502, R"({"detail": "gateway"})");
    // A new log file, so the "Verification found" lines of the successful report cannot be counted
    // here.
    hxtest::LogFile failed(101, QStringLiteral("failed-report.log"));
    const int before = server.requests().size();
    catalog.requestLicenseReport();
    ASSERT_TRUE(runUntil([&] { return !failed.containing("error while getting the VPP license report").isEmpty(); }));
    // The one extra request is the failed report itself: no association and no verification
    // follows it.
    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_TRUE(failed.containing("Verification found").isEmpty());
}

TEST_F(CatalogAppLicences, TheFullCheckAsksForTheReportOnceTheServiceHasAHost)
{
    // An error is enough, because the test is about whether the report is requested; the logged
    // error shows that the reply has come back.
    answer("GET", kReport, 500, R"({"detail": "later"})");
    HX::StatusServer::instance()->setClientLock(false);
    // The first check runs without a host and must send nothing. The second has one and must send
    // the report once.
    service()->setHost(QString());
    hxtest::LogFile log;
    catalog.checkAllFilesets(false);
    // Only the host was cleared, so the port and secret from SetUp still apply and the request
    // reaches this server.
    service()->setHost(QStringLiteral("localhost"));
    catalog.checkAllFilesets(false);
    // Set to true again once both checks are done, so the setting does not leak into later tests.
    HX::StatusServer::instance()->setClientLock(true);
    ASSERT_TRUE(runUntil([&] { return !log.containing("error while getting the VPP license report").isEmpty(); }));
    EXPECT_EQ(receivedFor(kReport), QStringList{target("GET", kReport)});
    // Let anything else still under way come back.
    QDeadlineTimer settle(300);
    // Gives a wrongly sent second request time to fail and be logged. Without this wait the count
    // of 1 below could be read too early.
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(log.containing("error while getting the VPP license report").size(), 1)
        << "no request without a host";
}

// Activations and licence reports may ask again and again for a revision's licence check: one
// loop runs, with one question out or one check due at a time.
TEST_F(CatalogAppLicences, OneLicenceVerificationLoopPerRevision)
{
    ScriptedAnswer waiting = ScriptedAnswer::json("GET", kStatus + "12", 200, R"({"status": 21})");
    // The server keeps this answer back until releaseHeld(), so the first question is still out
    // when the other calls come in.
    waiting.held = true;
    server.addAnswer(waiting);
    const auto app = hold(700, 21, 70, storeLink(3, 12));
    CatalogTestAccess::vppInfo(catalog)[700] = {12, kFSVppLicenseAssociated, 2, false};

    hxtest::LogFile log;
    // The first call sends the question; the second and third find it unanswered and only log a
    // line, which makes the two lines counted below.
    for (int i = 0; i < 3; ++i)
        app->slotVerifyVPPLicense();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(log.containing("[slotVerifyVPPLicense] The license of ").size(), 2);
    server.releaseHeld();
    // Status 21 does not settle the check, so the revision starts a timer for the next one. The
    // timer is a child of the revision, which is how the test finds it.
    ASSERT_TRUE(runUntil([&] { return !app->findChildren<QTimer*>().isEmpty(); })) << "the 30-second check is due";

    // While the check is due: another activation, and a report that finds the revision
    // associated while it is activating.
    EXPECT_FALSE(app->activateVPPFileset(3).isValid());
    // The reply is made by hand and passed straight to the handler, so no report request is sent.
    NetworkReply report;
    report.json = QVariantMap{{QStringLiteral("12"), 102}};
    catalog.slotLicenseReportComplete(report);
    // The count goes from 2 to 4: one line for the activation and one for the report, both of
    // which find a check already due.
    ASSERT_TRUE(runUntil([&] { return log.containing("[slotVerifyVPPLicense] The license of ").size() == 4; }));
    EXPECT_EQ(receivedFor(kStatus).size(), 1) << received().join('\n').toStdString();
    // Still a single timer: the two extra requests neither added one nor sent a second question.
    EXPECT_EQ(app->findChildren<QTimer*>().size(), 1);
}

} // namespace
