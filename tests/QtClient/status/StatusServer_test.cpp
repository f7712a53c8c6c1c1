// The client status record: its texts and their rotation, progress, connection times kept
// across restarts, the 23 keys of the record and its JSON form, and the worker thread that
// carries update-controller requests.
#include "QtClient/server/ServerConnection.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/status/StatusSources.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/ProcessFlags.h"
#include "core/platform/OSVersion.h"

#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(StatusServerTexts, TheDescriptiveTextComesFirstThenEveryThirdTime)
{
    HX::StatusServer status;
    EXPECT_EQ(status.getStatusText(), QString()) << "a fresh object gives its (empty) descriptive text";
    status.setStatusText("Downloading");
    status.setMoreDescriptiveStatusText("Downloading 3 of 7 files");
    QStringList answers;
    for (int i = 0; i < 6; ++i)
        answers.append(status.getStatusText());
    EXPECT_EQ(answers, (QStringList{"Downloading", "Downloading", "Downloading 3 of 7 files", "Downloading",
                                    "Downloading", "Downloading 3 of 7 files"}));
    EXPECT_EQ(status.getCurrentStatusText(), "Downloading") << "the getters do not rotate";
    EXPECT_EQ(status.getMoreDescriptiveStatusText(), "Downloading 3 of 7 files");
    status.setFileName("Installer.pkg");
    EXPECT_EQ(status.getFileName(), "Installer.pkg");
}

TEST(StatusServerProgress, AFractionOfTheMaximumThatNothingClamps)
{
    HX::StatusServer status;
    EXPECT_EQ(status.getProgressPercentage(), 0.0);
    status.stepCurrentProgressValue();
    EXPECT_EQ(status.getProgressPercentage(), 0.0) << "while the maximum is 0";
    status.setProgressMaximum(4);
    EXPECT_EQ(status.getProgressPercentage(), 0.25);
    status.setProgressMaximum(2);
    EXPECT_EQ(status.currentProgressValue(), 1) << "a new maximum keeps the value";
    status.stepCurrentProgressValue();
    status.stepCurrentProgressValue();
    EXPECT_EQ(status.getProgressPercentage(), 1.5);
    status.setCurrentProgressValue(0);
    EXPECT_EQ(status.getProgressPercentage(), 0.0);
}

TEST(StatusServerConnectionTimes, ASuccessIsAlsoAnAttemptAndSurvivesARestart)
{
    {
        HX::StatusServer status;
        setUnitTestCurrentTime(1000);
        status.refreshLastConnectionAttempt();
        EXPECT_EQ(status.lastConnectionAttempt(), 1000);
        EXPECT_EQ(status.lastSuccessfulConnection(), 0);
        setUnitTestCurrentTime(3000000000L);
        status.refreshLastSuccessfulConnection();
        EXPECT_EQ(status.lastConnectionAttempt(), 3000000000LL);
        EXPECT_EQ(status.lastSuccessfulConnection(), 3000000000LL);
    } // stored at destruction
    HX::StatusServer restarted;
    EXPECT_EQ(restarted.lastSuccessfulConnection(), 3000000000LL);
    EXPECT_EQ(restarted.lastConnectionAttempt(), 0);
    const QVariantMap record = restarted.toVariantMap();
    // The low 32 bits read as a signed number.
    EXPECT_EQ(record.value("lastSuccessfulConnection"), QVariant(qint32(-1294967296)));
    EXPECT_EQ(record.value("lastConnectionAttempt"), QVariant(qint32(0)));
}

TEST(StatusServerRecord, ExactlyItsKeysWithTheirTypesAndSources)
{
    QDir().mkpath(hxtest::tempPath("System/Library/CoreServices"));
    hxtest::writeTempFile("System/Library/CoreServices/SystemVersion.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>ProductVersion</key><string>14.5.1</string></dict></plist>\n");
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    prefs->clientName = QStringLiteral("lab-mac-7");
    HX::StatusServer status;
    status.setSources({.clientId = [] { return ucgid_t(7); },
                       .machineFingerprint = [] { return QStringLiteral("fp-of-this-mac"); },
                       .archived = [] { return true; }});
    status.setMoreDescriptiveStatusText("Checking");
    status.setFileName("a.pkg");
    status.setProgressMaximum(9);
    status.stepCurrentProgressValue();
    status.setLastModelNumber(12);
    status.setConnectedToServer(true);
    const QVariantMap record = status.toVariantMap();

    const HalvexVersion version;
    const uint packedOs = (14u << 24) + (5u << 16) + 1u;
    struct Key {
        const char* name;
        QVariant value; // invalid: checked below
        int type;
    };
    const Key keys[] = {
        {"modelNumber", 12, QMetaType::Int},
        {"revision", version.revision(), QMetaType::QString},
        {"versionNumber", uint(version.toBCD(3)), QMetaType::UInt},
        {"progressMax", 9, QMetaType::Int},
        {"progressCurrent", 1, QMetaType::Int},
        {"macVersionNumber", packedOs, QMetaType::UInt},
        {"clientLock", true, QMetaType::Bool},
        {"currentDravik", 0, QMetaType::Int},
        {"queueTotal", 0, QMetaType::Int},
        {"queueCurrent", 0, QMetaType::Int},
        {"clientName", QStringLiteral("lab-mac-7"), QMetaType::QString},
        {"serverName", QStringLiteral("no.server.set"), QMetaType::QString},
        {"currentStatus", QStringLiteral("Checking"), QMetaType::QString},
        {"fileName", QStringLiteral("a.pkg"), QMetaType::QString},
        {"isArchived", true, QMetaType::Bool},
        {"connectedToServer", true, QMetaType::Bool},
        {"updatesFound", false, QMetaType::Bool},
        {"lastSuccessfulConnection", qint32(0), QMetaType::Int},
        {"lastConnectionAttempt", qint32(0), QMetaType::Int},
        {"machineFingerprint", QStringLiteral("fp-of-this-mac"), QMetaType::QString},
        {"platform", QVariant(), QMetaType::QString},
        {"osType", QStringLiteral("OSX"), QMetaType::QString},
        {"clientVersion", version.toString(3), QMetaType::QString},
    };
    ASSERT_EQ(record.size(), int(std::size(keys)));
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        ASSERT_TRUE(record.contains(key.name));
        EXPECT_EQ(record.value(key.name).typeId(), key.type);
        if (key.value.isValid()) {
            EXPECT_EQ(record.value(key.name), key.value);
        }
    }
    EXPECT_TRUE(record.value("platform").toString().endsWith(" (14.5.1)")) << record.value("platform").toString().toStdString();
    EXPECT_FALSE(record.contains("clientId")) << "the id is for the legacy socket's answers only";
}

// Device information names the system that runs, not the macOS its platform code stands for.
TEST(StatusServerRecord, ThePlatformElsewhereThanOnMacOSIsTheRunningSystem)
{
    QDir().mkpath(hxtest::tempPath("etc"));
    hxtest::writeTempFile("etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n");
    hxtest::writeTempFile("etc/debian_version", "12.11\n");
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
    HX::StatusServer status;
    EXPECT_EQ(status.toVariantMap().value("platform").toString(), QStringLiteral("Debian GNU/Linux 12.11"));
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
}

// The portal link builds the record on its own thread while the main thread reads the system's
// version (a release file without VERSION_ID counts as not read, so every call reads it anew)
// and the server sets the archived flag: each takes a copy made under the version's lock and
// the flag as one whole value. ThreadSanitizer finds no race in this.
TEST(StatusServerRecord, IsBuiltOnAnotherThreadWhileTheMainThreadReadsTheVersionAgainAndSetsTheArchivedFlag)
{
    QFile::remove(hxtest::tempPath("System/Library/CoreServices/SystemVersion.plist"));
    QDir().mkpath(hxtest::tempPath("etc"));
    hxtest::writeTempFile("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\n"
                                            "ID=debian\nVERSION_CODENAME=trixie\n");
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
    HX::ServerConnection server(nullptr);
    HX::StatusServer status;
    status.setSources({.archived = [&server] { return bool(server.archived_); }});
    std::atomic<bool> done{false};
    std::atomic<int> records{0};
    QString platform;
    std::thread link([&] {
        while (!done) {
            const QVariantMap record = status.toVariantMap();
            if (records++ == 0)
                platform = record.value("platform").toString();
        }
    });
    const QDeadlineTimer bound(60000);
    for (int i = 0; (i < 2000 || records < 200) && !bound.hasExpired(); ++i) {
        const OSVersion version = OSVersion::systemVersion();
        ASSERT_EQ(version.runningSystemText(), QStringLiteral("Debian GNU/Linux"));
        server.archived_ = i % 2 == 0;
    }
    done = true;
    link.join();
    EXPECT_GE(records.load(), 200);
    EXPECT_EQ(platform, QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(OSVersion::systemVersion().packed(), 0u) << "still not read, so read anew at every call";
    OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests();
}

TEST(StatusServerRecord, KnowsWhatIsAboveItOnlyThroughTheSourcesItIsHanded)
{
    HX::StatusServer status;
    EXPECT_EQ(quint64(status.clientId()), 0u) << "none handed yet";
    QVariantMap record = status.toVariantMap();
    EXPECT_EQ(record.value("isArchived"), QVariant(false));
    EXPECT_EQ(record.value("machineFingerprint"), QVariant(QString()));

    ucgid_t id = 0x1234;
    bool archived = true;
    HX::StatusSources sources;
    sources.clientId = [&id] { return id; };
    sources.archived = [&archived] { return archived; };
    status.setSources(sources);
    EXPECT_EQ(quint64(status.clientId()), 0x1234u);
    EXPECT_TRUE(status.toVariantMap().value("isArchived").toBool());
    EXPECT_EQ(status.toVariantMap().value("machineFingerprint"), QVariant(QString())) << "a source not handed";
    // Read each time, not kept.
    id = 0x99;
    archived = false;
    EXPECT_EQ(quint64(status.clientId()), 0x99u);
    EXPECT_FALSE(status.toVariantMap().value("isArchived").toBool());

    status.setSources({});
    EXPECT_EQ(quint64(status.clientId()), 0u);
}

// The owner takes its sources back before what they read goes: the replacement must wait for a
// read under way on another thread, or that read would reach a torn-down service.
TEST(StatusServerRecord, ReplacingTheSourcesWaitsForAReadUnderWay)
{
    HX::StatusServer status;
    std::atomic<bool> inSource{false};
    std::atomic<bool> release{false};
    std::atomic<bool> sourceReturned{false};
    HX::StatusSources blocking;
    blocking.machineFingerprint = [&] {
        inSource = true;
        while (!release)
            QThread::yieldCurrentThread();
        sourceReturned = true;
        return QStringLiteral("old");
    };
    status.setSources(blocking);
    QString seen;
    std::thread reader([&] { seen = status.toVariantMap().value("machineFingerprint").toString(); });
    const QDeadlineTimer bound(10000);
    while (!inSource && !bound.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_TRUE(inSource) << "the reader never reached its source";

    std::atomic<bool> replaced{false};
    std::thread owner([&] {
        status.setSources({});
        replaced = true;
    });
    // Still inside the old source: the replacement has not returned, however long it waits.
    for (int i = 0; i < 50; ++i) {
        QThread::msleep(2);
        EXPECT_FALSE(replaced) << "replaced while the old source ran";
    }
    release = true;
    owner.join();
    reader.join();
    EXPECT_TRUE(sourceReturned);
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(status.toVariantMap().value("machineFingerprint"), QVariant(QString()));
}

TEST(StatusServerRecord, CompactJsonInAscendingKeyOrder)
{
    HX::StatusServer status;
    const QByteArray json = jsonSerialize(status.toVariantMap());
    EXPECT_FALSE(json.contains('\n'));
    QStringList order;
    static const QRegularExpression key(QStringLiteral("\"([A-Za-z]+)\":"));
    for (auto it = key.globalMatch(QString::fromUtf8(json)); it.hasNext();)
        order.append(it.next().captured(1));
    QStringList sorted = order;
    sorted.sort();
    EXPECT_EQ(order, sorted);
    EXPECT_EQ(order.size(), 23);
    EXPECT_TRUE(json.contains("\"clientLock\":true")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"queueTotal\":0"));
}

TEST(StatusServerWorker, UpdateControllerRequestsNeedTheWorker)
{
    HX::StatusServer status;
    status.connectToUpdateController("uc.example", 7000);
    QCoreApplication::processEvents();
    EXPECT_EQ(status.updateController(), QString()) << "dropped without a worker";

    status.initWithPort(0);
    status.connectToUpdateController("uc.example", 7000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.updateController() == "uc.example:7000"; }, 5000))
        << "outside imaging mode too";

    status.initWithPort(20010);
    EXPECT_EQ(status.port(), 20010);
    EXPECT_EQ(status.updateController(), QString()) << "a new listener";
    status.connectToUpdateController("other.example", 7001);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.updateController() == "other.example:7001"; }, 5000));

    EXPECT_TRUE(status.stopAndWait(5000));
    EXPECT_TRUE(status.stopAndWait(5000)) << "nothing to stop";
    status.connectToUpdateController("late.example", 7002);
    EXPECT_EQ(status.updateController(), QString());
}

TEST(StatusServerWorker, RequestsFromAnotherThreadReachTheListener)
{
    HX::StatusServer status;
    status.initWithPort(0);
    QThread caller;
    QObject inCaller;
    inCaller.moveToThread(&caller);
    caller.start();
    QMetaObject::invokeMethod(&inCaller, [&status] { status.connectToUpdateController("10.1.2.3", 9); },
                              Qt::BlockingQueuedConnection);
    caller.quit();
    caller.wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.updateController() == "10.1.2.3:9"; }, 5000));
}

} // namespace
