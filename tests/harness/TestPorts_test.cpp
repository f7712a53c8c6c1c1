// The ports tests hand to the processes they start: outside what the system gives out, never
// the same twice while held, and one reservation shared by the C++ tests and the peer scripts.
#include "support/FakePortal.h"
#include "support/Ports.h"
#include "support/RunProgram.h"

#include <QFile>
#include <QSet>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kPorts = QStringLiteral(HX_PEERS_DIR "/ports.py");

// Whether the port's reservation name is free now (taken and let go again at once).
bool reservationFree(int port)
{
    // The reservation is a bound Unix socket name, not the TCP port itself, so asking does not
    // disturb a peer on that port. SOCK_CLOEXEC keeps a child process from inheriting the
    // descriptor and holding the name.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name goes in after a leading zero byte, which puts it in Linux's abstract namespace: no
    // file is made and the name goes when its last socket closes.
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "hx-test-port-%d", port);
    // Every byte counted in the length belongs to an abstract name, so it must be exact. For port
    // 25000 the name has 18 characters and the length is 2 + 1 + 18 = 21; the full structure size
    // would name something else.
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                             socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length))
                      == 0;
    ::close(fd);
    return free;
}

std::pair<int, int> systemRange()
{
    // The file holds two numbers parted by a tab; simplified() turns that into one space for
    // split. If it cannot be read, Linux's usual range is assumed.
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!file.open(QIODevice::ReadOnly))
        return {32768, 60999};
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return {fields.value(0).toInt(), fields.value(1).toInt()};
}

TEST(TestPorts, HeldPortsAreDistinctOutsideTheSystemsRangeAndReservedForThePeerScriptsToo)
{
    const auto [low, high] = systemRange();
    QSet<int> seen;
    QStringList list;
    for (int i = 0; i < 40; ++i) {
        const int port = hxtest::freePort();
        ASSERT_NE(port, 0);
        EXPECT_FALSE(seen.contains(port)) << port << " handed out twice";
        seen.insert(port);
        EXPECT_TRUE(port < low || port > high) << port << " lies in the system's own range";
        EXPECT_FALSE(port >= 20000 && port < 22000) << port << " is one of the product's default ports";
        list << QString::number(port);
    }
    // The scripts' side cannot take any of them.
    QByteArray out;
    // The script counts the ports it is refused, so 40 means that it could reserve none of them.
    QByteArray err;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sys; sys.path.insert(0, '%1'); import ports; "
                                                 "print(sum(ports._reserve(p) is None for p in [%2]))")
                                      .arg(QStringLiteral(HX_PEERS_DIR), list.join(QLatin1Char(','))),
                                  },
                                 &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(out.trimmed().toInt(), 40);
}

TEST(TestPorts, AScriptsPortStaysReservedUntilThePeerBindsIt)
{
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3), {kPorts, QStringLiteral("--hold"), QStringLiteral("60")},
                                 &out, &err),
              0)
        << err.toStdString();
    const int port = out.trimmed().toInt();
    ASSERT_GT(port, 0);
    EXPECT_FALSE(reservationFree(port)) << "the script's own $(...) has ended; the reservation must outlive it";
    // The peer stays listening while the name is polled, so the holder can notice the bind and let
    // go.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, quint16(port)));
    EXPECT_TRUE(hxtest::pumpUntil([port] { return reservationFree(port); }, 20000))
        << "the holder keeps the port's name after the peer has bound it";
}

} // namespace
