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

namespace {

using HX::ServerConnection;
using msg::nats::MessagingController;

constexpr quint32 kTickle = (quint32('H') << 24) | (quint32('X') << 16) | (quint32('t') << 8) | quint32('k');

class ServerRequestBus : public hxtest::BusRequestFixture {};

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
    hxtest::CertRequest request;
    request.commonName = QStringLiteral("mdm.test");
    request.ipAddresses = {QStringLiteral("127.0.0.1")};
    const hxtest::IssuedCertificate serverCert = peers.factory().issue(request);
    ASSERT_FALSE(serverCert.isNull());
    const QString state = hxtest::tempPath(QStringLiteral("fake-server"));
    QDir().mkpath(state);
    {
        QFile file(state + QStringLiteral("/behaviour.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"replies": {"HXtk": {"type": "gpb_server.IDList", "json": {"ids": ["7"]}}}})");
    }
    hxtest::Peer server(QStringLiteral("fake-management-server"),
                        {serverCert.certificatePath, serverCert.keyPath, QStringLiteral("--name"), QStringLiteral("server")},
                        state);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    configureServer(server.port());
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

} // namespace
