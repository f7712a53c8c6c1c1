/*
 * Pins the client messages' schema and wire format against several independent sources. Descriptor
 * tests compare the generated classes with tables of numbers, names, labels, types and defaults.
 * Encoding tests build one message through its setters and pass it to expectGolden, which compares
 * it with protoc's encoding of a text fixture, and to expectHandEncoded, which compares it with
 * bytes from a Python script. The remaining tests parse or write short byte strings to fix what
 * happens with missing required fields, absent values, unknown enum numbers and repeated numbers.
 * A schema change therefore has to be carried into the tables, the fixtures and the script
 * together.
 */
#include "support/DescriptorTable.h"
#include "support/Peer.h"
#include "support/ProtocEncode.h"
#include "support/SchemaWire.h"
#include "support/TestRoot.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <google/protobuf/descriptor.pb.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// FileHeader expects this same path as the descriptor's file name, so moving the schema means
// changing both.
const QString kClientProto = QStringLiteral("halvex/hx_gpb/HXClientMessages.proto");

// Bytes of a text fixture as protoc encodes them.
// protoc warns (and still encodes) when the text lacks a required field.
std::string goldenBytes(const char* fixture, const char* type, QString* warnings = nullptr)
{
    const QByteArray text = hxtest::readTestData(QStringLiteral("hx_gpb/testdata/") + QLatin1String(fixture));
    EXPECT_FALSE(text.isEmpty()) << fixture;
    QByteArray encoded;
    QString error;
    QString warned;
    // gtest's ASSERT macros need a function returning void, so failures here are only recorded and
    // the function still returns what it has. Callers therefore check for an empty result
    // themselves.
    EXPECT_TRUE(hxtest::protocEncode(kClientProto, QLatin1String(type), text, &encoded, &error, &warned))
        << qPrintable(error);
    // A caller that passes no string gets a test failure for any warning; one that passes a string
    // takes over judging the text.
    if (warnings)
        *warnings = warned;
    else
        EXPECT_TRUE(warned.isEmpty()) << fixture << ": " << qPrintable(warned);
    return encoded.toStdString();
}

// Our serialisation must equal protoc's, and protoc's bytes must parse back to the same message.
template <typename M>
void expectGolden(const M& built, const char* fixture, const char* type)
{
    const std::string golden = goldenBytes(fixture, type);
    // A failed ASSERT leaves only this helper, not the test that called it, so an
    // expectHandEncoded call after it still runs.
    ASSERT_FALSE(golden.empty());
    // Checked before the bytes so that a forgotten setter is reported by field name and not just
    // as a byte mismatch.
    ASSERT_TRUE(built.IsInitialized()) << built.InitializationErrorString();
    EXPECT_EQ(built.SerializeAsString(), golden) << fixture;
    M parsed;
    ASSERT_TRUE(parsed.ParseFromString(golden)) << fixture;
    EXPECT_EQ(parsed.SerializeAsString(), golden);
    // Proto2 keeps fields it does not know and writes them back, so the byte comparison above
    // would not notice one. DebugString prints such a field under its bare number, which differs
    // from the built message's text.
    EXPECT_EQ(parsed.DebugString(), built.DebugString());
}

// Bytes encoded by hand in python from the field tables, independent of the schema file that
// both our code and protoc read.
template <typename M>
void expectHandEncoded(const M& built, const char* name)
{
    QByteArray out;
    QByteArray err;
    // The name given to the script selects which message it encodes.
    ASSERT_EQ(hxtest::runProgram(QStringLiteral(HX_PYTHON3),
                                 {hxtest::testDataPath(QStringLiteral("hx_gpb/testdata/client_wire.py")),
                                  QLatin1String(name)},
                                 &out, &err),
              0)
        << err.toStdString();
    // The script must print exactly two words; the second is the message in hex and the first is
    // not used.
    const QList<QByteArray> words = out.trimmed().split(' ');
    ASSERT_EQ(words.size(), 2) << out.toStdString();
    const std::string expected = QByteArray::fromHex(words[1]).toStdString();
    // Both sides are compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(hxtest::toHex(built.SerializeAsString()), hxtest::toHex(expected)) << name;
    M parsed;
    ASSERT_TRUE(parsed.ParseFromString(expected)) << name;
    EXPECT_EQ(parsed.DebugString(), built.DebugString()) << name;
}

} // namespace

TEST(ClientSchema, FileHeader)
{
    // Any message of the schema leads to its file descriptor; Login is just the one used here.
    const auto* file = gpb_client::Login::descriptor()->file();
    EXPECT_EQ(file->name(), "halvex/hx_gpb/HXClientMessages.proto");
    EXPECT_EQ(file->package(), "gpb_client");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
    ASSERT_EQ(file->dependency_count(), 1);
    EXPECT_EQ(file->dependency(0)->name(), "halvex/hx_gpb/HXInventoryMessages.proto");
    EXPECT_EQ(file->options().optimize_for(), google::protobuf::FileOptions::SPEED);
    // SPEED is also what the option reads as when it is not written, so the value alone proves
    // nothing. This shows that the schema states it.
    EXPECT_TRUE(file->options().has_optimize_for());
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);

    // The names stand in the order of their declaration, which is the order message_type(i)
    // follows, so moving a message in the schema fails here even if its fields are unchanged.
    const std::vector<std::string> order = {
        "EnvironmentVariable", "FileToExecute", "FileToExecuteArray", "EmbeddedScript",
        "FilesetScriptStatus", "FilesetStatus", "FilesetStatusList", "KioskFilesetInfo",
        "KioskFilesetInfoList", "SoftwareUpdate", "SoftwareUpdateList", "AutoSoftwareUpdateFileset",
        "AutoSoftwareUpdateFilesetResponse", "UserManifest", "UserFilesetDependency",
        "UserManifestFileset", "UserManifestRestriction", "UserManifestSingleApplyDDMConfig",
        "UserManifestDuplicate", "UserManifestResponse", "Platform", "RestrictionsRequest",
        "RestrictionsResponse", "Login", "LoginResponse", "Tickle", "FilesetIdList", "TickleResponse",
    };
    // This has to stop the test on a mismatch: the loop runs to the descriptor's count and indexes
    // order with it, so an extra message would read past the vector's end.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(order.size()));
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* m = file->message_type(i);
        EXPECT_EQ(m->name(), order[static_cast<size_t>(i)]) << "message " << i + 1;
        EXPECT_EQ(m->extension_range_count(), 0) << m->name();
        EXPECT_EQ(m->oneof_decl_count(), 0) << m->name();
        EXPECT_EQ(m->nested_type_count(), 0) << m->name();
        // Just these two messages carry a nested enum, each called Type, which is why the
        // generated names are Platform_Type and FilesetScriptStatus_Type.
        EXPECT_EQ(m->enum_type_count(), (m->name() == "Platform" || m->name() == "FilesetScriptStatus") ? 1 : 0)
            << m->name();
        for (int f = 0; f < m->field_count(); ++f) {
            // An options message with nothing set has size 0, so any option such as packed or
            // deprecated is caught. A declared default is not kept there, so the defaults in the
            // tables below do not count.
            EXPECT_FALSE(m->field(f)->options().ByteSizeLong() > 0) << m->field(f)->full_name();
            EXPECT_FALSE(m->field(f)->has_json_name()) << m->field(f)->full_name();
        }
    }
}

// A row gives number, name, label, type and declared default. Numbers and types fix the wire
// format: a renumbered field would reach a peer with the old schema as an unknown one. Gaps are
// deliberate parts of the tables, such as 4 in Login, 8 in TickleResponse, 6 to 9 in UserManifest
// and 5 in Platform.Type. Types of this package are written short and those of gpb_server with
// their package. SoftwareUpdateList lists 2 before 1 because its fields are declared that way.
TEST(ClientSchema, DescriptorsMatchTables)
{
    // Login
    hxtest::expectFields(gpb_client::Login::descriptor(), {
        {1, "client_name", "required", "string", ""},
        {2, "fingerprint", "required", "string", ""},
        {3, "root_free_space", "required", "uint64", ""},
        {5, "ipAddress", "optional", "string", ""},
        {6, "client_version", "optional", "string", ""},
        {7, "serial_number", "optional", "string", ""},
    });
    // LoginResponse
    hxtest::expectFields(gpb_client::LoginResponse::descriptor(), {
        {1, "last_model_version", "required", "int32", ""},
        {2, "user_allowed", "required", "bool", ""},
        {3, "last_user_id", "required", "uint64", ""},
        {4, "inventory_settings", "optional", "gpb_server.DjangoServerData", ""},
        {5, "mdm_settings", "optional", "gpb_server.DjangoServerData", ""},
        {6, "user_archived", "optional", "bool", ""},
        {7, "state", "optional", "int32", ""},
        {8, "management_mode", "optional", "int32", ""},
        {9, "current_client_name", "optional", "string", ""},
    });
    // Tickle
    hxtest::expectFields(gpb_client::Tickle::descriptor(), {
        {1, "user_id", "required", "uint64", ""},
        {2, "model_version", "required", "int32", ""},
        {3, "imaging_client", "optional", "bool", ""},
        {4, "ipAddress", "optional", "string", ""},
    });
    // FilesetIdList
    hxtest::expectFields(gpb_client::FilesetIdList::descriptor(), {
        {1, "top_fs", "required", "uint32", ""},
        {2, "dependencies", "repeated", "uint32", ""},
    });
    // TickleResponse
    hxtest::expectFields(gpb_client::TickleResponse::descriptor(), {
        {1, "last_model_version", "required", "int32", ""},
        {2, "user_locked", "required", "bool", ""},
        {3, "inventory_settings", "optional", "gpb_server.DjangoServerData", ""},
        {4, "mdm_settings", "optional", "gpb_server.DjangoServerData", ""},
        {5, "reinstall_filesets", "repeated", "uint32", ""},
        {6, "user_archived", "optional", "bool", ""},
        {7, "allow_user_data_collection", "optional", "bool", "true"},
        {9, "state", "optional", "int32", ""},
        {10, "management_mode", "optional", "int32", ""},
        {11, "current_client_name", "optional", "string", ""},
        {12, "reinstall_filesets_with_dependencies_list", "repeated", "FilesetIdList", ""},
        {13, "feature_flags", "optional", "gpb_server.FeatureFlags", ""},
        {14, "scheduled_for_upgrade", "optional", "bool", ""},
        {15, "available_upgrader_version", "optional", "string", ""},
        {16, "available_client_version", "optional", "string", ""},
        {17, "available_client_version_revision", "optional", "string", ""},
    });
    // RestrictionsRequest
    hxtest::expectFields(gpb_client::RestrictionsRequest::descriptor(), {
        {1, "user_id", "required", "uint64", ""},
    });
    // RestrictionsResponse
    hxtest::expectFields(gpb_client::RestrictionsResponse::descriptor(), {
        {1, "contents", "required", "bytes", ""},
    });
    // Platform
    hxtest::expectFields(gpb_client::Platform::descriptor(), {
        {1, "constant", "required", "int32", ""},
        {2, "type", "required", "Platform.Type", ""},
        {3, "description", "required", "string", ""},
        {4, "ppc", "optional", "bool", ""},
        {5, "is_abstract", "optional", "bool", ""},
        {6, "minor_version", "optional", "uint32", ""},
        {7, "smartgroup_order", "optional", "int32", ""},
        {8, "major_version", "optional", "uint32", ""},
        {9, "is_obsolete", "optional", "bool", ""},
    });
    // Platform.Type
    hxtest::expectEnum(gpb_client::Platform_Type_descriptor(), {
        {0, "UNKNOWN"}, {1, "WIN"}, {2, "MAC"}, {3, "IOS"}, {4, "LINUX"}, {6, "CHROMEOS"}, {7, "ANDROID_EMM"},
    });
    // UserManifest
    hxtest::expectFields(gpb_client::UserManifest::descriptor(), {
        {1, "model_number", "required", "int32", ""},
        {2, "user_id", "required", "uint64", ""},
        {3, "macAddresses", "repeated", "string", ""},
        {4, "serialNumber", "optional", "string", ""},
        {5, "client_name", "optional", "string", ""},
        {10, "filesets", "repeated", "UserManifestFileset", ""},
        {11, "imagingFilesets", "repeated", "UserManifestFileset", ""},
        {12, "restrictions", "repeated", "UserManifestRestriction", ""},
        {13, "is_cloud_imaging", "optional", "bool", ""},
        {14, "excluded_deployments", "repeated", "uint64", ""},
        {15, "single_apply_configs", "repeated", "UserManifestSingleApplyDDMConfig", ""},
    });
    // UserManifestFileset
    hxtest::expectFields(gpb_client::UserManifestFileset::descriptor(), {
        {1, "revision_id", "required", "uint32", ""},
        {2, "version", "optional", "uint32", ""},
        {4, "kiosk", "optional", "bool", ""},
        {5, "download_time", "optional", "int64", ""},
        {6, "activate_time", "optional", "int64", ""},
        {7, "passive_time", "optional", "int64", ""},
        {8, "delete_time", "optional", "int64", ""},
        {9, "dependencies", "repeated", "UserFilesetDependency", ""},
        {10, "applink_id", "optional", "uint32", ""},
        {11, "license_assignment", "optional", "gpb_server.LicenseAssignmentType", ""},
        {12, "applink_type", "optional", "int32", ""},
        {13, "reboot_deadline_time", "optional", "uint32", ""},
        {14, "critical_level", "optional", "uint32", ""},
        {15, "id", "optional", "uint32", ""},
        {16, "revision_selected_by_default", "optional", "bool", ""},
        {17, "distance_to_target", "optional", "uint32", ""},
        {18, "association_id", "optional", "uint32", ""},
        {19, "fileset_name", "optional", "string", ""},
        {20, "fileset_revision_name", "optional", "string", ""},
        {21, "allowed_timeslot_id", "optional", "uint32", ""},
        {22, "allowed_timeslot", "optional", "string", ""},
        {23, "deployment_id", "optional", "uint64", ""},
    });
    // UserFilesetDependency
    hxtest::expectFields(gpb_client::UserFilesetDependency::descriptor(), {
        {1, "fileset_revision_id", "required", "uint32", ""},
        {2, "version", "required", "uint32", ""},
        {3, "fileset_id", "optional", "uint32", ""},
        {4, "revision_selected_by_default", "optional", "bool", ""},
    });
    // UserManifestRestriction
    hxtest::expectFields(gpb_client::UserManifestRestriction::descriptor(), {
        {1, "bundle_id", "required", "string", ""},
        {2, "fileset_revision_id", "optional", "uint32", ""},
        {3, "fileset_version", "optional", "uint32", ""},
        {5, "fileset_id", "optional", "uint32", ""},
        {6, "distance_to_target", "optional", "uint32", ""},
        {7, "association_id", "optional", "uint32", ""},
        {8, "deployment_id", "optional", "uint64", ""},
        {9, "is_unique", "optional", "bool", "true"},
    });
    // UserManifestSingleApplyDDMConfig
    hxtest::expectFields(gpb_client::UserManifestSingleApplyDDMConfig::descriptor(), {
        {1, "bundle_id", "required", "string", ""},
        {2, "fileset_revision_id", "required", "uint32", ""},
        {3, "fileset_version", "required", "uint32", ""},
        {4, "fileset_id", "required", "uint32", ""},
        {5, "distance_to_target", "required", "uint32", ""},
        {6, "association_id", "required", "uint32", ""},
        {7, "deployment_id", "optional", "uint64", ""},
    });
    // UserManifestDuplicate
    hxtest::expectFields(gpb_client::UserManifestDuplicate::descriptor(), {
        {1, "user_id", "required", "uint64", ""},
        {2, "client_name", "required", "string", ""},
        {3, "duplicated_user_id", "required", "uint64", ""},
    });
    // UserManifestResponse
    hxtest::expectFields(gpb_client::UserManifestResponse::descriptor(), {
        {1, "manifests", "repeated", "UserManifest", ""},
        {2, "duplicateManifests", "repeated", "UserManifestDuplicate", ""},
    });
    // EnvironmentVariable
    hxtest::expectFields(gpb_client::EnvironmentVariable::descriptor(), {
        {1, "name", "required", "string", ""},
        {2, "value", "required", "string", ""},
    });
    // FileToExecute
    hxtest::expectFields(gpb_client::FileToExecute::descriptor(), {
        {1, "id", "required", "uint32", "0"},
        {2, "wait", "optional", "bool", "true"},
        {3, "wait_minutes", "optional", "int32", "0"},
        {4, "dos_window", "optional", "bool", "false"},
        {5, "arguments", "repeated", "string", ""},
        {6, "wait_seconds", "optional", "uint32", ""},
        {7, "env_variables", "repeated", "EnvironmentVariable", ""},
    });
    // FileToExecuteArray
    hxtest::expectFields(gpb_client::FileToExecuteArray::descriptor(), {
        {1, "filesToExecute", "repeated", "FileToExecute", ""},
    });
    // EmbeddedScript
    hxtest::expectFields(gpb_client::EmbeddedScript::descriptor(), {
        {1, "path", "required", "string", ""},
        {2, "contents", "required", "bytes", ""},
    });
    // FilesetScriptStatus
    hxtest::expectFields(gpb_client::FilesetScriptStatus::descriptor(), {
        {1, "file_id", "required", "uint32", ""},
        {2, "script_path", "optional", "string", ""},
        {3, "activation_state", "optional", "uint32", ""},
        {4, "execution_date", "optional", "int64", ""},
        {5, "exit_code", "optional", "int32", ""},
        {6, "script_type", "optional", "FilesetScriptStatus.Type", "Executable"},
    });
    // FilesetScriptStatus.Type
    hxtest::expectEnum(gpb_client::FilesetScriptStatus_Type_descriptor(), {
        {0, "Executable"}, {1, "Installer"},
    });
    // FilesetStatus
    hxtest::expectFields(gpb_client::FilesetStatus::descriptor(), {
        {1, "fs_revision_id", "optional", "uint32", ""},
        {2, "status", "optional", "int32", ""},
        {3, "percentage", "optional", "int32", ""},
        {4, "theTime", "optional", "uint32", ""},
        {5, "version", "optional", "uint32", ""},
        {6, "installType", "optional", "int32", ""},
        {7, "scripts", "repeated", "FilesetScriptStatus", ""},
        {8, "is_selected_by_default", "optional", "bool", "true"},
        {9, "trigger_association_id", "optional", "uint32", ""},
    });
    // FilesetStatusList
    hxtest::expectFields(gpb_client::FilesetStatusList::descriptor(), {
        {1, "filesetStatus", "repeated", "FilesetStatus", ""},
        {2, "ucgid", "optional", "uint64", ""},
    });
    // KioskFilesetInfo
    hxtest::expectFields(gpb_client::KioskFilesetInfo::descriptor(), {
        {1, "fsid", "required", "uint32", ""},
        {2, "download_count", "optional", "uint32", "0"},
    });
    // KioskFilesetInfoList
    hxtest::expectFields(gpb_client::KioskFilesetInfoList::descriptor(), {
        {1, "info", "repeated", "KioskFilesetInfo", ""},
    });
    // SoftwareUpdate
    hxtest::expectFields(gpb_client::SoftwareUpdate::descriptor(), {
        {1, "identifier", "required", "string", ""},
        {2, "locale", "repeated", "string", ""},
    });
    // SoftwareUpdateList
    hxtest::expectFields(gpb_client::SoftwareUpdateList::descriptor(), {
        {2, "ucgId", "optional", "uint64", ""},
        {1, "updates", "repeated", "SoftwareUpdate", ""},
    });
    // AutoSoftwareUpdateFileset
    hxtest::expectFields(gpb_client::AutoSoftwareUpdateFileset::descriptor(), {
        {1, "fsid", "required", "uint32", ""},
        {2, "name", "required", "string", ""},
        {3, "version", "required", "uint32", ""},
        {4, "client_identifier", "required", "string", ""},
        {5, "locales", "repeated", "string", ""},
    });
    // AutoSoftwareUpdateFilesetResponse
    hxtest::expectFields(gpb_client::AutoSoftwareUpdateFilesetResponse::descriptor(), {
        {1, "filesets", "repeated", "AutoSoftwareUpdateFileset", ""},
    });
}

TEST(ClientSchema, LoginMatchesProtocEncoding)
{
    // The setters run in reverse order of the field numbers. Serialisation goes by number, so the
    // bytes still begin with client_name.
    gpb_client::Login login;
    login.set_serial_number("C02XK1ABJG5H");
    login.set_client_version("5.2.1");
    login.set_ipaddress("192.168.10.42");
    // The value does not fit in 32 bits and takes six varint bytes, so a field narrowed to uint32
    // would change the encoding.
    login.set_root_free_space(123456789012ULL);
    login.set_fingerprint("8C1F0A4E-52D1-4B3A-9F77-0E6A1B2C3D4E");
    // The two escapes are one letter in UTF-8, so the length on the wire counts bytes: 11 for 10
    // characters, and the field starts 0a 0b. The escape ends at the "r" because that is no hex
    // digit; a letter from a to f there would be swallowed.
    login.set_client_name("B\xC3\xBCro-Mac 7");
    expectGolden(login, "login.txtpb", "gpb_client.Login");
    expectHandEncoded(login, "login");
}

TEST(ClientSchema, TickleResponseMatchesProtocEncoding)
{
    gpb_client::TickleResponse reply;
    // 812 is 6 * 128 + 44, so its varint is ac 06 and the field reads 08 ac 06.
    reply.set_last_model_version(812);
    // Proto2 tracks whether a field was set, so false is written as 10 00. Without this call the
    // message would lack a required field and expectGolden would stop.
    reply.set_user_locked(false);
    // The first mutable_ call creates the nested message and marks it present; the next one
    // returns the same object, so host and port end up together.
    reply.mutable_inventory_settings()->set_host("inventory.example.com");
    reply.mutable_inventory_settings()->set_server_ssl_port(443);
    reply.mutable_mdm_settings()->set_host("mdm.example.com");
    reply.mutable_mdm_settings()->set_enable_server(false);
    // Each entry is written with its own key: 28 11 for 17, then 28 12 for 18, in the order of
    // adding.
    reply.add_reinstall_filesets(17);
    reply.add_reinstall_filesets(18);
    // This field's default is true, so false has to travel explicitly; leaving it out would read
    // as true on the other side.
    reply.set_allow_user_data_collection(false);
    reply.set_state(2);
    reply.set_management_mode(1);
    reply.set_current_client_name("lab-07");
    // The returned pointer refers to an element owned by reply, so it must not be deleted.
    auto* order = reply.add_reinstall_filesets_with_dependencies_list();
    order->set_top_fs(4001);
    order->add_dependencies(4002);
    // The repeated 4002 is intended: a repeated field is a list and keeps duplicates. The entry
    // becomes 62 0c, then 08 a1 1f for 4001, 10 a2 1f twice and 10 a3 1f, twelve bytes in all.
    order->add_dependencies(4002);
    order->add_dependencies(4003);
    reply.mutable_feature_flags()->set_kiosk_policy_enabled(false);
    reply.mutable_feature_flags()->set_is_http_filesets_enabled(true);
    reply.set_scheduled_for_upgrade(true);
    reply.set_available_upgrader_version("1.4.0");
    // From field number 16 on, the key takes two bytes: 16 * 8 + 2 = 130, written 82 01. The
    // fields up to 15 have one-byte keys.
    reply.set_available_client_version("5.3.0");
    reply.set_available_client_version_revision("r1234");
    expectGolden(reply, "tickle_response.txtpb", "gpb_client.TickleResponse");
    expectHandEncoded(reply, "tickle_response");
}

TEST(ClientSchema, UserManifestMatchesProtocEncoding)
{
    gpb_client::UserManifest manifest;
    manifest.set_model_number(812);
    // Larger than 32 bits can hold, so the test notices a user id that is cut to uint32 on the
    // way.
    manifest.set_user_id(9000000001ULL);
    manifest.add_macaddresses("00:11:22:33:44:55");
    manifest.set_serialnumber("C02XK1ABJG5H");
    manifest.set_client_name("lab-07");
    // This first association sets every field of UserManifestFileset, so the comparison reaches
    // each number of its table.
    auto* fs = manifest.add_filesets();
    fs->set_revision_id(501);
    fs->set_version(3);
    fs->set_kiosk(true);
    fs->set_download_time(1700000000);
    fs->set_activate_time(1700003600);
    // Zero is set on purpose and written as 38 00. A receiver can tell it from a missing time
    // through has_passive_time().
    fs->set_passive_time(0);
    fs->set_delete_time(1800000000);
    auto* dep = fs->add_dependencies();
    dep->set_fileset_revision_id(502);
    dep->set_version(1);
    dep->set_fileset_id(60);
    dep->set_revision_selected_by_default(true);
    fs->set_applink_id(77);
    // The value differs from the one an unset field reads as, kAssignLicenseToUser, so losing it
    // would show in the parsed text.
    fs->set_license_assignment(gpb_server::kAssignLicenseToDevice);
    fs->set_applink_type(3);
    // Unlike the four times above, which are int64, this field is uint32; the value still lies
    // below its limit of 4294967295.
    fs->set_reboot_deadline_time(1700090000);
    fs->set_critical_level(2);
    fs->set_id(50);
    // An explicit false, which has to stay distinct from an unset field.
    fs->set_revision_selected_by_default(false);
    fs->set_distance_to_target(1);
    fs->set_association_id(9001);
    fs->set_fileset_name("Office");
    fs->set_fileset_revision_name("Office 16.80");
    fs->set_allowed_timeslot_id(5);
    fs->set_allowed_timeslot("BEGIN:VCALENDAR\nEND:VCALENDAR\n");
    fs->set_deployment_id(12345678901ULL);
    // A second association with nothing but its required field. It encodes as 52 02 08 42: key of
    // field 10, two bytes, then revision_id 66.
    manifest.add_filesets()->set_revision_id(66);
    auto* r = manifest.add_restrictions();
    r->set_bundle_id("com.example.blocked");
    r->set_fileset_revision_id(700);
    r->set_fileset_version(2);
    r->set_fileset_id(70);
    r->set_distance_to_target(0);
    r->set_association_id(9100);
    r->set_deployment_id(42);
    // is_unique reads as true when absent, so false must appear in the bytes.
    r->set_is_unique(false);
    // Added after the restrictions and before the configurations, but the position in the bytes
    // comes from field number 14. The two entries are written 70 2a 70 2b.
    manifest.add_excluded_deployments(42);
    manifest.add_excluded_deployments(43);
    // deployment_id is left out here because it is the one optional field of this message. The
    // other six are required, and without any of them the whole manifest would count as
    // uninitialised.
    auto* ddm = manifest.add_single_apply_configs();
    ddm->set_bundle_id("com.example.ddm");
    ddm->set_fileset_revision_id(800);
    ddm->set_fileset_version(4);
    ddm->set_fileset_id(80);
    ddm->set_distance_to_target(2);
    ddm->set_association_id(9200);
    expectGolden(manifest, "user_manifest.txtpb", "gpb_client.UserManifest");
    expectHandEncoded(manifest, "user_manifest");
}

TEST(ClientSchema, FilesetStatusMatchesProtocEncoding)
{
    gpb_client::FilesetStatus status;
    // Set from the highest field number to the lowest, with scripts last, to show that the order
    // of calls leaves no trace in the bytes.
    status.set_trigger_association_id(9001);
    status.set_is_selected_by_default(false);
    status.set_installtype(1);
    status.set_version(3);
    status.set_percentage(100);
    status.set_status(4);
    status.set_fs_revision_id(501);
    // script_type stays unset in this first script, so nothing is written for it and it reads as
    // Executable. The second script sets Installer, which adds 30 01.
    auto* s1 = status.add_scripts();
    s1->set_file_id(12);
    s1->set_script_path("/Library/Scripts/post.sh");
    s1->set_activation_state(4);
    s1->set_execution_date(1700000123);
    // A negative int32 is extended to 64 bits before encoding, so -1 takes ten varint bytes: nine
    // of ff and a last 01, after the key 28.
    s1->set_exit_code(-1);
    auto* s2 = status.add_scripts();
    // Zero is a valid id for a required field: being set is what counts, and it is written as 08
    // 00.
    s2->set_file_id(0);
    s2->set_script_path("/tmp/Office.pkg");
    s2->set_activation_state(8);
    s2->set_execution_date(1700000200);
    s2->set_exit_code(0);
    s2->set_script_type(gpb_client::FilesetScriptStatus::Installer);
    expectGolden(status, "fileset_status.txtpb", "gpb_client.FilesetStatus");
    expectHandEncoded(status, "fileset_status");
}

TEST(ClientSchema, FileToExecuteArrayMatchesProtocEncoding)
{
    gpb_client::FileToExecuteArray array;
    // The C++ accessors are in lower case whatever the schema's spelling, so filesToExecute
    // becomes add_filestoexecute.
    auto* a = array.add_filestoexecute();
    a->set_id(12);
    // wait defaults to true, so the run that is not waited for has to say so in the message.
    a->set_wait(false);
    a->add_arguments("--quiet");
    // Each argument is an element with its own length, here 2a 09 and nine bytes, so the space
    // does not split it.
    a->add_arguments("two words");
    auto* env = a->add_env_variables();
    env->set_name("HX_MODE");
    env->set_value("silent");
    auto* b = array.add_filestoexecute();
    b->set_id(13);
    b->set_wait_minutes(2);
    // Equal to the declared default, yet written as 20 00 because it was set. wait is left unset
    // in this entry and reads as true.
    b->set_dos_window(false);
    b->set_wait_seconds(5);
    expectGolden(array, "file_to_execute_array.txtpb", "gpb_client.FileToExecuteArray");
    expectHandEncoded(array, "file_to_execute_array");
}

TEST(ClientSchema, MissingRequiredFieldDoesNotParse)
{
    // The targets are plain pointers to the messages declared below, which outlive the list of
    // cases.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        google::protobuf::Message* target;
    };
    gpb_client::Login login;
    gpb_client::TickleResponse tickle;
    gpb_client::UserManifest manifest;
    gpb_client::FileToExecuteArray array;
    gpb_client::Platform platform;
    const std::vector<Case> cases = {
        {"login without fingerprint", [] {
             // SerializePartialAsString writes what is there without asking for the required
             // fields, which is what lets these cases be built at all.
             gpb_client::Login m;
             m.set_client_name("a");
             m.set_root_free_space(1);
             return m.SerializePartialAsString();
         }, &login},
        {"tickle reply without user_locked", [] {
             gpb_client::TickleResponse m;
             m.set_last_model_version(3);
             return m.SerializePartialAsString();
         }, &tickle},
        {"manifest whose association lacks revision_id", [] {
             // The manifest's own required fields are set; what is missing sits in the nested
             // association. The check goes down into nested messages, so the outer parse fails
             // too.
             gpb_client::UserManifest m;
             m.set_model_number(1);
             m.set_user_id(2);
             m.add_filesets()->set_version(4);
             return m.SerializePartialAsString();
         }, &manifest},
        {"run options without id", [] {
             // Again the gap is one level down: the array has no required field of its own, but
             // its single entry has no id.
             gpb_client::FileToExecuteArray m;
             m.add_filestoexecute()->set_wait(true);
             return m.SerializePartialAsString();
         }, &array},
        // Platform.Type has no value 5: the number stays unknown and `type` unset.
        {"platform with type 5", [] { return std::string("\x08\x78\x10\x05\x1a\x01x", 7); }, &platform},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.bytes();
        // Parsing in full fails while the partial parse of the same bytes succeeds, so the bytes
        // are well formed and the missing field is the sole cause. Each parse clears the target
        // first, so nothing is left over from the one before.
        EXPECT_FALSE(c.target->ParseFromString(bytes)) << c.name;
        EXPECT_TRUE(c.target->ParsePartialFromString(bytes)) << c.name;
        EXPECT_FALSE(c.target->IsInitialized()) << c.name;
    }
    // The loop's partial parse left its result in platform. The bytes are 08 78 for constant 120,
    // 10 05 for the type and 1a 01 78 for description "x", so type is the one required field
    // missing, and the single unknown field is the 5.
    EXPECT_FALSE(platform.has_type());
    EXPECT_EQ(platform.unknown_fields().field_count(), 1);
}

TEST(ClientSchema, ProtocMessagesLackingRequiredFieldsDoNotParse)
{
    struct Case {
        const char* fixture;
        const char* type;
        google::protobuf::Message* target;
    };
    // These are the two messages whose gaps were built in C++ in the test above; here protoc
    // produces the incomplete bytes.
    gpb_client::TickleResponse tickle;
    gpb_client::UserManifest manifest;
    const std::vector<Case> cases = {
        {"tickle_response_without_user_locked.txtpb", "gpb_client.TickleResponse", &tickle},
        {"user_manifest_association_without_revision.txtpb", "gpb_client.UserManifest", &manifest},
    };
    for (const Case& c : cases) {
        // Handing over a string keeps goldenBytes from failing on the warning that is expected
        // here.
        QString warnings;
        const std::string bytes = goldenBytes(c.fixture, c.type, &warnings);
        // Empty bytes would also fail to parse, for want of every required field, and the test
        // would then pass without testing its fixture.
        ASSERT_FALSE(bytes.empty()) << c.fixture;
        // Shows that protoc itself saw the missing field, so the fixture really is incomplete in
        // the way the case means.
        EXPECT_TRUE(warnings.contains(QLatin1String("required"))) << qPrintable(warnings);
        EXPECT_FALSE(c.target->ParseFromString(bytes)) << c.fixture;
    }
}

TEST(ClientSchema, AbsentFieldsReadAsDeclaredDefaults)
{
    gpb_client::TickleResponse tickle;
    // The length is passed because the last byte is zero and would otherwise end the string early.
    // The bytes are last_model_version 1 and user_locked false, the two required fields and
    // nothing else.
    ASSERT_TRUE(tickle.ParseFromString(std::string("\x08\x01\x10\x00", 4)));
    EXPECT_TRUE(tickle.allow_user_data_collection());
    EXPECT_FALSE(tickle.scheduled_for_upgrade());
    // Reading a nested message that was not sent yields its default instance, so its declared
    // defaults can be read without a check for null and without creating it in tickle.
    EXPECT_EQ(tickle.inventory_settings().host(), "localhost");
    EXPECT_EQ(tickle.inventory_settings().server_ssl_port(), 20445);
    EXPECT_TRUE(tickle.feature_flags().kiosk_policy_enabled());

    // Nothing is parsed or serialised here, so the missing required id does not matter.
    gpb_client::FileToExecute run;
    EXPECT_TRUE(run.wait());
    EXPECT_EQ(run.wait_minutes(), 0);
    EXPECT_FALSE(run.dos_window());
    // The accessor would give 0 for an unset value, so has_wait_seconds() is what separates "not
    // given" from an explicit 0.
    EXPECT_FALSE(run.has_wait_seconds());

    gpb_client::FilesetStatus status;
    EXPECT_TRUE(status.is_selected_by_default());
    // Field 8 as a varint has the key 8 * 8 + 0 = 64, which is 40 in hex, followed by 01 for true.
    status.set_is_selected_by_default(true);
    // Set explicitly, so written although it holds the default.
    EXPECT_EQ(status.SerializeAsString(), std::string("\x40\x01", 2));

    EXPECT_EQ(gpb_client::FilesetScriptStatus().script_type(), gpb_client::FilesetScriptStatus::Executable);
    EXPECT_TRUE(gpb_client::UserManifestRestriction().is_unique());
    EXPECT_EQ(gpb_client::UserManifestFileset().license_assignment(), gpb_server::kAssignLicenseToUser);
    EXPECT_EQ(gpb_client::KioskFilesetInfo().download_count(), 0u);
}

TEST(ClientSchema, LoginResponseWithZeroUserIdParses)
{
    gpb_client::LoginResponse reply;
    // last_model_version 5, user_allowed true, last_user_id 0
    ASSERT_TRUE(reply.ParseFromString(std::string("\x08\x05\x10\x01\x18\x00", 6)));
    // A required field may hold zero: 18 00 is enough to satisfy the check, and presence is kept
    // apart from the value. Dropping those two bytes would make the parse fail.
    EXPECT_TRUE(reply.has_last_user_id());
    EXPECT_EQ(reply.last_user_id(), 0u);
    EXPECT_FALSE(reply.has_inventory_settings());
}

TEST(ClientSchema, RepeatedScalarsAreWrittenUnpackedAndReadPacked)
{
    gpb_client::FilesetIdList list;
    list.set_top_fs(1);
    list.add_dependencies(2);
    list.add_dependencies(3);
    // Key 10 stands before each dependency: 10 02, then 10 03. A switch to packed writing would
    // change these bytes for every receiver.
    EXPECT_EQ(list.SerializeAsString(), std::string("\x08\x01\x10\x02\x10\x03", 6));

    gpb_client::FilesetIdList packed;
    // The packed form has key 12, which is field 2 with a length, then the length 2 and both
    // numbers without keys. The parser takes either form, whichever one the schema writes.
    ASSERT_TRUE(packed.ParseFromString(std::string("\x08\x01\x12\x02\x02\x03", 6)));
    ASSERT_EQ(packed.dependencies_size(), 2);
    EXPECT_EQ(packed.dependencies(1), 3u);
}

TEST(ClientSchema, SoftwareUpdateListWritesByFieldNumber)
{
    gpb_client::SoftwareUpdateList list;
    list.set_ucgid(7);
    // identifier is required in each update, so it has to be set before the list is serialised.
    // The update becomes 0a 03 around 0a 01 75, and ucgId follows as 10 07.
    list.add_updates()->set_identifier("u");
    // updates (1) before ucgId (2), although ucgId is declared first.
    EXPECT_EQ(list.SerializeAsString(), std::string("\x0a\x03\x0a\x01u\x10\x07", 7));
}
