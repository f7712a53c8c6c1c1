// JSON from the management and inventory services walked into our structures: the component
// schema (with base and parent chains that may loop), the field-type operator table, report
// metadata, e-mail and imaging settings, the device records with their nested records and
// lists, the trusted-hash list of the package check, and the edit locks the server announces on
// the bus and lists over the web service. The first byte picks the reader; the rest is the
// reply body (or the bus message's payload), parsed the way the REST layer (or the bus) parses it.
#include "FuzzSupport.h"

#include "admin/ComponentFieldTypeOperators.h"
#include "admin/EmailInvitationTemplatePreferencesEMM.h"
#include "admin/EmailInvitationTemplatePreferencesVPP.h"
#include "admin/EmailNotificationPreferences.h"
#include "admin/ImagingMappings.h"
#include "admin/InventoryReportMetadata.h"
#include "admin/OrganizationInfo.h"
#include "admin/RestrictionOperation.h"
#include "admin/web/RestrictionManager.h"
#include "core/http/FileHashVerifier.h"
#include "core/http/NetworkReply.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/messaging/Message.h"
#include "model/ComponentClass.h"
#include "model/HXIMacOSClient.h"
#include "model/HXIReportDefinition.h"
#include "model/JsonObjectList.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>

#include <cstdlib>
#include <vector>

namespace {

// The body as the REST layer hands it on: parsed on the pool, a reply record with its JSON.
NetworkReply replyWith(const QByteArray& body)
{
    // Only the body is set; the other members keep their defaults, so the outcome depends on the
    // bytes alone.
    NetworkReply record;
    record.body = body;
    return NetworkPrivate::NetworkReplyWrapper::parseJson(record);
}

void componentSchema(const QVariant& json)
{
    // A body that is no JSON object gives an empty map, so the registry ends up empty and the loop
    // below has nothing to visit.
    ComponentClass::setAllFromVariant(json.toMap());
    // True asks for private components as well. The result is a copy, so the loop does not depend
    // on the registry staying unchanged.
    const QHash<QString, ComponentClass> all = ComponentClass::allComponents(true);
    for (const ComponentClass& component : all) {
        (void)component.fields();
        (void)component.noJoinFields();
        (void)component.defaultFields();
        // field() searches the component's own fields before its bases, so each own column must be
        // found. Two own fields with the same column still pass, because only the column is
        // compared.
        for (const ComponentField& field : component.ownFields) {
            if (component.field(field.column).column != field.column)
                std::abort();
        }
        // checkChildren rewrites the children list, so it needs a component that is not const; it
        // still reads the other components from the registry.
        ComponentClass copy = component;
        copy.checkChildren();
    }
    (void)ComponentClass::clientComponents();
    (void)ComponentClass::subCategoryComponents();
    // An empty document clears the registry, so that no component of this input affects the next.
    ComponentClass::setAllFromVariant(QVariantMap());
}

void fieldTypeOperators(const QVariant& json)
{
    ComponentFieldTypeOperators::buildAllFromVariant(json.toMap());
    // The loop includes NoType itself, and the cast relies on the enumerators from String to
    // NoType having no gaps.
    for (int type = ComponentField::String; type <= ComponentField::NoType; ++type) {
        const auto t = ComponentField::Type(type);
        for (const ComponentFieldTypeOperators::Operator& op : ComponentFieldTypeOperators::listForType(t))
            (void)op.units(t);
        (void)ComponentFieldTypeOperators::isOperatorForType(t);
        (void)ComponentFieldTypeOperators::isNotOperatorForType(t);
        (void)ComponentFieldTypeOperators::incompatibleUnits(t);
    }
    // g_AllOperators() hands out the shared table itself, so clearing it here removes this input's
    // operators before the next run.
    g_AllOperators().clear();
}

void reportMetadata(const QVariant& json)
{
    const auto table = InventoryReportMetadata::buildListFromVariant(json);
    // Each entry must sit under its own type, and nameForType, given only that key, must return
    // the name the entry carries.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.key() != it->type || InventoryReportMetadata::nameForType(it.key()) != it->name)
            std::abort();
    }
}

// Reads the same map as mail settings, two invitation templates, imaging mappings and organization
// details; only the mail settings are checked for a stable round trip.
void mailAndImagingSettings(const QVariant& json)
{
    const QVariantMap map = json.toMap();
    const EmailNotificationPreferences mail = EmailNotificationPreferences::fromVariant(map);
    (void)mail.isValid();
    (void)mail.HasAnyContent();
    (void)mail.oauthValues();
    (void)mail.getPort();
    const QVariantMap written = mail.toVariant();
    // What we write reads back to the same settings.
    const EmailNotificationPreferences again = EmailNotificationPreferences::fromVariant(written);
    // The comparison is between two written forms and not with the input map, since the input may
    // hold keys the settings do not know.
    if (again.toVariant() != written)
        std::abort();
    QList<QString> messages;
    (void)EmailInvitationTemplatePreferencesVPP::fromVariant(map).IsValid(messages);
    (void)EmailInvitationTemplatePreferencesEMM::fromVariant(map).IsValid(messages);
    const ImagingMappings mapping = ImagingMappings::fromVariant(map);
    (void)mapping.isValid();
    (void)mapping.filesetIds();
    (void)mapping.macAddresses();
    (void)mapping.lastImageDate();
    (void)mapping.clientId();
    const OrganizationInfo organization(map);
    (void)organization.organizationName();
    (void)toVariant(organization);
}

void deviceRecords(const QVariant& json)
{
    // For an array body this map is empty, and for an object body the list further down is, so one
    // half of the function runs on empty data.
    const QVariantMap map = json.toMap();
    const HXIMacOSClient record = HXIMacOSClient::fromVariant(map);
    // The record must keep the whole map unchanged, including keys that no getter asks for.
    if (record.m_data != map)
        std::abort();
    (void)record.getDevice_id();
    (void)record.getDevice_name();
    (void)record.getDevice_product_name();
    (void)record.getLast_check_in();
    (void)record.getLast_changed();
    (void)record.getCurrent_ip_address();
    (void)record.getCpu_count();
    (void)record.getCpu_speed();
    (void)record.getCpu_type();
    (void)record.getRam_size();
    (void)record.getFree_disk_space();
    (void)record.getTotal_disk_space();
    (void)record.getOperating_system();
    (void)record.getSerial_number();
    (void)record.getHalvex_id();
    (void)record.getHalvex_client_name();
    (void)record.getDepartment();
    (void)record.getBuilding();
    (void)record.getLocation();
    (void)record.getMonitor_id();
    (void)record.getAuth_username();
    (void)record.getUnenrolled();
    (void)record.getArchived();
    (void)record.getIs_system_integrity_protection_enabled();
    (void)record.getIs_content_caching_enabled();
    (void)record.getIs_tracking_enabled();
    (void)record.getEnroll_date();
    (void)record.getState();
    (void)record.getLast_state_change_date();
    (void)record.getLast_enterprise_app_validation_date();
    (void)record.getManagement_mode();
    (void)record.getLast_logged_in_username();
    (void)record.getLast_ldap_username();
    (void)record.getEnrollment_state();
    (void)record.getDeleted_from_admin();
    (void)record.getPersonal_recovery_key_escrow_url_uuid();
    (void)record.getHalvex_client_locked();
    (void)record.getCurrent_upstream_host();
    (void)record.getCurrent_upstream_port();
    (void)record.getServer_address();
    (void)record.getRoute_messages_is_used();
    (void)record.getCreated_by_conflict_resolution();
    (void)record.getItunes_store_account_is_active();
    (void)record.getItunes_store_account_hash();
    (void)record.getIs_activation_lock_supported();
    (void)record.getUser_enrollment_managed_apple_id();
    (void)record.getDevice_enrollment_strategy();
    (void)record.getLocation_services_enabled();
    (void)record.getSoftware_update_device_id();
    (void)record.getPending_os_version();
    (void)record.getBattery_level();
    (void)record.getTime_zone();
    (void)record.getBattery_health();
    (void)record.getAwaiting_configuration();
    (void)record.getLast_connected_to_duduvorid();
    (void)record.getApplications();
    (void)record.getFilesets();
    (void)record.getOs_updates();
    (void)record.getFonts();
    (void)record.getPolicies();
    (void)record.getApple_profiles();
    (void)record.getInstalled_apple_certificates();
    (void)record.getMedias();
    (void)record.getSecurity();
    (void)record.getContent_caching_info();
    (void)record.getUser_logins();
    (void)record.getNetwork_interfaces();
    (void)record.getGeo_locations();
    (void)record.getDravik_source();
    (void)record.getDevice_manufacturer();
    (void)record.getRom_bios_version();
    (void)record.getHalvex_model_number();
    (void)record.getHalvex_client_version();
    (void)record.getHalvex_client_revision();
    (void)record.getHalvex_upgrader_version();
    (void)record.getImaging_mac_address();
    (void)record.getRemote_access_policy();
    (void)record.getCurrent_messaging_upstream();
    (void)record.getLast_su_scan();
    (void)record.getUpgrade_status();
    (void)record.getUpgrade_status_change_date();
    (void)record.getUpgrade_failure_count();
    (void)record.getScheduled_for_upgrade();
    (void)record.getUpgrade_attempt_id();
    (void)record.getAvailable_public_package();
    (void)record.getAvailable_custom_package();
    (void)record.getAvailable_beta_package();
    (void)record.getAvailable_custom_packages();
    (void)record.getSu_via_mdm();
    (void)record.getSupports_lom_device();
    (void)record.getRequires_pin_for_device_lock();
    (void)record.getRequires_pin_for_erasing_device();
    (void)record.getIs_mdm_enrolled_from_server_perspective();
    (void)record.getIs_mdm_enrolled_from_device_perspective();
    (void)record.getMdm_enrollment_state();
    (void)record.getMdm_enrollment_type();
    (void)record.getEnhanced_logging_status();
    (void)record.getEnhanced_logging_applecare_token();
    (void)record.getEnhanced_logging_timestamp();
    (void)record.getSupports_ios_app_installs();
    (void)record.getLocal_host_name();
    (void)record.getPlatform_sso_app_bundle_id();
    (void)record.getPlatform_sso_package_revision_id();
    (void)record.getHost_name();
    (void)record.getIs_supervised();
    (void)record.getIs_apple_silicon();
    (void)record.getCurrent_recovery_lock_password();
    (void)record.getPending_recovery_lock_password();
    (void)record.getCurrent_firmware_password();
    (void)record.getPending_firmware_password();
    (void)record.getCurrent_device_lock_pin();
    (void)record.getPending_device_lock_pin();
    (void)record.getCurrent_device_lock_pin_date();
    (void)record.getPending_device_lock_pin_date();
    (void)record.getEacs_preflight();
    (void)record.getHas_battery();
    (void)record.getModel_number_apple_mdm();
    (void)record.getFilevault_enabled();
    (void)record.getManaged_migration_state();
    (void)record.getCompleted_managed_migration_details();
    (void)record.getAuto_setup_admin_accounts();
    const HXIReportDefinition report = HXIReportDefinition::fromVariant(map);
    (void)report.getType();
    (void)report.getSchedule();
    (void)report.getAddressees();
    (void)report.getSubject();
    (void)report.getHeader();
    (void)report.getQueryId();
    (void)report.getAttributes();
    (void)report.getUser();
    const QVariantList list = json.toList();
    const JsonObjectList<HXIClient> clients = JsonObjectList<HXIClient>::fromVariant(list);
    const QVariantList back = clients.toVariant();
    // Equal sizes are checked first because the loop indexes both lists by i.
    if (back.size() != list.size())
        std::abort();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Entries are compared as maps, so one that is no object counts as empty: for [1, {"a":
        // 2}] two entries must come back, the first reading as an empty map and the second as
        // {"a": 2}.
        if (back.at(i).toMap() != list.at(i).toMap())
            std::abort();
    }
}

void trustedHashes(const QByteArray& body)
{
    // Both statics are set up on the first call only, so the package is written and hashed once.
    // The path must come first, because the initialiser of md5 opens it.
    static const QString path = hxfuzz::scratchFolder() + QStringLiteral("/package.pkg");
    static const QString md5 = [] {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("package");
        file.close();
        return QString::fromLatin1(QCryptographicHash::hash("package", QCryptographicHash::Md5).toHex());
    }();
    // The callback ignores what is asked and answers each request with the input. It captures body
    // by reference, so the verifier must not outlive this call.
    FileHashVerifier verifier(QStringLiteral("hxcld"),
                              [&](const QString&, const QString&) { return replyWith(body); });
    // The check runs one way: a trusted result requires the digest in the body, but a body that
    // holds the digest may still be refused.
    const bool trusted = verifier.verifyFileHash(path);
    // Only the exact text of the file's hash in the list vouches for it.
    if (trusted && !body.contains(md5.toLatin1()))
        std::abort();
}

// A lock's owner names a user only through an exact positive integer.
void checkOwner(const RestrictionOperation& op)
{
    // Zero stands for no user, and then there is nothing to compare.
    const std::uint64_t id = op.get_owner().get_user_id();
    if (id == 0)
        return;
    const QJsonValue given = op.get_owner().value(QStringLiteral("user_id"));
    // toInteger(0) returns 0 for a number that is not whole, and toLongLong returns 0 for text
    // that is not a number. As id is not 0 here, a user_id of 7.5 or "7x" that still produced an
    // id aborts, while 7 or "7" must give exactly 7.
    if (given.isDouble() ? given.toInteger(0) != qint64(id) : given.toString().toLongLong() != qint64(id))
        std::abort();
}

// Feeds one operation in the bus form and any number in the web form to a manager, then takes them
// all out again.
void editLocks(const QByteArray& body, const QVariant& json)
{
    // The manager outlives the call, so the entries made below must be removed before returning,
    // or a lock from one input would show up in the next.
    static RestrictionManager manager(false, nullptr);
    std::vector<RestrictionOperation> seen;
    // As the bus delivers an announced operation.
    const msg::Message message("restrictions.operation_started", body);
    seen.emplace_back(message.jsonObject());
    checkOwner(seen.back());
    manager.updateRunningOperationFromMsg(message);
    // This relies on the manager starting each input without entries: the state it reports for the
    // resource must come from this one operation.
    if (manager.isObjectKeyLocked(seen.back().resourceKey()) != seen.back().isLocked())
        std::abort();
    // As the web service lists running operations.
    for (const QVariant& entry : json.toMap().value(QStringLiteral("results")).toList()) {
        // An entry that is not an object becomes an operation built from an empty object, which
        // the manager has to accept as well.
        seen.emplace_back(QJsonObject::fromVariantMap(entry.toMap()));
        checkOwner(seen.back());
        // back() is fetched anew after each emplace_back, since growth of the vector moves its
        // elements.
        manager.updateRunningOperation(seen.back());
    }
    (void)manager.hasActiveLocksBlockingModelUpdate(QStringLiteral("session"));
    // Nothing is kept from one input to the next: an operation without owner or watchers
    // removes its entry.
    for (const RestrictionOperation& op : seen)
        manager.updateRunningOperation(RestrictionOperation(QJsonObject{{QStringLiteral("resource"), op.get_resource()}}));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    hxfuzz::initializeDaemon(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    hxfuzz::Input in(data, size);
    // The selector must be taken before rest(), which hands over what is left.
    const std::uint8_t selector = in.byte();
    const QByteArray body = in.rest();
    // Parsed for every selector, though the hash check uses only the raw body: its verifier gets
    // the reply through replyWith once more.
    const QVariant json = replyWith(body).json;
    // The remainder maps any byte to a reader: 13 leaves 6 and goes to editLocks by way of
    // default.
    switch (selector % 7) {
    case 0: componentSchema(json); break;
    case 1: fieldTypeOperators(json); break;
    case 2: reportMetadata(json); break;
    case 3: mailAndImagingSettings(json); break;
    case 4: deviceRecords(json); break;
    case 5: trustedHashes(body); break;
    default: editLocks(body, json); break;
    }
    return 0;
}
