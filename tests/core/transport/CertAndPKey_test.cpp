// Identities read from PKCS#12 bundles made by "openssl pkcs12 -export", from PEM and DER, and
// the checks and URLs of an identity.
#include "core/transport/CertAndPKey.h"
#include "core/transport/DefaultDravikIdentity.h"

#include "core/foundation/Logger.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <openssl/err.h>

using namespace hxtest;

namespace {

class CertAndPKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = factory.createCa(QStringLiteral("HX Test Root"));
        ASSERT_FALSE(root.isNull()) << qPrintable(factory.error());
    }

    QString readLog() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void captureLog() { dlog_init(logPath, DEBUG, false, "TEST"); }

    CertFactory factory{tempPath(QStringLiteral("ca"))};
    IssuedCertificate root;
    QString logPath = tempPath(QStringLiteral("test.log"));
};

TEST_F(CertAndPKeyTest, ReadsModernAndLegacyBundlesWithTheirKeyAndChain)
{
    CertFactory intermediate(tempPath(QStringLiteral("intermediate")));
    CertRequest caRequest;
    caRequest.commonName = QStringLiteral("HX Test Intermediate");
    caRequest.ca = true;
    caRequest.usage = CertUsage::None;
    const IssuedCertificate intermediateCa = factory.issue(caRequest);
    ASSERT_FALSE(intermediateCa.isNull()) << qPrintable(factory.error());
    ASSERT_TRUE(intermediate.useCa(intermediateCa));
    const IssuedCertificate leaf = intermediate.issue(QStringLiteral("device-1"));
    ASSERT_FALSE(leaf.isNull()) << qPrintable(intermediate.error());

    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "modern");
        // Root first: the reader orders the chain upwards from the leaf whatever the bundle order.
        const QByteArray bundle = intermediate.pkcs12(leaf, QStringLiteral("s3cret"), {root, intermediateCa}, legacy);
        ASSERT_FALSE(bundle.isEmpty()) << qPrintable(intermediate.error());
        bool wrongPassword = true;
        const CertAndPKey identity = CertAndPKey::loadPKCS12(bundle, QStringLiteral("s3cret"), &wrongPassword);
        EXPECT_FALSE(wrongPassword);
        EXPECT_TRUE(identity.isPKCS12());
        EXPECT_EQ(identity.certificate(), leaf.certificate());
        ASSERT_EQ(identity.chain().size(), 2);
        EXPECT_EQ(identity.chain().at(0), intermediateCa.certificate());
        EXPECT_EQ(identity.chain().at(1), root.certificate());
        EXPECT_FALSE(identity.key().isNull());
        EXPECT_EQ(identity.key().algorithm(), QSsl::Ec);
        EXPECT_TRUE(identity.checkEllipticCurvePublicPrivateKeyPair());
        EXPECT_TRUE(identity.hasExpectedCurve());
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

TEST_F(CertAndPKeyTest, WrongPasswordSetsTheFlagAndOtherBytesDoNot)
{
    const IssuedCertificate leaf = factory.issue(QStringLiteral("device-1"));
    const QByteArray bundle = factory.pkcs12(leaf, QStringLiteral("right"));
    ASSERT_FALSE(bundle.isEmpty()) << qPrintable(factory.error());
    const QString bundlePath = tempPath(QStringLiteral("bundle.p12"));
    QFile file(bundlePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bundle);
    file.close();

    bool wrongPassword = false;
    CertAndPKey identity = CertAndPKey::loadPKCS12(bundlePath, QStringLiteral("wrong"), &wrongPassword);
    EXPECT_TRUE(wrongPassword);
    EXPECT_TRUE(identity.isNull());
    EXPECT_FALSE(identity.isPKCS12());
    EXPECT_EQ(ERR_peek_error(), 0u);
    wrongPassword = false;
    const QByteArray legacy = factory.pkcs12(leaf, QStringLiteral("right"), {}, true);
    EXPECT_TRUE(CertAndPKey::loadPKCS12(legacy, QStringLiteral("wrong"), &wrongPassword).isNull());
    EXPECT_TRUE(wrongPassword);

    identity = CertAndPKey::loadPKCS12(bundlePath, QStringLiteral("right"), &wrongPassword);
    EXPECT_FALSE(wrongPassword);
    EXPECT_EQ(identity.certificate(), leaf.certificate());

    identity = CertAndPKey::loadPKCS12(QByteArray("<plist>no bundle</plist>"), QStringLiteral("right"), &wrongPassword);
    EXPECT_FALSE(wrongPassword);
    EXPECT_TRUE(identity.isNull());
    identity = CertAndPKey::loadPKCS12(tempPath(QStringLiteral("missing.p12")), QStringLiteral("x"), &wrongPassword);
    EXPECT_FALSE(wrongPassword);
    EXPECT_TRUE(identity.isNull());
}

TEST_F(CertAndPKeyTest, RenewedCopyOfTheLeafBecomesTheLeafAndForeignCertificatesAreDropped)
{
    CertRequest request;
    request.commonName = QStringLiteral("device-1");
    request.notAfter = QDateTime::currentDateTimeUtc().addDays(30);
    const IssuedCertificate leaf = factory.issue(request);
    ASSERT_FALSE(leaf.isNull()) << qPrintable(factory.error());
    request.notAfter = QDateTime::currentDateTimeUtc().addDays(400);
    request.existingKeyPath = leaf.keyPath;
    const IssuedCertificate renewed = factory.issue(request);
    ASSERT_FALSE(renewed.isNull()) << qPrintable(factory.error());

    CertFactory other(tempPath(QStringLiteral("other")));
    const IssuedCertificate foreignRoot = other.createCa(QStringLiteral("Unrelated Root"));
    ASSERT_FALSE(foreignRoot.isNull()) << qPrintable(other.error());

    const QByteArray bundle = factory.pkcs12(leaf, QString(), {renewed, foreignRoot, root});
    ASSERT_FALSE(bundle.isEmpty()) << qPrintable(factory.error());
    captureLog();
    const CertAndPKey identity = CertAndPKey::loadPKCS12(bundle, QString());
    EXPECT_EQ(identity.certificate(), renewed.certificate());
    ASSERT_EQ(identity.chain().size(), 1);
    EXPECT_EQ(identity.chain().first(), root.certificate());
    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "READING A PKCS12 file, the following certificates (Unrelated Root) were not part of the chain")))
        << qPrintable(log);
}

TEST_F(CertAndPKeyTest, FromDataReadsPemChainsAndSingleDerCertificates)
{
    const IssuedCertificate leaf = factory.issue(QStringLiteral("server.example"));
    CertAndPKey identity = CertAndPKey::fromData(leaf.certificatePem + root.certificatePem);
    EXPECT_EQ(identity.certificate(), leaf.certificate());
    ASSERT_EQ(identity.chain().size(), 1);
    EXPECT_EQ(identity.chain().first(), root.certificate());
    EXPECT_TRUE(identity.key().isNull());
    EXPECT_FALSE(identity.isPKCS12());
    EXPECT_EQ(identity.pemCertificates(), leaf.certificate().toPem() + root.certificate().toPem());
    EXPECT_EQ(identity.toChain(), (QList<QSslCertificate>{leaf.certificate(), root.certificate()}));
    EXPECT_FALSE(identity.isSelfSigned());

    identity = CertAndPKey::fromData(leaf.certificateDer());
    EXPECT_EQ(identity.certificate(), leaf.certificate());
    EXPECT_TRUE(identity.chain().isEmpty());

    EXPECT_TRUE(CertAndPKey::fromData("no certificate here").isNull());
    EXPECT_TRUE(CertAndPKey::fromData(QByteArray()).toChain().isEmpty());
    EXPECT_TRUE(CertAndPKey::fromData(root.certificatePem).isSelfSigned());
}

TEST_F(CertAndPKeyTest, AppendsOnlyTheIssuerOfTheLastCertificate)
{
    const IssuedCertificate leaf = factory.issue(QStringLiteral("server.example"));
    CertFactory other(tempPath(QStringLiteral("other")));
    const IssuedCertificate foreignRoot = other.createCa(QStringLiteral("Unrelated Root"));
    CertAndPKey identity = CertAndPKey::fromData(leaf.certificatePem);
    EXPECT_FALSE(identity.appendCACertificate(foreignRoot.certificatePem));
    EXPECT_FALSE(identity.appendCACertificate("garbage"));
    // The issuer's name alone is not enough: a CA of that name with another key did not issue it.
    CertFactory impostor(tempPath(QStringLiteral("impostor")));
    const IssuedCertificate sameName = impostor.createCa(QStringLiteral("HX Test Root"));
    ASSERT_EQ(sameName.certificate().subjectInfoAttributes(), root.certificate().subjectInfoAttributes());
    EXPECT_FALSE(identity.appendCACertificate(sameName.certificatePem));
    EXPECT_TRUE(identity.appendCACertificate(root.certificateDer()));
    EXPECT_EQ(identity.chain(), QList<QSslCertificate>{root.certificate()});
}

// Damaged certificate data reads as nothing, and the crypto library's complaints about it do
// not stay in the thread's queue for the next TLS call.
TEST_F(CertAndPKeyTest, DamagedCertificatesLeaveNoCryptoErrorBehind)
{
    const IssuedCertificate leaf = factory.issue(QStringLiteral("server.example"));
    QByteArray der = leaf.certificateDer();
    ASSERT_EQ(der.at(4), '\x30');
    der[4] = '\x31'; // the signed part is a SET instead of a SEQUENCE
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\n" + der.toBase64() + "\n-----END CERTIFICATE-----\n";
    for (const QByteArray& damaged : {pem, der}) {
        SCOPED_TRACE(damaged.startsWith("-----") ? "PEM" : "DER");
        ERR_clear_error();
        EXPECT_TRUE(CertAndPKey::fromData(damaged).isNull());
        EXPECT_EQ(ERR_peek_error(), 0u);
        CertAndPKey identity = CertAndPKey::fromData(leaf.certificatePem);
        EXPECT_FALSE(identity.appendCACertificate(damaged));
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

TEST_F(CertAndPKeyTest, NamesItsRevocationListAndNextCa)
{
    CertRequest request;
    request.commonName = QStringLiteral("device-1");
    request.crlUrl = QStringLiteral("http://crl.example.test/ca_for_clients.crl");
    request.caIssuersUrl = QStringLiteral("http://ca.example.test/root.crt");
    const IssuedCertificate leaf = factory.issue(request);
    ASSERT_FALSE(leaf.isNull()) << qPrintable(factory.error());
    const CertAndPKey identity = CertAndPKey::fromData(leaf.certificatePem);
    EXPECT_EQ(identity.crlUrl(), QUrl(QStringLiteral("http://crl.example.test/ca_for_clients.crl")));
    EXPECT_EQ(identity.getNextOnlineCA(), QUrl(QStringLiteral("http://ca.example.test/root.crt")));

    const CertAndPKey plain = CertAndPKey::fromData(factory.issue(QStringLiteral("plain")).certificatePem);
    EXPECT_TRUE(plain.crlUrl().isEmpty());
    EXPECT_TRUE(plain.getNextOnlineCA().isEmpty());
    EXPECT_TRUE(CertAndPKey().getNextOnlineCA().isEmpty());
}

TEST_F(CertAndPKeyTest, ChecksSignaturesParsabilityAndKeyPairs)
{
    const IssuedCertificate leaf = factory.issue(QStringLiteral("server.example"));
    CertFactory other(tempPath(QStringLiteral("other")));
    const IssuedCertificate foreignRoot = other.createCa(QStringLiteral("HX Test Root"));
    EXPECT_TRUE(CertAndPKey::checkSignature(leaf.certificatePem, root.certificate()));
    EXPECT_FALSE(CertAndPKey::checkSignature(leaf.certificatePem, foreignRoot.certificate()));
    EXPECT_FALSE(CertAndPKey::checkSignature("not pem", root.certificate()));
    EXPECT_FALSE(CertAndPKey::checkSignature(leaf.certificatePem, QSslCertificate()));
    EXPECT_TRUE(CertAndPKey::isParsable(leaf.certificatePem));
    EXPECT_FALSE(CertAndPKey::isParsable(leaf.keyPem));
    EXPECT_EQ(ERR_peek_error(), 0u);

    EXPECT_TRUE(CertAndPKey(leaf.certificate(), leaf.key()).checkEllipticCurvePublicPrivateKeyPair());
    EXPECT_FALSE(CertAndPKey(leaf.certificate(), root.key()).checkEllipticCurvePublicPrivateKeyPair());
    EXPECT_FALSE(CertAndPKey(leaf.certificate(), QSslKey()).checkEllipticCurvePublicPrivateKeyPair());
    EXPECT_FALSE(CertAndPKey(leaf.certificate(), leaf.key()).systemCheckCertificate());
}

TEST_F(CertAndPKeyTest, ExpectsPrime256v1AndNamesAnyOtherCurve)
{
    const QSslKey rsa(factory.makeKey(KeyKind::Rsa2048, tempPath(QStringLiteral("rsa.key"))), QSsl::Rsa);
    const QSslKey p384(factory.makeKey(KeyKind::Ec384, tempPath(QStringLiteral("p384.key"))), QSsl::Ec);
    ASSERT_FALSE(rsa.isNull());
    ASSERT_FALSE(p384.isNull());
    captureLog();
    EXPECT_FALSE(CertAndPKey(QSslCertificate(), rsa).hasExpectedCurve());
    EXPECT_FALSE(readLog().contains(QStringLiteral("Expected curve")));
    EXPECT_FALSE(CertAndPKey(QSslCertificate(), p384).hasExpectedCurve());
    EXPECT_TRUE(readLog().contains(
        QStringLiteral("Expected curve prime256v1, got secp384r1. Regenerating the private key.")));
}

// The form as it goes on the wire, caught by a local TCP server.
QByteArray postedBody(const SharedHttpData& body)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return QByteArray();
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/auth/upload").arg(server.serverPort())));
    QNetworkReply* reply = manager.post(request, body.multiPart());
    QByteArray received;
    QTcpSocket* socket = nullptr;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!socket && server.hasPendingConnections())
            socket = server.nextPendingConnection();
        if (socket)
            received += socket->readAll();
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        const qsizetype lengthAt = received.toLower().indexOf("content-length: ");
        if (lengthAt < 0)
            continue;
        const qsizetype lengthEnd = received.indexOf("\r\n", lengthAt);
        const qsizetype length = received.mid(lengthAt + 16, lengthEnd - lengthAt - 16).trimmed().toLongLong();
        if (received.size() >= headerEnd + 4 + length) {
            reply->abort();
            reply->deleteLater();
            return received.mid(headerEnd + 4, length);
        }
    }
    reply->abort();
    reply->deleteLater();
    return QByteArray();
}

TEST_F(CertAndPKeyTest, PreparesKeyAndCertificatesAsAForm)
{
    const IssuedCertificate leaf = factory.issue(QStringLiteral("device-1"));
    const CertAndPKey chained = CertAndPKey::fromData(leaf.certificatePem + root.certificatePem);
    CertAndPKey identity = CertAndPKey::loadPKCS12(factory.pkcs12(leaf, QStringLiteral("p"), {root}), QStringLiteral("p"));
    ASSERT_FALSE(identity.isNull());
    const SharedHttpData body = identity.prepareToSend();
    ASSERT_TRUE(body.isMultiPart());
    const SharedHttpData copy = body;
    EXPECT_EQ(copy.multiPart(), body.multiPart());

    const QByteArray posted = postedBody(body);
    ASSERT_FALSE(posted.isEmpty());
    const qsizetype keyPart = posted.indexOf("name=\"key.pem\"; filename=\"key.pem\"");
    const qsizetype certPart = posted.indexOf("name=\"cert.pem\"; filename=\"cert.pem\"");
    ASSERT_GE(keyPart, 0) << posted.constData();
    ASSERT_GT(certPart, keyPart) << posted.constData();
    EXPECT_TRUE(posted.contains("form-data; name=\"key.pem\""));
    EXPECT_EQ(posted.count("application/octet-stream"), 2);
    const QByteArray keySection = posted.mid(keyPart, certPart - keyPart);
    EXPECT_TRUE(keySection.contains(identity.key().toPem()));
    EXPECT_FALSE(keySection.contains("ENCRYPTED"));
    EXPECT_TRUE(posted.mid(certPart).contains(chained.pemCertificates()));
}

TEST(DefaultDravikIdentity, ComesFromTheSuppliedSettingsOnly)
{
    EXPECT_TRUE(HX::defaultDravikCertificate().isNull());
    EXPECT_TRUE(HX::defaultDravikCertAndPKey().isNull());
    CertFactory factory(tempPath(QStringLiteral("relay")));
    ASSERT_FALSE(factory.createCa(QStringLiteral("Relay Root")).isNull());
    CertRequest request;
    request.commonName = QStringLiteral("dravik.local");
    request.keyKind = KeyKind::Rsa2048;
    const IssuedCertificate relay = factory.issue(request);
    QByteArray rsaPem;
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-in"), relay.keyPath, QStringLiteral("-traditional")},
                                &rsaPem));
    ASSERT_TRUE(rsaPem.startsWith("-----BEGIN RSA PRIVATE KEY-----"));
    HX::setDefaultDravikIdentity(relay.certificatePem, rsaPem);
    EXPECT_EQ(HX::defaultDravikCertificate(), relay.certificate());
    const CertAndPKey identity = HX::defaultDravikCertAndPKey();
    EXPECT_EQ(identity.certificate(), relay.certificate());
    EXPECT_TRUE(identity.chain().isEmpty());
    EXPECT_FALSE(identity.isPKCS12());
    EXPECT_EQ(identity.key().algorithm(), QSsl::Rsa);
    EXPECT_TRUE(identity.checkEllipticCurvePublicPrivateKeyPair());
}

} // namespace
