// The legacy status socket answers peers that need no login, so no peer may hold it: only so
// many connections are open at once however many addresses they come from, and a request whose
// header came is answered (with what arrived) within its bound, also when its payload never
// ends or trickles in a byte at a time. Peers written in Python from the byte layout.
#include "QtClient/status/StatusServerSocket.h"

#include "core/platform/DnsServiceDiscovery.h"

#include "support/StatusSocketFixture.h"
#include "support/TestRoot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A script-log request announcing 40 payload bytes.
const char* const kHeader = R"(
import json, select, socket, struct, sys, time
header = b"Kemu" + struct.pack(">IIB3xIIII5I", 0x53634c6f, 0, 0, 40, 12, 1, 0, 0, 0, 0, 0, 0)
)";

class StatusSocketBounds : public hxtest::StatusSocketFixture {
protected:
    void startPeer(QProcess& peer, const char* script, const QStringList& args = {})
    {
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QStringLiteral(HX_PYTHON3),
                   QStringList{QStringLiteral("-c"), QString::fromLatin1(kHeader) + QString::fromLatin1(script),
                               QString::number(m_port)}
                       + args);
        ASSERT_TRUE(peer.waitForStarted(10000));
    }
};

// Four connections from each of ten loopback addresses, each with a request whose payload is
// still to come: the loopback is one peer, so the listener holds four of them, the newest, and
// closes each older one as a new one comes; once the peers go, a monitor is served again.
TEST_F(StatusSocketBounds, ConnectionsFromManyLoopbackAddressesAreHeldOnlyUpToOnePeersBound)
{
    constexpr int kAddresses = 10;
    constexpr int kPerAddress = HX::StatusServerSocket::kMaxConnectionsPerAddress;

    QProcess flood;
    startPeer(flood, R"(
port, addresses, per = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
held = []
for a in range(addresses):
    for _ in range(per):
        s = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.%d" % (a + 2), 0))
        try:
            s.sendall(header)
        except OSError:
            pass
        held.append(s)
closed = set()
end = time.monotonic() + 3
while time.monotonic() < end:
    ready, _, _ = select.select([s for s in held if s not in closed], [], [], 0.2)
    for s in ready:
        try:
            gone = s.recv(1) == b""
        except OSError:
            gone = True
        if gone:
            closed.add(s)
print(json.dumps({"closed": len(closed), "kept": [i for i, s in enumerate(held) if s not in closed]}), flush=True)
sys.stdin.read()
)",
              {QString::number(kAddresses), QString::number(kPerAddress)});
    ASSERT_TRUE(flood.waitForReadyRead(30000));
    const QJsonObject result = QJsonDocument::fromJson(flood.readLine()).object();
    EXPECT_EQ(result.value("closed").toInt(), kAddresses * kPerAddress - kPerAddress)
        << "the connections beyond the bound of one peer were closed, and only they";
    QJsonArray newest;
    for (int i = kAddresses * kPerAddress - kPerAddress; i < kAddresses * kPerAddress; ++i)
        newest.append(i);
    EXPECT_EQ(QJsonDocument(result.value("kept").toArray()).toJson(QJsonDocument::Compact),
              QJsonDocument(newest).toJson(QJsonDocument::Compact))
        << "the oldest were closed, the newest kept";
    flood.closeWriteChannel();
    ASSERT_TRUE(flood.waitForFinished(10000));

    // The places of the peers that went are free again.
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    monitor.start(
        QStringLiteral(HX_PYTHON3),
        {hxtest::peersDir() + QStringLiteral("/status_monitor.py"), QString::number(m_port), "HxMG", "0", "11", "1"});
    ASSERT_TRUE(monitor.waitForFinished(30000));
    const QJsonObject reply = QJsonDocument::fromJson(monitor.readAllStandardOutput()).object();
    EXPECT_TRUE(reply.value("reply").toBool()) << QJsonDocument(reply).toJson().toStdString();
}

// One peer sends the header and five of the 40 payload bytes, then nothing; another sends a
// payload byte every second, never all of them. Both are answered with what came, within the
// request's bound, and their connections closed: neither holds its place for good.
TEST_F(StatusSocketBounds, ARequestWhosePayloadNeverEndsIsAnsweredWithinItsBound)
{
    QProcess peers;
    startPeer(peers, R"(
port = int(sys.argv[1])
silent = socket.create_connection(("127.0.0.1", port))
silent.sendall(header + b"abcde")
trickle = socket.create_connection(("127.0.0.1", port))
trickle.sendall(header)
started = time.monotonic()
got = {silent: b"", trickle: b""}
ended = {}
next_byte = started
# Longer than the request's bound; a peer still open then was never answered.
while len(ended) < 2 and time.monotonic() - started < 100:
    live = [s for s in got if s not in ended]
    ready, _, _ = select.select(live, [], [], 0.25)
    for s in ready:
        try:
            chunk = s.recv(4096)
        except OSError:
            chunk = b""
        if chunk:
            got[s] += chunk
        else:
            ended[s] = time.monotonic() - started
    if trickle not in ended and time.monotonic() >= next_byte:
        next_byte += 1
        try:
            trickle.sendall(b"x")
        except OSError:
            pass
print(json.dumps({name: {"ended": s in ended, "seconds": ended.get(s, -1), "code": got[s][4:8].decode("latin-1")}
                  for name, s in (("silent", silent), ("trickle", trickle))}), flush=True)
)");
    ASSERT_TRUE(peers.waitForFinished(150000));
    const QJsonObject result = QJsonDocument::fromJson(peers.readAllStandardOutput()).object();
    for (const char* name : {"silent", "trickle"}) {
        SCOPED_TRACE(name);
        const QJsonObject peer = result.value(QLatin1String(name)).toObject();
        EXPECT_TRUE(peer.value("ended").toBool()) << QJsonDocument(result).toJson().toStdString();
        EXPECT_EQ(peer.value("code").toString(), "ScLo") << "answered, not only closed";
    }
}

} // namespace
