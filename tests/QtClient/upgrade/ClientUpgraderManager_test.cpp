#include "QtClient/upgrade/ClientUpgraderManager.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/installers/UpgradeLock.h"
#include "core/installers/UpgradeRetryTracker.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr long kStart = 1'800'000'000;

// The installed version and the installs are scripted; the rest is the manager's own.
class ScriptedManager : public ClientUpgraderManager {
public:
    QString installed = QStringLiteral("1.0.0");
    QList<int> results;         // one per downloadAndInstallUpgrader call, the last repeats
    QStringList installs;       // "<word> <version> <url>"
    QStringList requests;       // paths of the info requests

    QString getInstalledUpgraderVersion() override { return installed; }
    int downloadAndInstallUpgrader(const QString& url, const QString& version, bool isRollback) override
    {
        installs.append(QStringLiteral("%1 %2 %3").arg(isRollback ? "rollback" : "upgrade", version, url));
        return results.size() > 1 ? results.takeFirst() : results.value(0, Installed);
    }

protected:
    void sendUpgraderInfoRequest(const QString& path, const QString&) override { requests.append(path); }
};

UpgraderInfo info(const char* version, const char* rollbackVersion = "")
{
    return UpgraderInfo{QString::fromLatin1(version), QStringLiteral("https://h/up.pkg"),
                        QString::fromLatin1(rollbackVersion),
                        *rollbackVersion ? QStringLiteral("https://h/back.pkg") : QString()};
}

NetworkReply replyWith(const QByteArray& body)
{
    NetworkReply reply;
    reply.body = body;
    return reply;
}

void finish(ClientUpgraderManager& manager)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.installInProgress(); }, 10000));
}

TEST(ClientUpgraderManagerVersions, Ordering)
{
    const struct {
        const char* installed;
        const char* target;
        bool needed;
    } cases[] = {
        {"", "0.0.1", true},
        {"", "0.0.0", false},
        {"2.0.0", "2.0", false},
        {"2.0", "2.0.0", true},
        {"1.9.9", "1.10.0", true},
        {"1.10.0", "1.9.9", false},
        {"2.1.0 (build 7)", "2.1.0", false},
        {"2.1.0-beta", "2.1.1", true},
        {"02.1", "2.1", false},
        {"garbage", "0.1", true},
        {"1.0", "garbage", false},
        {"99999999999999999999.1", "99999999999999999999.2", true},
        {"100000000000000000000", "99999999999999999999", false},
    };
    ClientUpgraderManager manager;
    for (const auto& c : cases)
        EXPECT_EQ(manager.upgraderNeedsUpgrade(QString::fromLatin1(c.installed), QString::fromLatin1(c.target)), c.needed)
            << c.installed << " -> " << c.target;
}

TEST(ClientUpgraderManagerInfo, ParsingTheServersReply)
{
    const struct {
        const char* body;
        const char* upgradeVersion;
        const char* upgradeUrl;
        const char* rollbackVersion;
    } cases[] = {
        {R"({"upgrade_to":{"version":"2.1.0","package_url":"https://s/u.pkg"},"rollback_to":{"version":"2.0.0","package_url":"https://s/r.pkg"}})",
         "2.1.0", "https://s/u.pkg", "2.0.0"},
        {R"({"upgrade_to":{"version":"2.1.0"}})", "2.1.0", "", ""},
        {R"({"upgrade_to":{"version":3,"package_url":"https://s/u.pkg"}})", "", "https://s/u.pkg", ""},
        {R"({"upgrade_to":"2.1.0"})", "", "", ""},
        {R"(["upgrade_to"])", "", "", ""},
        {"not json", "", "", ""},
    };
    ClientUpgraderManager manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const UpgraderInfo parsed = manager.parseUpgraderInfo(c.body);
        EXPECT_EQ(parsed.upgradeVersion, QString::fromLatin1(c.upgradeVersion));
        EXPECT_EQ(parsed.upgradeUrl, QString::fromLatin1(c.upgradeUrl));
        EXPECT_EQ(parsed.rollbackVersion, QString::fromLatin1(c.rollbackVersion));
    }
}

TEST(ClientUpgraderManagerCheck, ReasonsNotToStart)
{
    const struct {
        const char* name;
        const char* available;
        const char* installed;
        const char* message;
    } cases[] = {
        {"no version offered", "", "1.0.0", "No available upgrader version from server, skipping upgrade check"},
        {"up to date", "2.0", "2.0.0", "Upgrader is up to date (current: 2.0.0, available: 2.0)"},
        {"newer installed", "1.0.0", "1.2.0", "Upgrader is up to date (current: 1.2.0, available: 1.0.0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedManager manager;
        manager.installed = QString::fromLatin1(c.installed);
        hxtest::LogFile log(101, QString::fromLatin1(c.name) + QStringLiteral(".log"));
        manager.ensureUpgraderInstalled(QString::fromLatin1(c.available));
        EXPECT_FALSE(manager.installInProgress());
        EXPECT_EQ(log.containing(QString::fromLatin1(c.message)).size(), 1);
    }
}

TEST(ClientUpgraderManagerCheck, InfoRepliesThatEndTheTry)
{
    const struct {
        const char* name;
        NetworkReply reply;
        const char* message;
    } cases[] = {
        {"error", [] { NetworkReply r; r.status = 500; r.errorString = QStringLiteral("Internal Server Error"); return r; }(),
         "Failed to get upgrader info from server: Internal Server Error"},
        {"no url", replyWith(R"({"upgrade_to":{"version":"2.1.0"}})"), "Invalid or incomplete upgrader info from server"},
        {"same version", replyWith(R"({"upgrade_to":{"version":"1.0.0","package_url":"https://s/u.pkg"}})"),
         "Upgrader is up to date (current: 1.0.0, required: 1.0.0)"},
        {"none installed, empty", replyWith(R"({"upgrade_to":{"version":"0.0.0","package_url":"https://s/u.pkg"}})"),
         "Upgrader is up to date (current: not installed, required: 0.0.0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedManager manager;
        hxtest::LogFile log(101, QString::fromLatin1(c.name) + QStringLiteral(".log"));
        manager.handleUpgraderInfoResponse(c.reply, QString::fromLatin1(c.name).startsWith("none") ? QString()
                                                                                                  : QStringLiteral("1.0.0"));
        EXPECT_FALSE(manager.installInProgress());
        EXPECT_TRUE(manager.installs.isEmpty());
        EXPECT_EQ(log.containing(QString::fromLatin1(c.message)).size(), 1);
    }
}

TEST(ClientUpgraderManagerInstall, OutcomesRollbackAndCooldown)
{
    const struct {
        const char* name;
        UpgraderInfo info;
        QList<int> results;
        QStringList installs;
        int result;
        bool counts;
        bool cooldown;
    } cases[] = {
        {"installed", info("2.1.0", "2.0.0"), {0}, {"upgrade 2.1.0 https://h/up.pkg"}, 0, true, false},
        {"download failed", info("2.1.0", "2.0.0"), {1}, {"upgrade 2.1.0 https://h/up.pkg"}, 1, true, false},
        {"failed, rolled back", info("2.1.0", "2.0.0"), {2, 0},
         {"upgrade 2.1.0 https://h/up.pkg", "rollback 2.0.0 https://h/back.pkg"}, 2, true, false},
        {"failed, rollback fails", info("2.1.0", "2.0.0"), {2, 2},
         {"upgrade 2.1.0 https://h/up.pkg", "rollback 2.0.0 https://h/back.pkg"}, 2, true, false},
        {"failed, rollback to the same", info("2.1.0", "2.1.0"), {2}, {"upgrade 2.1.0 https://h/up.pkg"}, 2, true, false},
        {"failed, no rollback", info("2.1.0"), {2}, {"upgrade 2.1.0 https://h/up.pkg"}, 2, true, false},
        {"timed out", info("2.1.0", "2.0.0"), {4}, {"upgrade 2.1.0 https://h/up.pkg"}, 4, false, true},
        {"deferred", info("2.1.0", "2.0.0"), {5}, {"upgrade 2.1.0 https://h/up.pkg"}, 5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUnitTestCurrentTime(kStart);
        ScriptedManager manager;
        manager.results = c.results;
        const UpgraderInstallOutcome outcome = manager.installUpgraderInBackground(c.info);
        EXPECT_EQ(manager.installs, c.installs);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.version, QStringLiteral("2.1.0"));
        EXPECT_EQ(outcome.countsAsAttempt, c.counts);
        EXPECT_EQ(manager.retryTracker().attempts(), c.cooldown ? 3 : 0);
    }
}

TEST(ClientUpgraderManagerInstall, HeldLockSkipsWithoutCounting)
{
    UpgradeLock::setUnitTestShortcutForTests(false);
    const QString lock = UpgradeLock::daemonLockPath();
    QDir().mkpath(QFileInfo(lock).absolutePath());
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(qint64(::getppid()))); // a live holder
    }
    ScriptedManager manager;
    hxtest::LogFile log;
    const UpgraderInstallOutcome outcome = manager.installUpgraderInBackground(info("2.1.0"));
    EXPECT_TRUE(manager.installs.isEmpty());
    EXPECT_FALSE(outcome.countsAsAttempt);
    EXPECT_EQ(log.containing(QStringLiteral("Another upgrade is in progress, skipping upgrader upgrade")).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(lock));

    // Once the holder has given it back, the install takes the lock and gives it back too.
    QFile::remove(lock);
    EXPECT_EQ(manager.installUpgraderInBackground(info("2.1.0")).result, 0);
    EXPECT_EQ(manager.installs.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(lock));
}

TEST(ClientUpgraderManagerRetries, BackoffHoldsAcrossTicklesUnderTheTickleVersion)
{
    setUnitTestCurrentTime(kStart);
    ScriptedManager manager;
    // The tickle names "2.1"; the server's reply installs "2.1.0". Each failure must count
    // against the text the next tickle is checked under.
    manager.results = {ClientUpgraderManager::InstallFailed};
    for (int i = 0; i < 3; ++i) {
        manager.ensureUpgraderInstalled(QStringLiteral("2.1"));
        ASSERT_TRUE(manager.installInProgress()) << i;
        manager.handleUpgraderInfoResponse(
            replyWith(R"({"upgrade_to":{"version":"2.1.0","package_url":"https://s/u.pkg"}})"), QStringLiteral("1.0.0"));
        finish(manager);
    }
    EXPECT_EQ(manager.retryTracker().attempts(), 3);
    EXPECT_EQ(manager.retryTracker().trackedVersion(), QStringLiteral("2.1"));
    EXPECT_EQ(manager.requests.size(), 3);
    EXPECT_EQ(manager.requests.value(0).section(QLatin1Char('?'), 1), QStringLiteral("current_upgrader_version=1.0.0"));

    hxtest::LogFile log;
    setUnitTestCurrentTime(kStart + 299);
    manager.ensureUpgraderInstalled(QStringLiteral("2.1"));
    EXPECT_FALSE(manager.installInProgress());
    EXPECT_EQ(log.containing(QStringLiteral("Upgrade backoff in effect for version 2.1 (attempt 3, escalation 0)")).size(), 1);

    setUnitTestCurrentTime(kStart + 300);
    manager.ensureUpgraderInstalled(QStringLiteral("2.1"));
    EXPECT_TRUE(manager.installInProgress());
    // A second tickle while that try is open does nothing.
    manager.ensureUpgraderInstalled(QStringLiteral("2.1"));
    EXPECT_EQ(log.containing(QStringLiteral("Upgrader installation already in progress, skipping duplicate request")).size(), 1);
    manager.clearUpgraderInstallInProgress();
}

TEST(ClientUpgraderManagerRetries, TimeOutStartsACooldownAndSuccessResets)
{
    setUnitTestCurrentTime(kStart);
    ScriptedManager manager;
    manager.results = {4};
    manager.ensureUpgraderInstalled(QStringLiteral("2.1.0"));
    manager.handleUpgraderInfoResponse(
        replyWith(R"({"upgrade_to":{"version":"2.1.0","package_url":"https://s/u.pkg"},"rollback_to":{"version":"2.0.0","package_url":"https://s/r.pkg"}})"),
        QStringLiteral("1.0.0"));
    finish(manager);
    EXPECT_EQ(manager.installs.size(), 1); // no rollback after a time-out
    EXPECT_EQ(manager.retryTracker().attempts(), 3);

    setUnitTestCurrentTime(kStart + 200);
    manager.ensureUpgraderInstalled(QStringLiteral("2.1.0"));
    EXPECT_FALSE(manager.installInProgress());

    setUnitTestCurrentTime(kStart + 300);
    manager.results = {0};
    manager.ensureUpgraderInstalled(QStringLiteral("2.1.0"));
    ASSERT_TRUE(manager.installInProgress());
    manager.handleUpgraderInfoResponse(
        replyWith(R"({"upgrade_to":{"version":"2.1.0","package_url":"https://s/u.pkg"}})"), QStringLiteral("1.0.0"));
    finish(manager);
    EXPECT_EQ(manager.retryTracker().attempts(), 0);
    EXPECT_TRUE(manager.retryTracker().trackedVersion().isEmpty());
}

TEST(ClientUpgraderManagerMarker, WrittenCompactAndReplaced)
{
    const QString path = hxtest::tempPath(QStringLiteral("upgrade_scheduled.json"));
    ClientUpgraderManager manager;
    manager.writeUpgradeSchedulingMarker(path, true, QStringLiteral("9.1.2"), QStringLiteral("r77"));
    manager.writeUpgradeSchedulingMarker(path, false, QString(), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object(),
              (QJsonObject{{"scheduled_for_upgrade", false}, {"available_client_version", ""},
                           {"available_client_revision", ""}}));

    hxtest::LogFile log;
    const QString blocked = hxtest::tempPath(QStringLiteral("blocked"));
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    manager.writeUpgradeSchedulingMarker(blocked, true, QString(), QString());
    EXPECT_EQ(log.containing(QStringLiteral("FATAL Failed to write upgrade marker file:")).size(), 1);
}

} // namespace
