// The portal's message types read from the daemon's JSON form and written back.
#include "portal/src/api/desktop/MsgWrapper.h"

#include "portal/src/api/desktop/JsonFields.h"

#include "core/foundation/ProcessFlags.h"
#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Reads messages from JSON into the portal's types, checks fields, defaults and refusals, and
// writes them back. The larger tests start from one shared fixture file, the others from short
// literals given to parse(). A Python reader of the schema serves as an independent judge, both of
// the fixture and of what toJson() writes. Values of the wrong form meet one of two fates,
// depending on the field: a MessageFormatError or a quiet replacement. The deadline tests also set
// the clock and have to put it back.
QJsonObject fixture()
{
    return QJsonDocument::fromJson(portaltest::readFile(portaltest::testdata("controller_state.json"))).object();
}

// Broken text becomes an empty object without any error, so the literals have to be valid JSON.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// python protobuf's reading of a JSON text as the given type (strict); the exit code and output.
int schemaRead(const QString& type, const QByteArray& json, QByteArray* out)
{
    return portaltest::runPython({portaltest::testdata("schema_json.py"), type}, out, nullptr, json);
}

// A base to insert single fields into. kioskInfo may be empty but has to be there: a fileset
// without it is refused.
QJsonObject minimalFileset()
{
    return parse(R"({"filesetRevisionId": 1, "kioskInfo": {}})");
}

TEST(MessageTypes, FixtureIsTheDaemonsFormOfTheSchema)
{
    // The fixture must be what json_format accepts: otherwise the reading tests prove nothing.
    QByteArray out;
    ASSERT_EQ(schemaRead("gpb_kiosk.MsgWrapper", portaltest::readFile(portaltest::testdata("controller_state.json")), &out), 0)
        << out.toStdString();
}

TEST(MessageTypes, ControllerStateReadsEveryPart)
{
    const MsgWrapper wrapper = MsgWrapper::fromJson(fixture());
    // Fatal, like the checks on optionals and list sizes below, because the lines after them
    // dereference or index what was checked.
    ASSERT_EQ(wrapper.msgType, MsgType::controllerState);
    ASSERT_TRUE(wrapper.controllerState);
    const ControllerState& state = *wrapper.controllerState;
    ASSERT_EQ(state.fileset.size(), 2);

    const KioskFileset& first = state.fileset[0];
    EXPECT_EQ(first.filesetRevisionId, 4711);
    EXPECT_EQ(first.filesetId, 42);
    EXPECT_EQ(first.status, KioskFilesetStatus::installed);
    EXPECT_EQ(first.kioskInfo.title, QString("Firefox"));
    EXPECT_EQ(first.kioskInfo.filesetType, KioskInfoFilesetType::normalFileset);
    ASSERT_TRUE(first.kioskInfo.size);
    // Larger than 32 bits can hold, so a narrowing anywhere on the way would show.
    EXPECT_EQ(first.kioskInfo.size->value, 123456789012LL);
    EXPECT_EQ(first.rebootDeadlineDate, 1700003600LL);
    EXPECT_EQ(first.licenseAssignment, LicenseAssignmentType::assignLicenseToDevice);
    EXPECT_EQ(first.installability, KioskFilesetInstallability::installed);
    EXPECT_EQ(first.reinstallability, KioskFilesetInstallability::reinstallable);
    EXPECT_EQ(first.rebootMode, KioskFilesetRebootMode::soft);
    ASSERT_EQ(first.dependencies.size(), 1);
    EXPECT_EQ(first.dependencies[0].filesetId, 5);
    EXPECT_EQ(state.fileset[1].status, KioskFilesetStatus::appStoreNoVppToken);
    EXPECT_EQ(state.fileset[1].filesetId, -1);

    EXPECT_EQ(state.rebootStatus.softRebootDeadline, 1700007200LL);
    EXPECT_EQ(state.rebootStatus.forcedRebootDeadline, RebootStatus::kNoDeadline);
    EXPECT_TRUE(state.rebootStatus.rebootInstallRunning);
    EXPECT_EQ(state.rebootStatus.progress, 0.25);
    ASSERT_TRUE(state.categoryResponse);
    EXPECT_EQ(state.categoryResponse->categories.size(), 2);
    EXPECT_EQ(state.categoryResponse->categories[1].parentId, 12);
    ASSERT_EQ(state.profiles.size(), 1);
    EXPECT_EQ(state.profiles[0].fsId, 4713);
    EXPECT_EQ(state.allowUserDataCollection, false);
    EXPECT_EQ(state.trackingState, TrackingState::tracked);
    ASSERT_TRUE(state.inventorySettings);
    EXPECT_EQ(state.inventorySettings->serverSslPort, 20445);
}

// Compares meaning, not text: the received and the written form both go through the schema reader
// and only its two outputs are compared. Differences that the reader evens out, such as the order
// of keys, do not count.
TEST(MessageTypes, FilesetGoesBackWithTheContentItCameWith)
{
    const QJsonArray filesets = fixture().value("controllerState").toObject().value("fileset").toArray();
    for (const QJsonValue& value : filesets) {
        QJsonObject asReceived = value.toObject();
        // The one field that goes back with a value where none came: the licence target's default.
        if (!asReceived.contains("licenseAssignment"))
            asReceived.insert("licenseAssignment", "kAssignLicenseToUser");
        const QByteArray received = QJsonDocument(asReceived).toJson();
        // Reads the untouched value, not asReceived, so the licence default has to come from
        // KioskFileset itself.
        const QByteArray sent = QJsonDocument(KioskFileset::fromJson(value.toObject()).toJson()).toJson();
        QByteArray expected;
        QByteArray actual;
        ASSERT_EQ(schemaRead("gpb_kiosk.KioskFileset", received, &expected), 0) << expected.toStdString();
        ASSERT_EQ(schemaRead("gpb_kiosk.KioskFileset", sent, &actual), 0) << actual.toStdString() << "\n" << sent.toStdString();
        EXPECT_EQ(actual.toStdString(), expected.toStdString());
    }
}

TEST(MessageTypes, StateToJsonForLogsHidesSharedSecrets)
{
    // Copied out because the wrapper is a temporary that ends with this statement; a reference to
    // its state would dangle.
    const ControllerState state = *MsgWrapper::fromJson(fixture()).controllerState;
    const QByteArray logged = QJsonDocument(state.toJson()).toJson();
    EXPECT_FALSE(logged.contains("s3cret"));
    // The host name has to survive, which shows that the inventory settings are still written and
    // not dropped as a whole.
    EXPECT_TRUE(logged.contains("inv.example.invalid"));
}

// A missing deadline becomes the largest qint64, a second that no clock passes, so the past checks
// need no special case for it. With neither deadline set the two are equal, and the tie counts as
// forced.
TEST(MessageTypes, RebootStatusWithoutDeadlines)
{
    const RebootStatus status = RebootStatus::fromJson(QJsonObject());
    EXPECT_EQ(status.softRebootDeadline, 9223372036854775807LL);
    EXPECT_EQ(status.forcedRebootDeadline, 9223372036854775807LL);
    EXPECT_FALSE(status.pastSoftDeadline());
    EXPECT_FALSE(status.pastForcedDeadline());
    EXPECT_FALSE(status.pastDeadline());
    EXPECT_TRUE(status.deadlineIsForced());
    // Written back as numbers.
    EXPECT_EQ(status.toJson().value("softRebootDeadline").toInteger(), 9223372036854775807LL);
}

// One clock reading against two deadlines, all in seconds, with the answers expected from
// RebootStatus.
struct DeadlineCase {
    const char* name;
    qint64 soft;
    qint64 forced;
    long now;
    bool pastSoft;
    bool pastForced;
    bool forcedDeadline;
};

class RebootDeadlines : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(RebootDeadlines, DerivedFromTheClock)
{
    const DeadlineCase& c = GetParam();
    // Sets the time before any question is asked, as the answers depend on the current second and
    // not only on the fields.
    setUnitTestCurrentTime(c.now);
    RebootStatus status;
    status.softRebootDeadline = c.soft;
    status.forcedRebootDeadline = c.forced;
    EXPECT_EQ(status.pastSoftDeadline(), c.pastSoft);
    EXPECT_EQ(status.pastForcedDeadline(), c.pastForced);
    EXPECT_EQ(status.pastDeadline(), c.pastSoft || c.pastForced);
    EXPECT_EQ(status.deadlineIsForced(), c.forcedDeadline);
    // Puts the time back so that later tests do not run at this case's second. The checks above
    // are EXPECT for that reason: a failed ASSERT would return before this line.
    setUnitTestCurrentTime(0);
}

constexpr qint64 kNone = RebootStatus::kNoDeadline;
// A deadline is past only after its second: soft 100 at time 100 is not past, at 150 it is. The
// forced deadline counts when it comes first (100 against 200, even at time 50), or when the soft
// one is past and a forced one exists (100 and 200 at time 150). With soft 100 and no forced
// deadline, time 150 is past the soft one but nothing is forced.
INSTANTIATE_TEST_SUITE_P(Cases, RebootDeadlines,
                         ::testing::Values(DeadlineCase{"between_soft_and_forced", 100, 200, 150, true, false, true},
                                           DeadlineCase{"before_soft", 100, 200, 50, false, false, false},
                                           DeadlineCase{"at_the_soft_second", 100, 200, 100, false, false, false},
                                           DeadlineCase{"forced_first_early", 200, 100, 50, false, false, true},
                                           DeadlineCase{"forced_first_late", 200, 100, 300, true, true, true},
                                           DeadlineCase{"soft_only_past", 100, kNone, 150, true, false, false},
                                           DeadlineCase{"soft_only_before", 100, kNone, 50, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// This flag is lenient: text, a number or null reads as false and does not throw. The "connected"
// flag, by contrast, refuses text, as the flag_as_text case below shows.
TEST(MessageTypes, RebootInstallRunningOnlyForJsonTrue)
{
    for (const char* value : {R"("true")", "1", "null", "false"}) {
        const QJsonObject json = parse((std::string(R"({"rebootInstallRunning": )") + value + "}").c_str());
        EXPECT_FALSE(RebootStatus::fromJson(json).rebootInstallRunning) << value;
    }
    EXPECT_TRUE(RebootStatus::fromJson(parse(R"({"rebootInstallRunning": true})")).rebootInstallRunning);
}

// Unknown names must not make a fileset unreadable. Status falls back to invalid and the licence
// target to the user, while installability and reboot mode are left empty.
TEST(MessageTypes, FilesetReplacementsForUnknownOrMissingValues)
{
    QJsonObject json = minimalFileset();
    KioskFileset fileset = KioskFileset::fromJson(json);
    EXPECT_EQ(fileset.status, KioskFilesetStatus::invalid);
    EXPECT_EQ(fileset.toJson().value("licenseAssignment").toString(), "kAssignLicenseToUser");
    // A missing id is written as an explicit null, not left out.
    EXPECT_EQ(fileset.toJson().value("filesetId"), QJsonValue(QJsonValue::Null));

    json.insert("status", "SOMETHING_NEW");
    json.insert("installability", "Maybe");
    json.insert("rebootMode", "Later");
    json.insert("licenseAssignment", "kAssignLicenseToNobody");
    fileset = KioskFileset::fromJson(json);
    EXPECT_EQ(fileset.status, KioskFilesetStatus::invalid);
    EXPECT_FALSE(fileset.installability);
    EXPECT_FALSE(fileset.rebootMode);
    EXPECT_EQ(fileset.licenseAssignment, LicenseAssignmentType::assignLicenseToUser);
    const QJsonObject written = fileset.toJson();
    EXPECT_TRUE(written.value("installability").isNull());
    EXPECT_TRUE(written.value("rebootMode").isNull());
    // All 24 keys are written even when their values are null; a new field in toJson() changes
    // this count.
    EXPECT_EQ(written.size(), 24);
}

// The date is read only if the whole text is a number: "12x" gives nothing, not 12. Unlike the
// soft deadline of the state, which refuses "tomorrow", bad text here does not throw.
TEST(MessageTypes, RebootDeadlineDateForms)
{
    struct Row {
        QJsonValue value;
        std::optional<qint64> expected;
    };
    for (const Row& row : {Row{"", std::nullopt}, Row{"soon", std::nullopt}, Row{"12x", std::nullopt},
                           Row{"1700003600", 1700003600LL}, Row{QJsonValue::Null, std::nullopt}}) {
        QJsonObject json = minimalFileset();
        json.insert("rebootDeadlineDate", row.value);
        const KioskFileset fileset = KioskFileset::fromJson(json);
        EXPECT_EQ(fileset.rebootDeadlineDate, row.expected) << row.value.toString().toStdString();
        if (row.expected) {
            // Whatever came as text goes out as a JSON number.
            EXPECT_TRUE(fileset.toJson().value("rebootDeadlineDate").isDouble());
        }
    }
}

// Text and number forms give equal sizes and a missing value counts as 0, but "2k" is refused and
// not cut to 2.
TEST(MessageTypes, SizeValueAsTextOrNumber)
{
    EXPECT_EQ(KioskInfoSize::fromJson(parse(R"({"value": "2048"})")),
              KioskInfoSize::fromJson(parse(R"({"value": 2048})")));
    EXPECT_EQ(KioskInfoSize::fromJson(parse(R"({"displayValue": "x"})")).value, 0);
    EXPECT_THROW(KioskInfoSize::fromJson(parse(R"({"value": "2k"})")), MessageFormatError);
}

struct BadMessage {
    const char* name;
    // Has to be valid JSON. Broken text would become an empty object and be refused for its
    // missing msgType, not for the reason in the case's name.
    const char* json;
};

class RefusedMessages : public ::testing::TestWithParam<BadMessage> {};

// The exception leaves fromJson() itself, so the caller never holds a half-filled wrapper.
TEST_P(RefusedMessages, FailWithoutPartialObject)
{
    EXPECT_THROW(MsgWrapper::fromJson(parse(GetParam().json)), MessageFormatError);
}

// Bodies are read by their own key, whatever msgType says: a verifyResp with a list as
// controllerState is refused. The client status and the HTTP body are JSON inside a string, and
// that inner text is parsed while reading, so "{" fails as broken and "[]" as not being an object.
// A fraction such as 1.5 is refused and not rounded.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedMessages,
    ::testing::Values(
        BadMessage{"no_msg_type", R"({"controllerState": {}})"},
        BadMessage{"msg_type_number", R"({"msgType": 0})"},
        BadMessage{"fileset_without_kiosk_info", R"({"msgType":"controllerState","controllerState":{"fileset":[{"filesetRevisionId":1}]}})"},
        BadMessage{"fileset_not_an_object", R"({"msgType":"controllerState","controllerState":{"fileset":[5]}})"},
        BadMessage{"flag_as_text", R"({"msgType":"controllerState","controllerState":{"connected":"yes"}})"},
        BadMessage{"deadline_not_decimal", R"({"msgType":"controllerState","controllerState":{"softRebootDeadline":"tomorrow"}})"},
        BadMessage{"integer_with_fraction", R"({"msgType":"controllerState","controllerState":{"fileset":[{"filesetRevisionId":1.5,"kioskInfo":{}}]}})"},
        BadMessage{"body_not_an_object", R"({"msgType":"verifyResp","controllerState":[]})"},
        BadMessage{"client_status_not_json", R"({"msgType":"clientStatusResp","clientStatusResp":{"requestId":1,"clientStatusJson":"{"}})"},
        BadMessage{"client_status_a_list", R"({"msgType":"clientStatusResp","clientStatusResp":{"requestId":1,"clientStatusJson":"[]"}})"},
        BadMessage{"client_status_without_id", R"({"msgType":"clientStatusResp","clientStatusResp":{"clientStatusJson":"{}"}})"},
        BadMessage{"http_body_a_list", R"({"msgType":"httpGetResp","httpGetResp":{"requestId":1,"body":"[1]"}})"},
        BadMessage{"new_notifications_not_object", R"({"msgType":"newUserNotifications","newUserNotifications":true})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageTypes, ResponsesAndPushes)
{
    // Only the request id is given; body and error come out empty and the message is still
    // accepted.
    MsgWrapper w = MsgWrapper::fromJson(parse(R"({"msgType":"httpGetResp","httpGetResp":{"requestId":7}})"));
    ASSERT_TRUE(w.httpGetResp);
    EXPECT_EQ(w.httpGetResp->requestId, 7);
    EXPECT_TRUE(w.httpGetResp->body.isEmpty());
    EXPECT_TRUE(w.httpGetResp->error.isEmpty());

    w = MsgWrapper::fromJson(parse(
        R"({"msgType":"clientStatusResp","clientStatusResp":{"requestId":3,"clientStatusJson":"{\"clientName\":\"mac-1\",\"connectedToServer\":true}"}})"));
    ASSERT_TRUE(w.clientStatusResp);
    // The status arrives as escaped text and is already an object here, so callers need no second
    // parse.
    EXPECT_EQ(w.clientStatusResp->clientStatus.value("clientName").toString(), "mac-1");

    w = MsgWrapper::fromJson(parse(
        R"({"msgType":"getUserNotificationsResp","getUserNotificationsResp":{"requestId":2,"notifications":[{"messageId":5,"jsonMessage":"{}"},{}]}})"));
    ASSERT_TRUE(w.getUserNotificationsResp);
    ASSERT_EQ(w.getUserNotificationsResp->notifications.size(), 2);
    // An empty entry keeps its place in the list, with id 0 and no text.
    EXPECT_EQ(w.getUserNotificationsResp->notifications[1], (UserNotificationMessage{0, QString()}));

    // The type's name and the key of its body differ here: startTvSessionRequest against
    // startTvSessionReq.
    w = MsgWrapper::fromJson(parse(R"({"msgType":"startTvSessionRequest","startTvSessionReq":{"url":"https://tv.example.invalid"}})"));
    ASSERT_TRUE(w.startTvSessionReq);
    EXPECT_EQ(w.startTvSessionReq->url, "https://tv.example.invalid");

    w = MsgWrapper::fromJson(parse(R"({"msgType":"verifyResp"})"));
    EXPECT_EQ(w.msgType, MsgType::verifyResp);
    // A type without a body is a complete message, and no body is made up for it.
    EXPECT_FALSE(w.controllerState || w.httpGetResp || w.clientStatusResp || w.getUserNotificationsResp);

    // The portal's own requests to the daemon are not read back from the envelope.
    w = MsgWrapper::fromJson(parse(R"({"msgType":"clientStatusReq","clientStatusReq":{"requestId":"x"}})"));
    EXPECT_FALSE(w.clientStatusReq);
}

// An unknown type name is a warning, whereas a missing or non-text msgType is an error. The bodies
// are read all the same.
TEST(MessageTypes, UnknownMessageTypeIsLoggedAndRead)
{
    portaltest::LogCapture log(10);
    const MsgWrapper w = MsgWrapper::fromJson(parse(R"({"msgType":"teleport","httpGetResp":{"requestId":1}})"));
    EXPECT_EQ(w.msgType, MsgType::unknown);
    EXPECT_TRUE(w.httpGetResp);
    EXPECT_TRUE(log.contains("WARNING Kiosk - [HXCLD] Unmapped message type: teleport"));
    // The name "teleport" is not kept, so writing the wrapper back gives an empty type.
    EXPECT_EQ(w.toJson().value("msgType").toString(), "");
}

TEST(MessageTypes, EnvelopeWritesTypeAndTenRequestBodies)
{
    MsgWrapper verify;
    verify.msgType = MsgType::verifyReq;
    const QJsonObject json = verify.toJson();
    const QStringList keys{"msgType", "controllerState", "geoLocationResp", "filesetReq", "uninstallReq", "installReq",
                           "reinstallReq", "getUserNotificationsReq", "ackUserNotificationReq", "clientStatusReq",
                           "httpGetReq"};
    // Eleven entries, with each of the eleven listed keys present, means that no other key is
    // written. Bodies that are only read, such as httpGetResp, therefore stay out.
    ASSERT_EQ(json.size(), 11);
    for (const QString& key : keys) {
        ASSERT_TRUE(json.contains(key)) << key.toStdString();
        if (key != "msgType") {
            // A body that is not set is written as null, so the key is there in each message.
            EXPECT_TRUE(json.value(key).isNull()) << key.toStdString();
        }
    }
    EXPECT_EQ(json.value("msgType").toString(), "verifyReq");
}

// An unset logout value is written as false and the list of filesets as an empty array, never as
// null.
TEST(MessageTypes, FilesetRequestWritesFalseForNoLogoutValue)
{
    const QJsonObject json = FilesetRequest{"anna", std::nullopt}.toJson();
    EXPECT_EQ(json.value("logged_in_user_name").toString(), "anna");
    EXPECT_EQ(json.value("has_logged_out"), QJsonValue(false));
    EXPECT_EQ(json.value("filesets_to_modify"), QJsonValue(QJsonArray()));
    // Writing fills gaps, but reading does not: the logout flag alone is not enough.
    EXPECT_THROW(FilesetRequest::fromJson(parse(R"({"has_logged_out": true})")), MessageFormatError);
}

// Codes 0 to 2 name errors. Any other number tried, here 3, 4 and -1, reads as no error, so a new
// code does not break the message.
TEST(MessageTypes, GeolocationCodes)
{
    struct Row {
        int code;
        GeolocationError error;
    };
    for (const Row& row : {Row{0, GeolocationError::permissionsError}, Row{1, GeolocationError::closedError},
                           Row{2, GeolocationError::unknownSourceError}, Row{3, GeolocationError::noError},
                           Row{4, GeolocationError::noError}, Row{-1, GeolocationError::noError}}) {
        const GeolocationResponse r = GeolocationResponse::fromJson(QJsonObject{{"error", row.code}});
        EXPECT_EQ(r.error, row.error) << row.code;
    }
    // The code itself is required: a latitude without it is refused and not taken as success.
    EXPECT_THROW(GeolocationResponse::fromJson(QJsonObject{{"latitude", 1.0}}), MessageFormatError);
}

} // namespace
