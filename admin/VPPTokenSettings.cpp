#include "admin/VPPTokenSettings.h"

#include <limits>

namespace {
const QString kToken = QStringLiteral("token");
const QString kId = QStringLiteral("id");
const QString kFilesetCount = QStringLiteral("fileset_count");
const QString kKioskLicenseCount = QStringLiteral("kiosk_license_count");
const QString kKioskRemovalImpact = QStringLiteral("kiosk_removal_impact");
const QString kAutoCreateFilesetGroup = QStringLiteral("auto_create_fileset_group");
const QString kKioskRemoved = QStringLiteral("kiosk_removed");
const QString kKioskShortage = QStringLiteral("kiosk_shortage");
constexpr quint32 kNoGroup = 99;
} // namespace

VPPTokenSettings VPPTokenSettings::fromVariant(const QVariantMap& map)
{
    VPPTokenSettings settings;
    settings.initFromVariant(map);
    return settings;
}

QString VPPTokenSettings::getToken() const
{
    return value(kToken).toString();
}

void VPPTokenSettings::setToken(const QString& token)
{
    insert(kToken, token);
}

quint32 VPPTokenSettings::getId() const
{
    return value(kId, std::numeric_limits<quint32>::max()).toUInt();
}

void VPPTokenSettings::setId(quint32 id)
{
    insert(kId, id);
}

int VPPTokenSettings::getFilesetCount() const
{
    return value(kFilesetCount).toInt();
}

void VPPTokenSettings::setFilesetCount(int count)
{
    insert(kFilesetCount, count);
}

int VPPTokenSettings::getKioskLicenseCount() const
{
    return value(kKioskLicenseCount).toInt();
}

void VPPTokenSettings::setKioskLicenseCount(int count)
{
    insert(kKioskLicenseCount, count);
}

VPPTokenSettings::KioskRemovalImpact VPPTokenSettings::getKioskRemovalImpact() const
{
    const QString text = value(kKioskRemovalImpact).toString();
    if (text == kKioskRemoved)
        return KioskRemoved;
    if (text == kKioskShortage)
        return KioskShortage;
    return NoKioskImpact;
}

void VPPTokenSettings::setKioskRemovalImpact(const QString& wireText)
{
    insert(kKioskRemovalImpact, wireText);
}

quint32 VPPTokenSettings::getAutoCreateFilesetGroupId() const
{
    const quint32 id = value(kAutoCreateFilesetGroup).toUInt();
    return id == 0 ? kNoGroup : id;
}

void VPPTokenSettings::setAutoCreateFilesetGroupId(quint32 id)
{
    if (id == 0)
        remove(kAutoCreateFilesetGroup);
    else
        insert(kAutoCreateFilesetGroup, id);
}

QVariant toVariant(const VPPTokenSettings& settings)
{
    return settings.m_data;
}
