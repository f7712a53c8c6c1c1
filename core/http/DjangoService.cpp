#include "core/http/DjangoService.h"

#include "core/foundation/Logger.h"

namespace HX {

DjangoService::DjangoService() = default;
DjangoService::~DjangoService() = default;

NetworkReply DjangoService::blockingGetPackageHashes(const QString& platform, const QString& application)
{
    const QString path = qstr("api/get-package-hashes?platform=%1&app=%2", platform, application);
    NetworkReply reply;
    reply.errorString = QStringLiteral("Web service not available");
    reply.errorDetail = path;
    LOG_DEBUG("[DjangoService] %1: %2", path, reply.errorString);
    return reply;
}

} // namespace HX
