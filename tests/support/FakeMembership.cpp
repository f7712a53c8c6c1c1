/*
 * Answers identity lookups from three separate hashes. A missing key gives no value, so a test can
 * describe an identity without a security identifier, or the reverse.
 */
#include "support/FakeMembership.h"

namespace hxtest {

FakeMembership::FakeMembership(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installMembership(this);
}

FakeMembership::~FakeMembership()
{
    if (m_installed)
        HX::installMembership(nullptr);
}

void FakeMembership::addIdentity(uint32_t id, HX::IdentityKind kind, const QByteArray& uuid)
{
    // The kind is part of the key, so the same number can have different UUIDs under two kinds.
    // Inserting replaces: if two ids share one UUID, both lead to it, but the UUID leads back to
    // the id added last.
    uuids.insert({id, int(kind)}, uuid);
    ids.insert(uuid, HX::IdentityId{id, kind});
}

std::optional<QByteArray> FakeMembership::uuidOfId(uint32_t id, HX::IdentityKind kind)
{
    const auto it = uuids.constFind({id, int(kind)});
    return it == uuids.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
}

std::optional<HX::SecurityIdentifier> FakeMembership::sidOfUuid(const QByteArray& uuid)
{
    const auto it = sids.constFind(uuid);
    return it == sids.constEnd() ? std::nullopt : std::optional<HX::SecurityIdentifier>(*it);
}

std::optional<HX::IdentityId> FakeMembership::idOfUuid(const QByteArray& uuid)
{
    const auto it = ids.constFind(uuid);
    return it == ids.constEnd() ? std::nullopt : std::optional<HX::IdentityId>(*it);
}

} // namespace hxtest
