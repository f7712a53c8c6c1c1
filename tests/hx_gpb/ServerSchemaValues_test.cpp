// What absent, unknown and out-of-range values of the server schema read as.

#include "support/SchemaWire.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <gtest/gtest.h>

using hxtest::hexBytes;
using hxtest::toHex;

TEST(ServerSchemaValues, EmptySettingsReadAsDeclaredDefaults)
{
    gpb_server::MdmServerConfiguration mdm;
    ASSERT_TRUE(mdm.ParseFromString(std::string()));
    EXPECT_EQ(mdm.host(), "localhost");
    EXPECT_EQ(mdm.server_ssl_port(), 20443);
    EXPECT_EQ(mdm.admin_ssl_port(), 20445);
    EXPECT_EQ(mdm.shared_secret(), "");
    EXPECT_EQ(mdm.inventory_interval(), 24u);
    EXPECT_EQ(mdm.smart_group_inventory_refresh_period(), 10);
    EXPECT_EQ(mdm.fast_smart_group_inventory_refresh_period(), 1);
    EXPECT_FALSE(mdm.inventory_clear_ldap_custom_field_if_no_match());
    EXPECT_EQ(mdm.SerializeAsString(), "");

    gpb_server::LoginAdditionalData login;
    EXPECT_EQ(login.duduvorid_admin_port(), 20016);
    EXPECT_EQ(login.duduvorid_server_ssl_port(), 20017);
    EXPECT_FALSE(login.emm_android_enabled());
    EXPECT_FALSE(login.IsInitialized());

    gpb_server::Preferences prefs;
    prefs.set_servername("hx");
    ASSERT_TRUE(prefs.ParseFromString(prefs.SerializeAsString()));
    EXPECT_TRUE(prefs.ignore_apn_status_notification());
    EXPECT_TRUE(prefs.ignore_fcm_status_notification());
    EXPECT_EQ(prefs.default_license_assignment(), gpb_server::kAssignLicenseToDeviceIfPossible);
    EXPECT_EQ(prefs.auto_conflict_resolution_type(), gpb_server::kConflictResolutionNotSet);
    EXPECT_EQ(prefs.committed_auto_conflict_resolution_type(), gpb_server::kConflictResolutionNotSet);
    EXPECT_EQ(prefs.default_device_state(), gpb_server::kUntracked);
    EXPECT_TRUE(prefs.enable_ai_chatbot());
    EXPECT_EQ(prefs.dravik_upgrade_deadline(), 7);
    EXPECT_EQ(prefs.client_upgrade_batch_size(), 10);
    EXPECT_EQ(prefs.client_upgrade_error_threshold(), 10);
    // Absent sub-records read as their defaults.
    EXPECT_FALSE(prefs.has_mdm());
    EXPECT_EQ(prefs.mdm().host(), "localhost");
    EXPECT_EQ(prefs.mdm().admin_ssl_port(), 20445);
    EXPECT_EQ(prefs.inventorysettings().server_ssl_port(), 20445);

    gpb_server::LDAPServer ldap;
    ldap.set_id(1);
    EXPECT_TRUE(ldap.IsInitialized());
    EXPECT_EQ(ldap.port(), 389u);
    EXPECT_EQ(ldap.orphanchangelimit(), 50u);
    EXPECT_EQ(ldap.servertype(), gpb_server::ActiveDirectory);
    EXPECT_EQ(ldap.protocol(), gpb_server::LDAP);
    EXPECT_EQ(ldap.server_cert_check(), gpb_server::CHECK_VALIDITY);

    EXPECT_EQ(gpb_server::ClientsGroupsModelSettings::kDefaultCgmIfRefreshInterval, 60);
    EXPECT_EQ(gpb_server::ClientsGroupsModelSettings::kDefaultCgmIfMaxSize, 150000);
}

TEST(ServerSchemaValues, EmptyRecordsReadAsDeclaredDefaults)
{
    gpb_server::FilesetStatusData row;
    EXPECT_TRUE(row.is_selected_by_default());
    EXPECT_FALSE(row.has_is_selected_by_default());
    EXPECT_EQ(gpb_server::FilesetScriptStatusData().script_type(), gpb_server::FilesetScriptStatusData::Executable);

    // No value 0 in the enum: the first declared value is read.
    gpb_server::LDAPExtract extract;
    ASSERT_TRUE(extract.ParseFromString(hexBytes("08 01")));
    EXPECT_EQ(extract.type(), gpb_server::LDAPTypeGroup);
    EXPECT_EQ(extract.flags(), 0u);

    gpb_server::Association association;
    association.set_fileset_or_group_id(1);
    association.set_user_id(2);
    EXPECT_EQ(association.license_assignment(), gpb_server::kAssignLicenseToUser);
    EXPECT_FALSE(association.has_license_assignment());
    EXPECT_EQ(toHex(association.SerializeAsString()), "10 01 18 02");
    EXPECT_EQ(association.deployment_id(), static_cast<uint32_t>(gpb_server::NO_DEPLOYMENT));

    gpb_server::FileFolderInfo info;
    EXPECT_EQ(info.fileset_id(), 0u);
    EXPECT_EQ(info.fileset_revision(), 0u);

    gpb_server::MoveItem move;
    move.set_id(1);
    EXPECT_TRUE(move.IsInitialized());
    EXPECT_EQ(move.pid(), 0u);
    gpb_server::CloneItem clone;
    clone.set_original_id(1);
    clone.set_parent_id(2);
    EXPECT_TRUE(clone.IsInitialized());
    EXPECT_EQ(clone.id(), 0u);

    gpb_server::AuditScript script;
    script.set_type("x");
    script.set_id(1);
    EXPECT_TRUE(script.wait());
    EXPECT_FALSE(script.dos_window());
    EXPECT_EQ(toHex(script.SerializeAsString()), "0a 01 78 10 01");

    gpb_server::AuditFileData fileData;
    EXPECT_FALSE(fileData.has_log_data());
    EXPECT_EQ(fileData.log_data(), "");
}

TEST(ServerSchemaValues, SetDefaultIsStillWritten)
{
    gpb_server::MdmServerConfiguration mdm;
    mdm.set_admin_ssl_port(20445);
    EXPECT_EQ(toHex(mdm.SerializeAsString()), "20 dd 9f 01");
    gpb_server::NatsConfiguration nats;
    nats.set_ca("");
    nats.set_expected_hostname("n");
    EXPECT_TRUE(nats.IsInitialized());
    EXPECT_EQ(toHex(nats.SerializeAsString()), "22 00 2a 01 6e");
}

TEST(ServerSchemaValues, UnknownEnumNumbersStayUnknown)
{
    const google::protobuf::LogSilencer quiet;
    // serverName "s", default_device_state 1 (not a DeviceState).
    const std::string bytes = hexBytes("0a 01 73 f8 01 01");
    gpb_server::Preferences prefs;
    ASSERT_TRUE(prefs.ParseFromString(bytes));
    EXPECT_FALSE(prefs.has_default_device_state());
    EXPECT_EQ(prefs.default_device_state(), gpb_server::kUntracked);
    EXPECT_EQ(prefs.SerializeAsString(), bytes);

    // A request type the enum does not know leaves the required field unset.
    gpb_server::AdminRequest request;
    EXPECT_FALSE(request.ParseFromString(hexBytes("10 6e")));
    request.Clear();
    ASSERT_TRUE(request.ParsePartialFromString(hexBytes("10 6e")));
    EXPECT_FALSE(request.has_requesttype());
    EXPECT_EQ(toHex(request.SerializePartialAsString()), "10 6e");
}

TEST(ServerSchemaValues, AdminRequestTypeNames)
{
    EXPECT_EQ(gpb_server::AdminRequestType_Name(gpb_server::HXS_CONVERT_SG_TO_STANDARD), "HXS_CONVERT_SG_TO_STANDARD");
    EXPECT_EQ(gpb_server::AdminRequestType_descriptor()->FindValueByNumber(109)->name(), "HXS_CONVERT_SG_TO_STANDARD");
    EXPECT_EQ(gpb_server::AdminRequestType_descriptor()->FindValueByNumber(110), nullptr);
    EXPECT_EQ(gpb_server::AdminRequestType_Name(static_cast<gpb_server::AdminRequestType>(110)), "");
    EXPECT_FALSE(gpb_server::AdminRequestType_IsValid(110));
    EXPECT_TRUE(gpb_server::AdminRequestType_IsValid(125));
    EXPECT_EQ(gpb_server::AdminRequestType_MIN, 0);
    EXPECT_EQ(gpb_server::AdminRequestType_MAX, 125);
    gpb_server::AdminRequestType parsed;
    ASSERT_TRUE(gpb_server::AdminRequestType_Parse("HXS_DELETE_FILESET_REVISION", &parsed));
    EXPECT_EQ(parsed, 124);
}

TEST(ServerSchemaValues, UnknownFieldsSurviveARoundTrip)
{
    // Field 1 of PartialFileData is not declared.
    gpb_server::PartialFileData empty;
    EXPECT_EQ(empty.SerializeAsString(), "");
    const std::string bytes = hexBytes("1a 02 ab cd 08 05");
    gpb_server::PartialFileData data;
    ASSERT_TRUE(data.ParseFromString(bytes));
    EXPECT_EQ(data.data(), hexBytes("ab cd"));
    EXPECT_EQ(toHex(data.SerializeAsString()), "1a 02 ab cd 08 05");

    // A fileset kind the server does not know stays among the unknown fields of the row.
    gpb_server::FilesetStatusData row;
    ASSERT_TRUE(row.ParseFromString(hexBytes("08 01 10 02 5a 04 08 07 10 0a")));
    EXPECT_EQ(row.fileset_info().fs_type(), gpb_server::FilesetInfo::ITUNES_APP);
    EXPECT_FALSE(row.fileset_info().has_fs_type());
    EXPECT_EQ(toHex(row.SerializeAsString()), "08 01 10 02 5a 04 08 07 10 0a");
}
