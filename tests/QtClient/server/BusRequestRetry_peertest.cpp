// A device request over the bus whose reply is lost: the Node actor playing the server through
// a real nats-server leaves the first requests unanswered. One lost reply costs one more
// attempt, encrypted anew, and the request is answered; two lost replies fail the request
// after those two attempts, and the connection serves the next request.
#include "QtClient/server/ServerConnection.h"

#include "core/messaging/Message.h"
#include "core/messaging/MessagingNames.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include "support/BusRequestFixture.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <chrono>
#include <string>

namespace {

constexpr quint32 kTickle = (quint32('H') << 24) | (quint32('X') << 16) | (quint32('t') << 8) | quint32('k');

class BusRequestRetry : public hxtest::BusRequestFixture {
protected:
    void dropNext(int count) { actor->call({{"cmd", "drop-next"}, {"count", count}}); }

    QJsonObject nextRequestSeen()
    {
        return actor->waitFor([](const QJsonObject& e) { return e.value("event") == "request"; });
    }
};

TEST_F(BusRequestRetry, AReplyLostOnceIsAskedForAgainAndTheRequestIsAnswered)
{
    configureServerReachableOnlyOverTheBus();
    // The server's answer: a framed list of one id, 42 (field 1, varint).
    actor->call({{"cmd", "answer-with"}, {"base64", QString::fromLatin1(QByteArray::fromHex("00000002082a").toBase64())}});
    dropNext(1);

    gpb_server::IDList request;
    request.add_ids(1);
    gpb_server::IDList answer;
    ASSERT_TRUE(connection->sendRequestWithGpb(kTickle, request, answer, "test"));
    ASSERT_EQ(answer.ids_size(), 1);
    EXPECT_EQ(answer.ids(0), 42u);

    const QJsonObject lost = nextRequestSeen();
    const QJsonObject answered = nextRequestSeen();
    EXPECT_EQ(lost.value("mode").toString(), QStringLiteral("dropped"));
    ASSERT_EQ(answered.value("mode").toString(), QStringLiteral("encrypted"));
    EXPECT_FALSE(lost.value("requestIV").toString().isEmpty());
    EXPECT_NE(answered.value("requestIV").toString(), lost.value("requestIV").toString()) << "encrypted anew";
}

TEST_F(BusRequestRetry, TwoLostRepliesFailTheRequestAfterTwoAttempts)
{
    dropNext(2);
    const auto ask = [&] {
        return controller.request(msg::Message(msg::kTopicServerClientRequest, "ask"), std::chrono::milliseconds(500),
                                  {});
    };
    std::string failure;
    try {
        ask();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    EXPECT_EQ(failure, "Timeout");

    // The next request is answered: both lost ones were the request's own attempts, no third.
    ASSERT_TRUE(controller.isUp());
    EXPECT_EQ(ask().payload(), QByteArray("echo:ask"));
    EXPECT_EQ(nextRequestSeen().value("mode").toString(), QStringLiteral("dropped"));
    EXPECT_EQ(nextRequestSeen().value("mode").toString(), QStringLiteral("dropped"));
    EXPECT_EQ(nextRequestSeen().value("mode").toString(), QStringLiteral("encrypted"));
}

} // namespace
