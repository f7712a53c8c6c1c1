#include "QtClient/daemon/RoomHooks.h"

namespace HX {

void installRoomHooks()
{
    installSettingsRoomHooks();
    installStatusRoomHooks();
    installPortalRoomHooks();
    installServerRoomHooks();
    installFilesetRoomHooks();
}

} // namespace HX
