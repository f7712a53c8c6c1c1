// The built runner and its portal run as a desktop account (not root) against the project's
// fake of the daemon, while that account signs out and in: the portal learns a sign-out by
// itself within seconds, keeps quiet while it may not act, and after the sign-in asks again for
// what it held back meanwhile (the user's notifications).
#include "support/FakeDaemon.h"
#include "support/PortalTestEnvironment.h"
#include "tests/support/FreeSystemAccount.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using portaltest::waitUntil;

constexpr int kFileset = 4714;

// HX_KIOSK_UNDER_TEST names another build's runner (the same rooted entry) to try it here.
QString kioskUnderTest()
{
    return qEnvironmentVariableIsEmpty("HX_KIOSK_UNDER_TEST") ? QStringLiteral(HX_HALVEX_KIOSK_ROOTED)
                                                              : qEnvironmentVariable("HX_KIOSK_UNDER_TEST");
}

QJsonObject daemonState()
{
    const QJsonObject fileset{{"filesetRevisionId", QString::number(kFileset)},
                              {"status", "NOT_INSTALLED"},
                              {"installability", "Installable"},
                              {"uninstallability", "Uninstallable"},
                              {"kioskInfo", QJsonObject{{"title", "Notes"}, {"version", "1.0"}}}};
    return portaltest::controllerStateMessage(QJsonArray{fileset});
}

// The runner as one of the system's accounts, offscreen, its home a folder of that account.
class PortalAsAccount {
public:
    ~PortalAsAccount()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start()
    {
        if (!m_account.take())
            return false;
        const QString home = portaltest::tempPath("portal-home");
        QDir().mkpath(home + "/runtime");
        if (!m_account.own({home, home + "/runtime"}))
            return false;
        ::chmod(QFile::encodeName(home + "/runtime").constData(), 0700);
        // The account reads the daemon's configuration below the test's root.
        for (const QString& path : {portaltest::tempDir(), portaltest::rootPath("/")})
            ::chmod(QFile::encodeName(path).constData(), 0711);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/bin/setpriv"),
                        m_account.setprivArguments()
                            + QStringList{"/usr/bin/env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                          "XDG_DATA_HOME=" + home + "/data", "XDG_RUNTIME_DIR=" + home + "/runtime",
                                          "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=",
                                          kioskUnderTest(), portaltest::rootPath("/")});
        return m_process.waitForStarted(10000);
    }
    const QByteArray& output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    int count(const QByteArray& text) { return int(output().count(text)); }
    // Lines of the daemon link's log at a level ("WARNING", "SEVERE").
    int linkLines(const QByteArray& level)
    {
        int found = 0;
        for (const QByteArray& line : output().split('\n'))
            found += line.contains(" " + level + " ") && line.contains("[HXCLD]") ? 1 : 0;
        return found;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    bool waitFor(const QByteArray& text, int ms)
    {
        return waitUntil([&] { return output().contains(text); }, ms);
    }
    // Processor time used so far, in ms.
    long long cpuMs() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
        // After the name: utime and stime.
        return (fields.value(12).toLongLong() + fields.value(13).toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
    }
    std::string tail() { return output().right(4000).toStdString(); }

private:
    hxtest::FreeSystemAccount m_account;
    QProcess m_process;
    QByteArray m_output;
};

class SignedOutAccount : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run the portal as another account";
        ASSERT_TRUE(daemon.started()) << daemon.errorOutput().toStdString();
        daemon.greet(daemonState());
        daemon.answer("clientStatusReq", {{"msgType", "clientStatusResp"},
                                          {"clientStatusResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                                           {"clientStatusJson", "{}"}}}});
        daemon.answer("getUserNotificationsReq",
                      {{"msgType", "getUserNotificationsResp"},
                       {"getUserNotificationsResp", QJsonObject{{"requestId", QJsonValue::Null}}}});
        daemon.answer("httpGetReq", {{"msgType", "httpGetResp"},
                                     {"httpGetResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                                 {"error", "The server names no portal web service"}}}});
        QByteArray err;
        ASSERT_EQ(portaltest::writeDaemonConfiguration(daemon.port(), &err), 0) << err.toStdString();
        ::chmod(QFile::encodeName(portaltest::rootPath("/usr/local/etc/hxcld.plist")).constData(), 0644);
    }
    // A frame of this type from the portal, from the events not yet taken.
    bool waitForReceived(const QString& type, int timeoutMs)
    {
        return waitUntil([&] { return daemon.waitForEvent("received", 50).value("msgType").toString() == type; },
                         timeoutMs);
    }

    portaltest::FakeDaemon daemon;
    PortalAsAccount portal;
};

// Signed out while the portal shows its screens and the user does nothing: the portal finds out
// by itself within seconds (the daemon keeps the portal's next connection and answers nothing),
// then stays quiet; signed in again, it acts again.
TEST_F(SignedOutAccount, ASignOutIsLearntWithinSecondsWithoutAClickAndThePortalStaysQuiet)
{
    ASSERT_TRUE(portal.start());
    ASSERT_TRUE(waitForReceived("clientStatusReq", 30000)) << portal.tail();
    ASSERT_TRUE(portal.waitFor("Connected to hxcld", 5000)) << portal.tail();
    // Answered: the account acts, and nothing closes an idle connection for a minute.
    ASSERT_FALSE(portal.waitFor("hxcld does not act for this account", 3000)) << portal.tail();

    daemon.signOut(60000, /*keepNew=*/true);
    QElapsedTimer sinceSignOut;
    sinceSignOut.start();
    ASSERT_TRUE(portal.waitFor("hxcld does not act for this account", 15000)) << portal.tail();
    EXPECT_LT(sinceSignOut.elapsed(), 8000) << "learnt " << sinceSignOut.elapsed() << " ms after the sign-out";

    // Quiet while signed out: the connection it holds, a question every few seconds.
    daemon.discardEvents();
    const long long cpuBefore = portal.cpuMs();
    const int connectsBefore = portal.count("Connecting to hxcld");
    int refused = 0;
    QElapsedTimer window;
    window.start();
    waitUntil([&] {
        if (!daemon.waitForEvent("refused", 50).isEmpty())
            ++refused;
        return window.hasExpired(12000);
    }, 20000);
    EXPECT_LE(portal.count("Connecting to hxcld") - connectsBefore, 1) << portal.tail();
    EXPECT_LE(refused, 6) << "frames in 12 s while signed out";
    EXPECT_LT(portal.cpuMs() - cpuBefore, 3000) << "ms of processor time in 12 s, signed out";
    EXPECT_EQ(portal.count("hxcld does not act for this account"), 1) << "said once";
    EXPECT_EQ(portal.linkLines("WARNING") + portal.linkLines("SEVERE"), 0)
        << "the expected state of a signed-out account is no warning\n" << portal.tail();

    daemon.signIn();
    EXPECT_TRUE(portal.waitFor("hxcld acts for this account again", 15000)) << portal.tail();
    EXPECT_TRUE(portal.running()) << portal.tail();
}

// Notifications pushed while the account may not act are held back; after the sign-in the
// portal asks for them on its own, on the connection it holds.
TEST_F(SignedOutAccount, TheNotificationsHeldBackWhileSignedOutAreAskedForAfterTheSignIn)
{
    daemon.signOut(60000, /*keepNew=*/true);
    ASSERT_TRUE(portal.start());
    ASSERT_TRUE(portal.waitFor("hxcld does not act for this account", 30000)) << portal.tail();
    ASSERT_TRUE(daemon.send(QJsonObject{{"msgType", "newUserNotifications"}, {"newUserNotifications", QJsonObject{}}})
                    .value("sent")
                    .toBool());
    // The push has been taken once the portal's next question comes after it.
    daemon.discardEvents();
    ASSERT_TRUE(waitUntil([&] { return daemon.waitForEvent("refused", 50).value("msgType").toString() == QLatin1String("clientStatusReq"); }, 10000))
        << portal.tail();
    const int connects = portal.count("Connecting to hxcld");

    daemon.discardEvents();
    daemon.signIn();
    ASSERT_TRUE(portal.waitFor("hxcld acts for this account again", 15000)) << portal.tail();
    // At once, not at a later push, reconnect or retry.
    EXPECT_TRUE(waitForReceived("getUserNotificationsReq", 2000)) << portal.tail();
    EXPECT_EQ(portal.count("Connecting to hxcld"), connects) << "asked on the same connection";
}

} // namespace
