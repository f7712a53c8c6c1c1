#pragma once

#include "admin/EmailInvitationTemplatePreferences.h"

class EmailInvitationTemplatePreferencesEMM : public EmailInvitationTemplatePreferences {
public:
    using EmailInvitationTemplatePreferences::EmailInvitationTemplatePreferences;

    // Holds exactly the server's entries.
    static EmailInvitationTemplatePreferencesEMM fromVariant(const QVariantMap& map);

    bool IsValid() const override;
    using EmailInvitationTemplatePreferences::IsValid;
};
