// The manifest download of the model check against real peers: over the bus through a real
// nats-server to the Node actor playing the server, and, when the bus answers with an error,
// over TLS from the fake management server. The manifest bytes come from protoc.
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
#include "support/ProtocEncode.h"
#include "support/TestRoot.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

using HX::ServerConnection;
using msg::nats::MessagingController;


QByteArray manifestBytes(int modelNumber = 4)
{
    QByteArray body;
    QString error;
    EXPECT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/HXClientMessages.proto"),
                                     QStringLiteral("gpb_client.UserManifest"),
                                     "model_number: " + QByteArray::number(modelNumber)
                                         + " user_id: 42 filesets { revision_id: 100 version: 1 id: 10 }",
                                     &body, &error))
        << error.toStdString();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    return out + body;
}

// The 44-byte reply header of "dlFI": Kemu, the code, 1, the length, the 16-bit result, zeros.
QByteArray replyHeader(quint32 length, quint16 result = 0)
{
    QByteArray reply(44, '\0');
    qToBigEndian<quint32>(0x4b656d75, reply.data());
    qToBigEndian<quint32>(0x646c4649, reply.data() + 4);
    qToBigEndian<quint32>(1, reply.data() + 8);
    qToBigEndian<quint32>(length, reply.data() + 12);
    qToBigEndian<quint16>(result, reply.data() + 16);
    return reply;
}

class ManifestDownloadBus : public hxtest::BusRequestFixture {
protected:
    // The fake management server over TLS, serving `bytes` under "<kind>:<id>"; its recorded
    // requests are in state/requests.jsonl.
    void startTlsServer(const QString& key, const QByteArray& bytes)
    {
        hxtest::CertRequest request;
        request.commonName = QStringLiteral("mdm.test");
        request.ipAddresses = {QStringLiteral("127.0.0.1")};
        const hxtest::IssuedCertificate serverCert = peers.factory().issue(request);
        ASSERT_FALSE(serverCert.isNull());
        QDir().mkpath(state);
        const QString served = state + QStringLiteral("/served");
        {
            QFile file(served);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        {
            QFile file(state + QStringLiteral("/behaviour.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(QJsonObject{{"files", QJsonObject{{key, served}}}}).toJson());
        }
        tlsServer = std::make_unique<hxtest::Peer>(
            QStringLiteral("fake-management-server"),
            QStringList{serverCert.certificatePath, serverCert.keyPath, QStringLiteral("--name"), QStringLiteral("server")},
            state);
        ASSERT_TRUE(tlsServer->started()) << tlsServer->error().toStdString();
        configureServer(tlsServer->port());
    }

    const QString state = hxtest::tempPath(QStringLiteral("fake-server"));
    std::unique_ptr<hxtest::Peer> tlsServer;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ManifestDownloadBus, TheUserManifestComesOverTheBusAsHeaderAndBytes)
{
    configureServerReachableOnlyOverTheBus();
    const QByteArray manifest = manifestBytes();
    const QByteArray reply = replyHeader(static_cast<quint32>(manifest.size()));
    actor->call({{"cmd", "answer-with"}, {"base64", QString::fromLatin1((reply + manifest).toBase64())}});
    connection->setUserId(ucgid_t(42));

    const QString path = hxtest::tempPath(QStringLiteral("data/newUserManifest"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(connection->downloadManifestFileDirectlyFromServer(path, ucgid_t(0x0000000500000042ULL), 'M', 1), 0);
    EXPECT_EQ(readAll(path), manifest);

    const QJsonObject seen = actor->waitFor([](const QJsonObject& e) { return e.value("event") == "request"; });
    const QByteArray header = QByteArray::fromBase64(seen.value("payloadBase64").toString().toLatin1());
    ASSERT_EQ(header.size(), 32) << "a manifest request has no payload";
    EXPECT_EQ(header.mid(4, 4), QByteArray("dlFI"));
    EXPECT_EQ(header.at(13), 'M');
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 16), 0x42u) << "low half of the id";
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 24), 1u) << "the parameter";
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 28), 5u) << "high half of the id";
}

TEST_F(ManifestDownloadBus, WithTheBusFailingTheManifestComesFromTheServerOverTls)
{
    const QByteArray manifest = manifestBytes();
    startTlsServer(QStringLiteral("S:77"), manifest);
    actor->call({{"cmd", "error-next"}, {"status", "500"}});
    connection->setUserId(ucgid_t(42));

    const QString path = hxtest::tempPath(QStringLiteral("data/ESF77M"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(connection->downloadManifestFileDirectlyFromServer(path, ucgid_t(77), 'S', 1), 0);
    EXPECT_EQ(readAll(path), manifest);
    const QByteArray recorded = readAll(state + QStringLiteral("/requests.jsonl"));
    EXPECT_TRUE(recorded.contains("\"code\": \"dlFI\"")) << recorded.toStdString();
    EXPECT_TRUE(recorded.contains("\"sub_type\": 83")) << "'S'";
}

// A bus reply whose header and bytes do not make one whole manifest is never written: the
// manifest comes from the server over TLS instead.
TEST_F(ManifestDownloadBus, ABusReplyThatIsNotOneWholeManifestFallsBackToTls)
{
    const QByteArray fromTheServer = manifestBytes(5);
    startTlsServer(QStringLiteral("M:42"), fromTheServer);
    connection->setUserId(ucgid_t(42));
    const QByteArray viaBus = manifestBytes(4);
    const quint32 size = static_cast<quint32>(viaBus.size());
    const struct {
        const char* name;
        QByteArray reply;
    } rows[] = {
        {"announces more bytes than it brings", replyHeader(size + 10) + viaBus},
        {"brings more bytes than it announces", replyHeader(size - 1) + viaBus},
        {"reports a failure", replyHeader(size, 13) + viaBus},
        {"a header cut short", replyHeader(size).left(20)},
    };
    int fetches = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        actor->call({{"cmd", "answer-with"}, {"base64", QString::fromLatin1(row.reply.toBase64())}});
        const QString path = hxtest::tempPath(QStringLiteral("data/newUserManifest"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        EXPECT_EQ(connection->downloadManifestFileDirectlyFromServer(path, ucgid_t(42), 'M', 1), 0);
        EXPECT_EQ(readAll(path), fromTheServer);
        EXPECT_EQ(readAll(state + QStringLiteral("/requests.jsonl")).count("\"code\": \"dlFI\""), ++fetches);
    }
}

} // namespace
