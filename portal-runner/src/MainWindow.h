#pragma once
// The runner's main window: the window in which the portal shows itself, with the five named
// channels between runner and portal, the install lock and the application-usage monitor.
// The portal's engine makes the window itself (hidden until the portal shows it); the runner
// attaches to it once it exists. Everything the set-up creates lives as long as this object.
// Main thread only.

#include "portal-runner/src/AppUsageMonitor.h"
#include "portal-runner/src/InstallLock.h"
#include "portal-runner/src/RunnerServices.h"

#include "portal/src/channels/MethodChannel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class PluginRegistry;

class MainWindow : public QObject {
    Q_OBJECT
public:
    // The distributed notification by which another instance asks for the window.
    static const QString& showWindowNotificationName();

    explicit MainWindow(RunnerServices& services, QObject* parent = nullptr);

    // The window's set-up: the channels with their handlers, the observer of the other
    // instances' requests, the install lock, the usage monitor, the plug-ins and the session
    // observers. startPortal, called where the portal's engine is to run, makes the window's
    // content and answers the window it made (none when it could not). Another instance's
    // request for the window that comes while the portal starts reaches it once it has started,
    // and so does the runner's own "--show" (the application menu's start; otherwise the window
    // stays hidden until the tray or another instance asks for it).
    void awakeFromNib(PluginRegistry& registry, const std::function<Kiosk::NativeWindow*()>& startPortal);

    void sessionDidResignActive();
    void sessionDidBecomeActive();
    // The window stays able to take the keyboard also while the install lock makes it borderless.
    bool canBecomeKey() const { return true; }

    Kiosk::NativeWindow* window() const { return m_window; }
    InstallLock* installLock() const { return m_installLock.get(); }
    AppUsageMonitor* appUsageMonitor() const { return m_appUsageMonitor.get(); }
    const std::optional<MethodChannel>& fastUserSwitchChannel() const { return m_fastUserSwitchChannel; }

    static QString loggedInUserName();
    static std::optional<QString> getNetworkInterfaceDisplayName(const std::optional<QString>& bsdName);

private:
    void installNativeHandler(const MethodChannel& native);

    RunnerServices& m_services;
    QPointer<Kiosk::NativeWindow> m_window;
    std::optional<MethodChannel> m_fastUserSwitchChannel;
    std::optional<MethodChannel> m_runningApplicationsChannel;
    std::optional<MethodChannel> m_installLockChannel;
    std::shared_ptr<InstallLock> m_installLock;
    std::shared_ptr<AppUsageMonitor> m_appUsageMonitor;
    bool m_portalStarted = false;
    // Another instance asked for the window before the portal could answer.
    bool m_showWindowPending = false;
};
