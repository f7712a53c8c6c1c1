#pragma once
// The restart installation: the revisions that wait for a restart, the client upgrade's restart,
// the user's logout that lets them install, and the restart requests made. It decides from its
// own state whether a restart is due, may be asked for again, or whether an action's result
// ends the installation; the clock, the console user and the inventory come from its caller.
// Main thread only, as the catalog.

#include "QtClient/catalog/ActionContainer.h"
#include "QtClient/catalog/Catalog.h"

#include "core/foundation/RebootOption.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

namespace HX {

struct RebootPlan {
    // Revisions wait for a restart, or the client upgrade does.
    bool hasRestartWork() const { return !rebootingFilesets.empty() || upgradeReboot.required; }
    // Nobody is logged in: the waiting revisions install from now.
    void markLoggedOut(std::int64_t now);
    // Back to waiting for the user to start the installation.
    void clearLoggedOut();

    // An action of a revision waiting for a restart, or of one it depends on; passive and delete
    // actions never are.
    bool isRebootInstallAction(const std::shared_ptr<ActionContainer>& action) const;
    // Such an action's result ends the restart installation (the waits and success do not).
    bool isFailedRebootInstall(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code) const;
    // Logged out, and a restart revision was activated or the upgrade waits.
    bool isRebootDue() const;
    // While the installation is due to restart, or has work left (asked only when no restart
    // is due yet).
    bool isRebootInstallRunning(const std::function<bool()>& pendingWork) const;

    // Two failed restart requests are retried at once; after the third the next waits
    // Catalog::kRebootRetrySeconds and for nobody at the console (asked only then).
    bool mayRequestReboot(std::int64_t now, const std::function<bool()>& guiUserLoggedIn) const;
    // Records a restart request's result; true when this was the third failure in a row.
    bool noteRestartRequest(bool restarted, std::int64_t now);

    // The client upgrade's restart by the marker's version, time and deadlines in hours (0 or
    // less: none); withdrawn when the marker is gone or a restart has happened since.
    void requireUpgradeReboot(const QString& version, std::int64_t writtenAt, qint32 softHours, qint32 forcedHours);
    void withdrawUpgradeReboot() { upgradeReboot = Catalog::UpgradeReboot(); }
    // The earliest deadline among the waiting revisions with that option (deadlineOf answers a
    // revision's deadline, nothing when it is not held with that option) and the upgrade's;
    // a stored 0 counts as now.
    std::int64_t smallestDeadline(RebootOption option, std::int64_t now,
                                  const std::function<std::optional<std::int64_t>(uint revisionID)>& deadlineOf) const;

    bool hasLoggedOut = false;
    bool rebootInstallStartedByUser = false;
    std::unordered_set<uint> rebootingFilesets;
    Catalog::UpgradeReboot upgradeReboot;
    bool rebootFilesetActivated = false;
    std::int64_t loggedOutTime = 0;
    qint32 rebootRequestCount = 0;
    std::int64_t lastRebootRequestTime = 0;
    bool rebootNeedsAuthRestart = false;
};

} // namespace HX
