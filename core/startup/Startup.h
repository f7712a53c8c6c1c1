#pragma once
// Process start-up: run once on the main thread right after the application object exists and
// before any thread of the daemon starts.

#include "core/foundation/GpbMetaTypes.h"

#include <QSslSocket>

// Installs the logger's Qt message handler (when asked), registers the meta types that cross
// queued signals, builds the process-wide default TLS configuration (without the distrusted
// CA certificates), switches off the system proxy configuration and opens the messaging library.
void initMetaTypesAndNetworkLayer(bool installMessageHandler, QSslSocket::PeerVerifyMode verifyMode);
