#include "QtClient/fileset/ScriptPlaceholders.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<void (*)(const QStringList&)> s_note{nullptr};
std::atomic<QString (*)(const QString&)> s_replace{nullptr};
} // namespace

ScriptPlaceholders installScriptPlaceholders(const ScriptPlaceholders& hooks)
{
    ScriptPlaceholders previous;
    previous.note = s_note.exchange(hooks.note);
    previous.replace = s_replace.exchange(hooks.replace);
    return previous;
}

void noteScriptPlaceholders(const QStringList& texts)
{
    if (auto* hook = s_note.load())
        hook(texts);
}

QString replaceScriptPlaceholders(const QString& text)
{
    auto* hook = s_replace.load();
    return hook != nullptr ? hook(text) : text;
}

} // namespace HX
