// The rate-limited log of rejected TLS connections and the texts it shows of a certificate.
#include "core/relay/SocketCreator.h"
#include "core/relay/TlsRejectionLog.h"

#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

using HX::TlsRejectionLog;
using namespace std::chrono_literals;

namespace {
// The tests pass the time in, so an hour's window needs no sleeping. The offset keeps t0 well away
// from a default-constructed time point.
const auto t0 = std::chrono::steady_clock::time_point() + 1000h;
}

TEST(TlsRejectionLog, RepeatsWithinTheWindowAreCountedThenReported)
{
    TlsRejectionLog log(3600s, 100);
    const QString cert = QStringLiteral(" (certificate CN a, serial 0x1, issuer b)");
    auto result = log.record(QStringLiteral("10.0.0.1"), cert, QStringLiteral("expired"), t0);
    EXPECT_TRUE(result.report);
    EXPECT_EQ(result.suppressed, 0u);
    EXPECT_EQ(result.kind, TlsRejectionLog::KeyedByCertificate);

    // The address differs from the first call but the certificate and error are the same, so these
    // four are repeats: the address plays no part in the key while a certificate is known.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(log.record(QStringLiteral("10.0.0.2"), cert, QStringLiteral("expired"), t0 + i * 1s).report);
    // Another error of the same certificate is another kind of rejection.
    EXPECT_TRUE(log.record(QStringLiteral("10.0.0.1"), cert, QStringLiteral("revoked"), t0 + 5s).report);

    // Exactly one window after the first report is already late enough to report again. The 4 are
    // the repeats from the loop; the revoked rejection has its own entry and is not among them.
    result = log.record(QStringLiteral("10.0.0.1"), cert, QStringLiteral("expired"), t0 + 3600s);
    EXPECT_TRUE(result.report);
    EXPECT_EQ(result.suppressed, 4u);
    result = log.record(QStringLiteral("10.0.0.1"), cert, QStringLiteral("expired"), t0 + 3601s);
    EXPECT_FALSE(result.report) << "the count starts again after a report";

    // Without a certificate the peer's address is the key.
    result = log.record(QStringLiteral("10.0.0.9"), QString(), QStringLiteral("expired"), t0);
    EXPECT_EQ(result.kind, TlsRejectionLog::KeyedByAddress);
}

TEST(TlsRejectionLog, AFullTableFallsBackToAddressThenToTheErrorAlone)
{
    TlsRejectionLog log(3600s, 3);
    // Fills the three places for certificates. The limit applies to certificate entries and
    // address entries separately, which is why the table can grow past 3 below.
    for (int i = 0; i < 3; ++i)
        log.record(QStringLiteral("10.0.0.1"), QStringLiteral("cert%1").arg(i), QStringLiteral("e"), t0);
    auto result = log.record(QStringLiteral("10.0.0.7"), QStringLiteral("new"), QStringLiteral("e"), t0);
    EXPECT_TRUE(result.report);
    EXPECT_EQ(result.kind, TlsRejectionLog::KeyedByAddress);
    for (int i = 0; i < 2; ++i)
        log.record(QStringLiteral("10.0.1.%1").arg(i), QStringLiteral("x%1").arg(i), QStringLiteral("e"), t0);
    EXPECT_EQ(log.size(), 6u);
    result = log.record(QStringLiteral("10.0.2.1"), QStringLiteral("y"), QStringLiteral("e"), t0);
    EXPECT_EQ(result.kind, TlsRejectionLog::KeyedByError);
    EXPECT_TRUE(result.report);
    // Every further address shares that one entry.
    EXPECT_FALSE(log.record(QStringLiteral("10.0.2.2"), QStringLiteral("z"), QStringLiteral("e"), t0 + 1s).report);
    // The entry for the error alone comes on top of the two full kinds: 3 + 3 + 1.
    EXPECT_EQ(log.size(), 7u);
}

TEST(TlsRejectionLog, OldEntriesArePrunedOnceTheTableIsLarge)
{
    // The limit is far above the 1100 entries, so the table shrinks by pruning and never reaches
    // the fallback keys.
    TlsRejectionLog log(3600s, 100000);
    for (int i = 0; i < 1100; ++i)
        log.record(QStringLiteral("10.0.0.1"), QStringLiteral("c%1").arg(i), QStringLiteral("e"), t0);
    EXPECT_EQ(log.size(), 1100u);
    // Entries exactly one window old count as expired. This call drops all 1100 and leaves only
    // its own.
    log.record(QStringLiteral("10.0.0.1"), QStringLiteral("fresh"), QStringLiteral("e"), t0 + 3600s);
    EXPECT_EQ(log.size(), 1u);
}

TEST(TlsRejectionLog, CertificateFieldsAreCutAndEscaped)
{
    struct Row {
        QString in;
        QString out;
    };
    // The cut to 128 characters comes before the escaping, so the result can be longer than 128.
    // In the row with 127 letters and a line ending, the cut keeps the carriage return and drops
    // the line feed; the return then becomes six characters, 133 in all. Printable letters outside
    // ASCII pass unchanged.
    const Row rows[] = {
        {QStringLiteral("plain name"), QStringLiteral("plain name")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\\u000alines")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\\u0009here")},
        {QString(200, QLatin1Char('a')), QString(128, QLatin1Char('a'))},
        {QString(127, QLatin1Char('a')) + QStringLiteral("\r\n"), QString(127, QLatin1Char('a')) + QStringLiteral("\\u000d")},
        {QStringLiteral("caf\u00E9"), QStringLiteral("caf\u00E9")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(loggableCertificateField(row.in), row.out) << row.in.toStdString();
}

TEST(TlsRejectionLog, CertificateDescription)
{
    hxtest::CertFactory factory(hxtest::tempPath(QStringLiteral("pki")));
    // The CA has to exist before a certificate can be issued, and its name is the issuer expected
    // in the text below.
    ASSERT_FALSE(factory.createCa(QStringLiteral("Issuing CA")).isNull()) << factory.error().toStdString();
    hxtest::CertRequest request;
    request.commonName = QStringLiteral("device\n42");
    request.serialHex = "0A1B2C";
    request.usage = hxtest::CertUsage::Client;
    const hxtest::IssuedCertificate issued = factory.issue(request);
    ASSERT_FALSE(issued.isNull()) << factory.error().toStdString();
    // The common name goes through the same escaping as the fields above, so a line break in a
    // certificate cannot split the log line. The serial is shown in lower case whatever case it
    // was requested in.
    EXPECT_EQ(rejectedCertificateInfo(issued.certificate()),
              QStringLiteral(" (certificate CN device\\u000a42, serial 0x0a1b2c, issuer Issuing CA)"));
    // No certificate gives an empty text, the input for which record() falls back to the peer's
    // address.
    EXPECT_EQ(rejectedCertificateInfo(QSslCertificate()), QString());
}
