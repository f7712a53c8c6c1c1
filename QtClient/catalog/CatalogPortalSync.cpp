// The catalog's half of the self-service portal: the state the portal shows, and the portal's
// requests turned into work-list actions.
//
// A request carries the portal's copy of the fileset it was shown. Only the revision and what is
// asked are taken from it: versions, dependencies, titles and the rest come from the catalog's
// own offer, and a request the offer does not allow at this moment is refused.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/InventoryClient.h"
#include "core/http/VPPRestClient.h"
#include "core/inventory/LoggedOnUsers.h"

#include <algorithm>
#include <unordered_set>

namespace HX {

namespace {

using gpb_kiosk::KioskFileset;

PrefManager* prefs() { return HXSingleton<PrefManager>::instance(); }

QString text(const std::string& s) { return QString::fromStdString(s); }

QString title(const KioskFileset& f) { return text(f.kiosk_info().title()); }

// Every state other than these two, including one added later, is shown as untracked.
gpb_kiosk::ControllerState::TrackingState trackingState(HXIClient::EState state)
{
    switch (state) {
    case HXIClient::EState::Tracked:
        return gpb_kiosk::ControllerState::Tracked;
    case HXIClient::EState::Missing:
        return gpb_kiosk::ControllerState::Missing;
    default:
        return gpb_kiosk::ControllerState::Untracked;
    }
}

// The fileset's dependencies in order, each revision once.
QList<ActionDependency> actionDependencies(const KioskFileset& f)
{
    QList<ActionDependency> out;
    std::unordered_set<uint> seen;
    for (const auto& d : f.dependencies()) {
        // insert reports in second whether the revision was new, so dependencies 7, 8, 7 become 7,
        // 8 and the version and fileset ID of the first 7 are the ones kept.
        if (seen.insert(d.fileset_revision_id()).second)
            out.append({d.fileset_revision_id(), d.version(), d.fileset_id()});
    }
    return out;
}

// Prefix for the log lines of the helpers below. It names the sync even when showOfferInPortal was
// the caller.
const char* kSync = "syncWithKioskController";
const char* kSyncSignature = "void HX::Catalog::syncWithKioskController(bool)";

// Writes the log entry and nothing more, so the caller has to skip the request itself. The answer
// comes as an int and is turned back into the enum to log its name.
void refuse(const KioskFileset& offered, const char* asked, int answer)
{
    LOG_WARN("[%1] Refusing to %2 revision %3 (%4): the kiosk offer answers %5", kSync, QLatin1String(asked),
             offered.fileset_revision_id(), title(offered),
             text(KioskFileset::KiokInstallability_Name(KioskFileset::KiokInstallability(answer))));
}

} // namespace

// What the portal asked for in one sync, and the revisions each kind of answer touched.
struct Catalog::PortalRequests {
    // The lists are filled by the controller and hold the portal's copies of the filesets, so
    // their contents are claims to be checked against the offer.
    KioskFilesetList toInstall, toUninstall, toReinstall, installFailed, handled;
    // Filled while the requests are answered, and read by publishOfferedState. A
    // default-constructed object stands for a pass without requests.
    std::unordered_set<uint> installSet, uninstallSet, reinstallSet, failedSet, handledSet;
};

// Without a connection for longer than the time-out, or unmanaged, the portal shows no offer.
void Catalog::clearOfferWhenServerLost(gpb_kiosk::ControllerState& state) const
{
    if (fileState().userID != 0) {
        // Goes negative when the clock was set back. The unsigned comparison below then sees a
        // huge number: an elapsed time of -5 becomes almost 2^64, which is above any time-out.
        const std::int64_t elapsed = unitTestCurrentTime() - portalOffer().lastTickleTime;
        // Two check-in intervals, but no less than 900 seconds: an interval of 120 gives 900, and
        // one of 600 gives 1200.
        const std::int64_t timeout = std::max<std::int64_t>(900, 2 * std::int64_t(prefs()->tickleInterval));
        LOG_DEBUG("[%1] Time elapsed from last catalog download (%2s), timeout value (%3s) ", kSync, elapsed, timeout);
        // A clock set back counts as the time-out passed.
        if (static_cast<std::uint64_t>(elapsed) > static_cast<std::uint64_t>(timeout)) {
            // Clears just the state to be shown. The catalog's own offer is kept and fills the
            // list again once the connection is back.
            state.clear_fileset();
            LOG_DEBUG("[%1] Server connection definitely lost: clear fileset for the kiosk", kSync);
        }
    } else {
        LOG_TRACE("[%1] The client is not managed by HX server, clearing filesets", kSync);
        state.clear_fileset();
    }
}

void Catalog::addUserProfiles(gpb_kiosk::ControllerState& state) const
{
    // The state began as a copy of the controller's current one, so the earlier profiles have to
    // go or each pass would append them again.
    state.clear_profiles();
    state.set_ignoreprofilesinfo(LoggedOnUsers::activeUser().isEmpty());
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        const QSharedPointer<FilesetContainer>& container = it.value();
        if (!container || !container->isUsersProfileFileset() || container->isMDMProfileFileset(2))
            continue;
        gpb_kiosk::ModelProfile* profile = state.add_profiles();
        *profile = container->getModelProfile();
        // Set after the assignment above, which replaces the whole message and would wipe the
        // count. A revision without a counter gets 0.
        profile->set_force_reinstall_count(fileState().filesetReinstallCounters.value(it.key(), 0));
    }
}

// The state the portal is to show, before its requests are answered.
gpb_kiosk::ControllerState Catalog::controllerStateToShow(bool inventoryOnly)
{
    StatusServer* status = StatusServer::instance();
    // Starts from what the controller holds, so fields that are not set here or by the later steps
    // keep their last value.
    gpb_kiosk::ControllerState state = _kioskServer->controller()->currentControllerState();
    state.set_allow_user_data_collection(_serverConnection->allowUserDataCollection());
    state.set_connected(_connected);
    const bool enrolled = status->isLoggedOn();
    state.set_enrolled(enrolled);
    // The lock is shown for an enrolled client only. When not logged on, clientLock is not even
    // asked.
    state.set_locked_status(enrolled && status->clientLock());
    state.set_tracking_state(trackingState(prefs()->deviceState));
    if (!_connected)
        clearOfferWhenServerLost(state);

    addUserProfiles(state);

    if (_connected) {
        // While connected, the list is rebuilt from the catalog's offer, and an inventory-only
        // client is left with an empty one. While disconnected, the previous list stays until the
        // time-out has passed.
        state.clear_fileset();
        if (!inventoryOnly) {
            // The loop writes into the catalog's own entries before copying them, so
            // filesetUninstallability later finds a current dependent_fileset_installed there.
            for (auto& [revision, offered] : portalOffer().kioskFilesets) {
                offered.set_dependent_fileset_installed(isDependencyOfInstalledFilesets(revision));
                // The hash keeps the counts apart from the offer, so an entry that was built anew
                // gets its last known count back.
                if (const auto count = portalOffer().kioskFilesetHash.find(revision);
                    count != portalOffer().kioskFilesetHash.end())
                    offered.set_download_count(count->second);
                *state.add_fileset() = offered;
            }
        }
    }
    return state;
}

void Catalog::noteLogout()
{
    KioskServerController* controller = _kioskServer->controller();
    if (controller->hasLoggedOut()) {
        LOG_INFO("[%1] kiosk reports user has logged out or pressed start installation", kSyncSignature);
        if (controller->takeStartInstallationRequest()) {
            bringRebootInstallActionsForward();
            rebootPlan().loggedOutTime = unitTestCurrentTime();
            // Lowers the count to 2 and never raises it: 5 becomes 2, while 1 stays 1.
            rebootPlan().rebootRequestCount = std::min(rebootPlan().rebootRequestCount, 2);
        }
        // Both flags are set for a plain logout as well as for a start of the installation.
        // publishRebootState reads them later in the same sync and may clear them again.
        rebootPlan().rebootInstallStartedByUser = true;
        rebootPlan().hasLoggedOut = true;
    }
}

// The offered entry of a request, or null (with the refusal logged).
const KioskFileset* Catalog::offeredFor(const KioskFileset& request, const char* asked) const
{
    // The pointer leads into the live offer map and is good for as long as the entry exists, so
    // callers should not keep it beyond the current request.
    const auto found = portalOffer().kioskFilesets.find(request.fileset_revision_id());
    if (found != portalOffer().kioskFilesets.end())
        return &found->second;
    LOG_WARN("[%1] Refusing to %2 revision %3: it is not offered in the kiosk", kSync, QLatin1String(asked),
             request.fileset_revision_id());
    return nullptr;
}

// Queues the offered revisions asked for; the installed offered revisions of the same filesets,
// which make way for them.
KioskFilesetList Catalog::installRequested(PortalRequests& requests)
{
    // Collected here and scheduled by uninstallRequested, since this method queues installations
    // and nothing else.
    KioskFilesetList ownUninstalls;
    for (const KioskFileset& request : requests.toInstall) {
        const uint revision = request.fileset_revision_id();
        // An activation already queued means the request was answered before. Skipping it keeps a
        // repeated request from queuing the three actions again.
        if (!getAllActions(revision, ActionType::activateFiles).isEmpty())
            continue;
        const KioskFileset* offered = offeredFor(request, "install");
        if (!offered)
            continue;
        // The answer is worked out now instead of read from the stored flag, which may be out of
        // date. An installed revision without an update answers Installed and is refused as well.
        if (const auto answer = filesetInstallability(*offered); answer != KioskFileset::Installable) {
            refuse(*offered, "install", answer);
            continue;
        }
        // A copy, so the values stay the same for all three actions even if one of the calls below
        // changes the offer.
        const KioskFileset f = *offered;
        const QList<ActionDependency> dependencies = actionDependencies(f);
        LOG_DEBUG("mdmInformationUpdated flag is set to false by sync with kiosk controller");
        licences().mdmInformationUpdated = false;
        const QString name = title(f);
        // The order is the order of the work: requirements, download, activation. All three carry
        // the same revision, version and dependencies, but the reboot deadline goes with the first
        // and the other two pass 0.
        addActionToWorklist(0, QByteArray(), ActionType::checkRequirements, revision, f.version(), f.fileset_id(),
                            false, name, QString(), dependencies, f.trigger_association_id(), f.distance(), false,
                            f.reboot_deadline_date());
        addActionToWorklist(0, QByteArray(), ActionType::downloadFiles, revision, f.version(), f.fileset_id(), false,
                            name, QString(), dependencies, f.trigger_association_id(), f.distance(), true, 0);
        addActionToWorklist(0, QByteArray(), ActionType::activateFiles, revision, f.version(), f.fileset_id(), false,
                            name, QString(), dependencies, f.trigger_association_id(), f.distance(), true, 0);
        requests.installSet.insert(revision);
        LOG_DEBUG("setting fileset for kiosk installation: %1", name);
        if (f.update_available())
            continue;
        // The offered revision of the same fileset that is installed makes way for this one.
        for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
            // Passes over the requested revision itself, null containers, other filesets and
            // revisions that are not in the offer. With revision 52 of fileset 5 requested and
            // revision 50 of it installed and offered, 50 is the one found.
            if (it.key() == revision || !it.value() || it.value()->filesetId != f.fileset_id()
                || portalOffer().kioskFilesets.count(it.key()) == 0)
                continue;
            // Built from the inventory entry with the revision, fileset ID, version and title. Its
            // dependencies stay empty.
            KioskFileset older;
            older.set_fileset_revision_id(it.key());
            older.set_fileset_id(it.value()->filesetId);
            older.set_version(it.value()->version);
            older.mutable_kiosk_info()->set_title(it.value()->name.toStdString());
            ownUninstalls.append(older);
            // One revision per request makes way: the search ends at the first match in the
            // inventory's order.
            break;
        }
    }
    return ownUninstalls;
}

void Catalog::scheduleUninstallForPortal(const KioskFileset& f, PortalRequests& requests)
{
    // A revision enters uninstallSet only if the uninstallation was accepted, so the portal is not
    // told of one that will not happen.
    if (!scheduleUninstallFileset(f))
        return;
    requests.uninstallSet.insert(f.fileset_revision_id());
    LOG_DEBUG("setting fileset for kiosk uninstallation: %1, fileset ID %2, revision ID %3", title(f), f.fileset_id(),
              f.fileset_revision_id());
}

void Catalog::uninstallRequested(PortalRequests& requests, const KioskFilesetList& ownUninstalls)
{
    for (const KioskFileset& request : requests.toUninstall) {
        const KioskFileset* offered = offeredFor(request, "uninstall");
        if (!offered)
            continue;
        const auto answer = filesetUninstallability(*offered);
        // Both parts matter: a revision can be held with a failed status, which also answers
        // NotInstalled but is refused below. The call here bypasses uninstallSet, so a cancelled
        // install is not shown as UNINSTALLING.
        if (answer == KioskFileset::NotInstalled && !_inventory.contains(request.fileset_revision_id())) {
            // Nothing is installed yet: only a queued portal install is cancelled.
            scheduleUninstallFileset(*offered);
            continue;
        }
        if (answer != KioskFileset::Uninstallable) {
            refuse(*offered, "uninstall", answer);
            continue;
        }
        scheduleUninstallForPortal(*offered, requests);
    }
    // These follow from an accepted install request, not from a wish to uninstall, so they are
    // scheduled without asking filesetUninstallability.
    for (const KioskFileset& own : ownUninstalls)
        scheduleUninstallForPortal(own, requests);
}

void Catalog::reinstallRequested(PortalRequests& requests)
{
    for (const KioskFileset& request : requests.toReinstall) {
        const KioskFileset* offered = offeredFor(request, "reinstall");
        if (!offered)
            continue;
        if (const auto answer = filesetReinstallability(*offered); answer != KioskFileset::Reinstallable) {
            refuse(*offered, "reinstall", answer);
            continue;
        }
        // The list names the dependencies the offered entry states itself, taken from the
        // catalog's copy and not from the request.
        QList<uint> dependencies;
        for (const auto& d : offered->dependencies())
            dependencies.append(d.fileset_revision_id());
        setTopFilesetAndDepsForReactivation({offered->fileset_revision_id(), dependencies});
        // Dependencies are marked along with the fileset, so those that are offered show REINSTALL
        // too. Reinstalling 30, which needs 31 and 32, puts 30, 31 and 32 into the set.
        requests.reinstallSet.insert(dependencies.cbegin(), dependencies.cend());
        requests.reinstallSet.insert(offered->fileset_revision_id());
    }
}

// Installs the portal ran and saw fail, and the requests it handled itself.
void Catalog::reportFailedInstalls(PortalRequests& requests)
{
    for (const KioskFileset& request : requests.installFailed) {
        const auto found = portalOffer().kioskFilesets.find(request.fileset_revision_id());
        // A failure is recorded even when the revision is no longer offered, since the
        // installation has already been tried. The catalog's entry is preferred, and the portal's
        // copy serves as the fallback.
        const KioskFileset& f = found != portalOffer().kioskFilesets.end() ? found->second : request;
        const uint revision = request.fileset_revision_id();
        LOG_FATAL("Kiosk failed to install fileset %1, fileset ID %2, revision ID %3: %4", title(f), f.fileset_id(),
                  revision, text(request.error_message()));
        requests.failedSet.insert(revision);
        // The version reported is that of the offer. Without an offered entry it is the
        // inventory's, and if the revision is not held either, the one in the request.
        uint version = f.version();
        if (const QSharedPointer<FilesetContainer> container = _inventory.value(revision)) {
            container->setStatus(kFSInstallFailed, 0);
            if (found == portalOffer().kioskFilesets.end())
                version = container->version;
        }
        sendFilesetStatus(kFSInstallFailed, revision, version, 0, f.trigger_association_id(), __FILE__, __LINE__);
    }

    // Handled requests are logged and noted, and no status is sent for them. The set makes
    // publishOfferedState leave their status alone.
    for (const KioskFileset& request : requests.handled) {
        const auto found = portalOffer().kioskFilesets.find(request.fileset_revision_id());
        const KioskFileset& f = found != portalOffer().kioskFilesets.end() ? found->second : request;
        LOG_INFO("Kiosk handled and set status to fileset %1, fileset ID %2, revision ID %3: %4", title(f),
                 f.fileset_id(), request.fileset_revision_id(), text(request.error_message()));
        requests.handledSet.insert(request.fileset_revision_id());
    }
}

// The status each offered fileset shows after the requests were answered.
void Catalog::publishOfferedState(gpb_kiosk::ControllerState& state, const PortalRequests& requests)
{
    // The first matching branch wins, so a revision in both installSet and uninstallSet shows as
    // waiting for installation. This changes the copies in the state, while the catalog's own
    // entries get their status from the inventory on the next refresh.
    for (KioskFileset& shown : *state.mutable_fileset()) {
        const uint revision = shown.fileset_revision_id();
        if (requests.installSet.count(revision)) {
            // Remembers the revision as installed through the portal. The entry goes when the
            // portal uninstalls it, or when forgetPortalInstallsNotOffered finds it withdrawn from
            // the manifests.
            portalOffer().filesetsInstalledViaKiosk.insert(revision);
            shown.set_status(KioskFileset::WAITING_FOR_INSTALLATION);
        } else if (requests.uninstallSet.count(revision)) {
            portalOffer().filesetsInstalledViaKiosk.erase(revision);
            shown.set_status(KioskFileset::UNINSTALLING);
        } else if (requests.reinstallSet.count(revision)) {
            shown.set_status(KioskFileset::REINSTALL);
        } else if (requests.failedSet.count(revision)) {
            shown.set_status(KioskFileset::INSTALL_FAILED);
        } else if (requests.handledSet.count(revision) || _inventory.contains(revision)) {
            // Keeps the status copied from the offer, which for a held revision came from the
            // inventory at the start of the pass.
            continue;
        } else if (const auto vpp = licences().vppInfo.constFind(revision); vpp != licences().vppInfo.cend()) {
            // A revision that is not held but has VPP information shows the state of its licence.
            shown.set_status(KioskServerController::convertFilesetStatusToKioskStatus(vpp->licenseStatus));
        } else {
            shown.set_status(KioskFileset::NOT_INSTALLED);
        }
    }
}

// Download counts come from the server at most once a check-in interval.
void Catalog::refreshDownloadCounts()
{
    // The interval is widened to 64 bits before the multiplication, as 120 seconds are already
    // 120000000000 ns, far beyond a 32-bit int.
    const qint64 intervalNs = qint64(prefs()->tickleInterval) * 1000000000LL;
    // A timer that was never started is invalid, so the first call fetches at once.
    if (!portalOffer().kioskSyncTimer.isValid() || portalOffer().kioskSyncTimer.nsecsElapsed() > intervalNs) {
        gpb_client::KioskFilesetInfoList counts;
        if (!_serverConnection->getKioskFilesetInfoList(counts)) {
            if (isShutdownRequested())
                LOG_INFO("[%1] The download counts were not fetched: the daemon is stopping", "refreshDownloadCounts");
            else
                LOG_FATAL("Error fetching kiosk fileset info from server");
        } else {
            for (const auto& info : counts.info()) {
                const auto offered = portalOffer().kioskFilesets.find(info.fsid());
                // Counts for revisions that are not offered are dropped, and the hash does not
                // grow with them.
                if (offered == portalOffer().kioskFilesets.end())
                    continue;
                offered->second.set_download_count(info.download_count());
                portalOffer().kioskFilesetHash[info.fsid()] = info.download_count();
            }
        }
        // Restarted after a failed fetch too, so a failing server is asked again after a full
        // interval and not on every sync.
        portalOffer().kioskSyncTimer.start();
    }
}

void Catalog::answerPortalRequests(gpb_kiosk::ControllerState& state, PortalRequests& requests)
{
    // Installs go first because they yield the revisions that have to make way, which
    // uninstallRequested needs.
    const KioskFilesetList ownUninstalls = installRequested(requests);
    uninstallRequested(requests, ownUninstalls);
    reinstallRequested(requests);
    reportFailedInstalls(requests);
    // Runs after all requests were answered, because it reads the sets the four steps above fill.
    publishOfferedState(state, requests);
    // The state already holds its copies of the offer, so counts fetched here are shown from the
    // next pass on.
    refreshDownloadCounts();
}

void Catalog::publishRebootState(gpb_kiosk::ControllerState& state, bool publish)
{
    // Either reason is enough for a reboot: filesets waiting for one, or a client upgrade that
    // requires it.
    if (!rebootPlan().rebootingFilesets.empty()) {
        state.set_should_reboot(true);
    } else {
        state.set_should_reboot(rebootPlan().upgradeReboot.required);
        // With no reboot left to ask for, an earlier logout has served its purpose and its flags
        // are cleared. A pass that does not publish leaves them for one that does.
        if (publish && !state.should_reboot()
            && (rebootPlan().hasLoggedOut || rebootPlan().rebootInstallStartedByUser
                || _kioskServer->controller()->hasLoggedOut()))
            clearLoggedOutState();
    }
    state.set_reboot_install_running(isRebootInstallRunning());
    if (!rebootPlan().rebootingFilesets.empty())
        LOG_DEBUG("[%1] There are %2 rebooting filesets, requesting reboot in new controller state", kSync,
                  static_cast<qulonglong>(rebootPlan().rebootingFilesets.size()));
    if (rebootPlan().upgradeReboot.required)
        LOG_DEBUG("[%1] Client upgrade to %2 is awaiting a reboot, requesting reboot in new controller state", kSync,
                  rebootPlan().upgradeReboot.version);
}

// An inventory-only client offers nothing in the portal; returns whether it is one.
bool Catalog::refreshPortalOffer()
{
    const bool inventoryOnly = prefs()->managementMode == HXIClient::EManagement_mode::InventoryOnly;
    // Emptied before the refresh below, which then has nothing to go through.
    if (inventoryOnly)
        portalOffer().kioskFilesets.clear();
    updateKioskFilesetsWithInventory();
    return inventoryOnly;
}

void Catalog::addServerSettings(gpb_kiosk::ControllerState& state)
{
    // Callers come here while connected only, so a disconnected portal keeps the deadlines and
    // settings of the last state.
    state.set_soft_reboot_deadline(getSmallestRebootDeadlineTime(kSoftReboot));
    state.set_forced_reboot_deadline(getSmallestRebootDeadlineTime(kHardReboot));
    *state.mutable_inventory_settings() = HXSingleton<InventoryClient>::instance()->configuration();
    *state.mutable_mdm_settings() = HXSingleton<VPPRestClient>::instance()->configuration();
}

// Shown as soon as the catalog has it: the pass's own sync waits for the pass's actions, and a
// resumed download can hold it for minutes, while the portal would show the server as
// unreachable and an empty offer. The restart state and the portal's requests are the sync's.
void Catalog::showOfferInPortal()
{
    if (_serverConnection->imagingMode())
        return;
    const bool inventoryOnly = refreshPortalOffer();
    // The flags are set on the offer before controllerStateToShow copies the entries, so what is
    // shown carries the fresh answers.
    if (!inventoryOnly)
        checkInstallabilityFlags();
    gpb_kiosk::ControllerState state = controllerStateToShow(inventoryOnly);
    if (_connected) {
        // With empty requests none of the request branches applies, and each fileset shows its
        // inventory status, its licence status or NOT_INSTALLED.
        if (!inventoryOnly)
            publishOfferedState(state, PortalRequests{});
        addServerSettings(state);
    }
    state.set_device_id(HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint().toStdString());
    ++portalOffer().timesShown;
    // The portal's outstanding requests are not cleared here and wait for the next sync to answer
    // them.
    _kioskServer->controller()->setCurrentControllerState(state);
}

// Builds the state, collects and answers the portal's requests, then adds the reboot state.
// Without publish the requests are answered all the same, but the state is not handed over and the
// requests stay outstanding, so answering has to cope with seeing them again.
void Catalog::syncWithKioskController(bool publish)
{
    if (_serverConnection->imagingMode())
        return;
    const bool inventoryOnly = refreshPortalOffer();

    KioskServerController* controller = _kioskServer->controller();
    gpb_kiosk::ControllerState state = controllerStateToShow(inventoryOnly);
    if (publish && !inventoryOnly)
        checkInstallabilityFlags();

    PortalRequests requests;
    // Sorts the portal's requests into the five lists. Nothing is queued until
    // answerPortalRequests has checked them against the offer.
    controller->analyzeRequestsAndDetermineActions(state, requests.toInstall, requests.toUninstall,
                                                   requests.toReinstall, requests.installFailed, requests.handled);
    // Has to run before publishRebootState, which looks at the logout flags set here.
    noteLogout();
    controller->setRebootInstallRunning(isRebootInstallRunning());

    if (_connected) {
        if (!inventoryOnly)
            answerPortalRequests(state, requests);
        addServerSettings(state);
    }

    publishRebootState(state, publish);
    state.set_device_id(HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint().toStdString());

    if (publish) {
        // The new state is handed over before the requests are dropped, so a request does not
        // vanish while the portal still shows the state from before its answer.
        controller->setCurrentControllerState(state);
        controller->clearOutstandingRequests();
    }
}

} // namespace HX
