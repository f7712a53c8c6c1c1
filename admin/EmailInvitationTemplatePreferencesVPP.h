#pragma once

#include "admin/EmailInvitationTemplatePreferences.h"

class EmailInvitationTemplatePreferencesVPP : public EmailInvitationTemplatePreferences {
public:
    using EmailInvitationTemplatePreferences::EmailInvitationTemplatePreferences;

    // Holds exactly the server's entries.
    static EmailInvitationTemplatePreferencesVPP fromVariant(const QVariantMap& map);

    bool IsValid() const override;
    // The warnings about the organisation placeholder never make it false.
    bool IsValid(QList<QString>& messages) const override;
};
