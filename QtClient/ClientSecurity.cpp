#include "QtClient/ClientSecurity.h"

#include "QtClient/ClientFingerprint.h"
#include "QtClient/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/AuthRestClient.h"

#include <QMutexLocker>

namespace {
QString identityFolder(const QString& folder)
{
    return folder.isEmpty() ? HX::systemPath(QStringLiteral("/private/var/Halvex")) : folder;
}
} // namespace

ClientSecurity::ClientSecurity(const QString& folder)
    : Security(identityFolder(folder), QStringLiteral("client.key"), QStringLiteral("client.crt"))
{
    setAuthService(AuthRestClient::instance());
    // The singleton lives until process exit; the list source must not delete it.
    Security::setRevocationListSource(std::shared_ptr<RevocationListSource>(AuthRestClient::instance(), [](auto*) {}));
    connect(HX::HXSingleton<HX::PrefManager>::instance(), &HX::PrefManager::preferencesChanged, this,
            [this] { Q_EMIT signalCheckCertificate(); });
}

bool ClientSecurity::checkCertificateImpl()
{
    LOG_TRACE("Checking client SSL certificate.");
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        AuthRestClient::instance()->setHost(prefs->server.value);
    }
    AuthRestClient::instance()->setPort(m_restPort);
    const bool result = fetchCertificateFromMDM();
    LOG_TRACE("Checking client SSL certificate, result=%1.", result ? 1 : 0);
    return result;
}

void ClientSecurity::fallbackToUntrusted()
{
    LOG_INFO("Falling back to no certificate.");
    QSslConfiguration& configuration = securityContext()->configuration();
    configuration.setLocalCertificateChain({});
    configuration.setPrivateKey(QSslKey());
}

bool ClientSecurity::sendCertificateSigningRequest()
{
    return false;
}

void ClientSecurity::retryLaterCheckCertificate()
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    m_checkTimer.start(prefs->tickleInterval * 1000, Qt::CoarseTimer, this);
}

QString ClientSecurity::getCommonName() const
{
    return HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
}
