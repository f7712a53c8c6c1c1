#pragma once
// A DNS-SD stand-in: registrations answer at once (an empty name becomes "chosen-host", an empty
// domain "local."); resolutions wait until the test calls answerResolve. The descriptor is a
// pipe that never becomes readable.

#include "core/platform/DnsServiceDiscovery.h"

#include <QByteArrayList>
#include <QList>

namespace hxtest {

class FakeDnsServiceDiscovery : public HX::DnsServiceDiscovery {
public:
    FakeDnsServiceDiscovery();
    ~FakeDnsServiceDiscovery() override;
    int registerService(const QByteArray& name, const QByteArray& type, const QByteArray& domain, quint16 port,
                        RegisterCallback callback, Handle* handle) override;
    int resolve(const QByteArray& name, const QByteArray& type, const QByteArray& domain, ResolveCallback callback,
                Handle* handle) override;
    int socketDescriptor(Handle) override { return m_pipe[0]; }
    int processResult(Handle) override { return 0; }
    void deallocate(Handle handle) override;

    // Delivers the answer of the running resolution (port in host order).
    void answerResolve(int errorCode, const char* host, quint16 port);

    QByteArrayList names;
    QByteArrayList types;
    QList<quint16> ports;
    QByteArrayList resolvedNames;
    int resolveError = 0; // returned by resolve when not 0
    int deallocated = 0;

private:
    ResolveCallback m_resolve;
    int m_pipe[2] = {-1, -1};
    int m_handles = 0;
};

} // namespace hxtest
