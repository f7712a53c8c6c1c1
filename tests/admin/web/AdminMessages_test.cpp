// The administration connection's change packets and framed requests and answers, compared
// byte for byte with hand-encoded fixtures; the length limits of both reading sides.

#include "admin/web/AdminMessages.h"

#include "core/transport/SslSocket.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "support/ProtocEncode.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

// "# comment" to the end of a line; the rest hex digits and blanks.
QByteArray hexFixture(const char* name)
{
    const QByteArray text = hxtest::readTestData(QStringLiteral("admin/web/testdata/") + QLatin1String(name));
    // A missing or empty fixture fails here under its name, but the function goes on and returns
    // an empty array, so the caller's comparison fails as well.
    EXPECT_FALSE(text.isEmpty()) << name;
    QByteArray hex;
    for (QByteArray line : text.split('\n')) {
        const qsizetype hash = line.indexOf('#');
        // indexOf gives -1 for a line without a comment, and such a line is kept whole.
        if (hash >= 0)
            line.truncate(hash);
        // simplified first turns tabs and carriage returns into single blanks, which then go, so
        // "0a 01  6b" becomes "0a016b". The lines are joined before decoding, so a fixture may
        // break anywhere.
        hex += line.simplified().replace(' ', "");
    }
    return QByteArray::fromHex(hex);
}

// Copies by length and not up to a terminator, because serialized messages may hold zero bytes.
QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Puts a four-byte length, highest byte first, before the body. The length is a parameter of its
// own so that a test can announce more than it sends.
QByteArray frame(const QByteArray& body, quint32 announced)
{
    QByteArray out;
    // For 1001, which is 0x3E9, the shifts 24, 16, 8 and 0 append 00 00 03 E9.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((announced >> shift) & 0xFF));
    return out + body;
}

// A requesting-side socket (plain TCP) and the raw descriptor of its peer, written from a
// thread of its own so that answers larger than the socket buffers can flow.
struct SocketPair {
    QTcpServer server;
    QSharedPointer<HX::SslSocket> client;
    int peer = -1;

    SocketPair()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        client = QSharedPointer<HX::SslSocket>::create(HX::SslSocketModeDefault, false, true);
        client->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        EXPECT_TRUE(client->waitForConnected(5000));
        EXPECT_TRUE(server.waitForNewConnection(5000));
        // The accepted socket stays a child of the server, which deletes it. The duplicate made
        // next is therefore a descriptor of its own, and the destructor can close it without
        // closing Qt's.
        QTcpSocket* accepted = server.nextPendingConnection();
        peer = ::dup(int(accepted->socketDescriptor()));
        // Qt made the descriptor non-blocking; the plain reads and writes below wait.
        ::fcntl(peer, F_SETFL, ::fcntl(peer, F_GETFL) & ~O_NONBLOCK);
    }
    ~SocketPair()
    {
        if (peer >= 0)
            ::close(peer);
    }

    // The descriptor and the data are captured by value, so the thread does not touch this object.
    // The caller must join the returned thread, since destroying a joinable std::thread ends the
    // program.
    std::thread send(QByteArray data)
    {
        return std::thread([fd = peer, data] {
            qsizetype sent = 0;
            while (sent < data.size()) {
                // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns
                // writing to a closed connection into an error return instead of a SIGPIPE that
                // would kill the test program.
                const ssize_t n = ::send(fd, data.constData() + sent, std::size_t(data.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += n;
            }
        });
    }

    // Blocks until at least count bytes have come or the connection ends. It may return more than
    // count, as each recv takes whatever is there, so surplus bytes show up in the caller's
    // comparison.
    QByteArray receive(qsizetype count)
    {
        QByteArray out;
        char buffer[4096];
        while (out.size() < count) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            out.append(buffer, n);
        }
        return out;
    }
};

} // namespace

TEST(AdminChangePacket, FilledPacketMatchesTheHandEncodedBytes)
{
    gpb_server::ChangePacket packet;
    packet.set_change_type(gpb_server::HXS_ADMIN_SET_PREFERENCES);
    packet.set_serialormacstr("AA:BB");
    setObjectID(packet, ObjectKey(7, 12));
    setParentID(packet, ObjectKey(5, virtualObjectId(-8)));
    setFilesetRevision(packet, ObjectKey(11, 300));
    gpb_server::NameComment nameComment;
    nameComment.set_name("Mac");
    nameComment.set_comment("hi");
    // The packet already has its own serial "AA:BB", so this differing text would be visible in
    // the byte comparison if the setter passed it on.
    nameComment.set_serialormac("not copied");
    setNameComment(packet, nameComment);
    gpb_server::ObjectKey payload;
    payload.set_objectid(1);
    payload.set_objecttype(9);
    setPayload(packet, payload);
    // The explicit length 2 keeps the leading zero byte, at which a plain C string would already
    // end.
    setPreviousPayload(packet, QByteArray("\x00\xff", 2));

    EXPECT_EQ(bytes(packet.SerializeAsString()).toHex(' '), hexFixture("change_packet.hex").toHex(' '));
    // Setting the fileset revision must not set the fileset ID along with it.
    EXPECT_FALSE(packet.has_filesetid());
}

TEST(AdminChangePacket, ObjectIdReadsBackAndSettersTouchOnlyTheirKey)
{
    gpb_server::ChangePacket packet;
    // An object ID that was never set reads as the key 0, 0.
    EXPECT_EQ(objectID(packet), ObjectKey(0, 0));
    setParentID(packet, ObjectKey(9, 4));
    setFilesetID(packet, ObjectKey(7, 5));
    setObjectID(packet, ObjectKey(7, 12));
    EXPECT_EQ(objectID(packet), ObjectKey(7, 12));
    EXPECT_EQ(ObjectKey(packet.parentid()), ObjectKey(9, 4));
    EXPECT_EQ(ObjectKey(packet.filesetid()), ObjectKey(7, 5));
    // A second set replaces the first key, and reading back gives the new one alone.
    setObjectID(packet, ObjectKey(1, 2));
    EXPECT_EQ(objectID(packet), ObjectKey(1, 2));

    gpb_server::AdminRequest message;
    message.set_requesttype(gpb_server::HXS_ADMIN_REQUEST_LOGON);
    setPayload(packet, message);
    // The message overload stores the serialized message, so the payload must equal what
    // SerializeAsString gives.
    EXPECT_EQ(bytes(packet.payload()), bytes(message.SerializeAsString()));
    setPreviousPayload(packet, message);
    EXPECT_EQ(bytes(packet.previous_payload()), bytes(message.SerializeAsString()));
}

TEST(AdminConnection, ServingSideReadsRequestsUpToAThousandBytes)
{
    const QByteArray fixture = hexFixture("admin_request.frame.hex");
    {
        QBuffer device;
        device.setData(fixture);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        gpb_server::AdminRequest request;
        ASSERT_TRUE(readFromSocket(request, &device));
        EXPECT_EQ(request.adminkeyvalue(), "k");
        EXPECT_EQ(request.requesttype(), gpb_server::HXS_ADMIN_REQUEST_LOGON);
        EXPECT_EQ(request.datafield1(), 5u);
    }

    // A request of exactly 1000 bytes: the key text fills what the other fields leave.
    gpb_server::AdminRequest big;
    big.set_requesttype(gpb_server::HXS_ADMIN_REQUEST_LOGON);
    // The request type takes 2 bytes, and the key text needs 1 byte of tag and 2 of length because
    // it is longer than 127. That leaves 995 characters: 995 + 3 + 2 = 1000.
    big.set_adminkeyvalue(std::string(1000 - 2 - 3, 'x'));
    ASSERT_EQ(big.ByteSizeLong(), 1000u);
    const QByteArray body = bytes(big.SerializeAsString());
    // The last three bodies fail for different reasons: FF FF FF is a number that never ends, 0A
    // 01 'k' is a complete key text without the request type, and the last announces 2 bytes but
    // brings 1.
    const struct {
        const char* name;
        QByteArray data;
        bool read;
    } cases[] = {
        {"exactly 1000 bytes", frame(body, 1000), true},
        // Refused on the announcement alone: no body follows, and the read does not wait for one.
        {"1001 announced", frame(QByteArray(), 1001), false},
        {"unparsable body", frame("\xff\xff\xff", 3), false},
        {"missing required type", frame("\x0a\x01k", 3), false},
        {"short body", frame("\x10", 2), false},
    };
    for (const auto& c : cases) {
        QBuffer device;
        device.setData(c.data);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        gpb_server::AdminRequest request;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(readFromSocket(request, &device), c.read) << c.name;
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
    }
    gpb_server::AdminRequest none;
    EXPECT_FALSE(readFromSocket(none, static_cast<QIODevice*>(nullptr)));
}

TEST(AdminConnection, ServingSideWritesTheFramedAnswer)
{
    gpb_server::AdminAnswer answer;
    answer.set_requesttype(gpb_server::HXS_ADMIN_REQUEST_LOGON);
    answer.set_result(-4);
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeToSocket(answer, &device));
    EXPECT_EQ(device.data().toHex(' '), hexFixture("admin_answer.frame.hex").toHex(' '));

    gpb_server::AdminAnswer incomplete; // no request type
    QBuffer other;
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // A message without its required type is refused before anything is written, so not even the
    // length reaches the device.
    EXPECT_FALSE(writeToSocket(incomplete, &other));
    EXPECT_TRUE(other.data().isEmpty());
    EXPECT_FALSE(writeToSocket(answer, static_cast<QIODevice*>(nullptr)));
}

TEST(AdminConnection, RequesterWritesRequestsAndReadsLongAnswersOverItsSocket)
{
    SocketPair pair;
    gpb_server::AdminRequest request;
    request.set_adminkeyvalue("k");
    request.set_requesttype(gpb_server::HXS_ADMIN_REQUEST_LOGON);
    request.set_datafield1(5);
    ASSERT_TRUE(writeToSocket(request, pair.client));
    const QByteArray fixture = hexFixture("admin_request.frame.hex");
    // The blocking receive runs on the same thread as the write, with no event loop in between, so
    // writeToSocket must have handed its bytes to the system before it returned.
    EXPECT_EQ(pair.receive(fixture.size()).toHex(' '), fixture.toHex(' '));

    // An answer far above the serving side's limit, longer than the socket buffers.
    gpb_server::AdminAnswer answer;
    answer.set_requesttype(gpb_server::HXS_ADMIN_GET_PREFERENCES);
    answer.set_result(0);
    gpb_server::AdminAnswer big = answer;
    std::string blob(6 * 1024 * 1024, 'p');
    // The answer has no bytes field of its own; a long unknown field carries the size.
    big.mutable_unknown_fields()->AddLengthDelimited(1000, blob);
    const QByteArray sent = frame(bytes(big.SerializeAsString()), quint32(big.ByteSizeLong()));
    // Sending from this thread would block once the socket buffers were full, because the reading
    // below would never start.
    std::thread sender = pair.send(sent);
    gpb_server::AdminAnswer read;
    // The result is only stored here, and the thread joined before the assertion. A failing ASSERT
    // leaves the test at once, and a thread not yet joined would end the whole program.
    const bool ok = readFromSocket(read, pair.client);
    sender.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(read.requesttype(), gpb_server::HXS_ADMIN_GET_PREFERENCES);
    EXPECT_EQ(read.unknown_fields().field(0).length_delimited().size(), blob.size());

    gpb_server::AdminAnswer none;
    EXPECT_FALSE(readFromSocket(none, QSharedPointer<HX::SslSocket>()));
    EXPECT_FALSE(writeToSocket(request, QSharedPointer<HX::SslSocket>()));
}

TEST(AdminConnection, RequesterRefusesAnAnswerAnnouncedPastItsLimit)
{
    SocketPair pair;
    // The limit belongs to no single socket, so it is set before the read and raised again at the
    // end. 4097 is the first length above it.
    setMaxAdminAnswerLength(4096);
    // Only the announcement is sent: the refusal must not wait for the body.
    std::thread sender = pair.send(frame(QByteArray(), 4097));
    sender.join();
    // The time-out is twice the bound checked below, so a reader that waited for the body would
    // take about 20 seconds and fail the 10-second check.
    pair.client->setIOTimeout(20000);
    gpb_server::AdminAnswer answer;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(readFromSocket(answer, pair.client));
    EXPECT_LT(timer.elapsed(), 10000);

    // An incomplete answer gives up after the socket's own time-out.
    SocketPair slow;
    // Two bytes are announced and one is sent. The peer stays open, so the read can end only
    // through the time-out and not through a closed connection.
    std::thread partial = slow.send(frame("\x08", 2));
    partial.join();
    slow.client->setIOTimeout(200);
    timer.restart();
    EXPECT_FALSE(readFromSocket(answer, slow.client));
    // Later tests in the same process must not be held to 4096 bytes. The checks above are
    // EXPECTs, which do not leave the test, so this line is reached even when one fails.
    setMaxAdminAnswerLength(256u * 1024u * 1024u);
}
