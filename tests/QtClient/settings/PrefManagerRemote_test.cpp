// The remote forms of the configuration: the client-monitor map and the merge of a delivered
// preferences file.
#include "support/FakePlatformServices.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/TextHelpers.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using HX::PrefManager;

namespace {

QByteArray plist(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

class PrefManagerRemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        QDir().mkpath(hxtest::tempPath("delivered"));
        m_path = hxtest::tempPath("usr/local/etc/hxcld.plist");
        hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                              plist("<key>server</key><string>srv.example</string>"
                                    "<key>dravik2</key><string>relay2.example</string><key>dravik2Port</key><integer>20100</integer>"
                                    "<key>hxUser</key><string>lab-07</string>"));
        ASSERT_TRUE(m_prefs.setConfigPath(m_path, false));
    }

    QVariant stored(const QString& key) const { return HX::HxSettings::plistFile(m_path)->value(key); }

    // What the "set_preferences" carrier does with a received map.
    QVariantMap applyRemote(const QVariantMap& map)
    {
        m_prefs.fromClientMonitorFormat(map);
        m_prefs.checkValidity();
        m_prefs.writeConfig();
        return m_prefs.toClientMonitorFormat();
    }

    QString deliver(const QByteArray& entries)
    {
        return hxtest::writeTempFile("delivered/hxcld.newprefs.plist", plist(entries));
    }

    hxtest::FakePlatformServices m_platform;
    QString m_path;
    PrefManager m_prefs;
};

TEST_F(PrefManagerRemoteTest, MapCarriesEveryEntryFromTheHeldValues)
{
    const QVariantMap map = m_prefs.toClientMonitorFormat();
    EXPECT_EQ(map.size(), 23);
    EXPECT_EQ(map.value("serverName").toString(), QStringLiteral("srv.example"));
    EXPECT_EQ(map.value("serverPort").toInt(), 20015);
    EXPECT_EQ(map.value("clientName").toString(), QStringLiteral("lab-07"));
    EXPECT_EQ(map.value("fsInterval").toInt(), 86400);
    EXPECT_EQ(map.value("tickleTime").toInt(), 120);
    EXPECT_EQ(map.value("freeSpace").toLongLong(), 5368709120LL);
    EXPECT_EQ(map.value("dravik1").toString(), QStringLiteral("no.dravik.set"));
    EXPECT_EQ(map.value("dravik2Port").toInt(), 20100);
}

struct RelayCase {
    const char* name;
    QVariantMap map;
    QString host;
    int port;
};

TEST_F(PrefManagerRemoteTest, RelayHostFromTheMapSetsItsPort)
{
    const RelayCase cases[] = {
        {"same host leaves the port", {{"dravik2", "relay2.example"}}, "relay2.example", 20100},
        {"new host takes 20013 whatever the map's port", {{"dravik2", "relay9.example"}, {"dravik2Port", 30000}}, "relay9.example", 20013},
        {"empty host unsets the relay", {{"dravik2", ""}}, "no.dravik.set", 0},
        {"refused host keeps the host, port 20013", {{"dravik2", "0.0.0.0"}}, "relay2.example", 20013},
        {"missing entry changes nothing", {}, "relay2.example", 20100},
    };
    for (const RelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_prefs.dravikRelays[1].host = QStringLiteral("relay2.example");
        m_prefs.dravikRelays[1].port = 20100;
        m_prefs.readDravikConfigFromClientMonitorFormat(c.map, 1);
        EXPECT_EQ(m_prefs.dravikRelays[1].host.value, c.host);
        EXPECT_EQ(m_prefs.dravikRelays[1].port, c.port);
    }
}

TEST_F(PrefManagerRemoteTest, RemoteMapAppliesOnlyWritableEntriesAndComesBackRepaired)
{
    const QVariantMap answer = applyRemote({{"tickleTime", 0},
                                            {"debugLevel", 3},
                                            {"vncManaged", false},
                                            {"freeSpace", 1024},
                                            {"serverName", "other.example"},
                                            {"clientName", "renamed"},
                                            {"serverPort", 30000}});
    EXPECT_EQ(answer.value("tickleTime").toInt(), 120);
    EXPECT_EQ(answer.value("debugLevel").toInt(), 10);
    EXPECT_FALSE(answer.value("vncManaged").toBool());
    EXPECT_EQ(answer.value("freeSpace").toLongLong(), 1024);
    EXPECT_EQ(answer.value("serverName").toString(), QStringLiteral("srv.example"));
    EXPECT_EQ(answer.value("clientName").toString(), QStringLiteral("lab-07"));
    EXPECT_EQ(answer.value("serverPort").toInt(), 20015);
    EXPECT_EQ(stored("tickleInterval").toInt(), 120);
    EXPECT_FALSE(stored("vncManaged").toBool());
}

TEST_F(PrefManagerRemoteTest, MergeTable)
{
    struct MergeCase {
        const char* name;
        QByteArray entries;
        std::function<bool(const PrefManager&)> holds;
    };
    const QString fromData = QStringLiteral("fromdata");
    const QByteArray dataB64 = morphToEncryptedText(fromData).toUtf8().toBase64();
    const MergeCase cases[] = {
        {"port 80 gives the replacement, not the held port", "<key>primaryPort</key><integer>80</integer>",
         [](const PrefManager& p) { return p.primaryPort == 20015; }},
        {"flag as text counts as 0", "<key>denyPersonalDataCollection</key><string>true</string>",
         [](const PrefManager& p) { return !p.denyPersonalDataCollection; }},
        {"flag as boolean true counts as 1", "<key>denyPersonalDataCollection</key><true/>",
         [](const PrefManager& p) { return p.denyPersonalDataCollection; }},
        {"password data wins over the text",
         "<key>hxPasswordData</key><data>" + dataB64 + "</data><key>hxPassword</key><string>"
             + morphToEncryptedText(QStringLiteral("fromtext")).toUtf8() + "</string>",
         [fromData](const PrefManager& p) { return p.statusPassword == fromData; }},
        {"client name never taken from a delivered file", "<key>hxUser</key><string>intruder</string>",
         [](const PrefManager& p) { return p.clientName == QLatin1String("lab-07"); }},
        {"small delay stored as delivered", "<key>connectorProbeAttemptDelay</key><integer>3</integer><key>connectorProbeAttempts</key><integer>3</integer>",
         [](const PrefManager& p) { return p.connectorProbeAttemptDelay == 3; }},
        {"legacy relay key wins", "<key>dravik4</key><string>a.example</string><key>dravik4IP</key><string>10.0.0.4</string><key>dravik4Port</key><integer>20013</integer>",
         [](const PrefManager& p) { return p.dravikRelays[3].host.value == QLatin1String("10.0.0.4") && p.dravikRelays[3].port == 20013; }},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_prefs.mergeWithNewPrefs(deliver(c.entries));
        EXPECT_TRUE(c.holds(m_prefs));
    }
    // The small delay reached the file; the next file read holds 5000.
    EXPECT_EQ(stored("connectorProbeAttemptDelay").toInt(), 3);
    m_prefs.readConfig(true, false);
    EXPECT_EQ(m_prefs.connectorProbeAttemptDelay, 5000);
}

TEST_F(PrefManagerRemoteTest, EmptyDeliveryStillRewritesAndAnnounces)
{
    QFile::remove(m_path + "x");
    hxtest::writeTempFile("usr/local/etc/hxcld.plist", plist("<key>server</key><string>srv.example</string>"));
    QSignalSpy spy(&m_prefs, &PrefManager::preferencesChanged);
    m_prefs.mergeWithNewPrefs(deliver(QByteArray()));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(HX::HxSettings::plistFile(m_path)->contains(QStringLiteral("dravik5Port")));

    // A missing delivery changes nothing and announces nothing.
    m_prefs.mergeWithNewPrefs(hxtest::tempPath("delivered/none.newprefs.plist"));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PrefManagerRemoteTest, NameFromServerStopsSynchronisation)
{
    m_prefs.syncComputerName = 1;
    m_prefs.writeConfig();
    const QByteArray before = hxtest::fileContents(m_path);
    m_prefs.setNameFromServer(QStringLiteral("lab-07"));
    EXPECT_EQ(hxtest::fileContents(m_path), before);
    m_prefs.setNameFromServer(QStringLiteral("server-name"));
    EXPECT_EQ(stored("hxUser").toString(), QStringLiteral("server-name"));
    EXPECT_EQ(stored("syncComputerName").toInt(), 0);
}

} // namespace
