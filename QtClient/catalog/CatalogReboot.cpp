// The catalog's side of installations that need a restart: the revisions waiting for one, the
// logged-out state in which they install, their deadlines, the client upgrade's restart marker,
// and the tests that tell the work-list pass whether to go on, release the user or restart.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/installers/RebootRequiredMarker.h"

#include <QCoreApplication>

#include <optional>

namespace HX {

void Catalog::scheduleLogoutAndReboot(uint revisionID)
{
    LOG_DEBUG("[%1] Scheduling logout and reboot for fileset revision ID %2", "scheduleLogoutAndReboot", revisionID);
    rebootPlan().rebootingFilesets.insert(revisionID);
    checkForLoggedInUsers();
}

void Catalog::scheduleForceReboot(uint revisionID) { rebootPlan().rebootingFilesets.insert(revisionID); }

std::int64_t Catalog::getSmallestRebootDeadlineTime(RebootOption option) const
{
    return rebootPlan().smallestDeadline(
        option, unitTestCurrentTime(), [&](uint revision) -> std::optional<std::int64_t> {
            const auto held = _inventory.value(revision);
            if (!held || FilesetPropertyTools::rebootOption(held->properties()) != option)
                return std::nullopt;
            return held->rebootDeadline;
        });
}

void Catalog::refreshUpgradeRebootState(const QString& markerPath)
{
    const QString path = markerPath.isEmpty()
        ? PathTool::getBasePath().filePath(RebootRequiredMarker::fileName())
        : markerPath;
    const bool wasRequired = rebootPlan().upgradeReboot.required;
    const std::optional<RebootRequiredMarker> marker = RebootRequiredMarker::read(path);
    if (!marker) {
        if (wasRequired)
            LOG_INFO("[%1] Client upgrade reboot requirement withdrawn", "refreshUpgradeRebootState");
        rebootPlan().withdrawUpgradeReboot();
        return;
    }
    if (RebootRequiredMarker::rebootHasHappenedSince(marker->writtenAt)) {
        if (wasRequired)
            LOG_INFO("[%1] Machine has rebooted since the upgrade to %2; clearing the reboot request",
                     "refreshUpgradeRebootState", marker->installedVersion);
        rebootPlan().withdrawUpgradeReboot();
        return;
    }
    const PrefManager* prefs = HXSingleton<PrefManager>::instance();
    rebootPlan().requireUpgradeReboot(marker->installedVersion, marker->writtenAt,
                                      prefs->upgradeRebootSoftDeadlineHours, prefs->upgradeRebootForcedDeadlineHours);
    if (wasRequired)
        return;
    LOG_INFO("[%1] Client upgrade to %2 needs a reboot (%3); soft deadline %4, forced deadline %5",
             "refreshUpgradeRebootState", marker->installedVersion, marker->reason,
             rebootPlan().upgradeReboot.softDeadline, rebootPlan().upgradeReboot.forcedDeadline);
    _kioskServer->controller()->setRebootMessage(
        QCoreApplication::translate("HX::Catalog", "Your computer needs to restart to finish updating the Halvex client."),
        QCoreApplication::translate("HX::Catalog",
                                    "The update has been installed but cannot take effect until you restart."));
}

bool Catalog::isRebootInstallAction(const std::shared_ptr<ActionContainer>& action) const
{
    return rebootPlan().isRebootInstallAction(action);
}

bool Catalog::isFailedRebootInstall(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code) const
{
    return rebootPlan().isFailedRebootInstall(action, code);
}

bool Catalog::postponeRebootFilesetsActivationTime(const QList<uint>& logoutList)
{
    return workList().delayActivationsOf(logoutList, unitTestCurrentTime() + 10);
}

bool Catalog::isRebootDue() const { return rebootPlan().isRebootDue(); }

bool Catalog::hasPendingRebootInstallWork() const
{
    const std::int64_t now = unitTestCurrentTime();
    for (const auto& action : workList().worklist) {
        if (!action || action->time > now + 60 || workList().actionsTriedThisPass.count(action.get())
            || !isRebootInstallAction(action))
            continue;
        if (action->type != ActionType::activateFiles)
            return true;
        const auto held = _inventory.value(action->filesetRevisionID);
        if (held
            && (canActivate(held, true) || held->status == kFSSkipped
                || canIgnoreActivationAction(held, 0, true)))
            return true;
    }
    return false;
}

bool Catalog::isRebootInstallRunning() const
{
    return rebootPlan().isRebootInstallRunning([this] { return hasPendingRebootInstallWork(); });
}

void Catalog::releaseUserIfRebootInstallStopped(bool failedBeforeReboot)
{
    if (!rebootPlan().hasLoggedOut || isRebootDue())
        return;
    if (failedBeforeReboot) {
        clearLoggedOutState();
        return;
    }
    if (!rebootPlan().rebootInstallStartedByUser && !isGuiUserLoggedIn())
        return;
    if (hasPendingRebootInstallWork()) {
        if (unitTestCurrentTime() - rebootPlan().loggedOutTime > kRebootInstallStallSeconds) {
            LOG_INFO("[%1] The installation has not progressed for %2 s", "releaseUserIfRebootInstallStopped",
                     kRebootInstallStallSeconds);
            clearLoggedOutState();
        }
        return;
    }
    LOG_INFO("[%1] Nothing left to install before the restart can run now", "releaseUserIfRebootInstallStopped");
    clearLoggedOutState();
}

void Catalog::bringRebootInstallActionsForward()
{
    const std::int64_t now = unitTestCurrentTime();
    for (const auto& action : workList().worklist) {
        if (!action)
            continue;
        const std::int64_t t = std::max(action->initialTime, now);
        if (isRebootInstallAction(action) && t < action->time) {
            LOG_DEBUG("[%1] Running %2 now", "bringRebootInstallActionsForward", action->description());
            action->time = t;
        }
    }
}

bool Catalog::mayRequestReboot() const
{
    return rebootPlan().mayRequestReboot(unitTestCurrentTime(), [this] { return isGuiUserLoggedIn(); });
}

int Catalog::rebootMode(const PListDocument& properties)
{
    if (!FilesetPropertyTools::requiresReboot(properties))
        return gpb_kiosk::KioskFileset::None;
    return FilesetPropertyTools::rebootOption(properties) == kSoftReboot ? gpb_kiosk::KioskFileset::Soft
                                                                         : gpb_kiosk::KioskFileset::Hard;
}

} // namespace HX
