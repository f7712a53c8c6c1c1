#pragma once
// Keeps a picture of which configured relays can be reached and how fast: on every probe
// cycle each relay gets a TLS connection attempt on a thread of the global pool (in parallel),
// and the new list of statuses is announced on the owning thread. Only the newest cycle is
// reported; a cycle still running when the prober is destroyed is abandoned (it ends on
// its own time-outs, unreported), so destruction never waits for a relay.

#include "core/transport/DravikConnectorConfig.h"
#include "core/transport/DravikServerStatus.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class Security;

namespace HX {

class ClientSecurityContext;

class DravikServerProber : public QObject {
    Q_OBJECT

public:
    // Opens one connection to host:port (plain mode, aborted at once on failure) and closes
    // it again; true when it connected and completed the TLS handshake. Runs on a pool thread.
    using Connector = std::function<bool(const QString& host, quint16 port, bool managementServer)>;

    struct ProbeFunctor {
        using result_type = DravikServerStatus;

        bool useAlternatePort = false;
        quint32 attempts = 1;
        std::chrono::milliseconds attemptDelay{0};
        DravikServerStatus server;
        Security* identity = nullptr;
        // The identity's TLS settings, copied on the owning thread when the cycle starts, so
        // the probes never read the shared context while the main thread changes it.
        std::shared_ptr<const ClientSecurityContext> context;
        Connector connector;

        DravikServerStatus operator()(DravikServerStatus status) const;
    };

    DravikServerProber(const DravikConnectorConfig& config, Security* identity, const DravikServerStatus& server,
                       QObject* parent);
    ~DravikServerProber() override;

    // Runs one cycle now and probes again every probeInterval from here.
    void probe();
    void setProbeInterval(std::chrono::milliseconds interval);
    void notifyServerUnreachable(const DravikServerStatus& status);

    QList<DravikServerStatus> statuses() const { return m_statuses; }
    const DravikConnectorConfig& config() const { return m_config; }
    bool isProbeTimerRunning() const { return m_timerId != -1; }

    // The connection attempt used by the probes; the default goes through HX::SocketMan with
    // the identity's TLS settings. Tests put their own in place.
    void setConnector(Connector connector) { m_connector = std::move(connector); }
    static bool defaultConnector(const QString& host, quint16 port, bool managementServer,
                                 const ClientSecurityContext& base);

signals:
    void statusUpdated(const QList<HX::DravikServerStatus>& current, const QList<HX::DravikServerStatus>& previous);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void probeImpl();
    void updateServerStatus();
    QList<DravikServerStatus> freshStatuses() const;

    Security* m_identity;
    DravikServerStatus m_server;
    DravikConnectorConfig m_config;
    QList<DravikServerStatus> m_statuses;
    int m_timerId = -1;
    QFutureWatcher<DravikServerStatus> m_watcher;
    Connector m_connector;
};

} // namespace HX
