// The management web service's client: configuration compare-and-set, health state, and the
// paths of its endpoints with outside texts kept inside their own segment or query value.

#include "core/http/DjangoService.h"

#include "support/LogFile.h"

#include "core/foundation/ThreadStop.h"

#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct PathCase {
    const char* name;
    QString path;
    const char* expected;
};

// Resolving the path against the server root must keep the endpoint's own segments.
QUrl resolved(const QString& path)
{
    return QUrl(QStringLiteral("https://server.example:20443/")).resolved(QUrl(path, QUrl::StrictMode));
}

} // namespace

TEST(DjangoServicePaths, EndpointTable)
{
    const PathCase cases[] = {
        {"mdm info, inventory asked, priority 0",
         HX::DjangoService::mdmInformationPath(QStringLiteral("FP-123"), true, 0),
         "api/osx_mdm_information/FP-123?request_inv_info=1&priority=0"},
        {"mdm info, no inventory, priority 1",
         HX::DjangoService::mdmInformationPath(QStringLiteral("FP-123"), false, 1),
         "api/osx_mdm_information/FP-123?request_inv_info=0&priority=1"},
        {"package hashes", HX::DjangoService::packageHashesPath(QStringLiteral("OSX"), QStringLiteral("hxcld")),
         "api/get-package-hashes?platform=OSX&app=hxcld"},
        {"package hashes, application with a space",
         HX::DjangoService::packageHashesPath(QStringLiteral("OSX"), QStringLiteral("Halvex Kiosk")),
         "api/get-package-hashes?platform=OSX&app=Halvex%20Kiosk"},
        {"recovery key", HX::DjangoService::personalRecoveryKeyPath(QStringLiteral("FP-123")),
         "apple/filevault2/personal_recovery_key/FP-123"},
        {"fingerprint with path characters",
         HX::DjangoService::personalRecoveryKeyPath(QStringLiteral("../../admin/users?x=1#f")),
         "apple/filevault2/personal_recovery_key/..%2F..%2Fadmin%2Fusers%3Fx%3D1%23f"},
        {"fingerprint with query characters",
         HX::DjangoService::mdmInformationPath(QStringLiteral("a?request_inv_info=1&priority=9"), false, 1),
         "api/osx_mdm_information/a%3Frequest_inv_info%3D1%26priority%3D9?request_inv_info=0&priority=1"},
        {"application with query characters",
         HX::DjangoService::packageHashesPath(QStringLiteral("OSX"), QStringLiteral("x&platform=WIN#y+z")),
         "api/get-package-hashes?platform=OSX&app=x%26platform%3DWIN%23y%2Bz"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.path.toStdString(), std::string(c.expected)) << c.name;
}

TEST(DjangoServicePaths, OutsideTextCannotLeaveItsSegmentOrValue)
{
    const QString hostile = QStringLiteral("../x/%2e%2e/?a=b&c#d \u00e9");
    const QUrl key = resolved(HX::DjangoService::personalRecoveryKeyPath(hostile));
    EXPECT_EQ(key.path(QUrl::FullyEncoded).section(QLatin1Char('/'), 0, -2),
              QStringLiteral("/apple/filevault2/personal_recovery_key"));
    EXPECT_EQ(QUrl::fromPercentEncoding(key.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1).toLatin1()), hostile);
    EXPECT_FALSE(key.hasQuery());
    EXPECT_FALSE(key.hasFragment());

    const QUrl mdm = resolved(HX::DjangoService::mdmInformationPath(hostile, true, 7));
    EXPECT_TRUE(mdm.path(QUrl::FullyEncoded).startsWith(QStringLiteral("/api/osx_mdm_information/")));
    EXPECT_EQ(mdm.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 3);
    const QUrlQuery mdmQuery(mdm);
    EXPECT_EQ(mdmQuery.queryItems().size(), 2);
    EXPECT_EQ(mdmQuery.queryItemValue(QStringLiteral("request_inv_info")), QStringLiteral("1"));
    EXPECT_EQ(mdmQuery.queryItemValue(QStringLiteral("priority")), QStringLiteral("7"));

    const QUrl hashes = resolved(HX::DjangoService::packageHashesPath(hostile, hostile));
    EXPECT_EQ(hashes.path(), QStringLiteral("/api/get-package-hashes"));
    EXPECT_FALSE(hashes.hasFragment());
    const QUrlQuery hashQuery(hashes);
    ASSERT_EQ(hashQuery.queryItems().size(), 2);
    EXPECT_EQ(hashQuery.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded), hostile);
    EXPECT_EQ(hashQuery.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded), hostile);
}


namespace {
gpb_server::MdmServerConfiguration mdmRecord(const char* host, int adminPort, const char* secret, int serverPort = 20443)
{
    gpb_server::MdmServerConfiguration m;
    m.set_host(host);
    m.set_admin_ssl_port(adminPort);
    m.set_shared_secret(secret);
    m.set_server_ssl_port(serverPort);
    return m;
}
NetworkReply healthReply(const hx_rest_server::HealthCheck& h, const QString& error = QString())
{
    NetworkReply r;
    r.body = QByteArray::fromStdString(h.SerializeAsString());
    r.errorString = error;
    return r;
}
} // namespace

TEST(DjangoServiceConfiguration, CompareAndSetEmitsOnlyOnRealChanges)
{
    HX::DjangoService service;
    EXPECT_EQ(service.host(), QStringLiteral("localhost"));
    EXPECT_EQ(service.port(), 20443);
    EXPECT_TRUE(service.sharedSecret().isEmpty());
    QSignalSpy changed(&service, &HX::DjangoService::configurationChanged);

    service.setConfiguration(mdmRecord("srv", 20445, "s"));
    EXPECT_EQ(changed.count(), 1);
    service.setConfiguration(mdmRecord("srv", 20445, "s"));
    EXPECT_EQ(changed.count(), 1);
    service.setConfiguration(mdmRecord("srv", 20445, "s", 1234)); // server_ssl_port is not ours
    EXPECT_EQ(changed.count(), 1);
    service.setConfiguration(mdmRecord("srv", 20446, "s"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(service.port(), 20446);
    service.setConfiguration(mdmRecord("srv", 20446, "S"));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(service.sharedSecret(), QStringLiteral("S"));

    gpb_server::DjangoServerData bare;
    service.setConfiguration(bare);
    EXPECT_EQ(service.host(), QStringLiteral("localhost"));
    EXPECT_EQ(service.port(), 20445);
    EXPECT_TRUE(service.sharedSecret().isEmpty());

    gpb_server::Preferences prefs;
    prefs.set_servername("x");
    *prefs.mutable_mdm() = mdmRecord("m", 1, "z");
    service.setConfiguration(prefs);
    EXPECT_EQ(service.host(), QStringLiteral("m"));
    prefs.clear_mdm();
    service.setConfiguration(prefs);
    EXPECT_EQ(service.host(), QStringLiteral("localhost"));
    EXPECT_EQ(service.port(), 20445);
}

TEST(DjangoServiceHealth, FirstReplyAlwaysEmitsThenOnlyChangesDo)
{
    HX::DjangoService service;
    EXPECT_FALSE(service.serviceConfigured());
    QSignalSpy status(&service, &HX::DjangoService::serviceStatusChanged);
    hx_rest_server::HealthCheck h;
    h.set_apn_cert_uploaded(true);
    h.set_root_cert_configured(true);
    h.set_fcm_status(hx_rest_server::HealthCheck::FCM_STATUS_OK);
    service.setServiceHealthStatus(healthReply(h));
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_TRUE(service.serviceConfigured());
    service.setServiceHealthStatus(healthReply(h));
    EXPECT_EQ(status.count(), 1);
    service.setServiceHealthStatus(healthReply(h, QStringLiteral("boom"))); // outcome changes
    EXPECT_EQ(status.count(), 2);
    EXPECT_FALSE(status.at(1).at(0).toBool());
    h.set_root_cert_configured(false);
    service.setServiceHealthStatus(healthReply(h, QStringLiteral("boom"))); // record changes
    EXPECT_EQ(status.count(), 3);
    EXPECT_FALSE(service.serviceConfigured());
    NetworkReply garbage;
    garbage.body = "\xff\xff\xff";
    garbage.errorString = QStringLiteral("boom");
    service.setServiceHealthStatus(garbage);
    EXPECT_EQ(service.serviceHealthStatus().ByteSizeLong(), 0u);
}

TEST(DjangoServiceStop, AHeartBeatThreadBusyPastTheBoundIsLeftRunningNotCutOff)
{
    hxtest::LogFile log;
    auto* service = new HX::DjangoService;
    QThread* thread = service->findChild<QThread*>(QStringLiteral("HeartBeat"));
    ASSERT_NE(thread, nullptr);
    // The thread starts from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([thread] { return thread->isRunning(); }, 5000));
    QObject* probe = new QObject;
    probe->moveToThread(thread);
    QSemaphore entered;
    QSemaphore gate;
    std::atomic<bool> ranToTheEnd{false};
    QMetaObject::invokeMethod(probe, [&] {
        entered.release();
        gate.acquire();
        ranToTheEnd = true;
    });
    entered.acquire();
    delete service;
    EXPECT_TRUE(thread->isRunning()) << "not terminated";
    EXPECT_TRUE(HX::ThreadStop::leftThreads().contains(thread));
    EXPECT_EQ(log.containing(QStringLiteral("[DjangoService] thread \"HeartBeat\" did not stop within")).size(), 1)
        << log.messages().join('\n').toStdString();
    gate.release();
    EXPECT_TRUE(thread->wait(10000));
    EXPECT_TRUE(ranToTheEnd.load());
    delete probe;
}
