#include "QtClient/Catalog.h"

#include "QtClient/PrefManager.h"
#include "QtClient/ServerConnection.h"
#include "QtClient/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"

#include <QTextStream>

#include <cstdio>

namespace HX {

Catalog::Catalog()
    : m_serverConnection(new ServerConnection(this))
{
    connect(m_serverConnection, &ServerConnection::serverContacted, StatusServer::instance(),
            &StatusServer::refreshLastSuccessfulConnection);
    connect(m_serverConnection, &ServerConnection::serverConnectionAttempted, StatusServer::instance(),
            &StatusServer::refreshLastConnectionAttempt);
    connect(m_serverConnection, &ServerConnection::connectionLost, this, &Catalog::resetConnection);
}

Catalog::~Catalog() = default;

Catalog* Catalog::instance() { return HXSingleton<Catalog>::instance(); }

void Catalog::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    Q_EMIT this->connected(connected);
}

void Catalog::setModelCheckForTests(std::function<void(bool)> check)
{
    if (isUnitTesting())
        m_modelCheckForTests = std::move(check);
}

void Catalog::resetForTests()
{
    if (!isUnitTesting())
        return;
    m_modelCheckForTests = nullptr;
    m_connected = false;
    catalogChangedFlag = false;
    currentModelNumber = 0;
    deviceId = 0;
    m_serverConnection->archived_ = m_serverConnection->blocked_ = m_serverConnection->busy_ = false;
}

void Catalog::checkForNewModel(bool force)
{
    if (m_modelCheckForTests) {
        m_modelCheckForTests(force);
        return;
    }
    if (!m_connected)
        setConnected(m_serverConnection->reachServer());
}

void Catalog::processWorklist()
{
    HXSingleton<PrefManager>::instance()->readConfig(true, true);
}

void Catalog::setTotalsOfAction(ActionType) {}
void Catalog::checkAllFilesets(bool, bool, bool) {}
void Catalog::sendFullStatus() {}
void Catalog::updateProfilesInstallType() {}

QString Catalog::printCatalogStatus()
{
    QString report;
    QTextStream out(&report);
    out << "---------- Halvex Client status ----------\n";
    out << "User ID: " << static_cast<quint64>(deviceId) << "\n";
    out << "Current model number: " << currentModelNumber << "\n";
    out << "Filesets in inventory: 0\n";
    out << "Filesets not meeting requirements: 0\n";
    out << "Work list: empty\n";
    out.flush();
    const QByteArray bytes = report.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
    return report;
}

} // namespace HX
