/*
 * Decides when to contact the server, logs on, and plans the announced model's manifests into the
 * work list and the portal's offer. checkForNewModel is the way in; it passes through logon,
 * tickle, identities, restrictions and blocker script, and ends in updateWorklistFromManifests.
 * Several failures on that path clear _connected, which makes a later check log on again. The
 * state is split into parts reached through accessors such as fileState, workList, manifestPlan
 * and portalOffer, and many methods just forward to them.
 */
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/Constants.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/services/ProfileHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace HX {

// Key of a value in the settings store, read back by the constructor; with another text the
// counters saved by earlier runs would no longer be found.
const QString kFilesetReinstallCounters = QStringLiteral("FilesetReinstallCounters");
const QString kScriptStatus = QStringLiteral("ScriptStatus");
const QString kFilesetsInstalledViaKiosk = QStringLiteral("FilesetsInstalledViaKiosk");
const QString kProfilesInstallType = QStringLiteral("ProfilesInstallationType");
const QString kSystemProfileInstallation = QStringLiteral("system");
const QString kFilesetDependentRevisions = QStringLiteral("FilesetDependentRevisions");

namespace {

// A decimal revision ID, 0 when the text is no number or does not fit in 32 bits.
uint revisionKey(const QString& text)
{
    // 0 doubles as the failure result: "abc", "4294967296" and "0" cannot be told apart by the
    // caller.
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

PrefManager* prefs() { return HXSingleton<PrefManager>::instance(); }

} // namespace

Catalog::Collaborators Catalog::Collaborators::ofProcess()
{
    return {.prefs = *HXSingleton<PrefManager>::instance(), .status = *StatusServer::instance()};
}

// Delegates with the process-wide singletons; the other constructor lets the caller choose the
// preferences and the status server.
Catalog::Catalog(bool startPortalServer)
    : Catalog(Collaborators::ofProcess(), startPortalServer)
{ }

// The portal asks through the lambda each time it needs the answer, so a later change in what the
// server allows takes effect without telling the portal.
Catalog::Catalog(const Collaborators& with, bool startPortalServer)
    : _prefs(with.prefs)
    , _status(with.status)
    , _state(std::make_unique<State>())
    , _startTime(unitTestCurrentTime())
    , _serverConnection(makeServerConnection())
    , _kioskServer(std::make_unique<KioskServer>(
          _prefs, [this] { return _serverConnection && _serverConnection->allowUserDataCollection(); }))
{
    // Opened before the reinstall counters are read from it below.
    fileState().settings = Utilities::localSettings(QSettings::SystemScope, QStringLiteral(DEFAULT_ORGANIZATION_NAME),
                                                    QStringLiteral("Client"));
    loadInfoAboutFilesetsInstalledViaKiosk();
    loadScriptStatus();
    // The map's keys are revision IDs as text; a key that is no number ends up under 0.
    const QVariantMap counters = fileState().settings->value(kFilesetReinstallCounters).toMap();
    for (auto it = counters.cbegin(); it != counters.cend(); ++it)
        fileState().filesetReinstallCounters.insert(revisionKey(it.key()), it.value().toUInt());
    // Runs before the status connections below, so what the catalog signals while it reads its
    // saved file does not reach the status server through them.
    setupCatalog();

    StatusServer* status = &_status;
    connect(this, &Catalog::connected, status, &StatusServer::setConnectedToServer);
    connect(this, &Catalog::updatesFound, status, &StatusServer::setUpdatesFound);
    // A lambda because the signal carries an unsigned number and the setter takes a signed one.
    // Naming status as the context ends the connection when that object goes.
    connect(this, &Catalog::newModelNumber, status,
            [status](uint modelNumber) { status->setLastModelNumber(static_cast<int>(modelNumber)); });
    connect(_serverConnection, &ServerConnection::serverContacted, status,
            &StatusServer::refreshLastSuccessfulConnection);
    connect(_serverConnection, &ServerConnection::serverConnectionAttempted, status,
            &StatusServer::refreshLastConnectionAttempt);
    // The retry wait emits this before it tries again; resetConnection remembers that the
    // connection was up, so that takeConnectionBack can restore it.
    connect(_serverConnection, &ServerConnection::connectionLost, this, &Catalog::resetConnection);
    // A single verification run has no portal.
    if (startPortalServer && !_prefs.verifyOnlyRun)
        _kioskServer->startServer();
}

namespace {
// Set by instance(), not by the constructor: a catalog built directly is not found by
// instanceIfCreated(). Atomic because other threads read it.
std::atomic<Catalog*> s_instance{nullptr};
}

Catalog::~Catalog()
{
    // Other threads ask instanceIfCreated(): they find none once this one goes.
    Catalog* self = this;
    // Clears the pointer only when it still names this object, so destroying a second catalog
    // leaves the registered one in place.
    s_instance.compare_exchange_strong(self, nullptr);
    // An exception that left a destructor would end the process, so a failed save is logged
    // instead.
    try {
        saveReinstallCounters();
        syncSettings();
    } catch (...) {
        LOG_WARN("CATASTROPHIC FAILURE in ~Catalog");
    }
}

Catalog* Catalog::instanceIfCreated()
{
    return s_instance.load();
}

Catalog* Catalog::instance()
{
    Catalog* catalog = HXSingleton<Catalog>::instance();
    s_instance.store(catalog);
    return catalog;
}

void Catalog::resetInstanceForTests()
{
    if (Catalog* catalog = s_instance.load())
        catalog->resetForTests();
}

void Catalog::setupCatalog()
{
    // Qt::UniqueConnection keeps a repeated call from delivering each signal twice. It works for
    // pointers to member functions, not for lambdas.
    KioskServerController* portal = _kioskServer->controller();
    connect(this, &Catalog::filesetStatusChanged, portal, &KioskServerController::setProgressStatusForFileset,
            Qt::UniqueConnection);
    connect(this, &Catalog::rebootMessageChanged, portal, &KioskServerController::setRebootMessage,
            Qt::UniqueConnection);
    // Comes after the portal's connections, so status changes signalled during the read reach the
    // portal.
    readSavedCatalog();
}

namespace {

// The portal state's connected flag set to the catalog's, pushed when it differs.
void showConnectedInPortal(KioskServerController* portal, bool connected)
{
    if (portal->currentControllerState().connected() == connected)
        return;
    // The whole state is copied and one flag changed, so its other fields are pushed back as they
    // were.
    gpb_kiosk::ControllerState state = portal->currentControllerState();
    state.set_connected(connected);
    portal->setCurrentControllerState(state);
}

} // namespace

void Catalog::setConnected(bool value)
{
    // Whatever decides it now, a retry's word no longer stands to be taken back.
    _connectionLostInRetry = false;
    // Signals go out on a change only. Code that writes _connected directly, such as
    // logOnForModelCheck, has to tell the listeners itself.
    if (value == _connected)
        return;
    _connected = value;
    Q_EMIT connected(value);
    showConnectedInPortal(_kioskServer->controller(), value);
}

void Catalog::resetConnection()
{
    // Worked out before setConnected, which clears the flag. On a first loss _connected is true,
    // so lost is true; on a second loss in a row _connected is already false, and the flag from
    // the first keeps lost true.
    const bool lost = _connected || _connectionLostInRetry;
    setConnected(false);
    _connectionLostInRetry = lost;
}

void Catalog::takeConnectionBack()
{
    // After an ordinary setConnected(false) the flag is down and this does nothing: only a loss
    // reported during a retry can be undone.
    if (_connectionLostInRetry)
        setConnected(true);
}

void Catalog::setGuiText(const QString& text)
{
    _kioskServer->controller()->setCurrentStatusText(text);
}

void Catalog::setGuiProgress(double fraction)
{
    KioskServerController* portal = _kioskServer->controller();
    // std::round rounds halves away from zero.
    if (std::round(100.0 * fraction) == std::round(100.0 * portal->currentProgress()))
        return;
    portal->setCurrentProgress(fraction);
}

void Catalog::setTotalsOfAction(ActionType type)
{
    // The time passed on lies at least two minutes ahead: a tickle interval of 60 s gives now +
    // 120, one of 300 s gives now + 300.
    workList().startTotals(type, unitTestCurrentTime() + std::max<std::int64_t>(120, prefs()->tickleInterval));
}

void Catalog::setTotalDownloadsAndActivationsInManifest()
{
    setTotalsOfAction(ActionType::downloadFiles);
    setTotalsOfAction(ActionType::activateFiles);
}

bool Catalog::filesetActivationImminent(uint revisionID) const
{
    return workList().activationImminent(revisionID, static_cast<std::uint32_t>(unitTestCurrentTime()));
}

QVariantList Catalog::extractListFromList(const QVariant& value)
{
    if (!value.canConvert<QVariantList>())
        return {};
    QVariantList list = value.toList();
    // Unwraps a list that holds nothing but one other list, one level deep: [[a, b]] becomes [a,
    // b], while [[a], [b]] and [a] stay as they are.
    if (list.size() == 1 && list.first().typeId() == QMetaType::QVariantList)
        return list.first().toList();
    return list;
}

void Catalog::resetCatalog()
{
    LOG_INFO("Reset Catalog, new user or differentID %1", static_cast<quint64>(fileState().userID));
    // Must be worked out before the clearing below; it lets wasReset go out only when there was
    // something to lose, so repeated resets of an empty catalog stay silent. The user ID is left
    // alone: logOnForModelCheck sets it before it calls this.
    const bool hadSomething = fileState().modelNumber != 0 || fileState().reservedHeaderWord != 0 || _connected
        || !_inventory.isEmpty() || !workList().worklist.isEmpty();
    fileState().modelNumber = 0;
    StatusServer::instance()->setLastModelNumber(0);
    fileState().reservedHeaderWord = 0;
    // Sends the signal and updates the portal if the catalog was connected. A caller that wants to
    // stay connected must set the flag again afterwards, as logOnForModelCheck does.
    setConnected(false);
    manifestPlan().manifestPaths.clear();
    _inventory.clear();
    _filesetsWithRequirementFailure.clear();
    _deferredInventory.clear();
    workList().worklist.clear();
    portalOffer().kioskFilesets.clear();
    portalOffer().kioskFilesetsNotAvailable.clear();
    manifestPlan().SUFilesets.clear();
    portalOffer().revisionsSelectedByDefault.clear();
    manifestPlan().droppedInConflictRevisions.clear();
    manifestPlan().revisionRanks.clear();
    workList().reactivationRequests.clear();
    manifestPlan().excludedFilesets.clear();
    manifestPlan().manifestFilesetRevisionRecords.clear();
    manifestPlan().manifestRecordsPopulated = false;
    // Saved after everything is emptied, so the file does not keep the old content for the next
    // start.
    saveCatalog();
    if (hadSomething)
        Q_EMIT wasReset();
}

bool Catalog::isGuiUserLoggedIn() const { return !LoggedOnUsers::loggedOnGUIUsers().isEmpty(); }

void Catalog::checkForLoggedInUsers()
{
    // Acts once per log-out: as soon as the flag is set, further calls return here until
    // clearLoggedOutState. Without restart work, an empty screen means nothing to this method.
    if (rebootPlan().hasLoggedOut || !rebootPlan().hasRestartWork() || isGuiUserLoggedIn())
        return;
    LOG_INFO("[%1] Setting hasLoggedOut to true", "checkForLoggedInUsers");
    rebootPlan().markLoggedOut(unitTestCurrentTime());
    _kioskServer->controller()->setRebootFsInstallationStarted();
}

void Catalog::clearLoggedOutState()
{
    LOG_INFO("[%1] Reboot filesets will wait for the user to start their installation again", "clearLoggedOutState");
    // The plan and the portal each hold the logged-out state, so both are cleared together.
    rebootPlan().clearLoggedOut();
    _kioskServer->controller()->clearHasLoggedOut();
}

// ---- work-list store ----

void Catalog::addActionToWorklist(std::int64_t time, const QByteArray& allowedTimeslot, ActionType type,
                                  uint filesetRevisionID, uint version, uint filesetID, bool critical,
                                  const QString& name, const QString& revisionName,
                                  const QList<ActionDependency>& dependencies, uint associationID,
                                  uint distanceToTarget, bool force, std::int64_t rebootDeadline)
{
    // In inventory-only mode an action that is not critical is never queued; its revision gets
    // status 23 (kWorkInventoryOnly) instead. Critical actions are queued in every mode.
    if (critical || prefs()->managementMode != HXIClient::EManagement_mode::InventoryOnly) {
        _addActionToWorklist(std::make_shared<ActionContainer>(time, type, filesetRevisionID, version, filesetID, name,
                                                               revisionName, dependencies, force, rebootDeadline,
                                                               associationID, distanceToTarget, allowedTimeslot));
        return;
    }
    setFilesetRevisionStatus(filesetRevisionID, version, static_cast<FilesetStatusValue>(kWorkInventoryOnly), true,
                             associationID);
}

void Catalog::_addActionToWorklist(const std::shared_ptr<ActionContainer>& action) { workList().add(action); }

QList<std::shared_ptr<ActionContainer>> Catalog::getAllActions(uint filesetRevisionID) const
{
    return workList().actionsOf(filesetRevisionID);
}

QList<std::shared_ptr<ActionContainer>> Catalog::getAllActions(ActionType type) const
{
    return workList().actionsOfType(type);
}

QList<std::shared_ptr<ActionContainer>> Catalog::getAllActions(uint filesetRevisionID, ActionType type) const
{
    return workList().actionsOf(filesetRevisionID, type);
}

// Takes two revision IDs of the same integer type, so swapped arguments would still compile.
QList<std::shared_ptr<ActionContainer>> Catalog::getAllActionsWithDependencies(uint filesetRevisionID,
                                                                               uint dependencyRevisionID) const
{
    return workList().actionsWithDependency(filesetRevisionID, dependencyRevisionID);
}

void Catalog::removeActionFromWorklist(const std::shared_ptr<ActionContainer>& action) { workList().remove(action); }

void Catalog::removeActionForFilesetRevision(uint filesetRevisionID, ActionType type)
{
    workList().removeFor(filesetRevisionID, type);
}

void Catalog::removeAllActionsForFilesetRevision(uint filesetRevisionID) { workList().removeAllFor(filesetRevisionID); }

// Takes a fileset ID where the methods above take a revision ID. Both are plain unsigned numbers,
// so the compiler does not catch a mix-up.
void Catalog::removeActionForFileset(uint filesetID) { workList().removeForFileset(filesetID); }

void Catalog::sortWorklist() { workList().sort(); }

// An unknown revision gives a null pointer, which callers must test for.
QSharedPointer<FilesetContainer> Catalog::inventoryFileset(uint revisionID) const { return _inventory.value(revisionID); }

// ---- main-controller hooks ----

void Catalog::setModelCheckForTests(std::function<void(bool)> check)
{
    // Outside unit tests the call has no effect, so the real model check cannot be replaced in a
    // running daemon.
    if (isUnitTesting())
        m_modelCheckForTests = std::move(check);
}

void Catalog::resetForTests()
{
    // Guards the whole method: outside unit tests nothing is dropped. A new field in one of the
    // state parts needs a line below, or its value leaks from one test into the next.
    if (!isUnitTesting())
        return;
    _revisionSteps = RevisionSteps::defaults();
    m_modelCheckForTests = nullptr;
    fileState().modelNumber = 0;
    fileState().userID = 0;
    // Written directly, not through setConnected, so a reset sends no signal to listeners left
    // from the last test.
    _connected = false;
    fileState().reservedHeaderWord = 0;
    rebootPlan().hasLoggedOut = rebootPlan().rebootInstallStartedByUser = rebootPlan().rebootFilesetActivated = false;
    rebootPlan().rebootingFilesets.clear();
    rebootPlan().upgradeReboot = UpgradeReboot();
    rebootPlan().loggedOutTime = rebootPlan().lastRebootRequestTime = 0;
    rebootPlan().rebootRequestCount = 0;
    workList().actionsTriedThisPass.clear();
    rebootPlan().rebootNeedsAuthRestart = licences().mdmInfoDirty = manifestPlan().filesetSetChanged =
        workList().fullStatusNeeded = false;
    manifestPlan().manifestPaths.clear();
    _inventory.clear();
    manifestPlan().excludedFilesets.clear();
    _filesetsWithRequirementFailure.clear();
    _deferredInventory.clear();
    manifestPlan().SUFilesets.clear();
    workList().worklist.clear();
    workList().reactivationRequests.clear();
    portalOffer().lastTickleTime = 0;
    workList().totalDownloads = workList().totalActivations = workList().downloadsDone = workList().activationsDone = 0;
    portalOffer().kioskFilesets.clear();
    portalOffer().kioskFilesetsNotAvailable.clear();
    portalOffer().revisionsSelectedByDefault.clear();
    manifestPlan().revisionRanks.clear();
    imagingState().imagingPaths.clear();
    fileState().filesetReinstallCounters.clear();
    _dependenciesDB.clear();
    fileState().scriptStatus.clear();
    portalOffer().filesetsInstalledViaKiosk.clear();
    manifestPlan().manifestFilesetRevisionRecords.clear();
    manifestPlan().manifestRecordsPopulated = portalOffer().kioskPropertiesPending = false;
    manifestPlan().droppedInConflictRevisions.clear();
    manifestPlan().excludedDeployments.clear();
    manifestPlan().supersededDDMRevisions.clear();
    manifestPlan().installTypeInfo.clear();
    licences().vppInfo.clear();
    licences().previousVppFilesets.clear();
    licences().mdmInformationUpdated = false;
    portalOffer().kioskFilesetHash.clear();
    portalOffer().kioskSyncTimer.invalidate();
    licences().mdmProfileList.clear();
    licences().mdmProfileListPending = false;
    licences().mdmPostRetries = 0;
    // Timers named with this prefix are deleted so that none started by one test fires in the
    // next. The loop runs over a list that findChildren has already built, so deleting children on
    // the way does not disturb it.
    for (QTimer* timer : findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (timer->objectName().startsWith(QLatin1String("mdmInformation")))
            delete timer;
    imagingState().imagingFilesetsByDevice.clear();
    imagingState().imagingClients.clear();
    newPolicyHook = nullptr;
    blockerScriptHook = nullptr;
    rebootHook = nullptr;
    operationsForTests = OperationOverrides();
    imagingState().lastImagingMappings.clear();
    imagingState().lastDjangoServerData.Clear();
    _serverConnection->resetStateForTests();
    _kioskServer->resetForTests();
    // The store of the current system root, not the one of the test that made the catalog.
    fileState().settings = Utilities::localSettings(QSettings::SystemScope, QStringLiteral(DEFAULT_ORGANIZATION_NAME),
                                                    QStringLiteral("Client"));
}

void Catalog::checkForNewModel(bool force)
{
    // The test hook replaces the entire check, including the decision whether one is due.
    if (m_modelCheckForTests) {
        m_modelCheckForTests(force);
        return;
    }
    // The model check: logon, tickle and identities, then manifests, restrictions and the
    // blocker script.
    if (!force && !shouldAttemptServerConnection())
        return;
    LOG_TRACE("_connected = %1", _connected);
    // An existing logon is reused; only a disconnected client logs on first.
    if (_connected) {
        checkForNewModelLoggedOn(force);
        return;
    }
    if (!logOnForModelCheck())
        return;
    // The portals see the logon with the offer this check rebuilds (a pass shows it), or with
    // the offer held when the check ends without one.
    const std::uint64_t shown = portalOffer().timesShown;
    checkForNewModelLoggedOn(force);
    // An unchanged counter means no pass has shown the offer since the logon, so it is shown here.
    // If the connection was lost on the way, nothing is shown.
    if (portalOffer().timesShown == shown && _connected)
        showOfferInPortal();
}

void Catalog::checkForNewModelLoggedOn(bool force)
{
    // The order matters: clientMayTakeModel and the steps after it judge by what the server
    // connection holds once the tickle has gone through.
    if (!tickleForModelCheck() || !clientMayTakeModel())
        return;
    if (_serverConnection->imagingMode()) {
        takeImagingModel();
        return;
    }
    // Copied now because blockedAfterRestrictions clears the flag, while takeAnnouncedModel still
    // has to know that the matches changed.
    const bool matchesChanged = _serverConnection->restrictionsNeeded_;
    if (blockedAfterRestrictions(matchesChanged, force))
        return;
    takeAnnouncedModel(matchesChanged);
}

namespace {

// The name the client logs on with, read again when the computer's name has changed.
QString clientNameForLogon()
{
    PrefManager* p = prefs();
    QMutexLocker lock(&PrefManager::configLock());
    // With syncComputerName at 0 the configured name stands even if the computer is called
    // something else. The lock is released around readConfig and taken again to copy the name.
    if (p->syncComputerName != 0 && FileSystem::getThisComputerName() != p->clientName) {
        lock.unlock();
        p->readConfig(false, true);
        lock.relock();
    }
    return p->clientName;
}

} // namespace

// False when the model check ends here: the logon failed, or the server gave no user.
bool Catalog::logOnForModelCheck()
{
    const QString clientName = clientNameForLogon();
    ucgid_t id = 0;
    const bool ok = _serverConnection->logonToServer(clientName, &id);
    // A logon without a user drops everything held for the earlier one. With the user ID at 0, the
    // identity and manifest steps return early.
    if (ok && id == ucgid_t(0)) {
        _connected = false;
        LOG_DEBUG("Connected to server but got null user ID");
        fileState().userID = 0;
        resetCatalog();
        return false;
    }
    _connected = ok;
    // A failed logon that brings no ID, or the one already known, keeps the catalog and just shows
    // the portal as disconnected. A failed logon that brings a different ID goes on below.
    if (!ok && (id == ucgid_t(0) || id == fileState().userID)) {
        showConnectedInPortal(_kioskServer->controller(), false);
        return false;
    }
    // Another user's model and work list must not be carried over, so a new ID empties the
    // catalog.
    if (id != fileState().userID) {
        fileState().userID = id;
        resetCatalog();
        LOG_DEBUG("Forcing connected status");
        // Has to follow resetCatalog, which has just cleared the flag.
        _connected = true;
    }
    // Emitted here because _connected was written directly above, without setConnected.
    Q_EMIT connected(true);
    return _connected;
}

bool Catalog::tickleForModelCheck()
{
    // Only result 2 gives up the connection. Busy (1) and no user yet (3) end this check but leave
    // the logon as it is.
    switch (_serverConnection->sendTickle()) {
    case 1:
        LOG_INFO("Could not send Tickle to Server, already busy sending a request ; will try again later.");
        return false;
    case 2:
        LOG_DEBUG("Error sending Tickle to Server, reset connection");
        setConnected(false);
        return false;
    case 3:
        LOG_DEBUG("No User Id yet, tickle could not be sent");
        return false;
    default:
        break;
    }
    // Set only after a tickle that went through; shouldAttemptServerConnection counts its interval
    // from this time, so a failed one does not postpone the next check.
    portalOffer().lastTickleTime = unitTestCurrentTime();
    return true;
}

// After the tickle: an archived or refused client takes no model, nor one whose identities
// the server did not take.
bool Catalog::clientMayTakeModel()
{
    // An archived client loses its connection, whereas one that is not allowed keeps it and merely
    // reports that there are no updates.
    if (_serverConnection->archived_) {
        LOG_DEBUG("Client archived, doing nothing");
        setConnected(false);
        return false;
    }
    if (!_serverConnection->lastAllowed()) {
        LOG_DEBUG("Client not allowed, doing nothing");
        Q_EMIT updatesFound(false);
        return false;
    }
    if (!sendLoggedInUsersToServer()) {
        setConnected(false);
        LOG_DEBUG("WARN: identity call failed, aborting from check for new model");
        return false;
    }
    return true;
}

void Catalog::takeImagingModel()
{
    if (!downloadImagingManifestFile()) {
        LOG_DEBUG("Did not get imaging manifest from server, doing nothing");
        return;
    }
    const QList<QString> list{PathTool::imagingManifestPath()};
    // The connection may have been lost during the download; the manifest is then not processed.
    if (!_connected)
        return;
    if (processImagingManifestFiles(list)) {
        setTotalDownloadsAndActivationsInManifest();
    } else {
        setConnected(false);
        LOG_FATAL("[%1] Could not process manifest file, disconnecting", "checkForNewModel");
    }
}

// Restrictions checked again when the server's matches changed, then the blocker script; true
// when it blocks the model.
bool Catalog::blockedAfterRestrictions(bool matchesChanged, bool force)
{
    if (matchesChanged) {
        const bool restrictionsOk = checkRestrictions();
        // Cleared whatever checkRestrictions returned, so the restrictions are not checked again
        // until the flag is next raised.
        _serverConnection->restrictionsNeeded_ = false;
        if (restrictionsOk)
            force = false; // the blocker script has just run
    }
    // Without a hook the client counts as not blocked.
    const bool blocked = blockerScriptHook ? blockerScriptHook(force) : false;
    // Stored on every check, so a client that was blocked is released as soon as the script no
    // longer blocks it.
    _serverConnection->setBlocked(blocked);
    return blocked;
}

// The manifests of the model the server announced (downloaded when it is new), and of the smart
// filters, planned into the work list when any of them changed.
void Catalog::takeAnnouncedModel(bool matchesChanged)
{
    const qint32 announced = _serverConnection->lastModelVersion();
    QList<QString> paths;
    // With model 7 held and 7 announced, the manifest saved for 7 is used; with 8 announced, a new
    // one is downloaded and a failure ends the check.
    if (announced == fileState().modelNumber) {
        paths << PathTool::existingManifestPathForModelNumber(static_cast<quint32>(announced));
    } else {
        if (!downloadUserManifestFile()) {
            LOG_DEBUG("Did not get user manifest from server, doing nothing");
            Q_EMIT updatesFound(false);
            return;
        }
        paths << PathTool::newUserManifestPath();
    }
    purgeUnusedSmartFilterManifests();
    bool dynamicOk = false;
    // Smart-filter manifests can change without a new model number, hence the two conditions.
    // dynamicOk stays false when nothing was fetched or a download failed.
    if (matchesChanged || announced != fileState().modelNumber) {
        dynamicOk = downloadDynamicUserManifestFiles();
        ProfileHelper::clearCache();
    }
    // The saved manifests are read once after the start even when nothing changed: the offer
    // the portals are shown comes from them.
    const bool firstSinceStart = !manifestPlan().manifestRecordsPopulated && announced == fileState().modelNumber
        && fileState().modelNumber != 0 && QFileInfo::exists(paths.first());
    if (announced != fileState().modelNumber || dynamicOk || firstSinceStart) {
        paths << manifestPathsForSmartFilters();
        // A failed smart-filter download has cleared _connected, so an incomplete set of manifests
        // is not planned.
        if (_connected) {
            // False when the pass runs only because of the first read after the start: the work
            // list is rebuilt, but nothing new was found.
            Q_EMIT updatesFound(announced != fileState().modelNumber || dynamicOk);
            manifestPlan().manifestPaths = paths;
            updateWorklistFromManifests();
        }
    } else {
        LOG_DEBUG("No static or dynamic manifest to process, doing nothing");
        // Kiosk properties still pending are handled here, since no manifest pass runs in this
        // branch.
        if (portalOffer().kioskPropertiesPending)
            updateKioskFilesetsWithProperties();
        Q_EMIT updatesFound(false);
    }
}

bool Catalog::sendLoggedInUsersToServer()
{
    if (fileState().userID == ucgid_t(0)) {
        LOG_DEBUG("[%1] No user-id yet, so identities for this client will not be sent to the server",
                  "sendLoggedInUsersToServer");
        return false;
    }
    return _serverConnection->fetchAndSendIdentities();
}

bool Catalog::downloadUserManifestFile()
{
    if (fileState().userID == ucgid_t(0)) {
        setConnected(false);
        return false;
    }
    const QString path = PathTool::newUserManifestPath();
    StatusServer::instance()->setStatusText(QCoreApplication::translate("HX::Catalog", "Downloading User Manifest"));
    // The target folder may not exist yet on a new client, so it is made before the download.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Any result other than 0 is a failure and costs the connection. The letter tells the kinds
    // apart: 'M' here for the user's manifest, 'S' for a smart filter's.
    const qint32 rc = _serverConnection->downloadManifestFileDirectlyFromServer(path, fileState().userID, 'M', 1);
    if (rc != 0)
        setConnected(false);
    return rc == 0;
}

bool Catalog::downloadDynamicUserManifestFiles()
{
    if (fileState().userID == ucgid_t(0))
        return false;
    const std::vector<FilterMatch> matches = _serverConnection->filterMatchVector();
    // With no matches the loop is skipped and the result is true. takeAnnouncedModel then plans
    // again from the user manifest alone, which is how losing the last smart filter reaches the
    // work list.
    if (!matches.empty())
        StatusServer::instance()->setStatusText(
            QCoreApplication::translate("HX::Catalog", "Downloading Smart Filter Manifests"));
    for (const FilterMatch& match : matches) {
        // The same test as in manifestPathsForSmartFilters; the two must agree, or a path would be
        // planned whose file was never downloaded.
        if (match.first == 0 || match.id == ucgid_t(0))
            continue;
        const QString path = PathTool::getSmartFilterManifestPathFor(match.id);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (_serverConnection->downloadManifestFileDirectlyFromServer(path, match.id, 'S', 1) != 0) {
            // The first failure stops the rest and disconnects, which keeps the caller from
            // planning with part of the files.
            setConnected(false);
            return false;
        }
    }
    return true;
}

QList<QString> Catalog::manifestPathsForSmartFilters() const
{
    QList<QString> paths;
    for (const FilterMatch& match : _serverConnection->filterMatchVector()) {
        // Paths come out in the order of the server's matches.
        if (match.first != 0 && match.id != ucgid_t(0))
            paths << QDir::toNativeSeparators(PathTool::getSmartFilterManifestPathFor(match.id));
        else
            LOG_DEBUG("Server sent null identity, skipping");
    }
    return paths;
}

void Catalog::purgeUnusedSmartFilterManifests()
{
    const QDir folder = PathTool::getSmartFilterExistingManifestFolder();
    if (!folder.exists())
        return;
    LOG_TRACE("going to scan dir for old smart-filters: %1", folder.absolutePath());
    const QString prefix = PathTool::existingSmartFilterNewManifestFilePrefix;
    const QStringList entries =
        folder.entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDir::Unsorted);
    const QMap<ucgid_t, FilterMatch> matches = _serverConnection->filterMatchKeyedByUCGID();
    for (const QString& name : entries) {
        // QDir matches name filters without regard to case by default, while indexOf is exact, so
        // a listed name may still lack the prefix.
        const qsizetype at = name.indexOf(prefix);
        if (at < 0)
            continue;
        // The file name is read as prefix, decimal ID and one closing character: after the prefix,
        // "42x" is chopped to "42" and gives ID 42. A name whose remainder is no number is skipped
        // and its file stays.
        QString number = name.mid(at + prefix.size());
        number.chop(1);
        bool ok = false;
        const quint64 id = number.toULongLong(&ok, 10);
        if (!ok)
            continue;
        // Only the file of a filter that the client no longer matches is deleted; the others stay
        // for the next pass.
        if (!matches.contains(ucgid_t(id))) {
            LOG_INFO("client no longer matches to smart-filter %1, deleting it", id);
            FileSystem::deleteFileAtPath(folder.absoluteFilePath(name));
        } else {
            LOG_TRACE("client is still matched up with smart-filter for ucgID: %1", id);
        }
    }
}

bool Catalog::updateWorklistFromManifests()
{
    LOG_DEBUG("[%1] Manifest Files: %2", "updateWorklistFromManifests",
              QStringList(manifestPlan().manifestPaths).join(QStringLiteral(", ")));
    // Works on the paths takeAnnouncedModel has stored, so they must be set before this is called.
    const bool ok = processManifestFiles(manifestPlan().manifestPaths);
    if (ok) {
        // The totals are started after the manifests are processed, so that they refer to the new
        // work list.
        setTotalsOfAction(ActionType::downloadFiles);
        setTotalsOfAction(ActionType::activateFiles);
        showOfferInPortal();
    } else {
        // Dropping the connection makes the next due check start over with a logon.
        setConnected(false);
        LOG_FATAL("[%1] Could not process manifest file, disconnecting", "updateWorklistFromManifests");
    }
    return ok;
}

bool Catalog::shouldAttemptServerConnection()
{
    const std::int64_t now = unitTestCurrentTime();
    std::int64_t interval;
    {
        QMutexLocker lock(&PrefManager::configLock());
        // At least 1, because the interval is used as a divisor below. The lock is held just for
        // the copy.
        interval = std::max<std::int64_t>(1, prefs()->tickleInterval);
    }
    bool due;
    std::int64_t remaining;
    if (portalOffer().lastTickleTime != 0) {
        // With an interval of 60 s, a connected client is due from 61 s after the last tickle. A
        // disconnected one is due at 60 and 61, 120 and 121, and so on.
        const std::int64_t elapsed = now - portalOffer().lastTickleTime;
        // A disconnected client retries once per interval: the two-second tick meets one of
        // the two seconds.
        due = _connected ? elapsed > interval : (elapsed % interval) <= 1;
        // At 45 s into an interval of 60 this shows 15 seconds.
        remaining = interval - (elapsed % interval);
    } else {
        // No tickle has gone through yet, so time counts from the start. With an interval of 60 s,
        // checks are due at 0, 1, 10, 11, 20 and 21 s, then at 60 and 61.
        const std::int64_t sinceStart = now - _startTime;
        // Every 10 seconds during the first 30 after start-up.
        due = (sinceStart % interval) <= 1 || (sinceStart < 30 && (sinceStart % 10) <= 1);
        // Follows the same two phases: 14 s after the start shows 6 seconds, 45 s after it shows
        // 15.
        remaining = sinceStart < 30 ? 10 - (sinceStart % 10) : interval - (sinceStart % interval);
    }
    if (due) {
        StatusServer::instance()->setMoreDescriptiveStatusText(
            QCoreApplication::translate("HX::Catalog", "Checking for new model version"));
        return true;
    }
    StatusServer::instance()->setMoreDescriptiveStatusText(
        QCoreApplication::translate("HX::Catalog", "Check for new model in %1 seconds").arg(remaining));
    return false;
}

// ---- test entry points ----

bool Catalog::QAaddFilesetToInventory(uint revisionID, FilesetContainer* fileset)
{
    // The shared pointer takes ownership of the raw one. If the revision is already present, the
    // fileset is deleted on return, so the caller must not use it after a false result.
    return QAaddFilesetToInventory(revisionID, QSharedPointer<FilesetContainer>(fileset));
}

bool Catalog::QAaddFilesetToInventory(uint revisionID, QSharedPointer<FilesetContainer> fileset)
{
    // A revision already present keeps its fileset, and false tells the test so.
    if (_inventory.contains(revisionID))
        return false;
    _inventory.insert(revisionID, fileset);
    return true;
}

bool Catalog::QAaddFilesetToExcludedFilesetsList(uint revisionID, QSharedPointer<FilesetContainer> fileset)
{
    if (manifestPlan().excludedFilesets.contains(revisionID))
        return false;
    manifestPlan().excludedFilesets.insert(revisionID, fileset);
    return true;
}

bool Catalog::QAddFilesetToKiosk(uint revisionID, const gpb_kiosk::KioskFileset& fileset)
{
    // emplace does not overwrite: false means the kiosk already offered this revision.
    return portalOffer().kioskFilesets.emplace(revisionID, fileset).second;
}

// True when there was an entry to remove.
bool Catalog::QAdeleteFilesetFromInventory(uint revisionID) { return _inventory.remove(revisionID) > 0; }

bool Catalog::QAaddFilesetWithRequirementFailure(uint revisionID, QSharedPointer<FilesetContainer> fileset)
{
    if (_filesetsWithRequirementFailure.contains(revisionID))
        return false;
    _filesetsWithRequirementFailure.insert(revisionID, fileset);
    return true;
}

bool Catalog::QAdeleteFilesetWithDependencyFailure(uint revisionID)
{
    return _filesetsWithRequirementFailure.remove(revisionID) > 0;
}

bool Catalog::QAaddFilesetIdToSUFilesets(uint revisionID)
{
    // The set holds each ID once; false means it was there before.
    return manifestPlan().SUFilesets.insert(revisionID).second;
}

void Catalog::QAaddRevisionToDroppedInConflictRevisions(uint revisionID, uint conflictRevisionID, bool value)
{
    // The first conflict of a revision creates its entry; adding the same conflict again replaces
    // the value.
    manifestPlan().droppedInConflictRevisions[revisionID].conflictRevisions.insert(conflictRevisionID, value);
}

bool Catalog::filesetSetChanged() const { return manifestPlan().filesetSetChanged; }

void Catalog::setFilesetSetChanged(bool changed) { manifestPlan().filesetSetChanged = changed; }

bool Catalog::isSelectedByDefault(uint revisionID) const
{
    return portalOffer().revisionsSelectedByDefault.count(revisionID) > 0;
}

// A reference to the live map, not a copy: a reset empties it under a caller that still holds it.
const std::map<uint, gpb_kiosk::KioskFileset>& Catalog::kioskFilesets() const { return portalOffer().kioskFilesets; }

qint32 Catalog::modelNumber() const { return fileState().modelNumber; }

ucgid_t Catalog::userID() const { return fileState().userID; }

} // namespace HX
