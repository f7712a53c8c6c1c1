#include "admin/web/NotificationsRestClient.h"

NotificationsRestClient::NotificationsRestClient()
    : DjangoRestClient(QString(), 0, QStringLiteral("inv/notifications"), PeerVerificationAuto)
{
}

NotificationsRestClient::~NotificationsRestClient() = default;

NetworkReply NotificationsRestClient::blockingDeletePendingAuthorization()
{
    // An invalid variant is sent as an empty body, still marked as JSON.
    return blockingPost(QStringLiteral("configuration/delete-pending-auth"), QVariant(), AdminInfo());
}
