// Reinstall requests (a held revision installed again from scratch), the full verification of
// every held revision with its consistency repair, and the priority hold of activations.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/services/ProfileHelper.h"

#include <QCoreApplication>

#include <set>

namespace HX {

namespace {

bool statusIn(FilesetStatusValue status, std::initializer_list<int> values)
{
    for (const int v : values)
        if (int(status) == v)
            return true;
    return false;
}

QString idList(const QList<uint>& ids)
{
    QStringList parts;
    for (const uint id : ids)
        parts << QString::number(id);
    return parts.join(QStringLiteral(", "));
}

// Ascending, so the log lines read the same on every run.
QString idList(const std::unordered_set<uint>& ids)
{
    const std::set<uint> sorted(ids.begin(), ids.end());
    return idList(QList<uint>(sorted.begin(), sorted.end()));
}

int priorityOf(FilesetContainer& revision)
{
    bool ok = false;
    const int value = revision.properties().value(priorityKey).toString().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

void Catalog::reactivateDiskFullStatusFilesets()
{
    QList<uint> noted;
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        if (!it.value() || int(it.value()->status) != 9)
            continue;
        const std::unordered_set<uint>& dependencies = _dependenciesDB.getFilesetDependencies(it.key());
        workList().reactivationRequests.append({it.key(), QList<uint>(dependencies.begin(), dependencies.end())});
        noted << it.key();
    }
    if (!noted.isEmpty())
        LOG_INFO("\"Disk Full!\" status check: filesets have status \"Disk Full!\" and will be reactivated. IDs of "
                 "reactivated filesets:\n%1",
                 idList(noted));
}

void Catalog::handleReactivations()
{
    if (workList().reactivationRequests.isEmpty())
        return;
    static const std::unordered_set<int> forbiddenForReinstall{2, 3, 5};
    static const std::unordered_set<int> vppTypes{2, 3, 4};

    QStringList lines;
    for (const auto& request : workList().reactivationRequests)
        lines << QStringLiteral("Top FS %1\tDependencies: [%2]").arg(request.first).arg(idList(request.second));
    LOG_DEBUG("Reactivations list:\n%1", lines.join(QLatin1Char('\n')));

    QList<QPair<uint, QList<uint>>> accepted;
    for (const auto& request : workList().reactivationRequests) {
        bool held = _inventory.contains(request.first);
        for (const uint id : request.second)
            held = held && _inventory.contains(id);
        if (!held) {
            LOG_INFO("Attempted to reactivate fileset id: %1 with dependencies %2 (not in inventory)", request.first,
                     idList(request.second));
            continue;
        }
        const FilesetContainerPtr top = _inventory.value(request.first);
        if (!top)
            continue;
        PListDocument& properties = top->properties();
        const int linkType = FilesetPropertyTools::getIOSAppLinkType(properties);
        const bool enrolled = mdmEnrolled();
        const bool profile = enrolled && FilesetPropertyTools::filesetIsProfile(properties);
        if (!profile && forbiddenForReinstall.count(int(top->status)) && !(enrolled && vppTypes.count(linkType))) {
            LOG_INFO("Will not reactivate fileset because its status is currently Passive, Downloaded or Downloading: "
                     "%1 (ID %2). Status: %3",
                     top->name, request.first, int(top->status));
            continue;
        }
        const auto previous = std::find_if(accepted.cbegin(), accepted.cend(),
                                           [&](const auto& entry) { return entry.first == request.first; });
        if (previous != accepted.cend()) {
            LOG_INFO("Reinstall: there is a previous request for fileset %1, with dependencies [%2]. This request has "
                     "dependencies [%3] and will be ignored",
                     request.first, idList(previous->second), idList(request.second));
            continue;
        }
        LOG_DEBUG("Will reinstall %1 with dependencies [%2]", request.first, idList(request.second));
        accepted.append(request);
    }

    for (const auto& [topID, dependencyIDs] : accepted) {
        QList<ActionDependency> dependencies;
        for (const uint id : dependencyIDs) {
            const FilesetContainerPtr dependency = _inventory.value(id);
            dependencies.append({id, dependency ? dependency->version : 0u, dependency ? dependency->filesetId : 0u});
        }
        const FilesetContainerPtr top = _inventory.value(topID);
        uint version = top->version;
        const auto updates = getAllActions(topID, ActionType::updateFileset);
        if (!updates.isEmpty()) {
            const auto& last = updates.last();
            version = last->version;
            for (ActionDependency& dependency : dependencies)
                for (const ActionDependency& pending : last->dependencies)
                    if (pending.filesetRevisionID == dependency.filesetRevisionID)
                        dependency.version = std::max(dependency.version, pending.version);
            removeActionForFilesetRevision(topID, ActionType::updateFileset);
        }
        const bool critical = top->isCritical();
        for (const ActionType type : {ActionType::checkRequirements, ActionType::downloadFiles, ActionType::activateFiles})
            addActionToWorklist(unitTestCurrentTime(), QByteArray(), type, topID, version, top->filesetId, critical,
                                top->name, top->revisionName, dependencies, top->associationId, top->distanceToTarget,
                                true, top->rebootDeadline);
    }
    for (const auto& [topID, dependencyIDs] : accepted) {
        _inventory.remove(topID);
        _filesetsWithRequirementFailure.remove(topID);
        for (const uint id : dependencyIDs) {
            _inventory.remove(id);
            _filesetsWithRequirementFailure.remove(id);
        }
    }
    workList().reactivationRequests.clear();
}

bool Catalog::higherPriorityFilesetFound(uint revisionID)
{
    const FilesetContainerPtr own = _inventory.value(revisionID);
    if (!own)
        return false;
    const int ownPriority = priorityOf(*own);
    const std::int64_t now = unitTestCurrentTime();
    for (const auto& action : workList().worklist) {
        if (action->initialTime > now || action->type != ActionType::activateFiles)
            continue;
        const FilesetContainerPtr other = _inventory.value(action->filesetRevisionID);
        if (!other || priorityOf(*other) <= ownPriority)
            continue;
        const QString asked = describe(*own);
        if (statusIn(other->status, {-5, 2, 3, 10, 21, 99, 1024})) {
            LOG_INFO("Found higher priority %1 (State=%2 - current %3)", action->filesetDescription(),
                     int(other->status), asked);
            return true;
        }
        LOG_TRACE("Found higher priority %1 - but skipped because its state: %2 (current %3)",
                  action->filesetDescription(), int(other->status), asked);
    }
    return false;
}

std::unordered_set<uint> Catalog::consistencyRemoveFromInventoryIfBlocked(
    ActionType type, const std::function<bool(const QSharedPointer<FilesetContainer>&)>& predicate)
{
    std::unordered_set<uint> candidates;
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it)
        if (it.value() && predicate(it.value()))
            candidates.insert(it.key());

    std::unordered_set<const ActionContainer*> covering;
    std::unordered_set<uint> coveredFilesets;
    for (const auto& action : workList().worklist)
        if (action->type == ActionType::updateFileset || action->type == ActionType::updateFilesetDependencies
            || action->type == type) {
            covering.insert(action.get());
            coveredFilesets.insert(action->filesetID);
        }
    for (const auto& action : workList().worklist)
        if (coveredFilesets.count(action->filesetID))
            covering.insert(action.get());

    for (const auto& action : workList().worklist) {
        if (!covering.count(action.get()))
            continue;
        candidates.erase(action->filesetRevisionID);
        QStringList dependencies;
        for (const ActionDependency& dependency : action->dependencies) {
            candidates.erase(dependency.filesetRevisionID);
            dependencies << toArg(dependency);
        }
        LOG_DEBUG("consistencyRemoveFromInventoryIfBlocked: remove fileset ID %1, revision ID %2, version %3 "
                  "\ndependencies %4 from list, which is used to delete from _inventory.",
                  action->filesetID, action->filesetRevisionID, action->version, dependencies.join(QStringLiteral(", ")));
    }
    for (const uint id : candidates) {
        const FilesetContainerPtr revision = _inventory.value(id);
        if (revision && int(revision->status) == 22)
            continue;
        _inventory.remove(id);
        _filesetsWithRequirementFailure.remove(id);
    }
    return candidates;
}

bool Catalog::consistencyCheckForDownloadingAndActivatingFilesets()
{
    LOG_DEBUG("%1 called", "bool HX::Catalog::consistencyCheckForDownloadingAndActivatingFilesets()");
    // A full disk (9) may have stopped the placing of the files as well as their download: then
    // the postponed activation is what is due, and no download action is missing.
    const auto downloading = consistencyRemoveFromInventoryIfBlocked(ActionType::downloadFiles, [](const FilesetContainerPtr& c) {
        return int(c->status) != kFSDiskFull && canDownload(c);
    });
    const auto activating = consistencyRemoveFromInventoryIfBlocked(ActionType::activateFiles, [](const FilesetContainerPtr& c) {
        if (int(c->status) == 5)
            return false;
        if (statusIn(c->status, {4, 7}) && c->updateAvailable)
            return false;
        return canActivate(c, false);
    });
    std::unordered_set<uint> blocked;
    for (const auto& action : getAllActions(ActionType::downloadFiles)) {
        if (!getAllActions(action->filesetRevisionID, ActionType::checkRequirements).isEmpty())
            continue;
        const FilesetContainerPtr revision = inventoryFileset(action->filesetRevisionID);
        if (!revision || !canDownload(revision))
            blocked.insert(action->filesetRevisionID);
    }
    for (const uint id : blocked)
        removeAllActionsForFilesetRevision(id);

    if (!downloading.empty())
        LOG_WARN("Consistency check: filesets being downloaded but with no download action found. Fileset IDs removed "
                 "from the inventory:\n%1",
                 idList(downloading));
    if (!activating.empty())
        LOG_WARN("Consistency check: filesets being activated but with no activation action found. Fileset IDs "
                 "removed from the inventory:\n%1",
                 idList(activating));
    if (!blocked.empty())
        LOG_WARN("Consistency check: filesets being downloaded but blocked due to their state. Fileset IDs whose "
                 "actions were removed:\n%1",
                 idList(blocked));
    if (downloading.empty() && activating.empty() && blocked.empty())
        LOG_INFO("Consistency check: no downloading / activating inconsistent filesets found [OK]");
    return !downloading.empty() || !activating.empty() || !blocked.empty();
}

void Catalog::checkAllFilesets(bool onlyProfiles, bool reportAsVerification, bool priority)
{
    StatusServer* status = StatusServer::instance();
    if (status->clientLock()) {
        LOG_INFO("Can't start checking all files, because this client is locked");
        return;
    }
    if (isShutdownRequested())
        return;
    deleteObsoleteFilesets();
    LOG_INFO(onlyProfiles ? "Start checking all profile filesets..." : "Start checking all files...");
    status->setStatusText(QCoreApplication::translate("HX::Catalog", "Checking Files..."));
    KioskServerController* portal = _kioskServer->controller();
    portal->setCurrentStatusText(QCoreApplication::translate("HX::Catalog", "Verifying Files..."));
    const bool enrolled = mdmEnrolled();
    if (!enrolled)
        ProfileHelper::reloadAllConfigurationProfiles();

    const bool inventoryOnly =
        HXSingleton<PrefManager>::instance()->managementMode == HXIClient::EManagement_mode::InventoryOnly;
    const int total = _inventory.size();
    int n = 1;
    // A copy: verification may report statuses whose handlers change the inventory.
    const Inventory revisions = _inventory;
    for (auto it = revisions.cbegin(); it != revisions.cend(); ++it) {
        const FilesetContainerPtr& revision = it.value();
        if (!revision)
            continue;
        // A stop ends the check: what it did not reach is checked at the next start, and a
        // check cut short proves nothing about a revision.
        if (isShutdownRequested()) {
            LOG_INFO("[%1] About to Quit: the check of all files ends here", "checkAllFilesets");
            status->setStatusText(QCoreApplication::translate("HX::Catalog", "Running..."));
            return;
        }
        status->setMoreDescriptiveStatusText(QCoreApplication::translate("HX::Catalog", "Verifying %1 of %2 filesets").arg(n).arg(total));
        revision->ensurePresentFilesetContainer();
        if (!revision->isCritical() && inventoryOnly) {
            LOG_DEBUG("[%1] Inventory Only Client: skipping non critical %2", "checkAllFilesets", describe(*revision));
            continue;
        }
        if (!onlyProfiles || FilesetPropertyTools::filesetIsProfile(revision->properties())) {
            if (const int r = _revisionSteps.verifyAllFilesAndFolders(*revision); r != 0 && !isShutdownRequested())
                LOG_WARN("Verifying %1 gave %2", describe(*revision), r);
            if (!isShutdownRequested())
                revision->executeAllFilesetExecutables(ActivationState(5));
            ++n;
        }
        if (isShutdownRequested())
            continue;
        if (std::unique_ptr<ThirdPartyPackageManager> manager = _revisionSteps.packageManager(*revision)) {
            if (!onlyProfiles && int(revision->status) == 8) {
                LOG_INFO("Retrying the failed package install of %1", describe(*revision));
                revision->setStatus(FilesetStatusValue(3500));
            }
            manager->verifyFileset();
        }
    }

    if (isShutdownRequested()) {
        LOG_INFO("[%1] About to Quit: the check of all files ends here", "checkAllFilesets");
        status->setStatusText(QCoreApplication::translate("HX::Catalog", "Running..."));
        return;
    }
    if (enrolled)
        updateMacMDMInformation(reportAsVerification, priority);
    requestLicenseReport();
    consistencyCheckForDownloadingAndActivatingFilesets();
    QList<QString> manifests{
        PathTool::existingManifestPathForModelNumber(static_cast<quint32>(fileState().modelNumber))};
    manifests << manifestPathsForSmartFilters();
    processManifestFiles(manifests);
    reactivateDiskFullStatusFilesets();

    status->setStatusText(QCoreApplication::translate("HX::Catalog", "Running..."));
    LOG_INFO("Done checking all files...");
    portal->setCurrentStatusText(QCoreApplication::translate("HX::Catalog", "Finished Verifying Files..."));
    HXSingleton<AllUsers>::instance()->deleteAllUsersDir();
}

} // namespace HX
