// Wire form of the REST schema: our encoder against protoc's on text fixtures, the bytes the
// edge cases fix, defaults and presence, required fields, unknown numbers and map entries.
#include "support/ProtocEncode.h"

#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

namespace hx = hx_rest_server;

namespace {

// Takes ints so that values such as 0xFF can stand in a braced list without a narrowing error.
// Zero bytes are kept, since the string is built by push_back and not from a C string.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The loop variable is unsigned on purpose: a signed char of 0xAC would be negative and its shift
// would index before the table. As unsigned it gives digits 10 and 12, so "ac".
std::string hex(const std::string& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// protoc --encode of a text fixture of tests/hx_gpb/testdata; empty with a test failure on error.
std::string protocEncode(const std::string& type, const QString& fixture)
{
    const QByteArray text = hxtest::readTestData(QStringLiteral("hx_gpb/testdata/") + fixture);
    // An empty text counts as a missing fixture, so a case cannot be written whose fixture sets no
    // field.
    EXPECT_FALSE(text.isEmpty()) << "missing fixture " << fixture.toStdString();
    QByteArray encoded;
    QString error;
    QString warnings;
    EXPECT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/HXDjangoRestMessages.proto"),
                                     QStringLiteral("hx_rest_server.") + QString::fromStdString(type), text,
                                     &encoded, &error, &warnings))
        << fixture.toStdString() << ": " << error.toStdString();
    // Warnings count as failures too, so a fixture or schema that protoc merely complains about
    // does not pass unnoticed.
    EXPECT_TRUE(warnings.isEmpty()) << fixture.toStdString() << ": " << warnings.toStdString();
    return encoded.toStdString();
}

// Pairs a text fixture with code that builds the same message. The two must be changed together,
// as the test compares their encodings.
struct WireCase {
    const char* fixture;
    std::function<std::unique_ptr<Message>()> build;
    std::string expected; // bytes the format fixes; empty when only protoc's output is compared
};

// Turns a typed filler into a builder of the base type, so one table can hold cases of many
// messages. T has to be named by the caller because it cannot be deduced from a generic lambda.
// The filler is captured by copy, which keeps it alive after make returns.
template <typename T>
std::function<std::unique_ptr<Message>()> make(std::function<void(T&)> fill)
{
    return [fill] {
        auto m = std::make_unique<T>();
        fill(*m);
        return std::unique_ptr<Message>(std::move(m));
    };
}

// Minus one as a varint. Negative integers are sign-extended to 64 bits, and at 7 bits a byte that
// takes ten bytes: nine of 0xFF carry 63 bits and the final 0x01 carries the last one.
const std::string kNegativeVarint = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});

std::vector<WireCase> wireCases()
{
    // A tag in the expected bytes is the field number times 8 plus the wire type: 0 for varint, 1
    // for 8 bytes, 2 for a length, 5 for 4 bytes. So 0x0A is field 1 with a length and 0x20 is
    // field 4 as a varint.
    return {
        {"string_constants_set.txtpb", make<hx::StringConstants>([](auto& m) {
             // The value is the same as the field's default and is still written, since it was
             // set. 0x19 is its length of 25.
             m.set_auto_enroll_manifest_udid("auto_enroll_manifest_udid");
         }), bytes({0x0A, 0x19}) + "auto_enroll_manifest_udid"},
        {"mobile_device_negative_ids.txtpb", make<hx::MobileDevice>([](auto& m) {
             m.set_device_id("d1");
             m.set_ucg_id(7);
             m.set_manifest_id(-1);
             // Tags 0x20 and 0x28 are fields 4 and 5, each followed by the ten bytes of minus one.
             m.set_state(-1);
         }), bytes({0x0A, 0x02, 'd', '1', 0x18, 0x07, 0x20}) + kNegativeVarint + bytes({0x28}) + kNegativeVarint},
        {"association_os_update.txtpb", make<hx::Association>([](auto& m) {
             m.set_type(hx::Association::OS_UPDATE);
             m.set_is_kiosk(false);
         }), bytes({0x08, 0x06, 0x10, 0x00})},
        {"association_store_app.txtpb", make<hx::Association>([](auto& m) {
             m.set_type(hx::Association::ITUNES_APP);
             m.set_is_kiosk(true);
             m.set_item_pk(4711);
             m.set_active_date(1700000000000);
             // One above 2^53; a detour through a double anywhere on the way would change it.
             m.set_delete_date(9007199254740993);
             m.set_license_assignment(gpb_server::kAssignLicenseToDevice);
             m.set_version(3);
             m.set_distance_to_target(0);
             m.set_association_id(12);
         }), {}},
        {"health_check_version_match.txtpb", make<hx::HealthCheck>([](auto& m) {
             m.set_apn_cert_uploaded(true);
             m.set_root_cert_configured(true);
             // 1767225600 needs 31 bits and so five varint bytes. The next tags, 0x20 and 0x38,
             // are fields 4 and 7; the numbers 5 and 6 are not declared and are used in the test
             // of unknown fields.
             m.set_apn_cert_expiration_date(1767225600);
             m.set_fcm_status(hx::HealthCheck::FCM_STATUS_NO_API_KEY);
             m.set_version_match(true);
         }), bytes({0x08, 0x01, 0x10, 0x01, 0x18, 0x80, 0xF2, 0xD6, 0xCA, 0x06, 0x20, 0x02, 0x38, 0x01})},
        {"device_manifest_excluded.txtpb", make<hx::DeviceManifest>([](auto& m) {
             // 0x0B is the length of the nested association, 11 bytes from 0x08 to the last 0x02,
             // and has to be changed with its contents.
             auto* a = m.add_associations();
             a->set_type(hx::Association::PROFILE);
             a->set_is_kiosk(false);
             a->set_profile_id("p");
             a->set_profile_hash(bytes({1, 2}));
             m.add_excluded_deployments(1);
             // 300 is 0x2C plus 2 times 128, hence AC 02. Each element repeats the tag 0x18, which
             // shows that the list is not packed.
             m.add_excluded_deployments(300);
         }), bytes({0x12, 0x0B, 0x08, 0x04, 0x10, 0x00, 0x32, 0x01, 'p', 0x3A, 0x02, 0x01, 0x02,
                    0x18, 0x01, 0x18, 0xAC, 0x02})},
        {"ddm_configuration_linked_assets.txtpb", make<hx::DDMConfiguration>([](auto& m) {
             m.set_fs_id(9);
             m.set_payload("{}");
             m.set_type("com.apple.configuration.passcode");
             m.add_linked_asset_ids(3);
             m.add_linked_asset_ids(4);
         }), {}},
        {"command_status_negative_date.txtpb", make<hx::MDMCommandStatus>([](auto& m) {
             m.set_creation_date(-1);
         }), bytes({0x18}) + kNegativeVarint},
        {"app_link_type_only.txtpb", make<hx::IOSAppLink>([](auto& m) {
             // Field numbers above 15 need a two-byte tag: A0 01 is 0x20 plus 128, so 160, which
             // is field 20 as a varint.
             m.set_type(hx::IOSAppLink::IOS_APP);
         }), bytes({0xA0, 0x01, 0x01})},
        {"app_link_lists.txtpb", make<hx::IOSAppLink>([](auto& m) {
             m.add_languages("en");
             m.add_languages("de");
             m.add_supported_devices("iPad");
             auto* v = m.add_version_list();
             v->set_version("1.0");
             // Larger than 32 bits can hold, so a narrower field would lose the upper part.
             v->set_external_id(8123456789);
         }), {}},
        {"installed_app_bundle_size.txtpb", make<hx::IOSInstalledApp>([](auto& m) {
             // 0x31 is field 6 with wire type 1, a fixed 8-byte value with the low byte first. A
             // value of one therefore costs as much as a large one.
             m.set_bundle_size(1);
         }), bytes({0x31, 0x01, 0, 0, 0, 0, 0, 0, 0})},
        {"installed_profile_order.txtpb", make<hx::IOSInstalledProfile>([](auto& m) {
             m.set_payload_display_name("Wi-Fi");
             // Set before is_encrypted but written after it: the flag is field 8 (0x40) and the
             // name field 9 (0x4A). Output follows field numbers, not the order of the setters.
             m.set_user_name("anna");
             m.set_is_encrypted(true);
         }), bytes({0x0A, 0x05}) + "Wi-Fi" + bytes({0x40, 0x01, 0x4A, 0x04}) + "anna"},
        {"profile_attributes_system_users.txtpb", make<hx::ProfileAttributes>([](auto& m) {
             m.set_system(true);
             m.set_users(false);
         }), bytes({0x18, 0x00, 0x20, 0x01})},
        {"device_smart_groups.txtpb", make<hx::DeviceSmartGroups>([](auto& m) {
             m.add_smart_group_ids(1);
             m.add_smart_group_ids(300);
         }), bytes({0x10, 0x01, 0x10, 0xAC, 0x02})},
        {"ios_device_ucgid.txtpb", make<hx::IOSDevice>([](auto& m) {
             // 90 04 is 0x10 plus 4 times 128, so 528, which is field 66 as a varint.
             m.set_ucgid(5);
         }), bytes({0x90, 0x04, 0x05})},
        {"ios_device_field_order.txtpb", make<hx::IOSDevice>([](auto& m) {
             m.set_udid("00008030-001A");
             // 8A 05 is 650, field 81 with a length, so the address comes after the serial number,
             // field 12 (0x62).
             m.set_ip_address("10.0.0.2");
             m.set_serial_number("F2LX");
         }), bytes({0x0A, 0x0D}) + "00008030-001A" + bytes({0x62, 0x04}) + "F2LX" + bytes({0x8A, 0x05, 0x08})
                 + "10.0.0.2"},
        {"ios_device_capacity.txtpb", make<hx::IOSDevice>([](auto& m) {
             // 0x6D is field 13 with 4 bytes. 1.0f is 0x3F800000, written with the low byte first.
             m.set_device_capacity(1.0f);
         }), bytes({0x6D, 0x00, 0x00, 0x80, 0x3F})},
        {"ios_device_domains.txtpb", make<hx::IOSDevice>([](auto& m) {
             // BA 08 is 1082, field 135 with a length; both names have 11 characters, hence 0x0B
             // twice.
             m.add_managed_apple_id_default_domains("example.org");
             m.add_managed_apple_id_default_domains("example.com");
         }), bytes({0xBA, 0x08, 0x0B}) + "example.org" + bytes({0xBA, 0x08, 0x0B}) + "example.com"},
        {"emm_model_one_device.txtpb", make<hx::EMMHXModel>([](auto& m) {
             // A single entry keeps the byte comparison stable, because ordinary serialisation
             // does not promise an order for map entries.
             auto& d = (*m.mutable_devices())[42];
             d.set_device_id("android-1");
             d.set_ucg_id(9007199254740993ULL);
             d.set_manifest_id(3);
             auto* manifest = m.add_manifests();
             manifest->mutable_manifest()->add_excluded_deployments(5);
             manifest->set_manifest_id(3);
             m.set_auto_enrollment_manifest_id(3);
             m.set_version("7");
         }), {}},
        {"mdm_model.txtpb", make<hx::MDMHXModel>([](auto& m) {
             auto* p = m.add_profiles();
             p->set_data("<plist/>");
             p->set_profile_hash(bytes({0xDE, 0xAD}));
             p->set_profile_id("com.example.wifi");
             // Asking for a mutable sub-message creates it, and from then on its required fields
             // count. The size below needs both its value and its display text.
             p->mutable_kiosk_info()->set_title("Wi-Fi");
             p->mutable_kiosk_info()->mutable_size()->set_value(1024);
             p->mutable_kiosk_info()->mutable_size()->set_display_value("1 KB");
             p->set_modified(false);
             auto* app = m.add_app_links();
             app->set_app_pk(1);
             app->add_associated_domains("a.example");
             app->add_associated_domains("b.example");
             auto* ent = m.add_ent_apps();
             ent->set_app_pk(2);
             ent->set_configuration("<dict/>");
             auto* media = m.add_hosted_medias();
             media->set_media_pk(3);
             media->set_generic_fileset_pk(30);
             auto* update = m.add_mdm_os_updates();
             update->set_update_id("macOS 15.1");
             update->set_fs_id(40);
             auto* config = m.add_ddm_configurations();
             config->set_fs_id(5);
             config->set_payload("{}");
             config->set_type("t");
             auto* asset = m.add_ddm_assets();
             asset->set_fs_id(6);
             asset->set_payload("{}");
             asset->set_type("a");
             auto* manifest = m.add_manifests();
             auto* a = manifest->mutable_manifest()->add_associations();
             a->set_type(hx::Association::BOOK);
             a->set_is_kiosk(true);
             // The device added below refers to this manifest by the same negative id, which also
             // sends minus two through two different messages.
             manifest->set_manifest_id(-2);
             auto* device = m.add_devices();
             device->set_device_id("ipad-1");
             device->set_ucg_id(11);
             device->set_manifest_id(-2);
             auto* category = m.mutable_kiosk_categories()->add_categories();
             category->set_id(1);
             category->set_parent_id(0);
             category->set_name("Tools");
             m.set_version("2");
         }), {}},
        {"vpp_inventory.txtpb", make<hx::IOSVPPRedemptionCodeInventory>([](auto& m) {
             auto* order = m.add_vpp_orders();
             order->set_pk(77);
             order->set_order_number("MX1");
             order->set_product("Pages");
             order->set_purchaser("IT");
             order->set_codes_purchased(10);
             order->set_codes_redeemed(1);
             // A required field has to be set even when its value is zero, or the message would
             // not be initialised.
             order->set_codes_remaining(0);
             auto* code = order->add_redemption_codes();
             code->set_vpp_code("ABC");
             code->set_redemption_link("https://example.org/r/ABC");
             auto* event = m.add_redemption_events();
             event->set_vpp_code("ABC");
             event->set_udid("u1");
             event->set_itunes_id(361309726);
             event->set_reason_type(hx::IOSVPPRedemptionEvent::MANUAL);
         }), {}},
    };
}

} // namespace

// Each fixture: protoc's bytes, ours, and the bytes the format fixes agree, and the bytes parse
// back (checked) to an equal message.
TEST(RestSchemaWire, EncoderMatchesProtocOnFixtures)
{
    for (const WireCase& c : wireCases()) {
        SCOPED_TRACE(c.fixture);
        const std::unique_ptr<Message> built = c.build();
        // Checked first because SerializeAsString expects the required fields to be there.
        ASSERT_TRUE(built->IsInitialized());
        // The type name comes from the built message, so a table entry cannot ask protoc for a
        // different type.
        const std::string fromProtoc = protocEncode(built->GetDescriptor()->name(), QString::fromLatin1(c.fixture));
        // Without this stop, two empty encodings would agree and the case would prove nothing.
        ASSERT_FALSE(fromProtoc.empty());
        const std::string ours = built->SerializeAsString();
        EXPECT_EQ(hex(ours), hex(fromProtoc));
        if (!c.expected.empty()) {
            EXPECT_EQ(hex(ours), hex(c.expected));
        }

        std::unique_ptr<Message> parsed(built->New());
        ASSERT_TRUE(parsed->ParseFromString(fromProtoc));
        EXPECT_EQ(parsed->SerializeAsString(), fromProtoc);
        // The text form lists only the fields that are present, so it compares presence as well as
        // values.
        EXPECT_EQ(parsed->DebugString(), built->DebugString());
    }
}

TEST(RestSchemaWire, DeclarationOrderIsNotWireOrder)
{
    // Reflection follows declaration: ip_address is the fifth field of the device record.
    EXPECT_EQ(hx::IOSDevice::descriptor()->field(4)->name(), "ip_address");
    // Eighth in declaration and field 12 on the wire, while ip_address is fifth in declaration and
    // field 81. Code that uses an index must not take it for a field number.
    EXPECT_EQ(hx::IOSDevice::descriptor()->FindFieldByName("serial_number")->index(), 7);
    // An empty list writes nothing.
    hx::IOSDevice device;
    // Lists have no presence of their own: mutable access to one adds no element.
    device.mutable_managed_apple_id_default_domains();
    EXPECT_EQ(device.SerializeAsString(), "");
}

TEST(RestSchemaWire, UnsetFieldsReadDefaultsAndAreNotWritten)
{
    hx::StringConstants constants;
    // Getters return the declared default while the has method says unset, so a reader that needs
    // to tell the two apart must ask has.
    EXPECT_EQ(constants.auto_enroll_manifest_udid(), "auto_enroll_manifest_udid");
    EXPECT_FALSE(constants.has_auto_enroll_manifest_udid());
    EXPECT_TRUE(constants.IsInitialized());
    EXPECT_EQ(constants.SerializeAsString(), "");

    hx::Association association;
    EXPECT_EQ(association.type(), hx::Association::ITUNES_APP);
    EXPECT_EQ(association.license_assignment(), gpb_server::kAssignLicenseToUser);
    EXPECT_FALSE(association.has_type());
    EXPECT_FALSE(association.has_license_assignment());
    EXPECT_FALSE(association.IsInitialized());
    // The partial form is needed because type and is_kiosk are required and missing here.
    EXPECT_EQ(association.SerializePartialAsString(), "");

    hx::MDMCommandStatus command;
    EXPECT_EQ(command.status(), hx::MDMCommandStatus::NOT_SENT);
    hx::HealthCheck health;
    EXPECT_EQ(health.fcm_status(), hx::HealthCheck::FCM_STATUS_OK);
    EXPECT_TRUE(health.IsInitialized());

    hx::IOSAppLink link;
    EXPECT_EQ(link.type(), hx::IOSAppLink::IOS_APP);
    EXPECT_EQ(link.management_flags(), 0u);
    EXPECT_FALSE(link.has_type());
    EXPECT_FALSE(link.has_management_flags());
    EXPECT_EQ(link.SerializeAsString(), "");

    hx::IOSFileUpload upload;
    EXPECT_EQ(upload.kind(), hx::IOSFileUpload::APPLICATION);

    hx::IOSVPPRedemptionEvent event;
    EXPECT_EQ(event.reason_type(), hx::IOSVPPRedemptionEvent::PROPER);
    EXPECT_FALSE(event.IsInitialized());

    hx::ProfileAttributes attributes;
    // Empty input is a valid encoding of a message without required fields, and leaves each field
    // at its default.
    ASSERT_TRUE(attributes.ParseFromString(std::string()));
    EXPECT_TRUE(attributes.osx());
    EXPECT_TRUE(attributes.ios());
    EXPECT_TRUE(attributes.system());
    EXPECT_TRUE(attributes.reinstall());
    EXPECT_FALSE(attributes.users());
    EXPECT_FALSE(attributes.forcemcx());
    EXPECT_FALSE(attributes.contains_commands());
    EXPECT_EQ(attributes.profile_id(), "");
    // ListFields reports fields that are present. An empty result shows that the true values above
    // come from defaults and were not stored by the parse.
    std::vector<const FieldDescriptor*> set;
    attributes.GetReflection()->ListFields(attributes, &set);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(attributes.SerializeAsString(), "");
}

TEST(RestSchemaWire, ClearingRestoresDefaults)
{
    hx::IOSAppLink link;
    link.set_type(hx::IOSAppLink::BOOK);
    link.Clear();
    EXPECT_EQ(link.type(), hx::IOSAppLink::IOS_APP);
    EXPECT_FALSE(link.has_type());

    hx::ProfileAttributes attributes;
    attributes.set_osx(false);
    // Clearing gives back the declared default, which is true for this field, and not the false
    // that a bool would otherwise start with.
    attributes.clear_osx();
    EXPECT_TRUE(attributes.osx());
    EXPECT_FALSE(attributes.has_osx());
    // Set again so that Clear() on the whole message has something to undo.
    attributes.set_osx(false);
    attributes.Clear();
    EXPECT_TRUE(attributes.osx());
    EXPECT_FALSE(attributes.has_osx());
}

namespace {

// Fills every required field (and required sub-message) of a message with some value.
void fillRequired(Message* m)
{
    // Works through reflection so that one function serves each type in the schema. It ends
    // because no chain of required sub-messages leads back to its own type; such a cycle would
    // recurse without end.
    const Descriptor* d = m->GetDescriptor();
    const auto* r = m->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        if (!f->is_required())
            continue;
        switch (f->cpp_type()) {
        // The number itself does not matter to the check, only that the field becomes present.
        case FieldDescriptor::CPPTYPE_INT32: r->SetInt32(m, f, 3); break;
        case FieldDescriptor::CPPTYPE_INT64: r->SetInt64(m, f, 3); break;
        case FieldDescriptor::CPPTYPE_UINT32: r->SetUInt32(m, f, 3); break;
        case FieldDescriptor::CPPTYPE_UINT64: r->SetUInt64(m, f, 3); break;
        case FieldDescriptor::CPPTYPE_BOOL: r->SetBool(m, f, true); break;
        case FieldDescriptor::CPPTYPE_STRING: r->SetString(m, f, "x"); break;
        // Takes the first declared value. An arbitrary number could lie outside the enum, would
        // then be kept as an unknown field and leave the required one unset.
        case FieldDescriptor::CPPTYPE_ENUM: r->SetEnum(m, f, f->enum_type()->value(0)); break;
        // MutableMessage creates the sub-message, and the recursion then fills its own required
        // fields, as for the manifest in MDMHXModelManifest.
        case FieldDescriptor::CPPTYPE_MESSAGE: fillRequired(r->MutableMessage(m, f)); break;
        // Floating-point types end up here. Should one become required, the failure names it
        // instead of leaving the message silently incomplete.
        default: ADD_FAILURE() << "unexpected required type of " << f->full_name();
        }
    }
}

} // namespace

// Every message's own required fields, as listed for the schema: without any one of them the
// checked parse fails and the partial parse keeps the rest.
TEST(RestSchemaWire, RequiredFieldsFailTheCheckedParse)
{
    // Keyed by the short message name and limited to a message's direct fields; what its
    // sub-messages require stands under their own names.
    const std::map<std::string, std::vector<std::string>> required = {
        {"MobileDevice", {"device_id", "ucg_id", "manifest_id"}},
        {"MDMProfile", {"data", "profile_hash", "profile_id"}},
        {"MDMAppLinksInfo", {"app_pk"}},
        {"MDMEnterpriseAppInfo", {"app_pk"}},
        {"MDMHostedMediaInfo", {"media_pk"}},
        {"MDMOSUpdate", {"update_id", "fs_id"}},
        {"DDMAsset", {"fs_id", "payload", "type"}},
        {"DDMConfiguration", {"fs_id", "payload", "type"}},
        {"MDMHXModelManifest", {"manifest", "manifest_id"}},
        {"EMMHXAutoEnrolledDevices", {"enterprise_name"}},
        {"Association", {"type", "is_kiosk"}},
        {"ITunesAppVersionHistory", {"external_id"}},
        {"IOSIcon", {"name_and_ext", "data"}},
        {"IOSFileUpload", {"kind"}},
        {"IOSHostedMedia", {"id"}},
        {"IOSVPPRedemptionCodeAndLink", {"vpp_code", "redemption_link"}},
        {"IOSVPPRedemptionEvent", {"vpp_code", "udid", "itunes_id"}},
        {"IOSVPPManualRedemption", {"vpp_code"}},
        {"IOSVPPOrderAndCodes", {"order_number", "product", "purchaser", "codes_purchased",
                                 "codes_redeemed", "codes_remaining"}},
        {"IOSVPPExcelSpreadsheetUpload", {"excel_vpp_spreadsheet_data", "import_filename"}},
        {"IOSVPPManualCodeUpload", {"import_filename"}},
        {"IOSVPPExcelSpreadsheetUploadResponse", {"upload_result", "upload_result_mask"}},
    };
    const auto* file = hx::IOSDevice::descriptor()->file();
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    // Walks the top-level messages of this schema file; nested types and types from other files
    // are not visited.
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* d = file->message_type(i);
        SCOPED_TRACE(d->name());
        std::unique_ptr<Message> full(factory->GetPrototype(d)->New());
        fillRequired(full.get());
        EXPECT_TRUE(full->IsInitialized());
        const auto it = required.find(d->name());
        if (it == required.end()) {
            // A type missing from the table must be complete when empty. Making a field of such a
            // type required fails here until the table lists it.
            EXPECT_TRUE(factory->GetPrototype(d)->IsInitialized());
            continue;
        }
        for (const std::string& name : it->second) {
            SCOPED_TRACE(name);
            const FieldDescriptor* f = d->FindFieldByName(name);
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(f->is_required());
            // A fresh copy for each name, so exactly one required field is missing at a time.
            std::unique_ptr<Message> lacking(full->New());
            lacking->CopyFrom(*full);
            lacking->GetReflection()->ClearField(lacking.get(), f);
            EXPECT_FALSE(lacking->IsInitialized());
            // The checked form expects complete messages, so an incomplete one has to be written
            // with the partial call.
            const std::string wire = lacking->SerializePartialAsString();
            std::unique_ptr<Message> parsed(full->New());
            EXPECT_FALSE(parsed->ParseFromString(wire));
            // Parsing clears the message first, so the same object can be used again after the
            // failed attempt.
            ASSERT_TRUE(parsed->ParsePartialFromString(wire));
            EXPECT_EQ(parsed->SerializePartialAsString(), wire);
            EXPECT_FALSE(parsed->GetReflection()->HasField(*parsed, f));
        }
    }
}

TEST(RestSchemaWire, SubMessagesAndListElementsMustBeInitialised)
{
    hx::MobileDevice device;
    device.set_device_id("d");
    device.set_manifest_id(1);
    EXPECT_FALSE(device.IsInitialized());
    // Zero counts as set: being initialised depends on presence and not on the value.
    device.set_ucg_id(0);
    EXPECT_TRUE(device.IsInitialized());

    hx::EMMHXModel emm;
    auto& lacking = (*emm.mutable_devices())[5];
    lacking.set_device_id("d");
    lacking.set_manifest_id(1);
    EXPECT_FALSE(emm.IsInitialized());
    // The argument is serialised before the parse clears emm. The parse returns false only because
    // ucg_id is missing and leaves what it read in place, so setting that one field afterwards
    // completes device 5. The reference taken above belongs to the cleared map and must not be
    // used from here on.
    EXPECT_FALSE(emm.ParseFromString(emm.SerializePartialAsString()));
    (*emm.mutable_devices())[5].set_ucg_id(2);
    EXPECT_TRUE(emm.IsInitialized());

    hx::MDMHXModel model;
    auto* profile = model.add_profiles();
    profile->set_data("d");
    profile->set_profile_id("p");
    EXPECT_FALSE(model.IsInitialized());
    profile->set_profile_hash("h");
    EXPECT_TRUE(model.IsInitialized());
    auto* category = model.mutable_kiosk_categories()->add_categories();
    category->set_id(1);
    category->set_parent_id(0);
    // The category sits two levels down, in a list inside an optional sub-message, and its missing
    // name still makes the whole model incomplete.
    EXPECT_FALSE(model.IsInitialized());
    category->set_name("Tools");
    EXPECT_TRUE(model.IsInitialized());
    // A portal presentation whose size lacks its display text.
    profile->mutable_kiosk_info()->mutable_size()->set_value(1);
    EXPECT_FALSE(model.IsInitialized());
    profile->mutable_kiosk_info()->mutable_size()->set_display_value("1 B");
    EXPECT_TRUE(model.IsInitialized());

    hx::IOSEnterpriseApp app;
    EXPECT_TRUE(app.IsInitialized());
    // While the icon is absent its required fields do not count; this call creates it, and then
    // its data is missing.
    app.mutable_app_icon()->set_name_and_ext("icon.png");
    EXPECT_FALSE(app.IsInitialized());
    // An empty string is enough, because setting it makes the field present.
    app.mutable_app_icon()->set_data("");
    EXPECT_TRUE(app.IsInitialized());

    hx::IOSAppLink link;
    // The list element also needs external_id, so one incomplete element makes the link fail the
    // checked parse.
    link.add_version_list()->set_version("1.0");
    EXPECT_FALSE(link.IsInitialized());
    EXPECT_FALSE(link.ParseFromString(link.SerializePartialAsString()));

    hx::IOSVPPRedemptionCodeInventory inventory;
    auto* order = inventory.add_vpp_orders();
    order->set_order_number("1");
    order->set_product("p");
    order->set_purchaser("q");
    order->set_codes_purchased(1);
    order->set_codes_redeemed(0);
    EXPECT_FALSE(inventory.IsInitialized());
    order->set_codes_remaining(0);
    EXPECT_TRUE(inventory.IsInitialized());

    hx::IOSDeviceList list;
    // Both elements are empty but neither type has required fields, so the list is complete.
    list.add_devices()->add_command_statuses();
    EXPECT_TRUE(list.IsInitialized());
}

TEST(RestSchemaWire, PartialParseWithoutKindReadsDefault)
{
    hx::IOSFileUpload upload;
    // 0x12 is field 2 with a length of one, the title. kind is required and absent, which only the
    // partial parse lets through.
    ASSERT_TRUE(upload.ParsePartialFromString(bytes({0x12, 0x01, 'T'})));
    EXPECT_EQ(upload.title(), "T");
    EXPECT_FALSE(upload.has_kind());
    EXPECT_EQ(upload.kind(), hx::IOSFileUpload::APPLICATION);
    EXPECT_FALSE(upload.IsInitialized());
}

// Numbers outside a closed enum and undeclared fields go to the unknown fields and are written back.
TEST(RestSchemaWire, UnknownNumbersAndFieldsAreKept)
{
    // enumField is null where the input holds undeclared fields and no enum. make returns a raw
    // pointer that the loop puts into a unique_ptr at once.
    struct Case {
        const char* name;
        std::function<Message*()> make;
        std::string input;
        const char* enumField;
        bool initialised;
    };
    // initialised tells whether the unknown value cost a required field. Association loses its
    // required type to the number 11, so it is false; the redemption event has its three required
    // strings and numbers, and its reason_type is optional, so it stays true.
    const std::vector<Case> cases = {
        {"fcm_status 7", [] { return new hx::HealthCheck; }, bytes({0x08, 0x01, 0x20, 0x07}), "fcm_status", true},
        {"health fields 5 and 6", [] { return new hx::HealthCheck; },
         bytes({0x28, 0x01, 0x32, 0x01, 'x', 0x38, 0x01}), nullptr, true},
        {"association type 11", [] { return new hx::Association; }, bytes({0x08, 0x0B, 0x10, 0x01}), "type", false},
        {"app link type 5", [] { return new hx::IOSAppLink; }, bytes({0xA0, 0x01, 0x05}), "type", true},
        {"upload kind 9", [] { return new hx::IOSFileUpload; }, bytes({0x08, 0x09}), "kind", false},
        {"reason type 3", [] { return new hx::IOSVPPRedemptionEvent; },
         bytes({0x0A, 0x01, 'c', 0x10, 0x01, 0x1A, 0x01, 'u', 0x58, 0x03}), "reason_type", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Message> m(c.make());
        ASSERT_TRUE(m->ParsePartialFromString(c.input));
        EXPECT_EQ(m->IsInitialized(), c.initialised);
        EXPECT_FALSE(m->GetReflection()->GetUnknownFields(*m).empty());
        if (c.enumField) {
            const FieldDescriptor* f = m->GetDescriptor()->FindFieldByName(c.enumField);
            // To the reader the field looks unset and gives its default; the number received can
            // be found only among the unknown fields.
            EXPECT_FALSE(m->GetReflection()->HasField(*m, f));
            EXPECT_EQ(m->GetReflection()->GetEnum(*m, f), f->default_value_enum());
        }
        // Known fields first, then the preserved unknown ones.
        const std::string again = m->SerializePartialAsString();
        // Sizes are compared and not bytes, because the unknown fields move behind the known ones.
        EXPECT_EQ(again.size(), c.input.size());
        std::unique_ptr<Message> reread(m->New());
        ASSERT_TRUE(reread->ParsePartialFromString(again));
        // One round settles the order, so writing the reread message gives the same bytes again.
        EXPECT_EQ(reread->SerializePartialAsString(), again);
    }

    hx::HealthCheck health;
    ASSERT_TRUE(health.ParseFromString(bytes({0x28, 0x01, 0x32, 0x01, 'x', 0x38, 0x01})));
    EXPECT_TRUE(health.version_match());
    EXPECT_EQ(health.GetReflection()->GetUnknownFields(health).field_count(), 2);
    // The input had fields 5, 6 and 7. Only 7 is declared, so 38 01 now comes first and the two
    // unknown fields follow in the order they arrived.
    EXPECT_EQ(hex(health.SerializeAsString()), hex(bytes({0x38, 0x01, 0x28, 0x01, 0x32, 0x01, 'x'})));
}

TEST(RestSchemaWire, MapEntries)
{
    // An entry without a key stores its value under 0.
    hx::EMMHXAutoEnrolledDevices enrolled;
    // A map entry is a small message with the key as field 1 and the value as field 2. This one is
    // 3 bytes long and holds only the value "a"; the 0x12 after it is enterprise_name of the outer
    // message.
    ASSERT_TRUE(enrolled.ParseFromString(bytes({0x0A, 0x03, 0x12, 0x01, 'a', 0x12, 0x01, 'E'})));
    ASSERT_EQ(enrolled.devices().size(), 1u);
    EXPECT_EQ(enrolled.devices().at(0), "a");
    EXPECT_EQ(enrolled.enterprise_name(), "E");

    // The later of two entries with one key wins.
    ASSERT_TRUE(enrolled.ParseFromString(bytes({0x0A, 0x05, 0x08, 0x07, 0x12, 0x01, 'a',
                                                0x0A, 0x05, 0x08, 0x07, 0x12, 0x01, 'b', 0x12, 0x00})));
    // The count is one because the parse cleared the earlier entry under 0 and both new entries
    // share key 7. The closing 12 00 sets the required name to an empty string, which is enough.
    ASSERT_EQ(enrolled.devices().size(), 1u);
    EXPECT_EQ(enrolled.devices().at(7), "b");

    // An entry without a value holds an empty MobileDevice, which is not initialised.
    hx::EMMHXModel model;
    // The entry is 2 bytes, 08 09, so key 9 alone. The missing required fields of its device fail
    // the checked parse of the whole model.
    EXPECT_FALSE(model.ParseFromString(bytes({0x0A, 0x02, 0x08, 0x09})));
    ASSERT_TRUE(model.ParsePartialFromString(bytes({0x0A, 0x02, 0x08, 0x09})));
    ASSERT_EQ(model.devices().count(9), 1u);
    EXPECT_FALSE(model.devices().at(9).has_device_id());
    EXPECT_FALSE(model.IsInitialized());

    // Deterministic output orders entries by ascending key.
    hx::EMMHXAutoEnrolledDevices many;
    many.set_enterprise_name("E");
    // Inserted out of order, so ascending output cannot come from the order of insertion.
    for (uint64_t key : {300u, 2u, 77u, 1u})
        (*many.mutable_devices())[key] = std::to_string(key);
    std::string out;
    {
        // The inner block matters: the streams write into buffers, and out has its final content
        // and length only after their destructors have run.
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        // Must be set on the stream before serialising, as it applies to what is written
        // afterwards.
        coded.SetSerializationDeterministic(true);
        ASSERT_TRUE(many.SerializeToCodedStream(&coded));
    }
    hx::EMMHXAutoEnrolledDevices ordered;
    ASSERT_TRUE(ordered.ParseFromString(out));
    EXPECT_EQ(ordered.devices().size(), 4u);
    // Entries 1 and 2 are each 5 bytes after their header. They were inserted last and second, so
    // finding them at the front shows the sorting.
    const std::string expectedStart = bytes({0x0A, 0x05, 0x08, 0x01, 0x12, 0x01, '1', 0x0A, 0x05, 0x08, 0x02, 0x12, 0x01, '2'});
    EXPECT_EQ(hex(out.substr(0, expectedStart.size())), hex(expectedStart));
}

TEST(RestSchemaWire, PackedRepeatedScalarsAreAccepted)
{
    hx::DeviceSmartGroups groups;
    // 0x12 is field 2 with a length, the packed form, though the field is declared unpacked. Its 3
    // bytes hold 01 for 1 and AC 02 for 300.
    ASSERT_TRUE(groups.ParseFromString(bytes({0x12, 0x03, 0x01, 0xAC, 0x02})));
    ASSERT_EQ(groups.smart_group_ids_size(), 2);
    EXPECT_EQ(groups.smart_group_ids(1), 300u);
    // Written back unpacked.
    EXPECT_EQ(hex(groups.SerializeAsString()), hex(bytes({0x10, 0x01, 0x10, 0xAC, 0x02})));

    hx::DeviceManifest manifest;
    // Both forms may be mixed in one message: the packed run adds 4 and 5, then the single element
    // 18 06 is appended as the third.
    ASSERT_TRUE(manifest.ParseFromString(bytes({0x1A, 0x02, 0x04, 0x05, 0x18, 0x06})));
    ASSERT_EQ(manifest.excluded_deployments_size(), 3);
    EXPECT_EQ(manifest.excluded_deployments(2), 6u);
}

TEST(RestSchemaWire, MalformedInputFails)
{
    // In the order listed: udid announces 5 bytes and has one; the varint runs to 11 bytes where
    // 10 is the limit; the tag is zero; device_capacity has 2 of its 4 bytes.
    const std::vector<std::string> inputs = {
        bytes({0x0A, 0x05, 'a'}),                                     // length beyond the end
        bytes({0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), // varint too long
        bytes({0x00, 0x01}),                                          // field number 0
        bytes({0x6D, 0x00, 0x00}),                                    // truncated fixed32
    };
    for (const std::string& input : inputs) {
        hx::IOSDevice device;
        // The partial parse does not look at required fields, so a failure here comes from the
        // wire format alone.
        EXPECT_FALSE(device.ParsePartialFromString(input)) << hex(input);
    }
}
