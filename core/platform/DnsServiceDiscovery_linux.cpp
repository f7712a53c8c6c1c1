// Over Avahi's own client library, which speaks to avahi-daemon on the system bus. Each service
// reference has a client of its own whose descriptors and timers are gathered in one epoll set:
// that set is the reference's descriptor, and processResult runs whatever is ready, on the
// caller's thread, as DNS-SD's result processing would.
#include "core/platform/DnsServiceDiscovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/watch.h>

#include <QtEndian>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

struct AvahiWatch;
struct AvahiTimeout;

namespace HX {

namespace {

// DNS-SD's error codes for the answers Avahi gives.
constexpr int kUnknown = -65537;
constexpr int kNoSuchName = -65538;
constexpr int kNoMemory = -65539;
constexpr int kBadParam = -65540;
constexpr int kNameConflict = -65548;

int dnssdError(int avahiError)
{
    switch (avahiError) {
    case AVAHI_OK:
        return 0;
    case AVAHI_ERR_COLLISION:
        return kNameConflict;
    case AVAHI_ERR_NO_MEMORY:
        return kNoMemory;
    case AVAHI_ERR_INVALID_HOST_NAME:
    case AVAHI_ERR_INVALID_DOMAIN_NAME:
    case AVAHI_ERR_INVALID_SERVICE_NAME:
    case AVAHI_ERR_INVALID_SERVICE_TYPE:
    case AVAHI_ERR_INVALID_PORT:
    case AVAHI_ERR_INVALID_ARGUMENT:
        return kBadParam;
    case AVAHI_ERR_NOT_FOUND:
    case AVAHI_ERR_TIMEOUT:
        return kNoSuchName;
    default:
        return kUnknown;
    }
}

struct Reference;

// One descriptor or timer of the client, registered in the reference's epoll set.
struct Source {
    enum Kind { WatchKind, TimeoutKind } kind;
    Reference* ref = nullptr;
    int fd = -1; // a duplicate for a watch (the bus may watch one socket twice), a timerfd for a timeout
    void* userdata = nullptr;
    bool freed = false;
    AvahiWatchCallback watchCallback = nullptr;
    AvahiWatchEvent wanted = AvahiWatchEvent(0);
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    AvahiTimeoutCallback timeoutCallback = nullptr;
};

struct Reference {
    int epoll = -1;
    AvahiPoll api{};
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    AvahiServiceResolver* resolver = nullptr;
    std::vector<std::unique_ptr<Source>> sources;
    int failure = 0; // the client's error once it failed

    // Registration
    DnsServiceDiscovery::RegisterCallback registerCallback;
    QByteArray name, type, domain;
    quint16 port = 0;
    bool registering = false;

    // Resolution
    DnsServiceDiscovery::ResolveCallback resolveCallback;

    ~Reference()
    {
        // Withdrawn at once, not only when the daemon sees the client leave the bus.
        if (group)
            avahi_entry_group_free(group);
        if (resolver)
            avahi_service_resolver_free(resolver);
        if (client)
            avahi_client_free(client); // frees every watch and timeout
        for (const auto& source : sources)
            ::close(source->fd);
        if (epoll >= 0)
            ::close(epoll);
    }

    void dropFreed()
    {
        std::erase_if(sources, [](const std::unique_ptr<Source>& source) {
            if (source->freed)
                ::close(source->fd);
            return source->freed;
        });
    }
};

Source* toSource(AvahiWatch* w) { return reinterpret_cast<Source*>(w); }
Source* toSource(AvahiTimeout* t) { return reinterpret_cast<Source*>(t); }

uint32_t epollEvents(AvahiWatchEvent event)
{
    uint32_t events = 0;
    if (event & AVAHI_WATCH_IN)
        events |= EPOLLIN;
    if (event & AVAHI_WATCH_OUT)
        events |= EPOLLOUT;
    return events;
}

AvahiWatchEvent watchEvents(uint32_t events)
{
    int event = 0;
    if (events & EPOLLIN)
        event |= AVAHI_WATCH_IN;
    if (events & EPOLLOUT)
        event |= AVAHI_WATCH_OUT;
    if (events & EPOLLERR)
        event |= AVAHI_WATCH_ERR;
    if (events & EPOLLHUP)
        event |= AVAHI_WATCH_HUP;
    return AvahiWatchEvent(event);
}

Source* addSource(Reference* ref, std::unique_ptr<Source> source, uint32_t events)
{
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = source.get();
    if (source->fd < 0 || epoll_ctl(ref->epoll, EPOLL_CTL_ADD, source->fd, &ev) != 0) {
        if (source->fd >= 0)
            ::close(source->fd);
        return nullptr;
    }
    ref->sources.push_back(std::move(source));
    return ref->sources.back().get();
}

void freeSource(Source* source)
{
    // Freed from inside a callback too: the descriptor leaves the set now, the record later.
    epoll_ctl(source->ref->epoll, EPOLL_CTL_DEL, source->fd, nullptr);
    source->freed = true;
}

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata)
{
    auto* ref = static_cast<Reference*>(api->userdata);
    auto source = std::make_unique<Source>();
    source->kind = Source::WatchKind;
    source->ref = ref;
    source->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    source->userdata = userdata;
    source->watchCallback = callback;
    source->wanted = event;
    return reinterpret_cast<AvahiWatch*>(addSource(ref, std::move(source), epollEvents(event)));
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent event)
{
    Source* source = toSource(w);
    source->wanted = event;
    epoll_event ev{};
    ev.events = epollEvents(event);
    ev.data.ptr = source;
    epoll_ctl(source->ref->epoll, EPOLL_CTL_MOD, source->fd, &ev);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) { return toSource(w)->happened; }

void watchFree(AvahiWatch* w) { freeSource(toSource(w)); }

void armTimer(int fd, const struct timeval* tv)
{
    itimerspec expiry{};
    if (tv) {
        expiry.it_value.tv_sec = tv->tv_sec;
        expiry.it_value.tv_nsec = long(tv->tv_usec) * 1000;
        // A zero time would disarm the timer: "at once" is the earliest time there is.
        if (expiry.it_value.tv_sec <= 0 && expiry.it_value.tv_nsec <= 0)
            expiry.it_value.tv_nsec = 1;
    }
    // Avahi's times are gettimeofday's.
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &expiry, nullptr);
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* ref = static_cast<Reference*>(api->userdata);
    auto source = std::make_unique<Source>();
    source->kind = Source::TimeoutKind;
    source->ref = ref;
    source->fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    source->userdata = userdata;
    source->timeoutCallback = callback;
    Source* added = addSource(ref, std::move(source), EPOLLIN);
    if (added)
        armTimer(added->fd, tv);
    return reinterpret_cast<AvahiTimeout*>(added);
}

void timeoutUpdate(AvahiTimeout* t, const struct timeval* tv) { armTimer(toSource(t)->fd, tv); }

void timeoutFree(AvahiTimeout* t) { freeSource(toSource(t)); }

void reportRegistration(Reference* ref, int error)
{
    if (!ref->registerCallback) {
        // Still inside the opening: the error becomes the call's result.
        ref->failure = error;
        return;
    }
    if (error != 0) {
        ref->registerCallback(error, {}, {}, {});
        return;
    }
    QString domain = QString::fromUtf8(ref->domain);
    if (domain.isEmpty() && ref->client)
        domain = QString::fromUtf8(avahi_client_get_domain_name(ref->client)) + QLatin1Char('.');
    ref->registerCallback(0, QString::fromUtf8(ref->name), QString::fromUtf8(ref->type), domain);
}

void renameAfterCollision(Reference* ref)
{
    char* alternative = avahi_alternative_service_name(ref->name.constData());
    ref->name = QByteArray(alternative);
    avahi_free(alternative);
}

void entryGroupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata);

void addService(Reference* ref, AvahiClient* client)
{
    if (!ref->group) {
        ref->group = avahi_entry_group_new(client, entryGroupChanged, ref);
        if (!ref->group) {
            reportRegistration(ref, dnssdError(avahi_client_errno(client)));
            return;
        }
    }
    if (ref->name.isEmpty())
        ref->name = QByteArray(avahi_client_get_host_name(client));
    for (;;) {
        const int error = avahi_entry_group_add_service_strlst(
            ref->group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), ref->name.constData(),
            ref->type.constData(), ref->domain.isEmpty() ? nullptr : ref->domain.constData(), nullptr, ref->port,
            nullptr);
        if (error == AVAHI_ERR_COLLISION) {
            renameAfterCollision(ref);
            continue;
        }
        if (error == AVAHI_OK)
            break;
        reportRegistration(ref, dnssdError(error));
        return;
    }
    const int error = avahi_entry_group_commit(ref->group);
    if (error != AVAHI_OK)
        reportRegistration(ref, dnssdError(error));
}

void entryGroupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata)
{
    auto* ref = static_cast<Reference*>(userdata);
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        reportRegistration(ref, 0);
        break;
    case AVAHI_ENTRY_GROUP_COLLISION:
        // Another host holds the name: take the next one, as DNS-SD renames on its own.
        renameAfterCollision(ref);
        avahi_entry_group_reset(group);
        addService(ref, avahi_entry_group_get_client(group));
        break;
    case AVAHI_ENTRY_GROUP_FAILURE:
        reportRegistration(ref, dnssdError(avahi_client_errno(avahi_entry_group_get_client(group))));
        break;
    default:
        break;
    }
}

void resolved(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
              const char*, const char*, const char* hostName, const AvahiAddress*, uint16_t port,
              AvahiStringList* txt, AvahiLookupResultFlags, void* userdata)
{
    auto* ref = static_cast<Reference*>(userdata);
    if (!ref->resolveCallback)
        return;
    if (event != AVAHI_RESOLVER_FOUND) {
        ref->resolveCallback(dnssdError(avahi_client_errno(ref->client)), nullptr, 0, 0, nullptr);
        return;
    }
    // DNS-SD hands the TXT record over in its wire form.
    QByteArray record(int(avahi_string_list_serialize(txt, nullptr, 0)), '\0');
    avahi_string_list_serialize(txt, record.data(), size_t(record.size()));
    ref->resolveCallback(0, hostName, qToBigEndian(port), quint16(record.size()),
                         reinterpret_cast<const uchar*>(record.constData()));
}

void clientChanged(AvahiClient* client, AvahiClientState state, void* userdata)
{
    // Called from inside avahi_client_new too, before it returns the client.
    auto* ref = static_cast<Reference*>(userdata);
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        if (ref->registering) {
            if (!ref->group || avahi_entry_group_is_empty(ref->group))
                addService(ref, client);
        } else if (!ref->resolver) {
            ref->resolver = avahi_service_resolver_new(
                client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, ref->name.constData(), ref->type.constData(),
                ref->domain.isEmpty() ? nullptr : ref->domain.constData(), AVAHI_PROTO_UNSPEC,
                AvahiLookupFlags(0), resolved, ref);
            if (!ref->resolver) {
                ref->failure = dnssdError(avahi_client_errno(client));
                if (ref->resolveCallback)
                    ref->resolveCallback(ref->failure, nullptr, 0, 0, nullptr);
            }
        }
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host's name changes: announce again once it is settled.
        if (ref->group)
            avahi_entry_group_reset(ref->group);
        break;
    case AVAHI_CLIENT_FAILURE:
        ref->failure = dnssdError(avahi_client_errno(client));
        if (ref->registering)
            reportRegistration(ref, ref->failure);
        else if (ref->resolveCallback)
            ref->resolveCallback(ref->failure, nullptr, 0, 0, nullptr);
        break;
    default:
        break;
    }
}

// The reference with its client, or the DNS-SD error code.
int openClient(std::unique_ptr<Reference>& ref)
{
    ref->epoll = epoll_create1(EPOLL_CLOEXEC);
    if (ref->epoll < 0)
        return kUnknown;
    ref->api.userdata = ref.get();
    ref->api.watch_new = watchNew;
    ref->api.watch_update = watchUpdate;
    ref->api.watch_get_events = watchGetEvents;
    ref->api.watch_free = watchFree;
    ref->api.timeout_new = timeoutNew;
    ref->api.timeout_update = timeoutUpdate;
    ref->api.timeout_free = timeoutFree;
    int error = 0;
    ref->client = avahi_client_new(&ref->api, AvahiClientFlags(0), clientChanged, ref.get(), &error);
    if (!ref->client)
        return dnssdError(error);
    return ref->failure;
}

class NativeDnsServiceDiscovery : public DnsServiceDiscovery {
    // A reference with its client: 0 with *handle set, else the error code.
    static int open(bool registering, const QByteArray& name, const QByteArray& type, const QByteArray& domain,
                    quint16 port, Handle* handle, const std::function<void(Reference&)>& setCallback)
    {
        auto ref = std::make_unique<Reference>();
        ref->registering = registering;
        ref->name = name;
        ref->type = type;
        ref->domain = domain;
        ref->port = port;
        if (const int error = openClient(ref))
            return error;
        // Set only now: answers during the opening are the call's result, not the callback's.
        setCallback(*ref);
        *handle = ref.release();
        return 0;
    }

public:
    int registerService(const QByteArray& name, const QByteArray& type, const QByteArray& domain, quint16 port,
                        RegisterCallback callback, Handle* handle) override
    {
        return open(true, name, type, domain, port, handle,
                    [&](Reference& ref) { ref.registerCallback = std::move(callback); });
    }

    int resolve(const QByteArray& name, const QByteArray& type, const QByteArray& domain, ResolveCallback callback,
                Handle* handle) override
    {
        return open(false, name, type, domain, 0, handle,
                    [&](Reference& ref) { ref.resolveCallback = std::move(callback); });
    }

    int socketDescriptor(Handle handle) override { return handle ? static_cast<Reference*>(handle)->epoll : -1; }

    int processResult(Handle handle) override
    {
        auto* ref = static_cast<Reference*>(handle);
        if (!ref)
            return kBadReference;
        epoll_event events[16];
        const int ready = epoll_wait(ref->epoll, events, 16, 0);
        for (int i = 0; i < ready; ++i) {
            auto* source = static_cast<Source*>(events[i].data.ptr);
            if (source->freed)
                continue;
            if (source->kind == Source::WatchKind) {
                source->happened = watchEvents(events[i].events);
                source->watchCallback(reinterpret_cast<AvahiWatch*>(source), source->fd, source->happened,
                                      source->userdata);
                source->happened = AvahiWatchEvent(0);
            } else {
                uint64_t expirations = 0;
                if (::read(source->fd, &expirations, sizeof expirations) != sizeof expirations)
                    continue;
                armTimer(source->fd, nullptr); // a timeout fires once until it is set again
                source->timeoutCallback(reinterpret_cast<AvahiTimeout*>(source), source->userdata);
            }
        }
        if (ref->failure != 0) {
            // The daemon is gone: a hung-up bus socket must not wake the caller for ever.
            for (const auto& source : ref->sources)
                epoll_ctl(ref->epoll, EPOLL_CTL_DEL, source->fd, nullptr);
        }
        ref->dropFreed();
        return ref->failure;
    }

    void deallocate(Handle handle) override { delete static_cast<Reference*>(handle); }
};

} // namespace

DnsServiceDiscovery& nativeDnsServiceDiscovery()
{
    static NativeDnsServiceDiscovery native;
    return native;
}

} // namespace HX
