// The configuration's writer on a disk that does not answer: how long its callers wait (and
// that a stop shortens it), the values kept when the process ends before the file takes them,
// and what a write cut off by a kill or a frozen disk leaves beside the file.
#include "support/LogFile.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "QtClient/settings/ConfigFileWriter.h"
#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/settings/StatusPasswordFile.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using HX::ConfigFileWriter;
using HX::PrefManager;

namespace {

// The writer's write, held until released: a frozen disk.
struct FrozenDisk {
    static inline QSemaphore entered{0};
    static inline QSemaphore thaw{0};
    static inline std::atomic<int> finished{0};
    static inline std::atomic<bool> outcome{true};
    static bool write(const ConfigFileWriter::Values& values)
    {
        entered.release();
        thaw.acquire();
        Q_UNUSED(values);
        ++finished;
        return outcome;
    }
};

bool soon(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

class ConfigFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearShutdownRequestedForTest();
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        QDir().mkpath(hxtest::tempPath("private/var/Halvex"));
        m_path = hxtest::tempPath("usr/local/etc/hxcld.plist");
    }
    void TearDown() override
    {
        FrozenDisk::thaw.release(100);
        if (m_writer) {
            EXPECT_TRUE(soon([&] { return !m_writer->behind(); }));
        }
        ConfigFileWriter::setWriteForTests(nullptr);
        FrozenDisk::outcome = true;
        FrozenDisk::finished = 0;
        FrozenDisk::thaw.acquire(FrozenDisk::thaw.available());
        FrozenDisk::entered.acquire(FrozenDisk::entered.available());
        clearShutdownRequestedForTest();
    }

    ConfigFileWriter::Values values(int marker, const QString& keep = QString()) const
    {
        return {m_path, false, {{QStringLiteral("locationRefreshInterval"), marker}}, QString(), keep};
    }
    // A writer whose first write does not come back until the disk thaws.
    ConfigFileWriter& frozen()
    {
        ConfigFileWriter::setWriteForTests(&FrozenDisk::write);
        m_writer = std::make_unique<ConfigFileWriter>();
        return *m_writer;
    }

    QString m_path;
    std::unique_ptr<ConfigFileWriter> m_writer;
};

// A stop that comes while a caller waits for a write that does not end lets it go a second
// later, not at the end of its usual bound (five seconds).
TEST_F(ConfigFileWriterTest, AStopLetsTheCallerOfAStuckWriteGoWithinASecond)
{
    ConfigFileWriter& writer = frozen();
    const quint64 number = writer.hand(values(1));
    ASSERT_TRUE(FrozenDisk::entered.tryAcquire(1, 10000));
    auto waiting = std::async(std::launch::async, [&] { return writer.waitFor(number); });
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "it waits";
    QElapsedTimer sinceStop;
    sinceStop.start();
    setShutdownRequested();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(waiting.get()) << "the values are in force";
    EXPECT_LT(sinceStop.elapsed(), 3000) << "the stop did not shorten the wait";
    EXPECT_TRUE(writer.behind()) << "the write goes on";
}

// Values the file could not take before the process ended are kept on another volume; the
// next start reads them, writes them to the file, and the kept copy goes.
TEST_F(ConfigFileWriterTest, ValuesAnsweredAsInForceReachTheFileAfterAnEndThatCouldNotWriteThem)
{
    hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>server</key><string>hx.example</string>"
                          "<key>locationRefreshInterval</key><integer>900</integer></dict></plist>\n");
    // An older file than the values: its time goes back a minute.
    const struct utimbuf before {::time(nullptr) - 60, ::time(nullptr) - 60};
    ASSERT_EQ(::utime(QFile::encodeName(m_path).constData(), &before), 0);
    const QString keep = hxtest::tempPath("private/var/Halvex/hxcld-unwritten.plist");
    {
        hxtest::LogFile log;
        ConfigFileWriter::setWriteForTests(&FrozenDisk::write);
        FrozenDisk::outcome = false; // what the thawed disk took is not this test's file
        PrefManager prefs;
        ASSERT_TRUE(prefs.setConfigPath(m_path, true));
        QMutexLocker lock(&PrefManager::configLock());
        prefs.locationRefreshInterval = 555;
        prefs.statusPassword = QStringLiteral("kept-secret");
        auto answered = std::async(std::launch::async, [&] {
            QMutexLocker inner(&PrefManager::configLock());
            return prefs.writeConfig();
        });
        lock.unlock();
        ASSERT_TRUE(FrozenDisk::entered.tryAcquire(1, 10000));
        setShutdownRequested();
        ASSERT_EQ(answered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        ASSERT_TRUE(answered.get());
        ConfigFileWriter::endForTests();
        EXPECT_EQ(log.containing(QStringLiteral("are kept in ") + keep).size(), 1) << log.messages().join('\n').toStdString();
        FrozenDisk::thaw.release();
        clearShutdownRequestedForTest();
        ASSERT_TRUE(soon([&] { return FrozenDisk::finished.load() != 0; }));
        ConfigFileWriter::setWriteForTests(nullptr);
    }
    EXPECT_EQ(PListDocument::fromPath(m_path, true).value(QStringLiteral("locationRefreshInterval")).toInt(), 900)
        << "the frozen disk took nothing";
    ASSERT_TRUE(QFileInfo::exists(keep));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(HX::StatusPasswordFile::pathFor(keep)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the password is kept as in its own file";
    EXPECT_FALSE(hxtest::fileContents(keep).contains("kept-secret"));

    // The next start.
    PrefManager next;
    ASSERT_TRUE(next.setConfigPath(m_path, true));
    EXPECT_EQ(next.locationRefreshInterval, 555);
    EXPECT_EQ(next.statusPassword, QStringLiteral("kept-secret"));
    EXPECT_TRUE(soon([&] {
        return PListDocument::fromPath(m_path, true).value(QStringLiteral("locationRefreshInterval")).toInt() == 555;
    })) << hxtest::fileContents(m_path).toStdString();
    EXPECT_TRUE(soon([&] { return !QFileInfo::exists(keep); })) << "the kept copy goes once the file has it";
    EXPECT_FALSE(QFileInfo::exists(HX::StatusPasswordFile::pathFor(keep)));
}

// Kept values older than the file (an administrator edited it since) give way to the file.
TEST_F(ConfigFileWriterTest, KeptValuesOlderThanTheFileAreDropped)
{
    const QString keep = hxtest::tempPath("private/var/Halvex/hxcld-unwritten.plist");
    hxtest::writeTempFile("private/var/Halvex/hxcld-unwritten.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>locationRefreshInterval</key><integer>555</integer></dict></plist>\n");
    const struct utimbuf before {::time(nullptr) - 60, ::time(nullptr) - 60};
    ASSERT_EQ(::utime(QFile::encodeName(keep).constData(), &before), 0);
    hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>locationRefreshInterval</key><integer>901</integer></dict></plist>\n");
    PrefManager prefs;
    ASSERT_TRUE(prefs.setConfigPath(m_path, true));
    EXPECT_EQ(prefs.locationRefreshInterval, 901);
    EXPECT_FALSE(QFileInfo::exists(keep));
}

// A lock file beside the configuration that names no live owner holds no write; one that does
// is left to its owner.
TEST_F(ConfigFileWriterTest, ALockFileThatNamesNoLiveOwnerIsRemoved)
{
    const QString lock = m_path + QStringLiteral(".lock");
    struct Case {
        const char* name;
        QByteArray contents;
        int ageSeconds;
        bool removed;
    };
    const QByteArray self = QByteArray::number(::getpid()) + "\nhx_unit_tests\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    const Case cases[] = {
        {"empty, left by a write the disk froze", "", 10, true},
        {"naming a process that is gone", "2147480000\nhxcld\n" + QSysInfo::machineHostName().toUtf8() + "\n", 1, true},
        {"naming a live process", self, 10, false},
        {"empty and just made, never named: what a thawed write left", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", c.contents);
        const struct utimbuf when {::time(nullptr) - c.ageSeconds, ::time(nullptr) - c.ageSeconds};
        ASSERT_EQ(::utime(QFile::encodeName(lock).constData(), &when), 0);
        EXPECT_EQ(ConfigFileWriter::removeDeadLock(m_path), c.removed);
        EXPECT_EQ(QFileInfo::exists(lock), !c.removed);
        QFile::remove(lock);
    }

    // An empty lock that its maker names meanwhile is a live writer's.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", "");
    std::thread maker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", self);
    });
    EXPECT_FALSE(ConfigFileWriter::removeDeadLock(m_path));
    maker.join();
    EXPECT_TRUE(QFileInfo::exists(lock));
    QFile::remove(lock);

    // A write behind such a lock goes through at once, not when the lock has aged into a stale one.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", "");
    const struct utimbuf old {::time(nullptr) - 10, ::time(nullptr) - 10};
    ASSERT_EQ(::utime(QFile::encodeName(lock).constData(), &old), 0);
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(ConfigFileWriter::writeOnce(values(777)));
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(PListDocument::fromPath(m_path, true).value(QStringLiteral("locationRefreshInterval")).toInt(), 777);
}

// Until the clock has moved past the status time of the file at path: what is made afterwards is
// dated later.
void pastTheTimeOf(const QString& path)
{
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &made), 0);
    const QString probe = path + QStringLiteral(".probe");
    ASSERT_TRUE(soon([&] {
        hxtest::writeTempFile(QDir(hxtest::tempRoot()).relativeFilePath(probe), "x");
        struct stat now {};
        ::stat(QFile::encodeName(probe).constData(), &now);
        return now.st_ctim.tv_sec > made.st_ctim.tv_sec
            || (now.st_ctim.tv_sec == made.st_ctim.tv_sec && now.st_ctim.tv_nsec > made.st_ctim.tv_nsec);
    }));
    QFile::remove(probe);
}

// What a write cut off by a kill left beside the file since it began goes; what was there before
// it, what only looks alike, and everything when no write was cut off, stays.
TEST_F(ConfigFileWriterTest, TheCopiesOfACutOffWriteAreRemovedAndNothingElse)
{
    struct Case {
        const char* name;
        bool madeByTheWrite; // after the cut-off write began
        bool removed;
    };
    const Case cases[] = {
        {"hxcld.plist.Ab3dE9", true, true}, // the settings library's copy
        {"hxcld.plist.backup", true, false}, // lower-case letters alone: a chosen name
        {".hxcld.plist.1k3j9z.tmp", true, true}, // the crash-safe write's
        {"hxcld_status_password.plist.Q1w2E3", true, true}, // of the password's file
        {".hxcld_status_password.plist.zz01.tmp", true, true},
        {"hxcld.plist.Ab3dE", true, false}, // other names
        {"other.plist.Ab3dE9", true, false},
        {".hxcld.plist.ab.cd.tmp", true, false},
        {"hxcld.plist.OLD001", false, false}, // an administrator's, from before the write
        {"hxcld.plist.AbcDef", false, false},
        {"hxcld.plist.sample", false, false},
        {".hxcld.plist.k3j2.tmp", false, false},
    };
    const auto plant = [&](bool byTheWrite) {
        for (const Case& c : cases)
            if (c.madeByTheWrite == byTheWrite)
                hxtest::writeTempFile(QStringLiteral("usr/local/etc/") + QLatin1String(c.name), "x");
    };
    const auto exists = [](const char* name) {
        return QFileInfo::exists(hxtest::tempPath(QStringLiteral("usr/local/etc/") + QLatin1String(name)));
    };
    // No write was cut off: nothing goes.
    plant(false);
    plant(true);
    EXPECT_EQ(ConfigFileWriter::removeLeftCopies(m_path), 0);
    for (const Case& c : cases)
        EXPECT_TRUE(exists(c.name)) << c.name;
    for (const Case& c : cases)
        if (c.madeByTheWrite)
            QFile::remove(hxtest::tempPath(QStringLiteral("usr/local/etc/") + QLatin1String(c.name)));

    // A write cut off by a kill: its lock, naming a process that is gone, then its copies.
    pastTheTimeOf(hxtest::tempPath("usr/local/etc/hxcld.plist.sample"));
    const QByteArray gone = "2147480000\nhxcld\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", gone);
    plant(true);
    // A link with a copy's name is not followed or removed.
    const QString target = hxtest::tempPath("target");
    hxtest::writeTempFile("target", "keep");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                        QFile::encodeName(hxtest::tempPath("usr/local/etc/hxcld.plist.Zz9Zz9")).constData()),
              0);
    EXPECT_EQ(ConfigFileWriter::removeLeftCopies(m_path), 4);
    for (const Case& c : cases)
        EXPECT_EQ(exists(c.name), !c.removed) << c.name;
    EXPECT_FALSE(exists("hxcld.plist.lock"));
    EXPECT_TRUE(QFileInfo(hxtest::tempPath("usr/local/etc/hxcld.plist.Zz9Zz9")).isSymLink());
    EXPECT_EQ(hxtest::fileContents(target), "keep");

    // The lock found by an earlier write of the process (the start's) still counts.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", gone);
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.QwErTy", "x");
    ASSERT_TRUE(ConfigFileWriter::removeDeadLock(m_path));
    EXPECT_EQ(ConfigFileWriter::removeLeftCopies(m_path), 1);
    EXPECT_FALSE(exists("hxcld.plist.QwErTy"));

    // In a folder others can write to, nothing is removed.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.lock", gone);
    hxtest::writeTempFile("usr/local/etc/hxcld.plist.Ab3dE9", "x");
    ASSERT_EQ(::chmod(QFile::encodeName(hxtest::tempPath("usr/local/etc")).constData(), 0777), 0);
    EXPECT_EQ(ConfigFileWriter::removeLeftCopies(m_path), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(hxtest::tempPath("usr/local/etc")).constData(), 0755), 0);
    EXPECT_TRUE(exists("hxcld.plist.Ab3dE9"));
}

} // namespace
