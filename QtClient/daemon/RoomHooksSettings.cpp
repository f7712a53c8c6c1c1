#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/SettingsHooks.h"

#include "core/foundation/HXSingleton.h"

namespace HX {

void installSettingsRoomHooks()
{
    SettingsHooks hooks;
    // Creates the fingerprint handler when none exists yet, as the name sync always did.
    hooks.computerNameChanged = [] { HXSingleton<ClientFingerprint>::instance()->clearStoredFingerprint(); };
    installSettingsHooks(hooks);
}

} // namespace HX
