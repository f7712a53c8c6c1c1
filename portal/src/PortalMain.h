#pragma once
// The entry of App, started by the runner with the process's arguments: reads the daemon's
// configuration, sets up logging, creates the services and the daemon client, runs the
// one-shot verify mode when asked ("--verify" / "-verify", which ends the process), else
// prepares the window and starts the user interface. "--silent" / "-silent" keeps the console
// quiet. Returns once the user interface has been started; everything it creates lives until
// the process ends.

#include "portal/src/api/ServerApi.h"
#include "portal/src/channels/MethodChannelMessenger.h"
#include "portal/src/services/AppUsageService.h"
#include "portal/src/services/KioskPlatformService.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace PortalMain {

// False when the screens could not be loaded.
bool main(const QStringList& arguments, MethodChannelMessenger& messenger = MethodChannelMessenger::instance());

// Ends the portal: every log file flushed and closed, then the process exits with code.
[[noreturn]] void exitApp(int code);

// How long verify mode waits for the daemon's first state.
int& verifyWaitMs();

// Whether the user's data may be collected: never before the daemon's first controller state,
// then unless that state forbids it (an absent flag allows it).
bool allowUserDataCollection(const ServerApi& api);

// Makes the application-usage service over the platform service, the collection rule and the
// runner's channels; start-up starts it before the first screen and stops it on exit. Without
// a factory no usage is recorded.
using AppUsageServiceFactory = std::function<std::shared_ptr<AppUsageService>(
    KioskPlatformService& platform, std::function<bool()> collectionAllowed, MethodChannelMessenger& messenger)>;
AppUsageServiceFactory& appUsageServiceFactory();
// The longest start-up and exit wait for the application-usage service.
int& appUsageWaitMs();

} // namespace PortalMain
