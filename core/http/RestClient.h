#pragma once
// Base of every client of the server's HTTPS web services: where a service is reached (host,
// port, path prefix), the shared secret that authorises the client and how strictly the
// server's certificate is checked. Builds complete requests from service-relative paths and
// hands them to the transport.

#include "core/foundation/JsonHelpers.h"
#include "core/http/AdminInfo.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkReply.h"
#include "core/http/PeerVerification.h"
#include "core/transport/CertAndPKey.h"

#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QVariant>

#include <chrono>
#include <mutex>

class RestClient : public QObject {
    Q_OBJECT
public:
    RestClient(const QString& host, int port, const QString& pathPrefix, PeerVerification verification);
    ~RestClient() override;

    // Guards host, port, path prefix and shared secret of every client; never held while
    // waiting for a reply.
    static std::mutex g_restClientMutex;

    static QSslCertificate getDuduvoridCertificate();
    static void setDuduvoridCertificate(const QSslCertificate& certificate);

    QString host() const;
    int port() const;
    QString pathPrefix() const;
    QString sharedSecret() const;
    PeerVerification verification() const { return m_verification; }

    // A change from a non-empty host moves the transport's cookies to the new host.
    void setHost(const QString& host);
    void setPort(int port);
    // A non-empty prefix always ends with "/".
    void setPathPrefix(const QString& prefix);
    virtual void setSharedSecret(const QString& secret);
    void setCookies(const QList<QNetworkCookie>& cookies);

    // "https://host:port/prefixpath"; paths come without a leading "/".
    QString getFullUrl(const QString& path) const;
    virtual QNetworkRequest request(const QString& path, const QByteArray& contentType = QByteArray(),
                                    const CertAndPKey& identity = CertAndPKey(),
                                    const AdminInfo& admin = AdminInfo()) const;

    NetworkReply blockingGet(const QString& path, const CertAndPKey& identity = CertAndPKey()) const;
    NetworkReply blockingPost(const QString& path, const CertAndPKey& identity, const QByteArray& body,
                              const QByteArray& contentType) const;
    NetworkReply blockingPost(const QString& path, const QByteArray& body, const QByteArray& contentType,
                              const AdminInfo& admin, std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) const;
    NetworkReply blockingPost(const QString& path, const QVariant& value, const AdminInfo& admin) const;
    NetworkReply blockingPost(const QString& path, const QVariant& value, std::chrono::milliseconds timeout) const;
    NetworkReply blockingPut(const QString& path, const QVariant& value, const AdminInfo& admin) const;
    NetworkReply blockingPut(const QString& path, const QByteArray& body) const;
    NetworkReply blockingDelete(const QString& path, const AdminInfo& admin = AdminInfo()) const;
    NetworkReply blockingPatch(const QString& path, const QVariant& value,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) const;

    template <typename Receiver, typename Callback>
    void get(const QString& path, Receiver* receiver, Callback callback) const
    {
        NetworkManager::get(request(path), receiver, callback);
    }
    template <typename Receiver, typename Callback>
    void post(const QString& path, Receiver* receiver, Callback callback, const QVariant& value) const
    {
        NetworkManager::post(request(path, "application/json"), receiver, callback, jsonBody(value));
    }
    template <typename Receiver, typename Callback>
    void put(const QString& path, Receiver* receiver, Callback callback, const QVariant& value) const
    {
        NetworkManager::put(request(path, "application/json"), receiver, callback, jsonBody(value));
    }
    template <typename Receiver, typename Callback>
    void patch(const QString& path, Receiver* receiver, Callback callback, const QVariant& value) const
    {
        NetworkManager::patch(request(path, "application/json"), receiver, callback, jsonBody(value));
    }

private:
    static SharedHttpData jsonBody(const QVariant& value) { return SharedHttpData(jsonSerialize(value), QByteArray()); }

    QString m_host;
    int m_port = 0;
    QString m_pathPrefix;
    QString m_sharedSecret;
    const PeerVerification m_verification;
};
