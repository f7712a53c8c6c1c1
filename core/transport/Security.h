#pragma once
// The process-wide CA-for-clients list and the revocation lists of those CAs: download,
// verification, the revoked serial numbers in force, the refresh delay and the raw lists for
// the message bus; also the relay side's check of a client certificate's host names. All
// static, callable from any thread; the device identity's object part joins this class.
//
// Locks: one plain mutex guards the lists in force (never held across network traffic);
// another guards the CA list while it is copied or replaced.

#include "core/transport/CertificateRevocationList.h"

#include "core/http/NetworkReply.h"
#include "core/transport/CertAndPKey.h"
#include "core/transport/ClientSecurityContext.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>

#include <memory>
#include <vector>

class AuthServiceCalls;
class HXIClient;
class RevocationListSource;

// The object part is the device's certificate identity: its key and client certificate in a
// folder, kept usable (fetched, renewed, replaced) without user action. The kind of device
// supplies the steps that depend on it.
class Security : public QObject {
    Q_OBJECT

public:
    Security(const QString& folder, QString privateKeyFileName, QString certificateFileName);
    ~Security() override;

    QString certificatePath() const;
    QString privateKeyPath() const;
    QString caForClientsPath() const;
    CertAndPKey getCertificate() const;
    // The shared TLS settings of outgoing connections, made on first use; connections copy it.
    HX::ClientSecurityContext* securityContext();

    // The authentication service the checks talk to (not owned).
    void setAuthService(AuthServiceCalls* service) { m_auth = service; }

    bool fetchCertificateFromMDM();
    QList<QSslCertificate> getCAForClients() const;
    NetworkReply fetchCertificateForKey(const QString& commonName, const QSslKey& key) const;
    bool updateCertificate();
    bool renewCertificate(const CertAndPKey& current, const QSslKey& newKey);
    bool handleCSRReply(const NetworkReply& reply);
    // The body of a signing request: the device record's fields, "csr" and "platform". The key
    // is made and written first when there is none; an empty map (nothing to send) when the
    // key is not on disk or cannot sign.
    QVariantMap createCertificateSigningRequest(const HXIClient& client);
    bool checkCRL();
    static bool isCompliantWithNATS(const QSslCertificate& certificate);

    virtual bool writeCertificateOnDiskAndUpdate(const QByteArray& pem);
    virtual bool checkCertificateExpiry();

    // What updateCertificate installed last (the client identity of outgoing connections).
    const CertAndPKey& installedIdentity() const { return m_installed; }

    // Slot functions (connected by function pointer).
    void updateCaCertificates(const QSslConfiguration& configuration);
    void getCRL();
    void getCRLWithDelayForCertificate(int milliseconds);

Q_SIGNALS:
    void signalCheckCertificate();
    void enrollmentDone(const NetworkReply& reply);
    void signalCRLUpdated();
    void onMessagingConfigurationChanged(const gpb_server::NatsConfiguration& configuration);
    void caUpdated();

protected:
    virtual void fallbackToUntrusted() = 0;
    virtual bool checkCertificateImpl() = 0;
    virtual bool sendCertificateSigningRequest() = 0;
    virtual void retryLaterCheckCertificate() = 0;
    virtual QString getCommonName() const = 0;

    void slotCheckCertificate();
    void timerEvent(QTimerEvent* event) override;

private:
    // sendCertificateSigningRequest for a certificate that cannot be used, unless that
    // certificate is the answer to a request: then the next check asks again.
    bool requestCertificateAgain();

protected:

    // Started by the derived class's retryLaterCheckCertificate: one check when it fires.
    QBasicTimer m_checkTimer;

private:
    QBasicTimer m_expiryTimer;
    QBasicTimer m_crlTimer;
    QDir m_folder;
    QString m_privateKeyFileName;
    QString m_certificateFileName;
    bool m_renewalAttempted = false;
    // Set while renewCertificate runs: the certificate it stores is checked again, and a
    // service that issues certificates for less than six months must not be asked again.
    bool m_renewing = false;
    // Set while handleCSRReply checks the certificate a request has just brought.
    bool m_checkingRequestedCertificate = false;
    // Whether the wait for a configured server was said (once until one is set).
    mutable bool m_saidNoServer = false;
    AuthServiceCalls* m_auth = nullptr;
    CertAndPKey m_installed;
    std::unique_ptr<HX::ClientSecurityContext> m_securityContext;

public:
    // The CA list in force. A copy: the list may be replaced on another thread meanwhile.
    static QList<QSslCertificate> caForClientsCerts();
    // Whether one certificate of the list in force signed the certificate (PEM).
    static bool signedByCaForClients(const QByteArray& certificatePem);
    // Makes the list the one in force and refreshes the revocation lists, unless it is already
    // in force (same certificates, same order), in which case nothing happens.
    static void setCAForClientsCerts(const QList<QSslCertificate>& certificates, bool* caOutOfDate);
    // Downloads and checks one list per CA certificate; the new lists replace those in force
    // only when every one was obtained and verified. `caOutOfDate` (may be null) is cleared at
    // the start and set when a list's signature does not verify with its CA.
    static void updateRevokedSerialNumbersAndCheckCA(bool* caOutOfDate);
    // Milliseconds until the next refresh: an hour before the earliest next update, at least
    // 15 minutes, plus a random jitter of up to a tenth (at most an hour).
    static qint64 delayUntilCRLRefresh();
    // The raw lists in force that have not expired, joined in order.
    static QByteArray revocationListData();
    static bool isRevoked(qint64 serial);
    static bool isCertificateInCrl(const QSslCertificate& certificate);
    static qint64 revocationCount();
    static bool hasRightClientSubjectAlternativeName(const QSslCertificate& certificate);

    // The source the lists are downloaded from; without one every refresh fails (WARN line).
    static void setRevocationListSource(std::shared_ptr<RevocationListSource> source);
    // Tests only: no CA list, no revocation lists and no source.
    static void resetForTests();

private:
    static std::vector<CertificateRevocationList> _revocationListVector;
};
