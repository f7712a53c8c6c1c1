// A Mac's device record as the server sends it, with keys no accessor knows at every level,
// survives fromVariant and the way back to JSON unchanged, and reads through its accessors.

#include "model/HXIMacOSClient.h"

#include "support/TestRoot.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject fixture()
{
    QFile file(hxtest::testDataPath(QStringLiteral("model/testdata/macos_client_with_unknown_keys.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject toJson(const HXIBaseClass& record)
{
    return QJsonObject::fromVariantMap(record.m_data);
}

} // namespace

TEST(ClientRoundTrip, UnknownKeysSurviveFromVariantAndBack)
{
    const QJsonObject original = fixture();
    ASSERT_FALSE(original.isEmpty());
    const HXIMacOSClient mac = HXIMacOSClient::fromVariant(original.toVariantMap());
    EXPECT_EQ(toJson(mac), original);
    EXPECT_TRUE(mac.contains(QStringLiteral("future_server_flag")));
    EXPECT_EQ(mac.value(QStringLiteral("x_debug_note")), QVariant(QStringLiteral("kept as it came")));
}

TEST(ClientRoundTrip, StoringWhatWasReadChangesNothing)
{
    // Each nested record and list goes through its typed getter and setter: the unknown keys of
    // the nested objects, the entries that are no objects and the server's hashes stay.
    const QJsonObject original = fixture();
    HXIMacOSClient mac = HXIMacOSClient::fromVariant(original.toVariantMap());
    mac.setOperating_system(mac.getOperating_system());
    mac.setSecurity(mac.getSecurity());
    mac.setContent_caching_info(mac.getContent_caching_info());
    mac.setAvailable_public_package(mac.getAvailable_public_package());
    mac.setAvailable_custom_packages(mac.getAvailable_custom_packages());
    mac.setNetwork_interfaces(mac.getNetwork_interfaces());
    mac.setAuto_setup_admin_accounts(mac.getAuto_setup_admin_accounts());
    mac.setEnhanced_logging_status(mac.getEnhanced_logging_status());
    mac.setSu_via_mdm(mac.getSu_via_mdm());
    mac.setDevice_name(mac.getDevice_name());
    mac.setLast_check_in(mac.getLast_check_in());

    QJsonObject expected = original;
    // The one entry that is not an object becomes an empty record: that is the list's form.
    QJsonArray applications = expected.value(QStringLiteral("applications")).toArray();
    mac.setApplications(mac.getApplications());
    applications[1] = QJsonObject();
    expected[QStringLiteral("applications")] = applications;
    EXPECT_EQ(toJson(mac), expected);
}

TEST(ClientRoundTrip, AccessorsReadTheServerValues)
{
    const HXIMacOSClient mac = HXIMacOSClient::fromVariant(fixture().toVariantMap());
    EXPECT_EQ(mac.getDevice_id(), QStringLiteral("5F3A9C1E-22B4-4D0A-9E61-7C0B2D4E8F10"));
    EXPECT_FALSE(mac.hasCpu_count()) << "a JSON null";
    EXPECT_EQ(mac.getCpu_count(), 0);
    EXPECT_EQ(mac.getRam_size(), Q_INT64_C(17179869184));
    EXPECT_TRUE(mac.hasHalvex_client_name()) << "the empty text is a value";
    EXPECT_FALSE(mac.hasArchived());
    EXPECT_EQ(mac.getState(), HXIClient::EState::Missing);
    EXPECT_EQ(mac.getManagement_mode(), HXIClient::EManagement_mode::InventoryOnly);
    EXPECT_TRUE(mac.hasBattery_health());
    EXPECT_EQ(mac.getBattery_health(), HXIClient::EBattery_health::Invalid) << "wire 9 is not in the table";
    EXPECT_EQ(mac.getMdm_enrollment_type(), HXIMacOSClient::EMdm_enrollment_type::Invalid) << "\"Device\" is not \"device\"";
    EXPECT_EQ(mac.getEnhanced_logging_status(), HXIMacOSClient::EEnhanced_logging_status::FollowUpQuestion);
    EXPECT_EQ(mac.getLast_check_in(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));

    const HXIOperatingSystem os = mac.getOperating_system();
    EXPECT_EQ(os.getType(), HXIOperatingSystem::EType::MacOS);
    EXPECT_STREQ(HXIOperatingSystem::textFromEnumType(os.getType()), "macOS");
    EXPECT_EQ(os.value(QStringLiteral("unique_hash")), QVariant(QStringLiteral("2-0123456789abcdef0123456789abcdef")));

    const JsonObjectList<HXIApplication> apps = mac.getApplications();
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].getBinary_kind(), HXIApplication::EBinary_kind::MacOSUniversal);
    EXPECT_EQ(apps[0].getInstall_date(), QDate(2024, 3, 20));
    EXPECT_EQ(apps[0].getInstall_size(), 104857600);
    EXPECT_TRUE(apps[1].isEmpty());
    EXPECT_TRUE(apps[2].isEmpty());

    const auto interfaces = mac.getNetwork_interfaces();
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_FALSE(interfaces[0].hasNetwork_name());
    EXPECT_TRUE(interfaces[0].getCurrent());
    const auto addresses = interfaces[0].getNetwork_addresses();
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[1].getIp_version(), HXINetworkAddress::EIp_version::IPv6);

    EXPECT_TRUE(mac.getSecurity().getFde_enabled());
    EXPECT_FALSE(mac.getContent_caching_info().hasPort());
    EXPECT_EQ(mac.getAvailable_public_package().getHalvex_client_version(), QStringLiteral("17.0.1"));
    const auto accounts = mac.getAuto_setup_admin_accounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_FALSE(accounts[0].hasGuid());
    EXPECT_EQ(accounts[0].getShort_name(), QStringLiteral("ladmin"));
}

TEST(ClientRoundTrip, SettingAListedKeyOfAReceivedElementReplacesTheServerHash)
{
    JsonObjectList<HXIApplication> apps = HXIMacOSClient::fromVariant(fixture().toVariantMap()).getApplications();
    ASSERT_FALSE(apps.empty());
    EXPECT_EQ(apps[0].value(QStringLiteral("unique_hash")), QVariant(QStringLiteral("2-stale-from-server")));
    apps[0].setVersion(QStringLiteral("17.5"));
    EXPECT_NE(apps[0].value(QStringLiteral("unique_hash")), QVariant(QStringLiteral("2-stale-from-server")));
    EXPECT_EQ(apps[0].value(QStringLiteral("sandbox_profile")), QVariant(QStringLiteral("strict")));
}

TEST(ClientRoundTrip, ALocallyComputedHashReachesJsonAsText)
{
    HXIFileset fileset;
    fileset.setRevision_id(345);
    fileset.setVersion(7);
    const QByteArray hash = fileset.value(QStringLiteral("unique_hash")).toByteArray();
    ASSERT_EQ(hash.size(), 34);
    HXIMacOSClient mac;
    mac.setFilesets(JsonObjectList<HXIFileset>{fileset});
    const QJsonObject json = toJson(mac);
    const QJsonObject element = json.value(QStringLiteral("filesets")).toArray().at(0).toObject();
    EXPECT_EQ(element.value(QStringLiteral("unique_hash")).toString(), QString::fromLatin1(hash));
    EXPECT_EQ(element.value(QStringLiteral("revision_id")).toInteger(), 345);
}

TEST(ClientRoundTrip, NullsAndSentinelsInJson)
{
    HXIMacOSClient mac;
    mac.setDevice_name(QString());
    mac.setServer_address(QString());
    mac.setMdm_enrollment_type(HXIMacOSClient::EMdm_enrollment_type::Invalid);
    mac.setRemote_access_policy(HXIDesktopClient::ERemote_access_policy::Invalid);
    const QJsonObject json = toJson(mac);
    EXPECT_TRUE(json.value(QStringLiteral("device_name")).isNull()) << "a nullable text set to null is the JSON null";
    EXPECT_EQ(json.value(QStringLiteral("server_address")), QJsonValue(QStringLiteral("")));
    EXPECT_EQ(json.value(QStringLiteral("mdm_enrollment_type")), QJsonValue(QStringLiteral("")))
        << "the sentinel of a text enum is an empty string";
    EXPECT_TRUE(mac.hasMdm_enrollment_type());
    EXPECT_EQ(json.value(QStringLiteral("remote_access_policy")), QJsonValue(0));
    EXPECT_TRUE(mac.hasRemote_access_policy());
    EXPECT_EQ(mac.getRemote_access_policy(), HXIDesktopClient::ERemote_access_policy::NoAccess);
}
