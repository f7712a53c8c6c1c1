// Enum tables of the Apple device records and the MDM, enrollment and Android records, for the
// suites of RecordEnums_test.cpp. The rows are written out from the record descriptions.

#include "RecordEnumTable.h"

#include "model/HXIActivationLockByPassCode.h"
#include "model/HXIAndroidClient.h"
#include "model/HXIAndroidEnterprise.h"
#include "model/HXIAppleAccount.h"
#include "model/HXIAxMDevice.h"
#include "model/HXIBackgroundTask.h"
#include "model/HXIChromebookClient.h"
#include "model/HXICommands.h"
#include "model/HXIDEPAccount.h"
#include "model/HXIDEPDevice.h"
#include "model/HXIDEPProfile.h"
#include "model/HXIFileVault2Configuration.h"
#include "model/HXIGoogleServiceAccount.h"
#include "model/HXIIOSClient.h"
#include "model/HXIIOSDeviceSystemHealth.h"
#include "model/HXIIOSSecurity.h"
#include "model/HXIIOSSoftwareUpdateSettings.h"
#include "model/HXIMDMClient.h"

#include <string>

namespace {

std::vector<IntEnumCase> deviceIntEnumCases()
{
    return {
    INT_ENUM(HXIIOSSecurity, Fde_support, "fde_support", {
        {0, "FDE not supported", 0},
        {1, "FDE supported", 1},
        {2, "FDE supported but not manageable", 2},
    }),
    INT_ENUM(HXIIOSSecurity, Fde_halvex_recovery_key, "fde_halvex_recovery_key", {
        {0, "Both", 3},
        {1, "Institutional", 2},
        {2, "None", 0},
        {3, "Personal", 1},
    }),
    INT_ENUM(HXIIOSSoftwareUpdateSettings, Recommendation_cadence, "recommendation_cadence", {
        {0, "All", 0},
        {1, "Newest", 2},
        {2, "Oldest", 1},
    }),
    INT_ENUM(HXIAppleAccount, Account_type, "account_type", {
        {0, "CalDAV", 0},
        {1, "CardDAV", 1},
        {2, "Exchange", 2},
        {3, "Google", 3},
        {4, "Incoming Mail", 5},
        {5, "LDAP", 4},
        {6, "Outgoing Mail", 6},
        {7, "Subscribed Calendar", 7},
    }),
    INT_ENUM(HXIAndroidClient, Device_state, "device_state", {
        {0, "Active", 0},
        {1, "Disabled", 1},
        {2, "Lost", 3},
        {3, "Provisioning", 2},
    }),
    INT_ENUM(HXIAndroidClient, Lost_mode_status, "lost_mode_status", {
        {0, "Disabled by admin", 1},
        {1, "Disabled by device", 2},
        {2, "Enabled", 0},
    }),
    INT_ENUM(HXIGoogleServiceAccount, Status, "status", {
        {0, "Authentication Error", 2},
        {1, "Success", 1},
        {2, "SynchronizationError", 3},
        {3, "Unknown", 0},
    }),
    INT_ENUM(HXIDEPProfile, Activation_lock, "activation_lock", {
        {0, "ADE", 2},
        {1, "Disabled", 0},
        {2, "iCloud", 1},
    }),
    INT_ENUM(HXIDEPProfile, Naming_policy_new_devices, "naming_policy_new_devices", {
        {0, "not rename", 0},
        {1, "use template", 1},
    }),
    INT_ENUM(HXIDEPProfile, Naming_policy_existing_devices_same_auth_username, "naming_policy_existing_devices_same_auth_username", {
        {0, "not rename", 0},
        {1, "use client name", 1},
        {2, "use template", 2},
    }),
    INT_ENUM(HXIDEPProfile, Naming_policy_existing_devices_new_auth_username, "naming_policy_existing_devices_new_auth_username", {
        {0, "not rename", 0},
        {1, "use client name", 1},
        {2, "use template", 2},
    }),
    INT_ENUM(HXIDEPProfile, Platform_sso_mode, "platform_sso_mode", {
        {0, "Off", 0},
        {1, "PSSO during Automated Device Enrollment", 1},
        {2, "PSSO for unattended device enrollment", 2},
    }),
    INT_ENUM(HXIDEPAccount, Asm_server_type, "asm_server_type", {
        {0, "APPLE_CONFIGURATOR", 1},
        {1, "APPLE_MDM", 2},
        {2, "MDM", 0},
    }),
    INT_ENUM(HXIAxMDevice, Purchase_source_type, "purchase_source_type", {
        {0, "Apple", 0},
        {1, "Manually Added", 2},
        {2, "Reseller", 1},
    }),
    INT_ENUM(HXIAxMDevice, Apple_care_status, "apple_care_status", {
        {0, "Active", 0},
        {1, "Inactive", 1},
    }),
    INT_ENUM(HXIAxMDevice, Apple_care_payment_type, "apple_care_payment_type", {
        {0, "ABE Subscription", 0},
        {1, "None", 3},
        {2, "Paid Up Front", 1},
        {3, "Subscription", 2},
    }),
    INT_ENUM(HXIMDMClient, Needs_renaming_from_dep, "needs_renaming_from_dep", {
        {0, "existing device", 2},
        {1, "new device", 1},
        {2, "not rename", 0},
        {3, "placeholder", 3},
    }),
    INT_ENUM(HXICommands, Status, "status", {
        {0, "Acknowledged", 1},
        {1, "CommandFormatError", 3},
        {2, "Error", 2},
        {3, "NotNow", 4},
        {4, "NotSent", 0},
        {5, "Sent", 5},
    }),
    INT_ENUM(HXIActivationLockByPassCode, Status, "status", {
        {0, "MDM Code", 4},
        {1, "MDM Code and Empty iCloud Code", 5},
        {2, "MDM Code and iCloud Code", 6},
        {3, "Removed", 2},
        {4, "Retrieved Empty iCloud Code", 3},
        {5, "Retrieved iCloud Code", 1},
        {6, "Unknown", 0},
    }),
    INT_ENUM(HXIActivationLockByPassCode, Activation_lock_setting, "activation_lock_setting", {
        {0, "Allowed via iCloud", 3},
        {1, "Disabled", 1},
        {2, "Enabled via ADE", 2},
        {3, "Unknown", 0},
    }),
    INT_ENUM(HXIFileVault2Configuration, Type, "type", {
        {0, "Institutional", 1},
        {1, "Personal", 0},
        {2, "Personal and Institutional", 2},
    }),
    INT_ENUM(HXIBackgroundTask, State, "state", {
        {0, "enabled", 1},
        {1, "not-found", 3},
        {2, "not-registered", 0},
        {3, "requires-approval", 2},
    }),
    INT_ENUM(HXIBackgroundTask, Type, "type", {
        {0, "agent", 1},
        {1, "app", 3},
        {2, "daemon", 0},
        {3, "login-item", 2},
        {4, "user-item", 4},
    }),
    };
}

std::vector<TextEnumCase> deviceTextEnumCases()
{
    return {
    TEXT_ENUM(HXIIOSClient, Mdm_enrollment_type, "mdm_enrollment_type", {
        {0, "Device enrollment", "device"},
        {1, "Device is supervised", "supervised"},
        {2, "Device isn't enrolled", "none"},
        {3, "User enrollment", "user"},
    }),
    TEXT_ENUM(HXIIOSClient, Enhanced_logging_status, "enhanced_logging_status", {
        {0, "Cancelled", "cancelled"},
        {1, "Collecting", "collecting"},
        {2, "Declined", "declined"},
        {3, "Failed", "failed"},
        {4, "Finished", "finished"},
        {5, "Follow up question", "follow-up-question"},
        {6, "None", "none"},
        {7, "Upload consent", "upload-consent"},
        {8, "Uploading", "uploading"},
        {9, "Waiting for consent", "waiting-for-consent"},
    }),
    TEXT_ENUM(HXIIOSSecurity, External_boot_level, "external_boot_level", {
        {0, "allowed", "allowed"},
        {1, "disallowed", "disallowed"},
        {2, "not supported", "not supported"},
    }),
    TEXT_ENUM(HXIIOSSecurity, Secure_boot_level, "secure_boot_level", {
        {0, "full", "full"},
        {1, "medium", "medium"},
        {2, "not supported", "not supported"},
        {3, "off", "off"},
    }),
    TEXT_ENUM(HXIIOSSecurity, Bootstrap_token_allowed_for_authentication, "bootstrap_token_allowed_for_authentication", {
        {0, "allowed", "allowed"},
        {1, "disallowed", "disallowed"},
        {2, "not supported", "not supported"},
    }),
    TEXT_ENUM(HXIIOSDeviceSystemHealth, Baseband, "baseband", {
        {0, "Error", "error"},
        {1, "OK", "ok"},
    }),
    TEXT_ENUM(HXIIOSDeviceSystemHealth, Camera, "camera", {
        {0, "Error", "error"},
        {1, "Non-genuine", "non-genuine"},
        {2, "OK", "ok"},
    }),
    TEXT_ENUM(HXIIOSDeviceSystemHealth, Display, "display", {
        {0, "Error", "error"},
        {1, "Non-genuine", "non-genuine"},
        {2, "OK", "ok"},
    }),
    TEXT_ENUM(HXIIOSDeviceSystemHealth, Face_id, "face_id", {
        {0, "Error", "error"},
        {1, "OK", "ok"},
    }),
    TEXT_ENUM(HXIIOSDeviceSystemHealth, Nfc, "nfc", {
        {0, "Error", "error"},
        {1, "OK", "ok"},
    }),
    TEXT_ENUM(HXIIOSDeviceSystemHealth, Touch_id, "touch_id", {
        {0, "Error", "error"},
        {1, "OK", "ok"},
    }),
    TEXT_ENUM(HXIIOSDeviceSystemHealth, Uwb, "uwb", {
        {0, "Error", "error"},
        {1, "OK", "ok"},
    }),
    TEXT_ENUM(HXIAndroidEnterprise, Managed_by, "managed_by", {
        {0, "Halvex Android Management Service", "hxams"},
        {1, "Service account (legacy)", "legacy"},
    }),
    TEXT_ENUM(HXIChromebookClient, Status, "status", {
        {0, "ACTIVE", "ACTIVE"},
        {1, "DELINQUENT", "DELINQUENT"},
        {2, "DEPROVISIONED", "DEPROVISIONED"},
        {3, "DISABLED", "DISABLED"},
        {4, "INACTIVE", "INACTIVE"},
        {5, "RETURN_ARRIVED", "RETURN_ARRIVED"},
        {6, "RETURN_REQUESTED", "RETURN_REQUESTED"},
        {7, "SHIPPED", "SHIPPED"},
        {8, "UNKNOWN", "UNKNOWN"},
    }),
    TEXT_ENUM(HXIChromebookClient, BootMode, "bootMode", {
        {0, "dev", "dev"},
        {1, "unknown", "unknown"},
        {2, "validated", "validated"},
    }),
    TEXT_ENUM(HXIDEPDevice, Profile_status, "profile_status", {
        {0, "Assigned", "assigned"},
        {1, "Empty", "empty"},
        {2, "Pushed", "pushed"},
    }),
    TEXT_ENUM(HXIAxMDevice, Asm_status, "asm_status", {
        {0, "Assigned", "0"},
        {1, "Unassigned", "1"},
    }),
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(DeviceRecords, IntEnumTable, testing::ValuesIn(deviceIntEnumCases()),
                         [](const testing::TestParamInfo<IntEnumCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(DeviceRecords, TextEnumTable, testing::ValuesIn(deviceTextEnumCases()),
                         [](const testing::TestParamInfo<TextEnumCase>& info) { return std::string(info.param.name); });
