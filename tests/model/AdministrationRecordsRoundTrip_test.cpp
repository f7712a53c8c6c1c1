// Round-trip rows of the relay, discovery, identity-provider, administrator, purchasing and
// report records.

#include "RecordRoundTrip.h"

#include "model/HXIDiscoveryScanDeviceResult.h"
#include "model/HXIDiscoveryScanRun.h"
#include "model/HXIDiscoveryScanner.h"
#include "model/HXIDiscoveryScannerConfiguration.h"
#include "model/HXIDravik.h"
#include "model/HXIDravikIntervalStats.h"
#include "model/HXIIdentityProvider.h"
#include "model/HXIIdentityProviderGroup.h"
#include "model/HXILicenseDefinition.h"
#include "model/HXILicensePurchaseOrder.h"
#include "model/HXIOrganization.h"
#include "model/HXIOrganizationAsset.h"
#include "model/HXIOrganizationLicense.h"
#include "model/HXIOrganizationUser.h"
#include "model/HXIReportDefinition.h"
#include "model/HXIUser.h"
#include "model/HXIUserAppToken.h"

#include <vector>

namespace {

void storeAgain(HXIDravik& r);
void storeAgain(HXIDravikIntervalStats& r);
void storeAgain(HXIDiscoveryScannerConfiguration& r);
void storeAgain(HXIDiscoveryScanRun& r);
void storeAgain(HXIDiscoveryScanDeviceResult& r);
void storeAgain(HXIIdentityProvider& r);
void storeAgain(HXIIdentityProviderGroup& r);
void storeAgain(HXIUser& r);
void storeAgain(HXIUserAppToken& r);
void storeAgain(HXILicensePurchaseOrder& r);
void storeAgain(HXIOrganizationAsset& r);
void storeAgain(HXIDiscoveryScanner& r);
void storeAgain(HXIOrganizationLicense& r);
void storeAgain(HXIOrganization& r);
void storeAgain(HXIOrganizationUser& r);
void storeAgain(HXILicenseDefinition& r);
void storeAgain(HXIReportDefinition& r);

void storeAgain(HXIDravik& r)
{
    r.setSerial_number(r.getSerial_number());
    r.setDevice_id(r.getDevice_id());
    r.setStatus(r.getStatus());
    r.setPort(r.getPort());
    r.setVersion(r.getVersion());
    r.setBuild(r.getBuild());
    r.setLaunched(r.getLaunched());
    r.setActive_connections(r.getActive_connections());
    r.setFiles_boosted(r.getFiles_boosted());
    r.setHttp_data_transferred(r.getHttp_data_transferred());
    r.setHttp_cache_size(r.getHttp_cache_size());
    r.setData_transferred(r.getData_transferred());
    r.setFiles_to_load(r.getFiles_to_load());
    r.setBytes_to_load(r.getBytes_to_load());
    r.setDiscovery_installed(r.getDiscovery_installed());
    r.setServer_certificates(r.getServer_certificates());
    r.setUpgrade_status(r.getUpgrade_status());
    r.setUpgrade_status_change_date(r.getUpgrade_status_change_date());
    r.setUpgrade_available_version(r.getUpgrade_available_version());
    r.setScheduled_for_upgrade(r.getScheduled_for_upgrade());
    r.setUpgrade_start_date(r.getUpgrade_start_date());
    {
        auto list = r.getDravik_interval_stats();
        for (auto& element : list)
            storeAgain(element);
        r.setDravik_interval_stats(list);
    }
}

void storeAgain(HXIDravikIntervalStats& r)
{
    r.setStart_time(r.getStart_time());
    r.setEnd_time(r.getEnd_time());
    r.setRequests_count(r.getRequests_count());
    r.setErrors_count(r.getErrors_count());
    r.setRejects_count(r.getRejects_count());
    r.setDravik_overload(r.getDravik_overload());
    r.setBytes_count(r.getBytes_count());
    r.setLatencies(r.getLatencies());
    r.setRequests_per_second(r.getRequests_per_second());
    r.setErrors_per_second(r.getErrors_per_second());
    r.setBytes_per_second(r.getBytes_per_second());
}

void storeAgain(HXIDiscoveryScannerConfiguration& r)
{
    r.setName(r.getName());
    r.setDescription(r.getDescription());
    r.setSchedule(r.getSchedule());
    r.setTimeout(r.getTimeout());
    r.setIp_range(r.getIp_range());
    r.setAggressiveness(r.getAggressiveness());
    r.setEnabled(r.getEnabled());
}

void storeAgain(HXIDiscoveryScanRun& r)
{
    {
        auto nested = r.getConfiguration_used();
        storeAgain(nested);
        r.setConfiguration_used(nested);
    }
    r.setStart_time(r.getStart_time());
    r.setEnd_time(r.getEnd_time());
    r.setStatus(r.getStatus());
    r.setTimed_out(r.getTimed_out());
    {
        auto list = r.getScan_results();
        for (auto& element : list)
            storeAgain(element);
        r.setScan_results(list);
    }
}

void storeAgain(HXIDiscoveryScanDeviceResult& r)
{
    r.setMac_address(r.getMac_address());
    r.setFirst_time_seen(r.getFirst_time_seen());
    r.setDevice_name(r.getDevice_name());
    r.setIp_address(r.getIp_address());
    r.setDevice_type(r.getDevice_type());
    r.setOs_name(r.getOs_name());
    r.setVendor(r.getVendor());
    r.setIs_halvex_installed(r.getIs_halvex_installed());
    r.setRaw_xml(r.getRaw_xml());
}

void storeAgain(HXIIdentityProvider& r)
{
    r.setName(r.getName());
    r.setClient_id(r.getClient_id());
    r.setClient_secret(r.getClient_secret());
    r.setPsso_ignore_client_secret(r.getPsso_ignore_client_secret());
    r.setOidc_configuration(r.getOidc_configuration());
    r.setApi_token(r.getApi_token());
    r.setIdp_type(r.getIdp_type());
    r.setIs_used_for_admin_auth(r.getIs_used_for_admin_auth());
    r.setIs_used_for_device_enrollment(r.getIs_used_for_device_enrollment());
    r.setDomain(r.getDomain());
    r.setIs_default_oidc_configuration_used(r.getIs_default_oidc_configuration_used());
    r.setSync_data(r.getSync_data());
    r.setService_key(r.getService_key());
    r.setService_account(r.getService_account());
    r.setAdmin_api_url(r.getAdmin_api_url());
}

void storeAgain(HXIIdentityProviderGroup& r)
{
    {
        auto nested = r.getIdentity_provider();
        storeAgain(nested);
        r.setIdentity_provider(nested);
    }
    r.setIdp_group_id(r.getIdp_group_id());
    r.setName(r.getName());
    r.setEtag(r.getEtag());
    r.setSub_group_ids(r.getSub_group_ids());
    r.setMembers(r.getMembers());
}

void storeAgain(HXIUser& r)
{
    r.setPassword(r.getPassword());
    r.setLast_login(r.getLast_login());
    r.setIs_superuser(r.getIs_superuser());
    r.setUsername(r.getUsername());
    r.setFirst_name(r.getFirst_name());
    r.setLast_name(r.getLast_name());
    r.setEmail(r.getEmail());
    r.setIs_staff(r.getIs_staff());
    r.setIs_active(r.getIs_active());
    r.setDate_joined(r.getDate_joined());
    r.setUser_type(r.getUser_type());
    r.setFull_name(r.getFull_name());
    r.setDescription(r.getDescription());
    r.setPhone(r.getPhone());
    r.setImaging_user(r.getImaging_user());
    r.setBase_dn(r.getBase_dn());
    {
        auto nested = r.getIdentity_provider();
        storeAgain(nested);
        r.setIdentity_provider(nested);
    }
    r.setIdp_user_id(r.getIdp_user_id());
    {
        auto list = r.getApp_tokens();
        for (auto& element : list)
            storeAgain(element);
        r.setApp_tokens(list);
    }
}

void storeAgain(HXIUserAppToken& r)
{
    r.setToken_name(r.getToken_name());
    r.setDescription(r.getDescription());
    r.setToken(r.getToken());
    r.setIs_default(r.getIs_default());
}

void storeAgain(HXILicensePurchaseOrder& r)
{
    r.setNumber(r.getNumber());
    r.setCount(r.getCount());
    r.setPurchase_date(r.getPurchase_date());
    r.setExpiration_date(r.getExpiration_date());
    r.setOwner_name(r.getOwner_name());
    r.setOwner_email(r.getOwner_email());
    r.setComments(r.getComments());
}

void storeAgain(HXIOrganizationAsset& r)
{
    r.setItunes_id(r.getItunes_id());
    r.setApp_name(r.getApp_name());
    r.setVersion(r.getVersion());
    r.setDeveloper(r.getDeveloper());
    r.setItunes_url(r.getItunes_url());
    r.setArtwork_url(r.getArtwork_url());
    r.setCategory(r.getCategory());
    r.setRelease_update_date(r.getRelease_update_date());
    r.setBundle_identifier(r.getBundle_identifier());
    r.setBundle_size(r.getBundle_size());
    r.setLanguages(r.getLanguages());
    r.setIpod_screenshots(r.getIpod_screenshots());
    r.setIpad_screenshots(r.getIpad_screenshots());
    r.setItunes_lookup_locale(r.getItunes_lookup_locale());
    r.setPrice(r.getPrice());
    r.setCurrency(r.getCurrency());
    r.setFormatted_price(r.getFormatted_price());
    r.setPlatform(r.getPlatform());
    r.setAverage_user_rating(r.getAverage_user_rating());
    r.setAverage_user_rating_for_current_version(r.getAverage_user_rating_for_current_version());
    r.setContent_advisory_rating(r.getContent_advisory_rating());
    r.setCurrent_version_release_date(r.getCurrent_version_release_date());
    r.setIs_game_center_enabled(r.getIs_game_center_enabled());
    r.setIs_vpp_device_based_licensing_enabled(r.getIs_vpp_device_based_licensing_enabled());
    r.setMinimum_os_version(r.getMinimum_os_version());
    r.setSupported_devices(r.getSupported_devices());
    r.setRemoved_from_app_store(r.getRemoved_from_app_store());
    r.setRequired_capabilities(r.getRequired_capabilities());
    r.setExternal_id(r.getExternal_id());
    r.setAdamIdStr(r.getAdamIdStr());
    r.setPricingParam(r.getPricingParam());
    r.setAssignedCount(r.getAssignedCount());
    r.setAvailableCount(r.getAvailableCount());
    r.setDeviceAssignable(r.getDeviceAssignable());
    r.setIsIrrevocable(r.getIsIrrevocable());
    r.setProductTypeId(r.getProductTypeId());
    r.setProductTypeName(r.getProductTypeName());
    r.setTotalCount(r.getTotalCount());
    r.setRetiredCount(r.getRetiredCount());
    {
        auto nested = r.getOrganization();
        storeAgain(nested);
        r.setOrganization(nested);
    }
    r.setSince_modified_token_for_license(r.getSince_modified_token_for_license());
    r.setSince_version_id_for_license(r.getSince_version_id_for_license());
}

void storeAgain(HXIDiscoveryScanner& r)
{
    {
        auto nested = r.getDravik();
        storeAgain(nested);
        r.setDravik(nested);
    }
    r.setLabel(r.getLabel());
    {
        auto list = r.getConfigurations();
        for (auto& element : list)
            storeAgain(element);
        r.setConfigurations(list);
    }
}

void storeAgain(HXIOrganizationLicense& r)
{
    r.setAdamIdStr(r.getAdamIdStr());
    r.setPricingParam(r.getPricingParam());
    r.setAssignedCount(r.getAssignedCount());
    r.setAvailableCount(r.getAvailableCount());
    r.setDeviceAssignable(r.getDeviceAssignable());
    r.setIsIrrevocable(r.getIsIrrevocable());
    r.setProductTypeId(r.getProductTypeId());
    r.setProductTypeName(r.getProductTypeName());
    r.setTotalCount(r.getTotalCount());
    r.setRetiredCount(r.getRetiredCount());
    {
        auto nested = r.getOrganization();
        storeAgain(nested);
        r.setOrganization(nested);
    }
    r.setSince_modified_token_for_license(r.getSince_modified_token_for_license());
    r.setSince_version_id_for_license(r.getSince_version_id_for_license());
    r.setItunes_id(r.getItunes_id());
    r.setApp_name(r.getApp_name());
    r.setVersion(r.getVersion());
    r.setDeveloper(r.getDeveloper());
    r.setItunes_url(r.getItunes_url());
    r.setArtwork_url(r.getArtwork_url());
    r.setCategory(r.getCategory());
    r.setRelease_update_date(r.getRelease_update_date());
    r.setBundle_identifier(r.getBundle_identifier());
    r.setBundle_size(r.getBundle_size());
    r.setLanguages(r.getLanguages());
    r.setIpod_screenshots(r.getIpod_screenshots());
    r.setIpad_screenshots(r.getIpad_screenshots());
    r.setItunes_lookup_locale(r.getItunes_lookup_locale());
    r.setPrice(r.getPrice());
    r.setCurrency(r.getCurrency());
    r.setFormatted_price(r.getFormatted_price());
    r.setPlatform(r.getPlatform());
    r.setAverage_user_rating(r.getAverage_user_rating());
    r.setAverage_user_rating_for_current_version(r.getAverage_user_rating_for_current_version());
    r.setContent_advisory_rating(r.getContent_advisory_rating());
    r.setCurrent_version_release_date(r.getCurrent_version_release_date());
    r.setIs_game_center_enabled(r.getIs_game_center_enabled());
    r.setIs_vpp_device_based_licensing_enabled(r.getIs_vpp_device_based_licensing_enabled());
    r.setMinimum_os_version(r.getMinimum_os_version());
    r.setSupported_devices(r.getSupported_devices());
    r.setRemoved_from_app_store(r.getRemoved_from_app_store());
    r.setRequired_capabilities(r.getRequired_capabilities());
    r.setExternal_id(r.getExternal_id());
    r.setLicenseId(r.getLicenseId());
    r.setAdamId(r.getAdamId());
    {
        auto nested = r.getOrganization_user();
        storeAgain(nested);
        r.setOrganization_user(nested);
    }
    r.setStatus(r.getStatus());
    r.setDateUsed(r.getDateUsed());
    r.setAssignment_time(r.getAssignment_time());
    {
        auto nested = r.getAsset();
        storeAgain(nested);
        r.setAsset(nested);
    }
    r.setSerialNumber(r.getSerialNumber());
}

void storeAgain(HXIOrganization& r)
{
    r.set_token(r.get_token());
    r.setName(r.getName());
    r.setExpiration_date(r.getExpiration_date());
    r.setSince_modified_token_for_users(r.getSince_modified_token_for_users());
    r.setSince_version_id_for_users(r.getSince_version_id_for_users());
    r.setLast_sync_date_for_users(r.getLast_sync_date_for_users());
    r.setSince_modified_token_for_licenses(r.getSince_modified_token_for_licenses());
    r.setLast_sync_date_for_licenses(r.getLast_sync_date_for_licenses());
    r.setLast_sync_date_for_assets(r.getLast_sync_date_for_assets());
    r.setToken_name(r.getToken_name());
    r.setDepartment(r.getDepartment());
    r.setOwner_name(r.getOwner_name());
    r.setOwner_email(r.getOwner_email());
    r.setAuto_create_fileset_group(r.getAuto_create_fileset_group());
    r.setLocale(r.getLocale());
    r.setOrganization_id_hash(r.getOrganization_id_hash());
    r.setUnique_identifier(r.getUnique_identifier());
    r.setLocation_name(r.getLocation_name());
    {
        auto list = r.getHalvex_admins();
        for (auto& element : list)
            storeAgain(element);
        r.setHalvex_admins(list);
    }
}

void storeAgain(HXIOrganizationUser& r)
{
    r.setClientUserIdStr(r.getClientUserIdStr());
    r.setLdap_username(r.getLdap_username());
    r.setFirst_name(r.getFirst_name());
    r.setLast_name(r.getLast_name());
    r.setEmail(r.getEmail());
    r.setItsIdHash(r.getItsIdHash());
    r.setStatus(r.getStatus());
    r.setUserId(r.getUserId());
    r.setFirstRegistration(r.getFirstRegistration());
    r.setInviteUrl(r.getInviteUrl());
    {
        auto nested = r.getOrganization();
        storeAgain(nested);
        r.setOrganization(nested);
    }
    r.setManaged_apple_id(r.getManaged_apple_id());
    r.setClient_set(r.getClient_set());
}

void storeAgain(HXILicenseDefinition& r)
{
    r.setQuery(r.getQuery());
    r.setWatermark(r.getWatermark());
    r.setName(r.getName());
    r.setArtwork_url(r.getArtwork_url());
    {
        auto nested = r.getOrganization_license();
        storeAgain(nested);
        r.setOrganization_license(nested);
    }
    {
        auto nested = r.getOrganization_asset();
        storeAgain(nested);
        r.setOrganization_asset(nested);
    }
    {
        auto list = r.getLicense_purchase_orders();
        for (auto& element : list)
            storeAgain(element);
        r.setLicense_purchase_orders(list);
    }
}

void storeAgain(HXIReportDefinition& r)
{
    r.setType(r.getType());
    r.setSchedule(r.getSchedule());
    r.setAddressees(r.getAddressees());
    r.setSubject(r.getSubject());
    r.setHeader(r.getHeader());
    r.setQueryId(r.getQueryId());
    r.setAttributes(r.getAttributes());
    {
        auto nested = r.getUser();
        storeAgain(nested);
        r.setUser(nested);
    }
}

QMap<QString, bool> presence(const HXIDravik& r)
{
    return {
        {QStringLiteral("device_id"), r.hasDevice_id()},
        {QStringLiteral("serial_number"), r.hasSerial_number()},
        {QStringLiteral("launched"), r.hasLaunched()},
        {QStringLiteral("http_data_transferred"), r.hasHttp_data_transferred()},
        {QStringLiteral("http_cache_size"), r.hasHttp_cache_size()},
        {QStringLiteral("data_transferred"), r.hasData_transferred()},
        {QStringLiteral("bytes_to_load"), r.hasBytes_to_load()},
        {QStringLiteral("server_certificates"), r.hasServer_certificates()},
        {QStringLiteral("upgrade_status_change_date"), r.hasUpgrade_status_change_date()},
        {QStringLiteral("upgrade_available_version"), r.hasUpgrade_available_version()},
        {QStringLiteral("upgrade_start_date"), r.hasUpgrade_start_date()},
    };
}

QMap<QString, bool> presence(const HXIDravikIntervalStats& r)
{
    return {
        {QStringLiteral("start_time"), r.hasStart_time()},
        {QStringLiteral("end_time"), r.hasEnd_time()},
        {QStringLiteral("bytes_count"), r.hasBytes_count()},
        {QStringLiteral("latencies"), r.hasLatencies()},
        {QStringLiteral("bytes_per_second"), r.hasBytes_per_second()},
    };
}

QMap<QString, bool> presence(const HXIDiscoveryScannerConfiguration& r)
{
    return {
        {QStringLiteral("description"), r.hasDescription()},
        {QStringLiteral("schedule"), r.hasSchedule()},
        {QStringLiteral("ip_range"), r.hasIp_range()},
        {QStringLiteral("aggressiveness"), r.hasAggressiveness()},
    };
}

QMap<QString, bool> presence(const HXIDiscoveryScanRun& r)
{
    return {
        {QStringLiteral("end_time"), r.hasEnd_time()},
        {QStringLiteral("status"), r.hasStatus()},
    };
}

QMap<QString, bool> presence(const HXIDiscoveryScanDeviceResult& r)
{
    return {
        {QStringLiteral("device_name"), r.hasDevice_name()},
        {QStringLiteral("ip_address"), r.hasIp_address()},
        {QStringLiteral("device_type"), r.hasDevice_type()},
        {QStringLiteral("os_name"), r.hasOs_name()},
        {QStringLiteral("vendor"), r.hasVendor()},
        {QStringLiteral("is_halvex_installed"), r.hasIs_halvex_installed()},
        {QStringLiteral("raw_xml"), r.hasRaw_xml()},
    };
}

QMap<QString, bool> presence(const HXIIdentityProvider& r)
{
    return {
        {QStringLiteral("api_token"), r.hasApi_token()},
        {QStringLiteral("domain"), r.hasDomain()},
        {QStringLiteral("service_key"), r.hasService_key()},
        {QStringLiteral("service_account"), r.hasService_account()},
        {QStringLiteral("admin_api_url"), r.hasAdmin_api_url()},
    };
}

QMap<QString, bool> presence(const HXIIdentityProviderGroup& r)
{
    return {
        {QStringLiteral("idp_group_id"), r.hasIdp_group_id()},
        {QStringLiteral("etag"), r.hasEtag()},
        {QStringLiteral("sub_group_ids"), r.hasSub_group_ids()},
    };
}

QMap<QString, bool> presence(const HXIUser& r)
{
    return {
        {QStringLiteral("last_login"), r.hasLast_login()},
        {QStringLiteral("full_name"), r.hasFull_name()},
        {QStringLiteral("description"), r.hasDescription()},
        {QStringLiteral("phone"), r.hasPhone()},
        {QStringLiteral("base_dn"), r.hasBase_dn()},
        {QStringLiteral("identity_provider"), r.hasIdentity_provider()},
        {QStringLiteral("idp_user_id"), r.hasIdp_user_id()},
    };
}

QMap<QString, bool> presence(const HXIUserAppToken& r)
{
    (void)r;
    return {};
}

QMap<QString, bool> presence(const HXILicensePurchaseOrder& r)
{
    return {
        {QStringLiteral("number"), r.hasNumber()},
        {QStringLiteral("purchase_date"), r.hasPurchase_date()},
        {QStringLiteral("expiration_date"), r.hasExpiration_date()},
        {QStringLiteral("owner_name"), r.hasOwner_name()},
        {QStringLiteral("owner_email"), r.hasOwner_email()},
        {QStringLiteral("comments"), r.hasComments()},
    };
}

QMap<QString, bool> presence(const HXIOrganizationAsset& r)
{
    return {
        {QStringLiteral("app_name"), r.hasApp_name()},
        {QStringLiteral("version"), r.hasVersion()},
        {QStringLiteral("developer"), r.hasDeveloper()},
        {QStringLiteral("itunes_url"), r.hasItunes_url()},
        {QStringLiteral("artwork_url"), r.hasArtwork_url()},
        {QStringLiteral("category"), r.hasCategory()},
        {QStringLiteral("release_update_date"), r.hasRelease_update_date()},
        {QStringLiteral("bundle_identifier"), r.hasBundle_identifier()},
        {QStringLiteral("bundle_size"), r.hasBundle_size()},
        {QStringLiteral("languages"), r.hasLanguages()},
        {QStringLiteral("ipod_screenshots"), r.hasIpod_screenshots()},
        {QStringLiteral("ipad_screenshots"), r.hasIpad_screenshots()},
        {QStringLiteral("price"), r.hasPrice()},
        {QStringLiteral("currency"), r.hasCurrency()},
        {QStringLiteral("formatted_price"), r.hasFormatted_price()},
        {QStringLiteral("average_user_rating"), r.hasAverage_user_rating()},
        {QStringLiteral("average_user_rating_for_current_version"), r.hasAverage_user_rating_for_current_version()},
        {QStringLiteral("content_advisory_rating"), r.hasContent_advisory_rating()},
        {QStringLiteral("current_version_release_date"), r.hasCurrent_version_release_date()},
        {QStringLiteral("is_game_center_enabled"), r.hasIs_game_center_enabled()},
        {QStringLiteral("is_vpp_device_based_licensing_enabled"), r.hasIs_vpp_device_based_licensing_enabled()},
        {QStringLiteral("minimum_os_version"), r.hasMinimum_os_version()},
        {QStringLiteral("supported_devices"), r.hasSupported_devices()},
        {QStringLiteral("external_id"), r.hasExternal_id()},
        {QStringLiteral("productTypeId"), r.hasProductTypeId()},
        {QStringLiteral("productTypeName"), r.hasProductTypeName()},
        {QStringLiteral("organization"), r.hasOrganization()},
        {QStringLiteral("since_modified_token_for_license"), r.hasSince_modified_token_for_license()},
        {QStringLiteral("since_version_id_for_license"), r.hasSince_version_id_for_license()},
    };
}

QMap<QString, bool> presence(const HXIDiscoveryScanner& r)
{
    return {
        {QStringLiteral("label"), r.hasLabel()},
    };
}

QMap<QString, bool> presence(const HXIOrganizationLicense& r)
{
    return {
        {QStringLiteral("productTypeId"), r.hasProductTypeId()},
        {QStringLiteral("productTypeName"), r.hasProductTypeName()},
        {QStringLiteral("organization"), r.hasOrganization()},
        {QStringLiteral("since_modified_token_for_license"), r.hasSince_modified_token_for_license()},
        {QStringLiteral("since_version_id_for_license"), r.hasSince_version_id_for_license()},
        {QStringLiteral("app_name"), r.hasApp_name()},
        {QStringLiteral("version"), r.hasVersion()},
        {QStringLiteral("developer"), r.hasDeveloper()},
        {QStringLiteral("itunes_url"), r.hasItunes_url()},
        {QStringLiteral("artwork_url"), r.hasArtwork_url()},
        {QStringLiteral("category"), r.hasCategory()},
        {QStringLiteral("release_update_date"), r.hasRelease_update_date()},
        {QStringLiteral("bundle_identifier"), r.hasBundle_identifier()},
        {QStringLiteral("bundle_size"), r.hasBundle_size()},
        {QStringLiteral("languages"), r.hasLanguages()},
        {QStringLiteral("ipod_screenshots"), r.hasIpod_screenshots()},
        {QStringLiteral("ipad_screenshots"), r.hasIpad_screenshots()},
        {QStringLiteral("price"), r.hasPrice()},
        {QStringLiteral("currency"), r.hasCurrency()},
        {QStringLiteral("formatted_price"), r.hasFormatted_price()},
        {QStringLiteral("average_user_rating"), r.hasAverage_user_rating()},
        {QStringLiteral("average_user_rating_for_current_version"), r.hasAverage_user_rating_for_current_version()},
        {QStringLiteral("content_advisory_rating"), r.hasContent_advisory_rating()},
        {QStringLiteral("current_version_release_date"), r.hasCurrent_version_release_date()},
        {QStringLiteral("is_game_center_enabled"), r.hasIs_game_center_enabled()},
        {QStringLiteral("is_vpp_device_based_licensing_enabled"), r.hasIs_vpp_device_based_licensing_enabled()},
        {QStringLiteral("minimum_os_version"), r.hasMinimum_os_version()},
        {QStringLiteral("supported_devices"), r.hasSupported_devices()},
        {QStringLiteral("external_id"), r.hasExternal_id()},
        {QStringLiteral("licenseId"), r.hasLicenseId()},
        {QStringLiteral("organization_user"), r.hasOrganization_user()},
        {QStringLiteral("dateUsed"), r.hasDateUsed()},
        {QStringLiteral("assignment_time"), r.hasAssignment_time()},
        {QStringLiteral("asset"), r.hasAsset()},
        {QStringLiteral("serialNumber"), r.hasSerialNumber()},
    };
}

QMap<QString, bool> presence(const HXIOrganization& r)
{
    return {
        {QStringLiteral("since_modified_token_for_users"), r.hasSince_modified_token_for_users()},
        {QStringLiteral("since_version_id_for_users"), r.hasSince_version_id_for_users()},
        {QStringLiteral("last_sync_date_for_users"), r.hasLast_sync_date_for_users()},
        {QStringLiteral("since_modified_token_for_licenses"), r.hasSince_modified_token_for_licenses()},
        {QStringLiteral("last_sync_date_for_licenses"), r.hasLast_sync_date_for_licenses()},
        {QStringLiteral("last_sync_date_for_assets"), r.hasLast_sync_date_for_assets()},
        {QStringLiteral("department"), r.hasDepartment()},
        {QStringLiteral("owner_name"), r.hasOwner_name()},
        {QStringLiteral("owner_email"), r.hasOwner_email()},
        {QStringLiteral("auto_create_fileset_group"), r.hasAuto_create_fileset_group()},
        {QStringLiteral("locale"), r.hasLocale()},
        {QStringLiteral("organization_id_hash"), r.hasOrganization_id_hash()},
        {QStringLiteral("unique_identifier"), r.hasUnique_identifier()},
        {QStringLiteral("location_name"), r.hasLocation_name()},
    };
}

QMap<QString, bool> presence(const HXIOrganizationUser& r)
{
    return {
        {QStringLiteral("ldap_username"), r.hasLdap_username()},
        {QStringLiteral("first_name"), r.hasFirst_name()},
        {QStringLiteral("last_name"), r.hasLast_name()},
        {QStringLiteral("email"), r.hasEmail()},
        {QStringLiteral("itsIdHash"), r.hasItsIdHash()},
        {QStringLiteral("userId"), r.hasUserId()},
        {QStringLiteral("inviteUrl"), r.hasInviteUrl()},
        {QStringLiteral("organization"), r.hasOrganization()},
        {QStringLiteral("managed_apple_id"), r.hasManaged_apple_id()},
    };
}

QMap<QString, bool> presence(const HXILicenseDefinition& r)
{
    return {
        {QStringLiteral("watermark"), r.hasWatermark()},
        {QStringLiteral("name"), r.hasName()},
        {QStringLiteral("artwork_url"), r.hasArtwork_url()},
        {QStringLiteral("organization_license"), r.hasOrganization_license()},
        {QStringLiteral("organization_asset"), r.hasOrganization_asset()},
    };
}

QMap<QString, bool> presence(const HXIReportDefinition& r)
{
    return {
        {QStringLiteral("attributes"), r.hasAttributes()},
    };
}

std::vector<RecordRoundTripCase> administrationRecordCases()
{
    return {
        HX_ROUND_TRIP_ROW(HXIDravik),
        HX_ROUND_TRIP_ROW(HXIDravikIntervalStats),
        HX_ROUND_TRIP_ROW(HXIDiscoveryScannerConfiguration),
        HX_ROUND_TRIP_ROW(HXIDiscoveryScanRun),
        HX_ROUND_TRIP_ROW(HXIDiscoveryScanDeviceResult),
        HX_ROUND_TRIP_ROW(HXIIdentityProvider),
        HX_ROUND_TRIP_ROW(HXIIdentityProviderGroup),
        HX_ROUND_TRIP_ROW(HXIUser),
        HX_ROUND_TRIP_ROW(HXIUserAppToken),
        HX_ROUND_TRIP_ROW(HXILicensePurchaseOrder),
        HX_ROUND_TRIP_ROW(HXIOrganizationAsset),
        HX_ROUND_TRIP_ROW(HXIDiscoveryScanner),
        HX_ROUND_TRIP_ROW(HXIOrganizationLicense),
        HX_ROUND_TRIP_ROW(HXIOrganization),
        HX_ROUND_TRIP_ROW(HXIOrganizationUser),
        HX_ROUND_TRIP_ROW(HXILicenseDefinition),
        HX_ROUND_TRIP_ROW(HXIReportDefinition),
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(AdministrationRecords, RecordRoundTrip, testing::ValuesIn(administrationRecordCases()), recordRoundTripName);
