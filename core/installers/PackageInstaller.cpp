#include "core/installers/PackageInstaller.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/installers/ServiceManager.h"
#include "core/platform/PackageInstallerCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>

PackageInstaller::PackageInstaller(QString application, HashCheck hashCheck)
    : m_application(std::move(application))
    , m_hashCheck(std::move(hashCheck))
{
}

PackageInstaller::~PackageInstaller() = default;

bool PackageInstaller::isReadyToInstall(const QString&) const
{
    return true;
}

std::pair<int, int> PackageInstaller::installPackage(const QString& path, const QString& service,
                                                     const std::function<void()>& beforeRun,
                                                     const std::function<bool()>& prepare)
{
    LOG_INFO("Starting package installation: %1", path);
    if (!QFileInfo(path).isFile()) {
        LOG_FATAL("Package file does not exist: %1", path);
        return {NotRun, -1};
    }
    if (!m_hashCheck || !m_hashCheck(m_application, path)) {
        LOG_FATAL("Package hash verification failed: %1", path);
        return {NotRun, -1};
    }
    if (!service.isEmpty() && !stopService(service)) {
        LOG_FATAL("Failed to stop service: %1", service);
        return {NotRun, -1};
    }
    if (prepare && !prepare()) {
        LOG_FATAL("Pre-install preparation refused the install; aborting before the installer runs");
        if (!service.isEmpty())
            startService(service);
        return {NotRun, -1};
    }
    if (beforeRun)
        beforeRun();

    const auto [exitCode, timedOut] = runInstaller(path);
    if (!timedOut && exitCode != 0)
        LOG_FATAL("Package installation failed with exit code: %1", exitCode);

    bool restarted = true;
    if (!service.isEmpty()) {
        restarted = startService(service);
        if (!restarted)
            LOG_FATAL("Failed to restart service after installation: %1", service);
    }
    if (timedOut)
        return {InstallerTimedOut, exitCode};
    return {exitCode == 0 && restarted ? Succeeded : Failed, exitCode};
}

namespace {
std::atomic<int> s_timeoutMs{PackageInstaller::kInstallerTimeoutSeconds * 1000};
std::atomic<int> s_graceMs{10000};
std::atomic<int> s_killWaitMs{5000};
} // namespace

void PackageInstaller::setInstallerTimeoutsForTests(std::optional<int> timeoutMs, std::optional<int> graceMs,
                                                    std::optional<int> killWaitMs)
{
    s_timeoutMs = timeoutMs.value_or(kInstallerTimeoutSeconds * 1000);
    s_graceMs = graceMs.value_or(10000);
    s_killWaitMs = killWaitMs.value_or(5000);
}

std::pair<int, bool> PackageInstaller::runInstaller(const QString& path)
{
    LOG_INFO("Installing package with installer command...");
    const int timeoutMs = s_timeoutMs;
    HX::ProcessRequest request = HX::upgradePackageRequest(path, timeoutMs);
    // Past its time the installer is asked to end, so it can leave the system in a known
    // state, and killed only when it does not.
    request.terminateGraceMs = s_graceMs;
    request.killWaitMs = s_killWaitMs;
    bool announced = false;
    request.onTimeoutStep = [timeoutMs, &announced](HX::TimeoutStep step) {
        switch (step) {
        case HX::TimeoutStep::Terminating:
            announced = true;
            LOG_FATAL("Package installation timed out after %1 seconds", timeoutMs / 1000);
            break;
        case HX::TimeoutStep::Killing:
            LOG_FATAL("Package installer did not terminate; killing it");
            break;
        case HX::TimeoutStep::NotExited:
            LOG_FATAL("Package installer did not exit after kill request");
            break;
        }
    };
    const HX::ProcessResult result = HX::runProcess(request);
    if (result.outcome == HX::ProcessResult::Outcome::FailedToStart
        || result.outcome == HX::ProcessResult::Outcome::Refused) {
        LOG_FATAL("Failed to start package installer: %1", result.errorText);
        return {-1, false};
    }
    // A shutdown ends it at once, without the steps; like a time-out, its work is not done.
    const bool timedOut = result.outcome == HX::ProcessResult::Outcome::TimedOut
        || result.outcome == HX::ProcessResult::Outcome::Stopped;
    if (result.outcome == HX::ProcessResult::Outcome::TimedOut && !announced)
        LOG_FATAL("Package installation timed out after %1 seconds", timeoutMs / 1000);

    const QString output = QString::fromLocal8Bit(result.standardOutput);
    const QString errors = QString::fromLocal8Bit(result.standardError);
    if (timedOut) {
        if (!output.isEmpty())
            LOG_FATAL("Installer output%1: %2", " before timeout", output);
        if (!errors.isEmpty())
            LOG_FATAL("Installer error%1: %2", " before timeout", errors);
        return {result.exitCode, true};
    }
    if (!output.isEmpty())
        LOG_DEBUG("Installer output%1: %2", "", output);
    if (!errors.isEmpty())
        LOG_DEBUG("Installer error%1: %2", "", errors);
    // A signal gives no exit code of its own.
    const int exitCode = result.finished() ? result.exitCode : -1;
    if (exitCode == 0)
        LOG_INFO("Installer exited with code 0");
    return {exitCode, false};
}

bool PackageInstaller::stopService(const QString& service)
{
    return ServiceManager({service}).stopServices();
}

bool PackageInstaller::startService(const QString& service)
{
    return ServiceManager({service}).startServices();
}

bool PackageInstaller::isDpkgLockContentionMessage(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("dpkg (frontend( lock)?|status database) (is|was) locked by another process"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

void PackageInstaller::removeStaleMsiPrerequisites(const QString& folder)
{
    QStringList candidates{QDir(folder).filePath(QStringLiteral("TobrelPostflight.exe"))};
    const QDir redist(QDir(folder).filePath(QStringLiteral("Visual C++ Redistributable for Visual Studio 2015-2022")));
    for (const QString& name : redist.entryList({QStringLiteral("vc_redist.x64.*.exe")}, QDir::Files | QDir::Hidden))
        candidates.append(redist.filePath(name));
    for (const QString& candidate : candidates) {
        QFile file(candidate);
        if (!file.exists())
            continue;
        if (file.remove())
            LOG_INFO("Removed stale MSI prerequisite %1", candidate);
        else
            LOG_WARN("Failed to remove stale MSI prerequisite %1: %2", candidate, file.errorString());
    }
}
