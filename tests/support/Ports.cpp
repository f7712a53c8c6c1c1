/*
 * Picks random loopback ports outside the range the system hands out and claims each by binding a
 * Unix socket whose name contains the port number. freePort() first takes the name, then checks
 * that the TCP port itself can be bound, and keeps the name's descriptor open until the process
 * ends. Processes that use the same naming therefore never hold the same port together.
 */
#include "tests/support/Ports.h"

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <random>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hxtest {
namespace {

// The default has high below low, which freePort() reads as no usable range.
struct Range {
    int low = 0;
    int high = -1;
};

// The ports the system hands out itself; ours lie outside them, and above the product's default
// ports (20000-21999), which some tests bind under a lock of their own.
Range reservedRange()
{
    int low = 32768;
    int high = 60999;
    if (FILE* file = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(file, "%d %d", &low, &high) != 2) {
            low = 32768;
            high = 60999;
        }
        std::fclose(file);
    }
    // With the system range 32768-60999 this gives 22000-29999. With 1024-60999 the 4536 ports
    // above it are enough, giving 61000-65535. With 1024-65535 nothing is left.
    if (low > 30000)
        return {22000, 29999};
    if (65535 - high >= 2000)
        return {high + 1, 65535};
    return {};
}

// Held for the life of the process: the name is the reservation.
bool reserve(int port, int& fd)
{
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zero byte left in front puts the name in Linux's abstract namespace, so no file is made
    // and the name goes when the socket closes. The size passed to bind() ends at the last digit,
    // because further zero bytes would count as part of the name.
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "hx-test-port-%d", port);
    const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

// Free on loopback now: no listener, connection or lingering close holds it.
bool bindable(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

quint16 systemPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

quint16 freePort()
{
    static std::mutex mutex;
    static std::vector<int> held;
    const Range range = reservedRange();
    if (range.high < range.low)
        return systemPort();
    std::lock_guard<std::mutex> lock(mutex);
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(range.low, range.high);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int port = pick(random);
        int fd = -1;
        // Also fails for ports this process already holds, as their names are still bound.
        if (!reserve(port, fd))
            continue;
        if (!bindable(port)) {
            ::close(fd);
            continue;
        }
        held.push_back(fd);
        return quint16(port);
    }
    return 0;
}

} // namespace hxtest
