#include "core/relay/ServerWorkItemNetwork.h"

#include "core/foundation/Logger.h"

#include <QtEndian>

namespace HX {

// The members are packed: each is read and written by value, never bound to a reference,
// which for the 64-bit ones would point at a misaligned address.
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
