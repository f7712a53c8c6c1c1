#pragma once
// What the portal link asks of the rooms above it: the catalog's portal server (the position
// source's way to the portals) and a word for each app request a portal sent. The daemon's
// start-up installs the hooks; with nothing installed there is no portal server and nobody to
// tell. Safe from any thread.

class KioskServer;

namespace HX {

struct PortalHooks {
    KioskServer* (*catalogPortal)() = nullptr;
    void (*appInstalled)() = nullptr;
    void (*appUninstalled)() = nullptr;
    void (*appReinstalled)() = nullptr;
};

// Returns the hooks installed before, so a test can put them back.
PortalHooks installPortalHooks(const PortalHooks& hooks);

// Null without an installed hook.
KioskServer* catalogPortal();
void notifyPortalAppInstalled();
void notifyPortalAppUninstalled();
void notifyPortalAppReinstalled();

} // namespace HX
