// The REST schema's descriptors against the tables it was written from: numbers, names,
// labels, types, explicit defaults, column labels and declaration order.
#include "support/DescriptorTable.h"

#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"
#include "halvex/hx_gpb/HXGPBModelMessages.pb.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace {

// Any message of the schema would lead to the same FileDescriptor; IOSDevice is simply the handle
// used here. Asking the generated class for its descriptor, rather than looking the file up by
// path, means the result does not depend on the file name, which
// FileImportsOptionsAndDeclarationOrder checks separately. If IOSDevice moved to another .proto,
// that test and ColumnLabelsMatchTables would both walk the wrong file.
const FileDescriptor* restFile()
{
    return hx_rest_server::IOSDevice::descriptor()->file();
}

} // namespace

// A row reads number, name, label, type, default. The number and type fix how a field is encoded,
// so a changed number or type here means messages already written with the old schema no longer
// read back the same way. A changed name leaves the binary form alone but breaks reflection, text
// format and the generated accessors.
TEST(RestSchema, StringConstantsAndMobileDeviceMatchTables)
{
    // The constant is carried as the default of a field with the same name. Code that reads the
    // field from an empty StringConstants gets the text without anything being set, so a changed
    // default changes the constant itself.
    hxtest::expectFields(hx_rest_server::StringConstants::descriptor(), {
        {1, "auto_enroll_manifest_udid", "optional", "string", "auto_enroll_manifest_udid"},
    });
    // Proto2 treats a message that lacks a required field as uninitialized, and the ordinary parse
    // calls then return false. MobileDevice is embedded in MDMHXModel and is the map value in
    // EMMHXModel, so one device without ucg_id or manifest_id makes the whole enclosing model
    // fail. Only state may be left out.
    hxtest::expectFields(hx_rest_server::MobileDevice::descriptor(), {
        {1, "device_id", "required", "string", ""},
        {2, "client_name", "optional", "string", ""},
        {3, "ucg_id", "required", "uint64", ""},
        {4, "manifest_id", "required", "int64", ""},
        {5, "state", "optional", "int32", ""},
    });
    // The values run from 0 to 16 with 13 left out, which gives 16 values in all. EnumHelpers
    // checks the same gap through the generated validity function, so giving 13 a meaning requires
    // changes in both tests.
    hxtest::expectEnum(hx_rest_server::NoConcurrentRunKey_descriptor(), {
        {0, "VPP_ORGANIZATION_KEY"}, {1, "DASHBOARD_DATA_KEY"}, {2, "APN_SENDING_KEY"}, {3, "FCM_STATUS_KEY"},
        {4, "CHROMEBOOK_SYNC_KEY"}, {5, "CLASSROOM_PROFILES_KEY"}, {6, "LDAP_CUSTOM_FIELD_SYNC_KEY"}, {7, "MODEL_UPDATE_SYNC_KEY"},
        {8, "IOS_COMMANDS_UPDATING_KEY"}, {9, "EMM_SYNC_PUSH_KEY"}, {10, "EMM_SYNC_PULL_KEY"}, {11, "START_OPERATION_SYNC_KEY"},
        {12, "UPDATES_INSTALL_SYNC_KEY"}, {14, "MODEL_UPDATE_RUNNING_KEY"}, {15, "DEP_SYNC_KEY"}, {16, "DUPLICATE_FS_SYNC_KEY"},
    });
}

// These records refer to one another: MDMHXModel gathers the profile, app, media, update and
// declaration records, and both model messages reuse MDMHXModelManifest, which wraps
// DeviceManifest and, through it, Association. A required field added to one of the inner records
// therefore also becomes a condition for parsing every model that contains such a record.
TEST(RestSchema, MdmEnrollmentAndHealthRecordsMatchTables)
{
    // Rows follow the order in the .proto and not the numbers, which is why user, number 10,
    // stands between 2 and 3. Types from this schema are written without the package, as in
    // MDMCommandStatus.CommandStatus, while types from an imported file keep theirs, as in
    // gpb_kiosk.KioskInfo further down.
    hxtest::expectFields(hx_rest_server::MDMCommandStatus::descriptor(), {
        {1, "request_type", "optional", "string", ""},
        {2, "status", "optional", "MDMCommandStatus.CommandStatus", ""},
        {10, "user", "optional", "string", ""},
        {3, "creation_date", "optional", "int64", ""},
        {4, "response_date", "optional", "int64", ""},
        {5, "profile_id", "optional", "string", ""},
        {6, "app_link_id", "optional", "uint32", ""},
        {7, "enterprise_app_id", "optional", "uint32", ""},
        {8, "error_msg", "optional", "string", ""},
        {9, "bundle_identifier", "optional", "string", ""},
        {11, "settings_items", "optional", "string", ""},
        {12, "media_id", "optional", "uint32", ""},
    });
    // Number 6 is skipped between contains_commands and reinstall. contains_commands and modified
    // have an explicit default of false, while reinstall, system and users have none; an unset
    // bool reads as false in both cases, so the difference shows in the descriptor and not in the
    // getter's result. data and profile_hash are bytes, so they may hold content that is not valid
    // UTF-8.
    hxtest::expectFields(hx_rest_server::MDMProfile::descriptor(), {
        {1, "data", "required", "bytes", ""},
        {2, "profile_hash", "required", "bytes", ""},
        {3, "kiosk_info", "optional", "gpb_kiosk.KioskInfo", ""},
        {4, "profile_id", "required", "string", ""},
        {5, "contains_commands", "optional", "bool", "false"},
        {7, "reinstall", "optional", "bool", ""},
        {8, "system", "optional", "bool", ""},
        {9, "users", "optional", "bool", ""},
        {10, "generic_fileset_pk", "optional", "uint32", ""},
        {11, "modified", "optional", "bool", "false"},
    });
    // This message and MDMEnterpriseAppInfo share most names but not their numbers.
    // change_management_state takes 5 here and is absent there, so from vpn_uuid to lockable each
    // number is one higher here: vpn_uuid is 6 against 5, lockable 15 against 14. Serialized bytes
    // of one message cannot be read as the other.
    hxtest::expectFields(hx_rest_server::MDMAppLinksInfo::descriptor(), {
        {1, "app_pk", "required", "uint32", ""},
        {2, "kiosk_info", "optional", "gpb_kiosk.KioskInfo", ""},
        {3, "generic_fileset_pk", "optional", "uint32", ""},
        {4, "configuration", "optional", "string", ""},
        {5, "change_management_state", "optional", "bool", ""},
        {6, "vpn_uuid", "optional", "string", ""},
        {7, "removable", "optional", "bool", ""},
        {8, "associated_domains", "repeated", "string", ""},
        {9, "associated_domains_enable_direct_downloads", "optional", "bool", ""},
        {10, "dns_proxy_uuid", "optional", "string", ""},
        {11, "content_filter_uuid", "optional", "string", ""},
        {12, "tap_to_pay", "optional", "bool", ""},
        {13, "relay_uuid", "optional", "string", ""},
        {14, "hideable", "optional", "bool", ""},
        {15, "lockable", "optional", "bool", ""},
    });
    // configuration and generic_fileset_pk are swapped compared with MDMAppLinksInfo: 3 and 4
    // here, 4 and 3 there. The first is a string and the second a uint32, so rows copied from the
    // neighbouring table would fail on number and type together.
    hxtest::expectFields(hx_rest_server::MDMEnterpriseAppInfo::descriptor(), {
        {1, "app_pk", "required", "uint32", ""},
        {2, "kiosk_info", "optional", "gpb_kiosk.KioskInfo", ""},
        {3, "configuration", "optional", "string", ""},
        {4, "generic_fileset_pk", "optional", "uint32", ""},
        {5, "vpn_uuid", "optional", "string", ""},
        {6, "removable", "optional", "bool", ""},
        {7, "associated_domains", "repeated", "string", ""},
        {8, "associated_domains_enable_direct_downloads", "optional", "bool", ""},
        {9, "dns_proxy_uuid", "optional", "string", ""},
        {10, "content_filter_uuid", "optional", "string", ""},
        {11, "tap_to_pay", "optional", "bool", ""},
        {12, "relay_uuid", "optional", "string", ""},
        {13, "hideable", "optional", "bool", ""},
        {14, "lockable", "optional", "bool", ""},
    });
    hxtest::expectFields(hx_rest_server::MDMHostedMediaInfo::descriptor(), {
        {1, "media_pk", "required", "uint32", ""},
        {2, "kiosk_info", "optional", "gpb_kiosk.KioskInfo", ""},
        {3, "generic_fileset_pk", "optional", "uint32", ""},
    });
    // Numbers 3 and 4 do not appear, so kiosk_info is 5 here, although it is 2 in the app and
    // media records above. The number belongs to the message, not to the shared field name.
    hxtest::expectFields(hx_rest_server::MDMOSUpdate::descriptor(), {
        {1, "update_id", "required", "string", ""},
        {2, "fs_id", "required", "uint32", ""},
        {5, "kiosk_info", "optional", "gpb_kiosk.KioskInfo", ""},
        {6, "version", "optional", "string", ""},
        {7, "update_name", "optional", "string", ""},
        {8, "platform_name", "optional", "string", ""},
    });
    // DDMAsset and DDMConfiguration agree on numbers 1 to 4 and then part: 5 is the bool modified
    // here and the KioskInfo message kiosk_info in DDMConfiguration, where modified moves to 6.
    hxtest::expectFields(hx_rest_server::DDMAsset::descriptor(), {
        {1, "fs_id", "required", "uint32", ""},
        {2, "payload", "required", "string", ""},
        {3, "type", "required", "string", ""},
        {4, "generic_fileset_pk", "optional", "uint32", ""},
        {5, "modified", "optional", "bool", "false"},
    });
    // linked_asset_ids is a repeated scalar without packing, so each element is written with its
    // own tag. The declaration-order test checks the packing of every field in the file.
    hxtest::expectFields(hx_rest_server::DDMConfiguration::descriptor(), {
        {1, "fs_id", "required", "uint32", ""},
        {2, "payload", "required", "string", ""},
        {3, "type", "required", "string", ""},
        {4, "generic_fileset_pk", "optional", "uint32", ""},
        {5, "kiosk_info", "optional", "gpb_kiosk.KioskInfo", ""},
        {6, "modified", "optional", "bool", "false"},
        {7, "system_scope", "optional", "bool", ""},
        {8, "linked_asset_ids", "repeated", "uint32", ""},
        {9, "config_uuid", "optional", "string", ""},
    });
    // The embedded manifest is itself required, so an entry holding just a manifest_id does not
    // parse as complete. An empty DeviceManifest is enough to satisfy it, because that message
    // consists of repeated fields and has no required field of its own.
    hxtest::expectFields(hx_rest_server::MDMHXModelManifest::descriptor(), {
        {1, "manifest", "required", "DeviceManifest", ""},
        {2, "manifest_id", "required", "int64", ""},
    });
    // Numbers start at 2 and leave gaps at 1, 9, 12 to 14 and 16. devices is a plain list of
    // MobileDevice, unlike EMMHXModel, where devices is a map, so duplicates are possible here and
    // order is kept.
    hxtest::expectFields(hx_rest_server::MDMHXModel::descriptor(), {
        {2, "profiles", "repeated", "MDMProfile", ""},
        {3, "app_links", "repeated", "MDMAppLinksInfo", ""},
        {4, "ent_apps", "repeated", "MDMEnterpriseAppInfo", ""},
        {5, "hosted_medias", "repeated", "MDMHostedMediaInfo", ""},
        {6, "mdm_os_updates", "repeated", "MDMOSUpdate", ""},
        {7, "ddm_configurations", "repeated", "DDMConfiguration", ""},
        {8, "ddm_assets", "repeated", "DDMAsset", ""},
        {10, "manifests", "repeated", "MDMHXModelManifest", ""},
        {11, "devices", "repeated", "MobileDevice", ""},
        {15, "kiosk_categories", "optional", "gpb_kiosk.KioskCategoryResponse", ""},
        {17, "version", "optional", "string", ""},
    });
    // A map field is reported as repeated because protobuf encodes it as a list of small key/value
    // messages. The entry type behind it, DevicesEntry, is examined in MapEntriesAreGenerated.
    // When the same key occurs twice in the input, the last entry wins.
    hxtest::expectFields(hx_rest_server::EMMHXAutoEnrolledDevices::descriptor(), {
        {1, "devices", "repeated", "map<uint64, string>", ""},
        {2, "enterprise_name", "required", "string", ""},
    });
    // The numbers jump from 1 to 13. manifests has the same type as in MDMHXModel but a different
    // number, 13 against 10, and version is 15 against 17, so the two models are not
    // interchangeable on the wire.
    hxtest::expectFields(hx_rest_server::EMMHXModel::descriptor(), {
        {1, "devices", "repeated", "map<uint64, MobileDevice>", ""},
        {13, "manifests", "repeated", "MDMHXModelManifest", ""},
        {14, "auto_enrollment_manifest_id", "optional", "int64", ""},
        {15, "version", "optional", "string", ""},
    });
    // Numbering starts at 2. excluded_deployments holds uint64 values, the same type as
    // Association.deployment_id, so a deployment id fits in either without narrowing.
    hxtest::expectFields(hx_rest_server::DeviceManifest::descriptor(), {
        {2, "associations", "repeated", "Association", ""},
        {3, "excluded_deployments", "repeated", "uint64", ""},
    });
    // profile_id and profile_hash, numbers 6 and 7, are declared before 4 and 5, so sorting these
    // rows by number would no longer mirror the .proto. license_assignment has an enum default
    // taken from the imported gpb_server package: an unset field reads as kAssignLicenseToUser,
    // and code that must tell unset from chosen has to ask the has_ accessor.
    hxtest::expectFields(hx_rest_server::Association::descriptor(), {
        {1, "type", "required", "Association.Type", ""},
        {2, "is_kiosk", "required", "bool", ""},
        {3, "item_pk", "optional", "uint32", ""},
        {6, "profile_id", "optional", "string", ""},
        {7, "profile_hash", "optional", "bytes", ""},
        {4, "active_date", "optional", "int64", ""},
        {5, "delete_date", "optional", "int64", ""},
        {8, "download_date", "optional", "int64", ""},
        {9, "license_assignment", "optional", "gpb_server.LicenseAssignmentType", "kAssignLicenseToUser"},
        {10, "version", "optional", "uint32", ""},
        {11, "distance_to_target", "optional", "uint32", ""},
        {12, "association_id", "optional", "uint32", ""},
        {13, "allowed_timeslot_id", "optional", "uint32", ""},
        {14, "deployment_id", "optional", "uint64", ""},
        {15, "policy_bundle_id", "optional", "string", ""},
    });
    // Numbers 5 and 6 are skipped. fcm_status has no explicit default, and proto2 then returns the
    // first declared enum value, here FCM_STATUS_OK. A missing status therefore looks the same as
    // a good one unless has_fcm_status() is checked first.
    hxtest::expectFields(hx_rest_server::HealthCheck::descriptor(), {
        {1, "apn_cert_uploaded", "optional", "bool", ""},
        {2, "root_cert_configured", "optional", "bool", ""},
        {3, "apn_cert_expiration_date", "optional", "uint32", ""},
        {4, "fcm_status", "optional", "HealthCheck.FcmStatus", ""},
        {7, "version_match", "optional", "bool", ""},
    });
    // NOT_SENT is both zero and the first value, so an MDMCommandStatus whose status is unset
    // reads as NOT_SENT.
    hxtest::expectEnum(hx_rest_server::MDMCommandStatus_CommandStatus_descriptor(), {
        {0, "NOT_SENT"}, {1, "ACKNOWLEDGED"}, {2, "COMMAND_ERROR"}, {3, "COMMAND_FORMAT_ERROR"},
        {4, "NOT_NOW"}, {5, "SENT"},
    });
    // This enum starts at 1, so zero is not a valid type. The type field is required in
    // Association, which keeps a missing type from passing as ITUNES_APP, the first value and thus
    // the getter's fallback.
    hxtest::expectEnum(hx_rest_server::Association_Type_descriptor(), {
        {1, "ITUNES_APP"}, {2, "ENTERPRISE_APP"}, {3, "BOOK"}, {4, "PROFILE"},
        {5, "HOSTED_MEDIA"}, {6, "OS_UPDATE"}, {7, "GOOGLE_POLICY_FRAGMENT"}, {8, "WINDOWS_MDM_PROFILE"},
        {9, "DDM_CONFIGURATION"}, {10, "HALVEX_POLICY"},
    });
    hxtest::expectEnum(hx_rest_server::HealthCheck_FcmStatus_descriptor(), {
        {0, "FCM_STATUS_OK"}, {1, "FCM_STATUS_CONFIGURATION_ERROR"}, {2, "FCM_STATUS_NO_API_KEY"}, {3, "FCM_STATUS_NO_PROJECT_NUMBER"},
        {4, "FCM_STATUS_UNKNOWN"},
    });
}

TEST(RestSchema, AppLinksInstalledItemsUploadsAndMediaMatchTables)
{
    // management_flags has an explicit default of 0 and type one of IOS_APP. The latter is also
    // the first declared enum value, so dropping the default would leave the getter's result
    // unchanged while the descriptor comparison would fail. Numbers 17 to 19 are not used.
    hxtest::expectFields(hx_rest_server::IOSAppLink::descriptor(), {
        {1, "itunes_id", "optional", "uint64", ""},
        {2, "app_name", "optional", "string", ""},
        {3, "version", "optional", "string", ""},
        {4, "itunes_url", "optional", "string", ""},
        {5, "artwork_url", "optional", "string", ""},
        {6, "developer", "optional", "string", ""},
        {7, "category", "optional", "string", ""},
        {8, "release_update_date", "optional", "string", ""},
        {9, "pk", "optional", "uint32", ""},
        {10, "management_flags", "optional", "uint32", "0"},
        {11, "bundle_size", "optional", "uint64", ""},
        {12, "languages", "repeated", "string", ""},
        {13, "ipod_screenshots", "repeated", "string", ""},
        {14, "ipad_screenshots", "repeated", "string", ""},
        {15, "bundle_identifier", "optional", "string", ""},
        {16, "itunes_lookup_locale", "optional", "string", ""},
        {20, "type", "optional", "IOSAppLink.Type", "IOS_APP"},
        {21, "fileset_id", "optional", "uint32", ""},
        {22, "price", "optional", "float", ""},
        {23, "currency", "optional", "string", ""},
        {24, "formatted_price", "optional", "string", ""},
        {25, "vpp_organization_id", "optional", "uint32", ""},
        {26, "license_count", "optional", "uint32", ""},
        {27, "reserved_license_count", "optional", "uint32", ""},
        {28, "pricing_param", "optional", "string", ""},
        {29, "average_user_rating", "optional", "float", ""},
        {30, "average_user_rating_for_current_version", "optional", "float", ""},
        {31, "content_advisory_rating", "optional", "string", ""},
        {32, "current_version_release_date", "optional", "string", ""},
        {33, "is_game_center_enabled", "optional", "bool", ""},
        {34, "is_vpp_device_based_licensing_enabled", "optional", "bool", ""},
        {35, "minimum_os_version", "optional", "string", ""},
        {36, "supported_devices", "repeated", "string", ""},
        {37, "version_list", "repeated", "ITunesAppVersionHistory", ""},
    });
    // external_id is required, and IOSAppLink.version_list repeats this message. One history entry
    // without it makes the app link, and any AppLinksList around it, uninitialized.
    hxtest::expectFields(hx_rest_server::ITunesAppVersionHistory::descriptor(), {
        {1, "version", "optional", "string", ""},
        {2, "external_id", "required", "uint64", ""},
    });
    hxtest::expectFields(hx_rest_server::AppLinksList::descriptor(), {
        {1, "app_list", "repeated", "IOSAppLink", ""},
    });
    // short_version, number 8, comes before 6 and 7, and numbers 4 and 5 do not appear. The two
    // sizes are fixed64, whereas bundle_size in IOSAppLink and IOSEnterpriseApp is uint64. The C++
    // type is the same but the encoding is not: fixed64 takes eight bytes with its own wire type,
    // uint64 is a varint, so exchanging them would make existing data unreadable for that field.
    hxtest::expectFields(hx_rest_server::IOSInstalledApp::descriptor(), {
        {1, "identifier", "optional", "string", ""},
        {2, "name", "optional", "string", ""},
        {3, "version", "optional", "string", ""},
        {8, "short_version", "optional", "string", ""},
        {6, "bundle_size", "optional", "fixed64", ""},
        {7, "dynamic_size", "optional", "fixed64", ""},
        {9, "is_validated", "optional", "bool", ""},
        {10, "external_version_identifier", "optional", "string", ""},
        {11, "app_store_vendable", "optional", "bool", ""},
        {12, "device_based_vpp", "optional", "bool", ""},
        {13, "beta_app", "optional", "bool", ""},
        {14, "ad_hoc_code_signed", "optional", "bool", ""},
        {15, "has_update_available", "optional", "bool", ""},
        {16, "installing", "optional", "bool", ""},
        {17, "is_app_clip", "optional", "bool", ""},
        {18, "distributor_identifier", "optional", "string", ""},
        {19, "source", "optional", "string", ""},
    });
    // user_name was given number 9 but is declared second. Every other row from 1 to 10 is in
    // numeric order.
    hxtest::expectFields(hx_rest_server::IOSInstalledProfile::descriptor(), {
        {1, "payload_display_name", "optional", "string", ""},
        {9, "user_name", "optional", "string", ""},
        {2, "payload_description", "optional", "string", ""},
        {3, "payload_identifier", "optional", "string", ""},
        {4, "payload_version", "optional", "int32", ""},
        {5, "payload_organization", "optional", "string", ""},
        {6, "payload_removal_disallowed", "optional", "bool", ""},
        {7, "has_removal_passcode", "optional", "bool", ""},
        {8, "is_encrypted", "optional", "bool", ""},
        {10, "source", "optional", "string", ""},
    });
    // The subject and issuer parts are flattened into separate string fields, six for each,
    // instead of a nested message. valid_from and valid_until are strings too, so the schema
    // itself imposes no date format on them.
    hxtest::expectFields(hx_rest_server::IOSInstalledCertificate::descriptor(), {
        {1, "common_name", "optional", "string", ""},
        {2, "user_name", "optional", "string", ""},
        {3, "is_identity", "optional", "bool", ""},
        {4, "subject_common_name", "optional", "string", ""},
        {5, "subject_organization", "optional", "string", ""},
        {6, "subject_organizational_unit", "optional", "string", ""},
        {7, "subject_locality", "optional", "string", ""},
        {8, "subject_state_or_province", "optional", "string", ""},
        {9, "subject_country", "optional", "string", ""},
        {10, "issuer_common_name", "optional", "string", ""},
        {11, "issuer_organization", "optional", "string", ""},
        {12, "issuer_organizational_unit", "optional", "string", ""},
        {13, "issuer_locality", "optional", "string", ""},
        {14, "issuer_state_or_province", "optional", "string", ""},
        {15, "issuer_country", "optional", "string", ""},
        {16, "serial", "optional", "string", ""},
        {17, "is_ca", "optional", "bool", ""},
        {18, "key_usage", "optional", "string", ""},
        {19, "valid_from", "optional", "string", ""},
        {20, "valid_until", "optional", "string", ""},
    });
    // Compared with IOSInstalledCertificate, common_name gives way to subject_summary and
    // declaration_identifier, so every shared field is numbered one higher: user_name is 3 against
    // 2, valid_until 21 against 20. The similar tables have to be edited separately.
    hxtest::expectFields(hx_rest_server::AppleManagedCertificate::descriptor(), {
        {1, "subject_summary", "optional", "string", ""},
        {2, "declaration_identifier", "optional", "string", ""},
        {3, "user_name", "optional", "string", ""},
        {4, "is_identity", "optional", "bool", ""},
        {5, "subject_common_name", "optional", "string", ""},
        {6, "subject_organization", "optional", "string", ""},
        {7, "subject_organizational_unit", "optional", "string", ""},
        {8, "subject_locality", "optional", "string", ""},
        {9, "subject_state_or_province", "optional", "string", ""},
        {10, "subject_country", "optional", "string", ""},
        {11, "issuer_common_name", "optional", "string", ""},
        {12, "issuer_organization", "optional", "string", ""},
        {13, "issuer_organizational_unit", "optional", "string", ""},
        {14, "issuer_locality", "optional", "string", ""},
        {15, "issuer_state_or_province", "optional", "string", ""},
        {16, "issuer_country", "optional", "string", ""},
        {17, "serial", "optional", "string", ""},
        {18, "is_ca", "optional", "bool", ""},
        {19, "key_usage", "optional", "string", ""},
        {20, "valid_from", "optional", "string", ""},
        {21, "valid_until", "optional", "string", ""},
    });
    // management_flags has no explicit default here, unlike the fields of the same name in
    // IOSAppLink and IOSEnterpriseApp. All three read as 0 when unset, so only a descriptor check
    // such as this one notices the difference.
    hxtest::expectFields(hx_rest_server::IOSManagedApp::descriptor(), {
        {1, "bundle_identifier", "optional", "string", ""},
        {2, "status", "optional", "string", ""},
        {3, "management_flags", "optional", "uint32", ""},
        {4, "unused_redemption_code", "optional", "string", ""},
        {5, "is_validated", "optional", "bool", ""},
        {6, "update_state", "optional", "string", ""},
        {7, "reasons", "optional", "string", ""},
        {8, "app_config_state", "optional", "string", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSManagedMedia::descriptor(), {
        {1, "bundle_identifier", "optional", "string", ""},
        {2, "title", "optional", "string", ""},
        {3, "author", "optional", "string", ""},
        {4, "version", "optional", "string", ""},
        {5, "kind", "optional", "string", ""},
        {6, "state", "optional", "string", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSUser::descriptor(), {
        {1, "user_name", "optional", "string", ""},
        {2, "is_logged_in", "optional", "bool", ""},
        {3, "has_data_to_sync", "optional", "bool", ""},
        {4, "data_quota", "optional", "uint64", ""},
        {5, "data_used", "optional", "uint64", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSIcon::descriptor(), {
        {1, "name_and_ext", "required", "string", ""},
        {2, "data", "required", "bytes", ""},
    });
    // kind is the one required field, so an upload without it does not parse as complete. Numbers
    // 6 and 7 are skipped before external_url.
    hxtest::expectFields(hx_rest_server::IOSFileUpload::descriptor(), {
        {1, "kind", "required", "IOSFileUpload.UploadType", ""},
        {2, "title", "optional", "string", ""},
        {3, "subtitle", "optional", "string", ""},
        {4, "author", "optional", "string", ""},
        {5, "version", "optional", "string", ""},
        {8, "external_url", "optional", "string", ""},
        {9, "prefer_local_storage", "optional", "bool", ""},
    });
    // app_icon may be omitted, but once present it must hold both name_and_ext and data, since
    // both are required in IOSIcon. Numbers 7 and 10 do not appear.
    hxtest::expectFields(hx_rest_server::IOSEnterpriseApp::descriptor(), {
        {1, "app_id", "optional", "uint32", ""},
        {2, "app_name", "optional", "string", ""},
        {3, "app_version", "optional", "string", ""},
        {4, "title", "optional", "string", ""},
        {5, "subtitle", "optional", "string", ""},
        {6, "app_icon", "optional", "IOSIcon", ""},
        {8, "display_shine", "optional", "bool", ""},
        {9, "management_flags", "optional", "uint32", "0"},
        {11, "languages", "repeated", "string", ""},
        {12, "bundle_size", "optional", "uint64", ""},
        {13, "bundle_identifier", "optional", "string", ""},
        {14, "app_external_url", "optional", "string", ""},
        {15, "app_short_version", "optional", "string", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSHostedMedia::descriptor(), {
        {1, "id", "required", "uint32", ""},
        {2, "title", "optional", "string", ""},
        {3, "author", "optional", "string", ""},
        {4, "version", "optional", "string", ""},
        {5, "kind", "optional", "string", ""},
        {6, "external_url", "optional", "string", ""},
        {7, "size", "optional", "uint64", ""},
        {8, "bundle_identifier", "optional", "string", ""},
    });
    // OSX_APP, value 3, is declared before BOOK, value 2. The rows keep that order, while the
    // generated Type_MIN and Type_MAX go by value.
    hxtest::expectEnum(hx_rest_server::IOSAppLink_Type_descriptor(), {
        {1, "IOS_APP"}, {3, "OSX_APP"}, {2, "BOOK"}, {4, "UNIVERSAL_APP"},
    });
    hxtest::expectEnum(hx_rest_server::IOSFileUpload_UploadType_descriptor(), {
        {1, "APPLICATION"}, {2, "MEDIA_EPUB"}, {3, "MEDIA_PDF"}, {4, "MEDIA_IBOOKS"},
    });
}

// The redemption messages build on each other: codes sit in orders, and orders appear both in the
// inventory and in the spreadsheet upload's response. Orders and codes carry required fields, so
// an incomplete code entry invalidates whatever message encloses it.
TEST(RestSchema, RedemptionProfileAttributesAndSmartGroupsMatchTables)
{
    hxtest::expectFields(hx_rest_server::IOSVPPRedemptionCodeAndLink::descriptor(), {
        {1, "vpp_code", "required", "string", ""},
        {2, "redemption_link", "required", "string", ""},
        {3, "applink_pk", "optional", "uint32", ""},
    });
    // The numbers 1 to 11 are all in use but declared in a mixed order: 1, 3, 2, 8, 9, 6, 5, 4,
    // 11, 7, 10. The next new field would take 12 wherever it is placed in the message.
    hxtest::expectFields(hx_rest_server::IOSVPPRedemptionEvent::descriptor(), {
        {1, "vpp_code", "required", "string", ""},
        {3, "udid", "required", "string", ""},
        {2, "itunes_id", "required", "uint64", ""},
        {8, "itunes_app_name", "optional", "string", ""},
        {9, "itunes_app_version", "optional", "string", ""},
        {6, "reason", "optional", "string", ""},
        {5, "redeem_date", "optional", "int64", ""},
        {4, "order_number", "optional", "string", ""},
        {11, "reason_type", "optional", "IOSVPPRedemptionEvent.ReasonType", ""},
        {7, "vpp_order_pk", "optional", "uint32", ""},
        {10, "applink_pk", "optional", "uint32", ""},
    });
    // udid is optional here but required in IOSVPPRedemptionEvent, so a manual redemption without
    // one is a complete message, while an event built from it would still lack a required field.
    // The event's itunes_id is likewise required and has no counterpart here.
    hxtest::expectFields(hx_rest_server::IOSVPPManualRedemption::descriptor(), {
        {1, "vpp_code", "required", "string", ""},
        {2, "udid", "optional", "string", ""},
        {3, "reason", "optional", "string", ""},
        {4, "redeem_date", "optional", "int64", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSVPPManualRedemptionRequest::descriptor(), {
        {1, "redemption", "repeated", "IOSVPPManualRedemption", ""},
    });
    // pk is declared first with the highest number, 11. It is optional, so an order without one is
    // still complete, whereas the order number, product, purchaser and three counters must be
    // present. A count of zero has to be set explicitly to satisfy required.
    hxtest::expectFields(hx_rest_server::IOSVPPOrderAndCodes::descriptor(), {
        {11, "pk", "optional", "uint32", ""},
        {1, "order_number", "required", "string", ""},
        {2, "product", "required", "string", ""},
        {3, "purchaser", "required", "string", ""},
        {4, "codes_purchased", "required", "int32", ""},
        {5, "codes_redeemed", "required", "int32", ""},
        {6, "codes_remaining", "required", "int32", ""},
        {7, "upload_date", "optional", "int64", ""},
        {8, "redemption_codes", "repeated", "IOSVPPRedemptionCodeAndLink", ""},
        {9, "import_filename", "optional", "string", ""},
        {10, "itunes_id", "optional", "uint64", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSVPPRedemptionCodeInventory::descriptor(), {
        {1, "vpp_orders", "repeated", "IOSVPPOrderAndCodes", ""},
        {2, "redemption_events", "repeated", "IOSVPPRedemptionEvent", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSVPPExcelSpreadsheetUpload::descriptor(), {
        {1, "excel_vpp_spreadsheet_data", "required", "bytes", ""},
        {2, "import_filename", "required", "string", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSVPPManualCodeUpload::descriptor(), {
        {1, "import_filename", "required", "string", ""},
        {2, "vpp_codes", "repeated", "string", ""},
        {3, "name_of_purchaser", "optional", "string", ""},
    });
    // upload_result_mask is an int32 and not the nested UploadResultMask enum. A combination of
    // flags is not itself a declared enum value, and a proto2 parser would set such a value aside
    // as an unknown field if the field had the enum type.
    hxtest::expectFields(hx_rest_server::IOSVPPExcelSpreadsheetUploadResponse::descriptor(), {
        {1, "upload_result", "required", "bool", ""},
        {2, "upload_result_mask", "required", "int32", ""},
        {3, "vpp_orders", "repeated", "IOSVPPOrderAndCodes", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSVPPRedemptionCodeAssignment::descriptor(), {
        {1, "vpp_code", "repeated", "string", ""},
    });
    // Four of these defaults are true, so an empty ProfileAttributes reads as osx, ios, system and
    // reinstall all on. MDMProfile's system and reinstall have no default and read as false when
    // unset, so copying between the messages must look at presence and not just at values. The
    // descriptor keeps the spelling forceMCX, although the generated C++ accessors are in lower
    // case.
    hxtest::expectFields(hx_rest_server::ProfileAttributes::descriptor(), {
        {1, "osx", "optional", "bool", "true"},
        {2, "ios", "optional", "bool", "true"},
        {3, "users", "optional", "bool", "false"},
        {4, "system", "optional", "bool", "true"},
        {5, "reinstall", "optional", "bool", "true"},
        {6, "forceMCX", "optional", "bool", "false"},
        {7, "profile_id", "optional", "string", ""},
        {8, "contains_commands", "optional", "bool", "false"},
    });
    hxtest::expectFields(hx_rest_server::DeviceSmartGroups::descriptor(), {
        {1, "udid", "optional", "string", ""},
        {2, "smart_group_ids", "repeated", "uint64", ""},
    });
    hxtest::expectFields(hx_rest_server::DeviceSmartGroupsList::descriptor(), {
        {1, "groups", "repeated", "DeviceSmartGroups", ""},
    });
    hxtest::expectEnum(hx_rest_server::IOSVPPRedemptionEvent_ReasonType_descriptor(), {
        {1, "PROPER"}, {2, "MANUAL"},
    });
    // The values are single bits, 1 and 4; bit 2 is not declared. EnumHelpers checks that 2 is
    // rejected and that the two flags combine without overlapping.
    hxtest::expectEnum(hx_rest_server::IOSVPPExcelSpreadsheetUploadResponse_UploadResultMask_descriptor(), {
        {1, "UNKNOWN_APPLINK"}, {4, "DATA_ERROR"},
    });
}

TEST(RestSchema, DeviceRecordMatchTables)
{
    // Declaration order and numbers diverge widely here: ip_address, number 81, follows
    // model_name, number 11, and allow_itunes, number 85, stands between 40 and 42, with 41
    // absent. A field added in the middle of the .proto needs its row at the same place here, with
    // a number of its own. Date types also vary between messages: enroll_date is uint32 and
    // last_cloud_backup_date int32, while the MDM command dates are int64.
    hxtest::expectFields(hx_rest_server::IOSDevice::descriptor(), {
        {1, "udid", "optional", "string", ""},
        {2, "device_name", "optional", "string", ""},
        {10, "os_version", "optional", "string", ""},
        {11, "model_name", "optional", "string", ""},
        {81, "ip_address", "optional", "string", ""},
        {70, "last_mdm_checkin_date", "optional", "uint32", ""},
        {80, "unenrolled", "optional", "bool", ""},
        {12, "serial_number", "optional", "string", ""},
        {69, "enroll_date", "optional", "uint32", ""},
        {5, "mac_address_en0", "optional", "string", ""},
        {6, "imei", "optional", "string", ""},
        {7, "iccid", "optional", "string", ""},
        {3, "product", "optional", "string", ""},
        {4, "version", "optional", "string", ""},
        {68, "auth_username", "optional", "string", ""},
        {13, "device_capacity", "optional", "float", ""},
        {14, "available_device_capacity", "optional", "float", ""},
        {15, "modem_firmware_version", "optional", "string", ""},
        {16, "bluetooth_mac", "optional", "string", ""},
        {17, "current_carrier_network", "optional", "string", ""},
        {18, "sim_carrier_network", "optional", "string", ""},
        {19, "carrier_settings_version", "optional", "string", ""},
        {20, "phone_number", "optional", "string", ""},
        {21, "data_roaming_enabled", "optional", "bool", ""},
        {22, "simcc", "optional", "string", ""},
        {23, "simnc", "optional", "string", ""},
        {24, "current_mcc", "optional", "string", ""},
        {25, "current_mnc", "optional", "string", ""},
        {26, "hardware_encryption_caps", "optional", "int32", ""},
        {27, "passcode_present", "optional", "bool", ""},
        {28, "passcode_is_compliant", "optional", "bool", ""},
        {29, "passcode_is_compliant_with_profiles", "optional", "bool", ""},
        {30, "allow_safari", "optional", "bool", ""},
        {31, "allow_video_conferencing", "optional", "bool", ""},
        {32, "allow_in_app_purchases", "optional", "bool", ""},
        {33, "force_encrypted_backup", "optional", "bool", ""},
        {34, "allow_voice_dialing", "optional", "bool", ""},
        {35, "rating_apps", "optional", "int32", ""},
        {36, "allow_screen_shot", "optional", "bool", ""},
        {37, "allow_app_installation", "optional", "bool", ""},
        {38, "safari_allow_java_script", "optional", "bool", ""},
        {39, "allow_adding_game_center_friends", "optional", "bool", ""},
        {40, "allow_global_background_fetch_when_roaming", "optional", "bool", ""},
        {85, "allow_itunes", "optional", "bool", ""},
        {42, "allow_you_tube", "optional", "bool", ""},
        {43, "safari_force_fraud_warning", "optional", "bool", ""},
        {44, "rating_tv_shows", "optional", "int32", ""},
        {45, "allow_camera", "optional", "bool", ""},
        {46, "allow_explicit_content", "optional", "bool", ""},
        {47, "allow_multiplayer_gaming", "optional", "bool", ""},
        {48, "rating_movies", "optional", "int32", ""},
        {49, "safari_allow_auto_fill", "optional", "bool", ""},
        {50, "safari_allow_popups", "optional", "bool", ""},
        {51, "safari_accept_cookies", "optional", "int32", ""},
        {52, "allow_simple", "optional", "bool", ""},
        {53, "force_pin", "optional", "bool", ""},
        {54, "max_failed_attempts", "optional", "int32", ""},
        {55, "max_inactivity", "optional", "int32", ""},
        {56, "max_pin_age_in_days", "optional", "int32", ""},
        {57, "min_complex_chars", "optional", "int32", ""},
        {58, "min_length", "optional", "int32", ""},
        {59, "require_alphanumeric", "optional", "bool", ""},
        {60, "pin_history", "optional", "int32", ""},
        {61, "manual_fetching_when_roaming", "optional", "bool", ""},
        {62, "max_grace_period", "optional", "int32", ""},
        {63, "model", "optional", "string", ""},
        {64, "command_statuses", "repeated", "MDMCommandStatus", ""},
        {65, "installed_apps", "repeated", "IOSInstalledApp", ""},
        {67, "installed_profiles", "repeated", "IOSInstalledProfile", ""},
        {142, "installed_certificates", "repeated", "IOSInstalledCertificate", ""},
        {71, "managed_apps", "repeated", "IOSManagedApp", ""},
        {115, "managed_medias", "repeated", "IOSManagedMedia", ""},
        {143, "managed_certificates", "repeated", "AppleManagedCertificate", ""},
        {117, "users", "repeated", "IOSUser", ""},
        {66, "ucgid", "optional", "uint64", ""},
        {72, "cellular_technology", "optional", "int32", ""},
        {73, "is_roaming", "optional", "bool", ""},
        {74, "subscriber_mcc", "optional", "string", ""},
        {75, "subscriber_mnc", "optional", "string", ""},
        {76, "battery_level", "optional", "float", ""},
        {77, "subscriber_carrier_network", "optional", "string", ""},
        {78, "voice_roaming_enabled", "optional", "bool", ""},
        {90, "allow_assistant", "optional", "bool", ""},
        {91, "allow_cloud_backup", "optional", "bool", ""},
        {92, "allow_cloud_document_sync", "optional", "bool", ""},
        {93, "allow_photo_stream", "optional", "bool", ""},
        {94, "allow_untrusted_tls_prompt", "optional", "bool", ""},
        {95, "force_itunes_store_password_entry", "optional", "bool", ""},
        {96, "product_name", "optional", "string", ""},
        {97, "meid", "optional", "string", ""},
        {98, "languages", "optional", "string", ""},
        {99, "locales", "optional", "string", ""},
        {100, "device_id", "optional", "string", ""},
        {101, "organization_info", "optional", "string", ""},
        {102, "itunes_store_account_is_active", "optional", "bool", ""},
        {103, "is_supervised", "optional", "bool", ""},
        {104, "is_device_locator_service_enabled", "optional", "bool", ""},
        {105, "is_do_not_disturb_in_effect", "optional", "bool", ""},
        {106, "ethernet_macs", "optional", "string", ""},
        {107, "is_activation_lock_enabled", "optional", "bool", ""},
        {108, "eas_device_identifier", "optional", "string", ""},
        {109, "personal_hotspot_enabled", "optional", "bool", ""},
        {110, "client_name", "optional", "string", ""},
        {111, "is_cloud_backup_enabled", "optional", "bool", ""},
        {112, "last_cloud_backup_date", "optional", "int32", ""},
        {113, "itunes_store_account_hash", "optional", "string", ""},
        {114, "is_mdm_lost_mode_enabled", "optional", "bool", ""},
        {116, "maximum_resident_users", "optional", "uint32", ""},
        {118, "device_enrollment_type", "optional", "int32", ""},
        {119, "estimated_resident_users", "optional", "int32", ""},
        {120, "time_zone", "optional", "string", ""},
        {121, "eid", "optional", "string", ""},
        {122, "deleted_from_admin", "optional", "bool", ""},
        {123, "temporary_session_only", "optional", "bool", ""},
        {124, "temporary_session_timeout", "optional", "int32", ""},
        {125, "user_session_timeout", "optional", "int32", ""},
        {126, "software_update_device_id", "optional", "string", ""},
        {127, "bold_text_enabled", "optional", "bool", ""},
        {128, "increase_contrast_enabled", "optional", "bool", ""},
        {129, "reduce_motion_enabled", "optional", "bool", ""},
        {130, "reduce_transparency_enabled", "optional", "bool", ""},
        {131, "text_size", "optional", "int32", ""},
        {132, "touch_accommodations_enabled", "optional", "bool", ""},
        {133, "voice_over_enabled", "optional", "bool", ""},
        {134, "zoom_enabled", "optional", "bool", ""},
        {135, "managed_apple_id_default_domains", "repeated", "string", ""},
        {136, "online_authentication_grace_period", "optional", "int32", ""},
        {137, "recommendation_cadence", "optional", "int32", ""},
        {138, "skip_language_and_locale_setup_for_new_users", "optional", "bool", ""},
        {139, "model_number_apple_mdm", "optional", "string", ""},
        {140, "supplemental_build_version", "optional", "string", ""},
        {141, "supplemental_os_version_extra", "optional", "string", ""},
        {144, "os_name", "optional", "string", ""},
    });
    hxtest::expectFields(hx_rest_server::IOSDeviceList::descriptor(), {
        {1, "devices", "repeated", "IOSDevice", ""},
    });
    // The enum has a single value, and no field in the tables uses it as a type. It serves as a
    // named constant, which EnumHelpers reads through the class as
    // IOSDevice::NUM_DEFAULT_INVENTORY_COLUMNS.
    hxtest::expectEnum(hx_rest_server::IOSDevice_Columns_descriptor(), {
        {8, "NUM_DEFAULT_INVENTORY_COLUMNS"},
    });
}
// A map field makes protoc create a nested message named after the field, so devices yields
// DevicesEntry. Both models have a field of that name, and the two entry types stay distinct
// because each is nested in its own message.
TEST(RestSchema, MapEntriesAreGenerated)
{
    const Descriptor* plain = hx_rest_server::EMMHXAutoEnrolledDevices::descriptor()->FindNestedTypeByName("DevicesEntry");
    const Descriptor* devices = hx_rest_server::EMMHXModel::descriptor()->FindNestedTypeByName("DevicesEntry");
    // The lookup yields a null pointer when there is no such nested type. ASSERT ends the test at
    // that point, whereas EXPECT would carry on into the dereference in the loop below.
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(devices, nullptr);
    // The map_entry option is what separates a generated entry from a hand-written message that
    // happens to have key and value fields; reflection and the map accessors rely on it.
    for (const Descriptor* entry : {plain, devices})
        EXPECT_TRUE(entry->options().map_entry()) << entry->full_name();
    // Key is number 1 and value number 2 in every protobuf map entry. Both are optional, so an
    // entry that arrives without a key or value is still accepted and takes the type's default for
    // the missing part.
    hxtest::expectFields(plain, {
        {1, "key", "optional", "uint64", ""},
        {2, "value", "optional", "string", ""},
    });
    hxtest::expectFields(devices, {
        {1, "key", "optional", "uint64", ""},
        {2, "value", "optional", "MobileDevice", ""},
    });
}

// Every field that carries a column label, by message; every other field of the file has none.
TEST(RestSchema, ColumnLabelsMatchTables)
{
    // Nine messages carry 100 labels between them. Eight of them label every field they have,
    // while IOSDevice labels just ucgid. Most labels are the field name in title case, but not
    // all: is_ca is "Is CA", app_config_state is "App-Config State" and ucgid is "Halvex Client
    // id", so the table cannot be replaced by a conversion rule.
    const std::vector<std::pair<const Descriptor*, std::map<std::string, std::string>>> labelled = {
    {hx_rest_server::IOSDevice::descriptor(), {
        {"ucgid", "Halvex Client id"},
    }},
    {hx_rest_server::MDMCommandStatus::descriptor(), {
        {"request_type", "Request Type"},
        {"status", "Status"},
        {"user", "User"},
        {"creation_date", "Creation Date"},
        {"response_date", "Response Date"},
        {"profile_id", "Profile ID"},
        {"app_link_id", "App Link ID"},
        {"enterprise_app_id", "Enterprise App ID"},
        {"error_msg", "Error Msg"},
        {"bundle_identifier", "Bundle Identifier"},
        {"settings_items", "Settings Items"},
        {"media_id", "Media ID"},
    }},
    {hx_rest_server::IOSInstalledApp::descriptor(), {
        {"identifier", "Identifier"},
        {"name", "Name"},
        {"version", "Version"},
        {"short_version", "Short Version"},
        {"bundle_size", "Bundle Size"},
        {"dynamic_size", "Dynamic Size"},
        {"is_validated", "Is Validated"},
        {"external_version_identifier", "External Version Identifier"},
        {"app_store_vendable", "App Store Vendable"},
        {"device_based_vpp", "Device Based VPP"},
        {"beta_app", "Beta App"},
        {"ad_hoc_code_signed", "Ad Hoc Code Signed"},
        {"has_update_available", "Has Update Available"},
        {"installing", "Installing"},
        {"is_app_clip", "Is App Clip"},
        {"distributor_identifier", "Distributor Identifier"},
        {"source", "Source"},
    }},
    {hx_rest_server::IOSInstalledProfile::descriptor(), {
        {"payload_display_name", "Payload Display Name"},
        {"user_name", "User Name"},
        {"payload_description", "Payload Description"},
        {"payload_identifier", "Payload Identifier"},
        {"payload_version", "Payload Version"},
        {"payload_organization", "Payload Organization"},
        {"payload_removal_disallowed", "Payload Removal Disallowed"},
        {"has_removal_passcode", "Has Removal Passcode"},
        {"is_encrypted", "Is Encrypted"},
        {"source", "Source"},
    }},
    {hx_rest_server::IOSInstalledCertificate::descriptor(), {
        {"common_name", "Common Name"},
        {"user_name", "User Name"},
        {"is_identity", "Is Identity"},
        {"subject_common_name", "Subject Common Name"},
        {"subject_organization", "Subject Organization"},
        {"subject_organizational_unit", "Subject Organizational Unit"},
        {"subject_locality", "Subject Locality"},
        {"subject_state_or_province", "Subject State Or Province"},
        {"subject_country", "Subject Country"},
        {"issuer_common_name", "Issuer Common Name"},
        {"issuer_organization", "Issuer Organization"},
        {"issuer_organizational_unit", "Issuer Organizational Unit"},
        {"issuer_locality", "Issuer Locality"},
        {"issuer_state_or_province", "Issuer State Or Province"},
        {"issuer_country", "Issuer Country"},
        {"serial", "Serial"},
        {"is_ca", "Is CA"},
        {"key_usage", "Key Usage"},
        {"valid_from", "Valid From"},
        {"valid_until", "Valid Until"},
    }},
    {hx_rest_server::AppleManagedCertificate::descriptor(), {
        {"subject_summary", "Subject Summary"},
        {"declaration_identifier", "Declaration Identifier"},
        {"user_name", "User Name"},
        {"is_identity", "Is Identity"},
        {"subject_common_name", "Subject Common Name"},
        {"subject_organization", "Subject Organization"},
        {"subject_organizational_unit", "Subject Organizational Unit"},
        {"subject_locality", "Subject Locality"},
        {"subject_state_or_province", "Subject State Or Province"},
        {"subject_country", "Subject Country"},
        {"issuer_common_name", "Issuer Common Name"},
        {"issuer_organization", "Issuer Organization"},
        {"issuer_organizational_unit", "Issuer Organizational Unit"},
        {"issuer_locality", "Issuer Locality"},
        {"issuer_state_or_province", "Issuer State Or Province"},
        {"issuer_country", "Issuer Country"},
        {"serial", "Serial"},
        {"is_ca", "Is CA"},
        {"key_usage", "Key Usage"},
        {"valid_from", "Valid From"},
        {"valid_until", "Valid Until"},
    }},
    {hx_rest_server::IOSManagedApp::descriptor(), {
        {"bundle_identifier", "Bundle Identifier"},
        {"status", "Status"},
        {"management_flags", "Management Flags"},
        {"unused_redemption_code", "Unused Redemption Code"},
        {"is_validated", "Is Validated"},
        {"update_state", "Update State"},
        {"reasons", "Reasons"},
        {"app_config_state", "App-Config State"},
    }},
    {hx_rest_server::IOSManagedMedia::descriptor(), {
        {"bundle_identifier", "Bundle Identifier"},
        {"title", "Title"},
        {"author", "Author"},
        {"version", "Version"},
        {"kind", "Kind"},
        {"state", "State"},
    }},
    {hx_rest_server::IOSUser::descriptor(), {
        {"user_name", "User Name"},
        {"is_logged_in", "Is Logged In"},
        {"has_data_to_sync", "Has Data To Sync"},
        {"data_quota", "Data Quota"},
        {"data_used", "Data Used"},
    }},
    };
    // The same table is needed twice: as a map for lookup by message while walking the file, and
    // as the original list for the total at the end. Descriptor pointers can serve as keys because
    // each generated type has one descriptor object for the life of the program.
    std::map<const Descriptor*, std::map<std::string, std::string>> expected(labelled.begin(), labelled.end());
    const FileDescriptor* file = restFile();
    std::vector<const Descriptor*> all;
    // Going one level down is enough: the nested messages of this file are the two map entries,
    // and those contain no further types. Including them also checks that generated key and value
    // fields carry no label.
    for (int i = 0; i < file->message_type_count(); ++i) {
        all.push_back(file->message_type(i));
        for (int j = 0; j < file->message_type(i)->nested_type_count(); ++j)
            all.push_back(file->message_type(i)->nested_type(j));
    }
    int seen = 0;
    for (const Descriptor* message : all) {
        // operator[] adds an empty map for a message without a row in the table. Each of its
        // fields then takes the no-label branch, so a label on a message nobody listed is reported
        // too. With find() the missing message would need a case of its own.
        const auto& want = expected[message];
        for (int i = 0; i < message->field_count(); ++i) {
            const FieldDescriptor* f = message->field(i);
            const auto it = want.find(f->name());
            // Presence is tested apart from the text, because GetExtension on an unset option
            // returns the option's default value and could not tell a missing label from one set
            // to that default.
            const bool has = f->options().HasExtension(model::header_name);
            if (it == want.end()) {
                EXPECT_FALSE(has) << f->full_name() << " has label " << f->options().GetExtension(model::header_name);
            } else {
                // The counter goes up as soon as a listed field is found, before its label is
                // checked. A missing or wrong label is reported by the two expectations below and
                // does not disturb the total as well.
                ++seen;
                EXPECT_TRUE(has) << f->full_name();
                EXPECT_EQ(f->options().GetExtension(model::header_name), it->second) << f->full_name();
            }
            // This holds for labelled and unlabelled fields alike: no field in the file sets the
            // visible option, not even to its default value.
            EXPECT_FALSE(f->options().HasExtension(model::visible)) << f->full_name();
        }
    }
    // The walk starts from the schema's fields, so a misspelled name in the table would simply
    // never be looked up. Comparing counts catches that: if "ucgid" were mistyped, seen would be
    // 99 against a total of 100. A message listed twice would also show up, since the map keeps
    // one of the two entries while the total adds both.
    size_t total = 0;
    for (const auto& [message, names] : labelled)
        total += names.size();
    EXPECT_EQ(static_cast<size_t>(seen), total);
}

// The earlier tests look at messages one by one; this one checks what belongs to the file as a
// whole, so that an added message, enum, import or option is noticed even though no table mentions
// it.
TEST(RestSchema, FileImportsOptionsAndDeclarationOrder)
{
    const FileDescriptor* file = restFile();
    // The name is the path given to protoc, relative to its import root, and it is also the key
    // under which the file is registered. Other .proto files must import it by exactly this path.
    EXPECT_EQ(file->name(), "halvex/hx_gpb/HXDjangoRestMessages.proto");
    EXPECT_EQ(file->package(), "hx_rest_server");
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);

    // The count is asserted first because dependency(i) may not be called with an index beyond it.
    // The indexes follow the order of the import statements, so rearranging the imports fails here
    // as well.
    ASSERT_EQ(file->dependency_count(), 3);
    EXPECT_EQ(file->dependency(0)->name(), "halvex/hx_gpb/KioskProtocol.proto");
    EXPECT_EQ(file->dependency(1)->name(), "halvex/hx_gpb/HXGPBModelMessages.proto");
    EXPECT_EQ(file->dependency(2)->name(), "halvex/hx_gpb/HXInventoryMessages.proto");

    // Only the two generic-services options are set.
    std::vector<const FieldDescriptor*> set;
    // ListFields reports the options that are actually set, not those that merely have a default.
    // With exactly two entries and both has_ checks below true, no other option can be present.
    file->options().GetReflection()->ListFields(file->options(), &set);
    ASSERT_EQ(set.size(), 2u);
    // Both options default to false in protobuf, so the value alone would also match a file that
    // never mentions them. The has_ check shows that false was written out explicitly.
    EXPECT_TRUE(file->options().has_cc_generic_services());
    EXPECT_FALSE(file->options().cc_generic_services());
    EXPECT_TRUE(file->options().has_py_generic_services());
    EXPECT_FALSE(file->options().py_generic_services());
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);

    // message_type(i) follows the order in the .proto, so this list mirrors the file from top to
    // bottom. Inserting a message in the middle without updating the list trips the count check;
    // swapping two messages leaves the count right and reports both positions.
    const std::vector<std::string> order = {
        "StringConstants", "IOSDevice", "IOSDeviceList", "MDMCommandStatus", "MDMProfile",
        "MDMAppLinksInfo", "MDMEnterpriseAppInfo", "MDMHostedMediaInfo", "MDMOSUpdate", "DDMAsset",
        "DDMConfiguration", "MobileDevice", "MDMHXModelManifest", "MDMHXModel",
        "EMMHXAutoEnrolledDevices", "EMMHXModel", "DeviceManifest", "Association", "AppLinksList",
        "HealthCheck", "ITunesAppVersionHistory", "IOSAppLink", "IOSInstalledApp",
        "IOSInstalledProfile", "IOSInstalledCertificate", "AppleManagedCertificate", "IOSManagedApp",
        "IOSManagedMedia", "IOSUser", "IOSVPPRedemptionCodeAndLink", "IOSVPPRedemptionEvent",
        "IOSVPPManualRedemption", "IOSVPPManualRedemptionRequest", "IOSVPPOrderAndCodes",
        "IOSVPPRedemptionCodeInventory", "IOSVPPExcelSpreadsheetUpload", "IOSVPPManualCodeUpload",
        "IOSVPPExcelSpreadsheetUploadResponse", "IOSIcon", "IOSFileUpload", "IOSEnterpriseApp",
        "IOSHostedMedia", "IOSVPPRedemptionCodeAssignment", "ProfileAttributes", "DeviceSmartGroups",
        "DeviceSmartGroupsList",
    };
    // The sizes must match before the loop, because the index runs over the file's messages and
    // also reads from order. With more messages than names it would go past the end of the vector.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(order.size()));
    for (int i = 0; i < file->message_type_count(); ++i)
        EXPECT_EQ(file->message_type(i)->name(), order[static_cast<size_t>(i)]) << "position " << i;
    ASSERT_EQ(file->enum_type_count(), 1);
    EXPECT_EQ(file->enum_type(0)->name(), "NoConcurrentRunKey");

    // Nested declarations: only these enums and the two map entries.
    const std::map<std::string, std::vector<std::string>> nestedEnums = {
        {"IOSDevice", {"Columns"}},
        {"MDMCommandStatus", {"CommandStatus"}},
        {"Association", {"Type"}},
        {"HealthCheck", {"FcmStatus"}},
        {"IOSAppLink", {"Type"}},
        {"IOSFileUpload", {"UploadType"}},
        {"IOSVPPRedemptionEvent", {"ReasonType"}},
        {"IOSVPPExcelSpreadsheetUploadResponse", {"UploadResultMask"}},
    };
    int messages = 0;
    // The enum total starts with the top-level enum, and the loop adds the nested ones. The
    // message total starts at zero because the loop itself counts every top-level message.
    int enums = file->enum_type_count();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* m = file->message_type(i);
        ++messages;
        std::vector<std::string> names;
        for (int j = 0; j < m->enum_type_count(); ++j)
            names.push_back(m->enum_type(j)->name());
        enums += m->enum_type_count();
        const auto it = nestedEnums.find(m->name());
        // A message that is not in the table is expected to have no nested enum at all, so the
        // comparison is made against an empty list instead of being skipped. Where there are
        // names, their order counts too.
        EXPECT_EQ(names, it == nestedEnums.end() ? std::vector<std::string>{} : it->second) << m->name();
        const bool hasMap = m->name() == "EMMHXAutoEnrolledDevices" || m->name() == "EMMHXModel";
        // The generated map entries are the only nested messages allowed, one in each of the two
        // messages that have a map field.
        EXPECT_EQ(m->nested_type_count(), hasMap ? 1 : 0) << m->name();
        messages += m->nested_type_count();
        EXPECT_EQ(m->oneof_decl_count(), 0) << m->name();
        EXPECT_EQ(m->extension_range_count(), 0) << m->name();
        // The gaps in the numbering, such as 6 in MDMProfile, are not declared as reserved ranges.
        // protoc therefore does not object when a new field takes one of them; whoever adds a
        // field has to consider older data that may still use the number.
        EXPECT_EQ(m->reserved_range_count(), 0) << m->name();
        EXPECT_EQ(m->extension_count(), 0) << m->name();
        std::vector<const FieldDescriptor*> options;
        m->options().GetReflection()->ListFields(m->options(), &options);
        EXPECT_TRUE(options.empty()) << m->name() << " carries message options";
        for (int j = 0; j < m->field_count(); ++j) {
            const FieldDescriptor* f = m->field(j);
            // has_json_name tells whether a JSON name was written in the .proto; the automatically
            // derived camel-case name does not count.
            EXPECT_FALSE(f->has_json_name()) << f->full_name();
            // Proto2 leaves repeated numbers unpacked unless asked. With linked_asset_ids, field
            // 8, the values 7 and 9 are written as the bytes 40 07 40 09; packed they would be 42
            // 02 07 09. Turning packing on would change the serialized form without changing any
            // number, name or type in the tables.
            EXPECT_FALSE(f->is_packed()) << f->full_name();
        }
    }
    // 46 top-level messages plus the two DevicesEntry types make 48, and one top-level enum plus
    // eight nested ones make 9. A new message or enum has to be counted here in addition to being
    // listed above.
    EXPECT_EQ(messages, 48);
    EXPECT_EQ(enums, 9);
}

TEST(RestSchema, EveryTypeIsReachableByFullName)
{
    // The generated pool holds the descriptors of the .proto files compiled into the program.
    // Lookups use the dotted proto name, including the outer message for nested types, and not the
    // C++ form with underscores such as IOSDevice_Columns.
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    for (const char* name : {"hx_rest_server.IOSDevice", "hx_rest_server.Association",
                             "hx_rest_server.EMMHXModel.DevicesEntry", "hx_rest_server.ProfileAttributes"})
        EXPECT_NE(pool->FindMessageTypeByName(name), nullptr) << name;
    for (const char* name : {"hx_rest_server.NoConcurrentRunKey", "hx_rest_server.IOSDevice.Columns",
                             "hx_rest_server.IOSVPPExcelSpreadsheetUploadResponse.UploadResultMask"})
        EXPECT_NE(pool->FindEnumTypeByName(name), nullptr) << name;
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    const Descriptor* device = pool->FindMessageTypeByName("hx_rest_server.IOSDevice");
    ASSERT_NE(device, nullptr);
    // The addresses are compared, not the contents. The factory must hand out the very default
    // instance of the compiled class, which shows that a message created by name is the generated
    // type and not a dynamic one built from the descriptor.
    EXPECT_EQ(factory->GetPrototype(device), &hx_rest_server::IOSDevice::default_instance());
}

TEST(RestSchema, EnumHelpers)
{
    using hx_rest_server::NoConcurrentRunKey;
    // 13 lies between two valid values, so a plain range check from minimum to maximum would
    // accept it. The pair 13 and 14 shows that the generated function tests the individual values.
    EXPECT_FALSE(hx_rest_server::NoConcurrentRunKey_IsValid(13));
    EXPECT_TRUE(hx_rest_server::NoConcurrentRunKey_IsValid(14));
    EXPECT_EQ(hx_rest_server::NoConcurrentRunKey_Name(hx_rest_server::DEP_SYNC_KEY), "DEP_SYNC_KEY");
    NoConcurrentRunKey key {};
    // Parse takes the exact value name and reports failure through its return value, not through
    // key. The assertion stops the test on failure, since key would then still hold the zero it
    // was initialized with.
    ASSERT_TRUE(hx_rest_server::NoConcurrentRunKey_Parse("DUPLICATE_FS_SYNC_KEY", &key));
    EXPECT_EQ(key, 16);
    // MAX is the highest value, not the number of values. The two happen to agree here, because
    // the enum starts at 0 and leaves out one number.
    EXPECT_EQ(hx_rest_server::NoConcurrentRunKey_MAX, 16);

    // Nested enums keep an alias inside their outer class.
    EXPECT_EQ(hx_rest_server::IOSDevice::NUM_DEFAULT_INVENTORY_COLUMNS, 8);
    EXPECT_TRUE(hx_rest_server::IOSDevice::Columns_IsValid(8));
    EXPECT_EQ(hx_rest_server::IOSAppLink::Type_Name(hx_rest_server::IOSAppLink::OSX_APP), "OSX_APP");
    // MIN and MAX are taken by value: IOS_APP is 1 and UNIVERSAL_APP is 4. The out-of-order
    // declaration of OSX_APP and BOOK between them makes no difference.
    EXPECT_EQ(hx_rest_server::IOSAppLink::Type_MIN, hx_rest_server::IOSAppLink::IOS_APP);
    EXPECT_EQ(hx_rest_server::IOSAppLink::Type_MAX, hx_rest_server::IOSAppLink::UNIVERSAL_APP);

    // The upload mask is a plain int32 carrying single-bit flags.
    const int mask = hx_rest_server::IOSVPPExcelSpreadsheetUploadResponse::UNKNOWN_APPLINK
        | hx_rest_server::IOSVPPExcelSpreadsheetUploadResponse::DATA_ERROR;
    // 1 | 4 is 5, which confirms that the flags share no bit and that either can be recovered from
    // the mask with a bitwise and.
    EXPECT_EQ(mask, 5);
    // 2 is the unused bit between the two flags. The validity function judges single declared
    // values, so it is no test for a mask: the combined value 5 is not a declared value either.
    EXPECT_FALSE(hx_rest_server::IOSVPPExcelSpreadsheetUploadResponse::UploadResultMask_IsValid(2));
}
