/*
 * Keeps a separately installed upgrader program at the version the server offers, and writes the
 * marker that tells a helper about a scheduled client upgrade. ensureUpgraderInstalled compares
 * versions, asks the retry tracker and requests package details; the reply either ends the round
 * or starts a download and install on a pool thread, whose outcome comes back through the future
 * watcher. m_installInProgress spans the round from request to outcome, so each path that ends it
 * has to clear the flag. The tracker learns of an attempt only when the outcome says it counts.
 */
#include "QtClient/upgrade/ClientUpgraderManager.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/DownloadManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SafeFile.h"
#include "core/http/InventoryClient.h"
#include "core/http/UrlParts.h"
#include "core/installers/PackageInstaller.h"
#include "core/installers/UpgradeLock.h"
#include "core/installers/UpgradeRetryTracker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace {

constexpr int kFreeAttempts = 3;
constexpr int64_t kBaseDelaySeconds = 300;
constexpr int64_t kMaxDelaySeconds = 14400;

// The leading run of dot-separated decimal numbers, each without leading zeros.
QStringList versionNumbers(const QString& text)
{
    // Anchored at the start, so a suffix is dropped and a prefix spoils the match: "7.10.2-rc1"
    // gives 7, 10, 2, while "v7.1" gives an empty list.
    static const QRegularExpression leading(QStringLiteral("^[0-9]+(?:\\.[0-9]+)*"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return {};
    QStringList numbers = match.captured(0).split(QLatin1Char('.'));
    for (QString& n : numbers) {
        // The last digit stays, so "007" becomes "7" and "00" becomes "0"; compareNumbers relies
        // on this form, since it takes the longer string for the larger number.
        while (n.size() > 1 && n.startsWith(QLatin1Char('0')))
            n.remove(0, 1);
    }
    return numbers;
}

// Digit strings without leading zeros order by length, then by text: no overflow.
int compareNumbers(const QString& a, const QString& b)
{
    // With "9" and "10" the lengths 1 and 2 decide; comparing them as text would put "10" first.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString shownVersion(const QString& installed)
{
    return installed.isEmpty() ? QStringLiteral("not installed") : installed;
}

QString textOf(const QJsonObject& object, const char* objectKey, const char* key)
{
    // A missing object or key, or a value of another type, ends as an empty string here, so
    // callers need only test for emptiness.
    const QJsonValue value = object.value(QLatin1String(objectKey)).toObject().value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

ClientUpgraderManager::ClientUpgraderManager(QObject* parent, FileHashVerifier::FetchOperation hashFetch)
    : QObject(parent)
    , m_downloadManager(std::make_unique<DownloadManager>())
    , m_packageInstaller(std::make_unique<PackageInstaller>(
          QString::fromLatin1(kManagesUpgradeOfApp),
          // Without a fetch of its own the verifier asks the server's web service.
          [fetch = std::move(hashFetch)](const QString& application, const QString& path) {
              // A fresh verifier is made for each check, from the fetch operation the lambda
              // keeps; the check therefore shares no verifier state between packages.
              return FileHashVerifier(application, fetch).verifyFileHash(path);
          }))
    , m_retryTracker(std::make_unique<UpgradeRetryTracker>())
{
    // Connected once, before any future is set, and with this as the context, so the outcome is
    // handled on the manager's thread and not on the pool thread.
    connect(&m_watcher, &QFutureWatcher<UpgraderInstallOutcome>::finished, this,
            [this] { handleAsyncUpgraderInstallFinished(); });
}

ClientUpgraderManager::~ClientUpgraderManager()
{
    // The pool thread uses the tracker and the installer until it ends.
    m_watcher.disconnect(this);
    // Disconnecting comes first so that no finish handler runs on a manager being torn down. The
    // wait lasts as long as the download or install still under way.
    m_watcher.waitForFinished();
}

// Compares part by part and lets the first difference decide. When the shared parts are equal the
// shorter list is the lower, so "1.2" comes before "1.2.0", whereas "1.2-beta" equals "1.2"
// because the suffix is not read. Text without a leading number comes below every version that has
// one.
int ClientUpgraderManager::compareVersions(const QString& a, const QString& b)
{
    const QStringList left = versionNumbers(a);
    const QStringList right = versionNumbers(b);
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        if (const int c = compareNumbers(left[i], right[i]))
            return c;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

bool ClientUpgraderManager::upgraderNeedsUpgrade(const QString& installedVersion, const QString& targetVersion)
{
    // A missing upgrader counts as 0.0.0, so any higher target asks for an install, but a target
    // of "0.0.0" or one without a leading number does not.
    const QString installed = installedVersion.isEmpty() ? QStringLiteral("0.0.0") : installedVersion;
    return compareVersions(installed, targetVersion) < 0;
}

bool ClientUpgraderManager::upgraderHeldByItsLauncher()
{
    return false;
}

QString ClientUpgraderManager::getInstalledUpgraderVersion()
{
    const QString path = getClientUpgraderPath();
    if (!QFileInfo::exists(path)) {
        LOG_INFO("Upgrader not found at %1", path);
        return QString();
    }
    const HX::ProcessResult result =
        HX::runProcess(HX::ProcessRequest::command(path, {QStringLiteral("--version")}, 5000));
    // An empty result means "not installed" to the callers, so a program that did not end in time
    // is treated like a missing one and leads to an install.
    if (!result.ended()) {
        LOG_FATAL("Failed to get upgrader version");
        return QString();
    }
    const QString version = QString::fromUtf8(result.standardOutput).trimmed();
    LOG_DEBUG("Current upgrader version: %1", version);
    return version;
}

void ClientUpgraderManager::ensureUpgraderInstalled(const QString& availableUpgraderVersion)
{
    if (availableUpgraderVersion.isEmpty()) {
        LOG_DEBUG("No available upgrader version from server, skipping upgrade check");
        return;
    }
    if (m_installInProgress) {
        LOG_DEBUG("Upgrader installation already in progress, skipping duplicate request");
        return;
    }
    if (upgraderHeldByItsLauncher()) {
        LOG_DEBUG("The upgrader's launcher is installing the VC++ runtime or waits for a reboot");
        return;
    }
    // Starting the program to ask its version is the costly step, so it comes after the checks
    // that need only memory.
    const QString installed = getInstalledUpgraderVersion();
    if (!upgraderNeedsUpgrade(installed, availableUpgraderVersion)) {
        LOG_DEBUG("Upgrader is up to date (current: %1, available: %2)", shownVersion(installed),
                  availableUpgraderVersion);
        return;
    }
    // Asked before the flag is set, so a refusal leaves nothing to undo and a later call can try
    // again.
    if (!m_retryTracker->shouldRetry(availableUpgraderVersion, kFreeAttempts, kBaseDelaySeconds, kMaxDelaySeconds, -1))
        return;
    LOG_INFO("Upgrader needs installation/upgrade: current=%1, available=%2", installed, availableUpgraderVersion);
    m_installInProgress = true;
    // Attempts are recorded under the version shouldRetry was asked about. If the server offers
    // 2.1 but the package details say 2.1.3, recording 2.1.3 would hide the failures from the next
    // question about 2.1.
    m_trackerVersion = availableUpgraderVersion;

    // Outside texts go into the path encoded, so they cannot change which resource is asked for.
    const QString fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
    const QString path = QStringLiteral("upgrade/client/") + HX::encodedUrlPart(fingerprint)
                         + QStringLiteral("/upgrader?current_upgrader_version=")
                         + HX::encodedUrlPart(installed.isEmpty() ? QStringLiteral("0.0.0") : installed);
    // The version read above travels with the request, so the reply is judged against the same
    // value the server was told, except that an empty one is sent as 0.0.0.
    sendUpgraderInfoRequest(path, installed);
}

void ClientUpgraderManager::sendUpgraderInfoRequest(const QString& path, const QString& installedVersion)
{
    // Delivered on this thread, and dropped when this manager goes first.
    HX::HXSingleton<InventoryClient>::instance()->get(
        path, this, [this, installedVersion](const NetworkReply& reply) { handleUpgraderInfoResponse(reply, installedVersion); });
}

UpgraderInfo ClientUpgraderManager::parseUpgraderInfo(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A malformed body gives a null document and lands here too; the empty fields then make
    // handleUpgraderInfoResponse reject the reply.
    if (!document.isObject())
        return UpgraderInfo();
    const QJsonObject object = document.object();
    // The fields are filled by position, so their order here must match their declaration in
    // UpgraderInfo.
    return UpgraderInfo{textOf(object, "upgrade_to", "version"), textOf(object, "upgrade_to", "package_url"),
                        textOf(object, "rollback_to", "version"), textOf(object, "rollback_to", "package_url")};
}

void ClientUpgraderManager::handleUpgraderInfoResponse(const NetworkReply& reply, const QString& installedVersion)
{
    // A failed request or unusable details end the round without recordAttempt, so they do not add
    // to the retry count.
    if (!reply.errorString.isEmpty()) {
        LOG_FATAL("Failed to get upgrader info from server: %1", reply.errorMessage());
        m_installInProgress = false;
        return;
    }
    const UpgraderInfo info = parseUpgraderInfo(reply.body);
    if (info.upgradeVersion.isEmpty() || info.upgradeUrl.isEmpty()) {
        LOG_FATAL("Invalid or incomplete upgrader info from server");
        m_installInProgress = false;
        return;
    }
    // The offered version only opened the round; the version in the package details decides, and
    // it may turn out to be no newer than the installed one.
    if (upgraderNeedsUpgrade(installedVersion, info.upgradeVersion)) {
        startAsyncUpgraderInstall(info);
        return;
    }
    LOG_DEBUG("Upgrader is up to date (current: %1, required: %2)", shownVersion(installedVersion),
              info.upgradeVersion);
    m_installInProgress = false;
}

void ClientUpgraderManager::startAsyncUpgraderInstall(const UpgraderInfo& info)
{
    LOG_INFO("Starting asynchronous upgrader installation for version %1", info.upgradeVersion);
    // Set only when the round did not come through ensureUpgraderInstalled, which has already
    // stored the version it asked the tracker about.
    if (m_trackerVersion.isEmpty())
        m_trackerVersion = info.upgradeVersion;
    // The details are copied into the task because the reference belongs to the reply handler,
    // which returns before the pool thread is done.
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                          [this, info] { return installUpgraderInBackground(info); }));
}

UpgraderInstallOutcome ClientUpgraderManager::installUpgraderInBackground(const UpgraderInfo& info)
{
    // Starts as a failure that counts; the branches where no real attempt was made, or where the
    // cooldown already covers it, switch the counting off.
    UpgraderInstallOutcome outcome{m_trackerVersion.isEmpty() ? info.upgradeVersion : m_trackerVersion, InstallFailed,
                                   true};
    // Stays in scope until the return, so a rollback runs under the same lock as the upgrade that
    // failed.
    const UpgradeLockGuard lock(UpgradeLock::daemonLockPath());
    if (!lock.acquired()) {
        LOG_INFO("Another upgrade is in progress, skipping upgrader upgrade");
        outcome.countsAsAttempt = false;
        return outcome;
    }
    // Asked before the download to spare the transfer. The installer can still become busy
    // meanwhile, which comes back as Deferred below.
    if (!m_packageInstaller->isReadyToInstall(QString::fromLatin1(kUpgraderService))) {
        LOG_INFO("Installer busy, deferring upgrader upgrade to %1 without downloading", info.upgradeVersion);
        outcome.countsAsAttempt = false;
        return outcome;
    }
    outcome.result = downloadAndInstallUpgrader(info.upgradeUrl, info.upgradeVersion, false);
    switch (outcome.result) {
    case DownloadFailed:
        LOG_FATAL("Upgrader download failed");
        break;
    case InstallFailed:
        // A rollback needs both version and address, and a version other than the one that just
        // failed: after 2.1 fails, 2.0 is tried but 2.1 is not. Even a successful rollback leaves
        // the result at InstallFailed, so the upgrade is recorded as a failed attempt.
        if (!info.rollbackVersion.isEmpty() && !info.rollbackUrl.isEmpty() && info.rollbackVersion != info.upgradeVersion) {
            LOG_INFO("Upgrader installation failed, attempting rollback to version %1", info.rollbackVersion);
            if (downloadAndInstallUpgrader(info.rollbackUrl, info.rollbackVersion, true) != Installed)
                LOG_FATAL("Upgrader rollback to version %1 failed", info.rollbackVersion);
            else
                LOG_INFO("Upgrader rollback to version %1 succeeded", info.rollbackVersion);
        } else {
            LOG_FATAL("Upgrader installation failed and no rollback available");
        }
        break;
    case TimedOut:
        LOG_FATAL("Upgrader installation timed out; rollback suppressed and retry cooldown started because installer "
                  "state is indeterminate");
        // The installer may still be working, so starting a second package could collide with it.
        // The cooldown is started here directly, and the outcome is kept from being recorded again
        // as an ordinary attempt.
        m_retryTracker->startCooldown(outcome.version, kFreeAttempts);
        outcome.countsAsAttempt = false;
        break;
    case Deferred:
        LOG_INFO("Upgrader upgrade to %1 deferred (installer busy)", info.upgradeVersion);
        outcome.countsAsAttempt = false;
        break;
    default:
        break;
    }
    return outcome;
}

int ClientUpgraderManager::downloadAndInstallUpgrader(const QString& url, const QString& version, bool isRollback)
{
    const char* word = isRollback ? "rollback" : "upgrade";
    LOG_INFO("Downloading and installing upgrader %1 version %2 from %3", word, version, url);

    auto temporary = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/hxcld-upgrader-XXXXXX.pkg"));
    // The installer gets the package by path, so its life must not hang on this object. In return,
    // each way out after a successful open has to delete the file itself.
    temporary->setAutoRemove(false);
    // Opening creates the file and settles its name; before that fileName() has nothing usable to
    // give.
    if (!temporary->open()) {
        LOG_FATAL("Failed to create temporary file for upgrader download: %1", temporary->errorString());
        return DownloadFailed;
    }
    const QString path = temporary->fileName();
    LOG_DEBUG("Downloading upgrader to temporary file: %1", path);
    try {
        std::shared_ptr<QFile> file = temporary;
        const QUrl packageUrl(url);
        m_downloadManager->downloadUrl({packageUrl, file, std::chrono::seconds(30), 2, DownloadRange()}, true);
        // Closing flushes buffered bytes, so the whole package is on disk before the installer
        // opens it by path.
        temporary->close();
    } catch (const std::exception& e) {
        LOG_FATAL("Failed to download upgrader package: %1", QString::fromUtf8(e.what()));
        temporary->close();
        QFile::remove(path);
        // The installed upgrader has not been touched yet, so this result leads to no rollback,
        // though it still counts as an attempt.
        return DownloadFailed;
    }
    LOG_INFO("Upgrader package downloaded successfully");

    const auto [status, exitCode] = m_packageInstaller->installPackage(path, QString::fromLatin1(kUpgraderService), {}, {});
    // Deleted before the status is looked at, so one call covers success, failure, timeout and a
    // busy installer.
    QFile::remove(path);
    switch (status) {
    case PackageInstaller::Succeeded:
        LOG_INFO("Upgrader version %1 installed successfully", version);
        return Installed;
    case PackageInstaller::InstallerTimedOut:
        LOG_FATAL("Upgrader %1 timed out; installer completion state is indeterminate", word);
        return TimedOut;
    case PackageInstaller::Busy:
        LOG_INFO("Upgrader %1 deferred: installer busy, will retry later", word);
        return Deferred;
    default:
        LOG_FATAL("Failed to install upgrader package");
        return InstallFailed;
    }
}

void ClientUpgraderManager::handleAsyncUpgraderInstallFinished()
{
    // The version comes from the outcome, so clearing m_trackerVersion before recordAttempt loses
    // nothing, and the next round starts with a clean state.
    const UpgraderInstallOutcome outcome = m_watcher.result();
    m_installInProgress = false;
    m_trackerVersion.clear();
    if (outcome.countsAsAttempt)
        m_retryTracker->recordAttempt(outcome.version, outcome.result == Installed);
}

void ClientUpgraderManager::clearUpgraderInstallInProgress()
{
    // Resets the flag alone: an awaited reply or a running install goes on, and the tracked
    // version stays.
    m_installInProgress = false;
}

void ClientUpgraderManager::writeUpgradeSchedulingMarker(const QString& path, bool scheduled,
                                                         const QString& availableClientVersion,
                                                         const QString& availableClientRevision)
{
    const QJsonObject marker{{QStringLiteral("scheduled_for_upgrade"), scheduled},
                             {QStringLiteral("available_client_version"), availableClientVersion},
                             {QStringLiteral("available_client_revision"), availableClientRevision}};
    // A failed write is only logged; the caller gets no result and cannot tell that the marker is
    // missing or outdated.
    QString error;
    // The upgrade helper reads it as root; nobody else needs to write it.
    if (!HX::SafeFile::write(path, QJsonDocument(marker).toJson(QJsonDocument::Compact), 0644, &error)) {
        LOG_FATAL("Failed to write upgrade marker file: %1", error);
        return;
    }
    LOG_DEBUG("Upgrade marker file updated: scheduled=%1, available_client_version=%2, available_client_revision=%3",
              scheduled ? "true" : "false", availableClientVersion, availableClientRevision);
}
