#pragma once

namespace HX {

// Lets the server link reach the policies, the upgrader, the inventory and the catalog.
void installServerRoomHooks();

} // namespace HX
