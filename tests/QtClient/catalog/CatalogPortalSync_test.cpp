// The catalog's portal synchronisation against the real portal controller in the same process:
// the state it builds, the portal's requests turned into work-list actions (with the catalog's
// own copy of each fileset, whatever the request claims), the refusals of what the offer does
// not allow, the download counts, and the uninstall scheduling.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/server/ServerRequestAbstractMock.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXObjectType.h"
#include "core/transport/DravikRequestCodes.h"

#include "support/LogFile.h"
#include "support/CatalogTestAccess.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using gpb_kiosk::KioskFileset;
using HX::ActionType;

// The reply framing is a four-byte big-endian length followed by the serialized body: a body of 5
// bytes gives 00 00 00 05 and then those 5 bytes. An empty message still gives four zero bytes, so
// an empty list remains distinct from the empty array that CountsServer returns for a failed
// request.
QByteArray framed(const google::protobuf::Message& message)
{
    const std::string body = message.SerializeAsString();
    // The four bytes must already exist, because qToBigEndian writes straight into the array's
    // buffer and does not grow it.
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + QByteArray::fromStdString(body);
}

// Answers the download-count request; counts the requests.
class CountsServer : public HX::ServerRequestAbstractMock {
public:
    QByteArray reply;
    // When false, the request is still matched and counted but gets an empty array, which the
    // catalog takes as a failed fetch.
    bool answerIt = true;
    int asked = 0;
    // Matching on the request code alone keeps other server traffic out of the counter, so a test
    // can compare asked with an exact number.
    bool matches(const Request& request) const override
    {
        return request.first.requestCode == HX::dravik::DR_GET_KIOSK_FILESET_INFO_LIST;
    }
    // The counter goes up before answerIt is looked at, so failed attempts count too. The tests
    // rely on this to show that a failure is not retried at once.
    QByteArray answer(const Request&) override
    {
        ++asked;
        return answerIt ? reply : QByteArray();
    }
};

// Starts each test from a connected catalog with a managed user, a tracked device and a fresh last
// tickle, so a test has to change only the condition it is about. Requests go through the real
// controller and take effect when the test calls syncWithKioskController; results are read from
// the published state, the work list or the log.
class PortalSync : public hxtest::CatalogPassFixture {
protected:
    void SetUp() override
    {
        CatalogPassFixture::SetUp();
        prefs()->tickleInterval = 120;
        prefs()->deviceState = HXIClient::EState::Tracked;
        CatalogTestAccess::connected(catalog) = true;
        CatalogTestAccess::userID(catalog) = 42;
        CatalogTestAccess::lastTickleTime(catalog) = kNow;
        // The status server is reached through instance(), so its values outlive a single test.
        // Both are set here because the table test below leaves them changed.
        HX::StatusServer::instance()->setLoggedOn(true);
        HX::StatusServer::instance()->setClientLock(false);
        // A valid but empty list lets tests that do not care about download counts synchronise
        // without a fetch failure.
        counts.reply = framed(gpb_client::KioskFilesetInfoList());
    }
    // Preferences that the tests change are put back before the base fixture is taken down, so
    // that a device state or a tickle interval of 600 does not leak into the next test.
    void TearDown() override
    {
        prefs()->deviceState = HXIClient::EState::Untracked;
        prefs()->tickleInterval = 120;
        CatalogPassFixture::TearDown();
    }

    // Returns the controller the catalog itself talks to, not a copy, so what a test submits here
    // is what the next synchronisation finds.
    KioskServerController& controller() { return *catalog.kioskServer()->controller(); }

    // A held profile revision of the user scope.
    void holdUserProfile(uint revision, uint fileset)
    {
        // The revision is first held with status 7 like an ordinary fileset, then turned into a
        // user-scope profile by changing its properties. Both the subtype and the settings with
        // the users flag are written, while a plain hold() as for revision 91 is not listed as a
        // profile.
        auto c = hold(revision, 7, fileset);
        c->filesetProperties.insert(QStringLiteral("subType"), int(PROFILE_FILESET));
        hx_rest_server::ProfileAttributes settings;
        settings.set_users(true);
        settings.set_profile_id("com.example.vpn");
        FilesetPropertyTools::setProfileSettings(settings, c->filesetProperties);
    }

    // An offered fileset as the offer keeps it.
    KioskFileset& offer(uint revision, uint fileset, KioskFileset::Status status, QList<uint> deps = {})
    {
        // The entry is created on first use and changed in place afterwards, so offering the same
        // revision twice would append to its dependencies. The reference returned is to the
        // catalog's own entry, which lets a test adjust it further, for example with
        // set_update_available.
        KioskFileset& f = CatalogTestAccess::kioskFilesets(catalog)[revision];
        f.set_fileset_revision_id(revision);
        f.set_fileset_id(fileset);
        f.set_version(3);
        f.set_status(status);
        f.mutable_kiosk_info()->set_title("Offered " + std::to_string(revision));
        // The association is derived from the revision, 510 for revision 10, so an assertion can
        // tell the offer's value from the 9 that forged() claims.
        f.set_trigger_association_id(500 + revision);
        f.set_distance(2);
        f.set_reboot_deadline_date(1'700'009'999);
        // Dependencies are added as given, duplicates included; 11 becomes revision 11, version 4,
        // fileset 1011. Removing duplicates is left to the catalog, which the install test checks.
        for (const uint d : deps) {
            auto* dep = f.add_dependencies();
            dep->set_fileset_revision_id(d);
            dep->set_version(4);
            dep->set_fileset_id(d + 1000);
        }
        return f;
    }
    // A request as a portal sends it: its own copy of the fileset, possibly altered.
    static KioskFileset asked(uint revision, KioskFileset::Status status)
    {
        KioskFileset f;
        f.set_fileset_revision_id(revision);
        f.set_status(status);
        return f;
    }
    // Every detail set here differs from what offer() stores: version 99 against 3, distance 9
    // against 2, dependency 666 against the offered ones. If the catalog copied anything from the
    // request into an action, the comparison with the offer's values would fail.
    static KioskFileset forged(uint revision, KioskFileset::Status status)
    {
        KioskFileset f = asked(revision, status);
        f.set_version(99);
        f.set_fileset_id(9999);
        f.mutable_kiosk_info()->set_title("forged");
        f.set_trigger_association_id(9);
        f.set_distance(9);
        f.set_reboot_deadline_date(1);
        auto* dep = f.add_dependencies();
        dep->set_fileset_revision_id(666);
        dep->set_version(1);
        dep->set_fileset_id(666);
        return f;
    }
    // Puts all the filesets into one portal request and only queues it. Nothing reaches the work
    // list until the next syncWithKioskController call.
    void request(const QList<KioskFileset>& filesets, bool loggedOut = false)
    {
        gpb_kiosk::Request r;
        for (const KioskFileset& f : filesets)
            *r.add_filesets_to_modify() = f;
        if (loggedOut)
            r.set_has_logged_out(true);
        controller().submitRequest(r);
    }
    QList<std::shared_ptr<HX::ActionContainer>> actions(uint revision) const { return catalog.getAllActions(revision); }
    // Reads the state published to the portal, not the offer, so a change that was never published
    // is not seen. A revision that is not listed gives INVALID, a value no test expects, so its
    // absence fails the comparison.
    KioskFileset::Status shown(uint revision)
    {
        for (const KioskFileset& f : controller().currentControllerState().fileset())
            if (f.fileset_revision_id() == revision)
                return f.status();
        return KioskFileset::INVALID;
    }

    CountsServer counts;
};

// ---- the state the portal is given ----

TEST_F(PortalSync, StateFieldsFollowTheCatalogTheServerAndTheConfiguration)
{
    // The first three values are the input and the last two the expected state. Whether the device
    // is enrolled is expected to equal loggedOn and so needs no column of its own.
    struct Row {
        const char* name;
        HXIClient::EState device;
        bool loggedOn;
        bool clientLock;
        gpb_kiosk::ControllerState::TrackingState tracking;
        bool locked;
    };
    // Five device states become three tracking states: Tracked and Missing keep their meaning, the
    // other three are shown as Untracked. The archived row sets the client lock without enrolment
    // and expects it to be reported as unlocked.
    const Row rows[] = {
        {"tracked, enrolled, unlocked", HXIClient::EState::Tracked, true, false, gpb_kiosk::ControllerState::Tracked,
         false},
        {"missing, enrolled, locked", HXIClient::EState::Missing, true, true, gpb_kiosk::ControllerState::Missing,
         true},
        {"archived; the lock only counts when enrolled", HXIClient::EState::Archived, false, true,
         gpb_kiosk::ControllerState::Untracked, false},
        {"disabled", HXIClient::EState::Disabled, true, false, gpb_kiosk::ControllerState::Untracked, false},
        {"untracked", HXIClient::EState::Untracked, true, false, gpb_kiosk::ControllerState::Untracked, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prefs()->deviceState = row.device;
        HX::StatusServer::instance()->setLoggedOn(row.loggedOn);
        HX::StatusServer::instance()->setClientLock(row.clientLock);
        catalog.syncWithKioskController(true);
        const gpb_kiosk::ControllerState& s = controller().currentControllerState();
        EXPECT_EQ(s.tracking_state(), row.tracking);
        EXPECT_EQ(s.enrolled(), row.loggedOn);
        EXPECT_EQ(s.locked_status(), row.locked);
    }
    // Revision 5 is neither held nor offered in this test; its presence in the set of rebooting
    // filesets is enough to ask for a reboot.
    catalog.serverConnection()->allowUserDataCollection_ = false;
    CatalogTestAccess::rebootingFilesets(catalog).insert(5);
    catalog.syncWithKioskController(true);
    const gpb_kiosk::ControllerState& s = controller().currentControllerState();
    EXPECT_FALSE(s.allow_user_data_collection());
    EXPECT_TRUE(s.connected());
    EXPECT_TRUE(s.ignoreprofilesinfo()) << "nobody at the console";
    EXPECT_TRUE(s.should_reboot());
    EXPECT_FALSE(s.device_id().empty());
    // Only the presence of the deadline and of the two settings messages is checked here, not
    // their values.
    EXPECT_TRUE(s.has_soft_reboot_deadline());
    EXPECT_TRUE(s.has_inventory_settings());
    EXPECT_TRUE(s.has_mdm_settings());
}

TEST_F(PortalSync, OtherFieldsOfTheControllerStateAreKept)
{
    // These texts are set through the controller and are unknown to the catalog. The
    // synchronisation must therefore change its own fields within the existing state; publishing a
    // newly built message would empty both.
    controller().setCurrentStatusText("Idle");
    controller().setRebootMessage("Restart soon", "details");
    catalog.syncWithKioskController(true);
    EXPECT_EQ(controller().currentControllerState().status_text(), "Idle");
    EXPECT_EQ(controller().currentControllerState().message(), "Restart soon");
}

TEST_F(PortalSync, StatusChangesAndRebootMessagesReachThePortalBetweenSynchronisations)
{
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    catalog.syncWithKioskController(true);
    // The first synchronisation has put revision 10 into the state, and no second one follows. No
    // event loop runs between the signals and the checks either, so the signals have to be
    // delivered directly, not queued.
    Q_EMIT catalog.filesetStatusChanged(10, kFSInstalledSuccessfully, 77, 1.0f);
    Q_EMIT catalog.rebootMessageChanged(QStringLiteral("Restart needed"), QStringLiteral("at 5 pm"));
    EXPECT_EQ(shown(10), KioskFileset::INSTALLED);
    EXPECT_EQ(controller().currentControllerState().message(), "Restart needed");
    EXPECT_EQ(controller().currentControllerState().message_detail(), "at 5 pm");
}

TEST_F(PortalSync, AnUpgradeRebootIsAskedForAndDeadlinesStayWhileDisconnected)
{
    // The state is copied, changed and set back as a whole, so 111 and 222 become recognisable old
    // deadlines while the other fields stay as they were.
    gpb_kiosk::ControllerState before = controller().currentControllerState();
    before.set_soft_reboot_deadline(111);
    before.set_forced_reboot_deadline(222);
    controller().setCurrentControllerState(before);
    // While disconnected, the deadlines must not be worked out anew, so 111 and 222 have to
    // survive. No fileset is rebooting here, so the reboot request can come only from the required
    // upgrade.
    CatalogTestAccess::connected(catalog) = false;
    CatalogTestAccess::upgradeReboot(catalog).required = true;
    CatalogTestAccess::upgradeReboot(catalog).version = QStringLiteral("9.1");
    catalog.syncWithKioskController(true);
    const gpb_kiosk::ControllerState& s = controller().currentControllerState();
    EXPECT_TRUE(s.should_reboot());
    EXPECT_FALSE(s.connected());
    EXPECT_EQ(s.soft_reboot_deadline(), 111);
    EXPECT_EQ(s.forced_reboot_deadline(), 222);
}

TEST_F(PortalSync, OfferedFilesetsAreShownInRevisionOrderWithTheirCounts)
{
    // The higher revision is offered first, so the expected order of 10 before 30 cannot come from
    // the order of insertion.
    offer(30, 3, KioskFileset::NOT_INSTALLED);
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    CatalogTestAccess::kioskFilesetHash(catalog)[30] = 17;
    // The running timer keeps the catalog from asking for counts, and an answer would be empty
    // anyway. The 17 can therefore come only from the remembered count set above.
    counts.answerIt = false;
    CatalogTestAccess::kioskSyncTimer(catalog).start();
    catalog.syncWithKioskController(true);
    const auto& shownList = controller().currentControllerState().fileset();
    ASSERT_EQ(shownList.size(), 2);
    EXPECT_EQ(shownList.at(0).fileset_revision_id(), 10u);
    EXPECT_EQ(shownList.at(1).fileset_revision_id(), 30u);
    EXPECT_EQ(shownList.at(1).download_count(), 17u);
    EXPECT_EQ(CatalogTestAccess::kioskFilesets(catalog).at(30).download_count(), 17u) << "kept in the offer itself";
}

TEST_F(PortalSync, WhileDisconnectedTheListGoesOnlyAfterTheTimeout)
{
    struct Row {
        const char* name;
        ucgid_t user;
        std::int64_t sinceTickle;
        int tickleInterval;
        bool kept;
    };
    // The first two rows share an age of 1000 s and differ only in the interval. With 120 the
    // limit is 900, not twice the interval, which would be 240; with 600 it is 1200, so the list
    // stays. An age of exactly 900 is still within the limit.
    const Row rows[] = {
        {"1000 s with interval 120: timeout 900", 42, 1000, 120, false},
        {"1000 s with interval 600: timeout 1200", 42, 1000, 600, true},
        {"exactly the timeout", 42, 900, 120, true},
        {"clock set back", 42, -50, 120, false},
        {"not managed", 0, 10, 120, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Revision 77 is planted in the published state and never offered. If it is still there
        // after the call, the old list was left alone and not rebuilt from the offer.
        gpb_kiosk::ControllerState old;
        old.add_fileset()->set_fileset_revision_id(77);
        controller().setCurrentControllerState(old);
        CatalogTestAccess::connected(catalog) = false;
        CatalogTestAccess::userID(catalog) = row.user;
        // The age is subtracted from the fixed clock, so -50 puts the last tickle 50 s into the
        // future. That counts as expired, and a user ID of 0 drops the list even after 10 s.
        CatalogTestAccess::lastTickleTime(catalog) = kNow - row.sinceTickle;
        prefs()->tickleInterval = row.tickleInterval;
        catalog.syncWithKioskController(true);
        EXPECT_EQ(controller().currentControllerState().fileset_size(), row.kept ? 1 : 0);
    }
}

TEST_F(PortalSync, ImagingModeLeavesThePortalAlone)
{
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    request({asked(10, KioskFileset::INSTALLED)});
    // Imaging mode is switched on after the request has been queued, so there is something the
    // synchronisation could wrongly act on or throw away.
    catalog.serverConnection()->initServer(true, 0, nullptr);
    // Comparing the serialized bytes covers the whole state, including fields no assertion names.
    // The snapshot is taken after the set-up, so a difference can come only from the
    // synchronisation.
    const std::string before = controller().currentControllerState().SerializeAsString();
    catalog.syncWithKioskController(true);
    EXPECT_EQ(controller().currentControllerState().SerializeAsString(), before);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_EQ(controller().getOutstandingRequests().size(), 1) << "the queue stays";
}

TEST_F(PortalSync, InventoryOnlyShowsNothingQueuesNothingButStillSetsDeadlinesAndSettings)
{
    // In this mode the synchronisation still runs, unlike in imaging mode: it empties the offer,
    // does not ask the server for counts and clears the queue. The held-back request therefore
    // cannot come to life later if the mode changes.
    prefs()->managementMode = HXIClient::EManagement_mode::InventoryOnly;
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    request({asked(10, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);
    const gpb_kiosk::ControllerState& s = controller().currentControllerState();
    EXPECT_EQ(s.fileset_size(), 0);
    EXPECT_TRUE(CatalogTestAccess::kioskFilesets(catalog).empty());
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_EQ(counts.asked, 0);
    EXPECT_TRUE(s.has_soft_reboot_deadline());
    EXPECT_TRUE(s.has_forced_reboot_deadline());
    EXPECT_TRUE(s.has_inventory_settings());
    EXPECT_TRUE(s.has_mdm_settings());
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty()) << "the request is lost";
}

TEST_F(PortalSync, ANonPublishingCallActsButPublishesNothingAndKeepsTheQueue)
{
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    request({asked(10, KioskFileset::INSTALLED)});
    // With false the request is acted on but stays queued, so the next call meets it again. The
    // second pass must recognise the install already on the work list; otherwise revision 10 would
    // end up with more than three actions.
    catalog.syncWithKioskController(false);
    EXPECT_EQ(catalog.getAllActions(10, ActionType::activateFiles).size(), 1);
    EXPECT_EQ(controller().currentControllerState().fileset_size(), 0);
    EXPECT_EQ(controller().getOutstandingRequests().size(), 1);
    catalog.syncWithKioskController(true);
    EXPECT_EQ(actions(10).size(), 3) << "the same request again queues nothing more";
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty());
}

// ---- the portal's requests ----

TEST_F(PortalSync, AnInstallQueuesThreeActionsWithTheOffersOwnDetails)
{
    // Dependency 11 is named twice on purpose; the actions must carry it once, in the order of
    // first appearance.
    offer(10, 1, KioskFileset::NOT_INSTALLED, {11, 12, 11});
    // Set to true beforehand so that the reset can be seen: queuing an install has to clear this
    // flag.
    CatalogTestAccess::mdmInformationUpdated(catalog) = true;
    request({forged(10, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);

    // The values are revision, version and fileset as offer() derives them, so 11 gives 11, 4 and
    // 1011. The request's dependency 666 must not appear.
    const QList<HX::ActionDependency> deps{{11, 4, 1011}, {12, 4, 1012}};
    struct Want {
        ActionType type;
        bool force;
        std::int64_t deadline;
    };
    // Only the requirements check carries the offer's reboot deadline, and it is not forced. The
    // download and the activation are forced and have a deadline of 0.
    const Want wanted[] = {{ActionType::checkRequirements, false, 1'700'009'999},
                           {ActionType::downloadFiles, true, 0},
                           {ActionType::activateFiles, true, 0}};
    for (const Want& w : wanted) {
        SCOPED_TRACE(int(w.type));
        const auto found = catalog.getAllActions(10, w.type);
        ASSERT_EQ(found.size(), 1);
        const auto& a = *found.first();
        EXPECT_EQ(a.version, 3u);
        EXPECT_EQ(a.filesetID, 1u);
        EXPECT_EQ(a.name, "Offered 10");
        EXPECT_EQ(a.dependencies, deps) << "the offer's, each once; none of the request's";
        EXPECT_EQ(a.associationID, 510u);
        EXPECT_EQ(a.distanceToTarget, 2u);
        EXPECT_EQ(a.force, w.force);
        EXPECT_EQ(a.rebootDeadline, w.deadline);
        EXPECT_TRUE(a.allowedTimeslot.isEmpty());
    }
    // Three in total means that the offered dependencies 11 and 12 are only named in the actions
    // and get none of their own.
    EXPECT_EQ(CatalogTestAccess::worklist(catalog).size(), 3);
    EXPECT_FALSE(CatalogTestAccess::mdmInformationUpdated(catalog));
    EXPECT_EQ(shown(10), KioskFileset::WAITING_FOR_INSTALLATION);
    // This record is what later marks the revision as the user's own choice: the uninstall tests
    // use it to keep a dependency, and to decide whether a fileset that is no longer available is
    // removed.
    EXPECT_EQ(CatalogTestAccess::filesetsInstalledViaKiosk(catalog).count(10), 1u);
}

TEST_F(PortalSync, AnInstallAlreadyUnderWayQueuesNothingAndShowsWhatTheCatalogKnows)
{
    struct Row {
        const char* name;
        bool held;
        bool vpp;
        KioskFileset::Status want;
    };
    const Row rows[] = {
        {"held: the offer's status stays", true, false, KioskFileset::WAITING_FOR_INSTALLATION},
        {"app licence record", false, true, KioskFileset::APP_STORE_NOT_ENOUGH_LICENSES},
        {"neither", false, false, KioskFileset::NOT_INSTALLED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows reuse revision 10, so the catalog is reset for each of them and its connection
        // and user are set again. The controller's queue is cleared separately so that no request
        // from the previous row is carried over.
        catalog.resetForTests();
        CatalogTestAccess::connected(catalog) = true;
        CatalogTestAccess::userID(catalog) = 42;
        controller().clearOutstandingRequests();
        offer(10, 1, KioskFileset::WAITING_FOR_INSTALLATION);
        if (row.held)
            hold(10, 4);
        // The licence status goes through the controller's own conversion from portal status to
        // fileset status, so the expected value follows that mapping instead of a number written
        // here.
        if (row.vpp)
            CatalogTestAccess::vppInfo(catalog)[10].licenseStatus = static_cast<FilesetStatusValue>(
                KioskServerController::convertKioskStatusToFilesetStatus(KioskFileset::APP_STORE_NOT_ENOUGH_LICENSES));
        // One pending activation is enough for the install to count as under way. The work list
        // must stay at this one action, and the revision is not recorded as installed from the
        // portal.
        queue(ActionType::activateFiles, 10);
        request({asked(10, KioskFileset::INSTALLED)});
        catalog.syncWithKioskController(true);
        EXPECT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
        EXPECT_EQ(CatalogTestAccess::filesetsInstalledViaKiosk(catalog).count(10), 0u);
        if (!row.held) {
            EXPECT_EQ(shown(10), row.want);
        }
    }
}

TEST_F(PortalSync, InstallingANewerRevisionUninstallsTheOfferedOlderOneUnlessItIsAnUpdate)
{
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "update available" : "new revision");
        catalog.resetForTests();
        CatalogTestAccess::connected(catalog) = true;
        CatalogTestAccess::userID(catalog) = 42;
        controller().clearOutstandingRequests();
        // Revisions 10 and 20 belong to the same fileset 1, and 10 is held. This is what makes 10
        // the older revision that the install of 20 has to remove.
        hold(10, 7, 1);
        offer(10, 1, KioskFileset::INSTALLED);
        offer(20, 1, KioskFileset::NOT_INSTALLED).set_update_available(update);
        KioskFileset claim = asked(20, KioskFileset::INSTALLED);
        claim.set_update_available(!update); // the portal's flag does not decide
        request({claim});
        catalog.syncWithKioskController(true);
        EXPECT_EQ(catalog.getAllActions(20, ActionType::activateFiles).size(), 1);
        const auto deletes = catalog.getAllActions(10, ActionType::deleteFiles);
        ASSERT_EQ(deletes.size(), update ? 0 : 1);
        if (!update) {
            // The name is not the offer's title, which would be "Offered 10". A delete that
            // follows from a newer install is thus named differently from one the portal asks for,
            // which carries the offer's title.
            EXPECT_EQ(deletes.first()->name, "FS10");
            EXPECT_EQ(deletes.first()->filesetID, 1u);
            EXPECT_EQ(shown(10), KioskFileset::UNINSTALLING);
        }
    }
}

TEST_F(PortalSync, InstallingAgainAfterAFailedInstallDoesNotUninstallItself)
{
    // The held and the requested revision are the same here. The search for older revisions of
    // fileset 1 must leave out the requested one, or the retry would queue a delete next to its
    // own activation.
    hold(20, 8, 1);
    offer(20, 1, KioskFileset::INSTALL_FAILED);
    request({asked(20, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);
    EXPECT_EQ(catalog.getAllActions(20, ActionType::activateFiles).size(), 1);
    EXPECT_TRUE(catalog.getAllActions(20, ActionType::deleteFiles).isEmpty());
    EXPECT_EQ(shown(20), KioskFileset::WAITING_FOR_INSTALLATION);
}

TEST_F(PortalSync, AnUninstallQueuesADeleteWithTheDependenciesTheMapAllows)
{
    // 30 needs 31 and 32; 40 needs 32 too.
    gpb_client::UserManifestFileset top;
    top.set_revision_id(30);
    for (const uint d : {31u, 32u}) {
        auto* dep = top.add_dependencies();
        dep->set_fileset_revision_id(d);
        dep->set_version(4);
        dep->set_fileset_id(d + 1000);
    }
    CatalogTestAccess::dependenciesDB(catalog).setFilesetDependencies(top);
    gpb_client::UserManifestFileset other;
    other.set_revision_id(40);
    auto* shared = other.add_dependencies();
    shared->set_fileset_revision_id(32);
    shared->set_version(4);
    CatalogTestAccess::dependenciesDB(catalog).setFilesetDependencies(other);
    for (const uint r : {30u, 31u, 32u, 40u})
        hold(r, 7);
    offer(30, 30, KioskFileset::INSTALLED, {31, 32});
    CatalogTestAccess::filesetsInstalledViaKiosk(catalog).insert(30);
    // A leftover download for the revision to be removed; the uninstall has to take it off the
    // work list, or the fileset could be fetched again.
    queue(ActionType::downloadFiles, 30);

    request({forged(30, KioskFileset::NOT_INSTALLED)});
    catalog.syncWithKioskController(true);
    const auto deletes = catalog.getAllActions(30, ActionType::deleteFiles);
    ASSERT_EQ(deletes.size(), 1);
    // Revision 32 is left out because 40 is held and needs it too; 31 has no other user and goes
    // along with 30. The forged dependency 666 does not get in either.
    EXPECT_EQ(deletes.first()->dependencies, (QList<HX::ActionDependency>{{31, 4, 1031}}));
    EXPECT_EQ(deletes.first()->version, 3u);
    EXPECT_EQ(deletes.first()->name, "Offered 30");
    EXPECT_TRUE(deletes.first()->force);
    EXPECT_TRUE(catalog.getAllActions(30, ActionType::downloadFiles).isEmpty());
    EXPECT_EQ(shown(30), KioskFileset::UNINSTALLING);
    EXPECT_EQ(CatalogTestAccess::filesetsInstalledViaKiosk(catalog).count(30), 0u);
}

TEST_F(PortalSync, AReinstallQueuesTheOffersRevisionAndDependencies)
{
    // Revision 50 is held while 51 is only offered. The reinstall still names 51, and its shown
    // status changes from not installed to reinstall.
    hold(50, 7);
    offer(50, 5, KioskFileset::INSTALLED, {51});
    offer(51, 6, KioskFileset::NOT_INSTALLED);
    request({forged(50, KioskFileset::REINSTALL)});
    catalog.syncWithKioskController(true);
    ASSERT_EQ(CatalogTestAccess::reactivationRequests(catalog).size(), 1);
    EXPECT_EQ(CatalogTestAccess::reactivationRequests(catalog).first().first, 50u);
    EXPECT_EQ(CatalogTestAccess::reactivationRequests(catalog).first().second, QList<uint>{51});
    EXPECT_EQ(shown(50), KioskFileset::REINSTALL);
    EXPECT_EQ(shown(51), KioskFileset::REINSTALL) << "its dependency too";
}

TEST_F(PortalSync, AReinstallOfAFilesetThatIsNotInstalledGivesNothing)
{
    // The revision is neither held nor offered as installed, so there is nothing to reinstall; the
    // request leaves no reactivation entry and the shown status as it was.
    offer(50, 5, KioskFileset::NOT_INSTALLED);
    request({asked(50, KioskFileset::REINSTALL)});
    catalog.syncWithKioskController(true);
    EXPECT_TRUE(CatalogTestAccess::reactivationRequests(catalog).isEmpty());
    EXPECT_EQ(shown(50), KioskFileset::NOT_INSTALLED);
}

TEST_F(PortalSync, AFailedInstallIsMarkedAndReportedAsEight)
{
    // Only 60 is held, so only it has a status that can change from 7 to 8. The report to the
    // server and the shown status are expected for 61 as well.
    hold(60, 7);
    offer(60, 6, KioskFileset::INSTALLED);
    offer(61, 7, KioskFileset::NOT_INSTALLED);
    KioskFileset failed = asked(60, KioskFileset::INSTALL_FAILED);
    failed.set_error_message("disk full");
    hxtest::LogFile log;
    request({failed, asked(61, KioskFileset::INSTALL_FAILED)});
    catalog.syncWithKioskController(true);
    EXPECT_EQ(statusOf(60), 8);
    for (const uint r : {60u, 61u}) {
        SCOPED_TRACE(r);
        const gpb_client::FilesetStatus report = catalog.serverConnection()->failedStatuses().value(r);
        EXPECT_EQ(report.status(), 8u);
        // asked() sets neither a version nor an association, so the 3 and the 560 or 561 in the
        // reports must have been taken from the offer.
        EXPECT_EQ(report.version(), 3u);
        EXPECT_EQ(report.trigger_association_id(), 500 + r);
        EXPECT_EQ(shown(r), KioskFileset::INSTALL_FAILED);
    }
    // The error text is the one detail taken from the request, since only the portal knows it; the
    // title and the fileset ID come from the offer.
    EXPECT_EQ(
        log.containing("Kiosk failed to install fileset Offered 60, fileset ID 6, revision ID 60: disk full").size(),
        1);
}

TEST_F(PortalSync, AFilesetWaitingForMdmEnrolmentIsOnlyLogged)
{
    hold(70, 2051); // waits for enrolment
    offer(70, 7, KioskFileset::MDM_ENROLLMENT_MISSING);
    hxtest::LogFile log;
    request({asked(70, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_EQ(shown(70), KioskFileset::MDM_ENROLLMENT_MISSING);
    EXPECT_EQ(log.containing("Kiosk handled and set status to fileset Offered 70, fileset ID 7, revision ID 70").size(),
              1);
}

TEST_F(PortalSync, OnlyTheLaterOfTwoRequestsForOneRevisionCounts)
{
    hold(10, 7);
    offer(10, 1, KioskFileset::INSTALLED);
    // Taken alone, this request would set the held revision to 8, as in the failed-install test
    // above. The second one replaces it and asks for an install of something already installed, so
    // nothing is queued.
    request({asked(10, KioskFileset::INSTALL_FAILED)});
    request({asked(10, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);
    EXPECT_EQ(statusOf(10), 7) << "the failure report was replaced";
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
}

TEST_F(PortalSync, RequestsWhileDisconnectedAreDroppedByThePublishingCall)
{
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    CatalogTestAccess::connected(catalog) = false;
    request({asked(10, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    // The queue is emptied although nothing was done, so the request does not take effect after a
    // reconnect. The user has to ask again.
    EXPECT_TRUE(controller().getOutstandingRequests().isEmpty());
    EXPECT_FALSE(controller().currentControllerState().has_soft_reboot_deadline());
}

// ---- what the offer does not allow ----

TEST_F(PortalSync, RequestsTheOfferDoesNotAllowAreRefusedWithAWarning)
{
    hold(10, 7);
    offer(10, 1, KioskFileset::INSTALLED); // installed, no update: not installable
    offer(20, 2, KioskFileset::NOT_INSTALLED); // not installed: nothing to uninstall or reinstall
    hold(30, 7);
    offer(30, 3, KioskFileset::INSTALLED);
    // 31, installed from the portal, depends on 30: 30 cannot go
    CatalogTestAccess::installTypeInfo(catalog)[30].isDependency = true;
    CatalogTestAccess::installTypeInfo(catalog)[30].dependingRevisions.insert(31);
    CatalogTestAccess::filesetsInstalledViaKiosk(catalog).insert(31);
    offer(40, 4, KioskFileset::NOT_INSTALLED);
    hold(40, 7); // held but the offer's copy is not installed yet: reinstall is not offered either
    // The app licence record is what blocks the reinstall: a held and installed revision 50
    // without one is accepted in the reinstall test above.
    CatalogTestAccess::vppInfo(catalog)[50].licenseStatus = kFSInstalledSuccessfully;
    hold(50, 7);
    offer(50, 5, KioskFileset::INSTALLED);

    hxtest::LogFile log;
    KioskFileset update = asked(10, KioskFileset::INSTALLED);
    update.set_update_available(true); // the portal claims an update the catalog does not know of
    // All three go in one request, and each is judged and logged on its own; one refusal does not
    // stop the handling of the others.
    request({update, asked(30, KioskFileset::NOT_INSTALLED), asked(50, KioskFileset::REINSTALL)});
    catalog.syncWithKioskController(true);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_TRUE(CatalogTestAccess::reactivationRequests(catalog).isEmpty());
    EXPECT_EQ(log.containing("Refusing to install revision 10").size(), 1);
    EXPECT_EQ(log.containing("Refusing to uninstall revision 30").size(), 1);
    EXPECT_EQ(log.containing("Refusing to reinstall revision 50").size(), 1);
    for (const QString& line : log.containing("Refusing to"))
        EXPECT_TRUE(line.startsWith("WARN ")) << line.toStdString();
}

TEST_F(PortalSync, AnInstallWhoseOfferedDependencyCannotBeInstalledIsRefused)
{
    enrolled = false;
    // The portal asks only for 10, and 10 itself could be installed. Its dependency 11 cannot be,
    // so the whole install is refused and nothing is queued, not even a part of it.
    offer(10, 1, KioskFileset::NOT_INSTALLED, {11});
    offer(11, 11, KioskFileset::NOT_INSTALLED)
        .mutable_kiosk_info()
        ->set_fileset_type(gpb_kiosk::KioskInfo::TypeProfile); // not installable without enrolment
    hxtest::LogFile log;
    request({asked(10, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    EXPECT_EQ(log.containing("Refusing to install revision 10").size(), 1);
}

TEST_F(PortalSync, AnUninstallOfAPendingInstallOnlyCancelsIt)
{
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    request({asked(10, KioskFileset::INSTALLED)});
    catalog.syncWithKioskController(true);
    ASSERT_EQ(actions(10).size(), 3);
    // Revision 10 is still not held, so there are no files to delete. The pending download and
    // activation are dropped, no delete takes their place and the requirements check remains.
    request({asked(10, KioskFileset::NOT_INSTALLED)});
    catalog.syncWithKioskController(true);
    const auto left = actions(10);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()->type, ActionType::checkRequirements);
}

// ---- download counts ----

TEST_F(PortalSync, DownloadCountsAreFetchedOncePerTickleInterval)
{
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    // The reply names revisions in fsid. The entry for 10 is stored both in the offer and in the
    // remembered counts, while 99 matches no offered fileset and must not be remembered.
    gpb_client::KioskFilesetInfoList list;
    auto* info = list.add_info();
    info->set_fsid(10);
    info->set_download_count(12);
    auto* other = list.add_info();
    other->set_fsid(99); // not offered
    other->set_download_count(5);
    counts.reply = framed(list);

    // A non-publishing call fetches counts as well and starts the interval, so the publishing call
    // that follows shows the 12 without asking again.
    catalog.syncWithKioskController(false);
    EXPECT_EQ(counts.asked, 1);
    EXPECT_EQ(CatalogTestAccess::kioskFilesets(catalog).at(10).download_count(), 12u);
    EXPECT_EQ(CatalogTestAccess::kioskFilesetHash(catalog), (std::map<uint, uint>{{10, 12}}));
    catalog.syncWithKioskController(true);
    EXPECT_EQ(counts.asked, 1) << "not again within the interval";
    EXPECT_EQ(controller().currentControllerState().fileset(0).download_count(), 12u);

    // Invalidating the timer makes the next call fetch again without the test having to wait for
    // the interval to pass.
    CatalogTestAccess::kioskSyncTimer(catalog).invalidate();
    counts.answerIt = false;
    hxtest::LogFile log;
    catalog.syncWithKioskController(true);
    EXPECT_EQ(counts.asked, 2);
    EXPECT_EQ(log.containing("Error fetching kiosk fileset info from server").size(), 1);
    EXPECT_EQ(CatalogTestAccess::kioskFilesets(catalog).at(10).download_count(), 12u) << "the old count stays";
    // The failed attempt must have restarted the timer. Without that, each synchronisation during
    // a server failure would send another request.
    catalog.syncWithKioskController(true);
    EXPECT_EQ(counts.asked, 2) << "a failure waits for the next interval too";
}

// A request the stop cut short is no failure to act on.
TEST_F(PortalSync, DownloadCountsCutShortByTheStopAreNoFailure)
{
    offer(10, 1, KioskFileset::NOT_INSTALLED);
    counts.answerIt = false;
    // The stop is requested before the synchronisation. The request is still sent and its answer
    // is empty as after a failure, but the catalog must log this at INFO level and not as an
    // error.
    setShutdownRequested();
    hxtest::LogFile log;
    catalog.syncWithKioskController(false);
    EXPECT_EQ(counts.asked, 1);
    EXPECT_EQ(log.containing("Error fetching kiosk fileset info from server").size(), 0);
    EXPECT_EQ(log.containing("INFO [refreshDownloadCounts] The download counts were not fetched: the daemon is stopping")
                  .size(),
              1);
}

// ---- start installation and logout ----

TEST_F(PortalSync, StartInstallationBringsRebootWorkForwardAndAPublishingCallWithoutRebootClearsIt)
{
    // One rebooting revision stands for outstanding reboot work. As long as it is there, the
    // user's wish to start the installation is kept.
    CatalogTestAccess::rebootingFilesets(catalog).insert(80);
    CatalogTestAccess::rebootRequestCount(catalog) = 5;
    // The clock is moved by 30 s so that the recorded logout time can be told apart from the kNow
    // used in the set-up.
    setUnitTestCurrentTime(kNow + 30);
    // The request carries no filesets, only the logout flag; that alone has to set both flags in
    // the catalog and lower the reboot request count from 5 to 2.
    request({}, true);
    catalog.syncWithKioskController(false);
    EXPECT_TRUE(CatalogTestAccess::hasLoggedOut(catalog));
    EXPECT_TRUE(CatalogTestAccess::rebootInstallStartedByUser(catalog));
    EXPECT_EQ(CatalogTestAccess::loggedOutTime(catalog), kNow + 30);
    EXPECT_EQ(CatalogTestAccess::rebootRequestCount(catalog), 2);

    CatalogTestAccess::rebootingFilesets(catalog).clear();
    catalog.syncWithKioskController(false);
    EXPECT_TRUE(CatalogTestAccess::hasLoggedOut(catalog)) << "a non-publishing call never clears it";
    // With no reboot work left, this call clears the flags in the catalog and also the
    // controller's own, which would otherwise be found again by the next synchronisation.
    catalog.syncWithKioskController(true);
    EXPECT_FALSE(CatalogTestAccess::hasLoggedOut(catalog));
    EXPECT_FALSE(CatalogTestAccess::rebootInstallStartedByUser(catalog));
    EXPECT_FALSE(controller().hasLoggedOut());
}

TEST_F(PortalSync, UserProfilesAreListedWithTheirReinstallCounts)
{
    holdUserProfile(90, 9);
    hold(91, 7); // not a profile
    CatalogTestAccess::filesetReinstallCounters(catalog)[90] = 3;
    catalog.syncWithKioskController(true);
    const auto& profiles = controller().currentControllerState().profiles();
    ASSERT_EQ(profiles.size(), 1);
    // The ID shown is the revision 90, not the fileset ID 9, and the reinstall counter is looked
    // up by that same revision.
    EXPECT_EQ(profiles.at(0).fs_id(), 90u);
    EXPECT_EQ(profiles.at(0).force_reinstall_count(), 3u);
}

TEST_F(PortalSync, AnUpdateClaimedForAProfileTheOfferDoesNotHoldIsRefused)
{
    // The controller lets a request for one of the state's profiles through with the status it
    // asks for; with updateAvailable set that is an install of something never offered.
    holdUserProfile(90, 9);
    KioskFileset claim = forged(90, KioskFileset::INSTALLED);
    claim.set_update_available(true);
    hxtest::LogFile log;
    request({claim});
    catalog.syncWithKioskController(true);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
    // The refusal must come from the catalog's own look at its offer. Being listed among the
    // state's profiles does not make a revision installable.
    const QStringList refused = log.containing("Refusing to install revision 90: it is not offered in the kiosk");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.first().startsWith("WARN "));
}

// ---- uninstall scheduling ----

class PortalUninstall : public PortalSync {
protected:
    // Built for direct calls to scheduleUninstallFileset, past the controller and its queue.
    // Revision 30 gets fileset 130 and version 2, and no association is set, which is why the
    // delete is expected to carry 0.
    static KioskFileset portalFileset(uint revision, QList<uint> deps)
    {
        KioskFileset f;
        f.set_fileset_revision_id(revision);
        f.set_fileset_id(revision + 100);
        f.set_version(2);
        f.mutable_kiosk_info()->set_title("App");
        for (const uint d : deps) {
            auto* dep = f.add_dependencies();
            dep->set_fileset_revision_id(d);
            dep->set_version(1);
            dep->set_fileset_id(d);
        }
        return f;
    }
    // Fills the catalog's dependency map, which is separate from the dependency list in
    // portalFileset(). The map tells which other filesets need a dependency, so a shared one has
    // to be entered for each fileset that uses it.
    void depends(uint revision, QList<uint> deps)
    {
        gpb_client::UserManifestFileset m;
        m.set_revision_id(revision);
        for (const uint d : deps) {
            auto* dep = m.add_dependencies();
            dep->set_fileset_revision_id(d);
            dep->set_version(1);
            dep->set_fileset_id(d);
        }
        CatalogTestAccess::dependenciesDB(catalog).setFilesetDependencies(m);
    }
};

TEST_F(PortalUninstall, TheDeleteNamesOnlyDependenciesNothingElseNeedsAndTheUserDidNotInstall)
{
    struct Row {
        const char* name;
        bool otherNeedsIt;
        bool userInstalledIt;
        bool inAction;
    };
    const Row rows[] = {
        {"only this fileset needs it", false, false, true},
        {"another installed fileset needs it", true, false, false},
        {"installed from the portal itself", false, true, false},
    };
    // Each row starts from an emptied catalog, because an entry for 40 or a portal install of 31
    // left by an earlier row would change the result of the next one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        catalog.resetForTests();
        depends(30, {31});
        hold(30, 7);
        hold(31, 7);
        if (row.otherNeedsIt) {
            depends(40, {31});
            hold(40, 7);
        }
        // Nothing else needs 31 in this row, yet it stays because the user chose it in the portal.
        // Removing 30 must not take away something installed in its own right.
        if (row.userInstalledIt)
            CatalogTestAccess::filesetsInstalledViaKiosk(catalog).insert(31);
        ASSERT_TRUE(catalog.scheduleUninstallFileset(portalFileset(30, {31})));
        const auto deletes = catalog.getAllActions(30, ActionType::deleteFiles);
        ASSERT_EQ(deletes.size(), 1);
        const auto& a = *deletes.first();
        EXPECT_EQ(a.dependencies.size(), row.inAction ? 1 : 0);
        EXPECT_EQ(a.version, 2u);
        EXPECT_EQ(a.filesetID, 130u);
        EXPECT_EQ(a.name, "App");
        EXPECT_EQ(a.associationID, 0u);
        EXPECT_TRUE(a.force);
    }
}

TEST_F(PortalUninstall, ANotYetHeldRevisionOnlyLosesItsDownloadAndActivation)
{
    queue(ActionType::checkRequirements, 30);
    queue(ActionType::downloadFiles, 30);
    queue(ActionType::activateFiles, 30);
    // False means that no delete was queued, since the revision is not held. The work list is
    // changed all the same: the download and the activation go, the requirements check stays.
    EXPECT_FALSE(catalog.scheduleUninstallFileset(portalFileset(30, {})));
    const auto left = catalog.getAllActions(30);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()->type, ActionType::checkRequirements);
}

TEST_F(PortalUninstall, ANotAvailableFilesetIsRecordedAndUninstalledOnlyWhenTheUserInstalledIt)
{
    gpb_client::UserManifestFileset m;
    m.set_revision_id(30);
    m.set_id(3);
    m.set_version(5);
    m.set_fileset_name("Editor");
    m.set_association_id(8);
    m.set_reboot_deadline_time(1'700'001'000);
    auto* dep = m.add_dependencies();
    dep->set_fileset_revision_id(31);
    dep->set_version(1);
    dep->set_fileset_id(301);
    depends(30, {31});
    hold(30, 7);
    hold(31, 7);
    // The map leads from the fileset ID to the revision, here from 3 to 30. It does not decide the
    // uninstall: the same map is passed in both calls below, and only the second one queues a
    // delete.
    const QHash<uint, uint> portalInstalled{{3, 30}};

    catalog.addKioskFilesetToNotAvailable(m, portalInstalled);
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty()) << "never installed from the portal";
    const KioskFileset& recorded = CatalogTestAccess::kioskFilesetsNotAvailable(catalog).at(30);
    EXPECT_EQ(recorded.fileset_id(), 3u);
    EXPECT_EQ(recorded.version(), 5u);
    EXPECT_EQ(recorded.kiosk_info().title(), "Editor");
    EXPECT_EQ(recorded.reboot_deadline_date(), 1'700'001'000);
    // The record says not installed although revision 30 is held with status 7; the status is not
    // taken from what the device holds.
    EXPECT_EQ(recorded.status(), KioskFileset::NOT_INSTALLED);
    ASSERT_EQ(recorded.dependencies_size(), 1);
    EXPECT_EQ(recorded.dependencies(0).fileset_id(), 301u);

    CatalogTestAccess::filesetsInstalledViaKiosk(catalog).insert(30);
    catalog.addKioskFilesetToNotAvailable(m, portalInstalled);
    EXPECT_EQ(CatalogTestAccess::filesetsInstalledViaKiosk(catalog).count(30), 0u);
    const auto deletes = catalog.getAllActions(30, ActionType::deleteFiles);
    ASSERT_EQ(deletes.size(), 1);
    // The fileset ID 301 comes from the manifest entry recorded above; the dependency map, filled
    // by depends(), has 31 in that place. The map only settles whether 31 may go.
    EXPECT_EQ(deletes.first()->dependencies, (QList<HX::ActionDependency>{{31, 1, 301}}));
    EXPECT_EQ(deletes.first()->version, 5u);
}

} // namespace
