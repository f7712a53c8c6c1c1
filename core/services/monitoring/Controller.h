#pragma once
// The process-wide metrics registry and its outlets: a periodic push to a Prometheus push
// gateway and an HTTP exposer for scraping. Metrics are recorded whether or not an outlet is
// initialised. All members are static; every function may be called from any thread, except
// initPushGateway, whose push timer lives in (and needs the event loop of) the calling thread.

#include <string>

namespace prometheus {
class Registry;
}

namespace Monitoring {

class Controller {
public:
    // Pushes the whole registry to the gateway at `address` ("host:port"; without ":" the port
    // is 9091, the gateway's standard one) every `intervalMs` milliseconds, grouped under job
    // `job` and instance the host name. Only the first call of initPushGateway or initExposer
    // does anything. A push runs on the library's worker thread and never blocks the timer's
    // thread: a tick that finds the previous push still running skips its turn.
    static void initPushGateway(const std::string& address, const std::string& job, int intervalMs,
                                const std::string& nameSpace);
    // Serves the registry under "/metrics" on `bindAddress` (two worker threads). Only the
    // first initialisation of either kind does anything.
    static void initExposer(const std::string& bindAddress, const std::string& nameSpace);
    // "<metrics_listen_host>:<port>", the host from that environment variable or "127.0.0.1".
    static std::string exposerAddress(int port);

    // Created on first use, kept until process exit.
    static prometheus::Registry* getRegistry();
    static std::string getNamespace();
    static bool isInitialized();
    // Tests only, on the thread that initialised: not initialised, no namespace, no exposer and
    // no push timer (a push still under way keeps its gateway). The registry stays.
    static void resetForTests();
    // The machine's host name; empty when the system will not tell.
    static std::string getHostName();

    // For registration from static initialisers; always returns true.
    static bool registerAsMetricInitializer(void (*initializer)());
    // Both run every registered initialiser once, in registration order.
    static void initAllMetrics();
    static void initMetrics();
};

} // namespace Monitoring
