#pragma once
// The App Store invitations of the answer to "get_users_to_invite", sorted by status.
// Immutable values; fromJson throws MessageFormatError for what it cannot read.

#include "portal/src/models/VppOrganization.h"

#include <QList>
#include <QString>
#include <QVariantMap>

struct VppInvitesModel {
    QString welcomeName;
    QList<VppOrganization> activeInvitations;      // "Registered" with an invite address
    QList<VppOrganization> retiredOrganizations;   // "Retired"

    static VppInvitesModel fromJson(const QVariantMap& json);
    bool operator==(const VppInvitesModel&) const = default;
};

const QVariantMap& emptyVppInvitesJsonData();
const VppInvitesModel& emptyVppInvites();
