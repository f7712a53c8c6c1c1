#pragma once
// Gives the inventory its portal answers (the login list and its saving, with their change
// signal) and the portal-backed location source. Start-up calls it for the daemon's own portal
// server, before the inventory makes its scanners.

class KioskServer;

namespace HX {

void providePortalInventoryAnswers(KioskServer* server);

} // namespace HX
