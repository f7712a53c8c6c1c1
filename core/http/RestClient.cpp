#include "core/http/RestClient.h"

#include "core/foundation/Logger.h"

#include <QSslConfiguration>
#include <QUrl>

std::mutex RestClient::g_restClientMutex;

namespace {

QSslCertificate& pinnedCertificate()
{
    static QSslCertificate certificate;
    return certificate;
}

QNetworkRequest withTimeout(QNetworkRequest request, std::chrono::milliseconds timeout)
{
    if (timeout.count() > 0)
        request.setTransferTimeout(int(timeout.count()));
    return request;
}

} // namespace

RestClient::RestClient(const QString& host, int port, const QString& pathPrefix, PeerVerification verification)
    : m_verification(verification)
{
    setHost(host);
    setPort(port);
    setPathPrefix(pathPrefix);
}

RestClient::~RestClient() = default;

QSslCertificate RestClient::getDuduvoridCertificate()
{
    return pinnedCertificate();
}

void RestClient::setDuduvoridCertificate(const QSslCertificate& certificate)
{
    pinnedCertificate() = certificate;
}

QString RestClient::host() const
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    return m_host;
}

int RestClient::port() const
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    return m_port;
}

QString RestClient::pathPrefix() const
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    return m_pathPrefix;
}

QString RestClient::sharedSecret() const
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    return m_sharedSecret;
}

void RestClient::setHost(const QString& host)
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    if (!m_host.isEmpty() && m_host != host)
        Q_EMIT NetworkManager::instance()->signalUpdateCookies(m_host, host);
    m_host = host;
}

void RestClient::setPort(int port)
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    m_port = port;
}

void RestClient::setPathPrefix(const QString& prefix)
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    m_pathPrefix = prefix;
    if (!m_pathPrefix.isEmpty() && !m_pathPrefix.endsWith(QLatin1Char('/')))
        m_pathPrefix += QLatin1Char('/');
}

void RestClient::setSharedSecret(const QString& secret)
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    m_sharedSecret = secret;
}

void RestClient::setCookies(const QList<QNetworkCookie>& cookies)
{
    std::lock_guard<std::mutex> lock(g_restClientMutex);
    Q_EMIT NetworkManager::instance()->signalSetCookies(cookies);
}

QString RestClient::getFullUrl(const QString& path) const
{
    return QStringLiteral("https://%1:%2/%3%4").arg(host()).arg(port()).arg(pathPrefix(), path);
}

QNetworkRequest RestClient::request(const QString& path, const QByteArray& contentType, const CertAndPKey& identity,
                                    const AdminInfo& admin) const
{
    QNetworkRequest request(QUrl::fromUserInput(getFullUrl(path)));
    if (!admin.adminId.isEmpty()) {
        request.setRawHeader(NetworkManager::AdminKeyHeader, admin.adminId.toUtf8());
        request.setRawHeader(NetworkManager::AdminNameHeader, admin.adminName.toUtf8());
    }
    request.setRawHeader(NetworkManager::AdminAcceptLanguageHeader, NetworkManager::AdminAcceptLanguageValue.toUtf8());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const QString secret = sharedSecret();
    if (!secret.isEmpty())
        request.setRawHeader("Authorization", secret.toUtf8().toBase64());
    const QSslCertificate certificate = identity.certificate();
    if (!certificate.isNull()) {
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(identity.key());
    }
    switch (m_verification) {
    case PeerVerificationQuery:
        tls.setPeerVerifyMode(QSslSocket::QueryPeer);
        break;
    case PeerVerificationVerify:
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        break;
    case PeerVerificationAuto: {
        tls.setPeerVerifyMode(QSslSocket::AutoVerifyPeer);
        const QSslCertificate pinned = getDuduvoridCertificate();
        if (!pinned.isNull())
            tls.setCaCertificates({pinned});
        break;
    }
    }
    request.setSslConfiguration(tls);
    return request;
}

NetworkReply RestClient::blockingGet(const QString& path, const CertAndPKey& identity) const
{
    return NetworkManager::blockingGet(request(path, QByteArray(), identity));
}

NetworkReply RestClient::blockingPost(const QString& path, const CertAndPKey& identity, const QByteArray& body,
                                      const QByteArray& contentType) const
{
    return NetworkManager::blockingPost(request(path, contentType, identity), body);
}

NetworkReply RestClient::blockingPost(const QString& path, const QByteArray& body, const QByteArray& contentType,
                                      const AdminInfo& admin, std::chrono::milliseconds timeout) const
{
    const QNetworkRequest built = withTimeout(request(path, contentType, CertAndPKey(), admin), timeout);
    LOG_TRACE("RestClient::blockingPost: url is %1, data is %2", built.url().toString(), body.size());
    return NetworkManager::blockingPost(built, body);
}

NetworkReply RestClient::blockingPost(const QString& path, const QVariant& value, const AdminInfo& admin) const
{
    return blockingPost(path, jsonSerialize(value), "application/json", admin);
}

NetworkReply RestClient::blockingPost(const QString& path, const QVariant& value, std::chrono::milliseconds timeout) const
{
    return blockingPost(path, jsonSerialize(value), "application/json", AdminInfo(), timeout);
}

NetworkReply RestClient::blockingPut(const QString& path, const QVariant& value, const AdminInfo& admin) const
{
    return NetworkManager::blockingPut(request(path, "application/json", CertAndPKey(), admin), jsonSerialize(value));
}

NetworkReply RestClient::blockingPut(const QString& path, const QByteArray& body) const
{
    return NetworkManager::blockingPut(request(path, "application/octet-stream"), body);
}

NetworkReply RestClient::blockingDelete(const QString& path, const AdminInfo& admin) const
{
    return NetworkManager::blockingDelete(request(path, QByteArray(), CertAndPKey(), admin));
}

NetworkReply RestClient::blockingPatch(const QString& path, const QVariant& value, std::chrono::milliseconds timeout) const
{
    const QByteArray body = jsonSerialize(value);
    const QNetworkRequest built = withTimeout(request(path, "application/json"), timeout);
    LOG_TRACE("RestClient::blockingPatch: url is %1, data is %2", built.url().toString(), body.size());
    return NetworkManager::blockingPatch(built, body);
}
