#include "core/platform/DnsServiceDiscovery.h"

#include <atomic>

namespace HX {

DnsServiceDiscovery& nativeDnsServiceDiscovery();

namespace {
std::atomic<DnsServiceDiscovery*> s_installed{nullptr};
}

DnsServiceDiscovery& dnsServiceDiscovery()
{
    DnsServiceDiscovery* installed = s_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : nativeDnsServiceDiscovery();
}

void installDnsServiceDiscovery(DnsServiceDiscovery* discovery)
{
    s_installed.store(discovery, std::memory_order_release);
}

} // namespace HX
