#pragma once
// The process-wide client of the server's authentication service, below "auth/"
// (HX::HXSingleton<AuthRestClient>::instance()). Follows the web-service client's host, port
// and shared secret from its next change on. Every call blocks and returns the reply unjudged.
// Outside texts (common names) are percent-encoded as one path segment.
//
// Endpoints (after "auth/"; client certificate only where an identity is passed):
//   GET  "ca_for_clients"
//   GET  "client/certificate/<cn>"
//   POST "client/certificate/<cn>"                        {"public_key_sha256": hash as Latin-1}
//   POST "client/certificate_renewal"                     {"public_key": PEM} or empty; identity
//   POST "client/certificate_signing_request/<cn>"        body without NUL characters
//   POST "client/enrollment_request"                      body without NUL characters
//   POST "client/linux_enrollment_token"                  {"enrollment_token": token}; identity
//   POST "client/clear_certificate"                       empty, no content type; identity
//   POST "client/clear_certificates?identifier=device_id" JSON array of identifiers
//   POST "client/accept_certificate_signing_request"      JSON array of common names
//   GET  "server/pending_certificate"
//   POST "generate_certificate"                           {"csr": PEM signing request}
//   POST "login"                                          {"username", "password", "force_logout"}
//   POST "logout"                                         empty, JSON content type
//   POST "force_logout"                                   {"all_sessions": true}
//   POST "check_session"                                  {"session_key_hash": hash}
// The revocation lists are fetched through this client's host and port, without its headers.

#include "core/http/DjangoRestClient.h"
#include "core/transport/AuthServiceCalls.h"
#include "core/transport/RevocationListSource.h"

#include <QStringList>
#include <QVariantMap>

class AuthRestClient : public DjangoRestClient, public AuthServiceCalls, public RevocationListSource {
    Q_OBJECT
public:
    AuthRestClient();
    ~AuthRestClient() override;

    static AuthRestClient* instance();

    QString host() const override { return RestClient::host(); }

    NetworkReply blockingGetCAForClientsCertificate() override;
    NetworkReply blockingGetCertificate(const QString& commonName) override;
    NetworkReply blockingFetchMatchingCertificate(const QString& commonName, const QByteArray& publicKeySha256) override;
    NetworkReply blockingRenewCertificate(const CertAndPKey& current, const QSslKey& publicKey) override;
    NetworkReply blockingSendCertificateSigningRequest(const QString& commonName, const QVariantMap& body);
    NetworkReply blockingSendClientEnrollmentRequest(const QVariantMap& body);
    NetworkReply blockingSendLinuxEnrollmentToken(const CertAndPKey& identity, const QString& token);
    NetworkReply blockingClearCertificate(const CertAndPKey& identity);
    NetworkReply blockingClearCertificates(const QStringList& identifiers);
    NetworkReply blockingAcceptCertificateSigningRequest(const QStringList& commonNames);
    NetworkReply blockingPendingServerCertificate();
    NetworkReply blockingFetchAdminCertificate(const QString& commonName, const QSslKey& privateKey);
    NetworkReply blockingLogin(const QString& username, const QString& password, bool forceLogout);
    NetworkReply blockingLogout();
    NetworkReply blockingForceLogoutAllSessions();
    NetworkReply blockingCheckSession(const QString& sessionKeyHash);

    // RevocationListSource
    QString authenticationHost() const override { return RestClient::host(); }
    int authenticationPort() const override { return port(); }
    NetworkReply blockingGet(const QNetworkRequest& request) override;
    using RestClient::blockingGet;

private:
    NetworkReply postJson(const QString& path, const QVariant& value) const;
};
