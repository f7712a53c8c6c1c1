/*
 * Pins the printer schema in two ways: its descriptor is compared with literal tables of numbers,
 * labels and types, and its encoding with bytes that protoc makes from text fixtures. protocBytes
 * supplies the protoc side, and the hex form of both sides makes a mismatch readable. The last
 * test covers what unset fields read as. A change to the schema therefore has to be made in the
 * tables, the fixtures and the setters together.
 */
#include "support/DescriptorTable.h"
#include "support/ProtocEncode.h"
#include "support/SchemaWire.h"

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
    // ASSERT, because the two lookups by index below need both messages to exist.
    ASSERT_EQ(file->message_type_count(), 2);
    EXPECT_EQ(file->message_type(0)->name(), "CupsPrinterOption");
    EXPECT_EQ(file->message_type(1)->name(), "CupsPrinter");
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* message = file->message_type(i);
        EXPECT_EQ(message->extension_range_count(), 0);
        // Zero bytes of options means that no field carries an explicit setting such as packed or
        // deprecated.
        for (int f = 0; f < message->field_count(); ++f)
            EXPECT_EQ(message->field(f)->options().ByteSizeLong(), 0u) << message->field(f)->name();
    }

    hxtest::expectFields(gpb_policies::CupsPrinterOption::descriptor(), {
        {1, "name", "optional", "string", ""},
        {2, "value", "optional", "string", ""},
    });
    // The numbers are not contiguous: 5 and 7 to 9 are unused, so position in this table is not
    // the field number.
    hxtest::expectFields(gpb_policies::CupsPrinter::descriptor(), {
        {1, "name", "required", "string", ""},
        {2, "instance", "optional", "string", ""},
        {3, "is_default", "optional", "bool", ""},
        {4, "num_options", "optional", "uint32", ""},
        {6, "ppd", "optional", "bytes", ""},
        {10, "options", "repeated", "CupsPrinterOption", ""},
    });
}

namespace {
// Uses EXPECT since ASSERT cannot return from a function with a result; after a failure the caller
// still gets whatever was encoded and its comparison fails too.
std::string protocBytes(const char* fixture)
{
    QByteArray encoded;
    QString error;
    QString warnings;
    EXPECT_TRUE(hxtest::protocEncode(QStringLiteral("halvex/hx_gpb/HXPolicyMessages.proto"),
                                     QStringLiteral("gpb_policies.CupsPrinter"),
                                     hxtest::readTestData(QStringLiteral("hx_gpb/testdata/") + QLatin1String(fixture)),
                                     &encoded, &error, &warnings))
        << error.toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
    return encoded.toStdString();
}
} // namespace

TEST(PolicySchema, PrinterAsTheProducerMakesIt)
{
    gpb_policies::CupsPrinter printer;
    printer.set_name("Office");
    printer.set_is_default(false);
    printer.set_num_options(0);
    // 0a is field 1 with a length, 06 the six letters of Office, 18 00 is field 3 and 20 00 field
    // 4. False and 0 are written because they were set.
    EXPECT_EQ(hxtest::toHex(printer.SerializeAsString()), "0a 06 4f 66 66 69 63 65 18 00 20 00");
    EXPECT_EQ(hxtest::toHex(printer.SerializeAsString()), hxtest::toHex(protocBytes("cups_printer_producer_form.txtpb")));

    // The same object goes on, so the name set above is still part of the second encoding.
    printer.set_instance("duplex");
    printer.set_is_default(true);
    printer.set_num_options(2);
    for (auto [name, value] : {std::pair<const char*, const char*>{"sides", "two-sided-long-edge"},
                               {"media", "iso_a4_210x297mm"}}) {
        auto* option = printer.add_options();
        option->set_name(name);
        option->set_value(value);
    }
    const std::string bytes = protocBytes("cups_printer_with_options.txtpb");
    EXPECT_EQ(hxtest::toHex(printer.SerializeAsString()), hxtest::toHex(bytes));
    gpb_policies::CupsPrinter parsed;
    ASSERT_TRUE(parsed.ParseFromString(bytes));
    ASSERT_EQ(parsed.options_size(), 2);
    EXPECT_EQ(parsed.options(0).name(), "sides");
    EXPECT_EQ(parsed.options(1).value(), "iso_a4_210x297mm");
    // Field 10 appears twice because each list element is written with its own tag.
    EXPECT_EQ(hxtest::wireFieldNumbers(bytes), (std::vector<int>{1, 2, 3, 4, 10, 10}));
}

TEST(PolicySchema, PrinterWithOnlyNameReadsZeroes)
{
    gpb_policies::CupsPrinter printer;
    printer.set_name("Office");
    EXPECT_TRUE(printer.IsInitialized());
    EXPECT_FALSE(printer.is_default());
    EXPECT_EQ(printer.num_options(), 0u);
    EXPECT_EQ(printer.options_size(), 0);
    EXPECT_FALSE(printer.has_ppd());

    gpb_policies::CupsPrinterOption option;
    EXPECT_TRUE(option.IsInitialized());
    EXPECT_EQ(option.SerializeAsString(), "");
}
