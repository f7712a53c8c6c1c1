#pragma once
// Reference to one object of the administration model (a device, a fileset, a deployment, ...)
// or to one of the console's shared views and dialogs (type "virtual"): the key of edit locks
// and of the objects named in change packets. Its restriction resource text ("device:42",
// "model_revert") is the form the server's lock resource uses. A small value.

#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>

class QTextStream;

namespace gpb_server {
class ObjectKey;
}

class ObjectKey {
public:
    enum ObjectType : std::uint32_t {
        NoType = 0,
        Device = 1,
        Association = 2,
        AdminUniqueId = 4,
        Virtual = 5,
        Fileset = 7,
        File = 8,
        Folder = 9,
        FilesetGroup = 10,
        FilesetRevision = 11,
        Deployment = 12,
        DepProfile = 13,
        Report = 14,
        Workflow = 15,
    };

    std::uint32_t type = NoType;
    std::uint64_t id = 0;

    ObjectKey() = default;
    ObjectKey(std::uint32_t type, std::uint64_t id) : type(type), id(id) {}
    explicit ObjectKey(const gpb_server::ObjectKey& message);

    QString objectTypeToString() const;
    // A virtual key as its bare name; every other key as "<type text>:<id>".
    QString toRestrictionResource() const;
    // Type 0, id 0 for a text that names nothing.
    static ObjectKey fromRestrictionResource(const QString& text);
    // Whether an edit lock on this object holds back model updates.
    bool blocksModelUpdateWhenLocked() const;

    bool operator==(const ObjectKey& other) const { return type == other.type && id == other.id; }
    bool operator!=(const ObjectKey& other) const { return !(*this == other); }
    bool operator<(const ObjectKey& other) const
    {
        return type != other.type ? type < other.type : id < other.id;
    }
};

// A virtual id: the 32-bit two's-complement form of a small negative number, zero-extended.
constexpr std::uint64_t virtualObjectId(std::int32_t value)
{
    return std::uint64_t(std::uint32_t(value));
}

// The virtual keys the console knows, in their fixed order (-6 is none of them).
extern const std::array<ObjectKey, 11> virtualKeys;

// The type's text; "?" for a type without one.
QString objectType(std::uint32_t type);
// The name of a named virtual key; "<unknown>" for every other key.
const char* lockObjectIDToString(const ObjectKey& key);
// "<type text>:<id>", a virtual key with its name: "virtual:model_revert".
QTextStream& operator<<(QTextStream& stream, const ObjectKey& key);

Q_DECLARE_METATYPE(ObjectKey)
