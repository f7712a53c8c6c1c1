#pragma once
// What the configuration asks of the rooms above it: a changed computer name makes the stored
// fingerprint stale. Process-wide because the configuration is read before any service is
// built, so no owner exists yet to hand it a receiver. The daemon's start-up installs the hooks;
// with nothing installed nobody is told. Safe from any thread.

namespace HX {

struct SettingsHooks {
    void (*computerNameChanged)() = nullptr;
};

// Returns the hooks installed before, so a test can put them back.
SettingsHooks installSettingsHooks(const SettingsHooks& hooks);

void notifyComputerNameChanged();

} // namespace HX
