#pragma once
// A membership service for tests: UUIDs of ids, security identifiers of UUIDs and the ids
// behind UUIDs, all set here. Installed while it lives (construct with install = false to use
// it directly). The values are not locked: set them before the code under test runs.

#include "core/platform/Membership.h"

#include <QHash>
#include <QPair>

namespace hxtest {

class FakeMembership : public HX::Membership {
public:
    explicit FakeMembership(bool install = true);
    ~FakeMembership() override;

    // Gives the id both ways: its UUID and the UUID's id.
    void addIdentity(uint32_t id, HX::IdentityKind kind, const QByteArray& uuid);
    void addSid(const QByteArray& uuid, const HX::SecurityIdentifier& sid) { sids.insert(uuid, sid); }

    QHash<QPair<uint32_t, int>, QByteArray> uuids;
    QHash<QByteArray, HX::SecurityIdentifier> sids;
    QHash<QByteArray, HX::IdentityId> ids;

    std::optional<QByteArray> uuidOfId(uint32_t id, HX::IdentityKind kind) override;
    std::optional<HX::SecurityIdentifier> sidOfUuid(const QByteArray& uuid) override;
    std::optional<HX::IdentityId> idOfUuid(const QByteArray& uuid) override;

private:
    bool m_installed;
};

} // namespace hxtest
