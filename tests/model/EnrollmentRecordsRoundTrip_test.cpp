// Round-trip rows of the MDM, enrollment and Android records.

#include "RecordRoundTrip.h"

#include "model/HXIActivationLockByPassCode.h"
#include "model/HXIActivationLockRequest.h"
#include "model/HXIAndroidBasePolicy.h"
#include "model/HXIAndroidClient.h"
#include "model/HXIAndroidEnterprise.h"
#include "model/HXIAndroidPolicy.h"
#include "model/HXIAxMDevice.h"
#include "model/HXIBackgroundTask.h"
#include "model/HXIBetaEnrollmentToken.h"
#include "model/HXIChromebookClient.h"
#include "model/HXICommands.h"
#include "model/HXIDEPAccount.h"
#include "model/HXIDEPDevice.h"
#include "model/HXIDEPProfile.h"
#include "model/HXIFileVault2Configuration.h"
#include "model/HXIGoogleServiceAccount.h"
#include "model/HXIMDMClient.h"
#include "model/HXIMDMUser.h"

#include <vector>

namespace {

void storeAgain(HXIAndroidEnterprise& r);
void storeAgain(HXIAndroidPolicy& r);
void storeAgain(HXIAndroidBasePolicy& r);
void storeAgain(HXIAndroidClient& r);
void storeAgain(HXIGoogleServiceAccount& r);
void storeAgain(HXIChromebookClient& r);
void storeAgain(HXIDEPProfile& r);
void storeAgain(HXIDEPAccount& r);
void storeAgain(HXIDEPDevice& r);
void storeAgain(HXIBetaEnrollmentToken& r);
void storeAgain(HXIAxMDevice& r);
void storeAgain(HXIMDMClient& r);
void storeAgain(HXIMDMUser& r);
void storeAgain(HXICommands& r);
void storeAgain(HXIActivationLockByPassCode& r);
void storeAgain(HXIActivationLockRequest& r);
void storeAgain(HXIFileVault2Configuration& r);
void storeAgain(HXIBackgroundTask& r);

void storeAgain(HXIAndroidEnterprise& r)
{
    r.setDisplay_name(r.getDisplay_name());
    r.setEnterprise_name(r.getEnterprise_name());
    r.setDisabled(r.getDisabled());
    r.setUpstream_definition(r.getUpstream_definition());
    r.setManaged_by(r.getManaged_by());
}

void storeAgain(HXIAndroidPolicy& r)
{
    r.setPolicy_id(r.getPolicy_id());
    r.setPolicy_content(r.getPolicy_content());
    {
        auto nested = r.getEnterprise();
        storeAgain(nested);
        r.setEnterprise(nested);
    }
}

void storeAgain(HXIAndroidBasePolicy& r)
{
    r.setPolicy_id(r.getPolicy_id());
    r.setPolicy_content(r.getPolicy_content());
    {
        auto nested = r.getEnterprise();
        storeAgain(nested);
        r.setEnterprise(nested);
    }
    r.setDisplay_name(r.getDisplay_name());
    r.setCustomization_enabled(r.getCustomization_enabled());
    r.setDefault_app_update_mode(r.getDefault_app_update_mode());
    r.setSynced_with_google(r.getSynced_with_google());
}

void storeAgain(HXIAndroidClient& r)
{
    r.setSerial_number(r.getSerial_number());
    r.setDevice_id(r.getDevice_id());
    r.setGcm_registration_id(r.getGcm_registration_id());
    r.setHalvex_model_number(r.getHalvex_model_number());
    r.setHalvex_client_version(r.getHalvex_client_version());
    r.setByod(r.getByod());
    r.setDevice_state(r.getDevice_state());
    r.setEncrypted(r.getEncrypted());
    r.setDevice_brand(r.getDevice_brand());
    r.setImei(r.getImei());
    r.setMeid(r.getMeid());
    r.setNetwork_operator(r.getNetwork_operator());
    {
        auto nested = r.getBase_policy();
        storeAgain(nested);
        r.setBase_policy(nested);
    }
    {
        auto nested = r.getApplied_policy();
        storeAgain(nested);
        r.setApplied_policy(nested);
    }
    r.setEmm_name(r.getEmm_name());
    r.setLost_mode_status(r.getLost_mode_status());
    r.setLost_mode_updated(r.getLost_mode_updated());
    r.setLast_policy_sync_time(r.getLast_policy_sync_time());
    r.setLast_status_report_time(r.getLast_status_report_time());
}

void storeAgain(HXIGoogleServiceAccount& r)
{
    r.setDelegated(r.getDelegated());
    r.setOauth_data(r.getOauth_data());
    r.setLast_sync(r.getLast_sync());
    r.setStatus(r.getStatus());
    r.setStatus_text(r.getStatus_text());
}

void storeAgain(HXIChromebookClient& r)
{
    r.setSerial_number(r.getSerial_number());
    r.setDevice_id(r.getDevice_id());
    r.setGcm_registration_id(r.getGcm_registration_id());
    r.setHalvex_client_version(r.getHalvex_client_version());
    r.setStatus(r.getStatus());
    r.setAnnotatedUser(r.getAnnotatedUser());
    r.setAnnotatedAssetId(r.getAnnotatedAssetId());
    r.setAnnotatedLocation(r.getAnnotatedLocation());
    r.setLastSync(r.getLastSync());
    r.setModel(r.getModel());
    r.setLastEnrollmentTime(r.getLastEnrollmentTime());
    r.setOrgUnitPath(r.getOrgUnitPath());
    r.setBootMode(r.getBootMode());
    r.setFirmwareVersion(r.getFirmwareVersion());
    r.setMeid(r.getMeid());
    r.setNotes(r.getNotes());
    r.setOrderNumber(r.getOrderNumber());
    r.setPlatformVersion(r.getPlatformVersion());
    r.setSupportEndDate(r.getSupportEndDate());
    r.setWillAutoRenew(r.getWillAutoRenew());
}

void storeAgain(HXIDEPProfile& r)
{
    r.setProfile_name(r.getProfile_name());
    r.setUrl(r.getUrl());
    r.setAllow_pairing(r.getAllow_pairing());
    r.setIs_supervised(r.getIs_supervised());
    r.setIs_mandatory(r.getIs_mandatory());
    r.setIs_mdm_removable(r.getIs_mdm_removable());
    r.setSupport_phone_number(r.getSupport_phone_number());
    r.setSupport_email_address(r.getSupport_email_address());
    r.setOrg_magic(r.getOrg_magic());
    // "anchor_certs" holds a list of texts, which its text accessors do not read.
    // "supervising_host_certs" holds a list of texts, which its text accessors do not read.
    // "skip_setup_items" holds a list of texts, which its text accessors do not read.
    r.setDepartment(r.getDepartment());
    r.setAwait_device_configured(r.getAwait_device_configured());
    r.setAccount_setup_info(r.getAccount_setup_info());
    r.setIs_multi_user(r.getIs_multi_user());
    r.setAuto_advance_setup(r.getAuto_advance_setup());
    r.setActivation_lock(r.getActivation_lock());
    r.setAllow_activation_lock_if_bypass_code_is_available(r.getAllow_activation_lock_if_bypass_code_is_available());
    r.setActivation_lock_lost_message(r.getActivation_lock_lost_message());
    r.setNaming_prefix(r.getNaming_prefix());
    r.setNaming_use_serial(r.getNaming_use_serial());
    r.setNaming_use_auth(r.getNaming_use_auth());
    r.setNaming_template(r.getNaming_template());
    r.setNaming_policy_new_devices(r.getNaming_policy_new_devices());
    r.setNaming_policy_existing_devices_same_auth_username(r.getNaming_policy_existing_devices_same_auth_username());
    r.setNaming_policy_existing_devices_new_auth_username(r.getNaming_policy_existing_devices_new_auth_username());
    r.setMaximum_resident_users(r.getMaximum_resident_users());
    r.setLanguage(r.getLanguage());
    r.setRegion(r.getRegion());
    r.setAuto_assign(r.getAuto_assign());
    r.setCustom_enrollment(r.getCustom_enrollment());
    r.setMinimum_macos_version(r.getMinimum_macos_version());
    r.setMinimum_ios_version(r.getMinimum_ios_version());
    r.setMinimum_visionos_version(r.getMinimum_visionos_version());
    r.setPlatform_sso_mode(r.getPlatform_sso_mode());
    r.setPlatform_sso_package_revision_id(r.getPlatform_sso_package_revision_id());
    r.setRequired_macos_beta_program(r.getRequired_macos_beta_program());
    r.setRequired_ios_beta_program(r.getRequired_ios_beta_program());
    r.setRequired_visionos_beta_program(r.getRequired_visionos_beta_program());
    r.setSetup_requires_approval(r.getSetup_requires_approval());
    r.setRequired_macos_build(r.getRequired_macos_build());
    r.setRequired_ios_build(r.getRequired_ios_build());
    r.setRequired_visionos_build(r.getRequired_visionos_build());
    r.setDo_not_use_profile_from_backup(r.getDo_not_use_profile_from_backup());
    r.setProfile_uuid(r.getProfile_uuid());
}

void storeAgain(HXIDEPAccount& r)
{
    r.set_token(r.get_token());
    r.setCursor(r.getCursor());
    r.setAccess_token_expiry(r.getAccess_token_expiry());
    r.setServer_name(r.getServer_name());
    r.setServer_uuid(r.getServer_uuid());
    r.setFacilitator_id(r.getFacilitator_id());
    r.setOrg_name(r.getOrg_name());
    r.setOrg_email(r.getOrg_email());
    r.setOrg_phone(r.getOrg_phone());
    r.setOrg_address(r.getOrg_address());
    r.setUsed_for_sis_extraction(r.getUsed_for_sis_extraction());
    r.setOrg_type(r.getOrg_type());
    r.setOrg_version(r.getOrg_version());
    r.setAuth_token(r.getAuth_token());
    r.setOrg_id_hash(r.getOrg_id_hash());
    r.setOrg_id(r.getOrg_id());
    r.setManaged(r.getManaged());
    r.setAsm_created_date(r.getAsm_created_date());
    r.setAsm_updated_date(r.getAsm_updated_date());
    r.setAsm_server_type(r.getAsm_server_type());
    {
        auto list = r.getAccounts();
        for (auto& element : list)
            storeAgain(element);
        r.setAccounts(list);
    }
}

void storeAgain(HXIDEPDevice& r)
{
    {
        auto nested = r.getAccount();
        storeAgain(nested);
        r.setAccount(nested);
    }
    r.setSerial_number(r.getSerial_number());
    r.setModel(r.getModel());
    r.setDescription(r.getDescription());
    r.setColor(r.getColor());
    r.setAsset_tag(r.getAsset_tag());
    r.setProfile_status(r.getProfile_status());
    {
        auto nested = r.getProfile();
        storeAgain(nested);
        r.setProfile(nested);
    }
    r.setProfile_assign_time(r.getProfile_assign_time());
    r.setProfile_push_time(r.getProfile_push_time());
    r.setDevice_assigned_date(r.getDevice_assigned_date());
    r.setDevice_assigned_by(r.getDevice_assigned_by());
    r.setClient(r.getClient());
    r.setOs(r.getOs());
    r.setDevice_family(r.getDevice_family());
    r.setExcluded_from_auto_assignment(r.getExcluded_from_auto_assignment());
}

void storeAgain(HXIBetaEnrollmentToken& r)
{
    r.setOs(r.getOs());
    r.setTitle(r.getTitle());
    r.setToken(r.getToken());
    r.setOrg_name(r.getOrg_name());
    {
        auto nested = r.getAccount();
        storeAgain(nested);
        r.setAccount(nested);
    }
}

void storeAgain(HXIAxMDevice& r)
{
    {
        auto nested = r.getDep_device();
        storeAgain(nested);
        r.setDep_device(nested);
    }
    r.setAsm_id(r.getAsm_id());
    r.setAdded_to_org_date(r.getAdded_to_org_date());
    r.setWifi_mac_address(r.getWifi_mac_address());
    r.setBluetooth_mac_address(r.getBluetooth_mac_address());
    r.setEthernet_mac_address(r.getEthernet_mac_address());
    r.setImei(r.getImei());
    r.setMeid(r.getMeid());
    r.setEid(r.getEid());
    r.setOrder_date(r.getOrder_date());
    r.setOrder_number(r.getOrder_number());
    r.setPart_number(r.getPart_number());
    r.setProduct_family(r.getProduct_family());
    r.setProduct_type(r.getProduct_type());
    r.setPurchase_source_type(r.getPurchase_source_type());
    r.setPurchase_source_id(r.getPurchase_source_id());
    r.setDevice_capacity(r.getDevice_capacity());
    r.setAsm_status(r.getAsm_status());
    r.setAsm_updated_date(r.getAsm_updated_date());
    r.setApple_care_contract_cancel_datetime(r.getApple_care_contract_cancel_datetime());
    r.setApple_care_start_datetime(r.getApple_care_start_datetime());
    r.setApple_care_end_datetime(r.getApple_care_end_datetime());
    r.setApple_care_is_renewable(r.getApple_care_is_renewable());
    r.setApple_care_is_canceled(r.getApple_care_is_canceled());
    r.setApple_care_description(r.getApple_care_description());
    r.setApple_care_agreement_number(r.getApple_care_agreement_number());
    r.setApple_care_status(r.getApple_care_status());
    r.setApple_care_payment_type(r.getApple_care_payment_type());
    r.setApple_care_last_fetch_datetime(r.getApple_care_last_fetch_datetime());
}

void storeAgain(HXIMDMClient& r)
{
    r.setClient(r.getClient());
    r.setUdid(r.getUdid());
    r.setManifest(r.getManifest());
    r.setLocked_manifest(r.getLocked_manifest());
    r.setBootstrap_token(r.getBootstrap_token());
    r.setAwaiting_initial_command(r.getAwaiting_initial_command());
    r.setNeeds_renaming_from_dep(r.getNeeds_renaming_from_dep());
    r.setShared_device_configuration(r.getShared_device_configuration());
    r.setIs_apps_self_heal_postponed(r.getIs_apps_self_heal_postponed());
    r.setLast_inventory_scheduled(r.getLast_inventory_scheduled());
}

void storeAgain(HXIMDMUser& r)
{
    {
        auto nested = r.getMdm_client();
        storeAgain(nested);
        r.setMdm_client(nested);
    }
    r.setPush_magic(r.getPush_magic());
    r.setToken(r.getToken());
    r.setUnlock_token(r.getUnlock_token());
    r.setUser(r.getUser());
    r.setUserID(r.getUserID());
    r.setLong_name(r.getLong_name());
    r.setCommand_queue(r.getCommand_queue());
    r.setProfile_catalog(r.getProfile_catalog());
    r.setApp_catalog(r.getApp_catalog());
    r.setLast_network_login(r.getLast_network_login());
    r.setNetwork_tether_error(r.getNetwork_tether_error());
    r.setDdm_declaration_items(r.getDdm_declaration_items());
}

void storeAgain(HXICommands& r)
{
    {
        auto nested = r.getUser();
        storeAgain(nested);
        r.setUser(nested);
    }
    r.setCommand_uuid(r.getCommand_uuid());
    r.setRequest_type(r.getRequest_type());
    r.setStatus(r.getStatus());
    r.setCreation_date(r.getCreation_date());
    r.setResponse_date(r.getResponse_date());
    r.setError_msg(r.getError_msg());
    r.setProfile_id(r.getProfile_id());
    r.setProfile_checksum(r.getProfile_checksum());
    r.setProfile_displayname(r.getProfile_displayname());
    r.setApp_link_id(r.getApp_link_id());
    r.setEnterprise_app_id(r.getEnterprise_app_id());
    r.setMedia_id(r.getMedia_id());
    r.setBundle_identifier(r.getBundle_identifier());
    r.setRedemption_code(r.getRedemption_code());
    r.setSettings_items(r.getSettings_items());
    r.setPost_response_data(r.getPost_response_data());
    r.setVpp_organization_id(r.getVpp_organization_id());
}

void storeAgain(HXIActivationLockByPassCode& r)
{
    r.setDevice(r.getDevice());
    r.setUdid(r.getUdid());
    r.setSerial_number(r.getSerial_number());
    r.setMeid(r.getMeid());
    r.setImei(r.getImei());
    r.setImei2(r.getImei2());
    r.setProduct_name(r.getProduct_name());
    r.setCode(r.getCode());
    r.setMdm_code(r.getMdm_code());
    r.setEscrow_key(r.getEscrow_key());
    r.setStatus(r.getStatus());
    r.setActivation_lock_setting(r.getActivation_lock_setting());
    r.setLast_update(r.getLast_update());
}

void storeAgain(HXIActivationLockRequest& r)
{
    r.setDevice(r.getDevice());
    r.setUdid(r.getUdid());
    r.setResponse_status(r.getResponse_status());
    r.setRequested_at(r.getRequested_at());
}

void storeAgain(HXIFileVault2Configuration& r)
{
    r.setDisplay_name(r.getDisplay_name());
    r.setDescription(r.getDescription());
    r.setType(r.getType());
    r.setRecovery_key_certificate(r.getRecovery_key_certificate());
    r.setInstitutional_bundle(r.getInstitutional_bundle());
}

void storeAgain(HXIBackgroundTask& r)
{
    r.setDevice(r.getDevice());
    r.setIdentifier(r.getIdentifier());
    r.setPath(r.getPath());
    r.setCode_signature(r.getCode_signature());
    r.setState(r.getState());
    r.setType(r.getType());
    r.setUid(r.getUid());
    r.setLaunchd_checksum(r.getLaunchd_checksum());
    r.setLaunchd_label(r.getLaunchd_label());
    r.setLaunchd_program(r.getLaunchd_program());
    r.setLaunchd_program_arguments(r.getLaunchd_program_arguments());
}

QMap<QString, bool> presence(const HXIAndroidEnterprise& r)
{
    (void)r;
    return {};
}

QMap<QString, bool> presence(const HXIAndroidPolicy& r)
{
    (void)r;
    return {};
}

QMap<QString, bool> presence(const HXIAndroidBasePolicy& r)
{
    (void)r;
    return {};
}

QMap<QString, bool> presence(const HXIAndroidClient& r)
{
    return {
        {QStringLiteral("device_id"), r.hasDevice_id()},
        {QStringLiteral("serial_number"), r.hasSerial_number()},
        {QStringLiteral("halvex_model_number"), r.hasHalvex_model_number()},
        {QStringLiteral("halvex_client_version"), r.hasHalvex_client_version()},
        {QStringLiteral("encrypted"), r.hasEncrypted()},
        {QStringLiteral("device_brand"), r.hasDevice_brand()},
        {QStringLiteral("imei"), r.hasImei()},
        {QStringLiteral("meid"), r.hasMeid()},
        {QStringLiteral("network_operator"), r.hasNetwork_operator()},
        {QStringLiteral("base_policy"), r.hasBase_policy()},
        {QStringLiteral("applied_policy"), r.hasApplied_policy()},
        {QStringLiteral("lost_mode_status"), r.hasLost_mode_status()},
        {QStringLiteral("lost_mode_updated"), r.hasLost_mode_updated()},
        {QStringLiteral("last_policy_sync_time"), r.hasLast_policy_sync_time()},
        {QStringLiteral("last_status_report_time"), r.hasLast_status_report_time()},
    };
}

QMap<QString, bool> presence(const HXIGoogleServiceAccount& r)
{
    return {
        {QStringLiteral("last_sync"), r.hasLast_sync()},
        {QStringLiteral("status_text"), r.hasStatus_text()},
    };
}

QMap<QString, bool> presence(const HXIChromebookClient& r)
{
    return {
        {QStringLiteral("device_id"), r.hasDevice_id()},
        {QStringLiteral("serial_number"), r.hasSerial_number()},
        {QStringLiteral("gcm_registration_id"), r.hasGcm_registration_id()},
        {QStringLiteral("halvex_client_version"), r.hasHalvex_client_version()},
        {QStringLiteral("annotatedUser"), r.hasAnnotatedUser()},
        {QStringLiteral("annotatedAssetId"), r.hasAnnotatedAssetId()},
        {QStringLiteral("annotatedLocation"), r.hasAnnotatedLocation()},
        {QStringLiteral("lastSync"), r.hasLastSync()},
        {QStringLiteral("model"), r.hasModel()},
        {QStringLiteral("lastEnrollmentTime"), r.hasLastEnrollmentTime()},
        {QStringLiteral("firmwareVersion"), r.hasFirmwareVersion()},
        {QStringLiteral("meid"), r.hasMeid()},
        {QStringLiteral("notes"), r.hasNotes()},
        {QStringLiteral("orderNumber"), r.hasOrderNumber()},
        {QStringLiteral("platformVersion"), r.hasPlatformVersion()},
        {QStringLiteral("supportEndDate"), r.hasSupportEndDate()},
    };
}

QMap<QString, bool> presence(const HXIDEPProfile& r)
{
    return {
        {QStringLiteral("anchor_certs"), r.hasAnchor_certs()},
        {QStringLiteral("supervising_host_certs"), r.hasSupervising_host_certs()},
        {QStringLiteral("skip_setup_items"), r.hasSkip_setup_items()},
        {QStringLiteral("account_setup_info"), r.hasAccount_setup_info()},
        {QStringLiteral("activation_lock_lost_message"), r.hasActivation_lock_lost_message()},
        {QStringLiteral("naming_prefix"), r.hasNaming_prefix()},
        {QStringLiteral("naming_template"), r.hasNaming_template()},
        {QStringLiteral("minimum_macos_version"), r.hasMinimum_macos_version()},
        {QStringLiteral("minimum_ios_version"), r.hasMinimum_ios_version()},
        {QStringLiteral("minimum_visionos_version"), r.hasMinimum_visionos_version()},
        {QStringLiteral("platform_sso_package_revision_id"), r.hasPlatform_sso_package_revision_id()},
        {QStringLiteral("required_macos_beta_program"), r.hasRequired_macos_beta_program()},
        {QStringLiteral("required_ios_beta_program"), r.hasRequired_ios_beta_program()},
        {QStringLiteral("required_visionos_beta_program"), r.hasRequired_visionos_beta_program()},
        {QStringLiteral("required_macos_build"), r.hasRequired_macos_build()},
        {QStringLiteral("required_ios_build"), r.hasRequired_ios_build()},
        {QStringLiteral("required_visionos_build"), r.hasRequired_visionos_build()},
    };
}

QMap<QString, bool> presence(const HXIDEPAccount& r)
{
    return {
        {QStringLiteral("cursor"), r.hasCursor()},
        {QStringLiteral("access_token_expiry"), r.hasAccess_token_expiry()},
        {QStringLiteral("server_name"), r.hasServer_name()},
        {QStringLiteral("server_uuid"), r.hasServer_uuid()},
        {QStringLiteral("facilitator_id"), r.hasFacilitator_id()},
        {QStringLiteral("org_name"), r.hasOrg_name()},
        {QStringLiteral("org_email"), r.hasOrg_email()},
        {QStringLiteral("org_phone"), r.hasOrg_phone()},
        {QStringLiteral("org_address"), r.hasOrg_address()},
        {QStringLiteral("org_type"), r.hasOrg_type()},
        {QStringLiteral("org_version"), r.hasOrg_version()},
        {QStringLiteral("auth_token"), r.hasAuth_token()},
        {QStringLiteral("org_id_hash"), r.hasOrg_id_hash()},
        {QStringLiteral("org_id"), r.hasOrg_id()},
        {QStringLiteral("asm_created_date"), r.hasAsm_created_date()},
        {QStringLiteral("asm_updated_date"), r.hasAsm_updated_date()},
        {QStringLiteral("asm_server_type"), r.hasAsm_server_type()},
    };
}

QMap<QString, bool> presence(const HXIDEPDevice& r)
{
    return {
        {QStringLiteral("account"), r.hasAccount()},
        {QStringLiteral("asset_tag"), r.hasAsset_tag()},
        {QStringLiteral("profile"), r.hasProfile()},
        {QStringLiteral("profile_assign_time"), r.hasProfile_assign_time()},
        {QStringLiteral("profile_push_time"), r.hasProfile_push_time()},
        {QStringLiteral("device_assigned_date"), r.hasDevice_assigned_date()},
        {QStringLiteral("device_assigned_by"), r.hasDevice_assigned_by()},
        {QStringLiteral("client"), r.hasClient()},
        {QStringLiteral("os"), r.hasOs()},
        {QStringLiteral("device_family"), r.hasDevice_family()},
    };
}

QMap<QString, bool> presence(const HXIBetaEnrollmentToken& r)
{
    return {
        {QStringLiteral("os"), r.hasOs()},
        {QStringLiteral("title"), r.hasTitle()},
        {QStringLiteral("token"), r.hasToken()},
        {QStringLiteral("org_name"), r.hasOrg_name()},
        {QStringLiteral("account"), r.hasAccount()},
    };
}

QMap<QString, bool> presence(const HXIAxMDevice& r)
{
    return {
        {QStringLiteral("asm_id"), r.hasAsm_id()},
        {QStringLiteral("added_to_org_date"), r.hasAdded_to_org_date()},
        {QStringLiteral("wifi_mac_address"), r.hasWifi_mac_address()},
        {QStringLiteral("bluetooth_mac_address"), r.hasBluetooth_mac_address()},
        {QStringLiteral("ethernet_mac_address"), r.hasEthernet_mac_address()},
        {QStringLiteral("imei"), r.hasImei()},
        {QStringLiteral("meid"), r.hasMeid()},
        {QStringLiteral("eid"), r.hasEid()},
        {QStringLiteral("order_date"), r.hasOrder_date()},
        {QStringLiteral("order_number"), r.hasOrder_number()},
        {QStringLiteral("part_number"), r.hasPart_number()},
        {QStringLiteral("product_family"), r.hasProduct_family()},
        {QStringLiteral("product_type"), r.hasProduct_type()},
        {QStringLiteral("purchase_source_type"), r.hasPurchase_source_type()},
        {QStringLiteral("purchase_source_id"), r.hasPurchase_source_id()},
        {QStringLiteral("device_capacity"), r.hasDevice_capacity()},
        {QStringLiteral("asm_status"), r.hasAsm_status()},
        {QStringLiteral("asm_updated_date"), r.hasAsm_updated_date()},
        {QStringLiteral("apple_care_contract_cancel_datetime"), r.hasApple_care_contract_cancel_datetime()},
        {QStringLiteral("apple_care_start_datetime"), r.hasApple_care_start_datetime()},
        {QStringLiteral("apple_care_end_datetime"), r.hasApple_care_end_datetime()},
        {QStringLiteral("apple_care_is_renewable"), r.hasApple_care_is_renewable()},
        {QStringLiteral("apple_care_is_canceled"), r.hasApple_care_is_canceled()},
        {QStringLiteral("apple_care_description"), r.hasApple_care_description()},
        {QStringLiteral("apple_care_agreement_number"), r.hasApple_care_agreement_number()},
        {QStringLiteral("apple_care_status"), r.hasApple_care_status()},
        {QStringLiteral("apple_care_payment_type"), r.hasApple_care_payment_type()},
        {QStringLiteral("apple_care_last_fetch_datetime"), r.hasApple_care_last_fetch_datetime()},
    };
}

QMap<QString, bool> presence(const HXIMDMClient& r)
{
    return {
        {QStringLiteral("manifest"), r.hasManifest()},
        {QStringLiteral("locked_manifest"), r.hasLocked_manifest()},
        {QStringLiteral("bootstrap_token"), r.hasBootstrap_token()},
        {QStringLiteral("awaiting_initial_command"), r.hasAwaiting_initial_command()},
        {QStringLiteral("shared_device_configuration"), r.hasShared_device_configuration()},
        {QStringLiteral("last_inventory_scheduled"), r.hasLast_inventory_scheduled()},
    };
}

QMap<QString, bool> presence(const HXIMDMUser& r)
{
    return {
        {QStringLiteral("push_magic"), r.hasPush_magic()},
        {QStringLiteral("token"), r.hasToken()},
        {QStringLiteral("unlock_token"), r.hasUnlock_token()},
        {QStringLiteral("user"), r.hasUser()},
        {QStringLiteral("userID"), r.hasUserID()},
        {QStringLiteral("long_name"), r.hasLong_name()},
        {QStringLiteral("command_queue"), r.hasCommand_queue()},
        {QStringLiteral("profile_catalog"), r.hasProfile_catalog()},
        {QStringLiteral("app_catalog"), r.hasApp_catalog()},
        {QStringLiteral("last_network_login"), r.hasLast_network_login()},
        {QStringLiteral("network_tether_error"), r.hasNetwork_tether_error()},
        {QStringLiteral("ddm_declaration_items"), r.hasDdm_declaration_items()},
    };
}

QMap<QString, bool> presence(const HXICommands& r)
{
    return {
        {QStringLiteral("command_uuid"), r.hasCommand_uuid()},
        {QStringLiteral("response_date"), r.hasResponse_date()},
        {QStringLiteral("error_msg"), r.hasError_msg()},
        {QStringLiteral("profile_id"), r.hasProfile_id()},
        {QStringLiteral("profile_checksum"), r.hasProfile_checksum()},
        {QStringLiteral("profile_displayname"), r.hasProfile_displayname()},
        {QStringLiteral("app_link_id"), r.hasApp_link_id()},
        {QStringLiteral("enterprise_app_id"), r.hasEnterprise_app_id()},
        {QStringLiteral("media_id"), r.hasMedia_id()},
        {QStringLiteral("bundle_identifier"), r.hasBundle_identifier()},
        {QStringLiteral("redemption_code"), r.hasRedemption_code()},
        {QStringLiteral("settings_items"), r.hasSettings_items()},
        {QStringLiteral("post_response_data"), r.hasPost_response_data()},
        {QStringLiteral("vpp_organization_id"), r.hasVpp_organization_id()},
    };
}

QMap<QString, bool> presence(const HXIActivationLockByPassCode& r)
{
    return {
        {QStringLiteral("device"), r.hasDevice()},
        {QStringLiteral("serial_number"), r.hasSerial_number()},
        {QStringLiteral("meid"), r.hasMeid()},
        {QStringLiteral("imei"), r.hasImei()},
        {QStringLiteral("imei2"), r.hasImei2()},
        {QStringLiteral("product_name"), r.hasProduct_name()},
        {QStringLiteral("code"), r.hasCode()},
        {QStringLiteral("mdm_code"), r.hasMdm_code()},
        {QStringLiteral("escrow_key"), r.hasEscrow_key()},
        {QStringLiteral("last_update"), r.hasLast_update()},
    };
}

QMap<QString, bool> presence(const HXIActivationLockRequest& r)
{
    return {
        {QStringLiteral("device"), r.hasDevice()},
        {QStringLiteral("response_status"), r.hasResponse_status()},
    };
}

QMap<QString, bool> presence(const HXIFileVault2Configuration& r)
{
    return {
        {QStringLiteral("description"), r.hasDescription()},
        {QStringLiteral("recovery_key_certificate"), r.hasRecovery_key_certificate()},
        {QStringLiteral("institutional_bundle"), r.hasInstitutional_bundle()},
    };
}

QMap<QString, bool> presence(const HXIBackgroundTask& r)
{
    (void)r;
    return {};
}

std::vector<RecordRoundTripCase> enrollmentRecordCases()
{
    return {
        HX_ROUND_TRIP_ROW(HXIAndroidEnterprise),
        HX_ROUND_TRIP_ROW(HXIAndroidPolicy),
        HX_ROUND_TRIP_ROW(HXIAndroidBasePolicy),
        HX_ROUND_TRIP_ROW(HXIAndroidClient),
        HX_ROUND_TRIP_ROW(HXIGoogleServiceAccount),
        HX_ROUND_TRIP_ROW(HXIChromebookClient),
        HX_ROUND_TRIP_ROW(HXIDEPProfile),
        HX_ROUND_TRIP_ROW(HXIDEPAccount),
        HX_ROUND_TRIP_ROW(HXIDEPDevice),
        HX_ROUND_TRIP_ROW(HXIBetaEnrollmentToken),
        HX_ROUND_TRIP_ROW(HXIAxMDevice),
        HX_ROUND_TRIP_ROW(HXIMDMClient),
        HX_ROUND_TRIP_ROW(HXIMDMUser),
        HX_ROUND_TRIP_ROW(HXICommands),
        HX_ROUND_TRIP_ROW(HXIActivationLockByPassCode),
        HX_ROUND_TRIP_ROW(HXIActivationLockRequest),
        HX_ROUND_TRIP_ROW(HXIFileVault2Configuration),
        HX_ROUND_TRIP_ROW(HXIBackgroundTask),
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EnrollmentRecords, RecordRoundTrip, testing::ValuesIn(enrollmentRecordCases()), recordRoundTripName);
