// The serving side end to end over TLS on loopback: the test serving program answers our own
// client code, openssl s_client and many python clients at once; rejected client
// certificates show in the rate-limited log; the program's status file reads back as JSON.
#include "ContainerFixture.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/MiniXml.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ServingSettings.h"
#include "core/relay/DravikMonitorJson.h"
#include "core/relay/IOThread.h"
#include "core/relay/IOThreadMgr.h"
#include "core/relay/SocketCreator.h"
#include "core/relay/Acceptor.h"
#include "core/relay/SslServer.h"
#include "core/relay/StatusModule.h"
#include "core/relay/ServerWorkItemNetwork.h"
#include "core/relay/WorkerThreadPool.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/GPBUtilities.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "support/CertFactory.h"
#include "support/FakeRevocationListSource.h"
#include "support/LogFile.h"
#include "support/Peer.h"
#include "support/PumpUntil.h"
#include "support/TestFiles.h"
#include "support/TestRelay.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QJsonDocument>

#include <atomic>
#include <memory>

using namespace relaytest;
using namespace HX::dravik;

namespace {

struct Reply {
    bool connected = false;
    bool headerRead = false;
    DravikReply header{DravikReply::REPLY_VERSION_2};
    QByteArray content; // every byte after the header until the relay closed
};

int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

class RelayServing : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        factory = std::make_unique<hxtest::CertFactory>(hxtest::tempPath(QStringLiteral("pki")));
        ca = factory->createCa(QStringLiteral("Halvex Clients CA"));
        ASSERT_FALSE(ca.isNull()) << factory->error().toStdString();
        server = factory->issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
        client = issueClient(QStringLiteral("device-1"), {QStringLiteral("client.halvex.internal")});
        ASSERT_FALSE(server.isNull());
        ASSERT_FALSE(client.isNull());

        data = hxtest::tempPath(QStringLiteral("data"));
        small = content(200000, 1);
        large = content(3 * 524288 + 77, 2);
        smallCrc = writeFork(data, 1000, 'D', small);
        writeFork(data, 1001, 'D', large, false);
        containerBytes = container(77, 3, {{1000, 200000, 0, smallCrc}}, "<plist>77</plist>");
        writeFile(HX::getFilesetRevisionContainerFilePath(77, data), containerBytes);
    }

    void TearDown() override { relay.stop(); }

    hxtest::IssuedCertificate issueClient(const QString& cn, const QStringList& dns, hxtest::CertFactory* by = nullptr)
    {
        hxtest::CertRequest request;
        request.commonName = cn;
        request.dnsNames = dns;
        request.usage = hxtest::CertUsage::Client;
        return (by ? by : factory.get())->issue(request);
    }

    void startRelay(bool relayMode = false)
    {
        hxtest::TestRelayOptions options;
        options.dataFolder = data;
        options.relayMode = relayMode;
        options.serverChain = {server.certificate(), ca.certificate()};
        options.serverKey = server.key();
        options.caForClients = {ca.certificate()};
        QString error;
        ASSERT_TRUE(relay.start(options, &error)) << error.toStdString();
    }

    HX::ClientSecurityContext context() const
    {
        HX::ClientSecurityContext context(true, HX::dravikSSLErrorCallback);
        context.configuration().setCaCertificates({ca.certificate()});
        context.configuration().setLocalCertificate(client.certificate());
        context.configuration().setPrivateKey(client.key());
        return context;
    }

    // One exchange with our own socket and headers; reads until the relay closes.
    Reply exchange(const DravikRequest& request, const QByteArray& body = QByteArray(),
                   DravikReply::REPLY_VERSION version = DravikReply::REPLY_VERSION_2, bool hangUp = false)
    {
        Reply reply;
        HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), relay.port(), context(),
                                                              HX::SslSocketModeDefault, true, nullptr);
        if (!socket)
            return reply;
        reply.connected = true;
        socket->write(request);
        if (!body.isEmpty())
            socket->writeRawData(body.constData(), body.size());
        if (hangUp)
            return reply;
        reply.header.setReplyVersion(version);
        reply.headerRead = socket->read(reply.header) == reply.header.wireSize();
        while (socket->state() == QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
            if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(10000))
                break;
            reply.content += socket->readAll();
        }
        return reply;
    }

    static DravikRequest request(quint32 code, char subType, quint32 p1, quint32 p2 = 0, quint64 offset = 0)
    {
        DravikRequest r;
        r.requestCode = code;
        r.subType = static_cast<quint8>(subType);
        r.param1 = p1;
        r.param2 = p2;
        r.param3 = static_cast<quint32>(offset);
        r.param4 = static_cast<quint32>(offset >> 32);
        return r;
    }

    static QByteArray records(std::initializer_list<std::tuple<quint32, char, qint64, qint64>> files)
    {
        QByteArray body;
        for (const auto& [number, fork, size, offset] : files) {
            HX::ServerWorkItemNetwork record;
            record.fileNum = number;
            record.fork = fork;
            record.fileSize = size;
            record.fileOffset = offset;
            record.hton();
            body.append(reinterpret_cast<const char*>(&record), sizeof record);
        }
        return body;
    }

    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate ca, server, client;
    QString data;
    QByteArray small, large, containerBytes;
    quint32 smallCrc = 0;
    hxtest::TestRelay relay;
};

} // namespace

TEST_F(RelayServing, SingleFileRequests)
{
    startRelay();
    struct Row {
        const char* name;
        DravikRequest request;
        DravikReply::REPLY_VERSION version;
        qint16 result;
        quint32 contentLength;
        quint32 crc; // extra3
        QByteArray content;
    };
    const Row rows[] = {
        {"whole data fork", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000), DravikReply::REPLY_VERSION_2, 0, 200000,
         smallCrc, small},
        {"from an offset", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000, 0, 150000), DravikReply::REPLY_VERSION_2, 0,
         200000, smallCrc, small.mid(150000)},
        {"the client holds the same copy", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000, smallCrc),
         DravikReply::REPLY_VERSION_2, 0, 200000, smallCrc, QByteArray()},
        {"the client holds another copy", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000, smallCrc ^ 1),
         DravikReply::REPLY_VERSION_2, 0, 200000, smallCrc, small},
        {"offset at the end", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000, 0, 200000), DravikReply::REPLY_VERSION_2,
         0, 200000, smallCrc, QByteArray()},
        {"several chunks, no CRC file", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1001), DravikReply::REPLY_VERSION_2, 0,
         quint32(large.size()), 0, large},
        {"version 1 reply", request(DR_REQUEST_DOWNLOAD_FILE, 'D', 1000), DravikReply::REPLY_VERSION_1, 0, 200000, 0,
         small},
        {"fileset container", request(DR_REQUEST_DOWNLOAD_FILE_2, 'F', 77), DravikReply::REPLY_VERSION_2, 0,
         quint32(containerBytes.size()), 0, containerBytes},
        {"missing file on a server", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1999), DravikReply::REPLY_VERSION_2, -1,
         0, 0, QByteArray()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Reply reply = exchange(row.request, QByteArray(), row.version);
        ASSERT_TRUE(reply.connected);
        ASSERT_TRUE(reply.headerRead);
        EXPECT_EQ(reply.header.requestCode, row.request.requestCode);
        EXPECT_EQ(reply.header.alwaysOne, 1u);
        EXPECT_EQ(reply.header.result, row.result);
        EXPECT_EQ(reply.header.contentLength, row.contentLength);
        if (row.version == DravikReply::REPLY_VERSION_2) {
            EXPECT_EQ(reply.header.extra3, row.crc);
        }
        EXPECT_EQ(reply.content.size(), row.content.size());
        EXPECT_TRUE(reply.content == row.content);
    }
}

TEST_F(RelayServing, RefusedRequestsCloseWithoutAReply)
{
    startRelay();
    hxtest::LogFile log(10);
    struct Row {
        const char* name;
        DravikRequest request;
        QByteArray body;
        const char* logged;
    };
    const Row rows[] = {
        {"a negative start offset", request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000, 0, quint64(1) << 63), {},
         "refused a negative start offset"},
        {"a properties body that does not parse", request(DR_REQUEST_GET_FS_PROPERTIES_LIST, 'P', 4), "\xff\xff\xff\xff",
         "Could not parse request from"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Reply reply = exchange(row.request, row.body);
        ASSERT_TRUE(reply.connected);
        EXPECT_FALSE(reply.headerRead);
        EXPECT_TRUE(reply.content.isEmpty());
        EXPECT_EQ(log.containing(QString::fromLatin1(row.logged)).size(), 1);
    }
    // Records announced but never sent: the client gives up, the relay sends nothing.
    exchange(request(DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, 'D', 3), records({{1000, 'D', 200000, 0}}),
             DravikReply::REPLY_VERSION_2, true);
    const QString illegal = QStringLiteral("Illegal download Fileset packet received from");
    ASSERT_TRUE(hxtest::pumpUntil([&] { return log.containing(illegal).size() == 1; }, 20000))
        << "lines logged with \"" << illegal.toStdString() << "\": " << log.containing(illegal).size();
    EXPECT_TRUE(log.containing(QStringLiteral("about send :3 files")).isEmpty());
}

TEST_F(RelayServing, DownloadAllFilesetFiles)
{
    startRelay();
    // Found: the records' bytes back to back, each from its offset.
    Reply reply = exchange(request(DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, 'D', 3, 0, 1),
                           records({{1000, 'D', 200000, 0}, {1002, 'D', 0, 0}, {1001, 'D', large.size(), 1000}}));
    ASSERT_TRUE(reply.headerRead);
    EXPECT_EQ(reply.header.result, 0);
    EXPECT_EQ(reply.header.contentLength, 0u);
    EXPECT_TRUE(reply.content == small + large.mid(1000));

    // Missing, list form: count then (number, version, fork) per file.
    reply = exchange(request(DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, 'D', 4, 0, 1),
                     records({{1000, 'D', 200000, 0}, {2001, 'D', 5, 0}, {2002, 'D', 6, 0}, {2003, 'R', 7, 0}}));
    ASSERT_TRUE(reply.headerRead);
    EXPECT_EQ(reply.header.result, -1);
    EXPECT_EQ(reply.header.contentLength, 31u);
    QByteArray expected;
    QDataStream list(&expected, QIODevice::WriteOnly);
    list << qint32(3) << qint32(2001) << qint32(0) << qint8('D') << qint32(2002) << qint32(0) << qint8('D')
         << qint32(2003) << qint32(0) << qint8('R');
    EXPECT_EQ(reply.content.toHex(), expected.toHex());

    // Missing, single form: the file in the header, the fork in the platform byte.
    reply = exchange(request(DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, 'D', 2),
                     records({{1000, 'D', 200000, 0}, {2005, 'R', 5, 0}}));
    ASSERT_TRUE(reply.headerRead);
    EXPECT_EQ(reply.header.result, -1);
    EXPECT_EQ(reply.header.replierPlatform, quint8('R'));
    EXPECT_EQ(reply.header.extra1, 2005u);
    EXPECT_TRUE(reply.content.isEmpty());

    // Nothing wanted: the header alone.
    reply = exchange(request(DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, 'D', 1), records({{1000, 'D', 0, 0}}));
    EXPECT_EQ(reply.header.result, 0);
    EXPECT_TRUE(reply.content.isEmpty());
}

TEST_F(RelayServing, AnOffsetPastTheFileEndsTheServing)
{
    startRelay();
    hxtest::LogFile log(10);
    gStatusNumFilesServed = 0;
    const Reply reply = exchange(request(DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, 'D', 3, 0, 1),
                                 records({{1001, 'D', large.size(), 0}, {1000, 'D', 200000, 200001},
                                          {1000, 'D', 200000, 0}}));
    ASSERT_TRUE(reply.headerRead);
    EXPECT_EQ(reply.header.result, 0);
    // The later record would otherwise land where the client expects the second file's bytes.
    EXPECT_TRUE(reply.content == large);
    EXPECT_EQ(log.containing(QStringLiteral("filesize:200000. fileOffset:200001")).size(), 1);
    EXPECT_EQ(gStatusNumFilesServed, 1u) << "the refused record is not counted as served";
}

TEST_F(RelayServing, FilesetProperties)
{
    startRelay();
    gpb_server::FilesetPropertiesList list;
    for (auto [id, version] : {std::pair{77u, 3u}, std::pair{78u, 1u}}) {
        auto* p = list.add_fs_property();
        p->set_id(id);
        p->set_version(version);
        p->set_found(false);
    }
    const QByteArray body = HX::GPBUtilities::convertToByteArray(list);
    const Reply reply = exchange(request(DR_REQUEST_GET_FS_PROPERTIES_LIST, 'P', quint32(body.size())), body);
    ASSERT_TRUE(reply.headerRead);
    EXPECT_EQ(reply.header.result, 0);
    EXPECT_EQ(reply.header.contentLength, quint32(reply.content.size()));
    gpb_server::FilesetPropertiesList answer;
    ASSERT_TRUE(HX::GPBUtilities::parseMessage(answer, reply.content));
    ASSERT_EQ(answer.fs_property_size(), 2);
    EXPECT_TRUE(answer.fs_property(0).found());
    EXPECT_EQ(answer.fs_property(0).plist_data(), "<plist>77</plist>");
    EXPECT_FALSE(answer.fs_property(1).found());
}

TEST_F(RelayServing, RelayModeAsksAgainWhileItFetches)
{
    startRelay(true);
    hxtest::TestRelay::resetCallbacks();
    // Number 300 is not held: its server check is scheduled and the client asked to come back.
    Reply reply = exchange(request(DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES, 'D', 2, 0, 1),
                           records({{1000, 'D', 200000, 0}, {3000, 'D', 10, 0}}));
    ASSERT_TRUE(reply.headerRead);
    EXPECT_EQ(reply.header.result, -5);
    EXPECT_TRUE(reply.content.isEmpty());

    // A missing single file on a relay gets no reply at all.
    reply = exchange(request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1999));
    EXPECT_FALSE(reply.headerRead);
    // Containers of a relay carry their version in the name.
    writeFile(HX::getFilesetRevisionContainerDravikFilePath(77, 3, data), containerBytes);
    reply = exchange(request(DR_REQUEST_DOWNLOAD_FILE_2, 'F', 77, 3));
    EXPECT_EQ(reply.header.result, 0);
    EXPECT_TRUE(reply.content == containerBytes);
}

TEST_F(RelayServing, OpensslClientGetsTheSameBytes)
{
    startRelay();
    QByteArray wire;
    QDataStream out(&wire, QIODevice::WriteOnly);
    out.setVersion(7);
    request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000, 0, 199990).toStream(out);
    const QString input = hxtest::writeTempFile(QStringLiteral("request.bin"), wire);
    QByteArray received;
    QByteArray err;
    const int code = hxtest::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("openssl s_client -quiet -ign_eof -connect 127.0.0.1:%1 -CAfile '%2' -cert '%3' -key '%4' < '%5'")
             .arg(relay.port())
             .arg(ca.certificatePath, client.certificatePath, client.keyPath, input)},
        &received, &err, 60000);
    ASSERT_EQ(code, 0) << err.toStdString();
    ASSERT_EQ(received.size(), 44 + 10) << err.toStdString();
    // The version 2 header as the wire carries it, read without our own decoder.
    EXPECT_EQ(received.left(8), QByteArray("KemudlFI"));
    EXPECT_EQ(qFromBigEndian<quint32>(received.constData() + 8), 1u);
    EXPECT_EQ(qFromBigEndian<quint32>(received.constData() + 12), 200000u);
    EXPECT_EQ(qFromBigEndian<qint16>(received.constData() + 16), 0);
    EXPECT_EQ(qFromBigEndian<quint32>(received.constData() + 28), smallCrc);
    EXPECT_TRUE(received.mid(44) == small.right(10));
}

TEST_F(RelayServing, RejectedClientCertificatesAreLoggedAndCounted)
{
    auto source = std::make_shared<hxtest::FakeRevocationListSource>();
    const hxtest::IssuedCertificate revoked = issueClient(QStringLiteral("revoked"), {});
    ASSERT_TRUE(factory->revoke(revoked.serialHex));
    source->serve(source->defaultUrl(), factory->crl());
    Security::setRevocationListSource(source);
    startRelay();
    ASSERT_EQ(Security::revocationCount(), 1);
    hxtest::LogFile log;

    hxtest::CertFactory foreign(hxtest::tempPath(QStringLiteral("foreign")));
    ASSERT_FALSE(foreign.createCa(QStringLiteral("Foreign Root")).isNull());
    const hxtest::IssuedCertificate stranger = issueClient(QStringLiteral("stranger"), {}, &foreign);
    const hxtest::IssuedCertificate wrongName = issueClient(QStringLiteral("named"), {QStringLiteral("evil.example")});

    auto connectWith = [&](const hxtest::IssuedCertificate* identity) {
        QStringList args{QStringLiteral("s_client"), QStringLiteral("-connect"),
                         QStringLiteral("127.0.0.1:%1").arg(relay.port()), QStringLiteral("-CAfile"), ca.certificatePath};
        if (identity)
            args << QStringLiteral("-cert") << identity->certificatePath << QStringLiteral("-key") << identity->keyPath;
        QByteArray out;
        hxtest::runProgram(QStringLiteral("openssl"), args, &out, nullptr, 30000, QByteArray("x"));
    };
    HX::SslServer* server = HX::HXSingleton<HX::SslServer>::instance();
    const qint32 before = server->rejectedConnections();

    connectWith(&stranger);
    connectWith(&stranger);
    connectWith(nullptr);
    connectWith(&revoked);
    connectWith(&wrongName);
    ASSERT_TRUE(hxtest::pumpUntil([&] { return server->rejectedConnections() - before == 5; }, 20000))
        << "rejected connections: " << server->rejectedConnections() - before << ", expected 5";

    // One warning per distinct error of the stranger's handshake; its repeat only at DEBUG.
    QStringList strangerWarned, strangerRepeated, withoutCertificate;
    for (const QString& line : log.containing(QStringLiteral("SSL Error with peer ::ffff:127.0.0.1: "))) {
        if (line.contains(QStringLiteral("(certificate CN stranger, serial 0x"))) {
            EXPECT_TRUE(line.contains(QStringLiteral(", issuer Foreign Root)"))) << line.toStdString();
            (line.startsWith(QStringLiteral("WARN ")) ? strangerWarned : strangerRepeated) << line;
        } else {
            withoutCertificate << line;
        }
    }
    ASSERT_GE(strangerWarned.size(), 1);
    EXPECT_EQ(strangerRepeated.size(), strangerWarned.size());
    for (const QString& line : strangerRepeated)
        EXPECT_TRUE(line.startsWith(QStringLiteral("DEBUG "))) << line.toStdString();
    ASSERT_GE(withoutCertificate.size(), 1);
    for (const QString& line : withoutCertificate)
        EXPECT_TRUE(line.startsWith(QStringLiteral("DEBUG "))) << "a missing certificate never warns: " << line.toStdString();
    EXPECT_EQ(log.containing(QStringLiteral("is in CRL, closing socket with peer ::ffff:127.0.0.1 (certificate CN revoked")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("Client certificate does not have an expected Subject Alternative Name, but "
                                            "evil.example, closing socket with peer ::ffff:127.0.0.1"))
                  .size(),
              1);
}

TEST_F(RelayServing, TwoHundredClientsAtOnceThenIdle)
{
    startRelay();
    // One download first, so that the workers and the loader exist before counting.
    ASSERT_TRUE(exchange(request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000)).headerRead);
    ASSERT_TRUE(hxtest::pumpUntil([] { return HX::SslSocket::socketCount() == 0; }))
        << "live TLS sockets after the first download: " << HX::SslSocket::socketCount();
    ASSERT_TRUE(HX::WorkerThreadPool::waitForIdle(10000));
    const int descriptorsBefore = openDescriptors();

    const QString out = hxtest::tempPath(QStringLiteral("copies"));
    QDir().mkpath(out);
    QByteArray stdoutText;
    QByteArray stderrText;
    const int code = hxtest::runProgram(
        QStringLiteral(HX_PYTHON3),
        {hxtest::testDataPath(QStringLiteral("core/relay/testdata/relay_download.py")), QStringLiteral("127.0.0.1"),
         QString::number(relay.port()), ca.certificatePath, client.certificatePath, client.keyPath,
         QStringLiteral("200"), out, QStringLiteral("1000:200000"), QStringLiteral("1001:%1").arg(large.size())},
        &stdoutText, &stderrText, 240000);
    ASSERT_EQ(code, 0) << stderrText.left(2000).toStdString();
    EXPECT_EQ(stdoutText.trimmed(), QByteArray("clients ok: 200"));

    const QString expected = hxtest::writeTempFile(QStringLiteral("expected.bin"), small + large);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(hxtest::runProgram(QStringLiteral("cmp"), {expected, QStringLiteral("%1/%2.bin").arg(out).arg(i)}), 0)
            << "copy " << i;

    ASSERT_TRUE(hxtest::pumpUntil([] { return HX::SslSocket::socketCount() == 0; }, 30000))
        << "live TLS sockets after 200 clients: " << HX::SslSocket::socketCount();
    ASSERT_TRUE(HX::WorkerThreadPool::waitForIdle(30000));
    EXPECT_EQ(HX::WorkerThreadPool::getRunningThreadCount(), 0);
    // Every I/O thread is back in its event loop: each answers a queued call.
    HX::IOThreadMgr* threads = HX::HXSingleton<HX::SslServer>::instance()->acceptor()->ioThreadMgr();
    std::atomic<int> answered{0};
    for (int i = 0; i < threads->threadCount(); ++i)
        QMetaObject::invokeMethod(threads->thread(i)->creator(), [&answered] { ++answered; }, Qt::QueuedConnection);
    ASSERT_TRUE(hxtest::pumpUntil([&] { return answered.load() == threads->threadCount(); }))
        << answered.load() << " of " << threads->threadCount() << " I/O threads answered";
    ASSERT_TRUE(hxtest::pumpUntil([&] { return openDescriptors() == descriptorsBefore; }))
        << "open descriptors: " << openDescriptors() << ", before the clients: " << descriptorsBefore;
}

TEST_F(RelayServing, TheProgramKeepsItsStatusFileReadableAsJson)
{
    const QString root = hxtest::tempPath(QStringLiteral("relay-root"));
    hxtest::Peer program(QStringLiteral("hx-test-relay"),
                         {QStringLiteral(HX_TEST_RELAY), QStringLiteral("--data"), data, QStringLiteral("--cert"),
                          server.certificatePath, QStringLiteral("--key"), server.keyPath, QStringLiteral("--ca"),
                          ca.certificatePath, QStringLiteral("--root"), root, QStringLiteral("--status"),
                          QStringLiteral("--status-interval"), QStringLiteral("100")});
    ASSERT_TRUE(program.started()) << program.error().toStdString();
    const quint16 port = static_cast<quint16>(program.port());

    HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), port, context(),
                                                          HX::SslSocketModeDefault, true, nullptr);
    ASSERT_TRUE(socket);
    socket->write(request(DR_REQUEST_DOWNLOAD_FILE_2, 'D', 1000));
    DravikReply header(DravikReply::REPLY_VERSION_2);
    ASSERT_EQ(socket->read(header), 44);
    QByteArray copy(200000, '\0');
    ASSERT_EQ(socket->readRawData(copy.data(), copy.size()), 200000);
    EXPECT_TRUE(copy == small);

    const QString statusFile = root + QStringLiteral("/usr/local/etc/hxdravikStatus.txt");
    QByteArray doc;
    quint64 served = 0;
    ASSERT_TRUE(hxtest::pumpUntil(
        [&] {
            served = 0;
            doc.clear();
            return miniXMLCreateFromFile(&doc, statusFile) == 0 && miniXMLGetUint64(&doc, "numFilesServed", &served) == 0
                   && served == 1;
        },
        20000))
        << "the status file " << statusFile.toStdString() << " never showed one file served (last read: " << served
        << ", document: " << doc.left(300).toStdString() << ")";
    const QString json =
        hxtest::writeTempFile(QStringLiteral("status.json"), QJsonDocument(DravikMonitorJson::statusToJson(doc)).toJson());
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); "
                                                 "print(d['numFilesServed'], d['numKBServed'], d['dravikLaunchTime'] > 0)"),
                                  json},
                                 &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(out.trimmed(), QByteArray("1 195 True"));
}
