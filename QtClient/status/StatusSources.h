#pragma once
// What the status record reads from the rooms above it: the client id the catalog holds, the
// machine fingerprint, and whether the server archived this client. The daemon's start-up
// installs them; with nothing installed the record says 0, "" and false. Safe from any thread.

#include "core/foundation/ucgid_t.h"

#include <QString>

namespace HX {

struct StatusSources {
    ucgid_t (*clientId)() = nullptr;
    QString (*machineFingerprint)() = nullptr;
    bool (*archived)() = nullptr;
};

// Returns the sources installed before, so a test can put them back.
StatusSources installStatusSources(const StatusSources& sources);

ucgid_t statusClientId();
QString statusMachineFingerprint();
bool statusArchived();

} // namespace HX
