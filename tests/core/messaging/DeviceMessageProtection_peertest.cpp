// Payload protection end to end: the device's handler and controller on one side, the Node
// actor (its own ECDH, AES-256-GCM and ECDSA) playing the server on the other, through a real
// nats-server; the key and the signatures are also checked with the openssl command.
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/CertificateFunctions.h"

#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>

#include <sys/stat.h>

using msg::nats::DeviceMessageSecurityHandler;
using msg::nats::MessagingController;

namespace {

// Counts revocation notices in place of the base class's reaction, which does not run because the
// override does not call it. The hook is const, hence the mutable counter; it is atomic so that
// the test can read it whichever thread the hook runs on.
class CountingHandler : public DeviceMessageSecurityHandler {
public:
    using DeviceMessageSecurityHandler::DeviceMessageSecurityHandler;
    void onRevokedCertificate() const override { ++revoked; }
    mutable std::atomic<int> revoked{0};
};

// Answers every command it receives with "status:<payload>", through the controller.
class Responder : public QObject {
public:
    explicit Responder(MessagingController* c) : controller(c) {}
    void onMessage(const msg::Message& message)
    {
        // Recorded before the reply is tried, so received counts each delivered command, even one
        // whose reply then fails. The tests rely on this to tell a command refused before delivery
        // from one that ran.
        received.push_back(message.payload());
        try {
            controller->reply(message, "status:" + message.payload(), {});
        } catch (const std::logic_error& e) {
            // Kept for the test to inspect; uncaught, the exception would leave the message
            // callback.
            errors.push_back(e.what());
        }
    }
    // Borrowed, not owned. The tests declare the responder after its controller, so the responder
    // is destroyed first.
    MessagingController* controller;
    std::vector<QByteArray> received;
    std::vector<std::string> errors;
};

// Creates missing parent folders, and reports a short write as failure. The file is closed when f
// goes out of scope, so another program such as openssl can read the whole content once this
// returns.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Holds one server, one actor in the server's role and one device-side controller per test. SetUp
// leaves the controller unconfigured, because tests differ in whether a server key exists before
// the device connects; bind() makes that choice. Members are destroyed in reverse order, so the
// controller, with the handler it owns, goes before the identity that the handler was given.
class Protection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
        server = peers.startServer("server");
        ASSERT_TRUE(server) << peers.error().toStdString();
        actor = std::make_unique<hxtest::BusActor>(peers.actorFiles(server->port()));
        ASSERT_TRUE(actor->started()) << actor->error().toStdString();
        MessagingController::Timings t;
        t.connectTimeout = std::chrono::milliseconds(2000);
        controller.setTimings(t);
    }

    // Start-up order: encrypted subjects, the handler, then the configuration.
    void bind(bool publishKeyFirst)
    {
        // Published before the device connects, so the key is already there when the handler looks
        // for it. Without it the controller still comes up, but has no AES key and signs its
        // requests instead of encrypting them.
        if (publishKeyFirst)
            serverKey = actor->call({{"cmd", "publish-key"}});
        controller.addEncryptedSubject(msg::kTopicServerClientRequest);
        controller.addEncryptedSubject("client.\\d+.get_status");
        auto h = std::make_unique<CountingHandler>(&controller, identity);
        // Taken before the move below, after which h is empty and the controller owns the handler.
        handler = h.get();
        controller.setClientMessageSecurityHandler(std::move(h));
        controller.configureClientConnection(peers.configuration({server->port()}));
        ASSERT_TRUE(controller.isUp());
        if (publishKeyFirst) {
            // Being connected does not mean that the key is agreed, so events are processed until
            // it is. A test that sent at once could find itself in signature mode.
            ASSERT_TRUE(hxtest::processUntil([&] { return handler->hasKey(); }));
        }
    }

    // Sends on a subject that bind() registered as encrypted, so the request is encrypted when a
    // key exists and signed otherwise. Blocks for up to 3 seconds, and lets the exceptions of
    // request() through for what() to catch.
    msg::Message ask(const QByteArray& payload)
    {
        return controller.request(msg::Message(msg::kTopicServerClientRequest, payload), std::chrono::milliseconds(3000),
                                  {});
    }

    // Has the actor send a command to the device and returns the outcome as the actor saw it. The
    // command is taken by value, so the defaults go into a copy, and a subject or timeout given by
    // the caller wins over them.
    QJsonObject send(QJsonObject command)
    {
        command.insert("cmd", "send");
        if (!command.contains("subject"))
            command.insert("subject", "client.42.get_status");
        if (!command.contains("timeout"))
            command.insert("timeout", 1500);
        return actor->call(command);
    }

    hxtest::BusPeers peers;
    std::unique_ptr<hxtest::Peer> server;
    std::unique_ptr<hxtest::BusActor> actor;
    hxtest::BusTestSecurity identity;
    MessagingController controller;
    // Borrowed from the controller; null until bind() has run.
    CountingHandler* handler = nullptr;
    QJsonObject serverKey;
};

// Turns an expected exception into its text so that it can be compared in one line. If nothing is
// thrown, the comparison fails against a readable phrase instead of an empty string.
std::string what(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "nothing thrown";
}

} // namespace

TEST_F(Protection, TheAgreedKeyIsTheOneOpensslDerivesAndTheServerUses)
{
    bind(true);
    const QString dir = hxtest::tempPath("derive");
    ASSERT_TRUE(writeFile(dir + "/server.key", serverKey.value("privateKey").toString().toUtf8()));
    // Without a device key an empty file is written, and the openssl call below then fails with a
    // non-zero exit code.
    ASSERT_TRUE(writeFile(dir + "/device.pub", peers.device().key().toPem().isEmpty()
                                                   ? QByteArray()
                                                   : HX::publicKeyFromPrivateKey(peers.device().key()).toPem()));
    // openssl combines the server's private key with the device's public key, while the device
    // combines its own private key with the server's public one; ECDH gives both the same secret.
    // The 32 bytes are compared with the actor's key as they are, so the raw secret serves as the
    // 256-bit AES key with no derivation step after it.
    QByteArray derived;
    ASSERT_EQ(hxtest::runProgram("openssl", {"pkeyutl", "-derive", "-inkey", dir + "/server.key", "-peerkey",
                                             dir + "/device.pub"},
                                 &derived),
              0);
    ASSERT_EQ(derived.size(), 32);
    const QJsonObject actorKey = actor->call({{"cmd", "shared-key"}});
    EXPECT_EQ(QByteArray::fromBase64(actorKey.value("key").toString().toLatin1()), derived);

    // The device encrypted with the same key: the actor read the request and the device its reply.
    const msg::Message reply = ask("hello");
    EXPECT_EQ(reply.payload(), "echo:hello");
    const QJsonObject seen = actor->waitFor([](const QJsonObject& e) { return e.value("event") == "request"; });
    EXPECT_EQ(seen.value("mode"), "encrypted");
    EXPECT_EQ(seen.value("payload"), "hello");
    // Compared as a decimal string because a JSON number held as a double is exact only up to 2 to
    // the power 53, and this serial is far larger.
    EXPECT_EQ(seen.value("serial").toString(), QString::number(0x1A2B3C4D5E6F7081LL));
    const QByteArray requestIV = QByteArray::fromBase64(seen.value("requestIV").toString().toLatin1());
    const QByteArray replyIV = QByteArray::fromBase64(seen.value("replyIV").toString().toLatin1());
    // 12 bytes is the usual IV length for GCM. Request and reply are encrypted under the same key,
    // and GCM loses its protection when an IV repeats under one key, so the two have to differ.
    EXPECT_EQ(requestIV.size(), 12);
    EXPECT_EQ(replyIV.size(), 12);
    EXPECT_NE(requestIV, replyIV);
    EXPECT_EQ(seen.value("size").toInt(), 5);
}

TEST_F(Protection, WithoutAServerKeyRequestsAreSignedAndOpensslVerifiesTheSignature)
{
    // Opened before bind() so that the fallback message is caught whether it is written while
    // connecting or with the first request.
    hxtest::LogFile log;
    bind(false);
    EXPECT_FALSE(handler->hasKey());
    const msg::Message reply = ask("{\"q\":1}");
    // Signed requests get plain replies, handed back untouched.
    EXPECT_EQ(reply.jsonObject().value("verified").toBool(), true);
    const QJsonObject seen = actor->waitFor([](const QJsonObject& e) { return e.value("event") == "request"; });
    EXPECT_EQ(seen.value("mode"), "signed");
    EXPECT_EQ(seen.value("payload"), "{\"q\":1}");
    EXPECT_FALSE(log.containing("fallback to signature mode.").isEmpty());

    const QString dir = hxtest::tempPath("sig");
    ASSERT_TRUE(writeFile(dir + "/payload", "{\"q\":1}"));
    // The signature travels as base64; decoded, it is the DER form that openssl expects for ECDSA.
    ASSERT_TRUE(writeFile(dir + "/sig.der", QByteArray::fromBase64(seen.value("signature").toString().toLatin1())));
    ASSERT_TRUE(writeFile(dir + "/device.pub", HX::publicKeyFromPrivateKey(peers.device().key()).toPem()));
    QByteArray out;
    EXPECT_EQ(hxtest::runProgram("openssl", {"dgst", "-sha256", "-verify", dir + "/device.pub", "-signature",
                                             dir + "/sig.der", dir + "/payload"},
                                 &out),
              0)
        << out.toStdString();
    // The same signature over a payload with one digit changed must fail. This shows that the
    // success above depends on the content and not merely on well-formed files.
    ASSERT_TRUE(writeFile(dir + "/payload", "{\"q\":2}"));
    EXPECT_NE(hxtest::runProgram("openssl", {"dgst", "-sha256", "-verify", dir + "/device.pub", "-signature",
                                             dir + "/sig.der", dir + "/payload"}),
              0);
}

TEST_F(Protection, TheKeyFollowsTheServerKeyWhenItChanges)
{
    bind(true);
    EXPECT_EQ(ask("one").payload(), "echo:one");
    // Opened after bind() and the first request, so the message awaited below belongs to the
    // rotated key and not to the first one. Asking earlier could still use the old key, which the
    // server has replaced.
    hxtest::LogFile log;
    actor->call({{"cmd", "rotate-key"}});
    ASSERT_TRUE(hxtest::processUntil(
        [&] { return !log.containing("successfully generated an AES KEY (256 bits)").isEmpty(); }));
    EXPECT_EQ(ask("two").payload(), "echo:two");
}

TEST_F(Protection, ANewConfigurationTakesEffectWithTheNewConnectionsKey)
{
    bind(true);
    // As at start-up: the controller hears the identity after the handler.
    QObject::connect(&identity, &Security::onMessagingConfigurationChanged, &controller,
                     &MessagingController::configureClientConnection);
    const qint64 oldSerial = handler->certificateSerial();
    hxtest::CertRequest request;
    request.commonName = "device-1";
    request.dnsNames = {msg::kClientHostName};
    request.usage = hxtest::CertUsage::Client;
    // A different serial makes the renewal visible. Its leading hex digit is below 8, so it also
    // stays positive in a qint64.
    request.serialHex = "2B3C4D5E6F708192";
    const hxtest::IssuedCertificate renewed = peers.factory().issue(request);
    gpb_server::NatsConfiguration next = peers.configuration({server->port()});
    next.set_client_certificate(renewed.certificatePem.toStdString());
    next.set_client_private_key(renewed.keyPem.toStdString());

    hxtest::LogFile log;
    Q_EMIT identity.onMessagingConfigurationChanged(next);
    ASSERT_TRUE(controller.isUp());
    const qint64 newSerial = HX::serialFromCertificate(renewed.certificate());
    // With equal serials the wait below would end at once and prove nothing.
    ASSERT_NE(newSerial, oldSerial);
    ASSERT_TRUE(hxtest::processUntil([&] { return handler->certificateSerial() == newSerial; }));
    EXPECT_FALSE(log.containing("successfully generated an AES KEY (256 bits)").isEmpty());
}

TEST_F(Protection, AFailedKeyUpdateKeepsTheOldSerialWithTheOldKey)
{
    bind(true);
    QObject::connect(&identity, &Security::onMessagingConfigurationChanged, &controller,
                     &MessagingController::configureClientConnection);
    const qint64 oldSerial = handler->certificateSerial();
    // From before the delete: its watch may try the update first, and a failure is said once.
    hxtest::LogFile log;
    // Waits for the actor's confirmation, so the server key is gone before the new certificate
    // arrives and the update has nothing to agree a key with.
    ASSERT_EQ(actor->call({{"cmd", "kv-delete"}, {"key", "request_reply.public_key"}}).value("event"), "done");
    hxtest::CertRequest request;
    request.commonName = "device-1";
    request.usage = hxtest::CertUsage::Client;
    request.serialHex = "3C4D5E6F708192A3";
    const hxtest::IssuedCertificate renewed = peers.factory().issue(request);
    gpb_server::NatsConfiguration next = peers.configuration({server->port()});
    next.set_client_certificate(renewed.certificatePem.toStdString());
    next.set_client_private_key(renewed.keyPem.toStdString());

    Q_EMIT identity.onMessagingConfigurationChanged(next);
    ASSERT_TRUE(controller.isUp());
    ASSERT_TRUE(hxtest::processUntil(
        [&] { return !log.containing("DeviceMessageSecurityHandler::updateAESKey error: value request_reply.public_key does not exist").isEmpty(); }));
    // The server never learnt a key for the new certificate: requests keep naming the old one.
    EXPECT_EQ(handler->certificateSerial(), oldSerial);
    // The old key stays in use together with the old serial. Dropping it would send later requests
    // in signature mode, and pairing it with the new serial would name a certificate that the key
    // does not belong to.
    EXPECT_TRUE(handler->hasKey());
}

TEST_F(Protection, ProtectedCommandsFromTheServerAreAnsweredProtected)
{
    bind(true);
    Responder responder(&controller);
    controller.subscribe(QByteArray("client.42.>"), &responder, &Responder::onMessage);
    // The subscription has to be known to the server before the actor sends. Otherwise the command
    // would come back as no-responders, which is also how a refused command looks.
    hxtest::syncWithServer(controller);
    ASSERT_TRUE(controller.isUp());
    const QJsonObject answer = send({{"payload", "ping"}});
    EXPECT_EQ(answer.value("result"), "ok") << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(answer.value("plain"), "status:ping");
    ASSERT_EQ(responder.received.size(), 1u);
    EXPECT_EQ(responder.received[0], "ping");
}

// The server's key changes while a command runs: its answer can no longer be protected, and the
// requester hears that the command ran (an error reply saying so), not a refusal.
TEST_F(Protection, ACommandWhoseKeyChangedWhileItRanIsSaidToHaveRun)
{
    bind(true);
    // A receiver that has the server key rotated while it handles a command, so the key that
    // protected the request is no longer current when it replies.
    struct Slow : QObject {
        hxtest::BusActor* actor;
        MessagingController* controller;
        hxtest::LogFile* log;
        std::vector<std::string> errors;
        void onMessage(const msg::Message& message)
        {
            // Posted rather than called, because the outer send() is still waiting for its own
            // answer from the actor.
            actor->post({{"cmd", "rotate-key"}});
            // The log was opened after bind(), so one such message is enough to show that the new
            // key is in place. Replying before that could still succeed under the old key.
            hxtest::processUntil([&] { return log->containing("successfully generated an AES KEY").size() >= 1; });
            try {
                controller->reply(message, "done", {});
            } catch (const std::logic_error& e) {
                errors.push_back(e.what());
            }
        }
    };
    hxtest::LogFile log;
    Slow slow;
    slow.actor = actor.get();
    slow.controller = &controller;
    slow.log = &log;
    controller.subscribe(QByteArray("client.42.>"), &slow, &Slow::onMessage);
    hxtest::syncWithServer(controller);
    // Longer than the default 1500 ms, since the command does not answer until the new key has
    // been generated.
    const QJsonObject answer = send({{"payload", "ping"}, {"timeout", 10000}});
    // The failure shows on both sides: reply() throws in the receiver, and the requester still
    // gets an error answer instead of running into its timeout.
    ASSERT_EQ(slow.errors.size(), 1u);
    EXPECT_EQ(answer.value("result"), "service-error") << QJsonDocument(answer).toJson().toStdString();
    EXPECT_TRUE(answer.value("headers").toObject().value("Nats-Service-Error").toString().startsWith("the command ran"))
        << QJsonDocument(answer).toJson().toStdString();
}

TEST_F(Protection, TamperedReplayedOrWronglyKeyedCommandsAreRefused)
{
    bind(true);
    Responder responder(&controller);
    controller.subscribe(QByteArray("client.42.>"), &responder, &Responder::onMessage);
    hxtest::syncWithServer(controller);
    // Proves that the subscription works, so that no-responders in the cases below means a refusal
    // and not a missing receiver. It is also the command that the replay case sends again.
    ASSERT_EQ(send({{"payload", "first"}}).value("result"), "ok");

    struct Case {
        const char* name;
        QJsonObject command;
    };
    const Case cases[] = {
        {"payload changed", {{"payload", "abc"}, {"tamper", "payload"}}},
        {"tag changed", {{"payload", "abc"}, {"tamper", "tag"}}},
        {"another key", {{"payload", "abc"}, {"wrongKey", true}}},
        {"the first command again", {{"replay", true}}},
        {"no auth tag", {{"payload", "abc"}, {"omit", QJsonArray{"Auth-Tag"}}}},
        // A request that could not be answered is not obeyed either.
        {"no reply IV", {{"payload", "abc"}, {"omit", QJsonArray{"Reply-IV"}}}},
        {"a short reply IV", {{"payload", "abc"}, {"replyIV", QString::fromLatin1(QByteArray("short").toBase64())}}},
        // Its reply could not be read by the server: refused before it runs, as a short one.
        {"a 16-byte reply IV", {{"payload", "abc"}, {"replyIV", QString::fromLatin1(QByteArray(16, 'r').toBase64())}}},
    };
    for (const Case& c : cases) {
        const QJsonObject answer = send(c.command);
        // Refused before delivery, answered with the fake no-responder reply.
        EXPECT_EQ(answer.value("result").toString(), "no-responders") << c.name << " " << answer.value("error").toString().toStdString();
    }
    // The one delivery is the valid first command; none of the altered ones reached the receiver.
    EXPECT_EQ(responder.received.size(), 1u);
}

TEST_F(Protection, AReplyIvChosenTwiceIsNotUsedTwice)
{
    bind(true);
    Responder responder(&controller);
    controller.subscribe(QByteArray("client.42.>"), &responder, &Responder::onMessage);
    hxtest::syncWithServer(controller);
    // Exactly 12 bytes, so its length is acceptable and the second command can be refused only for
    // the repeat.
    const QString iv = QByteArray("0123456789ab").toBase64();
    const QJsonObject first = send({{"payload", "a"}, {"replyIV", iv}});
    EXPECT_EQ(first.value("result"), "ok");
    // Refused before it runs: its reply could only reuse the IV.
    EXPECT_EQ(send({{"payload", "b"}, {"replyIV", iv}}).value("result"), "no-responders");
    EXPECT_EQ(responder.received.size(), 1u);
    // An empty list shows that the second command was stopped before delivery and did not fail
    // later in reply().
    EXPECT_TRUE(responder.errors.empty());
}

// What a device obeyed stays obeyed across a restart: the same key comes back with the same
// identity and server key, so a captured command (and the reply IV it names) would otherwise be
// good again.
TEST_F(Protection, ACapturedCommandIsRefusedAfterARestartAndNoReplyIvRepeats)
{
    const QString folder = hxtest::tempPath("seen_requests");
    serverKey = actor->call({{"cmd", "publish-key"}});
    const QString usedReplyIV = QByteArray("reply-iv-one").toBase64();
    // Each pass is one life of the device: controller and handler are destroyed at its end, while
    // the folder, the identity and the server key stay. The AES key is therefore the same in both
    // lives, and what the second one knows of the first can come only from the folder.
    for (int life = 0; life < 2; ++life) {
        MessagingController device;
        device.setTimings(controller.timings());
        device.addEncryptedSubject("client.\\d+.get_status");
        auto h = std::make_unique<CountingHandler>(&device, identity);
        // Set before the connection is configured, so the remembered requests are in place before
        // the first command can arrive.
        h->keepSeenRequestsIn(folder);
        CountingHandler* guard = h.get();
        device.setClientMessageSecurityHandler(std::move(h));
        device.configureClientConnection(peers.configuration({server->port()}));
        ASSERT_TRUE(device.isUp());
        ASSERT_TRUE(hxtest::processUntil([&] { return guard->hasKey(); }));
        Responder responder(&device);
        device.subscribe(QByteArray("client.42.>"), &responder, &Responder::onMessage);
        hxtest::syncWithServer(device);
        if (life == 0) {
            ASSERT_EQ(send({{"payload", "set"}, {"replyIV", usedReplyIV}}).value("result"), "ok");
            EXPECT_EQ(send({{"replay", true}}).value("result"), "no-responders");
        } else {
            // The replay comes first in this life, before any command has been accepted, so the
            // refusal rests on what was read back from disk. The fresh command at the end shows
            // that the guard still lets new requests through.
            EXPECT_EQ(send({{"replay", true}}).value("result"), "no-responders");
            EXPECT_EQ(send({{"payload", "fresh"}, {"replyIV", usedReplyIV}}).value("result"), "no-responders");
            EXPECT_EQ(send({{"payload", "fresh"}}).value("result"), "ok");
        }
        EXPECT_EQ(responder.received.size(), 1u) << "life " << life;
        struct stat kept {};
        EXPECT_EQ(::stat(QFile::encodeName(guard->replayGuard().filePath()).constData(), &kept), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others. The folder is checked below for 0700.
        EXPECT_EQ(kept.st_mode & 07777, 0600u);
    }
    struct stat kept {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0700u);
}

TEST_F(Protection, TheSeenRequestsStayBoundedUnderAFlood)
{
    bind(true);
    // A small capacity keeps the flood short: 8 times 32 is 256 commands with 512 IVs, well past
    // the limit of 64 checked below.
    const int capacity = 32;
    handler->keepSeenRequestsIn(hxtest::tempPath("seen_requests"));
    handler->replayGuard().setCapacity(capacity);
    Responder responder(&controller);
    controller.subscribe(QByteArray("client.42.>"), &responder, &Responder::onMessage);
    hxtest::syncWithServer(controller);
    const int flood = 8 * capacity;
    std::size_t largest = 0;
    qint64 largestFile = 0;
    for (int i = 0; i < flood; ++i) {
        ASSERT_EQ(send({{"payload", QString::number(i)}}).value("result"), "ok") << i;
        // Sampled after each command, because a file that is rewritten now and then may be small
        // at the end although it was too large in between.
        largest = std::max(largest, handler->replayGuard().size());
        largestFile = std::max(largestFile, QFileInfo(handler->replayGuard().filePath()).size());
    }
    EXPECT_EQ(responder.received.size(), std::size_t(flood));
    // Two IVs per request; the file is rewritten once it holds twice the remembered ones.
    EXPECT_LE(largest, std::size_t(2 * capacity));
    EXPECT_LE(largestFile,
              qint64(msg::nats::ReplayGuard::kHeaderSize + 2 * capacity * msg::nats::ReplayGuard::kRecordSize));
    // The latest are still refused when they come again.
    EXPECT_EQ(send({{"replay", true}}).value("result"), "no-responders");
}

// client.42.get_status_old begins with text that matches the protected pattern. A search for the
// pattern anywhere in the subject would treat this plain message as a protected command and refuse
// it.
TEST_F(Protection, OnlyTheWholeSubjectMatchesAProtectedPattern)
{
    bind(true);
    Responder responder(&controller);
    controller.subscribe(QByteArray("client.42.>"), &responder, &Responder::onMessage);
    hxtest::syncWithServer(controller);
    // Not the protected command: delivered as it came, so the plain bytes reach the receiver.
    ASSERT_EQ(actor->call({{"cmd", "publish"}, {"subject", "client.42.get_status_old"}, {"payload", "raw"}})
                  .value("event"),
              "done");
    ASSERT_TRUE(hxtest::processUntil([&] { return responder.received.size() == 1; }));
    EXPECT_EQ(responder.received[0], "raw");
}

TEST_F(Protection, ErrorStatusRepliesFail)
{
    bind(true);
    actor->call({{"cmd", "revoke-next"}});
    EXPECT_EQ(what([&] { ask("x"); }), "[NATS] decryptReply: The client certificate is revoked. Sending a new CSR...");
    EXPECT_EQ(handler->revoked.load(), 1);

    // A number and a word are both tried: each has to end up in the message as it was sent, and
    // neither may count as a revocation.
    for (const char* status : {"2", "busy"}) {
        actor->call({{"cmd", "error-next"}, {"status", status}});
        EXPECT_EQ(what([&] { ask("x"); }), std::string("unknown error reported by the server: ") + status);
    }
    EXPECT_EQ(handler->revoked.load(), 1);
}

// Walks through the conditions in the order they are met. The bare controller has neither handler
// nor connection and reports the handler, so that check comes first; the next one has a handler
// but no connection; the last two cases are connected, but lack a listener or a reply subject.
TEST_F(Protection, RequestErrors)
{
    MessagingController bare;
    EXPECT_EQ(what([&] { bare.request(msg::Message("a", "b"), std::chrono::milliseconds(100), {}); }),
              "No message security handler set");
    MessagingController offline;
    offline.setClientMessageSecurityHandler(std::make_unique<DeviceMessageSecurityHandler>(&offline, identity));
    EXPECT_EQ(what([&] { offline.request(msg::Message("a", "b"), std::chrono::milliseconds(100), {}); }),
              "Nats is not connected.");
    bind(false);
    EXPECT_EQ(what([&] { controller.request(msg::Message("nobody.listens", "b"), std::chrono::milliseconds(1000), {}); }),
              "No responders available for request");
    EXPECT_EQ(what([&] { controller.reply(msg::Message("a", "b"), "c", {}); }),
              "Nats::Message::reply: No reply subject found");
}
