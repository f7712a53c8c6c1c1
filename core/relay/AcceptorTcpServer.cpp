#include "core/relay/AcceptorTcpServer.h"

namespace HX {

void AcceptorTcpServer::incomingConnection(qintptr descriptor)
{
    Q_EMIT newSocket(descriptor);
}

} // namespace HX
