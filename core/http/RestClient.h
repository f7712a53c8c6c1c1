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
#include "model/HXIBaseClass.h"
#include "model/JsonObjectList.h"

#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QVariant>

#include <chrono>
#include <mutex>
#include <type_traits>

namespace rest_detail {
template <typename T>
constexpr bool isTypedBody = !std::is_same_v<T, QVariant> && !std::is_same_v<T, QByteArray>
    && !std::is_same_v<T, CertAndPKey> && (std::is_class_v<T> || std::is_arithmetic_v<T>);

template <typename R>
QVariant variantBody(const JsonObjectList<R>& records)
{
    return records.toVariant();
}
template <typename V>
QVariant variantBody(const QList<V>& items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const V& item : items)
        list.append(QVariant::fromValue(item));
    return list;
}
template <typename T>
QVariant variantBody(const T& value)
{
    if constexpr (std::is_base_of_v<HXIBaseClass, T>)
        return value.m_data;
    else
        return QVariant::fromValue(value);
}
} // namespace rest_detail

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

    // Typed forms: the value travels as its variant form (a record as its map, a list of
    // records as its list of maps).
    template <typename T, std::enable_if_t<rest_detail::isTypedBody<T>, int> = 0>
    NetworkReply blockingPost(const QString& path, const T& value, const AdminInfo& admin) const
    {
        return blockingPost(path, rest_detail::variantBody(value), admin);
    }
    template <typename T, std::enable_if_t<rest_detail::isTypedBody<T>, int> = 0>
    NetworkReply blockingPut(const QString& path, const T& value, const AdminInfo& admin) const
    {
        return blockingPut(path, rest_detail::variantBody(value), admin);
    }
    template <typename T, std::enable_if_t<rest_detail::isTypedBody<T>, int> = 0>
    NetworkReply blockingPatch(const QString& path, const T& value) const
    {
        return blockingPatch(path, rest_detail::variantBody(value), std::chrono::milliseconds(0));
    }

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
