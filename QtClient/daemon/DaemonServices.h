#pragma once
// The daemon's services, built once by the start-up in the order they depend on each other and
// torn down in reverse by the destructor, while the application object still exists. The top
// objects (catalog, main controller) get the services built before them as constructor
// arguments; each HXSingleton service is also installed while it lives, so leaf code reaches it
// through instance(). In the daemon a lookup of one before it is built ends the process
// (requireInstalledServices). Main thread; one at a time per process.
//
// Order: status record, fingerprint (the record's first source), the two cache keys (when
// readable), client security, the bus, the trust store, analytics, All Users, catalog (with its
// server connection and portal server; the record's other sources, the portal's inventory
// answers and its counted requests), main controller (then set up).

#include "core/foundation/HXSingleton.h"

#include <memory>

class ClientSecurity;
class HxcldCryptography;
class SSLCertificateTrustStore;
class SymmetricHxcldCryptography;
struct DaemonOptions;

namespace msg::nats {
class MessagingController;
}

namespace HX {

class AllUsers;
class AnalyticsManager;
class Catalog;
class ClientFingerprint;
class MainController;
class StatusServer;

class DaemonServices {
public:
    // The application object must exist. The controller is set up for `options` (verify, load test).
    // Calls requireInstalledServices first.
    explicit DaemonServices(const DaemonOptions& options);
    ~DaemonServices();
    DaemonServices(const DaemonServices&) = delete;
    DaemonServices& operator=(const DaemonServices&) = delete;

    // From now on this process gets the services that are always built here (all but the two
    // cache keys, which stay unbuilt while their files cannot be read) only from a
    // DaemonServices: a lookup of one before its first install logs a FATAL line naming it and
    // aborts. The daemon's start-up calls it before it reads the configuration.
    static void requireInstalledServices();

    MainController& controller() const { return *m_controller; }
    Catalog& catalog() const { return *m_catalog; }
    msg::nats::MessagingController* messaging() const;

private:
    class Bus;
    class StatusSourcesHeld;

    InstalledSingleton<StatusServer> m_status;
    InstalledSingleton<ClientFingerprint> m_fingerprint;
    std::unique_ptr<StatusSourcesHeld> m_fingerprintSource;
    InstalledSingleton<HxcldCryptography> m_cacheKey;
    InstalledSingleton<SymmetricHxcldCryptography> m_symmetricCacheKey;
    InstalledSingleton<ClientSecurity> m_security;
    std::unique_ptr<Bus> m_bus;
    std::unique_ptr<SSLCertificateTrustStore> m_trustStore;
    InstalledSingleton<AnalyticsManager> m_analytics;
    InstalledSingleton<AllUsers> m_allUsers;
    InstalledSingleton<Catalog> m_catalog;
    std::unique_ptr<StatusSourcesHeld> m_catalogSources;
    InstalledSingleton<MainController> m_controller;
};

} // namespace HX
