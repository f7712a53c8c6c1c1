#include "portal-runner/platform/Workspace.h"

namespace Kiosk {

QList<RunningApplication> Workspace::runningApplicationsWithBundleIdentifier(const QString& bundleIdentifier)
{
    QList<RunningApplication> found;
    for (const RunningApplication& application : runningApplications()) {
        if (!application.bundleIdentifier.isEmpty() && application.bundleIdentifier == bundleIdentifier)
            found.append(application);
    }
    return found;
}

std::optional<RunningApplication> Workspace::runningApplicationWithPid(qint32 pid)
{
    for (const RunningApplication& application : runningApplications()) {
        if (application.pid == pid)
            return application;
    }
    return std::nullopt;
}

} // namespace Kiosk
