#pragma once
// Where a request of the binary protocol goes when the routing sends it to the relay side, and
// the TLS connections to get there. Keeps the configured relays and the management server, has
// a prober measure the relays in the background, and holds the current upstream: the relay in
// use, or the server when no relay is usable. The request loops move the current upstream on
// when a relay fails (forceNext), fall back to the server (forceServer) and start the list
// again after a complete failure (resetUpstreamList); while a loop runs, probe results move
// nothing until it ends, but a relay they show unreachable is left at the loop's next try
// (skipDeadUpstream), so a dead relay costs one try rather than the whole retry schedule.
//
// Lives on the main thread; owned by the server connection, which configures it from the
// configuration. The upstream list, its positions and the current upstream are guarded by a
// mutex for the readers currentUpstream*(), which the inventory calls from a pool thread. The
// loop bracket is main-thread state without a lock.

#include "QtClient/server/RequestRouting.h"

#include "core/transport/DravikConnectorConfig.h"
#include "core/transport/DravikServerPickStrategy.h"
#include "core/transport/DravikServerProber.h"
#include "core/transport/DravikServerStatus.h"
#include "core/transport/SocketMan.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace HX {
class PrefManager;
}

namespace HX::client {

class Connector : public QObject {
    Q_OBJECT

public:
    // A relay transfer that brings less than this while it is waited on for two I/O (or HTTP
    // transfer) time-outs is left as one that stopped answering: a trickle never times out.
    static constexpr qint64 kRelayFloorBytesPerSecond = 8 * 1024;
    struct Config : HX::DravikConnectorConfig {
        // Empty (no host, port 0) when the server is not set or its primary port is 0.
        HX::DravikConnectorConfig::Entry server;

        // The prober's configuration: every relay entry equal to the server entry left out.
        HX::DravikConnectorConfig excludedServer() const;
        // Relays "dravik1".."dravik5" that are set, at their port + 1; the server at its
        // primary port + 2. Read in one section under the configuration's lock.
        static Config fromPrefs(const HX::PrefManager& prefs);
    };

    explicit Connector(QObject* parent);
    ~Connector() override;

    void configure(const HX::PrefManager& prefs);
    void configure(const Config& config);

    // Destination 1: the server's endpoint; 0: the current upstream; anything else: empty.
    // directTls asks for the socket's direct mode (bulk downloads), where it can be had.
    HX::SslSocketHandle socket(RequestDestination destination, bool directTls = false);
    HX::SslSocketHandle serverSocket(bool directTls = false);
    HX::SslSocketHandle currentUpstreamSocket(bool directTls = false);
    // A relay connection trusts the CA for clients and uses the relay judge; a connection to
    // the server keeps the shared context's CA settings and uses the server judge.
    HX::SslSocketHandle socket(const HX::DravikServerStatus& endpoint, bool directTls = false);

    // The request-loop bracket; loops may nest, only the outermost sets the loop start.
    void initLoop();
    void exitLoop();
    bool inLoop() const { return loopDepth_ > 0; }

    // Next upstream in list order, wrapping, and the server once the loop start comes round
    // again; false when already on the server.
    bool forceNext();
    // False when already on the server.
    bool forceServer();
    // Back to the first relay of the list (the server when it is empty).
    void resetUpstreamList(const char* requester);
    // Inside a loop, before another try: when probe results that came during the loop show the
    // current relay unreachable, moves on as forceNext does and returns true (the loop then
    // starts its retries afresh on the new upstream).
    bool skipDeadUpstream();
    // Before a retry wait: when the current relay was left because it cut a reply short (its
    // failure, and no sign the line is slow), moves on as skipDeadUpstream does at once, so the
    // next upstream is asked without the wait. A relay left for other causes keeps the schedule.
    bool skipCutUpstream();
    // The one rule for a relay that fails a request, whichever path asks: a relay whose
    // connection cannot be opened (refused, closed or timed out in the handshake), whose read
    // timed out in the middle of an exchange, or whose transfer crawled below the socket's
    // progress floor counts as one the prober found unreachable. Inside a loop the next try
    // goes on to the next upstream (skipDeadUpstream); afterwards the relay stays out of the
    // list until a probe reaches it again. The socket opening does it by itself; a path calls
    // leaveIfFailed with the socket of a failed exchange: true when the relay was left.
    bool leaveIfFailed(const HX::SslSocket* socket);
    // The same rule for a reply that came short because the far end ended the connection
    // (closed or reset it) before the reply was whole: a relay doing so is left. A path calls it
    // only after a read came short, never after a whole reply (a relay may close then).
    bool leaveIfCut(const HX::SslSocket* socket);
    void upstreamTimedOut(const QString& host, quint16 port);
    // A relay host that a failure took out of use (the HTTP path, on its own port), until the
    // next probe results come; any thread.
    void relayHostFailed(const QString& host, const QString& why);
    bool relayHostUsable(const QString& host) const;

    // "host:port" of the current upstream; any thread.
    QString currentUpstream() const;
    QString currentUpstreamHost() const;
    quint16 currentUpstreamPort() const;

    // Inspection; any thread.
    HX::DravikServerStatus currentUpstreamEndpoint() const;
    HX::DravikServerStatus serverStatus() const;
    QList<HX::DravikServerStatus> upstreamList() const;
    HX::DravikServerProber* prober() const { return prober_; }

    // Tests: the connection attempt every prober made from now on uses (empty: the real one).
    static void setProbeConnectorForTests(HX::DravikServerProber::Connector connector);
    // Tests: the I/O time-out (ms) of every socket the connector opens from now on; 0 keeps the
    // socket's own (30000 ms).
    static void setIOTimeoutForTests(int msecs);
    // Tests, the connector's thread: the prober goes with its pending probe and its timer, as
    // before the first configure (which makes a new one), so that a connector that outlives a
    // test probes nothing in the next one.
    void stopProbingForTests();

Q_SIGNALS:
    // The new upstream list, when probe results moved the current upstream to the list's head
    // or to the server.
    void serverStatusUpdated(const QList<HX::DravikServerStatus>& statuses);
    void currentUpstreamChanged();

private:
    // Call with the mutex held; true when the current upstream changed. The change is
    // announced (announce) only after the mutex is released, so that a receiver may read the
    // current upstream.
    bool updateCurrentUpstreamEndpoint(bool toServer);
    void announce(bool changed);
    void onSrvStatesChanged(const QList<HX::DravikServerStatus>& newStatuses,
                            const QList<HX::DravikServerStatus>& previousStatuses);

    QString serverHost_;
    quint16 serverPort_ = 0;
    HX::DravikServerProber* prober_ = nullptr;
    mutable QMutex mutex_;
    std::unique_ptr<HX::DravikServerPickStrategy> strategy_;
    QList<HX::DravikServerStatus> dravikStates_;
    HX::DravikServerStatus serverStatus_;
    // Positions in dravikStates_; dravikStates_.size() is the end, standing for the server.
    qsizetype current_ = 0;
    qsizetype loopStart_ = 0;
    HX::DravikServerStatus currentUpstreamEndpoint_;
    qint32 loopDepth_ = 0;
    // True when the endpoint was the current relay and is now left.
    bool markUnreachable(const HX::DravikServerStatus& endpoint, const QString& why);
    // The endpoint a socket of this connector was opened to.
    static HX::DravikServerStatus endpointOf(const HX::SslSocket* socket);

    // Relay hosts left by the HTTP path since the last probe results.
    QStringList failedHosts_;
    // The newest probe results that came while a loop ran; applied when it ends.
    std::optional<QList<HX::DravikServerStatus>> resultsInLoop_;
    // The relay leaveIfCut last left, until a loop moves on from it (under mutex_).
    std::optional<std::pair<QString, quint16>> cutUpstream_;
    // Milliseconds of the one clock; -1 until probe results first changed the list.
    qint64 lastProbeUpdateTime_ = -1;
};

} // namespace HX::client
