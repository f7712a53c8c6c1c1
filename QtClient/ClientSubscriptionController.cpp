#include "QtClient/ClientSubscriptionController.h"

namespace HX::client {

ClientSubscriptionController::ClientSubscriptionController(msg::MessagingControllerBase* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
}

void ClientSubscriptionController::onUserIdChanged(ucgid_t id)
{
    if (id == m_deviceId)
        return;
    m_deviceId = id;
    Q_EMIT resubscribed(id);
}

} // namespace HX::client
