// Outgoing TLS connections against openssl s_server with certificates from the factory: the
// outcome table of the server and relay judges, the TLS 1.2 floor, client certificates, the
// shutdown flag during a TLS wait, and a large streamed download checked against python.
#include "core/transport/SocketMan.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/monitoring/Builder.h"
#include "core/services/monitoring/Controller.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/Security.h"

#include "support/CertFactory.h"
#include "support/FakeRevocationListSource.h"
#include "support/Peer.h"
#include "support/ShutdownAfter.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

using hxtest::CertFactory;
using hxtest::CertRequest;
using hxtest::IssuedCertificate;

std::unique_ptr<hxtest::Peer> startServer(const IssuedCertificate& leaf, const QStringList& extra = {})
{
    auto peer = std::make_unique<hxtest::Peer>(QStringLiteral("openssl-s-server"),
                                               QStringList{leaf.certificatePath, leaf.keyPath} + extra);
    EXPECT_TRUE(peer->started()) << peer->error().toStdString();
    return peer;
}

QByteArray serverLog(const hxtest::Peer& peer)
{
    QFile log(peer.stateDir() + QStringLiteral("/s_server.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Discards what it is given, counting it.
class CountingSink : public QIODevice {
public:
    CountingSink() { open(QIODevice::WriteOnly); }
    qint64 count = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        count += length;
        return length;
    }
};

class SocketManTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        factory = std::make_unique<CertFactory>(hxtest::tempPath(QStringLiteral("pki")));
        root = factory->createCa(QStringLiteral("Halvex Test Root"));
        ASSERT_FALSE(root.isNull()) << factory->error().toStdString();
    }

    IssuedCertificate issue(const QString& cn, const QStringList& dns, const QDateTime& notBefore = {},
                            const QDateTime& notAfter = {}, CertFactory* by = nullptr)
    {
        CertRequest request;
        request.commonName = cn;
        request.dnsNames = dns;
        request.notBefore = notBefore;
        request.notAfter = notAfter;
        IssuedCertificate issued = (by ? by : factory.get())->issue(request);
        EXPECT_FALSE(issued.isNull()) << factory->error().toStdString();
        return issued;
    }

    HX::ClientSecurityContext serverContext() const
    {
        HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);
        context.configuration().setCaCertificates({root.certificate()});
        return context;
    }

    HX::ClientSecurityContext relayContext() const
    {
        HX::ClientSecurityContext context(true, HX::dravikSSLErrorCallback);
        context.configuration().setCaCertificates(Security::caForClientsCerts());
        return context;
    }

    // Makes the root the CA for clients, with its current list in force.
    void installRevocationList()
    {
        auto source = std::make_shared<hxtest::FakeRevocationListSource>();
        source->serve(source->defaultUrl(), factory->crl());
        Security::setRevocationListSource(source);
        Security::setCAForClientsCerts({}, nullptr);
        Security::setCAForClientsCerts({root.certificate()}, nullptr);
    }

    bool connects(const QString& host, int port, const HX::ClientSecurityContext& context, QString* error = nullptr)
    {
        HX::SslSocketHandle socket =
            HX::SocketMan::getSocket(host, static_cast<quint16>(port), context, HX::SslSocketModeDefault, true, error);
        return socket && socket->isEncrypted();
    }

    std::unique_ptr<CertFactory> factory;
    IssuedCertificate root;
};

} // namespace

TEST_F(SocketManTls, OutcomeTableOfTheServerAndRelayJudges)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CertFactory otherFactory(hxtest::tempPath(QStringLiteral("other-pki")));
    ASSERT_FALSE(otherFactory.createCa(QStringLiteral("Foreign Root")).isNull());

    struct Row {
        const char* name;
        IssuedCertificate leaf;
        QString host;
        bool revoke;
        bool pin; // the leaf itself among the server context's CA certificates
        bool serverAccepts;
        bool relayAccepts;
    };
    const IssuedCertificate matching = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    const IssuedCertificate otherName = issue(QStringLiteral("relay-7"), {QStringLiteral("relay-7.example")});
    const IssuedCertificate twoNames =
        issue(QStringLiteral("server"), {QStringLiteral("mdm.example"), QStringLiteral("localhost")});
    const IssuedCertificate expired =
        issue(QStringLiteral("localhost"), {QStringLiteral("localhost")}, now.addDays(-10), now.addDays(-1));
    const IssuedCertificate expiredOtherName =
        issue(QStringLiteral("old"), {QStringLiteral("old.example")}, now.addDays(-10), now.addDays(-1));
    const IssuedCertificate notYetValid =
        issue(QStringLiteral("localhost"), {QStringLiteral("localhost")}, now.addDays(2), now.addDays(30));
    const IssuedCertificate foreign = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")}, {}, {}, &otherFactory);
    const IssuedCertificate revoked = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    const IssuedCertificate revokedOtherName = issue(QStringLiteral("gone"), {QStringLiteral("gone.example")});
    ASSERT_TRUE(factory->revoke(revoked.serialHex));
    ASSERT_TRUE(factory->revoke(revokedOtherName.serialHex));
    installRevocationList();
    ASSERT_EQ(Security::revocationCount(), 2);

    const QList<Row> rows = {
        {"name and chain verify", matching, "localhost", false, false, true, true},
        {"second SAN matches", twoNames, "localhost", false, false, true, true},
        {"host name mismatch only", otherName, "localhost", false, false, false, true},
        {"connected by address, certificate by name", matching, "127.0.0.1", false, false, false, true},
        {"pinned certificate with another name", otherName, "localhost", false, true, true, true},
        {"expired (tolerated by the relay judge in unit-test mode)", expired, "localhost", false, false, false, true},
        {"expired and mismatched", expiredOtherName, "localhost", false, false, false, true},
        {"not yet valid", notYetValid, "localhost", false, false, false, false},
        {"issued by an unknown CA", foreign, "localhost", false, false, false, false},
        {"revoked, handshake otherwise clean", revoked, "localhost", true, false, true, false},
        {"revoked and mismatched", revokedOtherName, "localhost", true, false, false, false},
    };
    Monitoring::Builder<Monitoring::Counter> errorsBuilder("connection_error_total");
    Monitoring::Counter rejectedChecks(errorsBuilder.create().Add({}));
    const double rejectedBefore = rejectedChecks.value();
    int serverRejections = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serverRejections += row.serverAccepts ? 0 : 1;
        std::unique_ptr<hxtest::Peer> server = startServer(row.leaf);
        ASSERT_TRUE(server->started());
        HX::ClientSecurityContext forServer = serverContext();
        if (row.pin)
            forServer.configuration().setCaCertificates({root.certificate(), row.leaf.certificate()});
        QString error;
        EXPECT_EQ(connects(row.host, server->port(), forServer, &error), row.serverAccepts) << error.toStdString();
        EXPECT_EQ(connects(row.host, server->port(), relayContext(), &error), row.relayAccepts) << error.toStdString();
        if (!row.relayAccepts) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // Each rejected server check counts once, whatever the number of its errors.
    EXPECT_EQ(rejectedChecks.value() - rejectedBefore, serverRejections);
}

TEST_F(SocketManTls, PinnedChainTrustsExactlyThatCertificate)
{
    const IssuedCertificate leaf = issue(QStringLiteral("relay-7"), {QStringLiteral("relay-7.example")});
    const IssuedCertificate stranger = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> pinnedServer = startServer(leaf);
    std::unique_ptr<hxtest::Peer> otherServer = startServer(stranger);

    HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);
    context.pinCertificateChain({leaf.certificate(), root.certificate()});
    EXPECT_EQ(context.certificate(), leaf.certificate());
    EXPECT_EQ(context.configuration().caCertificates(), QList<QSslCertificate>{leaf.certificate()});
    EXPECT_TRUE(connects(QStringLiteral("localhost"), pinnedServer->port(), context));
    // Chains to the same root, but is not the pinned certificate.
    EXPECT_FALSE(connects(QStringLiteral("localhost"), otherServer->port(), context));
}

TEST_F(SocketManTls, ContextsWithoutJudgeOrWithoutTls)
{
    const IssuedCertificate otherName = issue(QStringLiteral("relay-7"), {QStringLiteral("relay-7.example")});
    std::unique_ptr<hxtest::Peer> server = startServer(otherName);

    // No judge: Qt's verification alone decides, and the name does not match.
    HX::ClientSecurityContext noJudge(true, nullptr);
    noJudge.configuration().setCaCertificates({root.certificate()});
    EXPECT_FALSE(connects(QStringLiteral("localhost"), server->port(), noJudge));

    // Plain TCP: connected as soon as the connection stands, no handshake.
    HX::ClientSecurityContext plain(false, nullptr);
    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("127.0.0.1"), server->port(), plain,
                                                          HX::SslSocketModeDefault, false, nullptr);
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_FALSE(socket->isEncrypted());
}

TEST_F(SocketManTls, ProtocolsBelowTls12AreRefused)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> old = startServer(leaf, {QStringLiteral("-tls1_1"), QStringLiteral("-cipher"),
                                                           QStringLiteral("DEFAULT:@SECLEVEL=0")});
    ASSERT_TRUE(old->started());
    QString error;
    EXPECT_FALSE(connects(QStringLiteral("localhost"), old->port(), serverContext(), &error));
    EXPECT_FALSE(error.isEmpty());

    std::unique_ptr<hxtest::Peer> current = startServer(leaf, {QStringLiteral("-tls1_2")});
    EXPECT_TRUE(connects(QStringLiteral("localhost"), current->port(), serverContext()));
}

TEST_F(SocketManTls, ClientCertificateIsPresentedToTheServer)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    CertRequest clientRequest;
    clientRequest.commonName = QStringLiteral("device-4711");
    clientRequest.usage = hxtest::CertUsage::Client;
    const IssuedCertificate client = factory->issue(clientRequest);
    ASSERT_FALSE(client.isNull());
    // TLS 1.2: the server's verdict on the client's certificate ends the handshake itself (under
    // TLS 1.3 the client would finish first and meet the refusal only at its first read).
    std::unique_ptr<hxtest::Peer> server = startServer(
        leaf, {QStringLiteral("-tls1_2"), QStringLiteral("-Verify"), QStringLiteral("1"), QStringLiteral("-CAfile"),
               root.certificatePath});

    HX::ClientSecurityContext context = serverContext();
    context.configuration().setLocalCertificate(client.certificate());
    context.configuration().setPrivateKey(client.key());
    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), server->port(), context,
                                                          HX::SslSocketModeDefault, false, nullptr);
    ASSERT_TRUE(socket);
    ASSERT_EQ(socket->writeRawData("ping\n", 5), 5);
    char reply[5] = {};
    EXPECT_EQ(socket->readRawData(reply, 5), 5); // -rev answers the reversed line
    EXPECT_EQ(QByteArray(reply, 4), QByteArray("gnip"));
    QByteArray log;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (log = serverLog(*server)).contains("Verification: OK"); }, 5000));
    EXPECT_TRUE(log.contains("Peer certificate: CN = device-4711")) << log.constData();

    // Without a client certificate the same server refuses the handshake (s_server serves one
    // connection at a time: the first goes first, or the second would only time out).
    socket.reset();
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(connects(QStringLiteral("localhost"), server->port(), serverContext(), &error));
    EXPECT_LT(clock.elapsed(), 10000) << "refused, not timed out";
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error during SSL handshake"))) << error.toStdString();
}

TEST_F(SocketManTls, HeaderExchangeAndRawDataOverTls)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = startServer(leaf);
    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), server->port(), serverContext(),
                                                          HX::SslSocketModeDefault, false, nullptr);
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->hostName(), QStringLiteral("localhost"));
    DravikRequest request;
    request.requestCode = 0x48587463; // "HXtc"
    EXPECT_EQ(socket->write(request), 32);
    socket->close();
    EXPECT_EQ(socket->write(request), -1);
}

// The help texts travel to the gateway as the metric table gives them, odd ones included.
TEST_F(SocketManTls, SocketMetricFamiliesCarryTheirHelpTexts)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = startServer(leaf);
    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), server->port(), serverContext(),
                                                          HX::SslSocketModeDefault, false, nullptr);
    ASSERT_TRUE(socket);
    DravikRequest request;
    request.requestCode = 0x48587463; // "HXtc"
    ASSERT_EQ(socket->write(request), 32);
    socket->close();

    std::map<std::string, std::string> help;
    for (const auto& family : Monitoring::Controller::getRegistry()->Collect())
        help[family.name] = family.help;
    const std::pair<const char*, const char*> rows[] = {
        {"tcp_active_connections", "number of active connections"},
        {"connection_encrypted_total", "error while creating socket connection"},
    };
    for (const auto& [name, text] : rows) {
        ASSERT_TRUE(help.count(name)) << name;
        EXPECT_EQ(help[name], text) << name;
    }
}

TEST_F(SocketManTls, TlsReadWaitEndsSoonAfterShutdown)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = startServer(leaf);
    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), server->port(), serverContext(),
                                                          HX::SslSocketModeDefault, false, nullptr);
    ASSERT_TRUE(socket);
    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(400));
    QElapsedTimer clock;
    clock.start();
    char byte;
    EXPECT_EQ(socket->readRawData(&byte, 1), -1); // s_server sends nothing unprompted
    EXPECT_LT(clock.elapsed(), 400 + hxtest::kSoonAfterShutdownMs);
}

TEST_F(SocketManTls, GigabyteDownloadStreamsWithTheRightCrc)
{
    // s_server -WWW serves files of its working folder; python writes the file and its CRC.
    const QString folder = hxtest::tempPath(QStringLiteral("www"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const qint64 size = qint64(1) << 30;
    QByteArray out, err;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import random,sys,zlib\n"
                                                 "r=random.Random(7); crc=0\n"
                                                 "with open(sys.argv[1],'wb') as f:\n"
                                                 "  for i in range(%1):\n"
                                                 "    b=r.randbytes(1<<20); crc=zlib.crc32(b,crc); f.write(b)\n"
                                                 "print(crc)\n")
                                      .arg(size >> 20),
                                  folder + QStringLiteral("/big.bin")},
                                 &out, &err, 600000),
              0)
        << err.constData();
    const quint32 expectedCrc = out.trimmed().toUInt();
    // Cross-check python's running CRC with zlib.crc32 of the file as a whole.
    QByteArray whole;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sys,zlib\nc=0\nf=open(sys.argv[1],'rb')\n"
                                                 "while True:\n  b=f.read(1<<22)\n  if not b: break\n  c=zlib.crc32(b,c)\n"
                                                 "print(c)\n"),
                                  folder + QStringLiteral("/big.bin")},
                                 &whole, nullptr, 600000),
              0);
    ASSERT_EQ(whole.trimmed().toUInt(), expectedCrc);

    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    std::unique_ptr<hxtest::Peer> server = startServer(leaf, {QStringLiteral("-WWW")});
    QDir::setCurrent(previous);
    ASSERT_TRUE(server->started());

    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), server->port(), serverContext(),
                                                          HX::SslSocketModeDefault, false, nullptr);
    ASSERT_TRUE(socket);
    const QByteArray get = "GET /big.bin HTTP/1.0\r\n\r\n";
    ASSERT_EQ(socket->writeRawData(get.constData(), get.size()), get.size());
    // The reply header ends with an empty line.
    QByteArray header;
    while (!header.endsWith("\r\n\r\n") && header.size() < 4096) {
        char c;
        ASSERT_EQ(socket->readRawData(&c, 1), 1);
        header.append(c);
    }
    ASSERT_TRUE(header.startsWith("HTTP/1.0 200")) << header.constData();

    CountingSink sink;
    HX::CRC32 crc;
    EXPECT_EQ(socket->readRawDataAndWriteToFile(sink, size, &crc), 0);
    EXPECT_EQ(sink.count, size);
    EXPECT_EQ(crc.crc, expectedCrc);
}
