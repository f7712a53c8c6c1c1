// RSA-OAEP blocks decrypted by "openssl pkeyutl", and the block arithmetic.
#include "core/transport/AsymmetricKeyCryptography.h"

#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <openssl/err.h>

#include <functional>
#include <stdexcept>

using namespace hxtest;

namespace {

class AsymmetricKeyCryptographyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keyPath = tempPath(QStringLiteral("rsa.key"));
        ASSERT_FALSE(factory.makeKey(KeyKind::Rsa2048, keyPath).isEmpty()) << qPrintable(factory.error());
        for (const char* form : {"PKCS8", "traditional"}) {
            QByteArray der;
            QStringList arguments{QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-outform"),
                                  QStringLiteral("DER")};
            if (QByteArray(form) == "traditional")
                arguments << QStringLiteral("-traditional");
            ASSERT_TRUE(factory.openssl(arguments, &der)) << qPrintable(factory.error());
            ders.append(der);
        }
        cipher.initWithDER(ders.first());
    }

    QByteArray opensslDecrypt(const QByteArray& block)
    {
        const QString in = tempPath(QStringLiteral("block.bin"));
        QFile file(in);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(block);
        file.close();
        QByteArray out;
        EXPECT_TRUE(factory.openssl({QStringLiteral("pkeyutl"), QStringLiteral("-decrypt"), QStringLiteral("-inkey"),
                                     keyPath, QStringLiteral("-pkeyopt"), QStringLiteral("rsa_padding_mode:oaep"),
                                     QStringLiteral("-in"), in},
                                    &out))
            << qPrintable(factory.error());
        return out;
    }

    CertFactory factory{tempPath(QStringLiteral("openssl"))};
    QString keyPath;
    QList<QByteArray> ders;
    AsymmetricKeyCryptography cipher;
};

TEST_F(AsymmetricKeyCryptographyTest, EveryBlockDecryptsWithOpenssl)
{
    QByteArray plaintext;
    for (int i = 0; i < 500; ++i)
        plaintext.append(static_cast<char>(i * 7));
    const QByteArray ciphertext = cipher.encrypt(plaintext);
    ASSERT_EQ(ciphertext.size(), 3 * 256);
    QByteArray joined;
    for (int block = 0; block < 3; ++block)
        joined += opensslDecrypt(ciphertext.mid(block * 256, 256));
    EXPECT_EQ(joined, plaintext);
    EXPECT_EQ(cipher.decrypt(ciphertext), plaintext);
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST_F(AsymmetricKeyCryptographyTest, BlockCountsFollowTheOaepCapacity)
{
    struct Row {
        int plaintext;
        int ciphertext;
    };
    for (const Row row : {Row{0, 256}, Row{1, 256}, Row{214, 256}, Row{215, 512}, Row{428, 512}, Row{429, 768}}) {
        SCOPED_TRACE(row.plaintext);
        const QByteArray plaintext(row.plaintext, 'p');
        const QByteArray ciphertext = cipher.encrypt(plaintext);
        EXPECT_EQ(ciphertext.size(), row.ciphertext);
        EXPECT_EQ(cipher.decrypt(ciphertext), plaintext);
    }
}

TEST_F(AsymmetricKeyCryptographyTest, TraditionalDerKeysLoadToo)
{
    AsymmetricKeyCryptography traditional;
    traditional.initWithDER(ders.last());
    EXPECT_EQ(traditional.decrypt(cipher.encrypt("shared")), QByteArray("shared"));
}

TEST_F(AsymmetricKeyCryptographyTest, FailuresThrowTheirTexts)
{
    const auto expectThrow = [](const std::function<void()>& call, const char* text) {
        try {
            call();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), text);
        }
    };
    expectThrow([&] { cipher.decrypt(QByteArray(300, 'x')); }, "Error decrypting data");
    expectThrow([&] { cipher.decrypt(QByteArray()); }, "Error decrypting data");
    QByteArray damaged = cipher.encrypt("abc");
    damaged[10] = static_cast<char>(damaged[10] ^ 0x01);
    expectThrow([&] { cipher.decrypt(damaged); }, "Error decrypting data");

    AsymmetricKeyCryptography empty;
    expectThrow([&] { empty.encrypt("x"); }, "Keys not correctly initialized");
    expectThrow([&] { empty.decrypt(QByteArray(256, 'x')); }, "Keys not correctly initialized");
    expectThrow([&] { empty.initWithDER(QByteArray()); }, "Error loading private key");
    EXPECT_THROW(empty.initWithDER("not der at all"), std::runtime_error);

    const QString ecPath = tempPath(QStringLiteral("ec.key"));
    factory.makeKey(KeyKind::Ec256, ecPath);
    QByteArray ecDer;
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-in"), ecPath, QStringLiteral("-outform"),
                                 QStringLiteral("DER")},
                                &ecDer));
    AsymmetricKeyCryptography ec;
    ec.initWithDER(ecDer);
    expectThrow([&] { ec.encrypt("x"); }, "Error initializing RSA encryption context");
    EXPECT_EQ(ERR_peek_error(), 0u);
}

} // namespace
