// Linux answers of the network status: the default route in /proc/net/route, the link state in
// /sys/class/net, the Wi-Fi network through the wireless-extensions ioctl, and changes from a
// route netlink socket (links, IPv4 and IPv6 addresses, IPv4 routes).

#include "core/platform/LinuxNetworkFiles.h"
#include "core/platform/NetworkStatus.h"

#include <QFile>
#include <QList>
#include <QSocketNotifier>

#include <algorithm>
#include <cstring>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HX {

// Works on the text alone. For "eth0 00000000 0102A8C0 0003 0 0 100 00000000" the destination and
// mask are 0, flags 0003 include the up bit and the metric is 100; a wlan0 default route with
// metric 600 would lose to it.
QString defaultRouteInterface(const QByteArray& procNetRoute)
{
    constexpr unsigned kRouteUp = 0x0001; // RTF_UP
    QString best;
    // -1 means no route has been accepted yet.
    qint64 bestMetric = -1;
    const QList<QByteArray> lines = procNetRoute.split('\n');
    // The first line names the columns.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // The mask is field 7, so a usable row needs eight fields. This also drops the empty piece
        // after the final line break.
        if (fields.size() < 8)
            continue;
        bool okDestination = false, okFlags = false, okMetric = false, okMask = false;
        const quint64 destination = fields.at(1).toULongLong(&okDestination, 16);
        const unsigned flags = fields.at(3).toUInt(&okFlags, 16);
        const qint64 metric = fields.at(6).toLongLong(&okMetric, 10);
        const quint64 mask = fields.at(7).toULongLong(&okMask, 16);
        if (!okDestination || !okFlags || !okMetric || !okMask || destination != 0 || mask != 0 || !(flags & kRouteUp))
            continue;
        // The comparison is strict, so of two routes with equal metrics the one listed first
        // stays.
        if (bestMetric < 0 || metric < bestMetric) {
            best = QString::fromLocal8Bit(fields.at(0));
            bestMetric = metric;
        }
    }
    return best;
}

std::optional<bool> linkStateFrom(const std::optional<QByteArray>& operstate, const std::optional<QByteArray>& carrier)
{
    // A state that is in neither list, or empty text, falls through to the carrier. There
    // everything but "1" counts as not active, including a file that opened but gave no text.
    if (operstate) {
        const QByteArray state = operstate->trimmed();
        if (state == "up")
            return true;
        if (state == "down" || state == "dormant" || state == "lowerlayerdown" || state == "notpresent")
            return false;
    }
    // "unknown" (loopbacks, tunnels and many drivers): the carrier tells.
    if (carrier)
        return carrier->trimmed() == "1";
    return std::nullopt;
}

bool isPlainInterfaceName(const QString& name)
{
    const QByteArray bytes = name.toLocal8Bit();
    // IFNAMSIZ is 16 and counts the terminating NUL, which leaves 15 bytes. wirelessNetworkName()
    // relies on this limit when it copies the name, and linkActive() relies on the refusal of "/"
    // and ".." to stay inside /sys/class/net.
    if (bytes.isEmpty() || bytes.size() >= IFNAMSIZ || bytes == "." || bytes == "..")
        return false;
    // The cast matters where char is signed: bytes above 127 would be negative there, and names
    // with non-ASCII letters would be refused as if they were control characters.
    for (char c : bytes)
        if (c == '/' || c == ':' || static_cast<unsigned char>(c) <= ' ')
            return false;
    return true;
}

namespace {

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(4096);
}

// Owns the socket from construction on and closes it when destroyed. The notifier needs the event
// loop of the thread that created the watch.
class NetlinkWatch : public NetworkChangeWatch {
public:
    NetlinkWatch(int fd, std::function<void()> onChange)
        : m_fd(fd)
        , m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this, onChange] {
            // One call for however many messages arrived together.
            char buffer[8192];
            // The messages' content is thrown away, since any of them only means "look again". The
            // socket has to be emptied, or the notifier would fire again at once. An overrun of
            // the receive buffer also ends the loop, and the change is still reported.
            while (::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
            }
            onChange();
        });
    }
    ~NetlinkWatch() override
    {
        // The members are destroyed only after this body, so the notifier is switched off first;
        // otherwise it would still be watching a descriptor that is already closed.
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

private:
    int m_fd;
    QSocketNotifier m_notifier;
};

class LinuxNetworkStatus : public NetworkStatus {
public:
    QString primaryInterface() override
    {
        const std::optional<QByteArray> routes = readSmallFile(QStringLiteral("/proc/net/route"));
        return routes ? defaultRouteInterface(*routes) : QString();
    }

    std::optional<bool> linkActive(const QString& interfaceName) override
    {
        if (!isPlainInterfaceName(interfaceName))
            return std::nullopt;
        const QString folder = QStringLiteral("/sys/class/net/") + interfaceName + QLatin1Char('/');
        return linkStateFrom(readSmallFile(folder + QStringLiteral("operstate")),
                             readSmallFile(folder + QStringLiteral("carrier")));
    }

    QString wirelessNetworkName(const QString& interfaceName) override
    {
        if (!isPlainInterfaceName(interfaceName))
            return QString();
        // Nothing is sent through this socket; the ioctl just needs a descriptor to reach the
        // network drivers.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return QString();
        char essid[IW_ESSID_MAX_SIZE + 1] = {};
        iwreq request {};
        const QByteArray name = interfaceName.toLocal8Bit();
        // The name is at most 15 bytes and the request starts zeroed, so the field stays
        // NUL-terminated.
        std::memcpy(request.ifr_name, name.constData(), std::size_t(name.size()));
        request.u.essid.pointer = essid;
        // Goes in as the room in the buffer and comes back as the length of the network's name.
        request.u.essid.length = IW_ESSID_MAX_SIZE;
        const int result = ::ioctl(fd, SIOCGIWESSID, &request);
        ::close(fd);
        // No Wi-Fi interface, or one that has joined no network.
        if (result != 0 || request.u.essid.length == 0)
            return QString();
        // Caps the returned length at the buffer's size, so the conversion below cannot read past
        // it. A network name may hold any bytes, so its length counts, not a NUL.
        const std::size_t length = std::min<std::size_t>(request.u.essid.length, IW_ESSID_MAX_SIZE);
        return QString::fromUtf8(essid, qsizetype(length));
    }

    std::unique_ptr<NetworkChangeWatch> watchChanges(std::function<void()> onChange) override
    {
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        if (fd < 0)
            return nullptr;
        sockaddr_nl address {};
        address.nl_family = AF_NETLINK;
        // Each bit subscribes to one multicast group. The port id stays 0, which lets the kernel
        // choose a unique one, so several watches can exist side by side.
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            // No watch owns the socket yet on this path, so it is closed here by hand.
            return nullptr;
        }
        return std::make_unique<NetlinkWatch>(fd, std::move(onChange));
    }
};

} // namespace

NetworkStatus& nativeNetworkStatus()
{
    static LinuxNetworkStatus status;
    return status;
}

} // namespace HX
