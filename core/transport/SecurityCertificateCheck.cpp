// The device identity's certificate check: CA for clients, fetch, renewal, replacement and
// installation of the client certificate and key.
#include "core/transport/Security.h"

#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "model/HXIClient.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/transport/AuthServiceCalls.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/IdentityFiles.h"
#include "core/transport/KeyGeneration.h"
#include "core/transport/OpenSslAdapters.h"
#include "core/transport/SslSocket.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimerEvent>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Regroups the serial as colon-separated byte pairs whether or not the colons are already there:
// 0a1b2c and 0a:1b:2c both give 0a:1b:2c. With an odd number of digits the last group has one.
QString serialText(const QSslCertificate& certificate)
{
    const QByteArray hex = certificate.serialNumber().replace(':', "");
    QStringList pairs;
    for (qsizetype i = 0; i < hex.size(); i += 2)
        pairs << QString::fromLatin1(hex.mid(i, 2));
    return pairs.join(QLatin1Char(':'));
}

// Lists valid for a month give delays beyond what a timer takes: wait the longest it can.
int timerDelay(qint64 milliseconds)
{
    // The limit is 2147483647 ms, a little under 25 days. A list due in 30 days would need at
    // least 2588400000 ms, so its timer fires early and causes one refresh more.
    return static_cast<int>(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
}

bool failed(const NetworkReply& reply)
{
    return !reply.errorString.isEmpty();
}

// The settings' value for a server never set: there is nobody to ask, and nothing has failed.
bool serverSet(const AuthServiceCalls* auth)
{
    if (!auth)
        return false;
    const QString host = auth->host();
    return !host.isEmpty() && host != QLatin1String("no.server.set");
}

// Stands in for a reply when there is no AuthServiceCalls. The error text makes failed() true, and
// status 0 matches no HTTP case, so fetchCertificateFromMDM treats it as a communication error and
// retries later.
NetworkReply noService()
{
    NetworkReply reply;
    reply.status = 0;
    reply.errorString = QStringLiteral("No authentication service");
    return reply;
}

} // namespace

// A folder that cannot be used is logged and the object still comes into being. The first refresh
// comes early: with no lists in force, delayUntilCRLRefresh gives 15 minutes plus up to 90
// seconds. The other timer looks at the certificate's expiry once a day.
Security::Security(const QString& folder, QString privateKeyFileName, QString certificateFileName)
    : m_folder(folder), m_privateKeyFileName(std::move(privateKeyFileName)),
      m_certificateFileName(std::move(certificateFileName))
{
    QString error;
    if (!HX::IdentityFiles::ensureFolder(folder, &error))
        LOG_FATAL("The identity folder cannot be used: %1", error);
    connect(this, &Security::signalCheckCertificate, this, &Security::slotCheckCertificate);
    m_expiryTimer.start(86400 * 1000, Qt::CoarseTimer, this);
    m_crlTimer.start(timerDelay(delayUntilCRLRefresh()), Qt::CoarseTimer, this);
}

void Security::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_checkTimer.timerId()) {
        // Stopped before the signal, which runs the whole check: a check that fails may start this
        // timer again, and stopping it afterwards would cancel that retry. QBasicTimer repeats, so
        // without the stop the check would run at every interval.
        m_checkTimer.stop();
        emit signalCheckCertificate();
    } else if (event->timerId() == m_expiryTimer.timerId()) {
        checkCertificateExpiry();
    } else if (event->timerId() == m_crlTimer.timerId()) {
        if (!caForClientsCerts().isEmpty()) {
            updateRevokedSerialNumbersAndCheckCA(nullptr);
            emit signalCRLUpdated();
        }
        // Started again even when there were no CAs, with an interval worked out from the lists
        // now in force; after a failed refresh those are the old ones.
        m_crlTimer.start(timerDelay(delayUntilCRLRefresh()), Qt::CoarseTimer, this);
    }
    QObject::timerEvent(event);
}

void Security::getCRL()
{
    getCRLWithDelayForCertificate(60000);
}

// Refreshes the lists in this thread, blocking until the downloads end, then plans a certificate
// check. A negative delay leaves the check timer as it is; getCRL() passes one minute. The signal
// is sent whether or not the refresh succeeded.
void Security::getCRLWithDelayForCertificate(int milliseconds)
{
    updateRevokedSerialNumbersAndCheckCA(nullptr);
    if (milliseconds >= 0)
        m_checkTimer.start(milliseconds, this);
    emit signalCRLUpdated();
}

void Security::updateCaCertificates(const QSslConfiguration& configuration)
{
    securityContext()->configuration().setCaCertificates(configuration.caCertificates());
    emit caUpdated();
}

// Deletes the certificate on disk first, even if no request can be built afterwards. Until an
// answer is stored there is then no old certificate to check, and fetchCertificateFromMDM takes
// the fetch path. The two added fields go in after the device record's and replace fields of the
// same name.
QVariantMap Security::createCertificateSigningRequest(const HXIClient& client)
{
    QFile::remove(certificatePath());
    QString error;
    const QByteArray csr = HX::IdentityFiles::signingRequestForKeyOnDisk(privateKeyPath(), client.getDevice_id(), &error);
    if (csr.isEmpty()) {
        // A request for a key that is not on disk would bring a certificate we cannot use.
        LOG_FATAL("%1: %2", "createCertificateSigningRequest", error);
        return {};
    }
    QVariantMap body = client.m_data;
    body.insert(QStringLiteral("csr"), csr);
    body.insert(QStringLiteral("platform"), QString(QChar(clientPlatformTypeFromSystemVersion())));
    return body;
}

Security::~Security() = default;

HX::ClientSecurityContext* Security::securityContext()
{
    if (!m_securityContext)
        m_securityContext = std::make_unique<HX::ClientSecurityContext>(true, nullptr);
    return m_securityContext.get();
}

QString Security::certificatePath() const { return m_folder.filePath(m_certificateFileName); }
QString Security::privateKeyPath() const { return m_folder.filePath(m_privateKeyFileName); }
QString Security::caForClientsPath() const { return m_folder.filePath(QStringLiteral("ca_for_clients.crt")); }

CertAndPKey Security::getCertificate() const
{
    return CertAndPKey(HX::IdentityFiles::readCertificate(certificatePath()),
                       HX::IdentityFiles::readPrivateKey(privateKeyPath()));
}

void Security::slotCheckCertificate()
{
    if (!checkCertificateImpl())
        fallbackToUntrusted();
}

// Tests only that there is at least one subject alternative name of some kind, not which.
bool Security::isCompliantWithNATS(const QSslCertificate& certificate)
{
    return !certificate.subjectAlternativeNames().isEmpty();
}

// Returns the CAs for clients from the cached file, or downloads and caches them. An empty list
// means none could be had. Three passes share one count, and a pass that only finds a stale cache
// uses one up, which leaves two for downloads: one at once, one after 2 seconds.
QList<QSslCertificate> Security::getCAForClients() const
{
    // The cached file and the reply may hold anything; Qt's reader leaves the crypto library's
    // errors about them behind, and those would surface in the next TLS call of this thread.
    HX::ossl::ErrorQueueGuard clearErrors;
    constexpr int kAttempts = 3;
    // A cached CA that expires soon is fetched again at once: the waits are for failed fetches.
    bool refetchStale = false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // std::exchange clears the flag as it reads it, so only the pass right after a stale cache
        // skips the wait. Failed downloads wait 1 second before the second pass and 2 before the
        // third.
        if (attempt > 1 && !std::exchange(refetchStale, false)) {
            const int wait = 1000 * (attempt - 1);
            LOG_INFO("getCAForClients Waiting %1ms before retry %2/%3...", wait, attempt, kAttempts);
            if (!sleepUnlessShutdown(std::chrono::milliseconds(wait)))
                return {};
        }
        const QString cachePath = caForClientsPath();
        if (QFileInfo::exists(cachePath)) {
            const QList<QSslCertificate> list = QSslCertificate::fromData(readWhole(cachePath), QSsl::Pem);
            const QDateTime limit = QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC).addDays(365);
            bool fresh = !list.isEmpty();
            // One certificate with less than 365 days left makes the whole file stale.
            for (const QSslCertificate& c : list)
                fresh = fresh && c.expiryDate() >= limit;
            if (fresh)
                return list;
            // Must go: while the file exists the next pass would judge it again instead of
            // downloading.
            QFile::remove(cachePath);
            refetchStale = true;
            continue;
        }
        if (m_auth && !serverSet(m_auth)) {
            if (!std::exchange(m_saidNoServer, true))
                LOG_INFO("No server is set yet, so the CA for clients and the client certificate are not asked for; "
                         "they are once the configuration names the server.");
            return {};
        }
        m_saidNoServer = false;
        const NetworkReply reply = m_auth ? m_auth->blockingGetCAForClientsCertificate() : noService();
        if (failed(reply)) {
            LOG_FATAL("Failed to get CA for clients certificate: %1", reply.errorMessage());
            continue;
        }
        const QList<QSslCertificate> list = QSslCertificate::fromData(reply.body, QSsl::Pem);
        if (list.isEmpty()) {
            LOG_FATAL("Downloaded CA data is invalid or corrupted.");
            continue;
        }
        QString error;
        if (!HX::IdentityFiles::writeCertificate(cachePath, reply.body, &error)) {
            LOG_FATAL("Failed to open local file (%1) to save CA for clients certificate: %2", cachePath, error);
            return {};
        }
        // When none of the downloaded CAs signed the certificate on disk, key and certificate both
        // go. The CA list is still returned, and fetchCertificateFromMDM then finds no key and
        // sends a new signing request.
        const QByteArray certificate = readWhole(certificatePath());
        if (!certificate.isEmpty()) {
            bool issued = false;
            for (const QSslCertificate& ca : list)
                if ((issued = CertAndPKey::checkSignature(certificate, ca)))
                    break;
            if (!issued) {
                LOG_FATAL("The CA was downloaded but it was not the one used to sign the certificate. Retrying...");
                QFile::remove(privateKeyPath());
                QFile::remove(certificatePath());
            }
        }
        return list;
    }
    LOG_FATAL("Maximum retry attempts reached for CA retrieval.");
    return {};
}

// Brings the identity up to date in order: CA list, revocation lists, key, certificate. The order
// matters, as updateCertificate checks against the CA and revocation lists set here. Where a step
// cannot go on, it plans a later check or sends a signing request.
bool Security::fetchCertificateFromMDM()
{
    HX::ossl::ErrorQueueGuard clearErrors;
    const QString name = getCommonName();
    QList<QSslCertificate> list = getCAForClients();
    if (list.isEmpty()) {
        retryLaterCheckCertificate();
        return false;
    }
    bool outOfDate = false;
    setCAForClientsCerts(list, &outOfDate);
    if (outOfDate) {
        LOG_FATAL("CA might be out of date. Redownloading...");
        QFile::remove(caForClientsPath());
        list = getCAForClients();
        if (list.isEmpty()) {
            retryLaterCheckCertificate();
            return false;
        }
        // If the server still hands out the same list, setCAForClientsCerts returns without
        // touching outOfDate, which then keeps its true from the first call and leads to the
        // retry. A new list clears it and is judged on its own.
        setCAForClientsCerts(list, &outOfDate);
        if (outOfDate) {
            LOG_FATAL("CA is out of date on the server or the server is unreachable.");
            retryLaterCheckCertificate();
            return false;
        }
    }
    if (!QFileInfo::exists(privateKeyPath())) {
        LOG_INFO("No certificate private key yet. Sending a certificate signing request to server %1.",
                 m_auth ? m_auth->host() : QString());
        return sendCertificateSigningRequest();
    }
    if (HX::IdentityFiles::keyFileUnusable(privateKeyPath())) {
        // Like a missing key: no certificate can ever match it. The request sets it aside.
        LOG_WARN("The certificate private key cannot be used. Sending a certificate signing request with a new key "
                 "to server %1.",
                 m_auth ? m_auth->host() : QString());
        return sendCertificateSigningRequest();
    }
    if (QFileInfo::exists(certificatePath()) && !CertAndPKey::isParsable(readWhole(certificatePath()))) {
        LOG_FATAL("The certificate file is corrupted. Removing it.");
        QFile::remove(certificatePath());
    }
    if (QFileInfo::exists(certificatePath()))
        return updateCertificate();

    LOG_DEBUG("No certificate yet. Attempting to fetch it from server.");
    const NetworkReply reply = fetchCertificateForKey(name, HX::IdentityFiles::readPrivateKey(privateKeyPath()));
    if (!failed(reply)) {
        const QList<QSslCertificate> received = QSslCertificate::fromData(reply.body, QSsl::Pem);
        LOG_INFO("The new certificate was received from the server with serial %1.",
                 received.isEmpty() ? QString() : serialText(received.first()));
        return writeCertificateOnDiskAndUpdate(reply.body);
    }
    // The status tells the states of the server apart: 409 means a different key, 404 a request
    // not accepted yet, 400 neither certificate nor request. A new request is sent only when none
    // is pending; the other answers just plan another check.
    switch (reply.status) {
    case 409:
        if (reply.json.toMap().value(QStringLiteral("csr_pending")).toBool()) {
            LOG_FATAL("A certificate signing request made with another private key is pending on the server. Retrying later.");
            retryLaterCheckCertificate();
        } else {
            LOG_FATAL("The certificate on the server does not match the private key on disk. Creating a CSR.");
            sendCertificateSigningRequest();
        }
        break;
    case 404:
        LOG_DEBUG("The certificate signing request is not accepted yet.");
        retryLaterCheckCertificate();
        break;
    case 400:
        LOG_FATAL("The server has no certificate and no CSR for this client. Creating a CSR.");
        sendCertificateSigningRequest();
        break;
    default:
        LOG_FATAL("Communication error was detected. Due to this error CSR cannot be sent or might be accepted, but certificate cannot be retrieved.");
        retryLaterCheckCertificate();
        break;
    }
    return false;
}

// Asks by common name and key hash, so that the server can refuse a certificate made for another
// key. Only 405 and 501, the answers of a server that does not know this call, lead to the older
// request by name alone; other failures go back to the caller, which switches on their status. A
// key without a hash takes the older way at once.
NetworkReply Security::fetchCertificateForKey(const QString& commonName, const QSslKey& key) const
{
    if (!m_auth)
        return noService();
    const QByteArray hash = HX::publicKeySha256(key);
    if (!hash.isEmpty()) {
        NetworkReply reply = m_auth->blockingFetchMatchingCertificate(commonName, hash);
        if (reply.status != 405 && reply.status != 501)
            return reply;
        LOG_INFO("The server does not support the key aware certificate fetch, using the legacy one.");
    }
    return m_auth->blockingGetCertificate(commonName);
}

// True lets updateCertificate go on. A missing or unreadable file counts as expired and leads to a
// new request; the answer is then false whatever became of that request.
bool Security::checkCertificateExpiry()
{
    const QSslCertificate leaf = HX::IdentityFiles::readCertificate(certificatePath());
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC);
    if (leaf.isNull() || !leaf.expiryDate().isValid() || leaf.expiryDate() < now) {
        LOG_INFO("Certificate has expired. Sending a new CSR to the server.");
        requestCertificateAgain();
        return false;
    }
    // A certificate with five months left is renewed, one with seven is kept.
    if (leaf.expiryDate().addMonths(-6) < now) {
        if (m_renewing) {
            // Just received from a renewal: renewing it again would never end.
            LOG_DEBUG("The renewed certificate expires on %1; keeping it until the next check.",
                      leaf.expiryDate().toString(Qt::ISODate));
            return true;
        }
        LOG_INFO("Certificate will expire soon. Renewing it now.");
        return renewCertificate(CertAndPKey(leaf, HX::IdentityFiles::readPrivateKey(privateKeyPath())), QSslKey());
    }
    return true;
}

bool Security::checkCRL()
{
    // The whole serial with the issuer: real CAs issue 16- to 20-octet serials, which do not fit
    // in 64 bits.
    const QSslCertificate leaf = HX::IdentityFiles::readCertificate(certificatePath());
    if (isCertificateInCrl(leaf)) {
        LOG_FATAL("Certificate serial number is in the CRL. Sending CSR to server");
        return requestCertificateAgain();
    }
    return true;
}

// Checks the pair on disk and, if it passes, installs it for both incoming and outgoing TLS
// connections. Each failed test has its own remedy: ask for another certificate, fetch the CA
// again later, or renew. Storing a renewed certificate calls this method again from inside itself,
// and m_renewing and m_renewalAttempted keep that from going on without end.
bool Security::updateCertificate()
{
    if (!checkCertificateExpiry() || !checkCRL())
        return false;
    // Read only now, because the checks above may have replaced the files through a renewal or a
    // new request.
    const CertAndPKey current = getCertificate();
    const QStringList names = current.certificate().subjectInfo(QSslCertificate::CommonName);
    const QString cn = names.isEmpty() ? QString() : names.first();
    if (cn != getCommonName()) {
        LOG_FATAL("[%1]: certificate CN does not match this machine. Retrying...", "updateCertificate");
        requestCertificateAgain();
        return false;
    }
    if (!current.checkEllipticCurvePublicPrivateKeyPair()) {
        LOG_FATAL("[%1]: certificate received from server does not match the private key on disk. Removing certificate and retrying...",
                  "updateCertificate");
        QFile::remove(certificatePath());
        requestCertificateAgain();
        return false;
    }
    // Depends on setCAForClientsCerts having run: with an empty list no certificate passes. The
    // cached CA file is removed rather than the certificate, so that the planned check downloads
    // the CA again and judges the certificate against it.
    if (!signedByCaForClients(current.certificate().toPem())) {
        LOG_FATAL("[%1]: certificate signature does not match the server CA. Retrying...", "updateCertificate");
        QFile::remove(caForClientsPath());
        retryLaterCheckCertificate();
        return false;
    }
    const bool curveOk = current.hasExpectedCurve();
    const bool natsOk = isCompliantWithNATS(current.certificate());
    if (!curveOk || !natsOk) {
        // This is the inner run, on the certificate a renewal has just brought. Renewing again
        // would go round for as long as the server issues such certificates, so it waits for a
        // later check.
        if (m_renewalAttempted) {
            LOG_WARN("the cert received from the server does not satisfy the prerequisites. Scheduling a renewal later.");
            retryLaterCheckCertificate();
            return false;
        }
        m_renewalAttempted = true;
        LOG_WARN("Renewing client certificate because %1",
                 natsOk ? QStringLiteral("its curve is incompatible with TLS 1.2")
                        : QStringLiteral("it is not compliant with the NATS service."));
        // Only a wrong curve needs another key; missing alternative names are cured by a new
        // certificate for the same key.
        const QSslKey newKey = curveOk ? QSslKey() : HX::generatePrivateECKey();
        const bool ok = renewCertificate(current, newKey);
        m_renewalAttempted = false;
        // After a successful renewal the inner updateCertificate has installed the new pair, and
        // going on would put the older one back. After a failed one the code does go on and
        // installs the pair read above.
        if (ok) {
            LOG_WARN("Renewal of client certificate succeeded.");
            return true;
        }
    }
    HX::SslSocket::setSslServerKey(current.key());
    HX::SslSocket::setSslServerCertChain({current.certificate()});
    m_installed = current;
    HX::ClientSecurityContext* context = securityContext();
    context->configuration().setLocalCertificateChain({current.certificate()});
    context->configuration().setPrivateKey(current.key());
    return true;
}

// Asks for a new certificate, for newKey if given, otherwise for the present key. If that call
// fails, a matching certificate may still be on the server, so it is fetched by key. Either way
// the body must pass the CA check and replacePair before writeCertificateOnDiskAndUpdate puts it
// to use.
bool Security::renewCertificate(const CertAndPKey& current, const QSslKey& newKey)
{
    if (!m_auth)
        return false;
    // While set, checkCertificateExpiry keeps a renewed certificate that has under six months
    // left. The old value is restored, not false, because updateCertificate can renew for a wrong
    // curve inside a renewal for expiry.
    const bool wasRenewing = std::exchange(m_renewing, true);
    const auto restore = qScopeGuard([this, wasRenewing] { m_renewing = wasRenewing; });
    const QSslKey publicKey = newKey.isNull() ? QSslKey() : HX::publicKeyFromPrivateKey(newKey);
    NetworkReply reply = m_auth->blockingRenewCertificate(current, publicKey);
    QByteArray body;
    if (!failed(reply)) {
        body = reply.body;
    } else {
        LOG_FATAL("Failed to renew the current certificate: error %1 %2.", reply.status, reply.errorDetail);
        const QSslKey fetchKey = newKey.isNull() ? HX::publicKeyOf(current.certificate()) : newKey;
        const NetworkReply fetched = fetchCertificateForKey(getCommonName(), fetchKey);
        if (failed(fetched)) {
            switch (fetched.status) {
            case 400: {
                if (newKey.isNull())
                    return false;
                QString error;
                if (!HX::IdentityFiles::writePrivateKey(privateKeyPath(), newKey, &error)) {
                    // Without the new key on disk a request would be for a key we do not hold.
                    LOG_FATAL("Cannot store the new private key: %1", error);
                    return false;
                }
                LOG_INFO("Certificate renewal failed (certificate likely not on server anymore), sending CSR to get proper certificate with new private key");
                const bool r = sendCertificateSigningRequest();
                LOG_INFO("Certificate renewal failed (certificate likely not on server anymore), CSR sent, result = %1", r ? 1 : 0);
                return r;
            }
            case 409:
                LOG_FATAL("The certificate available on the server was not generated for the key we expected. Skipping, retry later.");
                return false;
            case 404:
                LOG_FATAL("Fetching certificate fails because there is already a CSR but certificate is not available at this time.");
                return false;
            default:
                LOG_FATAL("Error fetching the certificate. Skipping, retry later.");
                return false;
            }
        }
        const QList<QSslCertificate> received = QSslCertificate::fromData(fetched.body, QSsl::Pem);
        // Getting the present certificate back means that nothing was renewed; storing it would
        // pass for a success.
        if (received.isEmpty() || received.first() == current.certificate())
            return false;
        body = fetched.body;
    }
    // A certificate the clients' CA did not sign would replace the working pair on disk and be
    // refused at the next check, costing the device its identity: refuse it before it is stored.
    const QList<QSslCertificate> renewed = QSslCertificate::fromData(body, QSsl::Pem);
    // No certificate at all is refused below, with the pair.
    if (!renewed.isEmpty() && !signedByCaForClients(renewed.first().toPem())) {
        LOG_FATAL("[%1]: certificate signature does not match the server CA. Retrying...", "renewCertificate");
        QFile::remove(caForClientsPath());
        retryLaterCheckCertificate();
        return false;
    }
    // Whatever the path, the received certificate must carry the key that will sit beside it.
    QString error;
    if (!HX::IdentityFiles::replacePair(privateKeyPath(), certificatePath(), body, newKey, &error)) {
        LOG_FATAL("%1", error);
        return false;
    }
    // Through the storing hook like every received certificate, so that an override (the
    // client's: new bus settings) also runs after a renewal. The pair is already in place;
    // the hook writes the same certificate again.
    return writeCertificateOnDiskAndUpdate(body);
}

bool Security::signedByCaForClients(const QByteArray& certificatePem)
{
    for (const QSslCertificate& ca : caForClientsCerts())
        if (CertAndPKey::checkSignature(certificatePem, ca))
            return true;
    return false;
}

// Stores a received certificate and puts it through the full check. The matching key must be on
// disk already, as updateCertificate reads both files.
bool Security::writeCertificateOnDiskAndUpdate(const QByteArray& pem)
{
    QString error;
    if (!HX::IdentityFiles::writeCertificate(certificatePath(), pem, &error)) {
        LOG_FATAL("Failed to write the client certificate file on disk: %1", error);
        return false;
    }
    return updateCertificate();
}

bool Security::requestCertificateAgain()
{
    if (m_checkingRequestedCertificate) {
        // Asking again from inside this check would recurse for as long as the server (or a
        // wrong device clock) keeps producing certificates that cannot be used.
        LOG_FATAL("The certificate the server has just issued cannot be used. Retrying later.");
        retryLaterCheckCertificate();
        return false;
    }
    return sendCertificateSigningRequest();
}

// Ends an enrollment attempt: stores the certificate when the reply already carries one, otherwise
// plans a check to fetch it later. enrollmentDone is sent in every case, after the files and the
// flag are settled.
bool Security::handleCSRReply(const NetworkReply& reply)
{
    bool result = false;
    const QVariantMap json = reply.json.toMap();
    if (failed(reply)) {
        if (json.value(QStringLiteral("csr_already_existed")).toBool()) {
            LOG_INFO("An enrollment request (and CSR) was already sent.");
            retryLaterCheckCertificate();
        } else {
            LOG_FATAL("Failed to send enrollment request (and CSR): error %1 %2", reply.status, reply.errorDetail);
            // After 400 the key is removed, so fetchCertificateFromMDM finds none next time and
            // sends a new request; no check is planned here.
            if (reply.status == 400)
                QFile::remove(privateKeyPath());
            else
                retryLaterCheckCertificate();
        }
    } else {
        LOG_DEBUG("Enrollment request (and CSR) was sent successfully.");
        const QByteArray certificate = json.value(QStringLiteral("certificate")).toByteArray();
        if (!certificate.isEmpty()) {
            // From here until the flag is restored, a certificate that fails its checks leads to a
            // later retry, not to another request inside this one.
            const bool wasChecking = std::exchange(m_checkingRequestedCertificate, true);
            result = writeCertificateOnDiskAndUpdate(certificate);
            m_checkingRequestedCertificate = wasChecking;
            LOG_DEBUG("Write certificate on disk, result = %1.", result ? 1 : 0);
        } else {
            retryLaterCheckCertificate();
        }
    }
    emit enrollmentDone(reply);
    return result;
}
