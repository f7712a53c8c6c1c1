/*
 * Polls the service's health endpoint and feeds the answers back into the service: start arms the
 * timer, its ticks call forceHeartBeat, and the reply handler reports to the service. The service
 * pointer is not owned and must stay valid as long as the worker can beat or receive a reply.
 */
#include "core/http/HeartBeatWorker.h"

#include "core/http/DjangoService.h"
#include "core/http/NetworkManager.h"

#include <QTimerEvent>

namespace HX {

HeartBeatWorker::HeartBeatWorker(DjangoService* service)
    : m_service(service)
{
}

HeartBeatWorker::~HeartBeatWorker() = default;

void HeartBeatWorker::start()
{
    // The timer must be armed first, because forceHeartBeat returns at once while it is inactive.
    m_timer.start(kIntervalMs, Qt::CoarseTimer, this);
    forceHeartBeat();
}

void HeartBeatWorker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        forceHeartBeat();
}

void HeartBeatWorker::forceHeartBeat()
{
    if (!m_timer.isActive())
        return;
    const QString version = m_service->version();
    const QString query = version.isEmpty() ? QString() : QStringLiteral("?version=%1").arg(version);
    const QNetworkRequest request = m_service->request(QStringLiteral("api/health_check%1").arg(query));
    // A local copy lets the handler capture the service pointer itself instead of this worker.
    DjangoService* service = m_service;
    // A new request each tick, whether or not the last one has answered.
    NetworkManager::get(request, this, std::function<void(const NetworkReply&)>(
                                           [service](const NetworkReply& reply) { service->setServiceHealthStatus(reply); }));
}

} // namespace HX
