#pragma once
// The daemon's device identity: where its key and certificate live ("client.key" and
// "client.crt" in the data root) and which server the certificate flow asks. Least form: the
// certificate check against the configured server and the retry; the signing request and the
// message-bus settings arrive with their own work. Singleton (HX::HXSingleton<ClientSecurity>),
// main thread.

#include "core/transport/Security.h"

class ClientSecurity : public Security {
    Q_OBJECT
public:
    // An empty folder means the data root.
    explicit ClientSecurity(const QString& folder = QString());

    quint16 restPort() const { return m_restPort; }
    void setRestPort(quint16 port) { m_restPort = port; }

    bool checkCertificateImpl() override;
    void fallbackToUntrusted() override;
    bool sendCertificateSigningRequest() override;
    void retryLaterCheckCertificate() override;
    QString getCommonName() const override;

private:
    quint16 m_restPort = 20443;
};
