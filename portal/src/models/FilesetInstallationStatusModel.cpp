#include "portal/src/models/FilesetInstallationStatusModel.h"

#include "core/foundation/ProcessFlags.h"

#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace {

QDateTime nowUtc()
{
    return QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC);
}

bool isPending(FilesetStatus status)
{
    return status == FilesetStatus::pendingInstallation || status == FilesetStatus::pendingUninstallation;
}

} // namespace

void FilesetInstallationStatusModel::requestInstallation()
{
    requestTime = nowUtc();
    statusBeforeRequest = FilesetStatus::notInstalled;
    status = FilesetStatus::pendingInstallation;
    errorMessage.reset();
    refusedWith.reset();
}

void FilesetInstallationStatusModel::requestReinstallation()
{
    requestInstallation();
}

void FilesetInstallationStatusModel::requestUninstallation()
{
    requestTime = nowUtc();
    statusBeforeRequest = FilesetStatus::installed;
    status = FilesetStatus::pendingUninstallation;
    errorMessage.reset();
    refusedWith.reset();
}

void FilesetInstallationStatusModel::updateStatus(FilesetStatus newStatus, const std::optional<QString>& error)
{
    if (status == FilesetStatus::uninitialized) {
        status = newStatus;
        errorMessage = error;
        return;
    }
    const bool startedInstalled = statusBeforeRequest == FilesetStatus::installed;
    // The daemon answers a request it refuses with the starting state and why: the request
    // ends (else it would wait for an operation that never comes), told once as refused, and
    // the fileset stays as the daemon reports it, since nothing was tried.
    if (requestTime && error && !error->isEmpty()) {
        // A reinstall starts from an installed fileset.
        const bool refused = (status == FilesetStatus::pendingInstallation
                              && (newStatus == FilesetStatus::notInstalled || newStatus == FilesetStatus::installed))
                             || (status == FilesetStatus::pendingUninstallation && newStatus == FilesetStatus::installed);
        if (refused) {
            refusedWith = error;
            errorMessage.reset();
            reportPending = true;
            requestTime.reset();
            interrupted.reset();
            status = newStatus;
            return;
        }
    }
    // While a request is outstanding, the daemon still reporting the starting state keeps it pending.
    if ((!startedInstalled && newStatus == FilesetStatus::notInstalled && requestTime)
        || newStatus == FilesetStatus::pendingInstallation) {
        newStatus = FilesetStatus::pendingInstallation;
    } else if ((startedInstalled && newStatus == FilesetStatus::installed && requestTime)
               || newStatus == FilesetStatus::pendingUninstallation) {
        newStatus = FilesetStatus::pendingUninstallation;
    }
    // The first report after a lost link: an operation the daemon still runs is shown as in
    // progress again (else the area would offer it a second time); anything else settles it.
    if (const auto resumed = std::exchange(interrupted, std::nullopt); resumed && isPending(newStatus)) {
        status = newStatus;
        requestTime = resumed->requestTime;
        return;
    }
    if (newStatus == status)
        return;
    // Progress this portal did not ask for is not shown over a settled status.
    if (isPending(newStatus) && !requestTime)
        return;
    if (status == FilesetStatus::timeout && !requestTime)
        return;

    const bool wasPendingInstall = status == FilesetStatus::pendingInstallation;
    const bool wasPendingUninstall = status == FilesetStatus::pendingUninstallation;
    switch (newStatus) {
    case FilesetStatus::uninitialized:
    case FilesetStatus::pendingInstallation:
    case FilesetStatus::pendingUninstallation:
    case FilesetStatus::installationRequestSent:
    case FilesetStatus::uninstallationRequestSent:
        break;
    case FilesetStatus::installed:
        errorMessage.reset();
        reportPending = wasPendingInstall;
        requestTime.reset();
        break;
    case FilesetStatus::notInstalled:
        errorMessage.reset();
        reportPending = wasPendingUninstall;
        requestTime.reset();
        break;
    default:
        errorMessage = error;
        reportPending = wasPendingInstall || wasPendingUninstall;
        requestTime.reset();
        break;
    }
    status = newStatus;
}

void FilesetInstallationStatusModel::updateProgress(std::optional<double> fraction)
{
    // The daemon sends 0 with every state that carries no progress, and NaN is no fraction.
    if (status != FilesetStatus::pendingInstallation || !fraction || !(*fraction > 0.0))
        progress.reset();
    else
        progress = std::min(*fraction, 1.0);
}

void FilesetInstallationStatusModel::resetPendingOperation()
{
    if (!isPending(status))
        return;
    interrupted = Interrupted{status, requestTime};
    if (statusBeforeRequest) {
        status = *statusBeforeRequest;
    } else {
        // Pending since the first state, with no request of ours to return from: back to the
        // state the daemon's operation started from.
        status = status == FilesetStatus::pendingInstallation ? FilesetStatus::notInstalled : FilesetStatus::installed;
    }
    requestTime.reset();
}

bool FilesetInstallationStatusModel::isInstallError() const
{
    return isInstallErrorStatus(status)
           || (status == FilesetStatus::timeout && statusBeforeRequest != FilesetStatus::installed);
}
