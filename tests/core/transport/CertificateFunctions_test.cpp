// Serial numbers, public-key fingerprints and CMS unwrapping, against the openssl command.
#include "core/transport/CertificateFunctions.h"

#include "core/transport/CertAndPKey.h"
#include "core/transport/IdentityFiles.h"

#include "core/foundation/Logger.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <openssl/err.h>

using namespace hxtest;

namespace {

// Gives each test its own CA, created in SetUp under a temporary folder. The tests issue
// certificates or keys from it and compare what the transport functions read from them with the
// values requested or with what the openssl command computes. CmsTest below builds on the same CA.
class CertificateFunctionsTest : public ::testing::Test {
protected:
    // The ASSERT has to sit in SetUp: a fatal failure here makes GoogleTest skip the test body, so
    // no test runs without a CA.
    void SetUp() override { ASSERT_FALSE(factory.createCa(QStringLiteral("HX Test Root")).isNull()) << qPrintable(factory.error()); }

    QByteArray writeAndRead(const QString& name, const QByteArray& content)
    {
        // The QFile is local, so its destructor flushes and closes it on return. An openssl
        // process started afterwards finds the whole content on disk.
        QFile file(tempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return content;
    }

    CertFactory factory{tempPath(QStringLiteral("ca"))};
};

TEST_F(CertificateFunctionsTest, CaFlagComesFromBasicConstraints)
{
    EXPECT_TRUE(isCa(factory.ca().certificate()));
    EXPECT_FALSE(isCa(factory.issue(QStringLiteral("leaf")).certificate()));
    // A certificate issued with usage None must be answered with false just as the ordinary leaf
    // is, and so must a null certificate, which has no extensions to look at.
    CertRequest noConstraints;
    noConstraints.commonName = QStringLiteral("plain");
    noConstraints.usage = CertUsage::None;
    EXPECT_FALSE(isCa(factory.issue(noConstraints).certificate()));
    EXPECT_FALSE(isCa(QSslCertificate()));
}

// A serial is returned as a signed 64-bit number, and one that does not fit gives 0. So 0 stands
// for "no usable number", the same answer a null certificate gets, and must not be taken for a
// real serial.
TEST_F(CertificateFunctionsTest, SerialsThatFitSignedSixtyFourBitsAndThoseThatDoNot)
{
    struct Row {
        const char* name;
        QByteArray serialHex;
        qint64 expected;
    };
    // The two middle rows sit on either side of the limit: 7FFFFFFFFFFFFFFF is 2^63 - 1, the
    // largest qint64, and comes back as it is. One more, 8000000000000000, would turn negative if
    // its bits were simply copied, so 0 is expected instead.
    const Row rows[] = {
        {"small", "1000", 0x1000},
        {"largest positive", "7FFFFFFFFFFFFFFF", 0x7FFFFFFFFFFFFFFFLL},
        {"64 bits with the top bit set", "8000000000000000", 0},
        {"twenty octets", "7A1B2C3D4E5F60718293A4B5C6D7E8F901234567", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CertRequest request;
        request.commonName = QString::fromLatin1(row.name);
        request.serialHex = row.serialHex;
        const IssuedCertificate issued = factory.issue(request);
        ASSERT_FALSE(issued.isNull()) << qPrintable(factory.error());
        EXPECT_EQ(HX::serialFromCertificate(issued.certificate()), row.expected);
    }
    EXPECT_EQ(HX::serialFromCertificate(QSslCertificate()), 0);
}

// The fingerprint is the SHA-256 of the public key in the DER form that "openssl pkey -pubout"
// writes, in hex. A private key and the public key derived from it must give the same value,
// because only the public half is hashed.
TEST_F(CertificateFunctionsTest, PublicKeyFingerprintMatchesOpenssl)
{
    for (KeyKind kind : {KeyKind::Ec256, KeyKind::Rsa2048}) {
        const QString keyPath = tempPath(kind == KeyKind::Ec256 ? QStringLiteral("ec.key") : QStringLiteral("rsa.key"));
        // makeKey returns the PEM text and also leaves the key at keyPath, so the openssl command
        // and QSslKey below work on the same key.
        const QByteArray pem = factory.makeKey(kind, keyPath);
        ASSERT_FALSE(pem.isEmpty()) << qPrintable(factory.error());
        QByteArray der;
        ASSERT_TRUE(factory.openssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout"),
                                     QStringLiteral("-outform"), QStringLiteral("DER")},
                                    &der))
            << qPrintable(factory.error());
        const QByteArray expected = QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex();
        // QSslKey must be told the algorithm, and takes PEM and a private key by default. With the
        // wrong algorithm the key would be null and the comparisons below would fail.
        const QSslKey key(pem, kind == KeyKind::Ec256 ? QSsl::Ec : QSsl::Rsa);
        EXPECT_EQ(HX::publicKeySha256(key), expected);
        const QSslKey publicKey = HX::publicKeyFromPrivateKey(key);
        EXPECT_EQ(publicKey.type(), QSsl::PublicKey);
        EXPECT_EQ(publicKey.toDer(), der);
        EXPECT_EQ(HX::publicKeySha256(publicKey), expected);
        // 32 digest bytes make 64 hex digits. This also rules out an empty expected value that an
        // empty result could match.
        EXPECT_EQ(expected.size(), 64);
    }
    // A null key gives an empty fingerprint, not the hash of zero bytes, so two missing keys
    // cannot be told from each other but are easily told from a real one.
    EXPECT_TRUE(HX::publicKeySha256(QSslKey()).isEmpty());
    EXPECT_TRUE(HX::publicKeyFromPrivateKey(QSslKey()).isNull());
}

// A certificate whose key cannot be decoded (here a point that is not on the curve) still
// reads as a certificate; asking Qt 6.4 for its key dereferenced the missing key and crashed
// every check that compared it with the key on disk.
TEST_F(CertificateFunctionsTest, CertificateWithAnUndecodableKeyHasNoPublicKey)
{
    // The leaf carries a P-256 key, whose encoding the byte search below depends on. An RSA leaf
    // would not contain that pattern.
    const IssuedCertificate leaf = factory.issue(QStringLiteral("device-1"));
    QByteArray der = leaf.certificateDer();
    // The P-256 key: BIT STRING of 66 bytes, no unused bits, an uncompressed point.
    const qsizetype point = der.indexOf(QByteArray::fromHex("03420004"));
    ASSERT_GT(point, 0);
    // The pattern is four bytes long, so offset 10 is the seventh byte of the point's X
    // coordinate. XOR with a non-zero mask changes the byte whatever it was, while all lengths
    // stay as they are and the DER still parses.
    der[point + 10] = char(der[point + 10] ^ 0x5A);
    const QSslCertificate damaged(der, QSsl::Der);
    // The damaged certificate must still load. If it were null, the null key expected below would
    // only show how null certificates are handled.
    ASSERT_FALSE(damaged.isNull());

    EXPECT_TRUE(HX::publicKeyOf(damaged).isNull());
    // The counter-check with the intact certificate: publicKeyOf returns the same key as Qt does,
    // so the null result above comes from the damage.
    EXPECT_EQ(HX::publicKeyOf(leaf.certificate()).toDer(), leaf.certificate().publicKey().toDer());
    const QSslKey key(leaf.keyPem, QSsl::Ec);
    EXPECT_FALSE(CertAndPKey(damaged, key).checkEllipticCurvePublicPrivateKeyPair());
    const QString keyPath = tempPath(QStringLiteral("id/client.key"));
    const QString certificatePath = tempPath(QStringLiteral("id/client.crt"));
    ASSERT_TRUE(HX::IdentityFiles::ensureFolder(tempPath(QStringLiteral("id"))));
    // The matching key is put on disk first, and replacePair then gets a null key together with
    // the damaged certificate. The call has to fail and must not leave a certificate file behind.
    ASSERT_TRUE(HX::IdentityFiles::writeFileAtomically(keyPath, leaf.keyPem, 0600));
    EXPECT_FALSE(HX::IdentityFiles::replacePair(keyPath, certificatePath, damaged.toPem(), QSslKey()));
    EXPECT_FALSE(QFile::exists(certificatePath));
    // OpenSSL keeps its errors in a queue per thread. An entry left over from the failed decoding
    // could be blamed on the next, unrelated operation, so the functions have to leave the queue
    // empty. ERR_peek_error looks without removing anything.
    EXPECT_EQ(ERR_peek_error(), 0u);
}

// Adds a signing certificate and a profile on disk to the CA. sign() wraps that file with the
// openssl command, and the tests compare the unwrapped bytes with the member the file was written
// from.
class CmsTest : public CertificateFunctionsTest {
protected:
    // The base SetUp comes first because it creates the CA that issues the signer.
    void SetUp() override
    {
        CertificateFunctionsTest::SetUp();
        signer = factory.issue(QStringLiteral("Profile Signer"), {}, CertUsage::None);
        ASSERT_FALSE(signer.isNull()) << qPrintable(factory.error());
        writeAndRead(QStringLiteral("profile.plist"), profile);
    }

    // -nodetach embeds the content in the CMS structure; a detached signature would leave nothing
    // to unwrap. -binary stops openssl from translating line ends, which would change the signed
    // bytes. Extra options go at the end of the command line.
    QByteArray sign(const QStringList& extra)
    {
        QByteArray der;
        EXPECT_TRUE(factory.openssl(QStringList{QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"),
                                                QStringLiteral("-nodetach"), QStringLiteral("-in"),
                                                tempPath(QStringLiteral("profile.plist")), QStringLiteral("-signer"),
                                                signer.certificatePath, QStringLiteral("-inkey"), signer.keyPath,
                                                QStringLiteral("-outform"), QStringLiteral("DER")}
                                        + extra,
                                    &der))
            << qPrintable(factory.error());
        return der;
    }

    // The text has one CRLF and one bare LF on purpose: any conversion of line ends on the way in
    // or out would make the comparison fail.
    const QByteArray profile = "<?xml version=\"1.0\"?>\r\n<plist version=\"1.0\"><dict><key>PayloadType</key>"
                               "<string>Configuration</string></dict></plist>\n";
    IssuedCertificate signer;
};

TEST_F(CmsTest, SignedDataYieldsItsContent)
{
    // With signed attributes the signature covers the attributes, which hold the content's digest;
    // with -noattr it covers the content directly. Both forms must unwrap to the same bytes.
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("-noattr")}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        bool wasCms = false;
        EXPECT_EQ(HX::removeCMSIfSigned(sign(extra), &wasCms), profile);
        EXPECT_TRUE(wasCms);
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

TEST_F(CmsTest, PlainBytesComeBackUnchanged)
{
    // Starts as true so that the false expected below has to be written by the call. Input that is
    // not CMS is returned as it came, empty input included.
    bool wasCms = true;
    EXPECT_EQ(HX::removeCMSIfSigned(profile, &wasCms), profile);
    EXPECT_FALSE(wasCms);
    EXPECT_EQ(HX::removeCMSIfSigned(QByteArray(), &wasCms), QByteArray());
    EXPECT_FALSE(wasCms);
}

// When the signature does not match, the caller gets back the whole CMS blob, not the content
// inside, while the flag still says that it was CMS. A caller therefore cannot conclude from the
// flag alone that the bytes were unwrapped.
TEST_F(CmsTest, AlteredContentIsNotHandedOnAsSigned)
{
    const QByteArray signedData = sign({});
    QByteArray altered = signedData;
    const qsizetype at = altered.indexOf("Configuration");
    ASSERT_GT(at, 0);
    // One letter is replaced by another, so every DER length remains right and the blob still
    // parses as CMS. Only the digest of the content no longer agrees.
    altered[at] = 'X';
    // The log has to be directed to this file before the call, since the message written during it
    // is read back below.
    dlog_init(tempPath(QStringLiteral("test.log")), DEBUG, false, "TEST");
    bool wasCms = false;
    EXPECT_EQ(HX::removeCMSIfSigned(altered, &wasCms), altered);
    EXPECT_TRUE(wasCms);
    EXPECT_EQ(ERR_peek_error(), 0u);
    QFile log(tempPath(QStringLiteral("test.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("[removeCMSIfSigned] CMS data left as it is"));
}

} // namespace
