// Imaging mode, at the end of each work-list pass: which image and drivers the local imaging
// appliance serves to each device, posted to it when they changed, and the inventory settings
// handed on when the server changed them.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/RepeatedLines.h"
#include "core/http/NetworkManager.h"

#include <google/protobuf/util/message_differencer.h>

#include <QMutexLocker>
#include <QNetworkRequest>
#include <QUrl>

namespace HX {

namespace {

struct mapping {
    ucgid_t clientID = 0;
    uint imageRevisionID = 0;
    uint filesetID = 0;
    QList<uint> driverRevisionIDs;
};

bool isBuiltInImage(uint revision) { return revision == 198 || revision == 199; }

} // namespace

void Catalog::updateImagingMappings()
{
    std::map<ucgid_t, mapping> mappings;
    for (auto it = imagingState().imagingFilesetsByDevice.cbegin(); it != imagingState().imagingFilesetsByDevice.cend();
         ++it) {
        const ucgid_t device = it.key();
        const uint revision = it.value();
        const auto client = imagingState().imagingClients.constFind(device);
        if (client != imagingState().imagingClients.cend() && client->locked) {
            LOG_TRACE("Client %1 is locked, not creating mapping.", device);
            continue;
        }
        if (const auto held = _inventory.value(revision)) {
            mapping& m = mappings[device];
            m.clientID = device;
            m.filesetID = held->filesetId;
            LOG_DEBUG("Adding imaging fileset: %1 to device %2", m.filesetID, device);
            if (FilesetPropertyTools::isWindowsDriverFileset(held->properties()))
                m.driverRevisionIDs.append(revision);
            else
                m.imageRevisionID = revision;
        } else if (isBuiltInImage(revision)) {
            mapping& m = mappings[device];
            m.clientID = device;
            m.imageRevisionID = revision;
        }
    }

    QVariantList associations;
    for (const auto& [device, m] : mappings) {
        const ImagingClientInfo info = imagingState().imagingClients.value(device);
        if (info.macAddresses.isEmpty() && info.serialNumber.isEmpty()) {
            LOG_FATAL("Can't provide imaging details for client %1.", info.clientName);
            continue;
        }
        QStringList addresses = info.macAddresses;
        addresses.removeDuplicates();
        QVariantMap association{
            {QStringLiteral("client_id"),
             quint64(m.clientID) == 0 ? QVariant::fromValue(nullptr) : QVariant(quint64(m.clientID))},
            {QStringLiteral("client_name"), info.clientName},
            {QStringLiteral("serial"), info.serialNumber},
            {QStringLiteral("mac_addresses"), addresses},
        };
        if (isBuiltInImage(m.imageRevisionID)) {
            association.insert(QStringLiteral("image_path"), QStringLiteral("@"));
        } else {
            association.insert(QStringLiteral("image_path"), imagingState().imagingPaths.value(m.imageRevisionID));
            association.insert(QStringLiteral("fs_id"), m.filesetID);
            QStringList drivers;
            for (uint driver : m.driverRevisionIDs)
                drivers.append(imagingState().imagingPaths.value(driver));
            association.insert(QStringLiteral("drivers"), drivers);
        }
        associations.append(association);
    }

    QString host;
    int port;
    {
        const PrefManager* prefs = HXSingleton<PrefManager>::instance();
        QMutexLocker lock(&PrefManager::configLock());
        host = prefs->server;
        port = prefs->primaryPort + 1;
    }
    const QVariantMap body{{QStringLiteral("associations"), associations},
                           {QStringLiteral("duduvorid"),
                            QVariantMap{{QStringLiteral("host"), host}, {QStringLiteral("port"), port}}}};
    const QByteArray text = jsonSerialize(QVariant(body));
    if (text != imagingState().lastImagingMappings) {
        imagingState().lastImagingMappings = text;
        QString error;
        if (operationsForTests.postImagingMappings) {
            error = operationsForTests.postImagingMappings(text);
        } else {
            QNetworkRequest request(QUrl(QStringLiteral("https://localhost:%1/imaging/set_mappings/")
                                             .arg(_serverConnection->getImagingServerPort())));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            const NetworkReply reply = NetworkManager::blockingPost(request, text);
            if (!reply.errorString.isEmpty())
                error = reply.errorMessage();
        }
        if (!error.isEmpty()) {
            // Posted at every pass while the appliance fails: said once per cause, then summed.
            static RepeatedLines& lines = *new RepeatedLines(QStringLiteral("Catalog"));
            lines.say(LogLevel::FATAL, error,
                      qstr("Could not update Imaging mapping on appliance - imaging will not work : %1", error));
            // Posted again at the next pass.
            imagingState().lastImagingMappings.clear();
        }
    }

    const gpb_server::DjangoServerData current = _serverConnection->inventorySettings();
    if (!google::protobuf::util::MessageDifferencer::Equals(current, imagingState().lastDjangoServerData)) {
        imagingState().lastDjangoServerData = current;
        _serverConnection->sendLastInventoryConfiguration();
    }
}

} // namespace HX
