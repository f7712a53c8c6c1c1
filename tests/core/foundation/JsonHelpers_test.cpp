/*
 * Checks the conversions between JSON text, QVariant values and protobuf messages by comparing the
 * exact bytes or variants they give. jsonSerialize and jsonParse are tested with tables of single
 * values and then against each other in a round trip. toJson is tested in its two forms, chosen by
 * the second argument: true writes a 64-bit integer bare where a double can hold it, false puts it
 * in quotes. The quoted form is compared with protobuf's own printer over a list of messages, and
 * the bare form is read back by a Python program and compared as binary.
 */
#include "core/foundation/JsonHelpers.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/HttpsFilesets.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <QDate>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Gives the reference text for the quoted form. The options have to describe the same mapping as
// toJson: no blanks, enumerations as numbers, declared field names, unset fields left out.
// Changing one of them here makes the comparison fail although toJson stayed the same. A printing
// error is reported but doesn't stop the caller, which then compares against whatever text was
// produced.
std::string libraryJson(const google::protobuf::Message& message)
{
    google::protobuf::util::JsonPrintOptions options;
    options.add_whitespace = false;
    options.always_print_primitive_fields = false;
    options.always_print_enums_as_ints = true;
    options.preserve_proto_field_names = true;
    std::string out;
    EXPECT_TRUE(google::protobuf::util::MessageToJsonString(message, &out, options).ok());
    return out;
}

// Builds a message from protobuf text format. The parser also refuses text that leaves a required
// field out, so the messages written below have to be complete. A failure shows the text and still
// returns the message, possibly filled in part.
template <typename M>
M fromText(const char* text)
{
    M message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
}

bool isValidJson(const QByteArray& text)
{
    QJsonParseError error;
    // The brackets turn a bare string or number into an array with one element, because a JSON
    // document in Qt has an object or an array at its top.
    QJsonDocument::fromJson('[' + text + ']', &error);
    return error.error == QJsonParseError::NoError;
}

} // namespace

TEST(JsonSerialize, ScalarsAndDocuments)
{
    struct Case {
        const char* name;
        QVariant value;
        QByteArray expected;
    };
    // Empty bytes mean that the value has no JSON form here: an invalid variant, a date and a
    // plain char all give them. An empty string is different and gives a pair of quotes. The two
    // 64-bit limits must keep their last digit, which a detour through a double would lose:
    // 18446744073709551615 would become 18446744073709551616.
    const std::vector<Case> cases = {
        {"invalid", QVariant(), ""},
        {"true", true, "true"},
        {"false", false, "false"},
        {"int", 42, "42"},
        {"negative int", -7, "-7"},
        {"uint", 4000000000u, "4000000000"},
        {"long long", std::numeric_limits<qlonglong>::min(), "-9223372036854775808"},
        {"unsigned long long", std::numeric_limits<qulonglong>::max(), "18446744073709551615"},
        {"short", QVariant::fromValue<short>(-3), "-3"},
        {"unsigned short", QVariant::fromValue<ushort>(65535), "65535"},
        {"double", 1.5, "1.5"},
        {"float", QVariant::fromValue<float>(0.25f), "0.25"},
        {"string", QStringLiteral("abc"), "\"abc\""},
        {"utf-8 string", QStringLiteral("B\u00fcro"), "\"B\xc3\xbcro\""},
        {"empty string", QString(), "\"\""},
        {"map", QVariantMap{{QStringLiteral("a"), 1}}, "{\"a\":1}"},
        {"list", QVariantList{1, QStringLiteral("x"), true}, "[1,\"x\",true]"},
        {"string list", QStringList{QStringLiteral("a\"b")}, "[\"a\\\"b\"]"},
        {"date", QDate(2024, 1, 2), ""},
        {"char", QVariant::fromValue<char>('x'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonSerialize(c.value), c.expected) << c.name;
}

TEST(JsonSerialize, StringsAreEscapedIntoValidJson)
{
    const QString nasty = QStringLiteral("say \"hi\" \\ path\nnext\ttab\x01 end");
    const QByteArray text = jsonSerialize(QVariant(nasty));
    // Newline and tab have short escapes in JSON; the control character 1 has none and must take
    // the four-digit form. Comparing the exact text fixes which form is chosen, and the two checks
    // after it show that the text can be read and gives the same string back.
    EXPECT_EQ(text, QByteArray("\"say \\\"hi\\\" \\\\ path\\nnext\\ttab\\u0001 end\""));
    EXPECT_TRUE(isValidJson(text)) << text.toStdString();
    EXPECT_EQ(jsonParse(text), QVariant(nasty));
}

TEST(JsonSerialize, NonFiniteNumbersBecomeNull)
{
    // JSON has no way to write NaN or an infinity. Writing null keeps a surrounding document
    // readable, for floats as well as doubles.
    EXPECT_EQ(jsonSerialize(std::nan("")), "null");
    EXPECT_EQ(jsonSerialize(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(jsonSerialize(QVariant::fromValue(-std::numeric_limits<float>::infinity())), "null");
}

TEST(JsonSerialize, JsonObjectIsCompact)
{
    // "b" goes in before "a" but comes out after it, because QJsonObject keeps its keys sorted.
    // The expected text therefore doesn't depend on the order of the inserts.
    QJsonObject object;
    object.insert(QStringLiteral("b"), QStringLiteral("x y"));
    object.insert(QStringLiteral("a"), 1);
    EXPECT_EQ(jsonSerialize(object), "{\"a\":1,\"b\":\"x y\"}");
    EXPECT_EQ(jsonSerialize(QJsonObject()), "{}");
}

TEST(JsonParse, DocumentsAndBareScalars)
{
    struct Case {
        const char* name;
        QByteArray text;
        QVariant expected;
    };
    // Bare scalars follow narrower rules than documents. Only the outer pair of quotes is taken
    // off, so a quote inside stays even without a backslash, and a lone quote gives a valid, empty
    // string. A number needs a dot to be read as a double, which is why "1e5" is invalid while
    // "-2.5e3" is -2500. 9223372036854775808 is 2^63, one more than a qlonglong holds, and is
    // refused instead of being rounded.
    const std::vector<Case> cases = {
        {"object", "{\"a\":1}", QVariantMap{{QStringLiteral("a"), 1.0}}},
        {"array", " [1, \"x\"] ", QVariantList{1.0, QStringLiteral("x")}},
        {"quoted string with blanks", "  \"abc\"  ", QStringLiteral("abc")},
        {"escaped string", "\"a\\\"b\\\\c\\n\"", QStringLiteral("a\"b\\c\n")},
        {"unescaped quotes inside", "\"a\"b\"", QStringLiteral("a\"b")},
        {"lone quote", "\"", QString(QLatin1String(""))},
        {"double", "1.5", 1.5},
        {"negative double with exponent", "-2.5e3", -2500.0},
        {"integer", "15", QVariant::fromValue<qlonglong>(15)},
        {"negative integer", " -7\n", QVariant::fromValue<qlonglong>(-7)},
        {"exponent without dot", "1e5", QVariant()},
        {"integer too large", "9223372036854775808", QVariant()},
        {"true", "true", true},
        {"false", "false", false},
        {"capitalised", "True", QVariant()},
        {"empty", "", QVariant()},
        {"blank", "   ", QVariant()},
        {"word", "abc", QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant v = jsonParse(c.text);
        EXPECT_EQ(v.isValid(), c.expected.isValid()) << c.name;
        // Equality between variants converts numbers, so the integer 15 would equal the double
        // 15.0. Comparing the type as well tells them apart, though only for the outer value;
        // numbers inside a map or list are compared by value.
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.name;
        EXPECT_EQ(v, c.expected) << c.name;
    }
}

TEST(JsonParse, ScalarsRoundTrip)
{
    // Whole numbers are given as qlonglong because that is the type jsonParse returns for them,
    // and the doubles have a fraction so that their text contains a dot. -123456789012 doesn't fit
    // in 32 bits.
    const std::vector<QVariant> values = {
        true, false, QVariant::fromValue<qlonglong>(0), QVariant::fromValue<qlonglong>(-123456789012LL), 1.5, -0.25,
        QStringLiteral(""), QStringLiteral("plain"), QStringLiteral("with \"quotes\" and \\ backslash"),
        QStringLiteral("line\nbreak"), QStringLiteral("\u00fc\u20ac"),
    };
    for (const QVariant& v : values)
        EXPECT_EQ(jsonParse(jsonSerialize(v)), v) << jsonSerialize(v).toStdString();
}

TEST(ToJson, MappingOptions)
{
    // The deadline is the field that shows the difference between the two forms: 5 when bare, "5"
    // when quoted. The revision id and the status stay bare in both.
    gpb_kiosk::KioskFileset fs;
    fs.set_fileset_revision_id(7);
    fs.set_status(gpb_kiosk::KioskFileset::INSTALLED);
    fs.set_reboot_deadline_date(5);
    // enumerations as numbers, declared names, unset fields left out
    EXPECT_EQ(toJson(fs, true), R"({"fileset_revision_id":7,"status":4,"reboot_deadline_date":5})");
    EXPECT_EQ(toJson(fs, false), R"({"fileset_revision_id":7,"status":4,"reboot_deadline_date":"5"})");

    gpb_https_filesets::FileIndexEntry entry; // proto3: fields at their default are left out
    // Setting the field to zero leaves no trace in the output: it looks the same as a field that
    // was never set.
    entry.set_compressed_data_size(0);
    entry.set_compressed_resource_size(3);
    EXPECT_EQ(toJson(entry, true), R"({"compressed_resource_size":3})");
    EXPECT_EQ(toJson(gpb_https_filesets::FileIndexEntry(), true), "{}");
}

TEST(ToJson, SixtyFourBitIntegersBareOnlyWhenADoubleHoldsThem)
{
    struct Case {
        const char* name;
        long long signedValue;
        const char* bare;
    };
    // What counts is whether the exact value exists as a double, not how large it is. From 2^53
    // on, doubles are two or more apart, so 2^53 + 1 has to be quoted while 2^62, a power of two,
    // may stay bare. The maximum, 2^63 - 1, would round up to 2^63 and is quoted; the minimum,
    // -2^63, is exact.
    const std::vector<Case> cases = {
        {"zero", 0, "0"},
        {"negative", -5, "-5"},
        {"2^53", 9007199254740992LL, "9007199254740992"},
        {"2^53 + 1", 9007199254740993LL, "\"9007199254740993\""},
        {"2^62", 4611686018427387904LL, "4611686018427387904"},
        {"max", std::numeric_limits<long long>::max(), "\"9223372036854775807\""},
        {"min", std::numeric_limits<long long>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        gpb_kiosk::ControllerState state;
        state.set_soft_reboot_deadline(c.signedValue);
        EXPECT_EQ(toJson(state, true), QByteArray("{\"soft_reboot_deadline\":") + c.bare + "}") << c.name;
        EXPECT_EQ(toJson(state, false),
                  QByteArray("{\"soft_reboot_deadline\":\"") + QByteArray::number(c.signedValue) + "\"}")
            << c.name;
    }

    // The rule holds for unsigned values too and is applied to each element of a repeated field.
    // 2^64 - 1 would round to 2^64 and is quoted, while both array elements are exact and stay
    // bare.
    gpb_client::UserManifest manifest;
    manifest.set_user_id(std::numeric_limits<unsigned long long>::max());
    manifest.add_excluded_deployments(18446744073709549568ULL); // 2^64 - 2048, exact in a double
    manifest.add_excluded_deployments(3);
    EXPECT_EQ(toJson(manifest, true),
              R"({"user_id":"18446744073709551615","excluded_deployments":[18446744073709549568,3]})");
}

TEST(ToJson, MatchesTheLibraryWhenQuoting)
{
    std::vector<std::unique_ptr<google::protobuf::Message>> messages;
    // Copies the message under its concrete type, since the list holds messages of different types
    // through their common base. Because it is a copy, a caller can go on changing its own object
    // and add it again, as the float loop below does.
    auto add = [&](auto m) { messages.push_back(std::make_unique<decltype(m)>(m)); };
    // Some fields are set explicitly to false or to an empty string, and one nested message has no
    // content. Whether such fields are written must follow the library as well.
    add(fromText<gpb_client::TickleResponse>(R"(
        last_model_version: 812 user_locked: false
        inventory_settings { host: "inv.example.com" server_ssl_port: 443 shared_secret: "" }
        reinstall_filesets: 17 reinstall_filesets: 18 allow_user_data_collection: true
        reinstall_filesets_with_dependencies_list { top_fs: 4001 dependencies: 4002 }
        reinstall_filesets_with_dependencies_list { top_fs: 4005 }
        feature_flags { } scheduled_for_upgrade: true available_client_version: "5.3.0")"));
    add(fromText<gpb_client::UserManifest>(R"(
        model_number: -1 user_id: 9000000001 macAddresses: "a" macAddresses: "b"
        filesets { revision_id: 1 license_assignment: kAssignLicenseToDeviceIfPossible download_time: -3
                   dependencies { fileset_revision_id: 2 version: 0 } deployment_id: 18446744073709551615 }
        excluded_deployments: 1)"));
    add(fromText<gpb_kiosk::MsgWrapper>(R"(
        msgType: controllerState
        controllerState { fileset { fileset_revision_id: 1 progress: 0.1 status: APP_STORE_INSTALLED
                                    kiosk_info { icon_data: "\x00\xff\x10" rating: 4.5 size { value: 1 display_value: "1 B" } } }
                          progress: 0.3333333333333333 soft_reboot_deadline: 9223372036854775807
                          category_response { } tracking_state: Missing })"));
    // Negative zero, very large and very small numbers, NaN and infinity. Protobuf's JSON mapping
    // writes the last two as strings, unlike jsonSerialize, which writes null.
    add(fromText<gpb_kiosk::GeoLocationResp>(R"(
        error: geoLocationNoError latitude: -0.0 longitude: 1e21 altitude: 1e-7 horizontalAccuracy: nan
        verticalAccuracy: -inf timestamp: -1)"));
    add(fromText<gpb_https_filesets::RevisionMetadata>(R"(
        status: Queued revision_id: 4 index_url: "https://x/i" data_url { key: 7 value: "https://x/7" })"));
    // Both fields run through the lengths zero to four, so output built in groups of three or four
    // bytes, as base64 is, meets each remainder.
    add(fromText<gpb_client::EmbeddedScript>(R"(path: "a" contents: "")"));
    add(fromText<gpb_client::EmbeddedScript>(R"(path: "ab" contents: "x")"));
    add(fromText<gpb_client::EmbeddedScript>(R"(path: "abc" contents: "xy")"));
    add(fromText<gpb_client::EmbeddedScript>(R"(path: "abcd" contents: "xyz")"));
    add(fromText<gpb_client::EmbeddedScript>(R"(path: "" contents: "wxyz")"));
    // Every character class the library escapes or keeps.
    std::string all;
    for (int c = 1; c < 0x80; ++c)
        all += static_cast<char>(c);
    all += "\xc2\x80\xc2\x9f\xc2\xa0\xc2\xad\xc3\xbc\xd8\x80\xdb\x9d\xdc\x8f\xe1\x9e\xb4\xe2\x80\x8b\xe2\x80\x90"
           "\xe2\x80\xa8\xe2\x80\xaf\xe2\x81\xa0\xe2\x81\xa5\xe2\x81\xaf\xef\xbb\xbf\xef\xbf\xb9\xef\xbf\xbc"
           "\xf0\x9d\x85\xb3\xf0\x9f\x98\x80\xf3\xa0\x80\x81\xf3\xa0\x80\xa0\xf3\xa0\x81\xbf\xf3\xa0\x82\x80";
    gpb_client::EnvironmentVariable text;
    text.set_name(all);
    // The length is passed because the constructor would otherwise stop at the leading zero byte
    // and give an empty string. The loop above starts at 1, so this is where character 0 is
    // covered.
    text.set_value(std::string("\0nul", 4));
    add(text);
    gpb_client::FileToExecute floats;
    floats.set_id(0);
    floats.set_wait(true);
    add(floats);
    gpb_kiosk::KioskFileset f;
    f.set_fileset_revision_id(1);
    // Values whose shortest decimal text depends on the float's precision. 16777217 is 2^24 + 1,
    // which a float can't hold, so it is already 16777216 when it is set.
    for (float v : {0.1f, 1.0f / 3.0f, 16777217.0f, 1e-30f, -0.0f}) {
        f.set_progress(v);
        add(f);
    }
    google::protobuf::Timestamp stamp;
    stamp.set_seconds(1700000000);
    // Five million nanoseconds are 5 ms. The mapping writes fractions in groups of three digits,
    // so the text ends in ".005Z".
    stamp.set_nanos(5000000);
    add(stamp);

    for (const auto& m : messages)
        EXPECT_EQ(toJson(*m, false).toStdString(), libraryJson(*m)) << m->ShortDebugString();
}

TEST(ToJson, InvalidUtf8IsLeftOutSoTheTextStaysJson)
{
    gpb_client::EnvironmentVariable v;
    // Four kinds of broken bytes: two that never occur in UTF-8, an overlong sequence, an encoded
    // surrogate, and a lead byte at the end with nothing after it. Each is dropped without a
    // replacement character, and the letters between them survive as "badxyz".
    v.set_name("bad\xff\xfe" "x\xc0\xaf" "y\xed\xa0\x80" "z\xc3");
    v.set_value("ok");
    const QByteArray json = toJson(v, false);
    EXPECT_EQ(json, R"({"name":"badxyz","value":"ok"})");
    EXPECT_FALSE(QJsonDocument::fromJson(json).isNull());
}

TEST(ToJson, RequiredFieldsAreNotChecked)
{
    // The library's printer aborts on such a message; ours writes what is set.
    gpb_kiosk::MsgWrapper wrapper;
    // The wrapper's own msgType stays unset, and the output has nothing in its place.
    wrapper.mutable_getusernotificationsreq()->set_username("anna");
    EXPECT_EQ(toJson(wrapper, false), R"({"getUserNotificationsReq":{"username":"anna"}})");
}

TEST(ToJson, WellKnownTypes)
{
    // A wrapper is written as its value alone, with no object around it, and the choice between
    // bare and quoted applies inside it too.
    google::protobuf::Int64Value wrapped;
    wrapped.set_value(12);
    EXPECT_EQ(toJson(wrapped, true), "12");
    EXPECT_EQ(toJson(wrapped, false), "\"12\"");
    google::protobuf::Timestamp stamp;
    stamp.set_seconds(0);
    EXPECT_EQ(toJson(stamp, true), "\"1970-01-01T00:00:00Z\"");

    // Other messages of the google.protobuf package are ordinary messages.
    google::protobuf::FileDescriptorProto file;
    file.set_name("x.proto");
    EXPECT_EQ(toJson(file, true), R"({"name":"x.proto"})");
}

TEST(ToJson, FailureGivesEmptyBytes)
{
    // An Any can be written only if its type is known, since the printer has to unpack the value.
    // Empty bytes signal the failure and can't be mistaken for an empty message, which gives "{}".
    google::protobuf::Any any;
    any.set_type_url("type.googleapis.com/no.such.Type");
    any.set_value("\x08\x01");
    EXPECT_TRUE(toJson(any, false).isEmpty());
}

TEST(ToJson, BareFormReadsBackInPython)
{
    // A standard reader takes the declared names and bare 64-bit numbers.
    auto state = fromText<gpb_kiosk::MsgWrapper>(R"(
        msgType: controllerState
        controllerState { fileset { fileset_revision_id: 3 reboot_deadline_date: 1700090000 status: INSTALLED }
                          soft_reboot_deadline: 9223372036854775807 forced_reboot_deadline: -4 })");
    const QByteArray json = toJson(state, true);
    // These two checks make sure that the text handed to Python holds a bare and a quoted 64-bit
    // number, so that the reader has to accept both in one message.
    ASSERT_NE(json.indexOf("\"forced_reboot_deadline\":-4"), -1) << json.toStdString();
    ASSERT_NE(json.indexOf("\"soft_reboot_deadline\":\"9223372036854775807\""), -1) << json.toStdString();
    // Set before the program starts, because a child process gets its environment at that moment.
    qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
    QByteArray binary;
    QByteArray err;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                 {hxtest::testDataPath(QStringLiteral("hx_gpb/testdata/pb_json.py")),
                                  QStringLiteral("to-binary"), QStringLiteral("gpb_kiosk.MsgWrapper")},
                                 &binary, &err, 60000, json),
              0)
        << err.toStdString();
    // Comparing the binary form finds a value that was dropped, rounded or put in the wrong field
    // on the way through the text.
    EXPECT_EQ(binary.toStdString(), state.SerializeAsString());
}
