// Encodings of the server schema checked against protoc's own encoding of text fixtures,
// so the expectations do not depend on our generated code.

#include "support/ProtocEncode.h"
#include "support/SchemaWire.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QByteArrayList>
#include <QStringList>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using hxtest::hexBytes;
using hxtest::toHex;
using hxtest::wireFieldNumbers;

namespace {

const QString kServerProto = QStringLiteral("halvex/hx_gpb/HXServerMessages.proto");

struct ProtocOutput {
    bool ok = false;
    std::string bytes;
    QString messages; // the error, or the warnings of a successful run
    bool missingRequired() const { return messages.contains(QLatin1String("missing required fields")); }
};

ProtocOutput protoc(const QString& protoFile, const QString& type, const QByteArray& text)
{
    ProtocOutput result;
    QByteArray encoded;
    QString error;
    result.ok = hxtest::protocEncode(protoFile, type, text, &encoded, &error, &result.messages);
    if (!result.ok)
        result.messages = error;
    result.bytes = encoded.toStdString();
    return result;
}

// protoc's bytes for the fixture equal ours for the message built in code, and parse back to it.
void expectSameAsProtoc(const char* fixture, const google::protobuf::Message& built)
{
    SCOPED_TRACE(fixture);
    const QByteArray text = hxtest::readTestData(QStringLiteral("hx_gpb/testdata/") + QLatin1String(fixture));
    ASSERT_FALSE(text.isEmpty());
    const auto golden = protoc(kServerProto, QString::fromStdString(built.GetDescriptor()->full_name()), text);
    ASSERT_TRUE(golden.ok) << golden.messages.toStdString();
    EXPECT_FALSE(golden.missingRequired()) << golden.messages.toStdString();
    EXPECT_EQ(toHex(built.SerializeAsString()), toHex(golden.bytes));

    std::unique_ptr<google::protobuf::Message> parsed(built.New());
    ASSERT_TRUE(parsed->ParseFromString(golden.bytes));
    EXPECT_EQ(parsed->DebugString(), built.DebugString());
    EXPECT_EQ(parsed->SerializeAsString(), golden.bytes);
}

std::vector<int> range(int from, int to)
{
    std::vector<int> numbers;
    for (int i = from; i <= to; ++i)
        numbers.push_back(i);
    return numbers;
}

std::vector<int> concat(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(ServerSchemaEncoding, IdentitySetWritesIdentitiesBeforeDeviceId)
{
    gpb_server::ClientIdentitySet set;
    set.set_ucgid(4294967301ULL);
    for (const char* user : {"jdoe", "asmith"}) {
        auto* identity = set.add_client();
        identity->set_clientname("Lab-Mac-07");
        identity->set_shortname(user);
    }
    expectSameAsProtoc("client_identity_set_two_users.txtpb", set);
    EXPECT_EQ(wireFieldNumbers(set.SerializeAsString()), (std::vector<int>{1, 1, 2}));

    gpb_server::ClientIdentitySet alone;
    alone.set_ucgid(42);
    EXPECT_TRUE(alone.IsInitialized());
    expectSameAsProtoc("client_identity_set_no_users.txtpb", alone);
    EXPECT_EQ(toHex(alone.SerializeAsString()), "10 2a");
}

TEST(ServerSchemaEncoding, ClientIdentityExtensionIsWrittenAfterFieldsAndBeforeUnknown)
{
    gpb_server::ClientIdentity identity;
    identity.set_clientname("Lab-Mac-07");
    identity.set_shortname("jdoe");
    identity.set_domainname("CORP");
    identity.SetExtension(gpb_server::test_field_int, 7);
    expectSameAsProtoc("client_identity_with_extension.txtpb", identity);
    EXPECT_EQ(wireFieldNumbers(identity.SerializeAsString()), (std::vector<int>{1, 2, 3, 101}));

    // Unknown field 9 and undeclared field 150 of the extension range come first on the wire;
    // after a round trip the known fields and the extension lead, the unknown ones follow.
    const std::string bytes = hexBytes("48 05") + hexBytes("b0 09 01") + identity.SerializeAsString();
    gpb_server::ClientIdentity parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    EXPECT_TRUE(parsed.HasExtension(gpb_server::test_field_int));
    EXPECT_EQ(parsed.GetExtension(gpb_server::test_field_int), 7);
    EXPECT_FALSE(parsed.HasExtension(gpb_server::test_field_string));
    EXPECT_EQ(wireFieldNumbers(parsed.SerializeAsString()), (std::vector<int>{1, 2, 3, 101, 9, 150}));
}

TEST(ServerSchemaEncoding, MdmConfigurationWritesTenBeforeEleven)
{
    gpb_server::MdmServerConfiguration mdm;
    mdm.set_host("mdm.example.com");
    mdm.set_server_ssl_port(8443);
    mdm.set_admin_ssl_port(8445);
    mdm.set_shared_secret("s3cret");
    mdm.set_inventory_interval(12);
    mdm.set_smart_group_inventory_refresh_period(5);
    mdm.set_fast_smart_group_inventory_refresh_period(2);
    mdm.set_inventory_clear_ldap_custom_field_if_no_match(true);
    expectSameAsProtoc("mdm_configuration_all_fields.txtpb", mdm);
    EXPECT_EQ(wireFieldNumbers(mdm.SerializeAsString()), (std::vector<int>{1, 3, 4, 5, 6, 7, 10, 11}));
}

TEST(ServerSchemaEncoding, DeviceBusConfiguration)
{
    gpb_server::NatsConfiguration nats;
    nats.add_servers("tls://relay1.example.com:4223");
    nats.add_servers("tls://relay2.example.com:4223");
    nats.add_servers("tls://server.example.com:4222");
    nats.set_connection_name("Halvex Client 0123-ABCD");
    nats.set_ca("-----BEGIN CERTIFICATE-----\nMIIBfake\n-----END CERTIFICATE-----\n");
    nats.set_expected_hostname("nodes.example.com");
    nats.set_client_certificate("-----BEGIN CERTIFICATE-----\nMIIBclient\n-----END CERTIFICATE-----\n");
    nats.set_client_private_key("-----BEGIN PRIVATE KEY-----\nMIIEkey\n-----END PRIVATE KEY-----\n");
    EXPECT_TRUE(nats.IsInitialized());
    expectSameAsProtoc("nats_configuration_device.txtpb", nats);
    EXPECT_EQ(wireFieldNumbers(nats.SerializeAsString()), (std::vector<int>{1, 1, 1, 3, 4, 5, 6, 7}));
}

TEST(ServerSchemaEncoding, UserStatusWritesFilesetRowsByNumber)
{
    gpb_server::UserStatusData status;
    status.set_ucgid(1001);
    status.set_lastconnect(1700000000);
    status.set_uniquemachineid("C02XYZ");
    status.set_locked(1);
    status.set_platform(108);
    status.set_ipaddress("10.0.0.7");
    status.set_modelnumber(9);
    status.set_freespace(4096);
    status.set_halvexversion("17.0.1");
    status.set_serialormac("C02XYZ123");
    status.set_authusername("jdoe");
    status.set_ldapuser("cn=jdoe");
    status.set_ostype("OSX");
    status.set_product_name("MacBookPro18,1");
    auto* row = status.add_filesetdata();
    row->set_fs_revision_id(5);
    row->set_user_id(1001);
    row->set_status(2);
    row->set_percentage(5);
    expectSameAsProtoc("user_status_data_all_fields.txtpb", status);
    EXPECT_EQ(wireFieldNumbers(status.SerializeAsString()), concat({range(1, 8), {13, 20}, range(25, 29)}));
}

TEST(ServerSchemaEncoding, ChangePacketWithTypeOnly)
{
    gpb_server::ChangePacket packet;
    packet.set_change_type(gpb_server::HXS_ADMIN_NO_REQUEST);
    EXPECT_TRUE(packet.IsInitialized());
    expectSameAsProtoc("change_packet_type_only.txtpb", packet);
    EXPECT_EQ(toHex(packet.SerializeAsString()), "18 00");
}

TEST(ServerSchemaEncoding, ChangePacketWritesFieldsByNumber)
{
    gpb_server::ChangePacket packet;
    packet.set_change_type(gpb_server::HXS_UCG_BATCH_MOVE);
    packet.set_change_owner_session_key_hash("ab12");
    auto key = [](gpb_server::ObjectKey* k, uint64_t id, uint32_t type) {
        k->set_objectid(id);
        k->set_objecttype(type);
    };
    key(packet.mutable_objectid(), 1001, 1);
    key(packet.mutable_parentid(), 1, 2);
    key(packet.mutable_filesetid(), 77, 5);
    key(packet.mutable_filesetrevision(), 78, 6);
    packet.set_request_result(0);
    packet.set_user_data(9);
    packet.set_name("Lab-Mac-07");
    packet.set_comment("moved");
    auto* ucg = packet.add_ucg_data();
    ucg->set_id(1001);
    ucg->set_parent_id(1);
    packet.add_ucg_status_data()->set_ucgid(1001);
    auto* moved = packet.mutable_moved_item_response()->add_items();
    moved->set_id(1001);
    moved->set_pid(1);
    auto* deleted = packet.mutable_delete_item_response()->add_items();
    deleted->set_id(1002);
    deleted->set_type(1);
    auto* association = packet.mutable_associations()->add_associations();
    association->set_fileset_or_group_id(77);
    association->set_user_id(1001);
    packet.mutable_fileset_data()->set_itemid(77);
    packet.set_payload(hexBytes("08 01"));
    packet.set_previous_payload(hexBytes("08 02"));
    packet.set_serialormacstr("C02XYZ123");
    expectSameAsProtoc("change_packet_all_fields.txtpb", packet);
    EXPECT_EQ(wireFieldNumbers(packet.SerializeAsString()),
              concat({{3, 4, 6, 7, 8, 9, 10, 11, 12, 13}, range(20, 26), {30, 32}}));
}

TEST(ServerSchemaEncoding, ObjectKeyWithoutIdWritesOnlyType)
{
    gpb_server::ObjectKey key;
    key.set_objecttype(5);
    EXPECT_EQ(key.objectid(), 0u);
    expectSameAsProtoc("object_key_type_only.txtpb", key);
    EXPECT_EQ(toHex(key.SerializeAsString()), "10 05");

    // A packet holding a key without objectType fails as a whole.
    const google::protobuf::LogSilencer quiet;
    gpb_server::ChangePacket packet;
    gpb_server::ChangePacket source;
    source.set_change_type(gpb_server::HXS_CHANGE_USER);
    source.mutable_objectid()->set_objectid(9);
    EXPECT_FALSE(packet.ParseFromString(source.SerializePartialAsString()));
    // Absent key reads as the default key.
    EXPECT_EQ(gpb_server::ChangePacket().objectid().objecttype(), 0u);
    EXPECT_EQ(gpb_server::ChangePacket().objectid().objectid(), 0u);
}

TEST(ServerSchemaEncoding, RepeatedIntegersAreUnpackedAndPackedIsRead)
{
    gpb_server::IDList ids;
    ids.add_ids(1);
    ids.add_ids(300);
    ids.add_ids(std::numeric_limits<uint64_t>::max());
    expectSameAsProtoc("id_list_unpacked.txtpb", ids);
    EXPECT_EQ(toHex(ids.SerializeAsString()), "08 01 08 ac 02 08 ff ff ff ff ff ff ff ff ff 01");

    gpb_server::Association association;
    association.set_fileset_or_group_id(77);
    association.set_user_id(1001);
    association.add_pinned_fileset_revisions(3);
    association.add_pinned_fileset_revisions(4);
    association.add_windrvfsids(9);
    expectSameAsProtoc("association_repeated_revisions.txtpb", association);
    EXPECT_EQ(toHex(association.SerializeAsString()), "10 4d 18 e9 07 68 09 a8 01 03 a8 01 04");

    // The packed form of the same lists.
    gpb_server::IDList packedIds;
    ASSERT_TRUE(packedIds.ParseFromString(hexBytes("0a 03 01 ac 02")));
    ASSERT_EQ(packedIds.ids_size(), 2);
    EXPECT_EQ(packedIds.ids(1), 300u);
    gpb_server::Association packed;
    ASSERT_TRUE(packed.ParseFromString(hexBytes("10 4d 18 e9 07 6a 01 09 aa 01 02 03 04")));
    ASSERT_EQ(packed.pinned_fileset_revisions_size(), 2);
    EXPECT_EQ(packed.pinned_fileset_revisions(0), 3u);
    EXPECT_EQ(packed.pinned_fileset_revisions(1), 4u);
    ASSERT_EQ(packed.windrvfsids_size(), 1);
    EXPECT_EQ(packed.SerializeAsString(), association.SerializeAsString());
}

TEST(ServerSchemaEncoding, FilesetPropertiesRequest)
{
    gpb_server::FilesetPropertiesList request;
    for (auto [id, version] : {std::pair<uint32_t, uint32_t>{501, 3}, {502, 1}}) {
        auto* entry = request.add_fs_property();
        entry->set_id(id);
        entry->set_version(version);
        entry->set_plist_data("0");
        entry->set_found(false);
    }
    expectSameAsProtoc("fileset_properties_request.txtpb", request);
    // One entry: id 501, version 3, plist_data the byte 0x30, found false; no askAgainLater.
    EXPECT_EQ(toHex(request.fs_property(0).SerializeAsString()), "08 f5 03 10 03 1a 01 30 20 00");
    EXPECT_FALSE(request.fs_property(0).has_askagainlater());

    gpb_server::FilesetPropertiesList empty;
    EXPECT_TRUE(empty.ParseFromString(std::string()));
    EXPECT_TRUE(empty.IsInitialized());
    EXPECT_EQ(empty.fs_property_size(), 0);
}

TEST(ServerSchemaEncoding, FileFolderInfoWritesFieldsByNumber)
{
    gpb_server::FileFolderInfo info;
    info.set_id(12);
    info.set_name("Install.pkg");
    info.set_comment("installer");
    info.set_fileset_id(77);
    info.set_parent_id(3);
    info.set_type(2);
    info.set_fileset_revision(78);
    info.set_halvex_flags(1);
    info.set_finder_flags(2);
    info.set_unix_group(80);
    info.set_unix_owner(0);
    info.set_unix_mode(0644);
    info.set_mac_file_type(0x54455854); // 'TEXT'
    info.set_mac_creator(0x3F3F3F3F);   // '????'
    info.set_creation_date(1600000000);
    info.set_modification_date(1600000100);
    info.set_data_size(123456);
    info.set_resource_size(0);
    info.set_data_crc(0xDEADBEEF);
    info.set_resource_crc(0);
    info.set_security_descriptor(hexBytes("01 02"));
    expectSameAsProtoc("file_folder_info_all_fields.txtpb", info);
    EXPECT_EQ(wireFieldNumbers(info.SerializeAsString()), concat({range(1, 8), {10, 11}, range(20, 29), {50}}));
}

TEST(ServerSchemaEncoding, NegativeSignedFieldsTakeTenByteVarints)
{
    gpb_server::PermissionsItem item;
    item.set_id(1);
    item.set_perms(-1);
    expectSameAsProtoc("permissions_item_negative.txtpb", item);
    EXPECT_EQ(toHex(item.SerializeAsString()), "08 01 10 ff ff ff ff ff ff ff ff ff 01");

    gpb_server::AdminAnswer answer;
    answer.set_requesttype(gpb_server::HXS_ADMIN_GET_LOGFILE);
    answer.set_datasize(-1);
    answer.set_result(-2);
    expectSameAsProtoc("admin_answer_negative_sizes.txtpb", answer);
    EXPECT_EQ(toHex(answer.SerializeAsString()),
              "08 11 10 ff ff ff ff ff ff ff ff ff 01 18 fe ff ff ff ff ff ff ff ff 01");

    gpb_server::AdminRequest request;
    request.set_requesttype(gpb_server::HXS_ADMIN_REQUEST_LOGON);
    request.set_additionalbytes(-1);
    expectSameAsProtoc("admin_request_negative_additional_bytes.txtpb", request);
    EXPECT_EQ(request.ByteSizeLong(), 2u + 11u);
}

TEST(ServerSchemaEncoding, AdminAnswerWithTypeOnlyIsTwoBytes)
{
    gpb_server::AdminAnswer answer;
    answer.set_requesttype(gpb_server::HXS_CONVERT_SG_TO_STANDARD);
    expectSameAsProtoc("admin_answer_type_only.txtpb", answer);
    EXPECT_EQ(toHex(answer.SerializeAsString()), "08 6d");
}

TEST(ServerSchemaEncoding, AdminRequestAtLargestEncodingStaysSmall)
{
    gpb_server::AdminRequest request;
    request.set_requesttype(gpb_server::HXS_SET_UNSHARED_FOLDER_ATTRIBUTES);
    request.set_additionalbytes(-1);
    const size_t header = request.ByteSizeLong();
    const uint64_t largest = std::numeric_limits<uint64_t>::max();
    request.set_datafield1(largest);
    request.set_datafield2(largest);
    request.set_datafield3(largest);
    request.set_datafield4(largest);
    request.set_datafield5(largest);
    request.set_datafield6(largest);
    request.set_datafield7(largest);
    request.set_datafield8(largest);
    request.set_datafield9(largest);
    EXPECT_EQ(request.ByteSizeLong() - header, 99u);
    EXPECT_LT(request.ByteSizeLong(), 1000u);

    // Only the key value can make a request long: 1000 bytes in all.
    request.set_adminkeyvalue(std::string(1000 - request.ByteSizeLong() - 3, 'k'));
    EXPECT_EQ(request.ByteSizeLong(), 1000u);
    gpb_server::AdminRequest parsed;
    EXPECT_TRUE(parsed.ParseFromString(request.SerializeAsString()));
}

TEST(ServerSchemaEncoding, AuditRecordsWriteOnlyWhatIsSet)
{
    gpb_server::AuditChangePacket entry;
    entry.mutable_packet()->set_change_type(gpb_server::HXS_ADMIN_SET_PREFERENCES);
    expectSameAsProtoc("audit_change_packet_packet_only.txtpb", entry);
    EXPECT_EQ(toHex(entry.SerializeAsString()), "0a 02 18 04");

    gpb_server::AuditScript script;
    script.set_type("postflight");
    script.set_id(44);
    script.add_arguments("-v");
    script.add_arguments("");
    script.add_arguments("--force");
    EXPECT_TRUE(script.wait());
    EXPECT_FALSE(script.dos_window());
    EXPECT_FALSE(script.has_wait());
    EXPECT_FALSE(script.has_dos_window());
    expectSameAsProtoc("audit_script_arguments.txtpb", script);
    EXPECT_EQ(wireFieldNumbers(script.SerializeAsString()), (std::vector<int>{1, 2, 7, 7, 7}));
    gpb_server::AuditScript parsed;
    ASSERT_TRUE(parsed.ParseFromString(script.SerializeAsString()));
    ASSERT_EQ(parsed.arguments_size(), 3);
    EXPECT_EQ(parsed.arguments(1), "");
    EXPECT_EQ(parsed.arguments(2), "--force");
}

// Each section of the fixture is one message in text form, marked complete or incomplete.
// protoc must agree about the required fields, and our parser must refuse exactly the
// incomplete ones while a partial parse keeps every byte.
TEST(ServerSchemaEncoding, RequiredFieldsAgreeWithProtoc)
{
    const QByteArray fixture = hxtest::readTestData(QStringLiteral("hx_gpb/testdata/required_fields.txtpb"));
    ASSERT_FALSE(fixture.isEmpty());
    struct Case {
        QString type;
        bool complete = false;
        QString title;
        QByteArray text;
    };
    std::vector<Case> cases;
    for (const QByteArray& line : fixture.split('\n')) {
        if (line.startsWith("## ")) {
            const QString header = QString::fromUtf8(line.mid(3));
            const int colon = header.indexOf(QLatin1Char(':'));
            const QStringList words = header.left(colon).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ASSERT_EQ(words.size(), 2) << line.toStdString();
            ASSERT_TRUE(words[1] == QLatin1String("complete") || words[1] == QLatin1String("incomplete"));
            cases.push_back({words[0], words[1] == QLatin1String("complete"), header.mid(colon + 1).trimmed(), {}});
        } else if (!cases.empty() && !line.startsWith('#')) {
            cases.back().text += line + '\n';
        }
    }
    ASSERT_GT(cases.size(), 50u);

    const google::protobuf::LogSilencer quiet; // refused parses are expected here
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.type + QStringLiteral(": ") + c.title).toStdString());
        const auto* descriptor = pool->FindMessageTypeByName(c.type.toStdString());
        ASSERT_NE(descriptor, nullptr);
        const QString proto = QStringLiteral("halvex/hx_gpb/") + QString::fromStdString(descriptor->file()->name()).section(QLatin1Char('/'), -1);
        const auto encoded = protoc(proto, c.type, c.text);
        ASSERT_TRUE(encoded.ok) << encoded.messages.toStdString();
        EXPECT_EQ(encoded.missingRequired(), !c.complete) << encoded.messages.toStdString();

        std::unique_ptr<google::protobuf::Message> message(
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
        EXPECT_EQ(message->ParseFromString(encoded.bytes), c.complete);
        message->Clear();
        ASSERT_TRUE(message->ParsePartialFromString(encoded.bytes));
        EXPECT_EQ(message->IsInitialized(), c.complete);
        EXPECT_EQ(toHex(message->SerializePartialAsString()), toHex(encoded.bytes));
    }
}
