#pragma once
// The bus controller: the daemon's one implementation of msg::MessagingControllerBase over
// nats.c. It keeps one TLS connection (relays first, the management server last), reconnects
// on its own with back-off and jitter (the library's reconnection is off), looks for a relay
// again while attached to the server, drops stale connections, and carries requests,
// replies, publications, subscriptions and key-value access.
//
// Threads: construction, timers and configureClientConnection in the controller's own thread
// (the daemon gives it one, so that a connect attempt never blocks the main thread); the
// interface operations from any thread; library callbacks on the library's threads, which
// reach a live controller only through the registry of live controllers. Connect attempts run
// without the recursive lock.
// Locks, in order: the recursive lock; then the handler's, a key-value reader's and a watch
// record's. Two small leaf locks guard the connection handle and the stored configuration so
// that a key watch thread (joined under the recursive lock) never waits for it.

#include "core/foundation/RepeatedLines.h"
#include "core/messaging/ClientMessageSecurityHandlerBase.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/ServerMessageSecurityHandlerBase.h"
#include "core/messaging/nats/DeliveryBudget.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QTimer>

#include <nats/nats.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <initializer_list>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(natsConnStatus)

namespace msg::nats {

using JetStreamContext = std::unique_ptr<jsCtx, void (*)(jsCtx*)>;
using NativeConnection = std::shared_ptr<natsConnection>;

class MessagingController : public MessagingControllerBase {
    Q_OBJECT

public:
    enum class ReconnectMode { Normal = 0, RelaysOnly = 1 };

    // Delays and time-outs; the defaults are the production values. Tests shorten them.
    struct Timings {
        std::chrono::milliseconds initialReconnectDelay{2000};
        std::chrono::milliseconds maxReconnectDelay{300000};
        std::chrono::milliseconds connectTimeout{20000};
        std::chrono::milliseconds relayProbeTimeout{5000};
        std::chrono::milliseconds pingInterval{20000};
        std::chrono::milliseconds staleFlushTimeout{3000};
        std::chrono::milliseconds publishRetryPause{3000};
        std::chrono::milliseconds connectingWait{2000};
        std::chrono::milliseconds revocationRefreshSpacing{30000};
        // How long a dropped connection may drain before the library closes it.
        std::chrono::milliseconds drainTimeout{30000};
        // How often the controller's thread looks whether the process is stopping.
        std::chrono::milliseconds shutdownWatch{250};
        // When a stream message a full receiver could not take comes again.
        std::chrono::milliseconds redeliveryDelay{5000};
    };

    struct ConnectAttempt {
        std::unique_ptr<natsConnection, void (*)(natsConnection*)> connection{nullptr, &natsConnection_Destroy};
        natsStatus status = NATS_OK;
        QString reason;
    };

    explicit MessagingController(QObject* parent = nullptr);
    ~MessagingController() override;

    // Test seam: call before the first configuration.
    void setTimings(const Timings& timings);
    const Timings& timings() const { return m_timings; }

    void configureClientConnection(const gpb_server::NatsConfiguration& configuration);
    virtual void tryReconnect(ReconnectMode mode);

    // A consistent copy of the stored configuration, without waiting for the recursive lock.
    gpb_server::NatsConfiguration configuration() const;

    void setClientMessageSecurityHandler(std::unique_ptr<ClientMessageSecurityHandlerBase> handler);
    void setServerMessageSecurityHandler(std::unique_ptr<ServerMessageSecurityHandlerBase> handler);

    // The interface.
    Message request(const Message& request, const std::chrono::milliseconds& timeout, const Headers& headers) override;
    void reply(const Message& request, const QByteArray& payload, const Headers& headers) override;
    void replyError(const Message& request, int code, const std::string& description, const QByteArray& payload,
                    const Headers& headers) override;
    std::string localIP() const override;
    bool isUp() const override;
    void registerStatusChanged(QObject* context, std::function<void()> callback) override;
    std::string currentMessagingUpstream() const override;
    void publish(const Message& message) override;
    std::unique_ptr<KeyValueReaderBase> createKeyValueReader(const QString& bucket) const override;
    std::unique_ptr<KeyValueWriterBase> createKeyValueWriter(const QString& bucket) const override;
    void addEncryptedSubject(const QByteArray& subjectPattern) override;
    void subscribeTo(Subscription* subscription) override;
    RequestCheck awaitRequestRecorded(const Message& request, QString* why) override;

    // A reply of headers alone, on the connection of the moment.
    void replyWithHeaders(const QByteArray& replySubject,
                          std::initializer_list<std::pair<const char*, QByteArray>> headers) const;
    void replyWithNoResponder(const QByteArray& replySubject) const;
    // An error reply, unprotected, saying that the command ran but its answer cannot be sent.
    void replyRanUnprotected(const QByteArray& replySubject, const char* why) const;

    // For tests and diagnostics.
    std::chrono::milliseconds reconnectDelay() const { return m_reconnectDelay; }
    bool reconnectScheduled() const { return m_reconnectTimer->isActive(); }
    std::chrono::milliseconds scheduledReconnectInterval() const { return m_reconnectTimer->intervalAsDuration(); }
    bool relayCheckRunning() const { return m_relayCheckTimer->isActive(); }
    int errorCount() const { return m_errorCount.load(); }
    // What the receivers have been handed and not finished with (bounded, see DeliveryBudget).
    const DeliveryBudget& deliveryBudget() const { return m_budget; }
    // Test seam: call before the first configuration.
    void setDeliveryLimits(DeliveryBudget::Limits perReceiver, DeliveryBudget::Limits overall);
    // Runs `use` with the current JetStream context (null without one) under the lock.
    void withJetStream(const std::function<void(jsCtx*)>& use) const;

    // Native message helpers shared with the protection handler.
    static std::shared_ptr<void> ownNatsMessage(natsMsg* message);
    static std::shared_ptr<natsMsg> toNatsMessage(const Message& message);
    static Message fromNatsMessage(natsMsg* message);
    static Message fromNatsMessage(natsMsg* message, std::shared_ptr<void> handle);

    // The stream consumer: a stream message's copy owns the library's message until its
    // receiver acknowledges it (after it keeps it), by its reply subject on the connection of
    // the moment; the library's message is never asked to, since it names its subscription,
    // which a connection change frees.
    void acknowledge(const std::vector<Message>& messages) override;
    std::chrono::milliseconds acknowledgementWait() const override;

private:
    // The stream branch of onMessage, under the lock.
    void onStreamMessage(Subscription* subscription, natsMsg* message);
    // End of the stream consumer's block.

Q_SIGNALS:
    void statusChanged(natsConnStatus status);
    void jetStreamContextCreated(const msg::nats::JetStreamContext& context);
    void jetStreamContextGoingDown();
    void connected();

public:
    // Steps of the connection side, public for the relay check and tests.
    void ensureConnectionToDravikIfAvailable();
    void checkStaleConnection();
    void retrySubscriptions();

private:
    // Ends a native subscription, after its name has left the record that onError reads.
    struct EndSubscription {
        MessagingController* owner = nullptr;
        void operator()(natsSubscription* subscription) const;
    };
    using NativeSubscription = std::unique_ptr<natsSubscription, EndSubscription>;
    struct Entry {
        Subscription* subscription;
        NativeSubscription native;
    };

    std::unique_ptr<natsOptions, void (*)(natsOptions*)> createOptions(const gpb_server::NatsConfiguration& configuration,
                                                                       std::chrono::milliseconds connectTimeout);
    static gpb_server::NatsConfiguration draviksOnly(const gpb_server::NatsConfiguration& configuration);
    static ConnectAttempt connectWith(natsOptions* options);
    void applyConnectAttempt(ConnectAttempt attempt);
    void openConnection();
    // nats.c does not apply revocation lists: the served certificate is checked here.
    bool servesRevokedCertificate() const;
    void setNatsConnection(natsConnection* connection);
    // As setNatsConnection, but hands the previous connection back, so that the caller can let
    // it drain outside the lock.
    NativeConnection swapConnection(natsConnection* connection);
    // The liveness check alone, without consequences; safe on any thread.
    bool isStale(natsConnection* connection, int* errorCount) const;
    // In the controller's thread: drops `connection` when it is still the current one, and
    // schedules the reconnection.
    void dropStaleConnection(NativeConnection connection, int errorCount);
    void startReconnectTimer();
    // The process is stopping: the connection is closed at once, so that nothing (a request on
    // another thread, a drain, a drop) waits for a peer that may never answer.
    void closeForShutdown();
    void setDravikCheckTimer(bool on);
    void connectToDravikIfReachable();
    NativeConnection currentConnection() const;

    NativeSubscription natsSubscribe(Subscription* subscription);
    void renewSubscriptions();
    void removeSubscription(QObject* subscription);
    Message decryptMessage(const Message& message) const;
    // Under the lock.
    bool isProtectedSubject(const QByteArray& subject) const;

    void onConnectedStatusChangedCB(natsConnection* connection);
    void onClosedCB(natsConnection* connection);
    void onConnectionClosed();
    // In the controller's thread, after a callback said `connection` is no longer connected.
    void onConnectionLost(const natsConnection* connection);
    void onMessage(natsSubscription* subscription, natsMsg* message);
    void onError(natsConnection* connection, natsSubscription* subscription, natsStatus status);

    static void closedCB(natsConnection* connection, void* closure);
    static void connectedStatusChangedCB(natsConnection* connection, void* closure);
    static void msgHandler(natsConnection* connection, natsSubscription* subscription, natsMsg* message, void* closure);
    static void errorHandler(natsConnection* connection, natsSubscription* subscription, natsStatus status, void* closure);
    static bool isLive(void* controller);
    static void subscriptionComplete(void* closure);
    void trackDeliveries(natsSubscription* native);
    // Whose share of the delivery budget a message on `subject` takes.
    static const void* budgetKey(const Subscription* subscription, const char* subject);
    NativeSubscription held(natsSubscription* native, const QByteArray& subject);
    // What an error callback may say of a subscription: the library hands a pointer that may
    // name one already freed (a key watch's, ended by a drop), so it is never read, only looked
    // up among the controller's own.
    QString describeSubscription(const natsSubscription* subscription) const;
    // A line that can repeat (a forged message, a retried subscription, a full receiver): said
    // once per key, then summed. `retried` ones are summed at most once an hour.
    void sayRepeated(LogLevel level, const QString& key, const QString& text, bool retried = false) const;

    mutable std::recursive_mutex m_lock;
    // Before the subscriptions: their ends use it.
    mutable std::mutex m_namesLock; // leaf: the names below
    QHash<const natsSubscription*, QPair<QByteArray, quint64>> m_subscriptionNames;
    mutable std::mutex m_connectionLock;  // leaf: the handle below
    NativeConnection m_connection;
    JetStreamContext m_jetStream{nullptr, &jsCtx_Destroy};
    std::vector<Entry> m_subscriptions;
    mutable std::mutex m_configurationLock;  // leaf: the configuration below
    gpb_server::NatsConfiguration m_configuration;
    std::unique_ptr<ServerMessageSecurityHandlerBase> m_serverHandler;
    std::unique_ptr<ClientMessageSecurityHandlerBase> m_clientHandler;
    QTimer* m_reconnectTimer;
    std::chrono::milliseconds m_reconnectDelay{2000};
    QTimer* m_relayCheckTimer;
    int m_relayCheckInterval = 3600000;
    QTimer* m_retryTimer;
    qint64 m_ackWaitNs = 60000LL * 1000000LL;
    QHash<QByteArray, QRegularExpression> m_encryptedSubjects;
    // What the patterns say of subjects seen lately, under the lock.
    static constexpr qsizetype kProtectedSubjectsKept = 256;
    mutable QHash<QByteArray, bool> m_protectedSubjects;
    const int m_errorLimit = 3;
    std::atomic<int> m_errorCount{0};
    std::atomic<bool> m_staleCheckQueued{false};
    bool m_sslFlag = false;
    QElapsedTimer m_lastRevocationRefresh;
    // Native subscriptions whose delivery thread may still call onMessage; the destructor
    // waits for them, since deliveries are not gated by the registry.
    std::mutex m_deliveryLock;
    std::condition_variable m_deliveriesDone;
    int m_liveDeliveries = 0;
    Timings m_timings;
    DeliveryBudget m_budget;
    // The connection being closed because it is dead: its library callbacks change nothing.
    std::atomic<natsConnection*> m_closing{nullptr};
    QTimer* m_shutdownTimer;
    mutable std::mutex m_linesLock; // leaf: the two below
    mutable RepeatedLines m_lines{QStringLiteral("NATS")};
    mutable RepeatedLines m_retriedLines{QStringLiteral("NATS"), 3600};
};

// The local address and port of a library connection; throws std::runtime_error.
std::pair<QString, int> localIpAndPort(natsConnection* connection);
// The library's last error text of this thread, or the status text.
QString lastErrorText(natsStatus status);

} // namespace msg::nats
