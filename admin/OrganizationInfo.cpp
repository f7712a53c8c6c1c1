#include "admin/OrganizationInfo.h"

namespace {
const QString kOrganizationName = QStringLiteral("OrganizationName");
const QString kOrganizationAddress = QStringLiteral("OrganizationAddress");
const QString kOrganizationPhone = QStringLiteral("OrganizationPhone");
const QString kOrganizationEmail = QStringLiteral("OrganizationEmail");
const QString kOrganizationMagic = QStringLiteral("OrganizationMagic");
const QString kOrganizationLostModeMessage = QStringLiteral("OrganizationLostModeMessage");
const QString kOrganizationLostModeFootnote = QStringLiteral("OrganizationLostModeFootnote");
const QString kOrganizationShortName = QStringLiteral("OrganizationShortName");
} // namespace

QString OrganizationInfo::organizationName() const
{
    return text(kOrganizationName);
}

void OrganizationInfo::setOrganizationName(const QString& text)
{
    setText(kOrganizationName, text);
}

QString OrganizationInfo::organizationAddress() const
{
    return text(kOrganizationAddress);
}

void OrganizationInfo::setOrganizationAddress(const QString& text)
{
    setText(kOrganizationAddress, text);
}

QString OrganizationInfo::organizationPhone() const
{
    return text(kOrganizationPhone);
}

void OrganizationInfo::setOrganizationPhone(const QString& text)
{
    setText(kOrganizationPhone, text);
}

QString OrganizationInfo::organizationEmail() const
{
    return text(kOrganizationEmail);
}

void OrganizationInfo::setOrganizationEMail(const QString& text)
{
    setText(kOrganizationEmail, text);
}

QString OrganizationInfo::organizationMagic() const
{
    return text(kOrganizationMagic);
}

void OrganizationInfo::setOrganizationMagic(const QString& text)
{
    setText(kOrganizationMagic, text);
}

QString OrganizationInfo::organizationLostModeMessage() const
{
    return text(kOrganizationLostModeMessage);
}

void OrganizationInfo::setOrganizationLostModeMessage(const QString& text)
{
    setText(kOrganizationLostModeMessage, text);
}

QString OrganizationInfo::organizationLostModeFootnote() const
{
    return text(kOrganizationLostModeFootnote);
}

void OrganizationInfo::setOrganizationLostModeFootnote(const QString& text)
{
    setText(kOrganizationLostModeFootnote, text);
}

QString OrganizationInfo::organizationShortName() const
{
    return text(kOrganizationShortName);
}

void OrganizationInfo::setOrganizationShortName(const QString& text)
{
    setText(kOrganizationShortName, text);
}

QVariant toVariant(const OrganizationInfo& info)
{
    return info.map();
}
