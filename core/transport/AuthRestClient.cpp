#include "core/transport/AuthRestClient.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/http/UrlParts.h"
#include "core/transport/KeyGeneration.h"

#include <QUrl>

namespace {

constexpr const char* kJson = "application/json";

QVariant stringList(const QStringList& items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const QString& item : items)
        list.append(item);
    return list;
}

} // namespace

AuthRestClient::AuthRestClient()
    : DjangoRestClient(QString(), 0, QStringLiteral("auth"), PeerVerificationAuto)
{
    followWebServiceConfiguration();
}

AuthRestClient::~AuthRestClient() = default;

AuthRestClient* AuthRestClient::instance()
{
    return HX::HXSingleton<AuthRestClient>::instance();
}

NetworkReply AuthRestClient::postJson(const QString& path, const QVariant& value) const
{
    return RestClient::blockingPost(path, value, AdminInfo());
}

NetworkReply AuthRestClient::blockingGetCAForClientsCertificate()
{
    return RestClient::blockingGet(QStringLiteral("ca_for_clients"));
}

NetworkReply AuthRestClient::blockingGetCertificate(const QString& commonName)
{
    return RestClient::blockingGet(QStringLiteral("client/certificate/%1").arg(HX::encodedUrlPart(commonName)));
}

NetworkReply AuthRestClient::blockingFetchMatchingCertificate(const QString& commonName,
                                                              const QByteArray& publicKeySha256)
{
    QVariantMap body;
    body.insert(QStringLiteral("public_key_sha256"), QString::fromLatin1(publicKeySha256));
    return postJson(QStringLiteral("client/certificate/%1").arg(HX::encodedUrlPart(commonName)), body);
}

NetworkReply AuthRestClient::blockingRenewCertificate(const CertAndPKey& current, const QSslKey& publicKey)
{
    QByteArray body;
    if (!publicKey.isNull()) {
        QVariantMap map;
        map.insert(QStringLiteral("public_key"), QString::fromLatin1(publicKey.toPem()));
        body = jsonSerialize(QVariant(map));
    }
    return RestClient::blockingPost(QStringLiteral("client/certificate_renewal"), current, body, kJson);
}

NetworkReply AuthRestClient::blockingSendCertificateSigningRequest(const QString& commonName, const QVariantMap& body)
{
    return postJson(QStringLiteral("client/certificate_signing_request/%1").arg(HX::encodedUrlPart(commonName)),
                    withoutNulCharacters(body));
}

NetworkReply AuthRestClient::blockingSendClientEnrollmentRequest(const QVariantMap& body)
{
    return postJson(QStringLiteral("client/enrollment_request"), withoutNulCharacters(body));
}

NetworkReply AuthRestClient::blockingSendLinuxEnrollmentToken(const CertAndPKey& identity, const QString& token)
{
    QVariantMap map;
    map.insert(QStringLiteral("enrollment_token"), token);
    return RestClient::blockingPost(QStringLiteral("client/linux_enrollment_token"), identity,
                                    jsonSerialize(QVariant(map)), kJson);
}

NetworkReply AuthRestClient::blockingClearCertificate(const CertAndPKey& identity)
{
    return RestClient::blockingPost(QStringLiteral("client/clear_certificate"), identity, QByteArray(), QByteArray());
}

NetworkReply AuthRestClient::blockingClearCertificates(const QStringList& identifiers)
{
    return postJson(QStringLiteral("client/clear_certificates?identifier=device_id"), stringList(identifiers));
}

NetworkReply AuthRestClient::blockingAcceptCertificateSigningRequest(const QStringList& commonNames)
{
    return postJson(QStringLiteral("client/accept_certificate_signing_request"), stringList(commonNames));
}

NetworkReply AuthRestClient::blockingPendingServerCertificate()
{
    return RestClient::blockingGet(QStringLiteral("server/pending_certificate"));
}

NetworkReply AuthRestClient::blockingFetchAdminCertificate(const QString& commonName, const QSslKey& privateKey)
{
    QVariantMap map;
    map.insert(QStringLiteral("csr"),
               QString::fromLatin1(HX::generateCerticateSigningRequestFromExistingPrivateKey(commonName,
                                                                                             privateKey.toPem())));
    return postJson(QStringLiteral("generate_certificate"), map);
}

NetworkReply AuthRestClient::blockingLogin(const QString& username, const QString& password, bool forceLogout)
{
    QVariantMap map;
    map.insert(QStringLiteral("username"), username);
    map.insert(QStringLiteral("password"), password);
    map.insert(QStringLiteral("force_logout"), forceLogout);
    return postJson(QStringLiteral("login"), map);
}

NetworkReply AuthRestClient::blockingLogout()
{
    return RestClient::blockingPost(QStringLiteral("logout"), CertAndPKey(), QByteArray(), kJson);
}

NetworkReply AuthRestClient::blockingForceLogoutAllSessions()
{
    QVariantMap map;
    map.insert(QStringLiteral("all_sessions"), true);
    return postJson(QStringLiteral("force_logout"), map);
}

NetworkReply AuthRestClient::blockingCheckSession(const QString& sessionKeyHash)
{
    QVariantMap map;
    map.insert(QStringLiteral("session_key_hash"), sessionKeyHash);
    return postJson(QStringLiteral("check_session"), map);
}

NetworkReply AuthRestClient::blockingGet(const QNetworkRequest& request)
{
    return NetworkManager::blockingGet(request);
}
