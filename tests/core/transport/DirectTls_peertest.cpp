// The socket's direct mode (TLS in our own OpenSSL layer on the descriptor) against openssl
// s_server: the outcome table of the server and relay judges, pinning, a context without
// judge, the TLS versions and suites the context sets, the TLS 1.2 floor, client certificates,
// header and raw exchanges, waits and the shutdown flag, readyRead from the event loop and the
// peer's close, a large streamed download with its CRC in bounded memory, what stays on
// Qt's TLS, the configurations the channel refuses at its start, and silent peers ending in a
// time-out. Each connection is checked to be direct.
#include "core/transport/SocketMan.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/Security.h"
#include "core/transport/TlsChannel.h"

#include "support/Ports.h"
#include "support/CertFactory.h"
#include "support/FakeRevocationListSource.h"
#include "support/Peer.h"
#include "support/ShutdownAfter.h"
#include "support/ProcessMemory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSslCipher>
#include <QSslEllipticCurve>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using hxtest::CertFactory;
using hxtest::CertRequest;
using hxtest::IssuedCertificate;

// Reports a failed start with EXPECT because ASSERT cannot be used in a function that returns a
// value. The peer is returned either way, and it lives as long as the caller keeps the pointer.
std::unique_ptr<hxtest::Peer> startServer(const IssuedCertificate& leaf, const QStringList& extra = {})
{
    auto peer = std::make_unique<hxtest::Peer>(QStringLiteral("openssl-s-server"),
                                               QStringList{leaf.certificatePath, leaf.keyPath} + extra);
    EXPECT_TRUE(peer->started()) << peer->error().toStdString();
    return peer;
}

// openssl s_server -WWW serving the files of folder.
std::unique_ptr<hxtest::Peer> serveFolder(const IssuedCertificate& leaf, const QString& folder)
{
    // -WWW looks up files relative to the server's working folder, which the child inherits when
    // it starts. The current folder belongs to the whole process, so it is switched only for the
    // start and then put back.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    std::unique_ptr<hxtest::Peer> server = startServer(leaf, {QStringLiteral("-WWW")});
    QDir::setCurrent(previous);
    return server;
}

// Asks for /name and reads the reply's header byte by byte, so the body stays in the socket.
QByteArray getHeader(HX::SslSocketHandle& socket, const QByteArray& name)
{
    const QByteArray get = "GET /" + name + " HTTP/1.0\r\n\r\n";
    EXPECT_EQ(socket->writeRawData(get.constData(), get.size()), get.size());
    QByteArray header;
    // The limit of 4096 bytes ends the loop if the blank line never comes. In that case, as after
    // a failed read, the incomplete header is returned, and callers check how it ends before they
    // go on to the body.
    while (!header.endsWith("\r\n\r\n") && header.size() < 4096) {
        char c;
        if (socket->readRawData(&c, 1) != 1) {
            ADD_FAILURE() << "the header ends early: " << header.constData();
            break;
        }
        header.append(c);
    }
    return header;
}

QByteArray serverLog(const hxtest::Peer& peer)
{
    // Returns nothing as long as the log cannot be opened, which suits callers that poll until a
    // certain text shows up.
    QFile log(peer.stateDir() + QStringLiteral("/s_server.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Counts what is written and throws it away, so that a large transfer can be measured without the
// receiver's memory hiding that of the socket.
class CountingSink : public QIODevice {
public:
    CountingSink() { open(QIODevice::WriteOnly); }
    qint64 count = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports the full length as taken; a smaller number would look like a short write to the code
    // that copies into the device.
    qint64 writeData(const char*, qint64 length) override
    {
        count += length;
        return length;
    }
};

// Each test gets a fresh CA and builds its servers from certificates issued by it. The contexts
// made here trust that CA and ask for direct mode, and open() checks that the connection really
// uses it.
class DirectTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::SocketMan::QAsetUsesSocketsInTests(true);
        factory = std::make_unique<CertFactory>(hxtest::tempPath(QStringLiteral("pki")));
        root = factory->createCa(QStringLiteral("Halvex Test Root"));
        ASSERT_FALSE(root.isNull()) << factory->error().toStdString();
    }

    // The dates may be left null, which leaves the validity unspecified in the request. With `by`
    // another CA signs, which gives a certificate that the fixture's root does not vouch for.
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

    // Works on its own copy, so the context passed in keeps its setting.
    HX::ClientSecurityContext direct(HX::ClientSecurityContext context) const
    {
        context.setDirectTls(true);
        return context;
    }
    HX::ClientSecurityContext serverContext() const
    {
        HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);
        // Replaces the whole list of CAs: the test root is the only one trusted, and the machine's
        // store plays no part in the outcome.
        context.configuration().setCaCertificates({root.certificate()});
        return direct(context);
    }
    HX::ClientSecurityContext relayContext() const
    {
        HX::ClientSecurityContext context(true, HX::dravikSSLErrorCallback);
        // Takes the CAs that Security holds at the moment of the call, so installRevocationList()
        // must have run before a relay context is made.
        context.configuration().setCaCertificates(Security::caForClientsCerts());
        return direct(context);
    }

    // The served list is made right here, so a certificate has to be revoked before this call to
    // be on it. The source is put in place before the CA. Emptying the CA list first makes the
    // second call a real change even if the same root was set already.
    void installRevocationList()
    {
        auto source = std::make_shared<hxtest::FakeRevocationListSource>();
        source->serve(source->defaultUrl(), factory->crl());
        Security::setRevocationListSource(source);
        Security::setCAForClientsCerts({}, nullptr);
        Security::setCAForClientsCerts({root.certificate()}, nullptr);
    }

    // A connection in direct mode, or none.
    HX::SslSocketHandle open(const QString& host, int port, const HX::ClientSecurityContext& context,
                             QString* error = nullptr)
    {
        HX::SslSocketHandle socket =
            HX::SocketMan::getSocket(host, static_cast<quint16>(port), context, HX::SslSocketModeDefault, false, error);
        // An empty handle means that the connection was refused, which many tests expect, so it is
        // returned without a failure. Only a connection that exists is checked for direct mode and
        // encryption.
        if (socket) {
            EXPECT_TRUE(socket->isDirect());
            EXPECT_TRUE(socket->isEncrypted());
            EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
        }
        return socket;
    }
    // The handle goes away as soon as it is tested, so the connection ends here and the server is
    // free for the next one.
    bool connects(const QString& host, int port, const HX::ClientSecurityContext& context, QString* error = nullptr)
    {
        return bool(open(host, port, context, error));
    }

    std::unique_ptr<CertFactory> factory;
    IssuedCertificate root;
};

} // namespace

// Runs the same server certificate past both judges. The server judge insists on the host name and
// the validity dates but accepts the revoked certificate; the relay judge overlooks a wrong name,
// tolerates expiry in unit-test mode, and refuses what is on the revocation list.
TEST_F(DirectTls, OutcomeTableOfTheServerAndRelayJudges)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CertFactory otherFactory(hxtest::tempPath(QStringLiteral("other-pki")));
    ASSERT_FALSE(otherFactory.createCa(QStringLiteral("Foreign Root")).isNull());
    struct Row {
        const char* name;
        IssuedCertificate leaf;
        QString host;
        // Adds the server's own certificate to the trusted ones of the server context; the relay
        // context stays as it is.
        bool pin;
        bool serverAccepts;
        bool relayAccepts;
    };
    const IssuedCertificate matching = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    const IssuedCertificate otherName = issue(QStringLiteral("relay-7"), {QStringLiteral("relay-7.example")});
    const IssuedCertificate twoNames =
        issue(QStringLiteral("server"), {QStringLiteral("mdm.example"), QStringLiteral("localhost")});
    // Valid from ten days ago until yesterday, so expiry is the only thing wrong with it: name and
    // issuer are right. The certificates below differ from the good one in a single respect too.
    const IssuedCertificate expired =
        issue(QStringLiteral("localhost"), {QStringLiteral("localhost")}, now.addDays(-10), now.addDays(-1));
    const IssuedCertificate notYetValid =
        issue(QStringLiteral("localhost"), {QStringLiteral("localhost")}, now.addDays(2), now.addDays(30));
    const IssuedCertificate foreign =
        issue(QStringLiteral("localhost"), {QStringLiteral("localhost")}, {}, {}, &otherFactory);
    const IssuedCertificate revoked = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    // Comes before installRevocationList(), which takes its copy of the list at that moment.
    ASSERT_TRUE(factory->revoke(revoked.serialHex));
    installRevocationList();
    // Makes sure that the list has arrived with its one entry. Otherwise the row for the revoked
    // certificate would fail for lack of a list and not because of the judge.
    ASSERT_EQ(Security::revocationCount(), 1);

    const QList<Row> rows = {
        {"name and chain verify", matching, "localhost", false, true, true},
        {"second SAN matches", twoNames, "localhost", false, true, true},
        {"host name mismatch only", otherName, "localhost", false, false, true},
        {"connected by address, certificate by name", matching, "127.0.0.1", false, false, true},
        {"pinned certificate with another name", otherName, "localhost", true, true, true},
        {"expired (tolerated by the relay judge in unit-test mode)", expired, "localhost", false, false, true},
        {"not yet valid", notYetValid, "localhost", false, false, false},
        {"issued by an unknown CA", foreign, "localhost", false, false, false},
        {"revoked, handshake otherwise clean", revoked, "localhost", false, true, false},
    };
    Monitoring::Builder<Monitoring::Counter> errorsBuilder("connection_error_total");
    Monitoring::Counter rejectedChecks(errorsBuilder.create().Add({}));
    // The counter may already have been raised by earlier connections, so only the difference is
    // checked at the end.
    const double rejectedBefore = rejectedChecks.value();
    int serverRejections = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serverRejections += row.serverAccepts ? 0 : 1;
        std::unique_ptr<hxtest::Peer> server = startServer(row.leaf);
        ASSERT_TRUE(server->started());
        HX::ClientSecurityContext forServer = serverContext();
        // With the leaf itself among the trusted certificates, the name relay-7.example is
        // accepted for localhost. The row "host name mismatch only" uses the same certificate
        // without the pin and is refused.
        if (row.pin)
            forServer.configuration().setCaCertificates({root.certificate(), row.leaf.certificate()});
        QString error;
        EXPECT_EQ(connects(row.host, server->port(), forServer, &error), row.serverAccepts) << error.toStdString();
        EXPECT_EQ(connects(row.host, server->port(), relayContext(), &error), row.relayAccepts) << error.toStdString();
        if (!row.relayAccepts) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // Five rows are refused by the server judge and three by the relay judge, yet the counter must
    // rise by five: only the server judge's refusals count here.
    EXPECT_EQ(rejectedChecks.value() - rejectedBefore, serverRejections);
}

TEST_F(DirectTls, PinnedChainAndAContextWithoutJudge)
{
    const IssuedCertificate leaf = issue(QStringLiteral("relay-7"), {QStringLiteral("relay-7.example")});
    const IssuedCertificate stranger = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> pinnedServer = startServer(leaf);
    std::unique_ptr<hxtest::Peer> otherServer = startServer(stranger);

    HX::ClientSecurityContext context(true, HX::sslServerErrorCallback);
    // The chain names the root as well, and that root also signed the other server's certificate.
    // The second connection must still fail although its name is right, so a common root is not
    // enough to satisfy the pin.
    context.pinCertificateChain({leaf.certificate(), root.certificate()});
    context.setDirectTls(true);
    EXPECT_TRUE(connects(QStringLiteral("localhost"), pinnedServer->port(), context));
    EXPECT_FALSE(connects(QStringLiteral("localhost"), otherServer->port(), context));

    // No judge: the verification alone decides, and the name does not match.
    HX::ClientSecurityContext noJudge(true, nullptr);
    noJudge.configuration().setCaCertificates({root.certificate()});
    noJudge.setDirectTls(true);
    QString error;
    EXPECT_FALSE(connects(QStringLiteral("localhost"), pinnedServer->port(), noJudge, &error));
    // The reason must be the name: the issuer is trusted here, as the last connection shows, which
    // succeeds with the same context and a certificate of the right name.
    EXPECT_TRUE(error.contains(QStringLiteral("host name"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_TRUE(connects(QStringLiteral("localhost"), otherServer->port(), noJudge));
}

TEST_F(DirectTls, VersionsAndSuitesAsTheContextSetsThem)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    // OpenSSL allows TLS 1.1 only at security level 0. Without that setting the server itself
    // could not complete a handshake, and the refusal would say nothing about the client's floor.
    std::unique_ptr<hxtest::Peer> old = startServer(leaf, {QStringLiteral("-tls1_1"), QStringLiteral("-cipher"),
                                                           QStringLiteral("DEFAULT:@SECLEVEL=0")});
    std::unique_ptr<hxtest::Peer> tls12 = startServer(leaf, {QStringLiteral("-tls1_2")});
    std::unique_ptr<hxtest::Peer> chacha = startServer(
        leaf, {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("ECDHE-ECDSA-CHACHA20-POLY1305")});
    std::unique_ptr<hxtest::Peer> any = startServer(leaf);

    QString error;
    EXPECT_FALSE(connects(QStringLiteral("localhost"), old->port(), serverContext(), &error)) << "below the floor";
    EXPECT_FALSE(error.isEmpty());

    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), tls12->port(), serverContext());
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->sessionProtocol(), QSsl::TlsV1_2);
    // The same context that settled for TLS 1.2 above reaches 1.3 with a server that offers it, so
    // 1.2 is a lower limit and not a fixed version.
    socket = open(QStringLiteral("localhost"), any->port(), serverContext());
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->sessionProtocol(), QSsl::TlsV1_3);
    EXPECT_EQ(socket->peerCertificate(), leaf.certificate());
    // The chain starts with the server's own certificate, in the order in which a peer sends it.
    EXPECT_EQ(socket->peerCertificateChain().value(0), leaf.certificate());
    EXPECT_TRUE(socket->sslHandshakeErrors().isEmpty());
    EXPECT_GT(socket->socketDescriptor(), 0);
    socket.reset();

    HX::ClientSecurityContext only13 = serverContext();
    // A floor above the general one: the server that was good enough for serverContext() is now
    // too old.
    only13.configuration().setProtocol(QSsl::TlsV1_3OrLater);
    EXPECT_FALSE(connects(QStringLiteral("localhost"), tls12->port(), only13)) << "the context's own floor";

    HX::ClientSecurityContext aes = serverContext();
    // Only one suite is offered. The first server can use it and must report it as chosen; the
    // second is limited to ChaCha20, so the two sides share nothing and the handshake fails.
    aes.configuration().setCiphers({QSslCipher(QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256"))});
    socket = open(QStringLiteral("localhost"), tls12->port(), aes);
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->sessionCipher().name(), QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256"));
    socket.reset();
    EXPECT_FALSE(connects(QStringLiteral("localhost"), chacha->port(), aes)) << "no suite in common";
}

TEST_F(DirectTls, ClientCertificateIsPresentedToTheServer)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    CertRequest clientRequest;
    clientRequest.commonName = QStringLiteral("device-4711");
    clientRequest.usage = hxtest::CertUsage::Client;
    const IssuedCertificate client = factory->issue(clientRequest);
    ASSERT_FALSE(client.isNull());
    // -Verify with a capital V demands a client certificate, where -v in lower case would only ask
    // for one. TLS 1.2 is set because there the server judges the certificate before the handshake
    // is over. In TLS 1.3 the client may finish first and learn of the refusal only when it reads.
    std::unique_ptr<hxtest::Peer> server = startServer(
        leaf, {QStringLiteral("-tls1_2"), QStringLiteral("-Verify"), QStringLiteral("1"), QStringLiteral("-CAfile"),
               root.certificatePath});

    HX::ClientSecurityContext context = serverContext();
    context.configuration().setLocalCertificate(client.certificate());
    context.configuration().setPrivateKey(client.key());
    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), server->port(), context);
    ASSERT_TRUE(socket);
    ASSERT_EQ(socket->writeRawData("ping\n", 5), 5);
    char reply[5] = {};
    EXPECT_EQ(socket->readRawData(reply, 5), 5); // -rev answers the reversed line
    EXPECT_EQ(QByteArray(reply, 4), QByteArray("gnip"));
    QByteArray log;
    // The server writes its log in its own time, so the file is read again until the line appears,
    // for at most 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (log = serverLog(*server)).contains("Verification: OK"); }, 5000));
    EXPECT_TRUE(log.contains("Peer certificate: CN = device-4711")) << log.constData();

    // Without a client certificate the same server refuses the handshake (s_server serves one
    // connection at a time: the first goes first).
    socket.reset();
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(connects(QStringLiteral("localhost"), server->port(), serverContext(), &error));
    // A quick end shows that the server's refusal was noticed; a client that missed it would sit
    // there until its time-out.
    EXPECT_LT(clock.elapsed(), 10000) << "refused, not timed out";
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error during SSL handshake"))) << error.toStdString();
}

TEST_F(DirectTls, HeadersRawDataWaitsAndTheShutdownFlag)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = startServer(leaf);
    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), server->port(), serverContext());
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->hostName(), QStringLiteral("localhost"));
    // The part before the separator is the local end, whose port the system picks, so only the
    // peer's part can be compared.
    EXPECT_EQ(socket->getTransportAddrString().section(QStringLiteral(" <-> "), 1),
              QStringLiteral("127.0.0.1:%1").arg(server->port()));

    // Lines split over several writes come back whole: -rev answers each line reversed.
    ASSERT_EQ(socket->writeRawData("abc", 3), 3);
    ASSERT_EQ(socket->writeRawData("def\n", 4), 4);
    char echoed[7] = {};
    // Six letters and the line end. The server answers only once the line is complete, so the two
    // writes must have arrived as one line.
    EXPECT_EQ(socket->readRawData(echoed, 7), 7);
    EXPECT_EQ(QByteArray(echoed, 6), QByteArray("fedcba"));

    // Nothing more comes: a read gives up after the I/O time-out.
    socket->setIOTimeout(1000);
    char byte = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(socket->readRawData(&byte, 1), -1);
    // A little less than the 1000 ms set, to leave room for timer granularity. An error reported
    // at once would also give -1, but much too early.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState) << "a time-out does not close";

    DravikRequest request;
    request.requestCode = 0x48587463; // "HXtc"
    // write() returns the bytes sent for the request, 32 for this header without a body.
    EXPECT_EQ(socket->write(request), 32);

    // With 30 s to wait, the read below can end early only because of the shutdown flag, which is
    // raised after 400 ms.
    socket->setIOTimeout(30000);
    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(400));
    clock.restart();
    EXPECT_EQ(socket->readRawData(&byte, 1), -1);
    EXPECT_LT(clock.elapsed(), 400 + hxtest::kSoonAfterShutdownMs);

    // After close() both kinds of write fail with -1, the header as well as raw bytes, and nothing
    // is kept for a later connection.
    socket->close();
    EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(socket->write(request), -1);
    EXPECT_EQ(socket->writeRawData("x", 1), -1);
}

// Used from the event loop like any socket: readyRead for what arrives, and the peer's close
// ends the connection with what was read still readable.
TEST_F(DirectTls, ReadyReadAndThePeersCloseFromTheEventLoop)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = startServer(leaf);
    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), server->port(), serverContext());
    ASSERT_TRUE(socket);
    // The spies are attached before anything is sent, so no signal can be missed.
    QSignalSpy ready(socket.get(), &QIODevice::readyRead);
    QSignalSpy gone(socket.get(), &QAbstractSocket::disconnected);
    ASSERT_EQ(socket->write("hello\n", 6), 6);
    // Sends the data without the event loop; qWaitFor() below then runs the loop, which is what
    // delivers readyRead.
    ASSERT_TRUE(socket->waitForBytesWritten(30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket->bytesAvailable() >= 6; }, 30000));
    EXPECT_GE(ready.count(), 1);
    EXPECT_TRUE(socket->canReadLine());
    EXPECT_EQ(socket->readLine(), QByteArray("olleh\n"));

    // This answer is left unread on purpose: it has to survive the peer's close and come out of
    // readAll() at the end.
    ASSERT_EQ(socket->write("tail\n", 5), 5);
    ASSERT_TRUE(socket->waitForBytesWritten(30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket->bytesAvailable() >= 5; }, 30000));
    server->stop();
    // wait() sees only signals that come after it starts. If the disconnect was already delivered,
    // it returns false, and the count tells that it happened.
    EXPECT_TRUE(gone.wait(30000) || gone.count() > 0);
    EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(socket->readAll(), QByteArray("liat\n"));
}

TEST_F(DirectTls, LargeDownloadStreamsWithTheRightCrcInBoundedMemory)
{
    const QString folder = hxtest::tempPath(QStringLiteral("www"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 256 shifted by 20 bits is 268,435,456 bytes, or 256 MiB, far more than the memory allowed
    // below.
    const qint64 size = qint64(256) << 20;
    QByteArray out, err;
    // Python writes the file in 256 pieces of 1 MiB from a fixed seed and prints the CRC that zlib
    // computes. The expected value thus comes from another implementation than the one under test.
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import random,sys,zlib\n"
                                                 "r=random.Random(11); crc=0\n"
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
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = serveFolder(leaf, folder);
    ASSERT_TRUE(server->started());

    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), server->port(), serverContext());
    ASSERT_TRUE(socket);
    // Leaves the socket at the first byte of the body. If header bytes were still unread, they
    // would enter the CRC and the size would not match.
    const QByteArray header = getHeader(socket, "big.bin");
    ASSERT_TRUE(header.endsWith("\r\n\r\n"));
    ASSERT_TRUE(header.startsWith("HTTP/1.0 200")) << header.constData();

    // The current use is noted first and the peak reset after it, so the peak read later belongs
    // to the transfer and not to the preparations.
    const long before = hxtest::residentKib();
    ASSERT_TRUE(hxtest::resetPeakResident());
    CountingSink sink;
    HX::CRC32 crc;
    EXPECT_EQ(socket->readRawDataAndWriteToFile(sink, size, &crc), 0);
    const long peak = hxtest::peakResidentKib();
    EXPECT_EQ(sink.count, size);
    EXPECT_EQ(crc.crc, expectedCrc);
    // 8 MiB of growth for a body of 256 MiB: keeping even a thirtieth of the file in memory would
    // break the limit.
    EXPECT_LT(peak - before, 8 * 1024) << "resident before " << before << " KiB, peak " << peak << " KiB";
    // The server closes after the file: nothing more, and no error for the reader.
    char byte = 0;
    socket->setIOTimeout(2000);
    EXPECT_EQ(socket->readRawData(&byte, 1), -1);
}

TEST_F(DirectTls, WhatStaysOnQtsTls)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = startServer(leaf);
    // Goes to getSocket() itself because open() expects direct mode, whereas here a connection
    // over Qt's TLS is a valid result. The connection has to succeed either way.
    const auto isDirect = [&](const HX::ClientSecurityContext& context) {
        HX::SslSocketHandle socket = HX::SocketMan::getSocket(QStringLiteral("localhost"), server->port(), context,
                                                              HX::SslSocketModeDefault, false, nullptr);
        EXPECT_TRUE(socket);
        return socket && socket->isDirect();
    };
    EXPECT_TRUE(isDirect(serverContext()));
    HX::ClientSecurityContext asked = serverContext();
    asked.setDirectTls(false);
    EXPECT_FALSE(isDirect(asked)) << "not asked for";
    HX::ClientSecurityContext stapling = serverContext();
    stapling.configuration().setOcspStaplingEnabled(true);
    QString why;
    // Stapling is only put to the query and not tried on a connection. The answer must come with a
    // reason.
    EXPECT_FALSE(HX::SslSocket::supportsDirect(stapling.configuration(), &why));
    EXPECT_FALSE(why.isEmpty());

    // A socket in use is not opened again.
    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), server->port(), serverContext());
    ASSERT_TRUE(socket);
    // The call has to fail without harming the connection that the socket already has.
    EXPECT_FALSE(socket->connectToHostDirect(QStringLiteral("localhost"), quint16(server->port()), 1000, 1000));
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
}

TEST_F(DirectTls, ConnectionFailuresAreReportedLikeQtsSocket)
{
    // A port that nobody listens on, so the system answers the attempt with a refusal at once.
    const int closedPort = hxtest::freePort();
    QString error;
    EXPECT_FALSE(connects(QStringLiteral("127.0.0.1"), closedPort, serverContext(), &error));
    EXPECT_EQ(error, QStringLiteral("Connection refused"));
    // Names under .invalid are reserved and never resolve, so this fails at the lookup, before any
    // connection is tried.
    EXPECT_FALSE(connects(QStringLiteral("no-such-host.invalid"), 443, serverContext(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A peer that has gone makes writes fail; it never ends the process (SIGPIPE).
TEST_F(DirectTls, WritingToAPeerThatIsGoneFails)
{
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = startServer(leaf);
    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), server->port(), serverContext());
    ASSERT_TRUE(socket);
    server->stop();
    const QByteArray block(1 << 20, 'x');
    // Starts at a value other than -1 so that the loop runs at least once. If the failure never
    // shows, the deadline ends the loop and the check below reports it.
    qint64 last = 0;
    // Until the peer's close has come back (bounded); the first writes may still be taken.
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired() && last != -1;)
        last = socket->writeRawData(block.constData(), block.size());
    EXPECT_EQ(last, -1);
    EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState);
}

// A transfer that ends early, with chunks still being summed: the copy fails, and what came
// was written and summed in order.
TEST_F(DirectTls, ATransferThatEndsEarlyFailsAfterWhatCame)
{
    const QString folder = hxtest::tempPath(QStringLiteral("short"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // 3 MiB and 123 bytes: the odd end leaves a last chunk that is only partly filled, which must
    // be written and summed too. The content follows from the index, so chunks in the wrong order
    // would show in the comparison.
    QByteArray data(3 * 1024 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) >> 3);
    QFile file(folder + QStringLiteral("/part.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
    file.close();
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = serveFolder(leaf, folder);
    HX::SslSocketHandle socket = open(QStringLiteral("localhost"), server->port(), serverContext());
    ASSERT_TRUE(socket);
    const QByteArray header = getHeader(socket, "part.bin");
    ASSERT_TRUE(header.endsWith("\r\n\r\n"));
    socket->setIOTimeout(2000);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    HX::CRC32 crc;
    // Asks for 4,194,304 bytes where the server has 3,145,851, so the stream ends 1,048,453 bytes
    // short and the copy must report an error.
    EXPECT_LT(socket->readRawDataAndWriteToFile(sink, 4 * 1024 * 1024, &crc), 0);
    // Despite the error the sink holds the whole file. A caller that gets a negative result
    // therefore has to deal with partial output.
    EXPECT_EQ(sink.data(), data);
    HX::CRC32 expected;
    // Summed in one go over the data in memory, so a chunk that was left out or summed in the
    // wrong order would give another value.
    expected.accumulateDataToCRC32(data);
    EXPECT_EQ(crc.crc, expected.crc);
}

// A peer that hangs in the middle of a 512 KiB chunk ends the copy after one wait of the I/O
// time-out, with the part of the chunk that came written, not after a second wait for the rest;
// one that goes on sending a trickle ends it once the transfer stays below its floor (the
// fault proxy in front of the server hangs or slows at the given byte).
TEST_F(DirectTls, AHungOrCrawlingTransferEndsAfterOneWaitWithWhatCameWritten)
{
    const QString folder = hxtest::tempPath(QStringLiteral("faulty"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray data(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 7919) >> 3);
    QFile file(folder + QStringLiteral("/big.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
    file.close();
    const IssuedCertificate leaf = issue(QStringLiteral("localhost"), {QStringLiteral("localhost")});
    std::unique_ptr<hxtest::Peer> server = serveFolder(leaf, folder);
    // "hang" is to be ended by the I/O time-out alone, so no floor is set for it. "slow" keeps
    // delivering bytes and would renew that wait again and again, so it needs the floor.
    const struct {
        const char* fault;
        bool floor;
    } rows[] = {{"hang", false}, {"slow", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        // 700 KiB on: inside the second chunk of the body.
        hxtest::Peer proxy(QStringLiteral("fault-proxy"),
                           {QStringLiteral("--upstream"), QStringLiteral("127.0.0.1:%1").arg(server->port()),
                            QStringLiteral("--fault"), QString::fromLatin1(row.fault), QStringLiteral("--at-byte"),
                            QString::number(700 * 1024), QStringLiteral("--rate"), QStringLiteral("16384")});
        ASSERT_TRUE(proxy.started()) << proxy.error().toStdString();
        // Connects through the proxy, which passes the bytes on, so the TLS session is still with
        // the real server and its certificate is the one checked.
        HX::SslSocketHandle socket = open(QStringLiteral("localhost"), proxy.port(), serverContext());
        ASSERT_TRUE(socket);
        const QByteArray header = getHeader(socket, "big.bin");
        ASSERT_TRUE(header.endsWith("\r\n\r\n"));
        socket->setIOTimeout(3000);
        // At 16384 bytes a second the trickle brings 48 KiB in the window of 3 s, less than the 64
        // KiB demanded. Set only after the header, so that reading it byte by byte is not
        // measured.
        if (row.floor)
            socket->setProgressFloor(64 * 1024, 3000);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        EXPECT_LT(socket->readRawDataAndWriteToFile(sink, data.size(), nullptr), 0);
        // One wait, or one floor window, of 3 s; a second wait would make it 6 s, and the
        // trickle (a TLS record a second) would take two and a half minutes.
        EXPECT_LT(clock.elapsed(), 4800);
        EXPECT_GT(sink.data().size(), 512 * 1024) << "the part of the chunk that came is written";
        // What was written must be an unbroken beginning of the file, with no gap and no filler
        // where the chunk was cut off.
        EXPECT_TRUE(data.startsWith(sink.data()));
        // Both rows report the same socket error; crawled() is what tells a transfer that was too
        // slow from one that stopped.
        EXPECT_EQ(socket->crawled(), row.floor);
        EXPECT_EQ(socket->error(), QAbstractSocket::SocketTimeoutError);
    }
}

// A configuration the context cannot take ends the channel's start with the reason, before any
// byte goes out; one that sets everything the channel takes starts.
TEST_F(DirectTls, ConfigurationsTheChannelCannotTakeAreRefusedAtTheStart)
{
    // Two certificates with different keys, so that one's certificate can be paired with the
    // other's key in the last row.
    const IssuedCertificate client = issue(QStringLiteral("device-4711"), {});
    const IssuedCertificate other = issue(QStringLiteral("device-4712"), {});
    const struct {
        const char* name;
        // Changes one aspect of a configuration that is otherwise fit to start, so a refusal can
        // be traced to that aspect.
        std::function<void(QSslConfiguration&)> change;
        const char* refusal; // nullptr: starts
    } rows[] = {
        {"everything the channel takes",
         [&](QSslConfiguration& c) {
             // One suite for TLS 1.2 and one for TLS 1.3. A list with only the latter is refused,
             // as a row below shows.
             c.setCiphers({QSslCipher(QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256")),
                           QSslCipher(QStringLiteral("TLS_AES_128_GCM_SHA256"))});
             c.setEllipticCurves({QSslEllipticCurve::fromShortName(QStringLiteral("prime256v1"))});
             c.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
             c.setLocalCertificate(client.certificate());
             c.setPrivateKey(client.key());
         },
         nullptr},
        {"unknown protocol", [](QSslConfiguration& c) { c.setProtocol(QSsl::UnknownProtocol); }, "Unsupported protocol"},
        {"only TLS 1.3 suites",
         [](QSslConfiguration& c) { c.setCiphers({QSslCipher(QStringLiteral("TLS_AES_128_GCM_SHA256"))}); },
         "Invalid or empty cipher list"},
        {"unknown elliptic curve",
         [](QSslConfiguration& c) { c.setEllipticCurves({QSslEllipticCurve::fromShortName(QStringLiteral("nonsense"))}); },
         "Invalid elliptic curves"},
        {"client certificate without key", [&](QSslConfiguration& c) { c.setLocalCertificate(client.certificate()); },
         "Cannot provide a certificate with no key"},
        {"client key of another certificate",
         [&](QSslConfiguration& c) {
             c.setLocalCertificate(client.certificate());
             c.setPrivateKey(other.key());
         },
         "Private key does not certify public key"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int ends[2];
        // A local socket pair takes the place of a server: whatever the channel sends on its end
        // can be read at the other.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        // A fresh copy for every row, so no change carries over into the next one.
        QSslConfiguration configuration = serverContext().configuration();
        row.change(configuration);
        HX::TlsChannel channel;
        const bool started = channel.start(ends[0], configuration, QStringLiteral("localhost"));
        char byte = 0;
        // Without waiting, recv() returns -1 when nothing has been queued. Sent data would give 1
        // and a closed channel end 0. The check also holds for the row that starts: start() alone
        // does not send the first handshake bytes yet.
        EXPECT_EQ(::recv(ends[1], &byte, 1, MSG_DONTWAIT), -1) << "nothing sent";
        ::close(ends[1]);
        if (!row.refusal) {
            EXPECT_TRUE(started) << channel.errorString().toStdString();
            continue;
        }
        EXPECT_FALSE(started);
        // Only the beginning is compared, as more detail may follow the fixed text.
        EXPECT_TRUE(channel.errorString().startsWith(QLatin1String(row.refusal))) << channel.errorString().toStdString();
    }
}

// A listener that takes the connection and never answers its handshake, and one whose queue is
// full so that the connection is never taken: each ends in a time-out at its own deadline.
TEST_F(DirectTls, SilentPeersEndInATimeOutAtTheirOwnDeadline)
{
    const auto listener = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the system picks a free one, and portOf() asks for it
        // afterwards.
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd, 0), 0); // room for one connection that is never accepted
        return fd;
    };
    const auto portOf = [](int fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    };
    // Each row makes the deadline under test 300 ms and the other one 20 s. An end within 10 s can
    // then only come from the right one.
    const struct {
        const char* name;
        bool queueFull;
        int connectMs;
        int handshakeMs;
    } rows[] = {
        {"handshake never answered", false, 20000, 300},
        {"connection never taken", true, 300, 20000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int fd = listener();
        int filler = -1;
        // The queue has room for one connection, and the filler takes it, so the next attempt gets
        // no answer. Without the filler the system completes the TCP connection by itself although
        // nobody accepts it, and the client is left waiting in the handshake.
        if (row.queueFull) {
            filler = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(portOf(fd));
            ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        HX::SslSocket socket(HX::SslSocketModeDefault, false, true);
        socket.setSslConfiguration(serverContext().configuration());
        QElapsedTimer clock;
        clock.start();
        // Called on the socket directly because getSocket() offers no way to pass the two
        // deadlines separately.
        EXPECT_FALSE(socket.connectToHostDirect(QStringLiteral("127.0.0.1"), portOf(fd), row.connectMs, row.handshakeMs));
        EXPECT_LT(clock.elapsed(), 10000) << "the other deadline";
        // Both cases must look the same to the caller, with the error code and the text of a
        // time-out, whichever phase was running.
        EXPECT_EQ(socket.error(), QAbstractSocket::SocketTimeoutError);
        EXPECT_EQ(socket.errorString(), QStringLiteral("Socket operation timed out"));
        if (filler >= 0)
            ::close(filler);
        ::close(fd);
    }
}
