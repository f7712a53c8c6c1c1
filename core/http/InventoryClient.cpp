#include "core/http/InventoryClient.h"

#include "admin/ComponentFieldTypeOperators.h"
#include "admin/EmailNotificationPreferences.h"
#include "admin/ImagingMappings.h"
#include "admin/InventoryReportMetadata.h"
#include "core/foundation/Logger.h"
#include "core/http/UrlParts.h"
#include "model/ComponentClass.h"

#include <QNetworkReply>
#include <QUrl>

namespace {

bool failed(const NetworkReply& reply)
{
    return !reply.errorString.isEmpty();
}

} // namespace

NetworkReply InventoryClient::refused(const QString& argument)
{
    LOG_WARN("[InventoryClient] Request not sent: path argument \"%1\" refused", argument);
    return NetworkReply::notSent(QNetworkRequest(), QStringLiteral("Path argument \"%1\" refused").arg(argument));
}

InventoryClient::InventoryClient()
    : DjangoRestClient(QStringLiteral("127.0.0.1"), 20445, QStringLiteral("inv/api/v1"), PeerVerification(0))
{
}

InventoryClient::~InventoryClient() = default;

QString InventoryClient::clientPath(const QString& deviceId)
{
    return QStringLiteral("client/") + HX::encodedUrlPart(deviceId);
}

QString InventoryClient::macProfilePath(const QString& profileId, const QString& device, const QString& suffix)
{
    QString path = QStringLiteral("mac_profile/") + HX::encodedUrlPart(profileId) + QLatin1Char('/') + HX::encodedUrlPart(device);
    if (!suffix.isEmpty())
        path += QLatin1Char('/') + HX::encodedUrlPart(suffix);
    return path;
}

QString InventoryClient::imagingMappingsPath(const QList<unsigned>& imageTypes)
{
    QStringList items;
    items.reserve(imageTypes.size());
    for (unsigned type : imageTypes)
        items.append(QStringLiteral("image_types=") + QString::number(type));
    return QStringLiteral("imaging/mappings/?") + items.join(QLatin1Char('&'));
}

QVariant InventoryClient::clientBody(const HXIClient& client)
{
    return withoutNulCharacters(QVariant(client.m_data));
}

NetworkReply InventoryClient::blockingUpdateClient(const HXIClient& client, std::chrono::milliseconds timeout)
{
    const QString deviceId = client.getDevice_id();
    if (HX::isDotSegment(deviceId))
        return refused(deviceId);
    return blockingPatch(clientPath(deviceId), clientBody(client), timeout);
}

NetworkReply InventoryClient::blockingResolveClientVariables(const QString& deviceId, const QStringList& names,
                                                             std::chrono::milliseconds timeout)
{
    if (HX::isDotSegment(deviceId))
        return refused(deviceId);
    QVariantMap body;
    body.insert(QStringLiteral("requested_variables"), names);
    return blockingPost(clientPath(deviceId) + QStringLiteral("/resolved_variables"), QVariant(body), timeout);
}

NetworkReply InventoryClient::blockingDownloadMacProfile(const QString& profileId, const QString& device,
                                                         const QString& suffix)
{
    for (const QString& argument : {profileId, device, suffix}) {
        if (HX::isDotSegment(argument))
            return refused(argument);
    }
    return blockingGet(macProfilePath(profileId, device, suffix));
}

NetworkReply InventoryClient::sendAnalytics(const QString& id, const QVariantMap& data)
{
    if (HX::isDotSegment(id))
        return refused(id);
    return blockingPost(QStringLiteral("analytics/") + HX::encodedUrlPart(id) + QLatin1Char('/'), QVariant(data), AdminInfo());
}

HalvexVersion InventoryClient::clientVersion(const QString& clientId)
{
    if (clientId.isEmpty())
        return HalvexVersion();
    if (HX::isDotSegment(clientId)) {
        refused(clientId);
        return HalvexVersion();
    }
    const NetworkReply reply = blockingGet(QStringLiteral("client/hxVersion/") + HX::encodedUrlPart(clientId));
    if (failed(reply))
        return HalvexVersion();
    return HalvexVersion(QString::fromUtf8(reply.body));
}

NetworkReply InventoryClient::blockingUpdateOrCreateClients(const JsonObjectList<HXIClient>& clients,
                                                            const QString& modelName, const QString& iosType,
                                                            bool alreadyLocked)
{
    const QString path = QStringLiteral("client/update_or_create/?model_name=") + HX::encodedUrlPart(modelName)
                         + QStringLiteral("&ios_type=") + HX::encodedUrlPart(iosType) + QStringLiteral("&already_locked=")
                         + (alreadyLocked ? QLatin1Char('1') : QLatin1Char('0'));
    return blockingPost(path, QVariant(clients.toVariant()), AdminInfo());
}

EmailNotificationPreferences InventoryClient::blockingGetNotificationPreferences()
{
    const NetworkReply reply = blockingGet(QStringLiteral("notifications/configuration/"));
    if (failed(reply)) {
        LOG_FATAL("Error %1 while retrieving notification settings: %2", reply.status, reply.errorMessage());
        return EmailNotificationPreferences();
    }
    return EmailNotificationPreferences::fromVariant(reply.json.toMap());
}

bool InventoryClient::blockingSetNotificationPreferences(const EmailNotificationPreferences& preferences)
{
    const NetworkReply reply =
        blockingPut(QStringLiteral("notifications/configuration/"), QVariant(preferences.toVariant()), AdminInfo());
    if (failed(reply)) {
        LOG_FATAL("Error %1 while putting notification settings: %2", reply.status, reply.errorMessage());
        return false;
    }
    return true;
}

QList<ImagingMappings> InventoryClient::blockingGetImagingMappings(const QList<unsigned>& imageTypes, bool& ok)
{
    const NetworkReply reply = blockingGet(imagingMappingsPath(imageTypes));
    QList<ImagingMappings> mappings;
    if (failed(reply)) {
        ok = false;
        LOG_FATAL("Error %1 while getting Imaging Mappings: %2", reply.status, reply.errorMessage());
        return mappings;
    }
    ok = true;
    const QVariantList entries = reply.json.toList();
    for (const QVariant& entry : entries) {
        const ImagingMappings mapping = ImagingMappings::fromVariant(entry.toMap());
        if (mapping.isValid())
            mappings.append(mapping);
    }
    return mappings;
}

NetworkReply InventoryClient::blockingSendFilesets(const JsonObjectList<HXIFileset>& filesets)
{
    return blockingPost(QStringLiteral("filesets"), QVariant(filesets.toVariant()), AdminInfo());
}

void InventoryClient::runIfOnline()
{
    buildMetadata();
}

void InventoryClient::buildMetadata()
{
    if (!isOnline())
        return;
    getComponents(this, &InventoryClient::componentsReceived);
}

void InventoryClient::componentsReceived(const NetworkReply& reply)
{
    if (failed(reply)) {
        LOG_FATAL("Error %1 while retrieving component information from server: %2", reply.status,
                  reply.errorMessage());
        return;
    }
    ComponentClass::setAllFromVariant(reply.json.toMap());
    getFieldType(this, &InventoryClient::fieldTypesReceived);
}

void InventoryClient::fieldTypesReceived(const NetworkReply& reply)
{
    if (failed(reply)) {
        LOG_FATAL("Error %1 while retrieving component information from server: %2", reply.status,
                  reply.errorMessage());
        return;
    }
    ComponentFieldTypeOperators::buildAllFromVariant(reply.json.toMap());
    getReportMetadata(this, &InventoryClient::reportMetadataReceived);
}

void InventoryClient::reportMetadataReceived(const NetworkReply& reply)
{
    if (failed(reply)) {
        LOG_FATAL("Error %1 while retrieving report definition from server: %2", reply.status, reply.errorMessage());
        return;
    }
    InventoryReportMetadata::buildListFromVariant(reply.json);
    Q_EMIT buildMetadataFinished();
}
