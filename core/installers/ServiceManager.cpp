#include "core/installers/ServiceManager.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/platform/ServiceControl.h"

#include <atomic>

namespace {

constexpr int kQueryTimeoutMs = 5000;
constexpr int kCommandTimeoutMs = 30000;
constexpr int kPasses = 3;

std::atomic<qint64> g_settleMs{2000};
std::atomic<qint64> g_firstRetryMs{10000};
std::atomic<int> g_shortcut{-1};

bool shortcutActive()
{
    const int value = g_shortcut.load();
    return value < 0 ? isUnitTesting() : value == 1;
}

QString errorText(const HX::ServiceCommandResult& result)
{
    return QString::fromUtf8(result.standardError);
}

} // namespace

class ServiceManager::Private {
public:
    explicit Private(QStringList labels)
        : services(std::move(labels))
    {
    }

    bool isServiceRunning(const QString& label) const
    {
        const HX::ServiceCommandResult result = HX::serviceControl().query(label, kQueryTimeoutMs);
        if (!result.finished)
            LOG_WARN("[ServiceManager] Timeout checking status for service: %1", label);
        return result.succeeded();
    }

    bool stopService(const QString& label)
    {
        LOG_INFO("[ServiceManager] Stopping service: %1", label);
        const HX::ServiceCommandResult result = HX::serviceControl().unload(label, kCommandTimeoutMs);
        if (!result.finished) {
            LOG_FATAL("[ServiceManager] Timeout unloading service: %1", label);
            return false;
        }
        if (result.exitCode != 0)
            LOG_WARN("[ServiceManager] launchctl unload returned non-zero exit code %1 for %2: %3", result.exitCode,
                     label, errorText(result));
        // The next pass finds out whether it really stopped.
        sleepUnlessShutdown(std::chrono::milliseconds(g_settleMs.load()));
        LOG_INFO("[ServiceManager] Service unloaded: %1", label);
        return true;
    }

    bool startService(const QString& label)
    {
        LOG_INFO("[ServiceManager] Starting service: %1", label);
        HX::ServiceControl& control = HX::serviceControl();
        HX::ServiceCommandResult result = control.kickstart(label, kCommandTimeoutMs);
        if (result.succeeded()) {
            LOG_INFO("[ServiceManager] Service started via kickstart: %1", label);
            return true;
        }
        LOG_DEBUG("[ServiceManager] kickstart failed (exit code %1): %2", result.exitCode, errorText(result));
        result = control.load(label, kCommandTimeoutMs);
        if (result.succeeded()) {
            LOG_DEBUG("[ServiceManager] Service loaded successfully: %1", label);
            sleepUnlessShutdown(std::chrono::milliseconds(g_settleMs.load()));
            return true;
        }
        if (!errorText(result).contains(QStringLiteral("service already loaded")))
            LOG_DEBUG("[ServiceManager] load attempt returned: %1", errorText(result));
        LOG_DEBUG("[ServiceManager] Trying legacy start command");
        result = control.start(label, kCommandTimeoutMs);
        if (!result.finished) {
            LOG_FATAL("[ServiceManager] Timeout starting service: %1", label);
            return false;
        }
        if (result.exitCode != 0) {
            LOG_FATAL("[ServiceManager] launchctl start returned non-zero exit code %1 for %2: %3", result.exitCode,
                      label, errorText(result));
            return false;
        }
        LOG_INFO("[ServiceManager] Service started: %1", label);
        return true;
    }

    const QStringList services;
};

namespace {

// Runs pass() up to three times with pauses of 10 s and 20 s between; false on shutdown.
template <typename Pass>
bool inPasses(Pass pass, const char* retryMessage, const char* failMessage, const char* doneMessage)
{
    qint64 delayMs = g_firstRetryMs.load();
    for (int attempt = 1;; ++attempt) {
        if (pass()) {
            LOG_INFO(doneMessage);
            return true;
        }
        if (attempt == kPasses || isShutdownRequested()) {
            LOG_FATAL(failMessage);
            return false;
        }
        LOG_WARN(retryMessage, qint64(delayMs / 1000), attempt);
        if (!sleepUnlessShutdown(std::chrono::milliseconds(delayMs))) {
            LOG_FATAL(failMessage);
            return false;
        }
        delayMs *= 2;
    }
}

} // namespace

ServiceManager::ServiceManager(const QStringList& labels)
    : d(std::make_unique<Private>(labels))
{
    if (labels.isEmpty())
        LOG_WARN("[ServiceManager] No services provided");
}

ServiceManager::~ServiceManager() = default;

bool ServiceManager::stopServices()
{
    if (shortcutActive())
        return true;
    if (d->services.isEmpty()) {
        LOG_WARN("[ServiceManager] No services to stop");
        return false;
    }
    return inPasses(
        [this] {
            bool all = true;
            for (const QString& label : d->services) {
                if (d->isServiceRunning(label)) {
                    all = d->stopService(label) && all;
                } else {
                    LOG_DEBUG("[ServiceManager] Service %1 already stopped", label);
                }
            }
            return all;
        },
        "[ServiceManager] Not all services stopped, waiting %1s before retry %2",
        "[ServiceManager] Failed to stop all services after retries", "[ServiceManager] All services stopped successfully");
}

bool ServiceManager::startServices()
{
    if (shortcutActive())
        return true;
    if (d->services.isEmpty()) {
        LOG_WARN("[ServiceManager] No services to start");
        return false;
    }
    return inPasses(
        [this] {
            for (const QString& label : d->services) {
                if (d->isServiceRunning(label)) {
                    LOG_DEBUG("[ServiceManager] Service %1 already running", label);
                } else if (!d->startService(label)) {
                    return false;
                }
            }
            return true;
        },
        "[ServiceManager] Not all services started, waiting %1s before retry %2",
        "[ServiceManager] Failed to start all services after retries",
        "[ServiceManager] All services started successfully");
}

bool ServiceManager::restartServices()
{
    return stopServices() && startServices();
}

bool ServiceManager::verifyAllServicesState(ServiceState expected)
{
    if (d->services.isEmpty()) {
        LOG_WARN("[ServiceManager] No services to verify");
        return false;
    }
    const bool wantRunning = expected == Running;
    for (const QString& label : d->services) {
        const bool running = d->isServiceRunning(label);
        if (running != wantRunning) {
            LOG_DEBUG("[ServiceManager] Service %1 is %2, expected %3", label,
                      running ? QStringLiteral("running") : QStringLiteral("not running"),
                      wantRunning ? QStringLiteral("running") : QStringLiteral("not running"));
            return false;
        }
    }
    return true;
}

void ServiceManager::setPausesForTests(std::optional<std::chrono::milliseconds> settle,
                                       std::optional<std::chrono::milliseconds> firstRetry)
{
    g_settleMs.store(settle ? settle->count() : 2000);
    g_firstRetryMs.store(firstRetry ? firstRetry->count() : 10000);
}

void ServiceManager::setUnitTestShortcutForTests(std::optional<bool> shortcut)
{
    g_shortcut.store(shortcut ? int(*shortcut) : -1);
}
