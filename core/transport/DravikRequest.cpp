/*
 * Moves the 32-byte request header to and from a stream and answers, from its code and sub-type,
 * how the request is to be handled. After fromStream a receiver can ask isValid whether the header
 * makes sense, needsWorkerThread where to serve it, and configReply to prepare the matching reply
 * header. Reading does no checking of its own, so a header with a foreign magic still returns 32.
 */
#include "core/transport/DravikRequest.h"

#include "core/foundation/PlatformTools.h"
#include "core/foundation/Utilities.h"
#include "core/foundation/qstr.h"
#include "core/platform/OSVersion.h"
#include "core/transport/DeviceWait.h"
#include "core/transport/DravikRequestCodes.h"

#include <QDataStream>
#include <QIODevice>

using namespace HX::dravik;

namespace {
constexpr int kHeaderWaitMs = 30000;

// These are the codes whose sub-type isValid checks. A new download code belongs here and, where
// they apply, in the switches of needsReply2 and needsWorkerThread.
bool isDownloadOrFileInfo(quint32 code)
{
    switch (code) {
    case DR_REQUEST_GET_FS_PROPERTIES_LIST:
    case DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES:
    case DR_REQUEST_DOWNLOAD_FILE_2:
    case DR_REQUEST_DOWNLOAD_FILE:
    case DR_REQUEST_FILE_INFO_2:
    case DR_REQUEST_FILE_INFO:
        return true;
    default:
        return false;
    }
}

// Manifests are small and answered from memory; everything else reads files.
bool isManifestSubType(quint8 subType)
{
    return subType == kREQUEST_IMAGING_MANIFEST || subType == kREQUEST_USER_MANIFEST
        || subType == kREQUEST_FILTER_MANIFEST;
}
} // namespace

DravikRequest::DravikRequest()
    : magic(kMagic)
{
}

int DravikRequest::toStream(QDataStream& stream) const
{
    // Three words, two single bytes, two zero bytes and four parameters: 12 + 2 + 2 + 16 = 32,
    // which has to stay equal to kSize.
    stream << magic << requestCode << versionOrUserId << clientPlatform << subType << quint16(0) << param1
           << param2 << param3 << param4;
    return stream.status() == QDataStream::Ok ? kSize : 0;
}

int DravikRequest::fromStream(QDataStream& stream)
{
    QIODevice* device = stream.device();
    if (!device || !HX::waitForBytesAvailable(device, kSize, kHeaderWaitMs))
        return 0;
    quint32 platformAndSubType = 0;
    stream >> magic >> requestCode >> versionOrUserId >> platformAndSubType >> param1 >> param2 >> param3 >> param4;
    // The two single bytes are the top half of the word: 0x01440000 gives platform 1 and, after
    // the cut to 8 bits, sub-type 0x44, 'D'.
    clientPlatform = quint8(platformAndSubType >> 24);
    subType = quint8(platformAndSubType >> 16);
    return stream.status() == QDataStream::Ok ? kSize : 0;
}

bool DravikRequest::needsReply2() const
{
    switch (requestCode) {
    case DR_REQUEST_GET_FS_PROPERTIES_LIST:
    case DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES:
    case DR_REQUEST_DOWNLOAD_FILE_2:
    case DR_REQUEST_FILE_INFO_2:
        return true;
    default:
        return false;
    }
}

DravikReply::REPLY_VERSION DravikRequest::getReplyVersion() const
{
    return needsReply2() ? DravikReply::REPLY_VERSION_2 : DravikReply::REPLY_VERSION_1;
}

void DravikRequest::configReply(DravikReply& reply) const
{
    // contentLength, result and the extra fields are left alone, so they keep what the caller has
    // set.
    reply.replyVersion = getReplyVersion();
    reply.magic = magic;
    reply.requestCode = requestCode;
    reply.alwaysOne = 1;
    const OSVersion system = OSVersion::systemVersion();
    reply.replierPlatform = PlatformTools::macPlatformConstantForVersion(system.major, system.minor);
}

bool DravikRequest::isValid() const
{
    if (magic != kMagic)
        return false;
    // Other codes pass with whatever sub-type they carry.
    if (!isDownloadOrFileInfo(requestCode))
        return true;
    switch (subType) {
    case kREQUEST_DATA_FORK:
    case kREQUEST_FILESET_CONTAINER:
    case kREQUEST_IMAGING_MANIFEST:
    case kREQUEST_USER_MANIFEST:
    case kREQUEST_FS_PROPERTIES:
    case kREQUEST_RESOURCE_FORK:
    case kREQUEST_FILTER_MANIFEST:
        return true;
    default:
        return false;
    }
}

bool DravikRequest::needsWorkerThread() const
{
    switch (requestCode) {
    case DR_REQUEST_GET_FS_PROPERTIES_LIST:
    case DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES:
    case DR_REQUEST_DOWNLOAD_FILE_2:
    case DR_REQUEST_DOWNLOAD_FILE:
        // A download of a manifest stays on the calling thread, and so do the file-info codes,
        // which fall to the default.
        return !isManifestSubType(subType);
    default:
        return false;
    }
}

QString DravikRequest::debugString() const
{
    return qstr("[type=%1 - code=%2 - version/userID=%3]", HX::Utilities::getRequestText(requestCode), magic,
                versionOrUserId);
}
