// The server connection's manifest download ("dlFI" for the 'M', 'S' and 'I' kinds) and the
// full status report ("fsV2").
#include "QtClient/server/ServerConnection.h"

#include "QtClient/server/FileDownloadRequest.h"

#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/SafeFile.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/serverReply.h"

#include <QDataStream>

namespace HX {

qint32 ServerConnection::downloadManifestFileDirectlyFromServer(const QString& path, ucgid_t objectID, char kind,
                                                                uint parameter)
{
    client::FileDownloadRequest request(quint64(objectID), 0, kind);
    request.targetFilePath = path;
    request.parameter = parameter;
    DravikRequest header;
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    header << request;
    if (ReplyDevice device = sendRequestViaNats(header, QByteArray())) {
        DravikReply reply(header);
        reply.setReplyVersion(DravikReply::REPLY_VERSION_2);
        QDataStream stream(device.get());
        stream.setByteOrder(QDataStream::BigEndian);
        if (reply.fromStream(stream) != 0) {
            const qint64 size = qint64(quint64(reply.contentLength) | (quint64(reply.extra1) << 32));
            if (reply.result == 0 && size == device->bytesAvailable()) {
                const QByteArray data = device->read(size);
                // A manifest is never left half written: a reader would take the cut file.
                if (data.size() == size && SafeFile::write(path, data)) {
                    LOG_DEBUG("Downloaded Manifest %1 via NATS (size %2 bytes).", objectID, size);
                    return 0;
                }
            }
        }
    }
    return downloadFile(request);
}

bool ServerConnection::sendFullStatus(const gpb_client::FilesetStatusList& list)
{
    DravikRequest header;
    header.requestCode = dravik::DR_SERVER_SEND_FULL_STATUS_2;
    header.versionOrUserId = static_cast<quint32>(quint64(userId_) & 0xffffffffu);
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    header.param1 = static_cast<quint32>(list.ByteSizeLong());
    bool result = false;
    {
        ReplyDevice device = sendRequest(header, "sendFullStatus", QByteArray::fromStdString(list.SerializeAsString()));
        if (device) {
            serverReply reply;
            result = readResponse(device.get(), reply);
        }
    }
    lastSentStatuses_.clear();
    for (const auto& status : list.filesetstatus())
        lastSentStatuses_.insert(status.fs_revision_id(), status);
    return result;
}

} // namespace HX

namespace HX {

QMap<ucgid_t, FilterMatch> ServerConnection::filterMatchKeyedByUCGID() const
{
    QMap<ucgid_t, FilterMatch> keyed;
    for (const FilterMatch& match : filterMatches_)
        keyed.insert(match.id, match);
    return keyed;
}

} // namespace HX
