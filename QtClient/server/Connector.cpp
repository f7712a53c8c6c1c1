/*
 * Chooses which relay, or failing those the server itself, the client's requests go to, and opens
 * the sockets. A prober reports which relays answer; a strategy picks and orders the usable ones,
 * and an index into that list names the current upstream. Requests bracket their tries with
 * initLoop and exitLoop: in between the list stays fixed and new probe results are parked until
 * the outermost loop ends. A relay that fails in use is fed back as if a probe had found it
 * unreachable. mutex_ guards the list and current endpoint for readers on other threads, while
 * loop depth and parked results are used without it and so belong to one thread.
 */
#include "QtClient/server/Connector.h"

#include "QtClient/server/ClientSecurity.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/transport/ClientSecurityContext.h"
#include "core/transport/Security.h"

#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace HX::client {

namespace {

constexpr qint64 kProbeResultsExpireMs = 3600000;
// The port a socket was opened to, kept on the socket for the rule that leaves a failed relay.
constexpr const char* kUpstreamPortProperty = "hxUpstreamPort";
constexpr qint64 kRelayFloorBytesPerSecond = Connector::kRelayFloorBytesPerSecond;

std::mutex& probeConnectorLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<int> ioTimeoutForTests{0};

// Passes a null handle through unchanged, and leaves the socket's own timeout alone unless a test
// has set a positive one.
HX::SslSocketHandle withTestTimeout(HX::SslSocketHandle socket)
{
    if (socket && ioTimeoutForTests.load() > 0)
        socket->setIOTimeout(ioTimeoutForTests.load());
    return socket;
}

HX::DravikServerProber::Connector& probeConnectorForTests()
{
    static HX::DravikServerProber::Connector connector;
    return connector;
}

Security* identity()
{
    return HX::HXSingleton<ClientSecurity>::instance();
}

HX::DravikServerStatus emptyStatus()
{
    return HX::DravikServerStatus();
}

} // namespace

// Drops a relay entry equal to the server. Elsewhere an endpoint equal to serverStatus_ is taken
// to be the server, so such an entry could not be told apart from it.
HX::DravikConnectorConfig Connector::Config::excludedServer() const
{
    HX::DravikConnectorConfig config = *this;
    config.entries.removeIf([this](const Entry& entry) { return entry == server; });
    return config;
}

// Reads everything under one lock so that relays and server come from the same state of the
// preferences. Ports are derived from the configured ones: a relay at 1000 is asked at 1001, a
// server with primary port 2000 at 2002. Without a host or primary port the server entry keeps its
// default.
Connector::Config Connector::Config::fromPrefs(const HX::PrefManager& prefs)
{
    Config config;
    QMutexLocker lock(&HX::PrefManager::configLock());
    for (const HX::PrefManager::Dravik& relay : prefs.dravikRelays) {
        if (!relay.isSet())
            continue;
        // Relays take requests one port above the configured one.
        config.entries.append({relay.host.value, static_cast<quint16>(relay.port + 1)});
    }
    config.attempts = prefs.connectorProbeAttempts;
    config.attemptDelay = std::chrono::milliseconds(prefs.connectorProbeAttemptDelay);
    config.useAlternatePort = false;
    if (prefs.server.isSet() && prefs.primaryPort != 0)
        config.server = {prefs.server.value, static_cast<quint16>(prefs.primaryPort + 2)};
    return config;
}

Connector::Connector(QObject* parent)
    : QObject(parent)
{
}

Connector::~Connector() = default;

void Connector::setProbeConnectorForTests(HX::DravikServerProber::Connector connector)
{
    std::lock_guard<std::mutex> lock(probeConnectorLock());
    probeConnectorForTests() = std::move(connector);
}

void Connector::setIOTimeoutForTests(int msecs) { ioTimeoutForTests = msecs; }

// With no prober, markUnreachable works from the kept results or the current list instead.
void Connector::stopProbingForTests()
{
    delete prober_;
    prober_ = nullptr;
}

void Connector::configure(const HX::PrefManager& prefs)
{
    configure(Config::fromPrefs(prefs));
}

// Starts over with a new set of relays: the old prober and whatever it reported are dropped, the
// first picked relay becomes current, and probing begins once control is back in the event loop.
// It may be called again at any time on the object's thread.
void Connector::configure(const Config& config)
{
    serverHost_ = config.server.host;
    serverPort_ = config.server.port;

    // Deleting the old prober also ends its signal connection and cancels its pending first probe,
    // so nothing about the former relays can arrive later.
    delete prober_;
    resultsInLoop_.reset(); // the old prober's
    {
        QMutexLocker lock(&mutex_);
        failedHosts_.clear();
    }
    // The prober tells the server from the relays by the server status known so far.
    prober_ = new HX::DravikServerProber(config.excludedServer(), identity(), serverStatus_, this);
    {
        std::lock_guard<std::mutex> lock(probeConnectorLock());
        // An empty function means that no test has set one, and the prober keeps its own way of
        // connecting.
        if (probeConnectorForTests())
            prober_->setConnector(probeConnectorForTests());
    }
    strategy_ = HX::DravikServerPickStrategy::createDefaultStrategy();
    const QList<HX::DravikServerStatus> picked = strategy_->pickedServers(prober_->statuses());
    HX::DravikServerStatus server(config.server.host, config.server.port);

    // List, server, index and endpoint change under one lock, so a reader on another thread never
    // sees the new list with the old index.
    QMutexLocker lock(&mutex_);
    dravikStates_ = picked;
    serverStatus_ = server;
    current_ = 0;
    loopStart_ = 0;
    const bool changed = updateCurrentUpstreamEndpoint(false);
    lock.unlock();
    announce(changed);

    connect(prober_, &HX::DravikServerProber::statusUpdated, this,
            [this](const QList<HX::DravikServerStatus>& current, const QList<HX::DravikServerStatus>& previous) {
                {
                    // A new probe cycle: what the HTTP path left is tried again.
                    QMutexLocker lock(&mutex_);
                    failedHosts_.clear();
                }
                onSrvStatesChanged(current, previous);
            });
    HX::DravikServerProber* prober = prober_;
    // The prober is the timer's context object: if configure runs again first, the call is dropped
    // together with the prober and never reaches a deleted one.
    QTimer::singleShot(0, prober, [prober] { prober->probe(); });
}

// Call with mutex_ held, and pass the result to announce after unlocking. An index past the end
// stands for the server, so an empty list leads there without a special case.
bool Connector::updateCurrentUpstreamEndpoint(bool toServer)
{
    const HX::DravikServerStatus previous = currentUpstreamEndpoint_;
    if (toServer || current_ >= dravikStates_.size())
        currentUpstreamEndpoint_ = serverStatus_;
    else
        currentUpstreamEndpoint_ = dravikStates_.at(current_);
    LOG_TRACE("[%1] - current upstream is now : %2:%3", "updateCurrentUpstreamEndpoint", currentUpstreamEndpoint_.host,
              currentUpstreamEndpoint_.port);
    return currentUpstreamEndpoint_ != previous;
}

// Call without mutex_: slots may run directly from the signal and ask for the current upstream,
// which takes the lock.
void Connector::announce(bool changed)
{
    if (changed)
        Q_EMIT currentUpstreamChanged();
}

// Applies probe results to the list. It acts when the picked relays differ, when nothing was
// applied before, or when the client has sat on the server for over an hour; otherwise the results
// are ignored.
void Connector::onSrvStatesChanged(const QList<HX::DravikServerStatus>& newStatuses,
                                   const QList<HX::DravikServerStatus>&)
{
    // current_ and loopStart_ are positions in the present list; replacing it in mid-request would
    // make the round of relays end too early or too late. A later report overwrites an earlier
    // one, so the newest counts.
    if (loopDepth_ >= 1) {
        LOG_TRACE("Probe results occurred while in a request - kept for its next try and for its end");
        resultsInLoop_ = newStatuses;
        return;
    }
    const QList<HX::DravikServerStatus> picked = strategy_->pickedServers(newStatuses);
    const qint64 now = currentTimeMs();
    const qint64 elapsed = lastProbeUpdateTime_ < 0 ? 0 : now - lastProbeUpdateTime_;

    QMutexLocker lock(&mutex_);
    const bool differs = picked != dravikStates_;
    const bool onServer = currentUpstreamEndpoint_ == serverStatus_;
    bool update = true;
    // Lets a client that fell back to the server return to the relays although the list is
    // unchanged: after 10 minutes the same list is ignored, after 61 it starts again at the first
    // relay. Ignored results do not move lastProbeUpdateTime_, so the hour adds up over many probe
    // cycles.
    if (!differs && lastProbeUpdateTime_ >= 0)
        update = elapsed > kProbeResultsExpireMs && onServer;
    LOG_TRACE("Received probe state - check if we have to update: (dravikStates_ != newDravikStates) = %1, "
              "currentUpstreamEndpoint_ == serverStatus = %2, "
              "lastProbeUpdateTime_.secsTo(QDateTime::currentDateTime())  = %3",
              differs, onServer, static_cast<long long>(elapsed / 1000));
    if (!update)
        return;

    lastProbeUpdateTime_ = now;
    // Copied before the list is replaced, because current_ is a position in the old one.
    const HX::DravikServerStatus kept = current_ < dravikStates_.size() ? dravikStates_.at(current_) : emptyStatus();
    dravikStates_ = picked;
    const bool expired = elapsed > kProbeResultsExpireMs;

    if (!expired && picked.isEmpty()) {
        current_ = dravikStates_.size();
    } else {
        // The current relay is looked up in the new list: with A, B, C and B current, a new list
        // B, C moves the index from 1 to 0. The endpoint is left as it was and nothing is
        // announced. After expiry the search is skipped, so the choice starts from the top.
        const qsizetype keptAt = expired ? -1 : picked.indexOf(kept);
        if (keptAt >= 0) {
            LOG_TRACE("Probe results returned different draviks list - but current dravik unchanged : %1", kept.host);
            current_ = keptAt;
            return;
        }
        current_ = 0;
    }
    bool changed;
    if (!dravikStates_.isEmpty()) {
        LOG_DEBUG("Probe results returned different draviks list or previous expired - current dravik changed to: %1",
                  dravikStates_.first().host);
        changed = updateCurrentUpstreamEndpoint(false);
    } else {
        LOG_DEBUG("Probe results returned different draviks list or previous expired, list is now empty ; server will "
                  "be used");
        changed = updateCurrentUpstreamEndpoint(true);
    }
    lock.unlock();
    announce(changed);
    Q_EMIT serverStatusUpdated(picked);
}

// Moves to the next relay, and to the server once every relay has had its turn. With relays A, B,
// C and a loop begun at B, successive calls give C, A and then the server. A single relay leads
// straight to the server. False means the client is already on the server and has nothing left to
// try.
bool Connector::forceNext()
{
    QMutexLocker lock(&mutex_);
    if (currentUpstreamEndpoint_ == serverStatus_) {
        LOG_DEBUG("[%1] - already on server (%2) or no available draviks (%3) - nothing to fallback.", "forceNext", true,
                  dravikStates_.isEmpty());
        return false;
    }
    if (dravikStates_.isEmpty()) {
        LOG_DEBUG("[%1] - Not on server but no dravik available anymore ; go to server", "forceNext");
        const bool changed = updateCurrentUpstreamEndpoint(true);
        lock.unlock();
        announce(changed);
        return true;
    }
    current_ = current_ + 1 >= dravikStates_.size() ? 0 : current_ + 1;
    const bool complete = current_ == loopStart_;
    LOG_TRACE("[%1] - Moved to the next upstream ; loop complete (%2)", "forceNext", complete);
    const bool changed = updateCurrentUpstreamEndpoint(complete);
    lock.unlock();
    announce(changed);
    return true;
}

// Leaves current_ alone, so the position among the relays is not lost. False tells the caller that
// the server was already in use.
bool Connector::forceServer()
{
    QMutexLocker lock(&mutex_);
    if (currentUpstreamEndpoint_ == serverStatus_) {
        LOG_TRACE("We're already at the server connector, so fallback is not possible.");
        return false;
    }
    LOG_TRACE("Falling back to server connector.");
    const bool changed = updateCurrentUpstreamEndpoint(true);
    lock.unlock();
    announce(changed);
    return true;
}

// Goes back to the first relay, or to the server if there are none. loopStart_ moves along, so a
// full round is counted from the top again.
void Connector::resetUpstreamList(const char* requester)
{
    LOG_TRACE("[%1] - Could not get upstream (%2); resetting the list", "resetUpstreamList", requester);
    QMutexLocker lock(&mutex_);
    current_ = 0;
    loopStart_ = 0;
    const bool changed = updateCurrentUpstreamEndpoint(false);
    lock.unlock();
    announce(changed);
}

// Lets a running request benefit from results that exitLoop has yet to apply. The parked results
// are only read: if they show the current relay as unreachable, the next one is taken from the
// unchanged list. Outside a loop nothing is parked and the answer is false.
bool Connector::skipDeadUpstream()
{
    if (!resultsInLoop_)
        return false;
    HX::DravikServerStatus current;
    {
        QMutexLocker lock(&mutex_);
        if (currentUpstreamEndpoint_ == serverStatus_)
            return false;
        // A copy, so the search below runs without the lock; forceNext takes mutex_ itself and
        // must not be called with it held.
        current = currentUpstreamEndpoint_;
    }
    const bool dead = std::any_of(resultsInLoop_->begin(), resultsInLoop_->end(), [&](const HX::DravikServerStatus& s) {
        return s.host == current.host && s.port == current.port && s.status == HX::DravikServerStatus::Unreachable;
    });
    if (!dead)
        return false;
    {
        // Moved on from it: a later failure of that relay, once a probe lets it back, is its own.
        QMutexLocker lock(&mutex_);
        cutUpstream_.reset();
    }
    LOG_INFO("[%1] - %2:%3 was found unreachable while this request tried it; the next try goes to the next "
             "upstream",
             "skipDeadUpstream", current.host, current.port);
    return forceNext();
}

HX::DravikServerStatus Connector::endpointOf(const HX::SslSocket* socket)
{
    HX::DravikServerStatus endpoint;
    endpoint.host = socket->hostName();
    // A socket the far end closed no longer knows its peer's port: the one it was opened to.
    const QVariant opened = socket->property(kUpstreamPortProperty);
    endpoint.port = opened.isValid() ? static_cast<quint16>(opened.toUInt()) : socket->peerPort();
    return endpoint;
}

// For a socket still held after an exchange went wrong. It acts on two signs: a timeout while the
// connection is still up, or a transfer that fell below the progress floor. An orderly close or
// any other error is not held against the relay. True means that the current relay was marked.
bool Connector::leaveIfFailed(const HX::SslSocket* socket)
{
    if (!socket || isShutdownRequested())
        return false;
    const bool timedOut =
        socket->error() == QAbstractSocket::SocketTimeoutError && socket->state() == QAbstractSocket::ConnectedState;
    if (!timedOut && !socket->crawled())
        return false;
    return markUnreachable(endpointOf(socket),
                           socket->crawled() ? socket->errorString()
                                             : QStringLiteral("stopped answering in the middle of an exchange"));
}

// The counterpart for a connection that ended during a reply; one still connected is not a cut.
// The relay is noted in cutUpstream_ only after markUnreachable accepted it, so neither the server
// nor a relay already left is ever noted.
bool Connector::leaveIfCut(const HX::SslSocket* socket)
{
    // Our own stop ends connections too.
    if (!socket || isShutdownRequested() || socket->state() == QAbstractSocket::ConnectedState)
        return false;
    const HX::DravikServerStatus endpoint = endpointOf(socket);
    if (!markUnreachable(endpoint,
                         QStringLiteral("ended the connection in the middle of a reply (%1)").arg(socket->errorString())))
        return false;
    QMutexLocker lock(&mutex_);
    cutUpstream_ = std::make_pair(endpoint.host, endpoint.port);
    return true;
}

bool Connector::skipCutUpstream()
{
    {
        QMutexLocker lock(&mutex_);
        // The note is taken out whether or not it matches, so it serves a single try. If the
        // upstream has changed since, the cut says nothing about the present one and no skip
        // follows.
        const std::optional<std::pair<QString, quint16>> cut = std::exchange(cutUpstream_, std::nullopt);
        if (!cut || cut->first.compare(currentUpstreamEndpoint_.host, Qt::CaseInsensitive) != 0
            || cut->second != currentUpstreamEndpoint_.port)
            return false;
    }
    return skipDeadUpstream();
}

// For callers that know host and port but hold no socket; the effect is the same as for a
// timed-out exchange.
void Connector::upstreamTimedOut(const QString& host, quint16 port)
{
    HX::DravikServerStatus endpoint;
    endpoint.host = host;
    endpoint.port = port;
    markUnreachable(endpoint, QStringLiteral("stopped answering in the middle of an exchange"));
}

// Acts only when the failed endpoint is the relay in use: a late error from one already left, or
// from the server, returns false and changes nothing. The host is compared without regard to case.
bool Connector::markUnreachable(const HX::DravikServerStatus& endpoint, const QString& why)
{
    HX::DravikServerStatus current;
    {
        QMutexLocker lock(&mutex_);
        if (currentUpstreamEndpoint_ == serverStatus_)
            return false;
        current = currentUpstreamEndpoint_;
    }
    if (current.host.compare(endpoint.host, Qt::CaseInsensitive) != 0 || current.port != endpoint.port)
        return false;
    LOG_INFO("[%1] - %2:%3 %4; taken as unreachable until a probe reaches it again", "markUnreachable", current.host,
             current.port, why);
    // The newest picture there is, with this relay marked as a probe would mark it.
    QList<HX::DravikServerStatus> statuses;
    // Parked results come first, so a second failure in the same request adds to the first instead
    // of undoing it.
    if (resultsInLoop_) {
        statuses = *resultsInLoop_;
    } else if (prober_) {
        statuses = prober_->statuses();
    } else {
        QMutexLocker lock(&mutex_);
        statuses = dravikStates_;
    }
    bool listed = false;
    for (HX::DravikServerStatus& status : statuses) {
        if (status == current) {
            status.status = HX::DravikServerStatus::Unreachable;
            status.latencyMs = -1;
            listed = true;
        }
    }
    // A relay missing from that picture is appended as unreachable, since skipDeadUpstream looks
    // for such an entry before it moves on.
    if (!listed) {
        current.status = HX::DravikServerStatus::Unreachable;
        current.latencyMs = -1;
        statuses.append(current);
    }
    if (prober_)
        prober_->notifyServerUnreachable(current);
    // Within a request the mark is parked and takes effect through skipDeadUpstream or exitLoop;
    // otherwise it goes through the normal path at once, which may already switch the upstream.
    if (loopDepth_ >= 1)
        resultsInLoop_ = statuses;
    else
        onSrvStatesChanged(statuses, {});
    return true;
}

// A separate list for HTTP downloads, kept by host without port. It does not touch the current
// upstream, and a host already listed is not logged again. New probe results or a new
// configuration empty it.
void Connector::relayHostFailed(const QString& host, const QString& why)
{
    QMutexLocker lock(&mutex_);
    if (host.isEmpty() || failedHosts_.contains(host, Qt::CaseInsensitive))
        return;
    LOG_INFO("[%1] - relay %2 %3; HTTP downloads go direct until the next probe results", "relayHostFailed", host, why);
    failedHosts_.append(host);
}

bool Connector::relayHostUsable(const QString& host) const
{
    QMutexLocker lock(&mutex_);
    return !failedHosts_.contains(host, Qt::CaseInsensitive);
}

// Every call needs a matching exitLoop. Only the outermost sets the starting point, so a request
// made within another shares its round of relays.
void Connector::initLoop()
{
    if (loopDepth_ == 0) {
        QMutexLocker lock(&mutex_);
        loopStart_ = current_;
    }
    ++loopDepth_;
}

void Connector::exitLoop()
{
    // The count never goes below zero, so a surplus call cannot unbalance later loops.
    if (loopDepth_ > 0)
        --loopDepth_;
    if (loopDepth_ == 0) {
        {
            QMutexLocker lock(&mutex_);
            // One past the last index, which forceNext can never reach: outside a request it goes
            // round the relays without counting a round as complete. The depth is zero before the
            // parked results are applied below, or they would just be parked again.
            loopStart_ = dravikStates_.size();
        }
        // What the prober found meanwhile counts now, as if it had just come.
        if (std::optional<QList<HX::DravikServerStatus>> results = std::exchange(resultsInLoop_, std::nullopt))
            onSrvStatesChanged(*results, {});
    }
}

QString Connector::currentUpstream() const
{
    QMutexLocker lock(&mutex_);
    return currentUpstreamEndpoint_.host + QLatin1Char(':') + QString::number(currentUpstreamEndpoint_.port);
}

QString Connector::currentUpstreamHost() const
{
    QMutexLocker lock(&mutex_);
    return currentUpstreamEndpoint_.host;
}

quint16 Connector::currentUpstreamPort() const
{
    QMutexLocker lock(&mutex_);
    return currentUpstreamEndpoint_.port;
}

// Host and port from one moment. Asking for them through the two separate accessors could mix two
// upstreams if a switch falls in between.
HX::DravikServerStatus Connector::currentUpstreamEndpoint() const
{
    QMutexLocker lock(&mutex_);
    return currentUpstreamEndpoint_;
}

HX::DravikServerStatus Connector::serverStatus() const
{
    QMutexLocker lock(&mutex_);
    return serverStatus_;
}

QList<HX::DravikServerStatus> Connector::upstreamList() const
{
    QMutexLocker lock(&mutex_);
    return dravikStates_;
}

HX::SslSocketHandle Connector::socket(RequestDestination destination, bool directTls)
{
    switch (destination) {
    case RequestDestination::Server:
        return serverSocket(directTls);
    case RequestDestination::Dravik:
        return currentUpstreamSocket(directTls);
    }
    // Reached only by a value outside the enumeration; the caller gets a null handle.
    return HX::SslSocketHandle();
}

// Goes to the configured server whatever the current upstream is. The security context is copied,
// so direct TLS and the error callback apply to this connection and not to the shared identity.
HX::SslSocketHandle Connector::serverSocket(bool directTls)
{
    HX::ClientSecurityContext context = *identity()->securityContext();
    if (directTls)
        context.setDirectTls(true);
    context.setJudge(&HX::sslServerErrorCallback);
    return withTestTimeout(
        HX::SocketMan::getSocket(serverHost_, serverPort_, context, HX::SslSocketModeDefault, false, nullptr));
}

// The endpoint is copied out so that mutex_ is not held while connecting, which can take long and
// may end in markUnreachable, where the lock is taken again.
HX::SslSocketHandle Connector::currentUpstreamSocket(bool directTls)
{
    HX::DravikServerStatus endpoint;
    {
        QMutexLocker lock(&mutex_);
        endpoint = currentUpstreamEndpoint_;
    }
    return socket(endpoint, directTls);
}

HX::SslSocketHandle Connector::socket(const HX::DravikServerStatus& endpoint, bool directTls)
{
    HX::ClientSecurityContext context = *identity()->securityContext();
    if (directTls)
        context.setDirectTls(true);
    // Whether this is the server decides how the peer is checked. A relay is verified against the
    // CA for clients with its own error callback; the server keeps the identity's CA settings and
    // gets the server callback.
    bool toServer;
    {
        QMutexLocker lock(&mutex_);
        toServer = endpoint == serverStatus_;
    }
    if (toServer) {
        context.setJudge(&HX::sslServerErrorCallback);
    } else {
        context.configuration().setCaCertificates(Security::caForClientsCerts());
        context.setJudge(&HX::dravikSSLErrorCallback);
    }
    HX::SslSocketHandle opened = withTestTimeout(
        HX::SocketMan::getSocket(endpoint.host, endpoint.port, context, HX::SslSocketModeDefault, false, nullptr));
    // A relay that cannot be reached is marked right away, so the next try can skip it. A failed
    // server connection is left to the caller, as there is nothing further to fall back to.
    if (!toServer && !opened && !isShutdownRequested())
        markUnreachable(endpoint, QStringLiteral("could not be connected"));
    if (opened)
        opened->setProperty(kUpstreamPortProperty, endpoint.port);
    // Relays must keep a minimum rate, measured over twice the I/O timeout: 30000 ms gives 60000.
    // This comes after withTestTimeout so that a shortened test timeout shortens the window as
    // well. The server gets no such floor.
    if (!toServer && opened)
        opened->setProgressFloor(kRelayFloorBytesPerSecond, 2 * opened->ioTimeout());
    return opened;
}

} // namespace HX::client
