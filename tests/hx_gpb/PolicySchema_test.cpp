#include "support/DescriptorTable.h"

#include "halvex/hx_gpb/HXPolicyMessages.pb.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

TEST(PolicySchema, FileAndMessagesMatchTables)
{
    const auto* file = gpb_policies::CupsPrinter::descriptor()->file();
    EXPECT_EQ(file->name(), "halvex/hx_gpb/HXPolicyMessages.proto");
    EXPECT_EQ(file->package(), "gpb_policies");
    EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->options().optimize_for(), google::protobuf::FileOptions::SPEED);
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    ASSERT_EQ(file->message_type_count(), 2);
    EXPECT_EQ(file->message_type(0)->name(), "CupsPrinterOption");
    EXPECT_EQ(file->message_type(1)->name(), "CupsPrinter");
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* message = file->message_type(i);
        EXPECT_EQ(message->extension_range_count(), 0);
        for (int f = 0; f < message->field_count(); ++f)
            EXPECT_EQ(message->field(f)->options().ByteSizeLong(), 0u) << message->field(f)->name();
    }

    hxtest::expectFields(gpb_policies::CupsPrinterOption::descriptor(), {
        {1, "name", "optional", "string", ""},
        {2, "value", "optional", "string", ""},
    });
    hxtest::expectFields(gpb_policies::CupsPrinter::descriptor(), {
        {1, "name", "required", "string", ""},
        {2, "instance", "optional", "string", ""},
        {3, "is_default", "optional", "bool", ""},
        {4, "num_options", "optional", "uint32", ""},
        {6, "ppd", "optional", "bytes", ""},
        {10, "options", "repeated", "CupsPrinterOption", ""},
    });
}
