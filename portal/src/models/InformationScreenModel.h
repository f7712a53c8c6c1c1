#pragma once
// The organisation data of the answer to "get_general_information".
// Immutable values; fromJson throws MessageFormatError for what it cannot read.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

struct InformationScreenModel {
    QString organizationName;
    QString organizationShortName;
    QString organizationAddress;
    QString organizationEmail;
    QString organizationPhone;
    QString mdmServerHost;
    std::optional<QDateTime> lastVerified;   // local time

    static InformationScreenModel fromJson(const QVariantMap& json);
    bool isEmpty() const;
    bool operator==(const InformationScreenModel&) const = default;
};
