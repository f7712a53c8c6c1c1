// The configuration store: what a read of the file leaves held, what it writes back, and when
// it announces a change.
#include "support/FakePlatformServices.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/settings/SettingsHooks.h"
#include "QtClient/settings/StatusPasswordFile.h"
#include "QtClient/server/ClientFingerprint.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/TextHelpers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using HX::PrefManager;

namespace {

// A property list written by hand, so the reader is not checked against our own writer.
QByteArray plist(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>"
        + entries + "</dict></plist>\n";
}

QByteArray integer(const char* key, long long value)
{
    return QByteArray("<key>") + key + "</key><integer>" + QByteArray::number(value) + "</integer>";
}

QByteArray text(const char* key, const QByteArray& value)
{
    return QByteArray("<key>") + key + "</key><string>" + value + "</string>";
}

class PrefManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        m_path = hxtest::tempPath("usr/local/etc/hxcld.plist");
        m_platform.setComputerName(QString());
    }

    // A fresh configuration read from entries (start-up read: written back).
    std::unique_ptr<PrefManager> readFrom(const QByteArray& entries, bool noWriteBack = false)
    {
        hxtest::writeTempFile("usr/local/etc/hxcld.plist", plist(entries));
        auto prefs = std::make_unique<PrefManager>();
        EXPECT_TRUE(prefs->setConfigPath(m_path, noWriteBack));
        return prefs;
    }

    QVariant stored(const QString& key) const
    {
        return HX::HxSettings::plistFile(m_path)->value(key);
    }
    QString passwordPath() const { return hxtest::tempPath("usr/local/etc/hxcld_status_password.plist"); }
    QByteArray storedPassword() const
    {
        return HX::HxSettings::plistFile(passwordPath())->value(QStringLiteral("hxPassword")).toByteArray();
    }

    hxtest::FakePlatformServices m_platform;
    QString m_path;
};

struct ReadCase {
    const char* name;
    QByteArray entries;
    std::function<QVariant(const PrefManager&)> held;
    QVariant expected;
};

TEST_F(PrefManagerTest, ReadTreatmentsAndRepairs)
{
    const auto primary = [](const PrefManager& p) { return QVariant(p.primaryPort); };
    const auto debug = [](const PrefManager& p) { return QVariant(p.debugLevel); };
    const auto check = [](const PrefManager& p) { return QVariant(p.fileCheckInterval); };
    const auto tickle = [](const PrefManager& p) { return QVariant(p.tickleInterval); };
    const auto relay1Port = [](const PrefManager& p) { return QVariant(p.dravikRelays[0].port); };
    const auto server = [](const PrefManager& p) { return QVariant(p.server.value); };
    const auto delay = [](const PrefManager& p) { return QVariant(p.connectorProbeAttemptDelay); };
    const auto state = [](const PrefManager& p) { return QVariant(HXIClient::convertToValueState(p.deviceState)); };
    const auto sync = [](const PrefManager& p) { return QVariant(p.syncComputerName); };
    const ReadCase cases[] = {
        {"port below range", integer("primaryPort", 1023), primary, 20015},
        {"port above range", integer("primaryPort", 65531), primary, 20015},
        {"port lowest", integer("primaryPort", 1024), primary, 1024},
        {"port highest", integer("primaryPort", 65530), primary, 65530},
        {"relay port out of range", integer("dravik1Port", 70000), relay1Port, 0},
        {"debug level 4", integer("debugLevel", 4), debug, 10},
        {"debug level 102", integer("debugLevel", 102), debug, 10},
        {"debug level 5", integer("debugLevel", 5), debug, 5},
        {"debug level 101", integer("debugLevel", 101), debug, 101},
        {"check interval 899", integer("fileCheckInterval", 899), check, 86400},
        {"check interval highest", integer("fileCheckInterval", 2592000), check, 2592000},
        {"tickle 0", integer("tickleInterval", 0), tickle, 120},
        {"tickle 28801", integer("tickleInterval", 28801), tickle, 120},
        {"tickle 28800", integer("tickleInterval", 28800), tickle, 28800},
        {"host with blanks", text("server", "  srv.example  "), server, QStringLiteral("srv.example")},
        {"empty host", text("server", ""), server, QStringLiteral("no.server.set")},
        {"delay equal to small attempts", integer("connectorProbeAttemptDelay", 5) + integer("connectorProbeAttempts", 5), delay, 5000},
        {"small delay, other attempts", integer("connectorProbeAttemptDelay", 5) + integer("connectorProbeAttempts", 3), delay, 5},
        {"delay 100", integer("connectorProbeAttemptDelay", 100) + integer("connectorProbeAttempts", 100), delay, 100},
        {"no device state", QByteArray(), state, 4},
        {"device state 7 is invalid, written as 0", integer("deviceState", 7), state, 0},
        {"no name synchronisation key", QByteArray(), sync, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = readFrom(c.entries);
        EXPECT_EQ(c.held(*prefs).toString(), c.expected.toString());
    }
}

TEST_F(PrefManagerTest, RefusedHostKeepsTheHeldOneAndWritesItBack)
{
    auto prefs = readFrom(text("server", "first.example"));
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", plist(text("server", "0.0.0.0")));
    ASSERT_TRUE(prefs->readConfig(false, false));
    EXPECT_EQ(prefs->server.value, QStringLiteral("first.example"));
    EXPECT_EQ(stored(QStringLiteral("server")).toString(), QStringLiteral("first.example"));
}

TEST_F(PrefManagerTest, StartUpWriteBackReplacesTheStoredUpdateDelay)
{
    readFrom(integer("softwareUpdateAttemptDelay", 60));
    EXPECT_EQ(stored(QStringLiteral("softwareUpdateAttemptDelay")).toInt(), 1200);
}

TEST_F(PrefManagerTest, PasswordMarkerVariantIsUnscrambled)
{
    const QString scrambled = morphToEncryptedText(QStringLiteral("secretpw"));
    QString variant = scrambled;
    variant[variant.size() - 1] = QChar(0x02C7);
    auto prefs = readFrom(QByteArray("<key>hxPassword</key><data>") + variant.toUtf8().toBase64() + "</data>");
    EXPECT_EQ(prefs->statusPassword, QStringLiteral("secretpw"));
    // Kept in the password's own file, scrambled as before.
    EXPECT_FALSE(hxtest::fileContents(passwordPath()).contains("secretpw"));
    EXPECT_EQ(storedPassword(), scrambled.toUtf8());

    // A password whose scrambled form is printable may also stand as a string.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                          plist(text("hxPassword", morphToEncryptedText(QStringLiteral("AB12")).toUtf8())));
    ASSERT_TRUE(prefs->readConfig(true, false));
    EXPECT_EQ(prefs->statusPassword, QStringLiteral("AB12"));
}

TEST_F(PrefManagerTest, LegacyRelayKeyWinsAndIsRemoved)
{
    auto prefs = readFrom(text("dravik2", "new.example") + text("dravik2IP", "10.1.2.3") + integer("dravik2Port", 20013));
    EXPECT_EQ(prefs->dravikRelays[1].host.value, QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(prefs->dravikRelays[1].isSet());
    EXPECT_FALSE(HX::HxSettings::plistFile(m_path)->contains(QStringLiteral("dravik2IP")));
    EXPECT_EQ(stored(QStringLiteral("dravik2")).toString(), QStringLiteral("10.1.2.3"));
}

TEST_F(PrefManagerTest, EmptyClientNameTakesTheComputerName)
{
    m_platform.setComputerName(QStringLiteral("Lab-Mac-07"));
    auto prefs = readFrom(text("hxUser", ""));
    EXPECT_EQ(prefs->clientName, QStringLiteral("Lab-Mac-07"));
    m_platform.setComputerName(QString());
    auto unnamed = readFrom(text("hxUser", ""));
    EXPECT_EQ(unnamed->clientName, QString());
}

int s_nameChanges = 0;

TEST_F(PrefManagerTest, NameSyncTellsTheHookOnlyOfAChangedName)
{
    HX::SettingsHooks counting;
    counting.computerNameChanged = [] { ++s_nameChanges; };
    const HX::SettingsHooks daemons = HX::installSettingsHooks(counting);
    struct Case {
        const char* name;
        QByteArray entries;
        QString computerName;
        int changes;
    };
    const Case cases[] = {
        {"sync on, name changed", integer("syncComputerName", 1) + text("hxUser", "old-name"), QStringLiteral("Lab-Mac-07"), 1},
        {"sync on, same name", integer("syncComputerName", 1) + text("hxUser", "Lab-Mac-07"), QStringLiteral("Lab-Mac-07"), 0},
        {"sync off, name differs", integer("syncComputerName", 0) + text("hxUser", "old-name"), QStringLiteral("Lab-Mac-07"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_platform.setComputerName(c.computerName);
        s_nameChanges = 0;
        auto prefs = readFrom(c.entries);
        EXPECT_EQ(s_nameChanges, c.changes);
    }
    HX::installSettingsHooks(daemons);
}

TEST_F(PrefManagerTest, ChangedComputerNameClearsTheStoredFingerprint)
{
    // The daemon's wiring, as the test main installs it.
    HX::ClientFingerprint().setStoredFingerprint(QStringLiteral("feedfacefeedfacefeedfacefeedfacefeedface"));
    m_platform.setComputerName(QStringLiteral("Lab-Mac-07"));
    auto same = readFrom(integer("syncComputerName", 1) + text("hxUser", "Lab-Mac-07"));
    EXPECT_EQ(HX::ClientFingerprint().getStoredFingerprint(), QStringLiteral("feedfacefeedfacefeedfacefeedfacefeedface"));
    auto renamed = readFrom(integer("syncComputerName", 1) + text("hxUser", "old-name"));
    EXPECT_EQ(renamed->clientName, QStringLiteral("Lab-Mac-07"));
    EXPECT_EQ(HX::ClientFingerprint().getStoredFingerprint(), QString());
}

TEST_F(PrefManagerTest, ExternalEditGivesOneChangeAndAnUnchangedFileNone)
{
    auto prefs = readFrom(text("server", "a.example") + integer("tickleInterval", 300));
    const QByteArray written = hxtest::fileContents(m_path);
    QSignalSpy spy(prefs.get(), &PrefManager::preferencesChanged);

    ASSERT_TRUE(prefs->readConfig(true, true));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(hxtest::fileContents(m_path), written) << "a read without write-back left the file alone";

    // Blanks around the same host and a refused host are no change either.
    QByteArray edited = written;
    edited.replace("<string>a.example</string>", "<string>  a.example </string>");
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", edited);
    ASSERT_TRUE(prefs->readConfig(true, true));
    EXPECT_EQ(spy.count(), 0);

    edited = written;
    edited.replace("<integer>300</integer>", "<integer>600</integer>");
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", edited);
    ASSERT_TRUE(prefs->readConfig(true, true));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PrefManager*>(), prefs.get());
    EXPECT_EQ(prefs->tickleInterval, 600);
}

TEST_F(PrefManagerTest, RelayChangeIsAChange)
{
    auto prefs = readFrom(QByteArray());
    QSignalSpy spy(prefs.get(), &PrefManager::preferencesChanged);
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", plist(text("dravik3", "relay.example") + integer("dravik3Port", 20013)));
    ASSERT_TRUE(prefs->readConfig(true, true));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PrefManagerTest, LegacyFileIsMovedToTheConfigurationPath)
{
    const QString legacy = HX::systemPath(QStringLiteral("/usr/local/etc/hxcld.conf"));
    hxtest::writeTempFile("usr/local/etc/hxcld.conf", plist(integer("kioskPort", 21000)));
    PrefManager prefs;
    ASSERT_TRUE(prefs.setConfigPath(m_path, false));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(prefs.kioskPort, 21000);
    EXPECT_EQ(stored(QStringLiteral("kioskPort")).toInt(), 21000);
    EXPECT_TRUE(HX::HxSettings::plistFile(m_path)->contains(QStringLiteral("dravik5Port")));
}

TEST_F(PrefManagerTest, WithoutAnyFileTheSystemStoreHoldsTheSettings)
{
    PrefManager prefs;
    ASSERT_TRUE(prefs.setConfigPath(m_path, false));
    EXPECT_FALSE(QFileInfo::exists(m_path));
    const QString store = HX::HxSettings::systemStorePath(QStringLiteral("Halvex"), QStringLiteral("Tobrel"));
    EXPECT_TRUE(HX::HxSettings::plistFile(store)->contains(QStringLiteral("server")));
}

TEST_F(PrefManagerTest, FileThatCannotBeReadIsRefusedAndKept)
{
    // A folder at the path cannot be read, even by root.
    QDir().mkpath(m_path);
    PrefManager prefs;
    EXPECT_FALSE(prefs.setConfigPath(m_path, false));
    QDir().rmdir(m_path);

    // Damaged content is not replaced by defaults.
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>server</key><string>x</stri";
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", damaged);
    PrefManager again;
    EXPECT_FALSE(again.setConfigPath(m_path, false));
    EXPECT_EQ(hxtest::fileContents(m_path), damaged);

    // An empty file (a write cut short) is no empty configuration: refused and left empty.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", QByteArray());
    PrefManager empty;
    EXPECT_FALSE(empty.setConfigPath(m_path, false));
    EXPECT_TRUE(empty.readError.endsWith(QStringLiteral(": it is empty"))) << empty.readError.toStdString();
    EXPECT_EQ(QFileInfo(m_path).size(), 0);
}

TEST_F(PrefManagerTest, NewFileIsNotWritableByOthersUnderAZeroMask)
{
    const QString store = HX::HxSettings::systemStorePath(QStringLiteral("Halvex"), QStringLiteral("Tobrel"));
    const mode_t old = ::umask(0);
    {
        PrefManager prefs;
        prefs.setConfigPath(m_path, false);
    }
    // A configuration file rewritten under the zero mask keeps its mode.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", plist(integer("kioskPort", 21000)));
    ::chmod(m_path.toLocal8Bit().constData(), 0640);
    {
        PrefManager prefs;
        prefs.setConfigPath(m_path, false);
        prefs.kioskPort = 21001;
        EXPECT_TRUE(prefs.writeConfig());
    }
    ::umask(old);
    EXPECT_EQ(hxtest::fileMode(store), 0644u);
    EXPECT_EQ(hxtest::fileMode(m_path), 0640u);
    EXPECT_EQ(stored(QStringLiteral("kioskPort")).toInt(), 21001);
}

} // namespace

namespace {

QByteArray scrambledData(const char* password)
{
    return QByteArray("<key>hxPassword</key><data>") + morphToEncryptedText(QString::fromLatin1(password)).toUtf8().toBase64()
        + "</data>";
}

// The status password leaves the configuration file, which every account may read, for a file
// of the daemon's alone; what an older daemon wrote keeps working.
TEST_F(PrefManagerTest, TheStatusPasswordMovesOutOfTheConfigurationFileAndKeepsWorking)
{
    // An older daemon's file, with the password inside and every other key.
    auto prefs = readFrom(text("server", "hx.example") + integer("kioskPort", 20021) + scrambledData("oldsecret"));
    EXPECT_EQ(prefs->statusPassword, QStringLiteral("oldsecret"));
    EXPECT_FALSE(HX::HxSettings::plistFile(m_path)->contains(QStringLiteral("hxPassword")))
        << hxtest::fileContents(m_path).toStdString();
    EXPECT_EQ(stored(QStringLiteral("server")).toString(), QStringLiteral("hx.example"));
    EXPECT_EQ(stored(QStringLiteral("kioskPort")).toInt(), 20021) << "the portal's keys stay where it reads them";
    EXPECT_EQ(hxtest::fileMode(passwordPath()), 0600u);
    EXPECT_EQ(hxtest::fileMode(m_path) & 0044u, 0044u) << "the configuration file stays readable";

    // A fresh daemon finds it there.
    auto again = std::make_unique<PrefManager>();
    ASSERT_TRUE(again->setConfigPath(m_path, false));
    EXPECT_EQ(again->statusPassword, QStringLiteral("oldsecret"));
    again->statusPassword = QStringLiteral("newsecret");
    ASSERT_TRUE(again->writeConfig());
    EXPECT_EQ(HX::StatusPasswordFile::read(passwordPath()).value_or(QString()), QStringLiteral("newsecret"));

    // One set by hand in the configuration file wins over the kept one, and moves too.
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", plist(text("server", "hx.example") + scrambledData("byhand")));
    ASSERT_TRUE(again->readConfig(false, false));
    EXPECT_EQ(again->statusPassword, QStringLiteral("byhand"));
    EXPECT_FALSE(HX::HxSettings::plistFile(m_path)->contains(QStringLiteral("hxPassword")));
    EXPECT_EQ(HX::StatusPasswordFile::read(passwordPath()).value_or(QString()), QStringLiteral("byhand"));
}

TEST_F(PrefManagerTest, AStatusPasswordFileThatIsNotTheDaemonsAloneIsNeitherBelievedNorFollowed)
{
    const QString elsewhere = hxtest::tempPath("elsewhere.plist");
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link to another file",
         [&] {
             hxtest::writeTempFile("elsewhere.plist", plist(scrambledData("planted")));
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(passwordPath()).constData()), 0);
         }},
        {"a file others may read",
         [&] {
             hxtest::writeTempFile("usr/local/etc/hxcld_status_password.plist", plist(scrambledData("planted")));
             ::chmod(QFile::encodeName(passwordPath()).constData(), 0644);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(passwordPath());
        QFile::remove(elsewhere);
        c.plant();
        auto prefs = readFrom(text("server", "hx.example"), true);
        EXPECT_EQ(prefs->statusPassword, QString()) << "the installation's default, not the planted one";
        prefs->statusPassword = QStringLiteral("realsecret");
        ASSERT_TRUE(prefs->writeConfig());
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(passwordPath()).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << "what was in its place is replaced, not written through";
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(HX::StatusPasswordFile::read(passwordPath()).value_or(QString()), QStringLiteral("realsecret"));
        if (QFileInfo::exists(elsewhere)) {
            EXPECT_FALSE(hxtest::fileContents(elsewhere).contains(morphToEncryptedText("realsecret").toUtf8().toBase64()));
        }
    }
}

} // namespace

namespace {

// Holds the first crash-safe write of a thread other than the test's own at its first step until
// released: a disk that does not answer, under the configuration's writer.
struct HeldWrite {
    static inline std::atomic<std::thread::id> testThread{};
    static inline std::atomic<bool> held{false};
    static inline QSemaphore entered{0};
    static inline QSemaphore release{0};
    static void step(const char*)
    {
        if (std::this_thread::get_id() == testThread.load() || held.exchange(true))
            return;
        entered.release();
        release.acquire();
    }
};

bool soon(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

// A write that waits for the disk holds no lock another thread needs: the configuration can
// be read and changed meanwhile, its caller goes on within a bound, the file keeps its older
// values out of memory while it is behind, and the later values are the ones the file ends with.
TEST_F(PrefManagerTest, AWriteThatWaitsForTheDiskHoldsNoLockAndTheLaterValuesWin)
{
    auto prefs = readFrom(text("server", "hx.example") + integer("locationRefreshInterval", 900));
    HeldWrite::held = false;
    HeldWrite::testThread = std::this_thread::get_id();
    HX::SafeFile::setStepHookForTest(&HeldWrite::step);
    struct AtEnd {
        ~AtEnd()
        {
            HeldWrite::release.release();
            HX::SafeFile::setStepHookForTest(nullptr);
        }
    } atEnd;
    // As the bus's set_preferences does: the caller holds the lock around the write.
    auto first = std::async(std::launch::async, [&] {
        QMutexLocker lock(&PrefManager::configLock());
        prefs->locationRefreshInterval = 111;
        prefs->statusPassword = QStringLiteral("first"); // the password's file is written too
        return prefs->writeConfig();
    });
    ASSERT_TRUE(HeldWrite::entered.tryAcquire(1, 10000)) << "the write reached the disk";

    // Another thread takes the lock at once (bounded here, so a held lock fails rather than hangs).
    auto locked = std::async(std::launch::async, [] {
        QMutexLocker lock(&PrefManager::configLock());
        return true;
    });
    ASSERT_EQ(locked.wait_for(std::chrono::seconds(3)), std::future_status::ready) << "the write holds the lock";

    // The file is behind what is held: a read keeps the held value.
    ASSERT_TRUE(prefs->readConfig(true, true));
    EXPECT_EQ(prefs->locationRefreshInterval, 111);
    // A later change is handed over too; its caller, like the first, goes on within the bound
    // while the disk does not answer (the values are in force).
    {
        QMutexLocker lock(&PrefManager::configLock());
        prefs->locationRefreshInterval = 222;
    }
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(prefs->writeConfig());
    EXPECT_LT(waited.elapsed(), 9000);
    ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(first.get());
    // Once a write has outlasted its caller's bound, a later change does not wait on it at all
    // (a command behind it is answered), and only the newest of the values waiting is written.
    {
        QMutexLocker lock(&PrefManager::configLock());
        prefs->locationRefreshInterval = 333;
    }
    waited.restart();
    EXPECT_TRUE(prefs->writeConfig());
    EXPECT_LT(waited.elapsed(), 2000) << "waited on a write already stuck";
    // What is on disk (the settings objects of this process share the values not yet written).
    const auto onDisk = [&] {
        return PListDocument::fromPath(m_path, true).value(QStringLiteral("locationRefreshInterval")).toInt();
    };
    EXPECT_EQ(onDisk(), 900) << "the disk has not answered yet";

    HeldWrite::release.release();
    EXPECT_TRUE(soon([&] { return onDisk() == 333; })) << hxtest::fileContents(m_path).toStdString();
    // The writer is idle again: nothing older comes after the newest.
    EXPECT_TRUE(soon([&] { return prefs->readConfig(true, false) && prefs->locationRefreshInterval == 333; }));
    EXPECT_EQ(onDisk(), 333);
    EXPECT_EQ(HX::StatusPasswordFile::read(passwordPath()).value_or(QString()), QStringLiteral("first"));
    // Once written, reads follow the file again.
    // The edit is made again until it is read: one that lands while the writer's settings object
    // still takes the file's size and time after its own write looks unchanged to the library.
    EXPECT_TRUE(soon([&] {
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              plist(text("server", "hx.example") + integer("locationRefreshInterval", 4444)));
        prefs->readConfig(true, true);
        return prefs->locationRefreshInterval == 4444;
    }));
}
