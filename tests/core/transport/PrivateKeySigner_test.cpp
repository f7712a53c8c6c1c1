// Signatures made and checked both ways with "openssl dgst", and the MD5 of files.
#include "core/transport/PrivateKeySignatureVerifier.h"
#include "support/TestFiles.h"
#include "core/transport/PrivateKeySigner.h"

#include "core/transport/CertificateFunctions.h"
#include "core/transport/KeyGeneration.h"
#include "core/transport/Md5Checksum.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <openssl/err.h>

#include <stdexcept>
#include <thread>
#include <vector>
#include <atomic>

using namespace hxtest;

namespace {

class PrivateKeySignerTest : public ::testing::Test {
protected:
    CertFactory factory{tempPath(QStringLiteral("openssl"))};
    const QByteArray data = QByteArray("request body to be signed\n").repeated(40);
};

TEST_F(PrivateKeySignerTest, SignaturesVerifyWithOpensslAndOpensslSignaturesVerifyHere)
{
    for (KeyKind kind : {KeyKind::Ec256, KeyKind::Rsa2048}) {
        SCOPED_TRACE(kind == KeyKind::Ec256 ? "EC" : "RSA");
        const QString keyPath = tempPath(kind == KeyKind::Ec256 ? QStringLiteral("ec.key") : QStringLiteral("rsa.key"));
        const QByteArray keyPem = factory.makeKey(kind, keyPath);
        ASSERT_FALSE(keyPem.isEmpty()) << qPrintable(factory.error());
        QByteArray publicPem;
        ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout")},
                                    &publicPem));
        const QString publicPath = writeTempFile(QStringLiteral("public.pem"), publicPem);
        const QString dataPath = writeTempFile(QStringLiteral("data.bin"), data);

        const PrivateKeySigner signer(keyPem);
        const QByteArray ours = signer.sign(data);
        const QString signaturePath = writeTempFile(QStringLiteral("ours.sig"), ours);
        QByteArray verdict;
        EXPECT_TRUE(factory.openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"),
                                     publicPath, QStringLiteral("-signature"), signaturePath, dataPath},
                                    &verdict))
            << qPrintable(factory.error());
        EXPECT_EQ(verdict, "Verified OK\n");

        const QString theirsPath = tempPath(QStringLiteral("theirs.sig"));
        ASSERT_TRUE(factory.openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), keyPath,
                                     QStringLiteral("-out"), theirsPath, dataPath}))
            << qPrintable(factory.error());
        QFile theirsFile(theirsPath);
        ASSERT_TRUE(theirsFile.open(QIODevice::ReadOnly));
        const QByteArray theirs = theirsFile.readAll();
        const QSslKey publicKey(publicPem, kind == KeyKind::Ec256 ? QSsl::Ec : QSsl::Rsa, QSsl::Pem, QSsl::PublicKey);
        const PrivateKeySignatureVerifier verifier(publicKey);
        EXPECT_TRUE(verifier.verify(data, theirs));
        EXPECT_TRUE(verifier.verify(data, ours));
        EXPECT_FALSE(verifier.verify(data + "x", theirs));
        EXPECT_FALSE(verifier.verify(data, QByteArray("not a signature")));
        EXPECT_FALSE(verifier.verify(data, QByteArray()));
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

TEST_F(PrivateKeySignerTest, EcSignaturesAreRandomisedDerAndUsableFromSeveralThreads)
{
    const QSslKey key = HX::generatePrivateECKey();
    const PrivateKeySigner signer(key.toPem());
    const PrivateKeySignatureVerifier verifier(HX::publicKeyFromPrivateKey(key));
    const QByteArray first = signer.sign(data);
    const QByteArray second = signer.sign(data);
    EXPECT_NE(first, second);
    EXPECT_EQ(static_cast<unsigned char>(first.at(0)), 0x30); // DER sequence of r and s
    EXPECT_LE(first.size(), 72);
    EXPECT_TRUE(verifier.verify(data, first));
    EXPECT_TRUE(verifier.verify(data, second));

    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                if (verifier.verify(data, signer.sign(data)))
                    ++good;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 100);
}

TEST_F(PrivateKeySignerTest, KeysThatDoNotLoadThrowWithoutKeyMaterial)
{
    const QByteArray notAKey = "-----BEGIN PRIVATE KEY-----\nTUlJQ2RnSUJBREFOQmdrcWhraUc5dzBC\n-----END PRIVATE KEY-----\n";
    try {
        PrivateKeySigner signer(notAKey);
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "PrivateKeySigner private key could not be loaded");
    }
    EXPECT_THROW(PrivateKeySigner{QByteArray()}, std::logic_error);

    try {
        PrivateKeySignatureVerifier verifier(HX::generatePrivateECKey());
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "PrivateKeySignatureVerifier public key could not be loaded");
    }
    EXPECT_THROW(PrivateKeySignatureVerifier{QSslKey()}, std::logic_error);
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST_F(PrivateKeySignerTest, Md5OfFilesMatchesOpenssl)
{
    const QString empty = writeTempFile(QStringLiteral("empty"), QByteArray());
    EXPECT_EQ(calculateMD5Checksum(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    const QString large = writeTempFile(QStringLiteral("large"), QByteArray(20000, 'a') + "tail");
    QByteArray digest;
    ASSERT_TRUE(factory.openssl({QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-r"), large}, &digest));
    EXPECT_EQ(calculateMD5Checksum(large), QString::fromLatin1(digest.left(32)));
    EXPECT_TRUE(calculateMD5Checksum(tempPath(QStringLiteral("missing"))).isEmpty());
}

} // namespace
