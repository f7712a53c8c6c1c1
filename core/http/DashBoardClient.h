#pragma once
// Client of the dashboard API of the server's web service on this machine. It adds no
// endpoint of its own: callers use the base's verbs with paths below "dashboard/".

#include "core/http/DjangoRestClient.h"

class DashBoardClient : public DjangoRestClient {
    Q_OBJECT
public:
    DashBoardClient();
    ~DashBoardClient() override;
};
