#pragma once
// The entry of App, started by the runner with the process's arguments: reads the daemon's
// configuration, sets up logging, creates the services and the daemon client, runs the
// one-shot verify mode when asked ("--verify" / "-verify", which ends the process), else
// prepares the window and starts the user interface. "--silent" / "-silent" keeps the console
// quiet. Returns once the user interface has been started; everything it creates lives until
// the process ends.

#include "portal/src/channels/MethodChannelMessenger.h"

#include <QStringList>

namespace PortalMain {

// False when the screens could not be loaded.
bool main(const QStringList& arguments, MethodChannelMessenger& messenger = MethodChannelMessenger::instance());

// Ends the portal: every log file flushed and closed, then the process exits with code.
[[noreturn]] void exitApp(int code);

// How long verify mode waits for the daemon's first state.
int& verifyWaitMs();

} // namespace PortalMain
