/*
 * Converts between ids and UUIDs by arithmetic alone, without looking up any account, so even an
 * id that nobody has gets a UUID. The same two prefixes serve both directions.
 */
#include "core/platform/Membership.h"

#include <QtEndian>

namespace HX {
namespace {

// The first twelve bytes of the UUIDs of ids that no directory record names.
const QByteArray kUserPrefix = QByteArray::fromHex("FFFFEEEEDDDDCCCCBBBBAAAA");
const QByteArray kGroupPrefix = QByteArray::fromHex("ABCDEFABCDEFABCDEFABCDEF");

class LinuxMembership : public Membership {
public:
    std::optional<QByteArray> uuidOfId(uint32_t id, IdentityKind kind) override
    {
        QByteArray uuid = kind == IdentityKind::User ? kUserPrefix : kGroupPrefix;
        char tail[4];
        // The high byte comes first whatever the processor's byte order: user id 501 (0x1F5) ends
        // its UUID in 00 00 01 F5.
        qToBigEndian(id, tail);
        uuid.append(tail, 4);
        return uuid;
    }

    std::optional<SecurityIdentifier> sidOfUuid(const QByteArray&) override { return std::nullopt; }

    std::optional<IdentityId> idOfUuid(const QByteArray& uuid) override
    {
        // Must come before the read below, which takes bytes 12 to 15 without checking the length.
        if (uuid.size() != 16)
            return std::nullopt;
        const uint32_t id = qFromBigEndian<uint32_t>(uuid.constData() + 12);
        if (uuid.startsWith(kUserPrefix))
            return IdentityId{id, IdentityKind::User};
        if (uuid.startsWith(kGroupPrefix))
            return IdentityId{id, IdentityKind::Group};
        return std::nullopt;
    }
};

} // namespace

Membership& nativeMembership()
{
    static LinuxMembership service;
    return service;
}

} // namespace HX
