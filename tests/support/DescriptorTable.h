#pragma once
// Compares a generated message's descriptor with a table transcribed from the schema
// tables, so a transcription slip in a .proto file shows as one failing row.

#include <google/protobuf/descriptor.h>

#include <string>
#include <vector>

namespace hxtest {

struct FieldRow {
    int number;
    std::string name;
    std::string label;   // "required", "optional", "repeated" ("" for proto3 singular)
    std::string type;    // scalar name, or message/enum name (package-relative in its own package)
    std::string deflt;   // declared default as text ("" = none declared); strings given bare
};

struct EnumRow {
    int number;
    std::string name;
};

// Adds a gtest failure for every row that differs, in declaration order, and for extra/missing fields.
void expectFields(const google::protobuf::Descriptor* message, const std::vector<FieldRow>& rows);
void expectEnum(const google::protobuf::EnumDescriptor* en, const std::vector<EnumRow>& rows);

// The type column of a field as the tables write it.
std::string fieldTypeText(const google::protobuf::FieldDescriptor* field);
std::string fieldDefaultText(const google::protobuf::FieldDescriptor* field);

} // namespace hxtest
