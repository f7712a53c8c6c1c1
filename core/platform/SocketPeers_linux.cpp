// Linux: one exact query of the kernel's socket table over a sock_diag netlink socket. The
// kernel looks up the one connection by its four ends, so the answer costs the same however
// many sockets the machine (or a local account flooding a port) holds; reading /proc/net/tcp
// would cost a line per socket. The query describes the running kernel's network namespace,
// so nothing here lies below the system root.
#include "core/platform/SocketPeers.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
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
    // Only an established end that a process holds (it has an inode) has an owner. The kernel
    // reports uid 0 for an end already closed, and root or the listener's account for one not
    // yet accepted: neither says who speaks on it.
    if (found->idiag_state != TCP_ESTABLISHED || found->idiag_inode == 0)
        return std::nullopt;
    return unsigned(found->idiag_uid);
}

QHostAddress withoutV4Mapping(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

class LinuxSocketPeers : public SocketPeers {
public:
    std::optional<unsigned> peerUid(const QHostAddress& local, quint16 localPort, const QHostAddress& peer,
                                    quint16 peerPort) override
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

SocketPeers& nativeSocketPeers()
{
    static LinuxSocketPeers peers;
    return peers;
}

} // namespace HX
