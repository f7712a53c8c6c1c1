#include "FuzzSupport.h"

#include "core/foundation/Startup.h"

namespace hxfuzz {

void initializeDaemon(int* argc, char*** argv)
{
    initialize(argc, argv);
    initMetaTypesAndNetworkLayer(false, QSslSocket::VerifyPeer);
}

} // namespace hxfuzz
