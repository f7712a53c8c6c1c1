#pragma once
// Installs one installer package of the client's own upgrade machinery: the package must be
// among the hashes the server trusts for the application (nothing downloaded runs unchecked),
// the service of the program being replaced is stopped, the system installer runs with a fixed
// time-out, and the service is started again whatever the installer did. The installer is the
// platform's (dpkg on Linux, where the upgrade helper comes as a Debian package). Past its 720 s
// it is asked to end and killed 10 s later when it still runs. Blocks the calling thread (up to
// those waits plus the service passes); the installer's wait ends early when the daemon shuts
// down. The object does not change after construction.

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class PackageInstaller {
public:
    enum Status { Succeeded = 0, Busy = 1, NotRun = 2, Failed = 3, InstallerTimedOut = 5 };

    static constexpr int kInstallerTimeoutSeconds = 720;

    // Whether the package file at path is among the hashes the server trusts for application.
    // Given by the caller (the verifier lives in the network layer); without one nothing is
    // trusted, so nothing runs.
    using HashCheck = std::function<bool(const QString& application, const QString& path)>;

    PackageInstaller(QString application, HashCheck hashCheck);
    virtual ~PackageInstaller();

    virtual bool isReadyToInstall(const QString& service) const;
    // Status and the installer's exit code (-1 when it did not run or could not start).
    // service may be empty (nothing is stopped or started); prepare may refuse the install.
    virtual std::pair<int, int> installPackage(const QString& path, const QString& service,
                                               const std::function<void()>& beforeRun,
                                               const std::function<bool()>& prepare);

    // Exit code and whether it timed out.
    std::pair<int, bool> runInstaller(const QString& path);
    bool stopService(const QString& service);
    bool startService(const QString& service);

    // Tests only: the installer's time-out, its grace period after the terminate request and
    // the wait after the kill, in milliseconds (nullopt: 720 s, 10 s, 5 s).
    static void setInstallerTimeoutsForTests(std::optional<int> timeoutMs, std::optional<int> graceMs,
                                             std::optional<int> killWaitMs);

    static bool isDpkgLockContentionMessage(const QString& text);
    static void removeStaleMsiPrerequisites(const QString& folder);

private:
    const QString m_application;
    const HashCheck m_hashCheck;
};
