#pragma once
// The lost-mode texts of the answer to "get_organization_information", for the locked-device dialog.
// Immutable values; fromJson throws MessageFormatError for what it cannot read.

#include <QString>
#include <QVariantMap>

struct OrganizationInformationModel {
    QString lostModeMessage;
    QString lostModeFootnote;
    QString phone;

    static OrganizationInformationModel fromJson(const QVariantMap& json);
    bool operator==(const OrganizationInformationModel&) const = default;
};
