// The key loaders over bytes that are no key of the kind asked for: a null key, and nothing
// left in the crypto library's error queue for the next TLS call of the thread to trip over.
#include "core/transport/OpenSslAdapters.h"

#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

using namespace hxtest;

namespace {

TEST(OpenSslAdapters, FailedKeyReadsLeaveTheErrorQueueEmpty)
{
    CertFactory factory(tempPath(QStringLiteral("openssl")));
    const QByteArray privatePem = factory.makeKey(KeyKind::Ec256, tempPath(QStringLiteral("device.key")));
    ASSERT_FALSE(privatePem.isEmpty()) << qPrintable(factory.error());
    const HX::ossl::EvpPkeyPtr loaded = HX::ossl::loadPrivateKey(privatePem);
    ASSERT_TRUE(loaded);
    const QByteArray publicDer = HX::ossl::publicKeyDer(loaded.get());
    ASSERT_FALSE(publicDer.isEmpty());
    QByteArray publicPem = "-----BEGIN PUBLIC KEY-----\n" + publicDer.toBase64() + "\n-----END PUBLIC KEY-----\n";

    const struct {
        const char* name;
        QByteArray bytes;
    } privateCases[] = {
        {"a PEM block that is no key", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"},
        {"a public key", publicPem},
        {"the key cut short", privatePem.left(privatePem.size() / 2)},
        {"DER bytes", publicDer},
        {"text", "not a key"},
    };
    for (const auto& c : privateCases) {
        SCOPED_TRACE(c.name);
        ERR_clear_error();
        EXPECT_FALSE(HX::ossl::loadPrivateKey(c.bytes));
        EXPECT_EQ(ERR_peek_error(), 0u);
    }

    const struct {
        const char* name;
        QByteArray bytes;
    } publicCases[] = {
        {"PEM text", publicPem},
        {"the key cut short", publicDer.left(publicDer.size() - 5)},
        {"a length past the end", QByteArray::fromHex("3082ffff0000")},
    };
    for (const auto& c : publicCases) {
        SCOPED_TRACE(c.name);
        ERR_clear_error();
        EXPECT_FALSE(HX::ossl::loadPublicKeyDer(c.bytes));
        EXPECT_EQ(ERR_peek_error(), 0u);
    }

    // A good read still gives the key.
    EXPECT_TRUE(HX::ossl::loadPublicKeyDer(publicDer));
}

} // namespace
