// The TeamViewer rollout record the server asks for, posted to a recording HTTPS server standing
// in for the newer web service: the device's path, a JSON body, and what the log says when the
// server accepts or refuses it.

#include "QtClient/catalog/Catalog.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/commands/TvRolloutInfo.h"

#include "core/http/HXDidadRestClient.h"

#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"
#include "support/CatalogTestAccess.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTest>

namespace {

// Points the process-wide REST client at a local HTTPS server and gives the shared catalog a
// device id. The catalog outlives each test, so TearDown sets the id back to 0.
class TvRolloutUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        HXDidadRestClient::instance()->configure(QStringLiteral("localhost"), server.port(), QStringLiteral("s"), false);
        // The id is 2^32 + 2 = 4294967298, so one cut to 32 bits would show up as 2 in the request
        // path.
        CatalogTestAccess::userID(*HX::Catalog::instance()) = ucgid_t(0x0000000100000002ULL);
    }
    void TearDown() override { CatalogTestAccess::userID(*HX::Catalog::instance()) = 0; }

    bool waitForLine(const hxtest::LogFile& log, const QString& text)
    {
        // qWaitFor keeps the event loop running between checks, which lets the asynchronous
        // request proceed; after 10 seconds without the line the result is false.
        return QTest::qWaitFor([&] { return !log.containing(text).isEmpty(); }, 10000);
    }

    hxtest::RecordingHttpsServer server;
    // Declared after the server, so it is destroyed first and the server is still there while it
    // goes.
    HX::MainController controller;
};

TEST_F(TvRolloutUpload, TheRecordGoesToTheDevicesPathAsJson)
{
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "", 200, "{}"));
    hxtest::LogFile log;
    controller.onTvRolloutKeyRequested();
    ASSERT_TRUE(waitForLine(log, QStringLiteral("[TV Rollout] Rollout response has been sent successfully")));

    const QList<hxtest::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path(), "/devices/internal/devices/4294967298/tv-rollout-info");
    EXPECT_TRUE(requests[0].header("Content-Type").startsWith("application/json"));
    const QVariantMap body = QJsonDocument::fromJson(requests[0].body).toVariant().toMap();
    // Compared with a record built afresh in this process, so the test holds whatever status the
    // machine's files and settings lead to.
    EXPECT_EQ(body, HX::TvRolloutInfo::getRolloutInfo().toVariantMap());
    // Two empty maps would also compare equal; this rules that out.
    EXPECT_FALSE(body.value(QStringLiteral("status")).toString().isEmpty());
}

TEST_F(TvRolloutUpload, ARefusalIsLoggedWithTheServersAnswerAndNotRetried)
{
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "", 400, "{\"detail\": \"unknown device\"}"));
    hxtest::LogFile log;
    controller.onTvRolloutKeyRequested();
    ASSERT_TRUE(waitForLine(log, QStringLiteral("[TV Rollout] Error sending rollout response: ")));
    const QStringList lines = log.containing(QStringLiteral("[TV Rollout] Error sending rollout response: "));
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("unknown device")));
    // Counted once the error line is there: the 400 was reported after a single try.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
