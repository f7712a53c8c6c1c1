/*
 * Keeps the daemon's live status values behind one mutex, so a reader on one thread never meets a
 * half-written value from another. Getters return copies made under the lock. The lock covers one
 * call at a time: two getters called in a row may straddle a setter, so their results need not
 * belong together.
 */
#include "QtClient/StatusServer.h"

#include "core/foundation/HXSingleton.h"

#include <QMutexLocker>

namespace HX {

StatusServer* StatusServer::instance() { return HXSingleton<StatusServer>::instance(); }

void StatusServer::setStatusText(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_statusText = text;
}

void StatusServer::setMoreDescriptiveStatusText(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_moreDescriptiveStatusText = text;
}

QString StatusServer::statusText() const
{
    QMutexLocker lock(&m_mutex);
    return m_statusText;
}

QString StatusServer::moreDescriptiveStatusText() const
{
    QMutexLocker lock(&m_mutex);
    return m_moreDescriptiveStatusText;
}

void StatusServer::initWithPort(quint16 port)
{
    QMutexLocker lock(&m_mutex);
    m_port = port;
}

quint16 StatusServer::port() const
{
    QMutexLocker lock(&m_mutex);
    return m_port;
}

void StatusServer::connectToUpdateController(const QString& host, quint16 port)
{
    // Kept as one text, for example "host:80"; a later request replaces the earlier one.
    QMutexLocker lock(&m_mutex);
    m_updateController = host + QLatin1Char(':') + QString::number(port);
}

QString StatusServer::updateController() const
{
    QMutexLocker lock(&m_mutex);
    return m_updateController;
}

void StatusServer::refreshLastSuccessfulConnection() {}

void StatusServer::resetForTests()
{
    // Held across the whole reset, so no setter on another thread can slip in between the fields.
    QMutexLocker lock(&m_mutex);
    m_statusText.clear();
    m_moreDescriptiveStatusText.clear();
    m_port = 0;
    m_updateController.clear();
}
void StatusServer::refreshLastConnectionAttempt() {}

void StatusServer::setConnectedToServer(bool connected)
{
    QMutexLocker lock(&m_mutex);
    m_connectedToServer = connected;
}

void StatusServer::setUpdatesFound(bool found)
{
    QMutexLocker lock(&m_mutex);
    m_updatesFound = found;
}

void StatusServer::setLastModelNumber(int modelNumber)
{
    // The catalog passes 0 when it is reset, so 0 stands for no model held.
    QMutexLocker lock(&m_mutex);
    m_lastModelNumber = modelNumber;
}

bool StatusServer::connectedToServer() const
{
    QMutexLocker lock(&m_mutex);
    return m_connectedToServer;
}

bool StatusServer::updatesFound() const
{
    QMutexLocker lock(&m_mutex);
    return m_updatesFound;
}

int StatusServer::lastModelNumber() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastModelNumber;
}

} // namespace HX
