/*
 * Holds the TLS settings of an outgoing connection and the judges that decide on its handshake
 * errors. A judge accepts by calling ignoreSslErrors() on the socket and rejects by returning
 * without it, so each early return after that call is an acceptance. Two judges let a peer pass
 * that is itself among the socket's CA certificates, which is how pinning takes effect; the relay
 * judge asks the revocation list first instead.
 */
#include "core/transport/ClientSecurityContext.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/CertAndPKey.h"
#include "core/transport/Security.h"
#include "core/transport/SslSocket.h"

namespace HX {

namespace {

// Compares whole certificates: a peer merely issued by one of the CA certificates does not match.
bool peerIsAmongCaCertificates(const HX::SslSocket* socket)
{
    const QSslCertificate peer = socket->peerCertificate();
    return !peer.isNull() && socket->sslConfiguration().caCertificates().contains(peer);
}

void pinningJudge(HX::SslSocket* socket, const QList<QSslError>& errors)
{
    // The empty list is the call made after a handshake without errors, and it needs an explicit
    // acceptance too.
    if (peerIsAmongCaCertificates(socket) || errors.isEmpty()) {
        socket->ignoreSslErrors();
        return;
    }
    for (const QSslError& error : errors)
        LOG_FATAL("SSL Error %1", error.errorString());
}

} // namespace

ClientSecurityContext::ClientSecurityContext(bool tls, SslErrorJudge judge)
    : m_tls(tls)
    , m_configuration(tls ? QSslConfiguration::defaultConfiguration() : QSslConfiguration())
    , m_judge(std::move(judge))
{
}

void ClientSecurityContext::pinCertificateChain(const QList<QSslCertificate>& chain)
{
    m_pinnedChain = chain;
    m_judge = pinningJudge;
    // certificate() reads m_pinnedChain, so the chain must be stored first. Of a chain of leaf,
    // intermediate and root, only the leaf ends up in the CA list.
    m_configuration.setCaCertificates({certificate()});
    m_configuration.setPeerVerifyMode(QSslSocket::AutoVerifyPeer);
}

QSslCertificate ClientSecurityContext::certificate() const
{
    return m_pinnedChain.isEmpty() ? QSslCertificate() : m_pinnedChain.first();
}

void sslServerErrorCallback(HX::SslSocket* socket, const QList<QSslError>& errors)
{
    if (peerIsAmongCaCertificates(socket) || errors.isEmpty()) {
        socket->ignoreSslErrors();
        return;
    }
    // No system trust check exists on this platform (it accepts nothing), so every error that
    // the pinned chain did not clear stands, a host-name mismatch included.
    if (CertAndPKey(socket->peerCertificate(), QSslKey()).systemCheckCertificate()) {
        LOG_TRACE("The hxxserver certificate was validated by the system.");
        socket->ignoreSslErrors();
        return;
    }
    // Each error is logged, but the counter rises once per judged handshake: three errors give
    // three log lines and one increment.
    bool first = true;
    for (const QSslError& error : errors) {
        LOG_FATAL("SSL Error connecting to hxxserver %1", error.errorString());
        if (first) {
            first = false;
            Monitoring::Builder<Monitoring::Counter> builder("connection_error_total");
            builder.Help("error while creating socket connection");
            Monitoring::Counter(builder.create().Add({})).increment();
        }
    }
}

void dravikSSLErrorCallback(HX::SslSocket* socket, const QList<QSslError>& errors)
{
    const QSslCertificate peer = socket->peerCertificate();
    // Must come before the test for an empty list, or a revoked relay whose handshake reported no
    // error would be accepted.
    if (Security::isCertificateInCrl(peer)) {
        LOG_FATAL("serial number 0x%1 is in CRL, connection will be dropped",
                  QString::fromLatin1(peer.serialNumber()).remove(QLatin1Char(':')));
        return;
    }
    if (errors.isEmpty()) {
        socket->ignoreSslErrors();
        return;
    }
    // ignoreSslErrors() clears all errors at once, so a single one outside the tolerated kinds
    // must block it: a host-name mismatch together with a self-signed certificate is rejected.
    bool allTolerated = true;
    for (const QSslError& error : errors) {
        const bool tolerated = error.error() == QSslError::HostNameMismatch
                               || (error.error() == QSslError::CertificateExpired && isUnitTesting());
        allTolerated = allTolerated && tolerated;
    }
    if (allTolerated) {
        socket->ignoreSslErrors();
        return;
    }
    for (const QSslError& error : errors)
        LOG_FATAL("SSL Error connecting to dravik %1: %2", socket->peerAddress().toString(), error.errorString());
}

} // namespace HX
