#include "core/http/SystemWideProxyFactory.h"

#include "core/foundation/Logger.h"

QNetworkProxy::ProxyType qProxyType(gpb_server::ProxyAuthentication_ProxyProtocol protocol)
{
    switch (protocol) {
    case gpb_server::ProxyAuthentication::HTTPProtocol:
        return QNetworkProxy::HttpProxy;
    case gpb_server::ProxyAuthentication::SOCKSProtocol:
        return QNetworkProxy::Socks5Proxy;
    }
    return QNetworkProxy::NoProxy;
}

SystemWideProxyFactory::SystemWideProxyFactory(const gpb_server::ProxyAuthentications& credentials)
    : m_credentials(credentials)
{
}

SystemWideProxyFactory::~SystemWideProxyFactory() = default;

QList<QNetworkProxy> SystemWideProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    const QList<QNetworkProxy> list = QNetworkProxyFactory::systemProxyForQuery(query);
    LOG_TRACE("%1 sys proxies, checking network proxy query for url: %2", list.size(), query.url());
    return withCredentials(list, query, m_credentials);
}

QList<QNetworkProxy> SystemWideProxyFactory::withCredentials(const QList<QNetworkProxy>& systemProxies,
                                                             const QNetworkProxyQuery& query,
                                                             const gpb_server::ProxyAuthentications& credentials)
{
    QList<QNetworkProxy> result;
    for (const QNetworkProxy& proxy : systemProxies) {
        const auto type = proxy.type();
        const bool httpKind = type == QNetworkProxy::HttpProxy || type == QNetworkProxy::HttpCachingProxy ||
                              type == QNetworkProxy::FtpCachingProxy;
        if (type == QNetworkProxy::NoProxy || (query.queryType() != QNetworkProxyQuery::UrlRequest && httpKind)) {
            result.append(QNetworkProxy(QNetworkProxy::NoProxy));
            continue;
        }
        QNetworkProxy copy = proxy;
        for (const auto& credential : credentials.authentications()) {
            if (QString::fromStdString(credential.hostname()) == proxy.hostName() &&
                credential.port() == proxy.port() && qProxyType(credential.protocol()) == type) {
                copy.setUser(QString::fromStdString(credential.username()));
                copy.setPassword(QString::fromStdString(credential.password()));
                // Never the password.
                LOG_TRACE("REPLACED PROXY for type %1, hostname: %2, will use user: %3", int(type),
                          proxy.hostName(), copy.user());
                break;
            }
        }
        result.append(copy);
    }
    return result;
}
