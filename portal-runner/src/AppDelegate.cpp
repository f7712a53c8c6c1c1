#include "portal-runner/src/AppDelegate.h"
#include "portal-runner/src/MainWindow.h"

#include "portal-runner/platform/SystemLog.h"

AppDelegate::AppDelegate(RunnerServices& services, QObject* parent) : QObject(parent), m_services(services) {}

void AppDelegate::applicationWillFinishLaunching()
{
    const QStringList arguments = m_services.application.arguments();
    const bool verify = arguments.contains(QStringLiteral("--verify")) || arguments.contains(QStringLiteral("-verify"));
    const auto instances = m_services.workspace.runningApplicationsWithBundleIdentifier(QStringLiteral("com.halvex.river2"));
    if (instances.size() < 2 || verify)
        return;
    Kiosk::systemLog(QStringLiteral("[%1] Another instance is running, quitting").arg(m_logTag));
    m_services.distributedNotifications.post(MainWindow::showWindowNotificationName());
    m_terminationRequested = true;
    m_services.application.terminate();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!m_started) {
        m_started = true;
        return false;
    }
    if (hasVisibleWindows)
        return true;
    const auto windows = m_services.application.windows();
    for (Kiosk::NativeWindow* window : windows) {
        if (!window->isVisible())
            window->setVisible(true);
        window->makeKeyAndOrderFront();
        m_services.application.activateIgnoringOtherApps();
    }
    return true;
}
