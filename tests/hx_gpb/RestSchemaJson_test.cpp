// The REST JSON form of the schema's messages (compact, schema field names, enums as numbers,
// 64-bit integers bare where a double holds them): our printer against python json_format on
// protoc's encodings of text fixtures, and the way back through the protobuf JSON parser.
#include "support/ProtocEncode.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include "core/foundation/JsonHelpers.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"

#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

namespace hx = hx_rest_server;

namespace {

// EXPECT_TRUE reports a failure without leaving the function, as ASSERT works only in void
// functions. The caller then gets the bytes as they are, and its own parse or comparison has to
// stop the test.
QByteArray encodeFixture(const QString& type, const QString& fixture)
{
    QByteArray encoded;
    QString error;
    EXPECT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/HXDjangoRestMessages.proto"),
                                     QStringLiteral("hx_rest_server.") + type,
                                     hxtest::readTestData(QStringLiteral("hx_gpb/testdata/") + fixture),
                                     &encoded, &error))
        << fixture.toStdString() << ": " << error.toStdString();
    return encoded;
}

// rest_json.py to-json|to-binary; returns its exit code.
int restJsonPy(const char* mode, const QString& type, const QByteArray& input, QByteArray* out)
{
    // Set in this process so that the python child inherits it; it stays set for the tests that
    // run afterwards.
    qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
    QByteArray err;
    const int rc = hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                      {hxtest::testDataPath(QStringLiteral("hx_gpb/testdata/rest_json.py")),
                                       QLatin1String(mode), QStringLiteral("hx_rest_server.") + type},
                                      out, &err, 60000, input);
    // The failure is recorded here with python's error text, and the code is returned as well so
    // that a caller can stop with ASSERT_EQ before it uses the output.
    EXPECT_EQ(rc, 0) << "rest_json.py " << mode << ": " << err.toStdString();
    return rc;
}

// One message type with one text fixture. Both tests run over the same cases, so a new entry is
// checked for printing and for parsing back.
struct JsonCase {
    const char* type;
    const char* fixture;
    const char* expected; // the text itself where the form matters to a peer; null otherwise
};

// The wide values sit around 2^53, where doubles stop holding each integer. 9007199254740992 is
// 2^53 and stays bare, while 9007199254740993 would be rounded and is quoted. Size alone does not
// decide: -9223372036854775808 is a power of two, which a double holds exactly, so it is bare, but
// 9223372036854775807 is quoted.
const std::vector<JsonCase> kCases = {
    // The catalog's report of a store app.
    {"Association", "association_store_app.txtpb",
     R"({"type":1,"is_kiosk":true,"item_pk":4711,"active_date":1700000000000,"delete_date":"9007199254740993",)"
     R"("license_assignment":2,"version":3,"distance_to_target":0,"association_id":12})"},
    // An OS update: false and 0 are printed because they are set.
    {"Association", "association_os_update.txtpb", R"({"type":6,"is_kiosk":false})"},
    {"Association", "association_wide_integers.txtpb",
     R"({"type":10,"is_kiosk":false,"active_date":-9223372036854775808,"delete_date":"9223372036854775807",)"
     R"("download_date":9007199254740992,"deployment_id":"18446744073709551615",)"
     R"("policy_bundle_id":"com.example.\"quoted\"\n"})"},
    {"DeviceSmartGroupsList", "smart_groups_list.txtpb",
     R"({"groups":[{"udid":"u1","smart_group_ids":[5,"9007199254740993",9007199254740992]},{"udid":"u2"}]})"},
    {"EMMHXModel", "emm_model_one_device.txtpb",
     R"({"devices":{"42":{"device_id":"android-1","ucg_id":"9007199254740993","manifest_id":3}},)"
     R"("manifests":[{"manifest":{"excluded_deployments":[5]},"manifest_id":3}],"auto_enrollment_manifest_id":3,"version":"7"})"},
    {"HealthCheck", "health_check_version_match.txtpb", nullptr},
    {"MDMHXModel", "mdm_model.txtpb", nullptr},
    {"IOSVPPRedemptionCodeInventory", "vpp_inventory.txtpb", nullptr},
    {"IOSAppLink", "app_link_lists.txtpb", nullptr},
    {"IOSAppLink", "app_link_type_only.txtpb", R"({"type":1})"},
    {"IOSDevice", "ios_device_field_order.txtpb", nullptr},
    {"IOSEnterpriseApp", "enterprise_app_icon.txtpb", nullptr},
    {"ProfileAttributes", "profile_attributes_system_users.txtpb", R"({"users":false,"system":true})"},
    {"MobileDevice", "mobile_device_negative_ids.txtpb",
     R"({"device_id":"d1","ucg_id":7,"manifest_id":-1,"state":-1})"},
};

// Finds the generated class by its name at run time, which lets the table of cases hold plain
// strings. An unknown name records a failure and gives null, so callers assert on the result
// before using it.
std::unique_ptr<google::protobuf::Message> newMessage(const QString& type)
{
    const auto* d = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
        "hx_rest_server." + type.toStdString());
    EXPECT_NE(d, nullptr) << type.toStdString();
    if (!d)
        return nullptr;
    // The prototype belongs to the factory and must not be freed or changed; New() makes a
    // separate instance that the caller owns.
    return std::unique_ptr<google::protobuf::Message>(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
}

} // namespace

TEST(RestSchemaJson, PrintedFormMatchesReference)
{
    for (const JsonCase& c : kCases) {
        SCOPED_TRACE(c.fixture);
        const QString type = QLatin1String(c.type);
        const QByteArray wire = encodeFixture(type, QLatin1String(c.fixture));
        auto message = newMessage(type);
        ASSERT_TRUE(message);
        // The checked parse also demands the required fields, so a fixture that lacks one stops
        // here.
        ASSERT_TRUE(message->ParseFromArray(wire.constData(), wire.size()));

        const QByteArray ours = toJson(*message, true);
        ASSERT_FALSE(ours.isEmpty());
        // Exact text is compared only where the table gives it. The comparison of parsed documents
        // below covers every case but would not notice a change in key order.
        if (c.expected) {
            EXPECT_EQ(ours.toStdString(), c.expected);
        }
        QByteArray reference;
        ASSERT_EQ(restJsonPy("to-json", type, wire, &reference), 0);
        // Same document; the escaping of characters such as '<' may differ.
        EXPECT_EQ(QJsonDocument::fromJson(ours), QJsonDocument::fromJson(reference))
            << ours.toStdString() << "\n" << reference.toStdString();
        // Looks for a real line break. The quoted bundle id in the wide integer case holds a
        // backslash followed by n, two characters that do not match.
        EXPECT_FALSE(ours.contains('\n')) << "not compact";
    }
}

// The REST form parses back, here and in python, to the bytes it was printed from.
TEST(RestSchemaJson, PrintedFormParsesBack)
{
    for (const JsonCase& c : kCases) {
        SCOPED_TRACE(c.fixture);
        const QString type = QLatin1String(c.type);
        const QByteArray wire = encodeFixture(type, QLatin1String(c.fixture));
        auto message = newMessage(type);
        ASSERT_TRUE(message);
        ASSERT_TRUE(message->ParseFromArray(wire.constData(), wire.size()));
        const QByteArray json = toJson(*message, true);

        auto parsed = newMessage(type);
        // The parser accepts what the printer chose: schema field names beside camel case ones,
        // enums as numbers, and 64-bit integers either bare or quoted.
        const auto status = google::protobuf::util::JsonStringToMessage(json.toStdString(), parsed.get());
        ASSERT_TRUE(status.ok()) << status.ToString() << " in " << json.toStdString();
        // Comparing bytes rather than values also proves presence. An is_kiosk that was set to
        // false must come back as set, or its two bytes would be missing. The model with a map has
        // a single entry, so map order cannot disturb the comparison.
        EXPECT_EQ(parsed->SerializeAsString(), wire.toStdString());

        QByteArray fromPython;
        ASSERT_EQ(restJsonPy("to-binary", type, json, &fromPython), 0);
        EXPECT_EQ(fromPython.toStdString(), wire.toStdString());
    }
}

// As the catalog embeds associations in the body it posts to the web service.
TEST(RestSchemaJson, AssociationsEmbedInALargerBody)
{
    hx::Association update;
    update.set_type(hx::Association::OS_UPDATE);
    update.set_item_pk(31);
    update.set_is_kiosk(false);
    update.set_download_date(1700000000123);
    hx::Association app;
    app.set_type(hx::Association::ITUNES_APP);
    app.set_item_pk(4711);
    app.set_is_kiosk(true);
    app.set_license_assignment(gpb_server::kAssignLicenseToUser);

    QJsonObject body;
    body.insert(QStringLiteral("software_updates"),
                QJsonArray{QJsonDocument::fromJson(toJson(update, true)).object()});
    body.insert(QStringLiteral("iTunes_apps"), QJsonArray{QJsonDocument::fromJson(toJson(app, true)).object()});
    const QJsonObject first = body.value(QStringLiteral("software_updates")).toArray().at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("type")).toInt(), 6);
    EXPECT_EQ(first.value(QStringLiteral("download_date")).toDouble(), 1700000000123.0);
    EXPECT_FALSE(first.contains(QStringLiteral("downloadDate")));
    const QJsonObject second = body.value(QStringLiteral("iTunes_apps")).toArray().at(0).toObject();
    EXPECT_EQ(second.value(QStringLiteral("license_assignment")).toInt(), 1);
    EXPECT_TRUE(second.value(QStringLiteral("is_kiosk")).toBool());
}

TEST(RestSchemaJson, UnsetAndDefaultedFieldsAreLeftOut)
{
    // This message has a non-empty default for its string, yet an unset field prints nothing: the
    // printer goes by presence, not by what the getter returns.
    EXPECT_EQ(toJson(hx::StringConstants(), true), "{}");
    EXPECT_EQ(toJson(hx::ProfileAttributes(), true), "{}");
    // Required fields are not checked by the printer.
    EXPECT_EQ(toJson(hx::Association(), true), "{}");
    hx::StringConstants set;
    // The value equals the field's default but is printed all the same, because setting it makes
    // the field present.
    set.set_auto_enroll_manifest_udid("auto_enroll_manifest_udid");
    EXPECT_EQ(toJson(set, true), R"({"auto_enroll_manifest_udid":"auto_enroll_manifest_udid"})");
}
