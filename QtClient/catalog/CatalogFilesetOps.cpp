// The catalog's steps on one fileset revision: fetching its container and checking its
// requirements, downloading its files, and the small inventory operations they share.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/DownloadStop.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/platform/ProcessHelpers.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace HX {

namespace {

bool statusIn(FilesetStatusValue status, std::initializer_list<int> values)
{
    for (const int v : values)
        if (int(status) == v)
            return true;
    return false;
}

ErrorAndFilesetStatus result(int code) { return static_cast<ErrorAndFilesetStatus>(code); }

bool applyToActive(FilesetContainer& revision)
{
    return revision.properties().value(applyToActiveKey).toBool();
}

} // namespace

QString Catalog::describe(const FilesetContainer& revision)
{
    return FilesetContainer::getLogDescription(revision.name, revision.filesetId, revision.revisionName,
                                               revision.revisionId, true);
}

void Catalog::removeScriptStatus(uint revisionID) { fileState().scriptStatus.remove(revisionID); }

void Catalog::removeFromInventories(uint revisionID)
{
    _inventory.remove(revisionID);
    _filesetsWithRequirementFailure.remove(revisionID);
    _deferredInventory.remove(revisionID);
}

bool Catalog::isInstalledByPackageManager(uint revisionID) const
{
    const FilesetContainerPtr revision = _inventory.value(revisionID);
    return revision && _revisionSteps.packageManager(*revision) != nullptr;
}

ErrorAndFilesetStatus Catalog::actionDownloadFilesetContainer(uint revisionID, uint version, uint filesetID,
                                                              const QString& filesetName, const QString& revisionName,
                                                              std::int64_t rebootDeadline, uint associationID,
                                                              uint distanceToTarget)
{
    const QString description =
        FilesetContainer::getLogDescription(filesetName, filesetID, revisionName, revisionID, true);
    LOG_DEBUG("Catalog::actionDownloadFilesetContainer() -- %1, version %2", description, version);
    StatusServer* status = StatusServer::instance();
    status->setStatusText(QCoreApplication::translate("HX::Catalog", "Downloading Fileset Container (%1)").arg(description));
    status->setMoreDescriptiveStatusText(QCoreApplication::translate("HX::Catalog", "Processing requirements of %1").arg(description));
    removeScriptStatus(revisionID);

    FilesetContainerPtr container = _inventory.value(revisionID);
    if (container) {
        if (statusIn(container->status, {3, 4, 5}))
            return kWorkSuccess;
    } else {
        container = FilesetContainerPtr::create(this, revisionID, version, filesetID, filesetName, revisionName,
                                                FilesetStatusValue(2), long(unitTestCurrentTime()));
        container->rebootDeadline = rebootDeadline;
        container->associationId = associationID;
        container->distanceToTarget = distanceToTarget;
        _inventory.insert(revisionID, container);
    }

    if (const int r = container->downloadFilesetContainer(); r != 0) {
        LOG_DEBUG("container->downloadFilesetContainer() returned error: %1", r);
        return result(r);
    }
    if (const int r = container->processFilesetContainer(); r != 0) {
        LOG_DEBUG("container->processFilesetContainer() returned error: %1", r);
        return result(r);
    }
    const int r = _revisionSteps.checkRequirements(*container);
    if (r == 0 && _revisionSteps.needsReboot(*container))
        LOG_DEBUG("[%1] Fileset %2 requires reboot after checking requirements", "actionDownloadFilesetContainer",
                  describe(*container));
    else if (r != 0 && r != kWorkSkipped)
        LOG_DEBUG("Requirements of %1 failed with error %2", describe(*container), r);
    return result(r);
}

ErrorAndFilesetStatus Catalog::actionDownloadNewFilesetContainer(uint revisionID, uint newVersion, uint filesetID,
                                                                 FilesetContainerPtr& newContainer)
{
    newContainer.reset();
    const FilesetContainerPtr held = _inventory.value(revisionID);
    if (!held) {
        LOG_INFO("Error! Fileset ID %1, revision ID %2, to be updated to new version %3 is not in inventory!!!",
                 filesetID, revisionID, newVersion);
        return result(11);
    }
    newContainer = FilesetContainerPtr::create(this, revisionID, newVersion, filesetID, QString(), QString(),
                                               held->status, long(unitTestCurrentTime()));
    removeScriptStatus(revisionID);
    if (const int r = newContainer->downloadFilesetContainer(); r != 0)
        return result(r);
    if (newContainer->processFilesetContainer() != 0)
        return result(-1);
    if (held->version < newVersion)
        _revisionSteps.deleteFilesetContainer(*held);
    if (!applyToActive(*newContainer))
        return kWorkSuccess;

    const int r = _revisionSteps.checkRequirements(*newContainer);
    if (r == 0 || r == 14)
        return kWorkSuccess;
    if (r == kFSClientAboutToClose || cutByStop(r))
        return result(kFSClientAboutToClose); // a requirement script cut by the stop: nothing failed
    LOG_INFO("%1 removed because it failed requirements and ApplyToActive is engaged", describe(*newContainer));
    if (r == kWorkSkipped) {
        _revisionSteps.deleteAllFiles(*held, false);
        return kWorkSkipped;
    }
    _revisionSteps.deleteAllFiles(*held, true);
    removeFilesetWithRequirementsFailure(revisionID);
    return result(r);
}

ErrorAndFilesetStatus Catalog::actionDownloadFilesetFiles(uint revisionID, uint version)
{
    LOG_DEBUG("Catalog::actionDownloadFilesetFiles() -- filesetRevisionID: %1, version %2", revisionID, version);
    workList().downloadsDone = std::max(workList().downloadsDone, 1u);
    workList().totalDownloads = std::max(workList().totalDownloads, workList().downloadsDone);

    FilesetContainerPtr container = _inventory.value(revisionID);
    if (!container) {
        container = _deferredInventory.value(revisionID);
        if (!container)
            return result(11);
        _deferredInventory.remove(revisionID);
        _inventory.insert(revisionID, container);
        LOG_DEBUG("Fileset Container for Fileset Revision ID: %1 has been moved from deferred inventory to inventory",
                  revisionID);
    }
    if (canSkipDownloadingFiles(container, version)) {
        LOG_INFO("%1 can ignore the download", describe(*container));
        return kWorkSuccess;
    }

    qint64 margin;
    {
        QMutexLocker lock(&PrefManager::configLock());
        margin = HXSingleton<PrefManager>::instance()->freeSpaceMargin;
    }
    const qint64 freeSpace = static_cast<qint64>(getFreeSpaceOnRootVolume());
    const qint64 available = freeSpace > margin ? freeSpace - margin : 0;
    qint64 needed = container->totalSizeBytes();
    if (_serverConnection->featureFlags().is_http_filesets_enabled())
        needed *= 2; // the HTTPS storage keeps a downloaded range and its unpacked files at once
    StatusServer* status = StatusServer::instance();
    if (needed > available) {
        LOG_FATAL("Error! Downloading %1 failed, disk full! Fileset Size: %2, Free Space on root disk: %3, Free "
                  "Space Margin %4",
                  describe(*container), needed, freeSpace, margin);
        status->setStatusText(QCoreApplication::translate("HX::Catalog", "No space left on device...Cannot download new Filesets."));
        return result(9);
    }

    if (const int r = container->executeEmbeddedScripts(ActivationState(2)); r != 0) {
        if (cutByStop(r))
            return result(kFSClientAboutToClose);
        LOG_DEBUG("A preflight script of %1 failed with error %2", describe(*container), r);
        return result(r);
    }
    status->setMoreDescriptiveStatusText(QCoreApplication::translate("HX::Catalog", "Downloading fileset %1 of %2")
                                             .arg(workList().downloadsDone)
                                             .arg(workList().totalDownloads));
    const int r = resultOrStop(_revisionSteps.downloadEveryFile(*container));
    if (r == -5) {
        _deferredInventory.insert(revisionID, container);
        LOG_INFO("Fileset Container for %1 has been moved from inventory to deferred inventory", describe(*container));
    }
    return result(r);
}

} // namespace HX
