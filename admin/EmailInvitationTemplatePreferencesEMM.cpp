#include "admin/EmailInvitationTemplatePreferencesEMM.h"

#include "core/foundation/Constants.h"

EmailInvitationTemplatePreferencesEMM EmailInvitationTemplatePreferencesEMM::fromVariant(const QVariantMap& map)
{
    EmailInvitationTemplatePreferencesEMM preferences{QString(), QString()};
    preferences.replaceMap(map);
    return preferences;
}

bool EmailInvitationTemplatePreferencesEMM::IsValid() const
{
    return getBody().contains(HX::C::EmailTemplate::EMMFRPToken);
}
