// Resolving an announced service: host and port, one resolution at a time, errors end it.
#include "QtClient/status/BonjourServiceResolver.h"

#include "support/FakeDnsServiceDiscovery.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class BonjourServiceResolverTest : public ::testing::Test {
protected:
    void SetUp() override { HX::installDnsServiceDiscovery(&m_dnssd); }
    void TearDown() override { HX::installDnsServiceDiscovery(nullptr); }
    hxtest::FakeDnsServiceDiscovery m_dnssd;
    const HX::BonjourRecord m_record{"lab-mac-07", "_hxcld._tcp", "local."};
};

TEST_F(BonjourServiceResolverTest, ResolvesHostAndPortThenAcceptsTheNextResolution)
{
    HX::BonjourServiceResolver resolver;
    QSignalSpy resolved(&resolver, &HX::BonjourServiceResolver::bonjourRecordResolved);
    QSignalSpy ready(&resolver, &HX::BonjourServiceResolver::bonjourResolverReady);
    QSignalSpy txt(&resolver, &HX::BonjourServiceResolver::bonjourTXTRecordResolved);
    resolver.resolveBonjourRecord(m_record);
    ASSERT_EQ(m_dnssd.resolvedNames, QByteArrayList{"lab-mac-07"});

    resolver.resolveBonjourRecord(HX::BonjourRecord{"other", "_hxcld._tcp", ""});
    EXPECT_EQ(m_dnssd.resolvedNames.size(), 1) << "refused while one runs";

    m_dnssd.answerResolve(0, "localhost", 20010);
    m_dnssd.answerResolve(0, "localhost", 1); // a second answer is ignored
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(txt.count(), 1);
    ASSERT_EQ(resolved.count(), 1);
    EXPECT_EQ(resolved.first().at(1).toInt(), 20010);
    EXPECT_FALSE(resolved.first().at(0).value<QHostInfo>().addresses().isEmpty());
    EXPECT_EQ(m_dnssd.deallocated, 1);

    resolver.resolveBonjourRecord(HX::BonjourRecord{"other", "_hxcld._tcp", ""});
    EXPECT_EQ(m_dnssd.resolvedNames.size(), 2) << "a new resolution after the end of the last";
}

TEST_F(BonjourServiceResolverTest, ErrorsArriveAsSignalsAndEndTheResolution)
{
    HX::BonjourServiceResolver resolver;
    QSignalSpy errors(&resolver, &HX::BonjourServiceResolver::error);
    QSignalSpy ready(&resolver, &HX::BonjourServiceResolver::bonjourResolverReady);

    resolver.resolveBonjourRecord(m_record);
    m_dnssd.answerResolve(-65537, "", 0);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toInt(), -65537);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_dnssd.deallocated == 1; }, 5000));
    EXPECT_EQ(m_dnssd.deallocated, 1);

    resolver.resolveBonjourRecord(m_record);
    m_dnssd.answerResolve(0, "no-such-host.invalid", 20010);
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(errors.last().at(0).toInt(), 3) << "the host lookup failed";

    m_dnssd.resolveError = -65540;
    resolver.resolveBonjourRecord(m_record);
    EXPECT_EQ(errors.last().at(0).toInt(), -65540);
}

} // namespace
