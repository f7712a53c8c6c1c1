// The bus-first request path end to end: the daemon's bus controller through a real
// nats-server to the Node actor playing the server (its own crypto). A bus code goes over the
// bus as the 32-byte header followed by its payload, and the server's answer reads as if from
// the TLS socket; when the bus answers with an error the same attempt goes on over TLS to the
// fake management server.
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/MachineIdentity.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include "support/BusActor.h"
#include "support/BusRequestFixture.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <memory>

namespace {

using HX::ServerConnection;
using msg::nats::MessagingController;

constexpr quint32 kTickle = (quint32('H') << 24) | (quint32('X') << 16) | (quint32('t') << 8) | quint32('k');

class ServerRequestBus : public hxtest::BusRequestFixture {
protected:
    // The fake management server over TLS on 127.0.0.1, answering requests of type code with
    // the list of one id, 7, and the link configured for it. started() says whether it runs.
    std::unique_ptr<hxtest::Peer> startDirectServer(const char* code)
    {
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("mdm.test");
        request.ipAddresses = {QStringLiteral("127.0.0.1")};
        const hxtest::IssuedCertificate serverCert = peers.factory().issue(request);
        EXPECT_FALSE(serverCert.isNull());
        const QString state = hxtest::tempPath(QStringLiteral("fake-server"));
        QDir().mkpath(state);
        QFile file(state + QStringLiteral("/behaviour.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"replies": {"%1": {"type": "gpb_server.IDList", "json": {"ids": ["7"]}}}})")
                       .arg(QLatin1String(code))
                       .toUtf8());
        file.close();
        auto server = std::make_unique<hxtest::Peer>(QStringLiteral("fake-management-server"),
                                                     QStringList{serverCert.certificatePath, serverCert.keyPath,
                                                                 QStringLiteral("--name"), QStringLiteral("server")},
                                                     state);
        if (server->started())
            configureServer(server->port());
        return server;
    }
};

TEST_F(ServerRequestBus, BusCodeTravelsAsHeaderAndPayloadAndItsAnswerReadsAsFromTheSocket)
{
    configureServerReachableOnlyOverTheBus();
    // The server's answer: a framed list of one id, 42 (field 1, varint).
    actor->call({{"cmd", "answer-with"}, {"base64", QString::fromLatin1(QByteArray::fromHex("00000002082a").toBase64())}});
    connection->setUserId(ucgid_t(0x0000000100000063ULL));

    gpb_server::IDList request;
    request.add_ids(1);
    request.add_ids(300);
    gpb_server::IDList answer;
    ASSERT_TRUE(connection->sendRequestWithGpb(kTickle, request, answer, "test"));
    ASSERT_EQ(answer.ids_size(), 1);
    EXPECT_EQ(answer.ids(0), 42u);

    const QJsonObject seen = actor->waitFor([](const QJsonObject& e) { return e.value("event") == "request"; });
    ASSERT_EQ(seen.value("mode").toString(), QStringLiteral("encrypted"));
    const QByteArray payload = QByteArray::fromBase64(seen.value("payloadBase64").toString().toLatin1());
    const QString platform = QStringLiteral("%1").arg(clientPlatformTypeFromSystemVersion(), 2, 16, QLatin1Char('0'));
    // Header: Kemu, HXtk, 0, platform, 0, two zero bytes, 0, 0, the payload size 5, the user
    // id's low half; then ids 1 and 300 as the server's schema encodes them.
    EXPECT_EQ(QString::fromLatin1(payload.toHex()),
              QStringLiteral("4b656d75") + QStringLiteral("4858746b") + QStringLiteral("00000000") + platform
                  + QStringLiteral("000000") + QStringLiteral("00000000") + QStringLiteral("00000000")
                  + QStringLiteral("00000005") + QStringLiteral("00000063") + QStringLiteral("080108ac02"));
}

TEST_F(ServerRequestBus, BusErrorFallsBackToTheDirectConnectionInTheSameAttempt)
{
    const std::unique_ptr<hxtest::Peer> server = startDirectServer("HXtk");
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    const QString state = server->stateDir();
    actor->call({{"cmd", "error-next"}, {"status", "500"}});

    hxtest::LogFile log(10);
    gpb_server::IDList message;
    gpb_server::IDList answer;
    ASSERT_TRUE(connection->sendRequestWithGpb(kTickle, message, answer, "test"));
    ASSERT_EQ(answer.ids_size(), 1);
    EXPECT_EQ(answer.ids(0), 7u) << "answered by the server over TLS";
    EXPECT_EQ(log.containing(QStringLiteral("ServerConnection::sendRequest failing to send request of type HXtk: ")).size(),
              1);
    EXPECT_EQ(log.containing(QStringLiteral("INFO [sendRequest] Sent request HXtk over direct connection worked.")).size(),
              1);
    QFile recorded(state + QStringLiteral("/requests.jsonl"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(recorded.readAll().count("\"event\": \"request\""), 1);
}

// A bus reply the device cannot read is no answer: the same request goes over the direct
// connection, as after "no responders", and is answered there. And a bus peer that cannot
// answer the server's protocol says so ("no responders") rather than echo.
TEST_F(ServerRequestBus, AnUnreadableBusReplyIsFollowedByTheDirectRequest)
{
    const std::unique_ptr<hxtest::Peer> server = startDirectServer("HXIL");
    ASSERT_TRUE(server->started()) << server->error().toStdString();
    const QString state = server->stateDir();
    constexpr quint32 kLogon = (quint32('H') << 24) | (quint32('X') << 16) | (quint32('I') << 8) | quint32('L');

    struct Case {
        const char* name;
        QJsonObject answer; // the actor's canned answer, or none
        const char* mode; // what the actor did
        const char* line; // the daemon's line for the bus's failure
    };
    const Case cases[] = {
        {"a reply that does not read as one",
         {{"cmd", "answer-with"}, {"base64", QString::fromLatin1(QByteArray("echo:not a framed reply").toBase64())}},
         "encrypted",
         "ServerConnection::sendRequest could not read the bus reply to request of type HXIL"},
        {"a bus peer that cannot answer",
         {{"cmd", "answer-with"}},
         "not-answered",
         "ServerConnection::sendRequest failing to send request of type HXIL: "},
    };
    int direct = 0;
    for (const Case& c : cases) {
        actor->call(c.answer);
        hxtest::LogFile log(10, QStringLiteral("%1.log").arg(direct));
        gpb_server::IDList message;
        gpb_server::IDList answer;
        ASSERT_TRUE(connection->sendRequestWithGpb(kLogon, message, answer, "test")) << c.name;
        ASSERT_EQ(answer.ids_size(), 1) << c.name;
        EXPECT_EQ(answer.ids(0), 7u) << c.name << ": answered by the server over TLS";
        EXPECT_EQ(
            actor->waitFor([](const QJsonObject& e) { return e.value("event") == "request"; }).value("mode").toString(),
            c.mode)
            << c.name;
        EXPECT_EQ(log.containing(QString::fromLatin1(c.line)).size(), 1) << c.name;
        EXPECT_TRUE(log.containing("Couldn't read gpb response").isEmpty()) << c.name;
        EXPECT_EQ(log.containing(QStringLiteral("INFO [sendRequest] Sent request HXIL over direct connection worked."))
                      .size(),
                  1)
            << c.name;
        ++direct;
        QFile recorded(state + QStringLiteral("/requests.jsonl"));
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
        EXPECT_EQ(recorded.readAll().count("\"event\": \"request\""), direct) << c.name;
    }
}

} // namespace
