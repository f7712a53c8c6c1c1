// The identity's files: the folder's mode, owner-only keys from creation, atomic replacement,
// signing requests only for a key on disk, and a renewed certificate that never replaces the
// working pair unless it carries the key beside it.
#include "core/transport/IdentityFiles.h"
#include "support/TestFiles.h"

#include "core/transport/CertificateFunctions.h"
#include "core/transport/KeyGeneration.h"

#include "support/CertFactory.h"
#include "support/TestRoot.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

#include <cstdio>
#include <functional>

namespace {

namespace IF = HX::IdentityFiles;

unsigned modeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

TEST(IdentityFiles, FolderIsCreatedAndAWritableOneIsFixed)
{
    const QString fresh = hxtest::tempPath(QStringLiteral("root/data"));
    ASSERT_TRUE(IF::ensureFolder(fresh));
    EXPECT_EQ(modeOf(fresh), 0755u);

    const QString open = hxtest::tempPath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_TRUE(IF::ensureFolder(open));
    EXPECT_EQ(modeOf(open), 0755u);

    const QString privateOne = hxtest::tempPath(QStringLiteral("private"));
    ASSERT_TRUE(QDir().mkpath(privateOne));
    ASSERT_EQ(::chmod(QFile::encodeName(privateOne).constData(), 0700), 0);
    ASSERT_TRUE(IF::ensureFolder(privateOne));
    EXPECT_EQ(modeOf(privateOne), 0700u); // a stricter folder stays as it is

    const QString file = hxtest::tempPath(QStringLiteral("plain"));
    ASSERT_TRUE(IF::writeFileAtomically(file, "x", 0644));
    QString error;
    EXPECT_FALSE(IF::ensureFolder(file, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IdentityFiles, KeyIsOwnerOnlyFromCreationUnderAnyUmask)
{
    const mode_t old = ::umask(0);
    const QString path = hxtest::tempPath(QStringLiteral("client.key"));
    const QSslKey key = HX::generatePrivateECKey();
    ASSERT_FALSE(key.isNull());
    ASSERT_TRUE(IF::writePrivateKey(path, key));
    ::umask(old);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(IF::readPrivateKey(path).toDer(), key.toDer());
    EXPECT_TRUE(leftovers(hxtest::tempRoot()).isEmpty());
}

TEST(IdentityFiles, ReplacementIsAtomicAndKeepsTheModeOfItsKind)
{
    const QString cert = hxtest::tempPath(QStringLiteral("client.crt"));
    ASSERT_TRUE(IF::writeCertificate(cert, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(cert).constData(), 0600), 0);
    // A reader holding the old file keeps reading the old bytes: the new file is a new inode.
    QFile reader(cert);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_TRUE(IF::writeCertificate(cert, "new"));
    EXPECT_EQ(reader.readAll(), QByteArray("old"));
    EXPECT_EQ(hxtest::fileContents(cert), QByteArray("new"));
    EXPECT_EQ(modeOf(cert), 0644u);

}

TEST(IdentityFiles, FailedReplacementKeepsTheOldFileAndLeavesNoTemporary)
{
    // Replacing a folder is refused for root too.
    const QString folderAsTarget = hxtest::tempPath(QStringLiteral("client.key"));
    ASSERT_TRUE(QDir().mkpath(folderAsTarget + QStringLiteral("/inside")));
    QString error;
    EXPECT_FALSE(IF::writeCertificate(folderAsTarget, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folderAsTarget + QStringLiteral("/inside")).isDir());
    EXPECT_TRUE(leftovers(hxtest::tempRoot()).isEmpty());

    // A folder that cannot be written stops everyone but root: that half runs as nobody.
    if (hxtest::runAsNobodyWhenRoot())
        return;
    const QString folder = hxtest::tempPath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString locked = folder + QStringLiteral("/client.crt");
    ASSERT_TRUE(IF::writeCertificate(locked, "kept"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    error.clear();
    const bool wrote = IF::writeCertificate(locked, "lost", &error);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(hxtest::fileContents(locked), QByteArray("kept"));
    EXPECT_EQ(modeOf(locked), 0644u);
    EXPECT_TRUE(leftovers(folder).isEmpty());
}

TEST(IdentityFiles, SigningRequestOnlyForAKeyOnDisk)
{
    // No key yet: one is made, written owner-only, and the request carries its public key.
    const QString keyPath = hxtest::tempPath(QStringLiteral("client.key"));
    const QByteArray csr = IF::signingRequestForKeyOnDisk(keyPath, QStringLiteral("device-1"));
    ASSERT_FALSE(csr.isEmpty());
    EXPECT_EQ(modeOf(keyPath), 0600u);
    QByteArray out;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"req", "-noout", "-pubkey"});
    openssl.write(csr);
    openssl.closeWriteChannel();
    ASSERT_TRUE(openssl.waitForFinished(10000));
    const QSslKey requested(openssl.readAllStandardOutput(), QSsl::Ec, QSsl::Pem, QSsl::PublicKey);
    EXPECT_EQ(requested.toDer(), HX::publicKeyFromPrivateKey(IF::readPrivateKey(keyPath)).toDer());

    // An existing key is reused, and a loose mode narrowed.
    const QByteArray keyBefore = hxtest::fileContents(keyPath);
    ASSERT_EQ(::chmod(QFile::encodeName(keyPath).constData(), 0644), 0);
    EXPECT_FALSE(IF::signingRequestForKeyOnDisk(keyPath, QStringLiteral("device-1")).isEmpty());
    EXPECT_EQ(hxtest::fileContents(keyPath), keyBefore);
    EXPECT_EQ(modeOf(keyPath), 0600u);

    // The key cannot reach the disk: no request at all.
    const QString missingFolder = hxtest::tempPath(QStringLiteral("nowhere/client.key"));
    QString error;
    EXPECT_TRUE(IF::signingRequestForKeyOnDisk(missingFolder, QStringLiteral("device-1"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // A key file that holds no usable key: kept aside as it was, a new key made in its place,
    // and the request is for the new key.
    const struct {
        const char* name;
        QByteArray bytes;
    } unusable[] = {
        {"garbled", "not a key"},
        {"truncated", keyBefore.left(keyBefore.size() / 2)},
    };
    for (const auto& c : unusable) {
        SCOPED_TRACE(c.name);
        const QString damaged = hxtest::tempPath(QStringLiteral("%1.key").arg(QLatin1String(c.name)));
        ASSERT_TRUE(IF::writeFileAtomically(damaged, c.bytes, 0600));
        EXPECT_TRUE(IF::keyFileUnusable(damaged));
        const QByteArray request = IF::signingRequestForKeyOnDisk(damaged, QStringLiteral("device-1"));
        EXPECT_FALSE(request.isEmpty());
        EXPECT_FALSE(IF::keyFileUnusable(damaged));
        EXPECT_EQ(modeOf(damaged), 0600u);
        EXPECT_EQ(hxtest::fileContents(damaged + QStringLiteral(".unusable")), c.bytes);
        EXPECT_EQ(modeOf(damaged + QStringLiteral(".unusable")), 0600u);
    }
    EXPECT_FALSE(IF::keyFileUnusable(hxtest::tempPath(QStringLiteral("absent.key")))) << "missing is not unusable";
}

// Whether chattr can make a file immutable here (root, on a file system that keeps the flag).
bool setImmutable(const QString& path, bool on)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {QLatin1String(on ? "+i" : "-i"), path});
    return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

TEST(IdentityFiles, AnUnusableKeyIsSetAsideUnderAFreeNameWhateverIsInTheWay)
{
    const QByteArray damaged("-----BEGIN EC PRIVATE KEY-----\nnot a key\n");
    const struct {
        const char* name;
        // What is put at "<key>.unusable" (and the names after it) first.
        std::function<bool(const QString& usual)> inTheWay;
        const char* expectedSuffix;
    } cases[] = {
        {"nothing", [](const QString&) { return true; }, ".unusable"},
        {"an earlier set-aside key", [](const QString& usual) { return IF::writeFileAtomically(usual, "older", 0600); },
         ".unusable.1"},
        {"a folder",
         [](const QString& usual) {
             return QDir().mkpath(usual) && IF::writeFileAtomically(usual + QStringLiteral("/inside"), "kept", 0600);
         },
         ".unusable.1"},
        {"a link to another file",
         [](const QString& usual) { return QFile::link(hxtest::tempPath(QStringLiteral("victim")), usual); },
         ".unusable.1"},
        {"the first two names",
         [](const QString& usual) { return QDir().mkpath(usual) && QDir().mkpath(usual + QStringLiteral(".1")); },
         ".unusable.2"},
        {"an immutable file",
         [](const QString& usual) {
             return IF::writeFileAtomically(usual, "older", 0600) && setImmutable(usual, true);
         },
         ".unusable.1"},
    };
    ASSERT_TRUE(IF::writeFileAtomically(hxtest::tempPath(QStringLiteral("victim")), "someone else's", 0644));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder =
            hxtest::tempPath(QStringLiteral("aside-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString key = folder + QStringLiteral("/client.key");
        const QString usual = key + QStringLiteral(".unusable");
        ASSERT_TRUE(IF::writeFileAtomically(key, damaged, 0600));
        if (!c.inTheWay(usual)) {
            ASSERT_EQ(QLatin1String(c.name), QLatin1String("an immutable file")) << "could not set the case up";
            std::printf("skipped: %s (chattr +i is not available here)\n", c.name);
            continue;
        }
        const QByteArray before =
            QFileInfo(usual).isFile() && !QFileInfo(usual).isSymLink() ? hxtest::fileContents(usual) : QByteArray();
        QString error;
        EXPECT_FALSE(IF::signingRequestForKeyOnDisk(key, QStringLiteral("device-1"), &error).isEmpty())
            << error.toStdString();
        EXPECT_FALSE(IF::keyFileUnusable(key)) << "a new key in its place";
        EXPECT_EQ(hxtest::fileContents(key + QLatin1String(c.expectedSuffix)), damaged);
        // What was in the way is as it was: nothing replaced, followed or removed.
        if (!before.isEmpty()) {
            EXPECT_EQ(hxtest::fileContents(usual), before);
        }
        if (QLatin1String(c.name) == QLatin1String("a folder")) {
            EXPECT_EQ(hxtest::fileContents(usual + QStringLiteral("/inside")), QByteArray("kept"));
        }
        if (QLatin1String(c.name) == QLatin1String("a link to another file")) {
            EXPECT_TRUE(QFileInfo(usual).isSymLink());
            EXPECT_EQ(hxtest::fileContents(hxtest::tempPath(QStringLiteral("victim"))), QByteArray("someone else's"));
        }
        if (QLatin1String(c.name) == QLatin1String("an immutable file"))
            setImmutable(usual, false);
    }
}

TEST(IdentityFiles, AKeyThatFindsNoFreeNameStaysAndNoRequestIsMade)
{
    const QByteArray damaged("not a key");
    const QString key = hxtest::tempPath(QStringLiteral("full/client.key"));
    ASSERT_TRUE(QDir().mkpath(hxtest::tempPath(QStringLiteral("full"))));
    ASSERT_TRUE(IF::writeFileAtomically(key, damaged, 0600));
    for (int n = 0; n < IF::kSetAsideNames; ++n)
        ASSERT_TRUE(QDir().mkpath(key + QStringLiteral(".unusable") + (n ? QStringLiteral(".%1").arg(n) : QString())));
    QString error;
    EXPECT_TRUE(IF::signingRequestForKeyOnDisk(key, QStringLiteral("device-1"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be set aside"))) << error.toStdString();
    EXPECT_EQ(hxtest::fileContents(key), damaged) << "kept where it was";
}

class ReplacePair : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory = std::make_unique<hxtest::CertFactory>(hxtest::tempPath(QStringLiteral("pki")));
        ASSERT_FALSE(factory->createCa(QStringLiteral("Clients CA")).isNull()) << factory->error().toStdString();
        keyPath = hxtest::tempPath(QStringLiteral("id/client.key"));
        certPath = hxtest::tempPath(QStringLiteral("id/client.crt"));
        ASSERT_TRUE(IF::ensureFolder(hxtest::tempPath(QStringLiteral("id"))));
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("device-1");
        request.usage = hxtest::CertUsage::Client;
        working = factory->issue(request);
        ASSERT_FALSE(working.isNull()) << factory->error().toStdString();
        ASSERT_TRUE(IF::writeFileAtomically(keyPath, working.keyPem, 0600));
        ASSERT_TRUE(IF::writeCertificate(certPath, working.certificatePem));
    }

    hxtest::IssuedCertificate issueFor(const QString& existingKeyPath)
    {
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("device-1");
        request.usage = hxtest::CertUsage::Client;
        request.existingKeyPath = existingKeyPath;
        return factory->issue(request);
    }

    void expectWorkingPairUntouched()
    {
        EXPECT_EQ(hxtest::fileContents(keyPath), working.keyPem);
        EXPECT_EQ(hxtest::fileContents(certPath), working.certificatePem);
    }

    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate working;
    QString keyPath, certPath;
};

TEST_F(ReplacePair, RenewalWithTheSameKey)
{
    const auto renewed = issueFor(working.keyPath);
    ASSERT_FALSE(renewed.isNull());
    ASSERT_TRUE(IF::replacePair(keyPath, certPath, renewed.certificatePem, QSslKey()));
    EXPECT_EQ(hxtest::fileContents(certPath), renewed.certificatePem);
    EXPECT_EQ(hxtest::fileContents(keyPath), working.keyPem);
    EXPECT_EQ(modeOf(certPath), 0644u);
}

TEST_F(ReplacePair, RenewalWithANewKeyWritesTheKeyOwnerOnly)
{
    const QSslKey newKey = HX::generatePrivateECKey();
    const QString staged = hxtest::tempPath(QStringLiteral("staged.key"));
    ASSERT_TRUE(IF::writePrivateKey(staged, newKey));
    const auto renewed = issueFor(staged);
    ASSERT_FALSE(renewed.isNull());
    ASSERT_TRUE(IF::replacePair(keyPath, certPath, renewed.certificatePem, newKey));
    EXPECT_EQ(IF::readPrivateKey(keyPath).toDer(), newKey.toDer());
    EXPECT_EQ(hxtest::fileContents(certPath), renewed.certificatePem);
    EXPECT_EQ(modeOf(keyPath), 0600u);
}

TEST_F(ReplacePair, RepliesThatDoNotFitNeverReplaceTheWorkingPair)
{
    const QSslKey newKey = HX::generatePrivateECKey();
    const auto other = factory->issue(QStringLiteral("device-1"), {}, hxtest::CertUsage::Client); // another key
    ASSERT_FALSE(other.isNull());
    struct Case {
        const char* name;
        QByteArray pem;
        QSslKey key;
    };
    QByteArray damagedDer = working.certificate().toDer();
    damagedDer[4] = '\x31'; // the signed part is a SET instead of a SEQUENCE
    const QByteArray damaged = "-----BEGIN CERTIFICATE-----\n" + damagedDer.toBase64() + "\n-----END CERTIFICATE-----\n";
    const QList<Case> cases = {
        {"empty reply", QByteArray(), newKey},
        {"damaged certificate", damaged, QSslKey()},
        {"JSON error body", QByteArray("{\"detail\":\"nope\"}"), newKey},
        {"certificate for another key, same key kept", other.certificatePem, QSslKey()},
        {"certificate for the old key while a new key was asked for", working.certificatePem, newKey},
        {"certificate for another key while a new key was asked for", other.certificatePem, newKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        ERR_clear_error();
        EXPECT_FALSE(IF::replacePair(keyPath, certPath, c.pem, c.key, &error));
        EXPECT_FALSE(error.isEmpty());
        expectWorkingPairUntouched();
        // Nothing the crypto library said about the reply stays for the next TLS call.
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

TEST_F(ReplacePair, CertificateThatCannotBeWrittenPutsTheOldKeyBack)
{
    const QSslKey newKey = HX::generatePrivateECKey();
    const QString staged = hxtest::tempPath(QStringLiteral("staged.key"));
    ASSERT_TRUE(IF::writePrivateKey(staged, newKey));
    const auto renewed = issueFor(staged);
    ASSERT_FALSE(renewed.isNull());
    // The certificate path is a folder: its rename fails after the key was written.
    const QString blocked = hxtest::tempPath(QStringLiteral("id/blocked.crt"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_FALSE(IF::replacePair(keyPath, blocked, renewed.certificatePem, newKey));
    EXPECT_EQ(hxtest::fileContents(keyPath), working.keyPem);
    EXPECT_EQ(modeOf(keyPath), 0600u);
}

} // namespace
