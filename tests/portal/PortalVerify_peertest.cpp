// The portal's verify mode as a process: started with "-verify" it sends the verification
// request to the daemon and ends with 0, or ends with 1 when no daemon answers within 4 s.
#include "support/FakeDaemon.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace portaltest;

// Writes the configuration with the given port under the test's root, where the probe is pointed.
// It returns void because ASSERT_EQ needs that; a failed assertion leaves only this helper, and
// the calling test runs on.
void writeConfiguration(int port)
{
    QDir().mkpath(rootPath("/usr/local/etc"));
    const QByteArray json = QJsonDocument(QJsonObject{{"kioskPort", port}, {"debugLevel", 10}}).toJson();
    QByteArray err;
    ASSERT_EQ(runPython({testdata("make_plist.py"), "xml", rootPath("/usr/local/etc/hxcld.plist")}, nullptr, &err, json), 0)
        << err.toStdString();
}

// The root path goes first and the mode's own arguments follow. The output holds all of standard
// output and then all of standard error, so it does not show how the two were interleaved.
int runProbe(const QStringList& arguments, QByteArray* output)
{
    QByteArray out, err;
    const int code = run(HX_PORTAL_PROBE, QStringList{rootPath("/")} + arguments, &out, &err, {}, 30000);
    *output = out + err;
    return code;
}

// The answer and the greeting are set up before the probe starts, so the daemon has both ready
// when it connects.
TEST(PortalVerify, SentToARunningDaemon)
{
    FakeDaemon daemon;
    ASSERT_TRUE(daemon.started());
    daemon.answer("verifyReq", QJsonObject{{"msgType", "verifyResp"}});
    daemon.greet(QJsonDocument::fromJson(readFile(testdata("controller_state.json"))).object());
    writeConfiguration(daemon.port());
    QByteArray output;
    EXPECT_EQ(runProbe({"-verify"}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Verify command sent")) << output.toStdString();
    bool verified = false;
    // The request need not be the first message, so everything received is read until a 2 s wait
    // brings an empty object.
    for (QJsonObject got = daemon.waitForReceived(2000); !got.isEmpty(); got = daemon.waitForReceived(2000))
        verified = verified || got.value("msgType").toString() == "verifyReq";
    EXPECT_TRUE(verified);
    // The log file got the line too.
    EXPECT_TRUE(readFile(tempPath("Library/Application Support/Halvex/kiosk.log")).contains("Verify command sent"));
}

// Uses the double-dash spelling, where the other tests pass "-verify". The exit code still has to
// report success, as it is all a silent run tells its caller.
TEST(PortalVerify, SilentPrintsNothing)
{
    FakeDaemon daemon;
    ASSERT_TRUE(daemon.started());
    daemon.answer("verifyReq", QJsonObject{{"msgType", "verifyResp"}});
    daemon.greet(QJsonDocument::fromJson(readFile(testdata("controller_state.json"))).object());
    writeConfiguration(daemon.port());
    QByteArray output;
    EXPECT_EQ(runProbe({"--silent", "--verify"}, &output), 0);
    EXPECT_FALSE(output.contains("[main]")) << output.toStdString();
    EXPECT_FALSE(output.contains("Verify command sent"));
}

// The configuration is valid and only the connection fails, so the message checked is the
// connection error and not one about a missing file.
TEST(PortalVerify, NoDaemonEndsWithOne)
{
    writeConfiguration(1);   // nothing listens there
    QByteArray output;
    EXPECT_EQ(runProbe({"-verify"}, &output), 1);
    EXPECT_TRUE(output.contains("Could not send verify command: Exception: failed to connect to hxcld"))
        << output.toStdString();
}

} // namespace
