#include "support/DescriptorTable.h"

#include "halvex/hx_gpb/HXGPBModelMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using hxtest::EnumRow;
using hxtest::FieldRow;

namespace {

const google::protobuf::FileDescriptor* serverFile()
{
    return gpb_server::Preferences::descriptor()->file();
}

// Every field of the message carries exactly the listed display label; the others carry none.
void expectHeaderNames(const google::protobuf::Descriptor* message,
                       const std::map<std::string, std::string>& labels)
{
    ASSERT_NE(message, nullptr);
    for (int i = 0; i < message->field_count(); ++i) {
        const auto* field = message->field(i);
        const auto& options = field->options();
        const std::string where = message->name() + "." + field->name();
        const auto it = labels.find(field->name());
        if (it == labels.end()) {
            EXPECT_FALSE(options.HasExtension(model::header_name)) << where;
        } else {
            EXPECT_TRUE(options.HasExtension(model::header_name)) << where;
            EXPECT_EQ(options.GetExtension(model::header_name), it->second) << where;
        }
        EXPECT_FALSE(options.HasExtension(model::visible)) << where;
    }
    for (const auto& entry : labels)
        EXPECT_NE(message->FindFieldByName(entry.first), nullptr) << message->name() << " has no field " << entry.first;
}

} // namespace

TEST(ServerSchema, FileImportsAndOptions)
{
    const auto* file = serverFile();
    EXPECT_EQ(file->name(), "halvex/hx_gpb/HXServerMessages.proto");
    EXPECT_EQ(file->package(), "gpb_server");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
    ASSERT_EQ(file->dependency_count(), 2);
    EXPECT_EQ(file->dependency(0)->name(), "halvex/hx_gpb/HXInventoryMessages.proto");
    EXPECT_EQ(file->dependency(1)->name(), "halvex/hx_gpb/HXGPBModelMessages.proto");
    EXPECT_EQ(file->options().optimize_for(), google::protobuf::FileOptions::SPEED);
    EXPECT_EQ(file->service_count(), 0);
}

TEST(ServerSchema, MessagesAndEnumsAreDeclaredInFileOrder)
{
    const std::vector<std::string> messages = {
        "NameComment", "ServerStatus", "ModelInfo", "ProxyAuthentication", "ProxyAuthentications",
        "ClientsGroupsModelSettings", "LoginAdditionalData", "PreLoginDjangoServerData",
        "MdmServerConfiguration", "LDAPServer", "DjangoServerDataList", "NatsConfiguration",
        "VPPv2NotificationsStatus", "Preferences",
        "ClientIdentity", "ClientIdentitySet", "LDAPExtract", "LDAPExtractResponse", "FilesetAndRevisionId",
        "FilesetRevisionInfo", "FilesetData", "FilesetDataResponse", "FilesetScriptStatusData",
        "FilesetStatusData", "FilesetStatusDataResponse", "FilesetDependencies", "FileSearchData",
        "FileSearchDataResponse", "UserStatusData", "UserStatusDataResponse", "MobileClientInfo",
        "UserClientGroupCloneData", "UserClientGroupCloneDataList",
        "ObjectKey", "ObjectKeyList", "ChangePacket",
        "ChangeVectorResponse", "FileFolderInfo", "FileFolderInfoData", "DuplicateFilesetFileInfo",
        "DuplicateFilesetFileInfoList", "DuplicateFilesetReply", "IDList", "FilesetIDList", "FilesetProperty",
        "FilesetPropertiesList", "Association", "Associations",
        "AuditFileData", "AuditFiles", "SoftwareUpdateRequest", "SoftwareUpdateRequestResponse", "MoveItem",
        "MoveItemResponse", "AuditMoveItem", "AuditMoveItemResponse", "DeleteItem", "DeleteItemResponse",
        "AuditDeleteItem", "AuditDeleteItemResponse", "CloneItem", "CloneItemResponse",
        "ConvertSmartGroupToStandardResponse", "PermissionsItemResponse", "PermissionsItem", "PartialFileData",
        "AuditLockedItem", "AuditLockedItemResponse", "AuditUserClientGroupCloneData",
        "AuditUserClientGroupCloneDataResponse", "AuditAssociation", "AuditAssociationResponse", "AuditScript",
        "AuditScriptResponse", "AuditPreferences", "AuditFilesetDependencies", "AuditFilesetDependenciesResponse",
        "AuditChangePacket",
        "AdminRequest", "AdminAnswer",
    };
    const auto* file = serverFile();
    EXPECT_EQ(file->message_type_count(), static_cast<int>(messages.size()));
    for (int i = 0; i < file->message_type_count() && i < static_cast<int>(messages.size()); ++i)
        EXPECT_EQ(file->message_type(i)->name(), messages[static_cast<size_t>(i)]) << "message " << i + 1;

    const std::vector<std::string> enums = {
        "AdminRequestType", "LDAPServerType", "LDAPProtocol", "LDAPServerCertCheck", "DeviceState",
        "LDAPExtractType", "DeploymentID",
    };
    EXPECT_EQ(file->enum_type_count(), static_cast<int>(enums.size()));
    for (int i = 0; i < file->enum_type_count() && i < static_cast<int>(enums.size()); ++i)
        EXPECT_EQ(file->enum_type(i)->name(), enums[static_cast<size_t>(i)]);

    std::vector<std::string> nested;
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* message = file->message_type(i);
        EXPECT_EQ(message->nested_type_count(), 0) << message->name();
        for (int e = 0; e < message->enum_type_count(); ++e)
            nested.push_back(message->enum_type(e)->full_name());
    }
    EXPECT_EQ(nested, (std::vector<std::string>{"gpb_server.ProxyAuthentication.ProxyProtocol",
                                                "gpb_server.ClientsGroupsModelSettings.Constants",
                                                "gpb_server.FilesetScriptStatusData.Type"}));
}

TEST(ServerSchema, StatusAndSettingsMatchTables)
{
    hxtest::expectFields(gpb_server::NameComment::descriptor(), {
        {1, "name", "optional", "string", ""},
        {2, "comment", "optional", "string", ""},
        {3, "serialOrMac", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::ServerStatus::descriptor(), {
        {1, "model_number", "required", "int32", ""},
        {2, "server_name", "required", "string", ""},
        {3, "server_version_bcd", "optional", "uint32", ""},
        {5, "known_computer_clients", "optional", "uint32", ""},
        {6, "known_mobile_clients", "optional", "uint32", ""},
        {13, "server_revision", "optional", "string", ""},
        {14, "admin_server_protocol_version", "optional", "uint32", ""},
        {21, "allow_user_data_collection", "optional", "bool", ""},
        {22, "admin_known_computer_clients", "optional", "uint32", ""},
        {23, "admin_known_mobile_clients", "optional", "uint32", ""},
        {28, "known_chromebook_clients", "optional", "uint32", ""},
        {29, "num_team_viewer_admins", "optional", "uint32", ""},
        {30, "runtime_environment", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::ModelInfo::descriptor(), {
        {1, "model_number", "required", "int32", ""},
    });
    hxtest::expectFields(gpb_server::ProxyAuthentication::descriptor(), {
        {1, "protocol", "required", "ProxyAuthentication.ProxyProtocol", ""},
        {2, "hostname", "required", "string", ""},
        {3, "port", "required", "uint32", ""},
        {4, "username", "required", "string", ""},
        {5, "password", "required", "string", ""},
    });
    hxtest::expectFields(gpb_server::ProxyAuthentications::descriptor(), {
        {1, "authentications", "repeated", "ProxyAuthentication", ""},
    });
    hxtest::expectFields(gpb_server::ClientsGroupsModelSettings::descriptor(), {
        {1, "inventory_fields_refresh_interval", "required", "int32", ""},
        {2, "inventory_fields_max_size", "required", "int32", ""},
    });
    hxtest::expectFields(gpb_server::LoginAdditionalData::descriptor(), {
        {5, "duduvorid_admin_port", "optional", "int32", "20016"},
        {7, "duduvorid_server_ssl_port", "optional", "int32", "20017"},
        {8, "duduvorid_status", "optional", "ServerStatus", ""},
        {9, "emm_android_enabled", "optional", "bool", "false"},
        {10, "feature_flags", "required", "FeatureFlags", ""},
        {11, "ai_chatbot_id", "required", "string", ""},
        {12, "clients_groups_model_settings", "required", "ClientsGroupsModelSettings", ""},
    });
    hxtest::expectFields(gpb_server::PreLoginDjangoServerData::descriptor(), {
        {1, "host", "optional", "string", ""},
        {2, "server_ssl_port", "optional", "int32", ""},
    });
    hxtest::expectFields(gpb_server::MdmServerConfiguration::descriptor(), {
        {1, "host", "optional", "string", "localhost"},
        {3, "server_ssl_port", "optional", "int32", "20443"},
        {4, "admin_ssl_port", "optional", "int32", "20445"},
        {5, "shared_secret", "optional", "string", "\"\""},
        {6, "inventory_interval", "optional", "uint32", "24"},
        {7, "smart_group_inventory_refresh_period", "optional", "int32", "10"},
        {11, "fast_smart_group_inventory_refresh_period", "optional", "int32", "1"},
        {10, "inventory_clear_ldap_custom_field_if_no_match", "optional", "bool", "false"},
    });
    hxtest::expectFields(gpb_server::LDAPServer::descriptor(), {
        {1, "id", "required", "int64", ""},
        {2, "host", "optional", "string", ""},
        {3, "port", "optional", "uint32", "389"},
        {4, "baseDN", "optional", "string", ""},
        {5, "username", "optional", "string", ""},
        {6, "password", "optional", "string", ""},
        {7, "serverType", "optional", "LDAPServerType", ""},
        {8, "lastExtractDate", "optional", "int64", ""},
        {9, "displayName", "optional", "string", ""},
        {10, "extractionInterval", "optional", "uint32", ""},
        {11, "flags", "optional", "uint32", ""},
        {12, "orphanChangeLimit", "optional", "uint32", "50"},
        {13, "protocol", "optional", "LDAPProtocol", ""},
        {14, "server_cert_check", "optional", "LDAPServerCertCheck", ""},
        {15, "manual_sync", "optional", "bool", ""},
        {16, "keepRemoved", "optional", "int32", ""},
    });
    hxtest::expectFields(gpb_server::DjangoServerDataList::descriptor(), {
        {1, "items", "repeated", "DjangoServerData", ""},
    });
    hxtest::expectFields(gpb_server::NatsConfiguration::descriptor(), {
        {1, "servers", "repeated", "string", ""},
        {3, "connection_name", "optional", "string", ""},
        {4, "ca", "required", "string", ""},
        {5, "expected_hostname", "required", "string", ""},
        {6, "client_certificate", "optional", "string", ""},
        {7, "client_private_key", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::VPPv2NotificationsStatus::descriptor(), {
        {1, "enabled", "required", "bool", ""},
        {2, "error", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::Preferences::descriptor(), {
        {1, "serverName", "required", "string", ""},
        {2, "serverPort", "optional", "uint32", ""},
        {3, "ldapServer", "repeated", "LDAPServer", ""},
        {7, "bandwidthLimit", "optional", "int32", ""},
        {8, "auto_add_new_desktop_clients", "optional", "uint64", ""},
        {9, "mdm", "optional", "MdmServerConfiguration", ""},
        {10, "proxy_server_credentials", "optional", "ProxyAuthentications", ""},
        {13, "auto_add_new_mobile_clients", "optional", "uint64", ""},
        {14, "inventorysettings", "optional", "DjangoServerData", ""},
        {15, "imagingsettings", "optional", "DjangoServerDataList", ""},
        {16, "ldap_auth_server_id", "optional", "int64", ""},
        {17, "extract_from_ldap_auth", "optional", "bool", ""},
        {18, "ignore_apn_status_notification", "optional", "bool", "true"},
        {19, "ignore_fcm_status_notification", "optional", "bool", "true"},
        {24, "default_license_assignment", "optional", "LicenseAssignmentType", "kAssignLicenseToDeviceIfPossible"},
        {26, "auto_conflict_resolution_type", "optional", "ConflictResolutionType", "kConflictResolutionNotSet"},
        {27, "committed_auto_add_new_desktop_clients", "optional", "uint64", ""},
        {28, "committed_auto_add_new_mobile_clients", "optional", "uint64", ""},
        {29, "committed_auto_conflict_resolution_type", "optional", "ConflictResolutionType", "kConflictResolutionNotSet"},
        {30, "nats_configuration", "optional", "NatsConfiguration", ""},
        {31, "default_device_state", "optional", "DeviceState", "kUntracked"},
        {32, "enable_ai_chatbot", "optional", "bool", "true"},
        {33, "dravik_upgrade_deadline", "optional", "int32", "7"},
        {34, "vppv2_notifications_status", "optional", "VPPv2NotificationsStatus", ""},
        {35, "client_upgrade_batch_size", "optional", "int32", "10"},
        {36, "client_upgrade_error_threshold", "optional", "int32", "10"},
    });
}

TEST(ServerSchema, IdentitiesFilesetsAndReportsMatchTables)
{
    hxtest::expectFields(gpb_server::ClientIdentity::descriptor(), {
        {1, "clientName", "required", "string", ""},
        {2, "shortName", "required", "string", ""},
        {3, "domainName", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::ClientIdentitySet::descriptor(), {
        {2, "ucgId", "optional", "uint64", ""},
        {1, "client", "repeated", "ClientIdentity", ""},
    });
    hxtest::expectFields(gpb_server::LDAPExtract::descriptor(), {
        {1, "id", "required", "uint32", ""},
        {2, "serverID", "optional", "uint32", ""},
        {3, "parentID", "optional", "uint32", ""},
        {4, "originalID", "optional", "uint32", ""},
        {5, "dn", "optional", "string", ""},
        {6, "rdn", "optional", "string", ""},
        {11, "uidPart", "optional", "string", ""},
        {7, "prettyName", "optional", "string", ""},
        {8, "type", "optional", "LDAPExtractType", ""},
        {9, "flags", "optional", "uint32", "0"},
        {10, "lastModifiedDate", "optional", "uint32", ""},
    });
    hxtest::expectFields(gpb_server::LDAPExtractResponse::descriptor(), {
        {1, "extract", "repeated", "LDAPExtract", ""},
    });
    hxtest::expectFields(gpb_server::FilesetAndRevisionId::descriptor(), {
        {1, "filesetId", "required", "uint32", ""},
        {2, "revisionId", "required", "uint32", ""},
    });
    hxtest::expectFields(gpb_server::FilesetRevisionInfo::descriptor(), {
        {1, "id", "required", "uint32", ""},
        {2, "name", "required", "string", ""},
        {3, "is_default", "required", "bool", ""},
        {4, "modified", "required", "bool", ""},
        {5, "fileNumber", "required", "uint32", ""},
        {6, "size", "required", "uint64", ""},
        {7, "version", "required", "uint32", ""},
        {8, "propertiesXML", "required", "bytes", ""},
        {9, "dependent", "repeated", "FilesetAndRevisionId", ""},
        {10, "dependencies", "repeated", "FilesetAndRevisionId", ""},
        {11, "comment", "optional", "string", ""},
        {12, "iosEnterpriseApp", "optional", "uint32", ""},
        {13, "iosHostedMedia", "optional", "uint32", ""},
    });
    hxtest::expectFields(gpb_server::FilesetData::descriptor(), {
        {1, "itemID", "required", "uint32", ""},
        {2, "parentID", "optional", "uint32", ""},
        {4, "itemType", "optional", "uint32", ""},
        {5, "itemFlags", "optional", "uint32", ""},
        {10, "itemPermissions", "optional", "int32", ""},
        {11, "itemIsPartial", "optional", "uint32", ""},
        {13, "filesetSubType", "optional", "uint32", ""},
        {20, "name", "optional", "string", ""},
        {21, "comment", "optional", "string", ""},
        {25, "revisions", "repeated", "FilesetRevisionInfo", ""},
    });
    hxtest::expectFields(gpb_server::FilesetDataResponse::descriptor(), {
        {1, "fileset_data", "repeated", "FilesetData", ""},
    });
    hxtest::expectFields(gpb_server::FilesetScriptStatusData::descriptor(), {
        {1, "file_id", "required", "uint32", ""},
        {2, "script_path", "optional", "string", ""},
        {3, "activation_state", "optional", "uint32", ""},
        {4, "execution_date", "optional", "int64", ""},
        {5, "exit_code", "optional", "int32", ""},
        {6, "script_type", "optional", "FilesetScriptStatusData.Type", "Executable"},
    });
    hxtest::expectFields(gpb_server::FilesetStatusData::descriptor(), {
        {1, "fs_revision_id", "required", "uint32", ""},
        {2, "user_id", "required", "uint64", ""},
        {3, "status", "optional", "int32", ""},
        {4, "status_date", "optional", "int64", ""},
        {5, "percentage", "optional", "int32", ""},
        {7, "version", "optional", "uint32", ""},
        {8, "install_type", "optional", "int32", ""},
        {9, "name", "optional", "string", ""},
        {10, "scripts", "repeated", "FilesetScriptStatusData", ""},
        {11, "fileset_info", "optional", "FilesetInfo", ""},
        {12, "status_from_user", "optional", "int32", ""},
        {13, "error_msg", "optional", "string", ""},
        {14, "is_selected_by_default", "optional", "bool", "true"},
        {15, "trigger_association_id", "optional", "uint32", ""},
        {16, "deploy_date", "optional", "string", ""},
        {17, "install_date", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::FilesetStatusDataResponse::descriptor(), {
        {1, "filesets", "repeated", "FilesetStatusData", ""},
    });
    hxtest::expectFields(gpb_server::FilesetDependencies::descriptor(), {
        {1, "filesetAndRevisionId", "required", "FilesetAndRevisionId", ""},
        {2, "dependencies", "repeated", "FilesetAndRevisionId", ""},
    });
    hxtest::expectFields(gpb_server::FileSearchData::descriptor(), {
        {1, "filesetID", "required", "uint32", ""},
        {2, "fileID", "required", "uint32", ""},
        {4, "fileName", "optional", "string", ""},
        {5, "type", "optional", "int32", ""},
        {7, "filesetRevisionID", "required", "uint32", ""},
    });
    hxtest::expectFields(gpb_server::FileSearchDataResponse::descriptor(), {
        {1, "fileSearchData", "repeated", "FileSearchData", ""},
    });
    hxtest::expectFields(gpb_server::UserStatusData::descriptor(), {
        {1, "ucgid", "required", "uint64", ""},
        {2, "lastConnect", "optional", "int64", ""},
        {3, "uniqueMachineID", "optional", "string", ""},
        {4, "locked", "optional", "uint32", ""},
        {5, "platform", "optional", "int32", ""},
        {6, "ipAddress", "optional", "string", ""},
        {7, "modelNumber", "optional", "int32", ""},
        {8, "freeSpace", "optional", "uint32", ""},
        {20, "halvexVersion", "optional", "string", ""},
        {25, "serialOrMac", "optional", "string", ""},
        {26, "authUsername", "optional", "string", ""},
        {27, "ldapUser", "optional", "string", ""},
        {28, "ostype", "optional", "string", ""},
        {29, "product_name", "optional", "string", ""},
        {13, "filesetData", "repeated", "FilesetStatusData", ""},
    });
    hxtest::expectFields(gpb_server::UserStatusDataResponse::descriptor(), {
        {1, "userStatus", "repeated", "UserStatusData", ""},
    });
    hxtest::expectFields(gpb_server::MobileClientInfo::descriptor(), {
        {1, "device_id", "optional", "string", ""},
        {2, "name", "optional", "string", ""},
        {3, "platform", "optional", "string", ""},
        {4, "model_name", "optional", "string", ""},
        {5, "os_version", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::UserClientGroupCloneData::descriptor(), {
        {1, "id", "required", "uint64", ""},
        {2, "parent_id", "optional", "uint64", ""},
        {3, "original_id", "optional", "uint64", ""},
        {4, "type", "optional", "uint32", ""},
        {5, "flags", "optional", "uint32", ""},
        {8, "permissions", "optional", "int32", ""},
        {20, "name", "optional", "string", ""},
        {21, "comment", "optional", "string", ""},
        {25, "status_data", "optional", "UserStatusData", ""},
        {26, "mobile_info", "optional", "MobileClientInfo", ""},
        {30, "SerialOrMAC", "optional", "string", ""},
        {31, "state", "optional", "int32", ""},
        {32, "management_mode", "optional", "int32", ""},
        {33, "platform", "optional", "uint32", ""},
    });
    hxtest::expectFields(gpb_server::UserClientGroupCloneDataList::descriptor(), {
        {1, "userData", "repeated", "UserClientGroupCloneData", ""},
    });
}

TEST(ServerSchema, ObjectKeysAndChangePacketsMatchTables)
{
    hxtest::expectFields(gpb_server::ObjectKey::descriptor(), {
        {1, "objectID", "optional", "uint64", ""},
        {2, "objectType", "required", "uint32", ""},
    });
    hxtest::expectFields(gpb_server::ObjectKeyList::descriptor(), {
        {1, "objectKeys", "repeated", "ObjectKey", ""},
    });
    hxtest::expectFields(gpb_server::ChangePacket::descriptor(), {
        {3, "change_type", "required", "AdminRequestType", ""},
        {4, "change_owner_session_key_hash", "optional", "string", ""},
        {6, "objectID", "optional", "ObjectKey", ""},
        {7, "parentID", "optional", "ObjectKey", ""},
        {8, "filesetID", "optional", "ObjectKey", ""},
        {32, "filesetRevision", "optional", "ObjectKey", ""},
        {9, "request_result", "optional", "uint32", ""},
        {10, "user_data", "optional", "uint32", ""},
        {11, "name", "optional", "string", ""},
        {12, "comment", "optional", "string", ""},
        {20, "ucg_data", "repeated", "UserClientGroupCloneData", ""},
        {21, "ucg_status_data", "repeated", "UserStatusData", ""},
        {22, "moved_item_response", "optional", "MoveItemResponse", ""},
        {23, "delete_item_response", "optional", "DeleteItemResponse", ""},
        {24, "associations", "optional", "Associations", ""},
        {25, "fileset_data", "optional", "FilesetData", ""},
        {13, "payload", "optional", "bytes", ""},
        {26, "previous_payload", "optional", "bytes", ""},
        {30, "serialormacstr", "optional", "string", ""},
    });
}

TEST(ServerSchema, FilesFoldersPropertiesAndAssociationsMatchTables)
{
    hxtest::expectFields(gpb_server::ChangeVectorResponse::descriptor(), {
        {1, "change", "repeated", "ChangePacket", ""},
    });
    hxtest::expectFields(gpb_server::FileFolderInfo::descriptor(), {
        {1, "id", "required", "uint32", ""},
        {2, "name", "required", "string", ""},
        {3, "comment", "optional", "string", ""},
        {10, "fileset_id", "optional", "uint32", "0"},
        {11, "parent_id", "required", "uint32", ""},
        {28, "type", "required", "uint32", ""},
        {29, "fileset_revision", "optional", "uint32", "0"},
        {4, "halvex_flags", "optional", "uint32", ""},
        {5, "finder_flags", "optional", "uint32", ""},
        {6, "unix_group", "optional", "uint32", ""},
        {7, "unix_owner", "optional", "uint32", ""},
        {8, "unix_mode", "optional", "uint32", ""},
        {20, "mac_file_type", "optional", "uint32", ""},
        {21, "mac_creator", "optional", "uint32", ""},
        {24, "creation_date", "optional", "int64", ""},
        {25, "modification_date", "optional", "int64", ""},
        {22, "data_size", "optional", "int64", ""},
        {23, "resource_size", "optional", "int64", ""},
        {26, "data_crc", "optional", "uint32", ""},
        {27, "resource_crc", "optional", "uint32", ""},
        {50, "security_descriptor", "optional", "bytes", ""},
    });
    hxtest::expectFields(gpb_server::FileFolderInfoData::descriptor(), {
        {1, "info", "repeated", "FileFolderInfo", ""},
    });
    hxtest::expectFields(gpb_server::DuplicateFilesetFileInfo::descriptor(), {
        {1, "original_file_id", "required", "uint32", ""},
        {2, "copy_file_id", "required", "uint32", ""},
        {3, "data_size", "required", "int64", ""},
        {4, "resource_size", "required", "int64", ""},
    });
    hxtest::expectFields(gpb_server::DuplicateFilesetFileInfoList::descriptor(), {
        {1, "file_list", "repeated", "DuplicateFilesetFileInfo", ""},
        {2, "total_file_data_size", "optional", "int64", ""},
    });
    hxtest::expectFields(gpb_server::DuplicateFilesetReply::descriptor(), {
        {1, "bytes_copied", "required", "int64", ""},
        {2, "error", "required", "int32", ""},
        {3, "is_final", "required", "bool", ""},
    });
    hxtest::expectFields(gpb_server::IDList::descriptor(), {
        {1, "ids", "repeated", "uint64", ""},
    });
    hxtest::expectFields(gpb_server::FilesetIDList::descriptor(), {
        {1, "fileset_ids", "repeated", "uint32", ""},
        {2, "is_ios", "required", "bool", ""},
    });
    hxtest::expectFields(gpb_server::FilesetProperty::descriptor(), {
        {1, "id", "required", "uint32", ""},
        {2, "version", "required", "uint32", ""},
        {3, "plist_data", "optional", "bytes", ""},
        {4, "found", "required", "bool", ""},
        {5, "askAgainLater", "optional", "bool", ""},
    });
    hxtest::expectFields(gpb_server::FilesetPropertiesList::descriptor(), {
        {1, "fs_property", "repeated", "FilesetProperty", ""},
    });
    hxtest::expectFields(gpb_server::Association::descriptor(), {
        {2, "fileset_or_group_id", "required", "uint32", ""},
        {3, "user_id", "required", "uint64", ""},
        {4, "download_date", "optional", "int64", ""},
        {5, "active_date", "optional", "int64", ""},
        {6, "passive_date", "optional", "int64", ""},
        {7, "delete_date", "optional", "int64", ""},
        {1, "id", "optional", "uint32", ""},
        {10, "is_kiosk", "optional", "bool", ""},
        {11, "is_software_update", "optional", "bool", ""},
        {12, "is_imaging", "optional", "bool", ""},
        {17, "license_assignment", "optional", "LicenseAssignmentType", "kAssignLicenseToUser"},
        {18, "reboot_deadline_date", "optional", "int64", ""},
        {19, "deployment_id", "optional", "uint32", ""},
        {20, "is_exposed_on_dashboard", "optional", "bool", ""},
        {21, "pinned_fileset_revisions", "repeated", "uint32", ""},
        {22, "allowed_timeslot_id", "optional", "uint32", ""},
        {13, "windrvfsids", "repeated", "uint32", ""},
        {14, "creation_error", "optional", "int32", ""},
        {15, "fs_name", "optional", "bool", ""},
        {16, "user_name", "optional", "bool", ""},
    });
    hxtest::expectFields(gpb_server::Associations::descriptor(), {
        {1, "associations", "repeated", "Association", ""},
    });
}

TEST(ServerSchema, ItemOperationsMatchTables)
{
    hxtest::expectFields(gpb_server::SoftwareUpdateRequest::descriptor(), {
        {1, "ucgid", "required", "uint64", ""},
        {2, "identifier", "required", "string", ""},
        {3, "locale", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::SoftwareUpdateRequestResponse::descriptor(), {
        {1, "requests", "repeated", "SoftwareUpdateRequest", ""},
    });
    hxtest::expectFields(gpb_server::MoveItem::descriptor(), {
        {1, "id", "required", "uint64", ""},
        {2, "pid", "optional", "uint64", ""},
    });
    hxtest::expectFields(gpb_server::MoveItemResponse::descriptor(), {
        {1, "items", "repeated", "MoveItem", ""},
    });
    hxtest::expectFields(gpb_server::DeleteItem::descriptor(), {
        {1, "id", "required", "uint64", ""},
        {2, "type", "required", "uint32", ""},
        {3, "name", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::DeleteItemResponse::descriptor(), {
        {1, "items", "repeated", "DeleteItem", ""},
    });
    hxtest::expectFields(gpb_server::CloneItem::descriptor(), {
        {1, "original_id", "required", "uint64", ""},
        {2, "parent_id", "required", "uint64", ""},
        {3, "id", "optional", "uint64", ""},
    });
    hxtest::expectFields(gpb_server::CloneItemResponse::descriptor(), {
        {1, "items", "repeated", "CloneItem", ""},
    });
    hxtest::expectFields(gpb_server::ConvertSmartGroupToStandardResponse::descriptor(), {
        {1, "items", "required", "ObjectKeyList", ""},
    });
    hxtest::expectFields(gpb_server::PermissionsItemResponse::descriptor(), {
        {1, "items", "repeated", "PermissionsItem", ""},
    });
    hxtest::expectFields(gpb_server::PermissionsItem::descriptor(), {
        {1, "id", "required", "uint64", ""},
        {2, "perms", "required", "int32", ""},
    });
    hxtest::expectFields(gpb_server::PartialFileData::descriptor(), {
        {2, "hash", "optional", "bytes", ""},
        {3, "data", "optional", "bytes", ""},
    });
}

TEST(ServerSchema, AuditRecordsMatchTables)
{
    hxtest::expectFields(gpb_server::AuditFileData::descriptor(), {
        {1, "day", "optional", "int32", ""},
        {2, "month", "optional", "int32", ""},
        {3, "year", "optional", "int32", ""},
        {4, "byte_size", "optional", "uint64", ""},
        {5, "log_data", "optional", "bytes", ""},
    });
    hxtest::expectFields(gpb_server::AuditFiles::descriptor(), {
        {1, "audit_files", "repeated", "AuditFileData", ""},
    });
    hxtest::expectFields(gpb_server::AuditMoveItem::descriptor(), {
        {1, "moveitem", "optional", "MoveItem", ""},
        {2, "idStr", "optional", "string", ""},
        {3, "pidStr", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::AuditMoveItemResponse::descriptor(), {
        {1, "auditItems", "repeated", "AuditMoveItem", ""},
    });
    hxtest::expectFields(gpb_server::AuditDeleteItem::descriptor(), {
        {1, "deleteitem", "optional", "DeleteItem", ""},
        {2, "idStr", "optional", "string", ""},
        {3, "typeStr", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::AuditDeleteItemResponse::descriptor(), {
        {1, "audit_delete_items", "repeated", "AuditDeleteItem", ""},
    });
    hxtest::expectFields(gpb_server::AuditLockedItem::descriptor(), {
        {1, "id", "required", "uint64", ""},
        {2, "locked", "required", "uint32", ""},
        {3, "name", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::AuditLockedItemResponse::descriptor(), {
        {1, "auditItems", "repeated", "AuditLockedItem", ""},
    });
    hxtest::expectFields(gpb_server::AuditUserClientGroupCloneData::descriptor(), {
        {1, "id", "required", "uint64", ""},
        {2, "name", "optional", "string", ""},
        {3, "state", "optional", "string", ""},
        {4, "management_mode", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::AuditUserClientGroupCloneDataResponse::descriptor(), {
        {1, "auditItems", "repeated", "AuditUserClientGroupCloneData", ""},
    });
    hxtest::expectFields(gpb_server::AuditAssociation::descriptor(), {
        {1, "association", "optional", "Association", ""},
        {2, "clientName", "optional", "string", ""},
        {3, "filesetName", "optional", "string", ""},
        {4, "revisionName", "optional", "string", ""},
        {5, "filesetId", "optional", "uint32", ""},
        {6, "revisionId", "optional", "uint32", ""},
    });
    hxtest::expectFields(gpb_server::AuditAssociationResponse::descriptor(), {
        {1, "audit_association", "repeated", "AuditAssociation", ""},
    });
    hxtest::expectFields(gpb_server::AuditScript::descriptor(), {
        {1, "type", "required", "string", ""},
        {2, "id", "required", "uint32", ""},
        {3, "name", "optional", "string", ""},
        {4, "wait", "optional", "bool", "true"},
        {6, "dos_window", "optional", "bool", "false"},
        {7, "arguments", "repeated", "string", ""},
    });
    hxtest::expectFields(gpb_server::AuditScriptResponse::descriptor(), {
        {1, "audit_script", "repeated", "AuditScript", ""},
    });
    hxtest::expectFields(gpb_server::AuditPreferences::descriptor(), {
        {1, "prefs", "required", "Preferences", ""},
        {2, "desktopGroup", "optional", "string", ""},
        {3, "mobileGroup", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::AuditFilesetDependencies::descriptor(), {
        {1, "fsid", "required", "uint32", ""},
        {2, "name", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_server::AuditFilesetDependenciesResponse::descriptor(), {
        {1, "dependencies", "repeated", "AuditFilesetDependencies", ""},
    });
    hxtest::expectFields(gpb_server::AuditChangePacket::descriptor(), {
        {1, "packet", "optional", "ChangePacket", ""},
        {2, "ownerstr", "optional", "string", ""},
        {4, "objectstr", "optional", "string", ""},
        {5, "filesetstr", "optional", "string", ""},
        {6, "moved_items", "optional", "AuditMoveItemResponse", ""},
        {7, "deleted_items", "optional", "AuditDeleteItemResponse", ""},
        {9, "oldfilefolderinfo", "optional", "FileFolderInfo", ""},
        {10, "filefolderinfo", "optional", "FileFolderInfo", ""},
        {11, "locked_items", "optional", "AuditLockedItemResponse", ""},
        {12, "ucg_data", "optional", "AuditUserClientGroupCloneDataResponse", ""},
        {13, "associated_items", "optional", "AuditAssociationResponse", ""},
        {14, "script_items", "optional", "AuditScriptResponse", ""},
        {15, "oldPrefs", "optional", "AuditPreferences", ""},
        {16, "newPrefs", "optional", "AuditPreferences", ""},
        {17, "oldDependencies", "optional", "AuditFilesetDependenciesResponse", ""},
        {18, "newDependencies", "optional", "AuditFilesetDependenciesResponse", ""},
        {19, "revisionstr", "optional", "string", ""},
    });
}

TEST(ServerSchema, AdministrationSocketMessagesMatchTables)
{
    hxtest::expectFields(gpb_server::AdminRequest::descriptor(), {
        {1, "adminKeyValue", "optional", "string", ""},
        {2, "requestType", "required", "AdminRequestType", ""},
        {3, "additionalBytes", "optional", "int32", ""},
        {4, "datafield1", "optional", "uint64", ""},
        {5, "datafield2", "optional", "uint64", ""},
        {6, "datafield3", "optional", "uint64", ""},
        {7, "datafield4", "optional", "uint64", ""},
        {8, "datafield5", "optional", "uint64", ""},
        {9, "datafield6", "optional", "uint64", ""},
        {10, "datafield7", "optional", "uint64", ""},
        {11, "datafield8", "optional", "uint64", ""},
        {12, "datafield9", "optional", "uint64", ""},
    });
    hxtest::expectFields(gpb_server::AdminAnswer::descriptor(), {
        {1, "requestType", "required", "AdminRequestType", ""},
        {2, "dataSize", "optional", "int32", ""},
        {3, "result", "optional", "int32", ""},
        {4, "datafield1", "optional", "uint64", ""},
        {5, "datafield2", "optional", "uint64", ""},
        {6, "datafield3", "optional", "uint64", ""},
        {7, "datafield4", "optional", "uint64", ""},
        {8, "datafield5", "optional", "uint64", ""},
        {9, "datafield6", "optional", "uint64", ""},
        {10, "datafield7", "optional", "uint64", ""},
        {11, "datafield8", "optional", "uint64", ""},
    });
}

TEST(ServerSchema, EnumsMatchTables)
{
    hxtest::expectEnum(gpb_server::AdminRequestType_descriptor(), {
        {0, "HXS_ADMIN_NO_REQUEST"}, {1, "HXS_ADMIN_REQUEST_PRE_LOGON_INFO"}, {2, "HXS_ADMIN_REQUEST_LOGON"}, {3, "HXS_ADMIN_GET_PREFERENCES"},
        {4, "HXS_ADMIN_SET_PREFERENCES"}, {5, "HXS_ADMIN_GET_LDAP_EXTRACT_RECORDS"}, {6, "HXS_ADMIN_SCHEDULE_LDAP_EXTRACT"}, {7, "HXS_ADMIN_REMOTE_WIPE"},
        {12, "HXS_ADMIN_TEXT_SEARCH"}, {14, "HXS_ADMIN_REVERT_MODEL"}, {15, "HXS_ADMIN_REVERT_MODEL_STARTED"}, {16, "HXS_ADMIN_SERVER_STATUS"},
        {17, "HXS_ADMIN_GET_LOGFILE"}, {18, "HXS_ADMIN_GET_AUDIT_LOGFILE"}, {19, "HXS_ADMIN_GET_AUDIT_LOGFILE_DATES"}, {22, "HXS_NEW_AUTOADD_USERS"},
        {23, "HXS_NEW_USERS"}, {24, "HXS_CHANGE_USER"}, {25, "HXS_DUPLICATE_USER"}, {26, "HXS_UCG_BATCH_CHANGE_STATE"},
        {27, "HXS_UCG_BATCH_CHANGE_MANAGEMENT_MODE"}, {28, "HXS_UCG_BATCH_MOVE"}, {29, "HXS_UCG_BATCH_DELETE"}, {30, "HXS_CLONE_BATCH_CREATE"},
        {31, "HXS_ASSOCIATION_BATCH_DELETE"}, {32, "HXS_ASSOCIATION_BATCH_CREATE"}, {33, "HXS_ASSOCIATION_BATCH_EDIT"}, {34, "HXS_SUBASSOCIATION_UPDATE"},
        {36, "HXS_IMAGING_ASSOCIATION_BATCH_DELETE"}, {37, "HXS_IMAGING_ASSOCIATION_BATCH_CREATE"}, {38, "HXS_SET_FILESET_DEPENDENCIES"}, {39, "HXS_CHECK_FOR_SMART_FILTER_REBUILD"},
        {40, "HXS_EXECUTE_SMART_FILTER_REBUILD_RESULTS"}, {41, "HXS_MERGE_AUTO_UPDATES_FROM_LDAP"}, {44, "HXS_LIST_ALL_KIOSK_CATEGORIES"}, {45, "HXS_SET_KIOSK_CATEGORIES"},
        {46, "HXS_READ_SMART_FILTER"}, {48, "HXS_REFRESH_SMART_GROUP"}, {49, "HXS_REFRESH_ALL_SMART_GROUPS"}, {50, "HXS_CHANGE_CLONE"},
        {51, "HXS_NEW_GROUP"}, {52, "HXS_CHANGE_GROUP"}, {53, "HXS_GET_ALL_USERS_AND_GROUPS"}, {55, "HXS_DUPLICATE_FILESET"},
        {56, "HXS_NEW_FILESET_GROUP"}, {57, "HXS_GET_ALL_FILESETS_AND_GROUPS"}, {58, "HXS_CREATE_BATCH_FILESET"}, {59, "HXS_COMPLETE_BATCH_FILESET"},
        {61, "HXS_DELETE_FILESET"}, {62, "HXS_DELETE_FILESET_OBJECTS"}, {124, "HXS_DELETE_FILESET_REVISION"}, {125, "HXS_SET_UNSHARED_FOLDER_ATTRIBUTES"},
        {63, "HXS_DELETE_FILESET_GROUP"}, {64, "HXS_CHANGE_FILESET_OR_GROUP"}, {65, "HXS_GET_FILESET_GROUP_INFO"}, {68, "HXS_FILESET_CHANGE_GROUP"},
        {69, "HXS_GET_ALL_FILESET_FOLDERS"}, {70, "HXS_WINDRIVER_IMAGING_FILESET_ROOT_FOLDER"}, {71, "HXS_FILESET_BATCH_CREATE_FILES_FOLDERS"}, {72, "HXS_MERGE_FOLDER_TO_FOLDER"},
        {74, "HXS_SET_FILESET_PROPERTIES"}, {75, "HXS_GET_PROPERTIES_OF_FILESET"}, {77, "HXS_NEW_FOLDER"}, {78, "HXS_DELETE_FOLDER"},
        {79, "HXS_LIST_ALL_FOLDERS"}, {80, "HXS_GET_FOLDER_INFO_MULTI"}, {81, "HXS_FIND_FOLDER_NAME"}, {82, "HXS_CHANGE_FOLDER"},
        {83, "HXS_SET_FOLDER_ATTRIBUTES"}, {84, "HXS_SET_MULTI_FILE_MODE"}, {85, "HXS_SET_MULTI_FILE_OWNERSHIP"}, {86, "HXS_SET_MULTI_FILE_VERIFICATION"},
        {87, "HXS_NEW_FILE"}, {88, "HXS_SEND_FILEFORK_DATA"}, {89, "HXS_GET_FILEFORK_DATA"}, {90, "HXS_DELETE_FILE"},
        {91, "HXS_LIST_ALL_FILES"}, {92, "HXS_LIST_ALL_FILES_WITH_NAME"}, {93, "HXS_CHECK_PROFILE_VALIDITY"}, {94, "HXS_GET_FILESET_SPECIAL_FILE_PAYLOAD"},
        {95, "HXS_FIND_FILE_BY_NAME"}, {96, "HXS_CHANGE_FILE"}, {97, "HXS_MOVE_FILES"}, {98, "HXS_SET_FILE_ATTRIBUTES"},
        {99, "HXS_SET_FILE_VERIFICATION"}, {100, "HXS_GET_FILE_INFO_MULTI"}, {101, "HXS_GET_ASSOCIATION_INFO_BATCH"}, {102, "HXS_GET_IMAGING_ASSOCIATION_INFO_BATCH"},
        {103, "HXS_USERADMIN_SET_FILESETS_GROUPS_PERMISSION"}, {104, "HXS_USERADMIN_SET_CLIENTS_GROUP_PERMISSION"}, {105, "HXS_USERADMIN_BATCH_GET_ITEM_PERMISSIONS"}, {106, "HXS_CURRENTADMIN_BATCH_GET_ITEM_PERMISSIONS"},
        {107, "HXS_ADMIN_GET_MOBILE_FILESET_REPORT_KEYS"}, {108, "HXS_ADD_AUTO_ENROLL_EVAL_SMART_GROUPS"}, {109, "HXS_CONVERT_SG_TO_STANDARD"}, {111, "HXS_RESTART_WEB_SERVICES"},
        {112, "HXS_SERVER_LOCK_UNLOCK_CLIENT"}, {115, "HXS_CLEAR_FILESET_STATUS_FOR_CLIENT_ID"}, {116, "HXS_SERVER_GET_ALL_FILESET_CLIENT_STATS"}, {117, "HXS_SERVER_GET_ALL_CLIENT_STATS"},
        {118, "HXS_SERVER_GET_SHORT_USER_STATS"}, {119, "HXS_SERVER_GET_USER_STATS"}, {120, "HXS_SERVER_DEPLOYMENT_CREATED"}, {121, "HXS_SERVER_DEPLOYMENT_MODIFIED"},
        {122, "HXS_SERVER_DEPLOYMENTS_DELETED"}, {123, "HXS_RESTART_GRAFANA_SERVICE"},
    });
    hxtest::expectEnum(gpb_server::LDAPServerType_descriptor(), {
        {0, "ActiveDirectory"}, {1, "OpenDirectory"}, {2, "NovelleDirectory"}, {3, "SambaLDAP"},
    });
    hxtest::expectEnum(gpb_server::LDAPProtocol_descriptor(), {
        {0, "LDAP"}, {1, "LDAPS"}, {2, "STARTTLS"},
    });
    hxtest::expectEnum(gpb_server::LDAPServerCertCheck_descriptor(), {
        {0, "CHECK_VALIDITY"}, {1, "CHECK_NONE"},
    });
    hxtest::expectEnum(gpb_server::DeviceState_descriptor(), {
        {0, "kTracked"}, {3, "kUntracked"},
    });
    hxtest::expectEnum(gpb_server::LDAPExtractType_descriptor(), {
        {1, "LDAPTypeGroup"}, {2, "LDAPTypeUser"}, {3, "LDAPTypeComputer"}, {4, "LDAPTypeClone"}, {5, "LDAPTypeDomain"}, {6, "LDAPTypeGroupClone"},
    });
    hxtest::expectEnum(gpb_server::DeploymentID_descriptor(), {
        {0, "NO_DEPLOYMENT"},
    });
    hxtest::expectEnum(gpb_server::ProxyAuthentication_ProxyProtocol_descriptor(), {
        {0, "HTTPProtocol"}, {1, "SOCKSProtocol"},
    });
    hxtest::expectEnum(gpb_server::ClientsGroupsModelSettings_Constants_descriptor(), {
        {60, "kDefaultCgmIfRefreshInterval"}, {150000, "kDefaultCgmIfMaxSize"},
    });
    hxtest::expectEnum(gpb_server::FilesetScriptStatusData_Type_descriptor(), {
        {0, "Executable"}, {1, "Installer"},
    });
}

TEST(ServerSchema, HeaderNamesMatchTables)
{
    expectHeaderNames(gpb_server::FilesetStatusData::descriptor(), {
        {"fs_revision_id", "Fileset Revision ID"}, {"status_date", "When"}, {"name", "Client Name"},
    });
    expectHeaderNames(gpb_server::Association::descriptor(), {
        {"fileset_or_group_id", "Fileset"}, {"user_id", "Client/Group/Clone"},
        {"download_date", "Start Download"}, {"active_date", "Become Active"},
        {"passive_date", "Start Passive"}, {"delete_date", "Delete Files"}, {"id", "ID"},
        {"is_kiosk", "Type"}, {"is_software_update", "Is Software Update"},
        {"license_assignment", "License Assignment"}, {"reboot_deadline_date", "Reboot deadline"},
        {"deployment_id", "Deployment"}, {"is_exposed_on_dashboard", "Exposed on Dashboard"},
        {"pinned_fileset_revisions", "Revision"}, {"allowed_timeslot_id", "Allowed Timeslot"},
        {"fs_name", "Fake Column Fileset Name"}, {"user_name", "Fake Column Client/Group/Clone Name"},
    });
    // No other message of the file labels its fields.
    const auto* file = serverFile();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* message = file->message_type(i);
        if (message->name() != "FilesetStatusData" && message->name() != "Association")
            expectHeaderNames(message, {});
    }
}

TEST(ServerSchema, ExtensionRangesAndClientIdentityExtensions)
{
    const auto* file = serverFile();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* message = file->message_type(i);
        const bool hasRange = message->name() == "ClientIdentity" || message->name() == "FilesetStatusData";
        ASSERT_EQ(message->extension_range_count(), hasRange ? 1 : 0) << message->name();
        if (hasRange) {
            EXPECT_EQ(message->extension_range(0)->start, 100) << message->name();
            EXPECT_EQ(message->extension_range(0)->end, 201) << message->name(); // end is exclusive
        }
        EXPECT_EQ(message->extension_count(), 0) << message->name();
    }

    ASSERT_EQ(file->extension_count(), 2);
    const auto* intField = file->extension(0);
    const auto* textField = file->extension(1);
    EXPECT_EQ(intField->full_name(), "gpb_server.test_field_int");
    EXPECT_EQ(intField->number(), 101);
    EXPECT_EQ(intField->type(), google::protobuf::FieldDescriptor::TYPE_INT32);
    EXPECT_EQ(intField->label(), google::protobuf::FieldDescriptor::LABEL_OPTIONAL);
    EXPECT_EQ(intField->containing_type(), gpb_server::ClientIdentity::descriptor());
    EXPECT_EQ(intField->options().GetExtension(model::header_name), "Test Field Integer");
    EXPECT_EQ(textField->full_name(), "gpb_server.test_field_string");
    EXPECT_EQ(textField->number(), 102);
    EXPECT_EQ(textField->type(), google::protobuf::FieldDescriptor::TYPE_STRING);
    EXPECT_EQ(textField->label(), google::protobuf::FieldDescriptor::LABEL_OPTIONAL);
    EXPECT_EQ(textField->containing_type(), gpb_server::ClientIdentity::descriptor());
    EXPECT_FALSE(textField->options().HasExtension(model::header_name));

    // Registered in the generated pool, so reflection finds them by number.
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    EXPECT_EQ(pool->FindExtensionByNumber(gpb_server::ClientIdentity::descriptor(), 101), intField);
    EXPECT_EQ(pool->FindExtensionByNumber(gpb_server::ClientIdentity::descriptor(), 102), textField);
}
