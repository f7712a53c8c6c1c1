// Frames and headers read from a real loopback TCP connection: bytes that arrive split at
// every position, in dribbles from another thread, announcements beyond the limit, a peer
// that goes away, and waits that end when shutdown is requested.
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/foundation/records/RecordStream.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/GPBUtilities.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using HX::GPBUtilities;
using namespace std::chrono_literals;

namespace {

// The writing end: a plain POSIX socket, so nothing of the code under test writes the bytes.
class RawWriter {
public:
    explicit RawWriter(quint16 port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawWriter() { close(); }
    bool connected() const { return connected_; }
    bool send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

struct Loopback {
    Loopback()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        writer = std::make_unique<RawWriter>(server.serverPort());
        EXPECT_TRUE(writer->connected());
        EXPECT_TRUE(server.waitForNewConnection(10000));
        reader.reset(server.nextPendingConnection());
        EXPECT_TRUE(reader);
    }
    // Bounded: until the reader holds `count` bytes.
    bool waitUntilAvailable(qint64 count)
    {
        QElapsedTimer timer;
        timer.start();
        while (reader->bytesAvailable() < count && timer.elapsed() < 10000)
            reader->waitForReadyRead(100);
        return reader->bytesAvailable() == count;
    }
    QTcpServer server;
    std::unique_ptr<RawWriter> writer;
    std::unique_ptr<QTcpSocket> reader;
};

QByteArray frame(const google::protobuf::Message& message)
{
    const QByteArray body = GPBUtilities::convertToByteArray(message);
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), bytes.data());
    return bytes + body;
}

gpb_server::FilesetProperty property(unsigned id)
{
    gpb_server::FilesetProperty p;
    p.set_id(id);
    p.set_version(id * 10);
    p.set_found(id % 2 == 0);
    p.set_plist_data(std::string(size_t(id), char('a' + id % 26)));
    return p;
}

} // namespace

TEST(GPBFrameSocket, TwoFramesBackToBackInOneWrite)
{
    Loopback link;
    ASSERT_TRUE(link.writer->send(frame(property(1)) + frame(property(2))));
    gpb_server::FilesetProperty read;
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, true, 10000, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.id(), 1u);
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, true, 10000, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.id(), 2u);
    EXPECT_EQ(read.plist_data(), "cc");
    EXPECT_EQ(link.reader->bytesAvailable(), 0);
}

TEST(GPBFrameSocket, FrameSplitAtEveryByte)
{
    Loopback link;
    const QByteArray bytes = frame(property(7));
    for (qsizetype split = 0; split < bytes.size(); ++split) {
        SCOPED_TRACE(split);
        ASSERT_TRUE(link.writer->send(bytes.left(split)));
        ASSERT_TRUE(link.waitUntilAvailable(split));
        gpb_server::FilesetProperty read;
        EXPECT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, false, 0, GPBUtilities::kNoMaxSize),
                  GPBUtilities::NotEnoughData);
        EXPECT_EQ(link.reader->bytesAvailable(), split) << "nothing consumed";
        ASSERT_TRUE(link.writer->send(bytes.mid(split)));
        ASSERT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, true, 10000, GPBUtilities::kNoMaxSize),
                  GPBUtilities::MessageRead);
        EXPECT_EQ(read.plist_data(), property(7).plist_data());
        EXPECT_EQ(link.reader->bytesAvailable(), 0);
    }
}

TEST(GPBFrameSocket, DribblesFromAnotherThread)
{
    Loopback link;
    QByteArray stream;
    for (unsigned id = 1; id <= 5; ++id)
        stream += frame(property(id * 13));
    std::thread dribbler([&] {
        for (qsizetype i = 0; i < stream.size(); i += 3) {
            if (!link.writer->send(stream.mid(i, 3)))
                return;
            std::this_thread::sleep_for(200us);
        }
    });
    for (unsigned id = 1; id <= 5; ++id) {
        gpb_server::FilesetProperty read;
        ASSERT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, true, 10000, GPBUtilities::kNoMaxSize),
                  GPBUtilities::MessageRead);
        EXPECT_EQ(read.id(), id * 13);
        EXPECT_EQ(read.plist_data(), property(id * 13).plist_data());
    }
    dribbler.join();
}

TEST(GPBFrameSocket, HeadersSplitAtEveryByte)
{
    Loopback link;
    DravikRequest request;
    request.requestCode = HX::records::fourCC("dlFI");
    request.subType = 'F';
    request.param1 = 0x11223344;
    QByteArray requestBytes;
    {
        QDataStream out(&requestBytes, QIODevice::WriteOnly);
        request.toStream(out);
    }
    DravikReply reply(DravikReply::REPLY_VERSION_2);
    reply.requestCode = request.requestCode;
    reply.contentLength = 99;
    reply.extra3 = 0xCAFEBABE;
    QByteArray replyBytes;
    {
        QDataStream out(&replyBytes, QIODevice::WriteOnly);
        reply.toStream(out);
    }
    QDataStream in(link.reader.get());
    for (qsizetype split = 1; split < replyBytes.size(); ++split) {
        SCOPED_TRACE(split);
        std::thread later([&] {
            link.writer->send(replyBytes.left(split));
            std::this_thread::sleep_for(1ms);
            link.writer->send(replyBytes.mid(split));
        });
        DravikReply read(DravikReply::REPLY_VERSION_2);
        EXPECT_EQ(read.fromStream(in), DravikReply::v2Size_);
        EXPECT_EQ(read.extra3, 0xCAFEBABEu);
        EXPECT_EQ(read.contentLength, 99u);
        later.join();
        if (split < requestBytes.size()) {
            ASSERT_TRUE(link.writer->send(requestBytes.left(split)));
            ASSERT_TRUE(link.waitUntilAvailable(split));
            std::thread rest([&] { link.writer->send(requestBytes.mid(split)); });
            DravikRequest readRequest;
            EXPECT_EQ(readRequest.fromStream(in), 32);
            EXPECT_EQ(readRequest.param1, 0x11223344u);
            EXPECT_EQ(readRequest.subType, 'F');
            rest.join();
        }
    }
}

TEST(GPBFrameSocket, AnnouncedLengthBeyondLimitIsRefusedAtOnce)
{
    Loopback link;
    QByteArray announcement(4, '\0');
    qToBigEndian<quint32>(0xFFFFFFF0u, announcement.data());
    ASSERT_TRUE(link.writer->send(announcement));
    gpb_server::FilesetProperty read;
    // Both with and without a caller's maximum: no wait for the body, nothing consumed.
    EXPECT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, true, 30000, GPBUtilities::kNoMaxSize),
              GPBUtilities::ReadError);
    EXPECT_EQ(link.reader->bytesAvailable(), 4);
    qToBigEndian<quint32>(1u << 20, announcement.data());
    Loopback second;
    ASSERT_TRUE(second.writer->send(announcement));
    EXPECT_EQ(GPBUtilities::readJsonMessageFromDevice(second.reader.get(), read, true, 30000, 1000),
              GPBUtilities::ReadError);
    EXPECT_EQ(second.reader->bytesAvailable(), 4);
}

TEST(GPBFrameSocket, PeerGoingAwayMidFrameEndsTheWait)
{
    Loopback link;
    ASSERT_TRUE(link.writer->send(frame(property(20)).left(9)));
    ASSERT_TRUE(link.waitUntilAvailable(9));
    link.writer->close();
    QElapsedTimer timer;
    timer.start();
    gpb_server::FilesetProperty read;
    EXPECT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, true, 30000, GPBUtilities::kNoMaxSize),
              GPBUtilities::NotEnoughData);
    EXPECT_LT(timer.elapsed(), 20000) << "the wait ended with the connection, not the time-out";
    EXPECT_THROW(*link.reader >> read, std::runtime_error);
}

TEST(GPBFrameSocket, ShutdownEndsFrameAndHeaderWaits)
{
    Loopback link;
    ASSERT_TRUE(link.writer->send(frame(property(3)).left(6)));
    ASSERT_TRUE(link.waitUntilAvailable(6));
    std::thread stopper([] {
        HX::Utilities::msleep(300ms);
        setShutdownRequested();
    });
    QElapsedTimer timer;
    timer.start();
    gpb_server::FilesetProperty read;
    EXPECT_EQ(GPBUtilities::readMessageFromDevice(link.reader.get(), read, true, 60000, GPBUtilities::kNoMaxSize),
              GPBUtilities::NotEnoughData);
    stopper.join();
    EXPECT_LT(timer.elapsed(), 20000) << "ended by the shutdown flag, not the 60 s time-out";
    EXPECT_EQ(link.reader->bytesAvailable(), 6);

    QDataStream in(link.reader.get());
    DravikReply reply(DravikReply::REPLY_VERSION_1);
    timer.restart();
    EXPECT_EQ(reply.fromStream(in), 0);
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(link.reader->bytesAvailable(), 6);
}

TEST(GPBFrameSocket, WriteWaitsUntilTheFrameHasGone)
{
    Loopback link;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, link.server.serverPort());
    ASSERT_TRUE(client.waitForConnected(10000));
    ASSERT_TRUE(link.server.waitForNewConnection(10000));
    std::unique_ptr<QTcpSocket> peer(link.server.nextPendingConnection());
    gpb_server::FilesetProperty big = property(4);
    big.set_plist_data(std::string(600000, 'p'));
    ASSERT_TRUE(GPBUtilities::writeMessage(big, &client, 30000, false));
    EXPECT_EQ(client.bytesToWrite(), 0);
    gpb_server::FilesetProperty read;
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(peer.get(), read, true, 10000, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.plist_data().size(), size_t(600000));

    gpb_server::FilesetProperty incomplete;
    EXPECT_FALSE(GPBUtilities::writeMessage(incomplete, &client, 1000, true));
    EXPECT_EQ(client.bytesToWrite(), 0);
}

TEST(GPBFrameSocket, WriteToAPeerThatNeverReadsTimesOut)
{
    Loopback link; // the raw end never reads, so the kernel buffers fill up
    gpb_server::FilesetProperty big = property(4);
    big.set_plist_data(std::string(64 << 20, 'q'));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(GPBUtilities::writeMessage(big, link.reader.get(), 1500, false));
    EXPECT_GT(link.reader->bytesToWrite(), 0);
    EXPECT_LT(timer.elapsed(), 20000);

    // A shutdown request ends a wait that would otherwise last a minute.
    std::thread stopper([] {
        HX::Utilities::msleep(300ms);
        setShutdownRequested();
    });
    timer.restart();
    EXPECT_FALSE(GPBUtilities::writeMessage(property(5), link.reader.get(), 60000, true));
    stopper.join();
    EXPECT_LT(timer.elapsed(), 20000);
}
