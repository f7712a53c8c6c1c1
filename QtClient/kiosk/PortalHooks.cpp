#include "QtClient/kiosk/PortalHooks.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<KioskServer* (*)()> s_catalogPortal{nullptr};
std::atomic<void (*)()> s_appInstalled{nullptr};
std::atomic<void (*)()> s_appUninstalled{nullptr};
std::atomic<void (*)()> s_appReinstalled{nullptr};

void notify(const std::atomic<void (*)()>& hook)
{
    if (auto* call = hook.load())
        call();
}
} // namespace

PortalHooks installPortalHooks(const PortalHooks& hooks)
{
    PortalHooks previous;
    previous.catalogPortal = s_catalogPortal.exchange(hooks.catalogPortal);
    previous.appInstalled = s_appInstalled.exchange(hooks.appInstalled);
    previous.appUninstalled = s_appUninstalled.exchange(hooks.appUninstalled);
    previous.appReinstalled = s_appReinstalled.exchange(hooks.appReinstalled);
    return previous;
}

KioskServer* catalogPortal()
{
    auto* hook = s_catalogPortal.load();
    return hook != nullptr ? hook() : nullptr;
}

void notifyPortalAppInstalled() { notify(s_appInstalled); }

void notifyPortalAppUninstalled() { notify(s_appUninstalled); }

void notifyPortalAppReinstalled() { notify(s_appReinstalled); }

} // namespace HX
