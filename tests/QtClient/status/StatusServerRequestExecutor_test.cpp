// One request of the legacy status protocol through the executor: preferences in and out,
// log tails, script-log names, codes outside the table.
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/PasswordTries.h"
#include "QtClient/status/StatusLines.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/status/StatusServerRequestExecutor.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MiniXml.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"

#include "support/LogFile.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace {

using HX::records::fourCC;

MonitorRequest request(const char (&code)[5], quint32 parameter = 0, quint32 format = 0)
{
    MonitorRequest r;
    r.magic = MonitorRequest::kMagic;
    r.requestCode = fourCC(code);
    r.parameter = parameter;
    r.cookie = 0xCAFE;
    r.payloadFormat = format;
    return r;
}

HX::StatusServerRequestExecutor run(const MonitorRequest& r, const QByteArray& payload = {})
{
    HX::StatusServerRequestExecutor executor(r, payload, HX::StatusServer::instance());
    EXPECT_TRUE(executor.handleRequest());
    EXPECT_EQ(executor.reply().payloadLength, quint32(executor.replyPayload().size()));
    return executor;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray pattern(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (qint64 i = 0; i < size; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

TEST(StatusServerRequestExecutor, WrongMagicIsNotAnswered)
{
    MonitorRequest r = request("HxMG");
    r.magic = fourCC("KEMU");
    HX::StatusServerRequestExecutor executor(r, {}, HX::StatusServer::instance());
    EXPECT_FALSE(executor.handleRequest());
}

TEST(StatusServerRequestExecutor, ThePreferenceRecordHoldsItsTwentySevenKeysWithTheirMiniXmlTypes)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    prefs->freeSpaceMargin = 6000000000LL;
    prefs->dravikRelays[4].host = QStringLiteral("relay5.example.org");
    prefs->dravikRelays[4].port = 20013;
    HX::StatusServerRequestExecutor executor = run(request("HxGP"));
    QByteArray doc = executor.replyPayload();
    EXPECT_EQ(HX::StatusServerRequestExecutor::preferenceRecord().size(), 27);
    quint64 freeSpace = 0;
    EXPECT_EQ(miniXMLGetUint64(&doc, "freeSpace", &freeSpace), 0);
    EXPECT_EQ(freeSpace, 6000000000ULL);
    quint32 number = 0;
    EXPECT_EQ(miniXMLGetUint32(&doc, "dravik5Port", &number), 0);
    EXPECT_EQ(number, 20013u);
    EXPECT_EQ(miniXMLGetUint32(&doc, "vncManaged", &number), 0) << "flags as UINT32";
    EXPECT_EQ(getStringFromMiniXML(&doc, "dravik5"), "relay5.example.org");
    EXPECT_EQ(getStringFromMiniXML(&doc, "serverName"), "no.server.set");
    EXPECT_EQ(executor.reply().cookie, 0xCAFEu);
}

TEST(StatusServerRequestExecutor, PreferencesWithTheStatusPasswordAreCorrectedNotRefused)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    prefs->server = QStringLiteral("old.example.org");
    prefs->statusPassword = QStringLiteral("monitor-secret");
    QSignalSpy changed(prefs, &HX::PrefManager::preferencesChanged);

    QByteArray doc;
    miniXMLCreate(&doc);
    miniXMLAddUnicodeString(&doc, "password", "monitor-secret");
    miniXMLAddUnicodeString(&doc, "serverName", "");
    miniXMLAddUint32(&doc, "clientPort", 80);
    miniXMLAddUint32(&doc, "fsInterval", 10);
    miniXMLAddUint32(&doc, "vncManaged", 0);
    miniXMLAddUint32(&doc, "freeSpace", 7); // wrong type for the 64-bit value: absent
    miniXMLAddUnicodeString(&doc, "dravik1", "0.0.0.0");
    miniXMLAddUint32(&doc, "dravik1Port", 99);
    miniXMLEndCreation(&doc);
    const qint64 freeSpaceBefore = prefs->freeSpaceMargin;
    const HX::StatusServerRequestExecutor executor = run(request("HxsP"), doc);
    EXPECT_TRUE(executor.replyPayload().isEmpty());
    EXPECT_EQ(prefs->server.value, "no.server.set") << "empty text gives the unset value";
    EXPECT_EQ(prefs->monitorPort, 20010) << "80 became 0, then the default";
    EXPECT_EQ(prefs->fileCheckInterval, 86400);
    EXPECT_FALSE(prefs->vncManaged);
    EXPECT_EQ(prefs->freeSpaceMargin, freeSpaceBefore);
    EXPECT_EQ(prefs->dravikRelays[0].host.value, "no.dravik.set") << "0.0.0.0 refused";
    EXPECT_EQ(prefs->dravikRelays[0].port, 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST(StatusServerRequestExecutor, PreferencesWithoutTheStatusPasswordChangeNothingAndNameTheirPeer)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    hxtest::LogFile log;
    struct Case {
        const char* name;
        QString configured;
        std::optional<QString> sent; // the record's "password", absent when none
        bool json = false;
    };
    const Case cases[] = {
        {"no password in the record", QStringLiteral("monitor-secret"), std::nullopt},
        {"the wrong password", QStringLiteral("monitor-secret"), QStringLiteral("guess")},
        {"the password differing in case", QStringLiteral("monitor-secret"), QStringLiteral("Monitor-Secret")},
        {"no password configured, none sent", QString(), std::nullopt},
        {"no password configured, an empty one sent", QString(), QString()},
        {"a JSON payload, which is never read", QStringLiteral("monitor-secret"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        // Each case is a first try, told on its own.
        HX::PasswordTries::instance().clearForTests();
        prefs->server = QStringLiteral("hx.example.org");
        prefs->primaryPort = 1998;
        prefs->statusPassword = c.configured;
        QSignalSpy changed(prefs, &HX::PrefManager::preferencesChanged);
        QByteArray doc;
        if (c.json) {
            doc = R"({"serverName":"evil.example.net","password":"monitor-secret"})";
        } else {
            miniXMLCreate(&doc);
            if (c.sent)
                miniXMLAddUnicodeString(&doc, "password", c.sent->toUtf8().constData());
            miniXMLAddUnicodeString(&doc, "serverName", "evil.example.net");
            miniXMLAddUint32(&doc, "serverPort", 8443);
            miniXMLEndCreation(&doc);
        }
        HX::StatusServerRequestExecutor executor(request("HxsP", 0, c.json ? 1 : 0), doc, HX::StatusServer::instance(),
                                                 QStringLiteral("192.0.2.7:50123"));
        EXPECT_TRUE(executor.handleRequest()) << c.name << ": still answered";
        EXPECT_EQ(prefs->server.value, "hx.example.org") << c.name;
        EXPECT_EQ(prefs->primaryPort, 1998) << c.name;
        EXPECT_EQ(changed.count(), 0) << c.name << ": nothing written, nothing signalled";
    }
    EXPECT_EQ(log.containing("Preferences from client monitor 192.0.2.7:50123 refused").size(), 6);
}

TEST(StatusServerRequestExecutor, ThePreferenceRecordCarriesNoPassword)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    prefs->statusPassword = QStringLiteral("monitor-secret");
    for (quint32 format : {0u, 1u}) {
        const HX::StatusServerRequestExecutor executor = run(request("HxGP", 0, format));
        EXPECT_FALSE(executor.replyPayload().contains("monitor-secret")) << format;
        EXPECT_EQ(HX::StatusServerRequestExecutor::preferenceRecord().value("password"), QString()) << "kept, empty";
    }
    QByteArray doc;
    miniXMLCreate(&doc);
    miniXMLAddUnicodeString(&doc, "password", "monitor-secret");
    miniXMLAddUnicodeString(&doc, "clientName", "lab-mac-9");
    miniXMLEndCreation(&doc);
    run(request("HxsP"), doc);
    EXPECT_EQ(prefs->clientName, "lab-mac-9") << "the right password still applies the record";
}

TEST(StatusServerRequestExecutor, LogsComeAsTheirLastTwoMebibytes)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    const QByteArray big = pattern(3 * 1048576 + 5);
    writeFile(prefs->logFilePath, big);
    EXPECT_EQ(run(request("HxLo", 0)).replyPayload(), big.right(2097152));

    const QByteArray small = pattern(100);
    writeFile(HX::systemPath("/usr/local/etc/HalvexInstallerLogfiles/77.log"), small);
    EXPECT_EQ(run(request("HxLo", 77, 1)).replyPayload(), small) << "raw, whatever the format";

    EXPECT_TRUE(run(request("HxLo", 78)).replyPayload().isEmpty()) << "no such log";
}

TEST(StatusServerRequestExecutor, ScriptLogsStayInTheirFolder)
{
    const QByteArray log = "script ran\n";
    writeFile(HX::systemPath("/private/var/log/hxcld/12/postinstall.log"), log);
    writeFile(HX::systemPath("/private/var/log/hxcld/secret.log"), "other\n");
    EXPECT_EQ(run(request("ScLo", 12), "postinstall").replyPayload(), log);
    EXPECT_TRUE(run(request("ScLo", 12), "../secret").replyPayload().isEmpty());
    EXPECT_TRUE(run(request("ScLo", 12), "missing").replyPayload().isEmpty());
}

// Wrong passwords are bounded per address: a few free tries, then a pause that doubles, in
// which nothing from that address is checked or answered; a flood of refusals is told once and
// summed.
TEST(StatusServerRequestExecutor, WrongPasswordsMakeTheirAddressPauseAndTheLogSumsThem)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    prefs->statusPassword = QStringLiteral("monitor-secret");
    prefs->server = QStringLiteral("hx.example.org");
    hxtest::LogFile log;
    HX::PasswordTries::instance().clearForTests();
    HX::StatusLines::instance().clearForTests();
    setUnitTestCurrentTime(1700000000);
    auto send = [](const char* password, const char* server, const char* peer) {
        QByteArray doc;
        miniXMLCreate(&doc);
        miniXMLAddUnicodeString(&doc, "password", password);
        miniXMLAddUnicodeString(&doc, "serverName", server);
        miniXMLEndCreation(&doc);
        HX::StatusServerRequestExecutor executor(request("HxsP"), doc, HX::StatusServer::instance(),
                                                 QString::fromLatin1(peer));
        return executor.handleRequest();
    };
    const char* attacker = "198.51.100.9:40001";
    for (int i = 0; i < HX::PasswordTries::kFreeTries + 1; ++i)
        EXPECT_TRUE(send("guess", "evil.example.net", attacker)) << "try " << i << " is checked and answered";
    EXPECT_EQ(log.containing("4 wrong status passwords from 198.51.100.9: its tries pause for 5 s").size(), 1);

    // In the pause: not even the right password is checked, from any port of that address.
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(send("guess", "evil.example.net", "198.51.100.9:40002")) << i;
    EXPECT_FALSE(send("monitor-secret", "hx2.example.org", attacker));
    EXPECT_EQ(prefs->server.value, "hx.example.org");
    // Another address is served all the while.
    EXPECT_TRUE(send("monitor-secret", "hx3.example.org", "192.0.2.1:50000"));
    EXPECT_EQ(prefs->server.value, "hx3.example.org");
    // 55 refusals within the same moment: one line.
    EXPECT_EQ(log.containing("Preferences from client monitor ").size(), 1) << log.containing(QString()).join(QLatin1Char('\n')).toStdString();

    // The next wrong one after the pause doubles it (counted, not said again); the right one
    // after that applies.
    setUnitTestCurrentTime(1700000006);
    EXPECT_TRUE(send("guess", "evil.example.net", attacker));
    EXPECT_TRUE(log.containing("its tries pause for 10 s").isEmpty()) << "said once for the peer, then summed";
    setUnitTestCurrentTime(1700000015);
    EXPECT_FALSE(send("monitor-secret", "hx4.example.org", attacker)) << "still paused";
    setUnitTestCurrentTime(1700000017);
    EXPECT_TRUE(send("monitor-secret", "hx4.example.org", attacker));
    EXPECT_EQ(prefs->server.value, "hx4.example.org");
    // The summed line tells how many were refused since.
    EXPECT_EQ(log.containing("(57 refused so far)").size(), 1) << log.containing(QString()).join(QLatin1Char('\n')).toStdString();
    // And the right one started the address afresh.
    for (int i = 0; i < HX::PasswordTries::kFreeTries; ++i)
        EXPECT_TRUE(send("guess", "evil.example.net", attacker));
}

TEST(StatusServerRequestExecutor, PeersAreGroupedByTheAddressesTheirOwnerHolds)
{
    const struct {
        const char* peer;
        const char* group;
    } cases[] = {
        {"192.0.2.7:50123", "192.0.2.7"},
        {"::ffff:192.0.2.7:50123", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd:443", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9:443", "2001:db8:1:2::/64"},
        {"update controller hx.example.org:20030", "hx.example.org"},
        {"127.0.0.1:50123", "an unknown peer"},
        {"127.45.6.7:50123", "an unknown peer"},
        {"::ffff:127.0.0.9:50123", "an unknown peer"},
        {"::1:50123", "an unknown peer"},
        // Reset before it was taken: Qt could no longer read the far end.
        {":0", "an unknown peer"},
        {"(unknown)", "an unknown peer"},
        {"fe80::1:2:3:4:50123", "fe80::/64"},
        {"fe80::9:50123", "fe80::/64"},
        {"account 65534 at 127.0.0.1:50123", "account 65534 on the loopback"},
        {"account 0 at 127.9.9.9:50123", "account 0 on the loopback"},
        {"account 65534 at ::ffff:127.0.0.1:50123", "account 65534 on the loopback"},
        {"account 1000 at ::1:50123", "account 1000 on the loopback"},
        {"account 1000 at 192.0.2.7:50123", "192.0.2.7"},
        {"account x at 127.0.0.1:50123", "an unknown peer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HX::peerAddressGroup(QString::fromLatin1(c.peer)), QString::fromLatin1(c.group)) << c.peer;
}

} // namespace

namespace {

// Wrong tries are bounded per peer and over the whole socket, and the owner, who may share the
// peer of whoever guesses, is kept out no longer than about a minute after the last wrong try.
TEST(StatusPasswordTries, GuessingStaysSlowYetTheOwnerGetsInAMinuteAfterTheLastWrongTry)
{
    HX::PasswordTries& tries = HX::PasswordTries::instance();
    tries.clearForTests();
    const qint64 t0 = 1700000000000;
    // One peer at its fastest: every wrong try the moment its pause is over.
    qint64 now = t0;
    qint64 longest = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(tries.pauseLeft("127.0.0.0/8", now), 0) << i;
        const qint64 pause = tries.recordWrong("127.0.0.0/8", now);
        longest = qMax(longest, pause);
        now += qMax<qint64>(pause, 1);
    }
    EXPECT_LE(longest, 60000) << "no pause past a minute";
    EXPECT_GE(now - t0, 30 * 60000) << "40 guesses took at least half an hour";
    const qint64 lastWrong = now - longest;
    EXPECT_EQ(tries.pauseLeft("127.0.0.0/8", lastWrong + 61000), 0) << "the owner is checked a minute on";

    // Many peers at once: only so many wrong tries over the whole socket in a minute, then
    // every peer waits, also one that tried nothing; a minute after the last, all may again.
    tries.clearForTests();
    int checked = 0;
    for (int peer = 0; peer < 100; ++peer) {
        const QString address = QStringLiteral("2001:db8:0:%1::/64").arg(peer);
        for (int i = 0; i < 3; ++i) {
            if (tries.pauseLeft(address, t0) == 0) {
                tries.recordWrong(address, t0);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, HX::PasswordTries::kMaxWrongOverall);
    bool overall = false;
    EXPECT_GT(tries.pauseLeft("192.0.2.1", t0 + 30000, &overall), 0);
    EXPECT_TRUE(overall);
    EXPECT_EQ(tries.pauseLeft("192.0.2.1", t0 + 60000), 0);
    tries.clearForTests();
}

// Others guessing without end fill the whole socket's share of wrong tries; a peer that gave
// the right password before, and root on the loopback, are held only by their own pauses, so
// the owner gets in while the guessing goes on. Another local account is a peer of its own.
TEST(StatusPasswordTries, TheOwnerIsNotKeptOutByTheWrongTriesOfOthers)
{
    HX::PasswordTries& tries = HX::PasswordTries::instance();
    tries.clearForTests();
    const qint64 t0 = 1700000000000;
    const QString owner = QStringLiteral("192.0.2.1");
    ASSERT_EQ(tries.pauseLeft(owner, t0), 0);
    tries.recordRight(owner, t0);
    // Forty addresses guess for ten minutes, as fast as they are let.
    int checked = 0;
    for (qint64 now = t0; now < t0 + 600000; now += 1000) {
        for (int peer = 0; peer < 40; ++peer) {
            const QString address = QStringLiteral("198.51.100.%1").arg(peer);
            if (tries.pauseLeft(address, now) == 0) {
                tries.recordWrong(address, now);
                ++checked;
            }
        }
        EXPECT_EQ(tries.pauseLeft(owner, now), 0) << "the owner waits for no one, " << (now - t0) / 1000 << " s in";
        EXPECT_EQ(tries.pauseLeft(QStringLiteral("account 0 on the loopback"), now), 0);
        if (HasFailure())
            break;
    }
    EXPECT_LE(checked, 10 * HX::PasswordTries::kMaxWrongOverall + HX::PasswordTries::kMaxWrongOverall)
        << "the others stay at the socket's share";
    bool overall = false;
    EXPECT_GT(tries.pauseLeft(QStringLiteral("203.0.113.5"), t0 + 599000, &overall), 0);
    EXPECT_TRUE(overall) << "a peer never seen shares what is left";

    // The owner's own wrong tries still pause it.
    for (int i = 0; i <= HX::PasswordTries::kFreeTries; ++i)
        tries.recordWrong(owner, t0 + 600000);
    EXPECT_GT(tries.pauseLeft(owner, t0 + 600000), 0);
    // One account guessing from the loopback pauses itself, not root nor another account.
    tries.clearForTests();
    for (int i = 0; i < 8; ++i)
        tries.recordWrong(QStringLiteral("account 65534 on the loopback"), t0);
    EXPECT_GT(tries.pauseLeft(QStringLiteral("account 65534 on the loopback"), t0), 0);
    EXPECT_EQ(tries.pauseLeft(QStringLiteral("account 0 on the loopback"), t0), 0);
    EXPECT_EQ(tries.pauseLeft(QStringLiteral("account 1000 on the loopback"), t0), 0);
    tries.clearForTests();
}

// Connections whose owner cannot be told are all one peer that is never known: its first wrong
// try already pauses it, a right password from it neither exempts it from the socket's bound nor
// starts it afresh, so no connection made unknown on purpose guesses for free.
TEST(StatusPasswordTries, TheUnknownPeerHasNoFreeTriesAndIsNeverKnown)
{
    HX::PasswordTries& tries = HX::PasswordTries::instance();
    tries.clearForTests();
    const qint64 t0 = 1700000000000;
    const QString unknown = HX::peerAddressGroup(QStringLiteral(":0"));
    ASSERT_EQ(unknown, HX::peerAddressGroup(QStringLiteral("127.0.0.1:40000")));
    EXPECT_EQ(tries.pauseLeft(unknown, t0), 0) << "it may try";
    EXPECT_GT(tries.recordWrong(unknown, t0), 0) << "its first wrong try pauses it";
    EXPECT_GT(tries.pauseLeft(unknown, t0 + 1000), 0);

    // Its pause over, a right password from it: still paused by its next wrong try, and still
    // held by the guessing of others.
    const qint64 later = t0 + 10 * 60000;
    ASSERT_EQ(tries.pauseLeft(unknown, later), 0);
    tries.recordRight(unknown, later);
    EXPECT_GT(tries.recordWrong(unknown, later), 0) << "the right password started nothing afresh";
    tries.clearForTests();
    tries.recordRight(unknown, t0);
    for (int peer = 0; peer < HX::PasswordTries::kMaxWrongOverall; ++peer)
        tries.recordWrong(QStringLiteral("198.51.100.%1").arg(peer), t0);
    bool overall = false;
    EXPECT_GT(tries.pauseLeft(unknown, t0 + 1000, &overall), 0) << "never remembered as the owner";
    EXPECT_TRUE(overall);
    tries.clearForTests();
}

// Each peer's line of a kind is said once and summed under its own name, also when another
// peer's line of the same kind comes in between.
TEST(StatusLines, EachPeersLineOfAKindIsSaidOnceAndSummedOnItsOwn)
{
    hxtest::LogFile log;
    HX::StatusLines& lines = HX::StatusLines::instance();
    lines.clearForTests();
    setUnitTestCurrentTime(1700000000);
    for (int i = 0; i < 3; ++i) {
        lines.say(LogLevel::WARN, QStringLiteral("unread"), QStringLiteral("192.0.2.1"),
                  QStringLiteral("a reply to 192.0.2.1 waits unread"));
        lines.say(LogLevel::WARN, QStringLiteral("unread"), QStringLiteral("account 65534 on the loopback"),
                  QStringLiteral("a reply to account 65534 on the loopback waits unread"));
    }
    EXPECT_EQ(log.containing("a reply to 192.0.2.1 waits unread").size(), 1);
    EXPECT_EQ(log.containing("a reply to account 65534 on the loopback waits unread").size(), 1)
        << "the second peer's line is said too\n"
        << log.messages().join('\n').toStdString();
    setUnitTestCurrentTime(1700000061);
    lines.sayDueSums();
    EXPECT_EQ(log.containing("2 more times in the last 61 s: a reply to 192.0.2.1 waits unread").size(), 1)
        << log.messages().join('\n').toStdString();
    EXPECT_EQ(
        log.containing("2 more times in the last 61 s: a reply to account 65534 on the loopback waits unread").size(),
        1)
        << "each peer's count under its own name";
    lines.clearForTests();
}

} // namespace
