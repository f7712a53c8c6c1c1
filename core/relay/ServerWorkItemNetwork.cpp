#include "core/relay/ServerWorkItemNetwork.h"

#include "core/foundation/Logger.h"

#include <QtEndian>

namespace HX {

namespace {

template <typename T>
void swapToBig(T& value)
{
    value = qToBigEndian(value);
}

template <typename T>
void swapFromBig(T& value)
{
    value = qFromBigEndian(value);
}

} // namespace

void ServerWorkItemNetwork::hton()
{
    swapToBig(fileNum);
    swapToBig(fileVersion);
    swapToBig(fileOffset);
    swapToBig(requestType);
    swapToBig(fileSize);
    swapToBig(fileCRC);
}

void ServerWorkItemNetwork::ntoh()
{
    swapFromBig(fileNum);
    swapFromBig(fileVersion);
    swapFromBig(fileOffset);
    swapFromBig(requestType);
    swapFromBig(fileSize);
    swapFromBig(fileCRC);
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
