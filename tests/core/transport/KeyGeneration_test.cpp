// Key pairs and signing requests, checked by "openssl req -verify".
#include "core/transport/KeyGeneration.h"

#include "core/transport/CertAndPKey.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>

using namespace hxtest;

namespace {

class KeyGenerationTest : public ::testing::Test {
protected:
    // "openssl req -verify" over the request; returns its subject line and the text form.
    bool verifyRequest(const QByteArray& pem, QByteArray* subject, QByteArray* text = nullptr)
    {
        const QString path = tempPath(QStringLiteral("request.csr"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(pem);
        file.close();
        if (!factory.openssl({QStringLiteral("req"), QStringLiteral("-in"), path, QStringLiteral("-verify"),
                              QStringLiteral("-noout"), QStringLiteral("-subject"), QStringLiteral("-nameopt"),
                              QStringLiteral("utf8,sep_comma_plus")},
                             subject))
            return false;
        return !text
            || factory.openssl({QStringLiteral("req"), QStringLiteral("-in"), path, QStringLiteral("-noout"),
                                QStringLiteral("-text")},
                               text);
    }

    CertFactory factory{tempPath(QStringLiteral("openssl"))};
};

TEST_F(KeyGenerationTest, EcKeysAreOnPrime256v1)
{
    const QSslKey key = HX::generatePrivateECKey();
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(key.algorithm(), QSsl::Ec);
    EXPECT_EQ(key.type(), QSsl::PrivateKey);
    EXPECT_EQ(key.length(), 256);
    EXPECT_TRUE(CertAndPKey(QSslCertificate(), key).hasExpectedCurve());
    EXPECT_NE(HX::generatePrivateECKey().toDer(), key.toDer());
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST_F(KeyGenerationTest, SigningRequestVerifiesWithTheCommonNameAsOnlySubjectEntry)
{
    struct Row {
        const char* name;
        QString commonName;
        QByteArray subjectLine;
    };
    const Row rows[] = {
        {"ascii", QStringLiteral("C02XK1ABJGH5"), "subject=CN=C02XK1ABJGH5\n"},
        {"non-ascii", QString::fromUtf8("Mac de Zoë Ångström"), "subject=CN=Mac de Zoë Ångström\n"},
    };
    const QSslKey key = HX::generatePrivateECKey();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray request = HX::generateCerticateSigningRequestFromExistingPrivateKey(row.commonName, key.toPem());
        ASSERT_TRUE(request.startsWith("-----BEGIN CERTIFICATE REQUEST-----")) << request.constData();
        QByteArray subject;
        QByteArray text;
        ASSERT_TRUE(verifyRequest(request, &subject, &text)) << qPrintable(factory.error());
        EXPECT_EQ(subject, row.subjectLine);
        EXPECT_TRUE(text.contains("Version: 1 (0x0)"));
        EXPECT_TRUE(text.contains("Signature Algorithm: ecdsa-with-SHA256"));
        EXPECT_TRUE(text.contains("Attributes:\n            (none)")) << text.constData();
        EXPECT_FALSE(text.contains("X509v3")) << text.constData();
    }
    EXPECT_TRUE(HX::generateCerticateSigningRequestFromExistingPrivateKey(QStringLiteral("x"), "no key").isEmpty());
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST_F(KeyGenerationTest, SubjectIsAUtf8String)
{
    const QByteArray request = HX::generateCerticateSigningRequestFromExistingPrivateKey(
        QStringLiteral("device"), HX::generatePrivateECKey().toPem());
    const QString path = tempPath(QStringLiteral("utf8.csr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(request);
    file.close();
    QByteArray parsed;
    ASSERT_TRUE(factory.openssl({QStringLiteral("asn1parse"), QStringLiteral("-in"), path}, &parsed))
        << qPrintable(factory.error());
    EXPECT_TRUE(parsed.contains("UTF8STRING        :device")) << parsed.constData();
    // One subject entry, no attribute at all (so no extension request).
    // The only objects: the common name, key type, curve and signature algorithm.
    EXPECT_EQ(parsed.count("OBJECT            :"), 4) << parsed.constData();
    EXPECT_FALSE(parsed.contains("Extension Request"));
}

TEST_F(KeyGenerationTest, RequestWithANewKeyWritesThatKey)
{
    const QString keyPath = tempPath(QStringLiteral("client.key"));
    QFile keyFile(keyPath);
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    const QByteArray request = HX::generateCertificateSigningRequest(QStringLiteral("device-7"), keyFile);
    keyFile.close();
    QByteArray subject;
    ASSERT_TRUE(verifyRequest(request, &subject)) << qPrintable(factory.error());
    EXPECT_EQ(subject, "subject=CN=device-7\n");

    // The request carries the public half of the key in the file.
    QByteArray requestKey;
    QByteArray fileKey;
    ASSERT_TRUE(factory.openssl({QStringLiteral("req"), QStringLiteral("-in"), tempPath(QStringLiteral("request.csr")),
                                 QStringLiteral("-noout"), QStringLiteral("-pubkey")},
                                &requestKey));
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout")},
                                &fileKey))
        << qPrintable(factory.error());
    EXPECT_EQ(requestKey, fileKey);
}

TEST_F(KeyGenerationTest, MlDsaKeysWhereTheLibraryHasThem)
{
    EVP_KEYMGMT* management = EVP_KEYMGMT_fetch(nullptr, "ML-DSA-87", nullptr);
    ERR_clear_error();
    if (!management) {
        // Fails cleanly where the library lacks the algorithm.
        EXPECT_TRUE(HX::generatePrivateMLDSAKey().isNull());
        EXPECT_EQ(ERR_peek_error(), 0u);
        GTEST_SKIP() << "ML-DSA-87 cannot be fetched from this OpenSSL";
    }
    EVP_KEYMGMT_free(management);
    const QSslKey key = HX::generatePrivateMLDSAKey();
    EXPECT_FALSE(key.isNull());
}

} // namespace
