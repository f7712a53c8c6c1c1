/*
 * Manages the client's certificate on behalf of the daemon and turns identity and preferences into
 * message-bus settings. A change of preferences leads to a certificate check, which takes the
 * server's address from the preferences and runs the base class's fetch. Signing requests are
 * filled from a system scan and the machine fingerprint, and go to one of two services depending
 * on imaging mode. A successful check or a newly written certificate announces fresh bus settings.
 * Preferences are read under their lock, in short blocks that end before requests to the server
 * are made.
 */
#include "QtClient/server/ClientSecurity.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ServerLinkHooks.h"
#include "QtClient/settings/RunMode.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/inventory/SystemInfoScanner.h"
#include "core/messaging/MessagingNames.h"
#include "core/transport/AuthRestClient.h"
#include "model/HXIMacOSClient.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

namespace {

QString identityFolder(const QString& folder)
{
    return folder.isEmpty() ? HX::systemPath(QStringLiteral("/private/var/Halvex")) : folder;
}

// A file that cannot be opened gives an empty string, so the bus settings are still built, with
// that field empty.
std::string wholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The hook may be unset, in which case there is nothing to mark.
void markCatalogDisconnected()
{
    if (auto* disconnected = HX::serverLinkHooks().disconnected)
        disconnected();
}

} // namespace

ClientSecurity::ClientSecurity(const QString& folder)
    : Security(identityFolder(folder), QStringLiteral("client.key"), QStringLiteral("client.crt"))
{
    setAuthService(AuthRestClient::instance());
    // The singleton lives until process exit; the list source must not delete it.
    Security::setRevocationListSource(std::shared_ptr<RevocationListSource>(AuthRestClient::instance(), [](auto*) {}));
    // Every announced configuration change starts a check, whichever key changed. A change
    // right after a check (a burst of remote preference changes) joins the one further check
    // that runs once the burst is in.
    m_preferencesCheck.setSingleShot(true);
    // The clock restarts when the joined check runs, so changes right after it are again held back
    // and joined.
    connect(&m_preferencesCheck, &QTimer::timeout, this, [this] {
        m_lastPreferencesCheck.start();
        Q_EMIT signalCheckCertificate();
    });
    connect(HX::HXSingleton<HX::PrefManager>::instance(), &HX::PrefManager::preferencesChanged, this, [this] {
        // A check is already due and will see this change too.
        if (m_preferencesCheck.isActive())
            return;
        // With a check 100 ms ago, the timer waits the remaining 150 ms; a further change at 180
        // ms finds the timer active and adds nothing.
        if (m_lastPreferencesCheck.isValid() && m_lastPreferencesCheck.elapsed() < kPreferencesCheckDelayMs) {
            m_preferencesCheck.start(int(kPreferencesCheckDelayMs - m_lastPreferencesCheck.elapsed()));
            return;
        }
        // Started before the signal as well, so that a change announced while the slots run meets
        // a fresh time and is put on the timer instead of starting a check inside this one.
        m_lastPreferencesCheck.start();
        Q_EMIT signalCheckCertificate();
        // The time after the check counts: what came meanwhile came together with it.
        m_lastPreferencesCheck.start();
    });
}

void ClientSecurity::resetForTests()
{
    m_preferencesCheck.stop();
    m_lastPreferencesCheck.invalidate();
    m_checkTimer.stop();
    m_retryIntervalMs = 0;
}

// Host and port are set anew at every check, so a changed server preference takes effect without a
// restart. The lock covers the copying of the host alone, because natsConfiguration takes the same
// lock further down.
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
    if (result)
        Q_EMIT onMessagingConfigurationChanged(natsConfiguration());
    LOG_TRACE("Checking client SSL certificate, result=%1.", result ? 1 : 0);
    return result;
}

// Edits the shared security context in place: connections that copy it afterwards present no
// certificate. The key and certificate files are not touched.
void ClientSecurity::fallbackToUntrusted()
{
    LOG_INFO("Falling back to no certificate.");
    QSslConfiguration& configuration = securityContext()->configuration();
    configuration.setLocalCertificateChain({});
    configuration.setPrivateKey(QSslKey());
}

// Returns true only if the reply was accepted outside imaging mode. The common name is the machine
// fingerprint, so the device id in the request and the name the certificate is asked for agree.
bool ClientSecurity::sendCertificateSigningRequest()
{
    markCatalogDisconnected();
    HXIMacOSClient client = SystemInfoScanner().runScanner();
    {
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        QMutexLocker lock(&HX::PrefManager::configLock());
        client.setHalvex_client_name(prefs->clientName);
    }
    client.setHalvex_client_version(HalvexVersion().toString(3));
    const QString commonName = getCommonName();
    client.setDevice_id(commonName);
    client.setEnroll_date(QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC));

    QVariantMap body = createCertificateSigningRequest(client);
    if (body.isEmpty()) {
        // No request could be made (the key could not be written, say): try again later rather
        // than stay without a certificate for good.
        retryLaterCheckCertificate();
        return false;
    }
    // Added after the emptiness test, which could never find an empty body once this entry was in.
    body.insert(QStringLiteral("platform"), QString(QChar(clientPlatformTypeFromSystemVersion())));

    AuthRestClient* auth = AuthRestClient::instance();
    if (HX::RunMode::imaging) {
        // The imaging appliance accepts the request; the certificate it brings is stored, but
        // the client goes on as if none had come.
        handleCSRReply(auth->blockingSendCertificateSigningRequest(commonName, body));
        return false;
    }
    return handleCSRReply(auth->blockingSendClientEnrollmentRequest(body));
}

// The preference is in seconds and the timer in milliseconds: 30 becomes 30000. Starting the timer
// again replaces a pending retry, so several failures in a row leave one retry, counted from the
// last.
void ClientSecurity::retryLaterCheckCertificate()
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        m_retryIntervalMs = prefs->tickleInterval * 1000;
    }
    m_checkTimer.start(m_retryIntervalMs, Qt::CoarseTimer, this);
}

// The first call on a new machine may generate and store the fingerprint, so this const method can
// still write to the settings store.
QString ClientSecurity::getCommonName() const
{
    return HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
}

// The base class writes first, because natsConfiguration reads the certificate back from disk. The
// catalog is marked whether or not the write succeeded; the new settings are announced only if it
// did.
bool ClientSecurity::writeCertificateOnDiskAndUpdate(const QByteArray& pem)
{
    const bool written = Security::writeCertificateOnDiskAndUpdate(pem);
    markCatalogDisconnected();
    if (written)
        Q_EMIT onMessagingConfigurationChanged(natsConfiguration());
    return written;
}

QString ClientSecurity::enrollmentTokenPath() const
{
    return HX::systemPath(QStringLiteral("/usr/local/etc/hx_enrollment_token"));
}

// Servers are added relays first, then the main server, with the bus ports taken from constants
// and not from the preferences. The files are read at each call, so the result reflects what is on
// disk at that moment.
gpb_server::NatsConfiguration ClientSecurity::natsConfiguration() const
{
    gpb_server::NatsConfiguration configuration;
    {
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        QMutexLocker lock(&HX::PrefManager::configLock());
        // The relays' own ports serve the request protocol; their bus listens on one port.
        for (const HX::PrefManager::Dravik& relay : prefs->dravikRelays)
            if (relay.host.isSet())
                configuration.add_servers(qstr("tls://%1:%2", relay.host.value, msg::kNatsDravikPort).toStdString());
        if (prefs->server.isSet())
            configuration.add_servers(qstr("tls://%1:%2", prefs->server.value, msg::kNatsServerPort).toStdString());
    }
    // Outside the preferences lock, since getCommonName may have to read or write the fingerprint
    // store.
    configuration.set_connection_name(qstr("Halvex Client %1", getCommonName()).toStdString());
    configuration.set_ca(wholeFile(caForClientsPath()));
    configuration.set_expected_hostname(msg::kDravikOrServerHostname.toStdString());
    configuration.set_client_certificate(wholeFile(certificatePath()));
    configuration.set_client_private_key(wholeFile(privateKeyPath()));
    return configuration;
}

bool ClientSecurity::enrollmentTokenIsSpent(const NetworkReply& reply)
{
    return reply.status == 401 || reply.status == 200;
}

// Differs from enrollmentTokenIsSpent: 204 and 400 finish the token only here, 200 only there, and
// 401 in both.
bool ClientSecurity::enrollmentTokenIsDoneForEnrolledClient(const NetworkReply& reply)
{
    return reply.status == 400 || reply.status == 401 || reply.status == 204;
}

// A missing, unreadable or blank token file means there is nothing to send. Otherwise the file
// stays until a finishing status arrives: 204 deletes it, 503 keeps it and schedules a retry, 403
// keeps it without one.
void ClientSecurity::sendEnrollmentTokenForEnrolledClient()
{
    const QString path = enrollmentTokenPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Trimmed because a token written by a shell command usually ends in a newline, which is not
    // part of it.
    const QString token = QString::fromUtf8(file.readAll()).trimmed();
    file.close();
    if (token.isEmpty())
        return;
    LOG_INFO("Sending the enrollment token of a later install command for this enrolled client.");
    const NetworkReply reply = AuthRestClient::instance()->blockingSendLinuxEnrollmentToken(getCertificate(), token);
    if (enrollmentTokenIsDoneForEnrolledClient(reply)) {
        LOG_INFO("The server answered the enrollment token with status %1; removing it.", reply.status);
        QFile::remove(path);
        return;
    }
    LOG_INFO("The server did not take the enrollment token (status %1); keeping it for a retry.", reply.status);
    // 403 and 404: the server will not take it however often it is sent.
    if (reply.status != 403 && reply.status != 404)
        retryLaterCheckCertificate();
}
