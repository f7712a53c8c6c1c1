#pragma once
// The system's DNS Service Discovery: announcing a service on the local network and resolving
// an announced one. Answers arrive through the descriptor of a service reference, which the
// caller watches and then lets the implementation process. On Linux Avahi's client library
// (libavahi-client); tests install a fake. Error codes are DNS-SD's (0 for none).

#include <QByteArray>
#include <QString>

#include <functional>

namespace HX {

class DnsServiceDiscovery {
public:
    using Handle = void*;
    // errorCode, then the name, type and domain the system registered.
    using RegisterCallback = std::function<void(int, const QString&, const QString&, const QString&)>;
    // errorCode, host target, port (network byte order), TXT record length and bytes.
    using ResolveCallback = std::function<void(int, const char*, quint16, quint16, const uchar*)>;

    // DNS-SD's code for a reference that cannot be used.
    static constexpr int kBadReference = -65549;

    virtual ~DnsServiceDiscovery() = default;

    // An empty name or domain is passed as none. 0 with *handle set, else the error code.
    virtual int registerService(const QByteArray& name, const QByteArray& type, const QByteArray& domain,
                                quint16 port, RegisterCallback callback, Handle* handle) = 0;
    // Resolves the named service on all interfaces. 0 with *handle set, else the error code.
    virtual int resolve(const QByteArray& name, const QByteArray& type, const QByteArray& domain,
                        ResolveCallback callback, Handle* handle) = 0;
    // -1 when the reference has no descriptor.
    virtual int socketDescriptor(Handle handle) = 0;
    // Delivers pending answers to the reference's callback.
    virtual int processResult(Handle handle) = 0;
    // Ends the registration or resolution; the handle is gone afterwards.
    virtual void deallocate(Handle handle) = 0;
};

// The installed implementation: a test's fake, or else the native one.
DnsServiceDiscovery& dnsServiceDiscovery();
// Tests only: install one (not owned; nullptr goes back to the native one).
void installDnsServiceDiscovery(DnsServiceDiscovery* discovery);

} // namespace HX
