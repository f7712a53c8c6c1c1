// One pass over the work list: every due action in work-list order, its result handed to the
// failure handling, the catalog saved after each; around the loop the reinstall requests, the
// shared "All Users" folder, the restart installation and the portal.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/ProfileHelper.h"

namespace HX {

namespace {

void resetProgress()
{
    StatusServer* status = StatusServer::instance();
    status->setCurrentProgressValue(0);
    status->setProgressMaximum(0);
    status->setFileName(QString());
}

// What a download or an activation returns when the shutdown flag cut it short.
constexpr int kCutByShutdown = kFSClientAboutToClose;

bool changesFilesets(ActionType type)
{
    return type == ActionType::activateFiles || type == ActionType::makeFilesPassive
        || type == ActionType::deleteFiles;
}

} // namespace

// What the actions of one pass leave for the steps after them.
struct Catalog::WorklistPass {
    QList<uint> logoutList;
    bool changed = false;
    bool failedRestartInstall = false;
};

void Catalog::processWorklist()
{
    LOG_TRACE("processWorkList()");
    if (!worklistPassMayRun())
        return;

    handleReactivations();
    if (HXSingleton<AllUsers>::instance()->prepareUserAttributes() && _connected)
        checkAllFilesets(false, false, false);

    const bool imaging = _serverConnection->imagingMode();
    if (!imaging) {
        refreshUpgradeRebootState(QString());
        checkForLoggedInUsers();
        syncWithKioskController(false);
    }

    const bool wasEmpty = workList().worklist.isEmpty();
    WorklistPass pass;
    if (!runDueActions(pass))
        return;
    if (!wasEmpty && workList().worklist.isEmpty())
        finishCompletedInstallations();

    if (!imaging)
        afterActionsRan(pass);
    else
        updateImagingMappings();
    workList().actionsTriedThisPass.clear();
}

// False when this tick runs no action: the client is not allowed, or the daemon is stopping
// (the catalog is saved first).
bool Catalog::worklistPassMayRun()
{
    HXSingleton<PrefManager>::instance()->readConfig(true, true);

    if (_kioskServer->controller()->currentControllerState().locked_status() != StatusServer::instance()->clientLock())
        syncWithKioskController(true);
    if (!_serverConnection->lastAllowed())
        return false;
    if (isShutdownRequested()) {
        LOG_INFO("[%1] About to Quit: saving the catalog....", "processWorklist");
        saveCatalog();
        _kioskServer->saveData();
        return false;
    }
    return true;
}

// Every entry of the sorted work list in turn; false when the daemon began to stop, and the
// pass ends there.
bool Catalog::runDueActions(WorklistPass& pass)
{
    if (!workList().worklist.isEmpty())
        LOG_DEBUG("... entering processWorkList for loop, _worklist.size = %1", workList().worklist.size());
    workList().sort();
    workList().actionsTriedThisPass.clear();

    const QList<std::shared_ptr<ActionContainer>> snapshot = workList().worklist;
    qsizetype hint = 0;
    for (const auto& entry : snapshot) {
        // An earlier action's result handling may have taken it out.
        const qsizetype at = workList().indexOf(entry.get(), hint);
        if (at < 0)
            continue;
        hint = at;
        const std::shared_ptr<ActionContainer> action = workList().worklist[at];
        if (!action) {
            LOG_DEBUG("... action is 0");
            resetProgress();
            break;
        }
        if (!runOneAction(action, pass)) {
            workList().actionsTriedThisPass.clear();
            return false;
        }
    }
    return true;
}

// One action and the handling of its result; false when the daemon began to stop.
bool Catalog::runOneAction(const std::shared_ptr<ActionContainer>& action, WorklistPass& pass)
{
    LOG_DEBUG("Processing: start action: %1", action->description());
    const std::int64_t dueTime = action->time;
    const std::int64_t now = unitTestCurrentTime();
    const FilesetContainerPtr revision = _inventory.value(action->filesetRevisionID);
    const FilesetStatusValue statusBefore = revision ? revision->status : FilesetStatusValue(0);
    const bool activeBefore = revision && revision->filesActive;
    const ErrorAndFilesetStatus code = processAction(action);
    LOG_DEBUG("Processing: end action %1 result: %2", action->description(), static_cast<int>(code));
    if (static_cast<int>(code) == kFSDependencyDownloadFailed)
        LOG_DEBUG("Download of dependencies failed");
    if (code == kCutByShutdown && isShutdownRequested()) {
        keepInterruptedAction(action, revision, statusBefore, activeBefore);
        return false;
    }

    if (code == kWorkNotDue) {
        if (dueTime <= now && isRebootInstallAction(action))
            workList().actionsTriedThisPass.insert(action.get());
        return true;
    }
    handleActionResult(action, code, pass);
    if (isShutdownRequested()) {
        LOG_INFO("[%1] About to Quit: stop processing the WorkList", "processWorklist");
        return false;
    }
    return true;
}

// The action gave up because the daemon is stopping (a download cut, a script stopped), not
// because it failed: as a failure its status would disable the revision for good. The revision
// keeps the status it had before, the action stays due, and the next start does it again (a
// download resumes from the bytes on disk).
void Catalog::keepInterruptedAction(const std::shared_ptr<ActionContainer>& action,
                                    const FilesetContainerPtr& revision, FilesetStatusValue statusBefore,
                                    bool activeBefore)
{
    LOG_INFO("[%1] About to Quit: %2 was interrupted and runs again at the next start", "processWorklist",
             action->description());
    if (revision && _inventory.value(action->filesetRevisionID) == revision) {
        revision->setStatus(statusBefore, 0);
        revision->filesActive = activeBefore;
    }
    saveCatalog();
}

void Catalog::handleActionResult(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code,
                                 WorklistPass& pass)
{
    if (code == kWorkSuccess && changesFilesets(action->type))
        pass.changed = true;
    resetProgress();
    if (isRebootInstallAction(action) && (code == kWorkSuccess || code == kWorkSkipped))
        rebootPlan().loggedOutTime = unitTestCurrentTime();
    if (rebootPlan().hasLoggedOut && isFailedRebootInstall(action, code)) {
        pass.failedRestartInstall = true;
        LOG_INFO("[%1] Installation of %2 failed before the reboot", "processWorklist", action->filesetDescription());
    }
    processActionErrorCode(pass.logoutList, action, code);
    // An inventory-only client refuses passive and delete actions of non-critical revisions
    // on every tick; that refusal changes nothing, so the file is not rewritten for it.
    const bool unchangedRefusal = code == kWorkInventoryOnly
        && (action->type == ActionType::makeFilesPassive || action->type == ActionType::deleteFiles);
    if (!unchangedRefusal)
        saveCatalog();
}

// The work list has just become empty.
void Catalog::finishCompletedInstallations()
{
    LOG_INFO("Installation(s) Completed.");
    HXSingleton<AllUsers>::instance()->deleteAllUsersDir();
    if (workList().fullStatusNeeded) {
        LOG_INFO("Sending full status update.");
        workList().fullStatusNeeded = false;
        sendFullStatus();
    }
}

void Catalog::afterActionsRan(const WorklistPass& pass)
{
    if (mdmEnrolled())
        updateMacMDMInformation(false, false);
    if (postponeRebootFilesetsActivationTime(pass.logoutList))
        saveCatalog();
    releaseUserIfRebootInstallStopped(pass.failedRestartInstall);
    if (isRebootDue())
        requestDueReboot();
    syncWithKioskController(true);
    if (pass.changed && !manifestPlan().manifestPaths.isEmpty())
        updateWorklistFromManifests();
}

void Catalog::requestDueReboot()
{
    if (!mayRequestReboot()) {
        LOG_DEBUG("[%1] The restart keeps failing, waiting for Start Installation or for the next retry",
                  "processWorklist");
        return;
    }
    LOG_INFO("[%1] Requesting reboot, there are %2 rebooting filesets%3", "processWorklist",
             rebootPlan().rebootingFilesets.size(),
             rebootPlan().upgradeReboot.required ? QStringLiteral(" and a client upgrade awaiting a reboot")
                                                 : QString());
    bool restarted = false;
    if (rebootHook)
        restarted = rebootHook(rebootPlan().rebootNeedsAuthRestart);
    else
        LOG_WARN("[%1] No restart is possible from here", "processWorklist");
    if (rebootPlan().noteRestartRequest(restarted, unitTestCurrentTime()))
        LOG_WARN("[%1] The restart failed %2 times: the Kiosk gets its restart dialog back, Start "
                 "Installation tries again (every %3 s with nobody logged in)",
                 "processWorklist", rebootPlan().rebootRequestCount, kRebootRetrySeconds);
}

} // namespace HX
