#pragma once
// The TLS settings of one outgoing connection: TLS or plain TCP, the TLS configuration (CA
// certificates, local certificate and key, verify mode), the judge of the handshake's
// certificate errors and an optional pinned chain. A value: every connection copies the shared
// context of the device identity and adds its judge, so later changes to the shared context do
// not touch a connection in progress.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

#include <functional>

namespace HX {

class SslSocket;

// Called on the socket's thread with the errors of its handshake. Accepting means calling
// socket->ignoreSslErrors(); leaving the errors standing fails the handshake. HX::SocketMan
// also calls it once with an empty list after a handshake that reported no error: a judge
// that does not accept then makes the connection fail (how the relay judge rejects a revoked
// relay that verified cleanly).
using SslErrorJudge = std::function<void(HX::SslSocket*, const QList<QSslError>&)>;

class ClientSecurityContext {
public:
    ClientSecurityContext(bool tls, SslErrorJudge judge);

    bool usesTls() const { return m_tls; }
    // When set, getSocket first gives the handshake 1000 ms, lets pending events run once, and
    // only then waits the full time.
    bool quickHandshake() const { return m_quickHandshake; }
    void setQuickHandshake(bool on) { m_quickHandshake = on; }
    // When set, getSocket opens the connection in the socket's direct mode (TLS in our own
    // OpenSSL layer, see HX::SslSocket::connectToHostDirect) where the configuration allows it
    // and no proxy is in the way; the same judge decides. For bulk transfers.
    bool directTls() const { return m_directTls; }
    void setDirectTls(bool on) { m_directTls = on; }

    QSslConfiguration& configuration() { return m_configuration; }
    const QSslConfiguration& configuration() const { return m_configuration; }
    const SslErrorJudge& judge() const { return m_judge; }
    void setJudge(SslErrorJudge judge) { m_judge = std::move(judge); }

    // Trusts exactly the first certificate of the chain: it becomes the only CA certificate,
    // the peer is verified, and the pinning judge replaces the judge.
    void pinCertificateChain(const QList<QSslCertificate>& chain);
    // The first certificate of the pinned chain; null when none is pinned.
    QSslCertificate certificate() const;
    const QList<QSslCertificate>& pinnedChain() const { return m_pinnedChain; }

private:
    bool m_tls;
    bool m_quickHandshake = false;
    bool m_directTls = false;
    QSslConfiguration m_configuration;
    SslErrorJudge m_judge;
    QList<QSslCertificate> m_pinnedChain;
};

// Judge for connections to the management server: the pinned (configured CA) certificate is
// accepted whatever the errors; otherwise the host name must match and the errors must be
// cleared by the system trust check.
void sslServerErrorCallback(HX::SslSocket* socket, const QList<QSslError>& errors);
// Judge for connections to a relay: a revoked certificate is rejected whatever the errors; a
// host-name mismatch is tolerated (relays present their device certificate) and, in unit-test
// mode, an expired certificate.
void dravikSSLErrorCallback(HX::SslSocket* socket, const QList<QSslError>& errors);

} // namespace HX
