/*
 * Turns the daemon's configuration, status record and JSON answers into plain value models. Two
 * styles of reading are used. The client status record is read leniently, so a missing or
 * unconvertible value becomes an empty text, zero or false. The fromJson functions go through the
 * helpers below, which check the type and throw MessageFormatError, so a caller gets either a
 * complete model or an exception. The empty invitations are built by the same parser as real ones.
 */
#include "portal/src/models/InformationModels.h"

#include "portal/src/api/desktop/JsonFields.h"

namespace {

// A JSON null arrives from Qt as a valid variant holding a null pointer, so isValid alone would
// count it as present; the isNull test makes null equal to a missing key.
bool present(const QVariantMap& json, const QString& key)
{
    const auto it = json.constFind(key);
    return it != json.cend() && it->isValid() && !it->isNull();
}

// A text field: trimmed; missing or null gives the empty text.
QString trimmedText(const QVariantMap& json, const QString& key)
{
    if (!present(json, key))
        return QString();
    const QVariant value = json.value(key);
    if (value.typeId() != QMetaType::QString)
        throw MessageFormatError(QStringLiteral("expected the key \"%1\" to be a text").arg(key));
    return value.toString().trimmed();
}

// A missing key yields an invalid variant, whose type is not QString, so it throws just like a
// number or null would. An empty text is accepted, and the text is returned untrimmed.
QString requiredText(const QVariantMap& json, const QString& key)
{
    const QVariant value = json.value(key);
    if (value.typeId() != QMetaType::QString)
        throw MessageFormatError(QStringLiteral("expected the key \"%1\" to be a text").arg(key));
    return value.toString();
}

} // namespace

// Each part is one byte of the packed number, from bit 24 downwards, and the lowest byte is not
// shown: 0x10020300 gives "16.2.3". Each part is therefore limited to 0 to 255.
QString DesktopInformationModel::versionText(qint64 packed, const std::optional<QString>& revision)
{
    QString text = QStringLiteral("%1.%2.%3")
                       .arg(QString::number((packed >> 24) & 0xff), QString::number((packed >> 16) & 0xff),
                            QString::number((packed >> 8) & 0xff));
    if (revision)
        text += QStringLiteral(" (Rev. ") + *revision + QLatin1Char(')');
    return text;
}

DesktopInformationModel DesktopInformationModel::fromSources(const HxcldAppConfiguration& configuration,
                                                             const QVariantMap& status, const QList<IpAddress>& addresses)
{
    DesktopInformationModel model;
    for (const DravikConfig& relay : configuration.draviks) {
        // Relay entries that are not set are skipped, so the list can be shorter than the
        // configured one, or empty.
        if (relay.isSet())
            model.relays.append(relay.host + QLatin1Char(':') + QString::number(relay.port));
    }
    model.serverAddress = configuration.server + QLatin1Char(':') + QString::number(configuration.primaryPort);
    model.clientName = status.value(QStringLiteral("clientName")).toString();
    model.currentStatus = status.value(QStringLiteral("currentStatus")).toString();
    model.connectedToServer = status.value(QStringLiteral("connectedToServer")).toBool();
    model.updatesFound = status.value(QStringLiteral("updatesFound")).toBool();
    const qint64 last = status.value(QStringLiteral("lastSuccessfulConnection")).toLongLong();
    // Zero, which is also what a missing or non-numeric value converts to, leaves the time unset
    // instead of showing the start of the epoch. Other values are seconds since the epoch.
    if (last != 0)
        model.lastSuccessfulConnection = QDateTime::fromSecsSinceEpoch(last).toLocalTime();
    model.ipAddresses = addresses;
    std::optional<QString> revision;
    // Tested first so that a missing or null revision leaves out the whole " (Rev. ...)" suffix
    // rather than producing an empty one.
    if (present(status, QStringLiteral("revision")))
        revision = status.value(QStringLiteral("revision")).toString();
    // A missing version number converts to 0 and reads "0.0.0".
    model.clientVersion = versionText(status.value(QStringLiteral("versionNumber")).toLongLong(), revision);
    model.platform = status.value(QStringLiteral("platform")).toString();
    model.modelNumber = status.value(QStringLiteral("modelNumber")).toLongLong();
    model.archived = status.value(QStringLiteral("isArchived")).toBool();
    model.heartbeatInterval = configuration.tickleInterval;
    model.fileCheckInterval = configuration.fileCheckInterval;
    return model;
}

InformationScreenModel InformationScreenModel::fromJson(const QVariantMap& json)
{
    InformationScreenModel model;
    model.organizationName = trimmedText(json, QStringLiteral("organization_name"));
    model.organizationShortName = trimmedText(json, QStringLiteral("organization_short_name"));
    model.organizationAddress = trimmedText(json, QStringLiteral("organization_address"));
    model.organizationEmail = trimmedText(json, QStringLiteral("organization_email"));
    model.organizationPhone = trimmedText(json, QStringLiteral("organization_phone"));
    model.mdmServerHost = trimmedText(json, QStringLiteral("mdm_server_host"));
    // The time is optional, but once present it must be a text in ISO form; a number or an
    // unreadable text rejects the whole answer.
    if (present(json, QStringLiteral("last_verified"))) {
        const QString text = requiredText(json, QStringLiteral("last_verified"));
        const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!time.isValid())
            throw MessageFormatError(QStringLiteral("\"last_verified\" holds \"%1\", not an ISO-8601 time").arg(text));
        model.lastVerified = time.toLocalTime();
    }
    return model;
}

bool InformationScreenModel::isEmpty() const
{
    // Since the texts were trimmed on reading, one made of blanks counts as empty. A verification
    // time alone is enough to make the model non-empty.
    return organizationName.isEmpty() && organizationShortName.isEmpty() && organizationAddress.isEmpty()
           && organizationEmail.isEmpty() && organizationPhone.isEmpty() && mdmServerHost.isEmpty() && !lastVerified;
}

OrganizationInformationModel OrganizationInformationModel::fromJson(const QVariantMap& json)
{
    return OrganizationInformationModel{trimmedText(json, QStringLiteral("OrganizationLostModeMessage")),
                                        trimmedText(json, QStringLiteral("OrganizationLostModeFootnote")),
                                        trimmedText(json, QStringLiteral("OrganizationPhone"))};
}

// The name must be there, though it may be empty; the invite address may be missing or null and
// then stays empty, which VppInvitesModel::fromJson uses to leave out a registration.
VppOrganization VppOrganization::fromJson(const QVariantMap& json)
{
    VppOrganization organization;
    organization.organizationName = requiredText(json, QStringLiteral("organization_name"));
    if (present(json, QStringLiteral("invite_url")))
        organization.inviteUrl = requiredText(json, QStringLiteral("invite_url"));
    return organization;
}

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
        // Parsed before the status is looked at, so a malformed entry throws and discards the
        // whole answer even if its status would have been ignored.
        const VppOrganization organization = VppOrganization::fromJson(entry);
        const QString status = entry.value(QStringLiteral("status")).toString();
        // A registered user without an invite address lands in neither list, and neither does an
        // entry with any other status. The comparison is case-sensitive.
        if (status == QLatin1String("Registered") && !organization.inviteUrl.isEmpty())
            model.activeInvitations.append(organization);
        else if (status == QLatin1String("Retired"))
            model.retiredOrganizations.append(organization);
    }
    return model;
}

const QVariantMap& emptyVppInvitesJsonData()
{
    // Must satisfy VppInvitesModel::fromJson: a null QString still has the text type and passes
    // requiredText, whereas leaving out either key would make emptyVppInvites throw.
    static const QVariantMap data{{QStringLiteral("welcome_name"), QString()}, {QStringLiteral("users"), QVariantList()}};
    return data;
}

const VppInvitesModel& emptyVppInvites()
{
    // Built once on the first call; the returned reference stays valid until the program's static
    // objects are destroyed.
    static const VppInvitesModel model = VppInvitesModel::fromJson(emptyVppInvitesJsonData());
    return model;
}
