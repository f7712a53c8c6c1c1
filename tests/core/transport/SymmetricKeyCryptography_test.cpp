// AES-256-CBC output byte-identical to "openssl enc", and the key file.
#include "core/transport/SymmetricKeyCryptography.h"
#include "support/TestFiles.h"

#include "core/foundation/Logger.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <openssl/err.h>

#include <functional>
#include <stdexcept>

using namespace hxtest;

namespace {

// Checks AES-256-CBC encryption against the openssl program, then its failure paths and the
// loading of key material from a file. The tests share one fixed key and IV, so equal plaintext
// gives equal ciphertext and results can be compared byte for byte. The fixture sets up a fresh
// cipher for each test; tests that need other key material build their own beside it. Failures are
// expected as std::runtime_error with a known text, except in the one-call form, which logs a
// failed encryption and returns nothing.
const QByteArray kKey = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// Compares the whole message, so a changed wording fails too. The failure is non-fatal and the
// test goes on; an exception of another type is not caught here.
void expectThrow(const std::function<void()>& call, const QString& text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected " << qPrintable(text);
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), text);
    }
}

class SymmetricKeyCryptographyTest : public ::testing::Test {
protected:
    void SetUp() override { cipher.initWithAES(kKey, kIv); }

    CertFactory factory{tempPath(QStringLiteral("openssl"))};
    SymmetricKeyCryptography cipher;
};

TEST_F(SymmetricKeyCryptographyTest, CiphertextIsWhatOpensslEncWrites)
{
    // The lengths sit around the 16-byte block edge. One cipher object serves all six rounds, so
    // state left over from one call would show in the next.
    for (int length : {0, 1, 15, 16, 17, 1000}) {
        SCOPED_TRACE(length);
        QByteArray plaintext;
        // The bytes wrap modulo 256, so the longest input also holds zero bytes, the first at i =
        // 59 (59 * 13 + 1 = 768).
        for (int i = 0; i < length; ++i)
            plaintext.append(static_cast<char>(i * 13 + 1));
        const QString in = writeTempFile(QStringLiteral("plain.bin"), plaintext);
        QByteArray expected;
        ASSERT_TRUE(factory.openssl({QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                                     QString::fromLatin1(kKey.toHex()), QStringLiteral("-iv"),
                                     QString::fromLatin1(kIv.toHex()), QStringLiteral("-in"), in},
                                    &expected))
            << qPrintable(factory.error());
        const QByteArray ours = cipher.encrypt(plaintext);
        EXPECT_EQ(ours, expected);
        // Padding is always added, a whole block when the input already fills its last one: 0
        // gives 16, 15 gives 16, 16 gives 32, 1000 gives 1008.
        EXPECT_EQ(ours.size(), (length / 16 + 1) * 16);
        EXPECT_EQ(cipher.decrypt(ours), plaintext);
    }
    // Peeking leaves the queue as it is; an entry left there could be mistaken for the error of a
    // later OpenSSL call.
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST_F(SymmetricKeyCryptographyTest, WrongIvChangesOnlyTheFirstBlock)
{
    const QByteArray plaintext = QByteArray("0123456789abcdef").repeated(4);
    const QByteArray ciphertext = cipher.encrypt(plaintext);
    SymmetricKeyCryptography other;
    QByteArray wrongIv = kIv;
    // CBC XORs the IV into the first block only, so '0' (0x30) comes out as 'e' (0x65). The
    // padding in the last block stays valid and decryption does not throw.
    wrongIv[0] = static_cast<char>(wrongIv[0] ^ 0x55);
    other.initWithAES(kKey, wrongIv);
    const QByteArray decrypted = other.decrypt(ciphertext);
    ASSERT_EQ(decrypted.size(), plaintext.size());
    EXPECT_NE(decrypted.left(16), plaintext.left(16));
    EXPECT_EQ(decrypted.mid(16), plaintext.mid(16));
}

TEST_F(SymmetricKeyCryptographyTest, DamagedDataOrWrongKeyFailsInTheFinalStep)
{
    SymmetricKeyCryptography other;
    QByteArray wrongKey = kKey;
    // A wrong key shows only as bad padding, which about one key in 256 would pass by chance; with
    // fixed inputs the outcome is the same on every run.
    wrongKey[5] = static_cast<char>(wrongKey[5] ^ 0x01);
    other.initWithAES(wrongKey, kIv);
    try {
        other.decrypt(cipher.encrypt("secret payload"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Decryption failed in EVP_DecryptFinal_ex ")))
            << error.what();
    }
    // 17 bytes is not a whole number of blocks.
    EXPECT_THROW(cipher.decrypt(QByteArray(17, 'x')), std::runtime_error);
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST_F(SymmetricKeyCryptographyTest, ShortKeyMaterialIsRefused)
{
    SymmetricKeyCryptography empty;
    expectThrow([&] { empty.encrypt("x"); }, QStringLiteral("EVP_EncryptInit_ex failed"));
    // A full block of input, so its length cannot be the cause of the failure.
    expectThrow([&] { empty.decrypt(QByteArray(16, 'x')); }, QStringLiteral("Decryption failed in EVP_DecryptInit_ex"));
    SymmetricKeyCryptography shortIv;
    shortIv.initWithAES(kKey, kIv.left(8));
    expectThrow([&] { shortIv.encrypt("x"); }, QStringLiteral("EVP_EncryptInit_ex failed"));
}

TEST_F(SymmetricKeyCryptographyTest, KeyFileSplitsAtTheFirstSeparator)
{
    // Key and IV are raw bytes, and this IV contains both 0x00 and a newline (0x0a), so the file
    // can be read neither as text lines nor as a C string.
    const QString keyFile = writeTempFile(QStringLiteral("db.key"), kKey + "\n__sep__\n" + kIv);
    // 32 bytes of key, 9 of separator with its two newlines, 16 of IV.
    EXPECT_EQ(QFile(keyFile).size(), 57);
    SymmetricKeyCryptography fromFile;
    fromFile.initWithAES(keyFile);
    EXPECT_EQ(fromFile.encrypt("stored proxy settings"), cipher.encrypt("stored proxy settings"));
    EXPECT_EQ(HX::encryptUsingDBEncryptionKeyFile(keyFile, "stored proxy settings"), cipher.encrypt("stored proxy settings"));

    const QString missing = tempPath(QStringLiteral("missing.key"));
    expectThrow([&] { fromFile.initWithAES(missing); }, QStringLiteral("Cannot open db encryption key file ") + missing);
    const QString noSeparator = writeTempFile(QStringLiteral("bad.key"), kKey + kIv);
    expectThrow([&] { fromFile.initWithAES(noSeparator); }, QStringLiteral("Invalid db encryption key file"));
    expectThrow([&] { HX::encryptUsingDBEncryptionKeyFile(missing, "x"); },
                QStringLiteral("Cannot open db encryption key file ") + missing);
    // Empty data gives an empty result even though the key file is missing, where the call above
    // throws.
    EXPECT_TRUE(HX::encryptUsingDBEncryptionKeyFile(missing, QByteArray()).isEmpty());
}

TEST_F(SymmetricKeyCryptographyTest, OneCallFormLogsEncryptionFailuresWithoutTheKey)
{
    const QByteArray shortKey = "0123456789";
    const QString keyFile = writeTempFile(QStringLiteral("short.key"), shortKey + "\n__sep__\n" + kIv);
    const QString logPath = tempPath(QStringLiteral("test.log"));
    // Must come before the call, so that its message lands in the file read below.
    dlog_init(logPath, DEBUG, false, "TEST");
    EXPECT_TRUE(HX::encryptUsingDBEncryptionKeyFile(keyFile, "payload").isEmpty());
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("[encryptUsingDBEncryptionKeyFile] Cannot encrypt data: EVP_EncryptInit_ex failed"));
    EXPECT_FALSE(text.contains(shortKey));
}

} // namespace
