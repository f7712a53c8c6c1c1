#include "QtClient/catalog/RebootPlan.h"

#include "QtClient/fileset/StatusMeaning.h"

#include <algorithm>
#include <limits>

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

void RebootPlan::markLoggedOut(std::int64_t now)
{
    hasLoggedOut = true;
    loggedOutTime = now;
}

void RebootPlan::clearLoggedOut()
{
    hasLoggedOut = false;
    rebootInstallStartedByUser = false;
    rebootRequestCount = 0;
}

bool RebootPlan::isRebootInstallAction(const std::shared_ptr<ActionContainer>& action) const
{
    if (!action || action->type == ActionType::makeFilesPassive || action->type == ActionType::deleteFiles)
        return false;
    if (rebootingFilesets.count(action->filesetRevisionID))
        return true;
    return std::any_of(action->dependencies.begin(), action->dependencies.end(),
                       [this](const ActionDependency& d) { return rebootingFilesets.count(d.filesetRevisionID) > 0; });
}

bool RebootPlan::isFailedRebootInstall(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code) const
{
    return statusMeaning(code).endsRestartInstall && isRebootInstallAction(action);
}

bool RebootPlan::isRebootDue() const
{
    return hasLoggedOut && ((!rebootingFilesets.empty() && rebootFilesetActivated) || upgradeReboot.required);
}

bool RebootPlan::isRebootInstallRunning(const std::function<bool()>& pendingWork) const
{
    if (!hasLoggedOut)
        return false;
    if (isRebootDue())
        return rebootRequestCount < 3;
    if (!rebootingFilesets.empty())
        return pendingWork();
    return false;
}

bool RebootPlan::mayRequestReboot(std::int64_t now, const std::function<bool()>& guiUserLoggedIn) const
{
    if (rebootRequestCount <= 2)
        return true;
    return now - lastRebootRequestTime >= Catalog::kRebootRetrySeconds && !guiUserLoggedIn();
}

bool RebootPlan::noteRestartRequest(bool restarted, std::int64_t now)
{
    if (restarted) {
        rebootRequestCount = 0;
        return false;
    }
    lastRebootRequestTime = now;
    return ++rebootRequestCount == 3;
}

void RebootPlan::requireUpgradeReboot(const QString& version, std::int64_t writtenAt, qint32 softHours,
                                      qint32 forcedHours)
{
    upgradeReboot.required = true;
    upgradeReboot.version = version;
    upgradeReboot.softDeadline = deadlineAfter(writtenAt, softHours);
    upgradeReboot.forcedDeadline = deadlineAfter(writtenAt, forcedHours);
}

std::int64_t RebootPlan::smallestDeadline(
    RebootOption option, std::int64_t now,
    const std::function<std::optional<std::int64_t>(uint revisionID)>& deadlineOf) const
{
    std::int64_t result = kNoDeadline;
    for (uint revision : rebootingFilesets) {
        const std::optional<std::int64_t> deadline = deadlineOf(revision);
        if (deadline && earlier(*deadline, result, now))
            result = *deadline;
    }
    if (upgradeReboot.required) {
        const std::int64_t u = option != kSoftReboot ? upgradeReboot.forcedDeadline : upgradeReboot.softDeadline;
        if (earlier(u, result, now))
            result = u;
    }
    return result;
}

} // namespace HX
