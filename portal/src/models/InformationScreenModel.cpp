/*
 * Reads the organisation data from a JSON map, trimming the texts and converting the verification
 * time, and tells whether anything was filled in.
 */
#include "portal/src/models/InformationScreenModel.h"

#include "portal/src/api/desktop/JsonFields.h"
#include "portal/src/models/VariantFields.h"

using namespace VariantFields;

InformationScreenModel InformationScreenModel::fromJson(const QVariantMap& json)
{
    InformationScreenModel model;
    model.organizationName = trimmedText(json, QStringLiteral("organization_name"));
    model.organizationShortName = trimmedText(json, QStringLiteral("organization_short_name"));
    model.organizationAddress = trimmedText(json, QStringLiteral("organization_address"));
    model.organizationEmail = trimmedText(json, QStringLiteral("organization_email"));
    model.organizationPhone = trimmedText(json, QStringLiteral("organization_phone"));
    model.mdmServerHost = trimmedText(json, QStringLiteral("mdm_server_host"));
    // A missing or null time leaves lastVerified unset, while a present one that cannot be parsed
    // throws, so the caller never receives a half-read model.
    if (present(json, QStringLiteral("last_verified"))) {
        const QString text = requiredText(json, QStringLiteral("last_verified"));
        const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!time.isValid())
            throw MessageFormatError(QStringLiteral("\"last_verified\" holds \"%1\", not an ISO-8601 time").arg(text));
        // Converts to the machine's time zone: 12:00Z becomes 14:00 where the offset is two hours.
        model.lastVerified = time.toLocalTime();
    }
    return model;
}

bool InformationScreenModel::isEmpty() const
{
    // Every field must be blank or unset; a new field has to be added here too, or a model holding
    // only that field would count as empty.
    return organizationName.isEmpty() && organizationShortName.isEmpty() && organizationAddress.isEmpty()
           && organizationEmail.isEmpty() && organizationPhone.isEmpty() && mdmServerHost.isEmpty() && !lastVerified;
}
