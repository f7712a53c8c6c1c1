// The protection handler's header rules and failure texts, without a bus: native messages
// are built with nats.c directly, as the bus would deliver them.
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/CertificateFunctions.h"

#include "support/BusPeers.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

using msg::nats::DeviceMessageSecurityHandler;
using msg::nats::MessagingController;

namespace {

// Builds a message around a real nats.c message, so the handler reads its headers the same way as
// on a delivery.
msg::Message delivered(const QByteArray& subject, const QByteArray& reply, const QByteArray& payload,
                       const std::vector<std::pair<const char*, QByteArray>>& headers)
{
    natsMsg* m = nullptr;
    // An empty reply is passed as null, which nats.c takes as a message without a reply subject.
    natsMsg_Create(&m, subject.constData(), reply.isEmpty() ? nullptr : reply.constData(), payload.constData(),
                   int(payload.size()));
    for (const auto& [name, value] : headers)
        natsMsgHeader_Set(m, name, value.constData());
    return MessagingController::fromNatsMessage(m);
}

// Reads a header back from the native message. The marker "<absent>" tells a header that is not
// there from one that is there with an empty value.
QByteArray headerOf(const msg::Message& m, const char* name)
{
    const char* value = nullptr;
    if (natsMsgHeader_Get(static_cast<natsMsg*>(m.nativeHandle().get()), name, &value) != NATS_OK)
        return "<absent>";
    return value;
}

// Returns the text of the exception f throws. A call that succeeds gives "nothing thrown", so it
// fails the text comparison instead of passing unnoticed.
std::string what(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "nothing thrown";
}

// Replaces the revocation hook by a counter, so a test can see whether decryptReply called it. The
// counter is mutable because the hook is const.
class CountingHandler : public DeviceMessageSecurityHandler {
public:
    using DeviceMessageSecurityHandler::DeviceMessageSecurityHandler;
    void onRevokedCertificate() const override { ++revoked; }
    mutable int revoked = 0;
};

// Each test makes its own handler on this controller. Unless configureWithKey is called there is
// no configuration, and so no key to sign or decrypt with.
class Handler : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessagingController::Timings t;
        t.connectTimeout = std::chrono::milliseconds(500);
        controller.setTimings(t);
    }
    // A configuration whose only server refuses: the handler reads the key, nothing connects.
    void configureWithKey()
    {
        ASSERT_TRUE(peers.ok());
        controller.configureClientConnection(peers.configuration({1}));
    }
    hxtest::BusPeers peers;
    hxtest::BusTestSecurity identity;
    MessagingController controller;
};

} // namespace

TEST_F(Handler, WithoutAPrivateKeyASignedRequestCannotBeMade)
{
    CountingHandler handler(&controller, identity);
    EXPECT_EQ(what([&] { handler.encryptRequest(msg::Message("s", "p")); }),
              "DeviceMessageSecurityHandler::prepareClientRequest: signer is not initialized.");
}

TEST_F(Handler, BeforeTheKeyAgreementRequestsAreSignedAndTheirRepliesPassUntouched)
{
    configureWithKey();
    CountingHandler handler(&controller, identity);
    // Comes after the configuration, because this is where the handler takes up the key. Without
    // both steps encryptRequest throws, as in the test above.
    handler.updateEncryption();
    const auto [request, replyIV] = handler.encryptRequest(msg::Message("client.server.client_request", "plain"));
    // An empty reply IV means the request went out unencrypted. Handing the same empty value to
    // decryptReply below makes it return the payload as it came.
    EXPECT_TRUE(replyIV.isEmpty());
    EXPECT_EQ(request.payload(), "plain");
    EXPECT_NE(headerOf(request, "Signature"), "<absent>");
    EXPECT_EQ(headerOf(request, "Request-IV"), "<absent>");
    const qint64 serial = 0x1A2B3C4D5E6F7081LL;
    // The header carries the serial number as decimal text, not in the hexadecimal form written
    // above.
    EXPECT_EQ(headerOf(request, "Origin-SerialNumber"), QByteArray::number(serial));
    EXPECT_EQ(handler.certificateSerial(), serial);

    const msg::Message reply = delivered("_INBOX.x", "", "answer", {});
    EXPECT_EQ(handler.decryptReply(reply, QByteArray()).payload(), "answer");
}

// The replies also carry an Auth-Tag and a payload that is no real ciphertext. Were decryption
// tried first, the text would name a decryption failure instead of the status. "x1" shows that a
// status which is no number is quoted unchanged.
TEST_F(Handler, ErrorStatusComesFirstWhateverThePayload)
{
    CountingHandler handler(&controller, identity);
    struct Case {
        const char* status;
        std::string expected;
        int revoked;
    };
    const Case cases[] = {
        {"1", "[NATS] decryptReply: The client certificate is revoked. Sending a new CSR...", 1},
        {"2", "unknown error reported by the server: 2", 0},
        {"x1", "unknown error reported by the server: x1", 0},
    };
    for (const Case& c : cases) {
        // The handler is shared by the cases, so the count from status 1 must not leak into the
        // next one.
        handler.revoked = 0;
        const msg::Message reply =
            delivered("_INBOX.x", "", "ciphertext", {{"Error-Status", c.status}, {"Auth-Tag", "AAAA"}});
        EXPECT_EQ(what([&] { handler.decryptReply(reply, "0123456789ab"); }), c.expected) << c.status;
        EXPECT_EQ(handler.revoked, c.revoked) << c.status;
    }
}

TEST_F(Handler, MissingHeadersAreNamed)
{
    CountingHandler handler(&controller, identity);
    EXPECT_EQ(what([&] { handler.decryptRequest(delivered("client.1.get_status", "r", "x", {{"Request-IV", "AAAA"}})); }),
              "decryptRequest failed because Request-IV or the auth tag is missing from the request");
    // This message has no native handle and so no headers at all. It must give the same error as a
    // missing header.
    EXPECT_EQ(what([&] { handler.decryptRequest(msg::Message("client.1.get_status", "x")); }),
              "decryptRequest failed because Request-IV or the auth tag is missing from the request");
    EXPECT_EQ(what([&] { handler.encryptReply(delivered("client.1.get_status", "r", "x", {}), "y"); }),
              "encryptReply failed because Reply-IV is missing from the request");
    // The IV given here is not empty, so the reply is expected to be encrypted and a missing tag
    // is an error. With an empty IV the same reply would pass through.
    EXPECT_EQ(what([&] { handler.decryptReply(delivered("_INBOX.x", "", "x", {}), "0123456789ab"); }),
              "decryptReply failed because no auth tag was set");
    // A request that could not be answered is refused before anything else.
    for (const QByteArray& replyIV : {QByteArray(), QByteArray(11, 'c'), QByteArray(16, 'c')}) {
        // The other two headers are well formed, which leaves Reply-IV as the one reason to
        // refuse.
        std::vector<std::pair<const char*, QByteArray>> headers{{"Request-IV", QByteArray(12, 'a').toBase64()},
                                                                {"Auth-Tag", QByteArray(16, 'b').toBase64()}};
        // An empty value leaves the header out and is reported as 0 bytes. The length counts
        // decoded bytes: 16 bytes travel as 24 base64 characters, yet the text says 16.
        if (!replyIV.isEmpty())
            headers.emplace_back("Reply-IV", replyIV.toBase64());
        EXPECT_EQ(what([&] { handler.decryptRequest(delivered("client.1.get_status", "r", "x", headers)); }),
                  "decryptRequest refused a request whose Reply-IV is missing or not 12 bytes long ("
                      + std::to_string(replyIV.size()) + " bytes)")
            << replyIV.size();
    }
    // Without a key nothing can be decrypted: the cipher's length check names it.
    EXPECT_EQ(what([&] {
                  handler.decryptRequest(delivered("client.1.get_status", "r", "x",
                                                   {{"Request-IV", QByteArray(12, 'a').toBase64()},
                                                    {"Reply-IV", QByteArray(12, 'c').toBase64()},
                                                    {"Auth-Tag", QByteArray(16, 'b').toBase64()}}));
              }).rfind("Decryption for NATS failed because of bad iv/key/authtag length: iv:12, key:0", 0),
              0u);
}
