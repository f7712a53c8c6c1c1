#include "QtClient/commands/ClientMessageSecurityHandler.h"

#include "QtClient/server/ClientSecurity.h"

#include "core/foundation/HXSingleton.h"

namespace msg::nats {

ClientMessageSecurityHandler::ClientMessageSecurityHandler(MessagingController* controller)
    : DeviceMessageSecurityHandler(controller, *HX::HXSingleton<ClientSecurity>::instance())
{
}

void ClientMessageSecurityHandler::onRevokedCertificate() const
{
    // The result is not used: the request's own flow stores a new certificate when one comes.
    HX::HXSingleton<ClientSecurity>::instance()->sendCertificateSigningRequest();
}

} // namespace msg::nats
