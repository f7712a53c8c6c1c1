// In imaging mode the server connection hands the inventory service's address and shared key to
// the imaging appliance beside it, a recording HTTPS server here, found through the appliance's
// web-server configuration: what is posted, when nothing is, and a refusal that is only logged.
#include "QtClient/server/ServerConnection.h"

#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using hxtest::ScriptedAnswer;

const QByteArray kPath = "/imaging/set_inventory_settings/";

gpb_server::DjangoServerData settings(const char* host, int port, const char* secret)
{
    gpb_server::DjangoServerData data;
    data.set_host(host);
    data.set_server_ssl_port(port);
    data.set_shared_secret(secret);
    return data;
}

class ImagingApplianceSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appliance.started()) << appliance.error().toStdString();
        appliance.trustInDefaultConfiguration();
        // The system root of a test is its temporary folder.
        QDir().mkpath(hxtest::tempPath(QStringLiteral("etc/httpd/conf.d")));
        hxtest::writeTempFile(QStringLiteral("etc/httpd/conf.d/ssl.conf"),
                              "Listen " + QByteArray::number(appliance.port()) + "\n");
    }

    hxtest::RecordingHttpsServer appliance;
};

TEST_F(ImagingApplianceSettings, NewSettingsArePostedOnceAndOnlyInImagingMode)
{
    appliance.addAnswer(ScriptedAnswer::json("POST", kPath, 200, "{}"));
    HX::ServerConnection connection(nullptr);
    connection.initServer(true, 0, nullptr);
    connection.setNewInventoryConfiguration(settings("inventory.example", 20445, "s3cret"));
    ASSERT_EQ(appliance.requests().size(), 1);
    const hxtest::RecordedRequest posted = appliance.requests().first();
    EXPECT_EQ(posted.method + " " + posted.target, "POST " + kPath);
    EXPECT_EQ(posted.header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(posted.body).object(),
              (QJsonObject{{"url", "https://inventory.example:20445/inv/api/v1/"}, {"shared_key", "s3cret"}}))
        << posted.body.toStdString();

    // The same settings again: nothing to tell the appliance.
    connection.setNewInventoryConfiguration(settings("inventory.example", 20445, "s3cret"));
    // Changed: posted again.
    connection.setNewInventoryConfiguration(settings("inventory.example", 20445, "rotated"));
    ASSERT_EQ(appliance.requests().size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(appliance.requests().at(1).body).object().value("shared_key").toString(),
              "rotated");

    // A daemon that images nothing has no appliance to tell.
    HX::ServerConnection plain(nullptr);
    plain.initServer(false, 0, nullptr);
    plain.setNewInventoryConfiguration(settings("inventory.example", 20445, "s3cret"));
    plain.sendLastInventoryConfiguration();
    EXPECT_EQ(appliance.requests().size(), 2);
}

TEST_F(ImagingApplianceSettings, ARefusalIsLoggedAndNotRetried)
{
    hxtest::LogFile log;
    appliance.addAnswer(ScriptedAnswer::json("POST", kPath, 500, R"({"detail":"appliance busy"})"));
    HX::ServerConnection connection(nullptr);
    connection.initServer(true, 0, nullptr);
    connection.setNewInventoryConfiguration(settings("inventory.example", 443, "s3cret"));
    EXPECT_EQ(appliance.requests().size(), 1);
    const QStringList warned = log.containing(QStringLiteral("WARN Could not update Inventory settings into Appliance: "));
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned.first().endsWith(
        QStringLiteral("(url = https://localhost:%1/imaging/set_inventory_settings/)").arg(appliance.port())))
        << warned.first().toStdString();
    connection.setNewInventoryConfiguration(settings("inventory.example", 443, "s3cret"));
    EXPECT_EQ(appliance.requests().size(), 1);
}

} // namespace
