/*
 * Turns an accepted descriptor into a socket and, for TLS, decides whether the peer may stay. A
 * needSocket signal leads to instanciateSocket, which sets up verification and starts the
 * handshake. Certificate errors then go to handleSslErrors, a finished handshake to
 * checkAfterHandshake, which looks at the revocation list and the certificate's names. Either way
 * a refusal is logged and announced by sslConnectionRejected.
 */
#include "core/relay/SocketCreator.h"

#include "core/foundation/Logger.h"
#include "core/relay/TlsRejectionLog.h"
#include "core/transport/Security.h"
#include "core/transport/SslSocket.h"

#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

#include <chrono>

#include <unistd.h>

namespace {

// Qt gives the serial as hex bytes with colons: 0a:1b:2c becomes 0a1b2c.
QString serialHex(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.serialNumber()).remove(QLatin1Char(':'));
}

void handleSslErrors(SocketCreator* creator, const QString& address, HX::SslSocket* socket,
                     const QList<QSslError>& errors)
{
    HX::TlsRejectionLog& log = SocketCreator::rejectionLog();
    const QString description = rejectedCertificateInfo(socket->peerCertificate());
    for (const QSslError& error : errors) {
        const QString text = error.errorString();
        if (error.error() == QSslError::NoPeerCertificate) {
            LOG_DEBUG("SSL Error with peer %1: %2%3", address, text, description);
            continue;
        }
        const HX::TlsRejectionLog::Result result = log.record(address, description, text, std::chrono::steady_clock::now());
        if (result.report && result.suppressed > 0) {
            const char* suffix = result.kind == HX::TlsRejectionLog::KeyedByAddress ? " from this address"
                                 : result.kind == HX::TlsRejectionLog::KeyedByError ? " from any address"
                                                                                     : "";
            // The description is the last argument but is printed right after the text. With 4
            // suppressed reports keyed by address the line ends in (4 more from this address since
            // the last report).
            LOG_WARN("SSL Error with peer %1: %2%5 (%3 more%4 since the last report)", address, text,
                     result.suppressed, suffix, description);
        } else if (result.report) {
            LOG_WARN("SSL Error with peer %1: %2%3", address, text, description);
        } else {
            LOG_DEBUG("SSL Error with peer %1: %2%3", address, text, description);
        }
    }
    // Emitted once for the whole list, so a certificate with several errors counts as one
    // rejection.
    Q_EMIT creator->sslConnectionRejected();
}

void checkAfterHandshake(SocketCreator* creator, const QString& address, HX::SslSocket* socket)
{
    LOG_DEBUG("Checking CRL: contains %1 revoked serial numbers", static_cast<long long>(Security::revocationCount()));
    const QSslCertificate peer = socket->peerCertificate();
    if (Security::isCertificateInCrl(peer)) {
        LOG_INFO("Serial number 0x%1 is in CRL, closing socket with peer %2%3", serialHex(peer), address,
                 rejectedCertificateInfo(peer));
        Q_EMIT creator->sslConnectionRejected();
        socket->close();
        // Leaves here so that a revoked certificate without the expected name is not counted
        // twice.
        return;
    }
    if (!Security::hasRightClientSubjectAlternativeName(peer)) {
        QStringList names;
        const auto alternatives = peer.subjectAlternativeNames();
        for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it)
            names << it.value();
        LOG_FATAL("Client certificate does not have an expected Subject Alternative Name, but %2, closing socket with "
                  "peer %1%3",
                  address, loggableCertificateField(names.join(QStringLiteral(", "))), rejectedCertificateInfo(peer));
        Q_EMIT creator->sslConnectionRejected();
        socket->close();
    }
}

} // namespace

SocketCreator::SocketCreator()
{
    // AutoConnection decides at each emit: from another thread the call is queued, so the socket
    // is made in the creator's thread.
    connect(this, &SocketCreator::needSocket, this, &SocketCreator::instanciateSocket, Qt::AutoConnection);
}

HX::TlsRejectionLog& SocketCreator::rejectionLog()
{
    static HX::TlsRejectionLog log(std::chrono::seconds(3600), 100000);
    return log;
}

void SocketCreator::instanciateSocket(int descriptor, bool isSsl, HX::SslSocketMode mode, HX::HxFunctorBase* functor)
{
    auto* socket = new HX::SslSocket(mode, true, false);
    if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        // On failure the socket has not taken the descriptor over, so it is closed here.
        LOG_INFO("[%1] could not take over descriptor %2: %3", "instanciateSocket", descriptor, socket->errorString());
        ::close(descriptor);
        delete socket;
        return;
    }
    // Set before the return below, so plain sockets get the functor too.
    socket->setFunctor(functor);
    if (!isSsl)
        return;
    QSslConfiguration configuration = socket->sslConfiguration();
    configuration.setCaCertificates(Security::caForClientsCerts());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(configuration);
    // Kept as text now, since Qt clears the peer address when the connection ends.
    const QString address = socket->peerAddress().toString();
    // The socket may be deleted by then (worker, stale timer): the handlers are its own
    // connections and die with it.
    connect(socket, &QSslSocket::sslErrors, socket,
            [this, address, socket](const QList<QSslError>& errors) { handleSslErrors(this, address, socket, errors); });
    connect(socket, &QSslSocket::encrypted, socket, [this, address, socket] { checkAfterHandshake(this, address, socket); });
    socket->startEnc();
}

QString loggableCertificateField(const QString& text)
{
    const QString cut = text.left(128);
    QString out;
    out.reserve(cut.size());
    for (const QChar c : cut) {
        if (c.isPrint() && (c == QLatin1Char(' ') || !c.isSpace()))
            out.append(c);
        else
            out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    return out;
}

QString rejectedCertificateInfo(const QSslCertificate& certificate)
{
    if (certificate.isNull())
        return QString();
    // One arg() call fills the three places in a single pass, so a %2 inside a name is not
    // replaced. A missing common name gives an empty string.
    return QStringLiteral(" (certificate CN %1, serial 0x%2, issuer %3)")
        .arg(loggableCertificateField(certificate.subjectInfo(QSslCertificate::CommonName).value(0)),
             loggableCertificateField(serialHex(certificate)),
             loggableCertificateField(certificate.issuerInfo(QSslCertificate::CommonName).value(0)));
}
