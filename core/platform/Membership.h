#pragma once
// The membership service: the identity UUIDs of user and group ids, the Windows-style security
// identifiers the directory keeps for them, and the way back from a UUID to an id. On Linux
// every id has the UUID macOS gives ids without a directory record (a fixed prefix followed
// by the id), and no identity has a security identifier. Production code uses the native
// implementation; tests install a fake.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace HX {

enum class IdentityKind { User, Group };

struct SecurityIdentifier {
    uint8_t revision = 1;
    uint64_t authority = 0; // 48 bits
    QList<uint32_t> subAuthorities;
};

struct IdentityId {
    uint32_t id = 0;
    IdentityKind kind = IdentityKind::User;
};

// Implementations are safe to call from any thread.
class Membership {
public:
    virtual ~Membership() = default;
    // The 16 UUID bytes; no value when the id has no identity.
    virtual std::optional<QByteArray> uuidOfId(uint32_t id, IdentityKind kind) = 0;
    // No value when the directory keeps no security identifier for the identity.
    virtual std::optional<SecurityIdentifier> sidOfUuid(const QByteArray& uuid) = 0;
    // No value when the UUID names no user or group.
    virtual std::optional<IdentityId> idOfUuid(const QByteArray& uuid) = 0;
};

Membership& membership();
Membership& nativeMembership();
// Tests only: install a service (not owned; nullptr goes back to the native one).
void installMembership(Membership* service);

} // namespace HX
