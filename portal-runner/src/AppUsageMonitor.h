#pragma once
// The channel "halvex/river2/appUsage": while the portal asks for it, every launch and quit of
// an application is sent back to the portal as "report" { "events": [ { "appPath", "running" } ] },
// and on "start" or "reportRunning" everything running is reported at once. The portal's
// answers are never read.

#include "portal-runner/src/RunnerServices.h"

#include "portal/src/channels/MethodChannel.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QVariantList>

#include <memory>

class AppUsageMonitor : public QObject {
    Q_OBJECT
public:
    // Creates the channel, the monitor and the handler (which holds the monitor).
    static std::shared_ptr<AppUsageMonitor> registerChannel(RunnerServices& services);

    AppUsageMonitor(MethodChannel channel, Kiosk::Workspace& workspace);
    ~AppUsageMonitor() override;

    void start();
    void stop();
    void reportRunningApplications();
    bool observing() const { return !m_observers.isEmpty(); }

private:
    void report(const Kiosk::RunningApplication& application, bool running);
    void send(const QVariantList& events);

    MethodChannel m_channel;
    Kiosk::Workspace& m_workspace;
    QList<QMetaObject::Connection> m_observers;
};
