// Linux: one exact query of the kernel's socket table over a sock_diag netlink socket. The
// kernel looks up the one connection by its four ends, so the answer costs the same however
// many sockets the machine (or a local account flooding a port) holds; reading /proc/net/tcp
// would cost a line per socket. The query describes the running kernel's network namespace,
// so nothing here lies below the system root.
#include "core/platform/SocketPeers.h"

#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace HX {
namespace {

// The address in the four 32-bit words inet_diag takes, in network order: an IPv4 address in
// the first word, an IPv6 one in all four.
bool fillAddress(const QHostAddress& address, int family, __be32 (&words)[4])
{
    std::memset(words, 0, sizeof words);
    if (family == AF_INET) {
        bool ok = false;
        const quint32 v4 = address.toIPv4Address(&ok);
        if (!ok)
            return false;
        words[0] = qToBigEndian(v4);
        return true;
    }
    Q_IPV6ADDR v6 = address.toIPv6Address();
    std::memcpy(words, v6.c, sizeof words);
    return true;
}

struct Query {
    nlmsghdr header;
    inet_diag_req_v2 request;
};

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The owner of the TCP socket of family whose own end is own:ownPort and far end far:farPort.
std::optional<unsigned> lookUp(int family, const QHostAddress& own, quint16 ownPort, const QHostAddress& far,
                               quint16 farPort)
{
    Query query{};
    if (!fillAddress(own, family, query.request.id.idiag_src) || !fillAddress(far, family, query.request.id.idiag_dst))
        return std::nullopt;
    const Descriptor fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.get() < 0)
        return std::nullopt;
    // The kernel answers at once; the bound only guards against a kernel that never does.
    const timeval bound{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);

    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // No dump: the exact look-up of one socket.
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.header.nlmsg_seq = 1;
    query.request.sdiag_family = quint8(family);
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ~0u;
    query.request.id.idiag_sport = qToBigEndian(ownPort);
    query.request.id.idiag_dport = qToBigEndian(farPort);
    query.request.id.idiag_if = 0;
    query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = ::sendto(fd.get(), &query, sizeof query, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent != ssize_t(sizeof query))
        return std::nullopt;

    alignas(nlmsghdr) char answer[8192];
    ssize_t got;
    do {
        got = ::recv(fd.get(), answer, sizeof answer, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return std::nullopt;
    // One answer: the socket, or an error message (ENOENT when there is no such socket).
    const auto* message = reinterpret_cast<const nlmsghdr*>(answer);
    if (size_t(got) < sizeof(nlmsghdr) || message->nlmsg_len > size_t(got) || message->nlmsg_type != SOCK_DIAG_BY_FAMILY
        || message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt;
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
    // The kernel found the socket by these ends; a different one is not the one asked for.
    if (found->id.idiag_sport != query.request.id.idiag_sport || found->id.idiag_dport != query.request.id.idiag_dport)
        return std::nullopt;
    // Only an end that a process holds (it has an inode), established or half-closed by it
    // (shutdown after its request), has an owner. The kernel reports uid 0 for an end already
    // closed, and root or the listener's account for one not yet accepted: neither says who
    // speaks on it.
    const bool open = found->idiag_state == TCP_ESTABLISHED || found->idiag_state == TCP_FIN_WAIT1
        || found->idiag_state == TCP_FIN_WAIT2;
    if (!open || found->idiag_inode == 0)
        return std::nullopt;
    return unsigned(found->idiag_uid);
}

QHostAddress withoutV4Mapping(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

// The same end: the address (an IPv4 one and its mapped IPv6 form alike) and the port.
bool sameEnd(const sockaddr_storage& end, const QHostAddress& address, quint16 port)
{
    QHostAddress endAddress;
    quint16 endPort = 0;
    if (end.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(end);
        endAddress = QHostAddress(qFromBigEndian(quint32(v4.sin_addr.s_addr)));
        endPort = qFromBigEndian(v4.sin_port);
    } else if (end.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(end);
        endAddress = QHostAddress(v6.sin6_addr.s6_addr);
        endPort = qFromBigEndian(v6.sin6_port);
    } else {
        return false;
    }
    return endPort == port && withoutV4Mapping(endAddress).isEqual(withoutV4Mapping(address));
}

// Whether descriptor is a TCP connection with these ends. The far end is read with
// SO_PEERNAME, which still tells it once the connection is closed (getpeername does not).
bool hasEnds(int descriptor, const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
             quint16 peerPort)
{
    int protocol = 0;
    socklen_t length = sizeof protocol;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0 || protocol != IPPROTO_TCP)
        return false;
    sockaddr_storage near{};
    length = sizeof near;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&near), &length) != 0
        || !sameEnd(near, local, localPort))
        return false;
    // The kernel takes no more room than its family's address needs.
    sockaddr_storage far{};
    length = near.ss_family == AF_INET ? socklen_t(sizeof(sockaddr_in)) : socklen_t(sizeof(sockaddr_in6));
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERNAME, &far, &length) == 0 && sameEnd(far, peer, peerPort);
}

// Whether descriptor is, now, an open TCP connection with these ends: established, or
// half-closed by the peer. An end is in those states only until it is closed or reset, and
// never again after; while it is, no other connection can have the same ends.
bool stillOpen(int descriptor, const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
               quint16 peerPort)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || length < 1)
        return false;
    if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT)
        return false;
    // The descriptor is the connection asked about, not one that has other ends.
    sockaddr_storage far{};
    length = sizeof far;
    return hasEnds(descriptor, local, localPort, peer, peerPort)
        && ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&far), &length) == 0;
}

class LinuxSocketPeers : public SocketPeers {
public:
    using SocketPeers::peerUid;

    std::optional<unsigned> peerUid(qintptr descriptor, const QHostAddress& local, quint16 localPort,
                                    const QHostAddress& peer, quint16 peerPort) override
    {
        if (descriptor < 0)
            return std::nullopt;
        const std::optional<unsigned> uid = farEndOwner(local, localPort, peer, peerPort);
        // Asked after the look-up: open now, so open throughout, so the end found was ours.
        if (!uid || !stillOpen(int(descriptor), local, localPort, peer, peerPort))
            return std::nullopt;
        return uid;
    }

private:
    static std::optional<unsigned> farEndOwner(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                               quint16 peerPort)
    {
        const QHostAddress own = withoutV4Mapping(peer);
        const QHostAddress far = withoutV4Mapping(local);
        if (own.protocol() == QAbstractSocket::IPv4Protocol && far.protocol() == QAbstractSocket::IPv4Protocol) {
            if (std::optional<unsigned> uid = lookUp(AF_INET, own, peerPort, far, localPort))
                return uid;
            // An IPv6 socket that reached an IPv4 address holds it mapped.
            return lookUp(AF_INET6, QHostAddress(QStringLiteral("::ffff:") + own.toString()), peerPort,
                          QHostAddress(QStringLiteral("::ffff:") + far.toString()), localPort);
        }
        return lookUp(AF_INET6, peer, peerPort, local, localPort);
    }
};

} // namespace

qintptr connectionDescriptor(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                             quint16 peerPort)
{
    // The descriptors this process holds; without /proc (a pid namespace that has none of its
    // own), every number up to the process's limit.
    std::vector<int> descriptors;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && number != own)
                descriptors.push_back(int(number));
        }
        ::closedir(folder);
    } else {
        rlimit limit{};
        const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? qMin<rlim_t>(limit.rlim_cur, 1 << 20) : 1024;
        for (rlim_t number = 0; number < last; ++number)
            if (::fcntl(int(number), F_GETFD) != -1)
                descriptors.push_back(int(number));
    }
    qintptr found = -1;
    for (const int descriptor : descriptors) {
        struct stat info {};
        if (::fstat(descriptor, &info) != 0 || !S_ISSOCK(info.st_mode)
            || !hasEnds(descriptor, local, localPort, peer, peerPort))
            continue;
        // Two with the same ends: one of them is a connection reset and followed by another
        // from the same port, and which one the caller means cannot be told.
        if (found >= 0)
            return -1;
        found = descriptor;
    }
    return found;
}

SocketPeers& nativeSocketPeers()
{
    static LinuxSocketPeers peers;
    return peers;
}

} // namespace HX
