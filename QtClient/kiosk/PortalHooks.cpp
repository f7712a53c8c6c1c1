/*
 * Forwards each call to the hooks currently held in one shared HookSet; where a hook is null, a
 * notification does nothing and catalogPortal returns null.
 */
#include "QtClient/kiosk/PortalHooks.h"

#include "core/foundation/HookSet.h"

namespace HX {
namespace {
constinit HookSet<PortalHooks> s_hooks;

void notify(void (*hook)())
{
    if (hook != nullptr)
        hook();
}
} // namespace

PortalHooks installPortalHooks(const PortalHooks& hooks)
{
    return s_hooks.install(hooks);
}

KioskServer* catalogPortal()
{
    auto* hook = s_hooks.current().catalogPortal;
    return hook != nullptr ? hook() : nullptr;
}

void notifyPortalAppInstalled() { notify(s_hooks.current().appInstalled); }

void notifyPortalAppUninstalled() { notify(s_hooks.current().appUninstalled); }

void notifyPortalAppReinstalled() { notify(s_hooks.current().appReinstalled); }

} // namespace HX
