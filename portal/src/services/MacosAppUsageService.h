#pragma once
// AppUsageService over the runner's channel "halvex/river2/appUsage": the runner reports each
// launch and termination; the reports go into the usage database while the daemon allows the
// collection of user data. The database is opened at the first report and kept until stop.

#include "portal/src/channels/MethodChannel.h"
#include "portal/src/services/AppUsageDatabase.h"
#include "portal/src/services/AppUsageService.h"
#include "portal/src/services/KioskPlatformService.h"

#include <QString>

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ServerApi;

struct AppUsageEvent {
    QString appPath;   // the application's bundle, never empty
    bool running = false;   // false: it terminated
};

class MacosAppUsageService : public AppUsageService {
public:
    using DatabaseFactory = std::function<std::unique_ptr<AppUsageDatabase>(const QString& userName)>;

    // collectionAllowed: false while no controller state came, else its allowUserDataCollection.
    MacosAppUsageService(KioskPlatformService& platform, std::function<bool()> collectionAllowed,
                         MethodChannelMessenger& messenger = MethodChannelMessenger::instance(),
                         DatabaseFactory factory = {});
    ~MacosAppUsageService() override;

    // done runs once the step has finished; a failure is logged (a runner that cannot tell the
    // user name, one that does not answer "start").
    void start(std::function<void()> done = {}) override;
    void stop(std::function<void()> done = {}) override;
    bool started() const { return m_started; }

    static QList<AppUsageEvent> _eventsFromArguments(const QVariant& arguments, LogWriter& logger);

private:
    void _handleMethodCall(const QString& method, const QVariant& arguments, MethodChannelMessenger::ReplyCallback reply);
    AppUsageDatabase* _openDatabase();

    KioskPlatformService& m_platform;
    std::function<bool()> m_collectionAllowed;
    MethodChannel m_channel;
    DatabaseFactory m_factory;
    std::shared_ptr<PrefixLogger> m_logger;
    bool m_started = false;
    bool m_starting = false;
    std::optional<QString> m_userName;
    std::unique_ptr<AppUsageDatabase> m_database;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
