#include "QtClient/inventory/InventoryManager.h"
#include "QtClient/status/StatusServer.h"

#include "QtClient/inventory/ApplicationScanner.h"
#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/ClientConfigurationScanner.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/inventory/CustomFieldScriptScanner.h"
#include "core/inventory/CustomFieldCmdLineScanner.h"
#include "core/inventory/CustomFieldList.h"
#include "QtClient/inventory/FilesetScanner.h"
#include "QtClient/inventory/FontScanner.h"
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/inventory/HalvexClientVersionScanner.h"
#include "QtClient/inventory/HalvexScanner.h"
#include "QtClient/server/HxcldCryptography.h"
#include "QtClient/inventory/LoginScanner.h"
#include "QtClient/settings/RunMode.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/inventory/SoftwareUpdateScanner.h"
#include "QtClient/server/SymmetricHxcldCryptography.h"
#include "QtClient/inventory/UpgraderVersionScanner.h"

#include "core/foundation/GpbMetaTypes.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/qstr.h"
#include "core/http/InventoryClient.h"
#include "core/http/NetworkReply.h"
#include "core/inventory/NetworkScanner.h"
#include "core/inventory/SystemInfoScanner.h"

#include <QMutexLocker>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <stdexcept>

using namespace std::chrono_literals;

const QStringList InventoryManager::knownComponents = {QStringLiteral("Client"), QStringLiteral("CustomFields")};
const QString InventoryManager::kResolvedVariablesKey = QStringLiteral("resolved_variables");
const QString InventoryManager::kRequestedVariablesKey = QStringLiteral("requested_variables");
const QString InventoryManager::kResolvedVariablesTimeKey = QStringLiteral("resolved_variables_time");
const QString InventoryManager::kUnresolvedVariablesKey = QStringLiteral("unresolved_variables");

int InventoryManager::s_timerDivisor = 1;

namespace {

constexpr int kFullScanSeconds = 86400;
constexpr int kInitialRetryMs = 5000;
constexpr int kMaxRetryMs = 3600000;
constexpr qint64 kResolvedExpirySeconds = 3600;
constexpr qint64 kUnresolvableSeconds = 86400;
constexpr qint64 kFetchPauseSeconds = 299;

QString fingerprint()
{
    return HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
}

bool catalogConnected()
{
    HX::Catalog* catalog = HX::Catalog::instanceIfCreated();
    return catalog && catalog->isConnected();
}

InventoryClient* inventoryClient()
{
    return HX::HXSingleton<InventoryClient>::instance();
}

} // namespace

InventoryManager::InventoryManager()
{
    m_cmdLineScanner = new CustomFieldCmdLineScanner(this, HX::PathTool::getCustomDataFilePath());
    m_scriptScanner = new CustomFieldScriptScanner(this);
    m_clientConfigurationScanner = new ClientConfigurationScanner(this);
    m_geoLocationScanner = new GeoLocationScanner(this);
    m_systemInfoScanner = new SystemInfoScanner(this);
    m_clientVersionScanner = new HalvexClientVersionScanner(this);
    m_isImagingMode = HX::RunMode::imaging;
    auto* applications = new ApplicationScanner(this);
    auto* network = new NetworkScanner(this);
    auto* upgrader = new UpgraderVersionScanner(this);
    auto* filesets = new FilesetScanner(this);
    auto* halvex = new HalvexScanner(this);
    auto* fonts = new FontScanner(this);
    auto* logins = new LoginScanner(this);
    auto* softwareUpdate = new SoftwareUpdateScanner(this);
    m_scanners = {m_geoLocationScanner, m_clientConfigurationScanner, applications, network,
                  m_clientVersionScanner, upgrader, m_systemInfoScanner, filesets,
                  halvex, fonts, logins, softwareUpdate};

    qRegisterMetaType<InventoryManager::ScanMode>("InventoryManager::ScanMode");
    register_gpb_server_meta_types();
    if (!m_isImagingMode)
        loadCaches();

    HX::Catalog* catalog = HX::Catalog::instance();
    HX::ServerConnection* server = catalog->serverConnection();
    for (InventoryScanner* scanner : std::as_const(m_scanners)) {
        connect(scanner, &InventoryScanner::dataScanned, this, &InventoryManager::checkSendData);
        if (server)
            connect(server, &HX::ServerConnection::allowedUserDataCollectionChanged, scanner,
                    &InventoryScanner::slotAllowedUserDataCollectionChanged);
    }
    if (server)
        connect(server, &HX::ServerConnection::inventorySettingsChanged, this, &InventoryManager::inventorySettingsChanged);
    connect(catalog, &HX::Catalog::wasReset, this, &InventoryManager::resetAndRunScanners);
    connect(catalog, &HX::Catalog::catalogChanged, this, &InventoryManager::rebuildRequestedVariablesFromFilesets);
    connect(m_cmdLineScanner, &InventoryScanner::dataScanned, this, &InventoryManager::checkSendData);
    connect(m_scriptScanner, &InventoryScanner::dataScanned, this, &InventoryManager::checkSendData);
    connect(HX::HXSingleton<HX::PrefManager>::instance(), &HX::PrefManager::preferencesChanged, this,
            &InventoryManager::runScannersWhenPreferencesChanged);
    if (server)
        connect(server, &HX::ServerConnection::currentUpstreamChanged, this,
                &InventoryManager::runScannersWhenCurrentUpstreamChanged);

    // A verify run that cannot reach its server has nothing to verify: its first failed logon
    // runs the standard scan, whose end ends the run.
    const bool verifyRun = HX::HXSingleton<HX::PrefManager>::instance()->verifyRequested;
    if (verifyRun && server && !m_isImagingMode) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(server, &HX::ServerConnection::serverConnectionAttempted, this, [this, once] {
            // The logon says the attempt's end before the catalog takes the connection up.
            if (catalogConnected() || HX::StatusServer::instance()->isLoggedOn())
                return;
            disconnect(*once);
            LOG_INFO("The verify run could not reach the server, running the standard inventory scan.");
            resetAndRunStandardScanners();
        });
    }
}

InventoryManager::~InventoryManager()
{
    // The scanners go first, each waiting for its pooled run: a script run on the pool still
    // uses the caches and their lock, which die with this object's members.
    for (InventoryScanner* scanner : std::as_const(m_scanners))
        delete scanner;
    delete m_scriptScanner;
    delete m_cmdLineScanner;
}

namespace {
QMutex& currentLock()
{
    static QMutex lock;
    return lock;
}
std::weak_ptr<InventoryManager>& currentManager()
{
    static std::weak_ptr<InventoryManager> manager;
    return manager;
}
} // namespace

std::shared_ptr<InventoryManager> InventoryManager::current()
{
    QMutexLocker lock(&currentLock());
    return currentManager().lock();
}

void InventoryManager::setCurrent(const std::shared_ptr<InventoryManager>& manager)
{
    QMutexLocker lock(&currentLock());
    currentManager() = manager;
}

void InventoryManager::setTimerDivisorForTests(int divisor)
{
    s_timerDivisor = std::max(1, divisor);
}

void InventoryManager::startTimer(QBasicTimer& timer, int ms, Qt::TimerType type)
{
    timer.start(std::max(1, ms / s_timerDivisor), type, this);
}

QDateTime InventoryManager::now()
{
    return QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC);
}

QString InventoryManager::scanModeText(ScanMode mode)
{
    switch (mode.toInt()) {
    case StandardScan:
        return QStringLiteral("standard");
    case ExpressScan:
        return QStringLiteral("express");
    case FullScan:
        return QStringLiteral("full");
    case ExpressNoVerificationScan:
        return QStringLiteral("express (no verification)");
    default:
        return QString::number(mode.toInt());
    }
}

// --- Scans -------------------------------------------------------------------------------------

void InventoryManager::runScanners(ScanMode mode)
{
    if (mode.toInt() == 0 || m_isImagingMode)
        return;
    if (m_runningScanMode.toInt() != 0) {
        const ScanMode before = m_pendingScanMode;
        m_pendingScanMode |= mode;
        if (m_pendingScanMode != before)
            LOG_INFO("Inventory scan (%1) already running, the %2 scan will start when it finishes.",
                     scanModeText(m_runningScanMode), scanModeText(m_pendingScanMode));
        return;
    }
    m_runningScanMode = mode;
    m_pendingScanMode &= ~mode;
    LOG_INFO("Starting the %1 inventory scan.", scanModeText(mode));
    m_runningScanners.clear();
    for (InventoryScanner* scanner : std::as_const(m_scanners)) {
        const bool express = scanner->expressDelivery();
        if ((mode.testFlag(ExpressScan) && express) || (mode.testFlag(StandardScan) && !express))
            m_runningScanners.insert(scanner);
    }
    m_retryTimer.stop();
    resetRetryTimerDelay();
    m_sendDelayTimer.stop();
    Q_EMIT startingScanners();
    for (InventoryScanner* scanner : std::as_const(m_scanners)) {
        if (m_runningScanners.count(scanner))
            scanner->startScan();
    }
}

void InventoryManager::resetAndRunScanners()
{
    for (InventoryScanner* scanner : std::as_const(m_scanners))
        scanner->clearCache();
    runScanners(FullScan);
}

void InventoryManager::resetAndRunStandardScanners()
{
    for (InventoryScanner* scanner : std::as_const(m_scanners)) {
        if (!scanner->expressDelivery())
            scanner->clearCache();
    }
    runScanners(StandardScan);
}

void InventoryManager::runScannersWhenPreferencesChanged()
{
    LOG_INFO("Preferences changed, starting the express inventory scan.");
    oweFinishedSignal();
    m_runningScanMode = ExpressScan;
    m_runningScanners.insert(m_clientConfigurationScanner);
    m_runningScanners.insert(m_clientVersionScanner);
    if (m_geoLocationScanner->updateTrackingConfig(true) || m_geoLocationScanner->isScanRunning())
        m_runningScanners.insert(m_geoLocationScanner);
    m_clientVersionScanner->startScan();
    m_clientConfigurationScanner->startScan();
}

void InventoryManager::oweFinishedSignal()
{
    // A standard or full scan replaced by an express one still ends with its signal (the
    // verify run waits for it), once the express one ends.
    if (m_runningScanMode.testFlag(StandardScan))
        m_finishedSignalOwed = true;
}

void InventoryManager::payOwedFinishedSignal()
{
    if (!m_finishedSignalOwed)
        return;
    m_finishedSignalOwed = false;
    Q_EMIT finishedRunningScanners();
}

void InventoryManager::runScannersWhenCurrentUpstreamChanged()
{
    LOG_INFO("Current upstream changed, starting the client configuration inventory scan.");
    oweFinishedSignal();
    m_runningScanMode = ExpressNoVerificationScan;
    m_runningScanners.insert(m_clientConfigurationScanner);
    m_clientConfigurationScanner->startScan();
}

bool InventoryManager::isExpressDeliveryAllowed() const
{
    if (m_runningScanMode == ScanMode(ExpressScan) || m_runningScanMode == ScanMode(ExpressNoVerificationScan))
        return true;
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    QMutexLocker lock(&HX::PrefManager::configLock());
    return prefs->deviceState == HXIClient::EState::Missing;
}

int InventoryManager::getWaitDelay() const
{
    qint64 base = 0;
    {
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        QMutexLocker lock(&HX::PrefManager::configLock());
        base = qint64(prefs->tickleInterval) * 1000;
    }
    if (base < 3001)
        base = 3000;
    const quint64 share = (quint64(base / 2) * QRandomGenerator::global()->generate()) >> 32;
    return int(base * 3 / 4 + qint64(share));
}

void InventoryManager::mergeDataToSend(const HXIMacOSClient& data)
{
    m_pendingClient.mergeWith(PlatformClient(data));
}

void InventoryManager::checkSendData(InventoryScanner* scanner, bool newData, bool expressDelivery)
{
    const bool expressAllowed = isExpressDeliveryAllowed();
    if (newData)
        mergeDataToSend(scanner->lastResult());
    m_runningScanners.erase(scanner);
    const QString name = getClassName(scanner);
    if (!m_runningScanners.empty()) {
        QStringList waiting;
        for (InventoryScanner* other : m_runningScanners)
            waiting.append(getClassName(other));
        LOG_INFO("%1 scan finished, still waiting for: %2.", name, waiting.join(QStringLiteral(", ")));
        return;
    }
    if (expressDelivery && expressAllowed) {
        LOG_INFO("%1 scan finished. No other scanner is running. Sending data to server.", name);
        updateClientInInventory(false);
    } else {
        m_sendDelayMs = getWaitDelay();
        LOG_INFO("%1 scan finished. No other scanner is running, wait %2 secs before sending data to server.", name,
                 m_sendDelayMs / 1000);
        startTimer(m_sendDelayTimer, m_sendDelayMs);
    }
    if (m_runningScanMode.testFlag(StandardScan)) {
        m_runningScanMode = ScanMode();
        m_finishedSignalOwed = false;
        Q_EMIT finishedRunningScanners();
        schedulePendingScanners();
    }
}

void InventoryManager::schedulePendingScanners()
{
    if (m_pendingScanMode.toInt() == 0)
        return;
    QTimer::singleShot(0, this, &InventoryManager::runPendingScanners);
}

void InventoryManager::runPendingScanners()
{
    const ScanMode mode = m_pendingScanMode;
    m_pendingScanMode = ScanMode();
    runScanners(mode);
}

void InventoryManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_fullScanTimer.timerId()) {
        m_customFieldsScanDue = true;
        runScanners(FullScan);
    } else if (event->timerId() == m_retryTimer.timerId()) {
        m_retryTimer.stop();
        LOG_DEBUG("InventoryManager::timerEvent resend data for scanners.");
        updateClientInInventory(false);
    } else if (event->timerId() == m_sendDelayTimer.timerId()) {
        m_sendDelayTimer.stop();
        LOG_DEBUG("InventoryManager::timerEvent no scan started within %1 secs ; prepare to send data to inventory.",
                  m_sendDelayMs / 1000);
        updateClientInInventory(false);
    } else {
        QObject::timerEvent(event);
    }
}

void InventoryManager::inventorySettingsChanged(const gpb_server::DjangoServerData& data)
{
    LOG_DEBUG("InventoryManager::inventorySettingsChanged received a configuration change for inventory host/port settings");
    InventoryClient* client = inventoryClient();
    const QString host = QString::fromStdString(data.host());
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")) {
        gpb_server::DjangoServerData copy = data;
        QString address;
        {
            HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
            QMutexLocker lock(&HX::PrefManager::configLock());
            address = prefs->server.value;
        }
        copy.set_host(address.toStdString());
        LOG_DEBUG("InventoryManager::inventorySettingsChanged, inventory server is localhost using %1 for inventory server",
                  address);
        client->configure(copy, false);
    } else {
        client->configure(data, false);
    }
    if (m_isImagingMode)
        return;
    LOG_DEBUG("%1 - All the scanners are going to be run every %2 seconds",
              "void InventoryManager::inventorySettingsChanged(const gpb_server::DjangoServerData&)", kFullScanSeconds);
    m_fullScanTimer.start(std::max(1, kFullScanSeconds * 1000 / s_timerDivisor), Qt::CoarseTimer, this);
    if (!client->configuration().host().empty()) {
        resetAndRunScanners();
    } else {
        LOG_DEBUG("InventoryManager::inventorySettingsChanged received empty host, do nothing.");
        m_retryTimer.stop();
    }
}

void InventoryManager::runVerifyNow()
{
    {
        QMutexLocker lock(&m_cacheLock);
        m_customFieldsScanDue = true;
        if (!m_requestedVariables.isEmpty()) {
            m_resolvedVariablesTime = QDateTime();
            saveResolvedVariablesCache();
        }
        m_lastVariablesFetchFailure = QDateTime();
        m_unresolvableVariables.clear();
    }
    if (m_runningScanMode != ScanMode(ExpressScan))
        runScanners(ExpressScan);
}

void InventoryManager::onGuiLoginsChanged()
{
    m_systemInfoScanner->startScan();
}

void InventoryManager::runCustomFieldsScanners()
{
    if (m_isImagingMode) {
        m_customFieldsScanDue = false;
        return;
    }
    QVariant definitions;
    if (readCustomFieldDefinitions(definitions)) {
        bool ok = false;
        const CustomFieldList list = CustomFieldList::fromVariant(definitions.toList(), &ok);
        if (ok) {
            if (!m_runningScanners.count(m_cmdLineScanner)) {
                m_cmdLineScanner->setFieldList(list);
                m_runningScanners.insert(m_cmdLineScanner);
                m_cmdLineScanner->startScan();
            }
            if (!m_runningScanners.count(m_scriptScanner)) {
                m_scriptScanner->setFieldList(list);
                if (!list.isEmpty()) {
                    m_runningScanners.insert(m_scriptScanner);
                    m_scriptScanner->startScan();
                }
            }
        }
    }
    m_customFieldsScanDue = false;
}

// --- Delivery ----------------------------------------------------------------------------------

void InventoryManager::updateClientInInventory(bool blocking)
{
    if (m_isImagingMode) {
        emitExpressScannersCompleted();
        return;
    }
    if (!catalogConnected()) {
        LOG_DEBUG("This computer isn't connected to Halvex server yet. Inventory data won't be sent.");
        emitExpressScannersCompleted();
        return;
    }
    if (!m_sentClient.isEmpty()) {
        LOG_DEBUG("Need to update inventory data, but previous data not already acknowledged by the server. Wait before sending again.");
        emitExpressScannersCompleted();
        return;
    }
    if (m_pendingClient.isEmpty()) {
        LOG_DEBUG("Nothing to send to Inventory Server.");
        emitExpressScannersCompleted();
        return;
    }
    m_pendingClient.setDevice_id(fingerprint());
    updateInventoryValuesCache(m_pendingClient.m_data, true, false);
    LOG_DEBUG("Sending data to inventory...");
    m_sentClient = m_pendingClient;
    m_pendingClient = PlatformClient();
    InventoryClient* client = inventoryClient();
    if (!blocking) {
        client->updateClient(m_sentClient, this, &InventoryManager::slotUpdateClientReply);
        return;
    }
    try {
        const NetworkReply reply = client->blockingUpdateClient(m_sentClient);
        if (reply.errorString.isEmpty()) {
            m_sentClient = PlatformClient();
            LOG_INFO("Data sent to inventory successfully.");
        } else if (isShutdownRequested() && reply.status == -int(QNetworkReply::OperationCanceledError)) {
            // Cut short by the stop itself: no failure; the next start scans and sends again.
            LOG_INFO("[%1] The inventory update was cut short: the daemon is stopping; the next start sends it",
                     "updateClientInInventory");
        } else {
            // Sent at the stop: the next start scans again.
            LOG_WARN("Inventory update at the inventory server %1 failed (%2): %3",
                     QString::fromStdString(client->configuration().host()), reply.status, reply.errorMessage());
        }
    } catch (const std::exception& error) {
        // The process is shutting down: the data stays unsent.
        LOG_WARN("Inventory update failed (%1): %2", -5, QString::fromUtf8(error.what()));
    }
}

void InventoryManager::restartRetryTimerAndIncreaseDelay()
{
    startTimer(m_retryTimer, m_retryDelayMs);
    m_retryDelayMs = std::min(m_retryDelayMs * 2, kMaxRetryMs);
}

void InventoryManager::giveBackSentData()
{
    m_awaitingFirstReply = false;
    m_pendingClient.setDefaults(m_sentClient);
    m_sentClient = PlatformClient();
}

void InventoryManager::resendWithBackoff(const QString& failure)
{
    giveBackSentData();
    // A failure that passes by itself: it is tried again, so no one need act on it.
    LOG_WARN("%1 Retrying in %2 second(s)...", failure, m_retryDelayMs / 1000);
    restartRetryTimerAndIncreaseDelay();
}

void InventoryManager::slotUpdateClientReply(const NetworkReply& reply)
{
    emitExpressScannersCompleted();
    if (!reply.errorString.isEmpty()) {
        const bool customFieldsDue = m_customFieldsScanDue;
        const int status = reply.status;
        const QString message = reply.errorMessage();
        const QString host = QString::fromStdString(inventoryClient()->configuration().host());
        if (status == 0) {
            resendWithBackoff(QStringLiteral("Failed to update inventory because no connection could be made to the "
                                             "inventory server %1 (%2).")
                                  .arg(host, message));
        } else if (status == 404 && m_awaitingFirstReply) {
            resendWithBackoff(
                QStringLiteral("Failed to update inventory because the device doesn't exist yet on the inventory "
                               "server %1 (%2).")
                    .arg(host, message));
        } else if (status < 400) {
            resendWithBackoff(QStringLiteral("Failed to update inventory. The inventory server %1 could not be reached: "
                                             "error %2: %3.")
                                  .arg(host, QString::number(status), message));
        } else if (status < 500) {
            // The server refuses the data itself: only the administrator can put that right.
            LOG_FATAL("Failed to update inventory. The inventory server %1 refused it: error %2: %3", host, status,
                      message);
            LOG_FATAL("Retrying on next scan or after a configuration change...");
            giveBackSentData();
            resetRetryTimerDelay();
        } else {
            if (status == 503)
                m_retryDelayMs = reply.retryAfter() * 1000;
            resendWithBackoff(QStringLiteral("Failed to update inventory. The inventory server %1 answered error %2: %3.")
                                  .arg(host, QString::number(status), message));
        }
        if (customFieldsDue)
            runCustomFieldsScanners();
        return;
    }
    LOG_INFO("Data successfully sent to the inventory server %1.",
             QString::fromStdString(inventoryClient()->configuration().host()));
    const bool sentWithoutCustomFields = !m_sentClient.contains(PlatformClient::CustomFieldsKey);
    m_pendingClient.prune(m_sentClient);
    m_sentClient = PlatformClient();
    m_awaitingFirstReply = false;
    if (!m_pendingClient.isEmpty()) {
        LOG_INFO("Scanner(s) reported data while waiting for the server: sending it in a short timer.");
        resetRetryTimerDelay();
        restartRetryTimerAndIncreaseDelay();
    }
    updateCustomFieldsDefinition(reply);
    if (sentWithoutCustomFields)
        runCustomFieldsScanners();
}

void InventoryManager::emitExpressScannersCompleted()
{
    if (!m_runningScanners.empty())
        return;
    if (m_runningScanMode == ScanMode(ExpressScan)) {
        m_runningScanMode = ScanMode();
        Q_EMIT expressScannersCompleted(m_sentClient.m_data);
        payOwedFinishedSignal();
        schedulePendingScanners();
    }
    if (m_runningScanMode == ScanMode(ExpressNoVerificationScan) && m_runningScanners.empty()) {
        m_runningScanMode = ScanMode();
        payOwedFinishedSignal();
        schedulePendingScanners();
    }
}
