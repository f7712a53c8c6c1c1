// The connection side of the bus controller: options, connecting, upstream choice,
// reconnection with back-off, stale detection, status signals and the library's event
// callbacks. The traffic side is in MessagingControllerTraffic.cpp.
#include "core/messaging/nats/MessagingController.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/messaging/nats/ServedCertificate.h"
#include "core/transport/Security.h"

#include <QRandomGenerator>
#include <QThread>

#include <mutex>
#include <set>
#include <stdexcept>

namespace msg::nats {

namespace {

// Guards the set of live controllers. The static callbacks at the end of this code hold it for
// their whole run, so the destructor's erase waits for a callback already inside a controller, and
// later ones no longer find it. Allocated once and never freed, so a library thread calling late
// in the process's exit still finds a valid mutex.
std::mutex& validControllersMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Addresses of the controllers that exist now, compared and never dereferenced. Access needs
// validControllersMutex. Like the mutex it is never freed, for the same late callbacks.
std::set<const void*>& validControllers()
{
    static auto* controllers = new std::set<const void*>;
    return *controllers;
}

// An integer from the environment, read as Qt reads it (0x and 0 prefixes select the base).
bool intFromEnvironment(const char* name, int* value)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok, 0);
    if (ok)
        *value = v;
    return ok;
}

// The release function of the shared connection handle: drain, wait until closed, destroy. A
// stopping process does not wait for a drain: what is not sent by then goes with it.
void releaseConnection(natsConnection* connection, std::chrono::milliseconds drainTimeout)
{
    if (!connection)
        return;
    if (natsConnection_Status(connection) != NATS_CONN_STATUS_CLOSED) {
        // When the process is stopping, the drain is skipped and the status counts as OK; the loop
        // below then sees the same request and closes the connection itself.
        const natsStatus s =
            isShutdownRequested() ? NATS_OK : natsConnection_DrainTimeout(connection, drainTimeout.count());
        if (s != NATS_OK) {
            LOG_WARN("[NATS] failed to drain the connection: %1", natsStatus_GetText(s));
            natsConnection_Close(connection);
        }
        LOG_INFO("[NATS] waiting for the connection to drain and close...");
        // The drain call only starts the drain, so its end is seen by polling every 50 ms. A stop
        // requested in the middle cuts the wait short.
        while (natsConnection_Status(connection) != NATS_CONN_STATUS_CLOSED) {
            if (isShutdownRequested()) {
                natsConnection_Close(connection);
                break;
            }
            HX::Utilities::msleep(std::chrono::milliseconds(50));
        }
    }
    LOG_INFO("[NATS] destroying the connection.");
    natsConnection_Destroy(connection);
}

// Compares serialized copies with the CA field cleared, so a difference in another field counts,
// the order of the servers included, while a new CA alone does not.
bool sameExceptCa(const gpb_server::NatsConfiguration& a, const gpb_server::NatsConfiguration& b)
{
    gpb_server::NatsConfiguration x = a;
    gpb_server::NatsConfiguration y = b;
    x.clear_ca();
    y.clear_ca();
    return x.SerializePartialAsString() == y.SerializePartialAsString();
}

} // namespace

// The library keeps its last error per thread, so this must run on the thread whose call failed,
// before it makes another library call. With no detailed text it falls back to the generic name of
// the given status.
QString lastErrorText(natsStatus status)
{
    natsStatus last = NATS_OK;
    const char* text = nats_GetLastError(&last);
    if (text && *text)
        return QString::fromUtf8(text);
    return QString::fromUtf8(natsStatus_GetText(status));
}

// Throws when the library can't tell the address, for example on a closed connection, so callers
// need a try block. The library allocates the address text and leaves it to the caller to free.
std::pair<QString, int> localIpAndPort(natsConnection* connection)
{
    char* ip = nullptr;
    int port = 0;
    const natsStatus s = natsConnection_GetLocalIPAndPort(connection, &ip, &port);
    if (s != NATS_OK)
        throw std::runtime_error(natsStatus_GetText(s));
    QString address = QString::fromUtf8(ip ? ip : "");
    free(ip);
    return {address, port};
}

MessagingController::MessagingController(QObject* parent)
    : MessagingControllerBase(parent)
{
    // The library's own threads and message pools; opening again is harmless.
    nats_Open(-1);
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    // Single shot: each failed attempt has to arm the timer again through startReconnectTimer,
    // which is what lets the wait grow from one attempt to the next.
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] { tryReconnect(ReconnectMode::Normal); });
    m_reconnectDelay = m_timings.initialReconnectDelay;

    m_relayCheckTimer = new QTimer(this);
    connect(m_relayCheckTimer, &QTimer::timeout, this, &MessagingController::ensureConnectionToDravikIfAvailable);
    int value = 0;
    // Without the variable the check comes once an hour. The timer is not started here but by
    // configureClientConnection, once more than one server is configured.
    m_relayCheckInterval = intFromEnvironment("HXCLD_NATS_CONN_CHECK_INTERVAL_MS", &value) ? value : 3600000;

    m_retryTimer = new QTimer(this);
    connect(m_retryTimer, &QTimer::timeout, this, &MessagingController::retrySubscriptions);
    int retryInterval = 60000;
    if (intFromEnvironment("HXCLD_NATS_RETRY_SUBSCRIPTIONS_INTERVAL_MS", &value)) {
        LOG_INFO("[NATS] Failed subscription attempts will be retried at every %1 ms", value);
        retryInterval = value;
    }
    m_retryTimer->start(retryInterval);

    int ackWait = 60000;
    if (intFromEnvironment("HXCLD_NATS_CONSUMER_ACK_WAIT_MS", &value)) {
        LOG_INFO("[NATS] Messages will be re-delivered after %1 ms if no ack is received", value);
        ackWait = value;
    }
    // Widened before the multiplication: the default of 60000 ms is 60,000,000,000 ns, far beyond
    // a 32-bit int.
    m_ackWaitNs = qint64(ackWait) * 1000000LL;

    // Needed for statusChanged to carry this type through a queued connection, since the signal
    // can be emitted on a library thread.
    qRegisterMetaType<natsConnStatus>("natsConnStatus");
    {
        // Registered before a connection can exist, so its first callback already finds the
        // controller in the set.
        std::lock_guard guard(validControllersMutex());
        validControllers().insert(this);
    }
    m_shutdownTimer = new QTimer(this);
    // The stop request is a flag that is polled here, so the connection closes at most about one
    // watch interval after the request, provided the event loop is running.
    connect(m_shutdownTimer, &QTimer::timeout, this, [this] {
        if (isShutdownRequested())
            closeForShutdown();
    });
    m_shutdownTimer->start(m_timings.shutdownWatch);
}

MessagingController::~MessagingController()
{
    // First: a command handler on another thread may be inside a reply.
    endUses();
    {
        // From here on library callbacks return without touching this object, including the closed
        // callback that the release of the connection below sets off. The lock is let go before
        // m_lock is taken, so the two are never nested here.
        std::lock_guard guard(validControllersMutex());
        validControllers().erase(this);
    }
    {
        std::lock_guard lock(m_lock);
        for (Entry& entry : m_subscriptions) {
            // The subscription objects may outlive the controller; their destroyed signal must no
            // longer reach it. Ending the native side stops new deliveries before the wait below.
            if (entry.subscription)
                QObject::disconnect(entry.subscription, &QObject::destroyed, this, nullptr);
            entry.native.reset();
        }
    }
    {
        // Outside the lock: a delivery already under way may be waiting for it.
        std::unique_lock guard(m_deliveryLock);
        // Bounded to five seconds, so a delivery that never returns can't hold the destruction up
        // forever.
        m_deliveriesDone.wait_for(guard, std::chrono::seconds(5), [this] { return m_liveDeliveries <= 0; });
    }
    std::lock_guard lock(m_lock);
    m_encryptedSubjects.clear();
    m_clientHandler.reset();
    m_serverHandler.reset();
    {
        std::lock_guard guard(m_configurationLock);
        m_configuration.Clear();
    }
    // The order matters: subscriptions and the JetStream context are built on the connection, so
    // they go before the last reference to it.
    m_subscriptions.clear();
    m_jetStream.reset();
    NativeConnection last;
    {
        // The handle is moved out under its own small lock and released after it, because the
        // release can drain for a long time and currentConnection needs that lock.
        std::lock_guard guard(m_connectionLock);
        last.swap(m_connection);
    }
    last.reset();
}

// Starts the back-off over from the new initial delay. A reconnection already scheduled keeps its
// old wait; the new values count from the next one.
void MessagingController::setTimings(const Timings& timings)
{
    m_timings = timings;
    m_reconnectDelay = timings.initialReconnectDelay;
    m_shutdownTimer->start(m_timings.shutdownWatch);
}

// Replaces the whole budget object and takes no lock, so the limits belong before the first
// delivery.
void MessagingController::setDeliveryLimits(DeliveryBudget::Limits perReceiver, DeliveryBudget::Limits overall)
{
    m_budget = DeliveryBudget(perReceiver, overall);
}

// Lines are grouped by key, in one of two separate tallies chosen by the retried flag. Callers
// arrive from library threads too, hence the lock.
void MessagingController::sayRepeated(LogLevel level, const QString& key, const QString& text, bool retried) const
{
    std::lock_guard guard(m_linesLock);
    (retried ? m_retriedLines : m_lines).say(level, key, text);
}

// Stops the timers first so that none of them starts a new attempt after the close. The handle
// itself stays in place, and the destructor releases it later.
void MessagingController::closeForShutdown()
{
    m_shutdownTimer->stop();
    m_reconnectTimer->stop();
    m_relayCheckTimer->stop();
    m_retryTimer->stop();
    // Closed, not dropped: requests waiting on other threads return at once, and the handle's
    // release then has nothing to drain.
    if (const NativeConnection connection = currentConnection()) {
        // Set before the close, because the callbacks it sets off compare against this and must
        // not take the planned end for a lost connection and schedule a reconnection.
        m_closing = connection.get();
        natsConnection_Close(connection.get());
    }
    std::lock_guard guard(m_linesLock);
    // Sums of repeated lines still held back are written now, as no later line would bring them
    // out.
    m_lines.sayDueSums(true);
    m_retriedLines.sayDueSums(true);
}

// The caller must hold validControllersMutex and keep it while using the controller; otherwise the
// answer can be outdated before it is used.
bool MessagingController::isLive(void* controller)
{
    return validControllers().count(controller) != 0;
}

gpb_server::NatsConfiguration MessagingController::configuration() const
{
    std::lock_guard guard(m_configurationLock);
    return m_configuration;
}

// The returned copy is a reference of its own: the connection can't be destroyed while the caller
// holds it, though it can be closed or replaced. If the caller's copy is the last one, the drain
// happens where the caller lets go.
NativeConnection MessagingController::currentConnection() const
{
    std::lock_guard guard(m_connectionLock);
    return m_connection;
}

// The context is null while there is no connection, so the callback must check it. It runs with
// m_lock held, which keeps the context alive just until it returns; the pointer must not be kept.
void MessagingController::withJetStream(const std::function<void(jsCtx*)>& use) const
{
    std::lock_guard lock(m_lock);
    use(m_jetStream.get());
}

// Builds the options of one attempt. Returns null only when the options object itself can't be
// created; a setter that fails is logged and the next one still runs. The raw controller pointer
// goes to the callbacks, which check it against the live set before use.
std::unique_ptr<natsOptions, void (*)(natsOptions*)>
MessagingController::createOptions(const gpb_server::NatsConfiguration& configuration,
                                   std::chrono::milliseconds connectTimeout)
{
    static const char* const op = "createOptions";
    natsOptions* raw = nullptr;
    natsStatus s = natsOptions_Create(&raw);
    std::unique_ptr<natsOptions, void (*)(natsOptions*)> options(raw, &natsOptions_Destroy);
    if (s != NATS_OK) {
        LOG_FATAL("[%1] Error creating NATS Options: %2", op, natsStatus_GetText(s));
        return {nullptr, &natsOptions_Destroy};
    }
    auto check = [&](natsStatus status, const char* message) {
        if (status != NATS_OK)
            LOG_FATAL(message, op, natsStatus_GetText(status));
    };
    natsOptions* o = options.get();
    check(natsOptions_SetErrorHandler(o, &MessagingController::errorHandler, this), "[%1] Error setting Error Handler: %2");
    check(natsOptions_SetClosedCB(o, &MessagingController::closedCB, this), "[%1] Error setting Closed Handler: %2");
    check(natsOptions_SetDisconnectedCB(o, &MessagingController::connectedStatusChangedCB, this),
          "[%1] Error setting Disconnected Handler: %2");
    check(natsOptions_SetReconnectedCB(o, &MessagingController::connectedStatusChangedCB, this),
          "[%1] Error setting Reconnected Handler: %2");
    // The library must not reconnect by itself: losses are handled by the timer here, which renews
    // the back-off, the JetStream context and the subscriptions together.
    check(natsOptions_SetAllowReconnect(o, false), "[%1] Error forbidding the connection to reconnect: %2");
    // With no retry on a failed first connect, the connect call reports its failure at once
    // instead of leaving a connection that is still trying.
    check(natsOptions_SetRetryOnFailedConnect(o, false, &MessagingController::connectedStatusChangedCB, this),
          "[%1] Error setting Retry Handler: %2");
    check(natsOptions_SetName(o, configuration.connection_name().c_str()), "[%1] natsOptions_SetName failed: %2");
    // Keeps the configured order of servers. The draviks stand first and the server itself last,
    // so the server is reached only when no dravik before it answers.
    check(natsOptions_SetNoRandomize(o, true), "[%1] natsOptions_SetNoRandomize failed: %2");
    std::vector<const char*> servers;
    for (const std::string& server : configuration.servers())
        servers.push_back(server.c_str());
    check(natsOptions_SetServers(o, servers.data(), int(servers.size())), "[%1] natsOptions_SetServers failed: %2");
    if (configuration.has_ca()) {
        // CA certificates and revocation lists go to the library as one run of PEM text.
        const std::string trusted = configuration.ca() + Security::revocationListData().toStdString();
        check(natsOptions_SetCATrustedCertificates(o, trusted.c_str()), "[%1] Error setting CA certificates: %2");
    }
    if (configuration.has_expected_hostname())
        check(natsOptions_SetExpectedHostname(o, configuration.expected_hostname().c_str()),
              "[%1] Error setting expected Host Name: %2");
    // nats.c 3.4.1 cannot start with the TLS handshake: the connection upgrades to TLS after the
    // server's greeting. Known for the life of the process, so said once, not at every attempt.
    static std::once_flag handshakeFirstMissing;
    std::call_once(handshakeFirstMissing, [] {
        LOG_INFO("[%1] natsOptions_TLSHandshakeFirst is not available in this NATS library (%2): TLS starts after "
                 "the server's greeting",
                 op, natsStatus_GetText(NATS_NOT_PERMITTED));
    });
    check(natsOptions_SetSecure(o, true), "[%1] natsOptions_SetSecure failed: %2");
    check(natsOptions_SetMaxPingsOut(o, 5), "[%1] natsOptions_SetMaxPingsOut set failed: %2");
    check(natsOptions_SetPingInterval(o, m_timings.pingInterval.count()), "[%1] natsOptions_SetPingInterval set failed: %2");
    check(natsOptions_SetTimeout(o, connectTimeout.count()), "[%1] natsOptions_SetTimeout set failed: %2");
    const natsStatus chain = natsOptions_SetCertificatesChain(o, configuration.client_certificate().c_str(),
                                                              configuration.client_private_key().c_str());
    if (chain != NATS_OK)
        LOG_FATAL("[%1] natsOptions_SetCertificatesChain failed: %2 (cert=%3)", op, natsStatus_GetText(chain),
                  configuration.client_certificate());
    return options;
}

// Drops the last entry, which by convention is the server itself: of {A, B, S} it leaves {A, B},
// and of a single entry nothing, which callers take as no dravik to try.
gpb_server::NatsConfiguration MessagingController::draviksOnly(const gpb_server::NatsConfiguration& configuration)
{
    gpb_server::NatsConfiguration copy = configuration;
    if (copy.servers_size() > 0)
        copy.mutable_servers()->RemoveLast();
    return copy;
}

// Blocks until connected, refused or timed out, so it is called without m_lock. It touches no
// member of the controller. The reason is read right here because the library's error text belongs
// to this thread.
MessagingController::ConnectAttempt MessagingController::connectWith(natsOptions* options)
{
    ConnectAttempt attempt;
    natsConnection* connection = nullptr;
    attempt.status = natsConnection_Connect(&connection, options);
    attempt.connection.reset(connection);
    if (attempt.status != NATS_OK)
        attempt.reason = lastErrorText(attempt.status);
    return attempt;
}

// Makes a finished attempt the current connection, or schedules the next one. Everything happens
// under m_lock, which swapConnection takes again on the same thread, so that mutex must stay
// recursive.
void MessagingController::applyConnectAttempt(ConnectAttempt attempt)
{
    static const char* const op = "applyConnectAttempt";
    std::lock_guard lock(m_lock);
    natsStatus status = attempt.status;
    bool connectedNow = false;
    if (attempt.connection) {
        // Ownership passes from the attempt to the shared handle made in setNatsConnection. The
        // raw pointer below stays valid while that handle is the current one.
        natsConnection* connection = attempt.connection.release();
        natsConnStatus connStatus = natsConnection_Status(connection);
        setNatsConnection(connection);
        if (connStatus == NATS_CONN_STATUS_CONNECTING) {
            LOG_INFO("[%1] NATS is connecting, wait for %2", op,
                     std::chrono::duration_cast<std::chrono::seconds>(m_timings.connectingWait));
            HX::Utilities::msleep(m_timings.connectingWait);
            // The status is read again once after the wait; a connection still not up by then is
            // released in the last branch.
            connStatus = natsConnection_Status(connection);
        }
        // Needs the connection to be installed already, because the check finds the node's address
        // through the current connection.
        if (connStatus == NATS_CONN_STATUS_CONNECTED && servesRevokedCertificate()) {
            setNatsConnection(nullptr);
            // Treated like a failed TLS handshake, so that the next attempt may first refresh the
            // revocation lists.
            status = NATS_SSL_ERROR;
            attempt.reason = QStringLiteral("the bus node presents a revoked certificate");
        } else if (connStatus == NATS_CONN_STATUS_CONNECTED) {
            jsOptions jsOpts;
            // Fills in the defaults, so it must come before the domain is set or it would wipe it.
            jsOptions_Init(&jsOpts);
            jsOpts.Domain = "server";
            jsCtx* js = nullptr;
            const natsStatus jsStatus = natsConnection_JetStream(&js, connection, &jsOpts);
            if (jsStatus == NATS_OK) {
                m_jetStream.reset(js);
                Q_EMIT jetStreamContextCreated(m_jetStream);
            } else {
                LOG_FATAL("[%1] error initiating JetStream: %2", op, natsStatus_GetText(jsStatus));
            }
            // Comes after the new context exists, as the subscriptions lost their native side when
            // the previous connection was swapped out.
            renewSubscriptions();
            // The library's own connect can't report this change, as the connection was not the
            // current one then; the call announces the new status by hand.
            onConnectedStatusChangedCB(connection);
            const std::string upstream = currentMessagingUpstream();
            if (!upstream.empty()) {
                LOG_INFO("[%1] Successfully connected to NATS: %2", op, upstream);
                connectedNow = true;
                Q_EMIT connected();
            } else {
                // The connection broke, or its address could not be read, between the status check
                // and here. It is given up and counts as not connected.
                setNatsConnection(nullptr);
            }
        } else {
            setNatsConnection(nullptr);
        }
        // The library may have reported success for a connection that was not kept; without this
        // the log would give OK as the reason for the failure.
        if (!connectedNow && status == NATS_OK)
            status = NATS_NOT_YET_CONNECTED;
    }
    // Success is judged by what is installed now. It resets the back-off, so the next loss starts
    // again from the shortest wait.
    if (currentConnection()) {
        m_sslFlag = false;
        m_reconnectTimer->stop();
        m_reconnectDelay = m_timings.initialReconnectDelay;
    } else {
        LOG_INFO("[%1] Not yet connected to NATS - connect status: %2; reason: %3", op, natsStatus_GetText(status),
                 attempt.reason.isEmpty() ? QStringLiteral("unknown") : attempt.reason);
        // Remembered for tryReconnect, which refreshes the revocation lists first after an SSL
        // failure. Another kind of failure clears it.
        m_sslFlag = status == NATS_SSL_ERROR;
        startReconnectTimer();
    }
}

// Looks at the certificate the node serves through a separate probe of the same address with the
// same client certificate. Without a revocation list in the trusted text there is nothing to
// compare, and the probe is spared.
bool MessagingController::servesRevokedCertificate() const
{
    const gpb_server::NatsConfiguration current = configuration();
    const QByteArray trusted = QByteArray::fromStdString(current.ca()) + Security::revocationListData();
    if (!trusted.contains("-----BEGIN X509 CRL-----"))
        return false;
    const std::string upstream = currentMessagingUpstream();
    const std::optional<QSslCertificate> served =
        servedCertificate(QString::fromStdString(upstream), QByteArray::fromStdString(current.client_certificate()),
                          QByteArray::fromStdString(current.client_private_key()), m_timings.relayProbeTimeout);
    if (!served) {
        LOG_WARN("[%1] Could not read the certificate of %2 to check it against the revocation lists",
                 "applyConnectAttempt", upstream);
        return false;
    }
    if (!revokedByListsIn(trusted, *served))
        return false;
    LOG_WARN("[%1] %2 presents a revoked certificate - dropping the connection", "applyConnectAttempt", upstream);
    return true;
}

// One full attempt in three steps: options under the lock, connecting without it, result applied
// under it again. The error count starts at zero so that errors of the last connection don't
// condemn the new one.
void MessagingController::openConnection()
{
    std::unique_ptr<natsOptions, void (*)(natsOptions*)> options{nullptr, &natsOptions_Destroy};
    {
        std::lock_guard lock(m_lock);
        m_errorCount = 0;
        options = createOptions(configuration(), m_timings.connectTimeout);
    }
    if (!options)
        return;
    // The attempt runs without the lock: it can last the whole connect time-out, and the
    // traffic side and the key-value readers take the lock from other threads.
    ConnectAttempt attempt = connectWith(options.get());
    // A process on its way down keeps nothing and says nothing: its end does not wait for an
    // attempt, so this may run while the process is already ending.
    if (isShutdownRequested())
        return;
    applyConnectAttempt(std::move(attempt));
}

// Takes ownership of the pointer; null just clears the current connection.
void MessagingController::setNatsConnection(natsConnection* connection)
{
    // The previous connection drains here unless someone still holds it.
    swapConnection(connection);
}

// Ends what depends on the old connection in a fixed order, then installs the new one. The old
// handle goes back to the caller, who thereby decides when and where its possibly long release
// runs.
NativeConnection MessagingController::swapConnection(natsConnection* connection)
{
    std::lock_guard lock(m_lock);
    LOG_DEBUG("[MessagingController::setNatsConnection] Clearing the NATS subscription objects");
    for (Entry& entry : m_subscriptions)
        entry.native.reset();
    LOG_DEBUG("[MessagingController::setNatsConnection] Clearing JetStream (including kv store)");
    // Emitted while the context is still alive, so that the key-value readers and writers can let
    // go of their stores before it is destroyed.
    Q_EMIT jetStreamContextGoingDown();
    m_jetStream.reset();
    LOG_DEBUG("[MessagingController::setNatsConnection] Settings the NATS connection");
    // Copied into the release function, which may run after the controller is gone and so must not
    // refer to it.
    const std::chrono::milliseconds drainTimeout = m_timings.drainTimeout;
    NativeConnection replacement =
        connection ? NativeConnection(connection, [drainTimeout](natsConnection* c) { releaseConnection(c, drainTimeout); })
                   : NativeConnection();
    {
        std::lock_guard guard(m_connectionLock);
        // After the swap the local handle holds the previous connection, and that is what gets
        // returned.
        m_connection.swap(replacement);
    }
    return replacement;
}

void MessagingController::startReconnectTimer()
{
    // One attempt scheduled at a time: a loss is reported by several callbacks (disconnected,
    // closed, a stale check, a request's time-out), and each must not step the back-off again.
    if (m_reconnectTimer->isActive())
        return;
    const qint64 d = m_reconnectDelay.count();
    const quint64 r = QRandomGenerator::global()->generate();
    // Adds a random 0 to a quarter of the delay, so that many clients losing the same node don't
    // return together. With a delay of 1000 the factor is 251, and 251 times a 32-bit random
    // number, shifted right by 32, gives 0 to 250: a wait of 1000 to 1250.
    const qint64 jitter = qint64(((quint64(d / 4) + 1) * r) >> 32);
    const std::chrono::milliseconds wait(d + jitter);
    LOG_INFO("[NATS] Not connected. Will retry in %1", wait);
    m_reconnectTimer->start(wait);
    // Doubles the base without the jitter, up to the maximum: from 1000 the next ones are 2000 and
    // 4000.
    m_reconnectDelay = std::min(m_reconnectDelay * 2, m_timings.maxReconnectDelay);
}

void MessagingController::tryReconnect(ReconnectMode mode)
{
    // Comes before the isUp check, because this mode is meant to run while a connection to the
    // server is working.
    if (mode == ReconnectMode::RelaysOnly) {
        connectToDravikIfReachable();
        return;
    }
    if (isUp())
        return;
    // After an SSL failure the revocation lists are refreshed before the retry, but not more often
    // than the configured spacing, however quickly the attempts follow. The first such failure
    // always refreshes, as the clock is not yet valid.
    if (m_sslFlag && (!m_lastRevocationRefresh.isValid()
                      || m_lastRevocationRefresh.elapsed() >= m_timings.revocationRefreshSpacing.count())) {
        m_lastRevocationRefresh.start();
        LOG_INFO("[NATS] Previous connection failed with an SSL error - refreshing the CRL before retrying");
        Security::updateRevokedSerialNumbersAndCheckCA(nullptr);
    }
    LOG_INFO("[NATS] Trying to connect again");
    openConnection();
}

// Starts and stops timers, so it must run on the controller's thread, and it blocks for the length
// of an attempt when the configuration changed.
void MessagingController::configureClientConnection(const gpb_server::NatsConfiguration& configuration)
{
    setDravikCheckTimer(configuration.servers_size() > 1);
    gpb_server::NatsConfiguration copy = configuration;
    bool changed = false;
    {
        std::lock_guard lock(m_lock);
        std::lock_guard guard(m_configurationLock);
        // An empty CA means that none was sent, not that trust is withdrawn: the one already held
        // is kept.
        if (copy.ca().empty())
            copy.set_ca(m_configuration.ca());
        // A new CA alone is stored but does not disturb a working connection; the next attempt
        // uses it.
        changed = !sameExceptCa(m_configuration, copy);
        m_configuration = copy;
    }
    if (changed) {
        LOG_INFO("[%1] Configuration changed", "configureClientConnection");
        openConnection();
    }
}

void MessagingController::setDravikCheckTimer(bool on)
{
    static const char* const op = "setDravikCheckTimer";
    // Starting a running timer begins its interval anew, so a configuration that arrives again
    // puts off the next check.
    if (on) {
        LOG_DEBUG("[%1] Start timer for dravik connection check", op);
        m_relayCheckTimer->start(m_relayCheckInterval);
    } else if (m_relayCheckTimer->isActive()) {
        LOG_DEBUG("[%1] Stop timer for dravik connection check", op);
        m_relayCheckTimer->stop();
    }
}

// Acts only while connected to the last server of the list. With {A, B, S} a connection to A or B
// is left alone, and one to S leads to a try of A and B. The addresses are compared as exact text.
void MessagingController::ensureConnectionToDravikIfAvailable()
{
    static const char* const op = "ensureConnectionToDravikIfAvailable";
    const gpb_server::NatsConfiguration current = configuration();
    if (current.servers_size() == 1)
        return;
    LOG_DEBUG("[%1] Check NATS connection with Dravik", op);
    const std::string upstream = currentMessagingUpstream();
    if (!upstream.empty() && current.servers_size() > 0 && upstream == current.servers(current.servers_size() - 1)) {
        LOG_INFO("[%1] NATS connection established to the server but there are draviks configured", op);
        tryReconnect(ReconnectMode::RelaysOnly);
    }
}

// Tries the draviks next to the current connection, which keeps working meanwhile and is replaced
// only once a new one is up.
void MessagingController::connectToDravikIfReachable()
{
    static const char* const op = "connectToDravikIfReachable";
    const gpb_server::NatsConfiguration relays = draviksOnly(configuration());
    if (relays.servers_size() == 0)
        return;
    std::unique_ptr<natsOptions, void (*)(natsOptions*)> options{nullptr, &natsOptions_Destroy};
    {
        std::lock_guard lock(m_lock);
        options = createOptions(relays, m_timings.relayProbeTimeout);
    }
    if (!options)
        return;
    // Without the lock, as in openConnection.
    ConnectAttempt attempt = connectWith(options.get());
    if (isShutdownRequested())
        return;
    std::lock_guard lock(m_lock);
    if (attempt.connection && natsConnection_Status(attempt.connection.get()) == NATS_CONN_STATUS_CONNECTED) {
        // Reset only on success: after a failed probe the old connection stays, and the errors
        // counted against it must still count.
        m_errorCount = 0;
        applyConnectAttempt(std::move(attempt));
        return;
    }
    LOG_INFO("[%1] No dravik reachable, keeping the current NATS connection - connect status: %2; reason: %3", op,
             natsStatus_GetText(attempt.status), attempt.reason.isEmpty() ? QStringLiteral("unknown") : attempt.reason);
}

void MessagingController::checkStaleConnection()
{
    // The copy keeps the connection alive through the flush, even if another thread replaces it
    // meanwhile.
    NativeConnection connection = currentConnection();
    if (!connection)
        return;
    int count = 0;
    if (isStale(connection.get(), &count))
        dropStaleConnection(std::move(connection), count);
}

// A flush is a round trip to the node, so this blocks for up to its time-out. The error count goes
// out as well, so that the log shows the number the decision was based on.
bool MessagingController::isStale(natsConnection* connection, int* errorCount) const
{
    *errorCount = m_errorCount.load();
    // At or past the limit: errors counted while a check was queued must not be lost.
    return natsConnection_FlushTimeout(connection, m_timings.staleFlushTimeout.count()) != NATS_OK
        || *errorCount >= m_errorLimit;
}

void MessagingController::dropStaleConnection(NativeConnection connection, int errorCount)
{
    NativeConnection dropped;
    // The flush may have taken long enough for the connection to be replaced; then nothing is
    // dropped and the newer one stays.
    if (connection == currentConnection()) {
        LOG_WARN("[%1] NATS detected a stale connection (with error count %2)...", "checkStaleConnection", errorCount);
        // Closed before anything else: ending its subscriptions and key watches, or draining
        // it, would wait on a peer that does not answer (a JetStream call per watch, the whole
        // drain time-out), and a stop meanwhile would wait with them.
        m_closing = connection.get();
        natsConnection_Close(connection.get());
        dropped = swapConnection(nullptr);
        // Its callbacks that come later name a connection that is no longer the current one.
        m_closing = nullptr;
        startReconnectTimer();
    }
    // Both references are let go at the end, after the reconnection is scheduled. The connection
    // is closed by now, so the release has nothing to drain.
    connection.reset();
    dropped.reset();
}

bool MessagingController::isUp() const
{
    const NativeConnection connection = currentConnection();
    return connection && natsConnection_Status(connection.get()) == NATS_CONN_STATUS_CONNECTED;
}

// Returns an empty string when there is no connection or its address can't be read.
std::string MessagingController::localIP() const
{
    const NativeConnection connection = currentConnection();
    if (!connection)
        return {};
    try {
        return localIpAndPort(connection.get()).first.toStdString();
    } catch (const std::exception& e) {
        // Closed by the process's own stop: nothing failed that anyone must see to.
        if (isShutdownRequested() || m_closing == connection.get())
            LOG_INFO("MessagingController::getLocalIP(): no local address, the connection was closed by the stop (%1)",
                     e.what());
        else
            LOG_FATAL("MessagingController::getLocalIP() failed with %1", e.what());
        return {};
    }
}

// Empty means not connected or not readable; callers treat the two alike. The buffer holds 256
// bytes with the terminator, and an address that doesn't fit comes back as an error and so as
// empty.
std::string MessagingController::currentMessagingUpstream() const
{
    const NativeConnection connection = currentConnection();
    if (!connection || natsConnection_Status(connection.get()) != NATS_CONN_STATUS_CONNECTED)
        return {};
    char buffer[256] = {};
    const natsStatus s = natsConnection_GetConnectedUrl(connection.get(), buffer, sizeof buffer);
    if (s != NATS_OK) {
        LOG_WARN("[%1] Error reading ConnectedURL: %2", "connectedServer", natsStatus_GetText(s));
        return {};
    }
    return std::string(buffer);
}

// The connection ends with the context object, and the callback runs on that object's thread. It
// is not given the status, so it has to ask for it.
void MessagingController::registerStatusChanged(QObject* context, std::function<void()> callback)
{
    connect(this, &MessagingController::statusChanged, context, [callback = std::move(callback)] { callback(); });
}

// Runs on a library thread, or directly from applyConnectAttempt. Reports about a replaced
// connection or one being closed on purpose are ignored by comparing pointers.
void MessagingController::onConnectedStatusChangedCB(natsConnection* connection)
{
    if (currentConnection().get() != connection || m_closing == connection)
        return;
    const natsConnStatus status = natsConnection_Status(connection);
    Q_EMIT statusChanged(status);
    // Queued to the controller's thread because the timers belong to it, and because a library
    // callback holds the live set's mutex, under which dropping a connection must not run.
    if (status != NATS_CONN_STATUS_CONNECTED)
        QMetaObject::invokeMethod(this, [this, connection] { onConnectionLost(connection); }, Qt::QueuedConnection);
}

void MessagingController::onConnectionLost(const natsConnection* connection)
{
    if (isShutdownRequested())
        return;
    // Queued: by now the connection may have been replaced already (a stale check, a
    // reconnection), and the working one that took its place must stay. Only compared, never
    // read: the lost one may be gone.
    const NativeConnection current = currentConnection();
    if (!current || current.get() != connection || natsConnection_Status(current.get()) == NATS_CONN_STATUS_CONNECTED)
        return;
    // Held until the function returns, so the reconnection is scheduled before the release of the
    // old connection can block.
    const NativeConnection dropped = swapConnection(nullptr);
    startReconnectTimer();
}

// Leads to a log line only. The reconnection comes from the status callback, which the library
// calls for the disconnection.
void MessagingController::onClosedCB(natsConnection* connection)
{
    if (currentConnection().get() != connection || m_closing == connection)
        return;
    QMetaObject::invokeMethod(this, [this] { onConnectionClosed(); }, Qt::QueuedConnection);
}

void MessagingController::onConnectionClosed()
{
    const NativeConnection connection = currentConnection();
    const char* text = nullptr;
    if (connection)
        natsConnection_GetLastError(connection.get(), &text);
    LOG_WARN("[NATS] Connection Closed - Last Error: %1", text);
}

// Serves as the disconnected, the reconnected and the retry callback alike; which of them it was
// is read from the connection's status afterwards.
void MessagingController::connectedStatusChangedCB(natsConnection* connection, void* closure)
{
    std::lock_guard guard(validControllersMutex());
    if (!isLive(closure))
        return;
    static_cast<MessagingController*>(closure)->onConnectedStatusChangedCB(connection);
}

void MessagingController::closedCB(natsConnection* connection, void* closure)
{
    LOG_INFO("[NATS] connection closed - %1, %2", quint64(reinterpret_cast<quintptr>(connection)),
             quint64(reinterpret_cast<quintptr>(closure)));
    std::lock_guard guard(validControllersMutex());
    if (!isLive(closure))
        return;
    static_cast<MessagingController*>(closure)->onClosedCB(connection);
}

void MessagingController::errorHandler(natsConnection* connection, natsSubscription* subscription, natsStatus status,
                                       void* closure)
{
    std::lock_guard guard(validControllersMutex());
    if (!isLive(closure))
        return;
    static_cast<MessagingController*>(closure)->onError(connection, subscription, status);
}

void MessagingController::onError(natsConnection* connection, natsSubscription* subscription, natsStatus status)
{
    QString description;
    // An error can come from a connection that is already closed and has no local address; the
    // report then carries the reason in its place.
    try {
        const auto [ip, port] = localIpAndPort(connection);
        description = qstr("%1:%2", ip, port);
    } catch (const std::exception& e) {
        description = qstr("{could not get ip/port: %1}", e.what());
    }
    const QString named = describeSubscription(subscription);
    const bool current = currentConnection().get() == connection;
    // Messages the library read and dropped because a receiver fell behind (anyone who may
    // publish on the device's subjects can make it so) arrived on a connection that works: no
    // sign of a dead one, and said once per subscription, then summed.
    if (status == NATS_SLOW_CONSUMER) {
        sayRepeated(LogLevel::WARN, qstr("error %1 %2", int(status), named),
                    qstr("[NATS] Error on connection %1 subscription %2: %3 (current conn %4): the library dropped "
                         "messages a receiver could not take in time",
                         description, named, natsStatus_GetText(status), current ? "true" : "false"));
        return;
    }
    const int n = ++m_errorCount;
    sayRepeated(LogLevel::WARN, qstr("error %1 %2", int(status), named),
                qstr("[NATS] Error #%1 on connection %2 subscription %3: %4 (current conn %5)", n, description, named,
                     natsStatus_GetText(status), current ? "true" : "false"));
    // One check waiting at a time: a burst of errors must not queue a flush per error.
    if (!m_staleCheckQueued.exchange(true))
        QMetaObject::invokeMethod(this, [this] {
            m_staleCheckQueued = false;
            checkStaleConnection();
        }, Qt::QueuedConnection);
}

} // namespace msg::nats
