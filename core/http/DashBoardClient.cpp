/*
 * Points a REST client at loopback port 20445 with prefix "dashboard".
 */
#include "core/http/DashBoardClient.h"

DashBoardClient::DashBoardClient()
    : DjangoRestClient(QStringLiteral("127.0.0.1"), 20445, QStringLiteral("dashboard"), PeerVerificationAuto)
{
}

DashBoardClient::~DashBoardClient() = default;
