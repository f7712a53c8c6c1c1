/*
 * Folds a burst of newConnection signals into one queued call of m_take, with m_scheduled telling
 * that a call is already waiting.
 */
#include "core/foundation/AcceptBetweenTurns.h"

#include <QMetaObject>
#include <QTcpServer>

namespace HX {

AcceptBetweenTurns::AcceptBetweenTurns(QTcpServer& server, std::function<void()> take, QObject* parent)
    : QObject(parent)
    , m_take(std::move(take))
{
    connect(&server, &QTcpServer::newConnection, this, &AcceptBetweenTurns::schedule);
}

void AcceptBetweenTurns::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before m_take(), so that a connection signalled during the call schedules
            // another turn.
            m_scheduled = false;
            m_take();
        },
        Qt::QueuedConnection);
}

} // namespace HX
