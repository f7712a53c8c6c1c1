#pragma once
// The daemon's payload protection on the bus: the device handler bound to the client identity
// (ClientSecurity), which on a report of a revoked certificate asks for a new one. Owned by the
// messaging controller it is handed to.

#include "core/messaging/nats/DeviceMessageSecurityHandler.h"

namespace msg::nats {

class ClientMessageSecurityHandler : public DeviceMessageSecurityHandler {
public:
    explicit ClientMessageSecurityHandler(MessagingController* controller);
    void onRevokedCertificate() const override;
};

} // namespace msg::nats
