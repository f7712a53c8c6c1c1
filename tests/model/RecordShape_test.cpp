// The record shape: the base map operations, how each value kind is stored and read back,
// nested records and record lists, inheritance between records, and when "unique_hash" is
// (and is not) refreshed.

#include "model/HXIApplication.h"
#include "model/HXIAppleCertificate.h"
#include "model/HXIAppleMedia.h"
#include "model/HXIAppleProfile.h"
#include "model/HXIAssociationStatus.h"
#include "model/HXIClient.h"
#include "model/HXIClientAvailableBetaPackage.h"
#include "model/HXIClientAvailableCustomPackage.h"
#include "model/HXIClientAvailablePublicPackage.h"
#include "model/HXIClientCertificate.h"
#include "model/HXIClientCertificateSigningRequest.h"
#include "model/HXIContentCachingInfo.h"
#include "model/HXICustomFieldDefinition.h"
#include "model/HXICustomFields.h"
#include "model/HXIDesktopClient.h"
#include "model/HXIDravikSource.h"
#include "model/HXIFileset.h"
#include "model/HXIFilesetDeploymentStatus.h"
#include "model/HXIFont.h"
#include "model/HXIGeoLocation.h"
#include "model/HXIIOSSecurity.h"
#include "model/HXIMacOSAutoSetupAdminAccount.h"
#include "model/HXIMacOSClient.h"
#include "model/HXINetworkAddress.h"
#include "model/HXINetworkInterface.h"
#include "model/HXIOperatingSystem.h"
#include "model/HXIPolicy.h"
#include "model/HXIStatusMessage.h"
#include "model/HXIUnmanagedDevice.h"
#include "model/HXIUpdate.h"
#include "model/HXIUserLogin.h"
#include "model/HXIWindowsUpdate.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>
#include <QTimeZone>

#include <functional>
#include <string>
#include <vector>

namespace {

const QString kHash = QStringLiteral("unique_hash");

QDateTime plusTwoHours(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone(2 * 3600));
}

} // namespace

// --- Base map operations -------------------------------------------------------------------

TEST(RecordBase, MapOperations)
{
    HXIBaseClass record;
    EXPECT_TRUE(record.isEmpty());
    record.insert(QStringLiteral("a"), 1);
    record.insert(QStringLiteral("a"), 2);
    record.insert(QStringLiteral("null"), QVariant());
    EXPECT_EQ(record.size(), 2);
    EXPECT_EQ(record.value(QStringLiteral("a")), QVariant(2));
    EXPECT_FALSE(record.value(QStringLiteral("missing")).isValid());
    EXPECT_EQ(record.value(QStringLiteral("missing"), 7), QVariant(7));
    EXPECT_EQ(record.value(QStringLiteral("null"), 7), QVariant()) << "a present invalid value is returned";
    EXPECT_TRUE(record.contains(QStringLiteral("null"))) << "an invalid value counts as present";
    EXPECT_EQ(record.remove(QStringLiteral("a")), 1);
    EXPECT_EQ(record.remove(QStringLiteral("a")), 0);
    EXPECT_EQ(record.size(), 1);
}

TEST(RecordBase, CopiesShareTheMapUntilOneChanges)
{
    HXIClient original;
    original.setDevice_name(QStringLiteral("one"));
    HXIClient copy = original;
    EXPECT_TRUE(copy.m_data.isSharedWith(original.m_data));
    copy.setDevice_name(QStringLiteral("two"));
    EXPECT_FALSE(copy.m_data.isSharedWith(original.m_data));
    EXPECT_EQ(original.getDevice_name(), QStringLiteral("one"));
    EXPECT_EQ(copy.getDevice_name(), QStringLiteral("two"));

    const QVariantMap map{{QStringLiteral("device_name"), QStringLiteral("x")}};
    const HXIClient adopted = HXIClient::fromVariant(map);
    EXPECT_TRUE(adopted.m_data.isSharedWith(map)) << "fromVariant adopts the map, it does not copy it";
}

TEST(RecordBase, MergeReplacesAndKeepsWithoutTouchingTheHash)
{
    HXIApplication record;
    record.setName(QStringLiteral("Safari"));
    record.setInstall_size(10);
    const QVariant hashBefore = record.value(kHash);

    record.merge({{QStringLiteral("name"), QStringLiteral("Mail")},
                  {QStringLiteral("install_date"), QVariant()},
                  {QStringLiteral("extra"), 1}});
    EXPECT_EQ(record.getName(), QStringLiteral("Mail"));
    EXPECT_EQ(record.getInstall_size(), 10);
    EXPECT_TRUE(record.contains(QStringLiteral("install_date")));
    EXPECT_FALSE(record.value(QStringLiteral("install_date")).isValid()) << "an invalid value overwrites";
    EXPECT_EQ(record.value(kHash), hashBefore) << "merge leaves the hash stale";
}

TEST(RecordBase, PruneKeepsOnlyWhatIsNewOrChanged)
{
    HXIBaseClass record;
    record.insert(QStringLiteral("same"), QStringLiteral("x"));
    record.insert(QStringLiteral("changed"), 1);
    record.insert(QStringLiteral("new"), true);
    record.insert(QStringLiteral("number"), qint64(5));
    record.insert(QStringLiteral("list"), QVariantList{1, QStringLiteral("a")});

    HXIBaseClass unchanged = record;
    unchanged.prune(QVariantMap());
    EXPECT_EQ(unchanged.m_data, record.m_data) << "an empty map prunes nothing";

    HXIBaseClass self = record;
    self.prune(record.m_data);
    EXPECT_TRUE(self.isEmpty()) << "pruning with its own map empties the record";

    record.prune({{QStringLiteral("same"), QStringLiteral("x")},
                  {QStringLiteral("changed"), 2},
                  {QStringLiteral("number"), 5.0},
                  {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("a")}},
                  {QStringLiteral("absent"), 3}});
    EXPECT_EQ(record.m_data, (QVariantMap{{QStringLiteral("changed"), 1}, {QStringLiteral("new"), true}}))
        << "numbers of different types compare by value, lists element by element";
}

TEST(RecordBase, EqualityComparesWholeMaps)
{
    HXIFont a;
    a.setPath(QStringLiteral("/f"));
    a.setValid(true);
    HXIFont b;
    b.setValid(true);
    b.setPath(QStringLiteral("/f"));
    EXPECT_TRUE(a == b) << "order of setting does not matter";
    EXPECT_FALSE(a != b);

    HXIFont c = b;
    c.insert(QStringLiteral("undeclared"), 1);
    EXPECT_TRUE(a != c) << "undeclared keys count";

    HXIFont d = b;
    d.setName(QStringLiteral("x"));
    HXIFont e = d;
    e.remove(kHash);
    EXPECT_TRUE(d != e) << "the unique hash counts";

    EXPECT_TRUE(HXIClient() == HXIClient::fromVariant(QVariantMap()));
}

// --- Value kinds ---------------------------------------------------------------------------

TEST(RecordValueKinds, NullableAndPlainTexts)
{
    HXIClient record;
    record.setDevice_name(QString());
    EXPECT_TRUE(record.contains(QStringLiteral("device_name")));
    EXPECT_FALSE(record.value(QStringLiteral("device_name")).isValid()) << "stored as the JSON null";
    EXPECT_FALSE(record.hasDevice_name());
    EXPECT_TRUE(record.getDevice_name().isNull());

    record.setDevice_name(QStringLiteral(""));
    EXPECT_TRUE(record.hasDevice_name()) << "the empty text is a value";
    EXPECT_TRUE(record.getDevice_name().isEmpty());
    EXPECT_FALSE(record.getDevice_name().isNull());

    record.setServer_address(QString());
    const QVariant stored = record.value(QStringLiteral("server_address"));
    EXPECT_EQ(stored.typeId(), QMetaType::QString) << "a plain text key stores the null text as text";
    EXPECT_TRUE(stored.toString().isNull());

    HXIMacOSAutoSetupAdminAccount account;
    account.setGuid(QString());
    EXPECT_TRUE(account.contains(QStringLiteral("guid")));
    EXPECT_FALSE(account.hasGuid());
    account.setGuid(QStringLiteral(""));
    EXPECT_TRUE(account.hasGuid());
}

TEST(RecordValueKinds, DateTimesAreStoredInUtcToTheSecond)
{
    HXIClient client;
    client.setLast_check_in(plusTwoHours(2024, 5, 1, 12, 0, 0, 789));
    EXPECT_EQ(client.value(QStringLiteral("last_check_in")), QVariant(QStringLiteral("2024-05-01T10:00:00Z")));
    const QDateTime read = client.getLast_check_in();
    EXPECT_EQ(read.timeSpec(), Qt::UTC);
    EXPECT_EQ(read, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC)) << "same instant, milliseconds dropped";
    EXPECT_TRUE(client.hasLast_check_in());

    client.setLast_check_in(QDateTime());
    EXPECT_TRUE(client.contains(QStringLiteral("last_check_in")));
    EXPECT_FALSE(client.value(QStringLiteral("last_check_in")).isValid()) << "nullable: a null date-time is the JSON null";
    EXPECT_FALSE(client.hasLast_check_in());
    EXPECT_TRUE(client.getLast_check_in().isNull());

    HXIClient absent;
    EXPECT_TRUE(absent.getLast_check_in().isNull());

    const QDateTime local(QDate(2024, 1, 15), QTime(8, 30, 5), Qt::LocalTime);
    HXIPolicy policy;
    policy.setLast_update(local);
    EXPECT_EQ(policy.getLast_update(), local.toUTC());
}

TEST(RecordValueKinds, NonNullableDateTimeSetToNull)
{
    // Records of the device share store the null text of the null date-time.
    HXIFilesetDeploymentStatus status;
    status.setStatus_date(QDateTime());
    QVariant stored = status.value(QStringLiteral("status_date"));
    ASSERT_EQ(stored.typeId(), QMetaType::QString);
    EXPECT_TRUE(stored.toString().isNull());
    status.setStatus_date(plusTwoHours(2024, 2, 29, 1, 2, 3, 0));
    EXPECT_EQ(status.value(QStringLiteral("status_date")).toString(), QStringLiteral("2024-02-28T23:02:03Z"));

    // The inventory records store an empty text; either way the key is present, not null.
    HXIGeoLocation location;
    location.setLocation_date(QDateTime());
    stored = location.value(QStringLiteral("location_date"));
    ASSERT_EQ(stored.typeId(), QMetaType::QString);
    EXPECT_TRUE(stored.toString().isEmpty());
    EXPECT_FALSE(stored.toString().isNull());
    EXPECT_FALSE(location.getLocation_date().isValid());

    HXIStatusMessage message;
    message.setDate(QDateTime());
    EXPECT_TRUE(message.contains(QStringLiteral("date")));
    EXPECT_EQ(message.value(QStringLiteral("date")).typeId(), QMetaType::QString);
}

TEST(RecordValueKinds, Dates)
{
    HXIApplication app;
    app.setInstall_date(QDate(2024, 3, 9));
    EXPECT_EQ(app.value(QStringLiteral("install_date")), QVariant(QStringLiteral("2024-03-09")));
    EXPECT_EQ(app.getInstall_date(), QDate(2024, 3, 9));
    EXPECT_TRUE(app.hasInstall_date());

    app.setInstall_date(QDate());
    EXPECT_TRUE(app.contains(QStringLiteral("install_date")));
    EXPECT_FALSE(app.value(QStringLiteral("install_date")).isValid());
    EXPECT_FALSE(app.hasInstall_date());
    EXPECT_FALSE(app.getInstall_date().isValid());
}

TEST(RecordValueKinds, NumbersFlagsMapsAndLists)
{
    HXIClient client;
    EXPECT_EQ(client.getCpu_count(), 0);
    EXPECT_FALSE(client.hasCpu_count());
    client.setCpu_count(0);
    EXPECT_TRUE(client.hasCpu_count()) << "0 is a value";
    EXPECT_EQ(client.value(QStringLiteral("cpu_count")).typeId(), QMetaType::LongLong);

    const HXIClient received = HXIClient::fromVariant({{QStringLiteral("cpu_count"), QVariant::fromValue(nullptr)},
                                                       {QStringLiteral("ram_size"), QStringLiteral("1024")},
                                                       {QStringLiteral("battery_level"), 1}});
    EXPECT_FALSE(received.hasCpu_count()) << "a JSON null reads as absent";
    EXPECT_EQ(received.getCpu_count(), 0);
    EXPECT_EQ(received.getRam_size(), 1024) << "a numeric text converts";
    EXPECT_DOUBLE_EQ(received.getBattery_level(), 1.0);
    EXPECT_FALSE(received.getIs_tracking_enabled());

    HXIContentCachingInfo caching;
    EXPECT_TRUE(caching.getContent().isEmpty());
    EXPECT_FALSE(caching.hasContent());
    caching.setContent({{QStringLiteral("ios"), 3}});
    EXPECT_TRUE(caching.hasContent());
    EXPECT_EQ(caching.getContent().value(QStringLiteral("ios")), QVariant(3));
    caching.setPort(0);
    EXPECT_TRUE(caching.hasPort());
    caching.setData_migration_progress(0.5);
    EXPECT_EQ(caching.value(QStringLiteral("data_migration_progress")).typeId(), QMetaType::Double);

    HXICustomFieldDefinition definition;
    EXPECT_TRUE(definition.getMetadata().isEmpty());
    EXPECT_TRUE(definition.getChoices().isEmpty());
    EXPECT_TRUE(definition.getField_name().isNull());
    definition.setChoices({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(definition.getChoices().size(), 2);
}

TEST(RecordValueKinds, NestedRecords)
{
    HXIClientCertificate certificate;
    EXPECT_FALSE(certificate.hasClient());
    EXPECT_TRUE(certificate.getClient().isEmpty());

    certificate.setClient(HXIClient());
    const QVariant stored = certificate.value(QStringLiteral("client"));
    EXPECT_EQ(stored.typeId(), QMetaType::QVariantMap) << "an empty record is an empty map, never null";
    EXPECT_TRUE(certificate.hasClient());
    EXPECT_TRUE(certificate.getClient().isEmpty());

    HXIClient client;
    client.setDevice_id(QStringLiteral("abc"));
    certificate.setClient(client);
    client.setDevice_id(QStringLiteral("changed later"));
    EXPECT_EQ(certificate.getClient().getDevice_id(), QStringLiteral("abc")) << "the stored map does not follow the object";

    certificate.insert(QStringLiteral("client"), QStringLiteral("not an object"));
    EXPECT_TRUE(certificate.getClient().isEmpty());

    HXIFilesetDeploymentStatus status;
    HXIFileset fileset;
    fileset.setRevision_id(7);
    status.setFileset(fileset);
    EXPECT_EQ(status.getFileset(), fileset);
    EXPECT_EQ(status.getFileset().getRevision_id(), 7);
}

TEST(RecordValueKinds, RecordLists)
{
    EXPECT_TRUE(JsonObjectList<HXINetworkAddress>().toVariant().isEmpty());

    JsonObjectList<HXINetworkAddress> addresses;
    for (const char* ip : {"10.0.0.1", "fe80::1", "10.0.0.2"}) {
        HXINetworkAddress address;
        address.setIp_address(QString::fromLatin1(ip));
        address.setIp_version(QString::fromLatin1(ip).contains(QLatin1Char(':')) ? HXINetworkAddress::EIp_version::IPv6
                                                                                   : HXINetworkAddress::EIp_version::IPv4);
        addresses.push_back(address);
    }
    HXINetworkInterface interface;
    EXPECT_TRUE(interface.getNetwork_addresses().empty());
    EXPECT_FALSE(interface.getCurrent());
    interface.setNetwork_addresses(addresses);
    const QVariantList stored = interface.value(QStringLiteral("network_addresses")).toList();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.at(1).toMap().value(QStringLiteral("ip_address")), QVariant(QStringLiteral("fe80::1")));
    EXPECT_EQ(stored.at(1).toMap().value(QStringLiteral("ip_version")), QVariant(6));
    const JsonObjectList<HXINetworkAddress> readBack = interface.getNetwork_addresses();
    ASSERT_EQ(readBack.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(readBack[i], addresses[i]);

    const auto mixed = JsonObjectList<HXIFont>::fromVariant(
        {QVariantMap{{QStringLiteral("name"), QStringLiteral("A")}}, QStringLiteral("text"), 3, QVariantMap()});
    ASSERT_EQ(mixed.size(), 4u) << "one record per entry";
    EXPECT_EQ(mixed[0].getName(), QStringLiteral("A"));
    EXPECT_TRUE(mixed[1].isEmpty());
    EXPECT_TRUE(mixed[2].isEmpty());

    HXIDesktopClient desktop;
    EXPECT_TRUE(desktop.getAvailable_custom_packages().empty());
    JsonObjectList<HXIClientAvailablePublicPackage> packages(2);
    packages[0].setHalvex_client_version(QStringLiteral("1"));
    packages[1].setHalvex_client_version(QStringLiteral("2"));
    desktop.setAvailable_custom_packages(packages);
    const auto packagesBack = desktop.getAvailable_custom_packages();
    ASSERT_EQ(packagesBack.size(), 2u);
    EXPECT_EQ(packagesBack[1].getHalvex_client_version(), QStringLiteral("2"));
}

TEST(RecordValueKinds, EveryGetterOfAnEmptyRecordGivesItsDefault)
{
    const HXIMacOSClient empty;
    EXPECT_TRUE(empty.getDevice_id().isNull());
    EXPECT_FALSE(empty.hasDevice_id());
    EXPECT_EQ(empty.getHalvex_id(), 0);
    EXPECT_DOUBLE_EQ(empty.getBattery_level(), 0.0);
    EXPECT_FALSE(empty.getUnenrolled());
    EXPECT_TRUE(empty.getEnroll_date().isNull());
    EXPECT_TRUE(empty.getOperating_system().isEmpty());
    EXPECT_FALSE(empty.hasOperating_system());
    EXPECT_TRUE(empty.getSecurity().isEmpty());
    EXPECT_TRUE(empty.getContent_caching_info().isEmpty());
    EXPECT_TRUE(empty.getApplications().empty());
    EXPECT_TRUE(empty.getAuto_setup_admin_accounts().empty());
    EXPECT_TRUE(empty.getAvailable_public_package().isEmpty());
    EXPECT_EQ(empty.getMdm_enrollment_type(), HXIMacOSClient::EMdm_enrollment_type::Invalid);
    EXPECT_EQ(empty.getMdm_enrollment_state(), HXIMacOSClient::EMdm_enrollment_state::NotEnrolled);
    EXPECT_TRUE(empty.isEmpty()) << "reading never stores";
}

// --- Inheritance ---------------------------------------------------------------------------

TEST(RecordInheritance, RedeclaredKeyWritesTheSameEntry)
{
    HXIMacOSClient mac;
    mac.setSu_via_mdm(true);
    const HXIDesktopClient& desktop = mac;
    EXPECT_TRUE(desktop.getSu_via_mdm());
    EXPECT_EQ(mac.size(), 1);

    HXIDesktopClient& asDesktop = mac;
    asDesktop.setSu_via_mdm(false);
    EXPECT_FALSE(mac.getSu_via_mdm());
    EXPECT_EQ(mac.size(), 1);
}

TEST(RecordInheritance, BaseAndDerivedRecordsShareTheirKeys)
{
    HXIMacOSClient mac;
    mac.setDevice_id(QStringLiteral("id"));
    mac.setHalvex_client_version(QStringLiteral("17.0.1"));
    mac.setHost_name(QStringLiteral("mac.local"));
    const HXIClient asClient = mac;
    EXPECT_EQ(asClient.m_data, mac.m_data) << "converting to a base keeps every key";
    const HXIMacOSClient again = HXIMacOSClient::fromVariant(asClient.m_data);
    EXPECT_EQ(again.getHost_name(), QStringLiteral("mac.local"));
    EXPECT_EQ(again, mac);

    HXIClient client;
    client.setDevice_id(QStringLiteral("dev"));
    client.setState(HXIClient::EState::Missing);
    client.insert(QStringLiteral("department"), QStringLiteral("Sales"));
    const HXIUnmanagedDevice device = HXIUnmanagedDevice::fromVariant(client.m_data);
    EXPECT_EQ(device.getDevice_id(), QStringLiteral("dev"));
    EXPECT_EQ(device.getState(), HXIClient::EState::Missing);
    EXPECT_EQ(device.getDepartment(), QStringLiteral("Sales"));
    EXPECT_FALSE(device.hasAsset_tag());
    EXPECT_EQ(device, HXIUnmanagedDevice::fromVariant(client.m_data));
}

TEST(RecordInheritance, WindowsUpdateRedeclaresThreeKeysAsNullable)
{
    HXIWindowsUpdate update;
    update.setSupport_url(QString());
    EXPECT_FALSE(update.hasSupport_url()) << "its own setter stores the JSON null";
    EXPECT_FALSE(update.value(QStringLiteral("support_url")).isValid());

    static_cast<HXIUpdate&>(update).setSupport_url(QString());
    EXPECT_TRUE(update.hasSupport_url()) << "the base setter stores a null text as text";

    update.setMsrc_severity(HXIWindowsUpdate::EMsrc_severity::Invalid);
    EXPECT_TRUE(update.hasMsrc_severity());
    EXPECT_EQ(update.getMsrc_severity(), HXIWindowsUpdate::EMsrc_severity::Invalid);

    HXIWindowsUpdate viaSetter;
    viaSetter.setName(QStringLiteral("KB5034441"));
    HXIWindowsUpdate viaInsert;
    viaInsert.insert(QStringLiteral("name"), QStringLiteral("KB5034441"));
    ASSERT_TRUE(viaSetter.contains(kHash));
    EXPECT_EQ(viaSetter.value(kHash), viaInsert.value(kHash));
    EXPECT_EQ(HXIWindowsUpdate::componentName(), QStringLiteral("WindowsUpdate"));
}

TEST(RecordInheritance, ComponentNames)
{
    const std::vector<std::pair<QString, QString>> names = {
        {HXIAppleCertificate::componentName(), QStringLiteral("AppleCertificate")},
        {HXIAppleMedia::componentName(), QStringLiteral("AppleMedia")},
        {HXIAppleProfile::componentName(), QStringLiteral("AppleProfile")},
        {HXIApplication::componentName(), QStringLiteral("Application")},
        {HXIAssociationStatus::componentName(), QStringLiteral("AssociationStatus")},
        {HXIClient::componentName(), QStringLiteral("Client")},
        {HXIClientAvailableBetaPackage::componentName(), QStringLiteral("ClientAvailableBetaPackage")},
        {HXIClientAvailableCustomPackage::componentName(), QStringLiteral("ClientAvailableCustomPackage")},
        {HXIClientAvailablePublicPackage::componentName(), QStringLiteral("ClientAvailablePublicPackage")},
        {HXIClientCertificate::componentName(), QStringLiteral("ClientCertificate")},
        {HXIClientCertificateSigningRequest::componentName(), QStringLiteral("ClientCertificateSigningRequest")},
        {HXIContentCachingInfo::componentName(), QStringLiteral("ContentCachingInfo")},
        {HXICustomFieldDefinition::componentName(), QStringLiteral("CustomFieldDefinition")},
        {HXICustomFields::componentName(), QStringLiteral("CustomFields")},
        {HXIDesktopClient::componentName(), QStringLiteral("DesktopClient")},
        {HXIDravikSource::componentName(), QStringLiteral("DravikSource")},
        {HXIFileset::componentName(), QStringLiteral("Fileset")},
        {HXIFilesetDeploymentStatus::componentName(), QStringLiteral("FilesetDeploymentStatus")},
        {HXIFont::componentName(), QStringLiteral("Font")},
        {HXIGeoLocation::componentName(), QStringLiteral("GeoLocation")},
        {HXIIOSSecurity::componentName(), QStringLiteral("IOSSecurity")},
        {HXIMacOSAutoSetupAdminAccount::componentName(), QStringLiteral("MacOSAutoSetupAdminAccount")},
        {HXIMacOSClient::componentName(), QStringLiteral("MacOSClient")},
        {HXINetworkAddress::componentName(), QStringLiteral("NetworkAddress")},
        {HXINetworkInterface::componentName(), QStringLiteral("NetworkInterface")},
        {HXIOperatingSystem::componentName(), QStringLiteral("OperatingSystem")},
        {HXIPolicy::componentName(), QStringLiteral("Policy")},
        {HXIStatusMessage::componentName(), QStringLiteral("StatusMessage")},
        {HXIUnmanagedDevice::componentName(), QStringLiteral("UnmanagedDevice")},
        {HXIUpdate::componentName(), QStringLiteral("Update")},
        {HXIUserLogin::componentName(), QStringLiteral("UserLogin")},
        {HXIWindowsUpdate::componentName(), QStringLiteral("WindowsUpdate")},
    };
    for (const auto& [actual, expected] : names)
        EXPECT_EQ(actual, expected);
}

TEST(RecordInheritance, KeylessRecordsKeepWhatTheyAreGiven)
{
    const QVariantMap package{{QStringLiteral("halvex_client_version"), QStringLiteral("17.2")},
                              {QStringLiteral("is_beta"), true}};
    const auto beta = HXIClientAvailableBetaPackage::fromVariant(package);
    EXPECT_EQ(beta.m_data, package);
    EXPECT_EQ(beta, HXIClientAvailableBetaPackage::fromVariant(package));
    EXPECT_NE(beta, HXIClientAvailableBetaPackage());
    const auto fields = HXICustomFields::fromVariant({{QStringLiteral("asset_owner"), QVariantMap()}});
    EXPECT_EQ(fields.size(), 1);

    const HXIClientAvailablePublicPackage publicPackage;
    EXPECT_EQ(publicPackage.getBuild_timestamp(), 0);
    EXPECT_FALSE(publicPackage.getIs_beta());
}

// --- Unique hash refresh ---------------------------------------------------------------------

TEST(RecordUniqueHash, RefreshedOnlyBySettingAListedKey)
{
    HXIApplication app;
    app.setInstall_size(5);
    app.setTimes_launched(2);
    EXPECT_FALSE(app.contains(kHash)) << "unlisted keys never write the hash";

    app.setName(QStringLiteral("Safari"));
    const QVariant first = app.value(kHash);
    EXPECT_EQ(first.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(first.toByteArray().size(), 34);
    EXPECT_TRUE(first.toByteArray().startsWith("2-"));

    app.setInstall_size(6);
    EXPECT_EQ(app.value(kHash), first);
    app.setVendor(QStringLiteral("Apple"));
    EXPECT_NE(app.value(kHash), first);

    const QVariant before = app.value(kHash);
    app.m_data[kHash] = QByteArray("2-stale");
    app.setVendor(QStringLiteral("Apple"));
    EXPECT_EQ(app.value(kHash), before) << "setting the same value refreshes it again";

    HXIBaseClass& base = app;
    base.insert(QStringLiteral("name"), QStringLiteral("Mail"));
    EXPECT_EQ(app.value(kHash), before) << "the base insert does not refresh";
}

TEST(RecordUniqueHash, ReceivedHashStaysUntilAListedKeyIsSet)
{
    const QVariantMap received{{QStringLiteral("name"), QStringLiteral("Safari")},
                               {kHash, QStringLiteral("2-from-the-server")}};
    HXIApplication app = HXIApplication::fromVariant(received);
    EXPECT_EQ(app.value(kHash), QVariant(QStringLiteral("2-from-the-server")));
    app.merge({{QStringLiteral("name"), QStringLiteral("Mail")}});
    app.prune({{QStringLiteral("x"), 1}});
    app.remove(QStringLiteral("path"));
    EXPECT_EQ(app.value(kHash), QVariant(QStringLiteral("2-from-the-server")));
    app.setPath(QStringLiteral("/Applications/Mail.app"));
    EXPECT_NE(app.value(kHash), QVariant(QStringLiteral("2-from-the-server")));
}

TEST(RecordUniqueHash, RecordsWithoutUniqueKeysNeverWriteIt)
{
    HXIUserLogin login;
    login.setUsername(QStringLiteral("ann"));
    login.setLogin_count(1);
    login.setLogin_date(QDateTime::currentDateTimeUtc());
    login.setUser_type(HXIUserLogin::EUser_type::NormalUser);
    EXPECT_FALSE(login.contains(kHash));

    HXIMacOSClient mac;
    mac.setDevice_id(QStringLiteral("x"));
    mac.setSerial_number(QStringLiteral("y"));
    mac.setHost_name(QStringLiteral("z"));
    EXPECT_FALSE(mac.contains(kHash));
}

// --- Schema lookups before the registry is filled ------------------------------------------------

TEST(RecordSchema, FieldAccessorsWorkOnAnEmptyRegistry)
{
    EXPECT_TRUE(HXIClient::component().name.isEmpty());
    const ComponentField field = HXIClient::serial_numberField();
    EXPECT_EQ(field.type, ComponentField::NoType);
    EXPECT_TRUE(field.column.isEmpty());
    EXPECT_TRUE(field.choices.isEmpty());
    EXPECT_EQ(HXICustomFieldDefinition::providerField().type, ComponentField::NoType);
    EXPECT_EQ(HXIMacOSClient::su_via_mdmField().type, ComponentField::NoType);
}

// --- The provider enum as a meta type ------------------------------------------------------------

TEST(RecordMetaType, ProviderTravelsInVariantsAndStreamsAsOneByte)
{
    using EProvider = HXICustomFieldDefinition::EProvider;
    const QVariant ldap = QVariant::fromValue(EProvider::LDAP);
    const QVariant script = QVariant::fromValue(EProvider::ClientScript);
    EXPECT_EQ(ldap.value<EProvider>(), EProvider::LDAP);
    EXPECT_NE(ldap, script);
    EXPECT_EQ(ldap, QVariant::fromValue(EProvider::LDAP));
    EXPECT_EQ(QVariant::compare(script, ldap), QPartialOrdering::Less) << "ordered by the one-byte value";

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_TRUE(QMetaType::fromType<EProvider>().save(out, ldap.constData()));
    }
    ASSERT_EQ(bytes.size(), 1);
    EXPECT_EQ(quint8(bytes.at(0)), quint8(EProvider::LDAP));
    QDataStream in(bytes);
    EProvider read = EProvider::Invalid;
    ASSERT_TRUE(QMetaType::fromType<EProvider>().load(in, &read));
    EXPECT_EQ(read, EProvider::LDAP);
}
