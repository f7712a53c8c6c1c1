// Revocation lists made by "openssl ca -gencrl", in PEM and DER.
#include "core/transport/CertificateRevocationList.h"

#include "core/foundation/ProcessFlags.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

using namespace hxtest;

namespace {

// 40 hex digits, or 20 octets, the longest serial X.509 permits. The first octet 7A has its top
// bit clear, so the number stays positive in DER without an extra zero octet.
constexpr char kLongSerial[] = "7A1B2C3D4E5F60718293A4B5C6D7E8F901234567";

// Each test starts with three client certificates from one CA, of which two are revoked, one with
// a short and one with a long serial. The third shows that a list does not catch certificates it
// does not name.
class CertificateRevocationListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(factory.createCa(QStringLiteral("HX CA for clients")).isNull()) << qPrintable(factory.error());
        shortSerial = issue("2A");
        longSerial = issue(kLongSerial);
        kept = issue("2B");
        // factory.crl() is called later by the tests, so both revocations have to be recorded here
        // to appear in the lists.
        ASSERT_TRUE(factory.revoke("2A")) << qPrintable(factory.error());
        ASSERT_TRUE(factory.revoke(kLongSerial)) << qPrintable(factory.error());
    }

    IssuedCertificate issue(const QByteArray& serial)
    {
        CertRequest request;
        // The serial becomes part of the name, as in "device-2A", so the three certificates have
        // different subjects.
        request.commonName = QStringLiteral("device-") + QString::fromLatin1(serial);
        request.serialHex = serial;
        request.usage = CertUsage::Client;
        IssuedCertificate issued = factory.issue(request);
        EXPECT_FALSE(issued.isNull()) << qPrintable(factory.error());
        return issued;
    }

    CertFactory factory{tempPath(QStringLiteral("ca"))};
    IssuedCertificate shortSerial;
    IssuedCertificate longSerial;
    IssuedCertificate kept;
};

TEST_F(CertificateRevocationListTest, ReadsPemAndDerListsWithShortAndLongSerials)
{
    for (CrlFormat format : {CrlFormat::Pem, CrlFormat::Der}) {
        SCOPED_TRACE(format == CrlFormat::Pem ? "PEM" : "DER");
        const QByteArray bytes = factory.crl(format);
        ASSERT_FALSE(bytes.isEmpty()) << qPrintable(factory.error());
        const CertificateRevocationList list(bytes);
        ASSERT_TRUE(list.isValid());
        // The list keeps the bytes it was given, in the format they came in; PEM is not turned
        // into DER.
        EXPECT_EQ(list.data(), bytes);
        ASSERT_TRUE(list.revokedSerialNumbers().has_value());
        // The 20-octet serial does not fit the 64-bit set; the short one does.
        EXPECT_EQ(*list.revokedSerialNumbers(), std::set<qint64>{0x2A});
        EXPECT_TRUE(list.isRevoked(shortSerial.certificate()));
        // Lookup by certificate must not rely on the 64-bit set, which lacks the long serial. A
        // check built on revokedSerialNumbers() alone would miss this certificate.
        EXPECT_TRUE(list.isRevoked(longSerial.certificate()));
        EXPECT_FALSE(list.isRevoked(kept.certificate()));
        EXPECT_TRUE(list.checkSignature(factory.ca().certificate()));
        EXPECT_FALSE(list.isExpired());
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

// A serial is unique only within its issuer. The foreign certificate has the very serial that the
// list revokes, but comes from another CA, so the issuer must be part of the comparison.
TEST_F(CertificateRevocationListTest, SameSerialFromAnotherIssuerIsNotRevoked)
{
    // A folder of its own keeps this CA's key and records apart from those of the fixture's CA.
    CertFactory other(tempPath(QStringLiteral("other")));
    ASSERT_FALSE(other.createCa(QStringLiteral("Another CA")).isNull()) << qPrintable(other.error());
    CertRequest request;
    request.commonName = QStringLiteral("foreign");
    request.serialHex = kLongSerial;
    const IssuedCertificate foreign = other.issue(request);
    ASSERT_FALSE(foreign.isNull()) << qPrintable(other.error());

    const CertificateRevocationList list(factory.crl());
    EXPECT_FALSE(list.isRevoked(foreign.certificate()));
    // The signature is verified with the key of the certificate passed in, so another CA's
    // certificate fails, and a null one gives false as well.
    EXPECT_FALSE(list.checkSignature(other.ca().certificate()));
    EXPECT_FALSE(list.checkSignature(QSslCertificate()));
}

TEST_F(CertificateRevocationListTest, NextUpdateAndExpiryFollowTheProcessClock)
{
    const QDateTime nextUpdate = QDateTime::currentDateTimeUtc().addDays(2);
    const CertificateRevocationList list(factory.crl(CrlFormat::Der, nextUpdate));
    const QDateTime read = list.nextUpdate();
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
    // Times in a list have whole seconds, while nextUpdate also carries milliseconds. The fraction
    // is lost on the way, hence the tolerance of one second.
    EXPECT_LE(qAbs(read.secsTo(nextUpdate)), 1);

    // The clock is set relative to the time read from the list, not to the one requested, so the
    // rounding cannot matter: 60 s before it the list is valid, 60 s after it expired.
    setUnitTestCurrentTime(static_cast<long>(read.addSecs(-60).toSecsSinceEpoch()));
    EXPECT_FALSE(list.isExpired());
    setUnitTestCurrentTime(static_cast<long>(read.addSecs(60).toSecsSinceEpoch()));
    EXPECT_TRUE(list.isExpired());
    // Resets the override so that neither of the pinned times reaches a later test in this
    // process.
    setUnitTestCurrentTime(0);
}

TEST_F(CertificateRevocationListTest, BytesThatAreNoListGiveAnExpiredListWithoutSerials)
{
    // Three kinds of input: nothing at all, a proper PEM frame whose AAAA decodes to three zero
    // bytes, and well-formed PEM that holds a certificate instead of a list.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("-----BEGIN X509 CRL-----\nAAAA\n-----END X509 CRL-----\n"),
                                    factory.ca().certificatePem}) {
        const CertificateRevocationList list(bytes);
        EXPECT_FALSE(list.isValid());
        // No value, not an empty set: an empty set would mean a readable list that revokes
        // nothing.
        EXPECT_FALSE(list.revokedSerialNumbers().has_value());
        EXPECT_TRUE(list.isExpired());
        EXPECT_FALSE(list.nextUpdate().isValid());
        EXPECT_FALSE(list.checkSignature(factory.ca().certificate()));
        // isRevoked() says false when there is no list to look in, so the answer means something
        // only together with isValid() or isExpired().
        EXPECT_FALSE(list.isRevoked(shortSerial.certificate()));
        EXPECT_EQ(list.data(), bytes);
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

} // namespace
