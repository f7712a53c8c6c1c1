/*
 * Builds a file request and encodes it into the fields of a DravikRequest header, splitting the
 * 64-bit file number into two 32-bit halves.
 */
#include "QtClient/server/FileDownloadRequest.h"

#include "core/foundation/MachineIdentity.h"
#include "core/foundation/qstr.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"

namespace HX::client {

// The number 0x100000002 is stored as low half 2 and high half 1.
FileDownloadRequest::FileDownloadRequest(quint64 number, quint32 version_, char extension_)
    : fileNumberLow(static_cast<quint32>(number & 0xffffffffu))
    , fileNumberHigh(static_cast<quint32>(number >> 32))
    , version(version_)
    , extension(extension_)
{
}

QString toArg(const FileDownloadRequest& request)
{
    return QStringLiteral("FileDownloadRequest{fileNumber=%1, version=%2, extension=%3, crc=%4}")
        .arg(request.fileNumber())
        .arg(request.version)
        .arg(QChar::fromLatin1(request.extension))
        .arg(request.crc);
}

DravikRequest& operator<<(DravikRequest& header, const FileDownloadRequest& request)
{
    header.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2;
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    header.subType = static_cast<quint8>(request.extension);
    header.param1 = request.fileNumberLow;
    // Only 'F' requests send the version; for other extensions this field carries the crc, and the
    // version is not sent.
    header.param2 = request.extension == 'F' ? request.version : request.crc;
    header.param3 = request.parameter;
    // The high half travels apart from the low one in param1; both are needed to name the file.
    header.param4 = request.fileNumberHigh;
    return header;
}

} // namespace HX::client
