#include "QtClient/server/ServerLinkHooks.h"

#include "core/foundation/HookSet.h"

namespace HX {
namespace {
constinit HookSet<ServerLinkHooks> s_hooks;
} // namespace

ServerLinkHooks installServerLinkHooks(const ServerLinkHooks& hooks)
{
    return s_hooks.install(hooks);
}

ServerLinkHooks serverLinkHooks()
{
    return s_hooks.current();
}

} // namespace HX
