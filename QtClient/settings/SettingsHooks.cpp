#include "QtClient/settings/SettingsHooks.h"

#include <atomic>

namespace HX {
namespace {
std::atomic<void (*)()> s_computerNameChanged{nullptr};
} // namespace

SettingsHooks installSettingsHooks(const SettingsHooks& hooks)
{
    SettingsHooks previous;
    previous.computerNameChanged = s_computerNameChanged.exchange(hooks.computerNameChanged);
    return previous;
}

void notifyComputerNameChanged()
{
    if (auto* hook = s_computerNameChanged.load())
        hook();
}

} // namespace HX
