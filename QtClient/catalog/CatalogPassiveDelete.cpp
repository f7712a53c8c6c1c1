// Taking a revision out of force (its files put aside, the revision kept), removing it (files
// and containers gone, the revision leaves the inventory), and updating a held revision in place
// to a newer version of itself.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QCoreApplication>

namespace HX {

namespace {

// Lets a method return a raw step code, such as that of a failed download, through the enum type.
ErrorAndFilesetStatus result(int code) { return static_cast<ErrorAndFilesetStatus>(code); }

// Sent when files could not be put aside or deleted, and also the return value of
// actionDeleteFileset in that case.
constexpr int kUninstallFailed = 19;
constexpr int kDeleted = 6;
// The portal status used when no licence status from an MDM reply is known for the revision.
constexpr int kAvailableInKiosk = 25;
constexpr int kNotAvailableInKiosk = 26;
constexpr int kSupersededDDM = 138;

// Runs on every way out of an operation.
template <typename F>
struct OnExit {
    // The callables used here capture by reference, so an OnExit must be declared after the
    // variables they touch.
    F f;
    ~OnExit() { f(); }
};
// Lets F be deduced from OnExit{lambda}; before C++20 an aggregate needs this guide.
template <typename F>
OnExit(F) -> OnExit<F>;

// A store revision that goes out of force tells the licence service so, on an enrolled device
// only: a book always, an app only when a second look finds the device no longer enrolled.
void releaseLicence(Catalog& catalog, int linkType, uint linkID)
{
    if (!catalog.mdmEnrolled())
        return;
    const bool app = linkType == 1 || linkType == 3 || linkType == 4;
    if (linkType == 2 || (app && !catalog.mdmEnrolled()))
        catalog.uninstallLicenseAssociation(linkID,
                                            HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint());
}

} // namespace

// Failures are reported to the server as a status, not to the caller: the method returns
// kWorkSuccess even when the container cannot be fetched or the files cannot be put aside. Only a
// revision that was skipped earlier gives kWorkSkipped. The inventory itself is not changed here.
ErrorAndFilesetStatus Catalog::actionMakeFilesetPassive(uint revisionID, uint version, uint filesetID)
{
    LOG_DEBUG("actionMakeFilesetPassive : fileset ID %1, revision ID %2, version %3", filesetID, revisionID, version);
    // Done before any check, so the revision leaves the reboot plan even when the method returns
    // early.
    rebootPlan().rebootingFilesets.erase(revisionID);
    const OnExit clearScripts{[&] { removeScriptStatus(revisionID); }};

    FilesetContainerPtr container;
    if (!_inventory.contains(revisionID)) {
        LOG_DEBUG("actionMakeFilesetPassive : fileset not in _inventory");
        // The steps below need a processed container, so one is built for a revision that is not
        // held. It is used for this call only and is not put into _inventory.
        container = FilesetContainerPtr::create(this, revisionID, version, filesetID, QString(), QString(),
                                                FilesetStatusValue(2), 0L);
        // Processing is tried only after a successful download, since || stops at the first
        // failure.
        if (container->downloadFilesetContainer() != 0 || container->processFilesetContainer() != 0) {
            LOG_INFO("%1, version %2 to be made passive but can't download/process it", describe(*container), version);
            sendFilesetStatus(FilesetStatusValue(kUninstallFailed), revisionID, 0, 0, container->associationId,
                              __FILE__, __LINE__);
            return kWorkSuccess;
        }
    } else {
        container = _inventory.value(revisionID);
        if (!container) {
            LOG_DEBUG("actionMakeFilesetPassive : no container, return");
            return kWorkSuccess;
        }
        container->ensurePresentFilesetContainer();
        // A skipped revision is left as it is, and no status is sent for it.
        if (int(container->status) == kWorkSkipped) {
            LOG_DEBUG("%1 will not be made passive because it was previously skipped.", describe(*container));
            return kWorkSkipped;
        }
        LOG_DEBUG("actionMakeFilesetPassive : fileset in _inventory");
    }

    if (_revisionSteps.isPatchInstall(*container)) {
        LOG_INFO("%1 will not be made passive because it is a package fileset", describe(*container));
        return kWorkSuccess;
    }
    LOG_INFO("Making passive %1", describe(*container));
    // A failure does not end the method: the licence step and the portal status still follow, so
    // for a portal item the failure status is followed by the portal one.
    if (const int r = _revisionSteps.makeAllFilesPassive(*container, true); r != 0) {
        LOG_INFO("%1, version %2 could not be made passive: %3", describe(*container), container->version,
                 convertStatusToString(r, 0, false));
        sendFilesetStatus(FilesetStatusValue(kUninstallFailed), revisionID, container->version, 0,
                          container->associationId, __FILE__, __LINE__);
    }
    releaseLicence(*this, FilesetPropertyTools::getIOSAppLinkType(container->properties()),
                   FilesetPropertyTools::getIOSAppLinkId(container->properties()));
    if (portalOffer().kioskFilesets.find(revisionID) != portalOffer().kioskFilesets.end()) {
        // The licence status from the last MDM reply goes before the general portal status: with
        // 103 recorded for the revision, 103 is sent and not 25.
        const auto vpp = licences().vppInfo.constFind(revisionID);
        sendFilesetStatus(vpp != licences().vppInfo.cend() ? vpp->licenseStatus : FilesetStatusValue(kAvailableInKiosk),
                          revisionID, version, 0, container->associationId, __FILE__, __LINE__);
    }
    _kioskServer->controller()->setRunningStatus();
    return kWorkSuccess;
}

// Works on the held container or, for a revision not held, on one fetched for this call. The
// revision leaves the inventory only when all its files are gone. If deleting fails, the entry
// stays with the failure status and kUninstallFailed is returned.
ErrorAndFilesetStatus Catalog::actionDeleteFileset(uint revisionID, uint version, uint filesetID)
{
    LOG_DEBUG("actionDeleteFilesetRevision : fileset ID %1, revision ID %2, version %3", filesetID, revisionID,
              version);
    rebootPlan().rebootingFilesets.erase(revisionID);
    const OnExit clearScripts{[&] { removeScriptStatus(revisionID); }};
    const bool inPortal = portalOffer().kioskFilesets.find(revisionID) != portalOffer().kioskFilesets.end();
    // Evaluated when called, and used only on the path where the container could not be fetched.
    const auto portalStatus = [&]() {
        const auto vpp = licences().vppInfo.constFind(revisionID);
        return vpp != licences().vppInfo.cend() ? vpp->licenseStatus : FilesetStatusValue(kAvailableInKiosk);
    };

    FilesetContainerPtr container;
    if (!_inventory.contains(revisionID)) {
        LOG_DEBUG("actionDeleteFileset : fileset revision is not in _inventory");
        container = FilesetContainerPtr::create(this, revisionID, version, filesetID, QString(), QString(),
                                                FilesetStatusValue(2), 0L);
        if (container->downloadFilesetContainer() != 0 || container->processFilesetContainer() != 0) {
            LOG_INFO("%1, version %2 to be deleted but can't download/process it", describe(*container), version);
            // A revision that is neither held nor can be fetched is reported as deleted, whereas
            // actionMakeFilesetPassive reports a failure in the same situation.
            sendFilesetStatus(FilesetStatusValue(kDeleted), revisionID, 0, 0, container->associationId, __FILE__,
                              __LINE__);
            if (inPortal)
                sendFilesetStatus(portalStatus(), revisionID, version, 0, container->associationId, __FILE__,
                                  __LINE__);
            return kWorkSuccess;
        }
    } else {
        container = _inventory.value(revisionID);
        if (container) {
            container->ensurePresentFilesetContainer();
            if (int(container->status) == kWorkSkipped) {
                LOG_DEBUG("%1 will not be deleted because it was previously skipped.", describe(*container));
                // A skipped revision is dropped from the inventories without deleting files or
                // sending a status.
                removeFromInventories(revisionID);
                return kWorkSkipped;
            }
        }
        LOG_DEBUG("actionDeleteFileset : fileset in _inventory");
        if (!container) {
            LOG_DEBUG("actionDeleteFileset : no container, return");
            return kWorkSuccess;
        }
    }

    LOG_INFO("Deleting %1", describe(*container));
    // Read before the container file goes.
    const int linkType = FilesetPropertyTools::getIOSAppLinkType(container->properties());
    const uint linkID = FilesetPropertyTools::getIOSAppLinkId(container->properties());
    // Decides the flag given to deleteAllFiles and adds a closing status at the end.
    const bool superseded = manifestPlan().supersededDDMRevisions.contains(revisionID);
    const int r = _revisionSteps.deleteAllFiles(*container, !superseded);
    if (r == 0)
        _revisionSteps.deleteAllFilesetContainers(*container); // kept for the retry otherwise
    if (r != 0) {
        LOG_INFO("%1, version %2 could not be deleted: %3", describe(*container), container->version,
                 convertStatusToString(r, 0, false));
        sendFilesetStatus(FilesetStatusValue(kUninstallFailed), revisionID, container->version, 0,
                          container->associationId, __FILE__, __LINE__);
    }
    releaseLicence(*this, linkType, linkID);
    // The order of the sends matters, because the last one is the latest status the server gets: a
    // possible failure first, then the portal status, then the superseded one. A revision found in
    // both portal lists is reported as available.
    if (inPortal)
        sendFilesetStatus(FilesetStatusValue(kAvailableInKiosk), revisionID, version, 0, container->associationId,
                          __FILE__, __LINE__);
    else if (portalOffer().kioskFilesetsNotAvailable.find(revisionID) != portalOffer().kioskFilesetsNotAvailable.end())
        sendFilesetStatus(FilesetStatusValue(kNotAvailableInKiosk), revisionID, version, 0, container->associationId,
                          __FILE__, __LINE__);
    if (superseded)
        sendFilesetStatus(FilesetStatusValue(kSupersededDDM), revisionID, version, 0, container->associationId,
                          __FILE__, __LINE__);
    _kioskServer->controller()->setRunningStatus();
    if (r != 0) {
        // Files still on disk: a held revision stays held with its failure, and the deletion is
        // tried again instead of leaving files nobody tracks.
        if (_inventory.contains(revisionID))
            container->setStatus(FilesetStatusValue(kUninstallFailed));
        // Returning here keeps _inventory.remove from being reached, so a held revision can be
        // deleted again later.
        return result(kUninstallFailed);
    }
    _inventory.remove(revisionID);
    _filesetsWithRequirementFailure.remove(revisionID);
    return kWorkSuccess;
}

// Builds a container for the new version beside the held one, moves the files over and puts it
// into _inventory as the last step. A failed download, processing or verification returns earlier,
// so the entry for the old version is not replaced. Apart from 11 for a revision that is not held
// and -1 for failed processing, failures return the code of the step.
ErrorAndFilesetStatus Catalog::mergeFilesetChanges(uint revisionID, uint newVersion, uint filesetID)
{
    const FilesetContainerPtr held = _inventory.value(revisionID);
    if (!held) {
        LOG_INFO("Error! Fileset ID %1, revision ID %2, to be updated to new version %3 is not in inventory!!!",
                 filesetID, revisionID, newVersion);
        return result(11);
    }
    const auto newer = FilesetContainerPtr::create(this, revisionID, newVersion, filesetID, QString(), QString(),
                                                   held->status, long(unitTestCurrentTime()));
    // create() is not given the association or the distance, so both are carried over by hand; the
    // skipped status below is sent with this association ID.
    newer->associationId = held->associationId;
    newer->distanceToTarget = held->distanceToTarget;
    removeScriptStatus(revisionID);
    if (const int r = newer->downloadFilesetContainer(); r != 0)
        return result(r);
    if (newer->processFilesetContainer() != 0)
        return result(-1);
    // Has to come before the old container is deleted just below, since the later steps still work
    // with the contents of the held revision.
    if (!held->containerProcessed)
        held->processFilesetContainer();
    // With equal versions nothing is deleted here, because the container just downloaded is for
    // the same revision and version.
    if (held->version != newVersion)
        _revisionSteps.deleteFilesetContainer(*held);

    int code = 0;
    bool skipped = false;
    // Without this property the requirements are not evaluated again, and a revision that was
    // skipped stays skipped in its new version.
    if (!newer->properties().value(applyToActiveKey).toBool()) {
        if (int(held->status) == kWorkSkipped) {
            code = kWorkSkipped;
            skipped = true;
        }
    } else {
        // There are three outcomes: kWorkSkipped removes the old files and keeps the revision as
        // skipped, 0 and 14 go on to the update, and any other code removes the old files and ends
        // the merge with that code.
        const int r = _revisionSteps.checkRequirements(*newer);
        if (r == kWorkSkipped) {
            _revisionSteps.deleteAllFiles(*held, false);
            setFilesetRevisionStatus(revisionID, newVersion, FilesetStatusValue(kWorkSkipped), false,
                                     newer->associationId, __FILE__, __LINE__);
            // newer was created with the old status, so it has to be marked here. A later merge,
            // and the passive and delete actions, recognise a skipped revision by this value.
            newer->setStatus(FilesetStatusValue(kWorkSkipped));
            code = kWorkSkipped;
            skipped = true;
        } else if (r != 0 && r != 14) {
            _revisionSteps.deleteAllFiles(*held, true);
            LOG_INFO("%1, version %2 removed instead of updated because the newer version %3 failed requirements "
                     "(code %4) and \"Evaluate requirements on change and uninstall...\" option is enabled.",
                     describe(*held), held->version, newVersion, r);
            removeFilesetWithRequirementsFailure(revisionID);
            return result(r);
        }
    }
    // A skipped revision gets neither the file update nor the verification, but its new container
    // still replaces the old one below.
    if (!skipped) {
        _kioskServer->controller()->setCurrentStatusText(
            QCoreApplication::translate("HX::Catalog", "Updating %1 to new version").arg(describe(*newer)));
        _revisionSteps.updateFromOldFileset(*newer, *held);
        // Checked before the insert, so after a failed verification the inventory still names the
        // old version.
        if (const int r = _revisionSteps.verifyAllFilesAndFolders(*newer); r != 0)
            return result(r);
    } else {
        LOG_DEBUG("%1 won't be updated to new version %2 and will be skipped instead, as requested by requirement "
                  "scripts.",
                  describe(*held), newVersion);
    }
    // Same key, so this replaces the held container; the local pointer keeps the old one alive
    // until the method returns.
    _inventory.insert(revisionID, newer);
    return result(code);
}

} // namespace HX
