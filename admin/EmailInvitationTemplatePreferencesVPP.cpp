#include "admin/EmailInvitationTemplatePreferencesVPP.h"

#include "core/foundation/Constants.h"

#include <QObject>

using namespace HX::C;

EmailInvitationTemplatePreferencesVPP EmailInvitationTemplatePreferencesVPP::fromVariant(const QVariantMap& map)
{
    EmailInvitationTemplatePreferencesVPP preferences{QString(), QString()};
    preferences.replaceMap(map);
    return preferences;
}

bool EmailInvitationTemplatePreferencesVPP::IsValid() const
{
    return getBody().contains(EmailTemplate::InviteUrl);
}

bool EmailInvitationTemplatePreferencesVPP::IsValid(QList<QString>& messages) const
{
    const bool valid = IsValid();
    if (!valid)
        messages.append(QObject::tr("ERROR: Body MUST contain the text '%1'.").arg(EmailTemplate::InviteUrl));
    if (!getSubject().contains(EmailTemplate::VppOrganization))
        messages.append(QObject::tr("WARNING: Subject can contain the text '%1'.").arg(EmailTemplate::VppOrganization));
    if (!getBody().contains(EmailTemplate::VppOrganization))
        messages.append(QObject::tr("WARNING: Body can contain the text '%1'.").arg(EmailTemplate::VppOrganization));
    return valid;
}
