// The portal controller: which changes reach the portals, how queued portal requests are
// sorted into the catalog's five lists, and the two status conversions.
#include "QtClient/kiosk/KioskServerController.h"

#include "support/FakePlatformServices.h"
#include "support/LogFile.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using gpb_kiosk::KioskFileset;

// Drives a KioskServerController directly, with no portal connected, and checks what it signals,
// queues and sorts. The helpers build filesets, requests and receipt times. The state tests count
// signals around setter calls, where the steps within a test build on one another. The analysis
// tests submit requests first, then hand a state to the controller and look the revision ids up in
// the lists it fills. The status tests feed plain numbers to the conversion functions, which need
// no controller object.
KioskFileset fileset(uint revisionId, KioskFileset::Status status, bool updateAvailable = false)
{
    KioskFileset entry;
    entry.set_fileset_revision_id(revisionId);
    entry.set_status(status);
    // Set only when true, because a field set to false is still present in the message. An entry
    // built without the flag therefore has no such field at all, and comparisons of serialized
    // entries stay exact.
    if (updateAvailable)
        entry.set_update_available(true);
    return entry;
}

// Builds one portal request. The logout flag is left unset unless asked for, so
// has_has_logged_out() is false for an ordinary request; writing false into it would already make
// the field present.
gpb_kiosk::Request request(std::initializer_list<KioskFileset> filesets, const char* user = "ann",
                           bool loggedOut = false)
{
    gpb_kiosk::Request r;
    for (const KioskFileset& entry : filesets)
        *r.add_filesets_to_modify() = entry;
    r.set_logged_in_user_name(user);
    if (loggedOut)
        r.set_has_logged_out(true);
    return r;
}

// Gives a receipt time that lies the stated number of milliseconds in the past, so the age rules
// can be tested without waiting. A 51 s old request is made by moving the present time back by
// 51000 * 1000000 ns.
QDeadlineTimer receivedAgo(qint64 ms)
{
    QDeadlineTimer received = QDeadlineTimer::current(Qt::CoarseTimer);
    // The seconds argument stays 0 and the whole time goes in as nanoseconds. Reading, writing and
    // creating the timer all use the coarse clock; mixing clock types could shift the age, since
    // they need not share a zero point.
    received.setPreciseDeadline(0, received.deadlineNSecs() - ms * 1000000, Qt::CoarseTimer);
    return received;
}

// Holds the five output lists of one analysis. They all have the same type, so the compiler would
// not notice two of them swapped in the call below; the order here follows the order of the
// arguments.
struct Lists {
    KioskFilesetList install, uninstall, reinstall, failed, enrolment;
    void analyze(KioskServerController& controller, const gpb_kiosk::ControllerState& state)
    {
        controller.analyzeRequestsAndDetermineActions(state, install, uninstall, reinstall, failed, enrolment);
    }
    // Reduces a list to its revision ids. Being a set, the result hides order and duplicates: a
    // fileset listed twice looks the same as one listed once.
    static std::set<uint> ids(const KioskFilesetList& list)
    {
        std::set<uint> result;
        for (const KioskFileset& entry : list)
            result.insert(entry.fileset_revision_id());
        return result;
    }
};

// Runs all steps on one controller, so each expected count depends on what the steps before it
// left behind. "Downloading" gives a signal the first time and none the second, because the setter
// compares with the stored value. A step moved or inserted can change the counts of those after
// it.
TEST(KioskServerControllerState, OnlyEffectiveChangesReachThePortals)
{
    KioskServerController controller;
    QSignalSpy changed(&controller, &KioskServerController::stateChanged);
    gpb_kiosk::KioskCategoryResponse categories;
    gpb_kiosk::KioskCategory* category = categories.add_categories();
    category->set_id(1);
    category->set_parent_id(0);
    category->set_name("Office");

    // The number in emitted is for this call alone, since the spy is cleared before each step.
    struct Step {
        const char* name;
        std::function<void()> call;
        int emitted;
    };
    // NaN is unequal to itself, so comparing a new NaN with a stored one reports a difference.
    // That is why both NaN steps expect a signal, while 0.5 after 0.5 expects none.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Most setters signal exactly when the stored value changes. The invite URL is the exception:
    // it is stored but expects 0 signals, and portals get it with the next change, here the
    // running reboot installation.
    const Step steps[] = {
        {"status text", [&] { controller.setCurrentStatusText("Downloading"); }, 1},
        {"the same status text", [&] { controller.setCurrentStatusText("Downloading"); }, 0},
        {"progress", [&] { controller.setCurrentProgress(0.5); }, 1},
        {"the same progress", [&] { controller.setCurrentProgress(0.5); }, 0},
        {"NaN progress", [&] { controller.setCurrentProgress(nan); }, 1},
        {"NaN progress again", [&] { controller.setCurrentProgress(nan); }, 1},
        {"reboot message and detail", [&] { controller.setRebootMessage("Restart", "Tonight"); }, 1},
        {"only the detail", [&] { controller.setRebootMessage("Restart", "Now"); }, 1},
        {"the same reboot message", [&] { controller.setRebootMessage("Restart", "Now"); }, 0},
        {"empty categories over none", [&] { controller.setCategoryResponse({}); }, 0},
        {"categories", [&] { controller.setCategoryResponse(categories); }, 1},
        {"the same categories", [&] { controller.setCategoryResponse(categories); }, 0},
        {"invite URL", [&] { controller.setInviteUrl("https://invite.example/1", "Org"); }, 0},
        {"reboot installation running", [&] { controller.setRebootInstallRunning(true); }, 1},
        {"still running", [&] { controller.setRebootInstallRunning(true); }, 0},
        {"reboot installation started", [&] { controller.setRebootFsInstallationStarted(); }, 1},
        {"started again", [&] { controller.setRebootFsInstallationStarted(); }, 0},
        {"test hook clears should_reboot", [&] { controller.QAsetShouldReboot(false); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Without this the counts would add up over the steps, and last() below could return a
        // signal from an earlier step.
        changed.clear();
        step.call();
        EXPECT_EQ(changed.count(), step.emitted);
        if (!changed.isEmpty()) {
            // Protobuf messages have no equality operator, so the serialized bytes are compared.
            // This also notices a field that is set on one side and absent on the other, which
            // comparing getter values would miss.
            const auto sent = changed.last().at(0).value<gpb_kiosk::ControllerState>();
            EXPECT_EQ(sent.SerializeAsString(), controller.currentControllerState().SerializeAsString())
                << "always the whole state";
        }
    }
    const gpb_kiosk::ControllerState& state = controller.currentControllerState();
    EXPECT_EQ(state.status_text(), "Downloading");
    EXPECT_EQ(state.message_detail(), "Now");
    EXPECT_EQ(state.itunes_vpp_url(), "https://invite.example/1") << "stored, carried by the next change";
    EXPECT_EQ(state.vpp_organization_name(), "Org");
    // A null URL removes both fields, even though an organization name is passed along with it.
    // The checks ask for presence, because an empty string left in the field would still be sent
    // to the portals.
    controller.setInviteUrl(QString(), "ignored");
    EXPECT_FALSE(controller.currentControllerState().has_itunes_vpp_url());
    EXPECT_FALSE(controller.currentControllerState().has_vpp_organization_name());
}

// The setter compares the whole message with the stored one: the same state twice gives one signal
// in total, not two.
TEST(KioskServerControllerState, AWholeStateIsTakenOnlyWhenItDiffers)
{
    KioskServerController controller;
    QSignalSpy changed(&controller, &KioskServerController::stateChanged);
    gpb_kiosk::ControllerState state;
    *state.add_fileset() = fileset(1, KioskFileset::INSTALLED);
    controller.setCurrentControllerState(state);
    controller.setCurrentControllerState(state);
    EXPECT_EQ(changed.count(), 1);
    gpb_kiosk::ControllerState withDefault = state;
    withDefault.set_connected(false); // set to its default: no longer the same message
    controller.setCurrentControllerState(withDefault);
    EXPECT_EQ(changed.count(), 2);
}

// A state may list a revision more than once. Revision 9 stands at indexes 0 and 2 with 10 between
// them, so an update that stopped at the first match would leave index 2 behind. Both entries
// change in one call, and that call gives one signal.
TEST(KioskServerControllerState, FilesetProgressChangesEveryEntryOfThatRevision)
{
    KioskServerController controller;
    gpb_kiosk::ControllerState state;
    *state.add_fileset() = fileset(9, KioskFileset::NOT_INSTALLED);
    *state.add_fileset() = fileset(10, KioskFileset::NOT_INSTALLED);
    *state.add_fileset() = fileset(9, KioskFileset::NOT_INSTALLED);
    controller.setCurrentControllerState(state);
    // Created after the state is set, so the signal from that call isn't counted.
    QSignalSpy changed(&controller, &KioskServerController::stateChanged);

    controller.setProgressStatusForFileset(9, kFSDownloading, 1700000000u, 0.25f);
    ASSERT_EQ(changed.count(), 1);
    const gpb_kiosk::ControllerState& now = controller.currentControllerState();
    for (int i : {0, 2}) {
        EXPECT_EQ(now.fileset(i).status(), KioskFileset::DOWNLOADING);
        EXPECT_EQ(now.fileset(i).status_time(), 1700000000u);
        EXPECT_FLOAT_EQ(now.fileset(i).progress(), 0.25f);
    }
    // Asks for presence rather than the value, since an absent time and a time of 0 read the same
    // through the getter.
    EXPECT_FALSE(now.fileset(1).has_status_time());

    // Repeats all four values, so nothing differs and nothing is signalled. Revision 11 in the
    // next call isn't in the state; it is ignored and not added as a new entry.
    controller.setProgressStatusForFileset(9, kFSDownloading, 1700000000u, 0.25f);
    controller.setProgressStatusForFileset(11, kFSActive, 1u, 1.0f);
    EXPECT_EQ(changed.count(), 1) << "no change, and a revision the state does not list";
    // The count goes from 1 to 3: the first NaN differs from 0.25, and the second differs from the
    // first because NaN never equals itself.
    controller.setProgressStatusForFileset(9, kFSDownloading, 1700000000u, std::nanf(""));
    controller.setProgressStatusForFileset(9, kFSDownloading, 1700000000u, std::nanf(""));
    EXPECT_EQ(changed.count(), 3) << "a NaN progress always counts as a change";
}

// Two entries share revision 4. Looking up and merging both work on the first of them, unlike
// setProgressStatusForFileset(), which changes every entry of the revision.
TEST(KioskServerControllerState, FilesetLookupAndMerge)
{
    KioskServerController controller;
    gpb_kiosk::ControllerState state;
    KioskFileset first = fileset(4, KioskFileset::INSTALLED);
    first.add_dependencies()->set_fileset_revision_id(1);
    first.mutable_dependencies(0)->set_version(1);
    *state.add_fileset() = first;
    *state.add_fileset() = fileset(4, KioskFileset::NOT_INSTALLED);
    controller.setCurrentControllerState(state);

    EXPECT_EQ(controller.filesetWithId(4).status(), KioskFileset::INSTALLED) << "the first entry";
    // An unknown id raises an exception instead of returning an empty entry, so callers have to be
    // ready for NoFilesetException. The try block is written out because the message text is
    // checked too.
    try {
        controller.filesetWithId(5);
        ADD_FAILURE() << "no exception";
    } catch (const NoFilesetException& error) {
        EXPECT_STREQ(error.what(), "Unable to find a fileset with that id");
    }

    QSignalSpy changed(&controller, &KioskServerController::stateChanged);
    // updateFileset() reports through this signal and not through stateChanged, so a listener on
    // stateChanged alone doesn't learn of a merged fileset.
    QSignalSpy updated(&controller, &KioskServerController::statusUpdated);
    // The patch leaves the status unset on purpose of the merge check: only fields that are
    // present overwrite the stored entry. Its one dependency joins the one already there, giving
    // 2.
    KioskFileset patch;
    patch.set_fileset_revision_id(4);
    patch.set_error_message("disk full");
    patch.add_dependencies()->set_fileset_revision_id(2);
    patch.mutable_dependencies(0)->set_version(1);
    controller.updateFileset(patch);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(updated.count(), 1);
    const KioskFileset merged = controller.filesetWithId(4);
    EXPECT_EQ(merged.status(), KioskFileset::INSTALLED) << "fields not set in the patch stay";
    EXPECT_EQ(merged.error_message(), "disk full");
    EXPECT_EQ(merged.dependencies_size(), 2) << "repeated fields are appended";
    // The signal carries the entry after merging, not the patch. A receiver gets the complete
    // fileset, with the status the patch never mentioned.
    EXPECT_EQ(updated.first().at(0).value<KioskFileset>().SerializeAsString(), merged.SerializeAsString());
    EXPECT_FALSE(controller.currentControllerState().fileset(1).has_error_message());

    // For an unknown revision updateFileset() does nothing: it doesn't throw as filesetWithId()
    // does, and the count stays at 1.
    patch.set_fileset_revision_id(99);
    controller.updateFileset(patch);
    EXPECT_EQ(updated.count(), 1);
}

// A request is queued if it has at least one fileset or the logout flag; with neither it is
// dropped without a signal. Queued requests keep the order in which they were submitted.
TEST(KioskServerControllerQueue, RequestsWithoutFilesetsOrLogoutAreNotQueued)
{
    KioskServerController controller;
    QSignalSpy added(&controller, &KioskServerController::requestAdded);
    controller.submitRequest(request({}));
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(controller.getOutstandingRequests().isEmpty());
    controller.submitRequest(request({}, "ann", true));
    controller.submitRequest(request({fileset(3, KioskFileset::INSTALLED)}));
    EXPECT_EQ(added.count(), 2);
    const QList<gpb_kiosk::Request> queued = controller.getOutstandingRequests();
    ASSERT_EQ(queued.size(), 2);
    EXPECT_TRUE(queued[0].has_logged_out());
    EXPECT_EQ(queued[1].filesets_to_modify(0).fileset_revision_id(), 3u);
    // Takes the flag off the queued request but leaves the request itself in the queue, which is
    // why index 0 can still be read afterwards. Emptying the queue is the separate call below.
    controller.clearHasLoggedOut();
    EXPECT_FALSE(controller.getOutstandingRequests()[0].has_has_logged_out());
    controller.clearOutstandingRequests();
    EXPECT_TRUE(controller.getOutstandingRequests().isEmpty());
}

// Submits one request per row to a single controller and analyzes them all in one pass. Every row
// has its own revision id, so its result can be followed through the five lists without the rows
// affecting each other. A new row needs an unused id.
TEST(KioskServerControllerAnalysis, EachRequestedFilesetGoesToTheListItsStatusesCallFor)
{
    hxtest::FakePlatformServices platform;
    gpb_kiosk::ControllerState state;
    // The status in now goes into the state, wanted into the request. The update flag also travels
    // with the request, not with the state.
    struct Row {
        const char* name;
        uint id;
        KioskFileset::Status now; // in the state
        KioskFileset::Status wanted;
        bool updateAvailable;
        const char* list; // "install", "uninstall", "reinstall", "failed", "enrolment" or "" for none
    };
    // Rows 4 and 5 have the same statuses and differ only in the update flag: with it the fileset
    // is installed again, without it nothing happens. In rows 13 and 14 the missing enrolment
    // decides, whatever was asked. Row 9 is a portal reporting a failure rather than asking for
    // work. Rows 6 and 12 show that a running download is left alone.
    const Row rows[] = {
        {"install a fileset not installed", 1, KioskFileset::NOT_INSTALLED, KioskFileset::INSTALLED, false, "install"},
        {"install after a failure", 2, KioskFileset::INSTALL_FAILED, KioskFileset::INSTALLED, false, "install"},
        {"store app not installed", 3, KioskFileset::APP_STORE_NO_VPP_USER, KioskFileset::APP_STORE_INSTALLED, false,
         "install"},
        {"installed, update available", 4, KioskFileset::INSTALLED, KioskFileset::INSTALLED, true, "install"},
        {"installed, no update", 5, KioskFileset::INSTALLED, KioskFileset::INSTALLED, false, ""},
        {"downloading asked to install", 6, KioskFileset::DOWNLOADING, KioskFileset::INSTALLED, false, ""},
        {"uninstall an installed one", 7, KioskFileset::INSTALLED, KioskFileset::NOT_INSTALLED, false, "uninstall"},
        {"uninstall one not installed", 8, KioskFileset::NOT_INSTALLED, KioskFileset::NOT_INSTALLED, false, ""},
        {"portal failed to install", 9, KioskFileset::WAITING_FOR_INSTALLATION, KioskFileset::INSTALL_FAILED, false,
         "failed"},
        {"reinstall an installed one", 10, KioskFileset::INSTALLED, KioskFileset::REINSTALL, false, "reinstall"},
        {"reinstall after a failure", 11, KioskFileset::INSTALL_FAILED, KioskFileset::REINSTALL, false, "reinstall"},
        {"reinstall while downloading", 12, KioskFileset::DOWNLOADING, KioskFileset::REINSTALL, false, ""},
        {"enrolment missing, asked to install", 13, KioskFileset::MDM_ENROLLMENT_MISSING, KioskFileset::INSTALLED,
         false, "enrolment"},
        {"enrolment missing, asked to uninstall", 14, KioskFileset::MDM_ENROLLMENT_MISSING,
         KioskFileset::NOT_INSTALLED, false, "enrolment"},
        {"a status asked for that means nothing here", 15, KioskFileset::INSTALLED, KioskFileset::DOWNLOADING, false,
         ""},
    };
    KioskServerController controller;
    for (const Row& row : rows) {
        *state.add_fileset() = fileset(row.id, row.now);
        controller.submitRequest(request({fileset(row.id, row.wanted, row.updateAvailable)}));
    }
    Lists lists;
    lists.analyze(controller, state);
    const std::map<std::string, const KioskFilesetList*> byName{{"install", &lists.install},
                                                                {"uninstall", &lists.uninstall},
                                                                {"reinstall", &lists.reinstall},
                                                                {"failed", &lists.failed},
                                                                {"enrolment", &lists.enrolment}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row is checked against all five lists, so one that lands in a second list fails as
        // well. An empty list name matches none of the keys, which makes the expected count 0
        // everywhere.
        for (const auto& [name, list] : byName)
            EXPECT_EQ(Lists::ids(*list).count(row.id), name == row.list ? 1u : 0u) << name;
    }
    // The lists carry the filesets as the portal sent them.
    for (const KioskFileset& entry : lists.uninstall)
        EXPECT_EQ(entry.status(), KioskFileset::NOT_INSTALLED);
    // The analysis only reads the filesets and doesn't empty the queue. Unless
    // clearOutstandingRequests() is called, the same requests are there for the next analysis.
    EXPECT_EQ(controller.getOutstandingRequests().size(), int(std::size(rows))) << "the queue stays";
}

// Revision 20 is first asked to be reinstalled, then to be uninstalled. Only the second wish may
// show up; if both did, the fileset would be reinstalled and removed from one pass.
TEST(KioskServerControllerAnalysis, TheLaterRequestForARevisionCounts)
{
    hxtest::FakePlatformServices platform;
    gpb_kiosk::ControllerState state;
    *state.add_fileset() = fileset(20, KioskFileset::INSTALLED);
    KioskServerController controller;
    controller.submitRequest(request({fileset(20, KioskFileset::REINSTALL)}));
    controller.submitRequest(request({fileset(20, KioskFileset::NOT_INSTALLED)}));
    Lists lists;
    lists.analyze(controller, state);
    EXPECT_TRUE(lists.reinstall.isEmpty());
    EXPECT_EQ(Lists::ids(lists.uninstall), std::set<uint>{20});
}

TEST(KioskServerControllerAnalysis, ModelProfilesAndUnknownFilesets)
{
    hxtest::FakePlatformServices platform;
    hxtest::LogFile log;
    gpb_kiosk::ControllerState state;
    // Revision 30 is known to the state only through this profile; there is no fileset entry for
    // it. Revision 31 below is in neither place.
    gpb_kiosk::ModelProfile* profile = state.add_profiles();
    profile->set_profile_id("com.example.wifi");
    profile->set_fs_id(30);
    profile->set_version(1);
    KioskServerController controller;
    // Names 30 twice around the unknown 31, so the unknown one must not stop the processing of
    // what follows it.
    controller.submitRequest(request({fileset(30, KioskFileset::INSTALLED), fileset(31, KioskFileset::INSTALLED),
                                      fileset(30, KioskFileset::INSTALLED)}));
    Lists lists;
    lists.analyze(controller, state);
    // A profile's fileset counts as having the status it asks for: INSTALLED is not "not installed".
    EXPECT_TRUE(lists.install.isEmpty());
    // Comparing with a list of one line checks the level, the exact text and that it is written
    // once.
    EXPECT_EQ(log.containing("found a command for fileset id: 31 that is not in the kiosk state"),
              QStringList{"DEBUG Catalog::syncWithKioskController() found a command for fileset id: 31 that is not in "
                          "the kiosk state. Ignoring it."});

    // A new controller is needed because the first one still holds its INSTALLED requests in the
    // queue. The failure report for 30 reaches the failed list although only a profile names that
    // fileset.
    KioskServerController other;
    other.submitRequest(request({fileset(30, KioskFileset::INSTALL_FAILED)}));
    Lists failed;
    failed.analyze(other, state);
    EXPECT_EQ(Lists::ids(failed.failed), std::set<uint>{30});
}

// A logout request doubles as the wish to start an installation. It is accepted only if it is
// recent and nobody else is at the console; an empty console name and "loginwindow" both count as
// nobody, so bob is accepted there.
TEST(KioskServerControllerAnalysis, AStartInstallationCountsOnceWhenFreshAndFromTheConsoleUser)
{
    struct Case {
        const char* name;
        const char* console;
        const char* requester;
        qint64 ageMs;
        bool accepted;
        const char* logged; // the INFO line, or null
    };
    // The limit lies between 50.9 s and 51 s. The 50.9 s case leaves about 100 ms until it would
    // be too old, so nothing slow belongs between submitting and analyzing. An old request is
    // dropped with a line at INFO, one from another user without such a line.
    const Case cases[] = {
        {"console user, 10 s ago", "ann", "ann", 10000, true, nullptr},
        {"nobody at the console", "", "ann", 10000, true, nullptr},
        {"the login window at the console", "loginwindow", "bob", 10000, true, nullptr},
        {"just under 51 s", "ann", "ann", 50900, true, nullptr},
        {"51 s", "ann", "ann", 51000, false, "INFO [analyzeRequestsAndDetermineActions] Dropping a Start Installation received 51 s ago"},
        {"60 s", "ann", "ann", 60000, false, "INFO [analyzeRequestsAndDetermineActions] Dropping a Start Installation received 60 s ago"},
        {"another user at the console", "bob", "ann", 10000, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Platform, log and controller are made anew for each case, and the log file is named
        // after the case, so no console name, line or flag carries over.
        hxtest::FakePlatformServices platform;
        platform.setConsoleUserName(QString::fromLatin1(c.console));
        hxtest::LogFile log(LogLevel::INFO, QString::fromLatin1(c.name) + ".log");
        KioskServerController controller;
        controller.submitRequest(request({}, c.requester, true), receivedAgo(c.ageMs));
        Lists lists;
        lists.analyze(controller, gpb_kiosk::ControllerState());
        EXPECT_EQ(controller.hasLoggedOut(), c.accepted);
        // Reading with hasLoggedOut() leaves the request in place, whereas this call consumes it:
        // the first one returns true, the next one false.
        EXPECT_EQ(controller.takeStartInstallationRequest(), c.accepted);
        EXPECT_FALSE(controller.takeStartInstallationRequest()) << "taken once";
        EXPECT_EQ(log.messages(), c.logged ? QStringList{QString::fromLatin1(c.logged)} : QStringList());

        // The queued request lost its logout: a second analysis accepts nothing more.
        EXPECT_FALSE(controller.getOutstandingRequests().at(0).has_has_logged_out());
        // Clears the flag left by the accepted request, so that anything seen below comes from the
        // second analysis. The check above has to come first, because this call also strips the
        // flag from queued requests and would hide whether the analysis had done so.
        controller.clearHasLoggedOut();
        lists.analyze(controller, gpb_kiosk::ControllerState());
        EXPECT_FALSE(controller.hasLoggedOut());
        EXPECT_FALSE(controller.takeStartInstallationRequest());
    }
}

TEST(KioskServerControllerStatus, FilesetStatusesShowAsPortalStatuses)
{
    hxtest::LogFile log;
    // Both ends are included: {11, 19} stands for nine numbers, and a single number has the same
    // value twice.
    struct Range {
        int from, to;
        KioskFileset::Status status;
    };
    // The whole table, range by range.
    const Range table[] = {
        {-149, -149, KioskFileset::NOT_INSTALLED}, {-52, -50, KioskFileset::NOT_INSTALLED},
        {-32, -32, KioskFileset::NOT_INSTALLED}, {-7, -7, KioskFileset::NOT_INSTALLED},
        {1, 1, KioskFileset::NOT_INSTALLED}, {5, 6, KioskFileset::NOT_INSTALLED}, {9, 9, KioskFileset::NOT_INSTALLED},
        {11, 19, KioskFileset::NOT_INSTALLED}, {22, 26, KioskFileset::NOT_INSTALLED},
        {30, 30, KioskFileset::NOT_INSTALLED}, {94, 99, KioskFileset::NOT_INSTALLED},
        {112, 112, KioskFileset::NOT_INSTALLED}, {132, 138, KioskFileset::NOT_INSTALLED},
        {210, 210, KioskFileset::NOT_INSTALLED}, {220, 220, KioskFileset::NOT_INSTALLED},
        {299, 299, KioskFileset::NOT_INSTALLED}, {666, 666, KioskFileset::NOT_INSTALLED},
        {3500, 3501, KioskFileset::NOT_INSTALLED}, {3600, 3601, KioskFileset::NOT_INSTALLED},
        {3700, 3703, KioskFileset::NOT_INSTALLED},
        {-5, -5, KioskFileset::WAITING_FOR_INSTALLATION}, {2, 2, KioskFileset::DOWNLOADING},
        {3, 3, KioskFileset::INSTALLING}, {10, 10, KioskFileset::INSTALLING}, {21, 21, KioskFileset::INSTALLING},
        {4, 4, KioskFileset::INSTALLED}, {7, 7, KioskFileset::INSTALLED}, {2048, 2049, KioskFileset::INSTALLED},
        {8, 8, KioskFileset::INSTALL_FAILED}, {113, 113, KioskFileset::INSTALL_FAILED},
        {130, 131, KioskFileset::INSTALL_FAILED}, {2050, 2050, KioskFileset::INSTALL_FAILED},
        {3000, 3001, KioskFileset::INSTALL_FAILED},
        {104, 104, KioskFileset::APP_STORE_VPP_USER_NOT_ASSOCIATED}, {101, 101, KioskFileset::APP_STORE_FATAL_ERROR},
        {102, 102, KioskFileset::APP_STORE_LICENSE_ASSOCIATED}, {103, 103, KioskFileset::APP_STORE_NOT_ENOUGH_LICENSES},
        {105, 105, KioskFileset::APP_STORE_NO_LICENSE_NEEDED}, {106, 106, KioskFileset::APP_STORE_NO_VPP_USER},
        {107, 107, KioskFileset::APP_STORE_VPP_USER_RETIRED}, {108, 108, KioskFileset::APP_STORE_NO_VPP_TOKEN},
        {109, 109, KioskFileset::APP_STORE_INSTALLED}, {110, 110, KioskFileset::APP_STORE_INSTALLING},
        {111, 111, KioskFileset::APP_STORE_ASSET_NOT_DEVICE_ASSIGNABLE},
        {1024, 1024, KioskFileset::WAITING_FOR_DOWNLOAD}, {2051, 2051, KioskFileset::MDM_ENROLLMENT_MISSING},
        {114, 114, KioskFileset::MDM_OS_UPDATE_PREPARING},
    };
    for (const Range& range : table) {
        for (int number = range.from; number <= range.to; ++number) {
            SCOPED_TRACE(number);
            EXPECT_EQ(KioskServerController::convertFilesetStatusToKioskStatus(FilesetStatusValue(number)),
                      range.status);
        }
    }
    // Many listed numbers give NOT_INSTALLED, which is also the answer for unknown ones. Only the
    // silent log shows that they are listed and didn't fall through to the default.
    EXPECT_TRUE(log.messages().isEmpty()) << "listed numbers are expected";

    // Numbers outside the table, among them gaps such as 27 to 29. Each must leave one line. The
    // search is for text within a line, so no number here may begin another: 12 beside 129 would
    // be counted twice.
    for (int number : {0, 20, 27, 28, 29, 100, 115, 129, -1, 5000}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(KioskServerController::convertFilesetStatusToKioskStatus(FilesetStatusValue(number)),
                  KioskFileset::NOT_INSTALLED);
        EXPECT_EQ(log.containing(QStringLiteral("Unexpected status %1").arg(number)).size(), 1);
    }
}

TEST(KioskServerControllerStatus, PortalStatusesBackToFilesetStatuses)
{
    // Indexed by the number of the portal status: 0 gives 25, 8 gives 104. Statuses 3 and 6 both
    // give 21, so the way back can't tell them apart. The 22 entries match the loop bounds; a new
    // status needs both extended.
    const int expected[] = {25, -5, 2, 21, 4, 18, 21, 8, 104, 101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 1024,
                            2051, 114};
    for (int status = 0; status <= 21; ++status) {
        SCOPED_TRACE(status);
        EXPECT_EQ(int(KioskServerController::convertKioskStatusToFilesetStatus(KioskFileset::Status(status))),
                  expected[status]);
    }
    // INVALID and 22, the first number past the table, give an error status rather than a harmless
    // default.
    EXPECT_EQ(KioskServerController::convertKioskStatusToFilesetStatus(KioskFileset::INVALID), kFSError);
    EXPECT_EQ(KioskServerController::convertKioskStatusToFilesetStatus(KioskFileset::Status(22)), kFSError);
    // Not inverses of each other.
    EXPECT_EQ(KioskServerController::convertKioskStatusToFilesetStatus(
                  KioskServerController::convertFilesetStatusToKioskStatus(kFSIdle)),
              kFSAvailableInKiosk);
}

TEST(KioskServerControllerStatus, WhichPortalStatusesMeanNotInstalled)
{
    // The loop covers every number from 0 to 22, so a status missing from this set must return
    // false, not merely go untested. 22 is one past the last status in the conversion test and
    // counts as false.
    const std::set<int> notInstalled{0, 7, 8, 9, 11, 12, 13, 14, 15, 18, 20};
    for (int status = 0; status <= 22; ++status) {
        SCOPED_TRACE(status);
        EXPECT_EQ(is_not_installed_status(KioskFileset::Status(status)), notInstalled.count(status) == 1);
    }
    EXPECT_FALSE(is_not_installed_status(KioskFileset::INVALID));
}

} // namespace
