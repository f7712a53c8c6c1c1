#pragma once
// Waiting in a test for what the daemon or a peer does: the event loop runs meanwhile, so queued
// signals and sockets go on.

#include <functional>

namespace hxtest {

// Runs the event loop until `done` holds or `ms` have passed (a hang detector, not a timing).
bool waitFor(const std::function<bool()>& done, int ms = 30000);

} // namespace hxtest
