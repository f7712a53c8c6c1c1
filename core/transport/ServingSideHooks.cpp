#include "core/transport/ServingSideHooks.h"

#include "core/foundation/HookSet.h"

namespace HX {
namespace {
constinit HookSet<ServingSideHooks> s_hooks;
} // namespace

ServingSideHooks installServingSideHooks(const ServingSideHooks& hooks)
{
    return s_hooks.install(hooks);
}

HxFunctorBase* servingSideFunctor()
{
    auto* hook = s_hooks.current().currentFunctor;
    return hook != nullptr ? hook() : nullptr;
}

void notifySocketDestroyed()
{
    if (auto* hook = s_hooks.current().socketDestroyed)
        hook();
}

} // namespace HX
