// The home screen's coordination against a scripted client: the catalogue fetch with its
// errors, the locked- and missing-device dialogs, the tray icon, the category filter after a
// fetch, the reboot dialog and the invitation check.
#include "portal/src/screens/ConnectionCheck.h"
#include "portal/src/screens/home/DesktopHomeScreenState.h"

#include "support/FakeServerApi.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

using portaltest::waitUntil;

// The status object must be allocated here, before its field is set. It sits behind a shared
// pointer and make_shared gives each call a new one, so changing one entry's status leaves the
// other entries alone. With no category argument the entry belongs to no category.
FilesetModel fileset(qint64 id, const QString& title, FilesetType type = FilesetType::app,
                     std::optional<qint64> categoryId = std::nullopt)
{
    FilesetModel model;
    model.filesetRevisionId = id;
    model.title = title;
    model.type = type;
    model.categoryId = categoryId;
    model.installationStatus = std::make_shared<FilesetInstallationStatusModel>();
    model.installationStatus->status = FilesetStatus::notInstalled;
    return model;
}

// Without a parent id the category is a top-level one; category(2, "Tools", 1) hangs Tools below
// category 1.
FilesetCategoryModel category(qint64 id, const QString& name, std::optional<qint64> parent = std::nullopt)
{
    FilesetCategoryModel model;
    model.id = id;
    model.name = name;
    model.parentId = parent;
    return model;
}

// Keeps the order of the entries, so comparing the result checks sorting as well as filtering. The
// cast is dereferenced directly, which requires every entry to be a FilesetView.
QStringList titles(const QList<QObject*>& entries)
{
    QStringList out;
    for (auto* entry : entries)
        out << qobject_cast<FilesetView*>(entry)->title();
    return out;
}

// The hooks built in make() capture this fixture, and the screens live in the test bodies. They
// are therefore destroyed before the members that the hooks write to.
class HomeScreen : public ::testing::Test {
protected:
    portaltest::FakeServerApi api;
    TranslateEn en;
    VppInvites invites;
    // Stays empty until the screen calls the tray hook, so a test can tell "not decided yet" from
    // "hidden".
    std::optional<bool> trayVisible;
    bool windowVisible = false;
    int windowShown = 0;
    QList<std::pair<bool, bool>> restartChanges;   // (applied wanted, new wants)

    // Returns a screen that has not been started, so a test can attach its signal spies and script
    // the client before start() sets things going.
    std::unique_ptr<DesktopHomeScreenState> make()
    {
        DesktopHomeScreenState::Hooks hooks;
        hooks.setTrayVisible = [this](bool visible) { trayVisible = visible; };
        // Read at the moment the screen asks, so a test may flip windowVisible while the screen is
        // running.
        hooks.windowVisible = [this] { return windowVisible; };
        hooks.invitationsSupported = [] { return true; };
        hooks.showAndFocusWindow = [this] { ++windowShown; };
        hooks.rebootStatusChanged = [this](const RebootStatus& a, const RebootStatus& b) {
            // Reduces both statuses to plain bools: (true, false) means that a restart was wanted
            // before and no longer is.
            restartChanges.append({a.shouldReboot == true, b.shouldReboot == true});
        };
        return std::make_unique<DesktopHomeScreenState>(api, en, invites, hooks);
    }
    // Every fetch asked for (at least fetches of them) has been answered and handled.
    bool settle(DesktopHomeScreenState& screen, int fetches = 0)
    {
        return waitUntil([&] {
            return api.filesetFetches >= fetches && api.filesetAnswers == api.filesetFetches && !screen.loading();
        });
    }
};

TEST_F(HomeScreen, FetchesAfterTheFirstFrameSortsAndRefetchesOnAppList)
{
    // The three entries cover both sorting rules. Updates come first, so "Zeta update" leads
    // despite its Z. The rest is ordered without regard to case; by character code "Beta" would
    // come before "alpha".
    api.filesets = {fileset(1, "Beta"), fileset(2, "Zeta update", FilesetType::update), fileset(3, "alpha")};
    auto screen = make();
    QSignalSpy reports(screen.get(), &DesktopHomeScreenState::reportStatus);
    screen->start();
    // start() itself sends no request. The first fetch needs a turn of the event loop, which the
    // wait on the next line provides.
    EXPECT_EQ(api.filesetFetches, 0);
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1 && !screen->loading(); }));
    EXPECT_EQ(titles(screen->entries()), (QStringList{"Zeta update", "alpha", "Beta"}));
    EXPECT_EQ(screen->countText(), "3");
    EXPECT_EQ(reports.size(), 3);

    // userNotifications fetches nothing; appList fetches again from the event loop, the
    // catalogue staying as it is meanwhile.
    api.emitUpdate(ServerUpdate::userNotifications);
    api.emitUpdate(ServerUpdate::appList);
    api.emitUpdate(ServerUpdate::appList);
    EXPECT_EQ(api.filesetFetches, 1);
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 2; }));
    EXPECT_FALSE(screen->loading());
    EXPECT_EQ(screen->countText(), "3");
    // Keeps the event loop running a little longer, so that a second fetch queued by the burst
    // would be counted before the check.
    QTest::qWait(20);
    EXPECT_EQ(api.filesetFetches, 2);   // one fetch for the burst
    // Coming back to this screen fetches within the call itself, unlike an update: the count is 3
    // with no wait in between.
    screen->didPopNext();
    EXPECT_EQ(api.filesetFetches, 3);
}

// A daemon that has just started greets the portal before it has read its offer again: its
// empty list is shown as still loading ("-", no "no results"), and the offer once it is told.
TEST_F(HomeScreen, AnOfferNotYetToldIsLoadingNotAnEmptyCatalogue)
{
    // With known false the client answers with an offer that has not been told yet, which the
    // screen must keep apart from an empty one.
    api.known = false;
    auto screen = make();
    screen->start();
    // Waits for the answer and not for loading() to end, because loading is expected to stay on
    // here.
    ASSERT_TRUE(waitUntil([&] { return api.filesetAnswers == 1; }));
    // The answer may be counted before the screen has handled it; the short wait lets the handling
    // finish, so the checks do not pass too early.
    QTest::qWait(20);
    EXPECT_TRUE(screen->loading());
    EXPECT_EQ(screen->countText(), "-");

    api.known = true;
    api.filesets = {fileset(1, "Beta")};
    api.emitUpdate(ServerUpdate::appList);
    ASSERT_TRUE(settle(*screen, 2));
    EXPECT_EQ(screen->countText(), "1");

    // Told, an empty offer is one of nothing.
    api.filesets.clear();
    // The list is as empty as in the first fetch, but now the offer is known, so the count reads
    // "0" where it read "-" before.
    api.emitUpdate(ServerUpdate::appList);
    ASSERT_TRUE(settle(*screen, 3));
    EXPECT_EQ(screen->countText(), "0");
}

// An entry keeps its view (and with it its action area) across refreshes and takes the new
// data; a fileset that left the catalogue loses its view.
TEST_F(HomeScreen, RefreshesKeepEachFilesetsViewAndDropTheGoneOnes)
{
    api.filesets = {fileset(1, "Beta"), fileset(2, "Gamma")};
    auto screen = make();
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1 && !screen->loading(); }));
    const QList<QObject*> before = screen->entries();
    ASSERT_EQ(before.size(), 2);
    // A guarded pointer, because the view is expected to be destroyed: it turns null then, while
    // the raw pointer in the list would dangle.
    QPointer<QObject> gamma = before[1];
    // Attached after the first fetch, so a signal counted here comes from the refresh with the new
    // title.
    QSignalSpy betaRedrawn(qobject_cast<FilesetView*>(before[0]), &FilesetView::changed);

    api.filesets = {fileset(1, "Beta renamed"), fileset(3, "Alpha")};
    api.emitUpdate(ServerUpdate::appList);
    ASSERT_TRUE(settle(*screen, 2));
    const QList<QObject*> after = screen->entries();
    EXPECT_EQ(titles(after), (QStringList{"Alpha", "Beta renamed"}));
    // The same object at a new place: Beta was at index 0 and moves to 1 because "Alpha" now sorts
    // before it. Identity is matched by revision id 1, as the title has changed.
    EXPECT_EQ(after[1], before[0]);
    EXPECT_GE(betaRedrawn.size(), 1);
    // Waits because the dropped view may be destroyed from the event loop after the refresh, not
    // during it.
    EXPECT_TRUE(waitUntil([&] { return gamma.isNull(); }));
}

// The notice over the catalogue: whenever one of the two links is down, or the device is not
// enrolled; the text names the link that is down.
TEST_F(HomeScreen, NoConnectionNoticeFollowsBothLinksAndTheEnrolment)
{
    // The first four flags are the input, the last two the expectation. clientText picks the
    // client's message when true and the server's when false, and is ignored for rows where no
    // notice is shown.
    struct Row {
        const char* name;
        bool hasState;
        bool serverLink;
        bool socket;
        bool enrolled;
        bool shown;
        bool clientText;
    };
    // The last row settles the precedence. With the socket down and the device not enrolled the
    // server text is expected, while the same broken socket on an enrolled device gives the client
    // text.
    const Row rows[] = {
        {"all up", true, true, true, true, false, false},
        {"no state yet", false, false, true, true, true, false},
        {"daemon without server", true, false, true, true, true, false},
        {"daemon gone", true, true, false, true, true, true},
        {"not enrolled", true, true, true, false, true, false},
        {"not enrolled and daemon gone", true, true, false, false, true, false},
    };
    // One screen serves all the rows and is not started: the notice is worked out from the
    // client's current state at each call, so changing the fake between calls is enough.
    auto screen = make();
    for (const Row& row : rows) {
        if (row.hasState) {
            api.state = ControllerState{};
            api.state->connected = row.serverLink;
            api.state->enrolled = row.enrolled;
        } else {
            // Clears what the previous row left. Having no state at all must show the notice too,
            // even with the socket up.
            api.state.reset();
        }
        api.socket = row.socket;
        EXPECT_EQ(screen->noConnectionShown(), row.shown) << row.name;
        if (row.shown) {
            EXPECT_EQ(screen->noConnectionText(),
                      row.clientText ? ConnectionCheck::clientMessage(en) : ConnectionCheck::serverMessage(en))
                << row.name;
        }
    }
}

TEST_F(HomeScreen, TypeAndStatusDropDownsNarrowTheEntries)
{
    api.filesets = {fileset(1, "macOS", FilesetType::update), fileset(2, "Firefox"), fileset(3, "Wi-Fi", FilesetType::profile)};
    // Makes the profile the one installed entry, so that the two status filters below split the
    // catalogue into Wi-Fi and the other two.
    api.filesets[2].installationStatus->status = FilesetStatus::installed;
    auto screen = make();
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1 && !screen->loading(); }));
    QStringList labels;
    for (const auto& option : screen->typeOptions())
        labels << option.toMap().value("label").toString();
    EXPECT_EQ(labels, QStringList({"All Types", "Apps", "Profiles", "Updates"}));
    EXPECT_EQ(screen->typeIndex(), 0);

    screen->setTypeFilter(int(FilesetType::profile));
    EXPECT_EQ(titles(screen->entries()), QStringList{"Wi-Fi"});
    // The index is the position in the option list, not the value of the type: "All Types" is 0,
    // "Apps" 1 and "Profiles" 2.
    EXPECT_EQ(screen->typeIndex(), 2);
    // -1 takes the type filter off. The two filters combine, so leaving it on profiles would make
    // the following notInstalled list empty.
    screen->setTypeFilter(-1);
    screen->setStatusFilter(int(FilesetStatusFilter::notInstalled));
    EXPECT_EQ(titles(screen->entries()), QStringList({"macOS", "Firefox"}));
    screen->setStatusFilter(int(FilesetStatusFilter::installed));
    EXPECT_EQ(titles(screen->entries()), QStringList{"Wi-Fi"});

    // The chosen type disappears from the catalogue: the drop-down goes back to "All Types".
    screen->setStatusFilter(-1);
    screen->setTypeFilter(int(FilesetType::profile));
    // Removes Wi-Fi, the catalogue's one profile, while the type filter still points at profiles.
    api.filesets.removeLast();
    api.emitUpdate(ServerUpdate::appList);
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 2 && !screen->loading(); }));
    EXPECT_EQ(screen->typeIndex(), 0);
    // Shows that the filter itself was dropped and not just the index: a remaining profile filter
    // would leave no entries.
    EXPECT_EQ(screen->entries().size(), 2);
}

TEST_F(HomeScreen, SearchNarrowsTheEntriesAndTheCount)
{
    api.filesets = {fileset(1, "Firefox"), fileset(2, "Chrome")};
    auto screen = make();
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1 && !screen->loading(); }));
    // Created after the first fetch, so the redraws of loading are not counted and what arrives
    // comes from the search.
    QSignalSpy redraws(screen.get(), &DesktopHomeScreenState::changed);
    // Lower-case "fire" has to find "Firefox", so the search ignores case.
    screen->setSearchText("fire");
    EXPECT_GE(redraws.size(), 1);
    EXPECT_EQ(titles(screen->entries()), QStringList{"Firefox"});
    EXPECT_EQ(screen->countText(), "1");
}

// The failure is held as an exception_ptr, which keeps the concrete exception type that the screen
// tells the cases apart by. lockedDialogs is the expected number of showLockedModal signals.
struct FailureCase {
    const char* name;
    std::exception_ptr failure;
    bool error;
    int lockedDialogs;
};

class HomeScreenFailures : public HomeScreen, public testing::WithParamInterface<FailureCase> {};

// Runs good, failing and good fetch in a row on one screen, so it covers both what a failure shows
// and how it goes away again. The entry "Kept" must survive the failure.
TEST_P(HomeScreenFailures, KeepTheCatalogueAndShowTheRightThing)
{
    api.filesets = {fileset(1, "Kept")};
    auto screen = make();
    QSignalSpy locked(screen.get(), &DesktopHomeScreenState::showLockedModal);
    QSignalSpy unlocked(screen.get(), &DesktopHomeScreenState::hideLockedModal);
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1 && !screen->loading(); }));
    // A good fetch asks for the locked dialog to be closed even if none was opened, so the count
    // starts at 1.
    EXPECT_EQ(unlocked.size(), 1);

    api.filesetsFailure = GetParam().failure;
    screen->getFilesets();
    ASSERT_TRUE(settle(*screen));
    EXPECT_EQ(screen->hasError(), GetParam().error);
    EXPECT_EQ(locked.size(), GetParam().lockedDialogs);
    EXPECT_EQ(titles(screen->entries()), QStringList{"Kept"});

    // The next good fetch clears the error and closes a locked dialog.
    api.filesetsFailure = nullptr;
    screen->getFilesets();
    ASSERT_TRUE(settle(*screen));
    EXPECT_FALSE(screen->hasError());
    // One signal for each of the two good fetches; the failed one in between adds none, whatever
    // its type.
    EXPECT_EQ(unlocked.size(), 2);
}

// Three outcomes: time-out, general and not-found failures set the error, a cancelled request
// shows nothing, and a locked or missing device opens the dialog instead of the error. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Failures, HomeScreenFailures,
    testing::Values(FailureCase{"timeout", std::make_exception_ptr(ServerApiTimeoutException()), true, 0},
                    FailureCase{"general", std::make_exception_ptr(ServerApiException()), true, 0},
                    FailureCase{"notFound", std::make_exception_ptr(ServerApiNotFoundException()), true, 0},
                    FailureCase{"cancelled", std::make_exception_ptr(ServerApiCancelledException()), false, 0},
                    FailureCase{"locked", std::make_exception_ptr(ServerApiDeviceLockedException()), false, 1},
                    FailureCase{"missing", std::make_exception_ptr(ServerApiDeviceMissingException()), false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeScreen, MissingDeviceAsksForTheMissingDialog)
{
    api.state->trackingState = TrackingState::missing;
    // Makes the very first fetch fail, so the dialog has to open without a catalogue ever having
    // been loaded.
    api.filesetsFailure = std::make_exception_ptr(ServerApiDeviceMissingException());
    auto screen = make();
    QSignalSpy locked(screen.get(), &DesktopHomeScreenState::showLockedModal);
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return locked.size() == 1; }));
    // The signal's first argument carries the choice of dialog; true stands for the missing
    // device.
    EXPECT_TRUE(locked.at(0).at(0).toBool());
}

// An empty enrolled or tracking value means that the state is not known, which the screen treats
// differently from false or untracked.
struct TrayCase {
    const char* name;
    std::optional<bool> enrolled;
    bool filesets;
    bool locked;
    std::optional<TrackingState> tracking;
    bool visible;
};

class HomeScreenTray : public HomeScreen, public testing::WithParamInterface<TrayCase> {};

TEST_P(HomeScreenTray, VisibilityFollowsStateAndCatalogue)
{
    const auto& c = GetParam();
    api.state->enrolled = c.enrolled;
    api.state->trackingState = c.tracking;
    api.locked.locked = c.locked;
    if (c.filesets)
        api.filesets = {fileset(1, "x")};
    auto screen = make();
    screen->start();
    // The hook leaves a value even when the icon is to be hidden, so this wait also works for the
    // rows expecting false.
    ASSERT_TRUE(waitUntil([&] { return trayVisible.has_value(); }));
    EXPECT_EQ(*trayVisible, c.visible);
}

// Not being enrolled, or not knowing it, hides the icon, and "notEnrolled" shows that a catalogue
// and a lock do not outweigh that. On an enrolled device a catalogue, a lock or an unknown
// tracking state is enough to show it. Empty, unlocked and tracked leaves it hidden.
INSTANTIATE_TEST_SUITE_P(
    Tray, HomeScreenTray,
    testing::Values(TrayCase{"notEnrolled", false, true, true, std::nullopt, false},
                    TrayCase{"catalogue", true, true, false, TrackingState::tracked, true},
                    TrayCase{"emptyAndTracked", true, false, false, TrackingState::tracked, false},
                    TrayCase{"locked", true, false, true, TrackingState::tracked, true},
                    TrayCase{"trackingUnknown", true, false, false, std::nullopt, true},
                    TrayCase{"enrolledUnknown", std::nullopt, false, false, TrackingState::untracked, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeScreen, CategoryFilterOnAVanishedCategoryIsResetAfterTheFetch)
{
    // Tools is a child of Software, and Hammer sits in Tools. Software has no fileset of its own,
    // yet it must be listed because its child has one.
    api.categories = {category(1, "Software"), category(2, "Tools", 1), category(3, "Games")};
    api.filesets = {fileset(1, "Hammer", FilesetType::app, 2), fileset(2, "Chess", FilesetType::app, 3)};
    auto screen = make();
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1 && !screen->loading(); }));
    const QVariantList rows = screen->categoryRows();
    ASSERT_EQ(rows.size(), 3);   // All Categories, Games, Software (Tools collapsed)
    EXPECT_EQ(rows[0].toMap()["name"], "All Categories");
    EXPECT_TRUE(rows[0].toMap()["selected"].toBool());
    EXPECT_EQ(rows[1].toMap()["name"], "Games");
    EXPECT_EQ(rows[2].toMap()["name"], "Software");
    EXPECT_TRUE(rows[2].toMap()["hasChildren"].toBool());

    // Opens Software, so Tools appears as the fourth row, directly below its parent and one level
    // deeper.
    screen->toggleCategory(1);
    ASSERT_EQ(screen->categoryRows().size(), 4);
    EXPECT_EQ(screen->categoryRows()[3].toMap()["depth"], 1);
    screen->selectCategory(3);
    EXPECT_EQ(titles(screen->entries()), QStringList{"Chess"});
    EXPECT_TRUE(screen->categoryRows()[1].toMap()["selected"].toBool());
    EXPECT_FALSE(screen->categoryRows()[0].toMap()["selected"].toBool());

    // Chess was the only fileset in Games. The category list of the fake stays unchanged, so it is
    // the lack of filesets that makes the selected category vanish.
    api.filesets = {fileset(1, "Hammer", FilesetType::app, 2)};
    screen->getFilesets();
    ASSERT_TRUE(settle(*screen));
    EXPECT_FALSE(screen->searchAndFilter().category.value().has_value());
    // With the filter still on category 3 this list would be empty, leaving the user with a blank
    // catalogue and no row to explain it.
    EXPECT_EQ(titles(screen->entries()), QStringList{"Hammer"});

    // 0 is the id of the "All Categories" row and is stored as no filter, not as a category
    // numbered 0.
    screen->selectCategory(0);
    EXPECT_FALSE(screen->searchAndFilter().category.value().has_value());
}

TEST_F(HomeScreen, RebootDialogFollowsTheStatusAndOpensOnceAfterADeadline)
{
    auto screen = make();
    QSignalSpy opened(screen.get(), &DesktopHomeScreenState::openRebootModal);
    QSignalSpy popped(screen.get(), &DesktopHomeScreenState::popRebootModal);
    screen->start();

    RebootStatus wants;
    wants.shouldReboot = true;
    // The status is handled within the call, so the counts can be checked without waiting.
    api.emitReboot(wants);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(windowShown, 1);
    EXPECT_TRUE(screen->rebootWanted());
    // The same wish again must not open a second dialog over the first one.
    api.emitReboot(wants);
    EXPECT_EQ(opened.size(), 1);

    RebootStatus done;
    done.shouldReboot = false;
    api.emitReboot(done);
    EXPECT_EQ(popped.size(), 1);
    EXPECT_FALSE(screen->rebootModalShown());
    // Three statuses have been sent so far. Their number is a lower bound, while the last pair is
    // checked exactly.
    ASSERT_GE(restartChanges.size(), 3);
    EXPECT_EQ(restartChanges.last(), std::make_pair(true, false));

    // A passed soft deadline opens the dialog from the deadline timer, once.
    RebootStatus late;
    late.softRebootDeadline = QDateTime::currentSecsSinceEpoch() - 5;
    api.emitReboot(late);
    // The deadline lies 5 seconds in the past, yet receiving the status opens nothing; that is
    // left to the timer awaited below.
    EXPECT_EQ(opened.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }, 5000));
    screen->closeRebootModal();
    // The first pop came from the withdrawn wish, the second from closing the dialog here.
    EXPECT_EQ(popped.size(), 2);
}

TEST_F(HomeScreen, InvitationsAreStoredOnlyWhenTheAnswerDiffers)
{
    VppOrganization beta{"beta", "https://b"};
    VppOrganization alpha{"Alpha", "https://a"};
    // Deliberately out of order, so that storing the answer has to sort it and the stored list
    // differs from what the server sends.
    api.vppInvites.activeInvitations = {beta, alpha};
    auto screen = make();
    QSignalSpy changes(&invites, &VppInvites::changed);
    screen->start();   // the first check runs with the window hidden
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; }));
    EXPECT_EQ(invites.model().activeInvitations.first().organizationName, "Alpha");
    EXPECT_TRUE(invites.hasActiveInvitations());

    // Later checks need a visible window; an answer in unsorted order counts as different.
    screen->_checkForVppInvitations();
    // The window is hidden, so this call sends nothing and the count stays at the one check from
    // start().
    EXPECT_EQ(api.vppFetches, 1);
    windowVisible = true;
    screen->_checkForVppInvitations();
    // The stored order is Alpha, beta and the answer is again beta, Alpha. The comparison sees the
    // order, so the same two invitations are stored a second time.
    ASSERT_TRUE(waitUntil([&] { return changes.size() == 2; }));

    // Now the answer matches the stored order exactly, so it must not be announced as a change.
    api.vppInvites.activeInvitations = {alpha, beta};
    screen->_checkForVppInvitations();
    ASSERT_TRUE(waitUntil([&] { return api.vppFetches == 3; }));
    // The request is counted before its answer is handled; without this pause the unchanged count
    // would prove nothing.
    QTest::qWait(20);
    EXPECT_EQ(changes.size(), 2);
}

TEST(VppInvitesHolder, SortsBothListsByLowerCaseName)
{
    VppInvites holder;
    VppInvitesModel model;
    // Compared in lower case, "alpha" comes before "alpha2" because it is a prefix of it, and both
    // come before "beta".
    model.activeInvitations = {{"beta", "u1"}, {"Alpha", "u2"}, {"alpha2", "u3"}};
    model.retiredOrganizations = {{"zeta", ""}, {"Eta", ""}};
    holder.update(model);
    QStringList active;
    for (const auto& row : holder.activeInvitations())
        active << row.toMap()["organizationName"].toString();
    EXPECT_EQ(active, (QStringList{"Alpha", "alpha2", "beta"}));
    EXPECT_EQ(holder.retiredOrganizations().first().toMap()["organizationName"], "Eta");

    // Retired organisations alone mean no pending invitation.
    model.activeInvitations.clear();
    // The model still holds its two retired organisations, so the result rests on the active list
    // alone.
    holder.update(model);
    EXPECT_FALSE(holder.hasActiveInvitations());
}

TEST_F(HomeScreen, InvitationsAreNotAskedForWithoutAServerLink)
{
    api.state->connected = false;
    auto screen = make();
    screen->start();
    // The catalogue is fetched even without the server link; waiting for it makes sure that the
    // start-up work has run before the invitation count is checked.
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1; }));
    // Even a call with true sends no request while the state reports no server link.
    screen->_checkForVppInvitations(true);
    EXPECT_EQ(api.vppFetches, 0);
    EXPECT_TRUE(screen->noConnectionShown());
}

TEST_F(HomeScreen, FailedInvitationCheckShowsTheErrorOnlyOnAnEmptyCatalogue)
{
    // The catalogue fetch itself succeeds but brings no entries, so the error awaited below comes
    // from the invitation check.
    api.vppFailure = std::make_exception_ptr(ServerApiTimeoutException());
    auto screen = make();
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return screen->hasError(); }));

    api.filesets = {fileset(1, "x")};
    screen->getFilesets();
    // A good fetch clears the error and fills the catalogue, which sets up the second half: the
    // same failure with something to show.
    ASSERT_TRUE(settle(*screen));
    // Needed because a check after the first one is skipped while the window is hidden.
    windowVisible = true;
    screen->_checkForVppInvitations();
    ASSERT_TRUE(waitUntil([&] { return api.vppFetches == 2; }));
    QTest::qWait(20);
    EXPECT_FALSE(screen->hasError());
}

TEST_F(HomeScreen, DisposeCancelsTheRunningFetch)
{
    auto screen = make();
    screen->start();
    ASSERT_TRUE(waitUntil([&] { return api.filesetFetches == 1 && !screen->loading(); }));
    api.filesets = {fileset(1, "x")};
    screen->getFilesets();
    // The second fetch is still unanswered here. Its answer would bring entry "x", so an empty
    // list afterwards shows that it was dropped.
    screen->dispose();
    QTest::qWait(20);
    EXPECT_TRUE(screen->entries().isEmpty());
    api.emitUpdate(ServerUpdate::appList);
    QTest::qWait(20);
    // Two requests, the one from start() and the explicit one: a disposed screen no longer reacts
    // to appList.
    EXPECT_EQ(api.filesetFetches, 2);
}

} // namespace
