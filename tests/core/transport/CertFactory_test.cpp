// The openssl-based certificate factory that the transport suites stand on gives what it is
// asked for: names, addresses, dates, serials, usages and chains.
#include "support/CertFactory.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QHostAddress>

using namespace hxtest;

TEST(CertFactory, IssuesWithTheRequestedNamesDatesSerialsAndUsages)
{
    CertFactory factory(tempPath(QStringLiteral("ca")));
    const IssuedCertificate root = factory.createCa(QStringLiteral("Factory Root"), KeyKind::Rsa2048, "0A");
    ASSERT_FALSE(root.isNull()) << qPrintable(factory.error());
    EXPECT_TRUE(root.certificate().isSelfSigned());
    EXPECT_EQ(root.key().algorithm(), QSsl::Rsa);

    CertRequest request;
    request.commonName = QStringLiteral("relay.example.test");
    request.dnsNames = {QStringLiteral("relay.example.test"), QStringLiteral("relay")};
    request.ipAddresses = {QStringLiteral("127.0.0.1")};
    request.notBefore = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    request.notAfter = QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10), Qt::UTC);
    request.serialHex = "00C0FFEE";
    request.usage = CertUsage::ServerAndClient;
    const IssuedCertificate expired = factory.issue(request);
    ASSERT_FALSE(expired.isNull()) << qPrintable(factory.error());
    const QSslCertificate certificate = expired.certificate();
    EXPECT_EQ(certificate.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("relay.example.test")});
    EXPECT_EQ(certificate.issuerInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("Factory Root")});
    QList<QString> dnsNames = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    dnsNames.sort();
    EXPECT_EQ(dnsNames, (QList<QString>{QStringLiteral("relay"), QStringLiteral("relay.example.test")}));
    EXPECT_EQ(certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry), QList<QString>{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(certificate.effectiveDate(), request.notBefore);
    EXPECT_EQ(certificate.expiryDate(), request.notAfter);
    EXPECT_EQ(certificate.serialNumber(), QByteArray("c0:ff:ee"));
    EXPECT_EQ(expired.key().algorithm(), QSsl::Ec);

    CertRequest client;
    client.commonName = QStringLiteral("device-1");
    client.usage = CertUsage::Client;
    client.keyKind = KeyKind::Ec384;
    const IssuedCertificate issued = factory.issue(client);
    ASSERT_FALSE(issued.isNull()) << qPrintable(factory.error());
    QByteArray text;
    ASSERT_TRUE(factory.openssl({QStringLiteral("x509"), QStringLiteral("-in"), issued.certificatePath,
                                 QStringLiteral("-noout"), QStringLiteral("-text")},
                                &text));
    EXPECT_TRUE(text.contains("TLS Web Client Authentication")) << text.constData();
    EXPECT_FALSE(text.contains("TLS Web Server Authentication"));
    EXPECT_TRUE(text.contains("ASN1 OID: secp384r1"));
    QByteArray verdict;
    EXPECT_TRUE(factory.openssl({QStringLiteral("verify"), QStringLiteral("-CAfile"), root.certificatePath,
                                 issued.certificatePath},
                                &verdict))
        << qPrintable(factory.error());
}
