// Over the avahi compatibility library, which speaks to avahi-daemon when one runs.
#include "core/platform/DnsServiceDiscovery.h"

#include <dns_sd.h>

#include <QtEndian>

namespace HX {

namespace {

struct Registration {
    DNSServiceRef ref = nullptr;
    DnsServiceDiscovery::RegisterCallback callback;
    DnsServiceDiscovery::ResolveCallback resolveCallback;
};

void DNSSD_API registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode, const char* name,
                             const char* type, const char* domain, void* context)
{
    auto* registration = static_cast<Registration*>(context);
    if (registration->callback)
        registration->callback(int(errorCode), QString::fromUtf8(name), QString::fromUtf8(type),
                               QString::fromUtf8(domain));
}

void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode, const char*,
                            const char* hostTarget, uint16_t port, uint16_t txtLen, const unsigned char* txtRecord,
                            void* context)
{
    auto* registration = static_cast<Registration*>(context);
    if (registration->resolveCallback)
        registration->resolveCallback(int(errorCode), hostTarget, port, txtLen, txtRecord);
}

class NativeDnsServiceDiscovery : public DnsServiceDiscovery {
public:
    int registerService(const QByteArray& name, const QByteArray& type, const QByteArray& domain, quint16 port,
                        RegisterCallback callback, Handle* handle) override
    {
        auto* registration = new Registration{nullptr, std::move(callback), {}};
        const DNSServiceErrorType error = DNSServiceRegister(
            &registration->ref, 0, kDNSServiceInterfaceIndexAny, name.isEmpty() ? nullptr : name.constData(),
            type.constData(), domain.isEmpty() ? nullptr : domain.constData(), nullptr, qToBigEndian(port), 0,
            nullptr, registerReply, registration);
        if (error != kDNSServiceErr_NoError) {
            delete registration;
            return int(error);
        }
        *handle = registration;
        return 0;
    }

    int resolve(const QByteArray& name, const QByteArray& type, const QByteArray& domain, ResolveCallback callback,
                Handle* handle) override
    {
        auto* registration = new Registration{nullptr, {}, std::move(callback)};
        const DNSServiceErrorType error =
            DNSServiceResolve(&registration->ref, 0, kDNSServiceInterfaceIndexAny, name.constData(), type.constData(),
                              domain.constData(), resolveReply, registration);
        if (error != kDNSServiceErr_NoError) {
            delete registration;
            return int(error);
        }
        *handle = registration;
        return 0;
    }

    int socketDescriptor(Handle handle) override
    {
        return handle ? DNSServiceRefSockFD(static_cast<Registration*>(handle)->ref) : -1;
    }

    int processResult(Handle handle) override
    {
        return handle ? int(DNSServiceProcessResult(static_cast<Registration*>(handle)->ref))
                      : int(kDNSServiceErr_BadReference);
    }

    void deallocate(Handle handle) override
    {
        auto* registration = static_cast<Registration*>(handle);
        if (!registration)
            return;
        DNSServiceRefDeallocate(registration->ref);
        delete registration;
    }
};

} // namespace

DnsServiceDiscovery& nativeDnsServiceDiscovery()
{
    static NativeDnsServiceDiscovery native;
    return native;
}

} // namespace HX
