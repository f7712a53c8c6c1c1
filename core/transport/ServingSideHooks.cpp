#include "core/transport/ServingSideHooks.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<HxFunctorBase* (*)()> s_currentFunctor{nullptr};
std::atomic<void (*)()> s_socketDestroyed{nullptr};
} // namespace

ServingSideHooks installServingSideHooks(const ServingSideHooks& hooks)
{
    ServingSideHooks previous;
    previous.currentFunctor = s_currentFunctor.exchange(hooks.currentFunctor);
    previous.socketDestroyed = s_socketDestroyed.exchange(hooks.socketDestroyed);
    return previous;
}

HxFunctorBase* servingSideFunctor()
{
    auto* hook = s_currentFunctor.load();
    return hook != nullptr ? hook() : nullptr;
}

void notifySocketDestroyed()
{
    if (auto* hook = s_socketDestroyed.load())
        hook();
}

} // namespace HX
