/*
 * Writes and reads the fixed reply header, whose length follows from the reply version held in
 * memory. The answering side builds it from the request, which fills in version, code and
 * platform; the reading side has to pick the version first, since fromStream waits for exactly
 * that many bytes. The content counted by contentLength is not handled here.
 */
#include "core/transport/DravikReply.h"

#include "core/foundation/Logger.h"
#include "core/foundation/Utilities.h"
#include "core/foundation/qstr.h"
#include "core/transport/DeviceWait.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"

#include <QDataStream>
#include <QIODevice>

using namespace HX::dravik;

namespace {
constexpr int kHeaderWaitMs = 30000;
}

DravikReply::DravikReply(REPLY_VERSION version)
    : magic(kMagic)
    , replyVersion(version)
{
}

DravikReply::DravikReply(const DravikRequest& request)
    : magic(kMagic)
    , replyVersion(REPLY_VERSION_NONE)
{
    // REPLY_VERSION_NONE stands only until this call, which overwrites it with 1 or 2.
    request.configReply(*this);
}

DravikReply::REPLY_VERSION DravikReply::getReplyVersion() const
{
    // The stored version is changed although the method is const, so a call can also alter
    // wireSize(): a reply made with version 1 for "dlFI" goes from 20 to 44 bytes.
    switch (requestCode) {
    case DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES:
    case DR_REQUEST_DOWNLOAD_FILE_2:
    case DR_REQUEST_FILE_INFO_2:
        replyVersion = REPLY_VERSION_2;
        break;
    case DR_REQUEST_DOWNLOAD_FILE:
    case DR_REQUEST_FILE_INFO:
        replyVersion = REPLY_VERSION_1;
        break;
    default:
        break;
    }
    return replyVersion;
}

int DravikReply::toStream(QDataStream& stream) const
{
    LOG_TRACE("DravikReply::toStream(). %1", HX::Utilities::getRequestText(requestCode));
    // The platform byte goes out as the high byte of a 16-bit word whose low byte is reserved.
    stream << magic << requestCode << alwaysOne << contentLength << result << qint16(quint16(replierPlatform) << 8);
    // Version 0 is written (and read) as version 2, so both sides always agree on the size.
    if (replyVersion != REPLY_VERSION_1)
        stream << extra1 << extra2 << extra3 << extra4 << extra5 << extra6;
    return stream.status() == QDataStream::Ok ? wireSize() : 0;
}

int DravikReply::fromStream(QDataStream& stream)
{
    QIODevice* device = stream.device();
    const int needed = wireSize();
    if (!device || !HX::waitForBytesAvailable(device, needed, kHeaderWaitMs))
        return 0;
    quint8 reserved = 0;
    // The 16-bit word is read back as two bytes: 0x0300 on the wire gives platform 3 and a zero
    // that is dropped.
    stream >> magic >> requestCode >> alwaysOne >> contentLength >> result >> replierPlatform >> reserved;
    if (needed == v2Size_)
        stream >> extra1 >> extra2 >> extra3 >> extra4 >> extra5 >> extra6;
    LOG_TRACE("DravikReply::fromStream(). %1", HX::Utilities::getRequestText(requestCode));
    return stream.status() == QDataStream::Ok ? needed : 0;
}
