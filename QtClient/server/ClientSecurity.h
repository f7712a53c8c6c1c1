#pragma once
// The daemon's device identity: where its key and certificate live ("client.key", "client.crt"
// and the base's "ca_for_clients.crt" in the data root), which server and port the certificate
// flow asks, what the client tells the server in its signing request, and which settings the
// message-bus connection gets from the identity and the configuration. Every new certificate
// and every signing request marks the catalog disconnected, so that the next tick logs on
// again with the new identity. Singleton (HX::HXSingleton<ClientSecurity>), main thread; the
// requests to the authentication service block it.

#include "core/transport/Security.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QElapsedTimer>
#include <QTimer>

class ClientSecurity : public Security {
    Q_OBJECT
public:
    // An empty folder means the data root.
    explicit ClientSecurity(const QString& folder = QString());

    // Changes of preferences this close to a check join one further check.
    static constexpr int kPreferencesCheckDelayMs = 250;

    quint16 restPort() const { return m_restPort; }
    void setRestPort(quint16 port) { m_restPort = port; }

    bool checkCertificateImpl() override;
    void fallbackToUntrusted() override;
    bool sendCertificateSigningRequest() override;
    void retryLaterCheckCertificate() override;
    QString getCommonName() const override;
    bool writeCertificateOnDiskAndUpdate(const QByteArray& pem) override;

    // "/usr/local/etc/hx_enrollment_token": left by a later install command for a client that
    // is already enrolled.
    QString enrollmentTokenPath() const;
    // The bus settings: relays "dravik1" to "dravik5" that are set, then the server; the CA,
    // certificate and key files whole (empty when unreadable).
    gpb_server::NatsConfiguration natsConfiguration() const;

    static bool enrollmentTokenIsSpent(const NetworkReply& reply);
    static bool enrollmentTokenIsDoneForEnrolledClient(const NetworkReply& reply);
    // Sends a waiting enrollment token; the file goes once the server is done with it.
    void sendEnrollmentTokenForEnrolledClient();

    // Tests only: no check left pending for a later test (the joined one, the retry), and the
    // next change of preferences checks at once.
    void resetForTests();
    // Tests only: the next retry's interval (tickleInterval seconds), 0 when none is pending.
    int pendingRetryIntervalMsForTests() const { return m_checkTimer.isActive() ? m_retryIntervalMs : 0; }
private:
    quint16 m_restPort = 20443;
    // One further check for the preference changes announced in one go.
    QTimer m_preferencesCheck;
    QElapsedTimer m_lastPreferencesCheck;
    int m_retryIntervalMs = 0;
};
