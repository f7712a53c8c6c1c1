#pragma once
// A process-wide copy of message schemas with every required field made optional. The
// library's JSON parser refuses a message lacking a required field; parsing JSON against
// the relaxed copy, then the binary form partially into the real type, tolerates it (the
// wire form is the same for both).

#include <google/protobuf/util/json_util.h>

#include <QByteArray>

#include <string>

namespace google::protobuf {
class Descriptor;
}

namespace HX {

class RelaxedDescriptorPool {
public:
    // The binary form of `json` read as `type` with required fields not enforced. Safe from
    // any thread; the relaxed copy of a schema file is built on its first use.
    static google::protobuf::util::Status jsonToBinary(const google::protobuf::Descriptor* type,
                                                       const QByteArray& json,
                                                       const google::protobuf::util::JsonParseOptions& options,
                                                       std::string* binary);
};

} // namespace HX
