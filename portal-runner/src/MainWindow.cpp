#include "portal-runner/src/MainWindow.h"
#include "portal-runner/src/ChannelValues.h"
#include "portal-runner/src/GeneratedPluginRegistrant.h"
#include "portal-runner/src/RunningApplications.h"

#include "portal-runner/platform/NetworkInterfaces.h"

#include <pwd.h>
#include <unistd.h>

#include <utility>

const QString& MainWindow::showWindowNotificationName()
{
    static const QString name = QStringLiteral("com.halvex.river2") + QStringLiteral(".showWindow");
    return name;
}

MainWindow::MainWindow(RunnerServices& services, QObject* parent) : QObject(parent), m_services(services) {}

void MainWindow::awakeFromNib(PluginRegistry& registry, const std::function<Kiosk::NativeWindow*()>& startPortal)
{
    // The portal's entry runs inside startPortal and calls the channels from there: every
    // handler is in place before it starts.
    MethodChannel native(KioskChannels::kNative, MethodChannelMessenger::Side::Runner, m_services.messenger);
    installNativeHandler(native);
    if (m_services.application.arguments().contains(QStringLiteral("--show")))
        m_showWindowPending = true;
    QPointer<MainWindow> self(this);
    m_services.distributedNotifications.addObserver(showWindowNotificationName(), [self, native] {
        // The portal answers on its side of the channel only once it has started; a request that
        // comes while it starts is kept for then, or the second copy quits and nothing shows.
        if (self && !self->m_portalStarted
            && !self->m_services.messenger.hasHandler(MethodChannelMessenger::Side::Portal, native.name())) {
            self->m_showWindowPending = true;
            return;
        }
        native.invokeMethod(QStringLiteral("showMainWindow"));
    });
    m_runningApplicationsChannel = RunningApplications::registerChannel(m_services);
    auto [lockChannel, lock] = InstallLock::registerChannel(m_services, nullptr);
    m_installLockChannel = lockChannel;
    m_installLock = lock;
    m_appUsageMonitor = AppUsageMonitor::registerChannel(m_services);
    RegisterGeneratedPlugins(registry);
    m_fastUserSwitchChannel = MethodChannel(KioskChannels::kFastUserSwitch, MethodChannelMessenger::Side::Runner,
                                            m_services.messenger);
    connect(&m_services.sessionMonitor, &Kiosk::SessionMonitor::sessionDidResignActive, this,
            &MainWindow::sessionDidResignActive);
    connect(&m_services.sessionMonitor, &Kiosk::SessionMonitor::sessionDidBecomeActive, this,
            &MainWindow::sessionDidBecomeActive);
    if (startPortal) {
        m_window = startPortal();
        m_installLock->setWindow(m_window);
    }
    m_portalStarted = true;
    if (std::exchange(m_showWindowPending, false))
        native.invokeMethod(QStringLiteral("showMainWindow"));
}

void MainWindow::installNativeHandler(const MethodChannel& native)
{
    native.setMethodCallHandler([](const QString& method, const QVariant& arguments,
                                   const MethodChannelMessenger::ReplyCallback& reply) {
        if (method == QLatin1String("getLoggedInUserName")) {
            reply(MethodReply::value(loggedInUserName()));
        } else if (method == QLatin1String("getNetworkInterfaceDisplayName")) {
            const auto name = getNetworkInterfaceDisplayName(ChannelValues::text(arguments));
            reply(MethodReply::value(name ? QVariant(*name) : QVariant()));
        } else {
            reply(MethodReply::notImplemented());
        }
    });
}

void MainWindow::sessionDidResignActive()
{
    if (m_fastUserSwitchChannel)
        m_fastUserSwitchChannel->invokeMethod(QStringLiteral("deactivate"));
}

void MainWindow::sessionDidBecomeActive()
{
    if (m_fastUserSwitchChannel)
        m_fastUserSwitchChannel->invokeMethod(QStringLiteral("activate"));
}

QString MainWindow::loggedInUserName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

std::optional<QString> MainWindow::getNetworkInterfaceDisplayName(const std::optional<QString>& bsdName)
{
    const auto interfaces = Kiosk::allNetworkInterfaces();
    if (!interfaces)
        return std::nullopt;
    for (const Kiosk::NetworkInterface& interface : *interfaces) {
        if (!interface.bsdName)
            continue;
        if (bsdName && *interface.bsdName == *bsdName)
            return interface.displayName;
    }
    return std::nullopt;
}
