/*
 * Checks the retry back-off, the upgrade lock file, the parsing of version text and the reboot
 * marker through the values they return, the messages they log and the files they leave. Time in
 * the back-off and lock-age tests comes from setUnitTestCurrentTime, so waits of hours are checked
 * to the second without sleeping. The lock tests share one path and one process, and their fixture
 * switches off a shortcut that would otherwise keep the lock from touching the disk. Where a
 * message matters, a LogFile is created just before the call that should write it and is searched
 * afterwards.
 */
#include "core/foundation/ProcessFlags.h"
#include "core/installers/ExecutableVersion.h"
#include "core/installers/RebootRequiredMarker.h"
#include "core/installers/UpgradeLock.h"
#include "core/installers/UpgradeRetryTracker.h"
#include "support/FakeKernelQueries.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Base of the simulated clock. Tests add offsets in seconds to it, and the marker tests also use
// it as a written time and as a boot time.
constexpr long kStart = 1'800'000'000;

// The parent folder is made first because QFile does not create folders when it opens a file.
// Truncate replaces old content completely, so a shorter text leaves no tail behind. The ASSERT
// ends only this helper: after a failed open the test is marked as failed, but the caller goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives empty bytes both for an empty file and for one that cannot be opened, so only a comparison
// with non-empty content also proves that the file is there.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- retry back-off ----

TEST(UpgradeRetryTrackerTest, WaitAfterEachNumberOfFailures)
{
    // The upgrade helper manager's values: 3 free attempts, 300 s doubling up to 14400 s.
    const struct {
        int failures;
        // Seconds that must pass after the last failure. The third failure gives 300, and each
        // further one doubles it: 600 after 4, 9600 after 8. Nine failures would give 19200, so
        // the cap of 14400 applies from there on.
        long wait;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 300}, {4, 600}, {5, 1200}, {6, 2400},
                 {7, 4800}, {8, 9600}, {9, 14400}, {12, 14400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        // The previous row left the clock at the end of its wait, so each row sets it back before
        // its failures are recorded.
        setUnitTestCurrentTime(kStart);
        UpgradeRetryTracker tracker;
        // A fresh tracker must say yes, and this call also makes it follow version 2.1.0 before
        // failures are recorded against that version. The limit of -1 means none: even the row
        // with 12 failures is allowed again once its wait is over.
        ASSERT_TRUE(tracker.shouldRetry(QStringLiteral("2.1.0"), 3, 300, 14400, -1));
        for (int i = 0; i < c.failures; ++i)
            tracker.recordAttempt(QStringLiteral("2.1.0"), false);
        EXPECT_EQ(tracker.attempts(), c.failures);
        // With no wait there is no earlier second at which a retry should be refused, so the first
        // half of the check is left out.
        if (c.wait > 0) {
            // The two checks pin the exact edge. After 4 failures, a retry is refused at 599
            // seconds and allowed at 600.
            setUnitTestCurrentTime(kStart + c.wait - 1);
            EXPECT_FALSE(tracker.shouldRetry(QStringLiteral("2.1.0"), 3, 300, 14400, -1));
        }
        setUnitTestCurrentTime(kStart + c.wait);
        EXPECT_TRUE(tracker.shouldRetry(QStringLiteral("2.1.0"), 3, 300, 14400, -1));
    }
}

TEST(UpgradeRetryTrackerTest, SuccessAndNewVersionStartAfresh)
{
    setUnitTestCurrentTime(kStart);
    UpgradeRetryTracker tracker;
    tracker.shouldRetry(QStringLiteral("2.1.0"), 3, 300, 14400, 2);
    for (int i = 0; i < 5; ++i)
        tracker.recordAttempt(QStringLiteral("2.1.0"), false);
    hxtest::LogFile log;
    // Limit 2 after 3 free: 5 failures is exhausted whatever the time.
    setUnitTestCurrentTime(kStart + 100000);
    // Five failures less the 3 free ones make 2, which reaches the limit. The clock stands 100000
    // seconds on, far past the longest wait of 14400, so back-off cannot be the cause of this
    // refusal.
    EXPECT_FALSE(tracker.shouldRetry(QStringLiteral("2.1.0"), 3, 300, 14400, 2));
    EXPECT_EQ(log.containing(QStringLiteral("Upgrade retry limit reached for version 2.1.0 after 5 attempts")).size(), 1);

    // A different version is a fresh start, even from the limit.
    EXPECT_TRUE(tracker.shouldRetry(QStringLiteral("2.2.0"), 3, 300, 14400, 2));
    // Asking about another version is enough to reset the count and switch the tracked version. No
    // attempt has to be recorded first.
    EXPECT_EQ(tracker.attempts(), 0);
    EXPECT_EQ(tracker.trackedVersion(), QStringLiteral("2.2.0"));

    // The failure gives the success something to clear. Success forgets the time and the version
    // as well as the count, which leaves the tracker as if nothing had been tried.
    tracker.recordAttempt(QStringLiteral("2.2.0"), false);
    tracker.recordAttempt(QStringLiteral("2.2.0"), true);
    EXPECT_EQ(tracker.attempts(), 0);
    EXPECT_TRUE(tracker.lastAttempt().isNull());
    EXPECT_TRUE(tracker.trackedVersion().isEmpty());
}

// Four failures are only one past the 3 free ones, so the limit of 2 is not reached and the
// refusal must come from back-off. One escalation doubles 300 to 600, and since the clock has not
// moved, all 600 seconds remain.
TEST(UpgradeRetryTrackerTest, LimitCountsOnlyAttemptsPastTheFreeOnes)
{
    setUnitTestCurrentTime(kStart);
    UpgradeRetryTracker tracker;
    tracker.shouldRetry(QStringLiteral("3.0.0"), 3, 300, 14400, 2);
    for (int i = 0; i < 4; ++i)
        tracker.recordAttempt(QStringLiteral("3.0.0"), false);
    hxtest::LogFile log;
    EXPECT_FALSE(tracker.shouldRetry(QStringLiteral("3.0.0"), 3, 300, 14400, 2));
    EXPECT_EQ(log.containing(QStringLiteral("Upgrade backoff in effect for version 3.0.0 (attempt 4, escalation 1): "
                                            "600s remaining of 600s"))
                  .size(),
              1);
    // Both causes make shouldRetry return false, so the log is the only thing that tells them
    // apart here.
    EXPECT_TRUE(log.containing(QStringLiteral("retry limit")).isEmpty());
}

TEST(UpgradeRetryTrackerTest, CooldownWaitsTheFirstBackoffStep)
{
    setUnitTestCurrentTime(kStart);
    UpgradeRetryTracker tracker;
    // No failure is recorded in this test. Starting the cooldown with the number of free attempts,
    // 3, puts the tracker where three failures would, so the first wait of 300 seconds applies
    // from the current time.
    tracker.startCooldown(QStringLiteral("4.0.0"), 3);
    setUnitTestCurrentTime(kStart + 299);
    EXPECT_FALSE(tracker.shouldRetry(QStringLiteral("4.0.0"), 3, 300, 14400, -1));
    setUnitTestCurrentTime(kStart + 300);
    EXPECT_TRUE(tracker.shouldRetry(QStringLiteral("4.0.0"), 3, 300, 14400, -1));
}

// ---- install lock ----

class UpgradeLockTest : public ::testing::Test {
protected:
    // With the shortcut on, tryAcquire says yes and leaves no file, so none of the checks on the
    // lock's content or age could work. It has to be off before the first call on the lock.
    void SetUp() override { UpgradeLock::setUnitTestShortcutForTests(false); }
    // An empty optional drops the override instead of forcing a value, so that
    // UpgradeLockUnitTestMode, which runs without this fixture, sees the default behaviour.
    void TearDown() override { UpgradeLock::setUnitTestShortcutForTests(std::nullopt); }
    QString path() const { return UpgradeLock::daemonLockPath(); }

    // The ID of a process that has ended (0 when none could be made).
    static pid_t goneProcess()
    {
        // The child leaves through _exit, which skips exit handlers and the flushing of stdio
        // buffers copied from the parent; a normal exit could print test output twice. The parent
        // must also wait for it, because an ended child that has not been waited for still holds
        // its process ID and would look alive.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        return child > 0 && ::waitpid(child, nullptr, 0) == child ? child : 0;
    }

    // Two threads that start together each try to take the lock; how many got it.
    int winnersOfARace() const
    {
        // Serves as a starting gate. Each thread adds itself and then spins until the count is 2,
        // so both reach tryAcquire at nearly the same moment. Without it the first thread could be
        // finished before the second had started.
        std::atomic<int> ready{0};
        std::atomic<int> winners{0};
        auto taker = [&] {
            ++ready;
            while (ready.load() < 2) {
            }
            winners += UpgradeLock::tryAcquire(path()) ? 1 : 0;
        };
        std::thread a(taker), b(taker);
        a.join();
        b.join();
        // Read only after both joins, so both results are in. A correct lock gives 1: with 2 the
        // lock was shared, and with 0 each taker spoiled it for the other.
        return winners.load();
    }
};

TEST_F(UpgradeLockTest, TakenExclusivelyWithTheHolderRecorded)
{
    // Also shows that the lock lies below the test's temporary root, so these tests do not touch
    // the lock of an installed program.
    EXPECT_EQ(path(), hxtest::tempPath(QStringLiteral("private/var/Halvex/upgrade_in_progress.lock")));
    ASSERT_TRUE(UpgradeLock::tryAcquire(path()));
    EXPECT_EQ(readBytes(path()), QByteArray::number(qint64(::getpid())));

    hxtest::LogFile log;
    // The holder is this very process and is alive, so the lock is not re-entrant: a second take
    // is refused even from the process that owns it.
    EXPECT_FALSE(UpgradeLock::tryAcquire(path()));
    EXPECT_EQ(log.containing(QStringLiteral("Upgrade lock is held by another process, skipping upgrade")).size(), 1);

    UpgradeLock::release(path());
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_TRUE(UpgradeLock::tryAcquire(path()));
}

TEST_F(UpgradeLockTest, TwoTakersThatBothFoundNoFileCannotBothWin)
{
    // Whether the two threads really overlap depends on scheduling, so a single round could pass
    // by luck. Many rounds make a gap between looking for the file and creating it likely to show.
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(winnersOfARace(), 1) << "round " << round;
        // Both threads belong to this process, so the test can release the lock whichever of them
        // won. The next round then starts with no file again.
        UpgradeLock::release(path());
    }
}

TEST_F(UpgradeLockTest, GuardGivesBackOnlyALockItTook)
{
    {
        UpgradeLockGuard first(path());
        ASSERT_TRUE(first.acquired());
        {
            UpgradeLockGuard second(path());
            EXPECT_FALSE(second.acquired());
        }
        // The refused guard must not have removed the holder's lock.
        EXPECT_TRUE(QFileInfo::exists(path()));
    }
    // The outer guard did take the lock, so the end of its scope removes the file.
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(UpgradeLockTest, LockOfAProcessThatIsGoneIsTakenOver)
{
    const pid_t child = goneProcess();
    ASSERT_GT(child, 0);
    // Plants a lock whose recorded holder no longer runs. The file has the form that tryAcquire
    // itself writes: the process ID as decimal text and nothing else.
    writeBytes(path(), QByteArray::number(qint64(child)));

    hxtest::LogFile log;
    ASSERT_TRUE(UpgradeLock::tryAcquire(path()));
    EXPECT_EQ(log.containing(QStringLiteral("Removing stale upgrade lock")).size(), 1);
    // Taking over means more than removing the old file: the new holder's ID must be in place, or
    // the next taker would judge the lock by the wrong process.
    EXPECT_EQ(readBytes(path()), QByteArray::number(qint64(::getpid())));
}

// Both find the same stale lock; the one that comes second must not remove the lock the first
// has just taken in its place.
TEST_F(UpgradeLockTest, TwoTakersOfTheSameStaleLockCannotBothWin)
{
    const pid_t child = goneProcess();
    ASSERT_GT(child, 0);
    for (int round = 0; round < 200; ++round) {
        // The winner replaces the stale file and the release removes it, so the stale lock has to
        // be planted anew for each round.
        writeBytes(path(), QByteArray::number(qint64(child)));
        ASSERT_EQ(winnersOfARace(), 1) << "round " << round;
        // The two threads have the same process ID, so this shows that the dead holder's ID was
        // replaced, not which thread won. The count of winners covers the rest.
        EXPECT_EQ(readBytes(path()), QByteArray::number(qint64(::getpid())));
        UpgradeLock::release(path());
    }
}

// The parent process serves as another holder that is alive. Release has to compare the recorded
// ID with its own before it deletes; removing the file merely because this process once took it
// would free a lock that now belongs to someone else.
TEST_F(UpgradeLockTest, ReleaseLeavesALockThatWasTakenOver)
{
    ASSERT_TRUE(UpgradeLock::tryAcquire(path()));
    // Another process took the lock over meanwhile.
    writeBytes(path(), QByteArray::number(qint64(::getppid())));
    UpgradeLock::release(path());
    EXPECT_TRUE(QFileInfo::exists(path()));
}

TEST_F(UpgradeLockTest, LiveHolderIsNotBrokenWithinTheLimit)
{
    // A holder that is still running keeps its lock for the whole legal hold.
    writeBytes(path(), QByteArray::number(qint64(::getpid())));
    // Age is counted from the creation of the file, so the simulated clock is set relative to the
    // creation time that the file system reports.
    const qint64 born = QFileInfo(path()).birthTime().toSecsSinceEpoch();
    // Some file systems keep no creation time. There would then be no base for the ages below, so
    // the test is skipped rather than failed.
    if (!QFileInfo(path()).birthTime().isValid())
        GTEST_SKIP() << "no creation times on this file system";
    // The limit itself still counts as held, and staleness begins one second later, even though
    // the recorded holder is this running process. The rows at 300 and 301 show that nothing
    // changes at five minutes.
    const struct {
        qint64 age;
        bool stale;
    } cases[] = {{0, false}, {300, false}, {301, false}, {UpgradeLock::kStaleAfterSeconds, false},
                 {UpgradeLock::kStaleAfterSeconds + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        setUnitTestCurrentTime(born + c.age);
        EXPECT_EQ(UpgradeLock::isLockStale(path()), c.stale);
    }
}

TEST_F(UpgradeLockTest, LockWithoutAHolderGoesStaleByAge)
{
    // Written by the upgrade helper program, which leaves it empty.
    writeBytes(path(), QByteArray());
    if (!QFileInfo(path()).birthTime().isValid())
        GTEST_SKIP() << "no creation times on this file system";
    const qint64 born = QFileInfo(path()).birthTime().toSecsSinceEpoch();
    setUnitTestCurrentTime(born + UpgradeLock::kStaleAfterSeconds);
    // An empty file names no process that could be checked, so age alone decides. At exactly the
    // limit the lock is still respected.
    EXPECT_FALSE(UpgradeLock::tryAcquire(path()));
    setUnitTestCurrentTime(born + UpgradeLock::kStaleAfterSeconds + 1);
    hxtest::LogFile log;
    EXPECT_TRUE(UpgradeLock::tryAcquire(path()));
    // The age is logged in whole minutes, so one second past the limit still reads as 60, the same
    // figure as the timeout.
    EXPECT_EQ(log.containing(QStringLiteral("Upgrade lock is stale (age: 60 minutes, timeout: 60 minutes)")).size(), 1);
}

TEST_F(UpgradeLockTest, UncreatableLockIsRefused)
{
    // The lock's folder is a file.
    writeBytes(hxtest::tempPath(QStringLiteral("private/var/Halvex")), "x");
    hxtest::LogFile log;
    // A lock that cannot be created counts as not taken. Going on without it would let two
    // upgrades run at once.
    EXPECT_FALSE(UpgradeLock::tryAcquire(path()));
    EXPECT_EQ(log.containing(QStringLiteral("Failed to create upgrade lock file:")).size(), 1);
}

// Runs without the fixture, so the shortcut has its default setting. Callers in unit tests are
// told they hold the lock although nothing is written.
TEST(UpgradeLockUnitTestMode, AnswersYesAndLeavesNoFile)
{
    EXPECT_TRUE(UpgradeLock::tryAcquire(UpgradeLock::daemonLockPath()));
    EXPECT_FALSE(QFileInfo::exists(UpgradeLock::daemonLockPath()));
}

// ---- version text ----

TEST(ExecutableVersionTest, Parsing)
{
    const struct {
        const char* text;
        const char* version; // nullptr: none
        const char* revision;
    } cases[] = {
        {"1.2.3", "1.2.3", ""},
        {"10.4.1.5a", "10.4.1", "5a"},
        {"  2.0.7.r12\n", "2.0.7", "r12"},
        {"1.2", nullptr, nullptr},
        {"1.2.3.4 beta", nullptr, nullptr},
        {"v1.2.3", nullptr, nullptr},
        {"1.2.3.", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ExecutableVersion> parsed = parseExecutableFileVersion(QString::fromUtf8(c.text));
        // Must be an ASSERT: it leaves the test on a mismatch, so the lines below read the
        // expected version only in rows that have one.
        ASSERT_EQ(parsed.has_value(), c.version != nullptr);
        if (parsed) {
            EXPECT_EQ(parsed->version, QString::fromUtf8(c.version));
            EXPECT_EQ(parsed->revision, QString::fromUtf8(c.revision));
        }
    }
    // An existing program without a version of this form gives an empty optional, just like text
    // that does not parse.
    EXPECT_FALSE(readExecutableVersion(QStringLiteral("/bin/sh")).has_value());
}

// ---- reboot marker ----

TEST(RebootRequiredMarkerTest, WrittenAtomicallyAndReadBack)
{
    const QString path = hxtest::tempPath(RebootRequiredMarker::fileName());
    EXPECT_EQ(RebootRequiredMarker::fileName(), QStringLiteral("reboot_required.json"));
    // Old content at the path makes the write replace an existing file, not just create a new one.
    writeBytes(path, "old");
    RebootRequiredMarker marker;
    marker.installedVersion = QStringLiteral("6.2.0");
    marker.installedRevision = QStringLiteral("4411");
    marker.reason = QStringLiteral("kernel extension");
    marker.writtenAt = kStart;
    marker.statusReported = true;
    ASSERT_TRUE(RebootRequiredMarker::write(path, marker));

    const QByteArray bytes = readBytes(path);
    EXPECT_FALSE(bytes.contains('\n'));
    // The test sets no such value itself; write adds it. It has to be there, because read takes a
    // marker without a true flag as absent.
    EXPECT_TRUE(bytes.contains("\"reboot_required\":true"));
    // Hidden files are listed too, so a temporary file left beside the marker would raise the
    // count to 2, even if its name began with a dot.
    EXPECT_TRUE(QDir(hxtest::tempRoot()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("reboot")).size() == 1);

    const std::optional<RebootRequiredMarker> back = RebootRequiredMarker::read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->installedVersion, marker.installedVersion);
    EXPECT_EQ(back->installedRevision, marker.installedRevision);
    EXPECT_EQ(back->reason, marker.reason);
    EXPECT_EQ(back->writtenAt, marker.writtenAt);
    EXPECT_TRUE(back->statusReported);

    EXPECT_TRUE(RebootRequiredMarker::remove(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Removing a marker that is already gone counts as success, so callers need not check for it
    // first.
    EXPECT_TRUE(RebootRequiredMarker::remove(path));
}

TEST(RebootRequiredMarkerTest, FailedWriteIsReportedAndLeavesThePathAlone)
{
    // Nothing can be renamed over a folder holding a file.
    const QString blocked = hxtest::tempPath(QStringLiteral("blocked.json"));
    // Creating a file below blocked.json makes blocked.json itself a folder, which is what blocks
    // the write.
    writeBytes(blocked + QStringLiteral("/inside"), "keep");
    hxtest::LogFile log;
    EXPECT_FALSE(RebootRequiredMarker::write(blocked, RebootRequiredMarker{QStringLiteral("1.0.0"), {}, {}, 7, false}));
    EXPECT_EQ(log.containing(QStringLiteral("Failed to commit reboot-required marker")).size(), 1);
    EXPECT_EQ(readBytes(blocked + QStringLiteral("/inside")), QByteArray("keep"));
}

TEST(RebootRequiredMarkerTest, DefectsReadAsAbsent)
{
    // The flag must be a JSON true; false or the text "true" reads as absent without a message.
    // Times are cut to whole seconds before they are judged, so 0.6 becomes 0 and is unusable,
    // while 1700000000.9 becomes 1700000000. Wrong kinds in the remaining values do not spoil the
    // marker: a reason of 4 reads as empty, and a status of "y" as false.
    const struct {
        const char* name;
        const char* content; // nullptr: no file
        const char* message; // nullptr: silent
        qint64 writtenAt;    // > 0: present with this time
    } cases[] = {
        {"missing", nullptr, nullptr, 0},
        {"empty", "", "Reboot-required marker is empty; treating as absent", 0},
        {"not json", "{reboot", "Reboot-required marker is not readable JSON (", 0},
        {"array", "[true]", "Reboot-required marker is not readable JSON (", 0},
        {"flag false", R"({"reboot_required":false,"written_at":10})", nullptr, 0},
        {"flag as text", R"({"reboot_required":"true","written_at":10})", nullptr, 0},
        {"time zero", R"({"reboot_required":true,"written_at":0})", "no usable timestamp", 0},
        {"time negative", R"({"reboot_required":true,"written_at":-4})", "no usable timestamp", 0},
        {"time missing", R"({"reboot_required":true})", "no usable timestamp", 0},
        {"time below one second", R"({"reboot_required":true,"written_at":0.6})", "no usable timestamp", 0},
        {"fractional time", R"({"written_at":1700000000.9,"reboot_required":true})", nullptr, 1700000000},
        {"other values of other kinds", R"({"reboot_required":true,"written_at":12,"reason":4,"status_reported":"y"})",
         nullptr, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = hxtest::tempPath(QStringLiteral("m/") + QString::fromUtf8(c.name));
        // Only a null pointer means that no file is written. The "empty" row has a text of length
        // zero, so its file exists and must be reported, whereas a missing file is silent.
        if (c.content)
            writeBytes(path, c.content);
        // Each row logs to a file of its own name, so a message from an earlier row cannot be
        // counted here.
        hxtest::LogFile log(101, QString::fromUtf8(c.name) + QStringLiteral(".log"));
        const std::optional<RebootRequiredMarker> marker = RebootRequiredMarker::read(path);
        EXPECT_EQ(marker.has_value(), c.writtenAt > 0);
        if (marker) {
            EXPECT_EQ(marker->writtenAt, c.writtenAt);
            EXPECT_TRUE(marker->reason.isEmpty());
            EXPECT_FALSE(marker->statusReported);
        }
        const QStringList fatal = log.containing(QStringLiteral("Reboot-required marker"));
        if (c.message) {
            // Stops the test when there is no message, because calling first() on an empty list is
            // not allowed.
            ASSERT_EQ(fatal.size(), 1);
            EXPECT_TRUE(fatal.first().contains(QString::fromUtf8(c.message))) << fatal.first().toStdString();
        } else {
            EXPECT_TRUE(fatal.isEmpty());
        }
    }
}

TEST(RebootRequiredMarkerTest, RebootCountsOnlyAfterTheMarkerSecond)
{
    hxtest::FakeKernelQueries kernel;
    kernel.boot = kStart;
    EXPECT_EQ(RebootRequiredMarker::systemBootTimeEpochSeconds(), kStart);
    // The boot must be strictly later than the marker. With the boot at kStart, a marker from one
    // second earlier is satisfied, but one from the same second is not, since whole seconds cannot
    // tell which came first.
    EXPECT_TRUE(RebootRequiredMarker::rebootHasHappenedSince(kStart - 1));
    EXPECT_FALSE(RebootRequiredMarker::rebootHasHappenedSince(kStart));

    // Without a known boot time the answer is no, even for a marker from second 1, so the reboot
    // stays required rather than being taken as done.
    kernel.boot.reset();
    hxtest::LogFile log;
    EXPECT_FALSE(RebootRequiredMarker::rebootHasHappenedSince(1));
    EXPECT_EQ(log.containing(QStringLiteral("Could not determine system boot time")).size(), 1);
}

// No fake kernel is installed here, so the boot time comes from the running system and is compared
// with the real clock.
TEST(RebootRequiredMarkerTest, NativeBootTimeIsInThePast)
{
    const int64_t boot = RebootRequiredMarker::systemBootTimeEpochSeconds();
    ASSERT_GT(boot, 0);
    EXPECT_LE(boot, QDateTime::currentSecsSinceEpoch());
}

} // namespace
