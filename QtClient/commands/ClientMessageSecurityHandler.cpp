#include "QtClient/commands/ClientMessageSecurityHandler.h"

#include "QtClient/server/ClientSecurity.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/HXSingleton.h"

namespace msg::nats {

ClientMessageSecurityHandler::ClientMessageSecurityHandler(MessagingController* controller)
    : DeviceMessageSecurityHandler(controller, *HX::HXSingleton<ClientSecurity>::instance())
{
    // A command captured on the bus must stay refused after a restart.
    keepSeenRequestsIn(HX::PathTool::getBasePath().absoluteFilePath(QStringLiteral("seen_requests")));
}

void ClientMessageSecurityHandler::onRevokedCertificate() const
{
    // The result is not used: the request's own flow stores a new certificate when one comes.
    HX::HXSingleton<ClientSecurity>::instance()->sendCertificateSigningRequest();
}

} // namespace msg::nats
