// What the portal's window shows (its own code drawing offscreen, run as a desktop account)
// when a click meets the account's sign-out, and while the daemon restarts, against the
// project's fake of the daemon answering as the daemon does: a refused request gets the state
// back, the fileset carrying why, and the connection is closed right after that answer; a
// daemon that has just started greets with a state that has no server connection and no offer
// yet.
#include "support/FakeDaemon.h"
#include "support/PortalTestEnvironment.h"
#include "tests/support/ScreenProbe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using portaltest::waitUntil;

const char* const kNotDone = "Not done: this account is not signed in on this computer";

QJsonObject installedNotes()
{
    const QJsonObject fileset{{"filesetRevisionId", "4714"},
                              {"status", "INSTALLED"},
                              {"installability", "Installed"},
                              {"uninstallability", "Uninstallable"},
                              {"reinstallability", "Reinstallable"},
                              {"isVpp", false},
                              {"kioskInfo", QJsonObject{{"title", "Notes"}, {"version", "1.0"}}}};
    return portaltest::controllerStateMessage(QJsonArray{fileset});
}

class ScreensThroughASignOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run the portal as another account";
        ASSERT_TRUE(daemon.started()) << daemon.errorOutput().toStdString();
        daemon.greet(installedNotes());
        daemon.answer("clientStatusReq", {{"msgType", "clientStatusResp"},
                                          {"clientStatusResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                                           {"clientStatusJson", "{}"}}}});
        daemon.answer("getUserNotificationsReq",
                      {{"msgType", "getUserNotificationsResp"},
                       {"getUserNotificationsResp", QJsonObject{{"requestId", QJsonValue::Null}}}});
        QByteArray err;
        ASSERT_EQ(portaltest::writeDaemonConfiguration(daemon.port(), &err), 0) << err.toStdString();
        ::chmod(QFile::encodeName(portaltest::rootPath("/usr/local/etc/hxcld.plist")).constData(), 0644);
        for (const QString& path : {portaltest::tempDir(), portaltest::rootPath("/")})
            ::chmod(QFile::encodeName(path).constData(), 0711);
        ASSERT_TRUE(portal.start(QStringLiteral(HX_PORTAL_PROBE), portaltest::rootPath("/"),
                                 portaltest::tempPath("portal-home"), true));
    }
    std::string tail() { return portal.output().right(4000).toStdString(); }
    // The details page alone on screen: the navigator takes no click while it moves a page in.
    bool detailsShown()
    {
        return portal.waitForScreen(
            [](const QString& s) { return s.contains("Reinstall") && !s.contains("Items:"); }, 20000);
    }

    portaltest::FakeDaemon daemon;
    hxtest::ScreenProbe portal;
};

// Reinstall pressed on a fileset's details just after the account signed out, before the
// portal's own check found out: the daemon refuses it and closes the connection. The window
// says the request was not done and why, and keeps saying it through the close and the
// reconnect, on the details page the user is on.
TEST_F(ScreensThroughASignOut, ARefusedClickSaysNotDoneThroughTheDaemonsClose)
{
    ASSERT_TRUE(portal.waitForText("Notes", 30000)) << tail();
    ASSERT_TRUE(portal.click("Notes")) << tail();
    ASSERT_TRUE(detailsShown()) << tail();
    // Right after the portal's question was answered: its next check is seconds away, so the
    // click is the first frame the daemon sees after the sign-out.
    daemon.discardEvents();
    ASSERT_TRUE(waitUntil([&] { return daemon.waitForEvent("received", 50).value("msgType").toString() == "clientStatusReq"; },
                          10000))
        << tail();
    daemon.signOut();
    ASSERT_TRUE(portal.click("Reinstall")) << tail();
    const QJsonObject refused = daemon.waitForEvent("refused", 10000);
    ASSERT_EQ(refused.value("msgType").toString(), "reinstallReq") << tail();

    ASSERT_TRUE(portal.waitForText(kNotDone, 10000)) << tail();
    const qsizetype told = portal.screens().size();
    portal.watch(3000);
    for (const QString& shown : portal.screensSince(told))
        EXPECT_TRUE(shown.contains(kNotDone)) << shown.toStdString();
    EXPECT_TRUE(portal.screen().contains("Back")) << "still on the details page: " << portal.screen().toStdString();
    EXPECT_TRUE(portal.screen().contains("This account is not signed in on this computer, so nothing can be installed"));
}

// The daemon stops and starts again while a fileset's details are open: the page stays, and
// until the daemon has its offer again (its first states have no server connection and no
// offer) the catalogue keeps what it held; once the daemon is connected again it shows it.
TEST_F(ScreensThroughASignOut, TheDaemonsRestartKeepsThePageTheUserIsOn)
{
    ASSERT_TRUE(portal.waitForText("Notes", 30000)) << tail();
    ASSERT_TRUE(portal.click("Notes")) << tail();
    ASSERT_TRUE(detailsShown()) << tail();

    daemon.stop();
    daemon.greet(QJsonObject{{"msgType", "controllerState"}, {"controllerState", QJsonObject{}}});
    daemon.start();
    ASSERT_FALSE(daemon.waitForEvent("connected", 20000).isEmpty()) << tail();
    ASSERT_TRUE(portal.waitForText("Connection to the server failed", 10000)) << tail();
    const qsizetype restarted = portal.screens().size();
    portal.watch(2000);
    daemon.greet(installedNotes());
    daemon.drop();
    ASSERT_FALSE(daemon.waitForEvent("connected", 20000).isEmpty()) << tail();
    ASSERT_TRUE(portal.waitForScreen([](const QString& s) { return !s.contains("Connection to the server failed"); }, 10000))
        << tail();
    portal.watch(1000);
    for (const QString& shown : portal.screensSince(restarted)) {
        EXPECT_TRUE(shown.contains("Back") && shown.contains("Notes")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("No search results found")) << shown.toStdString();
    }
    EXPECT_TRUE(portal.screen().contains("Reinstall")) << portal.screen().toStdString();
}

} // namespace
