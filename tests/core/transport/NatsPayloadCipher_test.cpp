// AES-256-GCM of message-bus payloads: known answers, lengths and tampering.
#include "core/transport/NatsPayloadCipher.h"

#include <gtest/gtest.h>

#include <QString>

#include <openssl/err.h>

#include <stdexcept>

namespace {

QString decryptError(const QByteArray& ciphertext, const QByteArray& key, const QByteArray& iv, const QByteArray& tag)
{
    try {
        decryptForNATS(ciphertext, key, iv, tag);
    } catch (const std::logic_error& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

TEST(NatsPayloadCipher, KnownAnswersOfTheGcmSpecification)
{
    // AES-256 with zero key and IV: the published GCM test vectors 13 and 14 (McGrew and Viega).
    const QByteArray key(32, '\0');
    const QByteArray iv(12, '\0');
    auto [empty, emptyTag] = encryptForNATS(QByteArray(), key, iv);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(emptyTag.toHex(), "530f8afbc74536b9a963b4f1c4cb738b");
    auto [ciphertext, tag] = encryptForNATS(QByteArray(16, '\0'), key, iv);
    EXPECT_EQ(ciphertext.toHex(), "cea7403d4d606b6e074ec5d3baf39d18");
    EXPECT_EQ(tag.toHex(), "d0d1c8a799996bf0265b98b5d48ab919");
    EXPECT_EQ(decryptForNATS(ciphertext, key, iv, tag), QByteArray(16, '\0'));
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(NatsPayloadCipher, RoundTripUsesOnlyTheLeadingBytesOfLongerMaterial)
{
    const QByteArray key = generateRandomBytes(32);
    const QByteArray iv = generateRandomIV();
    ASSERT_EQ(iv.size(), 12);
    EXPECT_NE(generateRandomIV(), iv);
    const QByteArray plaintext = "{\"request\":\"inventory\",\"id\":42}";
    auto [ciphertext, tag] = encryptForNATS(plaintext, key, iv);
    EXPECT_EQ(ciphertext.size(), plaintext.size());
    EXPECT_EQ(tag.size(), 16);
    auto [longer, longerTag] = encryptForNATS(plaintext, key + "extra key", iv + "four");
    EXPECT_EQ(longer, ciphertext);
    EXPECT_EQ(longerTag, tag);
    EXPECT_EQ(decryptForNATS(ciphertext, key, iv + "four", tag + "more"), plaintext);
}

TEST(NatsPayloadCipher, ShortMaterialIsRefusedBeforeAnyLibraryCall)
{
    try {
        encryptForNATS("x", QByteArray(32, 'k'), QByteArray(11, 'i'));
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Encryption for NATS init failed because of bad iv/key length: iv:11, key:32");
    }
    EXPECT_THROW(encryptForNATS("x", QByteArray(31, 'k'), QByteArray(12, 'i')), std::logic_error);
    EXPECT_EQ(decryptError("x", QByteArray(32, 'k'), QByteArray(12, 'i'), QByteArray(15, 't')),
              QStringLiteral("Decryption for NATS failed because of bad iv/key/authtag length: iv:12, key:32, authtag:15"));
}

TEST(NatsPayloadCipher, FlippedBitsAreRejected)
{
    const QByteArray key = generateRandomBytes(32);
    const QByteArray iv = generateRandomIV();
    auto [ciphertext, tag] = encryptForNATS("payload of the bus", key, iv);
    QByteArray badCiphertext = ciphertext;
    badCiphertext[3] = static_cast<char>(badCiphertext[3] ^ 0x01);
    QByteArray badTag = tag;
    badTag[15] = static_cast<char>(badTag[15] ^ 0x80);
    for (const QString& error : {decryptError(badCiphertext, key, iv, tag), decryptError(ciphertext, key, iv, badTag)}) {
        EXPECT_TRUE(error.endsWith(QStringLiteral("because of bad authentication tag."))
                    || error.startsWith(QStringLiteral("Decryption failed in EVP_DecryptFinal_ex")))
            << qPrintable(error);
    }
    EXPECT_EQ(ERR_peek_error(), 0u);
}

} // namespace
