// What an action's result code does to the action and its fileset: removal, a stored and
// reported status, a later retry, a fresh install sequence or a wait for the user to log out.
// Nothing here saves the catalog; the work-list pass does after each action.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/fileset/StatusMeaning.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QCoreApplication>

namespace HX {

namespace {
bool isUpdateType(ActionType type)
{
    return type == ActionType::updateFileset || type == ActionType::updateFilesetDependencies;
}
} // namespace

qint32 Catalog::delayTimeForError(int code) { return statusMeaning(code).retryDelay; }

void Catalog::processActionErrorCode(QList<uint>& logoutList, const std::shared_ptr<ActionContainer>& action,
                                     ErrorAndFilesetStatus code)
{
    // A relay wait holds back passive and delete actions only while it lasts.
    if (static_cast<int>(code) != kFSWaitingForDravik)
        action->delayed = false;
    if (code == kWorkSuccess || code == kWorkSkipped) {
        if (action->type != ActionType::downloadFiles)
            manifestPlan().filesetSetChanged = true;
        removeActionFromWorklist(action);
        if (code == kWorkSkipped)
            forgetRebootingFilesetsOf(action);
        return;
    }
    if (action->type == ActionType::makeFilesPassive || action->type == ActionType::deleteFiles)
        return;

    setFilesetRevisionStatus(action->filesetRevisionID, action->version, static_cast<FilesetStatusValue>(code), false,
                             action->associationID, __FILE__, __LINE__);
    using Failure = StatusMeaning::Failure;
    const StatusMeaning& meaning = statusMeaning(code);
    const qint32 delay = meaning.retryDelay;

    switch (meaning.failure) {
    case Failure::requirementsNotMet:
        LOG_INFO("The requirements for %1 were not met, download/activation cancelled.", action->filesetDescription());
        removeActionForFileset(action->filesetID);
        removeFilesetWithRequirementsFailure(action->filesetRevisionID);
        forgetRebootingFilesetsOf(action);
        break;
    case Failure::licenceRefused:
        LOG_INFO("Could not install VPP %1 - no token or no user or user not associated.", action->filesetDescription());
        removeActionFromWorklist(action);
        break;
    case Failure::willNotRetry:
        LOG_INFO("Will not try to install the %1 again, as requested by script.", action->filesetDescription());
        removeActionForFileset(action->filesetID);
        forgetRebootingFilesetsOf(action);
        break;
    default: break;
    }

    if (isUpdateType(action->type)) {
        if (_inventory.contains(action->filesetRevisionID)) {
            if (action->type == ActionType::updateFileset)
                postponeFilesetRevisionAction(ActionType::updateFileset, action->filesetRevisionID, delay);
            else
                postponeDownloadAndActivationTime(action->filesetRevisionID, delay);
        } else {
            // Not held any more: the update becomes a fresh install sequence.
            removeActionFromWorklist(action);
            const std::int64_t due = unitTestCurrentTime() + delay;
            for (ActionType type : {ActionType::checkRequirements, ActionType::updateFilesetDependencies,
                                    ActionType::downloadFiles, ActionType::activateFiles})
                addActionToWorklist(due, action->allowedTimeslot, type, action->filesetRevisionID, action->version,
                                    action->filesetID, true, action->name, action->revisionName, action->dependencies,
                                    action->associationID, action->distanceToTarget, true, action->rebootDeadline);
        }
    } else {
        // Waits for a relay (-5) and for the user's log-out (-51, 135) last as long as their
        // cause: a restart-bound install is never given up while the user stays logged in.
        switch (meaning.failure) {
        case Failure::waitForLogout:
            LOG_DEBUG("Postponing action:%1 on %2, version:%3 by %4 seconds...", toArg(action->type),
                      action->filesetDescription(), action->version, delay);
            logoutList.append(action->filesetRevisionID);
            break;
        case Failure::waitForRelay: {
            const std::int64_t oldTime = action->time;
            action->time = unitTestCurrentTime() + delay;
            postponeAllSimilarFilesetActivations(oldTime, action->time);
            StatusServer::instance()->setMoreDescriptiveStatusText(
                QCoreApplication::translate("HX::Catalog", "Waiting for Dravik - %1").arg(action->filesetDescription()));
            action->delayed = true;
            break;
        }
        case Failure::notOnServer:
            removeActionForFileset(action->filesetID);
            forgetRebootingFilesetsOf(action);
            StatusServer::instance()->setMoreDescriptiveStatusText(
                QCoreApplication::translate("HX::Catalog", "%1 (or one of its dependencies) not found on server")
                    .arg(action->filesetDescription()));
            break;
        case Failure::waitForHigherPriority:
            postponeFilesetRevisionAction(ActionType::activateFiles, action->filesetRevisionID, delay); break;
        case Failure::profileFailed:
            removeActionForFileset(action->filesetID);
            forgetRebootingFilesetsOf(action);
            break;
        default:
            if (!endFailedActivation(action, code))
                postponeDownloadAndActivationTime(action->filesetRevisionID, delay);
            break;
        }
    }
    if (static_cast<int>(code) != kFSWaitingForLogoutToActivate && delay != 0)
        LOG_DEBUG("Postpone action:%1 on %2, version:%3 by %4 seconds...", toArg(action->type),
                  action->filesetDescription(), action->version, delay);
}

bool Catalog::endFailedActivation(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code)
{
    // Waiting codes are negative; a positive one is the revision's status from now on.
    if (action->type != ActionType::activateFiles || static_cast<int>(code) <= 0)
        return false;
    const auto held = _inventory.value(action->filesetRevisionID);
    if (!held || canActivate(held, true) || canIgnoreActivationAction(held, 0, true))
        return false;
    LOG_WARN("[%1] Activating %2 failed with status %3; it leaves the work list until it is planned again",
             "processActionErrorCode", action->filesetDescription(), static_cast<int>(code));
    removeActionFromWorklist(action);
    forgetRebootingFilesetsOf(action);
    return true;
}

void Catalog::postponeFilesetRevisionAction(ActionType type, uint revisionID, qint32 seconds)
{
    workList().postpone(type, revisionID, seconds, unitTestCurrentTime());
}

void Catalog::postponeDownloadAndActivationTime(uint revisionID, qint32 seconds)
{
    for (ActionType type : {ActionType::checkRequirements, ActionType::updateFilesetDependencies,
                            ActionType::downloadFiles, ActionType::activateFiles})
        postponeFilesetRevisionAction(type, revisionID, seconds);
}

void Catalog::postponeAllSimilarFilesetActivations(std::int64_t oldTime, std::int64_t newTime)
{
    workList().moveActivationsDueAt(oldTime, newTime);
}

void Catalog::forgetRebootingFilesetsOf(const std::shared_ptr<ActionContainer>& action)
{
    const auto forget = [this](uint revision) {
        if (rebootPlan().rebootingFilesets.erase(revision))
            LOG_INFO("[%1] Fileset revision %2 will not be installed, it no longer needs a restart",
                     "forgetRebootingFilesetsOf", revision);
    };
    const auto installed = [this](uint revision) {
        const auto held = _inventory.value(revision);
        return held && (held->status == kFSActive || held->status == kFSInstalledSuccessfully);
    };
    if (!installed(action->filesetRevisionID))
        forget(action->filesetRevisionID);
    for (const ActionDependency& d : action->dependencies) {
        if (installed(d.filesetRevisionID))
            continue;
        const bool named = std::any_of(workList().worklist.begin(), workList().worklist.end(), [&](const auto& other) {
            return other
                && (other->filesetRevisionID == d.filesetRevisionID
                    || std::any_of(other->dependencies.begin(), other->dependencies.end(),
                                   [&](const ActionDependency& o) { return o.filesetRevisionID == d.filesetRevisionID; }));
        });
        if (!named)
            forget(d.filesetRevisionID);
    }
}

bool Catalog::isDependencyOfInstalledFilesets(uint revisionID) const
{
    const InstallTypeInfo info = manifestPlan().installTypeInfo.value(revisionID);
    if (!info.isDependency)
        return false;
    for (uint depending : info.dependingRevisions) {
        const auto held = _inventory.value(depending);
        if ((held && held->isActive()) || portalOffer().filesetsInstalledViaKiosk.count(depending))
            return true;
    }
    return false;
}

} // namespace HX
