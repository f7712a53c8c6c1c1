// Enrolment from nothing against the fake authentication service: the CA for clients cached
// as received, a key written owner-only before any signing request, the issued certificate
// stored beside it, and that pair accepted as client identity by openssl s_server -Verify.
// The HTTPS calls go through a plain QNetworkAccessManager here; the REST client takes them over.
#include "core/transport/IdentityFiles.h"

#include "core/transport/CertAndPKey.h"
#include "core/transport/ClientSecurityContext.h"
#include "core/transport/SocketMan.h"

#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <sys/stat.h>

namespace {

namespace IF = HX::IdentityFiles;

struct Answer {
    int status = 0;
    QByteArray body;
};

Answer exchange(const QString& method, const QUrl& url, const QSslCertificate& trusted, const QByteArray& body = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({trusted});
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = method == QLatin1String("GET") ? manager.get(request) : manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    delete reply;
    return answer;
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(EnrolmentPeer, FromNothingToAnAcceptedClientIdentity)
{
    HX::SocketMan::QAsetUsesSocketsInTests(true);
    hxtest::CertFactory factory(hxtest::tempPath(QStringLiteral("pki")));
    const auto ca = factory.createCa(QStringLiteral("Halvex Clients CA"));
    ASSERT_FALSE(ca.isNull()) << factory.error().toStdString();
    const auto serverCert = factory.issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    ASSERT_FALSE(serverCert.isNull()) << factory.error().toStdString();

    hxtest::Peer service(QStringLiteral("fake-auth-service"),
                         {serverCert.certificatePath, serverCert.keyPath, ca.certificatePath, ca.keyPath});
    ASSERT_TRUE(service.started()) << service.error().toStdString();
    const QString base = QStringLiteral("https://localhost:%1/auth/").arg(service.port());

    const QString folder = hxtest::tempPath(QStringLiteral("data"));
    ASSERT_TRUE(IF::ensureFolder(folder));
    EXPECT_EQ(modeOf(folder), 0755u);

    // CA for clients, cached with exactly the bytes received.
    const Answer caAnswer = exchange(QStringLiteral("GET"), QUrl(base + QStringLiteral("ca_for_clients")), ca.certificate());
    ASSERT_EQ(caAnswer.status, 200);
    const QString caCache = folder + QStringLiteral("/ca_for_clients.crt");
    ASSERT_TRUE(IF::writeCertificate(caCache, caAnswer.body));
    QFile cached(caCache);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), caAnswer.body);

    // The key is on disk, owner-only, before the request leaves.
    const QString keyPath = folder + QStringLiteral("/client.key");
    const QString certPath = folder + QStringLiteral("/client.crt");
    const QByteArray csr = IF::signingRequestForKeyOnDisk(keyPath, QStringLiteral("device-1"));
    ASSERT_FALSE(csr.isEmpty());
    EXPECT_EQ(modeOf(keyPath), 0600u);
    const QByteArray body = QJsonDocument(QJsonObject{{"csr", QString::fromLatin1(csr)}, {"platform", "m"}}).toJson(QJsonDocument::Compact);
    const Answer signedAnswer = exchange(QStringLiteral("POST"),
                                         QUrl(base + QStringLiteral("client/certificate_signing_request/device-1")),
                                         ca.certificate(), body);
    ASSERT_EQ(signedAnswer.status, 200) << signedAnswer.body.toStdString();
    const QByteArray pem = QJsonDocument::fromJson(signedAnswer.body).object().value("certificate").toString().toLatin1();
    ASSERT_FALSE(pem.isEmpty());
    ASSERT_TRUE(IF::replacePair(keyPath, certPath, pem, QSslKey()));
    EXPECT_EQ(modeOf(certPath), 0644u);
    const CertAndPKey identity(IF::readCertificate(certPath), IF::readPrivateKey(keyPath));
    EXPECT_TRUE(identity.checkEllipticCurvePublicPrivateKeyPair());
    EXPECT_TRUE(CertAndPKey::checkSignature(pem, ca.certificate()));

    // The installed pair is what openssl s_server -Verify demands of a client.
    hxtest::Peer verifier(QStringLiteral("openssl-s-server"),
                          {serverCert.certificatePath, serverCert.keyPath, QStringLiteral("-Verify"), QStringLiteral("1"),
                           QStringLiteral("-CAfile"), ca.certificatePath});
    ASSERT_TRUE(verifier.started()) << verifier.error().toStdString();
    auto connectWith = [&](bool present) {
        HX::ClientSecurityContext context(true, [](HX::SslSocket* socket, const QList<QSslError>& errors) {
            if (errors.isEmpty())
                socket->ignoreSslErrors();
        });
        context.configuration().setCaCertificates({ca.certificate()});
        if (present) {
            context.configuration().setLocalCertificate(identity.certificate());
            context.configuration().setPrivateKey(identity.key());
        }
        HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), verifier.port(), context,
                                                              HX::SslSocketModeDefault, true, nullptr);
        if (!socket)
            return false;
        // TLS 1.3 reports a refused client certificate only on the first read.
        socket->write("ping\n");
        socket->waitForReadyRead(5000);
        const bool answered = socket->bytesAvailable() > 0;
        socket->abort();
        return answered;
    };
    EXPECT_TRUE(connectWith(true));
    EXPECT_FALSE(connectWith(false));
}

} // namespace
