/*
 * Builds the lost-mode texts from a JSON map, with an empty text for each missing or null key.
 */
#include "portal/src/models/OrganizationInformationModel.h"

#include "portal/src/models/VariantFields.h"

using namespace VariantFields;

OrganizationInformationModel OrganizationInformationModel::fromJson(const QVariantMap& json)
{
    // Values are matched to members by position; as all three are QString, reordering the struct
    // would swap them without a compile error.
    return OrganizationInformationModel{trimmedText(json, QStringLiteral("OrganizationLostModeMessage")),
                                        trimmedText(json, QStringLiteral("OrganizationLostModeFootnote")),
                                        trimmedText(json, QStringLiteral("OrganizationPhone"))};
}
