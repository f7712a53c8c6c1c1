/*
 * Runs the shared fuzz setup, then the daemon's meta-type and network start-up.
 */
#include "FuzzSupport.h"

#include "core/startup/Startup.h"

namespace hxfuzz {

void initializeDaemon(int* argc, char*** argv)
{
    initialize(argc, argv);
    initMetaTypesAndNetworkLayer(false, QSslSocket::VerifyPeer);
}

} // namespace hxfuzz
