#include "support/ProcessState.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/commands/ClientSubscriptionController.h"
#include "QtClient/server/DownloadManager.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/daemon/HXClientApplication.h"
#include "QtClient/inventory/InventoryManager.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerThread.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/daemon/RoomHooks.h"
#include "QtClient/server/Connector.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/PasswordTries.h"
#include "QtClient/status/StatusServer.h"

#include "admin/ComponentFieldTypeOperators.h"
#include "admin/InventoryReportMetadata.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/http/DownloadReply.h"
#include "core/installers/ServiceManager.h"
#include "core/installers/UpgradeLock.h"
#include "core/platform/ServiceControl.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/installers/AutopkgReader.h"
#include "core/inventory/HardwareInfo.h"
#include "core/inventory/InventoryScanner.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/platform/AccountDatabase.h"
#include "core/platform/ApplicationBundleQuery.h"
#include "core/platform/DaemonJob.h"
#include "core/platform/DirectoryServices.h"
#include "core/platform/DnsServiceDiscovery.h"
#include "core/platform/ExtendedAccessList.h"
#include "core/platform/FileAttributes.h"
#include "core/platform/FontCatalog.h"
#include "core/platform/KernelQueries.h"
#include "core/platform/Membership.h"
#include "core/platform/NetworkStatus.h"
#include "core/platform/OSVersion.h"
#include "core/platform/PlatformServices.h"
#include "core/platform/SocketPeers.h"
#include "core/relay/DravikMsg.h"
#include "core/relay/ServerFileMap.h"
#include "core/relay/SslServer.h"
#include "core/relay/WorkerThreadPool.h"
#include "core/platform/ProcessHelpers.h"
#include "core/services/FileVault.h"
#include "core/services/MobileProfile.h"
#include "core/services/ProfileHelper.h"
#include "core/services/monitoring/Controller.h"
#include "core/transport/Security.h"
#include "core/transport/ServingSideHooks.h"
#include "core/transport/SocketMan.h"
#include "core/transport/SslSocket.h"
#include "model/ComponentClass.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace hxtest {
namespace {

QMap<QByteArray, QByteArray> currentEnvironment()
{
    QMap<QByteArray, QByteArray> values;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const QByteArray text(*entry);
        const qsizetype equals = text.indexOf('=');
        // Splits at the first '=', so "A=b=c" gives "A" and "b=c". An entry with no name before
        // the '=' is left out.
        if (equals > 0)
            values.insert(text.left(equals), text.mid(equals + 1));
    }
    return values;
}

QMap<QByteArray, QByteArray>& startingEnvironment()
{
    static QMap<QByteArray, QByteArray> values;
    return values;
}

// What a fresh test process has, taken before the first test.
struct StartingState {
    // The order of these fields must match the brace list in rememberStartingEnvironment(). The
    // four strings share a type, so two that changed places would still compile.
    QString organization;
    QString domain;
    QString application;
    QString version;
    bool systemProxies = false;
    QSslConfiguration tls;
    rlimit openFiles{};
};

StartingState& startingState()
{
    static StartingState state;
    return state;
}

void restoreEnvironment()
{
    const QMap<QByteArray, QByteArray>& wanted = startingEnvironment();
    // A copy taken before the first unsetenv(), since walking environ while entries are removed
    // from it could miss some.
    const QMap<QByteArray, QByteArray> now = currentEnvironment();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!wanted.contains(it.key()))
            ::unsetenv(it.key().constData());
    // value() returns an empty array for a missing key. A variable that started as "X=" and was
    // unset by a test would look unchanged, so contains() is asked as well.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (now.value(it.key()) != it.value() || !now.contains(it.key()))
            ::setenv(it.key().constData(), it.value().constData(), 1);
}

bool s_keep = false;

} // namespace

// Only raises the flag. resetProcessState() does not look at it, so whoever calls that must ask
// takeKeepProcessState() first.
void keepProcessStateAfterThisTest()
{
    s_keep = true;
}

// Reading clears the flag, so one request covers one test and a second call returns false.
bool takeKeepProcessState()
{
    const bool keep = s_keep;
    s_keep = false;
    return keep;
}

// Must run before any reset: with nothing saved, restoreEnvironment() would unset every variable
// and the application names would be emptied. It must also run after the test program has set
// those names.
void rememberStartingEnvironment()
{
    startingEnvironment() = currentEnvironment();
    startingState() = {QCoreApplication::organizationName(), QCoreApplication::organizationDomain(),
                       QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                       QNetworkProxyFactory::usesSystemConfiguration(), QSslConfiguration::defaultConfiguration(), {}};
    ::getrlimit(RLIMIT_NOFILE, &startingState().openFiles);
}

// Gives up after 60 seconds with a message instead of failing, so callers cannot take it as proof
// that the pool is idle.
void waitForPooledWork()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool->waitForDone(60000))
        std::fprintf(stderr, "hxtest: %d pooled tasks still run 60 s after a test; the next test starts under them\n",
                     pool->activeThreadCount());
}

void resetProcessState()
{
    // Comes first, because a task still running could use the objects and settings reset below, or
    // schedule deletions that the next step should carry out.
    waitForPooledWork();
    // Objects a test scheduled for deletion go now, not in some later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    restoreEnvironment();
    // A test that changes the open-file limit should lower only the soft one: without privilege, a
    // lowered hard limit cannot be raised again.
    const StartingState& start = startingState();
    ::setrlimit(RLIMIT_NOFILE, &start.openFiles);
    // Qt builds default settings and data paths from these names, so a name left behind would send
    // the next test to other files.
    QCoreApplication::setOrganizationName(start.organization);
    QCoreApplication::setOrganizationDomain(start.domain);
    QCoreApplication::setApplicationName(start.application);
    QCoreApplication::setApplicationVersion(start.version);

    // Whatever a test installed and forgot.
    HX::installPlatformServices(nullptr);
    HX::installDirectoryServices(nullptr);
    HX::installKernelQueries(nullptr);
    HX::installAccountDatabase(nullptr);
    HX::installFileAttributes(nullptr);
    HX::FilesetContainer::setContainerFetcher({});
    HX::FilesetContainer::setFilesFetcher({});
    HX::FilesetContainer::setHttpsSyncProcessor(nullptr);
    FilesetSyncProcessor::resetForTests();
    HX::installNetworkStatus(nullptr);
    HX::installFontCatalog(nullptr);
    HX::installApplicationBundleQuery(nullptr);
    HX::installExtendedAccessList(nullptr);
    HX::installMembership(nullptr);
    // A FakeSocketPeers still alive here would install its own predecessor when it is destroyed
    // later, so a test's fakes have to be gone before the reset.
    HX::installSocketPeers(nullptr);
    HX::installDnsServiceDiscovery(nullptr);
    HX::installDaemonJob(nullptr);
    HX::ProcessLauncher::setInstance(nullptr);
    // A program one test allowed to run is not allowed in the next.
    HX::ProcessLauncher::clearAllowedInTests();
    HX::installServingSideHooks({});
    // The rooms' hook sets back to the daemon's wiring, as the test main installed them: a test
    // of one room that replaced a set and failed before putting it back leaves it to nobody.
    HX::installRoomHooks();
    HX::g_fdeSetupFakeError = false;
    HX::LoggedOnUsers::clientNameSource() = nullptr;
    HX::installCmsRemover(nullptr);
    HX::ProfileHelper::resetForTests();

    // Clock, layout and logger.
    setUnitTestCurrentTime(0);
    HX::setSourceTreeLayoutForTests(std::nullopt);
    UpgradeLock::setUnitTestShortcutForTests(std::nullopt);
    ServiceManager::setUnitTestShortcutForTests(std::nullopt);
    ServiceManager::setPausesForTests(std::nullopt, std::nullopt);
    HX::installServiceControl(nullptr);
    // LogFile redirects the log and holds a threshold in its constructor and has no destructor to
    // undo either, so both last until this call.
    dlog_reset_for_tests();

    releasePidFileForTests();

    // Values read once per process.
    OSVersion::singleton_version = OSVersion();
    forgetMachineSerialNumberForTests();
    HX::forgetCpuNameForTests();
    HX::FileSystem::forgetWebServerAccountForTests();
    HX::LoggedOnUsers::forgetGuiLoginsForTests();

    // Tables and registries filled from server documents.
    ComponentFieldTypeOperators::clearForTests();
    ComponentClass::setAllFromVariant({});
    InventoryReportMetadata::ms_reports.clear();

    // Network: proxies, delays, the revocation state, socket ids, metrics.
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    // In Qt a proxy factory and the system configuration override each other. The factory is
    // therefore cleared first; in the other order the null factory would cancel the system proxies
    // just restored.
    if (start.systemProxies)
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    NetworkManager::restartStoppedSingletonForTests();
    NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(1000);
    DownloadManager::resetForTests();
    AutopkgReader::clearCatalogCache();
    NetworkPrivate::DownloadReply::setEnabled(true);
    HX::SslSocket::QAsetStaleTimerPeriods(5000, 60000);
    HX::SocketMan::QAsetUsesSocketsInTests(false);
    // The saved configuration is a value of its own, so changes a test made to the default did not
    // reach it.
    QSslConfiguration::setDefaultConfiguration(start.tls);
    Security::resetForTests();
    HX::HXSingleton<HX::SslServer>::instance()->resetForTests();
    HX::WorkerThreadPool::resetForTests();
    HX::ServerFileMap::clearForTests();
    // Starting the counter again keeps a test's message ids independent of how many the tests
    // before it used.
    HX::DravikMsg::lastId_.store(0);
    HX::SslSocket::restartIdsForTests();
    Monitoring::Controller::resetForTests();

    // The daemon's runtime: configuration, catalog, status texts, fingerprint cache, modes.
    // The portal listener binds one port shared by the machine: a test that wants it says so.
    KioskServer::setListenerEnabledForTests(false);
    KioskServerThread::setBindRetryForTests(0, 0);
    HX::HXSingleton<HX::PrefManager>::instance()->resetForTests();
    // Only what exists: a reset must not make an object next to one a test is about to install.
    if (HX::AllUsers* users = HX::HXSingleton<HX::AllUsers>::existing())
        users->resetForTests();
    HX::Catalog::resetInstanceForTests();
    HX::FilesetContainer::setQAGlobalRootPath(QString());
    HX::File::setQARootPath(QString());
    if (HX::StatusServer* status = HX::HXSingleton<HX::StatusServer>::existing())
        status->resetForTests();
    HX::PasswordTries::instance().clearForTests();
    if (HX::ClientFingerprint* fingerprint = HX::HXSingleton<HX::ClientFingerprint>::existing())
        fingerprint->forgetCachedFingerprintForTests();
    // A certificate check joined or retried by one test must not run in the next.
    if (ClientSecurity* security = HX::HXSingleton<ClientSecurity>::existing())
        security->resetForTests();
    HX::FingerprintHandler::setProgramFolderForTests(QString());
    HX::MainController::m_IsImagingMode = false;
    // The request path's test seams: QA mocks, retry switches and sleeps, probe connections.
    HX::ServerConnection::resetForTests();
    HX::client::FileDownload::resetForTests();
    HX::client::Connector::setProbeConnectorForTests({});
    HX::client::ClientSubscriptionController::setTvSessionHostForTests(QString());
    HX::client::ClientSubscriptionController::setAllowedLogRootsForTests({});

    // The inventory scanners: fixed results, the daemon's answers they read, the position
    // source and its waits.
    InventoryScanner::clearMocks();
    InventoryManager::setCurrent(nullptr);
    InventoryManager::setTimerDivisorForTests(1);
    HX::InventorySources::instance()->resetToDefaults();
    GeoLocationScanner::setPositionSourceFactory({});
    // Like the other numbers passed in this function, these overwrite whatever the class starts
    // with. A default changed there has no effect after a reset until it is changed here too.
    GeoLocationScanner::setPositionTimeoutsForTests(30000, 5000);
    setInstallerWaitDelaysForTests(15000, 5000);
}

} // namespace hxtest
