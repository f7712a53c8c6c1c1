#include "core/services/monitoring/Controller.h"

#include "core/foundation/Logger.h"

#include <QTimer>

#include <prometheus/exposer.h>
#include <prometheus/gateway.h>
#include <prometheus/registry.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace Monitoring {

namespace {

std::atomic<bool> g_initialized{false};

std::mutex g_namespaceMutex;
std::string& namespaceValue()
{
    static std::string value;
    return value;
}

void setNamespace(const std::string& nameSpace)
{
    std::lock_guard<std::mutex> lock(g_namespaceMutex);
    namespaceValue() = nameSpace;
}

std::shared_ptr<prometheus::Registry>& _registry()
{
    static std::shared_ptr<prometheus::Registry> registry = std::make_shared<prometheus::Registry>();
    return registry;
}

std::vector<void (*)()>& _handlers()
{
    static std::vector<void (*)()> handlers;
    return handlers;
}

// Only touched from the push timer's thread once set up.
struct PushState {
    std::unique_ptr<prometheus::Gateway> gateway;
    std::future<int> pending;
    QTimer* timer = nullptr;
};

// Never destroyed: a future of std::async waits for its task when it is destroyed, and a push
// hanging on an unresponsive gateway must not hold up process exit.
PushState& pushState()
{
    static PushState* state = new PushState;
    return *state;
}

void pushTick()
{
    PushState& state = pushState();
    if (state.pending.valid()) {
        if (state.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            LOG_DEBUG("[%1] The previous push has not finished; skipping this one.", "pushMetrics");
            return;
        }
        const int status = state.pending.get();
        if (status < 200 || status >= 300)
            LOG_DEBUG("[%1] The push gateway answered %2.", "pushMetrics", status);
    }
    try {
        state.pending = state.gateway->AsyncPush();
    } catch (const std::exception& e) {
        LOG_WARN("[%1] Cannot start a push: %2", "pushMetrics", e.what());
    }
}

std::unique_ptr<prometheus::Exposer>& exposer()
{
    static std::unique_ptr<prometheus::Exposer> value;
    return value;
}

} // namespace

void Controller::initPushGateway(const std::string& address, const std::string& job, int intervalMs,
                                 const std::string& nameSpace)
{
    if (g_initialized.exchange(true))
        return;
    setNamespace(nameSpace);

    const std::string::size_type colon = address.find(':');
    const std::string host = address.substr(0, colon);
    const std::string port = colon == std::string::npos ? std::string("9091") : address.substr(colon + 1);

    PushState& state = pushState();
    if (!state.gateway) {
        state.gateway = std::make_unique<prometheus::Gateway>(host, port, job,
                                                              prometheus::Gateway::GetInstanceLabel(getHostName()));
        state.gateway->RegisterCollectable(_registry());
    }
    if (!state.timer) {
        state.timer = new QTimer;
        QObject::connect(state.timer, &QTimer::timeout, pushTick);
    }
    state.timer->start(intervalMs);
    LOG_INFO("[%1] Pushing metrics to %2 every %3ms", "initPushGateway", QString::fromStdString(address), intervalMs);
}

void Controller::initExposer(const std::string& bindAddress, const std::string& nameSpace)
{
    if (g_initialized.exchange(true))
        return;
    setNamespace(nameSpace);
    if (exposer())
        return;
    try {
        exposer() = std::make_unique<prometheus::Exposer>(bindAddress, 2);
        exposer()->RegisterCollectable(_registry(), "/metrics");
    } catch (const std::exception& e) {
        LOG_FATAL("[%1] Cannot serve metrics on %2: %3", "initExposer", QString::fromStdString(bindAddress), e.what());
    }
}

void Controller::resetForTests()
{
    PushState& state = pushState();
    delete state.timer;
    state.timer = nullptr;
    if (state.pending.valid() && state.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        state.pending.get();
    if (!state.pending.valid())
        state.gateway.reset();
    exposer().reset();
    setNamespace(std::string());
    g_initialized.store(false);
}

std::string Controller::exposerAddress(int port)
{
    const char* host = std::getenv("metrics_listen_host");
    const std::string hostText = host && *host ? std::string(host) : std::string("127.0.0.1");
    return hostText + ":" + std::to_string(port);
}

prometheus::Registry* Controller::getRegistry()
{
    return _registry().get();
}

std::string Controller::getNamespace()
{
    std::lock_guard<std::mutex> lock(g_namespaceMutex);
    return namespaceValue();
}

bool Controller::isInitialized()
{
    return g_initialized.load();
}

std::string Controller::getHostName()
{
    char buffer[1024] = {};
    if (gethostname(buffer, sizeof(buffer) - 1) != 0)
        return std::string();
    return std::string(buffer);
}

bool Controller::registerAsMetricInitializer(void (*initializer)())
{
    try {
        _handlers().push_back(initializer);
    } catch (const std::exception&) {
        std::fputs("CATASTROPHIC ERROR in registerAsMetricInitializer\n", stderr);
    }
    return true;
}

void Controller::initAllMetrics()
{
    for (void (*initializer)() : _handlers())
        initializer();
}

void Controller::initMetrics()
{
    initAllMetrics();
}

} // namespace Monitoring
