#pragma once
// What the screens tell the user when one of the portal's two links is missing: the socket to
// the daemon, or the daemon's own connection to the server (reported in every state).

#include "portal/src/api/ServerApi.h"
#include "portal/src/utils/Translate.h"

#include <QString>

namespace ConnectionCheck {

// A state exists, it reports a server connection, and the socket to the daemon is open:
// actions may run. Otherwise checkConnection opens the connection error dialog instead.
bool isFullyConnected(const ServerApi& api);

// The dialog's message: the client message for an enrolled device whose daemon reaches the
// server while the portal's socket is closed, the server message in every other case.
QString modalMessage(const ServerApi& api, const Translate& translate);
// The banner's message for a status: the client message for notConnectedToHXCLD.
QString bannerMessage(ConnectionStatus status, const Translate& translate);

QString clientMessage(const Translate& translate);
QString serverMessage(const Translate& translate);
QString modalTitle(const Translate& translate);

} // namespace ConnectionCheck
