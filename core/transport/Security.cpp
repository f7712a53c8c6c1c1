/*
 * Holds the CAs that sign client certificates and the revocation lists in force, and answers
 * questions about them. Setting a new CA list triggers a refresh, which downloads one list per CA,
 * checks each signature and swaps in the whole set only if all succeeded; the queries then scan
 * that set. The CA list, the lists in force and the download source each have their own mutex, and
 * no function here holds two at once or keeps one during a download.
 */
#include "core/transport/Security.h"

#include "core/foundation/HalvexVersion.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/messaging/ValidClientHostNames.h"
#include "core/transport/CertAndPKey.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/RevocationListSource.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <mutex>

std::vector<CertificateRevocationList> Security::_revocationListVector;

namespace {

// Guards Security::_revocationListVector: every read scans under it, a refresh only swaps in its
// finished vector under it.
std::mutex gRevocationListMutex;

std::mutex g_caMutex;
// Returns the list itself, so callers hold g_caMutex for as long as they use the reference.
QList<QSslCertificate>& caForClientsStorage()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

std::mutex g_sourceMutex;
std::shared_ptr<RevocationListSource>& sourceStorage()
{
    static std::shared_ptr<RevocationListSource> source;
    return source;
}

// A shared_ptr copy keeps the source alive for a whole refresh, even if setRevocationListSource
// replaces it meanwhile.
std::shared_ptr<RevocationListSource> currentSource()
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return sourceStorage();
}

NetworkReply download(const std::shared_ptr<RevocationListSource>& source, const QUrl& url)
{
    if (!source) {
        // Reported as an ordinary failed reply, so callers need no case of their own for a missing
        // source.
        NetworkReply reply;
        reply.errorString = QStringLiteral("No source of revocation lists");
        return reply;
    }
    QNetworkRequest request(url);
    const QString application = QCoreApplication::applicationName();
    if (!application.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("%1/%2").arg(application, HalvexVersion().toString(3)));
    return source->blockingGet(request);
}

} // namespace

QList<QSslCertificate> Security::caForClientsCerts()
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    return caForClientsStorage();
}

void Security::setCAForClientsCerts(const QList<QSslCertificate>& certificates, bool* caOutOfDate)
{
    {
        std::lock_guard<std::mutex> lock(g_caMutex);
        // Leaving here does not touch caOutOfDate: it keeps whatever the caller had in it.
        if (caForClientsStorage() == certificates)
            return;
        caForClientsStorage() = certificates;
    }
    // Called after the lock is released: it takes g_caMutex again, and std::mutex is not
    // recursive.
    updateRevokedSerialNumbersAndCheckCA(caOutOfDate);
}

void Security::setRevocationListSource(std::shared_ptr<RevocationListSource> source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    sourceStorage() = std::move(source);
}

void Security::resetForTests()
{
    {
        std::lock_guard<std::mutex> lock(g_caMutex);
        caForClientsStorage().clear();
    }
    {
        std::lock_guard<std::mutex> lock(gRevocationListMutex);
        _revocationListVector.clear();
    }
    setRevocationListSource(nullptr);
}

void Security::updateRevokedSerialNumbersAndCheckCA(bool* caOutOfDate)
{
    // Cleared first, so that a missing CA or a failed download is not taken for an outdated CA.
    if (caOutOfDate)
        *caOutOfDate = false;
    const QList<QSslCertificate> cas = caForClientsCerts();
    if (cas.isEmpty()) {
        LOG_FATAL("[%1]: No CA for clients has been set.", "updateRevokedSerialNumbersAndCheckCA");
        return;
    }
    const std::shared_ptr<RevocationListSource> source = currentSource();
    const QUrl defaultUrl(source ? QStringLiteral("https://%1:%2/crl/ca_for_clients.crl")
                                       .arg(source->authenticationHost())
                                       .arg(source->authenticationPort())
                                 : QString());

    std::vector<CertificateRevocationList> lists;
    for (const QSslCertificate& ca : cas) {
        QUrl url = CertAndPKey(ca, QSslKey()).crlUrl();
        if (url.isEmpty() || url.host() == QLatin1String("localhost")) {
            LOG_DEBUG("[%1]: No CRL in CA for clients.", "updateRevokedSerialNumbersAndCheckCA");
            url = defaultUrl;
        }
        NetworkReply reply = download(source, url);
        // A list from the CA's own address gets a second chance at the default one when it could
        // not be fetched or has expired. A list from the default address is not tested for expiry.
        if (url != defaultUrl) {
            const bool failed = !reply.errorString.isEmpty();
            if (failed || CertificateRevocationList(reply.body).isExpired()) {
                LOG_FATAL("Failed to get a valid CRL from %1: %2. Trying %3.", url.toString(),
                          failed ? reply.errorMessage() : QStringLiteral("the CRL has expired"), defaultUrl.toString());
                reply = download(source, defaultUrl);
            }
        }
        if (!reply.errorString.isEmpty()) {
            LOG_WARN("Failed to get CRL: %1", reply.errorMessage());
            // Leaving on the first failure drops the lists gathered so far and keeps those in
            // force.
            return;
        }
        CertificateRevocationList list(reply.body);
        if (!list.checkSignature(ca)) {
            LOG_FATAL("[%1]: the signature of the CRL could not be checked.", "updateRevokedSerialNumbersAndCheckCA");
            if (caOutOfDate)
                *caOutOfDate = true;
            return;
        }
        lists.push_back(std::move(list));
    }
    {
        std::lock_guard<std::mutex> lock(gRevocationListMutex);
        _revocationListVector.swap(lists);
    }
    // The old lists are released here, outside the lock.
    LOG_INFO("CRL(s) updated");
}

qint64 Security::delayUntilCRLRefresh()
{
    QDateTime earliest;
    {
        std::lock_guard<std::mutex> lock(gRevocationListMutex);
        for (const CertificateRevocationList& list : _revocationListVector) {
            const QDateTime next = list.nextUpdate();
            if (next.isValid() && (!earliest.isValid() || next < earliest))
                earliest = next;
        }
    }
    qint64 base = 900000;
    if (earliest.isValid()) {
        const qint64 untilNext = earliest.toMSecsSinceEpoch() - currentTimeMs();
        // A list due in 24 hours gives 86400000 - 3600000 = 82800000, that is 23 hours. One due in
        // 30 minutes, or already overdue, is raised to 4500000 first and gives 900000, the
        // 15-minute minimum.
        base = std::max<qint64>(untilNext, 4500000) - 3600000;
    }
    // For a base of 900000 up to 90000 is added; the hour's limit applies from a base of ten
    // hours. The + 1 is there because bounded() excludes its upper end.
    const qint64 jitterMax = std::min<qint64>(base / 10, 3600000);
    return base + QRandomGenerator::global()->bounded(jitterMax + 1);
}

QByteArray Security::revocationListData()
{
    QByteArray data;
    std::lock_guard<std::mutex> lock(gRevocationListMutex);
    for (const CertificateRevocationList& list : _revocationListVector)
        if (!list.isExpired())
            data += list.data();
    return data;
}

// Compares with the 64-bit sets of all lists, whichever CA issued the serial. Longer serials are
// not in those sets; isCertificateInCrl finds them.
bool Security::isRevoked(qint64 serial)
{
    std::lock_guard<std::mutex> lock(gRevocationListMutex);
    for (const CertificateRevocationList& list : _revocationListVector)
        if (list.revokedSerialNumbers() && list.revokedSerialNumbers()->count(serial))
            return true;
    return false;
}

bool Security::isCertificateInCrl(const QSslCertificate& certificate)
{
    // The whole serial number, whatever its length: serials of more than 64 bits (the usual
    // random 16- or 20-byte ones) would otherwise all read as 0 and never be found revoked.
    if (certificate.isNull())
        return false;
    std::lock_guard<std::mutex> lock(gRevocationListMutex);
    for (const CertificateRevocationList& list : _revocationListVector)
        if (list.isRevoked(certificate))
            return true;
    return false;
}

qint64 Security::revocationCount()
{
    qint64 count = 0;
    std::lock_guard<std::mutex> lock(gRevocationListMutex);
    // Counted in full: the 64-bit sets leave out the long serials real CAs issue.
    for (const CertificateRevocationList& list : _revocationListVector)
        count += static_cast<qint64>(list.revokedCount());
    return count;
}

bool Security::hasRightClientSubjectAlternativeName(const QSslCertificate& certificate)
{
    const QStringList dnsNames = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    // A certificate without DNS names is accepted: only names that are present can be wrong.
    if (dnsNames.isEmpty())
        return true;
    // One accepted name among several is enough; the comparison is exact, with no wildcards.
    for (const QString& accepted : msg::kValidClientHostNames())
        if (dnsNames.contains(accepted, Qt::CaseSensitive))
            return true;
    return false;
}
