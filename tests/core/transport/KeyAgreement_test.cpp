// ECDH secrets equal to "openssl pkeyutl -derive".
#include "core/transport/KeyAgreement.h"

#include "core/transport/CertificateFunctions.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <openssl/err.h>

#include <stdexcept>

using namespace hxtest;

namespace {

TEST(KeyAgreement, SecretMatchesOpensslAndBothSides)
{
    CertFactory factory(tempPath(QStringLiteral("openssl")));
    const QString devicePath = tempPath(QStringLiteral("device.key"));
    const QString serverPath = tempPath(QStringLiteral("server.key"));
    const QSslKey device(factory.makeKey(KeyKind::Ec256, devicePath), QSsl::Ec);
    const QSslKey server(factory.makeKey(KeyKind::Ec256, serverPath), QSsl::Ec);
    ASSERT_FALSE(device.isNull());
    ASSERT_FALSE(server.isNull());
    const QString serverPublicPath = tempPath(QStringLiteral("server.pub"));
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-in"), serverPath, QStringLiteral("-pubout"),
                                 QStringLiteral("-out"), serverPublicPath}));
    QByteArray expected;
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkeyutl"), QStringLiteral("-derive"), QStringLiteral("-inkey"),
                                 devicePath, QStringLiteral("-peerkey"), serverPublicPath},
                                &expected))
        << qPrintable(factory.error());

    const QByteArray secret = HX::deriveSharedSecret(device, HX::publicKeyFromPrivateKey(server));
    EXPECT_EQ(secret.size(), 32);
    EXPECT_EQ(secret, expected);
    EXPECT_EQ(HX::deriveSharedSecret(server, HX::publicKeyFromPrivateKey(device)), secret);
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(KeyAgreement, UnusableKeysThrow)
{
    CertFactory factory(tempPath(QStringLiteral("openssl")));
    const QSslKey p256(factory.makeKey(KeyKind::Ec256, tempPath(QStringLiteral("a.key"))), QSsl::Ec);
    const QSslKey p384(factory.makeKey(KeyKind::Ec384, tempPath(QStringLiteral("b.key"))), QSsl::Ec);
    try {
        HX::deriveSharedSecret(p256, HX::publicKeyFromPrivateKey(p384));
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_TRUE(QByteArray(error.what()).startsWith("Failed to derive common shared key: ")) << error.what();
    }
    // A private key where the peer's public key belongs.
    EXPECT_THROW(HX::deriveSharedSecret(p256, p256), std::logic_error);
    EXPECT_THROW(HX::deriveSharedSecret(QSslKey(), HX::publicKeyFromPrivateKey(p256)), std::logic_error);
    EXPECT_EQ(ERR_peek_error(), 0u);
}

} // namespace
