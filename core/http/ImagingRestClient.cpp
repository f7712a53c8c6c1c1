#include "core/http/ImagingRestClient.h"

#include "core/foundation/Logger.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QSet>
#include <QUuid>
#include <QVariantMap>

ImagingRestClient::ImagingRestClient(const QString& applianceKey)
    : DjangoRestClient(QString(), 0, QStringLiteral("imaging"), PeerVerificationVerify)
    , m_applianceKey(applianceKey)
{
}

ImagingRestClient::~ImagingRestClient() = default;

QMap<QString, ImagingRestClient*>& ImagingRestClient::registry()
{
    static QMap<QString, ImagingRestClient*> clients;
    return clients;
}

ImagingRestClient* ImagingRestClient::instance(const QString& applianceKey)
{
    auto& clients = registry();
    auto it = clients.find(applianceKey);
    if (it == clients.end())
        it = clients.insert(applianceKey, new ImagingRestClient(applianceKey));
    return it.value();
}

void ImagingRestClient::destroyInstance(const QString& applianceKey)
{
    auto& clients = registry();
    auto it = clients.find(applianceKey);
    if (it == clients.end())
        return;
    it.value()->deleteLater();
    clients.erase(it);
}

bool ImagingRestClient::exists(const QString& applianceKey)
{
    return registry().contains(applianceKey);
}

void ImagingRestClient::updateServerList(const gpb_server::DjangoServerDataList& records, bool checkNow)
{
    QSet<QString> listed;
    for (const gpb_server::DjangoServerData& record : records.items()) {
        const QString key = record.has_uuid() && !record.uuid().empty() ? QString::fromStdString(record.uuid())
                                                                        : QUuid::createUuid().toString();
        listed.insert(key);
        instance(key)->configure(record, checkNow);
    }
    const QStringList keys = registry().keys();
    for (const QString& key : keys) {
        if (!listed.contains(key))
            destroyInstance(key);
    }
}

NetworkReply ImagingRestClient::blockingUpdateSharedKey(const QString& key)
{
    return blockingPut(QStringLiteral("set_shared_key/"), QVariant(key), AdminInfo());
}

void ImagingRestClient::updateAdminUserData(const QString& user, const QString& password)
{
    QVariantMap body;
    body.insert(QStringLiteral("user"), user);
    body.insert(QStringLiteral("pwd"), password);
    post(QStringLiteral("set_admin_settings/"), this, &ImagingRestClient::adminUserDataUpdated, QVariant(body));
}

void ImagingRestClient::getServerInfo()
{
    get(QStringLiteral("get_information/"), this, &ImagingRestClient::slotServerInfoFetched);
}

void ImagingRestClient::adminUserDataUpdated(const NetworkReply& reply)
{
    if (!reply.errorString.isEmpty())
        LOG_FATAL("Error while setting imaging admin credentials to appliance %1: %2", reply.request.url().toString(),
                  reply.errorMessage());
    else
        LOG_TRACE("Successfully sent imaging admin credentials to appliance: %1", reply.request.url().toString());
}

void ImagingRestClient::slotServerInfoFetched(const NetworkReply& reply)
{
    if (reply.errorString.isEmpty()) {
        emit serverInfoFetched(m_applianceKey, reply.json.toMap());
        return;
    }
    switch (int(reply.error)) {
    case 1:  // connection refused
    case 3:  // host not found
    case 4:  // time-out
    case 99: // unknown network error
        emit serverInfoFetched(m_applianceKey, QVariantMap());
        return;
    default:
        break;
    }
    QVariantMap failure;
    failure.insert(QStringLiteral("error"), reply.status);
    emit serverInfoFetched(m_applianceKey, failure);
}
