#pragma once
// What the status record reads from the rooms above it: the client id the catalog holds, the
// machine fingerprint, and whether the server archived this client. The record's owner hands
// them over (StatusServer::setSources); an empty one answers 0, "" and false. Each is called on
// whichever thread builds the record.

#include "core/foundation/ucgid_t.h"

#include <QString>

#include <functional>

namespace HX {

struct StatusSources {
    std::function<ucgid_t()> clientId;
    std::function<QString()> machineFingerprint;
    std::function<bool()> archived;
};

} // namespace HX
