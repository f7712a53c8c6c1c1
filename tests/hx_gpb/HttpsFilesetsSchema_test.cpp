#include "support/DescriptorTable.h"
#include "support/ProtocEncode.h"

#include "halvex/hx_gpb/HttpsFilesets.pb.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

namespace {
std::string golden(const char* fixture, const char* type)
{
    QByteArray encoded;
    QString error;
    EXPECT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/HttpsFilesets.proto"), QLatin1String(type),
                                     hxtest::readTestData(QStringLiteral("hx_gpb/testdata/") + QLatin1String(fixture)),
                                     &encoded, &error))
        << qPrintable(error);
    return encoded.toStdString();
}
} // namespace

TEST(HttpsFilesetsSchema, FileHeader)
{
    const auto* file = gpb_https_filesets::Index::descriptor()->file();
    EXPECT_EQ(file->name(), "halvex/hx_gpb/HttpsFilesets.proto");
    EXPECT_EQ(file->package(), "gpb_https_filesets");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_TRUE(file->options().has_cc_enable_arenas());
    EXPECT_TRUE(file->options().cc_enable_arenas());
    EXPECT_FALSE(file->options().has_optimize_for());
    const std::vector<std::string> order = {"FileIndexEntry", "DataIndexEntry", "Index",
        "RevisionMetadataRequestItem", "RevisionMetadataRequest", "RevisionMetadata", "RevisionMetadataList"};
    ASSERT_EQ(file->message_type_count(), static_cast<int>(order.size()));
    for (int i = 0; i < file->message_type_count(); ++i)
        EXPECT_EQ(file->message_type(i)->name(), order[static_cast<size_t>(i)]);
    ASSERT_EQ(file->enum_type_count(), 1);
}

TEST(HttpsFilesetsSchema, DescriptorsMatchTables)
{
    // FileIndexEntry
    hxtest::expectFields(gpb_https_filesets::FileIndexEntry::descriptor(), {
        {1, "file_id", "", "uint32", ""},
        {2, "compressed_data_size", "", "uint64", ""},
        {3, "compressed_resource_size", "", "uint64", ""},
    });
    // DataIndexEntry
    hxtest::expectFields(gpb_https_filesets::DataIndexEntry::descriptor(), {
        {1, "entries", "repeated", "FileIndexEntry", ""},
        {2, "data_suffix", "", "uint32", ""},
    });
    // Index
    hxtest::expectFields(gpb_https_filesets::Index::descriptor(), {
        {1, "entries", "repeated", "DataIndexEntry", ""},
    });
    // RevisionMetadataRequestItem
    hxtest::expectFields(gpb_https_filesets::RevisionMetadataRequestItem::descriptor(), {
        {1, "revision_id", "", "uint32", ""},
        {2, "version", "", "uint32", ""},
    });
    // RevisionMetadataRequest
    hxtest::expectFields(gpb_https_filesets::RevisionMetadataRequest::descriptor(), {
        {1, "items", "repeated", "RevisionMetadataRequestItem", ""},
    });
    // RevisionMetadata
    hxtest::expectFields(gpb_https_filesets::RevisionMetadata::descriptor(), {
        {1, "status", "", "Status", ""},
        {2, "revision_id", "", "uint32", ""},
        {3, "fileset_version", "", "uint32", ""},
        {4, "fileset_container_url", "", "string", ""},
        {5, "index_url", "", "string", ""},
        {6, "data_url", "repeated", "map<uint32, string>", ""},
    });
    // RevisionMetadataList
    hxtest::expectFields(gpb_https_filesets::RevisionMetadataList::descriptor(), {
        {1, "items", "repeated", "RevisionMetadata", ""},
    });
    // Status
    hxtest::expectEnum(gpb_https_filesets::Status_descriptor(), {
        {0, "Success"}, {1, "NotFound"}, {2, "Error"}, {3, "Queued"},
    });
    // The map's entry type.
    const auto* entry = gpb_https_filesets::RevisionMetadata::descriptor()->FindNestedTypeByName("DataUrlEntry");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->options().map_entry());
    hxtest::expectFields(entry, {
        {1, "key", "", "uint32", ""},
        {2, "value", "", "string", ""},
    });
}

TEST(HttpsFilesetsSchema, IndexMatchesProtocEncoding)
{
    gpb_https_filesets::Index index;
    auto* blob0 = index.add_entries();
    auto* a = blob0->add_entries();
    a->set_file_id(1);
    a->set_compressed_data_size(10);
    a->set_compressed_resource_size(5);
    auto* b = blob0->add_entries();
    b->set_file_id(2);
    b->set_compressed_data_size(7);
    blob0->set_data_suffix(0);
    auto* blob1 = index.add_entries();
    blob1->add_entries()->set_file_id(3);
    blob1->set_data_suffix(1);
    const std::string bytes = golden("https_index.txtpb", "gpb_https_filesets.Index");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(index.SerializeAsString(), bytes);
    gpb_https_filesets::Index parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    EXPECT_EQ(parsed.entries(1).entries(0).compressed_data_size(), 0u);
}

TEST(HttpsFilesetsSchema, MetadataListMatchesProtocEncoding)
{
    const std::string bytes = golden("revision_metadata_list.txtpb", "gpb_https_filesets.RevisionMetadataList");
    ASSERT_FALSE(bytes.empty());
    gpb_https_filesets::RevisionMetadataList parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    ASSERT_EQ(parsed.items_size(), 2);
    const auto& ready = parsed.items(0);
    // Status 0 is not on the wire and reads Success.
    EXPECT_EQ(ready.status(), gpb_https_filesets::Success);
    EXPECT_EQ(ready.revision_id(), 501u);
    EXPECT_EQ(ready.index_url(), "https://files.example.com/501/3/index");
    ASSERT_EQ(ready.data_url().size(), 2u);
    EXPECT_EQ(ready.data_url().at(1), "https://files.example.com/501/3/data1");
    EXPECT_EQ(parsed.items(1).status(), gpb_https_filesets::NotFound);

    // Map entries come out in key order with deterministic serialisation, as in the fixture.
    gpb_https_filesets::RevisionMetadataList list;
    auto* item = list.add_items();
    item->set_revision_id(501);
    item->set_fileset_version(3);
    item->set_fileset_container_url("https://files.example.com/501/3/container");
    item->set_index_url("https://files.example.com/501/3/index");
    (*item->mutable_data_url())[1] = "https://files.example.com/501/3/data1";
    (*item->mutable_data_url())[0] = "https://files.example.com/501/3/data0";
    auto* missing = list.add_items();
    missing->set_status(gpb_https_filesets::NotFound);
    missing->set_revision_id(502);
    missing->set_fileset_version(1);
    std::string out;
    {
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        ASSERT_TRUE(list.SerializeToCodedStream(&coded));
    }
    EXPECT_EQ(out, bytes);
}

TEST(HttpsFilesetsSchema, RepeatedMapKeyTakesTheLastEntry)
{
    // data_url {key: 4 value: "a"} data_url {key: 4 value: "b"}
    const std::string bytes("\x32\x05\x08\x04\x12\x01" "a" "\x32\x05\x08\x04\x12\x01" "b", 14);
    gpb_https_filesets::RevisionMetadata meta;
    ASSERT_TRUE(meta.ParseFromString(bytes));
    ASSERT_EQ(meta.data_url().size(), 1u);
    EXPECT_EQ(meta.data_url().at(4), "b");
}

TEST(HttpsFilesetsSchema, InvalidUtf8FailsTheParse)
{
    // index_url with the lone byte 0xFF
    const std::string bytes("\x2a\x01\xff", 3);
    gpb_https_filesets::RevisionMetadata meta;
    EXPECT_FALSE(meta.ParseFromString(bytes));
}
