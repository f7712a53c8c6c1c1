/*
 * Wires the daemon's services together and then drives them from a timer. The constructor connects
 * the preferences and the server connection and gives the catalog its hooks; setup must follow to
 * start messaging, inventory and the timer. A requested verification makes a round trip: the tick
 * asks the inventory for a run, the completed express scanners call continueVerification, and
 * verifyDone sends the inventory on to its standard scanners. The verifyRequested preference
 * carries that request between ticks, and the server's archived, blocked and busy flags decide how
 * far a tick gets. A restart wanted by the catalog comes back through a hook to rebootNow.
 */
#include "QtClient/daemon/MainController.h"

#include "QtClient/fileset/AllUsers.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/installers/InstallerSupport.h"
#include "QtClient/status/ImagingLocalServer.h"
#include "QtClient/inventory/InventoryManager.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/commands/MessagingThread.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/policies/PersonalRecoveryKeyManager.h"
#include "QtClient/policies/PolicyManager.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/settings/RunMode.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/status/StatusTexts.h"
#include "QtClient/commands/TvRolloutInfo.h"

#include "QtClient/server/ClientSecurity.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/ThreadStop.h"
#include "core/foundation/Utilities.h"
#include "core/http/DjangoService.h"
#include "core/http/HXDidadRestClient.h"
#include "core/http/VPPRestClient.h"
#include "core/services/FileVault.h"
#include "core/services/Policy.h"
#include "core/services/ProfileHelper.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/notifications/UserNotificationManager.h"
#include "core/platform/SystemTools.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMutexLocker>

#include <chrono>

namespace HX {

// A reference, not a copy: a write through either name is seen through the other, so there is a
// single flag.
bool& MainController::m_IsImagingMode = RunMode::imaging;

namespace {
// Starting value of the "last done" times. It lies decades back, so the first comparison with any
// ordinary interval finds the work due at once.
QDateTime epochStart()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

// Both the stored times and the comparisons with them use this function, so they stay on one
// clock.
QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(unitTestCurrentTime(), Qt::UTC);
}

// FileVault is asked again at most this often while the recovery-key profile is watched.
constexpr qint64 kFileVaultRecheckSeconds = 301;
} // namespace

MainController::Collaborators MainController::Collaborators::ofProcess()
{
    // The initialisers must keep the order in which Collaborators declares its members. A null
    // security is resolved in mdmSettingsChanged.
    return {.prefs = *HXSingleton<PrefManager>::instance(),
            .catalog = *Catalog::instance(),
            .status = *StatusServer::instance(),
            .allUsers = *HXSingleton<AllUsers>::instance(),
            .security = nullptr};
}

MainController::MainController()
    : MainController(Collaborators::ofProcess())
{ }

MainController::MainController(const Collaborators& with)
    : m_prefs(with.prefs)
    , m_catalog(with.catalog)
    , m_status(with.status)
    , m_security(with.security)
    , m_processingTimer(this)
    , m_lastFullVerification(epochStart())
    , m_userNotificationCleanupTimer(this)
    , m_lastFileVaultCheck(epochStart())
{
    // Made before the signals are connected, because mdmSettingsChanged ends in
    // fetchPersonalRecoveryKey, which uses this pointer without a check.
    m_recoveryKeyManager = new PersonalRecoveryKeyManager(this);
    connect(&m_prefs, &PrefManager::preferencesChanged, this, &MainController::prefManagerConfigChanged);
    {
        // Remembers the name the daemon starts with. Without it, the prefManagerConfigChanged call
        // at the end of setup would take any non-empty name for a change and mark the catalog
        // disconnected.
        QMutexLocker lock(&PrefManager::configLock());
        m_clientName = m_prefs.clientName;
    }
    connect(&m_processingTimer, &QTimer::timeout, this, &MainController::handleProcessing);
    connect(m_catalog.serverConnection(), &ServerConnection::mdmSettingsChanged, this,
            &MainController::mdmSettingsChanged);
    installCatalogHooks();
    with.allUsers.prepareUserAttributes();
    // The answer is dropped here; the one that leads to a check is read in continueVerification.
    LoggedOnUsers::guiLoginsChanged();
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &MainController::beforeAppExits);
}

MainController::~MainController()
{
    // The messaging thread connects its controller to this object as it starts: it stops while
    // this is still a whole MainController, not later among the QObject's children. One whose
    // handler never returns is left running, not cut off.
    ThreadStop::finish(m_messagingThread, std::chrono::milliseconds(MessagingThread::kStopBoundMs),
                       "~MainController");
    m_messagingThread = nullptr;
    // The reboot hook captures this controller, and the catalog outlives it, so the hook has to
    // go. The other two hooks capture only the catalog and can stay.
    m_catalog.setRebootHook(nullptr);
}

void MainController::prepareStart(ClientFingerprint& fingerprint)
{
    fingerprint.processClearFingerprintFile();
    logUnavailableFeatures();
    InstallerSupport::setupLoginItem();
}

void MainController::installCatalogHooks()
{
    // The catalog reaches the policy manager, which the server connection owns, and the restart
    // through these.
    Catalog* catalog = &m_catalog;
    // The policy manager is looked up at each call instead of being captured, since there may be
    // none yet; the payloads are then dropped.
    catalog->setNewPolicyHook([catalog](const QVariantList& payloads) {
        if (PolicyManager* policies = catalog->serverConnection()->policyManager())
            policies->newPolicy(Policy::fromVariant(payloads));
    });
    catalog->setBlockerScriptHook([catalog](bool force) {
        PolicyManager* policies = catalog->serverConnection()->policyManager();
        // Without a policy manager no script runs and the answer is false.
        return policies ? policies->executeBlockerScript(force) : false;
    });
    catalog->setRebootHook([this](bool authenticationRequired) { return rebootNow(authenticationRequired); });
}

int MainController::userNotificationCleanupPeriod()
{
    bool ok = false;
    // toInt also fails on overflow, so "99999999999" gives the one-hour default just as "abc"
    // does, while "-5" parses and is raised to the minimum.
    const int value = qEnvironmentVariable("HXCLD_USER_NOTIFICATION_CLEANUP_PERIOD_MS").toInt(&ok);
    if (!ok)
        return 3600000;
    // "5000" becomes 10000, and "10001" is the first value above the minimum to be taken as it is.
    return value < 10001 ? 10000 : value;
}

// Starts the parts in dependency order: messaging, notifications, inventory, the server
// connection, then the timer. The controller may be null; only the registration for its status
// changes is skipped here in that case.
void MainController::setup(msg::MessagingControllerBase* controller, bool verifyMode)
{
    m_messagingController = controller;
    m_messagingThread = new MessagingThread(controller, this);
    // Queued: the subscription controller emits in the messaging thread.
    client::ClientSubscriptionController* subscriptions = &m_messagingThread->subscriptionController();
    connect(subscriptions, &client::ClientSubscriptionController::prkChanged, this, &MainController::onPrkChanged);
    connect(subscriptions, &client::ClientSubscriptionController::tvRolloutKeyRequested, this,
            &MainController::onTvRolloutKeyRequested);
    // Started after both connects, so a key signal the thread emits early still finds its
    // receiver.
    m_messagingThread->start(QThread::InheritPriority);
    Catalog* catalog = &m_catalog;
    if (!verifyMode && !m_userNotificationManager) {
        m_userNotificationManager = new notifications::UserNotificationManager(
            controller, PathTool::storedNotificationsFilePath(), catalog->userID(), this);
        connect(catalog->serverConnection(), &ServerConnection::userIdChanged, m_userNotificationManager,
                &notifications::UserNotificationManager::updateClientId);
        const int period = userNotificationCleanupPeriod();
        LOG_DEBUG("[MainController] Using period of %1 ms for the user notifications cleanup task", period);
        connect(&m_userNotificationCleanupTimer, &QTimer::timeout, m_userNotificationManager,
                &notifications::UserNotificationManager::deleteExpiredNotifications);
        m_userNotificationCleanupTimer.start(period);
        // Without a portal server the notifications are still kept and cleaned up; only the
        // exchange with the portal is left out.
        if (KioskServer* kiosk = catalog->kioskServer()) {
            connect(kiosk, &KioskServer::userNotificationsRequested, this, &MainController::sendUserNotifications);
            connect(kiosk, &KioskServer::userNotificationAcknowledged, m_userNotificationManager,
                    &notifications::UserNotificationManager::ackMessage);
            connect(m_userNotificationManager, &notifications::UserNotificationManager::messageReceived, kiosk,
                    &KioskServer::sendNewUserNotifications);
            // Deletions go to the same slot as arrivals, so the portal also hears of messages that
            // disappear.
            connect(m_userNotificationManager, &notifications::UserNotificationManager::notificationsDeleted, kiosk,
                    &KioskServer::sendNewUserNotifications);
        }
    }
    if (!m_IsImagingMode) {
        m_inventoryManager = std::make_shared<InventoryManager>();
        // Makes the manager reachable through InventoryManager::current(), which the script
        // placeholders use without knowing this controller.
        InventoryManager::setCurrent(m_inventoryManager);
        // The verification run goes through the inventory even before the first inventory
        // settings arrive.
        connect(m_inventoryManager.get(), &InventoryManager::expressScannersCompleted, this,
                &MainController::continueVerification,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        // Second half of the round trip: the standard scanners start over once the verification is
        // done, also when a blocked client skipped the fileset check.
        connect(this, &MainController::verifyDone, m_inventoryManager.get(),
                &InventoryManager::resetAndRunStandardScanners, Qt::UniqueConnection);
        connect(this, &MainController::guiLoginsChanged, m_inventoryManager.get(), &InventoryManager::onGuiLoginsChanged);
        connect(m_inventoryManager.get(), &InventoryManager::customFieldDefinitionReceived, catalog->serverConnection(),
                &ServerConnection::runBlockerScriptWithoutCache);
        if (controller) {
            // The callback stays with the messaging controller. A weak pointer keeps it from
            // prolonging the manager's life, and a call after the manager is gone does nothing.
            std::weak_ptr<InventoryManager> inventory = m_inventoryManager;
            controller->registerStatusChanged(this, [inventory] {
                if (auto manager = inventory.lock())
                    manager->runScannersWhenCurrentUpstreamChanged();
            });
        }
    }
    // Comes after the connections above, so that what the server connection emits from here on
    // reaches the inventory and the notifications.
    catalog->serverConnection()->initServer(m_IsImagingMode, static_cast<int>(catalog->modelNumber()), controller);
    catalog->updateProfilesInstallType();
    // The watch is on only for an enrolled device that has the recovery-key profile. It ends when
    // the FileVault tool answers in time or a new key is announced.
    m_recoveryKeyProfileWatch = ProfileHelper::isMDMEnrolled() && ProfileHelper::isFDEwithPRKProfileInstalled();
    // Runs the first pass as soon as the event loop turns, instead of one full timer interval
    // later.
    QTimer::singleShot(0, this, &MainController::handleProcessing);
    m_processingTimer.start(processingInterval());
    if (m_IsImagingMode && !m_imagingLocalServer)
        m_imagingLocalServer = new ImagingLocalServer(this);
    // Applies the current preferences once, without waiting for a change. m_statusPort is still 0
    // on the first setup, so any other configured port initialises the status server here.
    prefManagerConfigChanged(&m_prefs);
}

void MainController::sendUserNotifications(void* client, int requestId, const QString& username)
{
    // With no notification manager, as in verification mode, the list stays empty but is still
    // sent, so the request gets its answer.
    std::vector<notifications::Message> messages;
    if (m_userNotificationManager)
        messages = m_userNotificationManager->getMessagesForUser(username);
    Q_EMIT m_catalog.kioskServer()->sendUserNotifications(client, requestId, messages);
}

int MainController::processingInterval() const
{
    // An interval of 0 makes the timer fire whenever the event loop has no other events left.
    // setup reads this once, so load-test mode must be set before setup to change the pace.
    return m_loadTestMode ? 0 : 2000;
}

QString MainController::runningStatusString() { return StatusTexts::running(); }
QString MainController::archivedStatusString() { return StatusTexts::archived(); }
QString MainController::blockStatusString() { return StatusTexts::blocked(); }
QString MainController::installingStatusString() { return StatusTexts::installing(); }

void MainController::handleProcessing()
{
    // The flag is static, so it is shared by all controllers in the process. A nested tick is
    // dropped, not postponed; the timer brings the next one.
    static bool running = false;
    if (running)
        return;
    running = true;
    // The destructor lowers the flag on every way out, including the early return for an archived
    // client. A flag left up would stop all later ticks.
    struct Clear {
        ~Clear() { running = false; }
    } clear;

    PrefManager* prefs = &m_prefs;
    Catalog* catalog = &m_catalog;
    ServerConnection* server = catalog->serverConnection();
    // Cleared before the model check, so that the question after the work list covers the changes
    // of this tick alone.
    catalog->setFilesetSetChanged(false);
    // A requested verification passes true whatever the mode; otherwise load-test mode decides.
    catalog->checkForNewModel(prefs->verifyRequested ? true : m_loadTestMode);

    // An archived client stops here: no work list and no verification. A pending verifyRequested
    // stays set.
    if (server->archived_) {
        m_status.setStatusText(archivedStatusString());
        return;
    }
    // Unlike an archived client, a blocked one goes on to the connection check below, where
    // continueVerification closes a pending verification.
    if (server->blocked_) {
        m_status.setStatusText(blockStatusString());
        m_status.setMoreDescriptiveStatusText(blockStatusString());
        Q_EMIT qa_handleProcessingBlocked();
    } else {
        catalog->processWorklist();
        // Emitted at most once a tick, however many filesets the work list changed.
        if (catalog->filesetSetChanged())
            Q_EMIT catalog->catalogChanged();
        catalog->setTotalsOfAction(ActionType::downloadFiles);
        catalog->setTotalsOfAction(ActionType::activateFiles);
        Q_EMIT qa_handleProcessingDone();
    }
    if (catalog->isConnected()) {
        // verifyRequested is not cleared here but in continueVerification, so ticks take this
        // branch until the inventory's run has led there. In imaging mode there is no inventory
        // manager, and the verification runs directly.
        if (prefs->verifyRequested && m_inventoryManager)
            m_inventoryManager->runVerifyNow();
        else
            continueVerification();
    } else {
        m_status.setStatusText(QCoreApplication::translate("HX::MainController", "Connecting to HX Server..."));
    }
}

// Called from a tick and, queued, from the inventory once its express scanners are done. At most
// one of the three checks below runs in a call: a full verification goes before a login check, and
// that before the FileVault check.
void MainController::continueVerification()
{
    ServerConnection* server = m_catalog.serverConnection();
    // verifyRequested is left as it is, so a later tick tries again.
    if (server->busy_) {
        LOG_DEBUG("%1 Already sending a request. Aborting verification", "void HX::MainController::continueVerification()");
        return;
    }
    PrefManager* prefs = &m_prefs;
    const bool verify = prefs->verifyRequested;
    if (server->blocked_) {
        // A blocked client checks no filesets, but the request is still closed and verifyDone
        // emitted; otherwise each connected tick would ask the inventory for another run.
        prefs->verifyRequested = false;
        if (verify)
            Q_EMIT verifyDone();
        return;
    }
    qint32 interval;
    {
        // Copied so that the lock is released before the fileset checks, which can take long.
        QMutexLocker lock(&PrefManager::configLock());
        interval = prefs->fileCheckInterval;
    }
    Catalog* catalog = &m_catalog;
    // The comparison is strict: with an interval of 600, nothing happens after 600 seconds and the
    // check runs at 601. A request ignores the interval.
    if (m_lastFullVerification.secsTo(now()) > interval || verify) {
        // The installed profiles are read afresh for the verification.
        ProfileHelper::clearCache();
        catalog->checkAllFilesets(false, true, verify);
        prefs->verifyRequested = false;
        catalog->sendFullStatus();
        // Taken after the work, so the interval counts from the end of a verification and a slow
        // one does not fall due again at once.
        m_lastFullVerification = now();
        // The full check covered the profiles too, so the next FileVault question waits its whole
        // period from here.
        m_lastFileVaultCheck = now();
        Q_EMIT verifyDone();
    } else if (LoggedOnUsers::guiLoginsChanged() && !LoggedOnUsers::loggedOnGUIUsers().isEmpty()) {
        // Only when somebody is logged on at the screen: a change that leaves no graphical user
        // starts no check.
        catalog->updateProfilesInstallType();
        catalog->checkAllFilesets(true, false, false);
        Q_EMIT guiLoginsChanged();
    } else if (m_recoveryKeyProfileWatch && m_lastFileVaultCheck.secsTo(now()) >= kFileVaultRecheckSeconds) {
        // Only whether the tool answers in time matters: FileVault then settled and the
        // recovery-key profile can be checked again.
        const ProcessResult result = systemTools().run(
            SystemTool::FileVault, ProcessRequest::command(QString(), {QStringLiteral("status"), QStringLiteral("-extended")}, 30000));
        if (result.ended()) {
            // Turned off before the check, so this branch does not run again on the next tick.
            m_recoveryKeyProfileWatch = false;
            catalog->updateProfilesInstallType();
            catalog->checkAllFilesets(true, true, false);
        } else {
            // Stamped after the call, so a tool that used up its 30 seconds is asked again 301
            // seconds after giving up, not after starting.
            m_lastFileVaultCheck = now();
        }
    }
    // Reached whichever check ran, or none; only a busy or blocked server returns earlier.
    server->sendFailedStatusUpdates();
    m_status.setStatusText(runningStatusString());
}

// Runs on each preference change and once from setup, so every setting is compared with the value
// in use and acted on only when it differs.
void MainController::prefManagerConfigChanged(PrefManager* preferences)
{
    QString name;
    qint32 level;
    quint16 port;
    {
        // The three values are read under one lock so that they belong together. It is released
        // before the calls below, which reach into other services.
        QMutexLocker lock(&PrefManager::configLock());
        name = preferences->clientName;
        level = preferences->debugLevel;
        port = preferences->monitorPort;
    }
    if (name != m_clientName) {
        m_clientName = name;
        // The connection was made under the old name, so it no longer counts as connected.
        m_catalog.setConnected(false);
    }
    if (dlog_get_threshold() != level) {
        // Logged before the switch, so the old threshold decides whether this line appears.
        LOG_DEBUG("Setting debug level to %1", level);
        dlog_set_threshold(level);
    }
    // In imaging mode a change from 0 to 5000 calls initWithPort(5000); outside it the same change
    // calls initWithPort(0).
    if (port != m_statusPort) {
        m_statusPort = port;
        // The status socket listens only in imaging mode.
        m_status.initWithPort(m_IsImagingMode ? port : 0);
    }
}

void MainController::onTvRolloutKeyRequested()
{
    LOG_INFO("[TV Rollout] Getting rollout information");
    const TvRolloutInfo info = TvRolloutInfo::getRolloutInfo();
    const QString path = QStringLiteral("devices/internal/devices/%1/tv-rollout-info").arg(quint64(m_catalog.userID()));
    // The reply handler captures nothing and only logs; a failed post is not repeated here.
    HXDidadRestClient::instance()->post(
        path, this,
        [](const NetworkReply& reply) {
            if (!reply.errorString.isEmpty())
                LOG_FATAL("[TV Rollout] Error sending rollout response: %1\n%2", reply.errorMessage(),
                          QString::fromUtf8(QJsonDocument::fromVariant(reply.json).toJson(QJsonDocument::Compact)));
            else
                LOG_INFO("[TV Rollout] Rollout response has been sent successfully");
        },
        info.toVariantMap());
}

void MainController::onPrkChanged()
{
    // The new key is fetched right away, so there is no need to go on asking FileVault.
    m_recoveryKeyProfileWatch = false;
    fetchPersonalRecoveryKey();
}

void MainController::fetchPersonalRecoveryKey()
{
    LOG_INFO("[%1] Fetching PRK for the device", "fetchPersonalRecoveryKey");
    m_recoveryKeyManager->fetchPersonalRecoveryKey();
}

QString MainController::getPersonalRecoveryKey() const
{
    // A source that is set wins even when it returns nothing; the stored key is not tried after
    // it.
    if (m_prkSource)
        return QString::fromUtf8(m_prkSource());
    return m_recoveryKeyManager ? QString::fromUtf8(m_recoveryKeyManager->loadPersonalRecoveryKey()) : QString();
}

void MainController::logMachineUsers()
{
    for (const auto& [user, line] : Utilities::getLoginsAndTty())
        LOG_DEBUG("[reboot] User %1 is logged using line %2", user, line);
}

// The two results together tell the caller what to do. False with ok true means that this way is
// not available, for example because FileVault is off, and a regular restart may follow. False
// with ok false means that a tool call failed and the state is unknown.
bool MainController::authenticatedRestart(bool* ok)
{
    LOG_INFO("[%1] About to authenticated restart...", "authenticatedRestart");
    bool worked = false;
    // Copies the current value of worked to the caller, so it has to be called on each path before
    // returning; ok may be null.
    auto report = [&] {
        if (ok)
            *ok = worked;
    };
    if (!fdeIsActive(&worked)) {
        if (worked)
            LOG_INFO("[%1] Cannot use authenticated restart. FDE is not active.", "authenticatedRestart");
        report();
        return false;
    }
    // Each check writes worked anew. If the previous call failed, the remaining checks are skipped
    // and the failure is reported below.
    if (worked && !fdeHasPersonalRecoveryKey(&worked)) {
        if (worked)
            LOG_FATAL("[%1] Cannot use authenticated restart. FDE is active but Personal Recovery key is not set.",
                      "authenticatedRestart");
        report();
        return false;
    }
    if (worked && !fdeSupportAuthRestart(&worked)) {
        if (worked)
            LOG_FATAL("[%1] Cannot use authenticated restart. Authenticated restart is not supported.",
                      "authenticatedRestart");
        report();
        return false;
    }
    // Catches a check that answered true although its tool call failed: such an answer is not
    // relied on.
    if (!worked) {
        report();
        return false;
    }
    const QString passwords = getPersonalRecoveryKey();
    if (passwords.isEmpty()) {
        LOG_FATAL("[%1] Cannot use authenticated restart. FV2 PRK is not specified.", "authenticatedRestart");
        // worked is still true here, so a missing key is reported as "not available" and rebootNow
        // falls back to the regular restart.
        report();
        return false;
    }
    if (!fdeValidatePersonalRecoverKey(passwords, &worked)) {
        if (worked)
            LOG_FATAL("[%1] Cannot use authenticated restart. Personal Recovery key is not valid.",
                      "authenticatedRestart");
        report();
        return false;
    }
    if (!worked) {
        report();
        return false;
    }
    // Reported before the restart command, so its failure leaves ok true and also leads to the
    // regular restart.
    report();
    if (fdeAuthRestart(passwords))
        return true;
    LOG_FATAL("[%1] Authenticated restart failed. Use normal reboot.", "authenticatedRestart");
    return false;
}

// False tells the caller that no restart is under way, whether through shutdown, a failed
// FileVault tool call or a failed command.
bool MainController::rebootNow(bool authenticationRequired)
{
    LOG_INFO("[%1] Initiating system reboot - Authentication required: %2", "rebootNow", authenticationRequired ? 1 : 0);
    // Under unit tests only the signal is emitted, so that a test run does not restart its
    // machine.
    if (isUnitTesting() && !m_fullRebootPathForTests) {
        Q_EMIT qa_rebootNow();
        return !m_rebootFailureForTests;
    }
    logMachineUsers();
    // Ends with the shutdown flag: a daemon on its way down starts no restart.
    if (!sleepUnlessShutdown(m_rebootPause)) {
        LOG_INFO("[%1] The daemon is shutting down; the restart is left for later", "rebootNow");
        return false;
    }
    if (authenticationRequired) {
        bool ok = false;
        const bool started = authenticatedRestart(&ok);
        // No fallback here: with a FileVault tool failing, a regular restart could leave the
        // machine waiting at the unlock screen.
        if (!ok) {
            LOG_FATAL("[%1] Auth restart cancelled, something went wrong ; restart will be tried again later", "rebootNow");
            return false;
        }
        if (started) {
            LOG_TRACE("[%1] Auth restart succeeded", "rebootNow");
            return true;
        }
        LOG_DEBUG("[%1] Auth restart did not succeed, falling back to regular restart", "rebootNow");
    }
    const ProcessResult result =
        runProcess(ProcessRequest::command(QStringLiteral("/sbin/shutdown"), {QStringLiteral("-r"), QStringLiteral("now")}));
    // The codes of a program that could not start (-2) or crashed (-1), as a process runner gives them.
    const int code = result.finished() ? result.exitCode
        : (result.outcome == ProcessResult::Outcome::Signalled || result.outcome == ProcessResult::Outcome::TimedOut
           || result.outcome == ProcessResult::Outcome::Stopped)
        ? -1
        : -2;
    // Zero means that the command accepted the restart, not that the machine is down; the daemon
    // runs on until the system ends it. An exit code of 1 or a killed process (-1) ends in the
    // error below.
    if (code == 0)
        return true;
    LOG_FATAL("[%1] Attempted to reboot but failed with error code: %2! Will not reboot", "rebootNow", code);
    return false;
}

void MainController::beforeAppExits()
{
    LOG_INFO("The client is about to exit: sending remaining data to inventory...");
    // There is no inventory manager in imaging mode, or when the application quits before setup.
    if (m_inventoryManager)
        m_inventoryManager->updateClientInInventory(true);
}

// Hands the server's settings to each REST client, then fetches the recovery key.
void MainController::mdmSettingsChanged(const gpb_server::DjangoServerData& received)
{
    ClientSecurity* security = m_security ? m_security : HXSingleton<ClientSecurity>::instance();
    // The mask keeps the low 16 bits: 443 stays 443, and 65979 (65536 + 443) also gives 443.
    security->setRestPort(static_cast<quint16>(received.server_ssl_port() & 0xffff));
    gpb_server::DjangoServerData settings = received;
    // A server that calls itself localhost means its own machine; used here, the name would lead
    // back to this client. The configured server address takes its place in a copy, as the
    // received message is const.
    if (received.host() == "localhost" || received.host() == "127.0.0.1") {
        QString server;
        {
            QMutexLocker lock(&PrefManager::configLock());
            server = m_prefs.server;
        }
        settings.set_host(server.toStdString());
        LOG_DEBUG("[%1], inventory server is localhost using %2 for inventory server", "mdmSettingsChanged", server);
    }
    VPPRestClient* vpp = HXSingleton<VPPRestClient>::instance();
    vpp->configure(settings, false);
    HXDidadRestClient::instance()->configure(settings, false);
    HXSingleton<DjangoService>::instance()->setConfiguration(settings);
    // Logs whether a secret is present, not the secret itself.
    LOG_INFO("[%1] using host: %2 port %3 has secret %4",
             "void HX::MainController::mdmSettingsChanged(const gpb_server::DjangoServerData &)", vpp->host(),
             vpp->port(), !vpp->sharedSecret().isEmpty());
    // Comes last, so the fetch starts with the clients already configured for the new settings.
    fetchPersonalRecoveryKey();
}

} // namespace HX
