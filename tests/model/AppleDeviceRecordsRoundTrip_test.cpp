// Round-trip rows of the Apple device records.

#include "RecordRoundTrip.h"

#include "model/HXIAppleAccount.h"
#include "model/HXIAppleAccountCalDAV.h"
#include "model/HXIAppleAccountCardDAV.h"
#include "model/HXIAppleAccountExchange.h"
#include "model/HXIAppleAccountGoogle.h"
#include "model/HXIAppleAccountLDAP.h"
#include "model/HXIAppleAccountMailIncoming.h"
#include "model/HXIAppleAccountMailOutgoing.h"
#include "model/HXIAppleAccountSubscribedCalendar.h"
#include "model/HXIAppleCertificate.h"
#include "model/HXIAppleMedia.h"
#include "model/HXIAppleProfile.h"
#include "model/HXIIOSAccessibilitySettings.h"
#include "model/HXIIOSCarrier.h"
#include "model/HXIIOSClient.h"
#include "model/HXIIOSDeviceSystemHealth.h"
#include "model/HXIIOSPasscode.h"
#include "model/HXIIOSProfilePasscode.h"
#include "model/HXIIOSProfileRestrictions.h"
#include "model/HXIIOSRestrictions.h"
#include "model/HXIIOSSecurity.h"
#include "model/HXIIOSServiceSubscription.h"
#include "model/HXIIOSSoftwareUpdateSettings.h"
#include "model/HXIIOSUser.h"

#include <vector>

namespace {

// Builds one parameterized test case for each Apple device record type and hands the list to the
// RecordRoundTrip suite. Each type has two overloads: storeAgain passes its getters' values back
// through the matching setters, and presence collects its has accessors into a map keyed by field
// name. Container records descend into the records they hold, and account records go through the
// shared account overload first. These declarations come first because ordinary name lookup sees
// only what is already declared, and the client overload calls overloads defined further down. A
// new record type needs a declaration, both overloads and a row in the case list.
void storeAgain(HXIAppleCertificate& r);
void storeAgain(HXIAppleMedia& r);
void storeAgain(HXIAppleProfile& r);
void storeAgain(HXIIOSClient& r);
void storeAgain(HXIIOSSecurity& r);
void storeAgain(HXIIOSDeviceSystemHealth& r);
void storeAgain(HXIIOSAccessibilitySettings& r);
void storeAgain(HXIIOSSoftwareUpdateSettings& r);
void storeAgain(HXIIOSPasscode& r);
void storeAgain(HXIIOSRestrictions& r);
void storeAgain(HXIIOSProfilePasscode& r);
void storeAgain(HXIIOSProfileRestrictions& r);
void storeAgain(HXIIOSCarrier& r);
void storeAgain(HXIIOSServiceSubscription& r);
void storeAgain(HXIIOSUser& r);
void storeAgain(HXIAppleAccount& r);
void storeAgain(HXIAppleAccountCalDAV& r);
void storeAgain(HXIAppleAccountCardDAV& r);
void storeAgain(HXIAppleAccountExchange& r);
void storeAgain(HXIAppleAccountGoogle& r);
void storeAgain(HXIAppleAccountLDAP& r);
void storeAgain(HXIAppleAccountMailIncoming& r);
void storeAgain(HXIAppleAccountMailOutgoing& r);
void storeAgain(HXIAppleAccountSubscribedCalendar& r);

// Writes 20 fields back in place, through the reference, so the caller's object is the one
// modified. No has accessor is consulted first, so a setter also runs for a field that reports
// itself absent. The same holds for the other storeAgain overloads.
void storeAgain(HXIAppleCertificate& r)
{
    // This flag and is_ca below are written back like the rest, but neither has a row in the
    // presence map for certificates. That is why this overload touches 20 fields while the map
    // holds 18 keys.
    r.setIs_identity(r.getIs_identity());
    r.setSubject_common_name(r.getSubject_common_name());
    r.setSubject_organization(r.getSubject_organization());
    r.setSubject_organizational_unit(r.getSubject_organizational_unit());
    r.setSubject_locality(r.getSubject_locality());
    r.setSubject_state_or_province(r.getSubject_state_or_province());
    r.setSubject_country(r.getSubject_country());
    r.setIssuer_common_name(r.getIssuer_common_name());
    r.setIssuer_organization(r.getIssuer_organization());
    r.setIssuer_organizational_unit(r.getIssuer_organizational_unit());
    r.setIssuer_locality(r.getIssuer_locality());
    r.setIssuer_state_or_province(r.getIssuer_state_or_province());
    r.setIssuer_country(r.getIssuer_country());
    r.setSerial(r.getSerial());
    r.setIs_ca(r.getIs_ca());
    r.setKey_usage(r.getKey_usage());
    r.setNot_valid_before(r.getNot_valid_before());
    r.setNot_valid_after(r.getNot_valid_after());
    r.setCommon_name(r.getCommon_name());
    r.setUser_name(r.getUser_name());
}

// Six fields are written back, of which only state also appears in the presence map for this type.
void storeAgain(HXIAppleMedia& r)
{
    r.setPersistent_id(r.getPersistent_id());
    r.setKind(r.getKind());
    r.setVersion(r.getVersion());
    r.setAuthor(r.getAuthor());
    r.setTitle(r.getTitle());
    r.setState(r.getState());
}

// Also reached from the profile passcode and profile restrictions overloads, which pass in their
// own local profile object. A field added here is therefore exercised in three record types at
// once.
void storeAgain(HXIAppleProfile& r)
{
    r.setPayload_identifier(r.getPayload_identifier());
    r.setPayload_version(r.getPayload_version());
    r.setPayload_display_name(r.getPayload_display_name());
    r.setPayload_description(r.getPayload_description());
    r.setPayload_organization(r.getPayload_organization());
    r.setPayload_removal_disallowed(r.getPayload_removal_disallowed());
    r.setHas_removal_passcode(r.getHas_removal_passcode());
    r.setIs_encrypted(r.getIs_encrypted());
    r.setUser_name(r.getUser_name());
    r.setSource(r.getSource());
}

// Covers the 41 direct fields and seven nested records. One call makes 163 setter calls: 41
// direct, 7 that put the nested records back, and 115 inside them (34 security, 33 restrictions,
// 11 passcode, 7 system health, 21 carrier, 8 accessibility, 1 software update). Records that hold
// a client repeat this whole walk. None of the overloads called from here leads back to a client,
// so the descent ends after one level.
void storeAgain(HXIIOSClient& r)
{
    {
        // Plain auto drops any reference, so nested is a separate named object. It has to be a
        // named, non-const one, because storeAgain takes a non-const reference and that cannot
        // bind to a temporary.
        auto nested = r.getSecurity();
        // Overload resolution picks the security version from the type of nested, so the same line
        // in the blocks below reaches a different function each time.
        storeAgain(nested);
        // The step above changed only the local object. Without this call its rewritten fields
        // would be discarded at the closing brace and the setter for the nested record would never
        // run.
        r.setSecurity(nested);
    }
    // Serial number precedes device id here, while the presence map lists them the other way
    // round. The difference has no effect on the map, since QMap orders its entries by key.
    r.setSerial_number(r.getSerial_number());
    r.setDevice_id(r.getDevice_id());
    r.setProduct(r.getProduct());
    r.setModel(r.getModel());
    r.setProduct_name(r.getProduct_name());
    r.setMeid(r.getMeid());
    r.setLanguages(r.getLanguages());
    r.setLocales(r.getLocales());
    r.setApple_device_id(r.getApple_device_id());
    r.setOrganization_info(r.getOrganization_info());
    r.setIs_supervised(r.getIs_supervised());
    r.setIs_device_locator_service_enabled(r.getIs_device_locator_service_enabled());
    r.setIs_do_not_disturb_in_effect(r.getIs_do_not_disturb_in_effect());
    r.setIs_activation_lock_enabled(r.getIs_activation_lock_enabled());
    r.setEas_device_identifier(r.getEas_device_identifier());
    r.setIs_cloud_backup_enabled(r.getIs_cloud_backup_enabled());
    r.setLast_cloud_backup_date(r.getLast_cloud_backup_date());
    r.setIs_mdm_lost_mode_enabled(r.getIs_mdm_lost_mode_enabled());
    // The singular wallpaper_checksum and the plural wallpaper_checksums on the next line are
    // separate fields with their own accessors. Only the singular one has a presence row, so take
    // care not to merge or swap them when editing.
    r.setWallpaper_checksum(r.getWallpaper_checksum());
    r.setWallpaper_checksums(r.getWallpaper_checksums());
    r.setLast_wallpaper_change_date(r.getLast_wallpaper_change_date());
    r.setMaximum_resident_users(r.getMaximum_resident_users());
    r.setIs_network_tethered(r.getIs_network_tethered());
    r.setApp_analytics_enabled(r.getApp_analytics_enabled());
    r.setDiagnostic_submission_enabled(r.getDiagnostic_submission_enabled());
    r.setIs_multi_user(r.getIs_multi_user());
    r.setQuota_size(r.getQuota_size());
    r.setResident_users(r.getResident_users());
    r.setEstimated_resident_users(r.getEstimated_resident_users());
    r.setTemporary_session_only(r.getTemporary_session_only());
    r.setTemporary_session_timeout(r.getTemporary_session_timeout());
    r.setUser_session_timeout(r.getUser_session_timeout());
    // Like wallpaper_checksums, this field is written back but has no row in the client presence
    // map. Those two account for the difference between 41 direct fields here and 39 keys there.
    r.setManaged_apple_id_default_domains(r.getManaged_apple_id_default_domains());
    r.setOnline_authentication_grace_period(r.getOnline_authentication_grace_period());
    r.setSkip_language_and_locale_setup_for_new_users(r.getSkip_language_and_locale_setup_for_new_users());
    r.setModel_number_apple_mdm(r.getModel_number_apple_mdm());
    r.setMdm_enrollment_type(r.getMdm_enrollment_type());
    r.setIs_return_to_service(r.getIs_return_to_service());
    r.setEnhanced_logging_status(r.getEnhanced_logging_status());
    r.setEnhanced_logging_applecare_token(r.getEnhanced_logging_applecare_token());
    r.setEnhanced_logging_timestamp(r.getEnhanced_logging_timestamp());
    {
        // The braces give each block its own scope, which lets the name nested be declared again
        // with another type. Here it is the restrictions record with its 33 fields.
        auto nested = r.getRestrictions();
        storeAgain(nested);
        r.setRestrictions(nested);
    }
    {
        // This is the client's own passcode record, handled by the HXIIOSPasscode overload. The
        // HXIIOSProfilePasscode overload has the same 11 plain fields but also holds a client, so
        // it is not the one chosen here.
        auto nested = r.getPasscode();
        storeAgain(nested);
        r.setPasscode(nested);
    }
    {
        // The accessor name carries the device_ prefix, and the presence map for clients has no
        // key for it. Field presence inside this record is reported by the presence overload of
        // the record's own type.
        auto nested = r.getDevice_system_health();
        storeAgain(nested);
        r.setDevice_system_health(nested);
    }
    {
        // The carrier record has is_roaming, imei and other names that service subscriptions also
        // use. The values rewritten here belong to the client's carrier and are separate from
        // those of a subscription that holds this client.
        auto nested = r.getCarrier();
        storeAgain(nested);
        r.setCarrier(nested);
    }
    {
        auto nested = r.getAccessibility_settings();
        storeAgain(nested);
        r.setAccessibility_settings(nested);
    }
    {
        // The smallest nested record, with a single field, still gets the full copy, rewrite and
        // put back sequence. A field added to its overload is then picked up here without a change
        // to this block.
        auto nested = r.getSoftware_update_settings();
        storeAgain(nested);
        r.setSoftware_update_settings(nested);
    }
}

// Flat record with 34 fields and no nested ones. Each field written here also has a key in the
// presence map, so the two lists can be compared one to one when a field is added or removed.
void storeAgain(HXIIOSSecurity& r)
{
    r.setHardware_encryption_caps(r.getHardware_encryption_caps());
    r.setPasscode_present(r.getPasscode_present());
    r.setPasscode_is_compliant(r.getPasscode_is_compliant());
    // Differs from the line above only by the _with_profiles suffix. The two are independent
    // fields, and a getter paired with the other's setter could still compile if their types
    // agree, so check both halves of the line when editing.
    r.setPasscode_is_compliant_with_profiles(r.getPasscode_is_compliant_with_profiles());
    r.setPasscode_lock_grace_period(r.getPasscode_lock_grace_period());
    // The grace period and its _enforced counterpart are stored one by one. Writing the first does
    // not stand in for the second, and each has its own presence key.
    r.setPasscode_lock_grace_period_enforced(r.getPasscode_lock_grace_period_enforced());
    r.setPasscode_auto_lock_time(r.getPasscode_auto_lock_time());
    r.setFde_support(r.getFde_support());
    r.setFde_enabled(r.getFde_enabled());
    r.setFde_auth_restart_supported(r.getFde_auth_restart_supported());
    r.setFde_has_personal_recovery_key(r.getFde_has_personal_recovery_key());
    r.setFde_has_institutional_recovery_key(r.getFde_has_institutional_recovery_key());
    r.setFde_personal_recovery_key_device_key(r.getFde_personal_recovery_key_device_key());
    r.setFde_halvex_recovery_key(r.getFde_halvex_recovery_key());
    r.setSystem_integrity_protection_enabled(r.getSystem_integrity_protection_enabled());
    r.setFirmware_password_exists(r.getFirmware_password_exists());
    r.setFirmware_password_change_pending(r.getFirmware_password_change_pending());
    r.setFirmware_password_rom_enabled(r.getFirmware_password_rom_enabled());
    r.setEnrolled_via_dep(r.getEnrolled_via_dep());
    r.setUser_approved_enrollment(r.getUser_approved_enrollment());
    r.setIs_user_enrollment(r.getIs_user_enrollment());
    r.setIs_activation_lock_manageable(r.getIs_activation_lock_manageable());
    r.setRemote_desktop_enabled(r.getRemote_desktop_enabled());
    r.setExternal_boot_level(r.getExternal_boot_level());
    r.setSecure_boot_level(r.getSecure_boot_level());
    r.setAuthenticated_root_volume_enabled(r.getAuthenticated_root_volume_enabled());
    r.setBootstrap_token_allowed_for_authentication(r.getBootstrap_token_allowed_for_authentication());
    r.setBootstrap_token_required_for_kernel_extension_approval(r.getBootstrap_token_required_for_kernel_extension_approval());
    r.setBootstrap_token_required_for_software_update(r.getBootstrap_token_required_for_software_update());
    r.setAllows_any_apple_signed_os(r.getAllows_any_apple_signed_os());
    r.setAllows_mdm(r.getAllows_mdm());
    r.setAllows_user_kext_approval(r.getAllows_user_kext_approval());
    r.setIs_recovery_lock_enabled(r.getIs_recovery_lock_enabled());
    r.setLockdown_mode(r.getLockdown_mode());
}

// All seven fields written here have a presence key. The client overload calls this for its nested
// record, and the type also has a row of its own in the case list.
void storeAgain(HXIIOSDeviceSystemHealth& r)
{
    r.setBaseband(r.getBaseband());
    r.setCamera(r.getCamera());
    r.setDisplay(r.getDisplay());
    r.setFace_id(r.getFace_id());
    r.setNfc(r.getNfc());
    r.setTouch_id(r.getTouch_id());
    r.setUwb(r.getUwb());
}

// Eight fields, seven named as enabled flags and text_size between them. All eight have presence
// keys, so this list and the map stay the same length.
void storeAgain(HXIIOSAccessibilitySettings& r)
{
    r.setBold_text_enabled(r.getBold_text_enabled());
    r.setIncrease_contrast_enabled(r.getIncrease_contrast_enabled());
    r.setReduce_motion_enabled(r.getReduce_motion_enabled());
    r.setReduce_transparency_enabled(r.getReduce_transparency_enabled());
    r.setText_size(r.getText_size());
    r.setTouch_accommodations_enabled(r.getTouch_accommodations_enabled());
    r.setVoice_over_enabled(r.getVoice_over_enabled());
    r.setZoom_enabled(r.getZoom_enabled());
}

// A single write is enough for this type. The overload still has to exist, because the client
// overload calls it by argument type and would not compile if no overload accepted the record.
void storeAgain(HXIIOSSoftwareUpdateSettings& r)
{
    r.setRecommendation_cadence(r.getRecommendation_cadence());
}

// The same 11 fields appear in the HXIIOSProfilePasscode overload. The two types share no code
// here, so a passcode field added to both records has to be added to both overloads and to both
// presence maps.
void storeAgain(HXIIOSPasscode& r)
{
    r.setAllow_simple(r.getAllow_simple());
    r.setForce_pin(r.getForce_pin());
    r.setManual_fetching_when_roaming(r.getManual_fetching_when_roaming());
    r.setMax_failed_attempts(r.getMax_failed_attempts());
    r.setMax_grace_period(r.getMax_grace_period());
    r.setMax_inactivity(r.getMax_inactivity());
    r.setMax_pin_age_in_days(r.getMax_pin_age_in_days());
    r.setMin_complex_chars(r.getMin_complex_chars());
    r.setMin_length(r.getMin_length());
    r.setPin_history(r.getPin_history());
    r.setRequire_alphanumeric(r.getRequire_alphanumeric());
}

// Rewrites 33 fields with no nested record. The list is repeated, in the same order, in the
// HXIIOSProfileRestrictions overload, which lets the two be compared line by line when one of them
// changes.
void storeAgain(HXIIOSRestrictions& r)
{
    r.setAllow_adding_game_center_friends(r.getAllow_adding_game_center_friends());
    r.setAllow_app_installation(r.getAllow_app_installation());
    r.setAllow_assistant(r.getAllow_assistant());
    r.setAllow_camera(r.getAllow_camera());
    r.setAllow_cloud_backup(r.getAllow_cloud_backup());
    r.setAllow_cloud_document_sync(r.getAllow_cloud_document_sync());
    r.setAllow_explicit_content(r.getAllow_explicit_content());
    r.setAllow_global_background_fetch_when_roaming(r.getAllow_global_background_fetch_when_roaming());
    r.setAllow_in_app_purchases(r.getAllow_in_app_purchases());
    r.setAllow_itunes(r.getAllow_itunes());
    r.setAllow_multiplayer_gaming(r.getAllow_multiplayer_gaming());
    r.setAllow_photo_stream(r.getAllow_photo_stream());
    r.setAllow_safari(r.getAllow_safari());
    r.setAllow_screen_shot(r.getAllow_screen_shot());
    r.setAllow_untrusted_tls_prompt(r.getAllow_untrusted_tls_prompt());
    r.setAllow_video_conferencing(r.getAllow_video_conferencing());
    r.setAllow_voice_dialing(r.getAllow_voice_dialing());
    r.setAllow_you_tube(r.getAllow_you_tube());
    r.setForce_encrypted_backup(r.getForce_encrypted_backup());
    r.setForce_itunes_store_password_entry(r.getForce_itunes_store_password_entry());
    r.setRating_apps(r.getRating_apps());
    r.setRating_movies(r.getRating_movies());
    r.setRating_tv_shows(r.getRating_tv_shows());
    r.setSafari_accept_cookies(r.getSafari_accept_cookies());
    r.setSafari_allow_auto_fill(r.getSafari_allow_auto_fill());
    r.setSafari_allow_java_script(r.getSafari_allow_java_script());
    r.setSafari_allow_popups(r.getSafari_allow_popups());
    r.setSafari_force_fraud_warning(r.getSafari_force_fraud_warning());
    r.setAllow_auto_correction(r.getAllow_auto_correction());
    r.setAllow_definition_lookup(r.getAllow_definition_lookup());
    r.setAllow_predictive_keyboard(r.getAllow_predictive_keyboard());
    r.setAllow_spell_check(r.getAllow_spell_check());
    r.setAllow_news(r.getAllow_news());
}

// Writes 11 plain fields and then descends into a client and a profile. One call makes 186 setter
// calls: 11 plain, 2 that put the nested records back, 163 for the client and 10 for the profile.
void storeAgain(HXIIOSProfilePasscode& r)
{
    r.setAllow_simple(r.getAllow_simple());
    r.setForce_pin(r.getForce_pin());
    r.setManual_fetching_when_roaming(r.getManual_fetching_when_roaming());
    r.setMax_failed_attempts(r.getMax_failed_attempts());
    r.setMax_grace_period(r.getMax_grace_period());
    r.setMax_inactivity(r.getMax_inactivity());
    r.setMax_pin_age_in_days(r.getMax_pin_age_in_days());
    r.setMin_complex_chars(r.getMin_complex_chars());
    r.setMin_length(r.getMin_length());
    r.setPin_history(r.getPin_history());
    r.setRequire_alphanumeric(r.getRequire_alphanumeric());
    {
        // The client is itself a container, so this one call also rewrites the seven records below
        // it. Those changes reach r only through the setIosclient call that ends the block.
        auto nested = r.getIosclient();
        storeAgain(nested);
        r.setIosclient(nested);
    }
    {
        // Resolves to the HXIAppleProfile overload, which has no nested records, so the descent
        // stops there. This block does not depend on the client block above, as each works on its
        // own local object.
        auto nested = r.getProfile();
        storeAgain(nested);
        r.setProfile(nested);
    }
}

// Same shape as the profile passcode overload, with restriction fields in place of passcode ones.
// The total is 208 setter calls: 33 plain, 2 for the nested records, 163 for the client and 10 for
// the profile.
void storeAgain(HXIIOSProfileRestrictions& r)
{
    r.setAllow_adding_game_center_friends(r.getAllow_adding_game_center_friends());
    r.setAllow_app_installation(r.getAllow_app_installation());
    r.setAllow_assistant(r.getAllow_assistant());
    r.setAllow_camera(r.getAllow_camera());
    r.setAllow_cloud_backup(r.getAllow_cloud_backup());
    r.setAllow_cloud_document_sync(r.getAllow_cloud_document_sync());
    r.setAllow_explicit_content(r.getAllow_explicit_content());
    r.setAllow_global_background_fetch_when_roaming(r.getAllow_global_background_fetch_when_roaming());
    r.setAllow_in_app_purchases(r.getAllow_in_app_purchases());
    r.setAllow_itunes(r.getAllow_itunes());
    r.setAllow_multiplayer_gaming(r.getAllow_multiplayer_gaming());
    r.setAllow_photo_stream(r.getAllow_photo_stream());
    r.setAllow_safari(r.getAllow_safari());
    r.setAllow_screen_shot(r.getAllow_screen_shot());
    r.setAllow_untrusted_tls_prompt(r.getAllow_untrusted_tls_prompt());
    r.setAllow_video_conferencing(r.getAllow_video_conferencing());
    r.setAllow_voice_dialing(r.getAllow_voice_dialing());
    r.setAllow_you_tube(r.getAllow_you_tube());
    r.setForce_encrypted_backup(r.getForce_encrypted_backup());
    r.setForce_itunes_store_password_entry(r.getForce_itunes_store_password_entry());
    r.setRating_apps(r.getRating_apps());
    r.setRating_movies(r.getRating_movies());
    r.setRating_tv_shows(r.getRating_tv_shows());
    r.setSafari_accept_cookies(r.getSafari_accept_cookies());
    r.setSafari_allow_auto_fill(r.getSafari_allow_auto_fill());
    r.setSafari_allow_java_script(r.getSafari_allow_java_script());
    r.setSafari_allow_popups(r.getSafari_allow_popups());
    r.setSafari_force_fraud_warning(r.getSafari_force_fraud_warning());
    r.setAllow_auto_correction(r.getAllow_auto_correction());
    r.setAllow_definition_lookup(r.getAllow_definition_lookup());
    r.setAllow_predictive_keyboard(r.getAllow_predictive_keyboard());
    r.setAllow_spell_check(r.getAllow_spell_check());
    r.setAllow_news(r.getAllow_news());
    {
        // The client taken here has its own restrictions record, whose fields carry the same names
        // as those written above. Storing the client back does not touch the restrictions held
        // directly by r through these setters, because they are called on different objects.
        auto nested = r.getIosclient();
        storeAgain(nested);
        r.setIosclient(nested);
    }
    {
        auto nested = r.getProfile();
        storeAgain(nested);
        r.setProfile(nested);
    }
}

// Flat record of 21 fields, each with a presence key. It runs for a carrier on its own and also
// inside each client that is walked, including the clients held by subscriptions and users.
void storeAgain(HXIIOSCarrier& r)
{
    r.setCarrier_settings_version(r.getCarrier_settings_version());
    r.setCurrent_carrier_network(r.getCurrent_carrier_network());
    r.setCurrent_mcc(r.getCurrent_mcc());
    r.setCurrent_mnc(r.getCurrent_mnc());
    r.setData_roaming_enabled(r.getData_roaming_enabled());
    r.setEid(r.getEid());
    r.setIccid(r.getIccid());
    r.setImei(r.getImei());
    r.setModem_firmware_version(r.getModem_firmware_version());
    r.setPhone_number(r.getPhone_number());
    r.setSim_carrier_network(r.getSim_carrier_network());
    // simcc and simnc are spelled without a separator, unlike current_mcc and subscriber_mcc. The
    // presence keys use the same spelling, so keep accessor and key alike when touching either.
    r.setSimcc(r.getSimcc());
    r.setSimnc(r.getSimnc());
    r.setCellular_technology(r.getCellular_technology());
    r.setIs_roaming(r.getIs_roaming());
    r.setSubscriber_mcc(r.getSubscriber_mcc());
    r.setSubscriber_mnc(r.getSubscriber_mnc());
    r.setSubscriber_carrier_network(r.getSubscriber_carrier_network());
    r.setVoice_roaming_enabled(r.getVoice_roaming_enabled());
    r.setEthernet_macs(r.getEthernet_macs());
    r.setPersonal_hotspot_enabled(r.getPersonal_hotspot_enabled());
}

// Descends into the client first and then writes 16 fields of its own, 180 setter calls in total:
// 163 inside the client, 1 to put it back and 16 here.
void storeAgain(HXIIOSServiceSubscription& r)
{
    {
        // The client is handled before the plain fields here and after them in the two profile
        // records. The blocks and the writes use different accessors, and no line here reads a
        // value that another one computed.
        auto nested = r.getIosclient();
        storeAgain(nested);
        r.setIosclient(nested);
    }
    r.setCarrier_settings_version(r.getCarrier_settings_version());
    r.setCurrent_carrier_network(r.getCurrent_carrier_network());
    r.setCurrent_mcc(r.getCurrent_mcc());
    r.setCurrent_mnc(r.getCurrent_mnc());
    r.setEid(r.getEid());
    r.setIccid(r.getIccid());
    r.setImei(r.getImei());
    r.setIs_data_preferred(r.getIs_data_preferred());
    r.setIs_roaming(r.getIs_roaming());
    r.setIs_voice_preferred(r.getIs_voice_preferred());
    r.setLabel(r.getLabel());
    // label and labelid are two fields with separate accessors and separate presence keys, and
    // both must be kept.
    r.setLabelid(r.getLabelid());
    // This is the subscription's own meid. The client nested in the same record has a field of
    // that name too, which was rewritten on the local client object above.
    r.setMeid(r.getMeid());
    r.setPhone_number(r.getPhone_number());
    r.setSlot(r.getSlot());
    r.setSubscriber_carrier_network(r.getSubscriber_carrier_network());
}

// Rewrites the held client and then five fields, 169 setter calls in total: 163 inside the client,
// 1 to put it back and 5 here. user_name is written but has no key in the presence map for this
// type.
void storeAgain(HXIIOSUser& r)
{
    {
        auto nested = r.getIosclient();
        storeAgain(nested);
        r.setIosclient(nested);
    }
    r.setUser_name(r.getUser_name());
    r.setIs_logged_in(r.getIs_logged_in());
    // The field itself is called has_data_to_sync, so its accessor in the presence map reads
    // hasHas_data_to_sync. The doubled prefix is the regular pattern and not a slip.
    r.setHas_data_to_sync(r.getHas_data_to_sync());
    r.setData_quota(r.getData_quota());
    r.setData_used(r.getData_used());
}

// Handles the six fields shared by the account types. The eight specific account overloads call it
// through a cast, so a shared field added here is rewritten for them as well, while their presence
// maps each have to be extended by hand.
void storeAgain(HXIAppleAccount& r)
{
    // The client goes straight from getter to setter, with no storeAgain on it. Unlike iosclient
    // in the other records, its inner fields are not walked from here.
    r.setClient(r.getClient());
    r.setIdentifier(r.getIdentifier());
    r.setDeclaration_identifier(r.getDeclaration_identifier());
    r.setVisible_name(r.getVisible_name());
    r.setUsername(r.getUsername());
    r.setAccount_type(r.getAccount_type());
}

// Makes 10 setter calls, 6 through the account overload and 4 here. If this overload were removed,
// a call with this type would still compile by binding to the HXIAppleAccount reference, and the
// four specific fields would silently be skipped. That applies to each account type below.
void storeAgain(HXIAppleAccountCalDAV& r)
{
    // The cast selects the base overload. A plain storeAgain(r) would match this very function and
    // recurse without end. Casting to a reference matters too: a cast to the value type would make
    // a temporary, which could not bind to the parameter and would not be r.
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
    r.setAre_calendars_enabled(r.getAre_calendars_enabled());
    r.setAre_reminders_enabled(r.getAre_reminders_enabled());
}

// Adds only hostname and port to the six shared fields, 8 setter calls in all. The outgoing mail
// overload has the same body for a different type.
void storeAgain(HXIAppleAccountCardDAV& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
}

// The widest of the account overloads, with seven fields after the shared six. It is the only one
// that writes all five of the mail, calendars, contacts, notes and reminders flags.
void storeAgain(HXIAppleAccountExchange& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
    r.setIs_mail_enabled(r.getIs_mail_enabled());
    r.setAre_calendars_enabled(r.getAre_calendars_enabled());
    r.setAre_contacts_enabled(r.getAre_contacts_enabled());
    r.setAre_notes_enabled(r.getAre_notes_enabled());
    r.setAre_reminders_enabled(r.getAre_reminders_enabled());
}

// Has four feature flags but no hostname or port, unlike most of its neighbours, and no reminders
// flag, unlike the Exchange overload. Its list cannot simply be copied from there.
void storeAgain(HXIAppleAccountGoogle& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setIs_mail_enabled(r.getIs_mail_enabled());
    r.setAre_calendars_enabled(r.getAre_calendars_enabled());
    r.setAre_contacts_enabled(r.getAre_contacts_enabled());
    r.setAre_notes_enabled(r.getAre_notes_enabled());
}

// Writes three fields of its own after the shared six. The flag is the plain is_enabled, which the
// subscribed calendar account also uses, and not one of the flags named after a feature.
void storeAgain(HXIAppleAccountLDAP& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
    r.setIs_enabled(r.getIs_enabled());
}

// Four fields follow the shared six. The two flags for mail and notes are what set this overload
// apart from the outgoing one, which stops after the port.
void storeAgain(HXIAppleAccountMailIncoming& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
    r.setIs_mail_enabled(r.getIs_mail_enabled());
    r.setAre_notes_enabled(r.getAre_notes_enabled());
}

// Only hostname and port are specific here, so the shared overload does 6 of the 8 setter calls.
void storeAgain(HXIAppleAccountMailOutgoing& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
}

// The location is held in a single calendar_url field, so there is no hostname or port to write.
// With is_enabled and the six shared fields this makes 8 setter calls.
void storeAgain(HXIAppleAccountSubscribedCalendar& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setCalendar_url(r.getCalendar_url());
    r.setIs_enabled(r.getIs_enabled());
}

// Returns a new map from field name to the result of the matching has accessor, and takes the
// record by const reference, so it cannot disturb what it reports on. QMap keeps one value per
// key: if a key were listed twice, the later row would replace the earlier one without an error.
// Keys are plain text that the compiler does not compare with the accessor next to them, so each
// pair must be kept in step by hand.
QMap<QString, bool> presence(const HXIAppleCertificate& r)
{
    // The 18 rows cover the subject, issuer, serial, key usage, validity and name fields.
    // is_identity and is_ca have none, although storeAgain writes them.
    return {
        {QStringLiteral("subject_common_name"), r.hasSubject_common_name()},
        {QStringLiteral("subject_organization"), r.hasSubject_organization()},
        {QStringLiteral("subject_organizational_unit"), r.hasSubject_organizational_unit()},
        {QStringLiteral("subject_locality"), r.hasSubject_locality()},
        {QStringLiteral("subject_state_or_province"), r.hasSubject_state_or_province()},
        {QStringLiteral("subject_country"), r.hasSubject_country()},
        {QStringLiteral("issuer_common_name"), r.hasIssuer_common_name()},
        {QStringLiteral("issuer_organization"), r.hasIssuer_organization()},
        {QStringLiteral("issuer_organizational_unit"), r.hasIssuer_organizational_unit()},
        {QStringLiteral("issuer_locality"), r.hasIssuer_locality()},
        {QStringLiteral("issuer_state_or_province"), r.hasIssuer_state_or_province()},
        {QStringLiteral("issuer_country"), r.hasIssuer_country()},
        {QStringLiteral("serial"), r.hasSerial()},
        {QStringLiteral("key_usage"), r.hasKey_usage()},
        {QStringLiteral("not_valid_before"), r.hasNot_valid_before()},
        {QStringLiteral("not_valid_after"), r.hasNot_valid_after()},
        {QStringLiteral("common_name"), r.hasCommon_name()},
        {QStringLiteral("user_name"), r.hasUser_name()},
    };
}

// The map has the single key state. The other five fields that storeAgain writes for this type,
// such as title and version, are not reported here.
QMap<QString, bool> presence(const HXIAppleMedia& r)
{
    return {
        {QStringLiteral("state"), r.hasState()},
    };
}

// Four of the ten rewritten fields are reported. The identifier, version, display name and the
// three flags for removal and encryption have no key, so a caller of this function learns nothing
// about their presence.
QMap<QString, bool> presence(const HXIAppleProfile& r)
{
    return {
        {QStringLiteral("payload_description"), r.hasPayload_description()},
        {QStringLiteral("payload_organization"), r.hasPayload_organization()},
        {QStringLiteral("user_name"), r.hasUser_name()},
        {QStringLiteral("source"), r.hasSource()},
    };
}

// Reports 39 direct fields. The seven nested records have no keys, and their contents are not
// merged in, so names shared between a client and its parts cannot collide in this map. To see
// presence inside a nested record, call the overload for that record's type.
QMap<QString, bool> presence(const HXIIOSClient& r)
{
    // The rows may be in any order, since the map sorts by key and two maps with equal entries
    // compare equal. Keeping close to the order used in storeAgain still makes the two lists
    // easier to compare.
    return {
        {QStringLiteral("device_id"), r.hasDevice_id()},
        {QStringLiteral("serial_number"), r.hasSerial_number()},
        {QStringLiteral("product"), r.hasProduct()},
        {QStringLiteral("model"), r.hasModel()},
        {QStringLiteral("product_name"), r.hasProduct_name()},
        {QStringLiteral("meid"), r.hasMeid()},
        {QStringLiteral("languages"), r.hasLanguages()},
        {QStringLiteral("locales"), r.hasLocales()},
        {QStringLiteral("apple_device_id"), r.hasApple_device_id()},
        {QStringLiteral("organization_info"), r.hasOrganization_info()},
        {QStringLiteral("is_supervised"), r.hasIs_supervised()},
        {QStringLiteral("is_device_locator_service_enabled"), r.hasIs_device_locator_service_enabled()},
        {QStringLiteral("is_do_not_disturb_in_effect"), r.hasIs_do_not_disturb_in_effect()},
        {QStringLiteral("is_activation_lock_enabled"), r.hasIs_activation_lock_enabled()},
        {QStringLiteral("eas_device_identifier"), r.hasEas_device_identifier()},
        {QStringLiteral("is_cloud_backup_enabled"), r.hasIs_cloud_backup_enabled()},
        {QStringLiteral("last_cloud_backup_date"), r.hasLast_cloud_backup_date()},
        {QStringLiteral("is_mdm_lost_mode_enabled"), r.hasIs_mdm_lost_mode_enabled()},
        {QStringLiteral("wallpaper_checksum"), r.hasWallpaper_checksum()},
        {QStringLiteral("last_wallpaper_change_date"), r.hasLast_wallpaper_change_date()},
        {QStringLiteral("maximum_resident_users"), r.hasMaximum_resident_users()},
        {QStringLiteral("is_network_tethered"), r.hasIs_network_tethered()},
        {QStringLiteral("app_analytics_enabled"), r.hasApp_analytics_enabled()},
        {QStringLiteral("diagnostic_submission_enabled"), r.hasDiagnostic_submission_enabled()},
        {QStringLiteral("is_multi_user"), r.hasIs_multi_user()},
        {QStringLiteral("quota_size"), r.hasQuota_size()},
        {QStringLiteral("resident_users"), r.hasResident_users()},
        {QStringLiteral("estimated_resident_users"), r.hasEstimated_resident_users()},
        {QStringLiteral("temporary_session_only"), r.hasTemporary_session_only()},
        {QStringLiteral("temporary_session_timeout"), r.hasTemporary_session_timeout()},
        {QStringLiteral("user_session_timeout"), r.hasUser_session_timeout()},
        {QStringLiteral("online_authentication_grace_period"), r.hasOnline_authentication_grace_period()},
        {QStringLiteral("skip_language_and_locale_setup_for_new_users"), r.hasSkip_language_and_locale_setup_for_new_users()},
        {QStringLiteral("model_number_apple_mdm"), r.hasModel_number_apple_mdm()},
        {QStringLiteral("mdm_enrollment_type"), r.hasMdm_enrollment_type()},
        {QStringLiteral("is_return_to_service"), r.hasIs_return_to_service()},
        {QStringLiteral("enhanced_logging_status"), r.hasEnhanced_logging_status()},
        {QStringLiteral("enhanced_logging_applecare_token"), r.hasEnhanced_logging_applecare_token()},
        {QStringLiteral("enhanced_logging_timestamp"), r.hasEnhanced_logging_timestamp()},
    };
}

// The 34 keys match the 34 setter calls of storeAgain for this type, with no field left to one
// side only. Values are the has results, not the field values: a flag field that is present and
// set to false is a different case from one that is absent.
QMap<QString, bool> presence(const HXIIOSSecurity& r)
{
    return {
        {QStringLiteral("hardware_encryption_caps"), r.hasHardware_encryption_caps()},
        {QStringLiteral("passcode_present"), r.hasPasscode_present()},
        {QStringLiteral("passcode_is_compliant"), r.hasPasscode_is_compliant()},
        {QStringLiteral("passcode_is_compliant_with_profiles"), r.hasPasscode_is_compliant_with_profiles()},
        {QStringLiteral("passcode_lock_grace_period"), r.hasPasscode_lock_grace_period()},
        {QStringLiteral("passcode_lock_grace_period_enforced"), r.hasPasscode_lock_grace_period_enforced()},
        {QStringLiteral("passcode_auto_lock_time"), r.hasPasscode_auto_lock_time()},
        {QStringLiteral("fde_support"), r.hasFde_support()},
        {QStringLiteral("fde_enabled"), r.hasFde_enabled()},
        {QStringLiteral("fde_auth_restart_supported"), r.hasFde_auth_restart_supported()},
        {QStringLiteral("fde_has_personal_recovery_key"), r.hasFde_has_personal_recovery_key()},
        {QStringLiteral("fde_has_institutional_recovery_key"), r.hasFde_has_institutional_recovery_key()},
        {QStringLiteral("fde_personal_recovery_key_device_key"), r.hasFde_personal_recovery_key_device_key()},
        {QStringLiteral("fde_halvex_recovery_key"), r.hasFde_halvex_recovery_key()},
        {QStringLiteral("system_integrity_protection_enabled"), r.hasSystem_integrity_protection_enabled()},
        {QStringLiteral("firmware_password_exists"), r.hasFirmware_password_exists()},
        {QStringLiteral("firmware_password_change_pending"), r.hasFirmware_password_change_pending()},
        {QStringLiteral("firmware_password_rom_enabled"), r.hasFirmware_password_rom_enabled()},
        {QStringLiteral("enrolled_via_dep"), r.hasEnrolled_via_dep()},
        {QStringLiteral("user_approved_enrollment"), r.hasUser_approved_enrollment()},
        {QStringLiteral("is_user_enrollment"), r.hasIs_user_enrollment()},
        {QStringLiteral("is_activation_lock_manageable"), r.hasIs_activation_lock_manageable()},
        {QStringLiteral("remote_desktop_enabled"), r.hasRemote_desktop_enabled()},
        {QStringLiteral("external_boot_level"), r.hasExternal_boot_level()},
        {QStringLiteral("secure_boot_level"), r.hasSecure_boot_level()},
        {QStringLiteral("authenticated_root_volume_enabled"), r.hasAuthenticated_root_volume_enabled()},
        {QStringLiteral("bootstrap_token_allowed_for_authentication"), r.hasBootstrap_token_allowed_for_authentication()},
        {QStringLiteral("bootstrap_token_required_for_kernel_extension_approval"), r.hasBootstrap_token_required_for_kernel_extension_approval()},
        {QStringLiteral("bootstrap_token_required_for_software_update"), r.hasBootstrap_token_required_for_software_update()},
        {QStringLiteral("allows_any_apple_signed_os"), r.hasAllows_any_apple_signed_os()},
        {QStringLiteral("allows_mdm"), r.hasAllows_mdm()},
        {QStringLiteral("allows_user_kext_approval"), r.hasAllows_user_kext_approval()},
        {QStringLiteral("is_recovery_lock_enabled"), r.hasIs_recovery_lock_enabled()},
        {QStringLiteral("lockdown_mode"), r.hasLockdown_mode()},
    };
}

// Seven rows for seven rewritten fields. The records that contain a system health record do not
// include these keys in their own maps.
QMap<QString, bool> presence(const HXIIOSDeviceSystemHealth& r)
{
    return {
        {QStringLiteral("baseband"), r.hasBaseband()},
        {QStringLiteral("camera"), r.hasCamera()},
        {QStringLiteral("display"), r.hasDisplay()},
        {QStringLiteral("face_id"), r.hasFace_id()},
        {QStringLiteral("nfc"), r.hasNfc()},
        {QStringLiteral("touch_id"), r.hasTouch_id()},
        {QStringLiteral("uwb"), r.hasUwb()},
    };
}

// Eight rows, the same fields as in storeAgain. The key for text_size sits among the flags and
// reports presence in the same way, not the size.
QMap<QString, bool> presence(const HXIIOSAccessibilitySettings& r)
{
    return {
        {QStringLiteral("bold_text_enabled"), r.hasBold_text_enabled()},
        {QStringLiteral("increase_contrast_enabled"), r.hasIncrease_contrast_enabled()},
        {QStringLiteral("reduce_motion_enabled"), r.hasReduce_motion_enabled()},
        {QStringLiteral("reduce_transparency_enabled"), r.hasReduce_transparency_enabled()},
        {QStringLiteral("text_size"), r.hasText_size()},
        {QStringLiteral("touch_accommodations_enabled"), r.hasTouch_accommodations_enabled()},
        {QStringLiteral("voice_over_enabled"), r.hasVoice_over_enabled()},
        {QStringLiteral("zoom_enabled"), r.hasZoom_enabled()},
    };
}

// Returns a map even for a single field, so the return type is the same for each record type and
// callers can treat the results alike.
QMap<QString, bool> presence(const HXIIOSSoftwareUpdateSettings& r)
{
    return {
        {QStringLiteral("recommendation_cadence"), r.hasRecommendation_cadence()},
    };
}

// Eleven keys, identical to those of the HXIIOSProfilePasscode map. The maps do not record which
// type they came from, so they can only be told apart by the call that made them.
QMap<QString, bool> presence(const HXIIOSPasscode& r)
{
    return {
        {QStringLiteral("allow_simple"), r.hasAllow_simple()},
        {QStringLiteral("force_pin"), r.hasForce_pin()},
        {QStringLiteral("manual_fetching_when_roaming"), r.hasManual_fetching_when_roaming()},
        {QStringLiteral("max_failed_attempts"), r.hasMax_failed_attempts()},
        {QStringLiteral("max_grace_period"), r.hasMax_grace_period()},
        {QStringLiteral("max_inactivity"), r.hasMax_inactivity()},
        {QStringLiteral("max_pin_age_in_days"), r.hasMax_pin_age_in_days()},
        {QStringLiteral("min_complex_chars"), r.hasMin_complex_chars()},
        {QStringLiteral("min_length"), r.hasMin_length()},
        {QStringLiteral("pin_history"), r.hasPin_history()},
        {QStringLiteral("require_alphanumeric"), r.hasRequire_alphanumeric()},
    };
}

// All 33 fields that storeAgain writes for this type have a key. The values say whether a
// restriction field is present, not whether the thing it governs is allowed.
QMap<QString, bool> presence(const HXIIOSRestrictions& r)
{
    return {
        {QStringLiteral("allow_adding_game_center_friends"), r.hasAllow_adding_game_center_friends()},
        {QStringLiteral("allow_app_installation"), r.hasAllow_app_installation()},
        {QStringLiteral("allow_assistant"), r.hasAllow_assistant()},
        {QStringLiteral("allow_camera"), r.hasAllow_camera()},
        {QStringLiteral("allow_cloud_backup"), r.hasAllow_cloud_backup()},
        {QStringLiteral("allow_cloud_document_sync"), r.hasAllow_cloud_document_sync()},
        {QStringLiteral("allow_explicit_content"), r.hasAllow_explicit_content()},
        {QStringLiteral("allow_global_background_fetch_when_roaming"), r.hasAllow_global_background_fetch_when_roaming()},
        {QStringLiteral("allow_in_app_purchases"), r.hasAllow_in_app_purchases()},
        {QStringLiteral("allow_itunes"), r.hasAllow_itunes()},
        {QStringLiteral("allow_multiplayer_gaming"), r.hasAllow_multiplayer_gaming()},
        {QStringLiteral("allow_photo_stream"), r.hasAllow_photo_stream()},
        {QStringLiteral("allow_safari"), r.hasAllow_safari()},
        {QStringLiteral("allow_screen_shot"), r.hasAllow_screen_shot()},
        {QStringLiteral("allow_untrusted_tls_prompt"), r.hasAllow_untrusted_tls_prompt()},
        {QStringLiteral("allow_video_conferencing"), r.hasAllow_video_conferencing()},
        {QStringLiteral("allow_voice_dialing"), r.hasAllow_voice_dialing()},
        {QStringLiteral("allow_you_tube"), r.hasAllow_you_tube()},
        {QStringLiteral("force_encrypted_backup"), r.hasForce_encrypted_backup()},
        {QStringLiteral("force_itunes_store_password_entry"), r.hasForce_itunes_store_password_entry()},
        {QStringLiteral("rating_apps"), r.hasRating_apps()},
        {QStringLiteral("rating_movies"), r.hasRating_movies()},
        {QStringLiteral("rating_tv_shows"), r.hasRating_tv_shows()},
        {QStringLiteral("safari_accept_cookies"), r.hasSafari_accept_cookies()},
        {QStringLiteral("safari_allow_auto_fill"), r.hasSafari_allow_auto_fill()},
        {QStringLiteral("safari_allow_java_script"), r.hasSafari_allow_java_script()},
        {QStringLiteral("safari_allow_popups"), r.hasSafari_allow_popups()},
        {QStringLiteral("safari_force_fraud_warning"), r.hasSafari_force_fraud_warning()},
        {QStringLiteral("allow_auto_correction"), r.hasAllow_auto_correction()},
        {QStringLiteral("allow_definition_lookup"), r.hasAllow_definition_lookup()},
        {QStringLiteral("allow_predictive_keyboard"), r.hasAllow_predictive_keyboard()},
        {QStringLiteral("allow_spell_check"), r.hasAllow_spell_check()},
        {QStringLiteral("allow_news"), r.hasAllow_news()},
    };
}

// Reports the 11 plain fields only. The client and the profile that storeAgain also rewrites have
// no key here, so their presence cannot be read from this map.
QMap<QString, bool> presence(const HXIIOSProfilePasscode& r)
{
    return {
        {QStringLiteral("allow_simple"), r.hasAllow_simple()},
        {QStringLiteral("force_pin"), r.hasForce_pin()},
        {QStringLiteral("manual_fetching_when_roaming"), r.hasManual_fetching_when_roaming()},
        {QStringLiteral("max_failed_attempts"), r.hasMax_failed_attempts()},
        {QStringLiteral("max_grace_period"), r.hasMax_grace_period()},
        {QStringLiteral("max_inactivity"), r.hasMax_inactivity()},
        {QStringLiteral("max_pin_age_in_days"), r.hasMax_pin_age_in_days()},
        {QStringLiteral("min_complex_chars"), r.hasMin_complex_chars()},
        {QStringLiteral("min_length"), r.hasMin_length()},
        {QStringLiteral("pin_history"), r.hasPin_history()},
        {QStringLiteral("require_alphanumeric"), r.hasRequire_alphanumeric()},
    };
}

// Holds the same 33 keys as the map for HXIIOSRestrictions and, as with the profile passcode map,
// none for the client and the profile. A restriction field added to both types needs a row in both
// places.
QMap<QString, bool> presence(const HXIIOSProfileRestrictions& r)
{
    return {
        {QStringLiteral("allow_adding_game_center_friends"), r.hasAllow_adding_game_center_friends()},
        {QStringLiteral("allow_app_installation"), r.hasAllow_app_installation()},
        {QStringLiteral("allow_assistant"), r.hasAllow_assistant()},
        {QStringLiteral("allow_camera"), r.hasAllow_camera()},
        {QStringLiteral("allow_cloud_backup"), r.hasAllow_cloud_backup()},
        {QStringLiteral("allow_cloud_document_sync"), r.hasAllow_cloud_document_sync()},
        {QStringLiteral("allow_explicit_content"), r.hasAllow_explicit_content()},
        {QStringLiteral("allow_global_background_fetch_when_roaming"), r.hasAllow_global_background_fetch_when_roaming()},
        {QStringLiteral("allow_in_app_purchases"), r.hasAllow_in_app_purchases()},
        {QStringLiteral("allow_itunes"), r.hasAllow_itunes()},
        {QStringLiteral("allow_multiplayer_gaming"), r.hasAllow_multiplayer_gaming()},
        {QStringLiteral("allow_photo_stream"), r.hasAllow_photo_stream()},
        {QStringLiteral("allow_safari"), r.hasAllow_safari()},
        {QStringLiteral("allow_screen_shot"), r.hasAllow_screen_shot()},
        {QStringLiteral("allow_untrusted_tls_prompt"), r.hasAllow_untrusted_tls_prompt()},
        {QStringLiteral("allow_video_conferencing"), r.hasAllow_video_conferencing()},
        {QStringLiteral("allow_voice_dialing"), r.hasAllow_voice_dialing()},
        {QStringLiteral("allow_you_tube"), r.hasAllow_you_tube()},
        {QStringLiteral("force_encrypted_backup"), r.hasForce_encrypted_backup()},
        {QStringLiteral("force_itunes_store_password_entry"), r.hasForce_itunes_store_password_entry()},
        {QStringLiteral("rating_apps"), r.hasRating_apps()},
        {QStringLiteral("rating_movies"), r.hasRating_movies()},
        {QStringLiteral("rating_tv_shows"), r.hasRating_tv_shows()},
        {QStringLiteral("safari_accept_cookies"), r.hasSafari_accept_cookies()},
        {QStringLiteral("safari_allow_auto_fill"), r.hasSafari_allow_auto_fill()},
        {QStringLiteral("safari_allow_java_script"), r.hasSafari_allow_java_script()},
        {QStringLiteral("safari_allow_popups"), r.hasSafari_allow_popups()},
        {QStringLiteral("safari_force_fraud_warning"), r.hasSafari_force_fraud_warning()},
        {QStringLiteral("allow_auto_correction"), r.hasAllow_auto_correction()},
        {QStringLiteral("allow_definition_lookup"), r.hasAllow_definition_lookup()},
        {QStringLiteral("allow_predictive_keyboard"), r.hasAllow_predictive_keyboard()},
        {QStringLiteral("allow_spell_check"), r.hasAllow_spell_check()},
        {QStringLiteral("allow_news"), r.hasAllow_news()},
    };
}

// Each of the 21 rewritten fields has a key. simcc and simnc keep their unseparated spelling so
// that key and accessor read the same.
QMap<QString, bool> presence(const HXIIOSCarrier& r)
{
    return {
        {QStringLiteral("carrier_settings_version"), r.hasCarrier_settings_version()},
        {QStringLiteral("current_carrier_network"), r.hasCurrent_carrier_network()},
        {QStringLiteral("current_mcc"), r.hasCurrent_mcc()},
        {QStringLiteral("current_mnc"), r.hasCurrent_mnc()},
        {QStringLiteral("data_roaming_enabled"), r.hasData_roaming_enabled()},
        {QStringLiteral("eid"), r.hasEid()},
        {QStringLiteral("iccid"), r.hasIccid()},
        {QStringLiteral("imei"), r.hasImei()},
        {QStringLiteral("modem_firmware_version"), r.hasModem_firmware_version()},
        {QStringLiteral("phone_number"), r.hasPhone_number()},
        {QStringLiteral("sim_carrier_network"), r.hasSim_carrier_network()},
        {QStringLiteral("simcc"), r.hasSimcc()},
        {QStringLiteral("simnc"), r.hasSimnc()},
        {QStringLiteral("cellular_technology"), r.hasCellular_technology()},
        {QStringLiteral("is_roaming"), r.hasIs_roaming()},
        {QStringLiteral("subscriber_mcc"), r.hasSubscriber_mcc()},
        {QStringLiteral("subscriber_mnc"), r.hasSubscriber_mnc()},
        {QStringLiteral("subscriber_carrier_network"), r.hasSubscriber_carrier_network()},
        {QStringLiteral("voice_roaming_enabled"), r.hasVoice_roaming_enabled()},
        {QStringLiteral("ethernet_macs"), r.hasEthernet_macs()},
        {QStringLiteral("personal_hotspot_enabled"), r.hasPersonal_hotspot_enabled()},
    };
}

// Sixteen keys for the subscription's own fields, with none for the client it holds. Several of
// them, such as imei and iccid, also occur in the carrier map, so results for the two types should
// not be merged into one map.
QMap<QString, bool> presence(const HXIIOSServiceSubscription& r)
{
    return {
        {QStringLiteral("carrier_settings_version"), r.hasCarrier_settings_version()},
        {QStringLiteral("current_carrier_network"), r.hasCurrent_carrier_network()},
        {QStringLiteral("current_mcc"), r.hasCurrent_mcc()},
        {QStringLiteral("current_mnc"), r.hasCurrent_mnc()},
        {QStringLiteral("eid"), r.hasEid()},
        {QStringLiteral("iccid"), r.hasIccid()},
        {QStringLiteral("imei"), r.hasImei()},
        {QStringLiteral("is_data_preferred"), r.hasIs_data_preferred()},
        {QStringLiteral("is_roaming"), r.hasIs_roaming()},
        {QStringLiteral("is_voice_preferred"), r.hasIs_voice_preferred()},
        {QStringLiteral("label"), r.hasLabel()},
        {QStringLiteral("labelid"), r.hasLabelid()},
        {QStringLiteral("meid"), r.hasMeid()},
        {QStringLiteral("phone_number"), r.hasPhone_number()},
        {QStringLiteral("slot"), r.hasSlot()},
        {QStringLiteral("subscriber_carrier_network"), r.hasSubscriber_carrier_network()},
    };
}

// Four keys for the two flags and the two data sizes. user_name and the held client are rewritten
// by storeAgain but are not reported.
QMap<QString, bool> presence(const HXIIOSUser& r)
{
    return {
        {QStringLiteral("is_logged_in"), r.hasIs_logged_in()},
        {QStringLiteral("has_data_to_sync"), r.hasHas_data_to_sync()},
        {QStringLiteral("data_quota"), r.hasData_quota()},
        {QStringLiteral("data_used"), r.hasData_used()},
    };
}

// Three of the six shared fields are reported. client, identifier and account_type have no key,
// and the same three are left out of the maps of the specific account types below.
QMap<QString, bool> presence(const HXIAppleAccount& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
    };
}

// The shared rows are written out again, because each overload returns one complete map and does
// not call the base overload. The result is 7 keys, 3 shared and 4 specific, against 10 fields
// written by storeAgain. Were this overload removed, a call with this type would bind to the base
// version and quietly return just 3 keys.
QMap<QString, bool> presence(const HXIAppleAccountCalDAV& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("hostname"), r.hasHostname()},
        {QStringLiteral("port"), r.hasPort()},
        {QStringLiteral("are_calendars_enabled"), r.hasAre_calendars_enabled()},
        {QStringLiteral("are_reminders_enabled"), r.hasAre_reminders_enabled()},
    };
}

// Five keys, 3 shared plus hostname and port. The shared rows are a copy, so a change to them in
// the base map has to be repeated here.
QMap<QString, bool> presence(const HXIAppleAccountCardDAV& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("hostname"), r.hasHostname()},
        {QStringLiteral("port"), r.hasPort()},
    };
}

// Ten keys, 3 shared and 7 specific, the largest map among the account types. storeAgain writes 13
// fields for this type, and the difference is again client, identifier and account_type.
QMap<QString, bool> presence(const HXIAppleAccountExchange& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("hostname"), r.hasHostname()},
        {QStringLiteral("port"), r.hasPort()},
        {QStringLiteral("is_mail_enabled"), r.hasIs_mail_enabled()},
        {QStringLiteral("are_calendars_enabled"), r.hasAre_calendars_enabled()},
        {QStringLiteral("are_contacts_enabled"), r.hasAre_contacts_enabled()},
        {QStringLiteral("are_notes_enabled"), r.hasAre_notes_enabled()},
        {QStringLiteral("are_reminders_enabled"), r.hasAre_reminders_enabled()},
    };
}

// Seven keys, 3 shared and 4 flags. There are none for hostname, port or reminders, in line with
// the fields that storeAgain writes for this type.
QMap<QString, bool> presence(const HXIAppleAccountGoogle& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("is_mail_enabled"), r.hasIs_mail_enabled()},
        {QStringLiteral("are_calendars_enabled"), r.hasAre_calendars_enabled()},
        {QStringLiteral("are_contacts_enabled"), r.hasAre_contacts_enabled()},
        {QStringLiteral("are_notes_enabled"), r.hasAre_notes_enabled()},
    };
}

// Six keys. The one for is_enabled tells whether that flag is present, so a true here does not
// mean that the account is enabled.
QMap<QString, bool> presence(const HXIAppleAccountLDAP& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("hostname"), r.hasHostname()},
        {QStringLiteral("port"), r.hasPort()},
        {QStringLiteral("is_enabled"), r.hasIs_enabled()},
    };
}

// Seven keys, the five of the outgoing mail map plus the mail and notes flags.
QMap<QString, bool> presence(const HXIAppleAccountMailIncoming& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("hostname"), r.hasHostname()},
        {QStringLiteral("port"), r.hasPort()},
        {QStringLiteral("is_mail_enabled"), r.hasIs_mail_enabled()},
        {QStringLiteral("are_notes_enabled"), r.hasAre_notes_enabled()},
    };
}

// Has exactly the same five keys as the CardDAV map, although the types are unrelated apart from
// their common base. Each keeps its own overload so that one can gain a field without the other.
QMap<QString, bool> presence(const HXIAppleAccountMailOutgoing& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("hostname"), r.hasHostname()},
        {QStringLiteral("port"), r.hasPort()},
    };
}

// Five keys, with calendar_url taking the place that hostname and port have in most of the other
// account maps.
QMap<QString, bool> presence(const HXIAppleAccountSubscribedCalendar& r)
{
    return {
        {QStringLiteral("declaration_identifier"), r.hasDeclaration_identifier()},
        {QStringLiteral("visible_name"), r.hasVisible_name()},
        {QStringLiteral("username"), r.hasUsername()},
        {QStringLiteral("calendar_url"), r.hasCalendar_url()},
        {QStringLiteral("is_enabled"), r.hasIs_enabled()},
    };
}

// Builds the 24 cases, one for each storeAgain declaration at the top and in the same order. It
// stands after both sets of overloads, so they are all declared by the time the rows are expanded.
// A type that has its overloads but no row here is not run as a case of its own.
std::vector<RecordRoundTripCase> appleDeviceRecordCases()
{
    // The vector is filled from a braced list, which copies its elements, so RecordRoundTripCase
    // has to be copyable. Nested types such as HXIIOSSecurity have their own rows as well as being
    // walked through the client, which lets a failure in one be seen apart from its container.
    return {
        HX_ROUND_TRIP_ROW(HXIAppleCertificate),
        HX_ROUND_TRIP_ROW(HXIAppleMedia),
        HX_ROUND_TRIP_ROW(HXIAppleProfile),
        HX_ROUND_TRIP_ROW(HXIIOSClient),
        HX_ROUND_TRIP_ROW(HXIIOSSecurity),
        HX_ROUND_TRIP_ROW(HXIIOSDeviceSystemHealth),
        HX_ROUND_TRIP_ROW(HXIIOSAccessibilitySettings),
        HX_ROUND_TRIP_ROW(HXIIOSSoftwareUpdateSettings),
        HX_ROUND_TRIP_ROW(HXIIOSPasscode),
        HX_ROUND_TRIP_ROW(HXIIOSRestrictions),
        HX_ROUND_TRIP_ROW(HXIIOSProfilePasscode),
        HX_ROUND_TRIP_ROW(HXIIOSProfileRestrictions),
        HX_ROUND_TRIP_ROW(HXIIOSCarrier),
        HX_ROUND_TRIP_ROW(HXIIOSServiceSubscription),
        HX_ROUND_TRIP_ROW(HXIIOSUser),
        HX_ROUND_TRIP_ROW(HXIAppleAccount),
        HX_ROUND_TRIP_ROW(HXIAppleAccountCalDAV),
        HX_ROUND_TRIP_ROW(HXIAppleAccountCardDAV),
        HX_ROUND_TRIP_ROW(HXIAppleAccountExchange),
        HX_ROUND_TRIP_ROW(HXIAppleAccountGoogle),
        HX_ROUND_TRIP_ROW(HXIAppleAccountLDAP),
        HX_ROUND_TRIP_ROW(HXIAppleAccountMailIncoming),
        HX_ROUND_TRIP_ROW(HXIAppleAccountMailOutgoing),
        HX_ROUND_TRIP_ROW(HXIAppleAccountSubscribedCalendar),
    };
}

} // namespace

// GoogleTest runs the tests of the RecordRoundTrip suite once for each of the 24 cases. ValuesIn
// copies the vector, so the temporary returned by the function need not outlive the call. The
// first argument becomes the prefix of the test names and must differ from that of other
// instantiations of the suite. recordRoundTripName supplies the suffix, which GoogleTest requires
// to be unique within the instantiation and made of letters, digits and underscores. The line sits
// outside the unnamed namespace, whose members remain visible in the rest of this source file.
INSTANTIATE_TEST_SUITE_P(AppleDeviceRecords, RecordRoundTrip, testing::ValuesIn(appleDeviceRecordCases()), recordRoundTripName);
