#include "QtClient/settings/SettingsHooks.h"

#include "core/foundation/HookSet.h"

namespace HX {
namespace {
constinit HookSet<SettingsHooks> s_hooks;
} // namespace

SettingsHooks installSettingsHooks(const SettingsHooks& hooks)
{
    return s_hooks.install(hooks);
}

void notifyComputerNameChanged()
{
    if (auto* hook = s_hooks.current().computerNameChanged)
        hook();
}

} // namespace HX
