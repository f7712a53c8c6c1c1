/*
 * Obtains a peer certificate over a short-lived blocking connection, and searches PEM text for
 * revocation lists that name a given certificate. The two functions share no state, so the
 * certificate from the first can be handed to the second. Failure in the first gives nullopt,
 * whichever step failed.
 */
#include "core/messaging/nats/ServedCertificate.h"

#include "core/transport/CertificateRevocationList.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QUrl>

namespace msg::nats {

std::optional<QSslCertificate> servedCertificate(const QString& url, const QByteArray& clientCertificatePem,
                                                 const QByteArray& clientKeyPem, std::chrono::milliseconds timeout)
{
    const QUrl parsed(url);
    if (parsed.host().isEmpty() || parsed.port() <= 0)
        return std::nullopt;
    // One budget covers all the waits: if connecting takes 3000 of 5000 ms, 2000 remain for the
    // greeting and handshake.
    QDeadlineTimer deadline(timeout);
    QSslSocket socket;
    QSslConfiguration configuration = socket.sslConfiguration();
    // Only the served certificate is wanted here; nats.c has already verified the chain.
    configuration.setPeerVerifyMode(QSslSocket::QueryPeer);
    configuration.setLocalCertificate(QSslCertificate(clientCertificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(clientKeyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey));
    socket.setSslConfiguration(configuration);
    socket.connectToHost(parsed.host(), quint16(parsed.port()));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    // The bus protocol greets in plain text before the TLS upgrade.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
    }
    if (!socket.readLine().startsWith("INFO"))
        return std::nullopt;
    socket.startClientEncryption();
    // An expired deadline gives 0, which is raised to 1 ms.
    if (!socket.waitForEncrypted(int(std::max<qint64>(1, deadline.remainingTime()))))
        return std::nullopt;
    const QSslCertificate served = socket.peerCertificate();
    socket.abort();
    if (served.isNull())
        return std::nullopt;
    return served;
}

bool revokedByListsIn(const QByteArray& trustedText, const QSslCertificate& certificate)
{
    static const QByteArray begin("-----BEGIN X509 CRL-----");
    static const QByteArray end("-----END X509 CRL-----");
    for (qsizetype at = trustedText.indexOf(begin); at >= 0; at = trustedText.indexOf(begin, at + 1)) {
        const qsizetype stop = trustedText.indexOf(end, at);
        if (stop < 0)
            break;
        // The slice includes both markers: with begin at 100 and the 22-character end marker at
        // 500, it takes 422 bytes.
        const CertificateRevocationList list(trustedText.mid(at, stop + end.size() - at));
        if (list.isValid() && list.isRevoked(certificate))
            return true;
    }
    // Also the result when the text holds no list, or only unparsable ones.
    return false;
}

} // namespace msg::nats
