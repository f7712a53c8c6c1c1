#include "core/platform/DnsServiceDiscovery.h"

#include "core/platform/InstalledSeam.h"

namespace HX {

DnsServiceDiscovery& nativeDnsServiceDiscovery();

namespace {
constinit InstalledSeam<DnsServiceDiscovery> s_seam;
}

DnsServiceDiscovery& dnsServiceDiscovery()
{
    return s_seam.get(nativeDnsServiceDiscovery);
}

void installDnsServiceDiscovery(DnsServiceDiscovery* discovery)
{
    s_seam.install(discovery);
}

} // namespace HX
