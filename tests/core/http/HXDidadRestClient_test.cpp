// The newer web-service and licence-association clients without a server: the query texts,
// the process-wide instances and what happens before the first configuration.

#include "core/foundation/HXSingleton.h"
#include "core/http/HXDidadRestClient.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/http/VPPRestClient.h"

#include <QTest>
#include <QUrlQuery>

#include <optional>

#include <gtest/gtest.h>

// The parameters arrive in a std::map, which is sorted by key, so the query text is the same
// whatever the order of insertion. Keys and values are both encoded, since either could hold a
// delimiter.
TEST(HXDidadQueryParameters, PairsInKeyOrderWithEveryTextEncodedWhole)
{
    const struct {
        const char* name;
        std::map<QString, QString> parameters;
        QString query;
    } cases[] = {
        {"none", {}, QString()},
        {"key order, not insertion order",
         {{QStringLiteral("platform"), QStringLiteral("OSX")}, {QStringLiteral("app"), QStringLiteral("kiosk")}},
         QStringLiteral("app=kiosk&platform=OSX")},
        {"empty value", {{QStringLiteral("q"), QString()}}, QStringLiteral("q=")},
        {"delimiters cannot add an item",
         {{QStringLiteral("a&b=c"), QStringLiteral("x&admin=1")}}, QStringLiteral("a%26b%3Dc=x%26admin%3D1")},
        {"a hash cannot end the query",
         {{QStringLiteral("a"), QStringLiteral("1#frag")}, {QStringLiteral("b"), QStringLiteral("2")}},
         QStringLiteral("a=1%23frag&b=2")},
        {"plus and percent keep their meaning",
         {{QStringLiteral("n"), QStringLiteral("1+1 %41")}}, QStringLiteral("n=1%2B1%20%2541")},
        {"non-ASCII as UTF-8", {{QStringLiteral("name"), QStringLiteral("Zoë/Lab?")}},
         QStringLiteral("name=Zo%C3%AB%2FLab%3F")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString query = HXDidadRestClient::buildQueryParameterString(c.parameters);
        // A null QString equals an empty one, so the row without parameters accepts either.
        EXPECT_EQ(query, c.query);
        // What the server decodes is what was given.
        const QUrlQuery parsed(query);
        // The count shows that no delimiter inside a text split or ended a pair: an unencoded
        // "x&admin=1" would come back as two items for one parameter.
        ASSERT_EQ(parsed.queryItems(QUrl::FullyDecoded).size(), qsizetype(c.parameters.size()));
        // QUrlQuery is given the key in percent-encoded form for the search, while the value is
        // asked for fully decoded, ready to compare with the input.
        for (const auto& [key, value] : c.parameters)
            EXPECT_EQ(parsed.queryItemValue(QString::fromLatin1(QUrl::toPercentEncoding(key)), QUrl::FullyDecoded),
                      value);
    }
}

// The list overload keeps order and repeats, and 0 is an item like the others. 4294967295 is the
// largest 32-bit unsigned value and must print without a sign. An empty list still names its key,
// and the commas stay unencoded.
TEST(HXDidadQueryParameters, ItemsAreDecimalNumbersJoinedByCommas)
{
    EXPECT_EQ(HXDidadRestClient::buildQueryParameterString(QList<unsigned>{}), QStringLiteral("items="));
    EXPECT_EQ(HXDidadRestClient::buildQueryParameterString(QList<unsigned>{7}), QStringLiteral("items=7"));
    EXPECT_EQ(HXDidadRestClient::buildQueryParameterString(QList<unsigned>{30, 0, 4294967295u, 30}),
              QStringLiteral("items=30,0,4294967295,30"));
}

TEST(WebServiceClientInstances, OnePerProcessAddressedAtTheirPrefixes)
{
    HXDidadRestClient* didad = HXDidadRestClient::instance();
    // Both ways to the client must give the same object; with two, a configuration set through one
    // would not be seen through the other.
    EXPECT_EQ(didad, HX::HXSingleton<HXDidadRestClient>::instance());
    EXPECT_EQ(didad, HXDidadRestClient::instance());
    // It logs and announces itself under the base's name.
    EXPECT_STREQ(didad->metaObject()->className(), "DjangoRestClient");
    // With an empty prefix the paths start at the server root, unlike those of the VPP client
    // below.
    EXPECT_EQ(didad->pathPrefix(), QString());
    EXPECT_EQ(didad->verification(), PeerVerificationAuto);

    VPPRestClient* vpp = HX::HXSingleton<VPPRestClient>::instance();
    EXPECT_EQ(vpp, HX::HXSingleton<VPPRestClient>::instance());
    EXPECT_STREQ(vpp->metaObject()->className(), "VPPRestClient");
    EXPECT_EQ(vpp->pathPrefix(), QStringLiteral("api/vppv2/"));
    EXPECT_EQ(vpp->verification(), PeerVerificationAuto);
}

// Needs both process-wide clients still unconfigured, because a host set earlier in the same
// process would stay with them. The two checks on host() make that visible before the requests are
// tried.
TEST(WebServiceClientInstances, RequestsBeforeConfigurationHaveNoHostAndFail)
{
    // The transport retries what fails on the network; no need to wait a second each time.
    NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(10);
    HXDidadRestClient* didad = HXDidadRestClient::instance();
    VPPRestClient* vpp = HX::HXSingleton<VPPRestClient>::instance();
    EXPECT_TRUE(didad->host().isEmpty());
    EXPECT_TRUE(vpp->host().isEmpty());
    // Building a request without a host works; the failure comes when it is sent.
    EXPECT_TRUE(didad->request(QStringLiteral("api/organization_info")).url().host().isEmpty());

    const NetworkReply added = didad->blockingNewClientsAdded();
    EXPECT_FALSE(added.errorString.isEmpty());
    // The reply carries the request it answers, so the missing host can be seen from the result
    // alone.
    EXPECT_TRUE(added.request.url().host().isEmpty());
    EXPECT_NE(added.status, 200);
    const NetworkReply sources = didad->blockingGetSourcesCreateVppPayloads();
    EXPECT_FALSE(sources.errorString.isEmpty());
    const NetworkReply invite = vpp->blockingGetInviteUrlForDevice(QStringLiteral("FP"), 12);
    EXPECT_FALSE(invite.errorString.isEmpty());
    EXPECT_NE(invite.status, 200);

    // Nothing goes out to a URL without a host, so no wait depends on how Qt would fail it;
    // an asynchronous caller gets the same answer through its callback.
    EXPECT_EQ(added.error, QNetworkReply::HostNotFoundError);
    EXPECT_TRUE(added.errorString.contains(QStringLiteral("names no host"))) << added.errorString.toStdString();
    QObject receiver;
    // Empty until the callback has run, which tells "not called yet" from a reply that holds an
    // error.
    std::optional<NetworkReply> answered;
    NetworkManager::get(didad->request(QStringLiteral("api/organization_info")), &receiver,
                        std::function<void(const NetworkReply&)>([&](const NetworkReply& reply) { answered = reply; }));
    // qWaitFor handles events while it polls, so a queued callback can arrive. The assertion must
    // be fatal, since the next line reads through the optional and may not do so while it is
    // empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 30000));
    EXPECT_EQ(answered->error, QNetworkReply::HostNotFoundError);
}
