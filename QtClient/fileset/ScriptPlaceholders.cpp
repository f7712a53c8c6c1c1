/*
 * Passes script texts to process-wide hooks, looked up again on each call. Either hook may be
 * null: noting is then skipped, and replacing returns the text unchanged.
 */
#include "QtClient/fileset/ScriptPlaceholders.h"

#include "core/foundation/HookSet.h"

namespace HX {
namespace {
constinit HookSet<ScriptPlaceholders> s_hooks;
} // namespace

ScriptPlaceholders installScriptPlaceholders(const ScriptPlaceholders& hooks)
{
    return s_hooks.install(hooks);
}

void noteScriptPlaceholders(const QStringList& texts)
{
    if (auto* hook = s_hooks.current().note)
        hook(texts);
}

QString replaceScriptPlaceholders(const QString& text)
{
    auto* hook = s_hooks.current().replace;
    return hook != nullptr ? hook(text) : text;
}

} // namespace HX
