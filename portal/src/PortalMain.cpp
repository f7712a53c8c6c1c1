#include "portal/src/PortalMain.h"

#include "portal/src/AppExitListener.h"
#include "portal/src/DependencyContainer.h"
#include "portal/src/KioskApp.h"
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/channels/MethodChannel.h"
#include "portal/src/services/DesktopOpenUrlService.h"
#include "portal/src/services/DesktopInstallLockService.h"
#include "portal/src/services/DesktopLocalNotificationsService.h"
#include "portal/src/services/DesktopPlatformService.h"
#include "portal/src/services/DesktopRunningApplicationsService.h"
#include "portal/src/services/DesktopSystemTray.h"
#include "portal/src/services/MacosAppUsageService.h"
#include "portal/src/services/BundlePackageInfoService.h"
#include "portal/src/services/DesktopWindowManager.h"
#include "portal/src/services/HxcldConfigurationServicePList.h"
#include "portal/src/services/IpAddressFinderMac.h"
#include "portal/src/services/PositioningLocationService.h"
#include "portal/src/utils/KioskLogger.h"
#include "portal/src/utils/LocaleResolution.h"
#include "portal/src/utils/PrefixLogger.h"
#include "portal/src/screens/home/VppInvites.h"
#include "portal/src/utils/TranslateDelegate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace PortalMain {

namespace {

bool hasFlag(const QStringList& arguments, const char* longForm, const char* shortForm)
{
    return arguments.contains(QLatin1String(longForm)) || arguments.contains(QLatin1String(shortForm));
}

// The IP-address finder asks the runner for display names; it answers within the event loop,
// so the finder waits for it (bounded).
std::optional<QString> displayNameFromRunner(KioskPlatformService& platform, const QString& interface)
{
    std::optional<Outcome<std::optional<QString>>> answer;
    platform.getNetworkInterfaceDisplayName(interface, [&](const auto& outcome) { answer = outcome; });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(2000);
    while (!answer && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!answer || !answer->ok())
        return std::nullopt;
    return answer->get();
}

void runVerifyMode(HxcldServerApi& api, bool silent, const std::shared_ptr<PrefixLogger>& log)
{
    auto settled = std::make_shared<bool>(false);
    auto finish = [&api, silent, log, settled](const QString& failure) {
        if (*settled)
            return;
        *settled = true;
        if (failure.isEmpty()) {
            if (!silent)
                log->i(QStringLiteral("Verify command sent"));
        } else if (!silent) {
            log->e(QStringLiteral("Could not send verify command: ") + failure);
        }
        const int code = failure.isEmpty() ? 0 : 1;
        api.disconnectFromHxcld([code] { exitApp(code); });
    };
    QTimer::singleShot(verifyWaitMs(), &api,
                       [finish] { finish(QStringLiteral("Exception: failed to connect to hxcld")); });
    api.waitForHxcldConnection([&api, finish, settled] {
        if (*settled)
            return;
        api.verifyDevice([finish](const Outcome<NoValue>&) { finish(QString()); });
    });
}

// Runs the event loop until done holds or waitMs has passed.
void waitBounded(const std::function<bool()>& done, int waitMs)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(waitMs);
    while (!done() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Logging to the file at the configured level; every new configuration sets the level, and the
// watch lives as long as the process.
void startLogging(HxcldConfigurationServicePList& configurationService, const HxcldAppConfiguration& configuration,
                  bool silent)
{
    setupLoggingToFile(int(configuration.debugLevel), silent);
    if (auto watch = configurationService.onUpdate()) {
        QObject::connect(watch.get(), &ConfigurationWatch::updated,
                         [](const HxcldAppConfiguration& c) { setLogLevel(int(c.debugLevel)); });
        watch.release()->setParent(QCoreApplication::instance());
    }
}

// The services both the verify mode and the screens use, made once and put in the container.
struct CoreServices {
    std::shared_ptr<DesktopPlatformService> platform;
    std::shared_ptr<DesktopOpenUrlService> openUrl;
    std::shared_ptr<HxcldServerApi> api;
};

CoreServices startCoreServices(DependencyContainer& container,
                               const std::shared_ptr<HxcldConfigurationServicePList>& configurationService,
                               MethodChannelMessenger& messenger)
{
    auto location = std::make_shared<PositioningLocationService>();
    auto platform = std::make_shared<DesktopPlatformService>(messenger);
    auto openUrl = std::make_shared<DesktopOpenUrlService>();
    auto ipFinder = std::make_shared<IpAddressFinderMac>(
        [platform](const QString& interface) { return displayNameFromRunner(*platform, interface); });
    auto api = std::make_shared<HxcldServerApi>(*openUrl, *platform, *configurationService, *location, *ipFinder,
                                                messenger);
    api->init();

    container.put<AppConfigurationService<HxcldAppConfiguration>>(configurationService);
    container.put<LocationService>(location);
    container.put<KioskPlatformService>(platform);
    container.put<OpenUrlService>(openUrl);
    container.put<IpAddressFinder>(ipFinder);
    container.put<ServerApi>(api);
    return {platform, openUrl, api};
}

// Usage is recorded from before the first screen until the operating system quits the portal.
void startAppUsage(DependencyContainer& container, const CoreServices& services, MethodChannelMessenger& messenger,
                   const std::shared_ptr<PrefixLogger>& log)
{
    if (!appUsageServiceFactory())
        return;
    std::weak_ptr<HxcldServerApi> weakApi = services.api;
    std::shared_ptr<AppUsageService> appUsage = appUsageServiceFactory()(*services.platform, [weakApi] {
        const auto strongApi = weakApi.lock();
        return strongApi && allowUserDataCollection(*strongApi);
    }, messenger);
    if (!appUsage)
        return;
    auto started = std::make_shared<bool>(false);
    appUsage->start([started] { *started = true; });
    waitBounded([started] { return *started; }, appUsageWaitMs());
    if (!*started)
        log->w(QStringLiteral("Application usage did not start in time; going on"));
    container.put<AppUsageService>(appUsage);
    std::weak_ptr<AppUsageService> weakUsage = appUsage;
    auto* exitListener = new AppExitListener(
        [weakUsage](std::function<void()> allowExit) {
            if (auto usage = weakUsage.lock())
                usage->stop(std::move(allowExit));
            else
                allowExit();
        },
        appUsageWaitMs());
    exitListener->setParent(QCoreApplication::instance());
}

// The menu-bar icon, when the runner offers one.
void addSystemTray(DependencyContainer& container, KioskApp& shell, const UiSettingsModel& uiSettings)
{
    auto* facility = container.get<TrayFacility>();
    if (!facility)
        return;
    if (!container.get<DesktopWindowManager>())
        container.put<DesktopWindowManager>(std::make_shared<DesktopWindowManager>(shell.window()));
    auto tray = std::make_shared<DesktopSystemTray>(*facility, container.get<DesktopWindowManager>());
    tray->setUiSettings(uiSettings);
    container.put<DesktopSystemTray>(tray);
}

// The runner asks for the window when a second instance was started.
void answerShowMainWindow(MethodChannelMessenger& messenger, const std::shared_ptr<KioskApp>& shell)
{
    MethodChannel native(KioskChannels::kNative, MethodChannelMessenger::Side::Portal, messenger);
    std::weak_ptr<KioskApp> weakShell = shell;
    native.setMethodCallHandler([weakShell](const QString& method, const QVariant&,
                                            MethodChannelMessenger::ReplyCallback reply) {
        if (method == QLatin1String("showMainWindow")) {
            if (auto app = weakShell.lock(); app && app->window()) {
                app->window()->show();
                app->window()->requestActivate();
            }
        }
        reply(MethodReply::value());
    });
}

} // namespace

bool allowUserDataCollection(const ServerApi& api)
{
    const auto& state = api.controllerState();
    return state && state->allowUserDataCollection.value_or(true);
}

AppUsageServiceFactory& appUsageServiceFactory()
{
    static AppUsageServiceFactory factory = [](KioskPlatformService& platform, std::function<bool()> collectionAllowed,
                                               MethodChannelMessenger& messenger) -> std::shared_ptr<AppUsageService> {
        return std::make_shared<MacosAppUsageService>(platform, std::move(collectionAllowed), messenger);
    };
    return factory;
}

int& appUsageWaitMs()
{
    static int value = 5000;
    return value;
}

int& verifyWaitMs()
{
    static int value = 4000;
    return value;
}

void exitApp(int code)
{
    quitLogging();
    std::fflush(nullptr);
    std::_Exit(code);
}

bool main(const QStringList& arguments, MethodChannelMessenger& messenger)
{
    const auto log = getPrefixLogger(QStringLiteral("[main] "));
    auto configurationService = std::make_shared<HxcldConfigurationServicePList>();
    const bool silent = hasFlag(arguments, "--silent", "-silent");
    startLogging(*configurationService, configurationService->getConfiguration(), silent);

    DependencyContainer& container = DependencyContainer::instance();
    const CoreServices services = startCoreServices(container, configurationService, messenger);
    if (hasFlag(arguments, "--verify", "-verify")) {
        runVerifyMode(*services.api, silent, log);
        return true;
    }

    // Made when a screen first asks for them, over the runner's channels.
    container.putFactory<InstallLockService>(
        [&messenger] { return std::make_shared<DesktopInstallLockService>(messenger); });
    container.putFactory<RunningApplicationsService>(
        [&messenger] { return std::make_shared<DesktopRunningApplicationsService>(messenger); });

    const UiSettingsModel uiSettings = services.api->getUiSettings();
    std::optional<QSize> display;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        display = QGuiApplication::primaryScreen()->size();
    const WindowOptions options = getDefaultWindowOptions(display, uiSettings);
    container.put<LocalNotificationsService>(std::make_shared<DesktopLocalNotificationsService>());
    startAppUsage(container, services, messenger, log);

    container.putFactory<PackageInfoService>([] { return std::make_shared<BundlePackageInfoService>(); });
    const QString language = resolvePortalLocale(QLocale::system()).left(2);
    auto shell = std::make_shared<KioskApp>(*services.api, TranslateDelegate::load(QLocale(language)), uiSettings,
                                            options);
    shell->state().setOpenUrlService(services.openUrl.get());
    if (!shell->start())
        return false;
    container.put<KioskApp>(shell);
    // The holder the screens already share; owned with the shell.
    container.put<VppInvites>(std::shared_ptr<VppInvites>(shell, &shell->screens().invites()));
    addSystemTray(container, *shell, uiSettings);
    answerShowMainWindow(messenger, shell);
    return true;
}

} // namespace PortalMain
