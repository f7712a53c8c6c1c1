#include "core/relay/ServerWorkItemNetwork.h"

#include "core/foundation/Logger.h"

#include <QtEndian>

namespace HX {

// Each member is assigned directly: the record is packed, so a reference to its 64-bit members
// would be misaligned, and only a plain member access lets the compiler load them safely.
void ServerWorkItemNetwork::hton()
{
    fileNum = qToBigEndian(fileNum);
    fileVersion = qToBigEndian(fileVersion);
    fileOffset = qToBigEndian(fileOffset);
    requestType = qToBigEndian(requestType);
    fileSize = qToBigEndian(fileSize);
    fileCRC = qToBigEndian(fileCRC);
}

void ServerWorkItemNetwork::ntoh()
{
    fileNum = qFromBigEndian(fileNum);
    fileVersion = qFromBigEndian(fileVersion);
    fileOffset = qFromBigEndian(fileOffset);
    requestType = qFromBigEndian(requestType);
    fileSize = qFromBigEndian(fileSize);
    fileCRC = qFromBigEndian(fileCRC);
}

void ServerWorkItemNetwork::print() const
{
    LOG_DEBUG("ServerWorkItemNetwork:");
    LOG_DEBUG("   fileNum:%1", fileNum);
    LOG_DEBUG("   fileOffset:%1", static_cast<long long>(fileOffset));
    LOG_DEBUG("   requestType:%1", requestType);
    LOG_DEBUG("   fileSize:%1", static_cast<long long>(fileSize));
    LOG_DEBUG("   fileCRC:%1", fileCRC);
}

} // namespace HX
