#include "portal-runner/src/KioskRunner.h"
#include "portal-runner/src/AppDelegate.h"
#include "portal-runner/src/GeneratedPluginRegistrant.h"
#include "portal-runner/src/MainWindow.h"
#include "portal-runner/src/MenuShortcuts.h"

#include "portal-runner/platform/LinuxWorkspace.h"
#include "portal-runner/platform/QtKioskApplication.h"
#include "portal-runner/platform/QtNativeWindow.h"
#include "portal-runner/platform/SystemLog.h"

#include "portal/src/DependencyContainer.h"
#include "portal/src/KioskApp.h"
#include "portal/src/PortalMain.h"

#include <QApplication>

#include <memory>

namespace KioskRunner {

namespace {
const QString kBundleIdentifier = QStringLiteral("com.halvex.river2");
const QString kName = QStringLiteral("Halvex Kiosk");
} // namespace

int run(int argc, char** argv)
{
    // Widgets for the tray icon's menu; the portal itself is Qt Quick.
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(kName);
    QGuiApplication::setApplicationDisplayName(kName);
    QGuiApplication::setDesktopFileName(kBundleIdentifier);

    Kiosk::QtKioskApplication application(qapp, kBundleIdentifier);
    Kiosk::LinuxWorkspace workspace(kBundleIdentifier, kName);
    const auto windowServer = Kiosk::WindowServer::createDefault();
    const auto notifications = Kiosk::DistributedNotifications::createDefault();
    const auto sessionMonitor = Kiosk::SessionMonitor::createDefault();
    RunnerServices services{MethodChannelMessenger::instance(), application, workspace, *windowServer,
                            *notifications, *sessionMonitor, Kiosk::UserDefaults::standard()};

    AppDelegate delegate(services);
    QGuiApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.applicationWillFinishLaunching();
    if (delegate.terminationRequested())
        return qapp.exec(); // the quit is already queued; the portal is not started

    Kiosk::Menu& appMenu = *new Kiosk::Menu(kName, &application.mainMenu());
    appMenu.addItem(QStringLiteral("Quit %1").arg(kName), Kiosk::MenuItem::Action::Terminate, QStringLiteral("q"));
    application.mainMenu().addItem(kName)->setSubmenu(&appMenu);

    MainWindow mainWindow(services);
    PluginRegistry registry;
    bool portalFailed = false;
    mainWindow.awakeFromNib(registry, [&]() -> Kiosk::NativeWindow* {
        if (!PortalMain::main(QCoreApplication::arguments().mid(1), services.messenger)) {
            portalFailed = true;
            return nullptr;
        }
        KioskApp* portal = DependencyContainer::instance().get<KioskApp>();
        return portal ? Kiosk::QtNativeWindow::of(portal->window()) : nullptr;
    });
    if (portalFailed) {
        Kiosk::systemLog(QStringLiteral("[%1] the portal's screens could not be loaded").arg(delegate.logTag()));
        return 1;
    }
    std::unique_ptr<MenuShortcuts> shortcuts;
    if (auto* window = qobject_cast<Kiosk::QtNativeWindow*>(mainWindow.window())) {
        shortcuts = std::make_unique<MenuShortcuts>(application.mainMenu(), window->window(),
                                                    [&application](Kiosk::MenuItem::Action action) {
                                                        if (action == Kiosk::MenuItem::Action::Terminate)
                                                            application.terminate();
                                                    });
    }
    const int code = qapp.exec();
    shortcuts.reset();
    // The portal's services live in its registry until the process ends; it ends the process
    // itself, with its log files flushed, before they could outlive the application object.
    PortalMain::exitApp(code);
}

} // namespace KioskRunner
