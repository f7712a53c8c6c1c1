#pragma once
// Keeps the separate upgrade helper program (hxcld-upgrader) installed and at the version the
// server names, and writes the marker file "upgrade_scheduled.json" that tells the helper
// whether and to which client version to upgrade the client. The server connection owns one
// for its whole life; the inventory makes short-lived ones for the installed version.
//
// Threads: everything runs on the main thread except installUpgraderInBackground and
// downloadAndInstallUpgrader, which run on one thread of the global thread pool. While an
// install is in progress the main thread leaves the retry tracker and the package installer
// alone, so the pool thread may use them without a lock. The destructor waits for a running
// install; an info request still in flight is abandoned.

#include "core/http/FileHashVerifier.h"
#include "core/http/NetworkReply.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>

class DownloadManager;
class PackageInstaller;
class UpgradeRetryTracker;

struct UpgraderInfo {
    QString upgradeVersion;
    QString upgradeUrl;
    QString rollbackVersion;
    QString rollbackUrl;
};

struct UpgraderInstallOutcome {
    QString version;            // the version the retry tracker counts under
    qint32 result = 2;          // a ClientUpgraderManager::Result
    bool countsAsAttempt = true; // recorded in the retry tracker
};

class ClientUpgraderManager : public QObject {
    Q_OBJECT
public:
    enum Result { Installed = 0, DownloadFailed = 1, InstallFailed = 2, TimedOut = 4, Deferred = 5 };

    static constexpr const char* kManagesUpgradeOfApp = "client_upgrader";
    static constexpr const char* kUpgraderService = "com.halvex.hxcld-upgrader";

    // hashFetch replaces the server's web service for the trusted package hashes (tests);
    // empty in production.
    explicit ClientUpgraderManager(QObject* parent = nullptr, FileHashVerifier::FetchOperation hashFetch = {});
    ~ClientUpgraderManager() override;

    // The trimmed output of "hxcld-upgrader --version" (waited for up to 5000 ms); empty when
    // the helper is missing or does not answer in time.
    virtual QString getInstalledUpgraderVersion();
    virtual void handleUpgraderInfoResponse(const NetworkReply& reply, const QString& installedVersion);
    virtual int downloadAndInstallUpgrader(const QString& url, const QString& version, bool isRollback);
    // Whether the helper's own launcher holds it (runtime install, pending reboot); never here.
    virtual bool upgraderHeldByItsLauncher();
    virtual UpgraderInfo parseUpgraderInfo(const QByteArray& body);
    // True when installed (empty reads as 0.0.0) orders before target.
    virtual bool upgraderNeedsUpgrade(const QString& installedVersion, const QString& targetVersion);
    virtual UpgraderInstallOutcome installUpgraderInBackground(const UpgraderInfo& info);

    // Returns at once; the installation (when one is due) runs on the thread pool.
    void ensureUpgraderInstalled(const QString& availableUpgraderVersion);
    void startAsyncUpgraderInstall(const UpgraderInfo& info);
    void handleAsyncUpgraderInstallFinished();
    void clearUpgraderInstallInProgress();
    // {"scheduled_for_upgrade", "available_client_version", "available_client_revision"} in
    // compact JSON, replacing the file.
    void writeUpgradeSchedulingMarker(const QString& path, bool scheduled, const QString& availableClientVersion,
                                      const QString& availableClientRevision);

    bool installInProgress() const { return m_installInProgress; }
    UpgradeRetryTracker& retryTracker() { return *m_retryTracker; }
    // Ends when the background install has finished and its outcome has been recorded.
    QFutureWatcher<UpgraderInstallOutcome>& installWatcher() { return m_watcher; }

    // -1 when the first version orders before the second, 0 when equal, 1 after.
    static int compareVersions(const QString& a, const QString& b);

protected:
    // GET of path through the inventory client; the reply comes back on this thread to
    // handleUpgraderInfoResponse(reply, installedVersion), or never when this manager goes first.
    virtual void sendUpgraderInfoRequest(const QString& path, const QString& installedVersion);

private:
    std::unique_ptr<DownloadManager> m_downloadManager;
    std::unique_ptr<PackageInstaller> m_packageInstaller;
    std::unique_ptr<UpgradeRetryTracker> m_retryTracker;
    QFutureWatcher<UpgraderInstallOutcome> m_watcher;
    bool m_installInProgress = false;
    // The version text the tracker was asked under for the install in progress: outcomes are
    // recorded under the same text, so the back-off holds across tickles.
    QString m_trackerVersion;
};
