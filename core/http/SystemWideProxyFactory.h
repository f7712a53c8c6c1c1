#pragma once
// A proxy factory that takes the system's proxies for every connection and fills in the
// stored user and password of each proxy it has credentials for. Qt calls queryProxy from
// whichever thread opens a connection; the factory only reads its own copy of the list.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QList>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

QNetworkProxy::ProxyType qProxyType(gpb_server::ProxyAuthentication_ProxyProtocol protocol);

class SystemWideProxyFactory : public QNetworkProxyFactory {
public:
    explicit SystemWideProxyFactory(const gpb_server::ProxyAuthentications& credentials);
    ~SystemWideProxyFactory() override;

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    // One entry per system proxy, in order: raw socket queries go direct instead of through
    // an HTTP proxy; a proxy with matching credentials gets their user and password.
    static QList<QNetworkProxy> withCredentials(const QList<QNetworkProxy>& systemProxies,
                                                const QNetworkProxyQuery& query,
                                                const gpb_server::ProxyAuthentications& credentials);

private:
    const gpb_server::ProxyAuthentications m_credentials;
};
