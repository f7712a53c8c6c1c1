/*
 * Turns the answer map into two lists, walking "users" in order and decoding each entry through
 * VppOrganization::fromJson. One unreadable entry fails the whole answer, because nothing here
 * catches the exception. The two accessors for the empty case share one constant map and the model
 * decoded from it.
 */
#include "portal/src/models/VppInvitesModel.h"

#include "portal/src/api/desktop/JsonFields.h"
#include "portal/src/models/VariantFields.h"

using namespace VariantFields;

VppInvitesModel VppInvitesModel::fromJson(const QVariantMap& json)
{
    VppInvitesModel model;
    model.welcomeName = requiredText(json, QStringLiteral("welcome_name"));
    const QVariant users = json.value(QStringLiteral("users"));
    if (users.typeId() != QMetaType::QVariantList)
        throw MessageFormatError(QStringLiteral("expected the key \"users\" to be a list"));
    for (const QVariant& item : users.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            throw MessageFormatError(QStringLiteral("expected every entry of \"users\" to be an object"));
        const QVariantMap entry = item.toMap();
        const VppOrganization organization = VppOrganization::fromJson(entry);
        const QString status = entry.value(QStringLiteral("status")).toString();
        // A "Registered" entry without an address lands in neither list, nor does an entry with
        // another status; "Retired" is kept with or without an address.
        if (status == QLatin1String("Registered") && !organization.inviteUrl.isEmpty())
            model.activeInvitations.append(organization);
        else if (status == QLatin1String("Retired"))
            model.retiredOrganizations.append(organization);
    }
    return model;
}

const QVariantMap& emptyVppInvitesJsonData()
{
    static const QVariantMap data{{QStringLiteral("welcome_name"), QString()}, {QStringLiteral("users"), QVariantList()}};
    return data;
}

const VppInvitesModel& emptyVppInvites()
{
    // Decoded on the first call and then shared, so callers can hold the reference while the
    // program runs.
    static const VppInvitesModel model = VppInvitesModel::fromJson(emptyVppInvitesJsonData());
    return model;
}
