// The analytics send against a recording HTTPS server standing in for the inventory service:
// the path with the machine fingerprint, the body of counters, what a failed send keeps and
// what a request counted while a send waits does.

#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/server/ClientFingerprint.h"

#include "core/foundation/HXSingleton.h"
#include "core/http/InventoryClient.h"

#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <thread>

namespace {

class AnalyticsSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        HX::HXSingleton<InventoryClient>::instance()->configure(QStringLiteral("localhost"), server.port(),
                                                                QStringLiteral("inv-secret"), false);
        fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
        ASSERT_FALSE(fingerprint.isEmpty());
    }

    QByteArray expectedPath() const { return "/inv/api/v1/analytics/" + QUrl::toPercentEncoding(fingerprint) + "/"; }

    static QVariantMap bodyOf(const hxtest::RecordedRequest& request)
    {
        return QJsonDocument::fromJson(request.body).toVariant().toMap();
    }

    hxtest::RecordingHttpsServer server;
    QString fingerprint;
};

TEST_F(AnalyticsSend, CountersGoOutOnceAndAreTakenOffAfterSuccess)
{
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "", 200, "{}"));
    HX::AnalyticsManager manager;
    manager.reportKioskAppInstall();
    manager.reportKioskAppInstall();
    manager.reportKioskAppReinstall();
    manager.onSendTimer();

    const QList<hxtest::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path(), expectedPath());
    EXPECT_EQ(bodyOf(requests[0]),
              (QVariantMap{{"river2_install_app_requests", 2}, {"river2_reinstall_app_requests", 1}}));
    EXPECT_TRUE(manager.countersForTests().isEmpty());

    hxtest::LogFile log;
    manager.onSendTimer();
    EXPECT_EQ(server.requests().size(), 1) << "nothing new, nothing sent";
    EXPECT_EQ(log.containing(QStringLiteral("no data; skip sending analytics")).size(), 1);
}

TEST_F(AnalyticsSend, AFailedSendKeepsTheCountsForTheNextTick)
{
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "", 500, "{\"detail\": \"down for maintenance\"}"));
    HX::AnalyticsManager manager;
    manager.reportKioskAppUninstall();
    hxtest::LogFile log;
    manager.onSendTimer();
    EXPECT_EQ(log.containing(QStringLiteral("FATAL [onSendTimer] failed to send analytics: ")).size(), 1);
    EXPECT_EQ(manager.countersForTests().value("river2_uninstall_app_requests").toFloat(), 1.0f);

    server.clearAnswers();
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "", 200, "{}"));
    manager.reportKioskAppUninstall();
    manager.reportKioskAppInstall();
    manager.onSendTimer();
    const QList<hxtest::RecordedRequest> requests = server.requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(bodyOf(requests.last()),
              (QVariantMap{{"river2_install_app_requests", 1}, {"river2_uninstall_app_requests", 2}}))
        << "the second body holds both periods";
    EXPECT_TRUE(manager.countersForTests().isEmpty());
}

TEST_F(AnalyticsSend, ARequestCountedWhileTheSendWaitsIsKept)
{
    hxtest::ScriptedAnswer held = hxtest::ScriptedAnswer::json("POST", "", 200, "{}");
    held.held = true;
    server.addAnswer(held);
    HX::AnalyticsManager manager;
    manager.reportKioskAppInstall();

    // The portal link's thread counts once the post has reached the service, then lets it answer.
    std::thread portal([&] {
        for (int i = 0; i < 1000 && server.requests().isEmpty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        manager.reportKioskAppInstall();
        manager.reportKioskAppReinstall();
        server.releaseHeld();
    });
    manager.onSendTimer();
    portal.join();

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(bodyOf(server.requests()[0]), (QVariantMap{{"river2_install_app_requests", 1}}));
    EXPECT_EQ(manager.countersForTests(),
              (QVariantMap{{"river2_install_app_requests", 1.0f}, {"river2_reinstall_app_requests", 1.0f}}));
}

} // namespace
