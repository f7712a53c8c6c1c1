/*
 * Checks how stored proxy credentials are merged into the list of system proxies. Most tests pass
 * a fixed list straight to withCredentials, which keeps the order and length of the list and fills
 * in or replaces single entries. One test goes through queryProxy instead, taking the proxy from
 * the environment and reading the log. The last one covers the mapping from protocol numbers to Qt
 * proxy types.
 */
#include "core/http/SystemWideProxyFactory.h"

#include "tests/support/LogFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Builds a list with a single credential, so each test varies just the host, port or protocol that
// has to match.
gpb_server::ProxyAuthentications credentialsFor(const char* host, quint32 port,
                                                gpb_server::ProxyAuthentication::ProxyProtocol protocol)
{
    gpb_server::ProxyAuthentications list;
    auto* entry = list.add_authentications();
    entry->set_protocol(protocol);
    entry->set_hostname(host);
    entry->set_port(port);
    entry->set_username("alice");
    entry->set_password("s3cret-pw");
    return list;
}

// One proxy of each kind, HTTP first. The tests rely on this order when they look at result[0] and
// result[1].
const QList<QNetworkProxy> kSystem = {QNetworkProxy(QNetworkProxy::HttpProxy, "p.example", 8080),
                                      QNetworkProxy(QNetworkProxy::Socks5Proxy, "s.example", 1080)};

} // namespace

TEST(SystemWideProxyFactory, UrlRequestGetsCredentialsOfTheMatchingProxyOnly)
{
    const auto credentials = credentialsFor("p.example", 8080, gpb_server::ProxyAuthentication::HTTPProtocol);
    const auto result = SystemWideProxyFactory::withCredentials(
        kSystem, QNetworkProxyQuery(QUrl("https://server.example/x")), credentials);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].hostName(), "p.example");
    EXPECT_EQ(result[0].user(), "alice");
    EXPECT_EQ(result[0].password(), "s3cret-pw");
    EXPECT_EQ(result[1].type(), QNetworkProxy::Socks5Proxy);
    EXPECT_TRUE(result[1].user().isEmpty());
}

// For a plain TCP query the HTTP proxy is replaced in place by NoProxy, credentials or not, while
// the SOCKS5 proxy stays usable. The list still has two entries.
TEST(SystemWideProxyFactory, RawSocketQueryGoesDirectInsteadOfThroughHttpProxies)
{
    const auto credentials = credentialsFor("p.example", 8080, gpb_server::ProxyAuthentication::HTTPProtocol);
    const auto result = SystemWideProxyFactory::withCredentials(
        kSystem, QNetworkProxyQuery("server.example", 20030, QString(), QNetworkProxyQuery::TcpSocket), credentials);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0].type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(result[1].type(), QNetworkProxy::Socks5Proxy);
}

TEST(SystemWideProxyFactory, CredentialWithOtherPortOrProtocolIsNotApplied)
{
    const QNetworkProxyQuery query(QUrl("http://server.example/"));
    // Each credential misses the proxy p.example:8080 in one respect: port 8081, the SOCKS
    // protocol, or a capital P, which shows that host names are compared with regard to case.
    for (const auto& credentials :
         {credentialsFor("p.example", 8081, gpb_server::ProxyAuthentication::HTTPProtocol),
          credentialsFor("p.example", 8080, gpb_server::ProxyAuthentication::SOCKSProtocol),
          credentialsFor("P.example", 8080, gpb_server::ProxyAuthentication::HTTPProtocol)}) {
        const auto result = SystemWideProxyFactory::withCredentials(kSystem, query, credentials);
        ASSERT_EQ(result.size(), 2);
        EXPECT_TRUE(result[0].user().isEmpty()) << credentials.ShortDebugString();
    }
}

TEST(SystemWideProxyFactory, QueryTakesTheSystemProxyAndNeverLogsThePassword)
{
    // The variables have to be set before queryProxy reads the system proxy, and they stay set for
    // the rest of the process.
    setenv("http_proxy", "http://p.example:8080", 1);
    setenv("https_proxy", "http://p.example:8080", 1);
    hxtest::LogFile log;
    SystemWideProxyFactory factory(credentialsFor("p.example", 8080, gpb_server::ProxyAuthentication::HTTPProtocol));
    const auto result = factory.queryProxy(QNetworkProxyQuery(QUrl("https://server.example/api")));
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(result[0].user(), "alice");
    // This line must be found first: it proves that the log was captured, so the missing password
    // below means something. Type 3 is QNetworkProxy::HttpProxy.
    EXPECT_FALSE(log.containing("REPLACED PROXY for type 3, hostname: p.example, will use user: alice").isEmpty());
    EXPECT_TRUE(log.containing("s3cret-pw").isEmpty());
}

TEST(SystemWideProxyFactory, ProxyTypeOfProtocolNumbers)
{
    EXPECT_EQ(qProxyType(gpb_server::ProxyAuthentication::HTTPProtocol), QNetworkProxy::HttpProxy);
    EXPECT_EQ(qProxyType(gpb_server::ProxyAuthentication::SOCKSProtocol), QNetworkProxy::Socks5Proxy);
    // A number outside the two known protocols maps to NoProxy.
    EXPECT_EQ(qProxyType(static_cast<gpb_server::ProxyAuthentication_ProxyProtocol>(7)), QNetworkProxy::NoProxy);
}
