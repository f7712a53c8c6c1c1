// The policy manager: the policy from the server stored in "policy.data", restarted and
// restored with its state records, and the records it keeps per payload kind.
#include "QtClient/policies/PolicyManager.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"

#include "support/FakeProcessLauncher.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Kind = HXIPolicy::EPayload;

class PolicyManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(PolicyManager::policyFolder());
        qputenv("HXCLD_KIOSK_SETTINGS_PATH", hxtest::tempPath("custom/settings.json").toUtf8());
        setUnitTestCurrentTime(1'800'000'000);
    }

    static Policy fixturePolicy()
    {
        const PListDocument reply =
            PListDocument::fromPath(hxtest::testDataPath("QtClient/testdata/policy/restrictions.plist"), false);
        return Policy::fromVariant(reply.value("payloads").toList());
    }

    static Policy policyOf(const QVariantList& list) { return Policy::fromVariant(list); }

    // The file read by python's plistlib, as JSON: independent of our reader.
    static QJsonObject readPlist(const QString& path)
    {
        QByteArray out, err;
        const int code = hxtest::runProgram(
            "/usr/bin/python3",
            {"-c", "import json,plistlib,sys,datetime\n"
                   "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                   "print(json.dumps(d,default=lambda o:o.decode() if isinstance(o,bytes) else o.isoformat()))",
             path},
            &out, &err);
        EXPECT_EQ(code, 0) << path.toStdString() << err.toStdString();
        return QJsonDocument::fromJson(out).object();
    }

    static QStringList kinds(const JsonObjectList<HXIPolicy>& records)
    {
        QStringList texts;
        for (const HXIPolicy& record : records)
            texts << QStringLiteral("%1/%2").arg(record.value("payload").toString()).arg(record.getFileset_id());
        return texts;
    }

    hxtest::FakeProcessLauncher launcher;
};

QVariantMap payload(const QString& bundleId, int fsId, QVariantMap fields = {})
{
    fields.insert("bundle_id", bundleId);
    fields.insert("fsId", fsId);
    return fields;
}

TEST_F(PolicyManagerTest, PolicyFromTheServerIsStoredWithRecognisedPayloadsOnly)
{
    PolicyManager manager;
    manager.newPolicy(fixturePolicy());

    const QJsonArray stored = readPlist(PolicyManager::policyDataPath()).value("payloads").toArray();
    QStringList ids;
    for (const QJsonValue& element : stored)
        ids << element.toObject().value("bundle_id").toString();
    EXPECT_EQ(ids, (QStringList{"com.halvex.policy.general", "com.halvex.policy.river2",
                                "com.halvex.policy.blocker_script", "com.halvex.policy.software_update",
                                "com.halvex.policy.privacy_justification"}));
    // Value types as the server sent them.
    EXPECT_EQ(stored[1].toObject().value("use_color_tray_icon"), QJsonValue(true));
    EXPECT_EQ(stored[3].toObject().value("deferrals"), QJsonValue(2));
    EXPECT_EQ(stored[2].toObject().value("arguments"), QJsonArray{"--check"});

    EXPECT_EQ(kinds(manager.policyInfo()),
              (QStringList{"Kiosk policy/3", "Privacy Justification policy/9", "Software Update policy/5"}));
}

TEST_F(PolicyManagerTest, RestartRestoresThePolicyAndItsRecordsWithTheirTimes)
{
    launcher.setHandler([](const hxtest::FakeProcessLauncher::Call&) { return hxtest::FakeProcessLauncher::exited({}, 2); });
    QMap<QString, QDateTime> before;
    {
        PolicyManager manager;
        manager.newPolicy(fixturePolicy());
        EXPECT_TRUE(manager.executeBlockerScript(true));
        for (const HXIPolicy& record : manager.policyInfo())
            before.insert(record.value("payload").toString(), record.getLast_update());
    }
    ASSERT_EQ(before.size(), 4);
    setUnitTestCurrentTime(1'800'000'000 + 3600);

    PolicyManager restarted;
    EXPECT_EQ(restarted.blockerScriptPayload().fsId(), 4u);
    EXPECT_EQ(restarted.blockerScriptPayload().scriptExtension(), "sh");
    ASSERT_EQ(restarted.softwareUpdatePayloads().count(5), 1u);
    const JsonObjectList<HXIPolicy> records = restarted.policyInfo();
    EXPECT_EQ(kinds(records), (QStringList{"Blocker script/4", "Kiosk policy/3", "Privacy Justification policy/9",
                                           "Software Update policy/5"}));
    for (const HXIPolicy& record : records)
        EXPECT_EQ(record.getLast_update(), before.value(record.value("payload").toString()))
            << record.value("payload").toString().toStdString();
    EXPECT_TRUE(records[0].getIs_active());
    // The settings file came back with the policy.
    EXPECT_TRUE(QFile::exists(hxtest::tempPath("custom/settings.json")));
}

TEST_F(PolicyManagerTest, StoredRecordsOfPayloadsNoLongerInForceStayAway)
{
    launcher.setHandler([](const hxtest::FakeProcessLauncher::Call&) { return hxtest::FakeProcessLauncher::exited({}, 1); });
    {
        PolicyManager manager;
        manager.newPolicy(fixturePolicy());
        manager.executeBlockerScript(true);
    }
    // The stored policy changed behind the states' back: only the portal payload is left.
    PListDocument data;
    data.insert("payloads", QVariantList{payload("com.halvex.policy.river2", 3)});
    ASSERT_TRUE(data.save(PolicyManager::policyDataPath(), true));

    PolicyManager restarted;
    EXPECT_EQ(kinds(restarted.policyInfo()), QStringList{"Kiosk policy/3"});
}

TEST_F(PolicyManagerTest, StatesFileIsKeyedByKindAndFilesetId)
{
    PolicyManager manager;
    manager.newPolicy(policyOf({payload("com.halvex.policy.software_update", 5)}));
    const QJsonObject states = readPlist(PolicyManager::policyStatePath()).value("states").toObject();
    EXPECT_EQ(states.keys(), QStringList{"Software Update policy"});
    const QJsonObject record = states.value("Software Update policy").toObject().value("5").toObject();
    EXPECT_EQ(record.value("policy_type"), "Configuration");
    EXPECT_EQ(record.value("is_active"), false);
    EXPECT_EQ(record.value("fileset_id"), 5);
    EXPECT_TRUE(record.value("unique_hash").toString().startsWith("2-"));
}

TEST_F(PolicyManagerTest, UnreadableStoredPolicyStartsEmptyAndRemovesTheSettingsFile)
{
    QFile garbage(PolicyManager::policyDataPath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a property list");
    garbage.close();
    QDir().mkpath(hxtest::tempPath("custom"));
    QFile settings(hxtest::tempPath("custom/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("{}");
    settings.close();

    PolicyManager manager;
    EXPECT_TRUE(manager.policyInfo().empty());
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("custom/settings.json")));
    EXPECT_EQ(readPlist(PolicyManager::policyDataPath()).value("payloads"), QJsonArray());
}

TEST_F(PolicyManagerTest, EmptyPolicySavesAndSignalsOncePerKindThatHadRecords)
{
    PolicyManager manager;
    manager.newPolicy(fixturePolicy());
    QSignalSpy changed(&manager, &PolicyManager::policyChanged);
    manager.newPolicy(Policy());
    EXPECT_EQ(changed.count(), 3); // portal, software update, privacy; the blocker had none yet
    EXPECT_TRUE(manager.policyInfo().empty());
    EXPECT_TRUE(manager.softwareUpdatePayloads().empty());
    EXPECT_TRUE(readPlist(PolicyManager::policyStatePath()).value("states").toObject().isEmpty());

    QFile::remove(PolicyManager::policyStatePath());
    manager.removePolicy(Kind::KioskPolicy);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(QFile::exists(PolicyManager::policyStatePath()));
}

TEST_F(PolicyManagerTest, PortalRecordKeepsItsFirstTimeAndMovesWithItsFilesetSilently)
{
    PolicyManager manager;
    manager.newPolicy(policyOf({payload("com.halvex.policy.river2", 3)}));
    const QDateTime first = manager.policyInfo()[0].getLast_update();
    setUnitTestCurrentTime(1'800'000'000 + 60);
    QSignalSpy changed(&manager, &PolicyManager::policyChanged);

    manager.newPolicy(policyOf({payload("com.halvex.policy.river2", 3)}));
    EXPECT_EQ(manager.policyInfo()[0].getLast_update(), first);

    manager.newPolicy(policyOf({payload("com.halvex.policy.river2", 8)}));
    EXPECT_EQ(kinds(manager.policyInfo()), QStringList{"Kiosk policy/8"});
    EXPECT_GT(manager.policyInfo()[0].getLast_update(), first);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PolicyManagerTest, SoftwareUpdatesOfEachFilesetAccumulateUntilAPolicyHasNone)
{
    PolicyManager manager;
    QSignalSpy changed(&manager, &PolicyManager::policyChanged);
    manager.newPolicy(policyOf({payload("com.halvex.policy.software_update", 5)}));
    manager.newPolicy(policyOf({payload("com.halvex.policy.software_update", 6)}));
    manager.newPolicy(policyOf({payload("com.halvex.policy.software_update", 6, {{"v", 2}})}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(kinds(manager.policyInfo()), (QStringList{"Software Update policy/5", "Software Update policy/6"}));
    EXPECT_EQ(manager.softwareUpdatePayloads().size(), 2u);
    EXPECT_EQ(manager.softwareUpdatePayloads().at(6).fields().value("v"), 2);
    // The newly seen fileset's record is in the save it caused.
    EXPECT_TRUE(readPlist(PolicyManager::policyStatePath())
                    .value("states").toObject().value("Software Update policy").toObject().contains("6"));

    manager.newPolicy(policyOf({payload("com.halvex.policy.river2", 1)}));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(manager.softwareUpdatePayloads().empty());
    EXPECT_EQ(kinds(manager.policyInfo()), QStringList{"Kiosk policy/1"});
}

TEST_F(PolicyManagerTest, BlockerPayloadKeepsEarlierKeysTheNewOneLacks)
{
    PolicyManager manager;
    manager.newPolicy(policyOf({payload("com.halvex.policy.blocker_script", 4,
                                        {{"script", "a"}, {"environment", QVariantMap{{"K", "v"}}}})}));
    manager.newPolicy(policyOf({payload("com.halvex.policy.blocker_script", 4, {{"script", "b"}})}));
    EXPECT_EQ(manager.blockerScriptPayload().script(), "b");
    EXPECT_EQ(manager.blockerScriptPayload().environment(), (QMap<QString, QString>{{"K", "v"}}));

    manager.newPolicy(Policy());
    EXPECT_TRUE(manager.blockerScriptPayload().fields().isEmpty());
}

TEST_F(PolicyManagerTest, PolicyInfoIsOrderedByKindThenFileset)
{
    PolicyManager manager;
    manager.newPolicy(policyOf({payload("com.halvex.policy.privacy_justification", 9),
                                payload("com.halvex.policy.software_update", 7),
                                payload("com.halvex.policy.software_update", 2),
                                payload("com.halvex.policy.river2", 3)}));
    EXPECT_EQ(kinds(manager.policyInfo()), (QStringList{"Kiosk policy/3", "Privacy Justification policy/9",
                                                        "Software Update policy/2", "Software Update policy/7"}));
}

} // namespace
