#include "portal-runner/src/AppUsageMonitor.h"

#include <QPointer>
#include <QVariantMap>

namespace {

QVariantMap usageEvent(const QString& path, bool running)
{
    QVariantMap event;
    event.insert(QStringLiteral("appPath"), path);
    event.insert(QStringLiteral("running"), running);
    return event;
}

} // namespace

std::shared_ptr<AppUsageMonitor> AppUsageMonitor::registerChannel(RunnerServices& services)
{
    MethodChannel channel(KioskChannels::kAppUsage, MethodChannelMessenger::Side::Runner, services.messenger);
    auto monitor = std::make_shared<AppUsageMonitor>(channel, services.workspace);
    channel.setMethodCallHandler([monitor](const QString& method, const QVariant&,
                                           const MethodChannelMessenger::ReplyCallback& reply) {
        if (method == QLatin1String("start"))
            monitor->start();
        else if (method == QLatin1String("stop"))
            monitor->stop();
        else if (method == QLatin1String("reportRunning"))
            monitor->reportRunningApplications();
        else
            return reply(MethodReply::notImplemented());
        reply(MethodReply::value());
    });
    return monitor;
}

AppUsageMonitor::AppUsageMonitor(MethodChannel channel, Kiosk::Workspace& workspace)
    : m_channel(std::move(channel)), m_workspace(workspace)
{
}

AppUsageMonitor::~AppUsageMonitor()
{
    stop();
}

void AppUsageMonitor::start()
{
    if (!m_observers.isEmpty())
        return;
    // Connections on this object end with it: the observers do nothing once it is gone.
    m_observers.append(connect(&m_workspace, &Kiosk::Workspace::applicationLaunched, this,
                               [this](const Kiosk::RunningApplication& application) { report(application, true); }));
    m_observers.append(connect(&m_workspace, &Kiosk::Workspace::applicationTerminated, this,
                               [this](const Kiosk::RunningApplication& application) { report(application, false); }));
    reportRunningApplications();
}

void AppUsageMonitor::stop()
{
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        QObject::disconnect(observer);
    m_observers.clear();
}

void AppUsageMonitor::reportRunningApplications()
{
    QVariantList events;
    const auto applications = m_workspace.runningApplications();
    for (const Kiosk::RunningApplication& application : applications) {
        if (application.terminated || application.bundlePath.isEmpty())
            continue;
        events.append(usageEvent(application.bundlePath, true));
    }
    send(events);
}

void AppUsageMonitor::report(const Kiosk::RunningApplication& application, bool running)
{
    if (application.bundlePath.isEmpty())
        return;
    send({usageEvent(application.bundlePath, running)});
}

void AppUsageMonitor::send(const QVariantList& events)
{
    if (events.isEmpty())
        return;
    m_channel.invokeMethod(QStringLiteral("report"), QVariantMap{{QStringLiteral("events"), events}});
}
