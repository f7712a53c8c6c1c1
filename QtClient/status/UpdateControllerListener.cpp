#include "QtClient/status/UpdateControllerListener.h"

#include "QtClient/status/StatusConnectionHandler.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QMutexLocker>

namespace HX {

UpdateControllerListener::UpdateControllerListener()
{
    m_spacing.setSingleShot(true);
    connect(&m_spacing, &QTimer::timeout, this, &UpdateControllerListener::takeRequest);
}

UpdateControllerListener::~UpdateControllerListener() = default;

QString UpdateControllerListener::target() const
{
    QMutexLocker lock(&m_mutex);
    return m_target;
}

void UpdateControllerListener::request(const QString& hostName, quint16 port)
{
    QMutexLocker lock(&m_mutex);
    m_target = hostName + QLatin1Char(':') + QString::number(port);
    // Any publisher on the device's subjects may send these, naming what it likes: each target
    // once, a few a minute, then all of them summed.
    const qint64 now = unitTestCurrentTime();
    if (now - m_targetsSince >= RepeatedLines::kDefaultIntervalSeconds) {
        m_targetsSince = now;
        m_targetsNamed = 0;
    }
    const QString line = qstr("[%1] Update controller requested at %2:%3", "connectToUpdateController",
                              hostName.left(200), port);
    if (m_targetsNamed < kTargetsNamed) {
        if (m_lines.say(LogLevel::INFO, m_target.left(220), line))
            ++m_targetsNamed;
    } else {
        m_lines.say(LogLevel::INFO, QString(), line + QStringLiteral(" (and other targets, summed)"));
    }
    m_waitingHost = hostName;
    m_waitingPort = port;
    m_waiting = true;
    if (m_turnQueued)
        return;
    m_turnQueued = true;
    QMetaObject::invokeMethod(this, &UpdateControllerListener::takeRequest, Qt::QueuedConnection);
}

void UpdateControllerListener::takeRequest()
{
    if (isShutdownRequested())
        return;
    if (m_lastConnection.isValid() && m_lastConnection.elapsed() < kSpacingMs) {
        // The turn stays taken: later requests only replace the one that waits.
        m_spacing.start(int(kSpacingMs - m_lastConnection.elapsed()));
        return;
    }
    QString hostName;
    quint16 port = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_turnQueued = false;
        if (!m_waiting)
            return;
        m_waiting = false;
        hostName = m_waitingHost;
        port = m_waitingPort;
    }
    m_lastConnection.start();
    // The old connection goes first, whatever state it was in.
    m_connection = std::make_unique<StatusConnectionHandler>();
    m_connection->connectToServer(hostName, port);
}

} // namespace HX
