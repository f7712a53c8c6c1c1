#pragma once
// The runner's process: the application object, the platform services, the delegate's
// single-instance rule, the main menu, the window's set-up with the portal App started inside
// it, then the event loop. Returns the process's exit code.

namespace KioskRunner {

int run(int argc, char** argv);

} // namespace KioskRunner
