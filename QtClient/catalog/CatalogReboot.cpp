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

namespace {

constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

std::int64_t deadlineAfter(std::int64_t writtenAt, qint32 hours)
{
    return hours <= 0 ? kNoDeadline : writtenAt + std::int64_t(hours) * 3600;
}

// A stored 0 counts as now when deadlines are compared.
bool earlier(std::int64_t a, std::int64_t b, std::int64_t now) { return (a ? a : now) < (b ? b : now); }

} // namespace

void Catalog::scheduleLogoutAndReboot(uint revisionID)
{
    LOG_DEBUG("[%1] Scheduling logout and reboot for fileset revision ID %2", "scheduleLogoutAndReboot", revisionID);
    rebootPlan().rebootingFilesets.insert(revisionID);
    checkForLoggedInUsers();
}

void Catalog::scheduleForceReboot(uint revisionID) { rebootPlan().rebootingFilesets.insert(revisionID); }

std::int64_t Catalog::getSmallestRebootDeadlineTime(RebootOption option) const
{
    std::int64_t result = kNoDeadline;
    const std::int64_t now = unitTestCurrentTime();
    for (uint revision : rebootPlan().rebootingFilesets) {
        const auto held = _inventory.value(revision);
        if (!held || FilesetPropertyTools::rebootOption(held->properties()) != option)
            continue;
        if (earlier(held->rebootDeadline, result, now))
            result = held->rebootDeadline;
    }
    if (rebootPlan().upgradeReboot.required) {
        const std::int64_t u =
            option != kSoftReboot ? rebootPlan().upgradeReboot.forcedDeadline : rebootPlan().upgradeReboot.softDeadline;
        if (earlier(u, result, now))
            result = u;
    }
    return result;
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
        rebootPlan().upgradeReboot = UpgradeReboot();
        return;
    }
    if (RebootRequiredMarker::rebootHasHappenedSince(marker->writtenAt)) {
        if (wasRequired)
            LOG_INFO("[%1] Machine has rebooted since the upgrade to %2; clearing the reboot request",
                     "refreshUpgradeRebootState", marker->installedVersion);
        rebootPlan().upgradeReboot = UpgradeReboot();
        return;
    }
    const PrefManager* prefs = HXSingleton<PrefManager>::instance();
    rebootPlan().upgradeReboot.required = true;
    rebootPlan().upgradeReboot.version = marker->installedVersion;
    rebootPlan().upgradeReboot.softDeadline = deadlineAfter(marker->writtenAt, prefs->upgradeRebootSoftDeadlineHours);
    rebootPlan().upgradeReboot.forcedDeadline =
        deadlineAfter(marker->writtenAt, prefs->upgradeRebootForcedDeadlineHours);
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
    if (!action || action->type == ActionType::makeFilesPassive || action->type == ActionType::deleteFiles)
        return false;
    if (rebootPlan().rebootingFilesets.count(action->filesetRevisionID))
        return true;
    return std::any_of(action->dependencies.begin(), action->dependencies.end(), [this](const ActionDependency& d) {
        return rebootPlan().rebootingFilesets.count(d.filesetRevisionID) > 0;
    });
}

bool Catalog::isFailedRebootInstall(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code) const
{
    switch (static_cast<int>(code)) {
    case kFSWaitingForLogoutToActivate: case kFSWaitingForDravik: case kWorkNotDue: case kFSSuccess:
    case kFSWaitingForHigherPriority: case kFSWaitingForLogoutToInstallDependency: case kFSSkipped: return false;
    default: return isRebootInstallAction(action);
    }
}

bool Catalog::postponeRebootFilesetsActivationTime(const QList<uint>& logoutList)
{
    const std::int64_t t = unitTestCurrentTime() + 10;
    bool moved = false;
    for (uint revision : logoutList) {
        for (const auto& action : workList().worklist) {
            if (!action || action->type != ActionType::activateFiles || action->filesetRevisionID != revision)
                continue;
            action->time = t;
            moved = true;
            LOG_DEBUG("Delaying reboot activation on %1 to %2", action->filesetDescription(), t);
        }
    }
    return moved;
}

bool Catalog::isRebootDue() const
{
    return rebootPlan().hasLoggedOut
        && ((!rebootPlan().rebootingFilesets.empty() && rebootPlan().rebootFilesetActivated)
            || rebootPlan().upgradeReboot.required);
}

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
    if (!rebootPlan().hasLoggedOut)
        return false;
    if (isRebootDue())
        return rebootPlan().rebootRequestCount < 3;
    if (!rebootPlan().rebootingFilesets.empty())
        return hasPendingRebootInstallWork();
    return false;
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
    if (rebootPlan().rebootRequestCount <= 2)
        return true;
    return unitTestCurrentTime() - rebootPlan().lastRebootRequestTime >= kRebootRetrySeconds && !isGuiUserLoggedIn();
}

int Catalog::rebootMode(const PListDocument& properties)
{
    if (!FilesetPropertyTools::requiresReboot(properties))
        return gpb_kiosk::KioskFileset::None;
    return FilesetPropertyTools::rebootOption(properties) == kSoftReboot ? gpb_kiosk::KioskFileset::Soft
                                                                         : gpb_kiosk::KioskFileset::Hard;
}

} // namespace HX
