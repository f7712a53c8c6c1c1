#pragma once
// RunningApplicationsService over the runner's channel "halvex/river2/runningApplications":
// lists every 3 seconds while the stream has listeners, leaves out the ignored bundle
// identifiers (the settings file is read again at every listing), sorts by name, and keeps
// every icon it fetched (also a failed fetch) for the rest of its life.

#include "portal/src/channels/MethodChannel.h"
#include "portal/src/services/IgnoredApplications.h"
#include "portal/src/services/RunningApplicationsService.h"
#include "portal/src/utils/PrefixLogger.h"

#include <QHash>
#include <QTimer>

#include <map>
#include <optional>

class DesktopRunningApplicationsService : public RunningApplicationsService {
    Q_OBJECT
public:
    // The polling period; tests shorten it.
    static int& pollingPeriodMs();

    explicit DesktopRunningApplicationsService(MethodChannelMessenger& messenger = MethodChannelMessenger::instance(),
                                               QString ignoredApplicationsPath = QString(), QObject* parent = nullptr);

    std::shared_ptr<StreamSubscription> applications(ListListener onList, ErrorListener onError = {}) override;
    void quit(const RunningApplication& application, std::function<void()> done = {}) override;
    void quitAll(std::function<void()> done = {}) override;

    bool polling() const { return m_timer.isActive(); }

private:
    struct Listener {
        ListListener onList;
        ErrorListener onError;
    };

    void _refresh();
    void _list(Completion<QList<RunningApplication>> done);
    void _parse(const QVariant& entry, std::function<void(std::optional<RunningApplication>)> done);
    void _icon(const QString& iconId, std::function<void(std::optional<QByteArray>)> done);

    MethodChannel m_channel;
    QString m_ignoredPath;
    std::shared_ptr<PrefixLogger> m_logger;
    QHash<QString, std::optional<QByteArray>> m_iconCache;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
    QTimer m_timer;
};
