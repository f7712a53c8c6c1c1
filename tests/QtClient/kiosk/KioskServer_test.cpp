// The portal server's login records: what a reported login or logout changes, the stored form
// across restarts, the server's permission to keep user data, the order the inventory reads
// them in; and that the listener starts once.
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/inventory/PortalInventoryAnswers.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerThread.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/Constants.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"

#include "support/FakeAccountDatabase.h"
#include "support/Ports.h"
#include "support/LogFile.h"

#include "support/QtPrinters.h"
#include "support/WaitFor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reports logins and logouts to a KioskServer and checks the records it keeps, the signal it gives
// about them and what reaches the settings store. Records live in the server and are written by
// saveData() or the destructor, not by a login itself. Dates come from the test clock, which each
// test sets as it needs. The listener tests start the real listening thread on a local port and
// watch it from the test's own thread. Clock, notice pause, port preference and stored key are
// shared by the whole process.
std::unique_ptr<QSettings> store()
{
    return HX::Utilities::localSettings(QSettings::SystemScope, QStringLiteral(DEFAULT_ORGANIZATION_NAME), QString());
}

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

class KioskServerLogins : public ::testing::Test {
protected:
    // The pause is static and would outlast the test, delaying signals that later tests expect at
    // once.
    void TearDown() override { KioskServer::setLoginNoticePauseForTests(0); }
    // The server's permission to collect user data, as the catalog answers it.
    std::function<bool()> permission()
    {
        // Captures the fixture and reads the flag on every call, so a test can withdraw the
        // permission while its server is running. The server must not outlive the fixture.
        return [this] { return m_allowed; };
    }
    bool m_allowed = true;
};

TEST_F(KioskServerLogins, ALoginCreatesOrCountsTheUsersRecord)
{
    // The first login is told at once and starts the pause; the logout and second login fall
    // within it and share one signal, so the total is 2 for three changes.
    KioskServer::setLoginNoticePauseForTests(200);
    KioskServer server(permission());
    QSignalSpy changed(&server, &KioskServer::loggedInUserDataChanged);
    setUnitTestCurrentTime(1700000000);
    server.slotUserLogin("ann");
    ASSERT_EQ(server.userLoginList().size(), 1u);
    HXIUserLogin ann = server.userLoginList()[0];
    EXPECT_EQ(ann.getUsername(), "ann");
    EXPECT_EQ(ann.getLogin_count(), 1);
    EXPECT_TRUE(ann.getCurrently_logged_in());
    EXPECT_EQ(ann.getLogin_date(), at(1700000000));
    EXPECT_FALSE(ann.hasLogout_date());

    // The logout comes 600 s after the first login and the second login at 3600 s. The logout date
    // stays in the record after the user is back, so its presence doesn't mean the user is away;
    // currently_logged_in tells that.
    setUnitTestCurrentTime(1700000600);
    server.slotUserLogout("ann");
    setUnitTestCurrentTime(1700003600);
    server.slotUserLogin("ann");
    ann = server.userLoginList()[0];
    EXPECT_EQ(server.userLoginList().size(), 1u);
    EXPECT_EQ(ann.getLogin_count(), 2);
    EXPECT_EQ(ann.getLogin_date(), at(1700003600));
    EXPECT_EQ(ann.getLogout_date(), at(1700000600));
    EXPECT_TRUE(ann.getCurrently_logged_in());
    // The first change is told at once, the two after it together once the pause is over.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(hxtest::waitFor([&] { return changed.count() == 2; }, 5000));
    // Waits longer than the 200 ms pause, so a third signal would have had time to arrive.
    EXPECT_FALSE(changed.wait(500)) << "told once for the two";
    EXPECT_FALSE(store()->contains(KioskServer::kUserLoginsKey)) << "nothing is stored by a login";
}

// The login database names the user's sessions: a portal that reconnects, or names its user
// again and again, is the same login until a session of the user begins that was not there.
// Without a session to tell (a name nobody is signed in as) every reported login counts.
TEST_F(KioskServerLogins, ALoginIsSaidAndCountedOncePerSessionOfTheLoginDatabase)
{
    // The session has to be in the database before the first login is reported, because it is what
    // later logins of ann are compared with.
    hxtest::FakeAccountDatabase accounts;
    accounts.addLogin("ann", "console", "console:101");
    hxtest::LogFile log;
    setUnitTestCurrentTime(1700000000);
    KioskServer server(permission());
    auto ann = [&] { return server.userLoginList()[0]; };
    // Five rounds within one session count as one login. Each logout still clears the logged-in
    // flag, so flag and count move independently.
    for (int i = 0; i < 5; ++i) {
        server.slotUserLogin("ann");
        server.slotUserLogout("ann");
        EXPECT_FALSE(ann().getCurrently_logged_in());
    }
    // Moves the clock on so that a login wrongly taken as new would show in the date as well as in
    // the count.
    setUnitTestCurrentTime(1700000100);
    server.slotUserLogin("ann");
    EXPECT_EQ(ann().getLogin_count(), 1);
    EXPECT_TRUE(ann().getCurrently_logged_in()) << "its portal is back";
    EXPECT_NE(ann().getLogin_date(), at(1700000100)) << "still the first login's date";
    EXPECT_EQ(log.containing("slotUserLogin(const QString &)] ann").size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_EQ(log.containing("slotUserLogout(const QString &)] ann").size(), 1);

    // A session that was not there: a login of its own, said and counted.
    accounts.addLogin("ann", "pts/3", "pts/3:202");
    server.slotUserLogin("ann");
    EXPECT_EQ(ann().getLogin_count(), 2);
    EXPECT_EQ(ann().getLogin_date(), at(1700000100));
    // The first one ends: nothing new begins.
    accounts.clearLogins();
    // The database is emptied and only the second session put back under the same id, pts/3:202.
    // Since that id was seen before, the next login isn't a new one and the count stays at 2.
    accounts.addLogin("ann", "pts/3", "pts/3:202");
    server.slotUserLogout("ann");
    server.slotUserLogin("ann");
    EXPECT_EQ(ann().getLogin_count(), 2);
    // Log lines follow the sessions too: two sessions, two lines each for login and logout,
    // although more of both were reported.
    EXPECT_EQ(log.containing("slotUserLogin(const QString &)] ann").size(), 2);
    EXPECT_EQ(log.containing("slotUserLogout(const QString &)] ann").size(), 2);

    for (int i = 0; i < 3; ++i) {
        server.slotUserLogin("bob");
        server.slotUserLogout("bob");
    }
    EXPECT_EQ(server.userLoginList()[1].getLogin_count(), 3) << "no session to tell them apart";
}

// Many changes in a row cost the inventory a scan and a store each pause, not one each.
TEST_F(KioskServerLogins, ChangesAreToldAtOnceThenOncePerPause)
{
    KioskServer::setLoginNoticePauseForTests(300);
    KioskServer server(permission());
    QSignalSpy changed(&server, &KioskServer::loggedInUserDataChanged);
    server.slotUserLogin("ann");
    EXPECT_EQ(changed.count(), 1) << "at once";
    // Forty changes fall within the 300 ms pause and produce a single signal after it. The records
    // are updated immediately, so the count is already 1 + 20 = 21.
    for (int i = 0; i < 20; ++i) {
        server.slotUserLogout("ann");
        server.slotUserLogin("ann");
    }
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(hxtest::waitFor([&] { return changed.count() == 2; }, 5000));
    EXPECT_EQ(server.userLoginList()[0].getLogin_count(), 21) << "every change is in the records";
    // Nothing more to tell: the pause ends quietly, and the next change is told at once.
    EXPECT_FALSE(changed.wait(600));
    // The wait above lasted twice the pause with nothing to report, so this change is told at once
    // instead of being held back.
    server.slotUserLogout("ann");
    EXPECT_EQ(changed.count(), 3);
}

// A logout for an unknown name neither creates a record nor gives a signal.
TEST_F(KioskServerLogins, ALogoutWithoutRecordChangesNothing)
{
    KioskServer server(permission());
    QSignalSpy changed(&server, &KioskServer::loggedInUserDataChanged);
    server.slotUserLogout("nobody-known");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(server.userLoginList().empty());
}

TEST_F(KioskServerLogins, ControlCharactersLeaveTheNames)
{
    {
        KioskServer server(permission());
        // Tab and newline are removed before the lookup, so this is stored as "jane" and the next
        // login raises the same record to 2.
        server.slotUserLogin("ja\tne\n");
        server.slotUserLogin("jane");
        ASSERT_EQ(server.userLoginList().size(), 1u) << "the cleaned name is the one user";
        EXPECT_EQ(server.userLoginList()[0].getLogin_count(), 2);
        // The literal is split because a hex escape takes all hex digits that follow it: written
        // in one piece, the "a" of "ane" would become part of the escape.
        server.slotUserLogout("j\x7f" "ane");
        EXPECT_FALSE(server.userLoginList()[0].getCurrently_logged_in());
    }
    // Records stored with such names are cleaned when loaded.
    store()->setValue(KioskServer::kUserLoginsKey, QByteArray(R"([{"username":"bo\tb\r","login_count":4}])"));
    // Created only after the text above was stored, since the records are loaded from there. The
    // first server is already gone by then; its destructor saves, and would otherwise replace that
    // text.
    KioskServer server(permission());
    ASSERT_EQ(server.userLoginList().size(), 1u);
    EXPECT_EQ(server.userLoginList()[0].getUsername(), "bob");
    EXPECT_EQ(server.userLoginList()[0].getLogin_count(), 4);
}

TEST_F(KioskServerLogins, RecordsSurviveARestartInTheirStoredForm)
{
    {
        KioskServer server(permission());
        setUnitTestCurrentTime(1700000000);
        server.slotUserLogin("ann");
        server.slotUserLogout("ann");
        server.slotUserLogin("bob");
    } // the destructor saves
    // Read after the block has ended, because it is the destructor that writes the records here.
    const QByteArray stored = store()->value(KioskServer::kUserLoginsKey).toByteArray();
    const QJsonArray array = QJsonDocument::fromJson(stored).array();
    ASSERT_EQ(array.size(), 2) << stored.toStdString();
    EXPECT_FALSE(stored.contains('\n')) << "compact";
    // Login and logout carry the same time since the clock was set once and stands still between
    // them.
    EXPECT_EQ(array[0].toObject(), (QJsonObject{{"username", "ann"},
                                                {"login_date", "2023-11-14T22:13:20Z"},
                                                {"logout_date", "2023-11-14T22:13:20Z"},
                                                {"currently_logged_in", false},
                                                {"login_count", 1}}));
    EXPECT_EQ(array[1].toObject().value("username").toString(), "bob");

    KioskServer again(permission());
    const JsonObjectList<HXIUserLogin> logins = again.userLoginList();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].getUsername(), "ann");
    EXPECT_EQ(logins[0].getLogout_date(), at(1700000000));
    // The logged-in flag is loaded as it was stored; a restart doesn't reset it.
    EXPECT_TRUE(logins[1].getCurrently_logged_in());
}

TEST_F(KioskServerLogins, UnreadableStoredTextGivesNoRecordsAndIsOverwritten)
{
    // The second text is valid JSON but a single object, and isn't accepted as a list of one
    // record. Each server is destroyed at the end of its round, so its save can't disturb the text
    // stored for the next one.
    for (const QByteArray& text : {QByteArray("not json"), QByteArray(R"({"username":"ann"})"), QByteArray("")}) {
        SCOPED_TRACE(text.toStdString());
        store()->setValue(KioskServer::kUserLoginsKey, text);
        KioskServer server(permission());
        EXPECT_TRUE(server.userLoginList().empty());
        server.slotUserLogin("carl");
        server.saveData();
        EXPECT_EQ(QJsonDocument::fromJson(store()->value(KioskServer::kUserLoginsKey).toByteArray()).array().size(), 1);
    }
}

TEST_F(KioskServerLogins, WithoutPermissionNothingIsKeptButLoginsAreStillCounted)
{
    KioskServer server(permission());
    server.slotUserLogin("ann");
    server.saveData();
    ASSERT_TRUE(store()->contains(KioskServer::kUserLoginsKey));

    // Takes effect on the running server at its next question. The login below is still counted in
    // memory, but both lists read as empty.
    m_allowed = false;
    server.slotUserLogin("ann");
    EXPECT_TRUE(server.userLoginList().empty());
    EXPECT_TRUE(server.userLoginListSortedByLoginTime().empty());
    server.saveData();
    EXPECT_FALSE(store()->contains(KioskServer::kUserLoginsKey)) << "switching it off erases the stored records";

    m_allowed = true;
    ASSERT_EQ(server.userLoginList().size(), 1u);
    // One login before and one during the withdrawal make 2: the records were hidden, not dropped.
    EXPECT_EQ(server.userLoginList()[0].getLogin_count(), 2);
}

TEST_F(KioskServerLogins, NoRecordsOrNoCatalogStoreNothing)
{
    store()->setValue(KioskServer::kUserLoginsKey, QByteArray(R"([{"username":"ann"}])"));
    {
        // Built from a controller alone, without a permission function, which counts as refused:
        // the list stays empty, and saving removes what was stored before.
        KioskServer withoutCatalog(std::make_unique<KioskServerController>());
        withoutCatalog.slotUserLogin("bob");
        EXPECT_TRUE(withoutCatalog.userLoginList().empty());
        withoutCatalog.saveData();
        EXPECT_FALSE(store()->contains(KioskServer::kUserLoginsKey));
    }
    KioskServer server(permission());
    server.saveData();
    EXPECT_FALSE(store()->contains(KioskServer::kUserLoginsKey)) << "an empty list is not stored";
}

TEST_F(KioskServerLogins, ClearingRemovesTheStoredRecordsOnly)
{
    KioskServer server(permission());
    server.slotUserLogin("ann");
    server.saveData();
    // Only the stored copy goes. The server keeps its records in memory, and the next save writes
    // them back.
    server.clearUserLogins();
    EXPECT_FALSE(store()->contains(KioskServer::kUserLoginsKey));
    EXPECT_EQ(server.userLoginList().size(), 1u);
    server.saveData();
    EXPECT_TRUE(store()->contains(KioskServer::kUserLoginsKey));
}

TEST_F(KioskServerLogins, LoggedInUsersComeFirstByLoginTimeThenTheRestByLatestLogout)
{
    KioskServer server(permission());
    const qint64 nine = 1700038800; // 09:00 UTC
    struct Step {
        qint64 time;
        const char* user;
        bool login;
    };
    // The users log in out of the expected order, and the clock even steps back from in-at-10 to
    // in-at-9, so neither the order of the records nor that of the calls gives the right answer.
    // Logged-in users are sorted with the earliest login first, the others with the latest logout
    // first: 12 before 11.
    const Step steps[] = {
        {nine - 7200, "out-at-11", true}, {nine - 7200, "out-at-12", true}, {nine + 3600, "in-at-10", true},
        {nine, "in-at-9", true},          {nine + 7200, "out-at-11", false}, {nine + 10800, "out-at-12", false},
    };
    for (const Step& step : steps) {
        setUnitTestCurrentTime(step.time);
        if (step.login)
            server.slotUserLogin(step.user);
        else
            server.slotUserLogout(step.user);
    }
    QStringList order;
    for (const HXIUserLogin& login : server.userLoginListSortedByLoginTime())
        order.append(login.getUsername());
    EXPECT_EQ(order, (QStringList{"in-at-9", "in-at-10", "out-at-12", "out-at-11"}));
}

TEST_F(KioskServerLogins, TheInventoryReadsAndSavesThemThroughItsAnswers)
{
    HX::InventorySources* sources = HX::InventorySources::instance();
    auto server = std::make_unique<KioskServer>(permission());
    HX::providePortalInventoryAnswers(server.get());
    // Listens on the inventory's side, so the signal is seen only if the server's own signal is
    // passed on.
    QSignalSpy changed(sources, &HX::InventorySources::loggedInUserDataChanged);
    server->slotUserLogin("ann");
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(sources->userLoginListSortedByLoginTime().size(), 1u);
    EXPECT_EQ(sources->userLoginListSortedByLoginTime()[0].getUsername(), "ann");
    sources->saveUserLogins();
    EXPECT_TRUE(store()->contains(KioskServer::kUserLoginsKey));

    // The location scanner's position now comes from the portal: with no portal listening the
    // request ends closed instead of finding no source at all.
    hxtest::LogFile log;
    // Shortens the waiting for a position, as no portal will answer in this test.
    GeoLocationScanner::setPositionTimeoutsForTests(30, 2000);
    EXPECT_FALSE(GeoLocationScanner::blockingGetPosition().isValid());
    EXPECT_EQ(log.containing("location services are switch off/unavailable").size(), 1)
        << log.messages().join('\n').toStdString();

    server.reset();
    EXPECT_TRUE(sources->userLoginListSortedByLoginTime().empty()) << "nothing once the server is gone";
    // Has no check of its own: it has to return without reaching the server that was just
    // destroyed.
    sources->saveUserLogins();
}

TEST(KioskServerListener, StartsOnceAndStopsWithTheServer)
{
    KioskServer::setListenerEnabledForTests(true);
    const quint16 port = hxtest::freePort();
    ASSERT_NE(port, 0);
    // Must be set before startServer(), since the listener takes its port from the preferences.
    HX::HXSingleton<HX::PrefManager>::instance()->kioskPort = port;

    auto server = std::make_unique<KioskServer>(std::make_unique<KioskServerController>());
    EXPECT_EQ(server->listenerThread(), nullptr) << "not started by construction";
    server->startServer();
    KioskServerThread* thread = server->listenerThread();
    ASSERT_NE(thread, nullptr);
    // A second start is ignored; the thread stays the same object.
    server->startServer();
    EXPECT_EQ(server->listenerThread(), thread);
    EXPECT_EQ(thread->objectName(), "KioskServer");
    // The thread opens the port on its own time, so the port number has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->listeningPort() == port; }, 5000));

    // The spy is attached while the thread exists. After the reset the thread pointer must not be
    // used any more; the recorded count can still be read.
    QSignalSpy finished(thread, &QThread::finished);
    server.reset();
    EXPECT_EQ(finished.count(), 1) << "the thread has ended when the server is gone";
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port)) << "the port is free again";
}

// A port another program holds is tried again and again, but said once at WARN with the
// pause, then summed, and the take-over said when the port is free.
TEST(KioskServerListener, APortInUseIsTriedAgainSaidOnceThenSummedUntilItIsFree)
{
    hxtest::LogFile log;
    setUnitTestCurrentTime(1700000000);
    KioskServer::setListenerEnabledForTests(true);
    // The first value is the pause the log line below announces, "again in 20 ms". Short pauses
    // give many attempts within the test's time.
    KioskServerThread::setBindRetryForTests(20, 80);
    QTcpServer taken;
    // Port 0 lets the system choose a free port, which this socket then occupies.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const quint16 port = taken.serverPort();
    HX::HXSingleton<HX::PrefManager>::instance()->kioskPort = port;
    KioskServer server(std::make_unique<KioskServerController>());
    server.startServer();
    KioskServerThread* thread = server.listenerThread();
    ASSERT_NE(thread, nullptr);
    const QString failed = QStringLiteral("KioskServerThread::startServer: failed to listen on port number %1: ").arg(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.containing(failed).isEmpty(); }, 10000))
        << log.messages().join('\n').toStdString();
    const QStringList first = log.containing(failed);
    // Attempts go on, but the test clock stands still, so no second line is due yet.
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].startsWith("WARN ")) << first[0].toStdString();
    EXPECT_TRUE(first[0].contains(QStringLiteral("Trying port %1 again in 20 ms").arg(port))) << first[0].toStdString();

    // A minute later by the daemon's clock, the next attempts are summed in one line.
    setUnitTestCurrentTime(1700000061);
    const QString sum = QStringLiteral("more times in the last 61 s: ") + failed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.containing(sum).isEmpty(); }, 10000))
        << log.messages().join('\n').toStdString();
    EXPECT_FALSE(thread->isFinished()) << "the link is not given up";
    EXPECT_EQ(thread->listeningPort(), 0);
    // The summing lines contain the failure text as well and have to be filtered out before the
    // full ones are counted.
    QStringList full;
    for (const QString& line : log.containing(failed))
        if (!line.contains("more times in the last"))
            full.append(line);
    EXPECT_EQ(full.size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(log.containing("FATAL").isEmpty()) << log.messages().join('\n').toStdString();

    taken.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->listeningPort() == port; }, 15000))
        << log.messages().join('\n').toStdString();
    // A real connection shows that the port is open and not merely recorded as open.
    QTcpSocket portal;
    portal.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(portal.waitForConnected(5000));
    // The port is set before the line is written, on the listener's thread.
    const QString listeningText = QStringLiteral("Listening on port %1 after ").arg(port);
    ASSERT_TRUE(hxtest::waitFor([&] { return !log.containing(listeningText).isEmpty(); }, 10000))
        << log.messages().join('\n').toStdString();
    const QStringList listening = log.containing(listeningText);
    ASSERT_EQ(listening.size(), 1) << log.messages().join('\n').toStdString();
    // Without a match this gives 0 and the check below fails. At least 2 are expected: the attempt
    // logged in full and one or more from the sum.
    const int attempts =
        QRegularExpression(QStringLiteral("after (\\d+) failed attempts")).match(listening[0]).captured(1).toInt();
    EXPECT_GE(attempts, 2) << listening[0].toStdString();
}

// startServer() does nothing here and the thread stays null, so code run in a test program can't
// count on having a listener.
TEST(KioskServerListener, ATestProgramStartsNoneUnlessAsked)
{
    KioskServer server(std::make_unique<KioskServerController>());
    server.startServer();
    EXPECT_EQ(server.listenerThread(), nullptr);
}

} // namespace
