/*
 * Turns protobuf descriptors into the text used in the expected tables and compares the two by
 * position. The field check gets its label, type and default columns from the helpers above it,
 * while number and name are compared directly. Differences are gtest expectations, so one run
 * reports every differing row it reaches.
 */
#include "support/DescriptorTable.h"

#include <gtest/gtest.h>

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;

namespace hxtest {
namespace {
std::string relativeName(const std::string& fullName, const std::string& ownPackage)
{
    // The dot keeps a package from matching a longer one: with package hx, hx.Job becomes Job but
    // hxtra.Job stays whole.
    const std::string prefix = ownPackage + ".";
    if (!ownPackage.empty() && fullName.rfind(prefix, 0) == 0)
        return fullName.substr(prefix.size());
    return fullName;
}

std::string labelText(const FieldDescriptor* field)
{
    if (field->is_repeated())
        return "repeated";
    if (field->is_required())
        return "required";
    // A proto3 field written with the optional keyword falls through to "optional"; a plain
    // singular one has no label.
    if (field->file()->syntax() == google::protobuf::FileDescriptor::SYNTAX_PROTO3
        && !field->has_optional_keyword())
        return "";
    return "optional";
}
} // namespace

std::string fieldTypeText(const FieldDescriptor* field)
{
    const std::string& pkg = field->containing_type()->file()->package();
    // Must come before the switch: a map field is a repeated message of a generated entry type,
    // whose name would be shown instead. Entry field 0 is the key and field 1 the value, giving
    // for example map<string, int32>.
    if (field->is_map()) {
        const Descriptor* entry = field->message_type();
        return "map<" + fieldTypeText(entry->field(0)) + ", " + fieldTypeText(entry->field(1)) + ">";
    }
    switch (field->type()) {
    case FieldDescriptor::TYPE_MESSAGE:
    case FieldDescriptor::TYPE_GROUP:
        return relativeName(field->message_type()->full_name(), pkg);
    case FieldDescriptor::TYPE_ENUM:
        return relativeName(field->enum_type()->full_name(), pkg);
    default:
        return FieldDescriptor::TypeName(field->type());
    }
}

std::string fieldDefaultText(const FieldDescriptor* field)
{
    // Only a declared default counts, not the implicit zero or empty value.
    if (!field->has_default_value())
        return "";
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: return std::to_string(field->default_value_int32());
    case FieldDescriptor::CPPTYPE_INT64: return std::to_string(field->default_value_int64());
    case FieldDescriptor::CPPTYPE_UINT32: return std::to_string(field->default_value_uint32());
    case FieldDescriptor::CPPTYPE_UINT64: return std::to_string(field->default_value_uint64());
    case FieldDescriptor::CPPTYPE_DOUBLE: {
        // std::to_string writes six decimals, so a default of 0.5 must stand in the table as
        // 0.500000.
        std::string s = std::to_string(field->default_value_double());
        return s;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: return std::to_string(field->default_value_float());
    case FieldDescriptor::CPPTYPE_BOOL: return field->default_value_bool() ? "true" : "false";
    case FieldDescriptor::CPPTYPE_ENUM: return field->default_value_enum()->name();
    case FieldDescriptor::CPPTYPE_STRING:
        // An explicit empty default is shown as two quotes so it differs from "no default".
        return field->default_value_string().empty() ? "\"\"" : field->default_value_string();
    default: return "?";
    }
}

void expectFields(const Descriptor* message, const std::vector<FieldRow>& rows)
{
    // A fatal assertion returns from this function only; the calling test goes on.
    ASSERT_NE(message, nullptr);
    const int count = message->field_count();
    EXPECT_EQ(count, static_cast<int>(rows.size())) << message->full_name() << ": field count";
    // Stops at the shorter side, since the count check has already reported the difference. A
    // field missing in the middle shifts the later ones, so the rows after it fail too.
    for (int i = 0; i < count && i < static_cast<int>(rows.size()); ++i) {
        const FieldDescriptor* f = message->field(i);
        const FieldRow& row = rows[static_cast<size_t>(i)];
        const std::string where = message->full_name() + " row " + std::to_string(i + 1) + " (" + row.name + ")";
        EXPECT_EQ(f->number(), row.number) << where;
        EXPECT_EQ(f->name(), row.name) << where;
        EXPECT_EQ(labelText(f), row.label) << where;
        EXPECT_EQ(fieldTypeText(f), row.type) << where;
        EXPECT_EQ(fieldDefaultText(f), row.deflt) << where;
    }
}

void expectEnum(const EnumDescriptor* en, const std::vector<EnumRow>& rows)
{
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(en->value_count(), static_cast<int>(rows.size())) << en->full_name() << ": value count";
    for (int i = 0; i < en->value_count() && i < static_cast<int>(rows.size()); ++i) {
        // Taken by position, not looked up by number, so aliases sharing a number are each
        // checked.
        const auto* v = en->value(i);
        const EnumRow& row = rows[static_cast<size_t>(i)];
        EXPECT_EQ(v->number(), row.number) << en->full_name() << " value " << row.name;
        EXPECT_EQ(v->name(), row.name) << en->full_name() << " value " << i + 1;
    }
}

} // namespace hxtest
