// The verification step of a connected tick: when a full verification is due and that it reads
// the installed profiles afresh, the profile re-check after a change at the login window, and
// the FileVault re-check while the recovery-key profile is watched (a fake process runner
// stands in for fdesetup and profiles, a fake account database for the login records).
#include "support/FakeAccountDatabase.h"
#include "support/FakeProcessLauncher.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/services/ProfileHelper.h"

#include <QFile>
#include <QMutexLocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using hxtest::FakeProcessLauncher;

// Steps a simulated clock and calls continueVerification by hand, then counts signals and program
// launches to see which branch ran. SetUp puts the shared Catalog, server connection and
// preferences into a connected, idle state and installs a handler that writes profile lists from
// the fixture's members, so a test steers the tools by changing those members. The first call runs
// a full verification, and the tests of the lighter checks get that one out of the way before they
// move the clock.
const QString kFdesetup = QStringLiteral("/usr/bin/fdesetup");
const QString kProfiles = QStringLiteral("/usr/bin/profiles");
// Far from the epoch, so a verification that has never run is overdue at the first call.
constexpr long kStart = 1'700'000'000;

class MainControllerVerification : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::Catalog* catalog = HX::Catalog::instance();
        HX::ServerConnection* server = catalog->serverConnection();
        // These objects are singletons and keep what an earlier test left, so each flag that could
        // hold a verification back is reset.
        server->archived_ = server->blocked_ = server->busy_ = false;
        catalog->setConnected(true);
        m_prefs = HX::HXSingleton<HX::PrefManager>::instance();
        m_prefs->verifyRequested = false;
        // A day is longer than any clock step used here (the largest is 5000 s), so after the
        // first full verification no second one falls due unless a test shortens the interval.
        setInterval(86400);
        // The profile tool writes an empty list where it is told to.
        m_launcher.setHandler([this](const FakeProcessLauncher::Call& call) {
            // The output file is the third argument, and "-C" as the first selects the
            // computer-level list; other first arguments get the user list. A call of another
            // shape falls through and fails to start.
            if (call.program == kProfiles && call.arguments.size() == 3) {
                QFile out(call.arguments[2]);
                const QByteArray& entries = call.arguments[0] == QStringLiteral("-C") ? m_computerProfiles
                                                                                       : m_userProfiles;
                if (out.open(QIODevice::WriteOnly))
                    out.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>_computerlevel</key>"
                              "<array>" + entries + "</array></dict></plist>");
                return FakeProcessLauncher::exited();
            }
            if (call.program == kFdesetup)
                return m_fdesetup;
            return FakeProcessLauncher::failedToStart();
        });
        at(kStart);
    }

    // The lock is dropped at the inner brace, before writeConfig is called. A failing ASSERT
    // leaves this helper only, not the test that called it.
    void setInterval(qint32 seconds)
    {
        {
            QMutexLocker lock(&HX::PrefManager::configLock());
            m_prefs->fileCheckInterval = seconds;
        }
        // Into the file too: a request that fails and is retried reads the configuration again,
        // and a value held only in memory would then be lost.
        ASSERT_TRUE(m_prefs->writeConfig());
    }
    static void at(long seconds) { setUnitTestCurrentTime(seconds); }
    int callsOf(const QString& program) const
    {
        int count = 0;
        for (const auto& call : m_launcher.calls())
            count += call.program == program;
        return count;
    }

    FakeProcessLauncher m_launcher;
    hxtest::FakeAccountDatabase m_accounts;
    // The handler reads this member and the two lists when a program is launched, so a change in
    // the middle of a test applies from the next launch.
    FakeProcessLauncher::Result m_fdesetup = FakeProcessLauncher::exited("FileVault is On.\n");
    QByteArray m_computerProfiles; // <dict> entries the profile tool lists
    QByteArray m_userProfiles;
    HX::PrefManager* m_prefs = nullptr;
    HX::MainController m_controller;
};

TEST_F(MainControllerVerification, AFullVerificationIsDueOnlyAfterMoreThanTheInterval)
{
    setInterval(900);
    QSignalSpy verified(&m_controller, &HX::MainController::verifyDone);
    m_controller.continueVerification();
    // An ASSERT, because the later counts build on this first run at kStart.
    ASSERT_EQ(verified.count(), 1) << "the first one is always due";
    at(kStart + 900);
    m_controller.continueVerification();
    EXPECT_EQ(verified.count(), 1) << "exactly the interval is not enough";
    // The elapsed time must exceed the interval: 900 > 900 does not hold, 901 > 900 does.
    at(kStart + 901);
    m_controller.continueVerification();
    EXPECT_EQ(verified.count(), 2);
    // A request runs it at once, whatever the time.
    m_prefs->verifyRequested = true;
    // The clock has not moved since the last run, so only the request can cause this one, and
    // serving it clears the flag.
    m_controller.continueVerification();
    EXPECT_EQ(verified.count(), 3);
    EXPECT_FALSE(m_prefs->verifyRequested);
}

TEST_F(MainControllerVerification, AFullVerificationReadsTheInstalledProfilesAfresh)
{
    HX::ProfileHelper::getProfilesList(true);
    HX::ProfileHelper::getProfilesList(true);
    // Two reads and one launch prove the cache works; without that the counts below would say
    // nothing about it being dropped.
    ASSERT_EQ(callsOf(kProfiles), 1) << "the list is cached";

    m_controller.continueVerification(); // due: the cache is dropped
    HX::ProfileHelper::getProfilesList(true);
    // One launch more in total, whether the verification or the read after it refilled the cache.
    EXPECT_EQ(callsOf(kProfiles), 2);

    m_controller.continueVerification(); // not due: the cache stays
    HX::ProfileHelper::getProfilesList(true);
    EXPECT_EQ(callsOf(kProfiles), 2);
}

TEST_F(MainControllerVerification, NewUsersAtTheLoginWindowReCheckProfiles)
{
    QSignalSpy logins(&m_controller, &HX::MainController::guiLoginsChanged);
    m_accounts.addLogin("jo", "console");
    m_controller.continueVerification();
    EXPECT_EQ(logins.count(), 0) << "the full verification covers the first tick";

    // Ten seconds later no full verification is due, so the lighter check runs. It still sees jo
    // as new, so the first tick did not use up that change.
    at(kStart + 10);
    m_controller.continueVerification();
    EXPECT_EQ(logins.count(), 1);
    m_controller.continueVerification();
    EXPECT_EQ(logins.count(), 1) << "nothing changed since";

    // The list of logins grows, but the set of users on the console stays the same, and that set
    // is what counts.
    m_accounts.addLogin("ann", "ttys001"); // not at the login window
    m_controller.continueVerification();
    EXPECT_EQ(logins.count(), 1);
}

TEST_F(MainControllerVerification, EveryoneLeavingTheLoginWindowReChecksNothing)
{
    QSignalSpy logins(&m_controller, &HX::MainController::guiLoginsChanged);
    m_controller.continueVerification();
    // Plants jo as the last known login while the fake database holds none, so the next tick sees
    // the set go from one user to empty. That is a change, but no signal may follow.
    HX::LoggedOnUsers::setGuiLogins({QStringLiteral("jo")}); // jo was there before
    at(kStart + 10);
    m_controller.continueVerification();
    EXPECT_EQ(logins.count(), 0);
}

// Each later row changes one thing from the first: the second turns UseRecoveryKey off, the third
// takes the enrolment profile away. Both conditions are therefore needed for the watch.
TEST_F(MainControllerVerification, StartingWatchesTheRecoveryKeyProfileOnlyWhenEnrolledWithOne)
{
    const QByteArray enrolment = "<dict><key>ProfileType</key><string>Configuration</string>"
                                 "<key>ProfileIdentifier</key><string>com.halvex.mdm</string></dict>";
    const auto fileVault = [](bool useKey) {
        return QByteArray("<dict><key>ProfileItems</key><array><dict><key>PayloadType</key>"
                          "<string>com.apple.MCX.FileVault2</string><key>PayloadContent</key><dict>"
                          "<key>UseRecoveryKey</key>")
            + (useKey ? "<true/>" : "<false/>") + "</dict></dict></array></dict>";
    };
    struct Row {
        const char* name;
        QByteArray computer;
        QByteArray user;
        bool watched;
    };
    const Row rows[] = {
        {"enrolled, recovery key profile", enrolment, fileVault(true), true},
        {"enrolled, FileVault profile without a key", enrolment, fileVault(false), false},
        {"not enrolled", QByteArray(), fileVault(true), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this a row would be judged by the profiles cached for the row before it.
        HX::ProfileHelper::clearCache();
        m_computerProfiles = row.computer;
        m_userProfiles = row.user;
        // The watch is decided during setup, so each row needs a controller of its own.
        HX::MainController controller;
        controller.setup(nullptr, true);
        EXPECT_EQ(controller.recoveryKeyProfileWatchForTests(), row.watched);
    }
}

TEST_F(MainControllerVerification, TheFileVaultWatchAsksAtMostEvery301SecondsUntilAnAnswer)
{
    m_controller.setRecoveryKeyProfileWatchForTests(true);
    // The wait is measured from this run: at 300 s fdesetup has not been asked, at 301 s it is
    // asked once.
    m_controller.continueVerification(); // full verification at kStart
    m_fdesetup = FakeProcessLauncher::timedOut();

    at(kStart + 300);
    m_controller.continueVerification();
    EXPECT_EQ(callsOf(kFdesetup), 0);
    at(kStart + 301);
    m_controller.continueVerification();
    ASSERT_EQ(callsOf(kFdesetup), 1);
    const auto call = m_launcher.calls().back();
    EXPECT_EQ(call.arguments, (QStringList{QStringLiteral("status"), QStringLiteral("-extended")}));
    EXPECT_EQ(call.timeoutMs, 30000);
    EXPECT_TRUE(m_controller.recoveryKeyProfileWatchForTests()) << "no answer in time: asked again later";

    // The timed-out attempt at 301 s restarts the wait, so 601 s is too early and 602 s is the
    // next moment to ask.
    at(kStart + 301 + 300);
    m_controller.continueVerification();
    EXPECT_EQ(callsOf(kFdesetup), 1) << "the next attempt counts from the one that timed out";
    m_fdesetup = FakeProcessLauncher::exited("FileVault is On.\n");
    at(kStart + 301 + 301);
    m_controller.continueVerification();
    EXPECT_EQ(callsOf(kFdesetup), 2);
    EXPECT_FALSE(m_controller.recoveryKeyProfileWatchForTests());

    // Well past 301 s, yet short of the one-day interval, so neither the watch nor a full
    // verification may run.
    at(kStart + 5000);
    m_controller.continueVerification();
    EXPECT_EQ(callsOf(kFdesetup), 2) << "the watch has ended";
}

} // namespace
