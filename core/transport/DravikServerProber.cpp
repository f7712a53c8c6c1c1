/*
 * Probes the configured relays in repeated cycles and publishes the outcome as a list. probe()
 * restarts the timer and hands a fresh list with a self-contained functor to the thread pool; the
 * future watcher then calls updateServerStatus, which swaps the list and emits both old and new.
 * Pool threads work on copies, so m_statuses and m_config are touched on the owning thread only.
 */
#include "core/transport/DravikServerProber.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/ClientSecurityContext.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include <QElapsedTimer>
#include <QTimerEvent>
#include <QtConcurrent/QtConcurrentMap>

namespace HX {

namespace {

void countRejectedConnection(const QString& host, quint16 port)
{
    Monitoring::Builder<Monitoring::Counter> builder("rejected_connections");
    builder.Help("number of rejection connections");
    const std::string upstream = QStringLiteral("%1:%2").arg(host).arg(port).toStdString();
    // The count is kept per host:port. One attempt that tries both ports can raise it twice.
    Monitoring::Counter(builder.create().Add({{"upstream", upstream}})).increment();
}

} // namespace

bool DravikServerProber::defaultConnector(const QString& host, quint16 port, bool managementServer,
                                          const ClientSecurityContext& base)
{
    // Probes running in parallel share the base, so the judge and CA certificates are set on a
    // copy.
    ClientSecurityContext context = base;
    if (managementServer) {
        context.setJudge(&HX::sslServerErrorCallback);
    } else {
        context.configuration().setCaCertificates(Security::caForClientsCerts());
        context.setJudge(&HX::dravikSSLErrorCallback);
    }
    SslSocketHandle socket = SocketMan::getSocket(host, port, context, SslSocketModeDefault, true, nullptr);
    if (!socket)
        return false;
    // Nothing is ever sent on a probe connection. Freed here and now: probes run on pool
    // threads without an event loop, where a deferred deletion would wait for the thread's end.
    SslSocket* probe = socket.release();
    probe->abort();
    delete probe;
    return true;
}

DravikServerStatus DravikServerProber::ProbeFunctor::operator()(DravikServerStatus status) const
{
    // The worst result is assumed first, so each way out without a connection reports Unreachable
    // with latency -1.
    status.status = DravikServerStatus::Unreachable;
    status.latencyMs = -1;
    const bool managementServer = status.host.compare(server.host, Qt::CaseInsensitive) == 0;
    // A relay listed on port 5000 is tried on 5004, the management server on 5002; the listed port
    // is the fallback.
    const quint16 offset = !useAlternatePort ? 0 : (managementServer ? 2 : 4);
    const std::shared_ptr<const ClientSecurityContext> base =
        context ? context : std::make_shared<const ClientSecurityContext>(true, nullptr);
    // The lambda holds its own reference to the context, which keeps it alive even when the prober
    // is gone.
    const Connector connect = connector ? connector : Connector([base](const QString& host, quint16 port, bool server) {
        return DravikServerProber::defaultConnector(host, port, server, *base);
    });

    // The condition is tested at the end, so one attempt is made even when attempts is 0.
    quint32 attempt = 0;
    do {
        if (attempt > 0 && attemptDelay.count() > 0 && !sleepUnlessShutdown(attemptDelay))
            break;
        // Started anew for each attempt, so pauses and earlier failures do not count as latency.
        QElapsedTimer elapsed;
        elapsed.start();
        bool reached = false;
        if (useAlternatePort) {
            if (connect(status.host, static_cast<quint16>(status.port + offset), managementServer)) {
                status.status = DravikServerStatus::Reachable;
                status.latencyMs = static_cast<qint32>(elapsed.elapsed());
                status.viaAlternatePort = true;
                reached = true;
            } else {
                countRejectedConnection(status.host, status.port);
            }
        }
        // The clock keeps running across the fallback: 300 ms lost on the alternate port and 40 ms
        // here give a latency of 340.
        if (!reached) {
            if (connect(status.host, status.port, managementServer)) {
                status.status = DravikServerStatus::Reachable;
                status.latencyMs = static_cast<qint32>(elapsed.elapsed());
            } else {
                countRejectedConnection(status.host, status.port);
            }
        }
        ++attempt;
    } while (status.status != DravikServerStatus::Reachable && attempt < attempts && !isShutdownRequested());
    return status;
}

DravikServerProber::DravikServerProber(const DravikConnectorConfig& config, Security* identity,
                                       const DravikServerStatus& server, QObject* parent)
    : QObject(parent), m_identity(identity), m_server(server), m_config(config)
{
    // Until the first cycle ends, the relays are listed as unknown. Nothing is probed before
    // probe() is called.
    m_statuses = freshStatuses();
    connect(&m_watcher, &QFutureWatcher<DravikServerStatus>::finished, this, &DravikServerProber::updateServerStatus);
}

DravikServerProber::~DravikServerProber()
{
    // A running cycle is abandoned, not waited for: against a relay that never answers it can
    // take minutes, and the owner replaces its prober on the main thread. The cycle's attempts
    // hold copies of what they use and end on their own time-outs (or the shutdown flag);
    // relays not yet started are skipped.
    m_watcher.disconnect(this);
    m_watcher.future().cancel();
}

QList<DravikServerStatus> DravikServerProber::freshStatuses() const
{
    // No result of an earlier cycle is carried over: entries start as unknown, with latency -1 and
    // the alternate-port flag off.
    QList<DravikServerStatus> list;
    list.reserve(m_config.entries.size());
    for (const DravikConnectorConfig::Entry& entry : m_config.entries)
        list.append(DravikServerStatus(entry.host, entry.port));
    return list;
}

void DravikServerProber::probe()
{
    // Stopping the old timer keeps a manual call from leaving two running, and counts the interval
    // from now.
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    probeImpl();
    m_timerId = startTimer(m_config.probeInterval, Qt::CoarseTimer);
}

void DravikServerProber::probeImpl()
{
    LOG_DEBUG("Checking the status of all servers.");
    // The functor carries the settings by value, so a later change to m_config affects the next
    // cycle and not the running one.
    ProbeFunctor functor;
    functor.useAlternatePort = m_config.useAlternatePort;
    functor.attempts = m_config.attempts;
    functor.attemptDelay = m_config.attemptDelay;
    functor.server = m_server;
    functor.identity = m_identity;
    if (m_identity)
        functor.context = std::make_shared<const ClientSecurityContext>(*m_identity->securityContext());
    functor.connector = m_connector;
    // Every cycle is a new future: the watcher follows it and drops the one before, which runs
    // to its end unreported.
    m_watcher.setFuture(QtConcurrent::mapped(freshStatuses(), functor));
}

void DravikServerProber::setProbeInterval(std::chrono::milliseconds interval)
{
    // An unchanged interval returns early, as a restart would push back the probe already due.
    if (interval == m_config.probeInterval)
        return;
    m_config.probeInterval = interval;
    // Without a running timer the value is just stored, and the next probe() uses it.
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = startTimer(m_config.probeInterval, Qt::CoarseTimer);
    }
}

void DravikServerProber::notifyServerUnreachable(const DravikServerStatus& status)
{
    // No signal is sent, and the mark lasts until the next cycle replaces the list. A server not
    // in the list is ignored.
    const qsizetype at = m_statuses.indexOf(status);
    if (at >= 0)
        m_statuses[at].status = DravikServerStatus::Unreachable;
}

void DravikServerProber::updateServerStatus()
{
    const QList<DravikServerStatus> previous = m_statuses;
    // Results come in the order of the input, so the list keeps the configuration order however
    // the probes finish.
    m_statuses = m_watcher.future().results();
    LOG_DEBUG("Server status updated.");
    emit statusUpdated(m_statuses, previous);
}

void DravikServerProber::timerEvent(QTimerEvent* event)
{
    if (m_timerId != -1 && event->timerId() == m_timerId) {
        // probe() replaces the timer, so the identifier in this event is stale afterwards.
        probe();
        return;
    }
    QObject::timerEvent(event);
}

} // namespace HX
