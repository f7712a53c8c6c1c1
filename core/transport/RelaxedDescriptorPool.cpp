/*
 * Turns JSON into protobuf binary using schemas copied into a private descriptor pool. The static
 * entry point forwards to a single Pool, which on first use of a message's file copies that file
 * and its imports, loosens the copies and builds them; the resolver then finds the type in that
 * pool by name. One mutex covers the whole call.
 */
#include "core/transport/RelaxedDescriptorPool.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/util/type_resolver.h>
#include <google/protobuf/util/type_resolver_util.h>

#include <memory>
#include <mutex>
#include <set>

namespace gp = google::protobuf;

namespace HX {

namespace {

const char kTypeUrlPrefix[] = "type.googleapis.com";

// Works on the copied schema only and recurses, as nested messages carry their own required
// fields.
void relax(gp::DescriptorProto& message)
{
    for (gp::FieldDescriptorProto& field : *message.mutable_field()) {
        if (field.label() == gp::FieldDescriptorProto::LABEL_REQUIRED)
            field.set_label(gp::FieldDescriptorProto::LABEL_OPTIONAL);
    }
    for (gp::DescriptorProto& nested : *message.mutable_nested_type())
        relax(nested);
}

class Pool {
public:
    gp::util::Status jsonToBinary(const gp::Descriptor* type, const QByteArray& json,
                                  const gp::util::JsonParseOptions& options, std::string* binary)
    {
        // One lock for building and reading: the pool is not safe to read while it grows.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!add(type->file()))
            return gp::util::Status(gp::util::StatusCode::kInternal, "schema file could not be copied");
        // The full name is all that links the caller's type to its relaxed copy.
        return gp::util::JsonToBinaryString(resolver_.get(), std::string(kTypeUrlPrefix) + "/" + type->full_name(),
                                            gp::StringPiece(json.constData(), size_t(json.size())), binary, options);
    }

private:
    bool add(const gp::FileDescriptor* file)
    {
        if (added_.count(file->name()))
            return true;
        // Imports go in first, because BuildFile refuses a file whose dependencies the pool does
        // not hold.
        for (int i = 0; i < file->dependency_count(); ++i) {
            if (!add(file->dependency(i)))
                return false;
        }
        gp::FileDescriptorProto proto;
        file->CopyTo(&proto);
        for (gp::DescriptorProto& message : *proto.mutable_message_type())
            relax(message);
        if (!pool_.BuildFile(proto))
            return false;
        // Recorded only after success, so a file that failed is tried again at the next call.
        added_.insert(file->name());
        return true;
    }

    std::mutex mutex_;
    gp::DescriptorPool pool_;
    std::set<std::string> added_;
    // Declared after pool_, whose address it keeps, so it is destroyed first.
    std::unique_ptr<gp::util::TypeResolver> resolver_ {
        gp::util::NewTypeResolverForDescriptorPool(kTypeUrlPrefix, &pool_)};
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

} // namespace

gp::util::Status RelaxedDescriptorPool::jsonToBinary(const gp::Descriptor* type, const QByteArray& json,
                                                     const gp::util::JsonParseOptions& options, std::string* binary)
{
    return pool().jsonToBinary(type, json, options, binary);
}

} // namespace HX
