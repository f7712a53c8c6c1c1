// The socket over plain loopback TCP (no outside program): raw reads and writes, waits that
// give up on shutdown, the bandwidth limit, error handling, the stale-connection timers and
// the data callback. TLS against a real peer is in SslSocketTls_peertest.cpp.
#include "core/transport/SslSocket.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/relay/Acceptor.h"
#include "core/relay/SslServer.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/HxFunctorBase.h"
#include "core/transport/ServingSideHooks.h"

#include "support/ShutdownAfter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

namespace {

double counterValue(const char* name, const prometheus::Labels& labels = {})
{
    Monitoring::Builder<Monitoring::Counter> builder(name);
    return Monitoring::Counter(builder.create().Add(labels)).value();
}

double activeConnections()
{
    Monitoring::Builder<Monitoring::Gauge> builder("tcp_active_connections");
    return Monitoring::Gauge(builder.create().Add({})).value();
}

// A client socket connected in plain TCP to a QTcpSocket peer in the same thread.
struct PlainPair {
    QTcpServer server;
    std::unique_ptr<HX::SslSocket> client;
    QTcpSocket* peer = nullptr;

    PlainPair()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        client = std::make_unique<HX::SslSocket>(HX::SslSocketModeDefault, false, true);
        client->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        EXPECT_TRUE(client->waitForConnected(5000));
        EXPECT_TRUE(server.waitForNewConnection(5000));
        peer = server.nextPendingConnection();
    }

    void peerSends(const QByteArray& data)
    {
        peer->write(data);
        EXPECT_TRUE(peer->waitForBytesWritten(5000));
    }
};

// Accepts every connection as a relay-side (server) socket, not owned, in plain TCP.
class ServerSocketListener : public QTcpServer {
public:
    explicit ServerSocketListener(HX::SslSocketMode mode = HX::SslSocketModeDefault) : mode_(mode) {}
    QList<QPointer<HX::SslSocket>> accepted;
    HX::HxFunctorBase* functor = nullptr;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new HX::SslSocket(mode_, true, false);
        socket->setSocketDescriptor(descriptor);
        socket->setFunctor(functor);
        accepted.append(socket);
    }

private:
    HX::SslSocketMode mode_;
};

struct RecordingFunctor : HX::HxFunctorBase {
    int32_t operator()(int32_t code, void* data) override
    {
        codes.append(code);
        pointers.append(data);
        return 0;
    }
    QList<int32_t> codes;
    QList<void*> pointers;
};

} // namespace

TEST(SslSocket, IdsRunFromOneAndTheLiveCountFollowsConstruction)
{
    EXPECT_EQ(HX::SslSocket::socketCount(), 0);
    auto first = std::make_unique<HX::SslSocket>(HX::SslSocketModeDefault, false, true);
    EXPECT_EQ(first->socketId(), 1u);
    EXPECT_EQ(HX::SslSocket::socketCount(), 1);
    EXPECT_EQ(activeConnections(), 1);
    first.reset();
    HX::SslSocket second(HX::SslSocketModeDefault, false, true);
    EXPECT_EQ(second.socketId(), 2u);
    EXPECT_EQ(HX::SslSocket::socketCount(), 1);
    EXPECT_EQ(activeConnections(), 1);
}

TEST(SslSocket, EverySocketHasTheTlsFloorAndServerSocketsTheServingSuites)
{
    HX::SslSocket client(HX::SslSocketModeDefault, false, true);
    EXPECT_EQ(client.sslConfiguration().protocol(), QSsl::TlsV1_2OrLater);

    HX::SslSocket server(HX::SslSocketModeDefault, true, true);
    EXPECT_EQ(server.sslConfiguration().protocol(), QSsl::TlsV1_2OrLater);
    QStringList names;
    for (const QSslCipher& cipher : server.sslConfiguration().ciphers())
        names << cipher.name();
    EXPECT_FALSE(names.isEmpty());
    const QStringList accepted = {"ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-RSA-AES128-GCM-SHA256",
                                  "ECDHE-ECDSA-AES256-GCM-SHA384", "ECDHE-RSA-AES256-GCM-SHA384",
                                  "ECDHE-ECDSA-CHACHA20-POLY1305", "ECDHE-RSA-CHACHA20-POLY1305"};
    for (const QString& name : names)
        EXPECT_TRUE(accepted.contains(name)) << name.toStdString();
}

TEST(SslSocket, UnconnectedSocketRefusesRawIo)
{
    HX::SslSocket socket(HX::SslSocketModeDefault, false, true);
    EXPECT_EQ(socket.getTransportAddrString(), QStringLiteral("Socket not connected"));
    char byte = 0;
    EXPECT_EQ(socket.writeRawData(&byte, 1), -1);
    socket.setIOTimeout(100);
    EXPECT_EQ(socket.readRawData(&byte, 1), -1);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    EXPECT_EQ(socket.readRawDataAndWriteToFile(sink, 0, nullptr), 0);
    EXPECT_EQ(socket.readRawDataAndWriteToFile(sink, -1, nullptr), -1);
}

TEST(SslSocket, RawReadTakesExactCountsAndWhatCameBeforeTheTimeout)
{
    PlainPair pair;
    pair.client->setIOTimeout(1000);
    EXPECT_EQ(pair.client->getTransportAddrString(),
              QStringLiteral("127.0.0.1:%1 <-> 127.0.0.1:%2").arg(pair.client->localPort()).arg(pair.server.serverPort()));

    const double before = counterValue("tcp_received_bytes_total");
    pair.peerSends("0123456789abc");
    char buffer[16] = {};
    EXPECT_EQ(pair.client->readRawData(buffer, 10), 10);
    EXPECT_EQ(QByteArray(buffer, 10), QByteArray("0123456789"));
    EXPECT_EQ(pair.client->readRawData(buffer, 0), 0);
    // Three bytes left; the wait for the rest runs out.
    EXPECT_EQ(pair.client->readRawData(buffer, 10), 3);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("abc"));
    EXPECT_EQ(pair.client->readRawData(buffer, 4), -1);
    EXPECT_EQ(pair.client->readRawData(buffer, -4), -1);
    EXPECT_EQ(counterValue("tcp_received_bytes_total") - before, 13);
}

TEST(SslSocket, CopyToDeviceFeedsTheCrcAndStopsOnAShortWrite)
{
    PlainPair pair;
    pair.client->setIOTimeout(1000);
    QByteArray data(3 * 524288 + 17, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 131) >> 3);
    pair.peerSends(data);

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    HX::CRC32 crc;
    EXPECT_EQ(pair.client->readRawDataAndWriteToFile(sink, data.size(), &crc), 0);
    EXPECT_EQ(sink.data(), data);
    HX::CRC32 expected;
    expected.accumulateDataToCRC32(data);
    EXPECT_EQ(crc.crc, expected.crc);

    // A device that takes nothing.
    pair.peerSends("more");
    QBuffer closed;
    EXPECT_EQ(pair.client->readRawDataAndWriteToFile(closed, 4, nullptr), -1);
    // Nothing arrives.
    EXPECT_LT(pair.client->readRawDataAndWriteToFile(sink, 4, nullptr), 0);
}

TEST(SslSocket, RawWriteAndWriteFromFile)
{
    PlainPair pair;
    const double before = counterValue("tcp_transmitted_bytes_total");
    QByteArray data(600000, 'x');
    EXPECT_EQ(pair.client->writeRawData(data.constData(), data.size()), data.size());
    EXPECT_EQ(pair.client->writeRawData(data.constData(), 0), 0);
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(pair.client->writeRawDataFromFile(source, data.size()), 0);
    EXPECT_EQ(pair.client->writeRawDataFromFile(source, 10), -1) << "the device is exhausted";
    EXPECT_EQ(pair.client->writeRawDataFromFile(source, 0), 0);
    EXPECT_EQ(counterValue("tcp_transmitted_bytes_total") - before, 2 * data.size());

    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += pair.peer->readAll();
            return received.size() >= 2 * data.size();
        },
        5000));
    EXPECT_EQ(received, data + data);
}

TEST(SslSocket, BandwidthLimitHoldsTheRate)
{
    PlainPair pair;
    // 16 KiB/s: three full chunks of 16384 bytes take about three seconds.
    pair.client->setBandwidthLimit(16);
    QByteArray data(3 * 16384, 'r');
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(pair.client->writeRawData(data.constData(), data.size()), data.size());
    const qint64 elapsed = clock.elapsed();
    const double kibPerSecond = data.size() / 1024.0 / (elapsed / 1000.0);
    EXPECT_LE(kibPerSecond, 16 * 1.1) << elapsed << " ms";
    EXPECT_GE(kibPerSecond, 16 / 4.0) << elapsed << " ms";

    // Above 512 KiB/s a chunk is never delayed.
    pair.client->setBandwidthLimit(1024);
    QByteArray big(1 << 20, 'b');
    clock.restart();
    EXPECT_EQ(pair.client->writeRawData(big.constData(), big.size()), big.size());
    EXPECT_LT(clock.elapsed(), 900);
}

TEST(SslSocket, ReadWaitEndsSoonAfterShutdown)
{
    PlainPair pair;
    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(300));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(pair.client->waitForReadyRead(-1));
    EXPECT_TRUE(isShutdownRequested());
    EXPECT_LT(clock.elapsed(), 300 + hxtest::kSoonAfterShutdownMs);
}

TEST(SslSocket, RawReadEndsSoonAfterShutdown)
{
    PlainPair pair;
    char buffer[8];
    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(300));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(pair.client->readRawData(buffer, sizeof buffer), -1); // I/O time-out 30 s
    EXPECT_LT(clock.elapsed(), 300 + hxtest::kSoonAfterShutdownMs);
}

TEST(SslSocket, WriteToAPeerThatStopsReadingEndsSoonAfterShutdown)
{
    PlainPair pair; // the peer never reads: the kernel buffers fill up
    QByteArray data(256 << 20, 'w');
    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(500));
    QElapsedTimer clock;
    clock.start();
    const qint64 written = pair.client->writeRawData(data.constData(), data.size());
    EXPECT_LT(written, data.size());
    EXPECT_LT(clock.elapsed(), 500 + hxtest::kSoonAfterShutdownMs);
}

TEST(SslSocket, ThrottleSleepEndsSoonAfterShutdown)
{
    PlainPair pair;
    pair.client->setBandwidthLimit(1); // one second per KiB
    QByteArray data(100 * 1024, 't');
    const hxtest::ShutdownAfter shutdown(std::chrono::milliseconds(1300));
    QElapsedTimer clock;
    clock.start();
    const qint64 written = pair.client->writeRawData(data.constData(), data.size());
    EXPECT_GT(written, 0);
    EXPECT_LT(written, data.size());
    EXPECT_LT(clock.elapsed(), 1300 + hxtest::kSoonAfterShutdownMs);
}

TEST(SslSocket, WaitSlicesFollowTheRequestedTime)
{
    PlainPair pair;
    struct Case {
        int msecs;
        qint64 minMs;
        qint64 maxMs;
    };
    // Below 2000 ms one slice of 1000 ms; above, msecs / 1000 slices.
    for (const Case& c : {Case{0, 900, 1900}, Case{1500, 900, 1900}, Case{3000, 2900, 4500}}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(pair.client->waitForReadyRead(c.msecs));
        EXPECT_GE(clock.elapsed(), c.minMs) << c.msecs;
        EXPECT_LE(clock.elapsed(), c.maxMs) << c.msecs;
    }
}

TEST(SslSocket, ErrorsOtherThanTimeOutsAreCountedAndCloseAnIdleClientSocket)
{
    PlainPair pair;
    const prometheus::Labels labels{{"peer_address", "127.0.0.1"},
                                    {"host_name", "127.0.0.1"},
                                    {"error", pair.client->errorString().toStdString()}};
    const double before = counterValue("connection_error_total", labels);

    Q_EMIT pair.client->errorOccurred(QAbstractSocket::SocketTimeoutError);
    EXPECT_TRUE(pair.client->isOpen());
    EXPECT_EQ(counterValue("connection_error_total", labels), before);

    // Unread bytes keep the socket open.
    pair.peerSends("pending");
    ASSERT_TRUE(pair.client->waitForReadyRead(3000));
    Q_EMIT pair.client->errorOccurred(QAbstractSocket::NetworkError);
    EXPECT_TRUE(pair.client->isOpen());
    EXPECT_EQ(pair.client->readAll(), QByteArray("pending"));
    EXPECT_EQ(counterValue("connection_error_total", labels), before + 1);

    // With nothing buffered, the daemon's client socket (no functor, as the listener) closes.
    Q_EMIT pair.client->errorOccurred(QAbstractSocket::NetworkError);
    EXPECT_FALSE(pair.client->isOpen());
    EXPECT_EQ(counterValue("connection_error_total", labels), before + 2);
}

TEST(SslSocket, ASocketWithAnotherFunctorThanTheListenersStaysOpenOnError)
{
    PlainPair pair;
    RecordingFunctor functor;
    pair.client->setFunctor(&functor);
    Q_EMIT pair.client->errorOccurred(QAbstractSocket::NetworkError);
    EXPECT_TRUE(pair.client->isOpen());
}

TEST(SslSocket, DestroyedSocketsAskTheAcceptorToRecheck)
{
    HX::SslServer* server = HX::HXSingleton<HX::SslServer>::instance();
    server->setAcceptor(std::make_unique<HX::Acceptor>());
    QSignalSpy spy(server->acceptor(), &HX::Acceptor::needCheckNotifiers);

    // Until the serving side is installed, the sockets know of no acceptor.
    const HX::ServingSideHooks before = HX::installServingSideHooks({});
    { HX::SslSocket socket(HX::SslSocketModeDefault, false, true); }
    EXPECT_EQ(spy.count(), 0);

    HX::SslServer::installAsServingSide();
    { HX::SslSocket socket(HX::SslSocketModeDefault, false, true); }
    EXPECT_EQ(spy.count(), 1);
    HX::installServingSideHooks(before);
    server->setAcceptor(nullptr);
}

TEST(SslSocket, AcceptedSocketWithoutDataIsClosedAndDeletesItself)
{
    HX::SslSocket::QAsetStaleTimerPeriods(300, 60000);
    ServerSocketListener listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(silent.waitForConnected(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.accepted.size() == 1; }, 5000));
    QSignalSpy timeouts(listener.accepted[0].data(), &HX::SslSocket::connectionTimeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.accepted[0].isNull(); }, 5000));
    EXPECT_EQ(timeouts.count(), 1);
}

TEST(SslSocket, AcceptedSocketIsClosedWhenThePeerLeavesBeforeSendingData)
{
    ServerSocketListener listener; // first-data timer at its 5000 ms
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QTcpSocket leaving;
    leaving.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(leaving.waitForConnected(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.accepted.size() == 1; }, 5000));
    leaving.disconnectFromHost();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.accepted[0].isNull(); }, 4000));
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST(SslSocket, AcceptedSocketThatGotDataStaysAndCallsTheFunctor)
{
    HX::SslSocket::QAsetStaleTimerPeriods(300, 60000);
    RecordingFunctor functor;
    ServerSocketListener listener;
    listener.functor = &functor;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QTcpSocket talker;
    talker.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(talker.waitForConnected(5000));
    talker.write("request");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !functor.codes.isEmpty(); }, 5000));
    ASSERT_EQ(listener.accepted.size(), 1);
    EXPECT_EQ(functor.codes.value(0), 1);
    EXPECT_EQ(functor.pointers.value(0), listener.accepted[0].data());

    QTest::qWait(800); // well past the first-data period
    ASSERT_FALSE(listener.accepted[0].isNull());
    EXPECT_TRUE(listener.accepted[0]->isOpen());
    // Nor does the peer's leaving close it any more: the owner's code does.
    talker.disconnectFromHost();
    QTest::qWait(300);
    EXPECT_FALSE(listener.accepted[0].isNull());
    delete listener.accepted[0].data();
}

// Blocking reads emit readyRead without running the loop; what they leave queued must not grow
// with the number of emissions (over a long download that is memory in proportion to its size).
TEST(SslSocket, ReadyReadsDuringBlockingReadsLeaveOneQueuedHandlerCall)
{
    PlainPair pair;
    RecordingFunctor functor;
    pair.client->setFunctor(&functor);
    pair.client->setIOTimeout(5000);
    const QByteArray piece(4096, 'p');
    constexpr int kPieces = 40;
    for (int i = 0; i < kPieces; ++i) {
        // The last piece carries one byte more, left unread for the handler to find.
        pair.peerSends(i + 1 < kPieces ? piece : piece + 'x');
        QByteArray into(piece.size(), '\0');
        ASSERT_EQ(pair.client->readRawData(into.data(), into.size()), piece.size());
    }
    ASSERT_EQ(pair.client->bytesAvailable(), 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(functor.codes.size(), 1);

    // New data after that is announced again.
    pair.peerSends("more");
    ASSERT_TRUE(QTest::qWaitFor([&] { return functor.codes.size() == 2; }, 5000));
}

TEST(SslSocket, DiscardModeDropsDataLeftWhenThePeerFinishes)
{
    HX::SslSocket::QAsetStaleTimerPeriods(60000, 60000);
    // Mode 1 drops what is left unread once the peer has finished; mode 0 keeps it.
    for (HX::SslSocketMode mode : {HX::SslSocketModeDiscardOnFinish, HX::SslSocketModeDefault}) {
        SCOPED_TRACE(int(mode));
        ServerSocketListener listener(mode);
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        QTcpSocket talker;
        talker.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        ASSERT_TRUE(talker.waitForConnected(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.accepted.size() == 1; }, 5000));
        QPointer<HX::SslSocket> socket = listener.accepted[0];
        talker.write("leftover");
        talker.waitForBytesWritten(5000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket && socket->bytesAvailable() == 8; }, 5000));
        talker.disconnectFromHost();
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket && socket->state() == QAbstractSocket::UnconnectedState; }, 5000));
        QTest::qWait(100); // the queued handler runs after the peer finished
        ASSERT_FALSE(socket.isNull()) << "a socket that got data is not closed for the peer's leaving";
        EXPECT_EQ(socket->bytesAvailable(), mode == HX::SslSocketModeDiscardOnFinish ? 0 : 8);
        delete socket.data();
    }
}

TEST(SslSocket, PersistentSocketIsClosedAfterTwoIdleMinutes)
{
    HX::SslSocket::QAsetStaleTimerPeriods(60000, 50);
    setUnitTestCurrentTime(1000000);
    PlainPair pair;
    pair.peerSends("tick");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pair.client->lastIOTime() == 1000000; }, 5000));
    QSignalSpy timeouts(pair.client.get(), &HX::SslSocket::connectionTimeout);
    pair.client->persistent(true);
    QTest::qWait(300); // several checks, no idle time passed on the process clock
    EXPECT_EQ(timeouts.count(), 0);
    EXPECT_TRUE(pair.client->isOpen());

    setUnitTestCurrentTime(1000000 + 121);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timeouts.count() == 1; }, 5000));
    EXPECT_FALSE(pair.client->isOpen());
}

TEST(SslSocket, TheFirstSocketTiesTheApplicationsQuitToTheShutdownFlag)
{
    HX::SslSocket socket(HX::SslSocketModeDefault, false, true);
    EXPECT_FALSE(isShutdownRequested());
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec(); // emits aboutToQuit on the way out
    EXPECT_TRUE(isShutdownRequested());
}
