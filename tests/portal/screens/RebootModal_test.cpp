// The reboot dialog's countdowns, views and install lock, driven tick by tick against a
// scripted client, lock service and application list; and the locked-device dialog's texts.
#include "portal/src/screens/reboot/DesktopLockedDeviceModalState.h"
#include "portal/src/screens/reboot/DesktopRebootModalState.h"

#include "support/FakeServerApi.h"
#include "support/PortalTestEnvironment.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// The expected date strings count from this instant: kNow + 3600 must print as 18:00:00.000. They
// therefore hold where formatDeadline() works out to UTC, and changing this number means changing
// those literals too.
constexpr long kNow = 1740848400;   // 2025-03-01 17:00:00 UTC

// Stands in for the lock service and completes before lock() or unlock() returns, so a test can
// read the calls straight after the dialog acts. The list keeps the order, which lets a test tell
// a released lock ("lock", "unlock") from one still held.
class RecordingLock : public InstallLockService {
public:
    void lock(Completion<NoValue> done = {}) override
    {
        setLocked(true);
        calls << "lock";
        if (done)
            done(Outcome<NoValue>::success({}));
    }
    void unlock(Completion<NoValue> done = {}) override
    {
        setLocked(false);
        calls << "unlock";
        if (done)
            done(Outcome<NoValue>::success({}));
    }
    QStringList calls;
};

// Keeps the listeners of the latest subscription so that a test can push lists and errors at a
// chosen moment. send() and fail() call them unchecked, so a dialog has to be open first.
class ScriptedApplications : public RunningApplicationsService {
public:
    std::shared_ptr<StreamSubscription> applications(ListListener onList, ErrorListener onError = {}) override
    {
        m_onList = std::move(onList);
        m_onError = std::move(onError);
        ++listeners;
        // The subscription holds a plain pointer to this object, so the object has to outlive the
        // dialog that subscribed. A count back at 0 shows that the dialog let go of its
        // subscription.
        return std::make_shared<StreamSubscription>([this] { --listeners; });
    }
    void quit(const RunningApplication&, std::function<void()> done = {}) override
    {
        if (done)
            done();
    }
    void quitAll(std::function<void()> done = {}) override
    {
        if (done)
            done();
    }
    void send(int count)
    {
        QList<RunningApplication> list;
        // The first field starts at 1, which gives each entry a distinct non-zero value; send(0)
        // delivers an empty list, the condition for the idle countdown.
        for (int i = 0; i < count; ++i)
            list.append(RunningApplication{i + 1, QStringLiteral("App %1").arg(i), std::nullopt, std::nullopt});
        m_onList(list);
    }
    void fail() { m_onError(std::make_exception_ptr(std::runtime_error("no runner"))); }
    int listeners = 0;

private:
    ListListener m_onList;
    ErrorListener m_onError;
};

// Each test opens a dialog on a given status, feeds it an application list and then calls tick()
// by hand. Ticks and the clock are independent here: ticks() moves the countdowns, while a
// deadline passes only when the test sets a new current time.
class RebootModal : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUnitTestCurrentTime(kNow);
        // tickMs() hands out a reference to a value shared by the dialogs, so it has to be changed
        // before one is opened and put back in TearDown(). At one hour the dialog's own timer
        // cannot add a tick to the exact counts below.
        DesktopRebootModalState::tickMs() = 3600 * 1000;   // the tests tick themselves
    }
    void TearDown() override
    {
        // The dialog goes first, while the fixed clock and the long tick are still in force.
        modal.reset();
        setUnitTestCurrentTime(0);
        DesktopRebootModalState::tickMs() = 1000;
    }

    // The status reaches the dialog asynchronously, so this waits until it has arrived; ticking
    // earlier would run against a dialog that knows no deadlines. A failed ASSERT leaves just this
    // helper, not the calling test.
    void open(const RebootStatus& status)
    {
        api.reboot = status;
        modal = std::make_unique<DesktopRebootModalState>(api, lock, applications, translate,
                                                          DesktopRebootModalState::Window{[this] { windowCalls << "show"; },
                                                                                          [this] { windowCalls << "ifHidden"; }});
        modal->open();
        ASSERT_TRUE(portaltest::waitUntil([&] { return modal->rebootStatus() == status; }));
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            modal->tick();
    }
    static RebootStatus pending()
    {
        RebootStatus status;
        status.shouldReboot = true;
        return status;
    }

    // The dialog is given the doubles above it by reference. Declared last but one, it is
    // destroyed before them even if TearDown() did not reset it.
    portaltest::FakeServerApi api;
    RecordingLock lock;
    ScriptedApplications applications;
    TranslateEn translate;
    std::unique_ptr<DesktopRebootModalState> modal;
    QStringList windowCalls;
};

// With applications open and no deadline set, ticking changes nothing: no countdown, no lock, and
// the user may close the dialog.
TEST_F(RebootModal, NoDeadlinesWithApplicationsRunning)
{
    open(pending());
    applications.send(2);
    ticks(5);
    EXPECT_EQ(modal->deadlineLine(), "");
    EXPECT_TRUE(modal->closingAllowed());
    EXPECT_FALSE(modal->idleCountdown());
    EXPECT_TRUE(lock.calls.isEmpty());
    EXPECT_EQ(modal->title(), "A system restart is required");
}

TEST_F(RebootModal, IdleCountdownStartsTheRebootAfter120Ticks)
{
    open(pending());
    applications.send(0);
    modal->tick();
    // The tick that starts the countdown sets 120 without taking one off. After 119 more it stands
    // at 1, and the 121st tick sends the reboot.
    EXPECT_EQ(modal->idleCountdown(), 120);
    EXPECT_EQ(windowCalls, QStringList{"show"});
    EXPECT_EQ(modal->deadlineLine(), "Installation will begin automatically in 120 second(s)");
    ticks(119);
    EXPECT_EQ(modal->idleCountdown(), 1);
    EXPECT_FALSE(api.sent.contains("reboot"));
    // The window is shown outright once, at the start of the countdown; each of the following 119
    // ticks only asks for it to be shown if hidden.
    EXPECT_EQ(windowCalls.count("ifHidden"), 119);
    modal->tick();
    EXPECT_EQ(api.sent, QStringList{"reboot"});
    EXPECT_TRUE(modal->progressMode());
    EXPECT_EQ(lock.calls, QStringList{"lock"});
}

TEST_F(RebootModal, AnApplicationOpenedStopsTheIdleCountdown)
{
    open(pending());
    applications.send(0);
    ticks(10);
    // One tick to set 120 and nine to count: 120 - 9 = 111.
    EXPECT_EQ(modal->idleCountdown(), 111);
    applications.send(1);
    modal->tick();
    EXPECT_FALSE(modal->idleCountdown());
    EXPECT_EQ(modal->deadlineLine(), "");
    // An error of the list counts as running applications.
    applications.send(0);
    // No tick runs between the empty list and the error, so the error has to override a list that
    // would have allowed the countdown.
    applications.fail();
    ticks(3);
    EXPECT_FALSE(modal->idleCountdown());
}

// A soft deadline alone takes away closing but forces nothing. The value -1 marks that state and
// is not counted down, so further ticks leave it as it is and send no reboot.
TEST_F(RebootModal, SoftDeadlinePassedWithoutForcedOne)
{
    RebootStatus status = pending();
    status.softRebootDeadline = kNow - 60;
    open(status);
    applications.send(1);
    // Closing is refused as soon as the status is known, before the first tick.
    EXPECT_FALSE(modal->closingAllowed());
    modal->tick();
    EXPECT_EQ(modal->deadlineCountdown(), -1);
    EXPECT_EQ(windowCalls, QStringList{"show"});
    EXPECT_EQ(modal->deadlineLine(), "The device now needs to be restarted");
    ticks(3);
    EXPECT_EQ(modal->deadlineCountdown(), -1);
    EXPECT_FALSE(api.sent.contains("reboot"));
}

// Unlike the idle countdown, this one runs although an application is open. The arithmetic is the
// same: 120 on the first tick, 1 after 119 more, reboot on the next.
TEST_F(RebootModal, ForcedDeadlinePassedCountsDownAndRestarts)
{
    RebootStatus status = pending();
    status.forcedRebootDeadline = kNow - 1;
    open(status);
    applications.send(1);
    modal->tick();
    EXPECT_EQ(modal->deadlineCountdown(), 120);
    EXPECT_EQ(modal->deadlineLine(), "Installation will begin automatically in 120 second(s)");
    ticks(119);
    EXPECT_EQ(modal->deadlineCountdown(), 1);
    EXPECT_FALSE(api.sent.contains("reboot"));
    modal->tick();
    EXPECT_EQ(api.sent, QStringList{"reboot"});
}

TEST_F(RebootModal, SoftThenForcedDeadlineGoesMinusOneMinusTwoThen120)
{
    RebootStatus status = pending();
    status.softRebootDeadline = kNow - 100;
    status.forcedRebootDeadline = kNow + 2;
    open(status);
    applications.send(1);
    modal->tick();
    EXPECT_EQ(modal->deadlineCountdown(), -1);
    // The forced deadline is still ahead: its date is the line.
    EXPECT_EQ(modal->deadlineLine(),
              "The device will restart at " + DesktopRebootModalState::formatDeadline(kNow + 2));
    setUnitTestCurrentTime(kNow + 3);
    modal->tick();
    // The tick that notices the forced deadline moves from -1 to -2, and the countdown proper
    // begins one tick later at 120.
    EXPECT_EQ(modal->deadlineCountdown(), -2);
    modal->tick();
    EXPECT_EQ(modal->deadlineCountdown(), 120);
}

// A user who has already watched part of the idle countdown does not get a fresh 120 when the
// forced deadline passes.
TEST_F(RebootModal, IdleCountdownCarriesOverIntoTheForcedOne)
{
    RebootStatus status = pending();
    status.forcedRebootDeadline = kNow + 100;
    open(status);
    applications.send(0);
    ticks(76);
    // 76 ticks give 120 - 75 = 45. The next tick hands that value to the deadline countdown and
    // takes one off in the same step, hence 44.
    EXPECT_EQ(modal->idleCountdown(), 45);
    setUnitTestCurrentTime(kNow + 101);
    modal->tick();
    EXPECT_FALSE(modal->idleCountdown());
    EXPECT_EQ(modal->deadlineCountdown(), 44);
    modal->tick();
    EXPECT_EQ(modal->deadlineCountdown(), 43);
}

// A reboot that was requested but never reported as running must not leave the device locked. The
// dialog waits 60 ticks for confirmation, then leaves progress mode and unlocks.
TEST_F(RebootModal, UnconfirmedRequestReleasesTheLockAfter60Ticks)
{
    open(pending());
    applications.send(0);
    modal->startReboot();
    EXPECT_TRUE(modal->progressMode());
    EXPECT_FALSE(modal->closingAllowed());
    ticks(59);
    EXPECT_TRUE(modal->progressMode());
    modal->tick();
    EXPECT_FALSE(modal->progressMode());
    EXPECT_EQ(lock.calls, (QStringList{"lock", "unlock"}));
    // No idle countdown again in this dialog.
    ticks(5);
    // The application list is still empty, so a new countdown would start here if the earlier
    // attempt were not remembered; it would lead to the same unanswered request again.
    EXPECT_FALSE(modal->idleCountdown());
    EXPECT_TRUE(modal->closingAllowed());
}

TEST_F(RebootModal, RunningInstallationTakesTheLockUntilTheDaemonIsSilentFor180Ticks)
{
    open(pending());
    RebootStatus running = pending();
    running.rebootInstallRunning = true;
    running.progress = 0.5;
    running.statusText = QStringLiteral("Installing Foo");
    // Pushes a status to the open dialog, as opposed to the one it fetched on opening. Progress
    // mode and the lock follow at once, without a tick.
    api.emitReboot(running);
    EXPECT_TRUE(modal->progressMode());
    EXPECT_EQ(lock.calls, QStringList{"lock"});
    EXPECT_DOUBLE_EQ(modal->progress(), 0.5);
    EXPECT_EQ(modal->statusText(), "Installing Foo");
    // Silence is counted in ticks from here: after 179 the lock is still held, and the 180th
    // releases it.
    api.socket = false;
    ticks(179);
    EXPECT_TRUE(modal->progressMode());
    modal->tick();
    EXPECT_FALSE(modal->progressMode());
    EXPECT_EQ(lock.calls, (QStringList{"lock", "unlock"}));
}

TEST_F(RebootModal, ClosingInProgressModeUnlocksAndWithoutLockSendsNothing)
{
    open(pending());
    modal->dispose();
    // The lock double is shared by both halves of the test, so this also proves the record is
    // empty before the second dialog adds its pair.
    EXPECT_TRUE(lock.calls.isEmpty());
    EXPECT_EQ(applications.listeners, 0);

    open(pending());
    modal->startReboot();
    modal->dispose();
    EXPECT_EQ(lock.calls, (QStringList{"lock", "unlock"}));
}

TEST_F(RebootModal, DatesOfTheDeadlineLine)
{
    RebootStatus status = pending();
    status.softRebootDeadline = kNow + 3600;
    status.forcedRebootDeadline = kNow + 7200;
    open(status);
    EXPECT_EQ(DesktopRebootModalState::formatDeadline(kNow + 3600), "2025-03-01 18:00:00.000");
    // With both deadlines ahead, the line names the soft one, and the dialog can still be closed.
    EXPECT_EQ(modal->deadlineLine(), "Admin requests that you restart the device by 2025-03-01 18:00:00.000");
    EXPECT_TRUE(modal->closingAllowed());
    bool closed = false;
    QObject::connect(modal.get(), &DesktopRebootModalState::closeRequested, [&] { closed = true; });
    modal->requestClose();
    EXPECT_TRUE(closed);
}

TEST_F(RebootModal, DeadlineLinesInGermanAndFrench)
{
    RebootStatus status = pending();
    status.forcedRebootDeadline = kNow + 3600;
    TranslateDe de;
    DesktopRebootModalState german(api, lock, applications, de, {});
    api.reboot = status;
    german.open();
    ASSERT_TRUE(portaltest::waitUntil([&] { return german.rebootStatus() == status; }));
    EXPECT_EQ(german.deadlineLine(), "Das Gerät wird am 2025-03-01 18:00:00.000 neu gestartet");
    EXPECT_EQ(german.startLabel(), "Installation starten");
    german.dispose();

    // Removing the forced deadline leaves the soft one to pick the text, so the two dialogs
    // between them cover both kinds of line.
    status.forcedRebootDeadline = RebootStatus::kNoDeadline;
    status.softRebootDeadline = kNow + 3600;
    TranslateFr fr;
    DesktopRebootModalState french(api, lock, applications, fr, {});
    api.reboot = status;
    french.open();
    ASSERT_TRUE(portaltest::waitUntil([&] { return french.rebootStatus() == status; }));
    EXPECT_EQ(french.deadlineLine(),
              QString::fromUtf8("L'administrateur vous demande de redémarrer l'appareil d'ici à 2025-03-01 18:00:00.000"));
    EXPECT_EQ(french.title(), QString::fromUtf8("L'installation va devoir redémarrer"));
}

TEST(LockedDeviceModal, MissingDeviceWithoutOrganisationTexts)
{
    portaltest::FakeServerApi api;
    TranslateEn en;
    DesktopLockedDeviceModalState missing(true, api, en);
    missing.open();
    // The organisation texts are empty, so their arrival changes nothing that could be waited for;
    // the short pause gives the reply time to come in before the fallback texts are checked.
    QTest::qWait(10);
    EXPECT_EQ(missing.title(), "Device Missing");
    EXPECT_EQ(missing.body(),
              "This device has been reported missing. Self-service Kiosk is not available. Please contact your administrator.");
    EXPECT_FALSE(missing.showsPhone());
    EXPECT_FALSE(missing.showsFootnote());
    EXPECT_EQ(missing.icon(), "assets/icons/query.svg");
}

TEST(LockedDeviceModal, MissingDeviceWithOrganisationTexts)
{
    portaltest::FakeServerApi api;
    api.organization = {"  Return to IT  ", " Thanks ", " +41 44 000 00 00 "};
    TranslateEn en;
    DesktopLockedDeviceModalState missing(true, api, en);
    missing.open();
    // The phone appears once the organisation's reply is in, which makes it the signal that the
    // other texts can be read too.
    ASSERT_TRUE(portaltest::waitUntil([&] { return missing.showsPhone(); }));
    EXPECT_EQ(missing.body(), "Return to IT");
    EXPECT_EQ(missing.phone(), "+41 44 000 00 00");
    // Outer spaces are trimmed before the link is built; inner ones become %20 and the plus sign
    // stays as it is.
    EXPECT_EQ(missing.phoneUrl(), "tel:+41%2044%20000%2000%2000");
    EXPECT_EQ(missing.footnote(), "Thanks");
}

TEST(LockedDeviceModal, LockedDeviceFixedTexts)
{
    portaltest::FakeServerApi api;
    TranslateDe de;
    DesktopLockedDeviceModalState locked(false, api, de);
    // No waiting here: the texts for a locked device are fixed and are there as soon as open()
    // returns.
    locked.open();
    EXPECT_EQ(locked.title(), "Gerät gesperrt");
    EXPECT_EQ(locked.body(), "Dieses Gerät ist derzeit gesperrt. Der Selbstbedienungskiosk ist derzeit nicht erreichbar.");
    EXPECT_TRUE(locked.showsFootnote());
    EXPECT_EQ(locked.footnote(), "Bitte kontaktieren Sie Ihren Administrator.");
}

} // namespace
