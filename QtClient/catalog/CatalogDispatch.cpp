// Running one work-list action: the gates before it, the handler of each action type and the
// predicates that decide from a held revision's status what may be skipped.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/catalog/IcalUtilities.h"
#include "QtClient/fileset/StatusMeaning.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/DownloadStop.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/ProfileHelper.h"

#include <array>

namespace HX {

namespace {

constexpr std::array<ActionType, 3> actionTypesToCheck{ActionType::checkRequirements, ActionType::downloadFiles,
                                                       ActionType::activateFiles};

constexpr quint32 kMacOSMDMUpdateSubType = 40;

ErrorAndFilesetStatus code(int value) { return static_cast<ErrorAndFilesetStatus>(value); }
FilesetStatusValue status(int value) { return static_cast<FilesetStatusValue>(value); }

QString describe(const QSharedPointer<FilesetContainer>& c) { return c->getNameOrIdOrBoth(true); }

QString dependencyList(const QList<ActionDependency>& dependencies)
{
    QStringList parts;
    for (const auto& d : dependencies)
        parts << toArg(d);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// ---- predicates ----

bool canDownload(const QSharedPointer<FilesetContainer>& c)
{
    const bool result = statusMeaning(c->status).mayDownload;
    if (result)
        LOG_DEBUG("Download of %1 enabled, status: %2", describe(c), static_cast<int>(c->status));
    else
        LOG_DEBUG("Download of %1 disabled, status: %2", describe(c), static_cast<int>(c->status));
    return result;
}

bool canActivate(const QSharedPointer<FilesetContainer>& c, bool quiet)
{
    bool result = false;
    switch (statusMeaning(c->status).mayActivate) {
    case StatusMeaning::Activation::yes: result = true; break;
    case StatusMeaning::Activation::whenUpdateAvailable:
        result = c->updateAvailable;
        if (!quiet)
            LOG_DEBUG("[%1] activated fileset:%2, updateAvailable:%3", "canActivate", describe(c),
                      c->updateAvailable ? 1 : 0);
        break;
    case StatusMeaning::Activation::no: break;
    }
    if (!quiet) {
        if (result)
            LOG_DEBUG("Activation enabled for %1, status: %2", describe(c), static_cast<int>(c->status));
        else
            LOG_DEBUG("Activation disabled for %1, status: %2", describe(c), static_cast<int>(c->status));
    }
    return result;
}

bool canIgnoreActivationAction(const QSharedPointer<FilesetContainer>& c, uint version, bool quiet)
{
    if (version != 0 && version != c->version)
        return false;
    bool result = false;
    switch (statusMeaning(c->status).installed) {
    case StatusMeaning::Installed::unlessUpdateAvailable: result = !c->updateAvailable; break;
    case StatusMeaning::Installed::byAppLink: {
        if (!c->containerProcessed)
            c->processFilesetContainer();
        const bool enrolled = c->catalog ? c->catalog->mdmEnrolled() : ProfileHelper::isMDMEnrolled();
        switch (FilesetPropertyTools::getIOSAppLinkType(c->properties())) {
        case 1: case 3: case 4: result = enrolled; break;
        case 2: result = false; break;
        default: result = true; break;
        }
        break;
    }
    case StatusMeaning::Installed::yes: result = true; break;
    case StatusMeaning::Installed::no: break;
    }
    if (!quiet) {
        if (result)
            LOG_DEBUG("Skipping activation of %1 as it is already active (status: %2)", describe(c),
                      static_cast<int>(c->status));
        else
            LOG_DEBUG("Activation not ignored for %1 (status: %2)", describe(c), static_cast<int>(c->status));
    }
    return result;
}

bool canIgnoreDownloadAction(const QSharedPointer<FilesetContainer>& c, uint version)
{
    if (version != 0 && version != c->version)
        return false;
    const bool result = c->status == kFSDownloaded || canIgnoreActivationAction(c, version, true);
    if (result)
        LOG_DEBUG("Skipping download of %1 as it is not necessary (status: %2)", describe(c), static_cast<int>(c->status));
    else
        LOG_DEBUG("Not skipping download of %1 as it is necessary (status: %2)", describe(c),
                  static_cast<int>(c->status));
    return result;
}

bool canSkipDownloadingFiles(const QSharedPointer<FilesetContainer>& c, uint version)
{
    const PListDocument& properties = c->properties();
    if (c->status == kFSSkipped || FilesetPropertyTools::filesetSubType(properties) == kMacOSMDMUpdateSubType
        || FilesetPropertyTools::isDDMAsset(properties) || FilesetPropertyTools::isDDMConfiguration(properties)
        || FilesetContainer::isProfileFileset(properties) || c->isMacITunesAppFileset())
        return true;
    return canIgnoreDownloadAction(c, version);
}

bool isMDMProfileFileset(const Catalog::Inventory& inventory, uint revisionID)
{
    const auto c = inventory.value(revisionID);
    if (!c)
        return false;
    return c->isMDMProfileFileset(1) || c->isMDMProfileFileset(2);
}

// ---- operations, replaceable in tests ----

bool Catalog::mdmEnrolled() const
{
    return operationsForTests.isMDMEnrolled ? operationsForTests.isMDMEnrolled() : ProfileHelper::isMDMEnrolled();
}

bool Catalog::scheduleAllowed(const QByteArray& timeslot) const
{
    return operationsForTests.isScheduleAllowed ? operationsForTests.isScheduleAllowed(timeslot)
                                                : IcalUtilities::isScheduleAllowed(timeslot, false);
}

ErrorAndFilesetStatus Catalog::opDownloadFilesetContainer(uint revision, uint version, uint filesetID,
                                                          const QString& name, const QString& revisionName,
                                                          std::int64_t rebootDeadline, uint associationID,
                                                          uint distanceToTarget)
{
    if (operationsForTests.actionDownloadFilesetContainer)
        return operationsForTests.actionDownloadFilesetContainer(revision, version, filesetID, name, revisionName,
                                                                 rebootDeadline, associationID, distanceToTarget);
    return actionDownloadFilesetContainer(revision, version, filesetID, name, revisionName, rebootDeadline, associationID,
                                          distanceToTarget);
}

ErrorAndFilesetStatus Catalog::opDownloadNewFilesetContainer(uint revision, uint version, uint filesetID)
{
    if (operationsForTests.actionDownloadNewFilesetContainer)
        return operationsForTests.actionDownloadNewFilesetContainer(revision, version, filesetID);
    FilesetContainerPtr unused;
    return actionDownloadNewFilesetContainer(revision, version, filesetID, unused);
}

ErrorAndFilesetStatus Catalog::opDownloadFilesetFiles(uint revision, uint version)
{
    if (operationsForTests.actionDownloadFilesetFiles)
        return operationsForTests.actionDownloadFilesetFiles(revision, version);
    return actionDownloadFilesetFiles(revision, version);
}

ErrorAndFilesetStatus Catalog::opActivateFileset(uint revision, bool asDependency, uint associationID)
{
    if (operationsForTests.actionActivateFileset)
        return operationsForTests.actionActivateFileset(revision, asDependency, associationID);
    return actionActivateFileset(revision, asDependency, associationID);
}

ErrorAndFilesetStatus Catalog::opMakeFilesetPassive(uint revision, uint version, uint filesetID)
{
    if (operationsForTests.actionMakeFilesetPassive)
        return operationsForTests.actionMakeFilesetPassive(revision, version, filesetID);
    return actionMakeFilesetPassive(revision, version, filesetID);
}

ErrorAndFilesetStatus Catalog::opDeleteFileset(uint revision, uint version, uint filesetID)
{
    if (operationsForTests.actionDeleteFileset)
        return operationsForTests.actionDeleteFileset(revision, version, filesetID);
    return actionDeleteFileset(revision, version, filesetID);
}

ErrorAndFilesetStatus Catalog::opMergeFilesetChanges(uint revision, uint version, uint filesetID)
{
    if (operationsForTests.mergeFilesetChanges)
        return operationsForTests.mergeFilesetChanges(revision, version, filesetID);
    return mergeFilesetChanges(revision, version, filesetID);
}

bool Catalog::opIsInstalledByPackageManager(uint revision)
{
    if (operationsForTests.isInstalledByPackageManager)
        return operationsForTests.isInstalledByPackageManager(revision);
    return isInstalledByPackageManager(revision);
}

// ---- dispatch ----

ErrorAndFilesetStatus Catalog::processAction(const std::shared_ptr<ActionContainer>& action)
{
    const std::int64_t now = unitTestCurrentTime();
    if (action->time > now) {
        LOG_DEBUG("Not processing the action type %1 for %2 yet. Still waiting %3 seconds.", toArg(action->type),
                  action->filesetDescription(), action->time - now);
        return kWorkNotDue;
    }
    if (std::find(actionTypesToCheck.begin(), actionTypesToCheck.end(), action->type) != actionTypesToCheck.end()
        && !scheduleAllowed(action->allowedTimeslot)) {
        LOG_DEBUG("[%1] Not processing the action type %2 for %3 yet because is not allowed by schedule",
                  "processAction", toArg(action->type), action->filesetDescription());
        return kWorkNotDue;
    }
    const auto held = inventoryFileset(action->filesetRevisionID);
    if (HXSingleton<PrefManager>::instance()->managementMode == HXIClient::EManagement_mode::InventoryOnly && held
        && !held->isCritical())
        return kWorkInventoryOnly;

    const bool mdmOsUpdate = held && FilesetPropertyTools::filesetSubType(held->properties()) == kMacOSMDMUpdateSubType;
    bool mdmProfile = isMDMProfileFileset(_inventory, action->filesetRevisionID);
    for (int i = 0; !mdmProfile && i < action->dependencies.size(); ++i)
        mdmProfile = isMDMProfileFileset(_inventory, action->dependencies[i].filesetRevisionID);
    const bool storeApp = held && held->isMacITunesAppFileset();
    const bool ddmConfig = held && FilesetPropertyTools::isDDMConfiguration(held->properties());

    switch (action->type) {
    case ActionType::checkRequirements: return processCheckRequirementsAction(action);
    case ActionType::downloadFiles:
        if (mdmOsUpdate)
            licences().mdmInfoDirty = action->initialTime != 0;
        return processDownloadFilesAction(action);
    case ActionType::activateFiles: {
        const ErrorAndFilesetStatus r = processActivateFilesAction(action);
        if (r == kWorkNotDue && !licences().mdmInformationUpdated)
            licences().mdmInfoDirty |= storeApp;
        else if (r == kWorkSuccess)
            licences().mdmInfoDirty |= storeApp || mdmOsUpdate || ddmConfig || mdmProfile;
        return r;
    }
    case ActionType::makeFilesPassive:
        licences().mdmInfoDirty |= storeApp || ddmConfig || mdmProfile;
        return processMakeFilesPassiveAction(action);
    case ActionType::deleteFiles:
        licences().mdmInfoDirty |= storeApp || ddmConfig || mdmProfile;
        return processDeleteFilesAction(action);
    case ActionType::updateFileset:
        licences().mdmInfoDirty |= storeApp || ddmConfig || mdmProfile;
        return processUpdateFilesAction(action);
    case ActionType::updateFilesetDependencies: return processUpdateDependenciesAction(action);
    }
    return code(-1);
}

bool Catalog::canIgnoreCheckRequirements(uint revision, uint version) const
{
    const QString start = QStringLiteral("Check requirements for fileset (revision ID %1)").arg(revision);
    const auto held = _inventory.value(revision);
    if (!held) {
        LOG_DEBUG("%1 not skipped. Proceeding to check them. (status: not yet in inventory)", start);
        return false;
    }
    if (canIgnoreDownloadAction(held, version)) {
        LOG_DEBUG("%1 %2. (status: %3)", start, QStringLiteral("skipped (already satisfied)"),
                  static_cast<int>(held->status));
        return true;
    }
    const bool result = canIgnoreActivationAction(held, version, false);
    LOG_DEBUG("%1 %2", start,
              result ? QStringLiteral("skipped (already satisfied)")
                     : QStringLiteral("not skipped. Proceeding to check them"));
    return result;
}

ErrorAndFilesetStatus Catalog::processCheckRequirementsAction(const std::shared_ptr<ActionContainer>& action)
{
    int r = 0;
    const uint association = action->associationID;
    if (!action->dependencies.isEmpty())
        LOG_DEBUG("... Downloading the fileset containers of %2 dependencies for %1", action->filesetDescription(),
                  action->dependencies.size());
    const QList<ActionDependency> dependencies = action->dependencies;
    for (const ActionDependency& d : dependencies) {
        LOG_DEBUG("... about to call actionDownloadFilesetContainer for fileset ID %1, revision ID %2", d.filesetID,
                  d.filesetRevisionID);
        if (r != 0) {
            // An earlier dependency failed: this one is not tried and its script results go.
            fileState().scriptStatus.remove(d.filesetRevisionID);
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(130), false, association, __FILE__,
                                     __LINE__);
            continue;
        }
        if (canIgnoreCheckRequirements(d.filesetRevisionID, d.version)) {
            LOG_DEBUG("Skipping requirements check for fileset ID %1, revision ID %2, version %3 as the requirements "
                      "are already satisfied",
                      d.filesetID, d.filesetRevisionID, d.version);
            continue;
        }
        const int c = opDownloadFilesetContainer(d.filesetRevisionID, d.version, d.filesetID, QString(), QString(), 0,
                                                 association, action->distanceToTarget);
        if (c == 0) {
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(1024), false, association, __FILE__,
                                     __LINE__);
        } else if (c == kFSSkipped) {
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(210), false, association, __FILE__,
                                     __LINE__);
        } else if (c == kFSAssociated) {
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(14), false, association, __FILE__,
                                     __LINE__);
            return code(14);
        } else if (cutByStop(c)) {
            return code(kFSClientAboutToClose); // cut by the stop, not failed: the whole action runs again
        } else {
            LOG_WARN("... Downloading fileset container of dependency fileset ID %1, revision %2, version %3 failed "
                     "(error code: %4 - %5)",
                     d.filesetID, d.filesetRevisionID, d.version, c, convertStatusToString(c, 2, true));
            removeFilesetWithRequirementsFailure(d.filesetRevisionID);
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(c), false, association, __FILE__,
                                     __LINE__);
            r = kFSDependencyDownloadFailed;
        }
    }
    if (r == kFSDependencyDownloadFailed)
        return code(kFSDependencyDownloadFailed);
    LOG_DEBUG("... about to call actionDownloadFilesetContainer for %1, association ID %2",
              action->filesetDescription(), association);
    if (canIgnoreCheckRequirements(action->filesetRevisionID, 0)) {
        LOG_DEBUG("Skipping requirements check for %1, version %2 as the requirements are already satisfied",
                  action->filesetDescription(), action->version);
        return code(r);
    }
    r = opDownloadFilesetContainer(action->filesetRevisionID, action->version, action->filesetID, action->name,
                                   action->revisionName, action->rebootDeadline, association,
                                   action->distanceToTarget);
    // Cut by the stop (the container's download, a requirement script): no status to store.
    if (cutByStop(r))
        return code(kFSClientAboutToClose);
    if (const auto held = _inventory.value(action->filesetRevisionID)) {
        const PListDocument& properties = held->properties();
        const quint32 subType = FilesetPropertyTools::filesetSubType(properties);
        if (FilesetPropertyTools::isLegacySoftwareUpdate(properties) && subType != kMacOSMDMUpdateSubType) {
            r = 220;
        } else if (subType == kMacOSMDMUpdateSubType && !mdmEnrolled()) {
            LOG_INFO("Cannot install Mac MDM OS update fileset %2 (#%1) on this mac which has this feature disabled",
                     held->revisionId, held->name);
            r = 113;
        }
        setFilesetRevisionStatus(held->revisionId, held->version, status(r == 0 ? 1024 : r), false, association,
                                 __FILE__, __LINE__);
    }
    return code(r);
}

ErrorAndFilesetStatus Catalog::processDownloadFilesAction(const std::shared_ptr<ActionContainer>& action)
{
    QSharedPointer<FilesetContainer> held = inventoryFileset(action->filesetRevisionID);
    if (!held)
        held = _deferredInventory.value(action->filesetRevisionID);
    if (!held) {
        LOG_DEBUG("Downloading: %1, version %2 is not in the inventory, trying later", action->filesetDescription(),
                  action->version);
        return kWorkNotDue;
    }
    if (canDownload(held)) {
        setFilesetRevisionStatus(held->revisionId, held->version, status(2), false, held->associationId, __FILE__,
                                 __LINE__);
    } else {
        if (canIgnoreDownloadAction(held, 0)) {
            LOG_DEBUG("Download of %1, version %2 is not necessary. Returning OK", action->filesetDescription(),
                      action->version);
            return kWorkSuccess;
        }
        if (!canSkipDownloadingFiles(held, 0))
            return kWorkNotDue;
        LOG_DEBUG("Download of %1, version %2 skipped. Downloading its dependencies.", action->filesetDescription(),
                  action->version);
    }
    int r = 0;
    if (!action->dependencies.isEmpty()) {
        LOG_DEBUG("... Downloading %2 dependencies for %1", action->filesetDescription(), action->dependencies.size());
        for (const ActionDependency& d : action->dependencies) {
            LOG_DEBUG("... about to call actionDownloadFileset for fileset ID %1, revision ID %2, version %3",
                      d.filesetID, d.filesetRevisionID, d.version);
            const auto dep = _inventory.value(d.filesetRevisionID);
            if (dep && canSkipDownloadingFiles(dep, d.version)) {
                LOG_DEBUG("Download of dependency fileset ID %1, revision ID %2, version %3 is not necessary.",
                          d.filesetID, d.filesetRevisionID, d.version);
            } else {
                const int c = opDownloadFilesetFiles(d.filesetRevisionID, d.version);
                if (cutByStop(c))
                    return code(kFSClientAboutToClose); // no failure: the action runs again at the next start
                if (c != 0) {
                    LOG_WARN("... Downloading dependency fileset ID %1, revision ID %2, version %3 failed (error %4)",
                             d.filesetID, d.filesetRevisionID, d.version, c);
                    setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(c), false, action->associationID,
                                             __FILE__, __LINE__);
                    r = 130;
                    break;
                }
            }
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(3), false, action->associationID,
                                     __FILE__, __LINE__);
        }
    }
    if (r == 0) {
        action->dependencies.clear();
        if (held->status == kFSSkipped)
            return kWorkSkipped;
        LOG_DEBUG("... about to call actionDownloadFileset for %1", action->filesetDescription());
        r = opDownloadFilesetFiles(action->filesetRevisionID, action->version);
        // Cut by the stop: nothing failed, the revision keeps its status and the action its time.
        if (cutByStop(r))
            return code(kFSClientAboutToClose);
    } else {
        setFilesetRevisionStatus(action->filesetRevisionID, action->version, status(130), true, action->associationID,
                                 __FILE__, __LINE__);
    }
    if (r == 0 && held->status == kFSDownloading)
        setFilesetRevisionStatus(held->revisionId, held->version, status(3), true, held->associationId, __FILE__,
                                 __LINE__);
    else if (r != 0)
        LOG_WARN("Downloading %1, version %2 failed with error %3", action->filesetDescription(), action->version, r);
    return code(r);
}

ErrorAndFilesetStatus Catalog::processActivateFilesAction(const std::shared_ptr<ActionContainer>& action)
{
    const auto held = inventoryFileset(action->filesetRevisionID);
    if (!held) {
        LOG_DEBUG("Activation: %1, version %2 is not in the inventory, trying later", action->filesetDescription(),
                  action->version);
        return kWorkNotDue;
    }
    // A revision whose postflight scripts did not end when the daemon last ran is activated
    // (its scripts run again) whatever status was saved before them.
    const bool postflightUnfinished = held->scriptPhaseThatDidNotEnd(kActivationStatePostflight).has_value();
    if (!postflightUnfinished && !canActivate(held, false)) {
        if (canIgnoreActivationAction(held, 0, false)) {
            LOG_DEBUG("Activation not necessary for %1, version %2. Returning OK", action->filesetDescription(),
                      action->version);
            return kWorkSuccess;
        }
        if (held->status != kFSSkipped)
            return kWorkNotDue;
        LOG_DEBUG("Skipping activation of %1, as requested by requirements script (status: %2), yet activating its "
                  "dependencies.",
                  action->filesetDescription(), static_cast<int>(held->status));
    }
    int r = 0;
    LOG_DEBUG("... Activating dependencies for %1", action->filesetDescription());
    // Finished dependencies leave the action, so a later attempt starts at the first one not done;
    // the walk is over a copy.
    const QList<ActionDependency> dependencies = action->dependencies;
    for (const ActionDependency& d : dependencies) {
        LOG_DEBUG("... about to call actionActivateFileset for fileset ID %1, revision ID %2, version %3", d.filesetID,
                  d.filesetRevisionID, d.version);
        const auto dep = _inventory.value(d.filesetRevisionID);
        if (!dep) {
            LOG_DEBUG("Activation: dependency fileset ID %1, revision ID %2, version %3 is not in the inventory, trying "
                      "later",
                      d.filesetID, d.filesetRevisionID, d.version);
            return kWorkNotDue;
        }
        dep->_dependentRevisions.insert(action->filesetRevisionID);
        if (dep->status == kFSSkipped || canIgnoreActivationAction(dep, d.version, true)) {
            LOG_DEBUG("Activation of dependency fileset ID %1, revision ID %2, version %3 not necessary. Returning OK",
                      d.filesetID, d.filesetRevisionID, d.version);
            action->dependencies.removeOne(d);
            continue;
        }
        if (dep->status == kFSInstallFailed && opIsInstalledByPackageManager(d.filesetRevisionID))
            return kWorkNotDue;
        const int c = opActivateFileset(d.filesetRevisionID, true, action->associationID);
        if (c == 0) {
            action->dependencies.removeOne(d);
            continue;
        }
        if (c == kWorkNotDue)
            return kWorkNotDue;
        LOG_WARN("Activating dependency fileset ID %1, revision ID %2, version %3 failed", d.filesetID,
                 d.filesetRevisionID, d.version);
        if (c == kFSWaitingForLogoutToActivate) {
            r = 135;
        } else {
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(c), false, action->associationID,
                                     __FILE__, __LINE__);
            r = 131;
        }
        setFilesetRevisionStatus(action->filesetRevisionID, action->version, status(r), false, action->associationID,
                                 __FILE__, __LINE__);
        break;
    }
    if (r == 0) {
        if (static_cast<int>(held->status) == 210)
            return kWorkSkipped;
        LOG_DEBUG("... about to call actionActivateFileset for %1", action->filesetDescription());
        r = opActivateFileset(action->filesetRevisionID, false, action->associationID);
    }
    if (r != 0 && r != kWorkNotDue)
        LOG_WARN("Activating %1, version %2, dependencies [%3] %4", action->filesetDescription(), action->version,
                 dependencyList(action->dependencies),
                 r == kFSWaitingForLogoutToActivate ? QStringLiteral("delayed, waiting for user to log out")
                                                    : QStringLiteral("failed"));
    return code(r);
}

namespace {
bool anyDelayed(const QList<std::shared_ptr<ActionContainer>>& worklist)
{
    return std::any_of(worklist.begin(), worklist.end(), [](const auto& a) { return a && a->delayed; });
}
} // namespace

ErrorAndFilesetStatus Catalog::processMakeFilesPassiveAction(const std::shared_ptr<ActionContainer>& action)
{
    LOG_DEBUG("... about to call actionMakeFilesetPassive for %1", action->filesetDescription());
    if (anyDelayed(workList().worklist))
        return kWorkNotDue;
    LOG_DEBUG("... make files passive dependencies for %1", action->filesetDescription());
    for (const ActionDependency& d : action->dependencies) {
        LOG_DEBUG("... about to call actionMakeFilesetPassive for fileset ID %1, revision ID %2", d.filesetID,
                  d.filesetRevisionID);
        if (const auto dep = _inventory.value(d.filesetRevisionID)) {
            dep->_dependentRevisions.erase(action->filesetRevisionID);
            if (!dep->_dependentRevisions.empty())
                continue;
        }
        opMakeFilesetPassive(d.filesetRevisionID, d.version, d.filesetID);
    }
    if (const auto held = _inventory.value(action->filesetRevisionID); held && !held->_dependentRevisions.empty()) {
        const uint ownRank = manifestPlan().revisionRanks[action->filesetRevisionID];
        for (uint other : held->_dependentRevisions) {
            if (ownRank < manifestPlan().revisionRanks[other])
                return kWorkSuccess;
        }
    }
    return opMakeFilesetPassive(action->filesetRevisionID, action->version, action->filesetID);
}

ErrorAndFilesetStatus Catalog::processDeleteFilesAction(const std::shared_ptr<ActionContainer>& action)
{
    LOG_DEBUG("... about to delete %1, making it passive first", action->filesetDescription());
    if (anyDelayed(workList().worklist))
        return kWorkNotDue;
    LOG_DEBUG("... deleting files dependencies for %1", action->filesetDescription());
    for (const ActionDependency& d : action->dependencies) {
        if (const auto dep = _inventory.value(d.filesetRevisionID)) {
            dep->_dependentRevisions.erase(action->filesetRevisionID);
            if (!dep->_dependentRevisions.empty())
                continue;
        }
        LOG_DEBUG("... about to call actionDeleteFileset for fileset ID %1, revision ID %2", d.filesetID,
                  d.filesetRevisionID);
        opDeleteFileset(d.filesetRevisionID, d.version, d.filesetID);
    }
    return opDeleteFileset(action->filesetRevisionID, action->version, action->filesetID);
}

ErrorAndFilesetStatus Catalog::processUpdateFilesAction(const std::shared_ptr<ActionContainer>& action)
{
    const ErrorAndFilesetStatus r = processUpdateDependenciesAction(action);
    if (r != kWorkSuccess)
        return r;
    if (!action->force)
        return kWorkSuccess;
    LOG_DEBUG("... updating %1, version %2", action->filesetDescription(), action->version);
    return opMergeFilesetChanges(action->filesetRevisionID, action->version, action->filesetID);
}

ErrorAndFilesetStatus Catalog::processUpdateDependenciesAction(const std::shared_ptr<ActionContainer>& action)
{
    std::unordered_set<uint> renewed;
    const uint association = action->associationID;
    LOG_DEBUG("... Downloading fileset containers of dependencies for %1, version %2", action->filesetDescription(),
              action->version);
    for (const ActionDependency& d : action->dependencies) {
        LOG_DEBUG("... downloading fileset container for fileset ID %1, revision ID %2, version %3", d.filesetID,
                  d.filesetRevisionID, d.version);
        int c;
        if (_inventory.contains(d.filesetRevisionID)) {
            c = opDownloadNewFilesetContainer(d.filesetRevisionID, d.version, d.filesetID);
            if (c == 0 || c == kFSSkipped)
                renewed.insert(d.filesetRevisionID);
        } else {
            c = opDownloadFilesetContainer(d.filesetRevisionID, d.version, d.filesetID, QString(), QString(), 0, 0, 0);
        }
        if (c == 0) {
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(1024), false, association, __FILE__,
                                     __LINE__);
        } else if (c == kFSSkipped) {
            LOG_DEBUG("Update of dependency fileset ID %1, revision ID %2, version %3 will be skipped.", d.filesetID,
                      d.filesetRevisionID, d.version);
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(210), false, association, __FILE__,
                                     __LINE__);
        } else if (c == kFSAssociated) {
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(14), false, association, __FILE__,
                                     __LINE__);
            return code(14);
        } else if (cutByStop(c)) {
            return code(kFSClientAboutToClose); // cut by the stop, not failed: the whole action runs again
        } else {
            LOG_WARN("Downloading fileset container of dependency fileset ID %1, revision ID %2, version %3 failed",
                     d.filesetID, d.filesetRevisionID, d.version);
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(c), false, association, __FILE__,
                                     __LINE__);
            return code(c == kFSWaitingForLogoutToActivate ? kFSWaitingForLogoutToInstallDependency
                                                           : kFSDependencyUpdateFailed);
        }
    }
    LOG_DEBUG("... Updating dependencies for: %1, version %2", action->filesetDescription(), action->version);
    for (const ActionDependency& d : action->dependencies) {
        int c;
        if (renewed.count(d.filesetRevisionID)) {
            LOG_DEBUG("... updating the fileset ID %1, revision ID %2, version %3", d.filesetID, d.filesetRevisionID,
                      d.version);
            c = opMergeFilesetChanges(d.filesetRevisionID, d.version, d.filesetID);
        } else {
            LOG_DEBUG("... installing the new dependency fileset ID %1, revision ID %2, version %3", d.filesetID,
                      d.filesetRevisionID, d.version);
            c = opDownloadFilesetFiles(d.filesetRevisionID, d.version);
            if (cutByStop(c))
                return code(kFSClientAboutToClose); // the dependency stays held: the update runs again
            if (c != 0) {
                setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(c), false, association, __FILE__,
                                         __LINE__);
                removeFromInventories(d.filesetRevisionID);
            } else {
                c = opActivateFileset(d.filesetRevisionID, true, association);
            }
        }
        if (c == 0)
            continue;
        if (cutByStop(c))
            return code(kFSClientAboutToClose);
        if (c == kFSSkipped) {
            LOG_DEBUG("Update of dependency fileset ID %1, revision ID %2, version %3 will be skipped.", d.filesetID,
                      d.filesetRevisionID, d.version);
            setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(210), false, association, __FILE__,
                                     __LINE__);
            continue;
        }
        if (c == kWorkNotDue)
            return kWorkNotDue;
        LOG_WARN("Updating fileset for dependency fileset ID %1, revision ID %2, version %3 failed (error %4)",
                 d.filesetID, d.filesetRevisionID, d.version, c);
        setFilesetRevisionStatus(d.filesetRevisionID, d.version, status(c), false, association, __FILE__, __LINE__);
        return code(c == kFSWaitingForLogoutToActivate ? kFSWaitingForLogoutToInstallDependency
                                                       : kFSDependencyUpdateFailed);
    }
    return kWorkSuccess;
}

} // namespace HX
