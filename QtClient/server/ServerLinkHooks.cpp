#include "QtClient/server/ServerLinkHooks.h"

namespace HX {
namespace {
ServerLinkHooks s_hooks;
} // namespace

ServerLinkHooks installServerLinkHooks(const ServerLinkHooks& hooks)
{
    const ServerLinkHooks previous = s_hooks;
    s_hooks = hooks;
    return previous;
}

const ServerLinkHooks& serverLinkHooks()
{
    return s_hooks;
}

} // namespace HX
