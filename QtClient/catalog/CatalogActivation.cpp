// Activation of one held fileset revision: a portal revision is first brought to the version the
// portal offers, requirements are checked again, higher-priority revisions and logged-in users
// (for revisions that need a restart) hold it back; then store apps go to the app-licence
// service, imaging filesets to the imaging code, and everything else has its files put in place,
// its installer package and package manager run, and its postflight scripts run.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"
#include "QtClient/installers/InstallerSupport.h"

#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/status/StatusTexts.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QCoreApplication>

namespace HX {

namespace {

ErrorAndFilesetStatus result(int code) { return static_cast<ErrorAndFilesetStatus>(code); }

constexpr int kFailedToLogoutResult = -51;

} // namespace

ErrorAndFilesetStatus Catalog::actionActivateFileset(uint revisionID, bool isDependency, uint associationID)
{
    FilesetContainerPtr container = _inventory.value(revisionID);
    if (!container) {
        LOG_INFO("Fileset Revision ID %1, to be activated, is not in inventory", revisionID);
        return result(-5);
    }
    if (const int r = refreshToOfferedVersion(revisionID, *container); r != 0)
        return result(r);

    container = _inventory.value(revisionID);
    if (!container)
        return result(-5);
    const QString description = describe(*container);
    if (const std::optional<FilesetStatusValue> then = container->scriptPhaseThatDidNotEnd(kActivationStatePostflight))
        return resumePostflight(container, *then, revisionID, associationID, description);
    if (int(container->status) == kWorkSkipped || canIgnoreActivationAction(container, 0, true)) {
        LOG_INFO("%1 can ignore the activation", description);
        return kWorkSuccess;
    }

    container->ensurePresentFilesetContainer();
    if (const int r = recheckRequirements(revisionID, *container); r != 0)
        return result(r);
    showActivating(description);

    if (!isDependency && higherPriorityFilesetFound(revisionID))
        return result(99);

    const bool needsReboot = _revisionSteps.needsReboot(*container);
    if (needsReboot && waitsForLogout(container, revisionID, associationID, description))
        return result(kFailedToLogoutResult);

    PListDocument& properties = container->properties();
    const int linkType = FilesetPropertyTools::getIOSAppLinkType(properties);
    if (linkType == 2 || linkType == 3 || linkType == 4) {
        LOG_INFO("Activating Mac App Store %1, version %2", description, container->version);
        return installVPPFileset(container, linkType) ? kWorkSuccess : result(-2);
    }
    if (FilesetPropertyTools::isImagingFileset(properties)) {
        if (_revisionSteps.activateAllFiles(*container) != 0)
            LOG_FATAL("Error while activating Imaging Filesets");
        recordImagingPath(container);
    } else if (const ErrorAndFilesetStatus r =
                   activateInstallAndRunScripts(container, revisionID, associationID, description);
               r != kWorkSuccess) {
        return r;
    }

    if (needsReboot)
        noteRebootingActivation(*container, revisionID, description);
    StatusServer::instance()->setStatusText(StatusTexts::running());
    _kioskServer->controller()->setRunningStatus();
    return kWorkSuccess;
}

// The daemon ended while the revision's postflight scripts ran (killed, or stopped): its files,
// installer and package were done then, and the status it had as they began was noted. The
// scripts run again and their result is reported, as the activation would have.
ErrorAndFilesetStatus Catalog::resumePostflight(const FilesetContainerPtr& container, FilesetStatusValue statusThen,
                                                uint revisionID, uint associationID, const QString& description)
{
    LOG_INFO("[%1] The postflight scripts of %2 did not end when the daemon last ran; running them again",
             "actionActivateFileset", description);
    container->ensurePresentFilesetContainer();
    container->setStatus(statusThen, 0);
    container->filesActive = true;
    showActivating(description);
    const int r = container->executeAllFilesetExecutables(kActivationStatePostflight);
    if (r == FilesetContainer::kScriptStopped)
        return result(kFSClientAboutToClose);
    if (r != 0) {
        LOG_DEBUG("A postflight script of %1 failed with error %2", description, r);
        return result(r);
    }
    sendFilesetStatus(container->status, revisionID, container->version, 0, associationID, __FILE__, __LINE__);
    StatusServer::instance()->setStatusText(StatusTexts::running());
    _kioskServer->controller()->setRunningStatus();
    return kWorkSuccess;
}

// A portal revision whose offer has moved past the held container is brought to the offered
// version first; 0 when nothing stands in the way of the activation.
int Catalog::refreshToOfferedVersion(uint revisionID, const FilesetContainer& container)
{
    const auto portal = portalOffer().kioskFilesets.find(revisionID);
    if (portal == portalOffer().kioskFilesets.end() || portal->second.version() <= container.version)
        return 0;
    const uint offered = portal->second.version();
    LOG_DEBUG("[%1] Kiosk fileset revision %2 advanced to version %3 but the cached container is version %4; "
              "refreshing it before activation.",
              "actionActivateFileset", revisionID, offered, container.version);
    const int r = mergeFilesetChanges(revisionID, offered, container.filesetId);
    if (r != 0 && r != kWorkSkipped) {
        LOG_WARN("[%1] Failed to refresh Kiosk fileset revision %2 to version %3 before activation (error %4); "
                 "will retry.",
                 "actionActivateFileset", revisionID, offered, r);
        return r;
    }
    const FilesetContainerPtr now = _inventory.value(revisionID);
    LOG_DEBUG("[%1] Refreshed Kiosk fileset revision %2 to version %3 before activation (inventory container is "
              "now version %4).",
              "actionActivateFileset", revisionID, offered, now ? now->version : 0u);
    return 0;
}

// A revision outside the portal has its requirements checked again; 0 when they are met.
int Catalog::recheckRequirements(uint revisionID, FilesetContainer& container)
{
    if (portalOffer().kioskFilesets.find(revisionID) != portalOffer().kioskFilesets.end())
        return 0;
    const int r = _revisionSteps.checkRequirements(container);
    return r == 14 ? -2 : r;
}

void Catalog::showActivating(const QString& description)
{
    StatusServer* status = StatusServer::instance();
    const QString activating = QCoreApplication::translate("HX::Catalog", "Activating %1").arg(description);
    status->setStatusText(activating);
    _kioskServer->controller()->setCurrentStatusText(activating);
    workList().activationsDone = std::max(workList().activationsDone, 1u);
    workList().totalActivations = std::max(workList().totalActivations, workList().activationsDone);
    status->setMoreDescriptiveStatusText(QCoreApplication::translate("HX::Catalog", "Activating fileset %1 of %2")
                                             .arg(workList().activationsDone)
                                             .arg(workList().totalActivations));
}

// A revision that needs a restart asks the users to log out; true while someone is still
// logged in, the revision then holding the status that says so.
bool Catalog::waitsForLogout(const FilesetContainerPtr& container, uint revisionID, uint associationID,
                             const QString& description)
{
    if (rebootPlan().hasLoggedOut)
        return false;
    scheduleLogoutAndReboot(revisionID);
    if (rebootPlan().hasLoggedOut)
        return false;
    LOG_DEBUG("[%1] %2 needs reboot, but there are logged users", "actionActivateFileset", description);
    if (int(container->status) == kFailedToLogoutResult) {
        LOG_TRACE("Fileset already in kFailedToLogoutResult, not updating status");
    } else {
        container->setStatus(FilesetStatusValue(kFailedToLogoutResult), 0);
        sendFilesetStatus(FilesetStatusValue(kFailedToLogoutResult), revisionID, container->version, 0, associationID,
                          __FILE__, __LINE__);
        _revisionSteps.setGuiText(*container);
    }
    return true;
}

// Files in place, then the installer package, the package manager and the postflight scripts.
ErrorAndFilesetStatus Catalog::activateInstallAndRunScripts(const FilesetContainerPtr& container, uint revisionID,
                                                            uint associationID, const QString& description)
{
    // A file activation that failed without stopping the activation: the rest still runs, but
    // the step is not reported as done.
    const int filesResult = _revisionSteps.activateAllFiles(*container);
    // 30: a script stopped by the shutdown; the activation runs again at the next start.
    if (filesResult == 9 || filesResult == 22 || filesResult == kFSClientAboutToClose || filesResult == 2050)
        return result(filesResult);
    if (filesResult != 0)
        LOG_WARN("Activating the files of %1 gave %2; going on with its installer and scripts", description,
                 filesResult);
    if (const int r = runInstallerWithID(container); r != 0) {
        LOG_DEBUG("Installer of %1 failed with error %2", description, r);
        return result(r);
    }
    if (const int code = installWithPackageManager(container, description); code != 0)
        return result(code);
    if (const int r = container->executeAllFilesetExecutables(ActivationState(4)); r != 0) {
        if (r == FilesetContainer::kScriptStopped)
            return result(kFSClientAboutToClose);
        LOG_DEBUG("A postflight script of %1 failed with error %2", description, r);
        return result(r);
    }
    sendFilesetStatus(container->status, revisionID, container->version, 0, associationID, __FILE__, __LINE__);
    if (filesResult != 0) {
        LOG_WARN("%1 is not active: its files could not all be put in place (error %2)", description, filesResult);
        return result(filesResult);
    }
    return kWorkSuccess;
}

// The revision's package manager, when it has one; 0 when it installed or there is none,
// otherwise the status the activation ends with.
int Catalog::installWithPackageManager(const FilesetContainerPtr& container, const QString& description)
{
    std::unique_ptr<ThirdPartyPackageManager> manager = _revisionSteps.packageManager(*container);
    if (!manager)
        return 0;
    if (isShutdownRequested())
        return kFSClientAboutToClose;
    const int r = manager->installPackage();
    // Cut by the stop: neither a failure nor a status to keep; the activation runs again.
    if (r == InstallerSupport::kStopped || (r != 0 && isShutdownRequested()))
        return kFSClientAboutToClose;
    int code = 0;
    if (r == 0) {
        container->setStatus(FilesetStatusValue(7), 0);
    } else if (r == InstallerSupport::kNotOnThisPlatform) {
        // Never installable here: "requirements not met", not retried at every check.
        code = 97;
    } else if (r == ThirdPartyPackageManager::kBusy) {
        LOG_INFO("Package manager busy while installing %1, will retry", description);
        code = 3500;
    } else {
        LOG_WARN("Package manager failed to install %1 (error %2), skipping postflight scripts, retrying at "
                 "the next verify",
                 description, r);
        StatusServer::instance()->setMoreDescriptiveStatusText(
            QCoreApplication::translate("HX::Catalog", "%1 could not be installed by the package manager")
                .arg(description));
        code = 8;
    }
    if (code != 0)
        container->setStatus(FilesetStatusValue(code), 0);
    manager->verifyFileset();
    return code;
}

void Catalog::noteRebootingActivation(FilesetContainer& container, uint revisionID, const QString& description)
{
    LOG_DEBUG("[%1] %2 needs reboot and no users are logged, will reboot now", "actionActivateFileset", description);
    rebootPlan().rebootingFilesets.insert(revisionID);
    rebootPlan().rebootFilesetActivated = true;
    rebootPlan().rebootNeedsAuthRestart =
        rebootPlan().rebootNeedsAuthRestart || _revisionSteps.needsAuthRestart(container);
}

} // namespace HX
