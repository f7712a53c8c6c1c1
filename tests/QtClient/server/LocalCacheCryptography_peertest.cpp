// The local cache keys as installed files: scripts/make-local-cache-keys makes them with the
// openssl command, the configuration names their paths, and what the daemon's cryptography
// objects encrypt openssl decrypts, and the other way round. Damaged or missing key files make
// the construction fail with the texts its users log.
#include "QtClient/server/HxcldCryptography.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/SymmetricHxcldCryptography.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/SystemRoot.h"
#include "support/CertFactory.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Writes a file below the test's root, making its folders first.
QString putFile(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hxtest::tempPath(relative)).absolutePath());
    return hxtest::writeTempFile(relative, bytes);
}

const QString kScript = QStringLiteral(HX_TEST_SOURCE_DIR "/../scripts/make-local-cache-keys");

class LocalCacheKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = hxtest::tempPath(QStringLiteral("usr/local/etc"));
        QByteArray err;
        ASSERT_EQ(hxtest::runProgram(kScript, {folder}, &firstOutput, &err), 0) << err.toStdString();
        rsaPath = folder + QStringLiteral("/hxcld_privatekey.der");
        aesPath = folder + QStringLiteral("/hxcld_symmetrickey.aes");
    }

    // The key and IV of the installed file, as openssl takes them.
    void aesKeyAndIv(QString* keyHex, QString* ivHex) const
    {
        const QByteArray bytes = hxtest::fileContents(aesPath);
        ASSERT_EQ(bytes.size(), 57);
        ASSERT_EQ(bytes.mid(32, 9), QByteArray("\n__sep__\n"));
        *keyHex = QString::fromLatin1(bytes.left(32).toHex());
        *ivHex = QString::fromLatin1(bytes.mid(41).toHex());
    }

    QString folder, rsaPath, aesPath;
    QByteArray firstOutput;
    hxtest::CertFactory factory{hxtest::tempPath(QStringLiteral("openssl"))};
};

TEST_F(LocalCacheKeys, InstalledRootOnlyAndKeptWhenPresent)
{
    EXPECT_EQ(hxtest::fileMode(rsaPath), 0600u);
    EXPECT_EQ(hxtest::fileMode(aesPath), 0600u);
    QByteArray text;
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                 QStringLiteral("-in"), rsaPath, QStringLiteral("-noout"), QStringLiteral("-text")},
                                &text))
        << factory.error().toStdString();
    EXPECT_TRUE(text.startsWith("Private-Key: (2048 bit")) << text.left(60).toStdString();

    // A second installation (an update) keeps both: the caches must stay readable.
    const QByteArray rsa = hxtest::fileContents(rsaPath);
    const QByteArray aes = hxtest::fileContents(aesPath);
    QByteArray second;
    ASSERT_EQ(hxtest::runProgram(kScript, {folder}, &second), 0);
    EXPECT_EQ(hxtest::fileContents(rsaPath), rsa);
    EXPECT_EQ(hxtest::fileContents(aesPath), aes);

    // It says what it did with each file.
    EXPECT_EQ(firstOutput.toStdString(), ("made " + rsaPath + " (RSA-2048 private key)\nmade " + aesPath
                                          + " (AES-256 key and IV)\n").toStdString());
    EXPECT_EQ(second.toStdString(),
              ("kept " + rsaPath + " (already there)\nkept " + aesPath + " (already there)\n").toStdString());

    // One missing file is made again beside the one kept.
    QFile::remove(aesPath);
    QByteArray third;
    ASSERT_EQ(hxtest::runProgram(kScript, {folder}, &third), 0);
    EXPECT_EQ(hxtest::fileContents(rsaPath), rsa);
    EXPECT_EQ(third.toStdString(), ("kept " + rsaPath + " (already there)\nmade " + aesPath
                                    + " (AES-256 key and IV)\n").toStdString());
}

TEST_F(LocalCacheKeys, ConfigurationNamesTheKeyFiles)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    EXPECT_EQ(prefs->localCachePrivateKeyPath, HX::systemPath(QStringLiteral("/usr/local/etc/hxcld_privatekey.der")));
    EXPECT_EQ(prefs->localCacheSymmetricKeyPath, HX::systemPath(QStringLiteral("/usr/local/etc/hxcld_symmetrickey.aes")));
    // The defaults are where the installation puts them.
    EXPECT_NO_THROW(SymmetricHxcldCryptography());
    EXPECT_NO_THROW(HxcldCryptography());

    // Moved elsewhere by the installation's configuration.
    const QString moved = hxtest::tempPath(QStringLiteral("keys"));
    ASSERT_EQ(hxtest::runProgram(kScript, {moved}), 0);
    const QString config = putFile(
        QStringLiteral("usr/local/etc/hxcld.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>localCachePrivateKeyPath</key><string>" + moved.toUtf8() + "/hxcld_privatekey.der</string>"
        "<key>localCacheSymmetricKeyPath</key><string>" + moved.toUtf8() + "/hxcld_symmetrickey.aes</string>"
        "</dict></plist>\n");
    ASSERT_TRUE(prefs->setConfigPath(config, false));
    EXPECT_EQ(prefs->localCacheSymmetricKeyPath, moved + QStringLiteral("/hxcld_symmetrickey.aes"));
    QFile::remove(aesPath);
    QFile::remove(rsaPath);
    const QByteArray secret = "cache";
    EXPECT_EQ(SymmetricHxcldCryptography(moved + QStringLiteral("/hxcld_symmetrickey.aes")).encrypt(secret),
              SymmetricHxcldCryptography().encrypt(secret));
    EXPECT_NO_THROW(HxcldCryptography());
    // Written back untouched: the installation's choice survives the rewrite at start-up.
    EXPECT_TRUE(hxtest::fileContents(config).contains(moved.toUtf8() + "/hxcld_symmetrickey.aes"));
}

TEST_F(LocalCacheKeys, SymmetricCacheInteroperatesWithOpensslEnc)
{
    QString key, iv;
    aesKeyAndIv(&key, &iv);
    const SymmetricHxcldCryptography cache(aesPath);
    const QList<QByteArray> plaintexts = {QByteArray("x"), QByteArray(16, 'b'), QByteArray("a longer cache record \0 with a NUL", 34)};
    for (const QByteArray& plain : plaintexts) {
        SCOPED_TRACE(plain.size());
        QByteArray decrypted;
        ASSERT_TRUE(factory.openssl({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"),
                                     QStringLiteral("-K"), key, QStringLiteral("-iv"), iv},
                                    &decrypted, cache.encrypt(plain)))
            << factory.error().toStdString();
        EXPECT_EQ(decrypted, plain);

        QByteArray encrypted;
        ASSERT_TRUE(factory.openssl({QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), key,
                                     QStringLiteral("-iv"), iv},
                                    &encrypted, plain));
        EXPECT_EQ(cache.decrypt(encrypted), plain);
    }
}

TEST_F(LocalCacheKeys, RsaCacheInteroperatesWithOpensslPkeyutl)
{
    const HxcldCryptography cache(rsaPath);
    const QStringList oaep = {QStringLiteral("-pkeyopt"), QStringLiteral("rsa_padding_mode:oaep")};
    // Two blocks: a record longer than one OAEP block of a 2048-bit key (214 bytes).
    QByteArray plain;
    for (int i = 0; i < 300; ++i)
        plain.append(char(i * 7));
    const QByteArray ciphertext = cache.encrypt(plain);
    ASSERT_EQ(ciphertext.size(), 512);
    QByteArray joined;
    for (int block = 0; block < 2; ++block) {
        QByteArray part;
        ASSERT_TRUE(factory.openssl(QStringList{QStringLiteral("pkeyutl"), QStringLiteral("-decrypt"), QStringLiteral("-inkey"),
                                                rsaPath, QStringLiteral("-keyform"), QStringLiteral("DER")}
                                        + oaep,
                                    &part, ciphertext.mid(block * 256, 256)))
            << factory.error().toStdString();
        joined += part;
    }
    EXPECT_EQ(joined, plain);

    // openssl encrypts with the public half; the daemon reads it back.
    const QString publicPath = hxtest::tempPath(QStringLiteral("public.pem"));
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                 QStringLiteral("-in"), rsaPath, QStringLiteral("-pubout"), QStringLiteral("-out"),
                                 publicPath}));
    QByteArray fromOpenssl;
    ASSERT_TRUE(factory.openssl(QStringList{QStringLiteral("pkeyutl"), QStringLiteral("-encrypt"), QStringLiteral("-pubin"),
                                            QStringLiteral("-inkey"), publicPath}
                                    + oaep,
                                &fromOpenssl, QByteArray("recovery key")));
    EXPECT_EQ(cache.decrypt(fromOpenssl), QByteArray("recovery key"));
}

TEST_F(LocalCacheKeys, BadKeyFilesFailTheConstruction)
{
    auto message = [](auto make) -> std::string {
        try {
            make();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no exception";
    };
    const QString missing = hxtest::tempPath(QStringLiteral("nowhere/hxcld_symmetrickey.aes"));
    EXPECT_EQ(message([&] { SymmetricHxcldCryptography{missing}; }),
              ("Cannot open db encryption key file " + missing).toStdString());
    const QString noSeparator = putFile(QStringLiteral("nosep.aes"), QByteArray(57, 'k'));
    EXPECT_EQ(message([&] { SymmetricHxcldCryptography{noSeparator}; }), "Invalid db encryption key file");
    EXPECT_EQ(message([&] { HxcldCryptography{hxtest::tempPath(QStringLiteral("nowhere.der"))}; }), "Error loading private key");
    // A PEM file where DER belongs is not loaded either.
    const QString pemPath = hxtest::tempPath(QStringLiteral("key.pem"));
    ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-inform"), QStringLiteral("DER"),
                                 QStringLiteral("-in"), rsaPath, QStringLiteral("-out"), pemPath}));
    EXPECT_NE(message([&] { HxcldCryptography{pemPath}; }), "no exception");
}

} // namespace
