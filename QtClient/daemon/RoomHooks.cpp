/*
 * Installs the settings, server and fileset hooks in one call.
 */
#include "QtClient/daemon/RoomHooks.h"

namespace HX {

void installRoomHooks()
{
    installSettingsRoomHooks();
    installServerRoomHooks();
    installFilesetRoomHooks();
}

} // namespace HX
