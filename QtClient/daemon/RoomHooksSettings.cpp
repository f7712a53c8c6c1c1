#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/SettingsHooks.h"

#include "core/foundation/HXSingleton.h"

namespace HX {

void installSettingsRoomHooks()
{
    SettingsHooks hooks;
    // The configuration is read before the daemon's fingerprint handler exists: then a handler
    // of its own clears the stored value, and the daemon's reads the store when it is built.
    hooks.computerNameChanged = [] {
        if (ClientFingerprint* fingerprint = HXSingleton<ClientFingerprint>::existing())
            fingerprint->clearStoredFingerprint();
        else
            ClientFingerprint().clearStoredFingerprint();
    };
    installSettingsHooks(hooks);
}

} // namespace HX
