#include "QtClient/status/UpdateControllerListener.h"

#include "QtClient/status/StatusConnectionHandler.h"

#include "core/foundation/Logger.h"

#include <QMutexLocker>

namespace HX {

UpdateControllerListener::UpdateControllerListener() = default;
UpdateControllerListener::~UpdateControllerListener() = default;

QString UpdateControllerListener::target() const
{
    QMutexLocker lock(&m_mutex);
    return m_target;
}

void UpdateControllerListener::connectToUpdateController(const QString& hostName, quint16 port)
{
    LOG_INFO("[%1] Update controller requested at %2:%3", "connectToUpdateController", hostName, port);
    {
        QMutexLocker lock(&m_mutex);
        m_target = hostName + QLatin1Char(':') + QString::number(port);
    }
    // The old connection goes first, whatever state it was in.
    m_connection = std::make_unique<StatusConnectionHandler>();
    m_connection->connectToServer(hostName, port);
}

} // namespace HX
