/*
 * Streams the monitor request and reply records through QDataStream and compares them with fixture
 * bytes built by a Python script, first in memory and then over live sockets. In the socket tests
 * the test thread blocks inside the read operator while a second thread plays the other end,
 * sending fragments, closing early or raising the shutdown flag. Together they fix when such a
 * read may end: with the whole record, with the peer gone, or with a shutdown request, the last
 * two reported as ReadPastEnd.
 */
#include "RecordFixtures.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/records/MonitorReply.h"
#include "core/foundation/records/MonitorRequest.h"

#include "support/ShutdownAfter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

using hxtest::recordFixture;
using namespace std::chrono_literals;

namespace {

// Reads one record from memory. No more bytes can arrive behind a byte array, so running short
// shows up at once as ReadPastEnd. A caller that does not care about the status may leave the
// pointer null.
template <typename Record>
Record readFrom(const QByteArray& bytes, QDataStream::Status* status = nullptr)
{
    QDataStream in(bytes);
    Record r;
    in >> r;
    if (status)
        *status = in.status();
    return r;
}

template <typename Record>
QByteArray written(const Record& r)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << r;
    return out;
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A write may take fewer bytes than offered, hence the loop from the current offset. An
        // error or a zero return ends it silently, and the reading side then sees a short record.
        if (n <= 0)
            return;
        done += n;
    }
}

// A peer that writes `parts` to its end of the connection with the given pauses before
// each, then closes (or keeps the connection open until destroyed).
class ScriptedPeer {
public:
    struct Part {
        std::chrono::milliseconds pause;
        QByteArray bytes;
    };
    ScriptedPeer(int fd, std::vector<Part> parts, bool closeAfter)
        : fd_(fd), thread_([this, parts = std::move(parts), closeAfter] {
              for (const Part& p : parts) {
                  std::this_thread::sleep_for(p.pause);
                  writeAll(fd_, p.bytes);
              }
              if (closeAfter) {
                  ::close(fd_);
                  fd_ = -1;
              }
          })
    {
    }
    ~ScriptedPeer()
    {
        // Joining first means the thread has finished writing and any change it made to fd_ is
        // visible here, so fd_ needs no lock. The -1 left by the thread keeps the descriptor from
        // being closed twice.
        thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    // Must stay declared before thread_: members are initialised in declaration order, and the
    // thread uses fd_ as soon as it starts.
    int fd_;
    std::thread thread_;
};

// A connected local socket whose other end is a plain descriptor for the peer.
std::unique_ptr<QLocalSocket> localPair(int* peerFd)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    // From here the QLocalSocket works on fds[0], while fds[1] goes to the caller, who has to
    // close it or hand it to a ScriptedPeer. When socketpair fails, *peerFd is left untouched.
    socket->setSocketDescriptor(fds[0]);
    *peerFd = fds[1];
    return socket;
}

} // namespace

TEST(MonitorRecords, RequestFixtureReadsAndWritesBack)
{
    const QByteArray bytes = recordFixture("monitor_request");
    ASSERT_EQ(bytes.size(), 52);
    QDataStream::Status status;
    const MonitorRequest r = readFrom<MonitorRequest>(bytes, &status);
    EXPECT_EQ(status, QDataStream::Ok);
    EXPECT_EQ(r.magic, MonitorRequest::kMagic);
    EXPECT_EQ(r.requestCode, HX::records::fourCC("HxEX"));
    EXPECT_EQ(r.unused8, 0xA1A2A3A4u);
    EXPECT_EQ(r.unused12, 0x5Bu);
    EXPECT_EQ(r.payloadLength, 17u);
    EXPECT_EQ(r.parameter, HX::records::fourCC("VERI"));
    EXPECT_EQ(r.cookie, 0xC0C1C2C3u);
    EXPECT_EQ(r.payloadFormat, MonitorRequest::kFormatJson);
    EXPECT_EQ(r.unused32[4], 15u);
    EXPECT_EQ(written(r), bytes);
    EXPECT_EQ(written(readFrom<MonitorRequest>(recordFixture("monitor_request_dirty_pad"))), bytes)
        << "pad bytes are discarded and written as zeros";
}

TEST(MonitorRecords, ReplyFixtureReadsAndWritesBack)
{
    const QByteArray bytes = recordFixture("monitor_reply");
    ASSERT_EQ(bytes.size(), 56);
    const MonitorReply r = readFrom<MonitorReply>(bytes);
    EXPECT_EQ(r.magic, MonitorReply::kMagic);
    EXPECT_EQ(r.requestCode, HX::records::fourCC("HxMG"));
    EXPECT_EQ(r.platform, quint8('l'));
    EXPECT_EQ(r.payloadLength, 300u);
    EXPECT_EQ(r.cookie, 0xC0C1C2C3u);
    EXPECT_EQ(r.payloadFormat, 1u);
    EXPECT_EQ(written(r), bytes);
    // The fixture carries non-zero bytes in the pad at 17 to 19. Writing the record back must give
    // zeros there and so match the plain fixture.
    const QByteArray again = written(readFrom<MonitorReply>(recordFixture("monitor_reply_dirty_pad")));
    EXPECT_EQ(again.mid(17, 3), QByteArray(3, '\0'));
    EXPECT_EQ(again, bytes);
}

TEST(MonitorRecords, ShortBufferIsReportedWithZeros)
{
    QDataStream::Status status;
    // Twenty-two bytes cover the platform byte and the pad at 17 to 19 but not the whole payload
    // length, so that field must read as 0 and not as a partial value.
    const MonitorReply r = readFrom<MonitorReply>(recordFixture("monitor_reply").left(22), &status);
    EXPECT_EQ(status, QDataStream::ReadPastEnd);
    EXPECT_EQ(r.platform, quint8('l'));
    EXPECT_EQ(r.payloadLength, 0u);
}

TEST(MonitorRecords, RequestArrivingInTwoPartsOnLocalSocketIsReadWhole)
{
    const QByteArray bytes = recordFixture("monitor_request");
    int peerFd = -1;
    auto socket = localPair(&peerFd);
    ASSERT_TRUE(socket);
    // The first 30 of 52 bytes come at once and the other 22 after 300 ms. The peer stays
    // connected, so the read has to finish on the byte count and not on the end of the stream.
    ScriptedPeer peer(peerFd, {{0ms, bytes.left(30)}, {300ms, bytes.mid(30)}}, false);
    QDataStream in(socket.get());
    MonitorRequest r;
    in >> r;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(written(r), bytes);
}

TEST(MonitorRecords, ReplyArrivingInTwoPartsOnTcpSocketIsReadWhole)
{
    const QByteArray bytes = recordFixture("monitor_reply");
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server.serverPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes this connect from the listening socket's backlog, so it returns before
    // the server has accepted anything and one thread can play both sides.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    // nextPendingConnection returns a child of the server. Declared after the server, this pointer
    // deletes the socket first, which takes it off the parent's child list and avoids a second
    // deletion.
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    ASSERT_TRUE(socket);
    ScriptedPeer peer(fd, {{0ms, bytes.left(30)}, {300ms, bytes.mid(30)}}, true);
    QDataStream in(socket.get());
    MonitorReply r;
    in >> r;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(written(r), bytes);
}

TEST(MonitorRecords, PeerClosingEarlyEndsTheWaitWithShortRead)
{
    const QByteArray bytes = recordFixture("monitor_request");
    int peerFd = -1;
    auto socket = localPair(&peerFd);
    ASSERT_TRUE(socket);
    // Twenty of 52 bytes arrive before the close. They reach as far as payloadLength, so the
    // fields checked after it must be zero.
    ScriptedPeer peer(peerFd, {{100ms, bytes.left(20)}}, true);
    QDataStream in(socket.get());
    MonitorRequest r;
    in >> r;
    EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
    EXPECT_EQ(r.magic, MonitorRequest::kMagic);
    EXPECT_EQ(r.payloadLength, 17u);
    EXPECT_EQ(r.parameter, 0u);
    EXPECT_EQ(r.payloadFormat, 0u);
}

TEST(MonitorRecords, ShutdownFlagEndsTheWait)
{
    int peerFd = -1;
    auto socket = localPair(&peerFd);
    ASSERT_TRUE(socket);
    // The peer stays connected and silent; the shutdown request must end the wait.
    std::thread stopper([] {
        std::this_thread::sleep_for(200ms);
        setShutdownRequested();
    });
    QElapsedTimer timer;
    timer.start();
    QDataStream in(socket.get());
    MonitorReply r;
    in >> r;
    stopper.join();
    EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
    // The stopper sleeps 200 ms before raising the flag, so the bound is that delay plus the
    // allowed reaction time.
    EXPECT_LT(timer.elapsed(), 200 + hxtest::kSoonAfterShutdownMs);
    ::close(peerFd);
}
