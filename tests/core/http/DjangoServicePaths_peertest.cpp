// The web-service paths on the wire: a REST request's URL is the server root plus the path,
// read with QUrl::fromUserInput; the encoded outside texts must reach the server unchanged.

#include "core/http/DjangoService.h"
#include "support/RecordingHttpsServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QUrl>

#include <gtest/gtest.h>

TEST(DjangoServicePathsOnTheWire, EncodedTextsKeepTheirSegmentAndValue)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString hostile = QStringLiteral("../../x/%2e%2e?a=b&c#d +\u00e9");
    const struct {
        QString path;
        QByteArray target;
    } cases[] = {
        {HX::DjangoService::mdmInformationPath(hostile, true, 0),
         "/api/osx_mdm_information/..%2F..%2Fx%2F%252e%252e%3Fa%3Db%26c%23d%20%2B%C3%A9?request_inv_info=1&priority=0"},
        {HX::DjangoService::packageHashesPath(QStringLiteral("OSX"), hostile),
         "/api/get-package-hashes?platform=OSX&app=..%2F..%2Fx%2F%252e%252e%3Fa%3Db%26c%23d%20%2B%C3%A9"},
        {HX::DjangoService::personalRecoveryKeyPath(hostile),
         "/apple/filevault2/personal_recovery_key/..%2F..%2Fx%2F%252e%252e%3Fa%3Db%26c%23d%20%2B%C3%A9"},
    };
    QNetworkAccessManager manager;
    int sent = 0;
    for (const auto& c : cases) {
        QNetworkRequest request(QUrl::fromUserInput(QStringLiteral("https://localhost:%1/").arg(server.port()) + c.path));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({server.caCertificate()});
        request.setSslConfiguration(ssl);
        QNetworkReply* reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(15000));
        delete reply;
        ASSERT_TRUE(server.waitForRequests(++sent));
        EXPECT_EQ(server.requests().last().target, c.target);
    }
}
