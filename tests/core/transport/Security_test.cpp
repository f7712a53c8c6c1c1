// The CA for clients and its revocation lists: where each list comes from, when the lists in
// force change, the refresh delay, the revocation queries and the client host-name check.
#include "core/transport/Security.h"

#include "core/foundation/HalvexVersion.h"
#include "core/foundation/ProcessFlags.h"
#include "core/messaging/ValidClientHostNames.h"

#include "support/CertFactory.h"
#include "support/FakeRevocationListSource.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

using hxtest::CertFactory;
using hxtest::CertRequest;
using hxtest::IssuedCertificate;

class SecurityCrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = std::make_shared<hxtest::FakeRevocationListSource>();
        Security::setRevocationListSource(source);
        first = std::make_unique<CertFactory>(hxtest::tempPath(QStringLiteral("first")));
        firstCa = first->createCa(QStringLiteral("First CA for clients"));
        ASSERT_FALSE(firstCa.isNull()) << first->error().toStdString();
    }

    IssuedCertificate issueWith(CertFactory& factory, const QByteArray& serialHex = {}, const QStringList& dns = {})
    {
        CertRequest request;
        request.commonName = QStringLiteral("device");
        request.serialHex = serialHex;
        request.dnsNames = dns;
        request.usage = hxtest::CertUsage::Client;
        IssuedCertificate issued = factory.issue(request);
        EXPECT_FALSE(issued.isNull()) << factory.error().toStdString();
        return issued;
    }

    // A CA of its own factory with a distribution point.
    IssuedCertificate caWithDistributionPoint(CertFactory& factory, const QString& url)
    {
        CertRequest request;
        request.commonName = QStringLiteral("CA with CRL URL");
        request.ca = true;
        request.usage = hxtest::CertUsage::None;
        request.crlUrl = url;
        IssuedCertificate ca = first->issue(request);
        EXPECT_FALSE(ca.isNull()) << first->error().toStdString();
        EXPECT_TRUE(factory.useCa(ca)) << factory.error().toStdString();
        return ca;
    }

    std::shared_ptr<hxtest::FakeRevocationListSource> source;
    std::unique_ptr<CertFactory> first;
    IssuedCertificate firstCa;
};

} // namespace

TEST_F(SecurityCrl, WithoutCaNothingIsDownloadedAndTheFlagStaysClear)
{
    bool outOfDate = true;
    Security::updateRevokedSerialNumbersAndCheckCA(&outOfDate);
    EXPECT_FALSE(outOfDate);
    EXPECT_TRUE(source->requests().isEmpty());
    EXPECT_FALSE(Security::isRevoked(0x1000));
    EXPECT_EQ(Security::revocationCount(), 0);
    EXPECT_TRUE(Security::revocationListData().isEmpty());
}

TEST_F(SecurityCrl, ACaWithoutDistributionPointUsesTheDefaultUrl)
{
    // A short serial, so that the 64-bit lookup can be shown beside the whole-serial one.
    const IssuedCertificate device = issueWith(*first, QByteArray("1A2B3C"));
    ASSERT_TRUE(first->revoke(device.serialHex));
    const QByteArray crl = first->crl();
    source->serve(source->defaultUrl(), crl);

    bool outOfDate = true;
    Security::setCAForClientsCerts({firstCa.certificate()}, &outOfDate);
    EXPECT_FALSE(outOfDate);
    EXPECT_EQ(source->requestedUrls(), QStringList{source->defaultUrl()});
    const QNetworkRequest request = source->requests().value(0);
    EXPECT_EQ(request.header(QNetworkRequest::UserAgentHeader).toString(),
              QCoreApplication::applicationName() + QLatin1Char('/') + HalvexVersion().toString(3));

    EXPECT_TRUE(Security::isCertificateInCrl(device.certificate()));
    EXPECT_TRUE(Security::isRevoked(device.serialHex.toLongLong(nullptr, 16)));
    EXPECT_EQ(Security::revocationCount(), 1);
    EXPECT_EQ(Security::revocationListData(), crl);
    EXPECT_FALSE(Security::isCertificateInCrl(issueWith(*first).certificate()));
}

TEST_F(SecurityCrl, DistributionPointOnLocalhostCountsAsNone)
{
    CertFactory second(hxtest::tempPath(QStringLiteral("second")));
    const IssuedCertificate ca = caWithDistributionPoint(second, QStringLiteral("http://localhost:8080/ca.crl"));
    source->serve(source->defaultUrl(), second.crl());
    Security::setCAForClientsCerts({ca.certificate()}, nullptr);
    EXPECT_EQ(source->requestedUrls(), QStringList{source->defaultUrl()});
    EXPECT_EQ(Security::revocationCount(), 0);
    EXPECT_FALSE(Security::revocationListData().isEmpty());
}

TEST_F(SecurityCrl, TheCasOwnUrlFirstThenTheDefaultOne)
{
    CertFactory second(hxtest::tempPath(QStringLiteral("second")));
    const QString own = QStringLiteral("http://crl.example/ca.crl");
    const IssuedCertificate ca = caWithDistributionPoint(second, own);
    const IssuedCertificate device = issueWith(second);
    ASSERT_TRUE(second.revoke(device.serialHex));

    // The own list is served: the default URL is not asked.
    source->serve(own, second.crl());
    Security::setCAForClientsCerts({ca.certificate()}, nullptr);
    EXPECT_EQ(source->requestedUrls(), QStringList{own});
    EXPECT_TRUE(Security::isCertificateInCrl(device.certificate()));
}

TEST_F(SecurityCrl, AFailingOrExpiredOwnListFallsBackToTheDefaultUrl)
{
    CertFactory second(hxtest::tempPath(QStringLiteral("second")));
    const QString own = QStringLiteral("http://crl.example/ca.crl");
    const IssuedCertificate ca = caWithDistributionPoint(second, own);
    const IssuedCertificate device = issueWith(second);
    ASSERT_TRUE(second.revoke(device.serialHex));

    source->fail(own, QStringLiteral("Connection refused"));
    source->serve(source->defaultUrl(), second.crl());
    Security::setCAForClientsCerts({ca.certificate()}, nullptr);
    EXPECT_EQ(source->requestedUrls(), (QStringList{own, source->defaultUrl()}));
    EXPECT_TRUE(Security::isCertificateInCrl(device.certificate()));

    // Expired at its own URL: the default one again; a list from there is taken as it is.
    const QByteArray expired = second.crl(hxtest::CrlFormat::Der, QDateTime::currentDateTime().addDays(-1));
    source->serve(own, expired);
    source->serve(source->defaultUrl(), expired);
    Security::updateRevokedSerialNumbersAndCheckCA(nullptr);
    EXPECT_EQ(source->requestedUrls().mid(2), (QStringList{own, source->defaultUrl()}));
    EXPECT_TRUE(Security::isCertificateInCrl(device.certificate())) << "an expired list in force still counts";
    EXPECT_TRUE(Security::revocationListData().isEmpty()) << "but is not handed to the bus";
}

TEST_F(SecurityCrl, WhenEveryUrlFailsTheListsInForceStay)
{
    const IssuedCertificate device = issueWith(*first);
    ASSERT_TRUE(first->revoke(device.serialHex));
    source->serve(source->defaultUrl(), first->crl());
    Security::setCAForClientsCerts({firstCa.certificate()}, nullptr);
    ASSERT_TRUE(Security::isCertificateInCrl(device.certificate()));

    source->fail(source->defaultUrl(), QStringLiteral("Host not found"));
    bool outOfDate = true;
    Security::updateRevokedSerialNumbersAndCheckCA(&outOfDate);
    EXPECT_FALSE(outOfDate);
    EXPECT_TRUE(Security::isCertificateInCrl(device.certificate()));

    // No source at all behaves like a failing one.
    Security::setRevocationListSource(nullptr);
    Security::updateRevokedSerialNumbersAndCheckCA(nullptr);
    EXPECT_TRUE(Security::isCertificateInCrl(device.certificate()));
}

TEST_F(SecurityCrl, ABadSignatureForTheSecondCaKeepsTheOldListsAndSetsTheFlag)
{
    CertFactory second(hxtest::tempPath(QStringLiteral("second")));
    const QString own = QStringLiteral("http://crl.example/second.crl");
    const IssuedCertificate secondCa = caWithDistributionPoint(second, own);
    const IssuedCertificate firstDevice = issueWith(*first);
    ASSERT_TRUE(first->revoke(firstDevice.serialHex));
    source->serve(source->defaultUrl(), first->crl());
    source->serve(own, second.crl());
    Security::setCAForClientsCerts({firstCa.certificate(), secondCa.certificate()}, nullptr);
    ASSERT_EQ(Security::revocationCount(), 1);

    // The first CA revokes one more; the second CA's URL now serves a list the first CA signed.
    const IssuedCertificate another = issueWith(*first);
    ASSERT_TRUE(first->revoke(another.serialHex));
    source->serve(source->defaultUrl(), first->crl());
    source->serve(own, first->crl());
    bool outOfDate = false;
    Security::updateRevokedSerialNumbersAndCheckCA(&outOfDate);
    EXPECT_TRUE(outOfDate);
    EXPECT_EQ(Security::revocationCount(), 1) << "the first CA's old list is still the one in force";
    EXPECT_FALSE(Security::isCertificateInCrl(another.certificate()));
}

TEST_F(SecurityCrl, SettingTheListInForceAgainDoesNothing)
{
    source->serve(source->defaultUrl(), first->crl());
    Security::setCAForClientsCerts({firstCa.certificate()}, nullptr);
    ASSERT_EQ(source->requests().size(), 1);
    bool outOfDate = true;
    Security::setCAForClientsCerts({firstCa.certificate()}, &outOfDate);
    EXPECT_TRUE(outOfDate);
    EXPECT_EQ(source->requests().size(), 1);
    EXPECT_EQ(Security::caForClientsCerts(), QList<QSslCertificate>{firstCa.certificate()});
}

TEST_F(SecurityCrl, SerialsBeyondSixtyFourBitsAreFoundRevoked)
{
    const IssuedCertificate device = issueWith(*first, "7F3A9C0E11D2B4F6A8C0E2D4F6A8B0C2D4E6F801");
    ASSERT_TRUE(first->revoke(device.serialHex));
    source->serve(source->defaultUrl(), first->crl());
    Security::setCAForClientsCerts({firstCa.certificate()}, nullptr);
    EXPECT_TRUE(Security::isCertificateInCrl(device.certificate()));
    EXPECT_FALSE(Security::isRevoked(0));
}

TEST_F(SecurityCrl, RefreshDelayFollowsTheEarliestNextUpdate)
{
    struct Case {
        const char* name;
        qint64 secondsBeforeNextUpdate; // where the clock stands; 0: no list in force
        qint64 base;
        qint64 jitterMax;
    };
    const QList<Case> cases = {
        {"no list in force", 0, 900000, 90000},
        {"next update passed", -3600, 900000, 90000},
        {"70 minutes ahead", 70 * 60, 900000, 90000},
        {"5 hours ahead", 5 * 3600, 4 * 3600000LL, 24 * 60000},
        {"20 days ahead", 20 * 86400, 20 * 86400000LL - 3600000, 3600000},
    };
    const QDateTime nextUpdate = QDateTime::currentDateTime().addDays(25);
    bool installed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.secondsBeforeNextUpdate != 0 && !installed) {
            source->serve(source->defaultUrl(), first->crl(hxtest::CrlFormat::Pem, nextUpdate));
            Security::setCAForClientsCerts({firstCa.certificate()}, nullptr);
            installed = true;
        }
        const CertificateRevocationList list(first->crl(hxtest::CrlFormat::Pem, nextUpdate));
        setUnitTestCurrentTime(static_cast<long>(list.nextUpdate().toSecsSinceEpoch() - c.secondsBeforeNextUpdate));
        for (int i = 0; i < 20; ++i) {
            const qint64 delay = Security::delayUntilCRLRefresh();
            EXPECT_GE(delay, c.base);
            EXPECT_LE(delay, c.base + c.jitterMax);
        }
    }
}

TEST(SecurityHostNames, ClientCertificateDnsNamesAgainstTheAcceptedOnes)
{
    CertFactory factory(hxtest::tempPath(QStringLiteral("names")));
    ASSERT_FALSE(factory.createCa(QStringLiteral("CA")).isNull());
    const QString accepted = msg::kValidClientHostNames().at(1);
    struct Row {
        const char* name;
        QStringList dns;
        bool passes;
    };
    const QList<Row> rows = {
        {"includes an accepted name", {QStringLiteral("other.example"), accepted}, true},
        {"relay name", {msg::kValidClientHostNames().at(0)}, true},
        {"only other names", {QStringLiteral("other.example")}, false},
        {"no DNS name", {}, true},
        {"differs only in case", {accepted.toUpper()}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CertRequest request;
        request.commonName = QStringLiteral("device");
        request.dnsNames = row.dns;
        request.usage = hxtest::CertUsage::Client;
        const IssuedCertificate issued = factory.issue(request);
        ASSERT_FALSE(issued.isNull()) << factory.error().toStdString();
        EXPECT_EQ(Security::hasRightClientSubjectAlternativeName(issued.certificate()), row.passes);
    }
}
