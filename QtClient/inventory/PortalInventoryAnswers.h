#pragma once
// Gives the inventory its portal answers (the login list and its saving, with their change
// signal) and the portal-backed location source, and counts the portal's app requests in the
// analytics. Start-up calls them for the daemon's own portal server, before the inventory makes
// its scanners.

class KioskServer;

namespace HX {

class AnalyticsManager;

void providePortalInventoryAnswers(KioskServer* server);
// Each install, uninstall and reinstall request the server lets through counts once.
void countPortalAppRequests(KioskServer& server, AnalyticsManager& analytics);

} // namespace HX
