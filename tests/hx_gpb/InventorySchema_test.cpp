#include "support/DescriptorTable.h"

#include "halvex/hx_gpb/HXGPBModelMessages.pb.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"

#include <gtest/gtest.h>

using hxtest::EnumRow;
using hxtest::FieldRow;

TEST(InventorySchema, DescriptorsMatchTables)
{
    hxtest::expectFields(gpb_server::DjangoServerData::descriptor(), {
        {1, "host", "optional", "string", "localhost"},
        {2, "server_ssl_port", "optional", "int32", "20445"},
        {4, "shared_secret", "optional", "string", "\"\""},
        {5, "enable_server", "optional", "bool", "true"},
        {6, "uuid", "optional", "string", ""},
        {7, "user_data", "optional", "string", ""},
        {8, "machine_id", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::FilesetInfo::descriptor(), {
        {1, "fileset_id", "required", "uint32", ""},
        {2, "fs_type", "optional", "FilesetInfo.Type", ""},
        {3, "profile_id", "optional", "string", ""},
        {4, "app_pk", "optional", "uint32", ""},
    });
    hxtest::expectEnum(gpb_server::FilesetInfo_Type_descriptor(), {
        {1, "ITUNES_APP"}, {2, "ENTERPRISE_APP"}, {3, "PROFILE"}, {4, "HOSTED_MEDIA"},
        {5, "OS_UPDATE"}, {6, "POLICY_FRAGMENT"}, {7, "PLAY_STORE_APP"}, {8, "DDM_ASSET"},
        {9, "DDM_CONFIGURATION"},
    });
    hxtest::expectFields(gpb_server::FeatureFlags::descriptor(), {
        {1, "kiosk_policy_enabled", "optional", "bool", "true"},
        {2, "new_client_monitor_enabled", "optional", "bool", "true"},
        {3, "is_http_filesets_enabled", "optional", "bool", ""},
        {4, "new_deployments_enabled", "optional", "bool", "true"},
    });
    hxtest::expectEnum(gpb_server::LicenseAssignmentType_descriptor(), {
        {1, "kAssignLicenseToUser"}, {2, "kAssignLicenseToDevice"}, {3, "kAssignLicenseToDeviceIfPossible"},
    });
    hxtest::expectEnum(gpb_server::ConflictResolutionType_descriptor(), {
        {0, "kConflictResolutionNotSet"}, {1, "kConflictResolutionRemoveNew"},
        {2, "kConflictResolutionRemoveOld"}, {3, "kConflictResolutionReplaceOld"},
    });
    hxtest::expectEnum(gpb_server::DEPProfileMDMPolicy_descriptor(), {
        {0, "kDEPProfileMDMPolicyTrustChain"}, {1, "kDEPProfileMDMPolicyCertificate"},
    });
}

TEST(InventorySchema, FieldOptionExtensionsAreRegistered)
{
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    const auto* header = pool->FindExtensionByName("model.header_name");
    const auto* visible = pool->FindExtensionByName("model.visible");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(header->number(), 52001);
    EXPECT_EQ(visible->number(), 52002);
    EXPECT_EQ(header->containing_type()->full_name(), "google.protobuf.FieldOptions");
}

TEST(InventorySchema, EmptyRecordsReadAsDefaults)
{
    gpb_server::DjangoServerData data;
    ASSERT_TRUE(data.ParseFromString(std::string()));
    EXPECT_EQ(data.host(), "localhost");
    EXPECT_EQ(data.server_ssl_port(), 20445);
    EXPECT_EQ(data.shared_secret(), "");
    EXPECT_TRUE(data.enable_server());
    EXPECT_EQ(data.SerializeAsString(), "");

    gpb_server::FeatureFlags flags;
    EXPECT_TRUE(flags.kiosk_policy_enabled());
    EXPECT_TRUE(flags.new_client_monitor_enabled());
    EXPECT_TRUE(flags.new_deployments_enabled());
    EXPECT_FALSE(flags.is_http_filesets_enabled());
}

TEST(InventorySchema, ExplicitDefaultIsWritten)
{
    gpb_server::DjangoServerData data;
    data.set_server_ssl_port(20445);
    EXPECT_EQ(data.SerializeAsString(), std::string("\x10\xDD\x9F\x01", 4));
}

TEST(InventorySchema, UnknownEnumNumberIsKeptAndReadsAsFirstValue)
{
    // fileset_id = 7, fs_type = 10 (no such kind)
    const std::string bytes("\x08\x07\x10\x0A", 4);
    gpb_server::FilesetInfo info;
    ASSERT_TRUE(info.ParseFromString(bytes));
    EXPECT_FALSE(info.has_fs_type());
    EXPECT_EQ(info.fs_type(), gpb_server::FilesetInfo::ITUNES_APP);
    EXPECT_EQ(info.SerializeAsString(), bytes);
}

TEST(InventorySchema, MissingRequiredFieldDoesNotParse)
{
    gpb_server::FilesetInfo info;
    EXPECT_FALSE(info.ParseFromString(std::string("\x10\x02", 2)));
}
