/*
 * Decodes one organisation, whose name is required and whose invite address is optional.
 */
#include "portal/src/models/VppOrganization.h"

#include "portal/src/models/VariantFields.h"

using namespace VariantFields;

VppOrganization VppOrganization::fromJson(const QVariantMap& json)
{
    VppOrganization organization;
    organization.organizationName = requiredText(json, QStringLiteral("organization_name"));
    // A missing or null address leaves inviteUrl empty instead of throwing.
    if (present(json, QStringLiteral("invite_url")))
        organization.inviteUrl = requiredText(json, QStringLiteral("invite_url"));
    return organization;
}
