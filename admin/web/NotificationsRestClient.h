#pragma once
// Client of the inventory service's notification settings, below "inv/notifications/". Host
// and port come from the client's configuration (configure). Blocking; the transport's reply
// comes back as it came. For the administration side; the daemon never creates one.
//
//   POST "configuration/delete-pending-auth"   empty JSON body: drops a pending authorisation

#include "core/http/DjangoRestClient.h"

class NotificationsRestClient : public DjangoRestClient {
    Q_OBJECT
public:
    NotificationsRestClient();
    ~NotificationsRestClient() override;

    NetworkReply blockingDeletePendingAuthorization();
};
