#include "QtClient/daemon/DaemonServices.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/commands/ClientMessageSecurityHandler.h"
#include "QtClient/daemon/HXClientApplication.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/fileset/AllUsers.h"
#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/inventory/PortalInventoryAnswers.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/HxcldCryptography.h"
#include "QtClient/server/SymmetricHxcldCryptography.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/status/StatusSources.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/platform/ProcessHelpers.h"
#include "core/transport/SSLCertificateTrustStore.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>

namespace HX {

namespace {

// A cache key whose file cannot be read now is left to its first use, which tries again and
// fails there, as it always did.
template <typename Key>
std::unique_ptr<Key> cacheKeyIfReadable()
{
    try {
        return std::make_unique<Key>();
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

} // namespace

// The bus controller's own thread: its connect attempts and reconnections wait there, never on
// the main thread. At the end the controller is deleted in that thread; the main thread waits
// for it a bounded time only (a connect attempt under way cannot be interrupted) and then leaves
// the thread to the ending process, whose attempt ends silently on the shutdown flag.
class DaemonServices::Bus {
public:
    static constexpr int kStopMs = 3000;

    // The client's requests on these subjects travel protected; the identity's configuration
    // reaches the controller queued.
    explicit Bus(ClientSecurity& security)
        : m_thread(new QThread)
        , m_controller(new msg::nats::MessagingController())
    {
        m_thread->setObjectName(QStringLiteral("bus"));
        m_thread->start();
        qRegisterMetaType<gpb_server::NatsConfiguration>("gpb_server::NatsConfiguration");
        m_controller->moveToThread(m_thread);
        m_controller->addEncryptedSubject(msg::kTopicServerClientRequest);
        m_controller->addEncryptedSubject(msg::kTopicHttpsFilesetMetadataRequest);
        auto handler = std::make_unique<msg::nats::ClientMessageSecurityHandler>(m_controller);
        // With its controller: the controller deletes it, in that thread.
        handler->moveToThread(m_thread);
        m_controller->setClientMessageSecurityHandler(std::move(handler));
        QObject::connect(&security, &Security::onMessagingConfigurationChanged, m_controller,
                         &msg::nats::MessagingController::configureClientConnection);
    }
    ~Bus()
    {
        setShutdownRequested();
        m_controller->deleteLater(); // runs as the thread ends
        m_thread->quit();
        if (m_thread->wait(QDeadlineTimer(kStopMs))) {
            delete m_thread;
            return;
        }
        // Destroying a running QThread would abort the process.
        LOG_WARN("[%1] The bus thread is still busy %2 ms after the quit: the process ends without waiting for it",
                 "runDaemon", kStopMs);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    msg::nats::MessagingController* controller() const { return m_controller; }

private:
    QThread* m_thread;
    msg::nats::MessagingController* m_controller;
};

// Hands the status record its sources while it lives and puts the fallback in their place when
// it goes, before what they read goes: the record's readers on other threads never reach a
// service torn down.
class DaemonServices::StatusSourcesHeld {
public:
    StatusSourcesHeld(StatusServer& status, StatusSources sources, StatusSources fallback)
        : m_status(status)
        , m_fallback(std::move(fallback))
    {
        m_status.setSources(std::move(sources));
    }
    ~StatusSourcesHeld() { m_status.setSources(std::move(m_fallback)); }
    StatusSourcesHeld(const StatusSourcesHeld&) = delete;
    StatusSourcesHeld& operator=(const StatusSourcesHeld&) = delete;

    static StatusSources fingerprintOnly(ClientFingerprint& fingerprint)
    {
        StatusSources sources;
        sources.machineFingerprint = [&fingerprint] { return fingerprint.getMachineFingerprint(); };
        return sources;
    }
    static StatusSources withCatalog(ClientFingerprint& fingerprint, const Catalog& catalog)
    {
        StatusSources sources = fingerprintOnly(fingerprint);
        sources.clientId = [&catalog] { return catalog.userID(); };
        sources.archived = [&catalog] { return catalog.serverConnection() && catalog.serverConnection()->archived_; };
        return sources;
    }

private:
    StatusServer& m_status;
    StatusSources m_fallback;
};

void DaemonServices::requireInstalledServices()
{
    HXSingleton<StatusServer>::requireInstalled();
    HXSingleton<ClientFingerprint>::requireInstalled();
    HXSingleton<ClientSecurity>::requireInstalled();
    HXSingleton<AnalyticsManager>::requireInstalled();
    HXSingleton<AllUsers>::requireInstalled();
    HXSingleton<Catalog>::requireInstalled();
    HXSingleton<MainController>::requireInstalled();
}

// Built in the order of the members; their destructors run in reverse.
DaemonServices::DaemonServices(const DaemonOptions& options)
{
    requireInstalledServices();
    PrefManager& prefs = *HXSingleton<PrefManager>::instance();
    m_status.adopt(std::make_unique<StatusServer>());
    m_fingerprint.adopt(std::make_unique<ClientFingerprint>());
    m_fingerprintSource = std::make_unique<StatusSourcesHeld>(
        *m_status, StatusSourcesHeld::fingerprintOnly(*m_fingerprint), StatusSources{});
    m_cacheKey.adopt(cacheKeyIfReadable<HxcldCryptography>());
    m_symmetricCacheKey.adopt(cacheKeyIfReadable<SymmetricHxcldCryptography>());
    m_security.adopt(std::make_unique<ClientSecurity>());
    m_bus = std::make_unique<Bus>(*m_security);
    // After the bus is connected: the check this starts may hand it its configuration.
    m_trustStore.reset(initTrustStoreAndSecurity(*m_security));
    // Writable by the owner alone unless a creator sets more: the files and folders that
    // must carry other modes (a fileset's own, the usage folder) get them set exactly,
    // and a creator that forgets leaves nothing that other accounts may write.
    hx_umask(022);
    // The portal link counts its users' requests into it; the first send is one interval from now.
    m_analytics.adopt(std::make_unique<AnalyticsManager>());

    MainController::prepareStart(*m_fingerprint);
    m_allUsers.adopt(std::make_unique<AllUsers>());
    m_catalog.adopt(std::make_unique<Catalog>(Catalog::Collaborators{.prefs = prefs, .status = *m_status}, true));
    m_catalogSources =
        std::make_unique<StatusSourcesHeld>(*m_status, StatusSourcesHeld::withCatalog(*m_fingerprint, *m_catalog),
                                            StatusSourcesHeld::fingerprintOnly(*m_fingerprint));
    // The inventory that setup makes reads the portal's logins and position through its server.
    providePortalInventoryAnswers(m_catalog->kioskServer());
    countPortalAppRequests(*m_catalog->kioskServer(), *m_analytics);
    // Recorded for instanceIfCreated(), which the hooks and other threads read.
    Catalog::instance();
    m_controller.adopt(std::make_unique<MainController>(MainController::Collaborators{
        .prefs = prefs, .catalog = *m_catalog, .status = *m_status, .allUsers = *m_allUsers, .security = m_security.get()}));
    m_controller->setup(messaging(), options.verify);
    m_controller->setLoadTestMode(options.loadTest);
}

DaemonServices::~DaemonServices() = default;

msg::nats::MessagingController* DaemonServices::messaging() const
{
    return m_bus->controller();
}

} // namespace HX
