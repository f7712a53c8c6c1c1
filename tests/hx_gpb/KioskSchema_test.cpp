/*
 * Checks the kiosk message schema and its JSON form against literal tables of fields, enum values
 * and JSON keys, against Python's protobuf library, and against fixed texts that must be accepted
 * or refused. JSON passes through the daemon's own GPBUtilities calls over an in-memory buffer, so
 * the length prefix is tested together with the text. linkJson and linkParse wrap those two calls,
 * python runs a script as the second implementation, and expectSameJsonBothWays joins them into a
 * round trip judged by serialized bytes. The tests share no message object, so they can run in any
 * order. Building needs HX_PYTHON3 and HX_GPB_PYTHONPATH to be defined as string literals.
 */
#include "support/DescriptorTable.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include "core/transport/GPBUtilities.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <limits>
#include <memory>

namespace {

using HX::GPBUtilities;

// The daemon's writer of the portal link: one frame, its length in front of the JSON text.
std::string linkJson(const google::protobuf::Message& message)
{
    // The buffer stands in for the socket or pipe, so the complete frame can be inspected byte by
    // byte after the write.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // A failed write is recorded but does not leave the function; the size check below then keeps
    // the prefix from being read out of a frame that is too short.
    EXPECT_TRUE(GPBUtilities::writeJsonMessageNoWait(message, &buffer));
    const QByteArray frame = buffer.data();
    if (frame.size() < 4) {
        ADD_FAILURE() << "no frame written";
        return std::string();
    }
    // The prefix is big-endian and counts the JSON bytes only, not its own four. The text {} would
    // make a frame of six bytes with the prefix 00 00 00 02.
    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
    // Callers get the bare text without the prefix, which is also the form that python expects on
    // its input.
    return frame.mid(4).toStdString();
}

// The daemon's reader of the portal link, called as the link calls it.
bool linkParse(const std::string& json, google::protobuf::Message* message)
{
    // Four bytes are reserved first and then overwritten with the length, so the text can simply
    // be appended behind them. This must stay the mirror image of the layout that linkJson checks.
    QByteArray frame(4, '\0');
    // The size is taken in bytes, not characters: a name such as Büro counts five because ü takes
    // two bytes in UTF-8.
    qToBigEndian<quint32>(quint32(json.size()), frame.data());
    frame += QByteArray::fromStdString(json);
    // QBuffer works on the caller's array through this pointer, so frame has to outlive buffer;
    // the declaration order ensures that.
    QBuffer buffer(&frame);
    buffer.open(QIODevice::ReadOnly);
    const auto status = GPBUtilities::readJsonMessageFromDevice(&buffer, *message, false, 30000, 4294967295u);
    // The frame is complete by construction, so a request for more data would mean that the reader
    // misjudged the length. That is a failure even in the tests that expect the text to be
    // refused.
    EXPECT_NE(status, GPBUtilities::NotEnoughData) << json;
    // This holds for refused text as well. If a bad message left bytes behind, the next frame on
    // the same link would be read from the wrong position.
    EXPECT_EQ(buffer.bytesAvailable(), 0) << "the whole frame is consumed";
    // Every status other than MessageRead becomes false, so callers can tell acceptance from
    // refusal but not one kind of refusal from another.
    return status == GPBUtilities::MessageRead;
}

// python3-protobuf's json_format on the other side.
int python(const char* mode, const std::string& type, const QByteArray& input, QByteArray* out)
{
    // This changes the environment of the whole test process, and the value stays set after the
    // call. It has to come before the program is started.
    qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
    QByteArray err;
    // The mode and the full type name go as arguments and the payload goes through standard input,
    // so binary messages and quotes in JSON need no escaping.
    const int rc = hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                      {hxtest::testDataPath(QStringLiteral("hx_gpb/testdata/pb_json.py")),
                                       QLatin1String(mode), QString::fromStdString(type)},
                                      out, &err, 60000, input);
    // Exit codes 0 and 2 are handed back without a complaint and left for the caller to judge.
    // With other codes the script's error output is put into the test log, since the caller sees
    // only the number.
    if (rc != 0 && rc != 2)
        ADD_FAILURE() << "pb_json.py failed: " << err.toStdString();
    return rc;
}

// Parses a JSON text so that two documents can be compared by content, with whitespace and key
// order playing no part. Text that does not parse records a failure and yields an empty object, so
// a comparison that follows may fail a second time for the same reason.
QJsonObject object(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return doc.object();
}

// Both directions: our JSON read by Python gives our bytes; Python's JSON of our bytes is the
// same document as ours and reads back here to the same bytes.
void expectSameJsonBothWays(const google::protobuf::Message& message)
{
    // The full name includes the package, for example gpb_kiosk.MsgWrapper, and tells the script
    // which message class to use.
    const std::string type = message.GetDescriptor()->full_name();
    const std::string ours = linkJson(message);
    // The partial form skips the check for required fields, so an incomplete message would show up
    // as a difference in bytes and not as an error at this point.
    const std::string bytes = message.SerializePartialAsString();

    QByteArray fromPython;
    // ASSERT leaves only this helper, not the calling test. A test that calls it several times
    // goes on with its next message after a failure here.
    ASSERT_EQ(python("to-binary", type, QByteArray::fromStdString(ours), &fromPython), 0) << ours;
    // Comparing bytes is stricter than comparing getters: a field explicitly set to its default
    // takes up bytes while an unset one does not, so lost or invented presence is noticed too.
    EXPECT_EQ(fromPython.toStdString(), bytes) << ours;

    QByteArray theirs;
    ASSERT_EQ(python("to-json", type, QByteArray::fromStdString(bytes), &theirs), 0);
    // The two sides may format and order their text differently, so the parsed documents are
    // compared and the raw texts are printed only on failure.
    EXPECT_EQ(object(theirs), object(QByteArray::fromStdString(ours)))
        << "python: " << theirs.toStdString() << "\nours:   " << ours;

    // New() makes an empty message of the same concrete type as the argument, which lets this
    // helper work for any message class. The caller owns the result, hence the unique_ptr.
    std::unique_ptr<google::protobuf::Message> back(message.New());
    ASSERT_TRUE(linkParse(theirs.toStdString(), back.get())) << theirs.toStdString();
    EXPECT_EQ(back->SerializePartialAsString(), bytes);
}

// Builds a state message that touches the value kinds where JSON writers tend to differ: 64-bit
// integers, floats, bytes, enums, nested and repeated messages, quotes and non-ASCII text.
// ControllerStateLinkForms looks for exact values from here, so a change to a value may need a
// change there.
gpb_kiosk::MsgWrapper sampleState()
{
    gpb_kiosk::MsgWrapper wrapper;
    // msgtype is required in MsgWrapper, and setting a body does not set it. Without this line the
    // daemon's writer would refuse the message.
    wrapper.set_msgtype(gpb_kiosk::controllerState);
    // The mutable_ and add_ calls create the nested message inside its parent and return a pointer
    // that the parent owns. Nothing here may be deleted, and the pointers are good only while
    // wrapper lives.
    auto* state = wrapper.mutable_controllerstate();
    auto* fs = state->add_fileset();
    fs->set_fileset_revision_id(501);
    fs->set_status(gpb_kiosk::KioskFileset::INSTALLED);
    fs->set_status_time(1700000000);
    // One quarter is exact in binary, so the float survives the trip through decimal text without
    // a rounding difference. The 0.5 further down has the same property.
    fs->set_progress(0.25f);
    fs->set_version(3);
    fs->set_package(true);
    auto* info = fs->mutable_kiosk_info();
    info->set_category_id(4);
    // The inner quotes must be escaped in the JSON text and restored by the reader on both sides.
    info->set_title("Office \"16\"");
    // The explicit length of 10 is needed because the ninth byte is zero. Built from the literal
    // alone, the string would end after eight bytes and lose the last two.
    info->set_icon_data(std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
    info->set_rating(5.0);
    info->set_fileset_type(gpb_kiosk::KioskInfo::TypeAppStoreMacApp);
    // The value does not fit into 32 bits, so a reader or writer that narrows it would be caught.
    // Both fields of Size are required, which is why display_value is set as well.
    info->mutable_size()->set_value(123456789012345ULL);
    info->mutable_size()->set_display_value("123 GB");
    auto* dep = fs->add_dependencies();
    // Both this and version are required in KioskFilesetDependency; leaving one out would make the
    // whole wrapper incomplete, however deep the entry sits.
    dep->set_fileset_revision_id(502);
    dep->set_version(1);
    fs->set_license_assignment(gpb_server::kAssignLicenseToDevice);
    fs->set_reboot_deadline_date(1700090000);
    fs->set_installability(gpb_kiosk::KioskFileset::Installed);
    fs->set_reinstallability(gpb_kiosk::KioskFileset::Reinstallable); // its default, but set
    fs->set_reboot_mode(gpb_kiosk::KioskFileset::Hard);
    state->set_status_text("Installing Software...");
    state->set_progress(0.5);
    state->mutable_category_response()->add_categories()->set_id(4);
    // Zero has to be set explicitly because parent_id is required, and in proto2 a field that was
    // never set counts as missing even if its value would read as zero.
    state->mutable_category_response()->mutable_categories(0)->set_parent_id(0);
    state->mutable_category_response()->mutable_categories(0)->set_name("Büro");
    auto* profile = state->add_profiles();
    profile->set_profile_id("com.example.wifi");
    profile->set_fs_id(600);
    profile->set_version(2);
    state->set_connected(true);
    state->mutable_inventory_settings()->set_host("inventory.example.com");
    // The declared default is true, so a false that got lost on the way would come back as true
    // instead of passing unnoticed.
    state->set_ignoreprofilesinfo(false);
    // The largest int64 is 9223372036854775807. A JSON number read as a double is exact only up to
    // 2 to the power of 53, so this value survives only if it travels as a string.
    state->set_soft_reboot_deadline(std::numeric_limits<int64_t>::max());
    state->set_forced_reboot_deadline(std::numeric_limits<int64_t>::max());
    state->set_device_id("8C1F0A4E");
    state->set_enrolled(true);
    state->set_tracking_state(gpb_kiosk::ControllerState::Tracked);
    // The message is returned by value, so each test gets a copy of its own to work with.
    return wrapper;
}

} // namespace

TEST(KioskSchema, FileHeader)
{
    const auto* file = gpb_kiosk::MsgWrapper::descriptor()->file();
    EXPECT_EQ(file->name(), "halvex/hx_gpb/KioskProtocol.proto");
    EXPECT_EQ(file->package(), "gpb_kiosk");
    // The other tests lean on proto2 rules: required fields, declared defaults, and a difference
    // between unset and set to the default.
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
    // ASSERT and not EXPECT, because dependency(0) below would be out of range if the list were
    // empty.
    ASSERT_EQ(file->dependency_count(), 1);
    EXPECT_EQ(file->dependency(0)->name(), "halvex/hx_gpb/HXInventoryMessages.proto");
    const auto& options = file->options();
    // The has_ checks demand that the option is written out in the schema. The value alone would
    // not show it, since an unset optimize_for reads as SPEED too.
    EXPECT_TRUE(options.has_optimize_for());
    EXPECT_EQ(options.optimize_for(), google::protobuf::FileOptions::SPEED);
    EXPECT_TRUE(options.has_cc_generic_services());
    EXPECT_FALSE(options.cc_generic_services());
    EXPECT_TRUE(options.has_py_generic_services());
    EXPECT_FALSE(options.py_generic_services());

    // Descriptors are indexed by their position in the schema file, so this list follows the
    // declaration order. A new message has to be inserted at its own place here, not simply added
    // at the end.
    const std::vector<std::string> order = {
        "Size", "KioskInfo", "KioskFilesetDependency", "KioskFileset", "KioskCategory",
        "KioskCategoryResponse", "Request", "UninstallRequest", "InstallRequest", "ReinstallRequest",
        "ModelProfile", "ControllerState", "GeoLocationReq", "GeoLocationResp", "GetUserNotificationsReq",
        "UserNotification", "GetUserNotificationsResp", "AckUserNotificationReq", "NewUserNotifications",
        "MsgWrapper", "StartTvSessionRequest", "ClientStatusReq", "ClientStatusResp", "VerifyReq",
        "VerifyResp", "HttpGetReq", "HttpGetResp",
    };
    // The loop below indexes order by the file's own count, so the test must stop here if the two
    // lengths differ.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(order.size()));
    int nestedEnums = 0;
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* m = file->message_type(i);
        EXPECT_EQ(m->name(), order[static_cast<size_t>(i)]);
        // Without a oneof the bodies in MsgWrapper are independent optional fields. Nothing in the
        // schema stops two of them from being set at once, nor ties a body to the value of
        // msgType.
        EXPECT_EQ(m->oneof_decl_count(), 0) << m->name();
        nestedEnums += m->enum_type_count();
        // No field overrides its JSON name, so the keys come from the declared names by protobuf's
        // own rule. JsonKeysMatchTables relies on this when it lists the derived names.
        for (int f = 0; f < m->field_count(); ++f)
            EXPECT_FALSE(m->field(f)->has_json_name()) << m->field(f)->full_name();
    }
    // The five are KioskFilesetType in KioskInfo, Status, KiokInstallability and RebootMode in
    // KioskFileset, and TrackingState in ControllerState.
    EXPECT_EQ(nestedEnums, 5);
    ASSERT_EQ(file->enum_type_count(), 2);
    EXPECT_EQ(file->enum_type(0)->name(), "GeoLocationError");
    EXPECT_EQ(file->enum_type(1)->name(), "MsgType");
}

// Each field row holds number, name, label, type and default. An empty default means that none is
// declared: category_id declares 0, while mdm_icon_id declares nothing although it also reads as
// 0. Types from gpb_server keep their package prefix, types from gpb_kiosk do not. Numbers
// identify fields in the binary form, so changing one breaks the exchange with existing peers. A
// body's field number is not its MsgType value: installReq is field 11 but message type 9.
TEST(KioskSchema, DescriptorsMatchTables)
{
    // MsgWrapper
    hxtest::expectFields(gpb_kiosk::MsgWrapper::descriptor(), {
        {1, "msgType", "required", "MsgType", ""},
        {2, "controllerState", "optional", "ControllerState", ""},
        {3, "filesetReq", "optional", "Request", ""},
        {7, "geoLocationReq", "optional", "GeoLocationReq", ""},
        {8, "geoLocationResp", "optional", "GeoLocationResp", ""},
        {9, "startTvSessionReq", "optional", "StartTvSessionRequest", ""},
        {10, "uninstallReq", "optional", "UninstallRequest", ""},
        {11, "installReq", "optional", "InstallRequest", ""},
        {12, "reinstallReq", "optional", "ReinstallRequest", ""},
        {14, "getUserNotificationsReq", "optional", "GetUserNotificationsReq", ""},
        {15, "getUserNotificationsResp", "optional", "GetUserNotificationsResp", ""},
        {16, "ackUserNotificationReq", "optional", "AckUserNotificationReq", ""},
        {17, "newUserNotifications", "optional", "NewUserNotifications", ""},
        {18, "clientStatusReq", "optional", "ClientStatusReq", ""},
        {19, "clientStatusResp", "optional", "ClientStatusResp", ""},
        {20, "verifyReq", "optional", "VerifyReq", ""},
        {21, "verifyResp", "optional", "VerifyResp", ""},
        {22, "httpGetReq", "optional", "HttpGetReq", ""},
        {23, "httpGetResp", "optional", "HttpGetResp", ""},
    });
    // MsgType
    hxtest::expectEnum(gpb_kiosk::MsgType_descriptor(), {
        {0, "controllerState"}, {1, "filesetReq"}, {5, "geoLocationReq"}, {6, "geoLocationResp"}, {7, "startTvSessionRequest"}, {8, "uninstallReq"}, {9, "installReq"}, {10, "reinstallReq"}, {12, "getUserNotificationsReq"}, {13, "getUserNotificationsResp"}, {14, "ackUserNotificationReq"}, {15, "newUserNotifications"}, {16, "clientStatusReq"}, {17, "clientStatusResp"}, {18, "verifyReq"}, {19, "verifyResp"}, {20, "httpGetReq"}, {21, "httpGetResp"},
    });
    // Size
    hxtest::expectFields(gpb_kiosk::Size::descriptor(), {
        {1, "value", "required", "uint64", ""},
        {2, "display_value", "required", "string", ""},
    });
    // KioskInfo
    hxtest::expectFields(gpb_kiosk::KioskInfo::descriptor(), {
        {1, "category_id", "optional", "uint32", "0"},
        {4, "title", "optional", "string", ""},
        {5, "icon_data", "optional", "bytes", ""},
        {6, "description", "optional", "string", ""},
        {7, "rating", "optional", "double", "0.000000"},
        {8, "itunes_store_url", "optional", "string", ""},
        {9, "fileset_type", "optional", "KioskInfo.KioskFilesetType", "TypeNormalFileset"},
        {10, "mdm_icon_id", "optional", "uint32", ""},
        {11, "publisher", "optional", "string", ""},
        {12, "release_date", "optional", "string", ""},
        {13, "version", "optional", "string", ""},
        {14, "size", "optional", "Size", ""},
    });
    // KioskInfo.KioskFilesetType
    hxtest::expectEnum(gpb_kiosk::KioskInfo_KioskFilesetType_descriptor(), {
        {0, "TypeNormalFileset"}, {1, "TypeAppStoreMacApp"}, {2, "TypeAppStoreiOSApp"}, {3, "TypeAppStoreBook"}, {4, "TypeAppStoreUniversalApp"}, {5, "TypeProfile"}, {6, "TypeOSUpdate"}, {7, "TypeAutopkg"}, {8, "TypeWinget"}, {9, "TypeAptPackage"},
    });
    // KioskFilesetDependency
    hxtest::expectFields(gpb_kiosk::KioskFilesetDependency::descriptor(), {
        {1, "fileset_revision_id", "required", "uint32", ""},
        {2, "version", "required", "uint32", ""},
        {3, "fileset_id", "optional", "uint32", ""},
    });
    // KioskFileset
    hxtest::expectFields(gpb_kiosk::KioskFileset::descriptor(), {
        {1, "fileset_revision_id", "required", "uint32", ""},
        {3, "status", "optional", "KioskFileset.Status", ""},
        {4, "status_time", "optional", "uint32", ""},
        {5, "progress", "optional", "float", ""},
        {7, "version", "optional", "uint32", ""},
        {9, "download_count", "optional", "uint32", ""},
        {10, "package", "optional", "bool", ""},
        {13, "update", "optional", "bool", ""},
        {20, "kiosk_info", "optional", "KioskInfo", ""},
        {21, "error_message", "optional", "string", ""},
        {22, "package_uninstallable", "optional", "bool", ""},
        {30, "dependencies", "repeated", "KioskFilesetDependency", ""},
        {31, "dependent_fileset_installed", "optional", "bool", ""},
        {40, "license_assignment", "optional", "gpb_server.LicenseAssignmentType", ""},
        {41, "reboot_deadline_date", "optional", "int64", ""},
        {42, "fileset_id", "optional", "uint32", ""},
        {43, "trigger_association_id", "optional", "uint32", ""},
        {44, "distance", "optional", "uint32", ""},
        {45, "installability", "optional", "KioskFileset.KiokInstallability", "Installable"},
        {46, "uninstallability", "optional", "KioskFileset.KiokInstallability", "Uninstallable"},
        {48, "reinstallability", "optional", "KioskFileset.KiokInstallability", "Reinstallable"},
        {47, "reboot_mode", "optional", "KioskFileset.RebootMode", "None"},
        {49, "is_vpp", "optional", "bool", ""},
        {50, "update_available", "optional", "bool", "false"},
    });
    // KioskFileset.Status
    hxtest::expectEnum(gpb_kiosk::KioskFileset_Status_descriptor(), {
        {0, "NOT_INSTALLED"}, {1, "WAITING_FOR_INSTALLATION"}, {2, "DOWNLOADING"}, {3, "INSTALLING"}, {4, "INSTALLED"}, {5, "UNINSTALLING"}, {6, "REINSTALL"}, {7, "INSTALL_FAILED"}, {8, "APP_STORE_VPP_USER_NOT_ASSOCIATED"}, {9, "APP_STORE_FATAL_ERROR"}, {10, "APP_STORE_LICENSE_ASSOCIATED"}, {11, "APP_STORE_NOT_ENOUGH_LICENSES"}, {12, "APP_STORE_NO_LICENSE_NEEDED"}, {13, "APP_STORE_NO_VPP_USER"}, {14, "APP_STORE_VPP_USER_RETIRED"}, {15, "APP_STORE_NO_VPP_TOKEN"}, {16, "APP_STORE_INSTALLED"}, {17, "APP_STORE_INSTALLING"}, {18, "APP_STORE_ASSET_NOT_DEVICE_ASSIGNABLE"}, {19, "WAITING_FOR_DOWNLOAD"}, {20, "MDM_ENROLLMENT_MISSING"}, {21, "MDM_OS_UPDATE_PREPARING"}, {66, "INVALID"},
    });
    // KioskFileset.KiokInstallability
    hxtest::expectEnum(gpb_kiosk::KioskFileset_KiokInstallability_descriptor(), {
        {0, "Installable"}, {1, "Uninstallable"}, {2, "DeviceRequiresMDMEnrolment"}, {3, "DependencyIsNotInstallable"}, {4, "DependentIsInstalled"}, {5, "Installed"}, {6, "NotInstalled"}, {7, "NotUninstallable"}, {8, "Reinstallable"}, {9, "VPPNotReinstallable"},
    });
    // KioskFileset.RebootMode
    hxtest::expectEnum(gpb_kiosk::KioskFileset_RebootMode_descriptor(), {
        {0, "None"}, {1, "Soft"}, {2, "Hard"},
    });
    // KioskCategory
    hxtest::expectFields(gpb_kiosk::KioskCategory::descriptor(), {
        {1, "id", "required", "uint32", ""},
        {2, "parent_id", "required", "uint32", ""},
        {3, "name", "required", "string", ""},
        {4, "icon_data", "optional", "bytes", ""},
        {5, "description", "optional", "string", ""},
    });
    // KioskCategoryResponse
    hxtest::expectFields(gpb_kiosk::KioskCategoryResponse::descriptor(), {
        {1, "categories", "repeated", "KioskCategory", ""},
    });
    // ModelProfile
    hxtest::expectFields(gpb_kiosk::ModelProfile::descriptor(), {
        {1, "profile_id", "required", "string", ""},
        {2, "fs_id", "required", "uint32", ""},
        {3, "version", "required", "uint32", ""},
        {4, "reinstall", "optional", "bool", "true"},
        {5, "force_reinstall_count", "optional", "uint32", ""},
    });
    // ControllerState
    hxtest::expectFields(gpb_kiosk::ControllerState::descriptor(), {
        {1, "fileset", "repeated", "KioskFileset", ""},
        {2, "should_reboot", "optional", "bool", ""},
        {3, "status_text", "optional", "string", ""},
        {4, "progress", "optional", "double", ""},
        {5, "message", "optional", "string", ""},
        {6, "message_detail", "optional", "string", ""},
        {7, "category_response", "optional", "KioskCategoryResponse", ""},
        {8, "itunes_vpp_url", "optional", "string", ""},
        {9, "allow_user_data_collection", "optional", "bool", "true"},
        {10, "profiles", "repeated", "ModelProfile", ""},
        {15, "connected", "optional", "bool", "false"},
        {12, "inventory_settings", "optional", "gpb_server.DjangoServerData", ""},
        {13, "mdm_settings", "optional", "gpb_server.DjangoServerData", ""},
        {14, "vpp_organization_name", "optional", "string", ""},
        {19, "ignoreProfilesInfo", "optional", "bool", "true"},
        {20, "locked_status", "optional", "bool", "false"},
        {21, "soft_reboot_deadline", "optional", "int64", ""},
        {22, "forced_reboot_deadline", "optional", "int64", ""},
        {23, "device_id", "optional", "string", ""},
        {24, "enrolled", "optional", "bool", "false"},
        {25, "tracking_state", "optional", "ControllerState.TrackingState", "Untracked"},
        {26, "reboot_install_running", "optional", "bool", "false"},
    });
    // ControllerState.TrackingState
    hxtest::expectEnum(gpb_kiosk::ControllerState_TrackingState_descriptor(), {
        {0, "Untracked"}, {1, "Tracked"}, {2, "Missing"},
    });
    // Request
    hxtest::expectFields(gpb_kiosk::Request::descriptor(), {
        {1, "filesets_to_modify", "repeated", "KioskFileset", ""},
        {2, "has_logged_out", "optional", "bool", ""},
        {3, "logged_in_user_name", "optional", "string", ""},
    });
    // InstallRequest, UninstallRequest, ReinstallRequest: one field each
    hxtest::expectFields(gpb_kiosk::UninstallRequest::descriptor(), {
        {1, "filesets", "repeated", "KioskFileset", ""},
    });
    // This has the same shape as UninstallRequest and ReinstallRequest, so equal lists give equal
    // body bytes. Only the field in MsgWrapper and its msgType tell which operation is meant.
    hxtest::expectFields(gpb_kiosk::InstallRequest::descriptor(), {
        {1, "filesets", "repeated", "KioskFileset", ""},
    });
    hxtest::expectFields(gpb_kiosk::ReinstallRequest::descriptor(), {
        {1, "filesets", "repeated", "KioskFileset", ""},
    });
    // The two bodies without fields
    hxtest::expectFields(gpb_kiosk::GeoLocationReq::descriptor(), {});
    // Such a body carries no data beyond its presence: it serializes to zero bytes of content and
    // appears in JSON as an empty object.
    hxtest::expectFields(gpb_kiosk::NewUserNotifications::descriptor(), {});
    // GeoLocationResp
    hxtest::expectFields(gpb_kiosk::GeoLocationResp::descriptor(), {
        {1, "error", "required", "GeoLocationError", ""},
        {2, "latitude", "optional", "double", ""},
        {3, "longitude", "optional", "double", ""},
        {4, "altitude", "optional", "double", ""},
        {5, "timestamp", "optional", "int64", ""},
        {6, "horizontalAccuracy", "optional", "double", ""},
        {7, "verticalAccuracy", "optional", "double", ""},
    });
    // GeoLocationError
    hxtest::expectEnum(gpb_kiosk::GeoLocationError_descriptor(), {
        {0, "geoLocationAccessError"}, {1, "geoLocationClosedError"}, {2, "geoLocationUnknownSourceError"}, {3, "geoLocationNoError"},
    });
    // GetUserNotificationsReq
    hxtest::expectFields(gpb_kiosk::GetUserNotificationsReq::descriptor(), {
        {1, "requestId", "required", "int32", ""},
        {2, "username", "required", "string", ""},
    });
    // UserNotification
    hxtest::expectFields(gpb_kiosk::UserNotification::descriptor(), {
        {1, "messageId", "required", "int32", ""},
        {2, "jsonMessage", "required", "string", ""},
    });
    // GetUserNotificationsResp
    hxtest::expectFields(gpb_kiosk::GetUserNotificationsResp::descriptor(), {
        {1, "requestId", "required", "int32", ""},
        {2, "notifications", "repeated", "UserNotification", ""},
    });
    // AckUserNotificationReq
    hxtest::expectFields(gpb_kiosk::AckUserNotificationReq::descriptor(), {
        {1, "username", "required", "string", ""},
        {2, "messageId", "required", "int32", ""},
    });
    // StartTvSessionRequest
    hxtest::expectFields(gpb_kiosk::StartTvSessionRequest::descriptor(), {
        {1, "url", "required", "string", ""},
    });
    // ClientStatusReq
    hxtest::expectFields(gpb_kiosk::ClientStatusReq::descriptor(), {
        {1, "requestId", "required", "int32", ""},
    });
    // ClientStatusResp
    hxtest::expectFields(gpb_kiosk::ClientStatusResp::descriptor(), {
        {1, "requestId", "required", "int32", ""},
        {2, "clientStatusJson", "required", "string", ""},
    });
    // VerifyReq
    hxtest::expectFields(gpb_kiosk::VerifyReq::descriptor(), {
        {1, "requestId", "required", "int32", ""},
    });
    // VerifyResp
    hxtest::expectFields(gpb_kiosk::VerifyResp::descriptor(), {
        {1, "requestId", "required", "int32", ""},
    });
    // HttpGetReq
    hxtest::expectFields(gpb_kiosk::HttpGetReq::descriptor(), {
        {1, "requestId", "required", "int32", ""},
        {2, "kind", "required", "string", ""},
    });
    // HttpGetResp
    hxtest::expectFields(gpb_kiosk::HttpGetResp::descriptor(), {
        {1, "requestId", "required", "int32", ""},
        {2, "error", "optional", "string", ""},
        {3, "body", "optional", "string", ""},
    });
}

// Protobuf derives the key by dropping each underscore and capitalising the letter after it, so
// itunes_vpp_url becomes itunesVppUrl. Names already declared in camel case, such as
// ignoreProfilesInfo, stay as they are. Peers look for these keys, so renaming a field changes the
// JSON form even when its number stays the same.
TEST(KioskSchema, JsonKeysMatchTables)
{
    // The message name is given without its package, which the lookup below puts in front. The
    // pointers refer to string literals and need no owner.
    struct Key {
        const char* message;
        const char* field;
        const char* json;
    };
    const std::vector<Key> keys = {
        {"MsgWrapper", "msgType", "msgType"},
        {"MsgWrapper", "controllerState", "controllerState"},
        {"MsgWrapper", "filesetReq", "filesetReq"},
        {"MsgWrapper", "geoLocationReq", "geoLocationReq"},
        {"MsgWrapper", "geoLocationResp", "geoLocationResp"},
        {"MsgWrapper", "startTvSessionReq", "startTvSessionReq"},
        {"MsgWrapper", "uninstallReq", "uninstallReq"},
        {"MsgWrapper", "installReq", "installReq"},
        {"MsgWrapper", "reinstallReq", "reinstallReq"},
        {"MsgWrapper", "getUserNotificationsReq", "getUserNotificationsReq"},
        {"MsgWrapper", "getUserNotificationsResp", "getUserNotificationsResp"},
        {"MsgWrapper", "ackUserNotificationReq", "ackUserNotificationReq"},
        {"MsgWrapper", "newUserNotifications", "newUserNotifications"},
        {"MsgWrapper", "clientStatusReq", "clientStatusReq"},
        {"MsgWrapper", "clientStatusResp", "clientStatusResp"},
        {"MsgWrapper", "verifyReq", "verifyReq"},
        {"MsgWrapper", "verifyResp", "verifyResp"},
        {"MsgWrapper", "httpGetReq", "httpGetReq"},
        {"MsgWrapper", "httpGetResp", "httpGetResp"},
        {"Size", "value", "value"},
        {"Size", "display_value", "displayValue"},
        {"KioskInfo", "category_id", "categoryId"},
        {"KioskInfo", "title", "title"},
        {"KioskInfo", "icon_data", "iconData"},
        {"KioskInfo", "description", "description"},
        {"KioskInfo", "rating", "rating"},
        {"KioskInfo", "itunes_store_url", "itunesStoreUrl"},
        {"KioskInfo", "fileset_type", "filesetType"},
        {"KioskInfo", "mdm_icon_id", "mdmIconId"},
        {"KioskInfo", "publisher", "publisher"},
        {"KioskInfo", "release_date", "releaseDate"},
        {"KioskInfo", "version", "version"},
        {"KioskInfo", "size", "size"},
        {"KioskFilesetDependency", "fileset_revision_id", "filesetRevisionId"},
        {"KioskFilesetDependency", "version", "version"},
        {"KioskFilesetDependency", "fileset_id", "filesetId"},
        {"KioskFileset", "fileset_revision_id", "filesetRevisionId"},
        {"KioskFileset", "status", "status"},
        {"KioskFileset", "status_time", "statusTime"},
        {"KioskFileset", "progress", "progress"},
        {"KioskFileset", "version", "version"},
        {"KioskFileset", "download_count", "downloadCount"},
        {"KioskFileset", "package", "package"},
        {"KioskFileset", "update", "update"},
        {"KioskFileset", "kiosk_info", "kioskInfo"},
        {"KioskFileset", "error_message", "errorMessage"},
        {"KioskFileset", "package_uninstallable", "packageUninstallable"},
        {"KioskFileset", "dependencies", "dependencies"},
        {"KioskFileset", "dependent_fileset_installed", "dependentFilesetInstalled"},
        {"KioskFileset", "license_assignment", "licenseAssignment"},
        {"KioskFileset", "reboot_deadline_date", "rebootDeadlineDate"},
        {"KioskFileset", "fileset_id", "filesetId"},
        {"KioskFileset", "trigger_association_id", "triggerAssociationId"},
        {"KioskFileset", "distance", "distance"},
        {"KioskFileset", "installability", "installability"},
        {"KioskFileset", "uninstallability", "uninstallability"},
        {"KioskFileset", "reinstallability", "reinstallability"},
        {"KioskFileset", "reboot_mode", "rebootMode"},
        {"KioskFileset", "is_vpp", "isVpp"},
        {"KioskFileset", "update_available", "updateAvailable"},
        {"KioskCategory", "id", "id"},
        {"KioskCategory", "parent_id", "parentId"},
        {"KioskCategory", "name", "name"},
        {"KioskCategory", "icon_data", "iconData"},
        {"KioskCategory", "description", "description"},
        {"KioskCategoryResponse", "categories", "categories"},
        {"ModelProfile", "profile_id", "profileId"},
        {"ModelProfile", "fs_id", "fsId"},
        {"ModelProfile", "version", "version"},
        {"ModelProfile", "reinstall", "reinstall"},
        {"ModelProfile", "force_reinstall_count", "forceReinstallCount"},
        {"ControllerState", "fileset", "fileset"},
        {"ControllerState", "should_reboot", "shouldReboot"},
        {"ControllerState", "status_text", "statusText"},
        {"ControllerState", "progress", "progress"},
        {"ControllerState", "message", "message"},
        {"ControllerState", "message_detail", "messageDetail"},
        {"ControllerState", "category_response", "categoryResponse"},
        {"ControllerState", "itunes_vpp_url", "itunesVppUrl"},
        {"ControllerState", "allow_user_data_collection", "allowUserDataCollection"},
        {"ControllerState", "profiles", "profiles"},
        {"ControllerState", "connected", "connected"},
        {"ControllerState", "inventory_settings", "inventorySettings"},
        {"ControllerState", "mdm_settings", "mdmSettings"},
        {"ControllerState", "vpp_organization_name", "vppOrganizationName"},
        {"ControllerState", "ignoreProfilesInfo", "ignoreProfilesInfo"},
        {"ControllerState", "locked_status", "lockedStatus"},
        {"ControllerState", "soft_reboot_deadline", "softRebootDeadline"},
        {"ControllerState", "forced_reboot_deadline", "forcedRebootDeadline"},
        {"ControllerState", "device_id", "deviceId"},
        {"ControllerState", "enrolled", "enrolled"},
        {"ControllerState", "tracking_state", "trackingState"},
        {"ControllerState", "reboot_install_running", "rebootInstallRunning"},
        {"Request", "filesets_to_modify", "filesetsToModify"},
        {"Request", "has_logged_out", "hasLoggedOut"},
        {"Request", "logged_in_user_name", "loggedInUserName"},
        {"InstallRequest", "filesets", "filesets"},
        {"GeoLocationResp", "error", "error"},
        {"GeoLocationResp", "latitude", "latitude"},
        {"GeoLocationResp", "longitude", "longitude"},
        {"GeoLocationResp", "altitude", "altitude"},
        {"GeoLocationResp", "timestamp", "timestamp"},
        {"GeoLocationResp", "horizontalAccuracy", "horizontalAccuracy"},
        {"GeoLocationResp", "verticalAccuracy", "verticalAccuracy"},
        {"GetUserNotificationsReq", "requestId", "requestId"},
        {"GetUserNotificationsReq", "username", "username"},
        {"UserNotification", "messageId", "messageId"},
        {"UserNotification", "jsonMessage", "jsonMessage"},
        {"GetUserNotificationsResp", "requestId", "requestId"},
        {"GetUserNotificationsResp", "notifications", "notifications"},
        {"AckUserNotificationReq", "username", "username"},
        {"AckUserNotificationReq", "messageId", "messageId"},
        {"StartTvSessionRequest", "url", "url"},
        {"ClientStatusReq", "requestId", "requestId"},
        {"ClientStatusResp", "requestId", "requestId"},
        {"ClientStatusResp", "clientStatusJson", "clientStatusJson"},
        {"VerifyReq", "requestId", "requestId"},
        {"VerifyResp", "requestId", "requestId"},
        {"HttpGetReq", "requestId", "requestId"},
        {"HttpGetReq", "kind", "kind"},
        {"HttpGetResp", "requestId", "requestId"},
        {"HttpGetResp", "error", "error"},
        {"HttpGetResp", "body", "body"},
    };
    // The generated pool holds the descriptors of the message types linked into this program, so a
    // table row can name its type as text.
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    for (const Key& k : keys) {
        const auto* m = pool->FindMessageTypeByName(std::string("gpb_kiosk.") + k.message);
        // Both lookups return null for an unknown name. Stopping here keeps a misspelt row from
        // turning into a null dereference on the next line.
        ASSERT_NE(m, nullptr) << k.message;
        const auto* f = m->FindFieldByName(k.field);
        ASSERT_NE(f, nullptr) << k.message << "." << k.field;
        // json_name() returns a std::string, so this compares the characters and not the two
        // pointers.
        EXPECT_EQ(f->json_name(), k.json) << k.message << "." << k.field;
    }
}

TEST(KioskSchema, ControllerStateJsonAgreesWithPython)
{
    // The sample is a wrapper with all its required fields set; otherwise linkJson would already
    // fail on the write.
    expectSameJsonBothWays(sampleState());
}

// Agreement with Python does not fix the exact form, because a reader may accept several spellings
// of one value. This test therefore looks at the text and the value types that the daemon writes.
TEST(KioskSchema, ControllerStateLinkForms)
{
    const std::string json = linkJson(sampleState());
    const QJsonObject wrapper = object(QByteArray::fromStdString(json));
    // A missing key gives an undefined value, which turns into an empty object. A wrong path
    // therefore ends in a failed comparison further down and not in a crash.
    const QJsonObject state = wrapper.value("controllerState").toObject();
    const QJsonObject fileset = state.value("fileset").toArray().at(0).toObject();
    // 64-bit integers as strings, enums by name, a set default written, bytes in base64.
    EXPECT_EQ(state.value("softRebootDeadline"), QJsonValue("9223372036854775807")) << json;
    // The declared type decides, not the size of the number: this int64 would fit into a JSON
    // number and is still written as a string.
    EXPECT_EQ(fileset.value("rebootDeadlineDate"), QJsonValue("1700090000")) << json;
    EXPECT_EQ(fileset.value("kioskInfo").toObject().value("size").toObject().value("value"),
              QJsonValue("123456789012345"))
        << json;
    // The enum value behind this name is 0, and it is written all the same because the field is
    // set.
    EXPECT_EQ(wrapper.value("msgType"), QJsonValue("controllerState")) << json;
    EXPECT_EQ(state.value("trackingState"), QJsonValue("Tracked")) << json;
    EXPECT_EQ(fileset.value("reinstallability"), QJsonValue("Reinstallable")) << json;
    // Ten bytes make sixteen base64 characters: nine bytes fill twelve of them, and the last byte,
    // 0xff, becomes /w followed by two padding signs. A value cut at the zero byte would be
    // shorter.
    EXPECT_EQ(fileset.value("kioskInfo").toObject().value("iconData"), QJsonValue("iVBORw0KGgoA/w==")) << json;
    // A missing key would be undefined and not equal to false, so this also proves that the key
    // was written.
    EXPECT_EQ(state.value("ignoreProfilesInfo"), QJsonValue(false)) << json;
    // The getter would still return the declared default Uninstallable for this field. Presence
    // decides what is written, not the value that can be read.
    EXPECT_FALSE(fileset.contains("uninstallability")) << "an unset field is left out";
    EXPECT_FALSE(state.contains("should_reboot") || state.contains("status_text")) << "JSON names only";
    // Line breaks and indentation between the tokens.
    EXPECT_NE(json.find("{\n \"msgType\": \"controllerState\",\n"), std::string::npos) << json;
    // Each nesting level adds one space: the key fileset has two, the object in the list three,
    // its fields four. The 32-bit revision id stands without quotes, unlike the 64-bit values.
    // This can only be checked on the raw text, since parsing drops the layout.
    EXPECT_NE(json.find("\n  \"fileset\": [\n   {\n    \"filesetRevisionId\": 501,\n"), std::string::npos) << json;
}

// Covers the small messages in which presence is the only information, and a field whose value is
// zero.
TEST(KioskSchema, EmptyListsAreLeftOut)
{
    gpb_kiosk::MsgWrapper wrapper;
    wrapper.set_msgtype(gpb_kiosk::controllerState);
    // The result is not used; the call matters because it marks the body as present. Without it
    // the key controllerState would be missing from the JSON.
    wrapper.mutable_controllerstate();
    EXPECT_EQ(object(QByteArray::fromStdString(linkJson(wrapper))),
              object(R"({"msgType":"controllerState","controllerState":{}})"));
    expectSameJsonBothWays(wrapper);

    gpb_kiosk::MsgWrapper push;
    push.set_msgtype(gpb_kiosk::newUserNotifications);
    // NewUserNotifications has no fields to set, so creating the body is the only way to have it
    // sent.
    push.mutable_newusernotifications();
    EXPECT_EQ(object(QByteArray::fromStdString(linkJson(push))),
              object(R"({"msgType":"newUserNotifications","newUserNotifications":{}})"));
    expectSameJsonBothWays(push);

    gpb_kiosk::MsgWrapper verify;
    verify.set_msgtype(gpb_kiosk::verifyResp);
    // The explicit zero is kept in both forms. Dropping it as a default would lose a required
    // field, and the reader would then refuse the message.
    verify.mutable_verifyresp()->set_requestid(0);
    EXPECT_EQ(object(QByteArray::fromStdString(linkJson(verify))),
              object(R"({"msgType":"verifyResp","verifyResp":{"requestId":0}})"));
    expectSameJsonBothWays(verify);
}

// Feeds both readers the spellings that JSON permits but the daemon's own writer does not produce,
// and expects the same message from each.
TEST(KioskSchema, PortalFormsAreReadByBothSides)
{
    struct Case {
        const char* name;
        const char* json;
    };
    // The checks after the loop pick cases by index (0, 1, 2 and 4), so new cases belong at the
    // end of this list.
    const std::vector<Case> cases = {
        {"declared names and null bodies",
         R"({"msgType":"filesetReq","controllerState":null,"installReq":null,)"
         R"("filesetReq":{"logged_in_user_name":"anna","has_logged_out":true,"filesets_to_modify":[]}})"},
        {"JSON names", R"({"msgType":"filesetReq","filesetReq":{"loggedInUserName":"anna","hasLoggedOut":true}})"},
        {"enum by number, 64-bit as number, nulls in a fileset",
         R"({"msgType":9,"installReq":{"filesets":[{"filesetRevisionId":501,"status":"NOT_INSTALLED",)"
         R"("rebootDeadlineDate":1700090000,"errorMessage":null,"kioskInfo":{"title":"x","size":{"value":12,"displayValue":"12 B"}}}]}})"},
        {"location error as its number", R"({"msgType":"geoLocationResp","geoLocationResp":{"error":3,"latitude":52.5,"longitude":13.25,"altitude":34}})"},
        {"verify request without body", R"({"msgType":"verifyReq"})"},
    };
    for (const Case& c : cases) {
        gpb_kiosk::MsgWrapper ours;
        // A fresh message is used for every case, so nothing from an earlier text can end up in
        // the bytes compared below.
        ASSERT_TRUE(linkParse(c.json, &ours)) << c.name;
        QByteArray theirs;
        // Python gets the bare JSON while linkParse adds the length prefix itself, so both sides
        // start from the same text.
        ASSERT_EQ(python("to-binary", "gpb_kiosk.MsgWrapper", c.json, &theirs), 0) << c.name;
        // The bytes settle questions of presence, for example whether a null or an empty list left
        // a field behind on one side only.
        EXPECT_EQ(theirs.toStdString(), ours.SerializePartialAsString()) << c.name;
    }

    gpb_kiosk::MsgWrapper a;
    gpb_kiosk::MsgWrapper b;
    ASSERT_TRUE(linkParse(cases[0].json, &a));
    ASSERT_TRUE(linkParse(cases[1].json, &b));
    EXPECT_EQ(a.filesetreq().logged_in_user_name(), "anna");
    // Case 0 uses the declared names and adds null bodies and an empty list, case 1 uses the JSON
    // names alone. Equal bytes mean that both spellings reach the same fields and that the extras
    // leave no trace.
    EXPECT_EQ(a.SerializeAsString(), b.SerializeAsString());
    // Null counts as not given. An empty body would be something else: it would make this true and
    // appear as an empty object when written back.
    EXPECT_FALSE(a.has_controllerstate());

    gpb_kiosk::MsgWrapper install;
    ASSERT_TRUE(linkParse(cases[2].json, &install));
    // The text carries the number 9, which is installReq in MsgType. Readers accept number and
    // name alike, while the writer uses the name.
    EXPECT_EQ(install.msgtype(), gpb_kiosk::installReq);
    // Here the int64 comes as a plain JSON number; the string form that the daemon writes is read
    // back in expectSameJsonBothWays.
    EXPECT_EQ(install.installreq().filesets(0).reboot_deadline_date(), 1700090000);
    // A null string stays unset and does not become a present but empty message.
    EXPECT_FALSE(install.installreq().filesets(0).has_error_message());

    gpb_kiosk::MsgWrapper verify;
    ASSERT_TRUE(linkParse(cases[4].json, &verify));
    // Case 4 has no body at all, so verifyreq() returns the default instance and its id reads as
    // 0. Only has_verifyreq() could tell this from a body that really carries the id 0.
    EXPECT_EQ(verify.verifyreq().requestid(), 0);
}

// Draws the line between tolerated and rejected input: extra keys are skipped so that a peer may
// send more than this schema knows, while malformed text or a wrong value fails the whole message.
TEST(KioskSchema, UnknownKeysAreIgnoredAndBrokenTextRefused)
{
    struct Case {
        const char* json;
        const char* withoutUnknown;
    };
    // The unknown key sits at the top level, then inside a body with a nested value, then inside a
    // list element, so skipping has to work at each depth and over whole subtrees.
    const std::vector<Case> ignored = {
        {R"({"msgType":"verifyReq","surprise":1})", R"({"msgType":"verifyReq"})"},
        {R"({"msgType":"clientStatusReq","clientStatusReq":{"requestId":3,"extra":{"a":[1]}}})",
         R"({"msgType":"clientStatusReq","clientStatusReq":{"requestId":3}})"},
        {R"({"msgType":"installReq","installReq":{"filesets":[{"filesetRevisionId":1,"colour":"red"}]}})",
         R"({"msgType":"installReq","installReq":{"filesets":[{"filesetRevisionId":1}]}})"},
    };
    for (const Case& c : ignored) {
        gpb_kiosk::MsgWrapper withExtra;
        gpb_kiosk::MsgWrapper plain;
        ASSERT_TRUE(linkParse(c.json, &withExtra)) << c.json;
        ASSERT_TRUE(linkParse(c.withoutUnknown, &plain)) << c.withoutUnknown;
        // Equal bytes show that an unknown key is dropped completely and not carried along as an
        // unknown field.
        EXPECT_EQ(withExtra.SerializeAsString(), plain.SerializeAsString()) << c.json;
    }
    // A string is accepted for an integer field only if it spells a number, so "seven" is refused
    // for requestId.
    const std::vector<const char*> refused = {
        R"({"msgType":"verifyReq"} trailing)",
        R"({"msgType":"verifyReq")",
        R"({"msgType":"VERIFYREQ"})", // enum names are case-sensitive
        R"({"msgType":"verifyReq","verifyReq":{"requestId":"seven"}})",
        "",
    };
    for (const char* json : refused) {
        gpb_kiosk::MsgWrapper ours;
        // linkParse still requires the whole frame to be consumed, so what fails here is the
        // content and never the framing.
        EXPECT_FALSE(linkParse(json, &ours)) << json;
    }
}

// A required field counts by presence, not by value, and the check reaches into nested bodies.
// Reader and writer both apply it, so an incomplete message cannot cross the link in either
// direction.
TEST(KioskSchema, MessagesLackingARequiredFieldAreNeitherReadNorWritten)
{
    gpb_kiosk::MsgWrapper wrapper;
    // The body is complete, but msgType is missing from the wrapper itself.
    EXPECT_FALSE(linkParse(R"({"getUserNotificationsReq":{"requestId":7,"username":"anna"}})", &wrapper));
    // Here the gap is one level down: verifyReq is optional in the wrapper, but once present it
    // needs its requestId. Leaving the body out entirely is accepted, as the last case of
    // PortalFormsAreReadByBothSides shows.
    EXPECT_FALSE(linkParse(R"({"msgType":"verifyReq","verifyReq":{}})", &wrapper));
    // The same body with an id of 0 passes, which shows that the refusal above came from the
    // absent field and not from the zero.
    EXPECT_TRUE(linkParse(R"({"msgType":"verifyReq","verifyReq":{"requestId":0}})", &wrapper));

    gpb_kiosk::MsgWrapper missing;
    // Only the body is filled in; msgtype is left unset on purpose so that the wrapper is
    // incomplete.
    missing.mutable_verifyresp()->set_requestid(1);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The writer is called directly because linkJson records a failure when a write does not
    // succeed.
    EXPECT_FALSE(GPBUtilities::writeJsonMessageNoWait(missing, &buffer));
    // Not even the length prefix may be written. A prefix without its text would make the other
    // side take the following frame for the missing bytes.
    EXPECT_EQ(buffer.size(), 0);
}

// An unset field is absent from the JSON and the binary form, so the receiver sees these values
// instead. Changing a default therefore changes the meaning of messages from peers that leave the
// field out.
TEST(KioskSchema, FilesetDefaults)
{
    // Nothing is ever set on this object, so each getter returns its fallback value; being const,
    // it also offers no mutable_ call that could create a nested message.
    const gpb_kiosk::KioskFileset fs;
    EXPECT_EQ(fs.installability(), gpb_kiosk::KioskFileset::Installable);
    EXPECT_EQ(fs.uninstallability(), gpb_kiosk::KioskFileset::Uninstallable);
    EXPECT_EQ(fs.reinstallability(), gpb_kiosk::KioskFileset::Reinstallable);
    EXPECT_EQ(fs.reboot_mode(), gpb_kiosk::KioskFileset::None);
    // This field declares no default in the schema. Protobuf then falls back to the first value
    // listed in the enum, so the order in LicenseAssignmentType matters here.
    EXPECT_EQ(fs.license_assignment(), gpb_server::kAssignLicenseToUser);
    // kiosk_info() is unset and returns a shared default instance, so the chained call is valid
    // and does not create the nested message.
    EXPECT_EQ(fs.kiosk_info().fileset_type(), gpb_kiosk::KioskInfo::TypeNormalFileset);
    const gpb_kiosk::ControllerState state;
    EXPECT_TRUE(state.allow_user_data_collection());
    // True by default, in contrast to connected below, so a sender that wants the profile
    // information used has to write false explicitly, as sampleState does.
    EXPECT_TRUE(state.ignoreprofilesinfo());
    EXPECT_FALSE(state.connected());
    EXPECT_EQ(state.tracking_state(), gpb_kiosk::ControllerState::Untracked);
    // A profile that does not mention reinstall therefore counts as one to reinstall; switching it
    // off takes an explicit false.
    EXPECT_TRUE(gpb_kiosk::ModelProfile().reinstall());
}
