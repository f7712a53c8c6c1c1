// Round-trip rows of the Apple device records and the MDM, enrollment and Android records.

#include "RecordRoundTrip.h"

#include "model/HXIActivationLockByPassCode.h"
#include "model/HXIActivationLockRequest.h"
#include "model/HXIAndroidBasePolicy.h"
#include "model/HXIAndroidClient.h"
#include "model/HXIAndroidEnterprise.h"
#include "model/HXIAndroidPolicy.h"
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
#include "model/HXIMDMClient.h"
#include "model/HXIMDMUser.h"

#include <vector>

namespace {

// Gives each device, account, policy and enrollment record type a storeAgain overload that passes
// the fields it lists through their own getter and setter, then lists the same types as rows of
// the RecordRoundTrip suite. A setter receives just what its matching getter returned, so a record
// whose accessors agree keeps its data, while a pair that disagrees can leave it changed. Records
// held inside other records are copied out, sent through the overload for their own type and put
// back, and account subtypes first run the overload of their base. The overloads share no state,
// return nothing and assert nothing. They are declared ahead of the definitions because some of
// them call overloads defined further down.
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
// The subtypes below convert implicitly to HXIAppleAccount&, so this overload also accepts them
// when no closer match is declared. Dropping the declaration of a subtype's overload would
// therefore still let an earlier call compile, but it would quietly walk the base fields alone and
// skip, for instance, the hostname and port.
void storeAgain(HXIAppleAccount& r);
void storeAgain(HXIAppleAccountCalDAV& r);
void storeAgain(HXIAppleAccountCardDAV& r);
void storeAgain(HXIAppleAccountExchange& r);
void storeAgain(HXIAppleAccountGoogle& r);
void storeAgain(HXIAppleAccountLDAP& r);
void storeAgain(HXIAppleAccountMailIncoming& r);
void storeAgain(HXIAppleAccountMailOutgoing& r);
void storeAgain(HXIAppleAccountSubscribedCalendar& r);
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

// Walks a flat record: no field here has an overload of its own, so each is handed straight from
// getter to setter. Subject and issuer carry the same six name parts under different prefixes.
// Keep the prefix equal on both sides of a line, because crossing them would write the subject's
// value into the issuer and change the record.
void storeAgain(HXIAppleCertificate& r)
{
    // The argument is evaluated before the setter is entered, so the read is complete when the
    // write starts. If a getter returns a reference to the field itself, the setter is given its
    // own storage, and it must then cope with being assigned its current value. The same holds for
    // each direct pair below.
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

// Covers six plain fields. A field added to this record is exercised only once its pair is added
// here by hand, since nothing derives the list from the class.
void storeAgain(HXIAppleMedia& r)
{
    r.setPersistent_id(r.getPersistent_id());
    r.setKind(r.getKind());
    r.setVersion(r.getVersion());
    r.setAuthor(r.getAuthor());
    r.setTitle(r.getTitle());
    r.setState(r.getState());
}

// Only direct pairs, with no nested record. Other records reach this overload when their
// getProfile returns this type, so a pair added here also takes effect inside those walks.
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

// The widest walk among the iOS records: seven nested records, each in a block of its own, around
// a long run of direct pairs. The blocks exist so that the name nested can be reused with a
// different type each time. Records that hold a client of this type repeat this whole walk through
// their getIosclient block.
void storeAgain(HXIIOSClient& r)
{
    {
        // auto drops any reference or const from the getter's return type, so nested is a
        // separate, modifiable object. That is needed because storeAgain takes a non-const
        // reference, to which neither a temporary nor a const object can bind.
        auto nested = r.getSecurity();
        // The overload is chosen at compile time from the type that the getter returns. If a
        // nested type has no matching overload, the build fails here instead of the record being
        // skipped.
        storeAgain(nested);
        // Storing the copy back is what puts the nested setters' results into r. Without this line
        // the work above would be done on a local object and lost at the end of the block, so a
        // disagreeing nested pair would go unseen through the outer record.
        r.setSecurity(nested);
    }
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
    // separate accessor pairs. Both need their own line, and the names are close enough that a
    // slip would be easy to miss.
    r.setWallpaper_checksum(r.getWallpaper_checksum());
    r.setWallpaper_checksums(r.getWallpaper_checksums());
    r.setLast_wallpaper_change_date(r.getLast_wallpaper_change_date());
    // Three accessor pairs in this list end in resident_users: the maximum here, and the plain and
    // the estimated one further down. Each getter has to go to the setter with the same full name,
    // or one count would overwrite another.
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
        // Restrictions are walked as a nested record in the same three steps as security above:
        // copy out, store again, put back. The order matters, because putting the copy back before
        // walking it would leave the nested setters' effect out of r.
        auto nested = r.getRestrictions();
        storeAgain(nested);
        r.setRestrictions(nested);
    }
    {
        // The passcode block runs without any condition, as the other nested blocks do. Whatever
        // getPasscode returns, even a record with nothing filled in, is walked and handed to
        // setPasscode, so that setter is called on each pass.
        auto nested = r.getPasscode();
        storeAgain(nested);
        r.setPasscode(nested);
    }
    {
        auto nested = r.getDevice_system_health();
        storeAgain(nested);
        r.setDevice_system_health(nested);
    }
    {
        // The copy taken here is independent of the ones in the earlier blocks, which have already
        // been destroyed. Nothing carries over from one nested record to the next except through r
        // itself.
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
        // Last of the seven nested records. Its overload may hold just a single pair, yet it goes
        // through the same block so that both the inner accessor pair and the outer getter and
        // setter are exercised.
        auto nested = r.getSoftware_update_settings();
        storeAgain(nested);
        r.setSoftware_update_settings(nested);
    }
}

// A long flat list with no nested records, so a walk that arrives here from a client record goes
// no deeper. Many names differ by one word, such as passcode_is_compliant and
// passcode_is_compliant_with_profiles, or passcode_lock_grace_period and its enforced variant. If
// such fields share a type, a crossed pair still compiles and shows up only as changed data.
void storeAgain(HXIIOSSecurity& r)
{
    r.setHardware_encryption_caps(r.getHardware_encryption_caps());
    r.setPasscode_present(r.getPasscode_present());
    r.setPasscode_is_compliant(r.getPasscode_is_compliant());
    r.setPasscode_is_compliant_with_profiles(r.getPasscode_is_compliant_with_profiles());
    r.setPasscode_lock_grace_period(r.getPasscode_lock_grace_period());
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

// Seven direct pairs, one for each component the record reports on. It runs both as a row of its
// own and from any record whose nested health object has this type.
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

// Direct pairs only. text_size sits among fields whose names end in enabled, and it needs no
// special handling because the value is passed on without conversion or inspection here.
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

// A single pair. The overload is still required: without it neither the nested block in
// HXIIOSClient nor a direct call with this type would find a function to call.
void storeAgain(HXIIOSSoftwareUpdateSettings& r)
{
    r.setRecommendation_cadence(r.getRecommendation_cadence());
}

// Walks the eleven passcode values directly. HXIIOSProfilePasscode has accessors of the same names
// but lists them again itself and does not call this overload, so a field added to both records
// needs a line in both functions.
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

// Flat list of the restriction values. The same 33 pairs stand again in the
// HXIIOSProfileRestrictions overload, so keep the two lists in step when an accessor is added to
// or removed from both classes.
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

// Repeats the eleven pairs of the HXIIOSPasscode overload on this type's own accessors, then walks
// the client and the profile it belongs to. The repetition is needed because nothing here treats
// the one type as the other; a call with this record selects this function alone.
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
        // Walking the client from here pulls in the client's own nested records too, so one call
        // on this record can go several levels deep. Each level works on its own copy and hands it
        // back to the level above, and r sees the outcome only at setIosclient.
        auto nested = r.getIosclient();
        storeAgain(nested);
        r.setIosclient(nested);
    }
    {
        // The profile is walked after the client has been put back, and the two blocks do not
        // depend on each other. Both have to end with their setter for this record to receive the
        // result.
        auto nested = r.getProfile();
        storeAgain(nested);
        r.setProfile(nested);
    }
}

// Same shape as the HXIIOSProfilePasscode overload: the direct restriction pairs first, then the
// client and the profile as nested records. The pairs are written out here because the accessors
// are called on this type and not through the HXIIOSRestrictions overload.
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
        // The client held here may carry restrictions of its own, which its overload walks on the
        // client's copy. Those are distinct from the values listed above, which belong to r, so
        // neither walk stands in for the other.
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

// Flat list. Three groups of network values stand side by side: current_mcc and current_mnc, simcc
// and simnc, and subscriber_mcc and subscriber_mnc. They are separate pairs, and mixing the groups
// would move one network's code into another's field.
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

// Walks the client first and then the subscription's own values. Several names, among them iccid,
// imei, eid and phone_number, also occur in the HXIIOSCarrier overload, but here they are read
// from and written to the subscription, so both lists are needed.
void storeAgain(HXIIOSServiceSubscription& r)
{
    {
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
    // labelid is a different accessor pair from label on the line before, so both lines have to
    // stay.
    r.setLabelid(r.getLabelid());
    r.setMeid(r.getMeid());
    r.setPhone_number(r.getPhone_number());
    r.setSlot(r.getSlot());
    r.setSubscriber_carrier_network(r.getSubscriber_carrier_network());
}

// The nested client comes first, followed by five direct pairs. data_quota and data_used are
// stored again as they are read; no relation between the two is assumed or checked here.
void storeAgain(HXIIOSUser& r)
{
    {
        auto nested = r.getIosclient();
        storeAgain(nested);
        r.setIosclient(nested);
    }
    r.setUser_name(r.getUser_name());
    r.setIs_logged_in(r.getIs_logged_in());
    r.setHas_data_to_sync(r.getHas_data_to_sync());
    r.setData_quota(r.getData_quota());
    r.setData_used(r.getData_used());
}

// Serves two roles: it is the walk for a plain HXIAppleAccount and the first step of the eight
// subtype overloads below. A pair added here is therefore exercised for those subtypes as well,
// with no change to their functions.
void storeAgain(HXIAppleAccount& r)
{
    // The client is passed on directly, with no nested block, unlike the iosclient of the iOS
    // records. Nothing inside whatever getClient returns is walked from here.
    r.setClient(r.getClient());
    r.setIdentifier(r.getIdentifier());
    r.setDeclaration_identifier(r.getDeclaration_identifier());
    r.setVisible_name(r.getVisible_name());
    r.setUsername(r.getUsername());
    r.setAccount_type(r.getAccount_type());
}

// Runs the six pairs of the base account and then four of its own, ten in all. The other subtype
// overloads follow the same pattern and differ only in the pairs that come after the base call.
void storeAgain(HXIAppleAccountCalDAV& r)
{
    // The cast selects the overload for the base type. Without it the call would match this very
    // function again and recurse without end. Because the cast is to a reference, no copy or slice
    // is made, and the base setters write into the same object r.
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
    r.setAre_calendars_enabled(r.getAre_calendars_enabled());
    r.setAre_reminders_enabled(r.getAre_reminders_enabled());
}

// Adds only hostname and port to the base pairs. Listing fewer fields than the CalDAV overload is
// no reason to merge the two, since each function is tied to its own class and neither class is
// converted to the other here.
void storeAgain(HXIAppleAccountCardDAV& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
}

// The longest of the account subtypes: six base pairs and seven of its own, so thirteen setters
// run for one record. The five switches for mail, calendars, contacts, notes and reminders are
// independent pairs.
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

// Has no hostname or port pair, unlike the Exchange overload, and no reminders pair either. A
// block copied from another subtype would fail to compile if this class lacks those accessors.
void storeAgain(HXIAppleAccountGoogle& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setIs_mail_enabled(r.getIs_mail_enabled());
    r.setAre_calendars_enabled(r.getAre_calendars_enabled());
    r.setAre_contacts_enabled(r.getAre_contacts_enabled());
    r.setAre_notes_enabled(r.getAre_notes_enabled());
}

// is_enabled here is a field of the subtype and is not among the base pairs, so the base call does
// not cover it and the line cannot be dropped. The subscribed calendar overload lists its own
// is_enabled for the same reason.
void storeAgain(HXIAppleAccountLDAP& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
    r.setIs_enabled(r.getIs_enabled());
}

// Incoming mail carries the mail and notes switches in addition to the server fields, while the
// outgoing overload below stops after hostname and port. The base call has to use the cast here as
// well, or the function would call itself.
void storeAgain(HXIAppleAccountMailIncoming& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
    r.setIs_mail_enabled(r.getIs_mail_enabled());
    r.setAre_notes_enabled(r.getAre_notes_enabled());
}

// Eight pairs in total, six from the base and two from here. Its own list matches the CardDAV one
// by name only; the accessors belong to a different class.
void storeAgain(HXIAppleAccountMailOutgoing& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setHostname(r.getHostname());
    r.setPort(r.getPort());
}

// Holds its address in a single calendar_url and so has no hostname or port pair.
void storeAgain(HXIAppleAccountSubscribedCalendar& r)
{
    storeAgain(static_cast<HXIAppleAccount&>(r));
    r.setCalendar_url(r.getCalendar_url());
    r.setIs_enabled(r.getIs_enabled());
}

// A flat record that ends the walk for any policy whose getEnterprise returns this type. The
// policy types reach it through their nested block, and it is also a row of its own.
void storeAgain(HXIAndroidEnterprise& r)
{
    r.setDisplay_name(r.getDisplay_name());
    r.setEnterprise_name(r.getEnterprise_name());
    r.setDisabled(r.getDisabled());
    r.setUpstream_definition(r.getUpstream_definition());
    r.setManaged_by(r.getManaged_by());
}

// Stores the policy's id and content again, then its enterprise. The content is passed on whole:
// nothing here looks inside it or rebuilds it.
void storeAgain(HXIAndroidPolicy& r)
{
    r.setPolicy_id(r.getPolicy_id());
    r.setPolicy_content(r.getPolicy_content());
    {
        // Copy out, walk, put back, as for the nested records of the iOS client. The final
        // setEnterprise also exercises the policy's own accessor pair, which walking an enterprise
        // by itself would not do.
        auto nested = r.getEnterprise();
        storeAgain(nested);
        r.setEnterprise(nested);
    }
}

// Begins with the same id, content and enterprise steps as HXIAndroidPolicy but performs them
// itself and makes no base call. A change to the steps both records have in common must be made in
// both functions.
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

// Has three nested records: security at the start, then two policies between the direct pairs. The
// security record goes to the overload for whatever type this class returns, which need not be the
// one that the iOS client uses.
void storeAgain(HXIAndroidClient& r)
{
    {
        auto nested = r.getSecurity();
        storeAgain(nested);
        r.setSecurity(nested);
    }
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
        // base_policy and applied_policy have a block each because they are separate fields with
        // separate setters. Putting the copy of one back through the other's setter would replace
        // that policy.
        auto nested = r.getBase_policy();
        storeAgain(nested);
        r.setBase_policy(nested);
    }
    {
        // The variable is declared with auto again, so the overload follows the return type of
        // getApplied_policy. It does not have to be the same overload as for base_policy above.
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

// Five direct pairs. oauth_data is moved from getter to setter as it is, without being parsed or
// printed here. status and status_text are separate fields and are not derived from each other in
// this function.
void storeAgain(HXIGoogleServiceAccount& r)
{
    r.setDelegated(r.getDelegated());
    r.setOauth_data(r.getOauth_data());
    r.setLast_sync(r.getLast_sync());
    r.setStatus(r.getStatus());
    r.setStatus_text(r.getStatus_text());
}

// Walks security as a nested record and then the direct pairs. The accessor names of this class
// mix two styles, such as getSerial_number beside getAnnotatedUser, so they must be spelled just
// as the class declares them.
void storeAgain(HXIChromebookClient& r)
{
    {
        auto nested = r.getSecurity();
        storeAgain(nested);
        r.setSecurity(nested);
    }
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

// Walks the profile's plain fields. The three list fields named in the comments inside are left
// out, so no setter is called for them here and this function does not touch what they hold. It
// therefore says nothing about whether their accessors agree.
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
    // This pair is separate from activation_lock on the line before and from the lost message on
    // the next. Each is stored from its own getter, and no setting here is made to depend on
    // another.
    r.setAllow_activation_lock_if_bypass_code_is_available(r.getAllow_activation_lock_if_bypass_code_is_available());
    r.setActivation_lock_lost_message(r.getActivation_lock_lost_message());
    r.setNaming_prefix(r.getNaming_prefix());
    r.setNaming_use_serial(r.getNaming_use_serial());
    r.setNaming_use_auth(r.getNaming_use_auth());
    r.setNaming_template(r.getNaming_template());
    // Three naming_policy fields follow each other and two of them differ only in same and new
    // before auth_username. Check both halves of a line when editing, as a crossed pair may still
    // compile.
    r.setNaming_policy_new_devices(r.getNaming_policy_new_devices());
    r.setNaming_policy_existing_devices_same_auth_username(r.getNaming_policy_existing_devices_same_auth_username());
    r.setNaming_policy_existing_devices_new_auth_username(r.getNaming_policy_existing_devices_new_auth_username());
    r.setMaximum_resident_users(r.getMaximum_resident_users());
    r.setLanguage(r.getLanguage());
    r.setRegion(r.getRegion());
    r.setAuto_assign(r.getAuto_assign());
    r.setCustom_enrollment(r.getCustom_enrollment());
    // The version, beta program and build groups each have a macos, an ios and a visionos pair.
    // Adding a platform to one group does not add it to the others, because each of the nine
    // fields is listed on its own line.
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

// Stores the direct pairs again and then walks a list of records, the only place among these
// overloads that needs a loop. Device and token records that hold an account of this type run all
// of it through their getAccount block.
void storeAgain(HXIDEPAccount& r)
{
    // These accessors are spelled get_token and set_token, with the underscore directly after get
    // and set. They are a different pair from getAuth_token and setAuth_token below, so neither
    // line covers the other.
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
        // list is a local copy of the container, so the elements can be changed without touching r
        // until the list is put back. This is the same step as the nested copy in the other
        // overloads, applied to a whole container.
        auto list = r.getAccounts();
        // The reference in auto& is essential: with plain auto each element would be copied, the
        // copy walked and thrown away, and the list would go back unwalked. For two elements
        // storeAgain runs twice and setAccounts once. If an element is itself an HXIDEPAccount,
        // this function runs again for it and stops where a list is empty.
        for (auto& element : list)
            storeAgain(element);
        // Stands outside the loop, so the list is stored once after its last element has been
        // walked. With an empty list the loop body does not run, but the setter is still called
        // with the empty list.
        r.setAccounts(list);
    }
}

// Walks two nested records, the account and the profile, among its direct pairs. If the account
// has the HXIDEPAccount type, its whole list of accounts is walked from here too.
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
        // The copy of the profile keeps the fields that its own overload skips, as long as copying
        // the record copies them. Putting the copy back then returns them to r as they were read,
        // although no accessor of theirs was called.
        auto nested = r.getProfile();
        storeAgain(nested);
        r.setProfile(nested);
    }
    r.setProfile_assign_time(r.getProfile_assign_time());
    r.setProfile_push_time(r.getProfile_push_time());
    r.setDevice_assigned_date(r.getDevice_assigned_date());
    r.setDevice_assigned_by(r.getDevice_assigned_by());
    // The client is stored again as a plain value, with no nested walk, just as in the
    // HXIAppleAccount overload. Only the account and the profile are opened up in this function.
    r.setClient(r.getClient());
    r.setOs(r.getOs());
    r.setDevice_family(r.getDevice_family());
    r.setExcluded_from_auto_assignment(r.getExcluded_from_auto_assignment());
}

// Four direct pairs followed by the account. token and org_name here belong to this record; the
// account has an org_name accessor of its own that its walk handles separately on the copy.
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

// Walks the device from getDep_device first and then its own fields. That nested device may hold
// an account and a profile, so this can be one of the deepest walks here; each level puts its copy
// back before the level above does.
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
    // The apple_care group runs from here to the end of the function. Start, end, cancel and last
    // fetch are four separate time values, each stored from its own getter, with no ordering among
    // them checked or relied on.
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

// Flat: the client is passed on directly and not walked as a record. manifest and locked_manifest
// are two fields with their own pairs, and the user record below reaches this function through
// getMdm_client when that returns this type.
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

// Walks its mdm_client as a nested record and the rest directly. Its user field is passed on as a
// plain value, which differs from HXICommands, where the field of that name is walked.
void storeAgain(HXIMDMUser& r)
{
    {
        auto nested = r.getMdm_client();
        storeAgain(nested);
        r.setMdm_client(nested);
    }
    r.setPush_magic(r.getPush_magic());
    r.setToken(r.getToken());
    // token and unlock_token are separate values. Swapping them would put one in the place of the
    // other if their types allow it, so each line keeps a single name on both sides.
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

// Walks the user as a nested record and then the command's own values. If that user is an
// HXIMDMUser, its mdm_client is walked as well, so one command can cover three levels: command,
// user and client.
void storeAgain(HXICommands& r)
{
    {
        // Unlike getUser in the HXIMDMUser overload, this getter must return a record type with a
        // storeAgain overload, or the call below does not compile.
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

// Direct pairs only; the device is stored again as a plain value and not opened. imei and imei2
// are two fields, as are code and mdm_code, and all four need their own line.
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

// Four direct pairs. The device and udid lines repeat names from the overload above but act on
// this class, so changing one function has no effect on the other.
void storeAgain(HXIActivationLockRequest& r)
{
    r.setDevice(r.getDevice());
    r.setUdid(r.getUdid());
    r.setResponse_status(r.getResponse_status());
    r.setRequested_at(r.getRequested_at());
}

// Five direct pairs. The certificate and the institutional bundle are passed from getter to setter
// as they are; nothing here reads or validates their contents.
void storeAgain(HXIFileVault2Configuration& r)
{
    r.setDisplay_name(r.getDisplay_name());
    r.setDescription(r.getDescription());
    r.setType(r.getType());
    r.setRecovery_key_certificate(r.getRecovery_key_certificate());
    r.setInstitutional_bundle(r.getInstitutional_bundle());
}

// Direct pairs only. The launchd_program and launchd_program_arguments pairs are separate, so the
// arguments are not rebuilt from the program or the other way round.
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

// Builds the parameter list for the suite. A new record type needs a declaration, a definition and
// a row here; if the row is left out, the overload runs only where another record nests that type,
// and the type gets no case of its own.
std::vector<RecordRoundTripCase> deviceRecordCases()
{
    // The rows name the same 42 types as the declarations at the top, in the same order, which
    // makes a missing one easy to spot. The vector is filled from a braced list whose elements are
    // const, so RecordRoundTripCase has to be copyable.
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

// Stands outside the unnamed namespace yet can still call deviceRecordCases, because names in an
// unnamed namespace are visible in the enclosing scope of the same source file. ValuesIn makes one
// test parameter of each vector element. recordRoundTripName supplies the last part of each test
// name, and googletest requires those names to be unique within the instantiation, non-empty and
// made of letters, digits and underscores. The DeviceRecords prefix keeps these cases apart from
// other instantiations of the same suite.
INSTANTIATE_TEST_SUITE_P(DeviceRecords, RecordRoundTrip, testing::ValuesIn(deviceRecordCases()), recordRoundTripName);
