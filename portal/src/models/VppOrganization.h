#pragma once
// One organisation of the App Store invitations answer.
// Immutable values; fromJson throws MessageFormatError for what it cannot read.

#include <QString>
#include <QVariantMap>

struct VppOrganization {
    QString organizationName;
    QString inviteUrl;

    static VppOrganization fromJson(const QVariantMap& json);
    bool operator==(const VppOrganization&) const = default;
};
