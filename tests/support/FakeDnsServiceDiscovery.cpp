/*
 * Records registrations and resolutions and answers them without a network. A registration runs
 * its callback inside registerService, while a resolution parks its callback in m_resolve until
 * answerResolve calls it or deallocate drops it. There is one such slot, so a second resolve
 * replaces the first. Handles are a running number from 1 shared by both calls, which keeps them
 * non-null.
 */
#include "support/FakeDnsServiceDiscovery.h"

#include <QString>
#include <QtEndian>

#include <unistd.h>

namespace hxtest {

FakeDnsServiceDiscovery::FakeDnsServiceDiscovery()
{
    // On failure both ends become -1, which the destructor skips and socketDescriptor then
    // returns.
    if (::pipe(m_pipe) != 0)
        m_pipe[0] = m_pipe[1] = -1;
}

FakeDnsServiceDiscovery::~FakeDnsServiceDiscovery()
{
    // The write end stays open until here as well; closing it earlier would make the read end
    // report end of file and so become readable.
    for (int fd : m_pipe)
        if (fd >= 0)
            ::close(fd);
}

int FakeDnsServiceDiscovery::registerService(const QByteArray& name, const QByteArray& type,
                                             const QByteArray& domain, quint16 port, RegisterCallback callback,
                                             Handle* handle)
{
    names.append(name);
    types.append(type);
    ports.append(port);
    // Runs before the handle is stored, so the callback cannot count on the caller's handle being
    // set yet.
    callback(0, name.isEmpty() ? QStringLiteral("chosen-host") : QString::fromUtf8(name), QString::fromUtf8(type),
             domain.isEmpty() ? QStringLiteral("local.") : QString::fromUtf8(domain));
    *handle = reinterpret_cast<Handle>(quintptr(++m_handles));
    return 0;
}

int FakeDnsServiceDiscovery::resolve(const QByteArray& name, const QByteArray&, const QByteArray&,
                                     ResolveCallback callback, Handle* handle)
{
    resolvedNames.append(name);
    // The name is already recorded at this point, but the handle and a waiting callback stay
    // untouched.
    if (resolveError != 0)
        return resolveError;
    m_resolve = std::move(callback);
    *handle = reinterpret_cast<Handle>(quintptr(++m_handles));
    return 0;
}

void FakeDnsServiceDiscovery::deallocate(Handle)
{
    ++deallocated;
    m_resolve = nullptr;
}

void FakeDnsServiceDiscovery::answerResolve(int errorCode, const char* host, quint16 port)
{
    // One zero byte is a TXT record holding a single empty string, the usual form of a record
    // without entries; the 1 passed below is its length.
    static const uchar txt[] = {0};
    if (m_resolve)
        m_resolve(errorCode, host, qToBigEndian(port), 1, txt);
}

} // namespace hxtest
