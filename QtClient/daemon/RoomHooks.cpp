#include "QtClient/daemon/RoomHooks.h"

namespace HX {

void installRoomHooks()
{
    installSettingsRoomHooks();
}

} // namespace HX
